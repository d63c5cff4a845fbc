#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <QtGlobal>

#include <compare>
#include <optional>

// The one type for amounts, weights and rates: an exact decimal carrying its
// scale (0-6 decimals), stored as a signed 64-bit count of 10^-scale units.
//
// Rounding is half to even unless a name says otherwise.
//
// Overflow: a result outside the 64-bit range is never wrapped. It becomes an
// overflowed value: is_overflow() is true, units() is 0, every operation on it
// gives an overflowed value again, it is unordered (all comparisons false,
// like NaN, so even x == x is false), to_string() is empty and to_variant() an
// invalid QVariant.
//
// Division by zero: divided() returns std::nullopt.
class Decimal
{
public:
    static constexpr int max_scale = 6;

    Decimal() = default;
    // `scale` outside 0-6 is brought into range keeping the value (rounded
    // half to even above 6).
    Decimal(qint64 units, int scale);

    static Decimal from_int(qint64 value);
    // "12", "-12.5", "+0.125", ".5", "1,234.50" (separators only between
    // groups of three), blanks around. More than 6 decimals round to 6. The
    // scale is the number of decimals written (at most 6). Empty, junk,
    // exponents and values beyond the 64-bit range give nullopt.
    static std::optional<Decimal> parse(QStringView text);
    // Rounds the double's shortest round-trip text to `scale`, so binary
    // noise (0.1 + 0.2) disappears. NaN, infinities and huge values overflow.
    static Decimal from_double(double value, int scale);
    static Decimal overflow();

    double to_double() const;

    int scale() const { return m_scale; }
    qint64 units() const { return m_units; }
    bool is_overflow() const { return m_overflow; }
    bool is_zero() const { return !m_overflow && m_units == 0; }
    int sign() const { return m_units < 0 ? -1 : (m_units > 0 ? 1 : 0); }

    // All of these give exactly `scale` decimals (clamped to 0-6).
    Decimal rescaled(int scale) const;        // same as rounded()
    Decimal rounded(int scale) const;         // half to even
    Decimal rounded_half_up(int scale) const; // half away from zero
    Decimal truncated(int scale) const;       // towards zero (fix_decimals)
    // The smallest scale that holds the value exactly (1.500 -> 1.5).
    Decimal normalized() const;

    Decimal abs() const;
    Decimal operator-() const;
    Decimal operator+(const Decimal& other) const; // scale: the larger one
    Decimal operator-(const Decimal& other) const; // scale: the larger one
    Decimal operator*(const Decimal& other) const; // scale: the sum, at most 6
    Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
    Decimal& operator-=(const Decimal& other) { return *this = *this - other; }
    Decimal& operator*=(const Decimal& other) { return *this = *this * other; }
    // nullopt when `by` is zero.
    std::optional<Decimal> divided(const Decimal& by, int result_scale) const;

    // Values are compared whatever their scales: 1.50 == 1.5.
    std::partial_ordering operator<=>(const Decimal& other) const;
    bool operator==(const Decimal& other) const;

    // Exactly scale() decimals: "0.00", "-1.50".
    QString to_string() const;
    QString to_string(int decimals) const; // rounded half to even, or zeros added
    // No trailing zeros or point: "1.5", "2", "-0.25", "0".
    QString to_shortest() const;
    // Thousands grouped, `decimals` decimals: "1,234,567.89".
    QString to_grouped(int decimals) const;

    QVariant to_variant() const;
    // Accepts a Decimal, integers, text (QString, QByteArray: how the
    // PostgreSQL driver hands numeric over) and double (at 6 decimals, then
    // normalized). Null, other types and unparsable text give nullopt.
    static std::optional<Decimal> from_variant(const QVariant& value);

private:
    enum class Rounding { HalfEven, HalfUp, TowardZero };
    static Decimal from_wide(__int128 units, int scale);
    Decimal rescale(int scale, Rounding mode) const;
    QString format(int decimals, bool grouped) const;

    qint64 m_units = 0;
    qint8 m_scale = 0;
    bool m_overflow = false;
};

Q_DECLARE_METATYPE(Decimal)
