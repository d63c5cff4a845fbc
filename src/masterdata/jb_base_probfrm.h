#pragma once

// "狀態信息資料": the network's own status and problem codes (prob rows with
// iscommon false; the shared codes are neither listed nor written here),
// with 新增 and 修改 through the status editor (jb_base_insertprobdlg.h) and
// 刪除 after a question. Every write goes through the status procedure
// (d_jb_base_prob.h); the list mirrors what the server stored until the
// next 刷新.
//
// Grid columns: id 狀態代號, reason 中文備注, ereason 英文備注, status 狀態類別,
// operator 上次修改人, update_date 上次修改時間. Toolbar: 新增, 修改, 刪除,
// 刷新, EXCEL, 關閉 and the row count. The list has no search fields, so
// the search bar is not shown.

#include "tabletoolfrm.h"

#include <memory>

class Tjb_base_prob;

class Tjb_base_probform : public TtabletoolForm {
    Q_OBJECT
public:
    explicit Tjb_base_probform(QWidget* parent = nullptr);
    ~Tjb_base_probform() override;

    static inline const QString form_name = QStringLiteral("jb_base_probform");
    static inline const QString caption = QStringLiteral("狀態信息資料");

    static inline const QString text_load_failed = QStringLiteral("無法獲取狀態信息資料，請重新刷新！！！");
    static inline const QString text_ask_delete = QStringLiteral("你真的要刪除這筆記錄嗎？");

    // Fills the list; the count shows its rows, or "0" when it did not open
    // (a lost link reported by the link handling, any other error by
    // text_load_failed).
    void load_list();

    // The window's one save, for the editor (1 add, 2 change) and 刪除 (3):
    // the status procedure with the values and the user, made at its first
    // use and kept; refusals are shown over `window`. The result text of
    // Tjb_base_prob::save().
    QString save_prob(QWidget* window, int operation, const QString& status, const QString& ereason,
                      const QString& reason, const QString& id);

    void BitBtn_addClick();
    void BitBtn_editClick();
    void BitBtn_refreshClick();

protected:
    void FormShow() override;
    // After the question, deletes the current code on the server; the row
    // goes when the server did it, or when the server has no such code.
    void BitBtn_deleteClick() override;

private:
    void run_editor(int mode);
    void show_count();

    std::unique_ptr<Tjb_base_prob> prob_;
};
