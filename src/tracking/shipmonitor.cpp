/*
 * Builds the SQL text and bound values that list scans lacking their partner scan, and the
 * captions that go with them. shape() turns a side and a gap into the status codes and columns of
 * two pod rows, and statement() sets these into one query with NOT EXISTS. Each condition is added
 * together with its values, which keeps them in the order of the question marks.
 */
#include "shipmonitor.h"

namespace shipmonitor {

namespace {

// One combination of the tabs: the scan listed (p1) and the partner scan
// that must be missing (p2). Codes compare without regard to case.
struct Shape {
    const char* p1_status;
    const char* p1_station;      // p1's column that holds the current station
    const char* p1_counterpart;  // p1's column that holds the counterpart
    const char* p2_status;
    const char* p2_station;
    const char* p2_counterpart;
    const char* join;            // besides the waybill
    bool swap_names;             // the name column shows the other station
};

Shape shape(Side side, Gap gap)
{
    // A DF row holds the shipping station in loc_code and the destination in ctrno; an AF row
    // holds the arriving station in loc_code and the origin in ctrno. For station A this case
    // lists DF rows from A to B that have no AF row with loc_code B and ctrno A.
    if (side == Side::Shipping && gap == Gap::NotArrived)
        return {"DF", "loc_code", "ctrno", "AF", "ctrno", "loc_code", "upper(p2.loc_code) = upper(p1.ctrno)", false};
    if (side == Side::Shipping)
        return {"AF", "ctrno", "loc_code", "DF", "loc_code", "ctrno", "upper(p2.ctrno) = upper(p1.loc_code)", true};
    if (gap == Gap::NotArrived)
        return {"DF", "ctrno", "loc_code", "AF", "loc_code", "ctrno", "upper(p1.ctrno) = upper(p2.loc_code)", true};
    return {"AF", "loc_code", "ctrno", "DF", "ctrno", "loc_code", "upper(p2.ctrno) = upper(p1.loc_code)", false};
}

}  // namespace

QString title(Side side, Gap gap)
{
    return (side == Side::Shipping ? QStringLiteral("出貨監控中") : QStringLiteral("到件監控中"))
         + (gap == Gap::NotArrived ? QStringLiteral("有發未到") : QStringLiteral("有到未發"));
}

monitor::Statement statement(const Criteria& c)
{
    const Shape s = shape(c.side, c.gap);
    const bool counterpart = !c.counterpart.isEmpty();
    // When the current station sits in p1.ctrno the aliases trade places, so ctrname carries the
    // counterpart's name in all four cases.
    const QString names = s.swap_names ? QStringLiteral("p1.ctrname AS loc_name, p1.loc_name AS ctrname")
                                       : QStringLiteral("p1.loc_name, p1.ctrname");
    monitor::Statement st;
    st.add(QStringLiteral("SELECT DISTINCT p1.jobno, p1.pcs, p1.n2, p1.ctrno, p1.\"date\", p1.operator, %1,\n"
                          "       CAST(NULL AS varchar(20)) AS jobno_p2\n"
                          "  FROM pod p1\n"
                          " WHERE p1.stat_code = '%2' AND upper(p1.%3) = upper(?)\n"
                          "   AND p1.\"date\" BETWEEN ?::timestamp AND ?::timestamp")
               .arg(names, QLatin1String(s.p1_status), QLatin1String(s.p1_station)),
           {c.station, c.from, c.to});
    if (counterpart)
        st.add(QStringLiteral("\n   AND upper(p1.%1) = upper(?)").arg(QLatin1String(s.p1_counterpart)), {c.counterpart});
    // The subquery needs the station a second time. With a counterpart the values run station,
    // from, to, counterpart, station, counterpart; without one, station, from, to, station.
    st.add(QStringLiteral("\n   AND NOT EXISTS (SELECT 1 FROM pod p2\n"
                          "                    WHERE upper(p2.jobno) = upper(p1.jobno) AND p2.stat_code = '%1'\n"
                          "                      AND upper(p2.%2) = upper(?) AND %3")
               .arg(QLatin1String(s.p2_status), QLatin1String(s.p2_station), QLatin1String(s.join)),
           {c.station});
    if (counterpart)
        st.add(QStringLiteral(" AND upper(p2.%1) = upper(?)").arg(QLatin1String(s.p2_counterpart)), {c.counterpart});
    // The bracket closes NOT EXISTS, so it must follow the optional condition. SELECT DISTINCT
    // allows sorting only by selected columns, and both are.
    st.add(QStringLiteral(")\n ORDER BY p1.ctrno, p1.\"date\""));
    return st;
}

Wording wording(Side side)
{
    if (side == Side::Shipping)
        return {QStringLiteral("下一站"), QStringLiteral("下一站代號"), QStringLiteral("下一站")};
    return {QStringLiteral("上一站"), QStringLiteral("上一站代號"), QStringLiteral("上一站")};
}

}  // namespace shipmonitor
