/*
 * Turns an SQL result into plain rows with column definitions, and holds the helpers that turn
 * values into text and names into quoted SQL. from_query settles the column kinds first, because
 * each value is then normalised by its column's kind: values of a Decimal column become Decimal
 * and the others stay as the driver gave them. shown_text later picks the text form from the same
 * FieldDef, so a change in kind_of affects both the stored values and what is shown. Values and
 * fields are linked by position alone.
 */
#include "rowset.h"
#include "mycommon.h"

#include "decimal.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// PostgreSQL type oids that QtSql reports through QSqlField::typeID().
constexpr int pg_numeric = 1700;
constexpr int pg_float4 = 700;
constexpr int pg_float8 = 701;

FieldKind kind_of(const QSqlField& field)
{
    // The server's type id is tested before the meta type, so a numeric column is Decimal whatever
    // C++ type the driver reports for it.
    if (field.typeID() == pg_numeric)
        return FieldKind::Decimal;
    if (field.typeID() == pg_float4 || field.typeID() == pg_float8)
        return FieldKind::Float;
    switch (field.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::QChar:
        return FieldKind::Text;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldKind::Integer;
    case QMetaType::Bool:
        return FieldKind::Boolean;
    case QMetaType::QDateTime:
        return FieldKind::DateTime;
    case QMetaType::QDate:
        return FieldKind::Date;
    case QMetaType::QTime:
        return FieldKind::Time;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldKind::Float;
    case QMetaType::QByteArray:
        return FieldKind::Bytes;
    default:
        return FieldKind::Other;
    }
}

}  // namespace

QList<FieldDef> RowSet::fields_of(const QSqlRecord& record)
{
    QList<FieldDef> fields;
    fields.reserve(record.count());
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        FieldDef def;
        def.name = f.name();
        def.kind = kind_of(f);
        if (def.kind == FieldKind::Text)
            def.size = f.length() > 0 ? f.length() : -1;
        if (def.kind == FieldKind::Decimal) {
            def.size = f.length() > 0 ? f.length() : -1;
            // A precision of 0 is a real scale, meaning whole numbers, so only a negative one
            // becomes -1. A length of 0, in contrast, means no limit.
            def.scale = f.precision() >= 0 ? f.precision() : -1;
        }
        fields.append(def);
    }
    return fields;
}

RowSet RowSet::from_query(QSqlQuery& query)
{
    RowSet set;
    set.fields_ = fields_of(query.record());
    const int n = int(set.fields_.size());
    while (query.next()) {
        QVariantList values;
        values.reserve(n);
        for (int i = 0; i < n; ++i)
            values.append(normalise_sql_value(query.value(i), set.fields_.at(i)));
        set.rows_.append(std::move(values));
    }
    return set;
}

int RowSet::field_index(const QString& name) const
{
    for (int i = 0; i < fields_.size(); ++i) {
        if (fields_.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant RowSet::value(int row, int field) const
{
    // An index out of range, including the -1 field_index gives for an unknown name, yields an
    // invalid QVariant. The column is checked against fields_, so rows added through append_row
    // need a value for each field.
    if (row < 0 || row >= rows_.size() || field < 0 || field >= fields_.size())
        return {};
    return rows_.at(row).at(field);
}

QVariant RowSet::value(int row, const QString& field) const
{
    return value(row, field_index(field));
}

QVariant normalise_sql_value(const QVariant& value, const FieldDef& field)
{
    if (value.isNull())
        return value;
    if (field.kind == FieldKind::Decimal) {
        // A value Decimal can't read is kept as it came, so a Decimal column may still hold
        // another type; shown_text allows for that.
        if (const auto d = Decimal::from_variant(value))
            return d->to_variant();
    }
    return value;
}

bool is_integral_value(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

QString quote_sql_name(const QString& name)
{
    // Brackets go before quoting: " [Currency] " becomes "currency" in double quotes. A dot is not
    // treated as a separator, so a schema and a table name must be quoted one at a time.
    QString n = name.trimmed();
    if (n.size() >= 2 && n.startsWith(QLatin1Char('[')) && n.endsWith(QLatin1Char(']')))
        n = n.mid(1, n.size() - 2);
    n = n.toLower();
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString left_code_points(const QString& s, qsizetype count)
{
    qsizetype i = 0;
    // The index moves two units over a complete surrogate pair and one over anything else,
    // including a lone surrogate. For a letter, an emoji and a letter with count 2 it goes 0, 1,
    // 3, so the emoji is kept whole. A count of zero or less gives an empty text.
    for (qsizetype seen = 0; i < s.size() && seen < count; ++seen)
        i += (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) ? 2 : 1;
    return s.left(i);
}

bool is_numeric_kind(FieldKind kind)
{
    return kind == FieldKind::Integer || kind == FieldKind::Decimal || kind == FieldKind::Float;
}

// The field's kind picks the form, not the type the value holds, so an Integer field holding a
// double shows no decimals.
QString shown_text(const QVariant& value, const FieldDef& field)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (field.kind) {
    case FieldKind::Text:
        return value.toString();
    case FieldKind::Integer:
        return QString::number(value.toLongLong());
    case FieldKind::Decimal: {
        const std::optional<Decimal> d = Decimal::from_variant(value);
        if (!d)
            return value.toString();
        // With scale 2, 3.5 shows as "3.50"; without a fixed scale the value shows its own
        // decimals.
        return field.scale >= 0 ? d->to_string(field.scale) : d->to_string();
    }
    case FieldKind::Float:
        // The shortest form has just enough digits to read back as the same double, so 0.1 shows
        // as "0.1".
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case FieldKind::Date:
        return value.toDate().toString(date_format);
    case FieldKind::DateTime:
        return value.toDateTime().toString(date_time_format);
    case FieldKind::Time:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldKind::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldKind::Bytes:
        return {};
    case FieldKind::Other:
        break;
    }
    return value.toString();
}
