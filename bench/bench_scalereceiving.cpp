// Scale receiving, one parcel at a time, 500 parcels into an empty list:
// the entry as the window runs it (the number rule, the list and the local
// waybills searched, the pricing call of network kx, the row stored, the
// list read again and its totals) against the bare local INSERT of the same
// row and the bare pricing call (QSqlQuery, prepared once each) - the floor
// of any entry.
//
// Needs a server database: KESTROVA_BENCH_SERVER (as kestrova.ini's
// SERVERNAME), KESTROVA_BENCH_DATABASE, KESTROVA_BENCH_USER.

#include "address_weig.h"
#include "admin_station.h"
#include "apppath.h"
#include "d_address.h"
#include "datamodule1.h"
#include "datamodule_m.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "procsignature.h"
#include "recordset.h"
#include "seam.h"
#include "serverlink.h"
#include "serversettings.h"

#include <QApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

// Measures what it costs to store a priced parcel, once through the program's own functions and
// once through two prepared statements, so the gap between the two times is what the program adds.
// Both runs walk the shared vector numbers, which main fills before the benchmarks start, and both
// take their row from entry_for and station. Each empties the local table export first, so neither
// meets the other's rows. main must have the local schema, the server link and the login values in
// place before it starts the benchmarks.
constexpr int parcels = 500;
std::vector<QString> numbers;

void clear_list()
{
    QSqlQuery q(TDataModule_m::instance()->ADOConnection_m());
    q.exec(QStringLiteral("DELETE FROM export"));
}

// Decimal takes the units and the number of decimals: 1250 with 2 is 12.50, the weight the bare
// run binds as text. Change both together, or the two runs price different parcels.
address_weig::Entry entry_for(const QString& number)
{
    address_weig::Entry e;
    e.jobno = number;
    e.product = QStringLiteral("SPX");
    e.pcs = 1;
    e.weight = Decimal(1250, 2);
    e.cc_charge = Decimal(0, 2);
    e.cod_charge = Decimal(0, 2);
    e.party_code = QStringLiteral("SA1");
    e.party_text = QStringLiteral("甲外務");
    e.dest = QStringLiteral("D1");
    e.enaddr2 = QStringLiteral("甲地");
    e.now = QDateTime::currentDateTime();
    return e;
}

// Network, station code and operator repeat the login values set in main (kx, NA0, CLK) and have
// to stay equal to them.
const address_weig::Station station{QStringLiteral("kx"), QStringLiteral("NA0"), QStringLiteral("甲站"),
                                     QStringLiteral("0"), QStringLiteral("CLK"), 0};

// The list stays open from one parcel to the next, so find_row and totals work on a list that
// grows with each entry, and the measured time includes that growth.
void BM_receiving_entry(benchmark::State& state)
{
    RecordSet list;
    Taddress_quote quote;
    for (auto _ : state) {
        // The delete and the opening stay out of the measured time. The list is opened after the
        // delete, or it would start with rows the table no longer has.
        state.PauseTiming();
        clear_list();
        DbError error;
        address_weig::open_list(&list, &error);
        state.ResumeTiming();
        for (const QString& number : numbers) {
            // A find_row result of 0 or more is a row that already holds the number, so a value
            // repeated in numbers ends the run here.
            if (!address_weig::jobno_problem(number).isEmpty() || address_weig::find_row(list, number) >= 0) {
                state.SkipWithError("number refused");
                return;
            }
            int count = 0;
            if (!address_weig::local_manifest_count(number, &count, &error) || count > 0) {
                state.SkipWithError(qPrintable(error.text));
                return;
            }
            quote.jobno = number;
            quote.weig = Decimal(1250, 2);
            quote.dest = QStringLiteral("D1");
            quote.product = QStringLiteral("SPX");
            quote.clno = QStringLiteral("SA1");
            // Only failed ends the run; after any other result the row takes quote.charge as it
            // stands.
            if (quote.price(&error) == Taddress_quote::failed) {
                state.SkipWithError(qPrintable(error.text));
                return;
            }
            address_weig::Entry e = entry_for(number);
            e.n5 = quote.charge;
            qint64 id = 0;
            const QVariantHash values = address_weig::row_values(e, station);
            // insert_row fills the id that append_stored_row is given, so the two cannot change
            // places, and a failed insert never reaches the list.
            if (!address_weig::insert_row(values, &id, &error)
                || !address_weig::append_stored_row(&list, id, values, &error)) {
                state.SkipWithError(qPrintable(error.text));
                return;
            }
            // Nothing reads the totals, so without DoNotOptimize the compiler might drop the work
            // that is to be measured.
            benchmark::DoNotOptimize(address_weig::totals(list));
        }
    }
    state.counters["parcels"] = parcels;
}

// The same row inserted and the same pricing call, straight through QtSql.
void BM_bare_insert_and_price_baseline(benchmark::State& state)
{
    // The library times the state loop alone, so the work before it, both prepares included, costs
    // nothing in the result.
    const QSqlDatabase server = TDataModule1::server_link()->database();
    const QSqlDatabase local = TDataModule_m::instance()->ADOConnection_m();
    const Taddress_quote shape;
    const ProcSignature& sig = *shape.signature();
    QStringList marks;
    // Builds one typed placeholder for each sent parameter, joined as "?::type1, ?::type2". The
    // binds in the loop go by position, so they rely on the signature sending seven parameters in
    // that order.
    for (const ProcParam& p : sig.params)
        if (p.is_sent())
            marks << QStringLiteral("?::") + sql_type_name(p.type);
    QSqlQuery price(server);
    price.setForwardOnly(true);
    if (!price.prepare(QStringLiteral("SELECT * FROM %1(%2)").arg(sig.function, marks.join(QStringLiteral(", "))))) {
        state.SkipWithError(qPrintable(price.lastError().text()));
        return;
    }
    // The number X is never stored: this row supplies the column names and the constant values. A
    // hash has no set order, but walking the same unchanged hash again repeats it, and that ties
    // these names to the bind positions in the loop.
    const QVariantHash shape_row = address_weig::row_values(entry_for(QStringLiteral("X")), station);
    QStringList names;
    for (auto it = shape_row.cbegin(); it != shape_row.cend(); ++it)
        names << QLatin1Char('"') + it.key() + QLatin1Char('"');
    QSqlQuery insert(local);
    if (!insert.prepare(QStringLiteral("INSERT INTO export (%1) VALUES (%2)")
                            .arg(names.join(QStringLiteral(", ")),
                                 QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))))) {
        state.SkipWithError(qPrintable(insert.lastError().text()));
        return;
    }
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    for (auto _ : state) {
        state.PauseTiming();
        clear_list();
        state.ResumeTiming();
        for (const QString& number : numbers) {
            price.bindValue(0, number);
            price.bindValue(1, QStringLiteral("12.50"));
            price.bindValue(2, QStringLiteral("D1"));
            price.bindValue(3, QStringLiteral("SPX"));
            price.bindValue(4, QStringLiteral("SA1"));
            price.bindValue(5, QString());
            price.bindValue(6, QVariant());
            if (!price.exec() || !price.next()) {
                state.SkipWithError(qPrintable(price.lastError().text()));
                return;
            }
            int i = 0;
            for (auto it = shape_row.cbegin(); it != shape_row.cend(); ++it, ++i) {
                const QString& key = it.key();
                QVariant v = it.value();
                // The two keys come first because their values depend on the current number:
                // 1000000002 gives the mani_id 1000000002abcdefghij. Other values are bound in
                // plain form: a Decimal as its units, a time as the text made before the loop, a
                // bool as 1 or 0.
                if (key == QLatin1String("jobno") || key == QLatin1String("mani_id"))
                    v = key == QLatin1String("jobno") ? number : number + QStringLiteral("abcdefghij");
                else if (v.metaType() == QMetaType::fromType<Decimal>())
                    v = Decimal::from_variant(v)->units();
                else if (v.metaType() == QMetaType::fromType<QDateTime>())
                    v = now;
                else if (v.metaType() == QMetaType::fromType<bool>())
                    v = v.toBool() ? 1 : 0;
                insert.bindValue(i, v);
            }
            if (!insert.exec()) {
                state.SkipWithError(qPrintable(insert.lastError().text()));
                return;
            }
        }
    }
    // The reported time covers the whole batch, so 1000 ms means 2 ms a parcel.
    state.counters["parcels"] = parcels;
}

BENCHMARK(BM_receiving_entry)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_bare_insert_and_price_baseline)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    // QApplication picks its platform plugin while it is constructed, so the variable has to be
    // set before that. A value from the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A workstation folder of its own (the application folder is the
    // current directory at start): the local database with the schema.
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("datas"));
    QDir::setCurrent(folder.path());
    set_app_dir(folder.path());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    seam::install_backend(seam::make_headless_backend());
    StationAdmin admin([](const QString&) {});
    if (!admin.upgrade_local_database(TDataModule_m::database_path())) {
        std::fprintf(stderr, "bench_scalereceiving: %s\n", qPrintable(admin.error()));
        return 1;
    }
    TDataModule_m local;
    if (!local.DataModuleCreate())
        return 1;
    TDataModule1 module;
    ServerSettings settings;
    settings.database = qEnvironmentVariable("KESTROVA_BENCH_DATABASE", QStringLiteral("kestrova"));
    settings.userid = qEnvironmentVariable("KESTROVA_BENCH_USER", QStringLiteral("postgres"));
    module.ADOConnection.configure(connection_spec(settings, qEnvironmentVariable("KESTROVA_BENCH_SERVER")));
    DbError error;
    // Asking for the connection here makes an unreachable server end the program, instead of
    // showing up inside a measured run.
    module.ADOConnection.database(&error);
    if (error.is_error()) {
        std::fprintf(stderr, "bench_scalereceiving: %s\n", qPrintable(error.text));
        return 1;
    }
    LoginValues& who = login();
    who.login_userid = QStringLiteral("CLK");
    who.login_station_code = QStringLiteral("NA0");
    who.login_network = QStringLiteral("kx");
    who.login_online = true;
    LinkState::instance().set_online(true);
    for (int i = 0; i < parcels; ++i) {
        // The last digit is the first nine modulo 7: 100000000 leaves 2, so the first number is
        // 1000000002 and the next 1000000013.
        const qint64 head = 100000000 + i;
        numbers.push_back(QStringLiteral("%1%2").arg(head).arg(head % 7));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    clear_list();
    return 0;
}
