/*
 * Shows the list of areas and lets the user add, rename or delete them. show_list loads the rows
 * at the show and at each refresh. Adding and renaming happen in the area dialog, which works
 * directly on this window's ADOQuery, while deleting is done here with a Tinsertarea of the
 * window's own. After either, the count is read again from the same record set.
 */
#include "jb_base_areafrm.h"

#include "bitbtn.h"
#include "courier_queries.h"
#include "datagrid.h"
#include "jb_base_addareadlg.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "recordset.h"
#include "seam.h"
#include "serverlink.h"
#include "tlinkserver_status.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

Tjb_base_areaform::Tjb_base_areaform(QWidget* parent) : TtabletoolForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);

    BitBtn_save->hide();
    BitBtn_print->hide();
    BitBtn_refresh->show();
    Label106->show();
    Label_count->show();
    Radio_1->setText(QStringLiteral("區域代號"));
    Radio_2->setText(QStringLiteral("區域名稱"));
    // The search bar comes with seven choices; this list has two searchable columns, so the other
    // five are hidden.
    for (QRadioButton* radio : {Radio_3, Radio_4, Radio_5, Radio_6, Radio_7})
        radio->hide();

    DBEh->set_columns({
        {QStringLiteral("areano"), QStringLiteral("區域代號"), true, 120},
        {QStringLiteral("areaname"), QStringLiteral("區域名稱"), true, 200},
    });

    connect(BitBtn_add, &QPushButton::clicked, this, &Tjb_base_areaform::BitBtn_addClick);
    connect(BitBtn_edit, &QPushButton::clicked, this, &Tjb_base_areaform::BitBtn_editClick);
    connect(BitBtn_refresh, &QPushButton::clicked, this, &Tjb_base_areaform::BitBtn_refreshClick);
}

Tjb_base_areaform::~Tjb_base_areaform() = default;

void Tjb_base_areaform::FormShow()
{
    TtabletoolForm::FormShow();
    show_list();
}

void Tjb_base_areaform::BitBtn_refreshClick()
{
    show_list();
}

void Tjb_base_areaform::show_list()
{
    // Begins as a link error, so that without a link object the select is skipped and the failure
    // is reported below.
    DbError error = DbError::link(QStringLiteral("沒有服務器連接"));
    QSqlDatabase db;
    if (ADOQuery_link) {
        error = DbError();
        db = ADOQuery_link->database(&error);
    }
    // A connection that cannot be had fails the select as the link handling
    // expects it.
    if (!error.is_error())
        run_select(this, ADOQuery, db, areas::list_sql(), QStringLiteral("area"));
    else if (handle_db_error(this, error.text))
        seam::warning(this, QStringLiteral("無法獲取area的資料！！！"));
    // The count is taken only from an open list.
    if (ADOQuery->is_active())
        show_count();
    // Same order as the captions given to Radio_1 and Radio_2: the code first, then the name.
    search_fields = QStringList{"areano", "areaname"};
}

void Tjb_base_areaform::show_count()
{
    Label_count->setText(QString::number(ADOQuery->record_count()));
}

void Tjb_base_areaform::run_editor(bool add_mode)
{
    auto* dialog = new Tjb_base_addareadialog(add_mode, ADOQuery, this);
    seam::run_dialog(dialog);
    dialog->deleteLater();
    // One run of the editor can add several areas, since it stays open after each save, so the
    // rows are counted once it has closed.
    show_count();
}

void Tjb_base_areaform::BitBtn_addClick()
{
    // The editor takes its length limits from the open list and puts the saved rows into it, so
    // adding needs the list open, though it may be empty.
    if (ADOQuery->is_active())
        run_editor(true);
}

void Tjb_base_areaform::BitBtn_editClick()
{
    if (ADOQuery->is_active() && !ADOQuery->is_empty())
        run_editor(false);
}

void Tjb_base_areaform::BitBtn_deleteClick()
{
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    // Checked before the question, so the user is not asked to confirm a delete that cannot be
    // sent.
    if (!login().login_online) {
        ask_reconnect(this);
        return;
    }
    if (seam::ask(this, text_ask_delete, seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    // Made at the first delete and kept for later ones; the editor has a separate one.
    if (!area_)
        area_ = std::make_unique<Tinsertarea>();
    // Both values come from the current row, and are read after the question has been answered.
    area_->areano = ADOQuery->field(QStringLiteral("areano")).toString();
    area_->areaname = ADOQuery->field(QStringLiteral("areaname")).toString();
    area_->operator_ = login().login_userid;
    area_->loc_code = login().login_station_code;
    // ADOQuery goes along so that the deleted row also leaves the list. A refusal because stations
    // or destinations still use the area has its own result and warning; other text is treated as
    // a database error, with the server's message passed on to the warning.
    const QString result = area_->save(DataClass::op_delete, ADOQuery);
    if (result == QLatin1String("1")) {
        show_count();
    } else if (result == Tinsertarea::result_used_by_stations) {
        seam::warning(this, text_used_by_stations);
    } else if (result == Tinsertarea::result_used_by_destinations) {
        seam::warning(this, text_used_by_destinations);
    } else if (handle_db_error(this, result)) {
        warn_db_failure(this, text_delete_failed, result);
    }
}
