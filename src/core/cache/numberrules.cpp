/*
 * Judges typed or scanned numbers in two independent ways. The check-digit half cuts a serial out
 * of the number by the lengths in company() and compares its remainder with the trailing check;
 * range sizes come from the same serial. The format half upper-cases the value, fills the data
 * module's shared rule query from the local cache if it is closed, filters it by type and tries
 * row after row until one passes.
 */
#include "numberrules.h"

#include "big5.h"
#include "company.h"
#include "datamodule_m.h"
#include "filter.h"
#include "localcache.h"
#include "mycommon.h"
#include "recordset.h"
#include "seam.h"


#include <algorithm>
#include <optional>

namespace {

// A run of digits 0-9 as a number; nothing for anything else (an empty text,
// a sign, a blank) or for a value too large.
std::optional<qint64> whole_number(const QString& text)
{
    // is_digits() accepts an empty text, so emptiness has to be tested apart.
    if (text.isEmpty() || !is_digits(text))
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<qint64> serial_of(const QString& number, const CompanyValues& rule)
{
    // With a serial length of 10 and 7 serial digits, "123456789012" is cut to "1234567890" and
    // then to 4567890. The clamps matter because QString::left and right return the whole text for
    // a negative count.
    const QString serial_part = number.left(std::max(rule.jobno_serial_length, 0));
    return whole_number(serial_part.right(std::max(rule.jobno_serial_digits, 0)));
}

bool passes_check_digit(const QString& number, const CompanyValues& rule)
{
    // The modulus is tested before the division below, which a zero would break.
    if (number.size() != rule.jobno_length || rule.jobno_modulus <= 0)
        return false;
    const std::optional<qint64> serial = serial_of(number, rule);
    const int check_length = std::max(rule.jobno_length - rule.jobno_serial_length, 0);
    const std::optional<qint64> check = whole_number(number.right(check_length));
    // With modulus 7, serial 4567890 needs the check 4, since 4567890 = 7 * 652555 + 5 - 1 is not
    // used: the plain remainder is what must match.
    return serial && check && *check == *serial % rule.jobno_modulus;
}

const QString rules_cache = QStringLiteral("valid_str");
const QStringList rule_columns{QStringLiteral("type"),      QStringLiteral("isvalid"), QStringLiteral("fix_start"),
                               QStringLiteral("length"),    QStringLiteral("fix_str"), QStringLiteral("first_add")};

bool flag_of(const QVariant& value)
{
    return !value.isNull() && value.toBool();
}

int whole_of(const QVariant& value)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    return ok ? n : 0;
}

// One row's verdict on an upper-cased, trimmed, non-empty value.
enum class Verdict { Next, Pass };

Verdict apply_rule(const RecordSet& rules, int row, const QString& value)
{
    if (!flag_of(rules.value(row, QStringLiteral("isvalid"))))
        return Verdict::Pass;
    const int fix_start = whole_of(rules.value(row, QStringLiteral("fix_start")));
    if (fix_start < 1)
        return Verdict::Next;
    const QByteArray fix_str = to_big5(rules.value(row, QStringLiteral("fix_str")).toString());
    // fix_start counts from 1 and mid() from 0. Both sides are Big5 bytes, so a Chinese character
    // before the fixed part moves it by two positions.
    if (to_big5(value).mid(fix_start - 1, fix_str.size()) != fix_str)
        return Verdict::Next;
    const int length = whole_of(rules.value(row, QStringLiteral("length")));
    const QString first_add = rules.value(row, QStringLiteral("first_add")).toString();
    const int value_length = big5_length(value);
    if (value_length == length)
        return Verdict::Pass;
    // With length 8 and a two-byte first_add "AB", a value of 10 bytes passes only if it begins
    // with "AB".
    if (value_length == length + big5_length(first_add) && value.startsWith(first_add))
        return Verdict::Pass;
    return Verdict::Next;
}

}  // namespace

QString ascii_upper(const QString& text)
{
    QString upper = text;
    for (QChar& c : upper) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    }
    return upper;
}

bool check_jobno_digit(QObject* window, const QString& number)
{
    if (passes_check_digit(number.trimmed(), company()))
        return true;
    return seam::ask(window, QStringLiteral("非標準提單,是否繼續！！！")) == seam::Yes;
}

qint64 jobno_range_size(const QString& first, const QString& last)
{
    const CompanyValues rule = company();
    const std::optional<qint64> from = serial_of(first, rule);
    const std::optional<qint64> to = serial_of(last, rule);
    if (!from || !to)
        return 0;
    // Both ends count: serials 100 to 109 give 10.
    return *to - *from + 1;
}

bool check_format_rule(const QString& type, const QString& value)
{
    const QString text = ascii_upper(value.trimmed());
    if (text.isEmpty())
        return true;
    TDataModule_m* module = TDataModule_m::instance();
    if (!module)
        return false;
    RecordSet& rules = module->ADOQuery_valid_str;
    if (!rules.is_active() && !open_local_cache(&rules, rules_cache))
        return false;
    for (const QString& column : rule_columns) {
        if (rules.field_index(column) < 0)
            return false;
    }
    // The filter is left on the shared query when the function returns.
    if (!rules.set_filter(Filter::eq(QStringLiteral("type"), type)))
        return false;
    // A type without rows must be let through here, because falling out of the loop below means
    // refusal.
    if (rules.record_count() == 0)
        return true;
    // One row that lets the value pass is enough, so the order of the rows
    // does not change the answer.
    for (int row = 0; row < rules.record_count(); ++row) {
        if (apply_rule(rules, row, text) == Verdict::Pass)
            return true;
    }
    return false;
}

QString format_rule_text(const QString& value)
{
    return ascii_upper(value.trimmed());
}
