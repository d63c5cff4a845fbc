// The POD query's main query on the network-sized data set (kestrova-admin
// load-volume): the program's path (podquery::open_by_time into a record
// set over the server link, as the window runs it) against the best
// hand-written SQL for the same rows through bare libpq on the same indexes,
// and the same hand-written SQL through the record set (the statement alone).
// Cases: one station for a day, a month and a year; every station for a day
// and for a month (the longest period the window allows without a station).
// Before measuring, the plan of each case and of a one-waybill lookup is
// printed to stderr (EXPLAIN ANALYZE).
//
// Needs a server database holding the data set: KESTROVA_BENCH_SERVER (as
// kestrova.ini's SERVERNAME), KESTROVA_BENCH_DATABASE, KESTROVA_BENCH_USER.

#include "podquery.h"
#include "recordset.h"
#include "serverlink.h"
#include "serversettings.h"

#include <QCoreApplication>
#include <QSqlDatabase>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>

namespace {

ServerLink* server_link = nullptr;
PGconn* bare = nullptr;
QDateTime last_scan;

const QString station = QStringLiteral("V0007");

struct Case {
    const char* name;
    bool one_station;
    int days;
};
const Case cases[] = {
    {"station_day", true, 1},  {"station_month", true, 31}, {"station_year", true, 365},
    {"all_day", false, 1},     {"all_month", false, 31},
};

podquery::ByTime criteria(const Case& c)
{
    podquery::ByTime t;
    t.operation = QStringLiteral("收件");
    t.to = last_scan;
    t.from = last_scan.addDays(-c.days);
    if (c.one_station)
        t.station = station;
    return t;
}

// The hand-written statement for the same rows: constants where the program
// binds the fixed ones, the period bound.
QByteArray hand_sql(const Case& c)
{
    QByteArray sql = "SELECT * FROM pod WHERE stat_code = 'PU' AND \"date\" BETWEEN $1 AND $2";
    if (c.one_station)
        sql += " AND upper(loc_code) = '" + station.toUtf8() + "'";
    return sql;
}

PGresult* run_bare(const QByteArray& sql, const podquery::ByTime& t)
{
    const QByteArray from = t.from.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    const QByteArray to = t.to.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    const char* values[] = {from.constData(), to.constData()};
    return PQexecParams(bare, sql.constData(), 2, nullptr, values, nullptr, nullptr, 0);
}

void BM_podquery_program(benchmark::State& state)
{
    const Case& c = cases[state.range(0)];
    const podquery::ByTime t = criteria(c);
    DbError error;
    const QSqlDatabase db = server_link->database(&error);
    qint64 rows = 0;
    for (auto _ : state) {
        RecordSet rs;
        if (!podquery::open_by_time(&rs, db, t, &error)) {
            state.SkipWithError(qPrintable(error.text));
            return;
        }
        rows = rs.record_count();
    }
    state.SetLabel(c.name);
    state.counters["rows"] = double(rows);
}

void BM_podquery_bare_baseline(benchmark::State& state)
{
    const Case& c = cases[state.range(0)];
    const podquery::ByTime t = criteria(c);
    const QByteArray sql = hand_sql(c);
    qint64 rows = 0;
    for (auto _ : state) {
        PGresult* r = run_bare(sql, t);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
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

// The hand-written statement through the same record set: what is left of
// the difference is the statement's, not the client's.
void BM_podquery_hand_recordset(benchmark::State& state)
{
    const Case& c = cases[state.range(0)];
    const podquery::ByTime t = criteria(c);
    QString sql = QString::fromUtf8(hand_sql(c));
    sql.replace(QLatin1String("$1"), QLatin1String("?")).replace(QLatin1String("$2"), QLatin1String("?"));
    DbError error;
    const QSqlDatabase db = server_link->database(&error);
    qint64 rows = 0;
    for (auto _ : state) {
        RecordSet rs;
        if (!rs.open_query(db, sql, {t.from, t.to}, &error)) {
            state.SkipWithError(qPrintable(error.text));
            return;
        }
        rows = rs.record_count();
    }
    state.SetLabel(c.name);
    state.counters["rows"] = double(rows);
}

void explain(const char* title, const QByteArray& sql, const podquery::ByTime& t)
{
    PGresult* r = run_bare("EXPLAIN (ANALYZE, BUFFERS, TIMING OFF) " + sql, t);
    std::fprintf(stderr, "-- %s\n%s\n", title, sql.constData());
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        std::fprintf(stderr, "   %s\n", PQresultErrorMessage(r));
    for (int i = 0; i < PQntuples(r); ++i)
        std::fprintf(stderr, "   %s\n", PQgetvalue(r, i, 0));
    PQclear(r);
}

}  // namespace

BENCHMARK(BM_podquery_program)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_podquery_bare_baseline)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_podquery_hand_recordset)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // As the program starts (src/app/main.cpp).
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
    ServerLink server(QStringLiteral("bench_podquery"));
    server.configure(spec);
    DbError error;
    server.database(&error);
    if (error.is_error()) {
        std::fprintf(stderr, "bench_podquery: %s\n", qPrintable(error.text));
        return 1;
    }
    server_link = &server;

    const QByteArray conninfo = QStringLiteral("host='%1' port=%2 dbname='%3' user='%4'")
                                    .arg(spec.host)
                                    .arg(spec.port)
                                    .arg(spec.database, spec.user)
                                    .toUtf8();
    bare = PQconnectdb(conninfo.constData());
    if (PQstatus(bare) != CONNECTION_OK) {
        std::fprintf(stderr, "bench_podquery: %s\n", PQerrorMessage(bare));
        return 1;
    }
    PGresult* r = PQexec(bare, "SELECT to_char(max(\"date\"), 'YYYY-MM-DD HH24:MI:SS'), count(*) FROM pod "
                               "WHERE jobno LIKE 'KV%'");
    if (PQresultStatus(r) != PGRES_TUPLES_OK || PQgetisnull(r, 0, 0)) {
        std::fprintf(stderr, "bench_podquery: the database holds no data set (kestrova-admin load-volume)\n");
        return 1;
    }
    last_scan = QDateTime::fromString(QString::fromLatin1(PQgetvalue(r, 0, 0)), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    std::fprintf(stderr, "data set: %s scans, the last at %s\n", PQgetvalue(r, 0, 1), PQgetvalue(r, 0, 0));
    PQclear(r);

    // The program's own statement (as podquery builds it) and the waybill
    // lookups the scan-record windows make.
    for (const Case& c : cases) {
        const podquery::Statement s = podquery::by_time(criteria(c));
        QByteArray sql = s.sql.toUtf8();
        for (int i = 1; sql.contains('?'); ++i)
            sql.replace(sql.indexOf('?'), 1, i <= 2 ? "$" + QByteArray::number(i)
                                                    : "'" + s.values.at(i - 1).toString().toUtf8() + "'");
        explain(c.name, sql, criteria(c));
    }
    explain("one waybill (upper)", "SELECT * FROM pod WHERE upper(jobno) = upper('KV0000123457') AND $1::text <> $2::text",
            criteria(cases[0]));
    explain("one waybill", "SELECT * FROM pod WHERE jobno = 'KV0000123457' AND $1::text <> $2::text", criteria(cases[0]));
    explain("one bag (upper)",
            "SELECT * FROM pod WHERE upper(bagno) = upper((SELECT bagno FROM pod WHERE jobno = 'KV0000123457' "
            "AND stat_code = 'BI')) AND stat_code = 'BI' AND $1::text <> $2::text",
            criteria(cases[0]));

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PQfinish(bare);
    return 0;
}
