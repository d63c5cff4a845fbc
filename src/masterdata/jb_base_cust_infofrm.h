#pragma once

// "客戶信息資料": the dated notes on one customer (table cust_info), as a
// modal list with 新增, 修改, 刪除, 刷新, EXCEL and 關閉 (保存, 打印, 選擇 and
// the quick search hidden) and the row count. Notes are saved through the
// server procedure (d_jb_base_cust_info.h) from the note dialog
// (jb_base_insertcust_infodlg.h) and by 刪除; the list only mirrors what the
// server stored, and its count stays as loaded until 刷新.
//
// Grid columns: clno 客戶代號, datem 登記時間, information 客戶信息, remark
// 備注, operator 登記人; id and update_date hidden.
//
// Opened by form name through the form registry, "jb_base_cust_infoform"
// (any mode), with FormArgs texts[0] the customer code and numbers[0] the
// delete flag (1 enables 刪除; absent or any other value leaves it
// disabled). The caller runs it through seam::run_dialog and reads nothing
// back.

#include "tabletooldlg.h"

#include <memory>

class Tjb_base_cust_info;

class Tjb_base_cust_infoform : public TtabletoolDialog {
    Q_OBJECT
public:
    explicit Tjb_base_cust_infoform(QWidget* parent = nullptr);
    ~Tjb_base_cust_infoform() override;

    static inline const QString form_name = QStringLiteral("jb_base_cust_infoform");
    static inline const QString caption = QStringLiteral("客戶信息資料");
    static inline const QString text_load_failed = QStringLiteral("無法獲取客戶信息資料，請重新刷新！！！");
    static inline const QString text_ask_delete = QStringLiteral("你真的要刪除這筆記錄嗎？");

    // The notes of `clno`; 刪除 enabled only when `delete_flag` is 1. Not
    // owned; the caller runs it modally.
    static Tjb_base_cust_infoform* create_for_customer(const QString& clno, int delete_flag);

    const QString& customer_code() const { return clno_; }

    // Opens the customer's notes (刷新 too) and sets the count: the rows
    // loaded, or "0" when the list did not open.
    void load_list();

    // Saves one note with `operation` (DataClass::op_add/op_change/
    // op_delete) through the data class, made at the first save and kept:
    // `id` is the note's (0 for an add; the server's new id comes back into
    // the list), `when` the time of the save, operator the login's user;
    // refusals are shown over `window`. The result text of
    // Tjb_base_cust_info::save().
    QString save_note(QWidget* window, int operation, const QString& remark, const QString& information,
                      const QDateTime& when, const QString& clno, qint32 id);

    // The toolbar.
    void BitBtn_addClick();
    void BitBtn_editClick();
    void BitBtn_deleteClick();
    void BitBtn_refreshClick();

protected:
    void FormShow() override;

private:
    void run_note_dialog(int mode, qint32 id);

    QString clno_;
    std::unique_ptr<Tjb_base_cust_info> note_data_;
};
