/*
 * Builds the SQL and bound values for the customs detail list and its summary by bag code. One
 * shared function turns the filter into a WHERE condition for a given table alias, adding a value
 * for each placeholder as it goes. User input travels only as bound values; the text put into the
 * SQL comes from fixed strings.
 */
#include "customs_detail_queries.h"

namespace customs_detail {

namespace {

// The filter on the customs lines under alias `a`; false for a memo tab
// without values.
bool condition(const Filter& filter, const QString& a, QString* where, QVariantList* values)
{
    QStringList parts;
    switch (filter.tab) {
    case Tab::by_entry_time:
        // The time range applies in each case, while station and flight narrow it only when filled
        // in. Values must be added in the order of their placeholders, since they are bound by
        // position.
        parts << QStringLiteral("%1.update_date BETWEEN ? AND ?").arg(a);
        *values << filter.start << filter.end;
        if (!filter.station.trimmed().isEmpty()) {
            parts << QStringLiteral("upper(%1.loc_code) = upper(?)").arg(a);
            *values << filter.station.trimmed();
        }
        if (!filter.flight.trimmed().isEmpty()) {
            parts << QStringLiteral("upper(%1.flight_no) = upper(?)").arg(a);
            *values << filter.flight.trimmed();
        }
        break;
    case Tab::by_manino:
    case Tab::by_inoucode:
    case Tab::by_jobno: {
        const QStringList items = memo_values(filter.memo);
        // Without values the OR group would be an empty pair of parentheses, which is not valid
        // SQL.
        if (items.isEmpty())
            return false;
        const QString column = filter.tab == Tab::by_manino     ? QStringLiteral("manino")
                               : filter.tab == Tab::by_inoucode ? QStringLiteral("inoucode")
                                                                : QStringLiteral("jobno");
        // Two waybill numbers under alias c give "(upper(c.jobno) = upper(?) OR upper(c.jobno) =
        // upper(?))" and two values. The parentheses keep the group whole if it is combined with
        // AND.
        QStringList any;
        for (const QString& item : items) {
            any << QStringLiteral("upper(%1.%2) = upper(?)").arg(a, column);
            *values << item;
        }
        parts << QLatin1Char('(') + any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        break;
    }
    }
    *where = parts.join(QStringLiteral(" AND "));
    return true;
}

}  // namespace

QStringList memo_values(const QStringList& lines)
{
    QStringList out;
    for (const QString& line : lines) {
        const QString t = line.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// Leaves `query` unchanged when it returns false. The consignee shown is consin, or consinee where
// consin is null or empty.
bool detail_query(const Filter& filter, Query* query)
{
    QString where;
    QVariantList values;
    if (!condition(filter, QStringLiteral("c"), &where, &values))
        return false;
    // Each tab has its own leading sort column; c.id then settles ties, so the order is the same
    // on every read.
    const QString order = filter.tab == Tab::by_entry_time ? QStringLiteral("c.inoucode")
                          : filter.tab == Tab::by_inoucode ? QStringLiteral("c.bagno")
                                                           : QStringLiteral("c.update_date");
    // Only lines of a waybill: a line waiting for its waybill has no
    // consignee to show or declare yet.
    query->sql = QStringLiteral(
                     "SELECT c.*, m.enaddr2, m.unifyno, "
                     "CASE WHEN coalesce(m.consin, '') = '' THEN m.consinee ELSE m.consin END AS consin, "
                     "m.deli_name, ''::varchar AS temp1, m.enconsin1, m.consinee, m.tel, m.cnaddr, m.enaddr3 "
                     "FROM cocustom_subo c JOIN manifest m ON upper(m.jobno) = upper(c.jobno) "
                     "WHERE %1 ORDER BY %2, c.id")
                     .arg(where, order);
    query->values = values;
    return true;
}

// Counts and sums the lines of each bag code, then joins back the lines whose time equals the
// group's earliest. If two lines share that time, the bag code appears twice with the same totals,
// so adding up the result rows would count it double.
bool summary_query(const Filter& filter, Query* query)
{
    if (filter.tab == Tab::by_jobno)
        return false;
    QString inner_where, outer_where;
    QVariantList inner_values, outer_values;
    // The condition is needed in both subqueries, once per alias. Without it in the second, a line
    // outside the filter but with the same bag code and time could be joined in.
    if (!condition(filter, QStringLiteral("s"), &inner_where, &inner_values)
        || !condition(filter, QStringLiteral("l"), &outer_where, &outer_values))
        return false;
    // Each bag code with the details of its earliest line(s).
    query->sql = QStringLiteral(
                     "SELECT cc.update_date, cc.manino, cc.flight_no, cc.bagno, c.inoucode, c.cou, c.pcs, c.gw, "
                     "cc.jobno, cc.descr, cc.descren, cc.enaddr2, cc.loc_code "
                     "FROM (SELECT s.inoucode, count(*) AS cou, sum(s.pcs) AS pcs, sum(s.gw) AS gw, "
                     "min(s.update_date) AS update_date FROM cocustom_subo s WHERE %1 GROUP BY s.inoucode) c "
                     "LEFT JOIN (SELECT l.inoucode, l.loc_code, l.jobno, l.bagno, l.descr, l.descren, l.flight_no, "
                     "l.update_date, l.manino, m.enaddr2 FROM cocustom_subo l "
                     "LEFT JOIN manifest m ON upper(m.jobno) = upper(l.jobno) WHERE %2) cc "
                     "ON cc.inoucode = c.inoucode AND cc.update_date = c.update_date "
                     "ORDER BY c.inoucode, cc.jobno")
                     .arg(inner_where, outer_where);
    // The order follows the SQL text, inner condition first. A time range with a station binds
    // three values for each subquery, six in all.
    query->values = inner_values + outer_values;
    return true;
}

}  // namespace customs_detail
