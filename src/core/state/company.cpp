/*
 * Keeps the program's company and prepaid values and derives texts and settings from them. Threads
 * share the two stores through locked functions that copy whole structs in and out, so a caller
 * never holds a reference into them. company_values_from_row() stores nothing: it builds new
 * values from the earlier ones and a database row, and they take effect only once passed to
 * set_company(). The caption functions at the end read the stored company name.
 */
#include "company.h"

#include "mycommon.h"
#include "recordset.h"
#include "version.h"

#include <QMutex>

#include <algorithm>

namespace {

// One mutex guards both stores. It is not recursive, so code that holds it must not call another
// of the locking functions below.
QMutex& values_mutex()
{
    static QMutex mutex;
    return mutex;
}

CompanyValues& company_storage()
{
    static CompanyValues values;
    return values;
}

PrepaidValues& prepaid_storage()
{
    static PrepaidValues values;
    return values;
}

// A NULL text is empty, a NULL flag false, a NULL number 0.
struct RowReader {
    const RecordSet& rows;
    int row;

    QVariant value(const char* field) const { return rows.value(row, QLatin1String(field)); }
    QString text(const char* field) const { return value(field).toString(); }
    bool flag(const char* field) const { return value(field).toBool(); }
    int whole(const char* field) const { return value(field).toInt(); }
    Decimal number(const char* field) const { return Decimal::from_variant(value(field)).value_or(Decimal()); }
};

QString or_rmb(const QString& currency)
{
    return currency.isEmpty() ? QStringLiteral("RMB") : currency;
}

// Look-back days: a part of a day counts as a whole one.
int whole_days(const Decimal& days)
{
    // For 2.5 the whole part is 2, which differs from 2.5, so the count becomes 3; exactly 2 stays
    // 2.
    const Decimal whole = days.truncated(0);
    qint64 n = whole.units();
    if (!(whole == days))
        ++n;
    return int(std::clamp<qint64>(n, 1, 36500));
}

}  // namespace

CompanyValues company()
{
    QMutexLocker lock(&values_mutex());
    return company_storage();
}

void set_company(const CompanyValues& values)
{
    // Replaces every field, company_doxweig included, so a caller changing a few should start from
    // a copy of company().
    QMutexLocker lock(&values_mutex());
    company_storage() = values;
}

void reset_company()
{
    set_company(CompanyValues());
}

PrepaidValues prepaid()
{
    QMutexLocker lock(&values_mutex());
    return prepaid_storage();
}

void set_prepaid(const PrepaidValues& values)
{
    QMutexLocker lock(&values_mutex());
    prepaid_storage() = values;
}

Decimal company_doxweig()
{
    QMutexLocker lock(&values_mutex());
    return company_storage().company_doxweig;
}

void set_company_doxweig(const Decimal& limit)
{
    // Changes the one field under a single lock, so the other values stay as they are.
    QMutexLocker lock(&values_mutex());
    company_storage().company_doxweig = limit;
}

QString dox_or_spx(const Decimal& weight)
{
    return dox_or_spx(weight, company_doxweig());
}

CompanyValues company_values_from_row(const CompanyValues& before, const RecordSet& rows, int row, bool online,
                                      QString* network)
{
    const RowReader r{rows, row};
    CompanyValues v = before;
    v.company_cname = r.text("cname");
    v.company_ename = r.text("ename");
    v.company_caddr = r.text("caddr");
    v.company_eaddr = r.text("eaddr");
    v.company_tel = r.text("tel");
    v.company_fax = r.text("fax");
    // Normalised because the comparison further down is exact: " HVB " also counts as "hvb". The
    // result goes to the caller, who may pass null, and is not kept in the values.
    const QString own_network = r.text("network").trimmed().toLower();
    if (network)
        *network = own_network;
    v.company_guina = r.text("guina");
    v.company_guino = r.text("guino");
    v.company_guiaddr = r.text("guiaddr");
    v.company_url = r.text("url");
    v.company_email = r.text("email");
    v.company_ip = r.text("ip");
    v.company_cnetbak = r.flag("cnetbak");
    v.company_jobchk = r.flag("jobchk");
    v.company_m = r.whole("m");
    v.company_n = r.whole("n");
    v.company_sametime = r.flag("sametime");
    v.company_ismaniarrive = r.flag("ismaniarrive");
    v.company_ismanisend = r.flag("ismanisend");
    v.company_ismanisql = r.flag("ismanisql");
    // Several columns are named unlike the fields they fill: c2, ftppass, c3 and n1 here.
    v.company_track_url = r.text("c2");
    v.company_collect_cur = or_rmb(r.text("ftppass"));
    v.company_cur = or_rmb(r.text("cur"));
    v.company_iscenter = r.flag("iscenter");
    v.company_isweigproduct = r.flag("isweigproduct");
    v.company_center_stano = r.text("c3");
    v.company_center_limit = r.number("n1");
    // Offline the messages stay off, whatever n2 holds.
    v.show_login_messages = online && r.number("n2") == Decimal::from_int(1);
    const Decimal days = r.number("n3");
    // NULL, zero and negative days give the default of 2, while 0.5 gives 1.
    v.message_days = days > Decimal() ? whole_days(days) : 2;
    // With the flag off, the limit and its text both keep their values from before.
    if (v.company_isweigproduct) {
        v.company_doxweig = r.number("doxweig");
        v.company_doxweig_text = doxweig_text(v.company_doxweig);
    }
    v.company_c4_mode = c4_mode(r.text("c4"), before.company_c4_mode);
    // Any other network gets zeros and no check, so number rules copied from before cannot survive
    // a change of network.
    const bool hvb = own_network == QLatin1String("hvb");
    v.jobno_check_on = hvb;
    v.jobno_length = hvb ? 10 : 0;
    v.jobno_serial_length = hvb ? 9 : 0;
    v.jobno_serial_digits = hvb ? 9 : 0;
    v.jobno_modulus = hvb ? 7 : 0;
    v.web_track_page = QStringLiteral("statasp.asp");
    return v;
}

QString doxweig_text(const Decimal& weight)
{
    QString text = weight.to_shortest();
    // Pads a single decimal: "2.5" becomes "2.50", while "2.25" and "2" stay. The size test keeps
    // the index from going negative.
    if (text.size() >= 2 && text.at(text.size() - 2) == QLatin1Char('.'))
        text += QLatin1Char('0');
    return text;
}

int c4_mode(const QString& c4, int before)
{
    if (c4 == QLatin1String("2"))
        return 2;
    if (c4 == QLatin1String("1"))
        return 1;
    if (c4.isEmpty())
        return 0;
    // An unknown text, even "2" with a space, keeps the earlier mode; only an empty or NULL one
    // resets it to 0.
    return before;
}

bool version_is_newer(const QString& wanted, const QString& have)
{
    // Strictly newer: equal versions give false.
    return compare_versions(wanted.trimmed(), have) > 0;
}

QString balance_caption(const QString& company_name, const QString& balance)
{
    return company_name + QStringLiteral(" (V") + program_version() + QStringLiteral("版)－－－您當前的餘額：") + balance
         + QStringLiteral("元");
}

QString caption_company_name()
{
    const QString name = company().company_cname;
    // Trimming only decides whether the name is blank; a real name is returned with its spaces.
    return name.trimmed().isEmpty() ? QStringLiteral("ORMX繫統") : name;
}

QString main_window_caption()
{
    const QString version = file_version_text();
    // A known company name gives "(V-" before the version, the fallback name "(V" without the
    // dash.
    if (!company().company_cname.trimmed().isEmpty())
        return caption_company_name() + QStringLiteral(" (V-") + version + QStringLiteral(")版");
    return caption_company_name() + QStringLiteral(" (V") + version + QStringLiteral(")版");
}
