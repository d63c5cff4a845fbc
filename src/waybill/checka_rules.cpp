/*
 * Answers the dialog's questions from plain values and hands back results, leaving the caller to
 * move them to and from the controls. A read starts with read_verdict; on Load, entry_from_row
 * lays the row over the current entry, which save_refusal and the two price refusals then check
 * field by field, stopping at the first failure. Price requests and the memo of the last price
 * both go through price_inputs, so what was sent and what is about to be saved are compared in the
 * same form. Apart from FreightPriceMemo, nothing here keeps state between calls.
 */
#include "checka_rules.h"

#include "d_quote_quote.h"
#include "recordset.h"
#include "rowset.h"

namespace checka {

namespace {

// NULL becomes an empty text, and other values keep their surrounding spaces, which is why the
// checks on these fields trim before testing for blank.
QString text_of(const RowSet& rows, int row, const char* column)
{
    const QVariant v = rows.value(row, QString::fromLatin1(column));
    return v.isNull() ? QString() : v.toString();
}

// NULL or a value that is no number becomes 0.00, so a row can never leave an old amount standing
// in the entry. The scale of 2 matches the defaults of CheckAEntry.
Decimal money_of(const RowSet& rows, int row, const char* column)
{
    const std::optional<Decimal> d = Decimal::from_variant(rows.value(row, QString::fromLatin1(column)));
    return d ? d->rescaled(2) : Decimal(0, 2);
}

bool above_zero(const Decimal& d)
{
    return d.sign() > 0;
}

// The first row of `set` whose field `key` is `wanted` without regard to
// case (trimmed on both sides); the found code and the text of `name`.
std::optional<Found> find_by(RecordSet& set, const QString& wanted, const QStringList& keys, const QString& code_field,
                             const QString& name_field)
{
    const QString text = wanted.trimmed();
    // A blank code must stop here, since it would otherwise match the first row whose key is
    // blank.
    if (text.isEmpty() || !set.is_active())
        return std::nullopt;
    // Columns are looked up once, before the row loop. A key that the set lacks has a negative
    // index and is skipped for each row.
    QList<int> key_index;
    for (const QString& key : keys)
        key_index << set.field_index(key);
    const int code = set.field_index(code_field);
    const int name = set.field_index(name_field);
    for (int row = 0; row < set.record_count(); ++row) {
        for (int k : key_index) {
            if (k < 0)
                continue;
            if (set.value(row, k).toString().trimmed().compare(text, Qt::CaseInsensitive) == 0) {
                Found f;
                // The set's own spelling wins over the typed one: " ab1 " finds "AB1" and returns
                // "AB1". The typed text is returned only when the set has no code column.
                f.code = code >= 0 ? set.value(row, code).toString().trimmed() : text;
                f.name = name >= 0 ? set.value(row, name).toString().trimmed() : QString();
                return f;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

// The two modes are mirror images: a row with iskm set is refused in check mode and loaded in
// modify mode, and a row without it the other way round. The add tick counts only when no row was
// found, and only in check mode.
ReadVerdict read_verdict(bool check_mode, bool found, bool iskm, bool add_ticked)
{
    if (!found)
        return check_mode && add_ticked ? ReadVerdict::AskAdd : ReadVerdict::NotFound;
    if (check_mode)
        return iskm ? ReadVerdict::RefuseChecked : ReadVerdict::Load;
    return iskm ? ReadVerdict::Load : ReadVerdict::RefuseUnchecked;
}

// Load has no text and yields an empty string. AskAdd yields a question, so the caller has to tell
// it apart from the plain refusals.
QString refusal_text(ReadVerdict verdict)
{
    switch (verdict) {
    case ReadVerdict::RefuseChecked: return QStringLiteral("此提單已檢核！！！");
    case ReadVerdict::RefuseUnchecked: return QStringLiteral("此提單未檢核！！！");
    case ReadVerdict::AskAdd: return QStringLiteral("提單不存在，是否新增？");
    case ReadVerdict::NotFound: return QStringLiteral("此提單不存在！！！");
    case ReadVerdict::Load: break;
    }
    return {};
}

bool row_iskm(const RowSet& rows, int row)
{
    const QVariant v = rows.value(row, QStringLiteral("iskm"));
    return !v.isNull() && v.toBool();
}

CheckAEntry entry_from_row(const RowSet& rows, int row, bool check_mode, const CheckAEntry& current,
                           const QString& cod_default_cur)
{
    // Starting from a copy is what preserves jobno and contact, which are not assigned below.
    CheckAEntry e = current;
    const QString manino = text_of(rows, row, "manino");
    // Check mode keeps its own manifest (today's code) for a row without one.
    if (!manino.trimmed().isEmpty() || !check_mode) {
        e.manino = manino;
        // The date is taken only together with the row's manifest number, so a kept number is not
        // paired with another manifest's date. An invalid date leaves the current one.
        const QDateTime date = rows.value(row, QStringLiteral("date")).toDateTime();
        if (date.isValid())
            e.date = date.date();
    }
    const QDateTime datem = rows.value(row, QStringLiteral("datem")).toDateTime();
    // Date and time are replaced together or not at all.
    if (datem.isValid()) {
        e.datem_date = datem.date();
        e.datem_time = datem.time();
    }
    e.refno = text_of(rows, row, "refno");
    // Unlike the other texts, a blank route does not overwrite the current one.
    const QString hub = text_of(rows, row, "hub");
    if (!hub.trimmed().isEmpty())
        e.hub = hub;
    e.ctrno = text_of(rows, row, "ctrno");
    e.custno = text_of(rows, row, "custno");
    e.shipp1 = text_of(rows, row, "shipp1");
    e.deli_code = text_of(rows, row, "tran_code");
    e.deli_name = text_of(rows, row, "tran_name");
    e.clno = text_of(rows, row, "clno");
    e.shipp = text_of(rows, row, "shipp");
    e.sdtel = text_of(rows, row, "sdtel");
    e.sdname = text_of(rows, row, "sdname");
    e.consinee = text_of(rows, row, "consinee");
    e.enconsin1 = text_of(rows, row, "enconsin1");
    e.dest = text_of(rows, row, "dest");
    e.enaddr2 = text_of(rows, row, "enaddr2");
    e.enaddr1 = text_of(rows, row, "enaddr1");
    e.recity = text_of(rows, row, "recity");
    e.recountry1 = text_of(rows, row, "recountry1");
    e.rezip = text_of(rows, row, "rezip");
    e.unifyno = text_of(rows, row, "unifyno");
    e.consin = text_of(rows, row, "consin");
    e.cnaddr = text_of(rows, row, "cnaddr");
    e.tel = text_of(rows, row, "tel");
    e.restate = text_of(rows, row, "restate");
    const QVariant pcs = rows.value(row, QStringLiteral("pcs"));
    // NULL pieces show as "0", not as the "1" that a fresh entry starts with.
    e.pcs = pcs.isNull() ? QStringLiteral("0") : QString::number(pcs.toLongLong());
    e.n5 = money_of(rows, row, "n5");
    e.actual = money_of(rows, row, "actual");
    e.weig = money_of(rows, row, "weig");
    e.product = text_of(rows, row, "product");
    e.prodno = text_of(rows, row, "prodno");
    e.descr = text_of(rows, row, "descr");
    e.declare_value = money_of(rows, row, "declare_value");
    e.cc = text_of(rows, row, "cc");
    e.cur = text_of(rows, row, "cur");
    e.cc_charge = money_of(rows, row, "cc_charge");
    e.charge = money_of(rows, row, "charge");
    e.pro_charge = money_of(rows, row, "pro_charge");
    e.insurance = money_of(rows, row, "insurance");
    e.cust_charge = money_of(rows, row, "cust_charge");
    e.oth_charge = money_of(rows, row, "oth_charge");
    e.otherfee = money_of(rows, row, "otherfee");
    // The stored total is shown as it is, without recomputing it through total_of.
    e.total_charge = money_of(rows, row, "total_charge");
    e.cod_charge = money_of(rows, row, "cod_charge");
    // Needs cod_charge from the line above. With 0.00 there, the row's own currency is ignored and
    // the default shown.
    e.made = above_zero(e.cod_charge) ? text_of(rows, row, "made") : cod_default_cur;
    e.cost = money_of(rows, row, "cost");
    e.sdaddr2 = text_of(rows, row, "sdaddr2");
    e.enconsin2 = text_of(rows, row, "enconsin2");
    e.remark = text_of(rows, row, "remark");
    return e;
}

CheckAEntry reset_entry(const CheckAEntry& current, bool check_mode, const QDate& today, const QTime& now,
                        const QString& cod_default_cur)
{
    // A fresh entry brings back the defaults, such as one piece, DOX, PP and amounts of 0.00; only
    // the fields copied below survive.
    CheckAEntry e;
    e.jobno = current.jobno;
    e.hub = current.hub;
    e.prodno = current.prodno;
    e.contact = current.contact;
    e.date = current.date;
    if (check_mode)
        e.manino = current.manino;
    e.datem_date = today;
    e.datem_time = now;
    e.made = cod_default_cur;
    return e;
}

bool consignee_lookup_after_read(const CheckAEntry& entry)
{
    return entry.cnaddr.trimmed().isEmpty();
}

std::optional<Refusal> save_refusal(const CheckAEntry& e, bool check_mode, bool collect_customer_ticked)
{
    // Control names are plain ASCII, but the messages are Chinese and must be decoded as UTF-8 to
    // stay readable.
    const auto refuse = [](const char* control, const char* message) {
        return std::optional<Refusal>(Refusal{QString::fromLatin1(control), QString::fromUtf8(message)});
    };
    if (check_mode && e.manino.trimmed().isEmpty())
        return refuse("dbedit_manino", "倉單號碼不能為空！！！");
    if (e.jobno.trimmed().isEmpty())
        return refuse("Edit_jobno", "提單號碼不能為空！！！");
    if (e.hub.trimmed().isEmpty())
        return refuse("ComboBox_hub", "路線不能為空！！！");
    if (e.clno.trimmed().isEmpty())
        return refuse("dbedit_clno", "客戶代號不能為空！！！");
    if (e.custno.trimmed().isEmpty())
        return refuse("dbEdit_custno", "寄件站點不能為空！！！");
    if (e.dest.trimmed().isEmpty())
        return refuse("dbedit_dest", "目的地號不能為空！！！");
    // A kind such as PP skips this whole block, so its currency and collect amount may be empty.
    // For CC or DP the collect customer is required only while its box is ticked, the currency and
    // a positive amount in either case.
    if (is_collect_kind(e.cc)) {
        if (collect_customer_ticked && e.sdaddr2.trimmed().isEmpty())
            return refuse("Edit_sdaddr2", "到付客戶不能為空！！！");
        if (e.cur.trimmed().isEmpty())
            return refuse("dbcombobox_cur", "到付幣別不能為空！！！");
        if (!above_zero(e.cc_charge))
            return refuse("edit_cc", "到付款不能為0！！！");
    }
    if (!above_zero(e.weig))
        return refuse("edit_weig", "材積重不能為0！！！");
    if (!above_zero(e.actual))
        return refuse("Edit_actual", "實重不能為0！！！");
    return std::nullopt;
}

// A new waybill takes the user's station even if a stored one is passed: stored "A1" and user "B2"
// give "B2" when new and "A1" otherwise.
QString save_station(const QString& stored, const QString& user_station, bool new_waybill)
{
    if (new_waybill || stored.trimmed().isEmpty())
        return user_station;
    return stored;
}

// The collect amount, cash on delivery, declared value and cost are not part of the sum. A charge
// of 100.00, pro_charge of 20.00 and insurance of 5.50 give 125.50.
Decimal total_of(const CheckAEntry& e)
{
    return (e.charge + e.pro_charge + e.cust_charge + e.oth_charge + e.insurance + e.otherfee).rescaled(2);
}

qint32 pieces_of(const QString& text)
{
    bool ok = false;
    // The whole text must be a number that fits 32 bits: " 12 " gives 12, while "12.5", "1,000"
    // and "3 pcs" give 0.
    const qint32 n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

bool is_collect_kind(const QString& cc)
{
    const QString kind = cc.trimmed().toUpper();
    return kind == QLatin1String("CC") || kind == QLatin1String("DP");
}

// An optional left unset tells the caller to leave that control alone, whereas an empty cur clears
// it. For a collect kind the amount stays unset, so one already typed survives.
PaymentState payment_changed(const QString& cc, const QString& company_collect_cur)
{
    PaymentState s;
    if (is_collect_kind(cc)) {
        s.collect_enabled = true;
        s.cur = company_collect_cur;
    } else {
        s.cur = QString();
        s.cc_charge = Decimal(0, 2);
    }
    return s;
}

// Leaving the combo with CC or DP replaces the currency set by payment_changed with company_cur,
// except on zjk, where cur stays unset. Without the collect customer's box ticked, the outcome for
// that customer and the focus is the same as for a kind that is not collect.
PaymentState payment_left(const QString& cc, const QString& company_cur, const QString& network,
                          bool collect_customer_ticked)
{
    PaymentState s;
    if (!is_collect_kind(cc)) {
        s.cur = QString();
        s.cc_charge = Decimal(0, 2);
        s.clear_collect_customer = true;
        s.focus_freight = true;
        return s;
    }
    s.collect_enabled = true;
    // zjk keeps the collect currency that the change of kind put there.
    if (network != QLatin1String("zjk"))
        s.cur = company_cur;
    if (!collect_customer_ticked) {
        s.clear_collect_customer = true;
        s.focus_freight = true;
    }
    return s;
}

std::optional<Refusal> freight_price_refusal(const CheckAEntry& e)
{
    if (e.clno.trimmed().isEmpty())
        return Refusal{QStringLiteral("dbedit_clno"), QStringLiteral("批價，客戶代號為空！！！")};
    if (e.dest.trimmed().isEmpty())
        return Refusal{QStringLiteral("dbedit_dest"), QStringLiteral("批價，目的地不能為空！！！")};
    if (e.product.trimmed().isEmpty())
        return Refusal{QStringLiteral("dbcombobox_product"), QStringLiteral("批價，類型不能為空！！！")};
    if (!above_zero(e.weig))
        return Refusal{QStringLiteral("edit_weig"), QStringLiteral("批價，重量不能為0！！！")};
    return std::nullopt;
}

// The customer is tested last here but first in freight_price_refusal. With both clno and dest
// blank, F12 therefore points to the destination and F8 to the customer.
std::optional<Refusal> collect_price_refusal(const CheckAEntry& e)
{
    if (e.dest.trimmed().isEmpty())
        return Refusal{QStringLiteral("dbedit_dest"), QStringLiteral("目的地不能為空！！！")};
    if (e.product.trimmed().isEmpty())
        return Refusal{QStringLiteral("dbcombobox_product"), QStringLiteral("類型不能為空！！！")};
    if (!above_zero(e.weig))
        return Refusal{QStringLiteral("edit_weig"), QStringLiteral("重量不能小於0！！！")};
    if (e.clno.trimmed().isEmpty())
        return Refusal{QStringLiteral("dbedit_clno"), QStringLiteral("批價，客戶代號為空！！！")};
    return std::nullopt;
}

// Values are normalised because the memo compares them for equality: pieces "3" and " 3 " are the
// same input. custno, cc, hub, dest and product are taken untrimmed, so an added space there
// counts as a change.
PriceInputs price_inputs(const CheckAEntry& e, const QString& user_station, bool collect)
{
    PriceInputs in;
    in.clno = (collect ? e.sdaddr2 : e.clno).trimmed();
    in.custno = e.custno;
    in.cc = e.cc;
    in.hub = e.hub;
    in.dest = e.dest;
    in.product = e.product;
    in.loc_code = user_station;
    in.weig = e.weig.rescaled(2);
    in.pcs = pieces_of(e.pcs);
    // The waybill date is used, not the manifest date, and its time is left out, so changing only
    // the time calls for no new price.
    in.date = e.datem_date;
    return in;
}

void fill_price_request(Tquote_quote& quote, const CheckAEntry& e, const QString& user_station, bool collect)
{
    const PriceInputs in = price_inputs(e, user_station, collect);
    quote.clno = in.clno;
    quote.custno = in.custno;
    quote.cc = in.cc;
    quote.hub = in.hub;
    quote.dest = in.dest;
    quote.product = in.product;
    quote.loc_code = in.loc_code;
    quote.weig = in.weig;
    quote.pcs = in.pcs;
    // Charge and contract number are emptied so that nothing from an earlier use of the same
    // request object is sent along.
    quote.charge = Decimal(0, 2);
    quote.bargain_no.clear();
    quote.datem = QDateTime(in.date, QTime(0, 0));
}

// The kind of price is kept beside its inputs because before_save needs it to rebuild comparable
// ones.
void FreightPriceMemo::priced(const PriceInputs& inputs, bool collect)
{
    last_ = inputs;
    last_collect_ = collect;
}

void FreightPriceMemo::forget()
{
    last_.reset();
    last_collect_ = false;
}

FreightPriceMemo::Need FreightPriceMemo::before_save(const CheckAEntry& e, const QString& user_station,
                                                     bool collect_pricing_ticked) const
{
    // Without a remembered price the sender is priced, even while collect pricing is ticked.
    if (!last_)
        return Need::Freight;
    // The rebuild follows the kind of the last price, not the present tick, so ticking or
    // unticking F12 alone does not force a new price. Priced at 5.00 and changed to 6.00, the
    // weight needs pricing; changed back to 5.00, it does not.
    if (*last_ == price_inputs(e, user_station, last_collect_))
        return Need::None;
    if (last_collect_ && collect_pricing_ticked && !e.sdaddr2.trimmed().isEmpty())
        return Need::Collect;
    return Need::Freight;
}

std::optional<Found> find_customer(RecordSet& cust, const QString& code, const QString& network)
{
    const QString name = network == QLatin1String("qvr") ? QStringLiteral("cname") : QStringLiteral("chname");
    return find_by(cust, code, {QStringLiteral("clno")}, QStringLiteral("clno"), name);
}

std::optional<Found> find_courier(RecordSet& sector, const QString& code)
{
    return find_by(sector, code, {QStringLiteral("member")}, QStringLiteral("member"), QStringLiteral("name"));
}

std::optional<Found> find_station(RecordSet& stat, const QString& code)
{
    return find_by(stat, code, {QStringLiteral("stano")}, QStringLiteral("stano"), QStringLiteral("station"));
}

std::optional<Found> find_destination(RecordSet& dest, const QString& code)
{
    return find_by(dest, code, {QStringLiteral("ename")}, QStringLiteral("ename"), QStringLiteral("cname"));
}

std::optional<Found> find_product(RecordSet& product, const QString& text)
{
    // Row by row, code or name: the first row matching either wins.
    const QString wanted = text.trimmed();
    if (wanted.isEmpty() || !product.is_active())
        return std::nullopt;
    const int code = product.field_index(QStringLiteral("stano"));
    const int name = product.field_index(QStringLiteral("station"));
    // Without a code column there is nothing to return, so even a match by name is given up. This
    // is stricter than find_by, which falls back to the typed text.
    if (code < 0)
        return std::nullopt;
    for (int row = 0; row < product.record_count(); ++row) {
        const QString c = product.value(row, code).toString().trimmed();
        // A missing name column leaves n empty, which cannot match because wanted was found not
        // blank above.
        const QString n = name >= 0 ? product.value(row, name).toString().trimmed() : QString();
        if (c.compare(wanted, Qt::CaseInsensitive) == 0 || n.compare(wanted, Qt::CaseInsensitive) == 0)
            return Found{c, n};
    }
    return std::nullopt;
}

bool may_delete(const QString& group)
{
    // Shorter names are compared whole and fail. The group is not trimmed, so a leading space
    // makes the test fail too.
    return group.left(5).toUpper() == QLatin1String("ADMIN");
}

}  // namespace checka
