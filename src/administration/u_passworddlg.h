#pragma once

// The password change "修改密碼" of the logged-in user.
//
// Controls (objectNames):
//   Label1 "舊密碼："   Edit_oldpasswd
//   Label2 "新密碼："   Edit_newpasswd
//   Label3 "確認密碼：" Edit_confirm
//   BitBtn_ok "確定", BitBtn_close "關閉" (Esc as well)
// The three fields show "*" for each character; Enter moves to the next.

#include "smalldlg.h"

#include <memory>

class QLabel;
class TEdit_new;
class Tpasswd_change;

class Tu_passworddialog : public Tsmalldialog {
    Q_OBJECT
public:
    explicit Tu_passworddialog(QWidget* parent = nullptr);
    ~Tu_passworddialog() override;

    // 確定: the confirmation must equal the new password, which must not be
    // empty; the server then checks the old password and stores the new
    // one. Changed: "密碼修改成功！！！" and the dialog closes (accepted). The
    // check failing: "修改密碼失敗！！！"; the store failing after it:
    // "密碼修改失敗！！！"; either way the dialog stays open.
    void BitBtn_okClick();

protected:
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    TEdit_new* Edit_oldpasswd = nullptr;
    TEdit_new* Edit_newpasswd = nullptr;
    TEdit_new* Edit_confirm = nullptr;

    void FormShow() override;

private:
    std::unique_ptr<Tpasswd_change> change_;
};
