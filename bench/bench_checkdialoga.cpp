// Check dialog A itself loading a waybill and saving it back, 1,000 times:
// the number typed and left (the read fills every control), then the save
// checks and the save from the controls - against the bare SELECT of the row
// and the bare call of the procedure with the same values on the same
// connection (QSqlQuery, prepared once each): two round trips, the floor of
// any load and save.
//
// 50,000 waybills are made for the run and removed at the end, with the
// user and the customers the save checks; both benchmarks walk the same
// numbers and every save must be accepted.
//
// Needs a server database: KESTROVA_BENCH_SERVER (as kestrova.ini's
// SERVERNAME), KESTROVA_BENCH_DATABASE, KESTROVA_BENCH_USER.

#include "c_import_inter_checkdlg1.h"
#include "d_import_inter_checkd.h"
#include "datamodule1.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "manifest_queries.h"
#include "procsignature.h"
#include "seam.h"
#include "serverlink.h"
#include "serversettings.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

// Both counts fix which rows are walked: main steps through the made waybills by waybill_count /
// walked = 50, so walked should divide waybill_count and not exceed it, or the step is cut short
// or becomes 0.
constexpr int waybill_count = 50000;
constexpr int walked = 1000;

// Filled once by main before the benchmarks run and only read by them, so both sides take the same
// rows in the same order.
std::vector<QString> numbers;

// Left open after "generate_series(1, ": main appends the waybill count and ") AS n". Each
// waybill's customer is 1 + n % 300, so n = 299 gives BDC300 and n = 300 gives BDC001, both among
// the 300 made just before. The manifest insert has no ON CONFLICT clause, so rows left by an
// earlier run must be deleted first.
const char setup_sql[] = R"SQL(
INSERT INTO staff (userid, name, ns_code, "group", level) VALUES ('BENCHD', '壓測', 'S01', 'CLERK', true)
    ON CONFLICT DO NOTHING;
INSERT INTO cust (clno, cname, chname, loc_code)
SELECT 'BDC' || lpad(n::text, 3, '0'), '客戶' || n, '客戶' || n, 'S01' FROM generate_series(1, 300) AS n
    ON CONFLICT DO NOTHING;
INSERT INTO manifest (jobno, bagno, loc_code, operator, "date", manino, datem, iskm, clno, shipp, sdname, sdtel,
                      custno, shipp1, ctrno, consin, cnaddr, consinee, tel, unifyno, hub, dest, enaddr2, tran_code,
                      tran_name, product, prodno, descr, pcs, actual, weig, cc, cur, cc_charge, charge, otherfee,
                      insurance, cod_charge, cost, remark)
SELECT 'BD' || lpad(n::text, 8, '0'), 'kna', 'S01', 'BENCHD', localtimestamp(0)::date, '20261217',
       date_trunc('second', localtimestamp(0)) - n * interval '1 minute', false,
       'BDC' || lpad((1 + n % 300)::text, 3, '0'), '客戶', '寄件人', '02-1234', 'S01', '臺北站', 'C01',
       '收件公司' || n % 97, '高雄市前鎮區中山四路' || n || '號', '陳志明', '07-' || (3300000 + n), '', 'LAND', 'KHH',
       '高雄市', 'S02', '高雄站', 'SPX', 'P004', '電子零件', 1 + n % 3, 1.5 + n % 20, 2 + n % 20,
       CASE WHEN n % 4 = 1 THEN 'CC' ELSE 'PP' END, CASE WHEN n % 4 = 1 THEN 'NTD' ELSE '' END,
       CASE WHEN n % 4 = 1 THEN 150 ELSE 0 END, 80 + n % 50, 0, 0, 0, 30, ''
  FROM generate_series(1, )SQL";

// Rows are found by prefix alone, so the prefixes here must match those in setup_sql, and any
// other row whose number starts with BD or BDC goes with them.
const char cleanup_sql[] = "DELETE FROM manifest WHERE jobno LIKE 'BD%'; DELETE FROM cust WHERE clno LIKE 'BDC%'; "
                           "DELETE FROM staff WHERE userid = 'BENCHD';";

// Takes several statements in one string, as setup_sql and cleanup_sql need; false lets main stop
// its chain of steps at the first failure.
bool run(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        std::fprintf(stderr, "bench_checkdialoga: %s\n", qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// One iteration is the whole walk over numbers, so the reported milliseconds per iteration read as
// microseconds per waybill: 5,000 ms would be 5 ms each.
void BM_dialog_load_and_save(benchmark::State& state)
{
    // Shown once, as the menu opens it; each waybill is typed, read and saved.
    std::unique_ptr<Tc_import_inter_checkdialog1> dialog(Tc_import_inter_checkdialog1::create_in_mode(true));
    // The unique_ptr owns the dialog; if closing deleted it as well, it would be freed twice.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->show();
    // Lets the pending show and paint events run before the timed loop starts.
    QCoreApplication::processEvents();
    auto* jobno = dialog->findChild<QLineEdit*>(QStringLiteral("Edit_jobno"));
    for (auto _ : state) {
        for (const QString& number : numbers) {
            jobno->setText(number);
            // setText moves no focus, so the exit handler is called directly to start the read.
            dialog->Edit_jobnoExit();
            if (!dialog->is_loaded()) {
                state.SkipWithError(qPrintable(QStringLiteral("cannot read %1").arg(number)));
                return;
            }
            if (!dialog->check_and_save()) {
                state.SkipWithError(qPrintable(QStringLiteral("not saved %1").arg(number)));
                return;
            }
            // Empties the form for the next number; this is inside the timed loop and counts
            // towards the dialog's side.
            dialog->reset_form();
        }
    }
    state.counters["waybills"] = walked;
}

// The same row and the values the dialog sends, straight through QtSql.
void BM_bare_select_and_call_baseline(benchmark::State& state)
{
    const QSqlDatabase db = TDataModule1::server_link()->database();
    // Only its signature is used, so the placeholders follow the procedure's own parameter list.
    const Timport_inter_checkd shape;
    const ProcSignature& sig = *shape.signature();
    // One mark per sent parameter, each cast to its declared type, so that the server can resolve
    // the function and accept nulls without guessing a type.
    QStringList marks;
    for (const ProcParam& p : sig.params)
        if (p.is_sent())
            marks << QStringLiteral("?::") + sql_type_name(p.type);
    QSqlQuery select(db);
    QSqlQuery call(db);
    select.setForwardOnly(true);
    // Numerics arrive as text rather than double, so amounts go back into the call unrounded.
    select.setNumericalPrecisionPolicy(QSql::HighPrecision);
    call.setForwardOnly(true);
    // The empty number only serves to get the statement text; the real one is bound at position 0
    // for each waybill. Preparing here keeps the parsing out of the timed loop.
    if (!select.prepare(manifest_query::one_waybill(QString()).sql)
        || !call.prepare(QStringLiteral("SELECT return_value, row_version FROM %1(%2)")
                             .arg(sig.function, marks.join(QStringLiteral(", "))))) {
        state.SkipWithError(qPrintable(select.lastError().text() + call.lastError().text()));
        return;
    }
    // The column of each sent parameter; nullptr for a value of the dialog.
    static const char* const columns[] = {
        "jobno",      "mani_id",    "bagno",       "loc_code",   "operator",     "datem",     "cc",        "clno",
        "shipp",      "sdname",     "sdtel",       "sdaddr1",    "ctrno",        "tran_code", "tran_name", "dest",
        "enaddr2",    "weig",       "actual",      "charge",     "cur",          "product",   "cc_charge", "insurance",
        "cod_charge", "otherfee",   nullptr,       nullptr,      "consin",       "unifyno",   "cnaddr",    "consinee",
        "tel",        "hub",        "custno",      "shipp1",     "remark",       "pcs",       nullptr,     "date",
        "manino",     "refno",      "descr",       "enconsin1",  "enaddr3",      "recity",    "restate",   "cost",
        "prodno",     "pro_charge", "cust_charge", "oth_charge", "total_charge", "sdaddr2",   "enconsin2", "rezip",
        "recountry1", "n5",         "declare_value", "enaddr1",  "row_version"};
    for (auto _ : state) {
        for (const QString& number : numbers) {
            select.bindValue(0, number);
            if (!select.exec() || !select.next()) {
                state.SkipWithError(qPrintable(QStringLiteral("cannot select %1").arg(number)));
                return;
            }
            const QSqlRecord row = select.record();
            // The index is both the place in columns and the position of the bound mark, so the
            // table must keep the order of the signature's sent parameters. A parameter added or
            // moved there also shifts the fixed indexes tested below.
            for (int i = 0; i < int(std::size(columns)); ++i) {
                QVariant v;
                if (columns[i])
                    v = row.value(QString::fromLatin1(columns[i]));
                else if (i == 26)
                    v = false;  // iskm
                else if (i == 27)
                    v = QStringLiteral("BENCHD");  // the checker
                else
                    v = 1;  // check mode
                // mani_id, sdaddr1 and enaddr3 are sent as null strings whatever the row holds.
                if (i == 1 || i == 11 || i == 44)
                    v = QString();
                // The operator is the bench user, replacing the value just read.
                if (i == 4)
                    v = QStringLiteral("BENCHD");
                call.bindValue(i, v);
            }
            // A save counts only when return_value is 0; a refusal by the procedure is not an SQL
            // error, so the text after the number is then empty.
            if (!call.exec() || !call.next() || call.value(0).toInt() != 0) {
                const QString why = call.lastError().text();
                state.SkipWithError(qPrintable(QStringLiteral("not saved %1: %2").arg(number, why)));
                return;
            }
        }
    }
    state.counters["waybills"] = walked;
}

// A single iteration walks each waybill once per benchmark. The baseline runs second, on rows the
// dialog has already saved, and reads each row's current row_version before sending it back.
BENCHMARK(BM_dialog_load_and_save)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_bare_select_and_call_baseline)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed; a platform
    // set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // QApplication and Initialize have each taken their own options out by now, so whatever
    // remains is a mistake, caught before the database is touched.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Nothing may wait on a box: a refusal is logged and the run fails.
    seam::install_backend(seam::make_headless_backend());
    TDataModule1 module;
    ServerSettings settings;
    settings.database = qEnvironmentVariable("KESTROVA_BENCH_DATABASE", QStringLiteral("kestrova"));
    settings.userid = qEnvironmentVariable("KESTROVA_BENCH_USER", QStringLiteral("postgres"));
    module.ADOConnection.configure(connection_spec(settings, qEnvironmentVariable("KESTROVA_BENCH_SERVER")));
    DbError error;
    QSqlDatabase db = module.ADOConnection.database(&error);
    if (error.is_error()) {
        std::fprintf(stderr, "bench_checkdialoga: %s\n", qPrintable(error.text));
        return 1;
    }
    // The order matters: old rows are deleted before the insert, and ANALYZE comes last so that
    // the planner has statistics for the new ones.
    if (!run(db, QStringLiteral("SET client_min_messages = warning")) || !run(db, QString::fromLatin1(cleanup_sql))
        || !run(db, QString::fromUtf8(setup_sql) + QString::number(waybill_count) + QStringLiteral(") AS n"))
        || !run(db, QStringLiteral("ANALYZE manifest")))
        return 1;
    // These must agree with setup_sql: BENCHD is the staff row made there, and S01 and kna are the
    // waybills' loc_code and bagno.
    LoginValues& who = login();
    who.login_userid = QStringLiteral("BENCHD");
    who.login_station_code = QStringLiteral("S01");
    who.login_station_type = QStringLiteral("0");
    who.login_network = QStringLiteral("kna");
    who.login_group = QStringLiteral("CLERK");
    who.login_online = true;
    LinkState::instance().set_online(true);
    // With a step of 50, i = 0 gives BD00000001, i = 1 gives BD00000051 and i = 999 gives
    // BD00049951. Since n % 4 alternates between 1 and 3 along the walk, half of these waybills
    // are CC and half PP.
    for (int i = 0; i < walked; ++i)
        numbers.push_back(QStringLiteral("BD%1").arg(1 + i * (waybill_count / walked), 8, 10, QLatin1Char('0')));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Reached after a skipped benchmark too, since SkipWithError ends only that benchmark.
    run(db, QString::fromLatin1(cleanup_sql));
    return 0;
}
