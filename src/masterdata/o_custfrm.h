#pragma once

// "客戶資料": the customer file, the standard file (cust) or the temporary
// one (cust_temp), listed by a search (o_cust_finddlg.h) and maintained
// through the editor (o_addcust_newdlg.h). Form name "o_custForm"; mode 1
// is the management window (客戶資料管理), mode 2 the query window
// (客戶資料查詢), in which 新增, 修改, 刪除, EXCEL, 复制 and 臨時檔 are off.
//
// Toolbar, left to right: 新增 BitBtn_add, 修改 BitBtn_edit, 复制 BitBtn_copy,
// 刪除 BitBtn_delete, EXCEL BitBtn_excel, 查找 BitBtn_find, 取貨地
// BitBtn_custch, 信息 BitBtn_info, 轉檔 BitBtn_convert, 臨時檔 BitBtn_temp
// (標準檔 in the temporary file), 選擇 BitBtn_select, 關閉 BitBtn_close; then
// "共" Label_num "筆數據", the rows the last search found.
//
// The list (ADOQuery, over custfile.h) stays empty until 查找 fills it. It
// is bound to the file's table: 刪除 and the editor's change write the row
// at once, and refuse a row another workstation changed or deleted
// meanwhile. 刪除 does nothing on the row of the user's own station.
//
// 取貨地 and 信息 open the customer's pickup places and notes, windows of
// another part of the module, by form name, modally; a form that is not
// registered opens nothing:
//   "jb_base_cust_custchdialog"  FormArgs{0, {clno}, {0 (pick flag off)}}
//   "jb_base_cust_infoform"      FormArgs{0, {clno}, {1 (delete flag)}}

#include "custfile.h"
#include "tabletoolfrm.h"

class QLabel;

class To_custForm : public TtabletoolForm {
    Q_OBJECT
public:
    explicit To_custForm(int mode, QWidget* parent = nullptr);
    ~To_custForm() override;

    static inline const QString form_name = QStringLiteral("o_custForm");
    static inline const QString caption_manage = QStringLiteral("客戶資料管理");
    static inline const QString caption_query = QStringLiteral("客戶資料查詢");
    static inline const QString caption_standard = QStringLiteral("客戶資料(標準檔)");
    static inline const QString caption_temporary = QStringLiteral("客戶資料(臨時檔)");
    static inline const QString custch_form = QStringLiteral("jb_base_cust_custchdialog");
    static inline const QString info_form = QStringLiteral("jb_base_cust_infoform");

    // 1 management, 2 query.
    const int mode;
    // True while the list shows cust, false while it shows cust_temp. False
    // until the window is shown, which turns it to the standard file.
    bool standard_file = false;

    // Toggles between the standard and the temporary file: the list is
    // closed, the caption, the 臨時檔/標準檔 caption and 新增, 复制 and 轉檔
    // follow the file.
    void switch_file();

    // The search's end: the list replaced by the statement's rows, and the
    // count. A failure shows "無法獲取數據！！！" over `owner` (a lost link
    // the link handling), leaves the list closed and the count "0".
    bool run_search(const custfile::ListQuery& query, QObject* owner);

    void BitBtn_addClick();
    void BitBtn_editClick();
    void BitBtn_copyClick();
    void BitBtn_convertClick();
    void BitBtn_findClick();
    void BitBtn_custchClick();
    void BitBtn_infoClick();
    void BitBtn_tempClick();

protected:
    TBitBtn* BitBtn_copy = nullptr;
    TBitBtn* BitBtn_find = nullptr;
    TBitBtn* BitBtn_custch = nullptr;
    TBitBtn* BitBtn_info = nullptr;
    TBitBtn* BitBtn_convert = nullptr;
    TBitBtn* BitBtn_temp = nullptr;
    QLabel* Label5 = nullptr;  // "共"
    QLabel* Label_num = nullptr;
    QLabel* Label6 = nullptr;  // "筆數據"

    // The file switched to the standard one, its saved columns, the search
    // fields; then the mode's buttons and caption.
    void FormShow() override;
    // After the question, deletes the current row from the file's table.
    void BitBtn_deleteClick() override;

private:
    bool has_row() const;
    // ask_reconnect; true when the program is online.
    bool online();
    // The editor over the current row (add: none): `add`, `kind` as
    // To_addcust_newdialog takes them.
    void run_editor(bool add, int kind);
    // Another part's window over the current customer, by form name.
    void run_customer_form(const QString& form, int flag);

    bool opened_ = false;
};
