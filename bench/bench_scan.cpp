// One accepted scan at the desk, 500 waybills into an empty shipping list:
// Enter on a number as the shipping window runs it (the number rule, the list
// and the buffer searched, the server's check, the row stored in the local
// buffer, the totals) against the bare server call of the same check and the
// bare local INSERT of the same row (QSqlQuery, prepared once each) - the
// floor of any scan.
//
// Needs a server database: KESTROVA_BENCH_SERVER (as kestrova.ini's
// SERVERNAME), KESTROVA_BENCH_DATABASE, KESTROVA_BENCH_USER. With
// KESTROVA_BENCH_TCP_PORT (and _TCP_USER, _TCP_PASSWORD) both run over TCP
// through a proxy that holds each way KESTROVA_BENCH_DELAY_MS (25), as a
// station far from the server.

#include "admin_station.h"
#include "apppath.h"
#include "d_shipment.h"
#include "datamodule1.h"
#include "datamodule_m.h"
#include "delayproxy.h"
#include "dblookupcomboboxeh_code.h"
#include "edit_jobno.h"
#include "linkstate.h"
#include "localcache.h"
#include "loginvalues.h"
#include "procsignature.h"
#include "rowset.h"
#include "s_shipment_refdlg.h"
#include "seam.h"
#include "serverlink.h"
#include "serversettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Times the shipping of waybills through a real, shown window and sets it against one prepared
// check and one prepared INSERT for each number. Both runs read the shared vector numbers and
// empty the local table pod before they start. main creates the matching waybills on the server,
// writes the station list to the cache and sets the login before the benchmarks run. If a proxy is
// asked for, it stands in front of the one server link both runs use, so the delay falls on both
// alike.
constexpr int parcels = 500;
std::vector<QString> numbers;

void clear_buffer()
{
    QSqlQuery q(TDataModule_m::instance()->ADOConnection_m());
    q.exec(QStringLiteral("DELETE FROM pod"));
}

// Building the window, showing it and letting its first events run are left out of the time. After
// that one window takes all the scans, so its list grows as the run goes on.
void BM_shipping_scan(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        clear_buffer();
        auto window = std::make_unique<Ts_shipment_refdialog>();
        window->show();
        QApplication::processEvents();
        // The next station is filled in directly, without a pick from the lookup. Its code and
        // name equal the ctrno and ctrname of the bare run, so both store the same destination.
        window->dblookup_stano->setEditText(QStringLiteral("乙站"));
        window->next_code = QStringLiteral("NB0");
        window->next_name = QStringLiteral("乙站");
        state.ResumeTiming();
        for (const QString& number : numbers) {
            // The number is put in the edit field first, because scan_shipment() gets no argument.
            // A false result stops the run, since a refused scan would make the batch look cheaper
            // than it is.
            window->Edit_jobno->setText(number);
            if (!window->scan_shipment()) {
                state.SkipWithError("scan refused");
                return;
            }
        }
        state.PauseTiming();
        // Not closed: closing would offer to upload the list.
        window.reset();
        // The clock has to run again before the loop ends its turn: the library stops the timer
        // itself after the last one and expects to find it running.
        state.ResumeTiming();
    }
    state.counters["scans"] = parcels;
}

// The same check and the same row, straight through QtSql.
void BM_bare_check_and_insert_baseline(benchmark::State& state)
{
    const QSqlDatabase server = TDataModule1::server_link()->database();
    const QSqlDatabase local = TDataModule_m::instance()->ADOConnection_m();
    // This object is used for its signature alone, from which the function name and the parameters
    // of the check are taken.
    const Tshipment shape;
    const ProcSignature& sig = *shape.signature();
    QStringList marks;
    QStringList sent;
    for (const ProcParam& p : sig.params) {
        if (p.is_sent()) {
            marks << QStringLiteral("?::") + sql_type_name(p.type);
            // The first character of the parameter name is cut off and the rest put in lower case,
            // so a name like @Jobno becomes jobno, a key of the values hash below. sent and marks
            // grow together, which keeps each name at the position of its placeholder.
            sent << p.name.mid(1).toLower();
        }
    }
    QSqlQuery check(server);
    check.setForwardOnly(true);
    if (!check.prepare(QStringLiteral("SELECT * FROM %1(%2)").arg(sig.function, marks.join(QStringLiteral(", "))))) {
        state.SkipWithError(qPrintable(check.lastError().text()));
        return;
    }
    QSqlQuery insert(local);
    // Columns and values are matched by position alone: a column added here needs a placeholder
    // and an entry at the same place in row below.
    if (!insert.prepare(QStringLiteral(
            "INSERT INTO pod (mani_id, jobno, refno, bagno, stat_code, stat_name, stat_date, stat_time, \"date\","
            " loc_code, loc_name, ctrno, ctrname, pcs, dest, c1, c2, isserver, remark, operator, manino, n1,"
            " visible) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))) {
        state.SkipWithError(qPrintable(insert.lastError().text()));
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    const QString stamp = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The same day at midnight: where stamp ends in 14:20:05, day ends in 00:00:00. stat_date
    // takes day, and the date column takes the full stamp.
    const QString day = QDateTime(now.date(), QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    for (auto _ : state) {
        state.PauseTiming();
        clear_buffer();
        state.ResumeTiming();
        for (const QString& number : numbers) {
            const QVariantHash values{{"jobno", number},          {"mani_id", number + QStringLiteral("abcdefghij")},
                                      {"loc_code", "NA0"},        {"loc_name", QStringLiteral("甲站")},
                                      {"ctrno", "NB0"},           {"ctrname", QStringLiteral("乙站")},
                                      {"stat_name", QStringLiteral("離開甲站")},
                                      {"operator", "CLK"},        {"pcs", 1},
                                      {"stat_date", now},         {"stat_time", "0830"},
                                      {"date", now},              {"isvalidshipment", true},
                                      {"isarrive", false},        {"ismanifest", true},
                                      {"center_stano", QString()}};
            // The values are found by name, so the order of the hash does not matter. A parameter
            // without a key here gets an invalid QVariant, which is bound as NULL.
            for (int i = 0; i < sent.size(); ++i)
                check.bindValue(i, values.value(sent.at(i)));
            // A check that returns no row counts as failed. The contents of the row are not looked
            // at, so this side measures the call and not the decision.
            if (!check.exec() || !check.next()) {
                state.SkipWithError(qPrintable(check.lastError().text()));
                return;
            }
            const QVariantList row{number + QStringLiteral("abcdefghij"), number, QString(), QString(),
                                   QStringLiteral("DF"), QStringLiteral("離開甲站"), day, QStringLiteral("0830"),
                                   stamp, QStringLiteral("NA0"), QStringLiteral("甲站"), QStringLiteral("NB0"),
                                   QStringLiteral("乙站"), 1, QString(), QString(), QString(), QStringLiteral("0"),
                                   QString(), QStringLiteral("CLK"), QStringLiteral("kx"), 1, 0};
            for (int i = 0; i < row.size(); ++i)
                insert.bindValue(i, row.at(i));
            if (!insert.exec()) {
                state.SkipWithError(qPrintable(insert.lastError().text()));
                return;
            }
        }
    }
    // Divide the reported time by this counter for one scan: 5000 ms over 500 scans is 10 ms each.
    state.counters["scans"] = parcels;
}

// One iteration is one full batch, so the library does not repeat the 500 scans to find a steady
// time.
BENCHMARK(BM_shipping_scan)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_bare_check_and_insert_baseline)->Unit(benchmark::kMillisecond)->Iterations(1);

// The waybills the scans ship: received at NA0, one piece each.
bool seed_server(const QSqlDatabase& server)
{
    // Removes what an earlier run left, so that each waybill exists once. The deletes take any
    // server row whose jobno begins with BS, so the database must hold no other data under that
    // prefix.
    QSqlQuery q(server);
    if (!q.exec(QStringLiteral("DELETE FROM pod WHERE jobno LIKE 'BS%'"))
        || !q.exec(QStringLiteral("DELETE FROM manifest WHERE jobno LIKE 'BS%'")))
        return false;
    // lpad fills the counter to seven digits, so 42 becomes BS0000042, the same text main builds
    // for numbers. Each waybill gets a manifest row and a PU event at NA0; the pod insert runs
    // only if the manifest insert succeeded.
    return q.exec(QStringLiteral(
               "INSERT INTO manifest (jobno, datem, pcs, weig, loc_code, operator, bagno, dest, cnaddr,"
               " cc_charge, cod_charge)"
               " SELECT 'BS' || lpad(i::text, 7, '0'), now(), 1, 1.00, 'NA0', 'CLK', 'kx', '', '', 0, 0"
               " FROM generate_series(1, %1) AS i").arg(parcels))
           && q.exec(QStringLiteral(
               "INSERT INTO pod (mani_id, jobno, stat_code, stat_name, loc_code, ctrno, pcs, \"date\")"
               " SELECT 'BSPU' || i, 'BS' || lpad(i::text, 7, '0'), 'PU', '收件', 'NA0', 'SA1', 1, now()"
               " FROM generate_series(1, %1) AS i").arg(parcels));
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A workstation folder of its own (the application folder is the
    // current directory at start): the local database with the schema and
    // the station list the window's lookup reads.
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("datas"));
    // The station's sound files, silent.
    QDir(folder.path()).mkpath(QStringLiteral("wav"));
    // Opening for writing creates each file with no content, and the QFile closes it at the end of
    // its turn.
    for (const char* sound : {"wav_ok.wav", "wav_error.wav", "wav_second.wav", "write_data.wav"}) {
        QFile f(folder.filePath(QStringLiteral("wav/") + QString::fromLatin1(sound)));
        f.open(QIODevice::WriteOnly);
    }
    QDir::setCurrent(folder.path());
    set_app_dir(folder.path());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows; anything left over ends the program before a
    // database is touched.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    seam::install_backend(seam::make_headless_backend());
    StationAdmin admin([](const QString&) {});
    if (!admin.upgrade_local_database(TDataModule_m::database_path())) {
        std::fprintf(stderr, "bench_scan: %s\n", qPrintable(admin.error()));
        return 1;
    }
    TDataModule_m local;
    if (!local.DataModuleCreate())
        return 1;
    TDataModule1 module;
    ServerSettings settings;
    settings.database = qEnvironmentVariable("KESTROVA_BENCH_DATABASE", QStringLiteral("kestrova"));
    settings.userid = qEnvironmentVariable("KESTROVA_BENCH_USER", QStringLiteral("postgres"));
    QString server = qEnvironmentVariable("KESTROVA_BENCH_SERVER");
    std::unique_ptr<DelayProxy> proxy;
    // An unset or non-numeric port reads as 0, which leaves the direct connection in place.
    if (const int tcp_port = qEnvironmentVariableIntValue("KESTROVA_BENCH_TCP_PORT"); tcp_port > 0) {
        // Testing whether the variable is set keeps an explicit 0 apart from a missing value,
        // which means 25. The delay applies each way, so 25 adds 50 ms to a round trip, and 500
        // scans with one round trip each take at least 25 s.
        const int delay = qEnvironmentVariableIsSet("KESTROVA_BENCH_DELAY_MS")
                              ? qEnvironmentVariableIntValue("KESTROVA_BENCH_DELAY_MS")
                              : 25;
        proxy = std::make_unique<DelayProxy>(QStringLiteral("127.0.0.1"), quint16(tcp_port),
                                             std::chrono::milliseconds(delay));
        QString why;
        if (!proxy->start(&why)) {
            std::fprintf(stderr, "bench_scan: %s\n", qPrintable(why));
            return 1;
        }
        // The port is read after start() has succeeded, and server then names the proxy, so the
        // link configured below goes through it. The user is replaced as well, and the password
        // has to be in the environment before the connection opens.
        server = QStringLiteral("127.0.0.1,%1").arg(proxy->port());
        settings.userid = qEnvironmentVariable("KESTROVA_BENCH_TCP_USER");
        // libpq takes the password from the environment.
        qputenv("PGPASSWORD", qgetenv("KESTROVA_BENCH_TCP_PASSWORD"));
    }
    module.ADOConnection.configure(connection_spec(settings, server));
    DbError error;
    const QSqlDatabase link = module.ADOConnection.database(&error);
    // Seeding is tried only on a link without an error, and the message tells the two failures
    // apart.
    if (error.is_error() || !seed_server(link)) {
        std::fprintf(stderr, "bench_scan: %s\n", qPrintable(error.is_error() ? error.text : QStringLiteral("seeding failed")));
        return 1;
    }
    RowSet stations;
    FieldDef code;
    code.name = QStringLiteral("code");
    code.kind = FieldKind::Text;
    code.size = 20;
    // The copy takes over the text kind from code; name and size are then replaced. Rows are
    // appended in the order of set_fields, code before name.
    FieldDef name = code;
    name.name = QStringLiteral("name");
    name.size = 30;
    stations.set_fields({code, name});
    stations.append_row({QStringLiteral("NA0"), QStringLiteral("甲站")});
    stations.append_row({QStringLiteral("NB0"), QStringLiteral("乙站")});
    QString why;
    // The file has to exist before the first window is built, because the station lookup reads it.
    if (!write_cache_file(cache_file_path(QStringLiteral("stat")), stations, &why)) {
        std::fprintf(stderr, "bench_scan: %s\n", qPrintable(why));
        return 1;
    }
    LoginValues& who = login();
    who.login_userid = QStringLiteral("CLK");
    who.login_station_code = QStringLiteral("NA0");
    who.login_station_name = QStringLiteral("甲站");
    who.login_network = QStringLiteral("kx");
    who.login_online = true;
    LinkState::instance().set_online(true);
    // Counts from 1 to 500 inclusive, like generate_series in seed_server. A number outside that
    // range would have no waybill on the server.
    for (int i = 1; i <= parcels; ++i)
        numbers.push_back(QStringLiteral("BS%1").arg(i, 7, 10, QLatin1Char('0')));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    clear_buffer();
    // A skipped benchmark shows its error in the report, but the exit code is still 0.
    return 0;
}
