#pragma once

// "應收應付科目": the receivable and payable subjects under which finance and
// the cashier book, each a debit or a credit subject, with 新增 and 修改
// through the subject editor (jb_base_addardeddlg.h) and 刪除 after a
// question. Every write goes through the subject procedure
// (d_jb_base_arded.h); the list mirrors what the server stored until the
// next 刷新. The menu items "會計科目" and "應收應付科目" open the same one
// window.
//
// Grid columns: no 代號, name 名稱, way 方向, remark 備注, operator 上次修改人,
// update_date 上次修改時間. Toolbar: 新增, 修改, 刪除, 刷新, EXCEL, 關閉 and
// the row count; no search bar.

#include "tabletoolfrm.h"

#include <memory>

class Tjb_base_arded;

class Tjb_base_ardedform : public TtabletoolForm {
    Q_OBJECT
public:
    explicit Tjb_base_ardedform(QWidget* parent = nullptr);
    ~Tjb_base_ardedform() override;

    static inline const QString form_name = QStringLiteral("jb_base_ardedform");
    static inline const QString caption = QStringLiteral("應收應付科目");

    static inline const QString text_load_failed = QStringLiteral("不能獲銷帳類型資料！！！");
    static inline const QString text_save_failed = QStringLiteral("保存過程中現錯誤，請重新保存！！！");
    static inline const QString text_ask_delete = QStringLiteral("你真的要刪除這筆記錄嗎？");

    // Fills the list; the count shows its rows. A failure: the count "0", a
    // lost link through the link handling, any other error
    // text_load_failed; false.
    bool load_list();

    // The window's one save, for the editor (1 add, 2 change) and 刪除 (3):
    // the subject procedure with the values and the user. The data class is
    // made and prepared at the first save; when it cannot be prepared the
    // save ends without a word and an empty result, and the next save tries
    // again. "1" saved (the list mirrors it); a refusal's result (its
    // warning shown over `window`); an error's text (shown as
    // text_save_failed unless the link handling took it).
    QString save_arded(QWidget* window, int operation, bool way, const QString& remark, const QString& name,
                       const QString& no);

    void BitBtn_addClick();
    void BitBtn_editClick();
    void BitBtn_refreshClick();

protected:
    void FormShow() override;
    // Offline: the reconnect question and nothing more. Online, after the
    // question, deletes the current subject on the server; the row goes
    // when the server did it.
    void BitBtn_deleteClick() override;

private:
    void run_editor(int mode);
    void show_count();

    std::unique_ptr<Tjb_base_arded> arded_;
};
