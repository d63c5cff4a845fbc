// The in-out, network-flow, return-slip and scan-weight monitors' main
// queries on the network-sized data set (kestrova-admin load-volume): each
// monitor's statement through the record set over the server link, as its
// window opens it, against the best hand-written SQL for the same rows
// through bare libpq on the same indexes. One station (V0007) and the last
// day or week of the data set; the network flow also over a month, the
// longest period its window takes. The plan of every hand-written statement
// is printed to stderr (EXPLAIN ANALYZE) and the row counts of both sides
// are compared before measuring.
//
// Needs a server database holding the data set: KESTROVA_BENCH_SERVER (as
// kestrova.ini's SERVERNAME), KESTROVA_BENCH_DATABASE, KESTROVA_BENCH_USER.

#include "inoutmonitor.h"
#include "recordset.h"
#include "returnmonitor.h"
#include "serverlink.h"
#include "serversettings.h"
#include "weighmonitor.h"

#include <QCoreApplication>
#include <QSqlDatabase>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <vector>

namespace {

// Both are set in main before the benchmarks run. The link points to a local of main, and the bare
// connection is closed there after the last benchmark.
ServerLink* server_link = nullptr;
PGconn* bare = nullptr;

// Must be upper case, since the hand-written statements compare it with upper(loc_code).
const QString station = QStringLiteral("V0007");

// One query in two forms that must return the same number of rows. The entries of hand_values
// follow the placeholders: the first is $1, the second $2.
struct FlowCase {
    const char* name;
    tracking::Statement program;
    QByteArray hand_sql;
    QList<QByteArray> hand_values;
};
std::vector<FlowCase> flow_cases;
// A constant because the benchmarks are registered during static initialization, when flow_cases
// is still empty. Main compares it with the real size.
constexpr int flow_case_count = 8;

// Whole seconds without a zone, in the form the server reads as a timestamp.
QByteArray text_of(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
}

// The pointers refer to the byte arrays of the caller's list, which outlives this blocking call.
// No types are given, so the server infers them, and results come back as text. An empty array is
// sent as an empty string, not as NULL. The caller must clear the result.
PGresult* run_bare(const QByteArray& sql, const QList<QByteArray>& values)
{
    std::vector<const char*> v;
    for (const QByteArray& value : values)
        v.push_back(value.constData());
    return PQexecParams(bare, sql.constData(), int(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
}

// Periods are counted back from the newest entry and not from today, so an older data set still
// gives full ones. With last at 2024-03-31 18:00 the day begins at 2024-03-30 18:00 and the month
// at 2024-02-29 18:00. BETWEEN includes both ends.
void make_cases(const QDateTime& last)
{
    const QDateTime day = last.addDays(-1);
    const QDateTime week = last.addDays(-7);
    const QDateTime month = last.addDays(-31);
    const QByteArray l = text_of(last);
    const QByteArray st = station.toUtf8();

    // Used for the day and the week alike, as only $1 differs. The inner query has no date limit:
    // a job that has left the station at any time is dropped, even if it left outside the period.
    const QByteArray in_out_hand =
        "SELECT DISTINCT p1.jobno, p1.pcs, p1.ctrno, p1.ctrname, p1.\"date\", p1.operator, p1.loc_name, NULL AS jobno_p2"
        "  FROM pod p1 WHERE p1.stat_code IN ('AF', 'PU') AND upper(p1.loc_code) = $3"
        "   AND p1.\"date\" BETWEEN $1 AND $2"
        "   AND NOT EXISTS (SELECT 1 FROM pod p2 WHERE p2.jobno = p1.jobno AND p2.stat_code IN ('DF', 'OD')"
        "                    AND upper(p2.loc_code) = $3)"
        " ORDER BY p1.\"date\"";
    flow_cases.push_back({"inout_station_day",
                          inoutmonitor::in_out(inoutmonitor::Page::InWithoutOut, station, day, last), in_out_hand,
                          {text_of(day), l, st}});
    flow_cases.push_back({"inout_station_week",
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
    flow_cases.push_back({"runoff_day", inoutmonitor::runoff_stations(day, last), runoff_hand, {text_of(day), l}});
    flow_cases.push_back(
        {"runoff_month", inoutmonitor::runoff_stations(month, last), runoff_hand, {text_of(month), l}});
    // Needs no test for NULL, because count(DISTINCT) skips it. The result is a single row, so the
    // rows counter shows 1 for this case.
    flow_cases.push_back({"runoff_total_day", inoutmonitor::runoff_total(day, last),
                          "SELECT count(DISTINCT jobno) FROM pod WHERE \"date\" BETWEEN $1 AND $2",
                          {text_of(day), l}});

    returnmonitor::Criteria r{returnmonitor::Page::ByDelivery, week, last, station};
    flow_cases.push_back({"return_delivery_week", returnmonitor::query(r, returnmonitor::Rows::All),
                          "SELECT m.jobno, m.datem, m.custno, m.shipp1, m.isreturn, m.value, m.enaddr2, m.stat_stat,"
                          " m.status, m.stat_code, m.stat_date, p.\"date\", p.loc_name, p.ctrname, NULL AS station"
                          "  FROM pod p JOIN manifest m ON m.jobno = p.jobno"
                          " WHERE p.stat_code = 'OD' AND upper(p.loc_code) = $3 AND p.\"date\" BETWEEN $1 AND $2"
                          "   AND m.mutliated ORDER BY p.\"date\", m.jobno",
                          {text_of(week), l, st}});
    // The criteria are reused with the week kept. Without a station the statement has no $3, so
    // only two values follow, and the pod columns are filled with NULL to keep the same column
    // list.
    r.page = returnmonitor::Page::BySender;
    r.station.clear();
    flow_cases.push_back({"return_sender_all_week", returnmonitor::query(r, returnmonitor::Rows::All),
                          "SELECT m.jobno, m.datem, m.custno, m.shipp1, m.isreturn, m.value, m.enaddr2, m.stat_stat,"
                          " m.status, m.stat_code, m.stat_date, NULL AS \"date\", NULL AS loc_name, NULL AS ctrname,"
                          " NULL AS station FROM manifest m WHERE m.datem BETWEEN $1 AND $2 AND m.mutliated"
                          " ORDER BY m.datem, m.jobno",
                          {text_of(week), l}});

    weighmonitor::Criteria w;
    w.page = weighmonitor::Page::Shipping;
    w.from = day;
    w.to = last;
    w.station = station;
    // The left join keeps scans that have no manifest; their actual and actual1 are then NULL.
    flow_cases.push_back({"weigh_station_day", weighmonitor::query(w),
                          "SELECT m.actual, p.\"date\", p.jobno, p.stat_code, p.loc_code, p.loc_name, p.pcs, p.ctrno,"
                          " p.ctrname, p.scale_weig, p.scale_weig - m.actual AS actual1, p.operator, p.remark"
                          "  FROM pod p LEFT JOIN manifest m ON m.jobno = p.jobno"
                          " WHERE p.stat_code = 'DF' AND upper(p.loc_code) = $3 AND p.\"date\" BETWEEN $1 AND $2"
                          "   AND p.scale_weig IS NOT NULL ORDER BY p.\"date\", p.jobno",
                          {text_of(day), l, st}});
}

// ANALYZE really executes the statement, so this also brings its pages into the server's cache
// before anything is measured. TIMING OFF leaves out the clock readings per plan node, which can
// cost more than the work they time.
void explain(const FlowCase& c)
{
    PGresult* r = run_bare("EXPLAIN (ANALYZE, BUFFERS, TIMING OFF) " + c.hand_sql, c.hand_values);
    std::fprintf(stderr, "-- %s\n%s\n", c.name, c.hand_sql.constData());
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        std::fprintf(stderr, "   %s\n", PQresultErrorMessage(r));
    // Each line of the plan is a row with one column. An error result has no rows, so after a
    // failure only the message is printed.
    for (int i = 0; i < PQntuples(r); ++i)
        std::fprintf(stderr, "   %s\n", PQgetvalue(r, i, 0));
    PQclear(r);
}

// The argument is an index into flow_cases. The connection is fetched outside the loop, so the
// time covers the statement, the loading of the rows and the release of the record set.
void BM_flowmonitor_program(benchmark::State& state)
{
    const FlowCase& c = flow_cases.at(size_t(state.range(0)));
    DbError error;
    const QSqlDatabase db = server_link->database(&error);
    qint64 rows = 0;
    for (auto _ : state) {
        // New in each iteration, so that no pass starts from rows already loaded.
        RecordSet rs;
        if (!tracking::open(&rs, db, c.program, &error)) {
            state.SkipWithError(qPrintable(error.text));
            return;
        }
        rows = rs.record_count();
    }
    state.SetLabel(c.name);
    state.counters["rows"] = double(rows);
}

// The counterpart on the same case. The values stay as text in libpq's result, and clearing it
// inside the loop counts its release too.
void BM_flowmonitor_bare_baseline(benchmark::State& state)
{
    const FlowCase& c = flow_cases.at(size_t(state.range(0)));
    qint64 rows = 0;
    for (auto _ : state) {
        PGresult* r = run_bare(c.hand_sql, c.hand_values);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            // The message belongs to the result, so it is handed over before the result is
            // cleared.
            state.SkipWithError(PQresultErrorMessage(r));
            PQclear(r);
            return;
        }
        rows = PQntuples(r);
        PQclear(r);
    }
    state.SetLabel(c.name);
    state.counters["rows"] = double(rows);
}

// Both ends of DenseRange are included, hence the minus one: the indexes run from 0 to 7.
BENCHMARK(BM_flowmonitor_program)->DenseRange(0, flow_case_count - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_flowmonitor_bare_baseline)->DenseRange(0, flow_case_count - 1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // With TZ unset, glibc looks at /etc/localtime again on each local time conversion; naming the
    // file here saves that. It has to happen before the first conversion, and a value set by the
    // user is kept.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ServerSettings settings;
    settings.database = qEnvironmentVariable("KESTROVA_BENCH_DATABASE", QStringLiteral("kestrova"));
    settings.userid = qEnvironmentVariable("KESTROVA_BENCH_USER", QStringLiteral("postgres"));
    const ConnectionSpec spec = connection_spec(settings, qEnvironmentVariable("KESTROVA_BENCH_SERVER"));
    ServerLink server(QStringLiteral("bench_flowmonitors"));
    server.configure(spec);
    DbError error;
    // Opens the link now, so that a wrong server or database ends the program here and not inside
    // a benchmark.
    server.database(&error);
    if (error.is_error()) {
        std::fprintf(stderr, "bench_flowmonitors: %s\n", qPrintable(error.text));
        return 1;
    }
    server_link = &server;
    // Built from the same spec as the link, so both sides talk to the same database. The quotes
    // allow a value that is empty or contains spaces. With no password given, libpq uses its own
    // sources, such as PGPASSWORD or the password file.
    const QByteArray conninfo = QStringLiteral("host='%1' port=%2 dbname='%3' user='%4'")
                                    .arg(spec.host)
                                    .arg(spec.port)
                                    .arg(spec.database, spec.user)
                                    .toUtf8();
    // A failed connection normally still returns an object, which carries the message; the status
    // tells the two apart.
    bare = PQconnectdb(conninfo.constData());
    if (PQstatus(bare) != CONNECTION_OK) {
        std::fprintf(stderr, "bench_flowmonitors: %s\n", PQerrorMessage(bare));
        return 1;
    }
    // max() over no rows still returns one row, holding NULL, hence the second test below. The
    // format matches the pattern parsed afterwards and cuts fractions of a second: 18:30:05.7
    // becomes 18:30:05.
    PGresult* r = PQexec(bare, "SELECT to_char(max(\"date\"), 'YYYY-MM-DD HH24:MI:SS') FROM pod WHERE jobno LIKE 'KV%'");
    if (PQresultStatus(r) != PGRES_TUPLES_OK || PQgetisnull(r, 0, 0)) {
        std::fprintf(stderr, "bench_flowmonitors: the database holds no data set (kestrova-admin load-volume)\n");
        return 1;
    }
    const QDateTime last =
        QDateTime::fromString(QString::fromLatin1(PQgetvalue(r, 0, 0)), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    PQclear(r);
    make_cases(last);
    // With too few cases at() would throw in a benchmark; with too many, the surplus would never
    // be measured.
    if (int(flow_cases.size()) != flow_case_count) {
        std::fprintf(stderr, "bench_flowmonitors: %d cases, not %d\n", int(flow_cases.size()), flow_case_count);
        return 1;
    }

    // The same rows on both sides before anything is measured.
    const QSqlDatabase db = server.database(&error);
    for (const FlowCase& c : flow_cases) {
        explain(c);
        RecordSet rs;
        if (!tracking::open(&rs, db, c.program, &error)) {
            std::fprintf(stderr, "bench_flowmonitors: %s: %s\n", c.name, qPrintable(error.text));
            return 1;
        }
        PGresult* h = run_bare(c.hand_sql, c.hand_values);
        // No record set counts -1 rows, so a failed statement ends in the mismatch branch below.
        const int hand_rows = PQresultStatus(h) == PGRES_TUPLES_OK ? PQntuples(h) : -1;
        PQclear(h);
        if (hand_rows != rs.record_count()) {
            std::fprintf(stderr, "bench_flowmonitors: %s: %d rows against %d by hand\n", c.name, rs.record_count(),
                         hand_rows);
            return 1;
        }
        std::fprintf(stderr, "   rows: %d\n", hand_rows);
    }

    // Reached only when every case has opened on both sides with equal row counts.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PQfinish(bare);
    return 0;
}
