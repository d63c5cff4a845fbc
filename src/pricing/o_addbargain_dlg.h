#pragma once

// The contract header dialog of the contract form (o_bargainfrm.h):
// "新增合同" adds contracts (it stays open, emptied, after each save),
// "修改合同" changes the current one (number and kind fixed), "復制合同"
// copies the current one, its prices times the rate, under a new number. It
// saves through the form's save_contract().
//
// Controls (objectNames) in tab order:
//   Panel_old: Edit_oldbargain_no 源合同號 (fixed), edit_percent 倍率 (copy only)
//   Edit_bargain_no        合同編號
//   Edit_bargain_name      合同名稱
//   edit_bargain_date      合同日期
//   edit_clno, BitBtn_clno 客戶代號 (F4 or "..." the customer lookup)
//   Edit_chname            客戶名稱 (from the customer cache)
//   ComboBox_bargain_type  批價類別 ("AA", "BB")
//   Edit_remark            備    注

#include "addbasic_newdlg.h"

#include <QPointer>

class QFrame;
class QPushButton;
class RecordSet;
class TComboBox_new;
class TEdit_new;
class To_bargainform;
class tdateTimePicker_new;
class tnumberEdit;

class To_addbargain_dialog : public Taddbasic_newdialog {
    Q_OBJECT
public:
    static inline const QString caption_suffix = QStringLiteral("合同");
    static inline const QString text_no_number = QStringLiteral("合同編號不能為空！！！");
    static inline const QString text_no_kind = QStringLiteral("批價類別不能為空！！！");
    static constexpr int customer_lookup = 10;

    To_addbargain_dialog(int mode, To_bargainform* form);
    ~To_addbargain_dialog() override;

    void BitBtn_saveClick();
    void BitBtn_clnoClick();
    void edit_clnoExit();

protected:
    QFrame* Panel_old = nullptr;
    TEdit_new* Edit_oldbargain_no = nullptr;
    tnumberEdit* edit_percent = nullptr;
    TEdit_new* Edit_bargain_no = nullptr;
    TEdit_new* Edit_bargain_name = nullptr;
    tdateTimePicker_new* edit_bargain_date = nullptr;
    TEdit_new* edit_clno = nullptr;
    QPushButton* BitBtn_clno = nullptr;
    TEdit_new* Edit_chname = nullptr;
    TComboBox_new* ComboBox_bargain_type = nullptr;
    TEdit_new* Edit_remark = nullptr;

    void FormShow() override;
    bool FormShortCut(const QKeyEvent* key) override;

private:
    void clear_fields();
    void refuse(QWidget* field, const QString& text);

    QPointer<To_bargainform> form_;
    RecordSet* customers_ = nullptr;  // the customer cache
};
