// A procedure call through the call layer against the same procedure called
// through bare libpq on a connection of its own: what the layer adds to a
// round trip. Both sides prepare once; binding the same value, the call and
// reading the answer row (the return value and the server's clock as a
// date and time) are measured.
//
// Needs a database with the program's schema: KESTROVA_BENCH_SERVER (as
// kestrova.ini's SERVERNAME), KESTROVA_BENCH_DATABASE, KESTROVA_BENCH_USER.

#include "datamodule1.h"
#include "serverlink.h"
#include "storedproc.h"

#include <QCoreApplication>
#include <QDateTime>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>

namespace {

ServerLink* bench_link = nullptr;
PGconn* bare = nullptr;

void BM_bare_libpq_call(benchmark::State& state)
{
    const QByteArray when = QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8();
    for (auto _ : state) {
        const char* values[] = {when.constData()};
        PGresult* r = PQexecPrepared(bare, "linkserver", 1, values, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 1) {
            state.SkipWithError(PQresultErrorMessage(r));
            PQclear(r);
            break;
        }
        const int answer = std::atoi(PQgetvalue(r, 0, 0));
        // The clock as the server writes it (ISO, to the second), read by hand:
        // QDateTime::fromString with a format costs more than the call.
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
        std::sscanf(PQgetvalue(r, 0, 1), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &sec);
        const QDateTime clock(QDate(y, mo, d), QTime(h, mi, sec));
        PQclear(r);
        benchmark::DoNotOptimize(answer);
        benchmark::DoNotOptimize(clock);
    }
}

void BM_procedure_call(benchmark::State& state)
{
    Tlinkserver proc(bench_link);
    const QDateTime when = QDateTime::currentDateTime();
    for (auto _ : state) {
        proc.currdate = when;
        if (!proc.check(nullptr)) {
            state.SkipWithError("procedure call failed");
            break;
        }
        benchmark::DoNotOptimize(proc.currdate);
    }
}

BENCHMARK(BM_bare_libpq_call)->MinTime(2.0);
BENCHMARK(BM_procedure_call)->MinTime(2.0);

// The bare side's connection to the same server, with the procedure
// prepared once.
PGconn* connect_bare(const ConnectionSpec& spec)
{
    const QByteArray host = spec.host.toUtf8();
    const QByteArray port = QByteArray::number(spec.port);
    const QByteArray database = spec.database.toUtf8();
    const QByteArray user = spec.user.toUtf8();
    const char* keys[] = {"host", "port", "dbname", "user", "application_name", nullptr};
    const char* values[] = {host.constData(), port.constData(), database.constData(), user.constData(),
                            "bench_proc_call", nullptr};
    PGconn* conn = PQconnectdbParams(keys, values, 0);
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "bench_proc_call: %s", PQerrorMessage(conn));
        PQfinish(conn);
        return nullptr;
    }
    PGresult* r = PQprepare(conn, "linkserver", "SELECT * FROM st_kestrova_linkserver20051110($1::timestamp)", 1,
                            nullptr);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok)
        std::fprintf(stderr, "bench_proc_call: %s", PQresultErrorMessage(r));
    PQclear(r);
    if (!ok) {
        PQfinish(conn);
        return nullptr;
    }
    return conn;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ServerLink server(QStringLiteral("bench"));
    ServerSettings settings;
    settings.database = qEnvironmentVariable("KESTROVA_BENCH_DATABASE", QStringLiteral("kestrova"));
    settings.userid = qEnvironmentVariable("KESTROVA_BENCH_USER", QStringLiteral("postgres"));
    const ConnectionSpec spec = connection_spec(settings, qEnvironmentVariable("KESTROVA_BENCH_SERVER"));
    server.configure(spec);
    DbError error;
    server.database(&error);
    if (error.is_error()) {
        std::fprintf(stderr, "bench_proc_call: %s\n", qPrintable(error.text));
        return 1;
    }
    bench_link = &server;
    bare = connect_bare(spec);
    if (!bare)
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PQfinish(bare);
    return 0;
}
