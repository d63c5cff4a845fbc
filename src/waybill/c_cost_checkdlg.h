#pragma once

// "成本修改": corrects the routing, weights and costs of one waybill at a
// time (an MDI child). The number's exit reads the waybill; route,
// destination, product, pieces, actual weight and the three costs are
// edited; Enter in the actual weight asks the server for the transit cost
// while "自動批成本" is ticked (the transit cost then shows in red); "保存(F2)"
// stores the changes through st_kestrova_updatecost20060320 and clears the
// window for the next waybill. Freight, volume weight and the consignee
// address are shown only.
//
// The rules are cost_correction.h's. A save made from a waybill that
// another workstation changed or deleted since it was read is refused and
// told; the entry stays as typed. The waybill date goes to the server as a
// date-time value.
//
// Keys: Enter moves on (in the number only when it is not empty), Up moves
// back, F2 saves while a waybill is loaded, F4 in the destination code opens
// the destination list (caller code 371), Esc closes.

#include "addbasic_newdlg.h"
#include "decimal.h"
#include "fieldfocus.h"

#include <QComboBox>
#include <QDateTime>
#include <QPointer>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class RecordSet;
class TEdit_jobno;
class TEdit_new;
class Tstat_cost;
class Tupdatecost;
class tdateTimePicker_new;
class TBitBtn;

// An editable combo box with the form's enter and exit handlers.
class TCostCombo : public FieldFocus<QComboBox, TCostCombo, FocusPaint::colour> {
    Q_OBJECT
public:
    explicit TCostCombo(QWidget* parent = nullptr);

signals:
    void entered();
    void exited();
};

class Tc_cost_checkdialog : public Taddbasic_newdialog {
    Q_OBJECT
public:
    explicit Tc_cost_checkdialog(QWidget* parent = nullptr);
    ~Tc_cost_checkdialog() override;

    static inline const QString form_name = QStringLiteral("c_cost_checkdialog");
    static inline const QString caption = QStringLiteral("成本修改");
    static constexpr int dest_list_kind = 5;
    static constexpr int dest_caller_code = 371;

    static inline const QString text_no_waybill = QStringLiteral("此提單不存在！！！");
    static inline const QString text_changed_elsewhere =
        QStringLiteral("此提單已被其他工作站修改，請重新讀取後再保存！！！");
    static inline const QString text_cost_failed = QStringLiteral("無法批出成本！！！");
    static inline const QString text_no_cost_file = QStringLiteral("此票的寄件站點沒有設置報價檔號！！！");
    static inline const QString text_no_zone = QStringLiteral("此目的地沒有設置批價區域！！！");
    static inline const QString text_save_failed = QStringLiteral("無法修改數據！！！");
    static inline const QString text_ask_zero_cost = QStringLiteral("成本為0，是否保存？");

    // Resets the entry for the next waybill; route and date stay.
    void clear_waybill();
    // The number's exit: reads the waybill. True when one was loaded.
    bool load_waybill();
    // Enter in the actual weight with automatic costing.
    void price_transit_cost();
    // 保存(F2).
    void BitBtn_saveClick();
    // The destination lookup's choice.
    void choose_dest(const QString& code, const QString& name);
    // F4 in the destination code, or "...".
    void BitBtn_destClick();

    bool waybill_loaded() const { return loaded_; }

protected:
    TEdit_jobno* Edit_jobno = nullptr;
    tdateTimePicker_new* DBDateTimeEditEh1 = nullptr;
    tdateTimePicker_new* time1 = nullptr;
    TCostCombo* ComboBox_hub = nullptr;
    TEdit_new* dbedit_dest = nullptr;
    TBitBtn* BitBtn_dest = nullptr;
    TEdit_new* dbedit_enaddr2 = nullptr;
    TCostCombo* ComboBox_product = nullptr;
    TEdit_new* Edit_pcs = nullptr;
    TEdit_new* Edit_actual = nullptr;
    TEdit_new* edit_weig = nullptr;
    TEdit_new* edit_charge = nullptr;
    TEdit_new* edit_loc_cost = nullptr;
    TEdit_new* Edit_Cost = nullptr;
    TEdit_new* Edit_Deli_charge = nullptr;
    TEdit_new* Edit_cnaddr = nullptr;
    TEdit_new* dbedit_remark = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* CheckBox_cost = nullptr;

    void FormShow() override;
    bool FormShortCut(const QKeyEvent* key) override;
    bool FormKeyDown(QKeyEvent* key) override;

private:
    void fill_from(const RecordSet& row);
    void paint_transit_cost();
    // Normalises an amount field on leaving it; a text the rule refuses is
    // told and keeps the focus.
    void amount_exit(QLineEdit* edit, const QString& caption);
    void dest_exit();
    void pcs_exit();
    void combo_exit(QComboBox* combo);
    void move_on();
    QWidget* control_of(int field) const;

    std::unique_ptr<RecordSet> waybill_;
    std::unique_ptr<Tstat_cost> stat_cost_;
    std::unique_ptr<Tupdatecost> updatecost_;
    bool loaded_ = false;
    // The server refused a save: the row shown is older than the stored one,
    // and leaving the number reads it again.
    bool stale_ = false;
    bool remark_limited_ = false;
    QString loaded_jobno_;
    int row_version_ = 0;
    bool datem_null_ = false;
    Decimal weig_;
    Decimal charge_;
};

// The window the destination lookup writes into: the last one that asked.
extern QPointer<Tc_cost_checkdialog> c_cost_checkdialog;
