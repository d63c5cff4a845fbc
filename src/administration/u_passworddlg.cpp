#include "u_passworddlg.h"

#include "d_passwd_change.h"
#include "edit_new.h"
#include "focuscolour.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "mycommon.h"
#include "namedcontrol.h"
#include "seam.h"
#include "statformparts.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

TEdit_new* password_edit(QWidget* parent, const char* name)
{
    auto* edit = make_control<TEdit_new>(parent, name);
    edit->setEchoMode(QLineEdit::Password);
    // Each character shows as "*", whatever the style's own mask is.
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    edit->setMinimumWidth(160);
    return edit;
}

}  // namespace

Tu_passworddialog::Tu_passworddialog(QWidget* parent) : Tsmalldialog(parent)
{
    setObjectName(QStringLiteral("u_passworddialog"));
    setWindowTitle(QStringLiteral("修改密碼"));

    Label1 = make_control<QLabel>(Panel1, "Label1", QStringLiteral("舊密碼："));
    Label2 = make_control<QLabel>(Panel1, "Label2", QStringLiteral("新密碼："));
    Label3 = make_control<QLabel>(Panel1, "Label3", QStringLiteral("確認密碼："));
    Edit_oldpasswd = password_edit(Panel1, "Edit_oldpasswd");
    Edit_newpasswd = password_edit(Panel1, "Edit_newpasswd");
    Edit_confirm = password_edit(Panel1, "Edit_confirm");

    auto* grid = new QGridLayout(Panel1);
    grid->setContentsMargins(16, 12, 16, 8);
    const QList<std::pair<QLabel*, TEdit_new*>> rows = {
        {Label1, Edit_oldpasswd}, {Label2, Edit_newpasswd}, {Label3, Edit_confirm}};
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(rows.at(i).first, i, 0, Qt::AlignRight);
        grid->addWidget(rows.at(i).second, i, 1);
        statform::enter_moves_on(rows.at(i).second);
    }
    setTabOrder(Edit_oldpasswd, Edit_newpasswd);
    setTabOrder(Edit_newpasswd, Edit_confirm);
    setTabOrder(Edit_confirm, BitBtn_ok);
    setTabOrder(BitBtn_ok, BitBtn_close);

    connect(BitBtn_ok, &QPushButton::clicked, this, &Tu_passworddialog::BitBtn_okClick);
}

Tu_passworddialog::~Tu_passworddialog() = default;

void Tu_passworddialog::FormShow()
{
    Tsmalldialog::FormShow();
    focus_field(Edit_oldpasswd);
}

void Tu_passworddialog::BitBtn_okClick()
{
    if (Edit_newpasswd->text() != Edit_confirm->text()) {
        seam::information(this, QStringLiteral("確認密碼錯誤！！！"));
        Edit_newpasswd->clear();
        Edit_confirm->clear();
        focus_field(Edit_newpasswd);
        return;
    }
    // Stored empty, a password would let nobody log in (the server refuses
    // it as well).
    if (Edit_newpasswd->text().isEmpty()) {
        seam::information(this, QStringLiteral("密碼不能為空！！！"));
        focus_field(Edit_newpasswd);
        return;
    }

    // Without a link of the dialog's own the data class takes the server
    // data module's.
    if (!change_)
        change_ = std::make_unique<Tpasswd_change>(ADOQuery_link);
    change_->userid = login().login_userid;
    change_->oldpasswd = scramble_login_password(Edit_oldpasswd->text());
    change_->newpasswd = scramble_login_password(Edit_newpasswd->text());
    DbError error;
    const std::optional<int> answer = change_->run(&error);
    // The scrambled texts are not kept longer than the call.
    change_->oldpasswd.clear();
    change_->newpasswd.clear();
    // The call fails where the old password is looked up; once it is found,
    // a store that fails comes back as an answer of its own.
    if (!answer) {
        if (handle_db_error(this, error.text))
            seam::error(this, QStringLiteral("修改密碼失敗！！！"));
        return;
    }
    switch (*answer) {
    case Tpasswd_change::changed:
        seam::information(this, QStringLiteral("密碼修改成功！！！"));
        accept();
        return;
    case Tpasswd_change::old_password_wrong:
        seam::warning(this, QStringLiteral("舊密碼錯誤！！！"));
        Edit_oldpasswd->clear();
        focus_field(Edit_oldpasswd);
        return;
    case Tpasswd_change::new_password_empty:
        seam::information(this, QStringLiteral("密碼不能為空！！！"));
        focus_field(Edit_newpasswd);
        return;
    default:
        seam::error(this, QStringLiteral("密碼修改失敗！！！"));
        return;
    }
}
