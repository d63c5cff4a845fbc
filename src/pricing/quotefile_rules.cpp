/*
 * Reads typed amounts and file numbers, and decides whether a weight band can be stored, moved or
 * deleted without breaking the run of bands in its quote. band_rows() turns the file's record set
 * into plain BandRow values; check_band() and check_band_delete() work on that list alone, picking
 * out a quote with same_quote() and measuring it with closed(). The BandCheck they return goes to
 * band_message() for the user's text.
 */
#include "quotefile_rules.h"

#include "recordset.h"

#include <QRegularExpression>

#include <algorithm>

namespace quotefile {

std::optional<Decimal> parse_amount(const QString& text, int digits, int decimals)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return Decimal::from_int(0).rescaled(decimals);
    static const QRegularExpression shape(QStringLiteral("^([0-9]+)(?:\\.([0-9]*))?$|^\\.([0-9]+)$"));
    const QRegularExpressionMatch m = shape.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    QString whole = m.captured(1);
    const QString fraction = m.captured(3).isEmpty() ? m.captured(2) : m.captured(3);
    // Leading zeros do not count towards the digit limit: with 7 digits allowed, "000000012" is
    // cut to "12" and passes. One zero is kept, so "000" becomes "0".
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.size() > digits || fraction.size() > decimals)
        return std::nullopt;
    // ".5" is handed over as "0.5"; with two decimals the result is then rescaled to 0.50.
    const std::optional<Decimal> value = Decimal::parse(t.startsWith(QLatin1Char('.')) ? QLatin1Char('0') + t : t);
    if (!value || value->is_overflow())
        return std::nullopt;
    return value->rescaled(decimals);
}

std::optional<Decimal> parse_signed_amount(const QString& text, int digits, int decimals)
{
    const QString t = text.trimmed();
    if (!t.startsWith(QLatin1Char('-')))
        return parse_amount(t, digits, decimals);
    const QString rest = t.mid(1);
    // Without this test a lone "-" would reach parse_amount() as an empty text and count as 0, and
    // "- 5" would be trimmed there and accepted.
    if (rest.isEmpty() || rest.at(0).isSpace())
        return std::nullopt;
    const std::optional<Decimal> value = parse_amount(rest, digits, decimals);
    if (!value)
        return std::nullopt;
    return -*value;
}

std::optional<qint32> parse_file_number(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,8}$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    // Eight digits fit into qint32, so the conversion cannot overflow. "007" gives 7; "0" passes
    // the pattern and is refused by the next test.
    const qint32 number = t.toInt();
    if (number < 1)
        return std::nullopt;
    return number;
}

bool same_quote(const BandRow& a, const BandRow& b)
{
    const auto eq = [](const QString& x, const QString& y) {
        return x.trimmed().compare(y.trimmed(), Qt::CaseInsensitive) == 0;
    };
    return eq(a.clno, b.clno) && eq(a.type, b.type) && eq(a.dest, b.dest) && eq(a.cls, b.cls) && eq(a.hub, b.hub);
}

namespace {

// Bands that do not overlap close up exactly when together they are as long
// as the span from the lowest start to the highest end.
bool closed(const QList<BandRow>& bands)
{
    if (bands.isEmpty())
        return true;
    Decimal low = bands.first().start;
    Decimal high = bands.first().end;
    Decimal total = Decimal::from_int(0);
    for (const BandRow& b : bands) {
        if (b.start < low)
            low = b.start;
        if (high < b.end)
            high = b.end;
        total = total + (b.end - b.start);
    }
    // 0-5 and 5-30 span 30 and add up to 30; 0-5 and 6-30 span 30 but add up to 29, a gap.
    // Overlaps must be ruled out first: 0-10, 5-10 and 15-20 also add up to their span of 20,
    // which would hide the gap from 10 to 15.
    return high - low == total;
}

// Collects the rows of key's quote, leaving out the row with the id `without`; 0 leaves out none,
// as unstored rows share that id.
QList<BandRow> quote_of(const QList<BandRow>& rows, const BandRow& key, qint32 without)
{
    QList<BandRow> out;
    for (const BandRow& r : rows)
        if ((without == 0 || r.id != without) && same_quote(r, key))
            out << r;
    return out;
}

}  // namespace

BandCheck check_band(const QList<BandRow>& rows, const BandRow& row)
{
    if (!(row.start < row.end))
        return BandCheck::empty;
    QList<BandRow> others = quote_of(rows, row, row.id);
    // Touching bands pass because both comparisons are strict: for 0-5 and 5-30 the test 5 < 5
    // fails. This has to come before closed(), which relies on it.
    for (const BandRow& r : others)
        if (row.start < r.end && r.start < row.end)
            return BandCheck::overlap;
    others << row;
    if (!closed(others))
        return BandCheck::gap;
    if (row.id != 0) {
        // A row that changes its quote must also leave the old one closed: taking 5-10 out of 0-5,
        // 5-10, 10-20 leaves a span of 20 but a total of 15, so the move is refused.
        const auto stored = std::find_if(rows.begin(), rows.end(), [&](const BandRow& r) { return r.id == row.id; });
        if (stored != rows.end() && !same_quote(*stored, row) && !closed(quote_of(rows, *stored, row.id)))
            return BandCheck::split;
    }
    return BandCheck::ok;
}

BandCheck check_band_delete(const QList<BandRow>& rows, qint32 id)
{
    const auto stored = std::find_if(rows.begin(), rows.end(), [&](const BandRow& r) { return r.id == id; });
    if (id == 0 || stored == rows.end())
        return BandCheck::ok;
    // The lowest or highest band can go, and so can the only one, since an empty quote counts as
    // closed.
    return closed(quote_of(rows, *stored, id)) ? BandCheck::ok : BandCheck::split;
}

QList<BandRow> band_rows(const RecordSet* list)
{
    QList<BandRow> out;
    // A missing or inactive list gives no rows, so the checks then compare against nothing.
    if (!list || !list->is_active())
        return out;
    const auto dec = [](const QVariant& v) { return Decimal::from_variant(v).value_or(Decimal::from_int(0)); };
    for (int i = 0; i < list->record_count(); ++i) {
        BandRow r;
        r.id = list->value(i, QStringLiteral("id")).toInt();
        r.clno = list->value(i, QStringLiteral("clno")).toString();
        r.type = list->value(i, QStringLiteral("type")).toString();
        r.dest = list->value(i, QStringLiteral("dest")).toString();
        r.cls = list->value(i, QStringLiteral("class")).toString();
        r.hub = list->value(i, QStringLiteral("hub")).toString();
        r.start = dec(list->value(i, QStringLiteral("wt_break1")));
        r.end = dec(list->value(i, QStringLiteral("wt_break2")));
        out << r;
    }
    return out;
}

QString band_message(BandCheck check)
{
    switch (check) {
    case BandCheck::ok: return {};
    case BandCheck::empty: return text_band_empty;
    case BandCheck::overlap: return text_band_overlap;
    case BandCheck::gap: return text_band_gap;
    case BandCheck::split: return text_band_split;
    }
    return {};
}

Query files_query(const QString& station)
{
    return {QStringLiteral("SELECT q.* FROM quoteno q WHERE upper(q.loc_code) = upper(?) ORDER BY q.quoteno"),
            {station.trimmed()}};
}

Query rows_query(qint32 quoteno)
{
    // Rows with equal key columns come out together by rising start weight; the id settles ties.
    return {QStringLiteral("SELECT r.* FROM quote r WHERE r.quoteno = ? "
                           "ORDER BY r.type, r.dest, r.class, r.hub, r.clno, r.wt_break1, r.id"),
            {quoteno}};
}

}  // namespace quotefile
