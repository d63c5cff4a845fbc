#pragma once

// The rules of the domestic waybill check (Tc_import_checkdialog), apart
// from its widgets: which controls the edition shows, what a read waybill
// puts into the form, the checks of pricing and of the save, and what the
// save sends. The dialog reads its controls into an Entry, asks these
// rules, and maps the answers to its messages and its focus.

#include "decimal.h"

#include <QDateTime>
#include <QString>

#include <optional>

class RecordSet;
class Tinsertmani;
class Tmani_quote;

namespace domestic_check {

// The form's texts as typed (the controls' objectNames in comments).
struct Entry {
    QString jobno;         // Edit_jobno
    QDate date;            // DBDateTimeEditEh1
    QTime time;            // time1
    QString hub;           // ComboBox_hub
    QString clno;          // dbedit_clno
    QString shipp;         // dbedit_shipp
    QString sdname;        // dbedit_sdname
    QString sdtel;         // dbEdit_sdtel
    QString sdaddr1;       // dbedit_sdaddr1
    QString tel;           // DBEdit_UNIFYNO (the phone)
    QString consinee;      // dbedit_consinee
    QString unifyno;       // dbedit_tel (short name / business number)
    QString consin;        // dbEdit_consin
    QString cnaddr;        // dbedit_cnaddr
    QString ctrno;         // dbEdit_ctrno
    QString custno;        // dbEdit_custno
    QString shipp1;        // dbedit_shipp1
    QString deli_code;     // dbedit_deli_code (the row's tran_code)
    QString deli_name;     // dbedit_deli_name (the row's tran_name)
    QString ctrno1;        // dbedit_ctrno1
    QString dest;          // dbedit_dest
    QString enaddr2;       // dbedit_enaddr2
    QString product;       // dbcombobox_product
    QString pcs;           // Edit_pcs
    QString actual;        // Edit_actual
    QString weig;          // edit_weig
    QString cc;            // dbcombobox_cc
    QString charge;        // edit_charge
    QString cur;           // dbcombobox_cur
    QString cc_charge;     // edit_cc
    QString insurance;     // edit_ins
    QString cod_charge;    // edit_cod
    QString otherfee;      // edit_other
    QString remark;        // dbedit_remark
};

// A refused check: the message (title "警告") and the control to focus.
struct Refusal {
    QString message;
    QString field;
};

// --- Edition -------------------------------------------------------------
// Network kx: no route label or field, and the route is not required.
bool route_shown(const QString& network);
// Network qvr: the courier field is disabled.
bool courier_enabled(const QString& network);
// Network qvr, except an agent station (type "3"): the pricing box
// "(F8)是否自動批價" is shown and ticked; everywhere else hidden and unticked.
bool pricing_box(const QString& network, const QString& station_type);

// --- Values --------------------------------------------------------------
// "CC" and "DP" are the collect kinds.
bool is_collect(const QString& cc);
bool is_product(const QString& text);   // "DOX", "SPX" (as typed: trimmed, upper case)
bool is_payment(const QString& text);   // "CC", "PP", "CA", "DP"
// A number edit's text as a value: blanks ignored, an empty text 0; nullopt
// for text that is no plain number (commas, letters, a second point).
std::optional<Decimal> amount(const QString& text);
// The value with two decimals ("0.00" for none).
QString money_text(const Decimal& value);
// Pieces: a blank edit counts 1; nullopt for no whole number.
std::optional<int> pieces(const QString& text);
// chname + " " + phone + " " + ctc_sale, blanks kept for empty parts.
QString customer_name_line(const QString& chname, const QString& phone, const QString& ctc_sale);

// --- Loading a waybill ----------------------------------------------------
enum class LoadOutcome { missing, already_checked, loaded };
// The read's current row (none: missing); iskm NULL counts as false.
LoadOutcome load_outcome(const RecordSet& waybill);
// The form's values from the current row; the route only when the stored
// one is not blank (else `previous_hub` stays). Money with two decimals.
Entry entry_of_row(const RecordSet& waybill, const QString& previous_hub);
// "(F6)調用收件資料" after a read: ticked exactly when the stored consignee
// address is blank.
bool consignee_lookup_after_read(const RecordSet& waybill);

// --- Checks --------------------------------------------------------------
// The pricing checks in their order; nullopt when the request may go.
std::optional<Refusal> pricing_refusal(const Entry& entry);
// The save checks in their order (the route is not required in kx).
std::optional<Refusal> save_refusal(const Entry& entry, const QString& network);

// --- What goes to the server ------------------------------------------------
struct Who {
    QString network;       // login_network
    QString station_code;  // login_station_code
    QString userid;        // login_userid
};
// Fills every field of the save from the entry (the entry passed the save
// checks); row_version is the read row's. The payment kinds "PP" and "CA"
// send a collect amount of 0.00 and no currency.
void fill_save(Tinsertmani& save, const Entry& entry, const Who& who, int row_version);
// The pricing request from the entry (which passed the pricing checks).
void fill_price(Tmani_quote& price, const Entry& entry);

}  // namespace domestic_check
