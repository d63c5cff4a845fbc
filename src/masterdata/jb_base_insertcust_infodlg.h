#pragma once

// "新增客戶信息資料" / "修改客戶信息資料": adds a note to, or changes the
// current note of, the notes list that opened it (jb_base_cust_infofrm.h),
// saving through that list's save_note().
//
// Controls (objectNames), in tab order:
//   Edit_clno    客戶代號： (disabled; the list's customer code)
//   Memo_info    客戶信息： (several lines; Enter starts a new line)
//   Edit_remark  備    注：
//   BitBtn_save "保存(F2)", BitBtn_close "取消(ESC)" (Taddbasic_newdialog)
// The note and the remark take at most their list columns' widths. 保存
// trims both, refuses an empty note ("客戶信息不能為空！！！"), asks
// "你真的要保存這筆記錄嗎？" and saves with the time of the save; a saved note
// closes the dialog, a refusal leaves everything as typed.

#include "addbasic_newdlg.h"

#include <QPointer>

class QLabel;
class QPlainTextEdit;
class TEdit_new;
class Tjb_base_cust_infoform;

class Tjb_base_insertcust_infodialog : public Taddbasic_newdialog {
    Q_OBJECT
public:
    // `mode` 1 adds (`id` 0), 2 changes the list's current note `id`.
    // `list` is not owned.
    Tjb_base_insertcust_infodialog(int mode, Tjb_base_cust_infoform* list, qint32 id);
    ~Tjb_base_insertcust_infodialog() override;

    static inline const QString caption_suffix = QStringLiteral("客戶信息資料");
    static inline const QString text_no_note = QStringLiteral("客戶信息不能為空！！！");
    static inline const QString text_ask_save = QStringLiteral("你真的要保存這筆記錄嗎？");

    qint32 note_id() const { return id_; }

    void BitBtn_saveClick();

protected:
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    TEdit_new* Edit_clno = nullptr;
    QPlainTextEdit* Memo_info = nullptr;
    TEdit_new* Edit_remark = nullptr;

    void FormShow() override;
    // Enter in the note is the note's own: a new line.
    bool FormKeyDown(QKeyEvent* key) override;

private:
    // Cuts the note back to its width after a change (typing or pasting).
    void keep_note_width();

    QPointer<Tjb_base_cust_infoform> list_;
    qint32 id_ = 0;
    int note_width_ = 0;
};
