// One track search on the network-sized data set (kestrova-admin
// load-volume), as the window makes it: its worker (t_track_thread) started,
// the events call and the header call of st_kestrova_zz_track_track20061123
// on a connection the program opened ahead (taken from the link's spares,
// which are replaced while the user types the next number, untimed), its
// report awaited; against the two indexed SELECTs they stand for,
// hand-written, through bare libpq on an open connection, every value read.
// Before measuring, the plans of both sides are printed to stderr (EXPLAIN
// ANALYZE; the procedure's statements through auto_explain of the session).
//
// Needs a server database holding the data set: KESTROVA_BENCH_SERVER (as
// kestrova.ini's SERVERNAME), KESTROVA_BENCH_DATABASE, KESTROVA_BENCH_USER.

#include "d_track.h"
#include "serverlink.h"
#include "serversettings.h"
#include "t_track_thread.h"
#include "volumebench.h"
#include "workerthread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>

namespace {

ServerLink* server_link = nullptr;
PGconn* bare = nullptr;
QByteArray waybill;

const char* const events_sql =
    "SELECT p.jobno, p.\"date\", p.stat_name, p.loc_name, p.ctrname, p.pcs, p.refno, p.operator, p.mani_id,"
    " p.stat_date, p.stat_time, (upper(p.stat_code) = 'OK') AS sign, p.manino, p.stat_code, p.remark, p.ctrno,"
    " p.loc_code, p.n1, p.c2, p.childjobno, coalesce(nullif(p.refno, ''), p.childjobno) AS refchild"
    " FROM pod p WHERE upper(p.jobno) = upper($1) ORDER BY p.\"date\", p.id";
const char* const header_sql =
    "SELECT m.clno, m.shipp, m.jobno, m.sdname, m.datem, m.sdtel, m.manino, m.sdaddr1, m.\"date\", m.unifyno,"
    " m.refno, m.consinee, m.shipp1, m.tel, m.enaddr2, m.consin, m.hub, m.enconsin1, m.tran_name, m.cnaddr,"
    " m.loc_code, m.enaddr3, m.sdaddr2, m.enconsin2, m.recountry, coalesce(m.iskm, false) AS iskm, m.product,"
    " m.checkdate, m.pcs, m.cc, m.weig, m.actual, m.prodno, m.descr, m.cc_charge, m.cur, m.cod_charge, m.made,"
    " m.remark, EXISTS (SELECT 1 FROM mark k WHERE k.isproblem = '1' AND upper(k.jobno) = upper(m.jobno)) AS nots,"
    " coalesce(m.invoice, false) AS invoice, coalesce(m.mutliated, false) AS mutliated, m.value, m.charge,"
    " m.operator FROM manifest m WHERE upper(m.jobno) = upper($1)";

PGresult* run_bare(const char* sql)
{
    const char* values[] = {waybill.constData()};
    return PQexecParams(bare, sql, 1, nullptr, values, nullptr, nullptr, 0);
}

// Stands in for the window: waits for the worker's last report.
class SearchWindow : public QObject {
public:
    QEventLoop loop;

protected:
    void customEvent(QEvent* event) override
    {
        if (event->type() == ThreadMessageEvent::event_type()
            && static_cast<ThreadMessageEvent*>(event)->wparam() == t_track_thread::finished)
            loop.quit();
    }
};

// As the user types the next number: a connection is ready again.
bool connection_ready()
{
    const QDeadlineTimer typing(30000);
    while (server_link->ready_ahead() < 1 && !typing.hasExpired())
        QThread::msleep(1);
    return server_link->ready_ahead() >= 1;
}

void BM_track_program(benchmark::State& state)
{
    qint64 rows = 0;
    server_link->open_ahead(1);
    for (auto _ : state) {
        state.PauseTiming();
        if (!connection_ready()) {
            state.SkipWithError("no connection was opened ahead");
            return;
        }
        state.ResumeTiming();
        SearchWindow window;
        WorkerPtr<t_track_thread> worker(new t_track_thread(&window, *server_link, QString::fromUtf8(waybill), 1,
                                                            track::waybill, QStringLiteral("bench")));
        window.loop.exec();
        if (!worker->events_open() || !worker->header_open()) {
            state.SkipWithError(qPrintable(worker->error().text));
            return;
        }
        rows = worker->events().row_count() + worker->header().row_count();
    }
    state.counters["rows"] = double(rows);
}

void BM_track_bare_baseline(benchmark::State& state)
{
    qint64 rows = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        rows = 0;
        for (const char* sql : {events_sql, header_sql}) {
            PGresult* r = run_bare(sql);
            if (PQresultStatus(r) != PGRES_TUPLES_OK) {
                state.SkipWithError(PQresultErrorMessage(r));
                PQclear(r);
                return;
            }
            // Every value read, as the program reads them into its rows.
            const int n = PQntuples(r);
            const int columns = PQnfields(r);
            for (int row = 0; row < n; ++row) {
                for (int c = 0; c < columns; ++c) {
                    if (!PQgetisnull(r, row, c))
                        bytes += QByteArray(PQgetvalue(r, row, c), PQgetlength(r, row, c)).size();
                }
            }
            rows += n;
            PQclear(r);
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.counters["rows"] = double(rows);
}

void explain(const char* title, const QByteArray& sql)
{
    PGresult* r = run_bare(sql.constData());
    std::fprintf(stderr, "-- %s\n", title);
    if (PQresultStatus(r) != PGRES_TUPLES_OK && PQresultStatus(r) != PGRES_COMMAND_OK)
        std::fprintf(stderr, "   %s\n", PQresultErrorMessage(r));
    for (int i = 0; i < PQntuples(r); ++i)
        std::fprintf(stderr, "   %s\n", PQgetvalue(r, i, 0));
    PQclear(r);
}

// The plans of the procedure's own statements: auto_explain in the bare
// session, then the procedure called there with its cursors fetched.
void explain_procedure()
{
    PGresult* r = PQexec(bare, "LOAD 'auto_explain'; SET auto_explain.log_min_duration = 0;"
                               " SET auto_explain.log_nested_statements = on; SET auto_explain.log_analyze = on;"
                               " SET client_min_messages = log;");
    const bool loaded = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (!loaded) {
        std::fprintf(stderr, "-- the procedure's plans: auto_explain is not available\n");
        return;
    }
    PQsetNoticeProcessor(bare, [](void*, const char* message) { std::fprintf(stderr, "   %s", message); }, nullptr);
    for (const char* type : {"2", "1"}) {
        std::fprintf(stderr, "-- procedure, table type %s\n", type);
        const QByteArray call = QByteArray("BEGIN; SELECT 1 FROM st_kestrova_zz_track_track20061123(1, ") + type
                                + ", 1, '" + waybill + "', 'bench'); FETCH ALL rs1; COMMIT;";
        PQclear(PQexec(bare, call.constData()));
    }
    PQclear(PQexec(bare, "SET client_min_messages = notice; SET auto_explain.log_min_duration = -1;"));
    PQsetNoticeProcessor(bare, [](void*, const char*) {}, nullptr);
}

}  // namespace

BENCHMARK(BM_track_program)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_track_bare_baseline)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    volumebench::set_time_zone();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ServerLink server(QStringLiteral("bench_track"));
    QDateTime last_scan;
    if (!volumebench::connect("bench_track", server, &bare, &last_scan))
        return 1;
    server_link = &server;
    // A waybill of the data set with its scans (the last one received).
    PGresult* r = PQexec(bare, "SELECT p.jobno FROM pod p WHERE p.jobno LIKE 'KV%' AND p.stat_code = 'OK'"
                               " ORDER BY p.id DESC LIMIT 1");
    if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 1) {
        std::fprintf(stderr, "bench_track: the database holds no data set (kestrova-admin load-volume)\n");
        return 1;
    }
    waybill = QByteArray(PQgetvalue(r, 0, 0)).toLower();
    PQclear(r);
    std::fprintf(stderr, "waybill: %s\n", waybill.constData());
    explain("events (hand-written)", QByteArray("EXPLAIN (ANALYZE, BUFFERS, TIMING OFF) ") + events_sql);
    explain("header (hand-written)", QByteArray("EXPLAIN (ANALYZE, BUFFERS, TIMING OFF) ") + header_sql);
    explain_procedure();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PQfinish(bare);
    return 0;
}
