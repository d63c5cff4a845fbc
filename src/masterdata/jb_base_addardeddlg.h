#pragma once

// The subject editor of the subjects list (jb_base_ardedfrm.h):
// "新增應收應付科目" adds subjects (it stays open for the next one after each
// save), "修改應收應付科目" changes the name, direction and remark of the
// list's current subject. It saves through the list window's save_arded(),
// which also mirrors the save into the list.
//
// Controls (objectNames) in tab order:
//   Edit_no        代號 (disabled in change mode)
//   Edit_name      名稱
//   CheckBox_way   方向, with the note Label_way "打勾為借方，沒勾為貸方"
//                  (ticked for a new subject)
//   Edit_remark    備注
//   BitBtn_save "保存(F2)", BitBtn_close "取消(ESC)" (Taddbasic_newdialog)
// The texts take at most their list columns' widths.

#include "addbasic_newdlg.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class TEdit_new;
class Tjb_base_ardedform;

class Tjb_base_addardeddialog : public Taddbasic_newdialog {
    Q_OBJECT
public:
    static inline const QString caption_suffix = QStringLiteral("應收應付科目");
    static inline const QString text_no_no = QStringLiteral("代號不能為空！！！");
    static inline const QString text_no_name = QStringLiteral("名稱不能為空！！！");
    static inline const QString text_way_note = QStringLiteral("打勾為借方，沒勾為貸方");

    // Mode 1 adds, 2 changes the current row of `list`'s list.
    Tjb_base_addardeddialog(int mode, Tjb_base_ardedform* list);
    ~Tjb_base_addardeddialog() override;

    // 保存: the texts trimmed, the checks (each refusal a warning, the focus
    // in its field), then the save through the list window. Saved: an add
    // clears the fields for the next subject, a change closes the editor.
    void BitBtn_saveClick();
    // Empties the code, name and remark, ticks 方向 and puts the focus into
    // the code.
    void clear_fields();

protected:
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label_way = nullptr;
    TEdit_new* Edit_no = nullptr;
    TEdit_new* Edit_name = nullptr;
    QCheckBox* CheckBox_way = nullptr;
    TEdit_new* Edit_remark = nullptr;

    void FormShow() override;

private:
    // The warning, and the focus in `field` when it is enabled.
    void refuse(QWidget* field, const QString& text);

    QPointer<Tjb_base_ardedform> list_;
};
