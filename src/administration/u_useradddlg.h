#pragma once

// "添加新用戶" / "修改用戶": adds users to, or changes the current user of,
// the user list (u_userfrm.h). Its bound fields edit the list's current row
// (appended by the list for an add, put into edit state for a change); 保存
// writes the user through the server's user procedure and only then posts
// the row into the list. Closing the dialog drops a row that was not saved.
//
// Controls (objectNames), in the order the user fills them:
//   DBEdit_ns_code   用戶名 (not bound; the id, blanks removed on leaving;
//                    disabled in change mode)
//   DBEdit_name      使用者 (name)
//   DBLookup_code    站點 (ns_code, a pick from the stations of the login's
//                    network; leaving it writes the station's name)
//   DBComboBox_dept  部門 (dept; items "SELF")
//   DBCheckBoxEh1    權限 (level)
//   Edit_password    密碼 (not bound; "******" stands for the stored password)
//   DBComboBox_group 用戶組 (group; the groups of list_user_groups)
//   DBEdit_network   所屬網絡 (group1; always disabled)
//   DBEdit_remark    備注 (remark)
//   BitBtn_save "保存(F2)", BitBtn_close "取消(ESC)" (Taddbasicdialog)
// Enter moves to the next field, from 備注 to 保存. Leaving 部門 or 用戶組 with
// a text that is none of its items (an empty text may leave) keeps the focus
// there; a text that is one without regard to case becomes the item.

#include "addbasicdlg.h"
#include "dbcontrols.h"
#include "fieldfocus.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class RecordSet;
class TDBLookupComboboxEh;
class tmaskEdit_new;

// A bound combo box with the form's enter and exit handlers.
class TUserDbCombo : public FieldFocus<DbComboBox, TUserDbCombo> {
    Q_OBJECT
public:
    explicit TUserDbCombo(QWidget* parent = nullptr) : FieldFocus(parent) {}

signals:
    void entered();
    void exited();
};

class Tu_adduserdialog : public Taddbasicdialog {
    Q_OBJECT
public:
    // `users` is the list whose current row the dialog edits; not owned.
    Tu_adduserdialog(RecordSet* users, bool add_mode, QWidget* parent = nullptr);
    ~Tu_adduserdialog() override;

    static inline const QString caption_add = QStringLiteral("添加新用戶");
    static inline const QString caption_change = QStringLiteral("修改用戶");
    // What 密碼 shows for the password the user keeps.
    static inline const QString kept_password = QStringLiteral("******");

    static inline const QString text_no_userid = QStringLiteral("用戶名不能為空！！！");
    static inline const QString text_no_name = QStringLiteral("使用者不能為空！！！");
    static inline const QString text_no_station = QStringLiteral("站點不能為空！！！");
    static inline const QString text_no_dept = QStringLiteral("部門不能為空！！！");
    static inline const QString text_no_group = QStringLiteral("用戶組不能為空！！！");
    static inline const QString text_no_password = QStringLiteral("密碼不能為空！！！");
    static inline const QString text_id_taken = QStringLiteral("用戶ID已經存在！！！");

    // True: adds users (the dialog stays open for the next); false: changes
    // the list's current user.
    bool add_mode = true;

    // 保存: checks the fields (each refusal a warning, the focus back in its
    // field), saves the user on the server and posts the row into the list.
    void BitBtn_saveClick();

protected:
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    tmaskEdit_new* DBEdit_ns_code = nullptr;
    DbEdit* DBEdit_name = nullptr;
    TDBLookupComboboxEh* DBLookup_code = nullptr;
    TUserDbCombo* DBComboBox_dept = nullptr;
    DbCheckBox* DBCheckBoxEh1 = nullptr;
    QLineEdit* Edit_password = nullptr;
    TUserDbCombo* DBComboBox_group = nullptr;
    DbEdit* DBEdit_network = nullptr;
    DbEdit* DBEdit_remark = nullptr;
    // The stations of the login's network (cache "stat").
    RecordSet* ADOQuery_stat = nullptr;

    void FormShow() override;
    bool FormShortCut(const QKeyEvent* key) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The warning, and the focus back in `field`; false always.
    bool refuse(QWidget* field, const QString& text);
    // The station's name into the row's station, when the list has the code.
    void write_station_name();
    void combo_left(TUserDbCombo* combo);
    // The next empty row of an add: the login's network, the account on.
    void start_new_row();
    QString row_text(const char* field) const;

    QPointer<RecordSet> users_;
};
