/*
 * Stateless rules that carry a waybill from its read row to the form, through the checks, and out
 * to the save and pricing requests. The load outcome is asked first, then the row becomes an Entry
 * of texts, and the check functions return either the first refusal or nothing. The fill functions
 * turn those texts into typed values and do not check them again, so they rely on the checks
 * having passed. Checks and requests parse numbers through the same helpers, so a weight that
 * passes its check goes out with the value that was checked.
 */
#include "c_import_checkrules.h"

#include "d_insertmani.h"
#include "d_mani_quote.h"
#include "recordset.h"

#include <QRegularExpression>

namespace domestic_check {

namespace {

// Lets codes match whatever the typed case or outer blanks: " dp " becomes "DP".
QString code(const QString& text)
{
    return text.trimmed().toUpper();
}

// The value of a number edit the checks compare with 0; text that is no
// number counts as 0, so it is refused like an empty edit.
Decimal amount_or_zero(const QString& text)
{
    return amount(text).value_or(Decimal::from_int(0));
}

QString text_of(const RecordSet& row, const char* field)
{
    return row.field(QString::fromLatin1(field)).toString();
}

// NULL, or a value that Decimal cannot take, shows as "0.00", so the form's money edits are never
// blank after a read.
QString money_of(const RecordSet& row, const char* field)
{
    const std::optional<Decimal> value = Decimal::from_variant(row.field(QString::fromLatin1(field)));
    return money_text(value.value_or(Decimal::from_int(0)));
}

}  // namespace

bool route_shown(const QString& network)
{
    return network != QLatin1String("kx");
}

bool courier_enabled(const QString& network)
{
    return network != QLatin1String("qvr");
}

bool pricing_box(const QString& network, const QString& station_type)
{
    return network == QLatin1String("qvr") && station_type != QLatin1String("3");
}

// Normalises the kind itself, so callers may pass raw text. The save check and fill_save both
// decide by this function, and they must keep agreeing on which kinds need a collect amount.
bool is_collect(const QString& cc)
{
    const QString kind = code(cc);
    return kind == QLatin1String("CC") || kind == QLatin1String("DP");
}

// Compares exactly, unlike is_collect: "dox" or "DOX " is no match, so the caller normalises
// first.
bool is_product(const QString& text)
{
    return text == QLatin1String("DOX") || text == QLatin1String("SPX");
}

bool is_payment(const QString& text)
{
    return text == QLatin1String("CC") || text == QLatin1String("PP") || text == QLatin1String("CA")
           || text == QLatin1String("DP");
}

std::optional<Decimal> amount(const QString& text)
{
    QString plain = text;
    // Blanks inside the number go too, so "1 250.5" reads as 1250.5.
    plain.remove(QLatin1Char(' '));
    // The pattern below also accepts an empty text and a lone point, which hold no digit to parse,
    // so they are settled as 0 here.
    if (plain.isEmpty() || plain == QLatin1String("."))
        return Decimal::from_int(0);
    // No sign is allowed, so "-5" gives nullopt and a result is never negative.
    static const QRegularExpression number(QStringLiteral("^[0-9]*(\\.[0-9]*)?$"));
    if (!number.match(plain).hasMatch())
        return std::nullopt;
    // The pattern lets a point stand at either end; both forms are completed before parsing, "12."
    // to "12" and ".5" to "0.5".
    if (plain.endsWith(QLatin1Char('.')))
        plain.chop(1);
    if (plain.startsWith(QLatin1Char('.')))
        plain.prepend(QLatin1Char('0'));
    return Decimal::parse(plain);
}

QString money_text(const Decimal& value)
{
    return value.to_string(2);
}

std::optional<int> pieces(const QString& text)
{
    const QString plain = text.trimmed();
    if (plain.isEmpty())
        return 1;
    bool ok = false;
    // toInt also fails on a fraction such as "2.5" and on a number beyond int. A typed 0 is
    // accepted and stays 0.
    const int n = plain.toInt(&ok);
    if (!ok || n < 0)
        return std::nullopt;
    return n;
}

// Both separators are always added, so an empty phone leaves two blanks between the name and the
// last part.
QString customer_name_line(const QString& chname, const QString& phone, const QString& ctc_sale)
{
    return chname + QLatin1Char(' ') + phone + QLatin1Char(' ') + ctc_sale;
}

LoadOutcome load_outcome(const RecordSet& waybill)
{
    // Must come before the field read below, which needs an open read with a current row.
    if (!waybill.is_active() || waybill.current() < 0)
        return LoadOutcome::missing;
    if (waybill.field(QStringLiteral("iskm")).toBool())
        return LoadOutcome::already_checked;
    return LoadOutcome::loaded;
}

Entry entry_of_row(const RecordSet& row, const QString& previous_hub)
{
    Entry e;
    e.jobno = text_of(row, "jobno");
    const QDateTime datem = row.field(QStringLiteral("datem")).toDateTime();
    // The single datem column feeds both the date and the time control; fill_save joins them
    // again.
    e.date = datem.date();
    e.time = datem.time();
    const QString hub = text_of(row, "hub");
    e.hub = hub.trimmed().isEmpty() ? previous_hub : hub;
    e.clno = text_of(row, "clno");
    e.shipp = text_of(row, "shipp");
    e.sdname = text_of(row, "sdname");
    e.sdtel = text_of(row, "sdtel");
    e.sdaddr1 = text_of(row, "sdaddr1");
    e.tel = text_of(row, "tel");
    e.consinee = text_of(row, "consinee");
    e.unifyno = text_of(row, "unifyno");
    e.consin = text_of(row, "consin");
    e.cnaddr = text_of(row, "cnaddr");
    e.ctrno = text_of(row, "ctrno");
    e.custno = text_of(row, "custno");
    e.shipp1 = text_of(row, "shipp1");
    e.deli_code = text_of(row, "tran_code");
    e.deli_name = text_of(row, "tran_name");
    e.ctrno1 = text_of(row, "ctrno1");
    e.dest = text_of(row, "dest");
    e.enaddr2 = text_of(row, "enaddr2");
    e.product = text_of(row, "product");
    const QVariant pcs = row.field(QStringLiteral("pcs"));
    // NULL becomes a blank edit, which pieces() later counts as 1, while a stored 0 shows as "0"
    // and stays 0.
    e.pcs = pcs.isNull() ? QString() : QString::number(pcs.toInt());
    e.actual = money_of(row, "actual");
    e.weig = money_of(row, "weig");
    e.cc = text_of(row, "cc");
    e.charge = money_of(row, "charge");
    e.cur = text_of(row, "cur");
    e.cc_charge = money_of(row, "cc_charge");
    e.insurance = money_of(row, "insurance");
    e.cod_charge = money_of(row, "cod_charge");
    e.otherfee = money_of(row, "otherfee");
    e.remark = text_of(row, "remark");
    return e;
}

bool consignee_lookup_after_read(const RecordSet& waybill)
{
    return text_of(waybill, "cnaddr").trimmed().isEmpty();
}

// The route is required here whatever the network, unlike in save_refusal. The first failing check
// wins, so the order decides which control gets the focus.
std::optional<Refusal> pricing_refusal(const Entry& e)
{
    if (e.clno.trimmed().isEmpty())
        return Refusal{QStringLiteral("批價，客戶代號為空！！！"), QStringLiteral("dbedit_clno")};
    if (e.hub.trimmed().isEmpty())
        return Refusal{QStringLiteral("批價，路線不能為空！！！"), QStringLiteral("ComboBox_hub")};
    if (e.dest.trimmed().isEmpty())
        return Refusal{QStringLiteral("批價，目的地不能為空！！！"), QStringLiteral("dbedit_dest")};
    if (amount_or_zero(e.weig).sign() <= 0)
        return Refusal{QStringLiteral("批價，重量能為0！！！"), QStringLiteral("edit_weig")};
    return std::nullopt;
}

std::optional<Refusal> save_refusal(const Entry& e, const QString& network)
{
    if (e.jobno.trimmed().isEmpty())
        return Refusal{QStringLiteral("提單號碼不能為空！！！"), QStringLiteral("Edit_jobno")};
    if (route_shown(network) && e.hub.trimmed().isEmpty())
        return Refusal{QStringLiteral("路線不能為空！！！"), QStringLiteral("ComboBox_hub")};
    if (e.clno.trimmed().isEmpty())
        return Refusal{QStringLiteral("客戶代號不能為空！！！"), QStringLiteral("dbedit_clno")};
    if (e.dest.trimmed().isEmpty())
        return Refusal{QStringLiteral("目的地號不能為空！！！"), QStringLiteral("dbedit_dest")};
    // Only collect kinds need an amount: "CC" with "0.00" is refused, "PP" with "0.00" passes.
    if (is_collect(e.cc) && amount_or_zero(e.cc_charge).sign() <= 0)
        return Refusal{QStringLiteral("到付款不能為0！！！"), QStringLiteral("edit_cc")};
    // Text that is no plain number counts as 0, so "12,5" is refused here too.
    if (amount_or_zero(e.weig).sign() <= 0)
        return Refusal{QStringLiteral("材積重不能為0！！！"), QStringLiteral("edit_weig")};
    if (amount_or_zero(e.actual).sign() <= 0)
        return Refusal{QStringLiteral("實重不能為0！！！"), QStringLiteral("Edit_actual")};
    return std::nullopt;
}

void fill_save(Tinsertmani& s, const Entry& e, const Who& who, int row_version)
{
    const bool collect = is_collect(e.cc);
    s.jobno = e.jobno.trimmed();
    s.mani_id.clear();
    s.bagno = who.network;
    s.loc_code = who.station_code;
    s.operator_ = who.userid;
    // The same day goes out twice: date at midnight, datem with the typed time cut to whole
    // seconds.
    s.date = QDateTime(e.date, QTime(0, 0));
    s.datem = QDateTime(e.date, QTime(e.time.hour(), e.time.minute(), e.time.second()));
    s.cc = code(e.cc);
    s.clno = e.clno.trimmed();
    s.shipp = e.shipp;
    s.sdname = e.sdname;
    s.sdtel = e.sdtel;
    s.sdaddr1 = e.sdaddr1;
    s.ctrno = e.ctrno;
    s.deli_code = e.deli_code;
    s.deli_name = e.deli_name;
    s.dest = e.dest;
    s.enaddr2 = e.enaddr2;
    s.weig = amount_or_zero(e.weig);
    s.actual = amount_or_zero(e.actual);
    s.charge = amount_or_zero(e.charge);
    // Whatever is left in the currency and collect edits is dropped unless the kind is collect:
    // "pp" with 150 typed sends 0.00 and an empty currency. A blank kind is treated the same way.
    s.cur = collect ? code(e.cur) : QString();
    s.product = code(e.product);
    s.cc_charge = collect ? amount_or_zero(e.cc_charge) : Decimal(0, 2);
    s.insurance = amount_or_zero(e.insurance);
    s.cod_charge = amount_or_zero(e.cod_charge);
    s.otherfee = amount_or_zero(e.otherfee);
    s.iskm = false;
    s.recountry = who.userid;
    s.consin = e.consin;
    s.unifyno = e.unifyno;
    s.cnaddr = e.cnaddr;
    s.consinee = e.consinee;
    s.tel = e.tel;
    s.hub = e.hub.trimmed();
    s.custno.clear();
    s.remark = e.remark;
    // A blank edit and text that pieces() rejects both go out as 1.
    s.pcs = pieces(e.pcs).value_or(1);
    s.forno = true;
    s.row_version = row_version;
}

// Weight and codes are normalised as in fill_save, so "spx" is priced and saved as "SPX". The
// waybill number is cleared, so the request carries none left from earlier use of the object.
void fill_price(Tmani_quote& p, const Entry& e)
{
    p.weig = amount_or_zero(e.weig);
    p.hub = e.hub.trimmed();
    p.dest = e.dest.trimmed();
    p.product = code(e.product);
    p.clno = e.clno.trimmed();
    p.jobno.clear();
}

}  // namespace domestic_check
