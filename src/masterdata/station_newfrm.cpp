/*
 * Runs the station list window: it loads the stations into ADOQuery, opens the editor on that same
 * record set and sends every change through save_station(). The procedure object stat_ is prepared
 * at the first save and kept for later ones. Loading, editing and deleting all end in
 * show_count(), so the label follows the list. A failed load leaves the list closed, and editing
 * and deleting then do nothing.
 */
#include "station_newfrm.h"

#include "addstation_newdlg.h"
#include "bitbtn.h"
#include "d_jb_base_insertstat.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "gridcolumns.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "recordset.h"
#include "seam.h"
#include "serverlink.h"
#include "tlinkserver_status.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

Tstation_newform::Tstation_newform(QWidget* parent) : TtabletoolForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);

    BitBtn_save->hide();
    BitBtn_print->hide();
    BitBtn_select->show();
    BitBtn_refresh->show();
    Label106->show();
    Label_count->show();

    const QStringList& captions = stations::search_captions();
    // The base window may offer more radio buttons than there are search captions; the surplus
    // ones are hidden, since no search field stands behind them.
    const QList<QRadioButton*> all = radios();
    for (int i = 0; i < all.size(); ++i) {
        if (i < captions.size())
            all.at(i)->setText(captions.at(i));
        else
            all.at(i)->hide();
    }

    QList<GridColumn> columns;
    for (const stations::ListColumn& c : stations::list_columns())
        columns.append({c.field, c.title});
    DBEh->set_columns(columns);

    connect(BitBtn_add, &QPushButton::clicked, this, &Tstation_newform::BitBtn_addClick);
    connect(BitBtn_edit, &QPushButton::clicked, this, &Tstation_newform::BitBtn_editClick);
    connect(BitBtn_refresh, &QPushButton::clicked, this, &Tstation_newform::BitBtn_refreshClick);
}

Tstation_newform::~Tstation_newform() = default;

void Tstation_newform::FormShow()
{
    TtabletoolForm::FormShow();
    load_list();
    search_fields = stations::search_fields();
    apply_grid_columns_ini(DBEh, caption);
}

void Tstation_newform::load_list()
{
    // Stays false on each path that yields no rows to show: no link, no database from the link, or
    // a failed select.
    bool opened = false;
    if (ADOQuery_link) {
        DbError error;
        const QSqlDatabase db = ADOQuery_link->database(&error);
        if (error.is_error())
            Tlinkserver_status::report_failure(
                this, error, QStringLiteral("無法獲取%1的資料！！！").arg(stations::list_subject));
        else
            opened = run_select(this, ADOQuery, db, stations::list_sql(), stations::list_subject);
    }
    // Closing drops rows of an earlier load, so a failed 刷新 does not leave an old list that looks
    // current.
    if (!opened)
        ADOQuery->close();
    show_count();
}

void Tstation_newform::show_count()
{
    Label_count->setText(QString::number(ADOQuery->is_active() ? ADOQuery->record_count() : 0));
}

void Tstation_newform::BitBtn_refreshClick()
{
    load_list();
}

void Tstation_newform::run_editor(bool add_mode)
{
    // The editor gets this window, whose save_station() does the writing, and the live list. It is
    // released with deleteLater() after the dialog has ended, so events still pending for it do
    // not meet a deleted object.
    auto* dialog = new Taddstation_newdialog(this, ADOQuery, add_mode);
    seam::run_dialog(dialog);
    dialog->deleteLater();
    show_count();
}

void Tstation_newform::BitBtn_addClick()
{
    run_editor(true);
}

void Tstation_newform::BitBtn_editClick()
{
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    run_editor(false);
}

void Tstation_newform::BitBtn_deleteClick()
{
    ask_reconnect(this);
    // The online flag is read after ask_reconnect(), so the state that the question leaves behind
    // decides whether the delete goes on.
    if (!login().login_online || !ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    if (seam::ask(this, text_delete_question, seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    // The code is taken out before the save, because the save is handed the same list and may
    // change its current row.
    const QString code = ADOQuery->field(QStringLiteral("stano")).toString();
    save_station(this, Tjb_base_stat::op_delete, stations::delete_values(code));
    show_count();
}

// The outcome is the text in `result`: "1" is success, a refusal ends quietly here, and the
// remainder goes to handle_db_error(), whose answer decides whether the general warning appears.
bool Tstation_newform::save_station(QObject* window, int operation, const stations::StationValues& values)
{
    if (!stat_) {
        ServerLink* link = TDataModule1::server_link();
        if (!link)
            return false;
        stat_ = std::make_unique<Tjb_base_stat>();
        if (stat_->prepare_proc(*link) != QLatin1String("1")) {
            // Dropping the object makes the next save start over; a kept one would pass the test
            // above and be used unprepared.
            stat_.reset();
            return false;
        }
    }
    // Filled anew for each call, with the user and network of the login at that moment.
    stations::fill(*stat_, values, login().login_userid, login().login_network);
    QString result;
    stat_->save(window, operation, result, true, ADOQuery);
    if (result == QLatin1String("1")) {
        show_count();
        return true;
    }
    if (Tjb_base_stat::is_refusal(result))
        return false;
    if (handle_db_error(window, result))
        seam::warning(window, text_save_failed);
    return false;
}
