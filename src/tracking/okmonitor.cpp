/*
 * Builds the sign-off monitor's SQL and adds up its ratio rows. One table ties each kind to its
 * box text, status code and titles. details and ratio both take their WHERE clause from
 * scan_conditions, so they select scans by the same station and period rules. SQL text and bound
 * values grow together in a Statement, which makes the order of the add calls the order of the
 * placeholders. totals works on the loaded ratio rows and needs no query.
 */
#include "okmonitor.h"

#include "recordset.h"

#include <QList>

namespace okmonitor {

namespace {

struct KindRow {
    Kind kind;
    QString name;
    QString status;
    Titles titles;
};

// Built once, on the first call, and kept for the life of the program, so row_of may return a
// reference into it. The row order is also the order of kind_names. Shipping and Forecast share
// the status DF, so a status alone does not identify a kind.
const QList<KindRow>& kinds()
{
    static const QList<KindRow> list = {
        {Kind::Receiving, QStringLiteral("收件"), QStringLiteral("PU"),
         {QStringLiteral("交貨方"), QStringLiteral("交貨方代號"), QStringLiteral("交貨方"), QStringLiteral("收件票數")}},
        {Kind::Shipping, QStringLiteral("出貨"), QStringLiteral("DF"),
         {QStringLiteral("下一站"), QStringLiteral("下一站代號"), QStringLiteral("下一站"), QStringLiteral("出貨票數")}},
        {Kind::Arrival, QStringLiteral("到件"), QStringLiteral("AF"),
         {QStringLiteral("上一站"), QStringLiteral("上一站代號"), QStringLiteral("上一站"), QStringLiteral("到件票數")}},
        {Kind::Delivery, QStringLiteral("派件"), QStringLiteral("OD"),
         {QStringLiteral("派件員"), QStringLiteral("派件員代號"), QStringLiteral("派件員"), QStringLiteral("派件票數")}},
        {Kind::Forecast, QStringLiteral("到件預報"), QStringLiteral("DF"),
         {QStringLiteral("上一站"), QStringLiteral("上一站代號"), QStringLiteral("上一站"), QStringLiteral("到件票數")}}};
    return list;
}

const KindRow& row_of(Kind kind)
{
    for (const KindRow& k : kinds())
        if (k.kind == kind)
            return k;
    // Each enumerator has a row, so this is reached only if a new kind is added to the enum but
    // not to the table; it would then behave as Receiving.
    return kinds().first();
}

// The scans of the kind at the station in the period, as `p`; the forecast
// takes the shipping scans towards the station.
void scan_conditions(monitor::Statement& st, const Criteria& c, bool with_counterpart)
{
    // A shipping scan from A to B has A in loc_code and B in ctrno. Shipping at A finds it by
    // loc_code; Forecast at B finds it by ctrno, and so its counterpart is looked for in loc_code.
    const bool forecast = c.kind == Kind::Forecast;
    // Only fixed texts of this code are put in by arg; the station and the period are bound.
    st.add(QStringLiteral("\n WHERE p.stat_code = '%1' AND upper(p.%2) = upper(?)"
                          "\n   AND p.\"date\" BETWEEN ?::timestamp AND ?::timestamp")
               .arg(status_code(c.kind), forecast ? QStringLiteral("ctrno") : QStringLiteral("loc_code")),
           {c.station, c.from, c.to});
    if (with_counterpart && !c.counterpart.isEmpty())
        st.add(QStringLiteral("\n   AND upper(p.%1) = upper(?)")
                   .arg(forecast ? QStringLiteral("loc_code") : QStringLiteral("ctrno")),
               {c.counterpart});
}

qint64 whole(const QVariant& v)
{
    // A null sum or count adds nothing to the totals.
    return v.isNull() ? 0 : v.toLongLong();
}

}  // namespace

QStringList kind_names()
{
    QStringList names;
    for (const KindRow& k : kinds())
        names << k.name;
    return names;
}

std::optional<Kind> kind_of(const QString& text)
{
    for (const KindRow& k : kinds())
        if (k.name == text)
            return k.kind;
    return std::nullopt;
}

QString status_code(Kind kind)
{
    return row_of(kind).status;
}

Titles titles(Kind kind)
{
    return row_of(kind).titles;
}

// The joins are outer ones: a scan without a sign-off still gives one row with empty sign-off
// columns, and a scan with two sign-offs gives two rows.
monitor::Statement details(const Criteria& c, bool unsigned_only)
{
    monitor::Statement st;
    // The problem flag by the server's one rule, as track search shows it;
    // false without a waybill.
    st.add(QStringLiteral(
        "SELECT p.jobno, p.\"date\" AS datem, kestrova_problem_shipment(m.jobno) AS nots, m.custno, p.loc_name,\n"
        "       p.ctrname, m.dest, m.enaddr2, p.pcs, k.loc_name AS stat_stat, k.operator AS stat_code,\n"
        "       k.\"date\" AS stat_date, k.stat_name AS status, p.ctrno\n"
        "  FROM pod p\n"
        "  LEFT JOIN pod k ON upper(k.jobno) = upper(p.jobno) AND k.stat_code = 'OK'\n"
        "  LEFT JOIN manifest m ON m.jobno = p.jobno"));
    scan_conditions(st, c, true);
    // Must follow scan_conditions, which opens the WHERE clause. The coalesce takes in both a scan
    // without a sign-off and a sign-off whose operator is null or empty; ratio goes by the
    // existence of the OK scan instead.
    if (unsigned_only)
        st.add(QStringLiteral("\n   AND coalesce(k.operator, '') = ''"));
    st.add(QStringLiteral("\n ORDER BY p.\"date\", p.jobno, k.\"date\""));
    return st;
}

// Counts all scans (co) and those without an OK scan (cou) per counterpart; the signed ones (co1)
// are the difference. NOT EXISTS counts a scan once even when it has several sign-offs. Codes
// differing only in case form one group, shown in the spelling min picks. A group has at least one
// scan, so the division by co is never by zero. It cuts the fraction: 2 signed of 3 give 66%,
// where totals would round to 67%.
monitor::Statement ratio(const Criteria& c)
{
    // Couriers for receiving and delivery, stations for the others; a join,
    // not a lookup per counterpart (both codes are unique upper-cased).
    const bool couriers = c.kind == Kind::Receiving || c.kind == Kind::Delivery;
    const QString name = couriers ? QStringLiteral("n.name") : QStringLiteral("n.station");
    const QString names = couriers ? QStringLiteral("sector n ON upper(n.member) = upper(a.ctrno)")
                                   : QStringLiteral("stat n ON upper(n.stano) = upper(a.ctrno)");
    monitor::Statement st;
    st.add(QStringLiteral(
               "SELECT a.ctrno, coalesce(%1, '') AS ename, a.co, a.co - a.cou AS co1, a.cou,\n"
               "       lpad(((a.co - a.cou) * 100 / a.co)::text, 10) || '%' AS per\n"
               "  FROM (SELECT min(p.ctrno) AS ctrno, count(*)::integer AS co,\n"
               "               (count(*) FILTER (WHERE NOT EXISTS (SELECT 1 FROM pod k\n"
               "                   WHERE upper(k.jobno) = upper(p.jobno) AND k.stat_code = 'OK')))::integer AS cou\n"
               "          FROM pod p")
               .arg(name));
    // Lands inside the still open subquery, before its GROUP BY. The counterpart is left out, so a
    // chosen one does not narrow the ratio.
    scan_conditions(st, c, false);
    st.add(QStringLiteral("\n         GROUP BY upper(p.ctrno)) a\n  LEFT JOIN %1\n ORDER BY a.ctrno").arg(names));
    return st;
}

Totals totals(const RecordSet& rows)
{
    Totals t;
    // A closed record set skips the loop, leaving the sums at 0 and the share empty.
    for (int row = 0; rows.is_active() && row < rows.record_count(); ++row) {
        t.co += whole(rows.value(row, QStringLiteral("co")));
        t.co1 += whole(rows.value(row, QStringLiteral("co1")));
        t.cou += whole(rows.value(row, QStringLiteral("cou")));
    }
    if (t.co > 0) {
        // co1 × 100 / co, a half to the even neighbour, in whole numbers.
        const qint64 scaled = t.co1 * 100;
        // 2 of 3: 200 / 3 is 66 rest 2, and 4 > 3 rounds up to 67%. 1 of 8: 12 rest 4 is an exact
        // half and 12 is even, so it stays 12%. 3 of 8: 37 rest 4 is also a half, but 37 is odd,
        // so it becomes 38%.
        qint64 q = scaled / t.co;
        const qint64 twice_rest = 2 * (scaled % t.co);
        if (twice_rest > t.co || (twice_rest == t.co && q % 2 != 0))
            ++q;
        t.share = QString::number(q) + QLatin1Char('%');
    }
    return t;
}

}  // namespace okmonitor
