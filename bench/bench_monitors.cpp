// The monitors' main queries on the network-sized data set (kestrova-admin
// load-volume): each monitor's statement as its window runs it (bound
// values, through monitor::open_statement into a record set over the server
// link) against the best hand-written SQL for the same rows through bare
// libpq on the same indexes, and the same hand-written SQL through the
// record set (the statement's share apart from the client's). Before
// measuring, each case's row counts are compared and both plans printed to
// stderr (EXPLAIN ANALYZE).
//
// A monitor adds its cases in a function of its own (add_<monitor>_cases
// below, one call in make_cases()); scripts/bench-volume prints a line per
// case by the name it gives ("case N: name" on stderr).
//
// Needs a server database holding the data set: KESTROVA_BENCH_SERVER (as
// kestrova.ini's SERVERNAME), KESTROVA_BENCH_DATABASE, KESTROVA_BENCH_USER.

#include "bagmonitor.h"
#include "childmonitor.h"
#include "duplicatescans.h"
#include "inoutmonitor.h"
#include "monitorparts.h"
#include "okmonitor.h"
#include "recordset.h"
#include "returnmonitor.h"
#include "serverlink.h"
#include "serversettings.h"
#include "volumebench.h"
#include "shipmonitor.h"
#include "weighmonitor.h"

#include <QCoreApplication>
#include <QSqlDatabase>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <vector>

namespace {

// Points at the ServerLink that lives in main(), so it is valid only while main() runs and is
// never deleted here. main() sets it before the first same_rows() call.
ServerLink* server_link = nullptr;
// The plain libpq connection, opened by volumebench::connect() and closed with PQfinish() at the
// end of main(). The hand-written statements and both EXPLAIN runs go through it.
PGconn* bare = nullptr;
// The end of every case's period; the start is this time less some days. It must be filled before
// make_cases(), because the cases copy it into their bound values.
QDateTime last_scan;

// The busiest stations of the data set ship and receive about a hundred
// parcels a day.
const QString station = QStringLiteral("V0007");

// One question asked in two ways. Both statements must cover the same period and station and give
// the same number of rows, or same_rows() stops the run.
struct MonitorCase {
    QString name;  // what scripts/bench-volume prints
    monitor::Statement program;
    QByteArray hand_sql;  // $1, $2 … for hand_values
    // In the order of the numbers: the first entry is $1. Once make_cases() is done, each case
    // holds just the start and the end of its period here.
    QList<QByteArray> hand_values;
};
// The position in this vector is the case number the benchmarks receive as their argument, so
// cases must not be added, removed or reordered once the benchmarks are registered.
std::vector<MonitorCase> cases;

// Gives a value in the text form libpq sends. A null value becomes an empty text, not an SQL NULL.
QByteArray text_of(const QVariant& v)
{
    // Date-times need a fixed format that PostgreSQL reads as a timestamp; fractions of a second
    // are dropped, so 10:15:30.250 is sent as 10:15:30.
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    return v.toString().toUtf8();
}

// Makes an SQL literal by doubling single quotes inside the text: O'Neil becomes 'O''Neil'. It
// takes a copy first because replace() changes the array in place.
QByteArray quoted(const QByteArray& text)
{
    QByteArray q = text;
    return "'" + q.replace('\'', "''") + "'";
}

// --- Shipment monitor --------------------------------------------------------------

// The hand-written anti-join: the station as a constant, the period bound.
QByteArray shipment_hand(const char* p1_status, const char* p1_station, const char* p2_status,
                         const char* p2_station, const char* join, bool swap)
{
    // Upper-cased because the statement compares it with upper(column); a lower-case constant
    // would match no row.
    const QByteArray st = quoted(station.toUpper().toUtf8());
    // The status and station arguments are pasted in as SQL text, so they must be literals from
    // this file. Only p1 is limited to the period: a matching p2 scan at any time removes the row.
    // DISTINCT requires the ORDER BY columns to be in the select list, as ctrno and date are.
    return QByteArray("SELECT DISTINCT p1.jobno, p1.pcs, p1.n2, p1.ctrno, p1.\"date\", p1.operator, ")
         + (swap ? "p1.ctrname AS loc_name, p1.loc_name AS ctrname" : "p1.loc_name, p1.ctrname")
         + ", NULL::varchar AS jobno_p2 FROM pod p1 WHERE p1.stat_code = '" + p1_status + "' AND upper(p1."
         + p1_station + ") = " + st + " AND p1.\"date\" BETWEEN $1::timestamp AND $2::timestamp"
         + " AND NOT EXISTS (SELECT 1 FROM pod p2 WHERE upper(p2.jobno) = upper(p1.jobno) AND p2.stat_code = '"
         + p2_status + "' AND upper(p2." + p2_station + ") = " + st + " AND " + join + ")"
         + " ORDER BY p1.ctrno, p1.\"date\"";
}

void add_shipment_cases()
{
    // One Criteria object feeds both sides, so the program's statement and the hand-written one
    // get the same bounds. With days = 7 the period runs from last_scan less seven days up to
    // last_scan.
    const auto add = [](const QString& name, shipmonitor::Side side, shipmonitor::Gap gap, int days,
                        const QByteArray& hand) {
        shipmonitor::Criteria c;
        c.side = side;
        c.gap = gap;
        c.to = last_scan;
        c.from = last_scan.addDays(-days);
        c.station = station;
        cases.push_back({name, shipmonitor::statement(c), hand, {text_of(c.from), text_of(c.to)}});
    };
    // A DF scan at the station is kept when no AF scan of the same jobno was made at the place
    // named in p1.ctrno with the station as its own ctrno. The period is bound, so the same text
    // serves the week and the year.
    const QByteArray not_arrived =
        shipment_hand("DF", "loc_code", "AF", "ctrno", "upper(p2.loc_code) = upper(p1.ctrno)", false);
    add(QStringLiteral("shipment monitor 出貨/有發未到, one station a week"), shipmonitor::Side::Shipping,
        shipmonitor::Gap::NotArrived, 7, not_arrived);
    // The reverse direction. p1.loc_code already equals the station here, so the join condition
    // asks the same as the p2 station test: a DF scan towards the station from any place removes
    // the row.
    add(QStringLiteral("shipment monitor 到件/有到未發, one station a week"), shipmonitor::Side::Arrival,
        shipmonitor::Gap::NotShipped, 7,
        shipment_hand("AF", "loc_code", "DF", "ctrno", "upper(p2.ctrno) = upper(p1.loc_code)", false));
    add(QStringLiteral("shipment monitor 出貨/有發未到, one station a year"), shipmonitor::Side::Shipping,
        shipmonitor::Gap::NotArrived, 365, not_arrived);
}

// --- Sign-off monitor --------------------------------------------------------------

void add_okmanage_cases()
{
    const QByteArray st = quoted(station.toUpper().toUtf8());
    // Both parts of the sign-off cases take their criteria from here, so the kinds differ only in
    // what is passed in and every period ends at last_scan.
    const auto criteria = [](okmonitor::Kind kind, int days) {
        okmonitor::Criteria c;
        c.kind = kind;
        c.to = last_scan;
        c.from = last_scan.addDays(-days);
        c.station = station;
        return c;
    };
    // Left without ORDER BY so that each case can append its own ending. The left join on the OK
    // scans keeps waybills that have none, with nulls in the k columns, and gives a waybill with
    // two OK scans two rows.
    const QByteArray details =
        "SELECT p.jobno, p.\"date\" AS datem, coalesce(m.nots, false) AS nots, m.custno, p.loc_name, p.ctrname,"
        " m.dest, m.enaddr2, p.pcs, k.loc_name AS stat_stat, k.operator AS stat_code, k.\"date\" AS stat_date,"
        " k.stat_name AS status, p.ctrno FROM pod p"
        " LEFT JOIN pod k ON upper(k.jobno) = upper(p.jobno) AND k.stat_code = 'OK'"
        " LEFT JOIN manifest m ON m.jobno = p.jobno"
        " WHERE p.stat_code = 'PU' AND upper(p.loc_code) = " + st
        + " AND p.\"date\" BETWEEN $1::timestamp AND $2::timestamp";
    const okmonitor::Criteria week = criteria(okmonitor::Kind::Receiving, 7);
    const QList<QByteArray> week_values = {text_of(week.from), text_of(week.to)};
    cases.push_back({QStringLiteral("sign-off monitor 全部運單 (收件), one station a week"),
                     okmonitor::details(week, false), details + " ORDER BY p.\"date\", p.jobno, k.\"date\"",
                     week_values});
    // Testing k.jobno for null turns the left join into "has no OK scan". The k columns are then
    // null in every row, so the sort needs no k date.
    cases.push_back({QStringLiteral("sign-off monitor 未簽收運單 (收件), one station a week"),
                     okmonitor::details(week, true),
                     details + " AND k.jobno IS NULL ORDER BY p.\"date\", p.jobno", week_values});

    // Counted per counterpart with the signed ones as a join of the
    // station's scans to the waybills signed off.
    const QByteArray ratio =
        "SELECT x.ctrno, coalesce(t.station, '') AS ename, x.co, x.co - x.cou AS co1, x.cou,"
        " lpad(((x.co - x.cou) * 100 / x.co)::text, 10) || '%' AS per"
        " FROM (SELECT min(p.ctrno) AS ctrno, count(*)::integer AS co,"
        " (count(*) FILTER (WHERE NOT EXISTS (SELECT 1 FROM pod k WHERE upper(k.jobno) = upper(p.jobno)"
        " AND k.stat_code = 'OK')))::integer AS cou"
        " FROM pod p WHERE p.stat_code = 'AF' AND upper(p.loc_code) = " + st
        + " AND p.\"date\" BETWEEN $1::timestamp AND $2::timestamp GROUP BY upper(p.ctrno)) x"
          " LEFT JOIN stat t ON upper(t.stano) = upper(x.ctrno) ORDER BY x.ctrno";
    // The ratio text serves both periods. For a counterpart with 8 scans of which 3 are unsigned,
    // co is 8, cou 3 and co1 5, and the integer division 500 / 8 gives 62, shown as 62%. A group
    // holds at least one row, so the divisor is never zero.
    for (const int days : {7, 365}) {
        const okmonitor::Criteria c = criteria(okmonitor::Kind::Arrival, days);
        // The label knows two lengths only: 7 gives "week" and anything else "year". Another
        // period in the loop needs its own wording here, or two cases would share a name.
        cases.push_back({QStringLiteral("sign-off monitor 簽收比例 (到件), one station a %1")
                             .arg(days == 7 ? QStringLiteral("week") : QStringLiteral("year")),
                         okmonitor::ratio(c), ratio, {text_of(c.from), text_of(c.to)}});
    }
}

// Every monitor's cases; the count is fixed before the benchmarks register.
// --- Whole-bag monitor --------------------------------------------------------------

// Bags shipped from the station and never received at their next station,
// bags received at the station that their previous station never shipped:
// a week, and a year (the longest a user is likely to ask for).
void add_bag_cases()
{
    const QByteArray st = quoted(station.toUpper().toUtf8());
    const auto add = [](const QString& name, bagmonitor::Side side, bagmonitor::Kind kind, int days,
                        const QByteArray& hand) {
        bagmonitor::Criteria c;
        c.side = side;
        c.kind = kind;
        c.to = last_scan;
        c.from = last_scan.addDays(-days);
        c.station = station;
        // bagmonitor has a statement type of its own, so its text and values are carried over into
        // the monitor::Statement that a case holds.
        const bagmonitor::Statement s = bagmonitor::statement(c);
        monitor::Statement program;
        program.sql = s.sql;
        program.values = s.values;
        cases.push_back({name, program, hand, {text_of(c.from), text_of(c.to)}});
    };
    // Keeps a DF bag scan unless the bag has an AF scan at the station p1.ctrno names, with this
    // station as its counterpart. The matching scan may lie outside the period. The id at the end
    // of the sort settles ties of equal dates.
    const QByteArray not_arrived =
        "SELECT p1.bagno, p1.ctrno, p1.ctrname, p1.\"date\", p1.operator FROM bagtobag p1"
        " WHERE p1.stat_code = 'DF' AND upper(p1.loc_code) = " + st +
        " AND p1.\"date\" BETWEEN $1::timestamp AND $2::timestamp AND NOT EXISTS (SELECT 1 FROM bagtobag p2"
        " WHERE upper(p2.bagno) = upper(p1.bagno) AND p2.stat_code = 'AF' AND upper(p2.loc_code) = upper(p1.ctrno)"
        " AND upper(p2.ctrno) = " + st + ") ORDER BY p1.ctrno, p1.\"date\", p1.id";
    // The same test with the statuses exchanged: an AF scan here is kept unless the place in
    // p1.ctrno has a DF scan of that bag addressed to this station.
    const QByteArray not_shipped =
        "SELECT p1.bagno, p1.ctrno, p1.ctrname, p1.\"date\", p1.operator FROM bagtobag p1"
        " WHERE p1.stat_code = 'AF' AND upper(p1.loc_code) = " + st +
        " AND p1.\"date\" BETWEEN $1::timestamp AND $2::timestamp AND NOT EXISTS (SELECT 1 FROM bagtobag p2"
        " WHERE upper(p2.bagno) = upper(p1.bagno) AND p2.stat_code = 'DF' AND upper(p2.loc_code) = upper(p1.ctrno)"
        " AND upper(p2.ctrno) = " + st + ") ORDER BY p1.ctrno, p1.\"date\", p1.id";
    using S = bagmonitor::Side;
    using K = bagmonitor::Kind;
    add(QStringLiteral("bags shipped, not arrived, a week"), S::Shipping, K::NotArrived, 7, not_arrived);
    add(QStringLiteral("bags arrived, not shipped, a week"), S::Arrival, K::NotShipped, 7, not_shipped);
    add(QStringLiteral("bags shipped, not arrived, a year"), S::Shipping, K::NotArrived, 365, not_arrived);
}

// --- Duplicate scan-record removal -----------------------------------------------

void add_duplicate_cases()
{
    const QByteArray st = quoted(station.toUpper().toUtf8());
    // Every duplicate case covers the seven days up to last_scan; only the listing differs.
    const auto add = [](const QString& name, duplicates::Listing listing, const QByteArray& hand) {
        duplicates::Criteria c;
        c.to = last_scan;
        c.from = last_scan.addDays(-7);
        c.station = station;
        c.listing = listing;
        cases.push_back({name, duplicates::listing(c), hand, {text_of(c.from), text_of(c.to)}});
    };
    // The inner query finds the numbers scanned more than once within the period, then the join
    // fetches all their PU and AF scans at the station without a date limit. A number with two
    // scans in the week and one older scan therefore gives three scan rows.
    add(QStringLiteral("duplicate removal 全部運單 (入庫), one station a week"), duplicates::Listing::All,
        "WITH d AS (SELECT jobno FROM pod WHERE stat_code IN ('PU', 'AF') AND upper(loc_code) = " + st
            + " AND \"date\" BETWEEN $1::timestamp AND $2::timestamp GROUP BY jobno HAVING count(*) > 1)"
              " SELECT p.*, m.cc_charge, m.cod_charge FROM d JOIN pod p ON p.jobno = d.jobno"
              " LEFT JOIN manifest m ON m.jobno = p.jobno"
              " WHERE p.stat_code IN ('PU', 'AF') AND upper(p.loc_code) = " + st
            + " ORDER BY p.jobno, p.\"date\", p.id");
    // Here the period limits the listed rows themselves. A null c2 counts as empty, and spaces at
    // its ends are not counted: three remaining characters pass the test, four do not.
    add(QStringLiteral("duplicate removal 已清除結算運單 (入庫), one station a week"), duplicates::Listing::Cleared,
        "SELECT p.*, m.cc_charge, m.cod_charge FROM pod p LEFT JOIN manifest m ON m.jobno = p.jobno"
        " WHERE p.stat_code IN ('PU', 'AF') AND upper(p.loc_code) = " + st
            + " AND p.\"date\" BETWEEN $1::timestamp AND $2::timestamp AND p.visible"
              " AND length(btrim(coalesce(p.c2, ''))) < 4 ORDER BY p.\"date\", p.id");
}

// --- Child-number monitor ---------------------------------------------------------

void add_child_cases()
{
    const QByteArray st = quoted(station.toUpper().toUtf8());
    childmonitor::Criteria c;
    c.status = QStringLiteral("PU");
    c.station = station;
    const childmonitor::Statement s = childmonitor::statement(c);
    const QDateTime to = last_scan;
    const QDateTime from = last_scan.addDays(-7);
    // The period's placeholders come after the status and the station.
    monitor::Statement program;
    // The child statement names its period :date1 and :date2, while the other values are
    // positional. Both become "?" with a cast, so one value list can serve the whole text. The
    // text is copied first because s is constant.
    program.sql = QString(s.sql).replace(QStringLiteral(":date1"), QStringLiteral("?::timestamp"))
                      .replace(QStringLiteral(":date2"), QStringLiteral("?::timestamp"));
    // The values must stand in the order of the question marks: two from the statement, the
    // period, then the remaining two. numbered() later makes these $1 to $6, with the period as $3
    // and $4.
    program.values = {s.values.at(0), s.values.at(1), from, to, s.values.at(2), s.values.at(3)};
    // The inner query picks waybills of more than one piece received at the station in the period,
    // with n4 null or zero. Their OM rows are listed unless the child number has a PU scan of its
    // own there with n4 = 1.
    cases.push_back({QStringLiteral("child-number monitor 收件入庫, one station a week"), program,
                     "SELECT p1.jobno, p1.childjobno, p1.loc_code, p1.loc_name FROM pod p1"
                     " WHERE p1.stat_code = 'OM' AND p1.jobno IN (SELECT p2.jobno FROM pod p2"
                     " JOIN manifest m ON m.jobno = p2.jobno WHERE p2.stat_code = 'PU' AND upper(p2.loc_code) = "
                         + st
                         + " AND p2.\"date\" BETWEEN $1::timestamp AND $2::timestamp AND coalesce(p2.n4, 0) = 0"
                           " AND m.pcs > 1) AND NOT EXISTS (SELECT 1 FROM pod p3 WHERE p3.jobno = p1.childjobno"
                           " AND p3.stat_code = 'PU' AND upper(p3.loc_code) = "
                         + st + " AND p3.n4 = 1)",
                     {text_of(from), text_of(to)}});
}

// --- In-out, network-flow, return-slip and scan-weight monitors --------------------

void add_flow_cases()
{
    // Remembers where this function's cases begin, so the loop at its end leaves the earlier ones
    // alone. With twelve cases before the child-number case and that one itself, it is 13.
    const std::size_t first = cases.size();
    const QDateTime last = last_scan;
    const QDateTime day = last.addDays(-1);
    const QDateTime week = last.addDays(-7);
    const QDateTime month = last.addDays(-31);
    const QByteArray l = text_of(last);
    // Plain text here, not a quoted literal as in the other functions: it is first listed as the
    // value of $3, and the closing loop does the upper-casing and quoting.
    const QByteArray st = station.toUtf8();

    // The anti-join has no date limit, so a DF or OD scan at the station at any time removes the
    // parcel, even one made before the period. $3 appears twice, which matters to the closing
    // loop.
    const QByteArray in_out_hand =
        "SELECT DISTINCT p1.jobno, p1.pcs, p1.ctrno, p1.ctrname, p1.\"date\", p1.operator, p1.loc_name, NULL AS jobno_p2"
        "  FROM pod p1 WHERE p1.stat_code IN ('AF', 'PU') AND upper(p1.loc_code) = $3"
        "   AND p1.\"date\" BETWEEN $1 AND $2"
        "   AND NOT EXISTS (SELECT 1 FROM pod p2 WHERE p2.jobno = p1.jobno AND p2.stat_code IN ('DF', 'OD')"
        "                    AND upper(p2.loc_code) = $3)"
        " ORDER BY p1.\"date\"";
    cases.push_back({QStringLiteral("in-out 有進無出, one station a day"),
                          inoutmonitor::in_out(inoutmonitor::Page::InWithoutOut, station, day, last), in_out_hand,
                          {text_of(day), l, st}});
    cases.push_back({QStringLiteral("in-out 有進無出, one station a week"),
                          inoutmonitor::in_out(inoutmonitor::Page::InWithoutOut, station, week, last), in_out_hand,
                          {text_of(week), l, st}});

    // Distinct pairs first, then counted per station: count(DISTINCT) per
    // group sorts every group and is slower by far.
    const QByteArray runoff_hand =
        "SELECT f.loc_code, coalesce(s.station, '') AS station, count(*) AS cou"
        "  FROM (SELECT DISTINCT loc_code, jobno FROM pod"
        "         WHERE \"date\" BETWEEN $1 AND $2 AND loc_code <> '' AND jobno IS NOT NULL) f"
        "  LEFT JOIN stat s ON s.stano = f.loc_code"
        " GROUP BY f.loc_code, s.station ORDER BY f.loc_code";
    cases.push_back({QStringLiteral("network flow per station, a day"), inoutmonitor::runoff_stations(day, last), runoff_hand, {text_of(day), l}});
    cases.push_back({QStringLiteral("network flow per station, a month"), inoutmonitor::runoff_stations(month, last), runoff_hand, {text_of(month), l}});
    // This is not the sum of the per-station figures: a parcel scanned at three stations counts
    // three times there and once here.
    cases.push_back({QStringLiteral("network flow total, a day"), inoutmonitor::runoff_total(day, last),
                          "SELECT count(DISTINCT jobno) FROM pod WHERE \"date\" BETWEEN $1 AND $2",
                          {text_of(day), l}});

    returnmonitor::Criteria r{returnmonitor::Page::ByDelivery, week, last, station};
    cases.push_back({QStringLiteral("return slips by one delivering station, a week"), returnmonitor::query(r, returnmonitor::Rows::All),
                          "SELECT m.jobno, m.datem, m.custno, m.shipp1, m.isreturn, m.value, m.enaddr2, m.stat_stat,"
                          " m.status, m.stat_code, m.stat_date, p.\"date\", p.loc_name, p.ctrname, NULL AS station"
                          "  FROM pod p JOIN manifest m ON m.jobno = p.jobno"
                          " WHERE p.stat_code = 'OD' AND upper(p.loc_code) = $3 AND p.\"date\" BETWEEN $1 AND $2"
                          "   AND m.mutliated ORDER BY p.\"date\", m.jobno",
                          {text_of(week), l, st}});
    // The same criteria object is turned to the other page once the first case has been built.
    // Without a station the hand-written text has only the two period values, and it filters on
    // the manifest's date instead of a scan's.
    r.page = returnmonitor::Page::BySender;
    r.station.clear();
    cases.push_back({QStringLiteral("return slips of every sender, a week"), returnmonitor::query(r, returnmonitor::Rows::All),
                          "SELECT m.jobno, m.datem, m.custno, m.shipp1, m.isreturn, m.value, m.enaddr2, m.stat_stat,"
                          " m.status, m.stat_code, m.stat_date, NULL AS \"date\", NULL AS loc_name, NULL AS ctrname,"
                          " NULL AS station FROM manifest m WHERE m.datem BETWEEN $1 AND $2 AND m.mutliated"
                          " ORDER BY m.datem, m.jobno",
                          {text_of(week), l}});

    // The left join in the hand-written text keeps scans without a manifest row; their actual
    // weight and the difference are then null. Scans without a scale weight are left out.
    weighmonitor::Criteria w;
    w.page = weighmonitor::Page::Shipping;
    w.from = day;
    w.to = last;
    w.station = station;
    cases.push_back({QStringLiteral("scan weights of one station, a day"), weighmonitor::query(w),
                          "SELECT m.actual, p.\"date\", p.jobno, p.stat_code, p.loc_code, p.loc_name, p.pcs, p.ctrno,"
                          " p.ctrname, p.scale_weig, p.scale_weig - m.actual AS actual1, p.operator, p.remark"
                          "  FROM pod p LEFT JOIN manifest m ON m.jobno = p.jobno"
                          " WHERE p.stat_code = 'DF' AND upper(p.loc_code) = $3 AND p.\"date\" BETWEEN $1 AND $2"
                          "   AND p.scale_weig IS NOT NULL ORDER BY p.\"date\", p.jobno",
                          {text_of(day), l, st}});
    // The record-set run numbers one "?" per value: the station, used twice
    // in some statements, goes in as a constant like the other monitors'.
    for (std::size_t i = first; i < cases.size(); ++i) {
        MonitorCase& c = cases[i];
        // Three values mean that the last one is the station. takeLast() removes it from the list
        // while handing it over, so text and list stay in step and only $1 and $2 remain. It also
        // settles the order: in the in-out text $3 stands before $1, so a plain change to "?"
        // would bind the period's start as the station.
        if (c.hand_values.size() == 3) {
            c.hand_sql.replace("$3", quoted(c.hand_values.takeLast().toUpper()));
        }
    }
}

// Needs last_scan to be set. The order of the calls fixes the case numbers: shipment 0 to 2,
// sign-off 3 to 6, bags 7 to 9, duplicates 10 and 11, child numbers 12, flow 13 to 20. A call put
// in the middle shifts the later ones.
void make_cases()
{
    add_shipment_cases();
    add_okmanage_cases();
    add_bag_cases();
    add_duplicate_cases();
    add_child_cases();
    add_flow_cases();
}

// --- Running ---------------------------------------------------------------------------

PGresult* run_bare(const QByteArray& sql, const QList<QByteArray>& values)
{
    // Holds bare pointers into the caller's byte arrays, which must stay unchanged until
    // PQexecParams() returns.
    std::vector<const char*> v;
    for (const QByteArray& value : values)
        v.push_back(value.constData());
    // No parameter types are given, so the server infers them from the context, such as the date
    // column a value is compared with. Parameters and result are in text format. The caller owns
    // the result and must free it with PQclear(), also after an error.
    return PQexecParams(bare, sql.constData(), int(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
}

void print_plan(const QString& title, const QByteArray& sql, const QList<QByteArray>& values)
{
    // ANALYZE really executes the statement, so printing a plan costs a full run. TIMING OFF
    // spares the clock reading per plan node, which would inflate the run time shown.
    PGresult* r = run_bare("EXPLAIN (ANALYZE, BUFFERS, TIMING OFF) " + sql, values);
    std::fprintf(stderr, "-- %s\n%s\n", qPrintable(title), sql.constData());
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        std::fprintf(stderr, "   %s\n", PQresultErrorMessage(r));
    // Each line of the plan is one row with a single column. A failed statement has no rows, so
    // only the error printed above appears.
    for (int i = 0; i < PQntuples(r); ++i)
        std::fprintf(stderr, "   %s\n", PQgetvalue(r, i, 0));
    PQclear(r);
}

// The program's statement with numbered parameters.
QByteArray numbered(const QString& sql)
{
    // Numbers the placeholders from left to right: "a = ? AND b = ?" becomes "a = $1 AND b = $2".
    // Every question mark is taken for a placeholder, so the statement must not contain one in a
    // literal or an operator.
    QByteArray out = sql.toUtf8();
    for (int i = 1; out.contains('?'); ++i)
        out.replace(out.indexOf('?'), 1, "$" + QByteArray::number(i));
    return out;
}

// Keeps the order of the list, so that entry n belongs to the $n that numbered() wrote.
QList<QByteArray> texts_of(const QVariantList& values)
{
    QList<QByteArray> out;
    for (const QVariant& v : values)
        out << text_of(v);
    return out;
}

// Both sides must fetch the same rows, or the ratio means nothing.
bool same_rows(const MonitorCase& c)
{
    DbError error;
    RecordSet rs;
    if (!monitor::open_statement(&rs, server_link, c.program, &error)) {
        std::fprintf(stderr, "bench_monitors: %s: %s\n", qPrintable(c.name), qPrintable(error.text));
        return false;
    }
    PGresult* r = run_bare(c.hand_sql, c.hand_values);
    // Compares the number of rows, not their contents; a case with equal counts but different rows
    // passes.
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == rs.record_count();
    // The message text belongs to the result, so it has to be printed before PQclear(). It is
    // empty when both statements ran and only the counts differ.
    if (!ok)
        std::fprintf(stderr, "bench_monitors: %s: the program fetched %d rows, the hand-written SQL %d (%s)\n",
                     qPrintable(c.name), rs.record_count(), PQntuples(r), PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

void BM_monitor_program(benchmark::State& state)
{
    const MonitorCase& c = cases.at(state.range(0));
    qint64 rows = 0;
    for (auto _ : state) {
        // A fresh record set in each iteration, so the time covers creating it, running the
        // statement, filling it and freeing it again.
        RecordSet rs;
        DbError error;
        if (!monitor::open_statement(&rs, server_link, c.program, &error)) {
            // After SkipWithError() the loop must not go on, hence the return; the case is then
            // reported as failed instead of with a time.
            state.SkipWithError(qPrintable(error.text));
            return;
        }
        rows = rs.record_count();
    }
    state.counters["rows"] = double(rows);
}

void BM_monitor_bare_baseline(benchmark::State& state)
{
    const MonitorCase& c = cases.at(state.range(0));
    qint64 rows = 0;
    for (auto _ : state) {
        PGresult* r = run_bare(c.hand_sql, c.hand_values);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            // The error text lives inside the result, so it is handed over before the result is
            // cleared.
            state.SkipWithError(PQresultErrorMessage(r));
            PQclear(r);
            return;
        }
        rows = PQntuples(r);
        // Freed within the timed loop, as the record set is in the other two benchmarks; otherwise
        // the results of all iterations would pile up in memory.
        PQclear(r);
    }
    state.counters["rows"] = double(rows);
}

void BM_monitor_hand_recordset(benchmark::State& state)
{
    const MonitorCase& c = cases.at(state.range(0));
    monitor::Statement hand{QString::fromUtf8(c.hand_sql), {}};
    // Counts down so that $1 cannot match the beginning of $10 and leave "?0" behind. The numbers
    // are lost in this step, so each must occur once in the text, in rising order, as $1 and $2 do
    // in every case.
    for (int i = c.hand_values.size(); i >= 1; --i)
        hand.sql.replace(QLatin1Char('$') + QString::number(i), QStringLiteral("?"));
    // The period is bound as text here, in the same form that run_bare() sends.
    for (const QByteArray& v : c.hand_values)
        hand.values << QString::fromUtf8(v);
    qint64 rows = 0;
    for (auto _ : state) {
        RecordSet rs;
        DbError error;
        if (!monitor::open_statement(&rs, server_link, hand, &error)) {
            state.SkipWithError(qPrintable(error.text));
            return;
        }
        rows = rs.record_count();
    }
    state.counters["rows"] = double(rows);
}

}  // namespace

int main(int argc, char** argv)
{
    volumebench::set_time_zone();
    QCoreApplication app(argc, argv);
    // Initialize() takes the benchmark flags it knows out of argv, so whatever is still there
    // afterwards is reported as unknown and ends the run.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ServerLink server(QStringLiteral("bench_monitors"));
    // Supplies both connections and last_scan. Everything below depends on them, so a failure ends
    // the run before any case is built.
    if (!volumebench::connect("bench_monitors", server, &bare, &last_scan))
        return 1;
    server_link = &server;

    make_cases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const MonitorCase& c = cases.at(i);
        // Runs for every case before anything is measured; the first mismatch ends the program.
        if (!same_rows(c))
            return 1;
        // The program's statement is explained over the bare connection too, which takes numbered
        // parameters; hence the conversion of its placeholders and values.
        print_plan(QStringLiteral("%1: %2 (program)").arg(i).arg(c.name), numbered(c.program.sql),
                   texts_of(c.program.values));
        print_plan(QStringLiteral("%1: %2 (hand-written)").arg(i).arg(c.name), c.hand_sql, c.hand_values);
        std::fprintf(stderr, "case %zu: %s\n", i, qPrintable(c.name));
    }
    // DenseRange() includes its upper end, so this is the last index and not the count. The
    // benchmarks are registered here at run time because the number of cases is known only after
    // make_cases(); case 3 runs as BM_monitor_program/3.
    const int last = int(cases.size()) - 1;
    benchmark::RegisterBenchmark("BM_monitor_program", BM_monitor_program)
        ->DenseRange(0, last)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_monitor_bare_baseline", BM_monitor_bare_baseline)
        ->DenseRange(0, last)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_monitor_hand_recordset", BM_monitor_hand_recordset)
        ->DenseRange(0, last)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closed only after the last benchmark, since run_bare() uses this connection throughout.
    PQfinish(bare);
    return 0;
}
