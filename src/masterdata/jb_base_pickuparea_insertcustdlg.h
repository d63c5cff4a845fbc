#pragma once

// "修改區域客戶資料": a customer's regular pickup in its pickup area, opened
// by the customer panel's 修改 of the pickup-area form
// (jb_base_pickupareafrm.h) on the panel's customer list, whose current row
// it shows and, once saved, mirrors.
//
// Controls (objectNames) in tab order:
//   Edit_clno       客戶代號 (disabled in change mode)
//   Edit_chname     中文全稱 (always disabled)
//   edit_dayofweek  周叫件日 (seven positions "9-9-9-9-9-9-9")
//   edit_redytime   可取件時間 (from and to, "99:99,99:99"; repaired when
//                   left, see pickuparea_binding.h)
//   Memo_remark5    重要說明
// 保存 asks, then saves through the form's customer save with an empty
// area code, so the customer keeps its area; saved, the dialog closes.

#include "addbasic_newdlg.h"
#include "pickuparea_customersave.h"

class QLabel;
class QPlainTextEdit;
class TEdit_new;
class tmaskEdit_new;

class Tjb_base_pickuparea_insertcustdialog : public Taddbasic_newdialog {
    Q_OBJECT
public:
    static inline const QString caption_suffix = QStringLiteral("區域客戶資料");
    static inline const QString text_ask_save = QStringLiteral("你真的要保存這筆記錄嗎？");

    Tjb_base_pickuparea_insertcustdialog(int mode, RecordSet* customer_list, PickupCustomerSave save);
    ~Tjb_base_pickuparea_insertcustdialog() override;

    void BitBtn_saveClick();
    // Leaving 可取件時間.
    void redytime_left();

protected:
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    TEdit_new* Edit_clno = nullptr;
    TEdit_new* Edit_chname = nullptr;
    tmaskEdit_new* edit_dayofweek = nullptr;
    tmaskEdit_new* edit_redytime = nullptr;
    QPlainTextEdit* Memo_remark5 = nullptr;

    void FormShow() override;
    // Enter in the note starts a new line.
    bool FormKeyDown(QKeyEvent* key) override;

private:
    // The note stays within its column's width (0: no limit).
    void keep_note_width();
    QString list_text(const char* field) const;

    const PickupCustomerSave save_;
    int note_width_ = 0;
};
