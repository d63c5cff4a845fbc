#pragma once

// The status editor of the status list (jb_base_probfrm.h): "新增狀態信息資料"
// adds codes (it stays open for the next one after each save),
// "修改狀態信息資料" changes the texts and category of the list's current
// code. It saves through the list window's save_prob(), which also mirrors
// the save into the list.
//
// Controls (objectNames) in tab order:
//   Edit_id           狀態代號 (upper-cased at the save; disabled in change mode)
//   Edit_reason       中文備注
//   Edit_ereason      英文備注
//   ComboBox_status   狀態分類 (the six categories; a text that is none of
//                     them, apart from blanks and letter case, is emptied on
//                     leaving)
//   BitBtn_save "保存(F2)", BitBtn_close "取消(ESC)" (Taddbasic_newdialog)
// The texts take at most their list columns' widths.

#include "addbasic_newdlg.h"

#include <QPointer>

class QLabel;
class TComboBox_new;
class TEdit_new;
class Tjb_base_probform;

class Tjb_base_insertprobdialog : public Taddbasic_newdialog {
    Q_OBJECT
public:
    static inline const QString caption_suffix = QStringLiteral("狀態信息資料");
    static inline const QString text_no_id = QStringLiteral("狀態代號不能為空！！！");
    static inline const QString text_no_reason = QStringLiteral("備注不能為空！！！");
    static inline const QString text_no_status = QStringLiteral("狀態分類不能為空！！！");

    // Mode 1 adds, 2 changes the current row of `list`'s list.
    Tjb_base_insertprobdialog(int mode, Tjb_base_probform* list);
    ~Tjb_base_insertprobdialog() override;

    // 保存: the code trimmed and upper-cased, the texts trimmed, the checks
    // (each refusal a warning, the focus in its field), then the save
    // through the list window. Saved: an add clears the fields for the next
    // code (the category stays), a change closes the editor.
    void BitBtn_saveClick();
    // Empties the code and both texts and puts the focus into the code when
    // it is enabled; the category keeps its text.
    void clear_fields();

protected:
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    TEdit_new* Edit_id = nullptr;
    TEdit_new* Edit_reason = nullptr;
    TEdit_new* Edit_ereason = nullptr;
    TComboBox_new* ComboBox_status = nullptr;

    void FormShow() override;

private:
    // The warning, and the focus in `field` when it is enabled.
    void refuse(QWidget* field, const QString& text);
    QString list_text(const char* field) const;

    QPointer<Tjb_base_probform> list_;
};
