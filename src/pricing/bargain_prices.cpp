/*
 * Builds the values, names and filters a contract route's price table works with, and decides
 * whether its current row may be saved. The zone functions share one numbering from 1 to
 * zone_count, so the field, the title and the lookup by title agree on which column is which.
 * new_row() fills those same zone fields plus the band fields that refusal() later reads back from
 * the record set. Nothing here changes stored data or keeps state between calls.
 */
#include "bargain_prices.h"

#include "decimal.h"
#include "recordset.h"

namespace bargain_prices {

const QStringList& band_fields()
{
    static const QStringList fields{"dest", "wt_break1", "wt_break2", "igram", "ngram",
                                    "iunit", "nunit", "isseal", "sealquote"};
    return fields;
}

QString zone_field(int n)
{
    return QStringLiteral("direct_area%1").arg(n);
}

QString zone_title(int n)
{
    // Pads to two digits, so 3 gives "03區" and 12 gives "12區".
    return QStringLiteral("%1區").arg(n, 2, 10, QLatin1Char('0'));
}

// Tries the titles in turn. Spaces around the code are dropped but the padding counts: " 03區 "
// gives "direct_area3", while "3區" gives an empty name, so callers must handle that result.
QString zone_field_of(const QString& area)
{
    for (int n = 1; n <= zone_count; ++n)
        if (zone_title(n).compare(area.trimmed(), Qt::CaseInsensitive) == 0)
            return zone_field(n);
    return {};
}

Filter shown_rows(bool prepaid, bool documents, bool class_shown, bool small_goods)
{
    QList<Filter> parts{Filter::eq(QStringLiteral("pptype"), prepaid ? QStringLiteral("PP") : QStringLiteral("CC")),
                        Filter::eq(QStringLiteral("type"), documents ? QStringLiteral("DOX") : QStringLiteral("SPX"))};
    // Without the class group the filter leaves class out, so rows of both classes pass.
    if (class_shown)
        parts << Filter::eq(QStringLiteral("class"), small_goods ? QStringLiteral("MIN") : QStringLiteral("MAX"));
    return Filter::all_of(parts);
}

QList<std::pair<QString, QVariant>> new_row(const RowKey& key)
{
    // Numeric columns start as Decimal, not int or double, the type refusal() converts to when it
    // compares.
    const QVariant zero = QVariant::fromValue(Decimal::from_int(0));
    // Both weights start at 1, which passes refusal(). The prices and dest do not, so a fresh
    // method "B" row is refused until those are filled in.
    const QVariant one = QVariant::fromValue(Decimal::from_int(1));
    QList<std::pair<QString, QVariant>> values{
        {QStringLiteral("idtemp"), 0},
        {QStringLiteral("bargain_no"), key.bargain_no},
        {QStringLiteral("bargain_childno"), key.bargain_childno},
        {QStringLiteral("bargain_type"), key.bargain_type},
        {QStringLiteral("pptype"), key.pptype},
        {QStringLiteral("type"), key.type},
        {QStringLiteral("class"), key.class_},
        {QStringLiteral("direct_weig"), zero},
        {QStringLiteral("dest"), QString()},
        {QStringLiteral("wt_break1"), zero},
        {QStringLiteral("wt_break2"), zero},
        {QStringLiteral("igram"), one},
        {QStringLiteral("ngram"), one},
        {QStringLiteral("iunit"), zero},
        {QStringLiteral("nunit"), zero},
        {QStringLiteral("isseal"), false},
        {QStringLiteral("sealquote"), zero},
        {QStringLiteral("loc_code"), key.loc_code},
        {QStringLiteral("operator"), key.operator_},
        {QStringLiteral("isupdate"), QStringLiteral("0")},
    };
    for (int n = 1; n <= zone_count; ++n)
        values.append({zone_field(n), zero});
    return values;
}

QString refusal(const RecordSet& rows)
{
    // The method is compared trimmed and in upper case, so " b" counts as "B".
    if (rows.field(QStringLiteral("bargain_type")).toString().trimmed().toUpper() != QLatin1String("B"))
        return {};
    if (rows.field(QStringLiteral("dest")).toString().trimmed().isEmpty())
        return text_no_zone;
    // A value that does not convert to a Decimal fails just like zero or a negative one.
    const auto above_zero = [&rows](const char* field) {
        const std::optional<Decimal> d = Decimal::from_variant(rows.field(QString::fromLatin1(field)));
        return d && *d > Decimal::from_int(0);
    };
    // The order decides which message appears: with both igram and nunit at 0, only the first
    // weight's text is returned.
    const std::pair<const char*, const QString*> checks[] = {{"igram", &text_first_weight},
                                                             {"ngram", &text_next_weight},
                                                             {"iunit", &text_first_price},
                                                             {"nunit", &text_next_price}};
    for (const auto& [field, text] : checks)
        if (!above_zero(field))
            return *text;
    return {};
}

}  // namespace bargain_prices
