#pragma once

// Check dialog A "提單檢核" / "提單修改": the fullest editor of one waybill,
// an MDI child. A checker types a number, the dialog reads the waybill,
// the checker completes it with the master-data caches and lookups, asks the
// server for the freight (F8, or F12 for the collect customer) and saves it
// with the checker recorded; modify mode corrects a checked waybill and lets
// an administrator delete it. The rules live in checka_rules.h; the server
// calls in the data classes of this module and of pricing.
//
// With "(F8)運費批價" ticked a save never sends a freight that was not
// priced for what it saves: when the price inputs changed since the last
// price of the waybill (or it was never priced) the save prices first, and
// a refused price stops the save.
//
// The save sends the row version read with the waybill, so a waybill that
// another workstation changed, added or deleted since is refused and the
// form keeps what the user typed. The waybill print list is not part of
// this build: "打印(&P)" is shown disabled.
//
// The customs item lines of the waybill (checka_lines.cpp) stay in the
// window until the waybill is saved; then each goes to the server with the
// version it was read at, and a line the server refuses stays in the grid.

#include "checka_rules.h"
#include "dialogfrm.h"

#include "decimal.h"

#include <map>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class DataGrid;
class QTimer;
class TImport_AddDescr;
class RecordSet;
class TComboBox_new;
class TEdit_jobno;
class TEdit_new;
class Tgetunifyno;
class Timport_inter_checkd;
class Tmanifest_del;
class Tquote_quote;
class Tyd_jobno_consinsave;
class tdateTimePicker_new;
class tnumberEdit;

class Tc_import_inter_checkdialog1 : public TdialogForm {
    Q_OBJECT
public:
    static inline const QString form_name = QStringLiteral("c_import_inter_checkdialog1");
    static inline const QString design_caption = QStringLiteral("國際提單檢核A(新增功能）");

    // true = check mode, false = modify mode.
    static Tc_import_inter_checkdialog1* create_in_mode(bool check_mode, QWidget* parent = nullptr);
    ~Tc_import_inter_checkdialog1() override;

    bool check_mode() const { return check_mode_; }
    // A waybill is read (or an empty one kept for adding).
    bool is_loaded() const { return loaded_; }
    // The controls as one entry.
    CheckAEntry entry() const;

    // Reads the waybill of Edit_jobno.
    void Edit_jobnoExit();
    void reset_form();
    void recompute_total();
    // The checks and the save; true when saved.
    virtual bool check_and_save();
    // Sends the waybill: Timport_inter_checkd's answer (7 saved).
    int store_and_save();

    void BitBtn_saveClick();
    void BitBtn_nextClick();
    void BitBtn_delClick();
    // ">>保存收件資料": the consignee into the server's consignee book.
    void BitBtn_consinClick();
    // Enter in the chargeable weight with "(F8)運費批價" ticked.
    void price_freight();
    // After a collect customer was found, with "(F12)到付批價" ticked.
    void price_collect();

    // --- Customs item lines (checka_lines.cpp) ---
    // The line set of the loaded waybill (closed when none is open).
    RecordSet* item_lines() const { return descr_lines_.get(); }
    // Closes and reopens the line set for the waybill on the screen.
    void load_item_lines();
    // The current line of the line set to the server with `status`: the
    // data class's answer (0 not run, 1 done).
    int send_item_line(int status);
    // One line into the line set only (mode 1 appends, 2 rewrites the lines
    // of `item`); answers 1.
    int apply_item_line(int mode, const QString& bagno, const Decimal& nw, const Decimal& gw, const Decimal& qan,
                        const QString& class_, const QString& descrno, const QString& descr,
                        const QString& inoucode, int item);
    // Sends every line: 1 all sent (or none to send), 2 some stay. A line
    // lost with the link ends the sending ("保存品名資料異常！！！"), every
    // line not sent staying.
    int save_item_lines();
    void enable_item_buttons();
    void BitBtn_addClick();
    void BitBtn_editClick();
    void BitBtn_deleteClick();
    // "多品名錄入(F1)": the customs item list of the waybill.
    void BitBtn_descrClick();

protected:
    explicit Tc_import_inter_checkdialog1(bool check_mode, QWidget* parent = nullptr);

    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // Top strip: the option boxes and the note.
    QCheckBox* CheckBox_F5 = nullptr;   // (F5)客戶資料
    QCheckBox* CheckBox_F6 = nullptr;   // (F6)收件資料
    QCheckBox* CheckBox_F7 = nullptr;   // (F7)新增提單
    QCheckBox* CheckBox_F8 = nullptr;   // (F8)運費批價
    QCheckBox* CheckBox_F9 = nullptr;   // (F9)報關品名
    QCheckBox* CheckBox_F11 = nullptr;  // (F11)到付客戶
    QCheckBox* CheckBox_F12 = nullptr;  // (F12)到付批價
    QLabel* Label_note = nullptr;

    TEdit_new* dbedit_manino = nullptr;
    tdateTimePicker_new* dbDateTime_date = nullptr;
    tdateTimePicker_new* time1 = nullptr;
    TEdit_jobno* Edit_jobno = nullptr;
    TEdit_jobno* dbedit_refno = nullptr;
    tdateTimePicker_new* DBDateTime_datem = nullptr;
    TComboBox_new* ComboBox_hub = nullptr;
    TEdit_new* dbEdit_ctrno = nullptr;
    TEdit_new* dbEdit_custno = nullptr;
    QPushButton* SpeedButton_custno = nullptr;
    TEdit_new* dbedit_shipp1 = nullptr;
    TEdit_new* dbedit_deli_code = nullptr;
    TEdit_new* dbedit_deli_name = nullptr;
    TEdit_new* dbedit_clno = nullptr;
    QPushButton* SpeedButton_clno = nullptr;
    TEdit_new* dbedit_shipp = nullptr;
    TEdit_new* Edit_Sdtel = nullptr;
    TEdit_new* Edit_Sdname = nullptr;
    TEdit_new* dbedit_consinee = nullptr;
    QPushButton* SpeedButton_consinee = nullptr;
    TEdit_new* dbedit_enconsin1 = nullptr;
    TEdit_new* dbedit_dest = nullptr;
    QPushButton* SpeedButton_dest = nullptr;
    TEdit_new* dbedit_enaddr2 = nullptr;
    TEdit_new* dbedit_enaddr1 = nullptr;
    TEdit_new* Edit_Recity = nullptr;
    TEdit_new* Edit_Recountry1 = nullptr;
    TEdit_new* Edit_Rezip = nullptr;
    TEdit_new* dbedit_tel = nullptr;
    TEdit_new* dbEdit_consin = nullptr;
    TEdit_new* dbedit_cnaddr = nullptr;
    TEdit_new* DBEdit_UNIFYNO = nullptr;
    TEdit_new* Edit_consinee = nullptr;
    TEdit_new* dbedit_restate = nullptr;
    tnumberEdit* Edit_pcs = nullptr;
    tnumberEdit* Edit_N5 = nullptr;
    tnumberEdit* Edit_actual = nullptr;
    tnumberEdit* edit_weig = nullptr;
    TComboBox_new* dbcombobox_product = nullptr;
    TEdit_new* dbedit_prodno = nullptr;
    QPushButton* SpeedButton_prodno = nullptr;
    TEdit_new* dbedit_descr = nullptr;
    tnumberEdit* Edit_Declare_Value = nullptr;
    TComboBox_new* dbcombobox_cc = nullptr;
    TComboBox_new* dbcombobox_cur = nullptr;
    tnumberEdit* edit_cc = nullptr;
    tnumberEdit* edit_charge = nullptr;
    tnumberEdit* edit_pro_charge = nullptr;
    tnumberEdit* edit_ins = nullptr;
    tnumberEdit* edit_cust_charge = nullptr;
    tnumberEdit* edit_oth_charge = nullptr;
    tnumberEdit* edit_other = nullptr;
    tnumberEdit* edit_total_charge = nullptr;
    TComboBox_new* combobox_made = nullptr;
    tnumberEdit* edit_cod = nullptr;
    tnumberEdit* edit_cost = nullptr;
    TEdit_new* Edit_sdaddr2 = nullptr;
    QPushButton* SpeedButton_sdaddr2 = nullptr;
    TEdit_new* Edit_enconsin2 = nullptr;
    TEdit_new* dbedit_remark = nullptr;

    QGroupBox* GroupBox_descr = nullptr;  // 多品名錄入：
    DataGrid* DBEh_descr = nullptr;
    QLabel* Label_descr_sum = nullptr;
    QPushButton* BitBtn_add = nullptr;
    QPushButton* BitBtn_edit = nullptr;
    QPushButton* BitBtn_delete = nullptr;

    QPushButton* BitBtn_save = nullptr;
    QPushButton* BitBtn_next = nullptr;
    QPushButton* BitBtn_del = nullptr;
    QPushButton* BitBtn_print = nullptr;
    QPushButton* BitBtn_close = nullptr;
    QPushButton* BitBtn_consin = nullptr;
    QPushButton* BitBtn_descr = nullptr;  // 多品名錄入(F1)
    QTimer* Timer_descr = nullptr;

    // Sends `entry` through the dialog's save procedure; the data class's answer.
    // Whether the waybill's customs item lines are read after it (a twin
    // without the item grid reads none).
    virtual bool reads_item_lines() const { return true; }
    // A shown amount too large to be held would go out as 0: it is refused
    // ("數值超出範圍！！！") and focused. True when one was.
    bool refuse_overflowing_amount();
    virtual int store_entry(const CheckAEntry& entry);
    // With "(F8)運費批價" ticked, the save prices first when the price
    // inputs changed since the last price; false when that price was
    // refused (told) and nothing may be saved.
    bool price_before_save();
    // What a save sends besides the fields: the station (@loc_code) and the
    // row version read (0 for a waybill being added).
    QString save_station() const;
    int read_row_version() const { return new_waybill_ ? 0 : row_version_; }
    // Enter in `control`: its rule; true when the focus moves on.
    virtual bool enter_rule(QWidget* control);
    // The consignee looked up by the phone; true when the focus moves on.
    bool consignee_enter();
    // The consignee the phone lookup found, written into the controls.
    virtual void consignee_found(const Tgetunifyno& found);
    // Enter in the customer code; true when the focus moves on.
    virtual bool customer_enter();
    // The window's own copy of a master cache, loaded on first use.
    RecordSet* cache(const QString& name);

private:
    void build_controls();
    void set_entry(const CheckAEntry& entry);
    void set_mode_state();
    void limit_to_columns(const RecordSet& rows);

    bool shortcut(QKeyEvent* key);
    void move_on();
    void focus_control(const QString& name, bool select = false);
    void warn_at(const checka::Refusal& refusal);

    bool collect_customer_enter();
    void courier_rule();
    void station_left();
    void destination_left();
    bool product_code_enter();
    bool product_kind_enter();
    void payment_changed();
    void payment_left();
    void product_kind_changed();
    void normalise(tnumberEdit* edit);

    void open_customer_list(int caller_code);
    void open_station_list();
    void open_destination_list();
    void open_product_list();
    // The consignee list on the customer's consignees, or with `phone` on
    // those of the phone.
    void open_consignee_list(const QString& phone = {});
    void lookup_focused();

    bool ensure_quote();
    // The checks of each pricing, a refusal told at its field; true when
    // the request may go.
    bool freight_price_allowed();
    bool collect_price_allowed();
    // Asks the server and takes the price into the freight; true when it
    // did, false after the refusal or failure was told.
    bool run_price(bool collect);

    const bool check_mode_;
    bool loaded_ = false;
    bool new_waybill_ = false;
    bool limits_set_ = false;
    bool closing_checked_ = false;
    QString stored_station_;
    QString loaded_jobno_;  // the number of the waybill on the screen
    int row_version_ = 0;
    QString cod_default_cur_;
    bool cod_default_read_ = false;

    std::unique_ptr<RecordSet> waybill_;
    std::map<QString, std::unique_ptr<RecordSet>> caches_;
    std::unique_ptr<Tquote_quote> quote_;
    checka::FreightPriceMemo priced_;
    std::unique_ptr<Timport_inter_checkd> saver_;
    std::unique_ptr<Tmanifest_del> deleter_;
    std::unique_ptr<Tgetunifyno> unifyno_;
    std::unique_ptr<Tyd_jobno_consinsave> consinsave_;

    void build_item_lines();
    void show_item_sums();
    void descr_grid_enter();
    std::unique_ptr<RecordSet> descr_lines_;
    std::unique_ptr<TImport_AddDescr> adddescr_;
};
