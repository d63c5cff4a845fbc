// Pricing 10,000 shipments through the price request, as waybill entry does
// (one Tquote_quote, prepared once, price type 1: the contract first, then
// the quote file), against 10,000 bare indexed SELECTs of the matching price
// row on the same connection - the floor of any price look-up: one round
// trip reading one row whose file, area and band the client already knows.
//
// The data is the size of a real network, made in a schema of its own,
// kestrova_bench_price, that the bench connection puts first on its search
// path and drops at the end: 60 stations, 600 customers, 300 quote files over
// 20 zone schemes, 3,000 destinations (60,000 zone entries), 21,600 quote
// rows, 100 contracts of other customers. The shipments are drawn once
// (fixed seed) over every file, destination and weight band, and both
// benchmarks walk the same list; each answer is checked.
//
// Needs a server database: KESTROVA_BENCH_SERVER (as kestrova.ini's
// SERVERNAME), KESTROVA_BENCH_DATABASE, KESTROVA_BENCH_USER.

#include "d_quote_quote.h"
#include "datamodule1.h"
#include "serverlink.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int shipment_count = 10000;
constexpr int customer_count = 600;
constexpr int file_count = 300;
constexpr int scheme_count = 20;
constexpr int area_count = 12;
constexpr int destination_count = 3000;

ServerLink* bench_link = nullptr;

struct Shipment {
    QString clno;
    QString dest;
    QString product;
    Decimal weig;
    // What the bare select needs to know already.
    int quoteno = 0;
    QString area;
};
std::vector<Shipment> shipments;

// Files 1..300 over schemes ZS01..ZS20; destination n is in area
// 1 + (n + scheme) % 12 of each scheme. Each file prices every area in four
// bands for parcels ("SPX") and two for documents; customers of even number
// have a file, B0001 to B0300 file n, the others file (n % 300) + 1.
QString setup_sql()
{
    return QStringLiteral(R"sql(
DROP SCHEMA IF EXISTS kestrova_bench_price CASCADE;
CREATE SCHEMA kestrova_bench_price;
SET search_path = kestrova_bench_price, public;
CREATE TABLE company        (LIKE public.company        INCLUDING ALL);
CREATE TABLE stat           (LIKE public.stat           INCLUDING ALL);
CREATE TABLE cust           (LIKE public.cust           INCLUDING ALL);
CREATE TABLE dest           (LIKE public.dest           INCLUDING ALL);
CREATE TABLE quote_area     (LIKE public.quote_area     INCLUDING ALL);
CREATE TABLE hub_area       (LIKE public.hub_area       INCLUDING ALL);
CREATE TABLE area_dest      (LIKE public.area_dest      INCLUDING ALL);
CREATE TABLE quoteno        (LIKE public.quoteno        INCLUDING ALL);
CREATE TABLE quote          (LIKE public.quote          INCLUDING ALL);
CREATE TABLE bargain        (LIKE public.bargain        INCLUDING ALL);
CREATE TABLE bargain_child  (LIKE public.bargain_child  INCLUDING ALL);
CREATE TABLE bargain_detail (LIKE public.bargain_detail INCLUDING ALL);
CREATE TABLE bargain_audit  (LIKE public.bargain_audit  INCLUDING ALL);

INSERT INTO company (network, cname, cur) SELECT 'n' || g, '網絡' || g, 'NTD' FROM generate_series(1, 3) g;
INSERT INTO stat (stano, station, balance, stattype, isnetwork, cur1)
SELECT 'S' || lpad(g::text, 2, '0'), '站' || g, 'n' || (1 + g % 3), '0', true, CASE WHEN g % 2 = 0 THEN 'NTD' END
  FROM generate_series(1, 60) g;
INSERT INTO dest (ename, cname, country)
SELECT 'D' || lpad(g::text, 4, '0'), '目的地' || g, 'TAIWAN' FROM generate_series(1, %5) g;
INSERT INTO quote_area (quoteno, quotename, loc_code)
SELECT 'ZS' || lpad(s::text, 2, '0'), '分區' || s, 'S01' FROM generate_series(1, %3) s;
INSERT INTO hub_area (hub, area, areaname)
SELECT 'ZS' || lpad(s::text, 2, '0'), 'A' || lpad(a::text, 2, '0'), '區' || a
  FROM generate_series(1, %3) s, generate_series(1, %4) a;
INSERT INTO area_dest (hub, area, ename, cname)
SELECT 'ZS' || lpad(s::text, 2, '0'), 'A' || lpad((1 + (d + s) % %4)::text, 2, '0'), 'D' || lpad(d::text, 4, '0'),
       '目的地' || d
  FROM generate_series(1, %3) s, generate_series(1, %5) d;
INSERT INTO quoteno (quoteno, quotename, quotetype, quote_area, loc_code)
SELECT f, '報價' || f, 'A', 'ZS' || lpad((1 + f % %3)::text, 2, '0'), 'S' || lpad((1 + f % 60)::text, 2, '0')
  FROM generate_series(1, %2) f;
INSERT INTO quote (quoteno, type, dest, wt_break1, wt_break2, igram, iunit, ngram, nunit)
SELECT f, b.type, 'A' || lpad(a::text, 2, '0'), b.lo, b.hi, b.ig, 50 + a * 5 + f % 7 + b.lo, 0.5, 10 + a + f % 3
  FROM generate_series(1, %2) f, generate_series(1, %4) a,
       (VALUES ('SPX', 0, 5, 1.0), ('SPX', 5, 20, 5.0), ('SPX', 20, 50, 20.0), ('SPX', 50, 1000, 50.0),
               ('DOX', 0, 2, 0.5), ('DOX', 2, 1000, 2.0)) AS b(type, lo, hi, ig);
INSERT INTO cust (clno, cname, loc_code, discnt)
SELECT 'B' || lpad(g::text, 4, '0'), '客戶' || g, 'S' || lpad((1 + g % 60)::text, 2, '0'),
       CASE WHEN g % 2 = 0 THEN 1 + g % %2 END
  FROM generate_series(1, %1) g;
INSERT INTO bargain (bargain_no, bargain_name, bargain_type, clno, isavail, date_start, date_end)
SELECT 'HT' || g, '合同' || g, 'AA', 'B' || lpad((2 * g - 1)::text, 4, '0'), true, '2024-01-01', NULL
  FROM generate_series(1, 100) g;
INSERT INTO bargain_audit (bargain_no, clno) SELECT 'HT' || g, 'B' || lpad((2 * g - 1)::text, 4, '0')
  FROM generate_series(1, 100) g;
INSERT INTO bargain_child (bargain_no, bargain_childno, hub_area, bargain_type, bargain_cur)
SELECT 'HT' || g, 'OTH', 'ZS01', 'B', 'NTD' FROM generate_series(1, 100) g;
INSERT INTO bargain_detail (bargain_no, bargain_childno, bargain_type, pptype, type, class, dest, wt_break1, wt_break2,
                            igram, iunit, ngram, nunit)
SELECT 'HT' || g, 'OTH', 'B', 'PP', 'SPX', 'MIN', 'A' || lpad(a::text, 2, '0'), 0, 1000, 1, 80, 1, 10
  FROM generate_series(1, 100) g, generate_series(1, %4) a;
ANALYZE company, stat, cust, dest, quote_area, hub_area, area_dest, quoteno, quote, bargain, bargain_child,
        bargain_detail, bargain_audit;
)sql")
        .arg(customer_count)
        .arg(file_count)
        .arg(scheme_count)
        .arg(area_count)
        .arg(destination_count);
}

bool run(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        std::fprintf(stderr, "bench_pricing: %s\n", qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// Customers with a file (even numbers), any destination, both products,
// weights from 0.1 to 80 kg.
void draw_shipments()
{
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> customer(1, customer_count / 2);
    std::uniform_int_distribution<int> destination(1, destination_count);
    std::uniform_int_distribution<int> tenths(1, 800);
    shipments.clear();
    shipments.reserve(shipment_count);
    for (int i = 0; i < shipment_count; ++i) {
        Shipment s;
        const int g = 2 * customer(random);
        const int d = destination(random);
        s.clno = QStringLiteral("B%1").arg(g, 4, 10, QLatin1Char('0'));
        s.dest = QStringLiteral("D%1").arg(d, 4, 10, QLatin1Char('0'));
        s.product = i % 4 == 0 ? QStringLiteral("DOX") : QStringLiteral("SPX");
        s.weig = *Decimal::parse(QString::number(tenths(random) / 10.0, 'f', 1));
        s.quoteno = 1 + g % file_count;
        const int scheme = 1 + s.quoteno % scheme_count;
        s.area = QStringLiteral("A%1").arg(1 + (d + scheme) % area_count, 2, 10, QLatin1Char('0'));
        shipments.push_back(s);
    }
}

void BM_price_request(benchmark::State& state)
{
    Tquote_quote quote;
    if (quote.prepare_proc(*bench_link) != QLatin1String("1")) {
        state.SkipWithError("the price request cannot be prepared");
        return;
    }
    quote.custno = QStringLiteral("S01");
    quote.hub = QStringLiteral("AIR");
    quote.pcs = 1;
    quote.datem = QDateTime(QDate(2026, 12, 17), QTime(10, 0));
    quote.loc_code = QStringLiteral("S01");
    quote.cc = QStringLiteral("PP");
    for (auto _ : state) {
        for (const Shipment& s : shipments) {
            quote.clno = s.clno;
            quote.dest = s.dest;
            quote.product = s.product;
            quote.weig = s.weig;
            quote.bargain_no.clear();
            if (quote.calc_charge(nullptr, 1, 1, false) != QLatin1String("1")) {
                state.SkipWithError(qPrintable(QStringLiteral("no price for %1 to %2").arg(s.clno, s.dest)));
                return;
            }
            benchmark::DoNotOptimize(quote.charge);
        }
    }
    state.counters["shipments"] = shipment_count;
}

void BM_bare_select_baseline(benchmark::State& state)
{
    QSqlQuery q(bench_link->database());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(QStringLiteral("SELECT r.igram, r.iunit, r.ngram, r.nunit FROM quote r "
                                  " WHERE r.quoteno = ? AND upper(r.dest) = upper(?) "
                                  "   AND upper(r.type) IN (upper(?), 'ALL', '') "
                                  "   AND ?::numeric > r.wt_break1 AND ?::numeric <= r.wt_break2 LIMIT 1"))) {
        state.SkipWithError(qPrintable(q.lastError().text()));
        return;
    }
    for (auto _ : state) {
        for (const Shipment& s : shipments) {
            const QString weight = s.weig.to_string();
            q.bindValue(0, s.quoteno);
            q.bindValue(1, s.area);
            q.bindValue(2, s.product);
            q.bindValue(3, weight);
            q.bindValue(4, weight);
            if (!q.exec() || !q.next()) {
                state.SkipWithError(qPrintable(QStringLiteral("no row for file %1 area %2").arg(s.quoteno).arg(s.area)));
                return;
            }
            benchmark::DoNotOptimize(q.value(1));
        }
    }
    state.counters["shipments"] = shipment_count;
}

BENCHMARK(BM_price_request)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_bare_select_baseline)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ServerLink server(QStringLiteral("bench"));
    ServerSettings settings;
    settings.database = qEnvironmentVariable("KESTROVA_BENCH_DATABASE", QStringLiteral("kestrova"));
    settings.userid = qEnvironmentVariable("KESTROVA_BENCH_USER", QStringLiteral("postgres"));
    server.configure(connection_spec(settings, qEnvironmentVariable("KESTROVA_BENCH_SERVER")));
    DbError error;
    QSqlDatabase db = server.database(&error);
    if (error.is_error()) {
        std::fprintf(stderr, "bench_pricing: %s\n", qPrintable(error.text));
        return 1;
    }
    // The bench's network comes before the database's own.
    if (!run(db, QStringLiteral("SET client_min_messages = warning")) || !run(db, setup_sql()))
        return 1;
    bench_link = &server;
    draw_shipments();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    run(db, QStringLiteral("SET search_path = public"));
    run(db, QStringLiteral("DROP SCHEMA kestrova_bench_price CASCADE"));
    return 0;
}
