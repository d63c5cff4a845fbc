// The values of a record set: conversion to a field's kind and the order of
// two values of one kind.

#include "recordset_p.h"

#include <QDateTime>

#include <cmath>

namespace recordset_detail {

namespace {

bool is_floating(const QVariant& v)
{
    return v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float;
}

// Formats are tried in turn and the first valid reading wins. Date-times come before bare dates,
// and the unpadded forms stand last in each list for texts such as "2024/1/5 7:08:09". A text that
// fits none gives nullopt, which the caller treats as a refusal.
std::optional<QDateTime> parse_date_time(const QString& text)
{
    static const QString formats[] = {QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
                                      QStringLiteral("yyyy-MM-dd HH:mm"), QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"),
                                      QStringLiteral("yyyy-MM-ddTHH:mm:ss"), QStringLiteral("yyyy/MM/dd HH:mm:ss"),
                                      QStringLiteral("yyyy/M/d H:mm:ss")};
    for (const QString& f : formats) {
        const QDateTime dt = QDateTime::fromString(text, f);
        if (dt.isValid())
            return dt;
    }
    for (const QString& f : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy/MM/dd"), QStringLiteral("yyyy/M/d")}) {
        const QDate d = QDate::fromString(text, f);
        // A bare date becomes the first moment of that day in local time, which is not 00:00 where
        // a clock change skips midnight.
        if (d.isValid())
            return d.startOfDay();
    }
    return std::nullopt;
}

std::optional<QTime> parse_time(const QString& text)
{
    for (const QString& f : {QStringLiteral("HH:mm:ss.zzz"), QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm"),
                             QStringLiteral("H:mm:ss"), QStringLiteral("H:mm")}) {
        const QTime t = QTime::fromString(text, f);
        if (t.isValid())
            return t;
    }
    return std::nullopt;
}

// A value for a DateTime, Date or Time field: the kind's own type as it is,
// the part of a date-time the kind holds, a date as its start of day, or a
// text in one of the program's formats.
std::optional<QVariant> convert_to_moment(const QVariant& v, const QString* text, FieldKind kind)
{
    // The value's own type is tried first and text last. A type that doesn't fit, such as a time
    // for a Date field or a date for a Time field, matches no branch and is refused at the text
    // check.
    const int type = v.metaType().id();
    if (type == QMetaType::QDateTime) {
        switch (kind) {
        case FieldKind::DateTime: return v.toDateTime().isValid() ? std::optional<QVariant>(v) : std::nullopt;
        case FieldKind::Date: return QVariant(v.toDateTime().date());
        // Time is the only kind left here, because convert_to_kind calls this for DateTime, Date
        // and Time alone.
        default: return QVariant(v.toDateTime().time());
        }
    }
    if ((kind == FieldKind::Date && type == QMetaType::QDate) || (kind == FieldKind::Time && type == QMetaType::QTime))
        return v;
    if (kind == FieldKind::DateTime && type == QMetaType::QDate)
        return QVariant(v.toDate().startOfDay());
    if (!text)
        return std::nullopt;
    // A Time field reads only time formats, so "2024-03-05 14:30" is refused here, while a Date
    // field accepts that text and keeps 2024-03-05.
    if (kind == FieldKind::Time) {
        if (const auto t = parse_time(text->trimmed()))
            return QVariant(*t);
        return std::nullopt;
    }
    const auto dt = parse_date_time(text->trimmed());
    if (!dt)
        return std::nullopt;
    return kind == FieldKind::Date ? QVariant(dt->date()) : QVariant(*dt);
}

}  // namespace

// The form follows the type the value holds, not a field's kind. Convert_to_kind stores this text
// when a Text field is given another type, and the forms for dates, times and flags are ones it
// can read back, less any milliseconds.
QString display_text(const QVariant& v)
{
    if (is_null(v))
        return {};
    if (const QString* s = peek<QString>(v))
        return *s;
    if (const Decimal* d = peek<Decimal>(v))
        return d->to_string();
    switch (v.metaType().id()) {
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return v.toString();
    }
}

// Names are compared without regard to case but are not trimmed. The first match wins, and -1
// means no such field.
int find_field(const QList<FieldDef>& fields, QStringView name)
{
    for (int i = 0; i < fields.size(); ++i)
        if (QStringView(fields.at(i).name).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The result has two empty forms that callers must keep apart: nullopt means the value is refused,
// while an optional holding an invalid QVariant means the field becomes null. For an Integer field
// "abc" gives the first and "  " the second; a Text field keeps "  " as it is.
std::optional<QVariant> convert_to_kind(const QVariant& v, const FieldDef& field)
{
    if (is_null(v))
        return QVariant();
    const QString* text = peek<QString>(v);
    // A blank text clears any field but a text (bytes take it as bytes; a
    // field of no known kind takes every value as it is).
    if (text && text->trimmed().isEmpty() && field.kind != FieldKind::Text && field.kind != FieldKind::Bytes
        && field.kind != FieldKind::Other)
        return QVariant();
    switch (field.kind) {
    case FieldKind::Text:
        if (text)
            return v;
        if (v.metaType().id() == QMetaType::QByteArray)
            return QVariant(QString::fromUtf8(v.toByteArray()));
        return QVariant(display_text(v));
    case FieldKind::Integer: {
        if (is_integral_value(v))
            return QVariant(v.toLongLong());
        if (v.metaType().id() == QMetaType::Bool)
            return QVariant(qlonglong(v.toBool() ? 1 : 0));
        // Text goes through toLongLong first, so plain digits need no Decimal. Text that fails
        // here still gets a second chance below.
        if (text) {
            bool ok = false;
            const qlonglong n = text->trimmed().toLongLong(&ok);
            if (ok)
                return QVariant(n);
        }
        // A whole number given as a decimal or a double is taken; a fraction
        // is refused rather than rounded away.
        if (const auto d = Decimal::from_variant(v)) {
            if (d->is_overflow())
                return std::nullopt;
            // Comparing with the truncated value detects a fraction: 12.00 truncates to 12, is
            // equal and gives 12, while 12.5 differs from 12 and is refused. Truncating to no
            // decimals also matters for units(), whose count is then one of whole numbers.
            const Decimal whole = d->truncated(0);
            if (whole == *d)
                return QVariant(qlonglong(whole.units()));
        }
        return std::nullopt;
    }
    // Any nonzero number is true, so -1 and 2 both count. Text must be "true" or "false" in any
    // case, or a whole number: "2" gives true, while "yes" and "0.5" are refused.
    case FieldKind::Boolean: {
        if (v.metaType().id() == QMetaType::Bool)
            return v;
        if (is_integral_value(v))
            return QVariant(v.toLongLong() != 0);
        if (const Decimal* d = peek<Decimal>(v))
            return QVariant(!d->is_zero());
        if (is_floating(v))
            return QVariant(v.toDouble() != 0.0);
        if (text) {
            const QString t = text->trimmed();
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return QVariant(true);
            if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return QVariant(false);
            bool ok = false;
            const qlonglong n = t.toLongLong(&ok);
            if (ok)
                return QVariant(n != 0);
        }
        return std::nullopt;
    }
    case FieldKind::Decimal: {
        auto d = Decimal::from_variant(v);
        if (!d || d->is_overflow())
            return std::nullopt;
        // Extra decimals are rounded here, not refused as they are for an Integer field: with
        // scale 2, 1.239 becomes 1.24. A negative scale keeps the value's own decimals.
        if (field.scale >= 0)
            *d = d->rounded(field.scale);
        // Rounding produces a new value, so overflow is tested again before it is stored.
        if (d->is_overflow())
            return std::nullopt;
        return d->to_variant();
    }
    case FieldKind::Float: {
        if (const Decimal* d = peek<Decimal>(v))
            return QVariant(d->to_double());
        if (is_floating(v) || is_integral_value(v))
            return QVariant(v.toDouble());
        if (text) {
            bool ok = false;
            const double x = text->trimmed().toDouble(&ok);
            if (ok && std::isfinite(x))
                return QVariant(x);
        }
        return std::nullopt;
    }
    case FieldKind::DateTime:
    case FieldKind::Date:
    case FieldKind::Time:
        return convert_to_moment(v, text, field.kind);
    case FieldKind::Bytes:
        if (v.metaType().id() == QMetaType::QByteArray)
            return v;
        // Text is stored as UTF-8, the encoding the Text case uses to read bytes, so text moved
        // into a Bytes field and back is unchanged.
        if (text)
            return QVariant(text->toUtf8());
        return std::nullopt;
    case FieldKind::Other:
        return v;
    }
    // Every listed kind has returned by now; a kind outside the enum passes its value through
    // unchanged.
    return v;
}

std::optional<QVariant> convert_unscaled(const QVariant& v, const FieldDef& field)
{
    // Works on a copy, so the caller's field keeps its scale. Only the Decimal case reads the
    // scale, so 1.239 stays 1.239 for a field with scale 2, and other kinds convert exactly as in
    // convert_to_kind.
    FieldDef loose = field;
    loose.scale = -1;
    return convert_to_kind(v, loose);
}

// A value that can't be read as a Decimal gives a default one instead of an error, so callers
// can't tell the two apart.
Decimal decimal_of(const QVariant& v)
{
    if (const Decimal* d = peek<Decimal>(v))
        return *d;
    if (const auto d = Decimal::from_variant(v))
        return *d;
    return Decimal();
}

int compare_decimal(const Decimal& a, const Decimal& b)
{
    const auto c = a <=> b;
    if (c == std::partial_ordering::less)
        return -1;
    if (c == std::partial_ordering::greater)
        return 1;
    // Equal and unordered both end here, so two decimals that have no order between them count as
    // equal in a sort.
    return 0;
}

// Gives a negative, zero or positive result in the order of the field's kind. Nulls must be dealt
// with before the call: a null integer would read as 0 here and sort among the real zeros.
int compare_present(const QVariant& a, const QVariant& b, FieldKind kind, const QCollator& collator)
{
    switch (kind) {
    case FieldKind::Text: {
        // The two locals live until the collator returns, so the views taken from them stay usable
        // during the comparison.
        const TextRef ta(a);
        const TextRef tb(b);
        return collator.compare(ta.view, tb.view);
    }
    case FieldKind::Integer: return three_way(a.toLongLong(), b.toLongLong());
    case FieldKind::Boolean: return three_way(int(a.toBool()), int(b.toBool()));
    case FieldKind::Decimal: return compare_decimal(decimal_of(a), decimal_of(b));
    case FieldKind::Float: return three_way(a.toDouble(), b.toDouble());
    // Milliseconds since the epoch compare moments, not clock readings: 12:00 UTC and 20:00 at
    // UTC+8 are equal.
    case FieldKind::DateTime: return three_way(a.toDateTime().toMSecsSinceEpoch(), b.toDateTime().toMSecsSinceEpoch());
    case FieldKind::Date: return three_way(a.toDate().toJulianDay(), b.toDate().toJulianDay());
    case FieldKind::Time: return three_way(a.toTime().msecsSinceStartOfDay(), b.toTime().msecsSinceStartOfDay());
    case FieldKind::Bytes: return three_way(a.toByteArray(), b.toByteArray());
    case FieldKind::Other: break;
    }
    // Values of no known kind may differ in type or have no order of their own. QVariant::compare
    // then answers Unordered, which none of the three tests catches, and the display texts decide.
    const QPartialOrdering c = QVariant::compare(a, b);
    if (c == QPartialOrdering::Less)
        return -1;
    if (c == QPartialOrdering::Greater)
        return 1;
    if (c == QPartialOrdering::Equivalent)
        return 0;
    return collator.compare(display_text(a), display_text(b));
}

}  // namespace recordset_detail
