#pragma once

// "用戶管理": the users of staff - every user for a login of the group
// exactly "ADMIN", the users of the login's network for any other
// administrator - with 新增 and 修改 through the user dialog
// (u_useradddlg.h) and 刪除 after the list's question. Writes go through the
// server's user procedure (u_userdata.h); the list mirrors what it stored.
//
// Grid columns: userid 用戶ID, name 使用者, ns_code 站點代號, station 站點,
// dept 部門, group 用戶組, group1 (hidden), level 權限, remark 備注. Search:
// Radio_1 用戶ID, Radio_2 使用者, Radio_3 站點代號, Radio_4 用戶組.

#include "tabletoolfrm.h"

class Tu_userForm : public TtabletoolForm {
    Q_OBJECT
public:
    explicit Tu_userForm(QWidget* parent = nullptr);
    ~Tu_userForm() override;

    static inline const QString form_name = QStringLiteral("u_userForm");
    static inline const QString caption = QStringLiteral("用戶管理");
    static inline const QString text_open_failed = QStringLiteral("無法打開用戶資料");

    // 新增: a new row and the dialog in add mode.
    void BitBtn_addClick();
    // 修改: when the list has rows, the current one in the dialog.
    void BitBtn_editClick();

protected:
    void FormShow() override;
    // After the question, deletes the current user on the server, then from
    // the list.
    void BitBtn_deleteClick() override;

private:
    void run_user_dialog(bool add_mode);
};
