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
// (c) a delta login's changes (100 customers changed, 20 added, the 20
//     added the time before deleted) merged into the 100,000-row file
//     through merge_cache_file, which writes them into the file itself,
//     against the same UPDATE/INSERT/DELETE statements on a plain SQLite
//     table keyed by its code, in one transaction with the same journal and
//     syncs; the whole rewrite that merging did before (and still does for a
//     file without room between its rows) is reported beside it.
// Both sides open and close their connections inside the timed loop.
//
// Needs a server database: KESTROVA_BENCH_SERVER (as kestrova.ini's
// SERVERNAME), KESTROVA_BENCH_DATABASE, KESTROVA_BENCH_USER. The customers
// and a getbase procedure that returns them (as kind 9 does) are created in
// a schema of their own, kestrova_bench, that the bench connection puts
// first on its search path and drops at the end.

#include "apppath.h"
#include "decimal.h"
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

#include <algorithm>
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

// --- (c) the delta -----------------------------------------------------------

const QString stamped_name = QStringLiteral("delta");  // delta.cache: stamped, in key order
const QString rewrite_name = QStringLiteral("rewrite");  // rewrite.cache: no room between rows
RowSet changed_base;  // 100 rows of the file, to be changed
int clno_column = -1;

QString file_in_datas(const QString& name)
{
    return datas() + QLatin1Char('/') + name + QStringLiteral(".cache");
}

// The changes of round `round`: the 100 rows renamed, 20 new codes added
// (between existing ones), the previous round's 20 deleted.
void changes_of(int round, RowSet* changed, QStringList* deleted)
{
    *changed = RowSet();
    changed->set_fields(changed_base.fields());
    for (const QVariantList& row : changed_base.rows()) {
        QVariantList r = row;
        r[3] = QStringLiteral("改%1").arg(round);
        changed->append_row(r);
    }
    deleted->clear();
    for (int i = 0; i < 20; ++i) {
        QVariantList r = changed_base.rows().at(i);
        r[clno_column] = r.at(clno_column).toString() + QStringLiteral("N%1").arg(round);
        changed->append_row(r);
        deleted->append(r.at(clno_column).toString().chopped(QString::number(round).size()) + QString::number(round - 1));
    }
}

void merge_bench(benchmark::State& state, const QString& name)
{
    const QString path = file_in_datas(name);
    int round = 0;
    for (auto _ : state) {
        RowSet changed;
        QStringList deleted;
        ++round;
        state.PauseTiming();
        changes_of(round, &changed, &deleted);
        state.ResumeTiming();
        QString error;
        if (!merge_cache_file(path, changed, deleted,
                              CacheStamp{QStringLiteral("w%1").arg(round), QStringLiteral("s"), QStringLiteral("clno")},
                              &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        if (name == rewrite_name) {
            // Back to a file without room, as one written before rows were
            // spaced: every merge rewrites it.
            state.PauseTiming();
            QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("unspace"));
            file.setDatabaseName(path);
            file.open();
            QSqlQuery(file).exec(QStringLiteral("UPDATE cache_rows SET rowid = -rowid"));
            QSqlQuery(file).exec(QStringLiteral("UPDATE cache_rows SET rowid = -rowid / 4294967296"));
            file.close();
            file = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("unspace"));
            state.ResumeTiming();
        }
    }
}

void BM_merge_in_place(benchmark::State& state) { merge_bench(state, stamped_name); }
void BM_merge_rewrite(benchmark::State& state) { merge_bench(state, rewrite_name); }

void BM_merge_baseline(benchmark::State& state)
{
    const QString path = bench_dir + QStringLiteral("/baseline_delta.sqlite");
    const int width = changed_base.fields().size();
    int round = 0;
    for (auto _ : state) {
        RowSet changed;
        QStringList deleted;
        ++round;
        state.PauseTiming();
        changes_of(round, &changed, &deleted);
        state.ResumeTiming();
        bool ok = true;
        {
            QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("baseline.delta"));
            file.setDatabaseName(path);
            ok = file.open();
            QSqlQuery q(file);
            ok = ok && q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")) && q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
            QStringList sets, marks;
            for (int i = 0; i < width; ++i) {
                sets << QStringLiteral("c%1 = ?").arg(i);
                marks << QStringLiteral("?");
            }
            QSqlQuery update(file), insert(file), remove(file);
            ok = ok && file.transaction()
                 && update.prepare(QStringLiteral("UPDATE cache_rows SET %1 WHERE c%2 = ?")
                                       .arg(sets.join(QLatin1Char(','))).arg(clno_column))
                 && insert.prepare(QStringLiteral("INSERT INTO cache_rows VALUES (%1)").arg(marks.join(QLatin1Char(','))))
                 && remove.prepare(QStringLiteral("DELETE FROM cache_rows WHERE c%1 = ?").arg(clno_column));
            for (const QString& k : deleted) {
                remove.bindValue(0, k);
                ok = ok && remove.exec();
            }
            for (const QVariantList& row : changed.rows()) {
                if (!ok)
                    break;
                for (int i = 0; i < width; ++i) {
                    const QVariant& v = row.at(i);
                    // The values as the cache stores them: decimals in cents, flags 1/0.
                    if (v.metaType() == QMetaType::fromType<Decimal>())
                        update.bindValue(i, v.value<Decimal>().to_string());
                    else
                        update.bindValue(i, v);
                }
                update.bindValue(width, row.at(clno_column));
                ok = update.exec();
                if (ok && update.numRowsAffected() == 0) {
                    for (int i = 0; i < width; ++i)
                        insert.bindValue(i, row.at(i).metaType() == QMetaType::fromType<Decimal>()
                                                ? QVariant(row.at(i).value<Decimal>().to_string())
                                                : row.at(i));
                    ok = insert.exec();
                }
            }
            update.finish();
            insert.finish();
            remove.finish();
            ok = ok && file.commit();
            file.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("baseline.delta"));
        if (!ok) {
            state.SkipWithError("baseline delta failed");
            break;
        }
    }
}

// The cache file as a stamped download in key order, twice (one without room
// between its rows), and the baseline's table with an index on the code.
bool prepare_delta_files()
{
    RecordSet loaded;
    QString error;
    if (!read_cache_file(cache_file_path(QStringLiteral("cust")), &loaded, &error)) {
        std::fprintf(stderr, "bench_cache: %s\n", qPrintable(error));
        return false;
    }
    RowSet rows = loaded.snapshot();
    clno_column = rows.field_index(QStringLiteral("clno"));
    QList<QVariantList> sorted = rows.rows();
    std::sort(sorted.begin(), sorted.end(), [](const QVariantList& a, const QVariantList& b) {
        return code_point_less(a.at(clno_column).toString(), b.at(clno_column).toString());
    });
    RowSet ordered;
    ordered.set_fields(rows.fields());
    for (QVariantList& r : sorted)
        ordered.append_row(std::move(r));
    changed_base = RowSet();
    changed_base.set_fields(rows.fields());
    for (int i = 0; i < 100; ++i)
        changed_base.append_row(ordered.rows().at(i * (ordered.row_count() / 100)));
    const CacheStamp stamp{QStringLiteral("w0"), QStringLiteral("s"), QStringLiteral("clno")};
    for (const QString& name : {stamped_name, rewrite_name}) {
        if (!write_cache_file(file_in_datas(name), ordered, &stamp, &error)) {
            std::fprintf(stderr, "bench_cache: %s\n", qPrintable(error));
            return false;
        }
    }
    QFile::remove(bench_dir + QStringLiteral("/baseline_delta.sqlite"));
    if (!QFile::copy(file_in_datas(stamped_name), bench_dir + QStringLiteral("/baseline_delta.sqlite")))
        return false;
    bool ok = true;
    for (const QString& name : {QStringLiteral("baseline"), QStringLiteral("unspace")}) {
        QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        file.setDatabaseName(name == QLatin1String("baseline") ? bench_dir + QStringLiteral("/baseline_delta.sqlite")
                                                                : file_in_datas(rewrite_name));
        ok = ok && file.open();
        QSqlQuery q(file);
        if (name == QLatin1String("baseline"))
            ok = ok && q.exec(QStringLiteral("CREATE UNIQUE INDEX rows_code ON cache_rows (c%1)").arg(clno_column));
        else
            ok = ok && q.exec(QStringLiteral("UPDATE cache_rows SET rowid = -rowid"))
                 && q.exec(QStringLiteral("UPDATE cache_rows SET rowid = -rowid / 4294967296"));
        q.finish();
        file.close();
        file = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    return ok;
}

BENCHMARK(BM_download_getbase)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_download_baseline)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_load_open_local_cache)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_load_baseline)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_close_loaded_cache)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_merge_in_place)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_merge_baseline)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_merge_rewrite)->Unit(benchmark::kMillisecond)->MinTime(1.0);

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

    if (!prepare_delta_files())
        return 1;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    run(db, QStringLiteral("DROP SCHEMA kestrova_bench CASCADE"));
    return 0;
}
