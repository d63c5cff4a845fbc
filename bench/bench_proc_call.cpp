// A procedure call through the call layer against a bare "SELECT 1" on the
// same connection: what the layer adds to a round trip (preparation is done
// once; binding, the call and reading the outputs are measured).
//
// Needs a database with the program's schema: KESTROVA_BENCH_SERVER (as
// kestrova.ini's SERVERNAME), KESTROVA_BENCH_DATABASE, KESTROVA_BENCH_USER.

#include "datamodule1.h"
#include "serverlink.h"
#include "storedproc.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

ServerLink* bench_link = nullptr;

void BM_bare_select_1(benchmark::State& state)
{
    QSqlQuery q(bench_link->database());
    for (auto _ : state) {
        if (!q.exec(QStringLiteral("SELECT 1")) || !q.next()) {
            state.SkipWithError("SELECT 1 failed");
            break;
        }
        benchmark::DoNotOptimize(q.value(0).toInt());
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

BENCHMARK(BM_bare_select_1)->MinTime(2.0);
BENCHMARK(BM_procedure_call)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ServerLink server(QStringLiteral("bench"));
    ServerSettings settings;
    settings.database = qEnvironmentVariable("KESTROVA_BENCH_DATABASE", QStringLiteral("kestrova"));
    settings.userid = qEnvironmentVariable("KESTROVA_BENCH_USER", QStringLiteral("postgres"));
    server.configure(connection_spec(settings, qEnvironmentVariable("KESTROVA_BENCH_SERVER")));
    DbError error;
    server.database(&error);
    if (error.is_error()) {
        std::fprintf(stderr, "bench_proc_call: %s\n", qPrintable(error.text));
        return 1;
    }
    bench_link = &server;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
