/*
 * Builds the SQL for looking up contracts, their customers, routes, price rows and zone schemes;
 * running it is left to the caller. Each function returns a Query whose text holds "?" marks and
 * whose values stand in the same order as those marks. Caller input travels only in the values,
 * while arg() inserts nothing but fixed column names and generated marks. Codes given by the
 * caller are compared through upper() on both sides, so case does not matter.
 */
#include "bargain_queries.h"

namespace bargain_query {

namespace {

// Shared by the three contract searches and none(), so their results have the same columns. A
// statement using it must give bargain the alias b.
const QString columns = QStringLiteral(
    "b.bargain_date, b.bargain_no, b.bargain_name, b.clno, b.chname, b.bargain_type, b.loc_code, "
    "b.operator, b.isavail, b.date_start, b.avail_oper, b.remark, b.date_end");

// "upper(column) IN (upper(?), ...)" with one value per text.
QString any_of(const QString& column, const QStringList& texts, QVariantList& values)
{
    // Marks and values grow together, one each per text, which keeps them in step. Two texts for
    // b.bargain_no give "upper(b.bargain_no) IN (upper(?), upper(?))". Values are appended, so
    // marks already in the statement must come before these.
    QStringList marks;
    for (const QString& t : texts) {
        marks << QStringLiteral("upper(?)");
        values << t;
    }
    return QStringLiteral("upper(%1) IN (%2)").arg(column, marks.join(QStringLiteral(", ")));
}

}  // namespace

// Turns typed lines into a list, keeping the order of first appearance. Trimming also removes the
// "\r" of Windows line ends, so "A1\r\n\n A1\nB2" gives A1 and B2. Duplicates are found with
// regard to case: "a1" and "A1" both stay.
QStringList memo_lines(const QString& text)
{
    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (!t.isEmpty() && !out.contains(t))
            out << t;
    }
    return out;
}

Query by_date(const QDateTime& from, const QDateTime& to, const QString& station, const QString& kind)
{
    Query q;
    // BETWEEN includes both ends, so a `to` at midnight takes in only the first instant of that
    // day.
    q.sql = QStringLiteral("SELECT %1 FROM bargain b WHERE b.bargain_date BETWEEN ? AND ?").arg(columns);
    q.values << from << to;
    // An empty station or kind adds no condition. Each condition is appended together with its
    // value, so the order stays from, to, station, kind even when one is skipped.
    if (!station.isEmpty()) {
        q.sql += QStringLiteral(" AND upper(b.loc_code) = upper(?)");
        q.values << station;
    }
    if (!kind.isEmpty()) {
        q.sql += QStringLiteral(" AND upper(b.bargain_type) = upper(?)");
        q.values << kind;
    }
    q.sql += QStringLiteral(" ORDER BY b.bargain_date, b.bargain_no");
    return q;
}

Query by_numbers(const QStringList& numbers)
{
    Query q;
    q.sql = QStringLiteral("SELECT %1 FROM bargain b WHERE %2 ORDER BY b.bargain_no")
                .arg(columns, any_of(QStringLiteral("b.bargain_no"), numbers, q.values));
    return q;
}

Query by_customers(const QStringList& customers)
{
    Query q;
    // Starts from bargain_audit, so a contract appears once for each matching audit row, and an
    // audit row without a contract still gives a row with null b columns. The filter uses the
    // audit row's clno, not the one shown from bargain.
    q.sql = QStringLiteral("SELECT %1 FROM bargain_audit a LEFT JOIN bargain b ON b.bargain_no = a.bargain_no "
                           "WHERE %2 ORDER BY a.clno, a.bargain_no")
                .arg(columns, any_of(QStringLiteral("a.clno"), customers, q.values));
    return q;
}

Query none()
{
    // Keeps the column list of the searches while selecting only rows that have no contract
    // number.
    return {QStringLiteral("SELECT %1 FROM bargain b WHERE b.bargain_no IS NULL").arg(columns), {}};
}

Query effective_customers(const QString& bargain_no)
{
    Query q;
    // The left join keeps a customer number that cust does not know; its name then reads as an
    // empty text instead of null.
    q.sql = QStringLiteral("SELECT a.clno, coalesce(c.cname, '') AS cname FROM bargain_audit a "
                           "LEFT JOIN cust c ON upper(c.clno) = upper(a.clno) "
                           "WHERE upper(a.bargain_no) = upper(?) ORDER BY a.clno");
    q.values << bargain_no;
    return q;
}

Query routes(const QString& bargain_no)
{
    return {QStringLiteral("SELECT bargain_no, bargain_childno, bargain_childname, hub_area, bargain_type, "
                           "bargain_cur, remark, loc_code, operator FROM bargain_child "
                           "WHERE upper(bargain_no) = upper(?) ORDER BY bargain_childno"),
            {bargain_no}};
}

Query price_rows(const QString& bargain_no, const QString& bargain_childno)
{
    // These names must match bargain_prices::zone_field(), and the 20 must stay equal to its
    // zone_count, or the zone columns loaded here and those filled by new_row() differ.
    QStringList zones;
    for (int i = 1; i <= 20; ++i)
        zones << QStringLiteral("direct_area%1").arg(i);
    // Apart from id, the columns are those new_row() fills. isupdate is not read from the table:
    // each loaded row starts with the constant mark '0', as a new row does.
    return {QStringLiteral("SELECT id, idtemp, bargain_no, bargain_childno, bargain_type, pptype, type, class, "
                           "direct_weig, %1, dest, wt_break1, wt_break2, igram, ngram, iunit, nunit, isseal, "
                           "sealquote, loc_code, operator, CAST('0' AS varchar(1)) AS isupdate FROM bargain_detail "
                           "WHERE upper(bargain_no) = upper(?) AND upper(bargain_childno) = upper(?) ORDER BY id")
                .arg(zones.join(QStringLiteral(", "))),
            {bargain_no, bargain_childno}};
}

Query scheme_zones(const QString& scheme)
{
    return {QStringLiteral("SELECT hub, area, areaname FROM hub_area WHERE upper(hub) = upper(?) ORDER BY area"),
            {scheme}};
}

Query zone_schemes()
{
    return {QStringLiteral("SELECT quoteno, quotename FROM quote_area ORDER BY quoteno"), {}};
}

Query zone_destinations(const QString& scheme)
{
    // One row per destination, so a zone with three destinations appears three times. A zone
    // without any still appears once, with null ename and cname.
    return {QStringLiteral("SELECT h.area, h.areaname, d.ename, d.cname FROM hub_area h "
                           "LEFT JOIN area_dest d ON upper(d.hub) = upper(h.hub) AND upper(d.area) = upper(h.area) "
                           "WHERE upper(h.hub) = upper(?) ORDER BY h.area, d.ename"),
            {scheme}};
}

}  // namespace bargain_query
