// The master-data cache against what the same work costs done plainly:
//
// (a) downloading 100,000 customers through Tjb_base_getbase (the procedure
//     call, its cursor fetched into rows, the cache file written to a
//     temporary name, synced and renamed) against a plain SELECT of the same
//     rows whose values are inserted into a new SQLite file in one
//     transaction (prepared INSERT, journal and syncs off);
// (b) loading that cache file with a filter into a closed record set through
//     open_local_cache against a forward-only QSqlQuery over the file's rows
//     table that reads every value; closing the loaded set (freeing its
//     values) is timed separately.
// Both sides open and close their connections inside the timed loop.
//
// Needs a server database: KESTROVA_BENCH_SERVER (as kestrova.ini's
// SERVERNAME), KESTROVA_BENCH_DATABASE, KESTROVA_BENCH_USER. The customers
// and a getbase procedure that returns them (as kind 9 does) are created in
// a schema of their own, kestrova_bench, that the bench connection puts
// first on its search path and drops at the end.

#include "apppath.h"
#include "d_jb_base_getbase.h"
#include "localcache.h"
#include "recordset.h"
#include "serverlink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int customer_count = 100000;

ServerLink* bench_link = nullptr;
QString bench_dir;  // the application folder; its datas/ holds the files

// The rows of kind 9: the alias columns and the customer columns the
// client's customer list uses.
const char* select_customers =
    "SELECT c.clno AS stano, c.cname AS station, c.clno, c.cname, c.chname, c.caddr, c.ename1, c.ename2, "
    "c.enaddr1, c.enaddr2, c.state, c.post_dist, c.pickuparea, c.remark5, c.city, c.country, c.phone, c.faxno, "
    "c.ctc_sale, c.quotype, c.invtitle, c.balance, c.balance1, c.invno, c.isagent "
    "FROM kestrova_bench.cust c WHERE c.loc_code = ";

QString setup_sql()
{
    return QStringLiteral(R"sql(
DROP SCHEMA IF EXISTS kestrova_bench CASCADE;
CREATE SCHEMA kestrova_bench;
CREATE TABLE kestrova_bench.cust (
    clno varchar(20) PRIMARY KEY, cname varchar(20), chname varchar(60), caddr varchar(60), ename1 varchar(60),
    ename2 varchar(60), enaddr1 varchar(60), enaddr2 varchar(30), state varchar(30), post_dist varchar(30),
    pickuparea varchar(20), remark5 varchar(200), city varchar(30), country varchar(30), phone varchar(30),
    faxno varchar(30), ctc_sale varchar(30), quotype boolean NOT NULL DEFAULT false, invtitle varchar(60),
    balance numeric(12,2) NOT NULL DEFAULT 0, balance1 numeric(12,2) NOT NULL DEFAULT 0, invno varchar(30),
    isagent boolean NOT NULL DEFAULT false, loc_code varchar(20));
INSERT INTO kestrova_bench.cust
SELECT 'C' || lpad(g::text, 7, '0'), '客戶' || g, '臺北市信義區客戶有限公司' || g, '臺北市信義路五段' || g || '號',
       'Customer ' || g, 'CLK', 'No. ' || g || ' Xinyi Rd.', '02-2345' || lpad((g % 10000)::text, 4, '0'),
       '臺灣', '110', 'P' || (g % 40), CASE WHEN g % 3 = 0 THEN NULL ELSE '備註' || g END, '臺北', 'TW',
       '02-8765' || lpad((g % 10000)::text, 4, '0'), '02-8765' || lpad((g % 9999)::text, 4, '0'), '王小明',
       g % 2 = 0, '客戶發票抬頭' || g, (g % 100000) * 1.25, (g % 777) * 0.5 - 100, lpad(g::text, 8, '0'),
       g % 10 = 0, 'NA0'
FROM generate_series(1, %1) g;
ANALYZE kestrova_bench.cust;
CREATE FUNCTION kestrova_bench.st_kestrova_getbase20060606(OUT return_value integer, IN p_index integer,
    IN p_isnetwork boolean, IN p_stattype varchar, IN p_tablename varchar, IN p_comnetwork varchar,
    IN p_loc_code varchar, IN p_operator varchar, OUT rs1 refcursor)
LANGUAGE plpgsql AS $$
BEGIN
    return_value := 0;
    OPEN rs1 FOR %2 p_loc_code;
END $$;
)sql")
        .arg(customer_count)
        .arg(QString::fromLatin1(select_customers));
}

QString datas()
{
    return bench_dir + QStringLiteral("/datas");
}

void BM_download_getbase(benchmark::State& state)
{
    Tjb_base_getbase getbase;
    getbase.loc_code = QStringLiteral("NA0");
    if (getbase.connect(*bench_link) != QLatin1String("1")) {
        state.SkipWithError("connect failed");
        return;
    }
    for (auto _ : state) {
        const QString result = getbase.download(datas(), 9, QStringLiteral("cust"));
        if (result != QLatin1String("1")) {
            state.SkipWithError(qPrintable(result));
            break;
        }
    }
}

void BM_download_baseline(benchmark::State& state)
{
    const QString path = bench_dir + QStringLiteral("/baseline.sqlite");
    QSqlDatabase pg = bench_link->database();
    for (auto _ : state) {
        QFile::remove(path);
        QSqlQuery select(pg);
        select.setForwardOnly(true);
        select.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!select.prepare(QString::fromLatin1(select_customers) + QStringLiteral("?"))) {
            state.SkipWithError("prepare failed");
            break;
        }
        select.addBindValue(QStringLiteral("NA0"));
        if (!select.exec()) {
            state.SkipWithError(qPrintable(select.lastError().text()));
            break;
        }
        const int width = select.record().count();
        bool ok = true;
        {
            QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("baseline"));
            file.setDatabaseName(path);
            ok = file.open();
            QSqlQuery q(file);
            ok = ok && q.exec(QStringLiteral("PRAGMA journal_mode=OFF")) && q.exec(QStringLiteral("PRAGMA synchronous=OFF"));
            QStringList columns, marks;
            for (int i = 0; i < width; ++i) {
                columns << QStringLiteral("c%1").arg(i);
                marks << QStringLiteral("?");
            }
            ok = ok && file.transaction()
                 && q.exec(QStringLiteral("CREATE TABLE rows (%1)").arg(columns.join(QLatin1Char(','))))
                 && q.prepare(QStringLiteral("INSERT INTO rows VALUES (%1)").arg(marks.join(QLatin1Char(','))));
            while (ok && select.next()) {
                for (int i = 0; i < width; ++i)
                    q.bindValue(i, select.value(i));
                ok = q.exec();
            }
            q.finish();
            ok = ok && file.commit();
            file.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("baseline"));
        if (!ok) {
            state.SkipWithError("baseline write failed");
            break;
        }
    }
}

void BM_load_open_local_cache(benchmark::State& state)
{
    RecordSet set;
    for (auto _ : state) {
        QString error;
        if (!open_local_cache(&set, QStringLiteral("cust"), QStringLiteral("isagent=true"), &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        benchmark::DoNotOptimize(set.record_count());
        // The program loads a closed data set (the shared lists are closed at
        // log-off and after an update); freeing the rows of a loaded one is
        // measured on its own below.
        state.PauseTiming();
        set.close();
        state.ResumeTiming();
    }
}

// Closing a loaded 100,000-row cache: every value freed. Reported beside the
// load; the bare read frees each row at the next one, so it has no
// counterpart.
void BM_close_loaded_cache(benchmark::State& state)
{
    RecordSet set;
    for (auto _ : state) {
        state.PauseTiming();
        const bool loaded = open_local_cache(&set, QStringLiteral("cust"), QStringLiteral("isagent=true"));
        state.ResumeTiming();
        if (!loaded) {
            state.SkipWithError("load failed");
            break;
        }
        set.close();
    }
}

void BM_load_baseline(benchmark::State& state)
{
    const QString path = cache_file_path(QStringLiteral("cust"));
    for (auto _ : state) {
        qlonglong rows = 0;
        {
            QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("baseline.read"));
            file.setDatabaseName(path);
            file.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (file.open()) {
                QSqlQuery q(file);
                q.setForwardOnly(true);
                if (q.exec(QStringLiteral("SELECT * FROM cache_rows"))) {
                    const int width = q.record().count();
                    while (q.next()) {
                        for (int i = 0; i < width; ++i)
                            benchmark::DoNotOptimize(q.value(i));
                        ++rows;
                    }
                }
            }
            file.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("baseline.read"));
        if (rows != customer_count) {
            state.SkipWithError("baseline read failed");
            break;
        }
    }
}

BENCHMARK(BM_download_getbase)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_download_baseline)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_load_open_local_cache)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_load_baseline)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_close_loaded_cache)->Unit(benchmark::kMillisecond)->MinTime(1.0);

bool run(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        std::fprintf(stderr, "bench_cache: %s\n", qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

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
    QSqlDatabase db = server.database(&error);
    if (error.is_error()) {
        std::fprintf(stderr, "bench_cache: %s\n", qPrintable(error.text));
        return 1;
    }
    // The bench's own getbase comes before any the database has.
    if (!run(db, QStringLiteral("SET client_min_messages = warning")) || !run(db, setup_sql()) || !run(db, QStringLiteral("SET search_path = kestrova_bench, public")))
        return 1;

    QTemporaryDir dir;
    bench_dir = dir.path();
    QDir(bench_dir).mkdir(QStringLiteral("datas"));
    set_app_dir(bench_dir);
    bench_link = &server;
    {
        // The file the load benchmarks read.
        Tjb_base_getbase getbase;
        getbase.loc_code = QStringLiteral("NA0");
        QString result = getbase.connect(server);
        if (result == QLatin1String("1"))
            result = getbase.download(datas(), 9, QStringLiteral("cust"));
        if (result != QLatin1String("1")) {
            std::fprintf(stderr, "bench_cache: %s\n", qPrintable(result));
            return 1;
        }
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    run(db, QStringLiteral("DROP SCHEMA kestrova_bench CASCADE"));
    return 0;
}
