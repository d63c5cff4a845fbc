// Opening the customer list on 100,000 customers, against a bare SELECT of
// the same rows on the same connection.
//
// BM_customer_list runs the customer search with 全部客戶資料 (an empty
// condition) as the user does - the search dialog's 查找 on the customer
// window - so the statement the search builds runs, the window's list (the
// previous rows freed) takes the rows and binds itself to the table, the
// count is set, and the window with the grid filled is painted once.
// BM_bare_recordset_baseline runs the same statement text on the same
// connection straight into a record set of its own (no window, no grid, no
// binding), freed at the end of the iteration: the ratio of the two is the
// cost of the window over the rows themselves. BM_bare_rowset_baseline does
// the same through a plain forward-only QSqlQuery into a RowSet, for
// reference.
//
// Needs a server database: KESTROVA_BENCH_SERVER (as kestrova.ini's
// SERVERNAME), KESTROVA_BENCH_DATABASE, KESTROVA_BENCH_USER. The customers
// are made in a schema of their own, kestrova_bench_cust, that the bench
// connection puts first on its search path and drops at the end.

#include "apppath.h"
#include "custfile.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "loginvalues.h"
#include "o_cust_finddlg.h"
#include "o_custfrm.h"
#include "recordset.h"
#include "rowset.h"
#include "serverlink.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int customer_count = 100000;

ServerLink* bench_link = nullptr;
To_custForm* window = nullptr;
To_cust_finddialog* finder = nullptr;

QString setup_sql()
{
    return QStringLiteral(R"sql(
DROP SCHEMA IF EXISTS kestrova_bench_cust CASCADE;
CREATE SCHEMA kestrova_bench_cust;
CREATE TABLE kestrova_bench_cust.cust
    (LIKE public.cust INCLUDING DEFAULTS INCLUDING CONSTRAINTS INCLUDING INDEXES);
INSERT INTO kestrova_bench_cust.cust
    (clno, cname, chname, ename1, caddr, enaddr1, city, state, country, phone, faxno, post_dist, email,
     ctc_sale, account, sector, loc_code, pickuparea, dayofweek, redytime, invtitle, invno, invaddr,
     bill_cycle, ctc_acc, enaddr2, payterm, paydate, discnt, discnt_out, quotype, balance, balance1,
     susp_date, agree_date, isagent, iscommon, isinvoice, remark, lano, ename2)
SELECT 'C' || lpad(g::text, 7, '0'), '客戶' || g, '臺北市信義區客戶有限公司' || g, 'Customer ' || g,
       '臺北市信義路五段' || g || '號', 'No. ' || g || ', Sec. 5, Xinyi Rd., Taipei City', '臺北市', '臺灣',
       'TAIWAN', '02-2345-' || lpad((g % 10000)::text, 4, '0'), '02-2346-' || lpad((g % 10000)::text, 4, '0'),
       '110', 'c' || g || '@example.tw', '王小明', 'TPE05', 'TPE01',
       (ARRAY['TPE', 'TYN', 'KHH', 'HQ'])[1 + g % 4], 'TPE-A1', '1-2-3-4-5- - ', '14:00',
       '客戶發票抬頭' || g, lpad(g::text, 8, '0'), '臺北市信義路五段' || g || '號', 'PP', '李會計',
       '02-2345-0000', 30, '每月25日', CASE WHEN g % 3 = 0 THEN 1001 END, CASE WHEN g % 7 = 0 THEN 1002 END,
       g % 2 = 0, (g % 1000) * 100, (g % 777) * 0.5, timestamp '2106-03-01',
       timestamp '2024-01-01' + (g % 365) * interval '1 day', g % 10 = 0, g % 50 = 0, true,
       CASE WHEN g % 4 = 0 THEN '備註' || g END, g % 5, 'tpe01'
FROM generate_series(1, %1) g;
ANALYZE kestrova_bench_cust.cust;
)sql")
        .arg(customer_count);
}

bool run(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        std::fprintf(stderr, "bench_custlist: %s\n", qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

void BM_customer_list(benchmark::State& state)
{
    const QLabel* count = window->findChild<QLabel*>(QStringLiteral("Label_num"));
    for (auto _ : state) {
        finder->BitBtn_saveClick();
        QCoreApplication::processEvents();
        const QPixmap painted = window->grab();
        benchmark::DoNotOptimize(painted.cacheKey());
        if (window->ADOQuery->record_count() != customer_count || count->text().toInt() != customer_count) {
            state.SkipWithError("the list does not hold every customer");
            break;
        }
    }
}

QString list_sql()
{
    return custfile::search_query(true, custfile::Choice::all, {}, false, {})->sql;
}

void BM_bare_recordset_baseline(benchmark::State& state)
{
    const QString sql = list_sql();
    QSqlDatabase db = bench_link->database();
    for (auto _ : state) {
        RecordSet rows;
        DbError error;
        if (!rows.open_query(db, sql, {}, &error)) {
            state.SkipWithError(qPrintable(error.text));
            break;
        }
        if (rows.record_count() != customer_count) {
            state.SkipWithError("the select does not hold every customer");
            break;
        }
    }
}

void BM_bare_rowset_baseline(benchmark::State& state)
{
    const QString sql = list_sql();
    QSqlDatabase db = bench_link->database();
    for (auto _ : state) {
        QSqlQuery select(db);
        select.setForwardOnly(true);
        select.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!select.exec(sql)) {
            state.SkipWithError(qPrintable(select.lastError().text()));
            break;
        }
        const RowSet rows = RowSet::from_query(select);
        if (rows.row_count() != customer_count) {
            state.SkipWithError("the select does not hold every customer");
            break;
        }
    }
}

BENCHMARK(BM_customer_list)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_bare_recordset_baseline)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_bare_rowset_baseline)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    QTemporaryDir dir;
    set_app_dir(dir.path());
    TDataModule1 module;
    ServerSettings settings;
    settings.database = qEnvironmentVariable("KESTROVA_BENCH_DATABASE", QStringLiteral("kestrova"));
    settings.userid = qEnvironmentVariable("KESTROVA_BENCH_USER", QStringLiteral("postgres"));
    module.ADOConnection.configure(connection_spec(settings, qEnvironmentVariable("KESTROVA_BENCH_SERVER")));
    bench_link = &module.ADOConnection;
    DbError error;
    QSqlDatabase db = bench_link->database(&error);
    if (error.is_error()) {
        std::fprintf(stderr, "bench_custlist: %s\n", qPrintable(error.text));
        return 1;
    }
    // The bench's customers come before the database's own.
    if (!run(db, QStringLiteral("SET client_min_messages = warning")) || !run(db, setup_sql())
        || !run(db, QStringLiteral("SET search_path = kestrova_bench_cust, public")))
        return 1;

    // A user who may list every station's customers.
    login().login_userid = QStringLiteral("admin");
    login().login_group = QStringLiteral("ADMIN");
    login().login_station_type = QStringLiteral("2");
    login().login_station_code = QStringLiteral("HQ");
    login().login_online = true;

    {
        auto form = std::make_unique<To_custForm>(1);
        form->resize(1280, 800);
        form->show();
        QCoreApplication::processEvents();
        auto dialog = std::make_unique<To_cust_finddialog>(form.get());
        dialog->findChild<QRadioButton*>(QStringLiteral("Radio_5"))->setChecked(true);
        window = form.get();
        finder = dialog.get();

        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        finder = nullptr;
        window = nullptr;
    }
    run(db, QStringLiteral("DROP SCHEMA kestrova_bench_cust CASCADE"));
    return 0;
}
