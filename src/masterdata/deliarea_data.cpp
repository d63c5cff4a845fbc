/*
 * Joins two open record lists in memory into the destinations a clerk may choose, and builds and
 * checks web addresses. The join first indexes the destination rows by code and by serving
 * station, then walks the stations in their given order and puts out each destination where it
 * first appears. Codes are compared through one normalised key, while the output keeps the code
 * values as stored.
 */
#include "deliarea_data.h"

#include "recordset.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace delivery_area {

namespace {

QString code_key(const QVariant& value)
{
    // " ab1 " and "AB1" give the same key; a null value gives the empty key.
    return value.toString().trimmed().toUpper();
}

QString text_of(const RecordSet* rows, int row, int field)
{
    // A field index below zero means the column is missing, which yields empty text.
    return field < 0 ? QString() : rows->value(row, field).toString();
}

int size_of(const RecordSet* rows, int field)
{
    return field < 0 ? -1 : rows->fields().at(field).size;
}

}  // namespace

RowSet destinations_of_stations(const RecordSet* stations, const RecordSet* destinations)
{
    const auto field = [](const RecordSet* rows, const char* name) {
        return rows->field_index(QString::fromLatin1(name));
    };
    RowSet out;
    if (!stations || !destinations || !stations->is_active() || !destinations->is_active())
        return out;
    const int s_code = field(stations, "stano");
    const int s_name = field(stations, "station");
    const int s_dest = field(stations, "dest");
    const int s_area = field(stations, "send_area");
    const int d_code = field(destinations, "ename");
    const int d_name = field(destinations, "cname");
    const int d_english = field(destinations, "chname");
    const int d_stat = field(destinations, "stat");
    // Just the two code columns are required. Without one of the others, its text stays empty or
    // that way of matching is skipped.
    if (s_code < 0 || d_code < 0)
        return out;

    out.set_fields({
        {QStringLiteral("ename"), FieldKind::Text, size_of(destinations, d_code)},
        {QStringLiteral("cname"), FieldKind::Text, size_of(destinations, d_name)},
        {QStringLiteral("chname"), FieldKind::Text, size_of(destinations, d_english)},
        {QStringLiteral("stano"), FieldKind::Text, size_of(stations, s_code)},
        {QStringLiteral("station"), FieldKind::Text, size_of(stations, s_name)},
        {QStringLiteral("send_area"), FieldKind::Text, size_of(stations, s_area)},
    });

    // Destination rows by their code and by the station serving them, each
    // station's in code order.
    QHash<QString, int> by_code;
    QHash<QString, QList<int>> by_station;
    for (int row = 0; row < destinations->record_count(); ++row) {
        const QString code = code_key(destinations->value(row, d_code));
        if (code.isEmpty())
            continue;
        // For a repeated code the later row replaces the earlier one here, while by_station keeps
        // both.
        by_code.insert(code, row);
        if (d_stat >= 0)
            by_station[code_key(destinations->value(row, d_stat))].append(row);
    }
    for (QList<int>& rows : by_station)
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            return code_key(destinations->value(a, d_code)) < code_key(destinations->value(b, d_code));
        });

    QSet<QString> taken;
    for (int s = 0; s < stations->record_count(); ++s) {
        QList<int> rows;
        if (s_dest >= 0) {
            const auto own = by_code.constFind(code_key(stations->value(s, s_dest)));
            if (own != by_code.constEnd())
                rows.append(*own);
        }
        rows += by_station.value(code_key(stations->value(s, s_code)));
        for (int d : rows) {
            const QString code = code_key(destinations->value(d, d_code));
            // If a station stands at X and serves X and Y, rows holds X, X, Y and the second X is
            // dropped here. A later station that also serves Y does not add it again.
            if (taken.contains(code))
                continue;
            taken.insert(code);
            out.append_row({destinations->value(d, d_code), text_of(destinations, d, d_name),
                            text_of(destinations, d, d_english), stations->value(s, s_code),
                            text_of(stations, s, s_name), text_of(stations, s, s_area)});
        }
    }
    return out;
}

QString page_address(const QString& site, const QString& page)
{
    QString base = site.trimmed();
    // Strips repeated slashes too: "site//" with page "p" becomes "site/p".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QLatin1Char('/') + page;
}

QUrl web_address(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A bare path can parse as a valid URL, so validity alone is not enough; it fails here for
    // want of a scheme.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return {};
    return url;
}

}  // namespace delivery_area
