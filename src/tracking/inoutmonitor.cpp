/*
 * Builds the texts and statements for the in-out monitor and the network flow. Nothing is run
 * here: each statement function returns SQL with its bound values, and the caller executes it.
 * Page picks the scan kinds and, through the title functions, the matching wording.
 */
#include "inoutmonitor.h"

namespace inoutmonitor {

QString title(Page page)
{
    return page == Page::InWithoutOut ? QStringLiteral("有進無出") : QStringLiteral("有出無進");
}

QStringList counterpart_titles(Page page)
{
    if (page == Page::InWithoutOut)
        return {QStringLiteral("來源代號"), QStringLiteral("來源")};
    return {QStringLiteral("去向代號"), QStringLiteral("去向")};
}

tracking::Statement in_out(Page page, const QString& station, const QDateTime& from, const QDateTime& to)
{
    const bool in_page = page == Page::InWithoutOut;
    // For InWithoutOut a waybill with an AF scan is listed until a DF or OD scan exists at the
    // same station; the other page swaps the two sets.
    const QString kinds = in_page ? QStringLiteral("'AF', 'PU'") : QStringLiteral("'DF', 'OD'");
    const QString opposite = in_page ? QStringLiteral("'DF', 'OD'") : QStringLiteral("'AF', 'PU'");
    tracking::Statement s;
    // The partner that must be missing is sought at any date; it is never
    // shown, so an anti-join serves and jobno_p2 is empty by definition.
    s.sql = QStringLiteral(
                "SELECT DISTINCT p1.jobno, p1.pcs, p1.ctrno, p1.ctrname, p1.\"date\", p1.operator, p1.loc_name,\n"
                "       CAST(NULL AS varchar) AS jobno_p2\n"
                "  FROM pod p1\n"
                " WHERE p1.stat_code IN (%1) AND upper(p1.loc_code) = upper(?)\n"
                "   AND p1.\"date\" BETWEEN ?::timestamp AND ?::timestamp\n"
                "   AND NOT EXISTS (SELECT 1 FROM pod p2 WHERE p2.jobno = p1.jobno AND p2.stat_code IN (%2)\n"
                "                      AND upper(p2.loc_code) = upper(?))\n"
                " ORDER BY p1.\"date\"")
                .arg(kinds, opposite);
    // The values follow the question marks in order: station and period for p1, then the station
    // again for p2.
    s.values << station << from << to << station;
    return s;
}

tracking::Statement runoff_stations(const QDateTime& from, const QDateTime& to)
{
    tracking::Statement s;
    // The inner DISTINCT makes a waybill scanned three times at one station count once there. The
    // left join keeps codes unknown to stat, with an empty name.
    s.sql = QStringLiteral(
        "SELECT f.loc_code, coalesce(max(s.station), '') AS station, count(f.jobno) AS cou\n"
        "  FROM (SELECT DISTINCT p.loc_code, p.jobno FROM pod p\n"
        "         WHERE p.\"date\" BETWEEN ?::timestamp AND ?::timestamp AND btrim(p.loc_code) <> '') f\n"
        "  LEFT JOIN stat s ON s.stano = f.loc_code\n"
        " GROUP BY f.loc_code\n"
        " ORDER BY f.loc_code");
    s.values << from << to;
    return s;
}

tracking::Statement runoff_total(const QDateTime& from, const QDateTime& to)
{
    tracking::Statement s;
    // Not the sum of the station rows: a waybill scanned at two stations adds one to each of them
    // but only one here.
    s.sql = QStringLiteral("SELECT count(DISTINCT p.jobno) AS cou FROM pod p"
                           " WHERE p.\"date\" BETWEEN ?::timestamp AND ?::timestamp");
    s.values << from << to;
    return s;
}

}  // namespace inoutmonitor
