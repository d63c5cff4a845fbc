/*
 * Lists repeated scans and changes whether one scan counts in fee settlement. listing() turns the
 * criteria into SQL with its values and open() runs it into the rows. Tpod_clearsettle::run() then
 * sends one scan's id to the server, and refusal_text() words a refusal for the user.
 */
#include "duplicatescans.h"

#include "procsignature.h"
#include "recordset.h"

namespace duplicates {

namespace {

// Fixed by the direction, never typed by the user.
QString statuses(Direction d)
{
    // The brackets belong to the text because it is placed straight after IN.
    return d == Direction::Inbound ? QStringLiteral("('PU', 'AF')") : QStringLiteral("('DF')");
}

// %1 takes the table alias. A null counts as length 0 and outer blanks are ignored, so "  AB1 "
// has length 3.
const QString bill_length = QStringLiteral("length(btrim(coalesce(%1.c2, '')))");

}  // namespace

Statement listing(const Criteria& c)
{
    const QString kinds = statuses(c.direction);
    Statement s;
    // This listing looks at single scans, so a waybill with just one cleared scan appears too. The
    // length test passes a c2 of 0 to 3 characters.
    if (c.listing == Listing::Cleared) {
        s.sql = QStringLiteral(
                    "SELECT p.*, m.cc_charge, m.cod_charge"
                    "  FROM pod p LEFT JOIN manifest m ON m.jobno = p.jobno"
                    " WHERE p.stat_code IN %1 AND upper(p.loc_code) = upper(?)"
                    "   AND p.\"date\" BETWEEN ?::timestamp AND ?::timestamp"
                    "   AND coalesce(p.visible, false) AND %2 < 4"
                    " ORDER BY p.\"date\", p.id")
                    .arg(kinds, bill_length.arg(QStringLiteral("p")));
        s.values = {c.station.trimmed(), c.from, c.to};
        return s;
    }
    // Goes only into the inner query, so it decides which waybills qualify and not which scans are
    // shown. Under Unprocessed, a waybill with three scans in the period, two of them not visible,
    // qualifies and lists all three. Listing::All leaves it empty.
    QString counted;
    if (c.listing == Listing::SettledTwice)
        counted = QStringLiteral(" AND coalesce(q.visible, false) AND %1 > 4").arg(bill_length.arg(QStringLiteral("q")));
    else if (c.listing == Listing::Unprocessed)
        counted = QStringLiteral(" AND NOT coalesce(q.visible, false)");
    // %1 is filled in both places. The outer query has no date test, which is how scans outside
    // the period come in beside the repeated ones.
    s.sql = QStringLiteral(
                "SELECT p.*, m.cc_charge, m.cod_charge"
                "  FROM pod p LEFT JOIN manifest m ON m.jobno = p.jobno"
                " WHERE p.jobno IN (SELECT q.jobno FROM pod q"
                "                    WHERE q.stat_code IN %1 AND upper(q.loc_code) = upper(?)"
                "                      AND q.\"date\" BETWEEN ?::timestamp AND ?::timestamp%2"
                "                    GROUP BY q.jobno HAVING count(*) > 1)"
                "   AND p.stat_code IN %1 AND upper(p.loc_code) = upper(?)"
                " ORDER BY p.jobno, p.\"date\", p.id")
                .arg(kinds, counted);
    // The station is bound twice, once for the inner query and once for the outer, in the order of
    // the question marks.
    s.values = {c.station.trimmed(), c.from, c.to, c.station.trimmed()};
    return s;
}

bool open(RecordSet* rows, const QSqlDatabase& db, const Criteria& criteria, DbError* error)
{
    const Statement s = listing(criteria);
    return rows->open_query(db, s.sql, s.values, error);
}

// Eleven characters after trimming count as settled and ten do not; an empty text is unsettled.
bool is_settled(const QString& c2) { return c2.trimmed().size() >= settled_bill_length; }

QString refusal_text(int answer, bool clear)
{
    switch (answer) {
    case gone: return QStringLiteral("此記錄已被刪除，請重新查詢！！！");
    case settled: return clear ? QStringLiteral("此票已經結算，不能清除！！！")
                               : QStringLiteral("此票已經結算，不能取消清除！！！");
    case unchanged: return clear ? QStringLiteral("此票已清除結算！！！") : QStringLiteral("此票已取消清除！！！");
    case last_counting: return QStringLiteral("此票只剩這一筆參與結算，不能清除！！！");
    case other_station: return QStringLiteral("你不能處理其他站點的記錄！！！");
    // done and failed are not refusals and give an empty text.
    default: return {};
    }
}

}  // namespace duplicates

Tpod_clearsettle::Tpod_clearsettle(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_pod_clearsettle;1"), link)
{
    // Sent as a whole number of up to 18 digits, so an id may exceed the 32-bit range.
    value(sig::decimal(QStringLiteral("@id"), 18, 0), id);
    boolean("@clear", clear);
    text("@operator", operator_, 20);
}

int Tpod_clearsettle::run(DbError* error)
{
    if (!call(error))
        return duplicates::failed;
    const int r = last_return_value();
    // Lets through only 0 to 5; any other return value becomes failed, so callers need handle only
    // the Answer values.
    return r >= duplicates::done && r <= duplicates::other_station ? r : duplicates::failed;
}
