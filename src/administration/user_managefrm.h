#pragma once

// "權限管理": which menu items are governed by rights (the rows of
// stagg_kestrova), and the whole rights matrix of items against groups.
// Opened from 軟件設置 → 權限設置 as an MDI child.
//
// Controls (objectNames), on the page control PageControl1:
//   TabSheet1 "開放軟件權限":
//     GroupBox1 "所有權限": treeview_all, the menu tree with check boxes,
//                 ticked where the item has a row (user_managerights.h)
//     GroupBox2 "系統已有權限": TreeView1, the rows as read at the show,
//                 "item_name(item_id)" at the level item_num
//     BitBtn1 "保存修改", BitBtn2 "還原修改", BitBtn3 "關閉"
//   TabSheet2 "用戶權限設置":
//     GroupBox3 "所有用戶組": DBEh over ADOQuery1, ITEM_ID hidden,
//                 ITEM_NUM "菜單組級" and ITEM_NAME "系統所有權限"
//                 read-only, then every group column (all of them, however
//                 many) under its name, a tick each
//   ADOQuery    the rows read at the show
//
// 保存修改 adds the rows of the ticked items that have none and removes
// those of the unticked items that have one, all in one server round trip
// and one transaction. A ticked cell of the matrix is written at once, as
// that group's right for that item, unless somebody changed it meanwhile.
// The server lets only an enabled administrator do either.

#include "commonfrm.h"
#include "user_managerights.h"

#include <QList>
#include <QSet>

class EditGrid;
class QGroupBox;
class QTabWidget;
class RecordSet;
class TBitBtn;
class TCheckTreeView;

class Tuser_manageForm : public TcommonForm {
    Q_OBJECT
public:
    // The menu tree comes from the main menu's outline (menuoutline.h).
    explicit Tuser_manageForm(QWidget* parent = nullptr);
    ~Tuser_manageForm() override;

    static inline const QString form_name = QStringLiteral("user_manageForm");
    static inline const QString caption = QStringLiteral("權限管理");
    static inline const QString text_open_failed = QStringLiteral("打開數據表（stagg_kestrova）失敗！！！");
    static inline const QString text_saved = QStringLiteral("修改權限成功!!!");
    static inline const QString text_save_failed = QStringLiteral("修改權限失敗!!!");
    static inline const QString text_no_right = QStringLiteral("你沒有修改權限的權限，只有管理員可以修改！！！");
    static inline const QString text_changed_meanwhile =
        QStringLiteral("用戶組（%1）的這項權限已被其他用戶修改，本次修改沒有保存！表格已重新讀取。");

    void BitBtn1Click();
    void BitBtn2Click();
    void TabSheet2Show();

protected:
    void FormShow() override;

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    TCheckTreeView* treeview_all = nullptr;
    TCheckTreeView* TreeView1 = nullptr;
    TBitBtn* BitBtn1 = nullptr;
    TBitBtn* BitBtn2 = nullptr;
    TBitBtn* BitBtn3 = nullptr;
    EditGrid* DBEh = nullptr;
    RecordSet* ADOQuery = nullptr;
    RecordSet* ADOQuery1 = nullptr;

private:
    void build_rows_tree();
    void build_menu_tree();
    // The matrix's columns from the fields of ADOQuery1.
    void set_matrix_columns();
    // Before a changed cell is posted: the right goes to the server, or the
    // cell goes back to what it was.
    void write_cell(RecordSet& row);

    QList<item_rights::MenuNode> menu_;
    // The items that had a row when the window opened, as saved since.
    QSet<QString> kept_;
    Tupdateitem_id update_item_;
};
