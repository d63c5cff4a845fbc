// The upload of 10,000 buffered scan records through upload_pod_rows (in
// batches from a worker: each row checked in the buffer, sent, and taken
// out of it) against the same rows sent as pipelined calls of the same
// procedure with nothing else done. Filling the buffer, opening the list
// and emptying the server table are not timed.
//
// Needs a database with the program's schema: KESTROVA_BENCH_SERVER (as
// kestrova.ini's SERVERNAME), KESTROVA_BENCH_DATABASE, KESTROVA_BENCH_USER.

#include "admin_station.h"
#include "datamodule1.h"
#include "datamodule_m.h"
#include "pgcall.h"
#include "podupload.h"
#include "recordid.h"
#include "recordset.h"
#include "seam.h"
#include "serverlink.h"
#include "storedproc.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int row_count = 10000;
const QString local_name = QStringLiteral("bench.local");

ServerLink* bench_link = nullptr;

// No window may open while measuring; a failure is reported by the result.
class SilentSeam : public seam::Backend {
public:
    seam::Button message(const seam::MessageRequest& r) override
    {
        std::fprintf(stderr, "bench_upload: %s\n", qPrintable(r.text));
        return seam::Ok;
    }
    int run_dialog(QDialog*) override { return 0; }
    QString file_name(const seam::FileRequest&) override { return {}; }
    void play_sound(const QString&, int) override {}
};

struct Row {
    QString mani_id, jobno, stat_name, ctrno, ctrname, stat_time;
    int pcs;
    qlonglong n2;  // hundredths
};

QList<Row> make_rows()
{
    QList<Row> rows;
    rows.reserve(row_count);
    for (int i = 0; i < row_count; ++i) {
        const QString jobno = QStringLiteral("B%1").arg(i, 9, 10, QLatin1Char('0'));
        rows.append({new_record_id(jobno), jobno, QStringLiteral("離開台北站"), QStringLiteral("NC2"),
                     QStringLiteral("台中站"), QStringLiteral("%1").arg(i % 2400, 4, 10, QLatin1Char('0')), 1 + i % 3,
                     100 + i});
    }
    return rows;
}

const QList<Row>& rows()
{
    static const QList<Row> all = make_rows();
    return all;
}

const QString stat_date = QStringLiteral("2024-03-05 00:00:00");
const QString scan_time = QStringLiteral("2024-03-05 09:30:00");

bool empty_server_table()
{
    QSqlQuery q(bench_link->database());
    return q.exec(QStringLiteral("TRUNCATE pod"));
}

bool fill_buffer()
{
    QSqlDatabase db = QSqlDatabase::database(local_name, false);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("DELETE FROM pod")) || !db.transaction())
        return false;
    if (!q.prepare(QStringLiteral(
            "INSERT INTO pod (mani_id, jobno, refno, bagno, stat_code, stat_name, stat_date, stat_time, \"date\", "
            "loc_code, loc_name, ctrno, ctrname, pcs, n1, n2, operator, manino, isserver, remark) "
            "VALUES (?, ?, '', '', 'DF', ?, ?, ?, ?, 'NA2', '台北站', ?, ?, ?, ?, ?, 'ADM', 'kx', '0', '')")))
        return false;
    for (const Row& r : rows()) {
        for (const QVariant& v : QVariantList{r.mani_id, r.jobno, r.stat_name, stat_date, r.stat_time, scan_time,
                                              r.ctrno, r.ctrname, r.pcs, r.pcs, r.n2})
            q.addBindValue(v);
        if (!q.exec())
            return false;
    }
    return db.commit();
}

void BM_upload_pod_rows(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        RecordSet list;
        const QSqlDatabase local = QSqlDatabase::database(local_name, false);
        if (!empty_server_table() || !fill_buffer()
            || !list.open_query(local, QStringLiteral("SELECT * FROM pod ORDER BY id"))) {
            state.SkipWithError("cannot set up the buffer");
            break;
        }
        list.bind_table({[](DbError*) { return QSqlDatabase::database(local_name, false); }, QStringLiteral("pod"),
                         {QStringLiteral("id")}});
        state.ResumeTiming();
        const PodUploadResult result = upload_pod_rows(nullptr, &list, *bench_link, QStringLiteral("台北站"));
        if (!result.ok() || result.taken != row_count) {
            state.SkipWithError("upload failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * row_count);
}

// The fastest plain way to send the same rows with an answer per row: the
// same procedure, pipelined in batches of the upload's size, each call in a
// transaction of its own; no buffer is read or written.
void BM_pipelined_call_baseline(benchmark::State& state)
{
    // Every argument bound, in the procedure's order, as the upload sends them.
    QStringList marks(30, QStringLiteral("?"));
    const QString call = QStringLiteral("SELECT return_value FROM st_kestrova_insertpod20060119(%1)")
                             .arg(marks.join(QStringLiteral(", ")));
    const int batch = PodUploadOptions().batch_rows;
    for (auto _ : state) {
        state.PauseTiming();
        if (!empty_server_table()) {
            state.SkipWithError("cannot empty the table");
            break;
        }
        state.ResumeTiming();
        const QSqlDatabase db = bench_link->database();
        bool ok = true;
        for (qsizetype first = 0; ok && first < rows().size(); first += batch) {
            QList<pgcall::Statement> statements;
            for (qsizetype i = first; i < qMin(first + batch, rows().size()); ++i) {
                const Row& r = rows().at(i);
                const QString empty;
                const QString n2 = QStringLiteral("%1.%2").arg(r.n2 / 100).arg(r.n2 % 100, 2, 10, QLatin1Char('0'));
                statements.append({call,
                                   {r.jobno, empty, empty, QVariant(), r.mani_id, QStringLiteral("NA2"),
                                    QStringLiteral("台北站"), r.ctrno, r.ctrname, QStringLiteral("DF"), r.stat_name,
                                    empty, QStringLiteral("ADM"), r.pcs, r.pcs, n2, QVariant(), QVariant(), QVariant(),
                                    stat_date, r.stat_time, scan_time, QStringLiteral("kx"), empty, empty, empty,
                                    empty, empty, QVariant(), false}});
            }
            std::vector<pgcall::Reply> replies;
            std::vector<DbError> errors;
            DbError error;
            ok = pgcall::exec_each(db, statements, &replies, &errors, &error)
                && replies.size() == size_t(statements.size());
            for (size_t i = 0; ok && i < replies.size(); ++i)
                ok = !errors[i].is_error() && replies[i].value(0, 0).toInt() == 0;
        }
        if (!ok) {
            state.SkipWithError("a call failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * row_count);
}

BENCHMARK(BM_upload_pod_rows)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pipelined_call_baseline)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    seam::install_backend(std::make_unique<SilentSeam>());
    ServerLink server(QStringLiteral("bench"));
    ServerSettings settings;
    settings.database = qEnvironmentVariable("KESTROVA_BENCH_DATABASE", QStringLiteral("kestrova"));
    settings.userid = qEnvironmentVariable("KESTROVA_BENCH_USER", QStringLiteral("postgres"));
    server.configure(connection_spec(settings, qEnvironmentVariable("KESTROVA_BENCH_SERVER")));
    DbError error;
    server.database(&error);
    if (error.is_error()) {
        std::fprintf(stderr, "bench_upload: %s\n", qPrintable(error.text));
        return 1;
    }
    bench_link = &server;
    // The scanning user of the rows: the server takes scans of enabled users only.
    {
        QSqlQuery q(server.database());
        if (!q.exec(QStringLiteral("INSERT INTO staff (userid, name, level) VALUES ('ADM', '管理員', true) "
                                   "ON CONFLICT DO NOTHING"))) {
            std::fprintf(stderr, "bench_upload: %s\n", qPrintable(q.lastError().text()));
            return 1;
        }
        // The server takes scans only from a logged-in user: a session of
        // that user, as the login leaves on the link.
        if (!q.exec(QStringLiteral("SELECT kestrova_session_open('ADM', '')")) || !q.next()) {
            std::fprintf(stderr, "bench_upload: %s\n", qPrintable(q.lastError().text()));
            return 1;
        }
        server.bind_session(q.value(0).toString(), ServerLink::LoginRanHere::No);
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kestrova.db"));
    StationAdmin station([](const QString&) {});
    if (!dir.isValid() || !station.upgrade_local_database(path)) {
        std::fprintf(stderr, "bench_upload: cannot create the local database: %s\n", qPrintable(station.error()));
        return 1;
    }
    {
        QSqlDatabase local = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), local_name);
        if (!TDataModule_m::open_local(local, path)) {
            std::fprintf(stderr, "bench_upload: cannot open the local database\n");
            return 1;
        }
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    empty_server_table();
    QSqlDatabase::database(local_name, false).close();
    QSqlDatabase::removeDatabase(local_name);
    return 0;
}
