#include "recordset.h"

#include "decimal.h"

#include <QCollator>
#include <QDateTime>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace {

const QString stale_row_error = QStringLiteral("記錄已被其他用戶修改或刪除");

// QVariant::isNull() and metaType() are calls into QtCore; filters and sorts
// ask them for every row, so the common cases read the variant inline.
template <typename T>
inline bool holds_type(const QVariant& v)
{
    return v.data_ptr().typeInterface() == QMetaType::fromType<T>().iface();
}

// The value of a variant of type T (for a NULL of that type: T's default).
template <typename T>
inline const T* peek(const QVariant& v)
{
    return holds_type<T>(v) ? &v.data_ptr().get<T>() : nullptr;
}

inline bool is_null(const QVariant& v)
{
    if (v.data_ptr().is_null)
        return true;
    if (holds_type<QString>(v) || holds_type<Decimal>(v) || holds_type<qlonglong>(v) || holds_type<int>(v)
        || holds_type<bool>(v))
        return false;
    return v.isNull();
}

// A text value that is not NULL, or nothing.
inline const QString* text_value(const QVariant& v)
{
    return v.data_ptr().is_null ? nullptr : peek<QString>(v);
}

// The text of a value as lists show it ("0.00" for a Decimal of scale 2).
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

// A text value without copying it when it already is one.
struct TextRef {
    QString owned;
    QStringView view;
    explicit TextRef(const QVariant& v)
    {
        if (const QString* s = peek<QString>(v)) {
            view = *s;
        } else {
            owned = display_text(v);
            view = owned;
        }
    }
};

QStringView chop_trailing_blanks(QStringView s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.first(n);
}

qsizetype code_points(QStringView s)
{
    qsizetype n = s.size();
    for (QChar c : s)
        if (c.isLowSurrogate())
            --n;
    return n;
}

bool is_floating(const QVariant& v)
{
    return v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float;
}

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

// Converts a value to the kind of a field. A null value, and an empty text
// given to a field that is not text, is NULL. Nothing when the value does not
// fit the kind.
std::optional<QVariant> convert_to_kind(const QVariant& v, const FieldDef& field)
{
    if (is_null(v))
        return QVariant();
    const QString* text = peek<QString>(v);
    const bool blank_text = text && text->trimmed().isEmpty();
    switch (field.kind) {
    case FieldKind::Text:
        if (text)
            return v;
        if (v.metaType().id() == QMetaType::QByteArray)
            return QVariant(QString::fromUtf8(v.toByteArray()));
        return QVariant(display_text(v));
    case FieldKind::Integer: {
        if (blank_text)
            return QVariant();
        if (is_integral_value(v))
            return QVariant(v.toLongLong());
        if (v.metaType().id() == QMetaType::Bool)
            return QVariant(qlonglong(v.toBool() ? 1 : 0));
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
            const Decimal whole = d->truncated(0);
            if (whole == *d)
                return QVariant(qlonglong(whole.units()));
        }
        return std::nullopt;
    }
    case FieldKind::Boolean: {
        if (blank_text)
            return QVariant();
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
        if (blank_text)
            return QVariant();
        auto d = Decimal::from_variant(v);
        if (!d || d->is_overflow())
            return std::nullopt;
        if (field.scale >= 0)
            *d = d->rounded(field.scale);
        if (d->is_overflow())
            return std::nullopt;
        return d->to_variant();
    }
    case FieldKind::Float: {
        if (blank_text)
            return QVariant();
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
        if (blank_text)
            return QVariant();
        if (v.metaType().id() == QMetaType::QDateTime)
            return v.toDateTime().isValid() ? std::optional<QVariant>(v) : std::nullopt;
        if (v.metaType().id() == QMetaType::QDate)
            return QVariant(v.toDate().startOfDay());
        if (text) {
            if (const auto dt = parse_date_time(text->trimmed()))
                return QVariant(*dt);
        }
        return std::nullopt;
    case FieldKind::Date:
        if (blank_text)
            return QVariant();
        if (v.metaType().id() == QMetaType::QDate)
            return v;
        if (v.metaType().id() == QMetaType::QDateTime)
            return QVariant(v.toDateTime().date());
        if (text) {
            if (const auto dt = parse_date_time(text->trimmed()))
                return QVariant(dt->date());
        }
        return std::nullopt;
    case FieldKind::Time:
        if (blank_text)
            return QVariant();
        if (v.metaType().id() == QMetaType::QTime)
            return v;
        if (v.metaType().id() == QMetaType::QDateTime)
            return QVariant(v.toDateTime().time());
        if (text) {
            if (const auto t = parse_time(text->trimmed()))
                return QVariant(*t);
        }
        return std::nullopt;
    case FieldKind::Bytes:
        if (v.metaType().id() == QMetaType::QByteArray)
            return v;
        if (text)
            return QVariant(text->toUtf8());
        return std::nullopt;
    case FieldKind::Other:
        return v;
    }
    return v;
}

// Same value, NULL equal to NULL: tells which fields an edit changed.
bool same_value(const QVariant& a, const QVariant& b)
{
    const bool na = is_null(a);
    const bool nb = is_null(b);
    if (na || nb)
        return na == nb;
    if (a.metaType() != b.metaType() && peek<QString>(a) == nullptr && peek<QString>(b) == nullptr)
        return QVariant::compare(a, b) == QPartialOrdering::Equivalent;
    return a == b;
}

template <typename T>
int three_way(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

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
    return 0;
}

// Orders two non-NULL values of a field's kind.
int compare_present(const QVariant& a, const QVariant& b, FieldKind kind, const QCollator& collator)
{
    switch (kind) {
    case FieldKind::Text: {
        const TextRef ta(a);
        const TextRef tb(b);
        return collator.compare(ta.view, tb.view);
    }
    case FieldKind::Integer: return three_way(a.toLongLong(), b.toLongLong());
    case FieldKind::Boolean: return three_way(int(a.toBool()), int(b.toBool()));
    case FieldKind::Decimal: return compare_decimal(decimal_of(a), decimal_of(b));
    case FieldKind::Float: return three_way(a.toDouble(), b.toDouble());
    case FieldKind::DateTime: return three_way(a.toDateTime().toMSecsSinceEpoch(), b.toDateTime().toMSecsSinceEpoch());
    case FieldKind::Date: return three_way(a.toDate().toJulianDay(), b.toDate().toJulianDay());
    case FieldKind::Time: return three_way(a.toTime().msecsSinceStartOfDay(), b.toTime().msecsSinceStartOfDay());
    case FieldKind::Bytes: return three_way(a.toByteArray(), b.toByteArray());
    case FieldKind::Other: break;
    }
    const QPartialOrdering c = QVariant::compare(a, b);
    if (c == QPartialOrdering::Less)
        return -1;
    if (c == QPartialOrdering::Greater)
        return 1;
    if (c == QPartialOrdering::Equivalent)
        return 0;
    return collator.compare(display_text(a), display_text(b));
}

// NULL first.
int compare_values(const QVariant& a, const QVariant& b, FieldKind kind, const QCollator& collator)
{
    const bool na = is_null(a);
    const bool nb = is_null(b);
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    return compare_present(a, b, kind, collator);
}

// A stored row, read from the columns without copying it.
struct StoredRow {
    const QList<QVariantList>& columns;
    int s;
    const QVariant& at(qsizetype f) const { return columns.at(f).at(s); }
    qsizetype size() const { return columns.size(); }
};

// --- Filters, bound to the fields of a record set --------------------------

struct Predicate {
    Filter::Op op = Filter::Op::All;
    int field = -1;  // -1: a field the record set does not have (matches nothing)
    FieldKind kind = FieldKind::Other;
    bool null_value = false;
    bool as_text = false;  // the value does not fit the field's kind: compare texts
    QVariant value;        // converted to the field's kind
    QString text;          // text comparisons: trailing blanks removed (starts/contains: as given)
    std::vector<Predicate> parts;
};

Predicate compile(const Filter& f, const QList<FieldDef>& fields)
{
    Predicate p;
    p.op = f.op();
    switch (f.op()) {
    case Filter::Op::All:
        return p;
    case Filter::Op::And:
    case Filter::Op::Or:
    case Filter::Op::Not:
        for (const Filter& part : f.parts())
            p.parts.push_back(compile(part, fields));
        return p;
    default:
        break;
    }
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).name.compare(f.field(), Qt::CaseInsensitive) == 0) {
            p.field = i;
            break;
        }
    }
    if (p.field < 0)
        return p;
    const FieldDef& def = fields.at(p.field);
    p.kind = def.kind;
    if (p.op == Filter::Op::StartsWith || p.op == Filter::Op::Contains) {
        p.text = f.value().toString();
        return p;
    }
    if (p.op == Filter::Op::IsNull || p.op == Filter::Op::NotNull)
        return p;
    if (is_null(f.value())) {
        p.null_value = true;
        return p;
    }
    // Sizes do not matter for a comparison value.
    FieldDef loose = def;
    loose.scale = -1;
    const auto converted = convert_to_kind(f.value(), loose);
    if (!converted || is_null(*converted)) {
        p.as_text = true;
        p.text = chop_trailing_blanks(display_text(f.value())).toString();
        return p;
    }
    p.value = *converted;
    if (p.kind == FieldKind::Text)
        p.text = chop_trailing_blanks(p.value.toString()).toString();
    return p;
}

bool holds(Filter::Op op, int c)
{
    switch (op) {
    case Filter::Op::Eq: return c == 0;
    case Filter::Op::Ne: return c != 0;
    case Filter::Op::Lt: return c < 0;
    case Filter::Op::Le: return c <= 0;
    case Filter::Op::Gt: return c > 0;
    case Filter::Op::Ge: return c >= 0;
    default: return false;
    }
}

// A comparison of a text field with a text: the filters on codes.
inline bool is_plain_text_test(const Predicate& p)
{
    if (p.field < 0 || p.kind != FieldKind::Text || p.null_value || p.as_text)
        return false;
    switch (p.op) {
    case Filter::Op::Eq:
    case Filter::Op::Ne:
    case Filter::Op::StartsWith:
    case Filter::Op::Contains:
        return true;
    default:
        return false;
    }
}

// The test of is_plain_text_test() on a text value that is not NULL.
inline bool text_test(const Predicate& p, const QString& s)
{
    switch (p.op) {
    case Filter::Op::StartsWith: return s.startsWith(p.text, Qt::CaseInsensitive);
    case Filter::Op::Contains: return s.contains(p.text, Qt::CaseInsensitive);
    default: break;
    }
    qsizetype n = s.size();
    const QChar* c = s.constData();
    while (n > 0 && c[n - 1] == QLatin1Char(' '))
        --n;
    const bool equal = n == p.text.size() && QStringView(c, n).compare(p.text, Qt::CaseInsensitive) == 0;
    return (p.op == Filter::Op::Eq) == equal;
}

// `Row` is a QVariantList (an edit buffer) or a StoredRow.
template <typename Row>
bool evaluate(const Predicate& p, const Row& row, const QCollator& collator)
{
    switch (p.op) {
    case Filter::Op::All:
        return true;
    case Filter::Op::And:
        for (const Predicate& part : p.parts)
            if (!evaluate(part, row, collator))
                return false;
        return true;
    case Filter::Op::Or:
        for (const Predicate& part : p.parts)
            if (evaluate(part, row, collator))
                return true;
        return false;
    case Filter::Op::Not:
        return p.parts.empty() || !evaluate(p.parts.front(), row, collator);
    default:
        break;
    }
    if (p.field < 0 || p.field >= row.size())
        return false;
    const QVariant& v = row.at(p.field);
    // Texts first: most filters test a code.
    if (is_plain_text_test(p)) {
        if (const QString* s = text_value(v))
            return text_test(p, *s);
    }
    switch (p.op) {
    case Filter::Op::IsNull: return is_null(v);
    case Filter::Op::NotNull: return !is_null(v);
    case Filter::Op::StartsWith:
        return !is_null(v) && TextRef(v).view.startsWith(p.text, Qt::CaseInsensitive);
    case Filter::Op::Contains:
        return !is_null(v) && TextRef(v).view.contains(p.text, Qt::CaseInsensitive);
    default:
        break;
    }
    if (p.null_value)
        return p.op == Filter::Op::Eq ? is_null(v) : (p.op == Filter::Op::Ne && !is_null(v));
    if (is_null(v)) {
        // A flag that is NULL reads as false.
        if (p.kind == FieldKind::Boolean && !p.as_text)
            return holds(p.op, three_way(0, int(p.value.toBool())));
        return p.op == Filter::Op::Ne;
    }
    if (p.as_text || p.kind == FieldKind::Text) {
        const QStringView a = chop_trailing_blanks(TextRef(v).view);
        if (p.op == Filter::Op::Eq || p.op == Filter::Op::Ne) {
            const bool equal = a.size() == p.text.size() && a.compare(p.text, Qt::CaseInsensitive) == 0;
            return (p.op == Filter::Op::Eq) == equal;
        }
        return holds(p.op, collator.compare(a, p.text));
    }
    return holds(p.op, compare_present(v, p.value, p.kind, collator));
}

// --- Sorting ---------------------------------------------------------------

struct SortField {
    int field = -1;
    bool descending = false;
};

QList<SortField> parse_sort(const QString& text, const QList<FieldDef>& fields)
{
    QList<SortField> result;
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QStringList words = item.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        SortField s;
        if (words.size() > 1) {
            const QString dir = words.last();
            if (dir.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0) {
                s.descending = true;
                words.removeLast();
            } else if (dir.compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0) {
                words.removeLast();
            }
        }
        QString name = words.join(QLatin1Char(' '));
        if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
            name = name.mid(1, name.size() - 2).trimmed();
        for (int i = 0; i < fields.size(); ++i) {
            if (fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0) {
                s.field = i;
                break;
            }
        }
        if (s.field >= 0)
            result.append(s);
    }
    return result;
}

// The sort values of one field for every storage row, computed once per sort.
struct SortColumn {
    SortField spec;
    FieldKind kind = FieldKind::Other;
    std::vector<QCollatorSortKey> keys;  // Text
    std::vector<qint64> whole;           // Integer, Boolean, dates and times
    std::vector<double> real;            // Float
    std::vector<Decimal> dec;            // Decimal
    std::vector<quint8> null;
    const QVariantList* column = nullptr;  // Bytes, Other
    const QCollator* collator = nullptr;

    int compare(int a, int b) const
    {
        if (kind == FieldKind::Text) {
            // A NULL has the key of an empty text, the lowest there is:
            // only a tie needs the NULL flags.
            const int c = keys[a].compare(keys[b]);
            return c != 0 ? c : three_way(int(!null[a]), int(!null[b]));
        }
        if (null[a] || null[b])
            return null[a] == null[b] ? 0 : (null[a] ? -1 : 1);
        switch (kind) {
        case FieldKind::Text: return keys[a].compare(keys[b]);
        case FieldKind::Integer:
        case FieldKind::Boolean:
        case FieldKind::DateTime:
        case FieldKind::Date:
        case FieldKind::Time: return three_way(whole[a], whole[b]);
        case FieldKind::Float: return three_way(real[a], real[b]);
        case FieldKind::Decimal: return compare_decimal(dec[a], dec[b]);
        default:
            return compare_present(column->at(a), column->at(b), kind, *collator);
        }
    }
};

SortColumn build_column(const SortField& spec, FieldKind kind, const QVariantList& column, const QCollator& collator)
{
    SortColumn c;
    c.spec = spec;
    c.kind = kind;
    c.column = &column;
    c.collator = &collator;
    const qsizetype n = column.size();
    c.null.resize(n);
    switch (kind) {
    case FieldKind::Text: c.keys.reserve(n); break;
    case FieldKind::Float: c.real.resize(n); break;
    case FieldKind::Decimal: c.dec.resize(n); break;
    case FieldKind::Integer:
    case FieldKind::Boolean:
    case FieldKind::DateTime:
    case FieldKind::Date:
    case FieldKind::Time: c.whole.resize(n); break;
    default: break;
    }
    const QString empty;
    for (qsizetype i = 0; i < n; ++i) {
        const QVariant& v = column.at(i);
        const bool null = is_null(v);
        c.null[i] = null;
        switch (kind) {
        case FieldKind::Text:
            if (null)
                c.keys.push_back(collator.sortKey(empty));
            else if (const QString* s = peek<QString>(v))
                c.keys.push_back(collator.sortKey(*s));
            else
                c.keys.push_back(collator.sortKey(display_text(v)));
            break;
        case FieldKind::Integer: c.whole[i] = null ? 0 : v.toLongLong(); break;
        case FieldKind::Boolean: c.whole[i] = null ? 0 : v.toBool(); break;
        case FieldKind::DateTime: c.whole[i] = null ? 0 : v.toDateTime().toMSecsSinceEpoch(); break;
        case FieldKind::Date: c.whole[i] = null ? 0 : v.toDate().toJulianDay(); break;
        case FieldKind::Time: c.whole[i] = null ? 0 : v.toTime().msecsSinceStartOfDay(); break;
        case FieldKind::Float: c.real[i] = null ? 0.0 : v.toDouble(); break;
        case FieldKind::Decimal:
            if (!null)
                c.dec[i] = decimal_of(v);
            break;
        default: break;
        }
    }
    return c;
}

// --- SQL of a bound record set -----------------------------------------------

bool is_postgres(const QSqlDatabase& db)
{
    return db.driverName().startsWith(QLatin1String("QPSQL"));
}

QString quote_identifier(QString name, bool postgres)
{
    name = name.trimmed();
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    if (postgres)
        name = name.toLower();
    name.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString quote_table(const QString& table, bool postgres)
{
    QStringList parts;
    for (const QString& part : table.split(QLatin1Char('.')))
        parts.append(quote_identifier(part, postgres));
    return parts.join(QLatin1Char('.'));
}

// A value as a statement parameter. Dates and times go as text (QPSQL would
// send a QDateTime as UTC): to the server with milliseconds, to the local
// database in its one stored format. PostgreSQL gets every value as text and
// casts it to the column's type itself.
QVariant sql_parameter(const QVariant& v, bool postgres)
{
    if (is_null(v))
        return QVariant(QMetaType::fromType<QString>());
    if (const Decimal* d = peek<Decimal>(v))
        return d->to_string();
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        return v.toDateTime().toString(postgres ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return v.toTime().toString(postgres ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    case QMetaType::Bool:
        if (postgres)
            return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        return QVariant(v.toBool() ? 1 : 0);
    case QMetaType::Double:
    case QMetaType::Float:
        if (postgres)
            return QString::number(v.toDouble(), 'g', 17);
        return v;
    default:
        break;
    }
    if (postgres && is_integral_value(v))
        return QString::number(v.toLongLong());
    return v;
}

DbError sql_error(const QSqlQuery& q, const QSqlDatabase& db)
{
    return DbError::from_sql(q.lastError(), db);
}

}  // namespace

// ---------------------------------------------------------------------------

struct RecordSet::Impl {
    explicit Impl(RecordSet* owner)
        : q(owner), collator(QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan))
    {
        collator.setCaseSensitivity(Qt::CaseInsensitive);
    }

    RecordSet* q;
    QList<FieldDef> fields;
    // The values by column, one list per field, in storage order: a pass of
    // a filter or a sort over one field reads one contiguous list, and no
    // row needs a block of its own.
    QList<QVariantList> columns;
    int count = 0;  // storage rows
    QList<int> order;          // every storage row, in sort order
    QList<int> view;           // the rows of `order` that pass the filter
    bool active = false;
    int current = -1;
    bool eof = true;
    bool bof = true;
    State state = State::Inactive;
    QVariantList buffer;
    QVariantList original;

    QString sort_text;
    QList<SortField> sort_fields;
    Filter filter;
    Predicate predicate;

    TableBinding binding;
    bool bound = false;

    int disabled = 0;
    State state_at_disable = State::Inactive;

    QCollator collator;

    bool quiet() const { return disabled > 0; }

    void emit_reset()
    {
        if (!quiet())
            emit q->reset();
    }
    void emit_current()
    {
        if (!quiet())
            emit q->current_changed(current);
    }
    void emit_state()
    {
        if (!quiet())
            emit q->state_changed(state);
    }

    StoredRow stored(int s) const { return {columns, s}; }
    bool passes(const QVariantList& row) const { return evaluate(predicate, row, collator); }
    bool passes(int s) const { return evaluate(predicate, stored(s), collator); }

    QVariantList row_values(int s) const
    {
        QVariantList row;
        row.reserve(columns.size());
        for (const QVariantList& c : columns)
            row.append(c.at(s));
        return row;
    }

    void resolve()
    {
        sort_fields = parse_sort(sort_text, fields);
        predicate = compile(filter, fields);
    }

    // Orders two storage rows by the sort fields, then by storage position,
    // so that the order is total and the sort stable.
    template <typename A, typename B>
    int compare_rows(const A& a, int sa, const B& b, int sb) const
    {
        for (const SortField& s : sort_fields) {
            int c = compare_values(a.at(s.field), b.at(s.field), fields.at(s.field).kind, collator);
            if (c != 0)
                return s.descending ? -c : c;
        }
        return three_way(sa, sb);
    }

    void rebuild_order()
    {
        const int n = count;
        order.resize(n);
        std::iota(order.begin(), order.end(), 0);
        if (sort_fields.isEmpty() || n < 2)
            return;
        std::vector<SortColumn> keys;
        keys.reserve(sort_fields.size());
        for (const SortField& s : sort_fields)
            keys.push_back(build_column(s, fields.at(s.field).kind, columns.at(s.field), collator));
        if (keys.size() == 1) {
            const SortColumn& c = keys.front();
            if (c.spec.descending)
                std::stable_sort(order.begin(), order.end(), [&c](int a, int b) { return c.compare(a, b) > 0; });
            else
                std::stable_sort(order.begin(), order.end(), [&c](int a, int b) { return c.compare(a, b) < 0; });
            return;
        }
        std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
            for (const SortColumn& c : keys) {
                const int r = c.compare(a, b);
                if (r != 0)
                    return c.spec.descending ? r > 0 : r < 0;
            }
            return false;
        });
    }

    void rebuild_view()
    {
        if (predicate.op == Filter::Op::All) {
            view = order;
            return;
        }
        const qsizetype n = order.size();
        view.resize(n);
        int* out = view.data();
        const int* in = order.constData();
        if (is_plain_text_test(predicate)) {
            // One comparison on a text field, the usual filter on a code:
            // straight down its column, without the walk through the tree.
            const QVariant* column = columns.at(predicate.field).constData();
            for (qsizetype i = 0; i < n; ++i) {
                const int r = in[i];
                const QString* text = text_value(column[r]);
                if (text ? text_test(predicate, *text) : passes(r))
                    *out++ = r;
            }
        } else {
            for (qsizetype i = 0; i < n; ++i)
                if (passes(in[i]))
                    *out++ = in[i];
        }
        view.resize(out - view.data());
        // A narrow filter over many rows should not keep the room of all.
        if (view.size() < view.capacity() / 2)
            view.squeeze();
    }

    // After a change of sort or filter: the current row stays when it is
    // still in view, else the first row becomes current.
    void rebuild(bool resort)
    {
        const int keep = current >= 0 && current < view.size() ? view.at(current) : -1;
        if (resort)
            rebuild_order();
        rebuild_view();
        const int at = keep >= 0 ? int(view.indexOf(keep)) : -1;
        current = at >= 0 ? at : (view.isEmpty() ? -1 : 0);
        if (at < 0) {
            bof = true;
            eof = view.isEmpty();
        }
        emit_reset();
        emit_current();
    }

    // Where storage row `s` (with values `row`) belongs in a sorted list of
    // storage rows.
    int insertion_point(const QList<int>& list, const QVariantList& row, int s) const
    {
        auto it = std::lower_bound(list.begin(), list.end(), s, [&](int other, int) {
            return compare_rows(stored(other), other, row, s) < 0;
        });
        return int(it - list.begin());
    }

    // Ends an edit before a move, a sort or a filter.
    bool settle()
    {
        if (state == State::Edit || state == State::Insert)
            return q->post();
        return true;
    }

    void drop_edit()
    {
        buffer.clear();
        original.clear();
    }

    QVariantList current_row() const
    {
        if (current < 0 || current >= view.size())
            return {};
        return row_values(view.at(current));
    }

    // Takes rows into the columns; each row is released once its values
    // moved, so the rows and the columns are not both held whole.
    static QList<QVariantList> transpose(qsizetype width, QList<QVariantList> rows)
    {
        QList<QVariantList> result(width);
        for (QVariantList& c : result)
            c.reserve(rows.size());
        for (QVariantList& row : rows) {
            const qsizetype have = std::min(width, row.size());
            for (qsizetype f = 0; f < have; ++f)
                result[f].append(std::move(row[f]));
            for (qsizetype f = have; f < width; ++f)
                result[f].append(QVariant());
            row = QVariantList();
        }
        return result;
    }

    void install(QList<FieldDef> new_fields, QList<QVariantList> new_columns, int rows)
    {
        const State before = state;
        drop_edit();
        fields = std::move(new_fields);
        columns = std::move(new_columns);
        count = rows;
        active = true;
        state = State::Browse;
        resolve();
        current = -1;
        rebuild_order();
        rebuild_view();
        current = view.isEmpty() ? -1 : 0;
        bof = true;
        eof = view.isEmpty();
        emit_reset();
        emit_current();
        if (before != state)
            emit_state();
    }

    // Texts longer than their field: an error for a bound record set (the
    // server would refuse them), cut for a local one.
    bool check_sizes(const QList<int>& indexes, DbError* error)
    {
        for (int i : indexes) {
            const FieldDef& f = fields.at(i);
            if (f.kind != FieldKind::Text || f.size <= 0)
                continue;
            const QString* s = peek<QString>(buffer.at(i));
            if (!s || code_points(*s) <= f.size)
                continue;
            if (bound) {
                *error = DbError::other(QStringLiteral("%1的內容超過%2個字符").arg(f.name).arg(f.size));
                return false;
            }
            buffer[i] = left_code_points(*s, f.size);
        }
        return true;
    }

    bool connect(QSqlDatabase* db, DbError* error)
    {
        if (!binding.connection) {
            *error = DbError::other(QStringLiteral("記錄集沒有連接"));
            return false;
        }
        DbError e;
        *db = binding.connection(&e);
        if (e.is_error()) {
            *error = e;
            return false;
        }
        if (!db->isOpen()) {
            *error = DbError::link(db->lastError().text());
            return false;
        }
        return true;
    }

    bool key_indexes(QList<int>* keys, DbError* error) const
    {
        if (binding.key_fields.isEmpty()) {
            *error = DbError::other(QStringLiteral("表%1沒有設定主鍵").arg(binding.table));
            return false;
        }
        for (const QString& k : binding.key_fields) {
            const int i = q->field_index(k);
            if (i < 0) {
                *error = DbError::other(QStringLiteral("主鍵字段%1不在記錄集中").arg(k));
                return false;
            }
            keys->append(i);
        }
        return true;
    }

    // Takes the stored values of the posted row back from the database
    // (serial keys, defaults).
    void take_back(const QSqlRecord& record, const QSqlQuery& query)
    {
        for (int c = 0; c < record.count(); ++c) {
            const int i = q->field_index(record.fieldName(c));
            if (i < 0)
                continue;
            const QVariant raw = normalise_sql_value(query.value(c), fields.at(i));
            FieldDef loose = fields.at(i);
            loose.scale = -1;
            const auto v = convert_to_kind(raw, loose);
            buffer[i] = v ? *v : raw;
        }
    }

    bool sql_insert(DbError* error)
    {
        QSqlDatabase db;
        if (!connect(&db, error))
            return false;
        const bool pg = is_postgres(db);
        QStringList names;
        QStringList marks;
        QVariantList values;
        for (int i = 0; i < fields.size(); ++i) {
            if (is_null(buffer.at(i)))
                continue;  // server defaults and serial keys apply
            names.append(quote_identifier(fields.at(i).name, pg));
            marks.append(QStringLiteral("?"));
            values.append(sql_parameter(buffer.at(i), pg));
        }
        QString sql = QStringLiteral("INSERT INTO ") + quote_table(binding.table, pg);
        if (names.isEmpty())
            sql += QStringLiteral(" DEFAULT VALUES");
        else
            sql += QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        if (pg)
            sql += QStringLiteral(" RETURNING *");
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!query.prepare(sql)) {
            *error = sql_error(query, db);
            return false;
        }
        for (const QVariant& v : values)
            query.addBindValue(v);
        if (!query.exec()) {
            *error = sql_error(query, db);
            return false;
        }
        if (pg) {
            if (query.next())
                take_back(query.record(), query);
            return true;
        }
        const QVariant rowid = query.lastInsertId();
        if (!rowid.isValid())
            return true;
        QSqlQuery reread(db);
        reread.setForwardOnly(true);
        if (reread.prepare(QStringLiteral("SELECT * FROM ") + quote_table(binding.table, pg)
                           + QStringLiteral(" WHERE rowid = ?"))) {
            reread.addBindValue(rowid);
            if (reread.exec() && reread.next())
                take_back(reread.record(), reread);
        }
        return true;
    }

    // WHERE of an UPDATE or DELETE: the key (its values before the edit) and,
    // for an UPDATE, the values the changed fields had, so that a row someone
    // else changed in the meantime is not overwritten.
    QString where_clause(const QList<int>& keys, const QList<int>& changed, const QVariantList& before, bool pg,
                         QVariantList* values) const
    {
        QStringList terms;
        for (int k : keys) {
            terms.append(quote_identifier(fields.at(k).name, pg) + QStringLiteral(" = ?"));
            values->append(sql_parameter(before.at(k), pg));
        }
        for (int i : changed) {
            if (keys.contains(i))
                continue;
            const QString column = quote_identifier(fields.at(i).name, pg);
            const FieldKind kind = fields.at(i).kind;
            if (pg && kind == FieldKind::DateTime) {
                // The server keeps microseconds; the client read the value
                // rounded to the nearest millisecond: round the same way.
                terms.append(QStringLiteral("date_trunc('milliseconds', %1 + interval '0.5 ms') "
                                            "IS NOT DISTINCT FROM ?::timestamp")
                                 .arg(column));
            } else if (pg && kind == FieldKind::Time) {
                terms.append(QStringLiteral("date_trunc('milliseconds', %1::interval + interval '0.5 ms')::time "
                                            "IS NOT DISTINCT FROM ?::time")
                                 .arg(column));
            } else {
                terms.append(column + (pg ? QStringLiteral(" IS NOT DISTINCT FROM ?") : QStringLiteral(" IS ?")));
            }
            values->append(sql_parameter(before.at(i), pg));
        }
        return terms.join(QStringLiteral(" AND "));
    }

    bool run_changing(QSqlDatabase& db, const QString& sql, const QVariantList& values, DbError* error)
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.prepare(sql)) {
            *error = sql_error(query, db);
            return false;
        }
        for (const QVariant& v : values)
            query.addBindValue(v);
        if (!query.exec()) {
            *error = sql_error(query, db);
            return false;
        }
        if (query.numRowsAffected() == 0) {
            *error = DbError::other(stale_row_error);
            return false;
        }
        return true;
    }

    bool sql_update(const QList<int>& changed, DbError* error)
    {
        QList<int> keys;
        if (!key_indexes(&keys, error))
            return false;
        QSqlDatabase db;
        if (!connect(&db, error))
            return false;
        const bool pg = is_postgres(db);
        QStringList sets;
        QVariantList values;
        for (int i : changed) {
            sets.append(quote_identifier(fields.at(i).name, pg) + QStringLiteral(" = ?"));
            values.append(sql_parameter(buffer.at(i), pg));
        }
        const QString sql = QStringLiteral("UPDATE ") + quote_table(binding.table, pg) + QStringLiteral(" SET ")
            + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ")
            + where_clause(keys, changed, original, pg, &values);
        return run_changing(db, sql, values, error);
    }

    bool sql_delete(const QVariantList& row, DbError* error)
    {
        QList<int> keys;
        if (!key_indexes(&keys, error))
            return false;
        QSqlDatabase db;
        if (!connect(&db, error))
            return false;
        const bool pg = is_postgres(db);
        QVariantList values;
        const QString sql = QStringLiteral("DELETE FROM ") + quote_table(binding.table, pg) + QStringLiteral(" WHERE ")
            + where_clause(keys, {}, row, pg, &values);
        return run_changing(db, sql, values, error);
    }

    bool post_insert(DbError* error)
    {
        QList<int> all(fields.size());
        std::iota(all.begin(), all.end(), 0);
        if (!check_sizes(all, error))
            return false;
        if (bound && !sql_insert(error))
            return false;
        const int s = count;
        for (qsizetype f = 0; f < columns.size(); ++f)
            columns[f].append(buffer.at(f));
        ++count;
        order.insert(insertion_point(order, buffer, s), s);
        const bool shown = passes(buffer);
        int at = -1;
        if (shown) {
            at = insertion_point(view, buffer, s);
            view.insert(at, s);
        }
        drop_edit();
        state = State::Browse;
        if (shown) {
            current = at;
            bof = eof = false;
            if (!quiet())
                emit q->row_inserted(at);
            emit_current();
        }
        emit_state();
        return true;
    }

    bool post_edit(DbError* error)
    {
        QList<int> changed;
        for (int i = 0; i < fields.size(); ++i)
            if (!same_value(buffer.at(i), original.at(i)))
                changed.append(i);
        if (!check_sizes(changed, error))
            return false;
        if (bound && !changed.isEmpty() && !sql_update(changed, error))
            return false;
        const int s = view.at(current);
        const int was = current;
        for (int f : changed)
            columns[f][s] = buffer.at(f);
        const QVariantList values = std::exchange(buffer, {});
        drop_edit();
        state = State::Browse;
        if (changed.isEmpty()) {
            emit_state();
            return true;
        }
        order.removeAt(order.indexOf(s));
        order.insert(insertion_point(order, values, s), s);
        view.removeAt(was);
        const bool shown = passes(values);
        const int at = shown ? insertion_point(view, values, s) : -1;
        if (shown && at == was) {
            view.insert(at, s);
            if (!quiet())
                emit q->row_changed(at);
        } else {
            // The row moved or left the view: each signal sees the rows as
            // they are at that step.
            current = -1;
            if (!quiet())
                emit q->row_removed(was);
            if (shown) {
                view.insert(at, s);
                current = at;
                if (!quiet())
                    emit q->row_inserted(at);
            } else {
                current = view.isEmpty() ? -1 : std::min(was, int(view.size()) - 1);
                eof = was >= view.size();
                bof = view.isEmpty();
            }
            emit_current();
        }
        emit_state();
        return true;
    }
};

// ---------------------------------------------------------------------------

RecordSet::RecordSet(QObject* parent) : QObject(parent), d(std::make_unique<Impl>(this)) {}

RecordSet::~RecordSet() = default;

void RecordSet::load(RowSet rows)
{
    QList<FieldDef> fields = rows.fields();
    const int n = rows.row_count();
    QList<QVariantList> columns = Impl::transpose(fields.size(), rows.take_rows());
    d->install(std::move(fields), std::move(columns), n);
}

bool RecordSet::load_columns(QList<FieldDef> fields, QList<QVariantList> columns)
{
    if (columns.size() != fields.size())
        return false;
    const qsizetype n = columns.isEmpty() ? 0 : columns.first().size();
    for (const QVariantList& c : columns) {
        if (c.size() != n)
            return false;
    }
    if (n > std::numeric_limits<int>::max())
        return false;
    d->install(std::move(fields), std::move(columns), int(n));
    return true;
}

bool RecordSet::open_query(const QSqlDatabase& db, const QString& sql, const QVariantList& values, DbError* error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const bool pg = is_postgres(db);
    // PostgreSQL's numeric arrives as text and becomes Decimal; SQLite keeps
    // money in integers and its REAL columns arrive as doubles.
    query.setNumericalPrecisionPolicy(pg ? QSql::HighPrecision : QSql::LowPrecisionDouble);
    bool ok;
    if (values.isEmpty()) {
        ok = query.exec(sql);
    } else {
        ok = query.prepare(sql);
        if (ok) {
            for (const QVariant& v : values)
                query.addBindValue(sql_parameter(v, pg));
            ok = query.exec();
        }
    }
    if (!ok) {
        if (error)
            *error = sql_error(query, db);
        return false;
    }
    if (!query.isSelect()) {
        if (error)
            *error = DbError::other(QStringLiteral("查詢沒有返回記錄"));
        return false;
    }
    // Straight into the columns, as RowSet::from_query converts the values.
    QList<FieldDef> fields = RowSet::fields_of(query.record());
    QList<QVariantList> columns(fields.size());
    int n = 0;
    while (query.next()) {
        for (qsizetype f = 0; f < fields.size(); ++f)
            columns[f].append(normalise_sql_value(query.value(int(f)), fields.at(f)));
        ++n;
    }
    if (query.lastError().isValid()) {
        if (error)
            *error = sql_error(query, db);
        return false;
    }
    d->install(std::move(fields), std::move(columns), n);
    if (error)
        *error = DbError();
    return true;
}

void RecordSet::define(QList<FieldDef> fields)
{
    QList<QVariantList> columns(fields.size());
    d->install(std::move(fields), std::move(columns), 0);
}

void RecordSet::close()
{
    const State before = d->state;
    d->drop_edit();
    for (QVariantList& c : d->columns)
        c = QVariantList();
    d->count = 0;
    d->order.clear();
    d->view.clear();
    d->active = false;
    d->state = State::Inactive;
    d->current = -1;
    d->bof = d->eof = true;
    d->emit_reset();
    d->emit_current();
    if (before != d->state)
        d->emit_state();
}

bool RecordSet::is_active() const { return d->active; }

const QList<FieldDef>& RecordSet::fields() const { return d->fields; }

int RecordSet::field_count() const { return int(d->fields.size()); }

int RecordSet::field_index(const QString& name) const
{
    const QStringView n = QStringView(name).trimmed();
    for (int i = 0; i < d->fields.size(); ++i)
        if (QStringView(d->fields.at(i).name).compare(n, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int RecordSet::record_count() const { return int(d->view.size()); }

bool RecordSet::is_empty() const { return d->view.isEmpty(); }

int RecordSet::current() const { return d->current; }

bool RecordSet::set_current(int row)
{
    if (!d->active || row < 0 || row >= d->view.size())
        return false;
    const int keep = d->view.at(row);
    if (!d->settle())
        return false;
    // A posted edit may have moved rows: follow the row that was asked for.
    const int at = int(d->view.indexOf(keep));
    if (at < 0)
        return false;
    d->bof = d->eof = false;
    if (at != d->current) {
        d->current = at;
        d->emit_current();
    }
    return true;
}

int RecordSet::record_number() const { return d->current >= 0 ? d->current + 1 : 0; }

bool RecordSet::first()
{
    if (!d->active || !d->settle())
        return false;
    if (d->view.isEmpty()) {
        d->bof = d->eof = true;
        return false;
    }
    d->bof = true;
    d->eof = false;
    if (d->current != 0) {
        d->current = 0;
        d->emit_current();
    }
    return true;
}

bool RecordSet::last()
{
    if (!d->active || !d->settle())
        return false;
    if (d->view.isEmpty()) {
        d->bof = d->eof = true;
        return false;
    }
    d->bof = false;
    d->eof = true;
    const int end = int(d->view.size()) - 1;
    if (d->current != end) {
        d->current = end;
        d->emit_current();
    }
    return true;
}

bool RecordSet::next()
{
    if (!d->active || !d->settle())
        return false;
    if (d->current < 0 || d->current >= d->view.size() - 1) {
        d->eof = true;
        return false;
    }
    ++d->current;
    d->bof = d->eof = false;
    d->emit_current();
    return true;
}

bool RecordSet::prior()
{
    if (!d->active || !d->settle())
        return false;
    if (d->current <= 0) {
        d->bof = true;
        return false;
    }
    --d->current;
    d->bof = d->eof = false;
    d->emit_current();
    return true;
}

bool RecordSet::eof() const { return d->eof || d->view.isEmpty(); }

bool RecordSet::bof() const { return d->bof || d->view.isEmpty(); }

QVariant RecordSet::value(int row, int field) const
{
    if (row < 0 || row >= d->view.size() || field < 0 || field >= d->fields.size())
        return {};
    if (row == d->current && d->state == State::Edit)
        return d->buffer.at(field);
    return d->columns.at(field).at(d->view.at(row));
}

QVariant RecordSet::value(int row, const QString& field) const { return value(row, field_index(field)); }

QVariant RecordSet::field(const QString& name) const { return field(field_index(name)); }

QVariant RecordSet::field(int index) const
{
    if (index < 0 || index >= d->fields.size())
        return {};
    if (d->state == State::Edit || d->state == State::Insert)
        return d->buffer.at(index);
    return value(d->current, index);
}

QVariant RecordSet::old_value(const QString& name) const
{
    const int i = field_index(name);
    if (i < 0)
        return {};
    if (d->state == State::Edit)
        return d->original.at(i);
    if (d->state == State::Insert)
        return {};
    return value(d->current, i);
}

bool RecordSet::set_field(const QString& name, const QVariant& value) { return set_field(field_index(name), value); }

bool RecordSet::set_field(int index, const QVariant& value)
{
    if ((d->state != State::Edit && d->state != State::Insert) || index < 0 || index >= d->fields.size())
        return false;
    const auto converted = convert_to_kind(value, d->fields.at(index));
    if (!converted)
        return false;
    d->buffer[index] = *converted;
    if (!d->quiet())
        emit field_edited(index);
    return true;
}

int RecordSet::storage_row(int row) const
{
    if (row < 0 || row >= d->view.size())
        return -1;
    return d->view.at(row);
}

SharedRows RecordSet::shared_rows() const
{
    SharedRows rows;
    rows.fields_ = d->fields;
    rows.columns_ = d->columns;
    rows.view_ = d->view;
    return rows;
}

RowSet RecordSet::snapshot() const
{
    RowSet set;
    set.set_fields(d->fields);
    for (int s : d->view)
        set.append_row(d->row_values(s));
    return set;
}

bool RecordSet::set_sort(const QString& sort_text)
{
    if (!d->settle())
        return false;
    d->sort_text = sort_text.trimmed();
    d->sort_fields = parse_sort(d->sort_text, d->fields);
    if (d->active)
        d->rebuild(true);
    return true;
}

QString RecordSet::sort() const { return d->sort_text; }

bool RecordSet::set_filter(const Filter& filter)
{
    if (!d->settle())
        return false;
    d->filter = filter;
    d->predicate = compile(filter, d->fields);
    if (d->active)
        d->rebuild(false);
    return true;
}

namespace {

bool names_known(const Filter& f, const RecordSet& set)
{
    switch (f.op()) {
    case Filter::Op::All: return true;
    case Filter::Op::And:
    case Filter::Op::Or:
    case Filter::Op::Not:
        return std::all_of(f.parts().begin(), f.parts().end(), [&](const Filter& p) { return names_known(p, set); });
    default: return set.field_index(f.field()) >= 0;
    }
}

}  // namespace

bool RecordSet::set_filter_text(const QString& text)
{
    const auto parsed = Filter::parse(text);
    if (!parsed)
        return false;
    // A field the rows do not have is a mistake in the caller's text.
    if (!d->fields.isEmpty() && !names_known(*parsed, *this))
        return false;
    return set_filter(*parsed);
}

bool RecordSet::clear_filter() { return set_filter(Filter()); }

bool RecordSet::is_filtered() const { return !d->filter.matches_all(); }

const Filter& RecordSet::filter() const { return d->filter; }

bool RecordSet::locate(const QString& field, const QVariant& value, LocateOptions options)
{
    const int f = field_index(field);
    if (!d->active || f < 0 || !d->settle())
        return false;
    const FieldDef& def = d->fields.at(f);
    const Qt::CaseSensitivity cs = options.case_insensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool textual = def.kind == FieldKind::Text || options.partial;
    FieldDef loose = def;
    loose.scale = -1;
    const auto converted = textual ? std::nullopt : convert_to_kind(value, loose);
    const bool by_text = textual || !converted;
    const QString wanted = display_text(value);
    for (int r = 0; r < d->view.size(); ++r) {
        const QVariant& v = d->columns.at(f).at(d->view.at(r));
        bool hit;
        if (is_null(value) || (converted && is_null(*converted) && !by_text))
            hit = is_null(v);
        else if (is_null(v))
            hit = false;
        else if (by_text) {
            const TextRef t(v);
            hit = options.partial ? t.view.startsWith(wanted, cs) : t.view.compare(wanted, cs) == 0;
        } else {
            hit = compare_present(v, *converted, def.kind, d->collator) == 0;
        }
        if (hit) {
            d->bof = d->eof = false;
            if (r != d->current) {
                d->current = r;
                d->emit_current();
            }
            return true;
        }
    }
    return false;
}

RecordSet::State RecordSet::state() const { return d->state; }

bool RecordSet::append()
{
    if (!d->active || !d->settle())
        return false;
    d->buffer = QVariantList(d->fields.size());
    d->original = d->buffer;
    d->state = State::Insert;
    d->emit_state();
    return true;
}

bool RecordSet::edit()
{
    if (!d->active || d->state == State::Insert)
        return false;
    if (d->state == State::Edit)
        return true;
    if (d->current < 0 || d->current >= d->view.size())
        return false;
    d->buffer = d->current_row();
    d->original = d->buffer;
    d->state = State::Edit;
    d->emit_state();
    return true;
}

bool RecordSet::post(DbError* error)
{
    DbError local;
    DbError& err = error ? *error : local;
    err = DbError();
    switch (d->state) {
    case State::Insert: return d->post_insert(&err);
    case State::Edit: return d->post_edit(&err);
    default: return d->active;
    }
}

void RecordSet::cancel()
{
    if (d->state != State::Edit && d->state != State::Insert)
        return;
    const bool was_edit = d->state == State::Edit;
    d->drop_edit();
    d->state = State::Browse;
    // A grid showed the edit buffer in the current row.
    if (was_edit && d->current >= 0 && !d->quiet())
        emit row_changed(d->current);
    d->emit_state();
}

bool RecordSet::remove(DbError* error)
{
    DbError local;
    DbError& err = error ? *error : local;
    err = DbError();
    if (!d->active)
        return false;
    if (d->state == State::Insert) {
        // Deleting a row that was never posted only drops it.
        cancel();
        return true;
    }
    if (d->current < 0 || d->current >= d->view.size())
        return false;
    const int was = d->current;
    const int s = d->view.at(was);
    if (d->bound && !d->sql_delete(d->row_values(s), &err))
        return false;
    const State before = d->state;
    d->drop_edit();
    d->state = State::Browse;
    for (QVariantList& c : d->columns)
        c.removeAt(s);
    --d->count;
    d->order.removeAt(d->order.indexOf(s));
    d->view.removeAt(was);
    for (int& i : d->order)
        if (i > s)
            --i;
    for (int& i : d->view)
        if (i > s)
            --i;
    d->current = -1;
    if (!d->quiet())
        emit row_removed(was);
    d->current = d->view.isEmpty() ? -1 : std::min(was, int(d->view.size()) - 1);
    d->eof = was >= d->view.size();
    d->bof = d->view.isEmpty();
    d->emit_current();
    if (before != d->state)
        d->emit_state();
    return true;
}

bool RecordSet::clear_rows()
{
    if (d->bound || !d->active)
        return false;
    const State before = d->state;
    d->drop_edit();
    d->state = State::Browse;
    for (QVariantList& c : d->columns)
        c = QVariantList();
    d->count = 0;
    d->order.clear();
    d->view.clear();
    d->current = -1;
    d->bof = d->eof = true;
    d->emit_reset();
    d->emit_current();
    if (before != d->state)
        d->emit_state();
    return true;
}

void RecordSet::bind_table(TableBinding binding)
{
    d->binding = std::move(binding);
    d->bound = true;
}

void RecordSet::unbind()
{
    d->binding = TableBinding();
    d->bound = false;
}

bool RecordSet::is_bound() const { return d->bound; }

const TableBinding& RecordSet::binding() const { return d->binding; }

void RecordSet::disable_controls()
{
    if (d->disabled++ == 0)
        d->state_at_disable = d->state;
}

void RecordSet::enable_controls()
{
    if (d->disabled == 0)
        return;
    if (--d->disabled > 0)
        return;
    emit reset();
    emit current_changed(d->current);
    if (d->state != d->state_at_disable)
        emit state_changed(d->state);
}

bool RecordSet::controls_disabled() const { return d->disabled > 0; }
