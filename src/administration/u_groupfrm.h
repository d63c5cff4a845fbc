#pragma once

// "用戶組管理": the user groups (the group columns of stagg_kestrova), and
// adding, changing and deleting them. Opened modally from the menu (only
// for groups beginning with ADMIN, only online).
//
// Controls (objectNames):
//   Label1 "當前用戶組："
//   ListBox1        the groups, in table order; a group beginning with
//                   "ADMIN" (in any case) is listed only to the group ADMIN
//   BitBtn_add "添加", BitBtn_update "修改", BitBtn_del "刪除",
//   BitBtn_refresh "刷新", BitBtn_close "關閉"
//   ADOQuery        "select * from stagg_kestrova order by item_id", which
//                   the group dialog (u_addgroupdlg.h) works on as well
//
// 刪除 drops the group's column through the server (st_kestrova_group_drop);
// ADMIN and ADMIN_AREA are never deleted.

#include "dialogfrm.h"

class QLabel;
class QListWidget;
class RecordSet;
class TBitBtn;

class Tu_groupform : public TdialogForm {
    Q_OBJECT
public:
    explicit Tu_groupform(QWidget* parent = nullptr);
    ~Tu_groupform() override;

    // The group chosen for 修改.
    QString selected_group;

    void BitBtn_addClick();
    void BitBtn_updateClick();
    void BitBtn_delClick();
    void BitBtn_refreshClick();

    // Reopens ADOQuery; on failure the link handling or `failure_text` (title
    // "錯誤") is shown over `owner` and false returned.
    bool open_table(QObject* owner, const QString& failure_text);
    RecordSet* table() const { return ADOQuery; }
    // A group added by the dialog joins the list (when listed to this user).
    void add_listed_group(const QString& group);

    static inline const QString text_open_failed = QStringLiteral("打開數據表（stagg_kestrova）失敗！！！");
    static inline const QString text_refresh_failed = QStringLiteral("打開數據表（stagg）失敗！！！");
    static inline const QString text_none_selected = QStringLiteral("沒有選中用戶組！！！");
    static inline const QString text_protected = QStringLiteral("超級用戶，不能刪除！");
    static inline const QString text_delete_failed = QStringLiteral("刪除用戶組失敗！！！");
    static inline const QString text_gone = QStringLiteral("用戶組（%1）已不存在！！！");

protected:
    void FormShow() override;

    QLabel* Label1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    TBitBtn* BitBtn_add = nullptr;
    TBitBtn* BitBtn_update = nullptr;
    TBitBtn* BitBtn_del = nullptr;
    TBitBtn* BitBtn_refresh = nullptr;
    TBitBtn* BitBtn_close = nullptr;
    RecordSet* ADOQuery = nullptr;

private:
    // ListBox1 from the table, by the listing rule.
    void fill_list();
    // The first selected group in list order; empty when none.
    QString first_selected() const;
    // Runs the group dialog.
    void run_group_dialog(bool add_mode);
};
