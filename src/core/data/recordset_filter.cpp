// Filters bound to the fields of a record set, the view they leave, and
// locate.

#include "recordset_p.h"

#include <algorithm>

using namespace recordset_detail;

namespace {

// Only the plain space is cut, from the end alone: "A1  " shrinks n from 4 to 2 and yields "A1",
// while blanks in front or between stay. The result is a view into the same characters, not a
// copy.
QStringView chop_trailing_blanks(QStringView s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.first(n);
}

// `c` is the sign of a three-way comparison, field value against filter value: -1 with Le holds, 1
// with Le does not. An operator that is not a comparison holds for nothing.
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
    // Lt, Le, Gt and Ge on text are left out because they need the collator's order. A null value
    // and a value compared as display text have branches of their own in evaluate().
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
    // The blanks are dropped here because compile() dropped them from p.text for Eq and Ne; both
    // sides must be cut alike. StartsWith and Contains returned above with the blanks kept.
    qsizetype n = s.size();
    const QChar* c = s.constData();
    while (n > 0 && c[n - 1] == QLatin1Char(' '))
        --n;
    // Comparing the lengths first settles most mismatches without reading the characters. For Ne
    // the final test turns the answer round: equal texts give false == true, so the row fails.
    const bool equal = n == p.text.size() && QStringView(c, n).compare(p.text, Qt::CaseInsensitive) == 0;
    return (p.op == Filter::Op::Eq) == equal;
}

// `Row` is a QVariantList (an edit buffer) or a StoredRow.
template <typename Row>
bool evaluate(const Predicate& p, const Row& row, const QCollator& collator)
{
    // Groups come first: their nodes keep field -1 and would otherwise fail the range check below.
    switch (p.op) {
    case Filter::Op::All:
        return true;
    case Filter::Op::And:
        for (const Predicate& part : p.parts)
            if (!evaluate(part, row, collator))
                return false;
        // An And without parts passes every row, an Or without parts passes none.
        return true;
    case Filter::Op::Or:
        for (const Predicate& part : p.parts)
            if (evaluate(part, row, collator))
                return true;
        return false;
    case Filter::Op::Not:
        // Only the first part counts, and a Not without parts passes.
        return p.parts.empty() || !evaluate(p.parts.front(), row, collator);
    default:
        break;
    }
    // An unknown field is false for every operator, Ne and IsNull included, and a Not around it is
    // therefore true.
    if (p.field < 0 || p.field >= row.size())
        return false;
    const QVariant& v = row.at(p.field);
    // Texts first: most filters test a code.
    if (is_plain_text_test(p)) {
        // A NULL, or a value stored as something other than a QString, is left to the general
        // branches below.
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
    // Against a null filter value Eq means "is NULL" and Ne "is not NULL"; the ordering operators
    // never hold.
    if (p.null_value)
        return p.op == Filter::Op::Eq ? is_null(v) : (p.op == Filter::Op::Ne && !is_null(v));
    // From here on the filter has a value and the row has none. For a Boolean field the row counts
    // as 0, so "= false" gives three_way(0, 0) = 0 and passes, and "= true" gives -1 and fails.
    if (is_null(v)) {
        // A flag that is NULL reads as false.
        if (p.kind == FieldKind::Boolean && !p.as_text)
            return holds(p.op, three_way(0, int(p.value.toBool())));
        // A NULL differs from any value, so Ne passes; it is neither equal to, below nor above
        // one.
        return p.op == Filter::Op::Ne;
    }
    if (p.as_text || p.kind == FieldKind::Text) {
        const QStringView a = chop_trailing_blanks(TextRef(v).view);
        if (p.op == Filter::Op::Eq || p.op == Filter::Op::Ne) {
            const bool equal = a.size() == p.text.size() && a.compare(p.text, Qt::CaseInsensitive) == 0;
            return (p.op == Filter::Op::Eq) == equal;
        }
        // Only the ordering operators reach the collator; Eq and Ne were settled above by the
        // characters.
        return holds(p.op, collator.compare(a, p.text));
    }
    return holds(p.op, compare_present(v, p.value, p.kind, collator));
}

// Walks the whole tree, so one unknown name deep inside a group is enough to make the answer
// false.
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

// Binds a filter once, so that evaluate() needs no name lookup or value conversion per row. The
// field indexes stay right only as long as the list of fields does.
Predicate recordset_detail::compile(const Filter& f, const QList<FieldDef>& fields)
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
    p.field = find_field(fields, f.field());
    if (p.field < 0)
        return p;
    p.kind = fields.at(p.field).kind;
    // The text is kept as given, blanks included: a prefix "A " must not match "AB".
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
    // Unscaled, so that a limit of 1.005 on a field of scale 2 is compared as 1.005 and not
    // rounded first.
    const auto converted = convert_unscaled(f.value(), fields.at(p.field));
    // A value such as "abc" for an Integer field, or an empty text that converts to NULL, is
    // compared with the field's display text instead.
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

// The edit buffer and the stored rows go through the same evaluate(), so a row gets one answer
// whether it is being posted or already stored.
bool RecordSet::Impl::passes(const QVariantList& row) const { return evaluate(predicate, row, collator); }

bool RecordSet::Impl::passes(int s) const { return evaluate(predicate, stored(s), collator); }

void RecordSet::Impl::rebuild_view()
{
    // Without a filter the view is the order itself; the list is shared, not copied, until one of
    // them changes.
    if (predicate.op == Filter::Op::All) {
        view = order;
        return;
    }
    // Room for every row is made first and the hits are written through `out`. data() detaches the
    // view from `order`, which it may still share from a time without a filter; otherwise the
    // writes would overwrite the order.
    const qsizetype n = order.size();
    view.resize(n);
    int* out = view.data();
    const int* in = order.constData();
    if (is_plain_text_test(predicate)) {
        // One comparison on a text field, the usual filter on a code:
        // straight down its column, without the walk through the tree.
        const QVariant* column = columns.at(predicate.field).constData();
        for (qsizetype i = 0; i < n; ++i) {
            // `r` is a storage row, the index into the column; walking `order` keeps the view in
            // sort order.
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
    // `out` stands one past the last hit: with 2 hits among 5 rows the view is cut to 2.
    view.resize(out - view.data());
    // A narrow filter over many rows should not keep the room of all.
    if (view.size() < view.capacity() / 2)
        view.squeeze();
}

bool RecordSet::set_filter(const Filter& filter)
{
    // A pending edit ends first; when it can't, the old filter and view stay as they are.
    if (!d->settle())
        return false;
    d->filter = filter;
    d->predicate = compile(filter, d->fields);
    // false keeps the sort order, since a filter changes only which rows show. An inactive record
    // set just remembers the filter.
    if (d->active)
        d->rebuild(false);
    return true;
}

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
    // settle() comes last in the test, so a search for an unknown field does not end an edit.
    const int f = field_index(field);
    if (!d->active || f < 0 || !d->settle())
        return false;
    const FieldDef& def = d->fields.at(f);
    const Qt::CaseSensitivity cs = options.case_insensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // A partial search works on the shown text for every kind: "12" finds a Decimal shown as
    // "12.50".
    const bool textual = def.kind == FieldKind::Text || options.partial;
    const auto converted = textual ? std::nullopt : convert_unscaled(value, def);
    const bool by_text = textual || !converted;
    // Trailing blanks count here, unlike in a filter: "A1" does not find a stored "A1 ".
    const QString wanted = display_text(value);
    // The search starts at the top of the view, not at the current row, and skips what the filter
    // hides.
    for (int r = 0; r < d->view.size(); ++r) {
        const QVariant& v = d->columns.at(f).at(d->view.at(r));
        bool hit;
        // A null value looks for the first NULL, and so does a value that converts to NULL, unless
        // the search is partial.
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
            // The flags are cleared before make_current(), which may signal: a listener then reads
            // them as they are for the new row.
            d->bof = d->eof = false;
            d->make_current(r);
            return true;
        }
    }
    // A miss leaves the current row and the flags alone, though an edit may have been ended.
    return false;
}
