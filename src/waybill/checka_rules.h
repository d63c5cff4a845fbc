#pragma once

// The rules of check dialog A without its widgets: what a read waybill puts
// on the screen, whether a read row may be edited in the dialog's mode, the
// checks before a save, the payment-kind rules, the total of the fees, the
// price requests of F8 and F12, the master-data lookups of single fields and
// who may delete. The window copies its controls into a CheckAEntry, asks
// these routines and shows their answers.

#include "decimal.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

class RecordSet;
class RowSet;
class Tquote_quote;

// The values of one waybill as the dialog shows them. Texts are the
// controls' texts; the names are the columns they are loaded from, except
// where the comment says which control holds them.
struct CheckAEntry {
    QString manino;
    QDate date;         // manifest date
    QDate datem_date;   // waybill date
    QTime datem_time;
    QString jobno;
    QString refno;
    QString hub;
    QString ctrno;
    QString custno, shipp1;          // sending station
    QString deli_code, deli_name;    // tran_code, tran_name shown
    QString clno, shipp;
    QString sdtel, sdname;
    QString consinee, enconsin1;
    QString dest, enaddr2;
    QString enaddr1, recity, recountry1, rezip;
    QString unifyno;   // dbedit_tel
    QString consin, cnaddr;
    QString tel;       // DBEdit_UNIFYNO
    QString contact;   // Edit_consinee: neither loaded nor saved
    QString restate;
    QString pcs = QStringLiteral("1");
    QString product = QStringLiteral("DOX");
    QString prodno, descr;
    QString cc = QStringLiteral("PP");
    QString cur;
    QString made;      // currency of the cash on delivery
    QString sdaddr2, enconsin2;
    QString remark;
    Decimal n5{0, 2}, actual{0, 2}, weig{0, 2}, declare_value{0, 2};
    Decimal cc_charge{0, 2}, charge{0, 2}, pro_charge{0, 2}, insurance{0, 2}, cust_charge{0, 2};
    Decimal oth_charge{0, 2}, otherfee{0, 2}, total_charge{0, 2}, cod_charge{0, 2}, cost{0, 2};
};

namespace checka {

// --- Reading -----------------------------------------------------------------

enum class ReadVerdict {
    Load,              // fill the controls
    RefuseChecked,     // "此提單已檢核！！！"
    RefuseUnchecked,   // "此提單未檢核！！！"
    AskAdd,            // "提單不存在，是否新增？"
    NotFound,          // "此提單不存在！！！"
};
// `iskm` of the row read (NULL counts as false); `found` whether a row came.
ReadVerdict read_verdict(bool check_mode, bool found, bool iskm, bool add_ticked);
QString refusal_text(ReadVerdict verdict);

// The row's flag `iskm`: NULL and a missing column are false.
bool row_iskm(const RowSet& rows, int row);

// What the controls show for the row, on top of `current` (which keeps the
// waybill number, the contact and, in check mode for a row without a
// manifest number, the manifest number and date). `cod_default_cur` is the
// reset's currency of the cash on delivery.
CheckAEntry entry_from_row(const RowSet& rows, int row, bool check_mode, const CheckAEntry& current,
                           const QString& cod_default_cur);

// The reset: an empty waybill that keeps the number, the route, the goods
// code, the contact and the manifest date (and in check mode the manifest
// number) of `current`.
CheckAEntry reset_entry(const CheckAEntry& current, bool check_mode, const QDate& today, const QTime& now,
                        const QString& cod_default_cur);

// The "(F6)收件資料" box after a read: ticked exactly when the Chinese
// address is blank.
bool consignee_lookup_after_read(const CheckAEntry& entry);

// --- Saving --------------------------------------------------------------------

struct Refusal {
    QString control;  // the objectName that takes the focus
    QString message;
};
// The checks before a save, in their order; nothing when the entry passes.
std::optional<Refusal> save_refusal(const CheckAEntry& entry, bool check_mode, bool collect_customer_ticked);

// The station the save sends as @Loc_Code: the stored one of the row read,
// or the user's when it is empty or the waybill is new.
QString save_station(const QString& stored, const QString& user_station, bool new_waybill);

// freight + certificate + declaration + other (untaxed) + insurance + other
// (taxed), exactly.
Decimal total_of(const CheckAEntry& entry);

// The pieces as sent: the trimmed text as a whole number; 0 for anything
// else.
qint32 pieces_of(const QString& text);

// --- Payment kind -----------------------------------------------------------------

bool is_collect_kind(const QString& cc);

struct PaymentState {
    bool collect_enabled = false;  // currency and collect amount
    std::optional<QString> cur;        // set when the rule changes it
    std::optional<Decimal> cc_charge;  // set when the rule resets it
    bool clear_collect_customer = false;
    bool focus_freight = false;
};
// Changing the kind while a waybill is loaded.
PaymentState payment_changed(const QString& cc, const QString& company_collect_cur);
// Leaving the combo (after the item match).
PaymentState payment_left(const QString& cc, const QString& company_cur, const QString& network,
                          bool collect_customer_ticked);

// --- Pricing ------------------------------------------------------------------------

// The checks of "(F8)運費批價" and "(F12)到付批價", each with the control
// to focus; `weig` is the normalised chargeable weight.
std::optional<Refusal> freight_price_refusal(const CheckAEntry& entry);
std::optional<Refusal> collect_price_refusal(const CheckAEntry& entry);

// What a freight price depends on: the values the price request carries.
// `collect`: for the collect customer (F12), else for the sender (F8).
struct PriceInputs {
    QString clno;  // the customer priced, trimmed
    QString custno, cc, hub, dest, product, loc_code;
    Decimal weig{0, 2};
    qint32 pcs = 0;
    QDate date;
    bool operator==(const PriceInputs&) const = default;
};
PriceInputs price_inputs(const CheckAEntry& entry, const QString& user_station, bool collect);

// Fills the price request from `price_inputs`. The contract number sent is
// always empty: the dialog has no contract field, so the server takes the
// contract in force of the customer priced (the goods code is no contract
// number, and the contract a previous request found may belong to another
// customer or waybill).
void fill_price_request(Tquote_quote& quote, const CheckAEntry& entry, const QString& user_station, bool collect);

// What the freight on the screen was priced for. With "(F8)運費批價"
// ticked a save must not send a freight that is not the price of what it
// saves (typed without Enter in the weight, or changed after the price):
// the save prices first whenever the inputs differ from the last price of
// this waybill, and not again when they are the same.
class FreightPriceMemo {
public:
    enum class Need { None, Freight, Collect };

    // A price (F8 or F12) went into the freight.
    void priced(const PriceInputs& inputs, bool collect);
    // Another waybill, or none, is on the screen: nothing of it is priced.
    void forget();
    bool has_price() const { return last_.has_value(); }
    // The pricing a save runs first: none while the inputs are those of
    // the last price. A changed collect price is priced again for the
    // collect customer while "(F12)到付批價" is ticked and one is there;
    // anything else prices the sender.
    Need before_save(const CheckAEntry& entry, const QString& user_station, bool collect_pricing_ticked) const;

private:
    std::optional<PriceInputs> last_;
    bool last_collect_ = false;
};

// --- Master-data lookups ------------------------------------------------------------

struct Found {
    QString code;  // the cached spelling
    QString name;
};
// A customer by its code, compared as a value (without regard to case);
// the name is `chname`, `cname` in the edition qvr. The set's filter is
// left as it was.
std::optional<Found> find_customer(RecordSet& cust, const QString& code, const QString& network);
// The first courier whose `member` is the code, without regard to case.
std::optional<Found> find_courier(RecordSet& sector, const QString& code);
// A station by `stano`, name `station`.
std::optional<Found> find_station(RecordSet& stat, const QString& code);
// A destination by `ename`, name `cname`.
std::optional<Found> find_destination(RecordSet& dest, const QString& code);
// The first product whose code `stano` or name `station` is the text.
std::optional<Found> find_product(RecordSet& product, const QString& text);

// --- Deleting --------------------------------------------------------------------------

// A group whose first five characters are "ADMIN" in any case.
bool may_delete(const QString& group);

}  // namespace checka
