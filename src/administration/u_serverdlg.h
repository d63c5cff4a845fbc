#pragma once

// The server settings dialog "設置服務器屬性", opened from the login dialog's
// 設置 button: the connection settings of kestrova.ini, and the entries that
// let other programs of the workstation reach the same server
// (serversetup.h). Accepted means the settings were saved; the login dialog
// then connects with them at once.
//
// Controls (objectNames), top to bottom:
//   CheckBox1 "允許域名連接：" (connect by host name; enables Edit_www)
//   Edit_www, the host name
//   Label_servername "服務器IP："  Edit_servername
//   Label_database   "數據庫："    Edit_database
//   Label_userid     "用戶名："    Edit_userid
//   Label_passwd     "密碼："      Edit_passwd (shows "******", never the
//                                  stored password)
//   Label_timeout    "連接延時："  Edit_timeout  Label_seconds "S"
//   BitBtn_ok "確定", BitBtn_cancel "取消" (also Esc)

#include "dialogfrm.h"

class QCheckBox;
class QLabel;
class QPushButton;
class TEdit_new;

class Tu_serverdialog : public TdialogForm {
    Q_OBJECT
public:
    explicit Tu_serverdialog(QWidget* parent = nullptr);
    ~Tu_serverdialog() override;

    // What the password field shows instead of the stored password.
    static inline const QString password_mask = QStringLiteral("******");
    static inline const QString timeout_range_text = QStringLiteral("連接超時時間必須在1到50秒之間！！！");

    // 確定: checks the fields, writes kestrova.ini, then the entries for other
    // programs, and closes. Any step that fails keeps the dialog open.
    void BitBtn_okClick();

protected:
    // Fills the fields from kestrova.ini at every show.
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QCheckBox* CheckBox1 = nullptr;
    TEdit_new* Edit_www = nullptr;
    QLabel* Label_servername = nullptr;
    TEdit_new* Edit_servername = nullptr;
    QLabel* Label_database = nullptr;
    TEdit_new* Edit_database = nullptr;
    QLabel* Label_userid = nullptr;
    TEdit_new* Edit_userid = nullptr;
    QLabel* Label_passwd = nullptr;
    TEdit_new* Edit_passwd = nullptr;
    QLabel* Label_timeout = nullptr;
    TEdit_new* Edit_timeout = nullptr;
    QLabel* Label_seconds = nullptr;
    QPushButton* BitBtn_ok = nullptr;
    QPushButton* BitBtn_cancel = nullptr;

private:
    // The fields and buttons in the order Enter walks them.
    QList<QWidget*> chain() const;
    void move_to_next(QWidget* from);
    void timeout_left();
    // The first field of the save check that fails gets the focus; false
    // then.
    bool fields_complete();
};
