// The sort of a record set: its text, the order of the stored rows, and the
// place of a posted row in that order.

#include "recordset_p.h"

#include <QDateTime>

#include <algorithm>
#include <numeric>

using namespace recordset_detail;

namespace {

// NULL first.
int compare_values(const QVariant& a, const QVariant& b, FieldKind kind, const QCollator& collator)
{
    // Two NULLs are equal, so that the next sort field or the storage position decides between
    // them.
    const bool na = is_null(a);
    const bool nb = is_null(b);
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    return compare_present(a, b, kind, collator);
}

// The sort values of one field for every storage row, computed once per sort.
struct SortColumn {
    // The vectors are indexed by storage row. Besides the NULL flags only the one for the field's
    // kind is filled.
    SortField spec;
    FieldKind kind = FieldKind::Other;
    // A collation key is costly to make but cheap to compare, and a sort compares each row many
    // times.
    std::vector<QCollatorSortKey> keys;  // Text
    std::vector<qint64> whole;           // Integer, Boolean, dates and times
    std::vector<double> real;            // Float
    std::vector<Decimal> dec;            // Decimal
    std::vector<quint8> null;
    // Borrowed from the record set, like the collator: neither may change or go away while the
    // sort runs.
    const QVariantList* column = nullptr;  // Bytes, Other
    const QCollator* collator = nullptr;

    // The result is always for ascending order; the caller applies `descending`. NULLs thus come
    // first in an ascending sort and last in a descending one.
    int compare(int a, int b) const
    {
        if (kind == FieldKind::Text) {
            // A NULL has the key of an empty text, the lowest there is:
            // only a tie needs the NULL flags.
            const int c = keys[a].compare(keys[b]);
            // For a NULL in `a` and an empty text in `b` the keys tie, and three_way(0, 1) = -1
            // puts the NULL first.
            return c != 0 ? c : three_way(int(!null[a]), int(!null[b]));
        }
        // The flags must be asked before the values, because a NULL row holds only a filler such
        // as 0, which would tie with a real 0.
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

// Reads the column once and turns each value into a form that compares without looking into a
// QVariant, except for the kinds without a vector, which are compared from the column itself.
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
    // Reserved, not resized: a QCollatorSortKey has no default constructor, so the keys are
    // appended in storage order.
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
            // A NULL needs a key too, or the keys after it would no longer line up with their
            // storage rows.
            if (null)
                c.keys.push_back(collator.sortKey(empty));
            else if (const QString* s = peek<QString>(v))
                c.keys.push_back(collator.sortKey(*s));
            else
                c.keys.push_back(collator.sortKey(display_text(v)));
            break;
        case FieldKind::Integer: c.whole[i] = null ? 0 : v.toLongLong(); break;
        case FieldKind::Boolean: c.whole[i] = null ? 0 : v.toBool(); break;
        // Milliseconds since the epoch order by the instant, whatever time zone or offset each
        // value carries.
        case FieldKind::DateTime: c.whole[i] = null ? 0 : v.toDateTime().toMSecsSinceEpoch(); break;
        case FieldKind::Date: c.whole[i] = null ? 0 : v.toDate().toJulianDay(); break;
        case FieldKind::Time: c.whole[i] = null ? 0 : v.toTime().msecsSinceStartOfDay(); break;
        case FieldKind::Float: c.real[i] = null ? 0.0 : v.toDouble(); break;
        // A NULL keeps the default Decimal from the resize.
        case FieldKind::Decimal:
            if (!null)
                c.dec[i] = decimal_of(v);
            break;
        default: break;
        }
    }
    return c;
}

}  // namespace

// Items that name no known field are dropped without an error, so the result may be shorter than
// the text or empty. "[Code] desc, Name" gives Code descending, then Name ascending.
QList<SortField> recordset_detail::parse_sort(const QString& text, const QList<FieldDef>& fields)
{
    QList<SortField> result;
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QStringList words = item.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        SortField s;
        // A single word is always a name, so a field called "desc" can still be sorted by.
        if (words.size() > 1) {
            const QString dir = words.last();
            if (dir.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0) {
                s.descending = true;
                words.removeLast();
            } else if (dir.compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0) {
                words.removeLast();
            }
        }
        // The words are joined again because a name may hold blanks: "unit price DESC" leaves
        // "unit price".
        QString name = words.join(QLatin1Char(' '));
        if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
            name = name.mid(1, name.size() - 2).trimmed();
        s.field = find_field(fields, name);
        if (s.field >= 0)
            result.append(s);
    }
    return result;
}

// A template because the sides differ: insertion_point() compares a StoredRow with a QVariantList
// that need not be in the columns yet.
template <typename A, typename B>
int RecordSet::Impl::compare_rows(const A& a, int sa, const B& b, int sb) const
{
    for (const SortField& s : sort_fields) {
        int c = compare_values(a.at(s.field), b.at(s.field), fields.at(s.field).kind, collator);
        if (c != 0)
            return s.descending ? -c : c;
    }
    // Ties go by ascending storage position even when a field is descending, which is the order
    // the stable sort leaves.
    return three_way(sa, sb);
}

void RecordSet::Impl::rebuild_order()
{
    const int n = count;
    order.resize(n);
    // Starting from storage order is what lets the stable sort keep equal rows in storage order;
    // with no sort fields it is already the result.
    std::iota(order.begin(), order.end(), 0);
    if (sort_fields.isEmpty() || n < 2)
        return;
    std::vector<SortColumn> keys;
    keys.reserve(sort_fields.size());
    for (const SortField& s : sort_fields)
        keys.push_back(build_column(s, fields.at(s.field).kind, columns.at(s.field), collator));
    // One field is the simple case and is sorted without the loop over the keys.
    if (keys.size() == 1) {
        const SortColumn& c = keys.front();
        // Descending turns the test round instead of reversing the sorted list, which would also
        // reverse the equal rows.
        if (c.spec.descending)
            std::stable_sort(order.begin(), order.end(), [&c](int a, int b) { return c.compare(a, b) > 0; });
        else
            std::stable_sort(order.begin(), order.end(), [&c](int a, int b) { return c.compare(a, b) < 0; });
        return;
    }
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
        // A later field is asked only when all before it tie; a tie on all is "not less", as a
        // strict ordering needs.
        for (const SortColumn& c : keys) {
            const int r = c.compare(a, b);
            if (r != 0)
                return c.spec.descending ? r > 0 : r < 0;
        }
        return false;
    });
}

int RecordSet::Impl::insertion_point(const QList<int>& list, const QVariantList& row, int s) const
{
    // The list must already be sorted by the same fields, or the binary search lands anywhere. The
    // lambda's unnamed argument is `s` again, already captured.
    auto it = std::lower_bound(list.begin(), list.end(), s, [&](int other, int) {
        return compare_rows(stored(other), other, row, s) < 0;
    });
    // A position from 0 up to the list's size, the latter when the row belongs at the end.
    return int(it - list.begin());
}

bool RecordSet::set_sort(const QString& sort_text)
{
    // The edit ends under the old sort, before the sort fields change; if it can't end, the old
    // sort stays.
    if (!d->settle())
        return false;
    // The trimmed text is kept whole, including items parse_sort() drops, and sort() gives it back
    // that way.
    d->sort_text = sort_text.trimmed();
    d->sort_fields = parse_sort(d->sort_text, d->fields);
    // true has the order built again, not just the view.
    if (d->active)
        d->rebuild(true);
    return true;
}

QString RecordSet::sort() const { return d->sort_text; }
