#pragma once

// The list dialog of every simple code table (codetables.h): payment terms
// "付款方式資料" (ccbasicdialog), goods names "產品基本資料"
// (productbasicdialog), routes "路線資料" (hubbasicdialog), fee names
// "費用列表" (c_feelist_dialog), currencies "幣種資料" (currbasicdialog) and
// banks "銀行資料" (c_banks_dialog). One class; the table's description says
// what it shows and does. Its objectName is the description's form name.
//
// The list holds the whole table, bound to it by its key: 刪除 deletes the
// current row on the server at once (after the base dialog's question), and
// the editor (addcodetabledlg.h) posts the rows it adds or changes there.
//  - 新建: a new row appended, the editor in add mode;
//  - 修改: when the list has rows, the current row put into edit, the editor
//    in change mode;
//  - 刷新: the table read again (the description may switch that off);
//  - EXCEL: shown only where the description says.
// Whatever way the editor ends, a row it did not save is dropped, and the
// grid takes the focus back.
//
// Banks and currencies are written by their procedures (d_codetable_save.h),
// never by the list: it is not bound, and 刪除 asks the same question and
// then deletes through the procedure (a row gone meanwhile: "此記錄已不存在，
// 請重新刷新！！！"), the row leaving the list.

#include "basicdlg.h"
#include "codetables.h"

#include <memory>

class Taddcodetabledialog;
class Tcodetable_save;

class Tcodetablebasicdialog : public Tbasicdialog {
    Q_OBJECT
public:
    Tcodetablebasicdialog(const codetable::Description& description, bool edit_mode, int caller,
                          QWidget* parent = nullptr);
    ~Tcodetablebasicdialog() override;

    const codetable::Description& description() const { return description_; }

    // Reads the table into ADOQuery, bound to it by the description's key
    // (unless its procedure writes it).
    // False (the list closed) after the message of the way it reads.
    bool open_list();

    void BitBtn_addClick();
    void BitBtn_updateClick();
    void BitBtn_refreshClick();

protected:
    void FormShow() override;
    void BitBtn_excelClick() override;
    // The editor 新建 and 修改 run over the current row; a table with an
    // editor of its own gives it here.
    virtual QDialog* make_editor(bool add_mode);
    void BitBtn_del1Click() override;

private:
    // The editor over the list's current row, already appended or in edit.
    void run_editor(bool add_mode);

    const codetable::Description& description_;
    // The table's procedure, for a table stations may not write themselves.
    std::unique_ptr<Tcodetable_save> writer_;
};
