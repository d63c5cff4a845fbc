/*
 * Builds the query for OM rows of multi-piece waybills whose child number lacks a matching scan at
 * the station. Optional filters extend the inner query and the value list together.
 */
#include "childmonitor.h"

namespace childmonitor {

Statement statement(const Criteria& c)
{
    Statement s;
    // The named period markers get no entry in values, which serves the question marks only.
    QString waybill_scans = QStringLiteral(
        "SELECT p2.jobno FROM pod p2 JOIN manifest m ON m.jobno = p2.jobno"
        " WHERE p2.stat_code = ? AND upper(p2.loc_code) = upper(?)"
        "   AND p2.\"date\" BETWEEN :date1 AND :date2"
        "   AND coalesce(p2.n4, 0) = 0 AND m.pcs > 1");
    const QString status = c.status.trimmed().toUpper();
    const QString station = c.station.trimmed();
    s.values = {status, station};
    if (!c.counterpart.trimmed().isEmpty()) {
        waybill_scans += QStringLiteral(" AND upper(p2.ctrno) = upper(?)");
        s.values << c.counterpart.trimmed();
    }
    if (!c.operator_id.trimmed().isEmpty()) {
        waybill_scans += QStringLiteral(" AND upper(p2.operator) = upper(?)");
        s.values << c.operator_id.trimmed();
    }
    s.sql = QStringLiteral(
                "SELECT p1.jobno, p1.childjobno, p1.loc_code, p1.loc_name FROM pod p1"
                " WHERE p1.stat_code = 'OM' AND p1.jobno IN (%1)"
                "   AND NOT EXISTS (SELECT 1 FROM pod p3 WHERE p3.jobno = p1.childjobno AND p3.stat_code = ?"
                "                      AND upper(p3.loc_code) = upper(?) AND p3.n4 = 1)")
                .arg(waybill_scans);
    // These repeat because their markers follow the inserted inner query. With both filters the
    // order is status, station, counterpart, operator, status, station.
    s.values << status << station;
    return s;
}

}  // namespace childmonitor
