/*
 * Does exact decimal arithmetic on 64-bit unit counts by widening to 128 bits, computing there,
 * and narrowing once at the end through from_wide(), which turns a result out of range into the
 * overflow value. Text and doubles enter as digit strings through from_digits(), and the text
 * forms leave through format(). div_round() does the rounding for arithmetic and rescaling, while
 * from_digits() rounds on the digits themselves. Operations test the overflow flag before using
 * the units, because an overflowed value holds zero units and would otherwise pass for a real
 * zero.
 */
#include "decimal.h"

#include <charconv>
#include <limits>
#include <string>
#include <string_view>

namespace {

using i128 = __int128;

// The limits are held in 128 bits so that a wide result can be compared before it is narrowed.
constexpr i128 k_max = std::numeric_limits<qint64>::max();
constexpr i128 k_min = std::numeric_limits<qint64>::min();

// Exact only while the power fits 128 bits, so n must stay at 38 or below; callers here pass at
// most 19. Zero gives 1.
i128 pow10(int n)
{
    i128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

int clamp_scale(int scale)
{
    return qBound(0, scale, Decimal::max_scale);
}

// Stands in for the class's private Rounding, which file-local helpers cannot name; rescale() maps
// one to the other.
enum class Mode { HalfEven, HalfUp, TowardZero };

// num / den rounded; den > 0.
i128 div_round(i128 num, i128 den, Mode mode)
{
    // C++ division truncates towards zero and gives the remainder the sign of num, so q is already
    // the TowardZero answer.
    const i128 q = num / den;
    const i128 r = num % den;
    if (r == 0 || mode == Mode::TowardZero)
        return q;
    // Comparing twice the remainder with den finds the half without a fraction. For -25 / 10, q is
    // -2 and twice equals den: HalfEven keeps the even -2, HalfUp goes to -3.
    const i128 twice = 2 * (r < 0 ? -r : r);
    bool away;
    if (twice != den)
        away = twice > den;
    else
        away = mode == Mode::HalfUp || (q % 2 != 0);
    if (!away)
        return q;
    // The direction comes from num, not q, because q can be 0 for a negative value: -7 / 10 has q
    // 0 and must become -1.
    return num < 0 ? q - 1 : q + 1;
}

// Builds a value from decimal digits: `int_digits`.`frac_digits`, rounded
// half to even to `scale` decimals. nullopt when it does not fit.
std::optional<std::pair<i128, int>> from_digits(bool negative, std::string_view int_digits,
                                                std::string_view frac_digits, int scale)
{
    // 10^20 is past the 64-bit range, so the magnitude is capped well before
    // it could leave 128 bits.
    constexpr i128 cap = i128(100000000000000000LL) * 1000; // 10^20
    // Digits are no longer added once mag reaches the cap, so long input cannot overflow, and
    // leading zeros cost nothing.
    i128 mag = 0;
    auto push = [&mag](char digit) {
        if (mag < cap)
            mag = mag * 10 + (digit - '0');
    };
    for (char c : int_digits)
        push(c);
    // Missing decimals are filled with zeros, so the units match the scale: "1" and "5" at scale 2
    // give 150.
    for (int i = 0; i < scale; ++i)
        push(i < int(frac_digits.size()) ? frac_digits[i] : '0');
    if (mag >= cap)
        return std::nullopt;
    // Rounding looks at the digits that were cut off. At scale 2, 2.345 stays 234 because the tie
    // meets an even digit, while 2.3451 becomes 235 because something follows the 5.
    if (int(frac_digits.size()) > scale) {
        const std::string_view rest = frac_digits.substr(scale);
        bool up;
        if (rest[0] != '5') {
            up = rest[0] > '5';
        } else {
            up = rest.find_first_not_of('0', 1) != std::string_view::npos || mag % 2 != 0;
        }
        if (up)
            ++mag;
    }
    // The sign is applied after rounding and before the range check, so the lowest 64-bit value is
    // accepted although its magnitude is above k_max.
    const i128 value = negative ? -mag : mag;
    if (value > k_max || value < k_min)
        return std::nullopt;
    return std::make_pair(value, scale);
}

bool is_digit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

Decimal::Decimal(qint64 units, int scale)
{
    // A scale in range is stored as given. A negative one multiplies the units out, so 5 at scale
    // -2 becomes 500 at scale 0; up to 19 places the widened product still fits 128 bits.
    if (scale >= 0 && scale <= max_scale) {
        m_units = units;
        m_scale = qint8(scale);
    } else if (scale < 0) {
        *this = (units == 0) ? Decimal() : (scale < -19 ? overflow() : from_wide(i128(units) * pow10(-scale), 0));
    } else {
        // Example: 12345678 at scale 8 drops 2 digits and becomes 123457 at scale 6.
        const int drop = scale - max_scale;
        // Past 19 dropped digits every 64-bit value rounds to zero.
        *this = drop > 19 ? Decimal(0, max_scale)
                          : from_wide(div_round(units, pow10(drop), Mode::HalfEven), max_scale);
    }
}

Decimal Decimal::from_int(qint64 value)
{
    return Decimal(value, 0);
}

Decimal Decimal::overflow()
{
    Decimal d;
    d.m_overflow = true;
    return d;
}

// The range check must come before the cast, which would wrap silently. The scale is not checked
// here, so callers must pass 0 to 6.
Decimal Decimal::from_wide(__int128 units, int scale)
{
    if (units > k_max || units < k_min)
        return overflow();
    Decimal d;
    d.m_units = qint64(units);
    d.m_scale = qint8(scale);
    return d;
}

// Collects integer and fraction digits separately, checking separators on the way, and leaves
// rounding and the range check to from_digits().
std::optional<Decimal> Decimal::parse(QStringView text)
{
    text = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    std::string int_digits;
    std::string frac_digits;
    // Integer part: plain digits, or groups of three after a first group of
    // one to three once a separator appears.
    qsizetype group = 0;
    bool grouped = false;
    while (i < n) {
        const QChar c = text[i];
        if (is_digit(c)) {
            int_digits += char(c.unicode());
            ++group;
            if (grouped && group > 3)
                return std::nullopt;
        } else if (c == QLatin1Char(',')) {
            // The first group may have one to three digits, later ones exactly three, so ",5",
            // "1234,567" and "1,23,456" are refused.
            if (group == 0 || (grouped ? group != 3 : group > 3))
                return std::nullopt;
            grouped = true;
            group = 0;
        } else {
            break;
        }
        ++i;
    }
    // The last group has no comma after it to trigger the check above, so "1,23" and "1,234," are
    // caught here.
    if (grouped && group != 3)
        return std::nullopt;
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && is_digit(text[i]))
            frac_digits += char(text[i++].unicode());
    }
    // Anything left over makes the text invalid. One side of the point may be empty, so "5." and
    // ".5" pass but "." does not.
    if (i != n || (int_digits.empty() && frac_digits.empty()))
        return std::nullopt;
    const int scale = qMin<int>(int(frac_digits.size()), max_scale);
    const auto value = from_digits(negative, int_digits, frac_digits, scale);
    if (!value)
        return std::nullopt;
    return from_wide(value->first, value->second);
}

Decimal Decimal::from_double(double value, int scale)
{
    scale = clamp_scale(scale);
    // Fixed notation of the shortest text that reads back as the same double;
    // large enough for the longest (subnormal) fixed form.
    char buffer[1200];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc())
        return overflow();
    std::string_view text(buffer, size_t(end - buffer));
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    const size_t point = text.find('.');
    const std::string_view int_digits = text.substr(0, point);
    const std::string_view frac_digits = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // "inf" and "nan" have no digits.
    if (int_digits.empty() || int_digits.find_first_not_of("0123456789") != std::string_view::npos)
        return overflow();
    const auto parsed = from_digits(negative, int_digits, frac_digits, scale);
    if (!parsed)
        return overflow();
    return from_wide(parsed->first, parsed->second);
}

double Decimal::to_double() const
{
    if (m_overflow)
        return std::numeric_limits<double>::quiet_NaN();
    // Reading the text back rounds once, to the nearest double. Converting the units and then
    // dividing could round twice for counts above 2^53.
    const QByteArray text = to_string().toLatin1();
    double result = 0;
    std::from_chars(text.constData(), text.constData() + text.size(), result);
    return result;
}

Decimal Decimal::rescale(int scale, Rounding mode) const
{
    if (m_overflow)
        return overflow();
    scale = clamp_scale(scale);
    // Adding decimals is exact but multiplies the units, so a large value can overflow here.
    if (scale >= m_scale)
        return from_wide(i128(m_units) * pow10(scale - m_scale), scale);
    const Mode m = mode == Rounding::HalfEven ? Mode::HalfEven
                 : mode == Rounding::HalfUp   ? Mode::HalfUp
                                              : Mode::TowardZero;
    return from_wide(div_round(m_units, pow10(m_scale - scale), m), scale);
}

Decimal Decimal::rescaled(int scale) const
{
    return rescale(scale, Rounding::HalfEven);
}

Decimal Decimal::rounded(int scale) const
{
    return rescale(scale, Rounding::HalfEven);
}

Decimal Decimal::rounded_half_up(int scale) const
{
    return rescale(scale, Rounding::HalfUp);
}

Decimal Decimal::truncated(int scale) const
{
    return rescale(scale, Rounding::TowardZero);
}

Decimal Decimal::normalized() const
{
    if (m_overflow)
        return overflow();
    Decimal d = *this;
    // The scale test also ends the loop for zero, whose units stay divisible by 10: 0.00 becomes 0
    // at scale 0.
    while (d.m_scale > 0 && d.m_units % 10 == 0) {
        d.m_units /= 10;
        --d.m_scale;
    }
    return d;
}

// An overflowed value has zero units and so returns itself, still overflowed.
Decimal Decimal::abs() const
{
    return m_units < 0 ? -*this : *this;
}

Decimal Decimal::operator-() const
{
    if (m_overflow)
        return overflow();
    // Widened before negating, since the lowest 64-bit value has no positive counterpart; it
    // becomes overflow.
    return from_wide(-i128(m_units), m_scale);
}

Decimal Decimal::operator+(const Decimal& other) const
{
    if (m_overflow || other.m_overflow)
        return overflow();
    // Both operands are brought to the larger scale: 1.5 + 0.25 is 150 + 25 = 175 at scale 2.
    const int s = qMax(m_scale, other.m_scale);
    return from_wide(i128(m_units) * pow10(s - m_scale) + i128(other.m_units) * pow10(s - other.m_scale), s);
}

Decimal Decimal::operator-(const Decimal& other) const
{
    if (m_overflow || other.m_overflow)
        return overflow();
    const int s = qMax(m_scale, other.m_scale);
    return from_wide(i128(m_units) * pow10(s - m_scale) - i128(other.m_units) * pow10(s - other.m_scale), s);
}

Decimal Decimal::operator*(const Decimal& other) const
{
    if (m_overflow || other.m_overflow)
        return overflow();
    // Both factors are below 2^63, so the product fits in 127 bits.
    i128 product = i128(m_units) * i128(other.m_units);
    int s = m_scale + other.m_scale;
    // The range is checked only after the extra decimals are rounded off, so a product too wide at
    // its full scale may still fit. 1.2345 * 0.5555 is 68576475 at scale 8, then 685765 at scale
    // 6.
    if (s > max_scale) {
        product = div_round(product, pow10(s - max_scale), Mode::HalfEven);
        s = max_scale;
    }
    return from_wide(product, s);
}

std::optional<Decimal> Decimal::divided(const Decimal& by, int result_scale) const
{
    // Tested before the zero divisor, so an overflowed value divided by zero is overflow, not
    // nullopt.
    if (m_overflow || by.m_overflow)
        return overflow();
    if (by.m_units == 0)
        return std::nullopt;
    result_scale = clamp_scale(result_scale);
    // units = this.units * 10^(r + by.scale - scale) / by.units; the exponent
    // lies in -6..12, so neither side leaves 128 bits.
    const int e = result_scale + by.m_scale - m_scale;
    i128 num = m_units;
    i128 den = by.m_units;
    if (e >= 0)
        num *= pow10(e);
    else
        den *= pow10(-e);
    // div_round() needs a positive divisor; flipping both signs leaves the quotient unchanged.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return from_wide(div_round(num, den, Mode::HalfEven), result_scale);
}

std::partial_ordering Decimal::operator<=>(const Decimal& other) const
{
    if (m_overflow || other.m_overflow)
        return std::partial_ordering::unordered;
    const int s = qMax(m_scale, other.m_scale);
    const i128 a = i128(m_units) * pow10(s - m_scale);
    const i128 b = i128(other.m_units) * pow10(s - other.m_scale);
    if (a < b)
        return std::partial_ordering::less;
    if (a > b)
        return std::partial_ordering::greater;
    return std::partial_ordering::equivalent;
}

bool Decimal::operator==(const Decimal& other) const
{
    return (*this <=> other) == std::partial_ordering::equivalent;
}

QString Decimal::format(int decimals, bool grouped) const
{
    decimals = clamp_scale(decimals);
    // More decimals are only zeros to append: no rescaling, so no overflow.
    if (decimals < m_scale)
        return rounded(decimals).format(decimals, grouped);
    if (m_overflow)
        return {};
    // Negating as unsigned is defined for the lowest 64-bit value too, where negating the signed
    // one is not.
    const quint64 magnitude = m_units < 0 ? quint64(0) - quint64(m_units) : quint64(m_units);
    QString digits = QString::number(magnitude);
    // Pads so that at least one digit stands before the point: 5 units at scale 2 become "005",
    // then "0" and "05".
    if (digits.size() <= m_scale)
        digits = QString(m_scale + 1 - digits.size(), QLatin1Char('0')) + digits;
    QString int_part = digits.left(digits.size() - m_scale);
    if (grouped) {
        // Working from the right keeps the remaining positions valid after each insert; 1234567
        // gets commas at 4, then 1.
        for (qsizetype at = int_part.size() - 3; at > 0; at -= 3)
            int_part.insert(at, QLatin1Char(','));
    }
    QString out;
    // The sign follows the rounded units, so -0.004 at two decimals prints as "0.00".
    if (m_units < 0)
        out += QLatin1Char('-');
    out += int_part;
    if (decimals > 0)
        out += QLatin1Char('.') + digits.right(m_scale) + QString(decimals - m_scale, QLatin1Char('0'));
    return out;
}

QString Decimal::to_string() const
{
    return format(m_scale, false);
}

QString Decimal::to_string(int decimals) const
{
    return format(decimals, false);
}

QString Decimal::to_shortest() const
{
    return normalized().to_string();
}

QString Decimal::to_grouped(int decimals) const
{
    return format(decimals, true);
}

QVariant Decimal::to_variant() const
{
    if (m_overflow)
        return {};
    return QVariant::fromValue(*this);
}

std::optional<Decimal> Decimal::from_variant(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.metaType() == QMetaType::fromType<Decimal>()) {
        const Decimal d = value.value<Decimal>();
        if (d.is_overflow())
            return std::nullopt;
        return d;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
        return from_int(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar: {
        // Values above the signed maximum would turn negative in the cast below, so they are
        // refused first.
        const qulonglong u = value.toULongLong();
        if (u > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return from_int(qint64(u));
    }
    case QMetaType::QString:
        return parse(value.toString());
    case QMetaType::QByteArray:
        return parse(QString::fromLatin1(value.toByteArray()));
    case QMetaType::Double:
    case QMetaType::Float: {
        // Converted at the largest scale, then stripped, so the double 2.5 comes back with scale 1
        // instead of 6.
        const Decimal d = from_double(value.toDouble(), max_scale);
        if (d.is_overflow())
            return std::nullopt;
        return d.normalized();
    }
    default:
        return std::nullopt;
    }
}
