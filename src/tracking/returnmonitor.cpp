/*
 * Builds the query behind the return-slip list and runs the procedure that confirms a slip.
 * query() starts from manifest or from pod, depending on the page, then appends the optional
 * station condition, the optional not-returned condition and the order, in that sequence. Values
 * are bound as from, to, station, matching the placeholders.
 */
#include "returnmonitor.h"

namespace returnmonitor {

tracking::Statement query(const Criteria& c, Rows rows)
{
    tracking::Statement s;
    const QString waybill_columns = QStringLiteral(
        "m.jobno, m.datem, m.custno, m.shipp1, m.isreturn, m.value, m.enaddr2, m.stat_stat, m.status,\n"
        "       m.stat_code, m.stat_date");
    if (c.page == Page::BySender) {
        // Typed NULLs stand in for the pod columns, so both pages return the same columns and one
        // grid can show either.
        s.sql = QStringLiteral("SELECT ") + waybill_columns +
                QStringLiteral(",\n       CAST(NULL AS timestamp) AS \"date\", CAST(NULL AS varchar) AS loc_name,"
                               " CAST(NULL AS varchar) AS ctrname, CAST(NULL AS varchar) AS station\n"
                               "  FROM manifest m\n"
                               " WHERE m.datem BETWEEN ?::timestamp AND ?::timestamp AND m.mutliated");
        s.values << c.from << c.to;
        if (!c.station.isEmpty()) {
            s.sql += QStringLiteral("\n   AND upper(m.custno) = upper(?)");
            s.values << c.station;
        }
    } else {
        // Gives one row per matching scan, so a waybill with two such scans in the period appears
        // twice.
        s.sql = QStringLiteral("SELECT ") + waybill_columns +
                QStringLiteral(",\n       p.\"date\", p.loc_name, p.ctrname, CAST(NULL AS varchar) AS station\n"
                               "  FROM pod p JOIN manifest m ON m.jobno = p.jobno\n"
                               " WHERE p.stat_code = 'OD' AND p.\"date\" BETWEEN ?::timestamp AND ?::timestamp"
                               " AND m.mutliated");
        s.values << c.from << c.to;
        if (!c.station.isEmpty()) {
            s.sql += QStringLiteral("\n   AND upper(p.loc_code) = upper(?)");
            s.values << c.station;
        }
    }
    // A NULL isreturn counts as not returned; a bare NOT would yield NULL there and drop the row.
    if (rows == Rows::NotReturned)
        s.sql += QStringLiteral("\n   AND NOT coalesce(m.isreturn, false)");
    s.sql += c.page == Page::BySender ? QStringLiteral("\n ORDER BY m.datem, m.jobno")
                                      : QStringLiteral("\n ORDER BY p.\"date\", m.jobno");
    return s;
}

Treturn_confirm::Treturn_confirm(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_return_confirm;1"), link)
{
    text("@jobno", jobno, 20);
    text("@operator", operator_, 20);
}

// An empty optional means the call failed, while 0 is a real answer, so test has_value() before
// reading the number.
std::optional<int> Treturn_confirm::run(DbError* error)
{
    if (!call(error))
        return std::nullopt;
    return last_return_value();
}

}  // namespace returnmonitor
