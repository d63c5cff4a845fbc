#pragma once

// The domestic waybill check "國內提單檢核": the checker types a waybill
// number, the dialog reads the received waybill, the checker completes it
// (customer, route, consignee, destination, payment, weights and fees) and
// saves it through st_kestrova_insertmani20051106 as checked by this user,
// not yet submitted. In the edition qvr it can ask the server for the
// freight. The rules live in c_import_checkrules.h; the window reads its
// controls into an Entry and shows the answers.
//
// The main menu opens it in check mode (form "c_import_checkdialog", mode
// 1) as an MDI child. The customer pick list (caller code 3), the consignee
// list (caller codes 3 and 5) and the destination lookup (caller code 211)
// write into its controls by objectName.

#include "c_import_checkrules.h"
#include "dialogfrm.h"
#include "recordset.h"

#include <QPointer>
#include <QString>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class TEdit_jobno;
class Tgetunifyno;
class Tinsertmani;
class Tmani_quote;

class Tc_import_checkdialog : public TdialogForm {
    Q_OBJECT
public:
    static inline const QString form_name = QStringLiteral("c_import_checkdialog");
    static inline const QString caption_check = QStringLiteral("國內提單檢核");

    explicit Tc_import_checkdialog(bool check_mode, QWidget* parent = nullptr);
    ~Tc_import_checkdialog() override;

    // Check mode (true) is the one the menu opens.
    static Tc_import_checkdialog* create_in_mode(bool check_mode);
    // The open instance, through which the pick lists write into it.
    static QPointer<Tc_import_checkdialog>& current();

    // The checks, then the save. True when the waybill was saved (the form
    // is then reset for the next one); false when a check refused it, the
    // call failed, or the server refused it (unknown customer, changed or
    // deleted by another workstation, submitted meanwhile): the form keeps
    // what was typed.
    bool check_and_save();
    // A waybill is loaded while its read is open.
    bool is_loaded() const { return ADOQuery.is_active(); }
    // The form's values as typed.
    domestic_check::Entry entry() const;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // The read waybill (server connection).
    RecordSet ADOQuery;

    QCheckBox* CheckBox_client = nullptr;   // "(F5)調用客戶資料"
    QCheckBox* CheckBox_consin = nullptr;   // "(F6)調用收件資料"
    QCheckBox* CheckBox_quote = nullptr;    // "(F8)是否自動批價"
    TEdit_jobno* Edit_jobno = nullptr;
    QDateEdit* DBDateTimeEditEh1 = nullptr;
    QTimeEdit* time1 = nullptr;
    QLabel* Label_hub = nullptr;
    QComboBox* ComboBox_hub = nullptr;
    QLineEdit* dbedit_clno = nullptr;
    QPushButton* SpeedButton_clno = nullptr;
    QLineEdit* dbedit_shipp = nullptr;
    QLineEdit* dbedit_sdname = nullptr;
    QLineEdit* dbEdit_sdtel = nullptr;
    QLineEdit* dbedit_sdaddr1 = nullptr;
    QLineEdit* DBEdit_UNIFYNO = nullptr;
    QPushButton* SpeedButton_tel = nullptr;
    QLineEdit* dbedit_consinee = nullptr;
    QLineEdit* dbedit_tel = nullptr;
    QLineEdit* dbEdit_consin = nullptr;
    QLineEdit* dbedit_cnaddr = nullptr;
    QLineEdit* dbEdit_ctrno = nullptr;
    QLineEdit* dbEdit_custno = nullptr;
    QLineEdit* dbedit_shipp1 = nullptr;
    QLineEdit* dbedit_deli_code = nullptr;
    QLineEdit* dbedit_deli_name = nullptr;
    QLineEdit* dbedit_ctrno1 = nullptr;
    QLineEdit* dbedit_dest = nullptr;
    QPushButton* SpeedButton_dest = nullptr;
    QLineEdit* dbedit_enaddr2 = nullptr;
    QLineEdit* dbcombobox_product = nullptr;
    QLineEdit* Edit_pcs = nullptr;
    QLineEdit* Edit_actual = nullptr;
    QLineEdit* edit_weig = nullptr;
    QLineEdit* dbcombobox_cc = nullptr;
    QLineEdit* edit_charge = nullptr;
    QLineEdit* dbcombobox_cur = nullptr;
    QLineEdit* edit_cc = nullptr;
    QLineEdit* edit_ins = nullptr;
    QLineEdit* edit_cod = nullptr;
    QLineEdit* edit_other = nullptr;
    QLineEdit* dbedit_remark = nullptr;
    QPushButton* BitBtn_save = nullptr;
    QPushButton* BitBtn_close = nullptr;

private:
    void build();
    void reset_form();
    void fill(const domestic_check::Entry& entry);
    void apply_collect_state();
    void payment_changed();
    void paint_freight();

    // Leaving a field (Tab, a click, Enter's move on) and Enter in it.
    void field_exit(QWidget* field);
    bool field_enter(QWidget* field);
    void move_on(QWidget* from);
    void keep_focus(QWidget* field);
    void normalise_number(QLineEdit* edit);

    void load_waybill();
    void customer_enter();
    void courier_enter();
    void destination_exit();
    void phone_enter();
    void price_waybill();
    void pick_customer();
    void pick_destination();
    // The consignee list on a phone (code 5) or the customer's book (3).
    void pick_consignee(int caller_code, const QString& key);

    bool load_cache(RecordSet& cache, const QString& name);
    void warn_and_focus(const domestic_check::Refusal& refusal);
    QWidget* field(const QString& name) const;

    const bool check_mode_;
    bool limits_set_ = false;
    bool filling_ = false;
    bool in_exit_ = false;
    QString loaded_jobno_;
    RecordSet cust_;
    RecordSet sector_;
    RecordSet dest_;
    std::unique_ptr<Tinsertmani> ADOStored_insertmani;
    std::unique_ptr<Tmani_quote> adostored_mani_quote;
    std::unique_ptr<Tgetunifyno> ADOStored_getunifyno;
};
