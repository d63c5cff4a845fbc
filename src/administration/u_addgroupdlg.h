#pragma once

// "添加用戶組" / "修改用戶組": adds a user group, or changes the rights of
// the group chosen in the group window, by ticking the governed menu items
// in a tree: one node per row of stagg_kestrova in item order, at its level
// in the menu.
//
// Controls (objectNames):
//   Label1          "添加用戶組：", or "你正在修改的用戶組是：" and the group
//   Edit_usergroup  the new group's name (add mode only), upper-cased on exit
//   TreeView1       the items (TCheckTreeView with check boxes), expanded
//   BitBtn_yes "全選", BitBtn_no "全不選", BitBtn_save "保存",
//   BitBtn_close "關閉"
//
// 保存 in add mode checks the name, then adds the group and its rights in
// one server transaction (st_kestrova_group_add) and stays open for the next
// group. In change mode it saves the rights (st_kestrova_group_rights) and
// closes; when somebody else changed the group's rights since the tree was
// read, nothing is saved and the user is told so.

#include "dialogfrm.h"
#include "u_grouprights.h"

#include <QList>
#include <QPointer>

class QLabel;
class QLineEdit;
class TBitBtn;
class TCheckTreeNode;
class TCheckTreeView;
class Tu_groupform;

class Tu_addgroupdialog : public TdialogForm {
    Q_OBJECT
public:
    // Works on the table of `group_form`, which outlives it; in change mode
    // on its selected_group.
    Tu_addgroupdialog(Tu_groupform* group_form, bool add_mode);
    ~Tu_addgroupdialog() override;

    // True to add a group, false to change the rights of the group form's
    // selected_group.
    bool add_mode = true;

    void BitBtn_yesClick();
    void BitBtn_noClick();
    void BitBtn_saveClick();

    static inline const QString text_empty = QStringLiteral("用戶組名不能為空！！！");
    static inline const QString text_leading_digit = QStringLiteral("用戶名非法，不能以數字開頭！！！");
    static inline const QString text_duplicate = QStringLiteral("用戶組名重復！！！");
    static inline const QString text_add_failed = QStringLiteral("添加用戶組失敗！！！");
    static inline const QString text_too_long = QStringLiteral("用戶組名過長，最多30個字符（漢字最多21個）！！！");
    static inline const QString text_changed_meanwhile =
        QStringLiteral("用戶組（%1）的權限已被其他用戶修改，本次修改沒有保存！請關閉後重新打開再修改。");
    static inline const QString text_save_failed = QStringLiteral("修改用戶組權限失敗！！！");

protected:
    void FormShow() override;

    QLabel* Label1 = nullptr;
    QLineEdit* Edit_usergroup = nullptr;
    TCheckTreeView* TreeView1 = nullptr;
    TBitBtn* BitBtn_yes = nullptr;
    TBitBtn* BitBtn_no = nullptr;
    TBitBtn* BitBtn_save = nullptr;
    TBitBtn* BitBtn_close = nullptr;

private:
    void Edit_usergroupExit();
    // The tree from the group form's table; node i is row i.
    void build_tree();
    void save_new_group();
    void save_rights();
    // A refused name: the message, and the focus back in the edit.
    void refuse_name(const QString& text, bool error);
    QString group() const;

    QPointer<Tu_groupform> group_form_;
    QList<group_rights::ItemRow> rows_;
    QList<TCheckTreeNode*> nodes_;
};
