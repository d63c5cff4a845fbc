/*
 * Shows the staff rows in a grid and lets an administrator add, change or delete them. Showing the
 * form opens ADOQuery with the statement chosen for the login, and the button handlers then work
 * on that record set's current row. Add and change first put the row into insert or edit state and
 * then hand it to the modal dialog, which does the saving. Delete asks, calls the server itself
 * and afterwards drops the row from the list.
 */
#include "u_userfrm.h"

#include "bitbtn.h"
#include "datagrid.h"
#include "loginvalues.h"
#include "recordset.h"
#include "seam.h"
#include "tlinkserver_status.h"
#include "u_useradddlg.h"
#include "u_userdata.h"

#include <QPushButton>
#include <QRadioButton>

Tu_userForm::Tu_userForm(QWidget* parent) : TtabletoolForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);

    BitBtn_excel->hide();
    BitBtn_print->hide();
    BitBtn_save->hide();
    Radio_1->setText(QStringLiteral("用戶ID"));
    Radio_2->setText(QStringLiteral("使用者"));
    Radio_3->setText(QStringLiteral("站點代號"));
    Radio_4->setText(QStringLiteral("用戶組"));
    for (QRadioButton* radio : {Radio_5, Radio_6, Radio_7})
        radio->hide();

    // The field names must match the columns selected in list_query(). group1 is loaded but stays
    // hidden.
    DBEh->set_columns({
        {QStringLiteral("userid"), QStringLiteral("用戶ID")},
        {QStringLiteral("name"), QStringLiteral("使用者"), true, 86},
        {QStringLiteral("ns_code"), QStringLiteral("站點代號"), true, 86},
        {QStringLiteral("station"), QStringLiteral("站點"), true, 90},
        {QStringLiteral("dept"), QStringLiteral("部門"), true, 91},
        {QStringLiteral("group"), QStringLiteral("用戶組")},
        {QStringLiteral("group1"), QString(), false},
        {QStringLiteral("level"), QStringLiteral("權限"), true, 50},
        {QStringLiteral("remark"), QStringLiteral("備注"), true, 250},
    });

    connect(BitBtn_add, &QPushButton::clicked, this, &Tu_userForm::BitBtn_addClick);
    connect(BitBtn_edit, &QPushButton::clicked, this, &Tu_userForm::BitBtn_editClick);
}

Tu_userForm::~Tu_userForm() = default;

void Tu_userForm::FormShow()
{
    TtabletoolForm::FormShow();
    const userlist::ListQuery query = userlist::list_query(login().login_group, login().login_network);
    // The order follows the captions of Radio_1 to Radio_4, so the two must be changed together.
    // The fields are set only once the query is open.
    if (Tlinkserver_status::open_query(this, ADOQuery, query.sql, text_open_failed, query.values))
        search_fields = QStringList{"userid", "name", "ns_code", "group"};
}

void Tu_userForm::run_user_dialog(bool add_mode)
{
    // The form is the parent, so without the deleteLater() below each finished dialog would live
    // as long as the form.
    auto* dialog = new Tu_adduserdialog(ADOQuery, add_mode, this);
    seam::run_dialog(dialog);
    // However the dialog ended, a row it did not save is not kept.
    if (ADOQuery->state() == RecordSet::State::Insert || ADOQuery->state() == RecordSet::State::Edit)
        ADOQuery->cancel();
    dialog->deleteLater();
}

void Tu_userForm::BitBtn_addClick()
{
    // The row has to exist before the dialog opens, as the dialog's bound fields edit the current
    // row. If append() fails, no dialog is shown.
    if (!ADOQuery->is_active() || !ADOQuery->append())
        return;
    run_user_dialog(true);
}

void Tu_userForm::BitBtn_editClick()
{
    if (!ADOQuery->is_active() || ADOQuery->is_empty() || !ADOQuery->edit())
        return;
    run_user_dialog(false);
}

void Tu_userForm::BitBtn_deleteClick()
{
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    // No is the last argument, and an answer other than Yes leaves the user alone.
    if (seam::ask(this, QStringLiteral("你真的要刪除這條記錄嘛！！！"), seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    // Only the operator and the user id are filled in; the remaining fields keep their initial
    // values for a delete.
    Tuser_save remove;
    remove.operator_ = login().login_userid;
    remove.userid = ADOQuery->field(QStringLiteral("userid")).toString();
    DbError error;
    const std::optional<int> answer = remove.run(DataClass::op_delete, &error);
    // report_save() runs first, so its warning appears even for a user who is already gone. That
    // row is removed as well, since the server no longer has it; after a failed call or another
    // refusal the row stays.
    if (userlist::report_save(this, answer, error) || answer == Tuser_save::user_gone)
        ADOQuery->remove();
}
