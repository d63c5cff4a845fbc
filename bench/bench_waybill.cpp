// Loading a waybill as check dialog A does and saving it back, 2,000 times:
// the waybill read (manifest_query::read_waybill into a record set) and the
// save through Timport_inter_checkd, against the bare SELECT of the row and
// the bare call of the procedure with the same values on the same
// connection (QSqlQuery, prepared once each) - the floor of any load and
// save: two round trips.
//
// The waybills are the size of a real network: 200,000 rows in manifest,
// made for the run and removed at the end, with the user and the customers
// the save checks. Both benchmarks walk the same numbers, each save must be
// accepted (so each sends the version it just read).
//
// Needs a server database: KESTROVA_BENCH_SERVER (as kestrova.ini's
// SERVERNAME), KESTROVA_BENCH_DATABASE, KESTROVA_BENCH_USER.

#include "d_import_inter_checkd.h"
#include "manifest_queries.h"
#include "procsignature.h"
#include "recordset.h"
#include "serverlink.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

// Times a walk over the same waybills twice, each one read and saved back, and leaves the database
// without its rows afterwards. main connects, clears what an earlier run left, inserts the rows,
// and sets bench_link and numbers before the benchmarks start, because both read these two
// globals. In either benchmark the read must come before the save of the same waybill, since the
// row version just read goes out with the save. Both stop at the first waybill that can't be read
// or is refused.
constexpr int waybill_count = 200000;
// The step between walked numbers is the integer division 200000 / 2000 = 100, giving BW00000001,
// BW00000101 and so on up to BW00199901. With walked above waybill_count the step would be 0 and
// the same number would repeat.
constexpr int walked = 2000;

// Not owned: it points to the ServerLink that lives in main, which outlasts the benchmark runs.
ServerLink* bench_link = nullptr;
std::vector<QString> numbers;

// The text stops inside generate_series(1, and main appends the row count and the closing ") AS
// n", so it can't run as it stands. Values derive from n: n = 300 gives customer BWC001 and n =
// 299 gives BWC300, which stays within the 300 customers inserted above it. Rows with n % 4 = 1
// are CC with NTD 150, the others PP with 0. The walked numbers 1, 101, 201 and so on all leave 1,
// so the benchmarks load CC waybills.
const char setup_sql[] = R"SQL(
INSERT INTO staff (userid, name, ns_code, "group", level) VALUES ('BENCHW', '壓測', 'S01', 'CLERK', true)
    ON CONFLICT DO NOTHING;
INSERT INTO cust (clno, cname, chname, loc_code)
SELECT 'BWC' || lpad(n::text, 3, '0'), '客戶' || n, '客戶' || n, 'S01' FROM generate_series(1, 300) AS n
    ON CONFLICT DO NOTHING;
INSERT INTO manifest (jobno, mani_id, bagno, loc_code, operator, "date", manino, datem, iskm, clno, shipp, sdname,
                      sdtel, custno, shipp1, ctrno, consin, cnaddr, consinee, tel, unifyno, hub, dest, enaddr2,
                      tran_code, tran_name, product, prodno, descr, pcs, actual, weig, cc, cur, cc_charge, charge,
                      otherfee, insurance, cod_charge, cost, remark)
SELECT 'BW' || lpad(n::text, 8, '0'), 'BW' || n, 'kna', 'S01', 'BENCHW', localtimestamp(0), '20261217',
       localtimestamp(0) - n * interval '1 minute', false, 'BWC' || lpad((1 + n % 300)::text, 3, '0'), '客戶',
       '寄件人', '02-1234', 'S01', '臺北站', 'C01', '收件公司' || n % 97, '高雄市前鎮區中山四路' || n || '號',
       '陳志明', '07-' || (3300000 + n), '', 'LAND', 'KHH', '高雄市', 'S02', '高雄站', 'SPX', 'P004', '電子零件',
       1 + n % 3, 1.5 + n % 20, 2 + n % 20, CASE WHEN n % 4 = 1 THEN 'CC' ELSE 'PP' END,
       CASE WHEN n % 4 = 1 THEN 'NTD' ELSE '' END, CASE WHEN n % 4 = 1 THEN 150 ELSE 0 END, 80 + n % 50, 0, 0, 0,
       30, ''
  FROM generate_series(1, )SQL";

// Runs before the setup as well as at the end, because a run that stopped early leaves its rows
// behind and the manifest insert has no ON CONFLICT clause. Rows go by prefix, whoever made them,
// so BW and BWC numbers in this database belong to the bench.
const char cleanup_sql[] = "DELETE FROM manifest WHERE jobno LIKE 'BW%'; DELETE FROM cust WHERE clno LIKE 'BWC%'; "
                           "DELETE FROM staff WHERE userid = 'BENCHW';";

// Takes finished SQL without bound values, so one string may hold several statements separated by
// semicolons, as the setup and the cleanup do.
bool run(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        std::fprintf(stderr, "bench_waybill: %s\n", qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

QString text(const RecordSet& r, const char* field)
{
    return r.field(QString::fromLatin1(field)).toString();
}

// A value that can't be turned into a Decimal becomes a default Decimal instead of stopping the
// walk.
Decimal money(const RecordSet& r, const char* field)
{
    return Decimal::from_variant(r.field(QString::fromLatin1(field))).value_or(Decimal());
}

// What the dialog puts into the save from the controls it filled.
void fill_from(Timport_inter_checkd& s, const RecordSet& r)
{
    // Three of the procedure's inputs, mani_id, sdaddr1 and enaddr3, are not filled here; the
    // baseline sends the same three empty. A field added here needs the same change there, or the
    // two no longer save the same values.
    s.jobno = text(r, "jobno");
    s.bagno = text(r, "bagno");
    s.loc_code = text(r, "loc_code");
    // The bench's own user, whom the setup puts into staff, not the operator read from the row.
    s.operator_ = QStringLiteral("BENCHW");
    s.datem = r.field(QStringLiteral("datem")).toDateTime();
    s.cc = text(r, "cc");
    s.clno = text(r, "clno");
    s.shipp = text(r, "shipp");
    s.sdname = text(r, "sdname");
    s.sdtel = text(r, "sdtel");
    s.ctrno = text(r, "ctrno");
    // The names differ here: the row's tran_code and tran_name feed deli_code and deli_name.
    s.deli_code = text(r, "tran_code");
    s.deli_name = text(r, "tran_name");
    s.dest = text(r, "dest");
    s.enaddr2 = text(r, "enaddr2");
    s.weig = money(r, "weig");
    s.actual = money(r, "actual");
    s.charge = money(r, "charge");
    s.cur = text(r, "cur");
    s.product = text(r, "product");
    s.cc_charge = money(r, "cc_charge");
    s.insurance = money(r, "insurance");
    s.cod_charge = money(r, "cod_charge");
    s.otherfee = money(r, "otherfee");
    s.iskm = false;
    s.recountry = QStringLiteral("BENCHW");
    s.consin = text(r, "consin");
    s.unifyno = text(r, "unifyno");
    s.cnaddr = text(r, "cnaddr");
    s.consinee = text(r, "consinee");
    s.tel = text(r, "tel");
    s.hub = text(r, "hub");
    s.custno = text(r, "custno");
    s.shipp1 = text(r, "shipp1");
    s.remark = text(r, "remark");
    s.pcs = r.field(QStringLiteral("pcs")).toInt();
    s.forno = 1;
    s.date = r.field(QStringLiteral("date")).toDateTime();
    s.manino = text(r, "manino");
    s.refno = text(r, "refno");
    s.descr = text(r, "descr");
    s.enconsin1 = text(r, "enconsin1");
    s.recity = text(r, "recity");
    s.restate = text(r, "restate");
    s.cost = money(r, "cost");
    s.prodno = text(r, "prodno");
    s.pro_charge = money(r, "pro_charge");
    s.cust_charge = money(r, "cust_charge");
    s.oth_charge = money(r, "oth_charge");
    s.total_charge = money(r, "total_charge");
    s.sdaddr2 = text(r, "sdaddr2");
    s.enconsin2 = text(r, "enconsin2");
    s.rezip = text(r, "rezip");
    s.recountry1 = text(r, "recountry1");
    s.n5 = money(r, "n5");
    s.declare_value = money(r, "declare_value");
    s.enaddr1 = text(r, "enaddr1");
    // Must come from the row read just before this save. A version kept from an earlier read would
    // no longer match once the row has been saved again.
    s.row_version = manifest_query::row_version(r);
}

void BM_load_and_save(benchmark::State& state)
{
    // One object serves the whole walk and is prepared before the loop, so preparing is not timed.
    // Its fields keep their values between waybills, and fill_from overwrites the ones it sets.
    Timport_inter_checkd save(bench_link);
    if (save.prepare_proc(*bench_link) != QLatin1String("1")) {
        state.SkipWithError("the save cannot be prepared");
        return;
    }
    const QSqlDatabase db = bench_link->database();
    RecordSet read;
    for (auto _ : state) {
        for (const QString& jobno : numbers) {
            // A read that succeeds but finds no row, or more than one, stops the run too.
            if (!manifest_query::read_waybill(nullptr, &read, db, jobno) || read.record_count() != 1) {
                state.SkipWithError(qPrintable(QStringLiteral("cannot read %1").arg(jobno)));
                return;
            }
            fill_from(save, read);
            DbError error;
            if (save.save_checked_waybill(&error) != Timport_inter_checkd::saved) {
                state.SkipWithError(qPrintable(QStringLiteral("not saved %1: %2").arg(jobno, error.text)));
                return;
            }
        }
    }
    // The time shown covers the whole walk: 4,000 ms would mean 2 ms for one load and save.
    state.counters["waybills"] = walked;
}

// The same row and the same 61 values, straight through QtSql.
void BM_bare_select_and_call_baseline(benchmark::State& state)
{
    const QSqlDatabase db = bench_link->database();
    // Needed just for its signature, from which the function name and the parameter types are
    // taken; it must outlive sig.
    const Timport_inter_checkd shape;
    const ProcSignature& sig = *shape.signature();
    // One mark with a cast for each sent parameter, such as "?::text, ?::integer". Values are
    // bound by position, so the marks must match the columns array below in number and order.
    QStringList marks;
    for (const ProcParam& p : sig.params)
        if (p.is_sent())
            marks << QStringLiteral("?::") + sql_type_name(p.type);
    QSqlQuery select(db);
    QSqlQuery call(db);
    select.setForwardOnly(true);
    // Keeps numeric columns from passing through a double, so amounts go back to the server
    // exactly as they were read.
    select.setNumericalPrecisionPolicy(QSql::HighPrecision);
    call.setForwardOnly(true);
    // The empty number is a placeholder to obtain the SQL text; the real one is bound for each
    // waybill in the loop.
    if (!select.prepare(manifest_query::one_waybill(QString()).sql)
        || !call.prepare(QStringLiteral("SELECT return_value, row_version FROM %1(%2)")
                             .arg(sig.function, marks.join(QStringLiteral(", "))))) {
        state.SkipWithError(qPrintable(select.lastError().text() + call.lastError().text()));
        return;
    }
    // Column of each sent parameter in the row (-1: a value of the dialog).
    static const char* const columns[] = {
        "jobno",    "mani_id", "bagno",     "loc_code",  "operator",   "datem",      "cc",        "clno",
        "shipp",    "sdname",  "sdtel",     "sdaddr1",   "ctrno",      "tran_code",  "tran_name", "dest",
        "enaddr2",  "weig",    "actual",    "charge",    "cur",        "product",    "cc_charge", "insurance",
        "cod_charge", "otherfee", nullptr,  nullptr,     "consin",     "unifyno",    "cnaddr",    "consinee",
        "tel",      "hub",     "custno",    "shipp1",    "remark",     "pcs",        nullptr,     "date",
        "manino",   "refno",   "descr",     "enconsin1", "enaddr3",    "recity",     "restate",   "cost",
        "prodno",   "pro_charge", "cust_charge", "oth_charge", "total_charge", "sdaddr2", "enconsin2", "rezip",
        "recountry1", "n5",    "declare_value", "enaddr1", "row_version"};
    for (auto _ : state) {
        for (const QString& jobno : numbers) {
            select.bindValue(0, jobno);
            if (!select.exec() || !select.next()) {
                state.SkipWithError(qPrintable(QStringLiteral("cannot select %1").arg(jobno)));
                return;
            }
            const QSqlRecord row = select.record();
            for (int i = 0; i < int(std::size(columns)); ++i) {
                QVariant v;
                // Values are chosen by position: first the row's column, or for the null entries
                // 26, 27 and 38 a fixed value, then the overrides below. Inserting a parameter
                // shifts all these indexes.
                if (columns[i])
                    v = row.value(QString::fromLatin1(columns[i]));
                else if (i == 26)
                    v = false;  // iskm
                else if (i == 27)
                    v = QStringLiteral("BENCHW");  // recountry
                else
                    v = 1;  // forno
                // mani_id, sdaddr1 and enaddr3, the fields fill_from leaves alone.
                if (i == 1 || i == 11 || i == 44)
                    v = QString();  // sent empty
                // Replaces the row's operator, as fill_from does.
                if (i == 4)
                    v = QStringLiteral("BENCHW");
                call.bindValue(i, v);
            }
            if (!call.exec() || !call.next() || call.value(0).toInt() != 0) {
                state.SkipWithError(qPrintable(QStringLiteral("not saved %1: %2").arg(jobno, call.lastError().text())));
                return;
            }
        }
    }
    state.counters["waybills"] = walked;
}

// One iteration already walks 2,000 waybills. Much of the work is waiting for the server, so
// compare the wall time, not the CPU time.
BENCHMARK(BM_load_and_save)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_bare_select_and_call_baseline)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Takes the benchmark flags out of argv, so whatever is left is unknown and ends the program
    // before the database is touched.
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
        std::fprintf(stderr, "bench_waybill: %s\n", qPrintable(error.text));
        return 1;
    }
    // The order matters: old rows go first, then the new ones are inserted, then ANALYZE gives the
    // planner statistics that include them. The first failure skips the rest. The setup holds
    // Chinese text and is decoded as UTF-8, while the cleanup is plain ASCII.
    if (!run(db, QStringLiteral("SET client_min_messages = warning")) || !run(db, QString::fromLatin1(cleanup_sql))
        || !run(db, QString::fromUtf8(setup_sql) + QString::number(waybill_count) + QStringLiteral(") AS n"))
        || !run(db, QStringLiteral("ANALYZE manifest")))
        return 1;
    bench_link = &server;
    // Spread over the table, the same numbers for both.
    for (int i = 0; i < walked; ++i)
        numbers.push_back(QStringLiteral("BW%1").arg(1 + i * (waybill_count / walked), 8, 10, QLatin1Char('0')));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Reached after a skipped benchmark as well, since that returns normally.
    run(db, QString::fromLatin1(cleanup_sql));
    return 0;
}
