/*
 * Shows the list of subjects and carries its add, change and delete actions. load_list fills
 * ADOQuery from the server, and the editor is opened over it as a dialog. Deletes go through
 * save_arded, which is also public for the editor's use. It keeps one Tjb_base_arded for the
 * window's life, passes ADOQuery along so that the list follows the save, and refreshes the row
 * count after a success.
 */
#include "jb_base_ardedfrm.h"

#include "bitbtn.h"
#include "d_jb_base_arded.h"
#include "datagrid.h"
#include "jb_base_addardeddlg.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "recordset.h"
#include "seam.h"
#include "serverlink.h"

#include <QLabel>
#include <QPushButton>

Tjb_base_ardedform::Tjb_base_ardedform(QWidget* parent) : TtabletoolForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);

    BitBtn_save->hide();
    BitBtn_print->hide();
    BitBtn_select->hide();
    BitBtn_refresh->show();
    Label106->show();
    Label_count->show();
    Panel2->hide();

    DBEh->set_columns({
        {QStringLiteral("no"), QStringLiteral("代號"), true, 80},
        {QStringLiteral("name"), QStringLiteral("名稱"), true, 160},
        {QStringLiteral("way"), QStringLiteral("方向"), true, 50},
        {QStringLiteral("remark"), QStringLiteral("備注"), true, 240},
        {QStringLiteral("operator"), QStringLiteral("上次修改人"), true, 80},
        {QStringLiteral("update_date"), QStringLiteral("上次修改時間"), true, 130},
    });

    connect(BitBtn_add, &QPushButton::clicked, this, &Tjb_base_ardedform::BitBtn_addClick);
    connect(BitBtn_edit, &QPushButton::clicked, this, &Tjb_base_ardedform::BitBtn_editClick);
    connect(BitBtn_refresh, &QPushButton::clicked, this, &Tjb_base_ardedform::BitBtn_refreshClick);
}

Tjb_base_ardedform::~Tjb_base_ardedform() = default;

void Tjb_base_ardedform::FormShow()
{
    TtabletoolForm::FormShow();
    load_list();
}

void Tjb_base_ardedform::BitBtn_refreshClick()
{
    load_list();
}

void Tjb_base_ardedform::show_count()
{
    // A closed list counts as 0 rows, so this can be called in any state.
    Label_count->setText(QString::number(ADOQuery->is_active() ? ADOQuery->record_count() : 0));
}

bool Tjb_base_ardedform::load_list()
{
    ADOQuery->close();
    // Starts out as a link error, so that a missing ADOQuery_link takes the same failure path as a
    // connection that cannot be had. Once there is a link object the error is reset, and the query
    // runs only if the connection came without one.
    DbError error = DbError::link(QStringLiteral("沒有服務器連接"));
    if (ADOQuery_link) {
        error = DbError();
        const QSqlDatabase db = ADOQuery_link->database(&error);
        if (!error.is_error() && ADOQuery->open_query(db, arded_subjects::list_sql(), {}, &error)) {
            show_count();
            return true;
        }
    }
    Label_count->setText(QStringLiteral("0"));
    // The general warning is shown only when handle_db_error returns true; on false nothing more
    // is said here.
    if (handle_db_error(this, error.text))
        seam::warning(this, text_load_failed);
    return false;
}

void Tjb_base_ardedform::run_editor(int mode)
{
    auto* dialog = new Tjb_base_addardeddialog(mode, this);
    seam::run_dialog(dialog);
    // The dialog is released through the event loop, not deleted on the spot, so events still
    // pending for it do no harm.
    dialog->deleteLater();
}

void Tjb_base_ardedform::BitBtn_addClick()
{
    run_editor(Tjb_base_addardeddialog::mode_add);
}

void Tjb_base_ardedform::BitBtn_editClick()
{
    // The editor fills itself from the current row, so there has to be one.
    if (ADOQuery->is_active() && !ADOQuery->is_empty())
        run_editor(Tjb_base_addardeddialog::mode_edit);
}

void Tjb_base_ardedform::BitBtn_deleteClick()
{
    if (!login().login_online) {
        ask_reconnect(this);
        return;
    }
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    // No is the default button, so a stray Enter does not delete.
    if (seam::ask(this, text_ask_delete, seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    // A delete sends only the code of the current row; the direction, remark and name go as
    // blanks.
    save_arded(this, DataClass::op_delete, false, QString(), QString(),
               ADOQuery->field(QStringLiteral("no")).toString());
}

QString Tjb_base_ardedform::save_arded(QWidget* window, int operation, bool way, const QString& remark,
                                       const QString& name, const QString& no)
{
    // The new object is moved into arded_ only after prepare() has answered "1". After a failed
    // attempt arded_ stays null, so the next call starts afresh.
    if (!arded_) {
        auto made = std::make_unique<Tjb_base_arded>();
        if (made->prepare() != QLatin1String("1"))
            return {};
        arded_ = std::move(made);
    }
    // The object is reused between saves, so every value is set again each time and nothing is
    // left from the last one.
    arded_->no = no;
    arded_->name = name;
    arded_->way = way;
    arded_->remark = remark;
    arded_->operator_ = login().login_userid;
    const QString result = arded_->save(window, operation, true, ADOQuery);
    if (result == Tjb_base_arded::result_saved) {
        show_count();
        return result;
    }
    // Refusals leave here before the error handling, which would otherwise take their codes for a
    // database error and show a second message.
    if (result == Tjb_base_arded::result_code_exists || result == Tjb_base_arded::result_name_exists
        || result == Tjb_base_arded::result_gone)
        return result;
    if (handle_db_error(window, result))
        seam::warning(window, text_save_failed);
    return result;
}
