// The upload of 10,000 buffered scan records through upload_pod_rows (in
// batches from a worker: each row checked in the buffer, sent, answered on
// its own by the server's checks, and taken out of the buffer) against the
// best plain way of storing the same rows: one COPY in one transaction
// through bare libpq, nothing checked, nothing answered, no buffer. Filling
// the buffer, opening the list and emptying the server table are not timed.
// Both commit as the server's durability says; measured on a server with
// fsync and synchronous_commit on (it says so when they are off).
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

#include <libpq-fe.h>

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

// A COPY row of text values: a tab between, "\N" for NULL. The rows hold
// no tab, newline or backslash.
QByteArray copy_line(const QStringList& values)
{
    QByteArray line;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += '\t';
        line += values.at(i).isNull() ? QByteArrayLiteral("\\N") : values.at(i).toUtf8();
    }
    return line + '\n';
}

bool bare_exec(PGconn* conn, const char* sql, ExecStatusType wanted)
{
    PGresult* res = PQexec(conn, sql);
    const bool ok = PQresultStatus(res) == wanted;
    if (!ok)
        std::fprintf(stderr, "bench_upload: %s", PQerrorMessage(conn));
    PQclear(res);
    return ok;
}

// The best plain way to store the same rows: one COPY in one transaction
// (one commit), on the bench's own libpq connection.
void BM_copy_in_one_transaction_baseline(benchmark::State& state)
{
    PGconn* conn = pgcall::native_connection(bench_link->database());
    if (!conn) {
        state.SkipWithError("no libpq connection");
        return;
    }
    QByteArray data;
    for (const Row& r : rows()) {
        const QString n2 = QStringLiteral("%1.%2").arg(r.n2 / 100).arg(r.n2 % 100, 2, 10, QLatin1Char('0'));
        data += copy_line({r.mani_id, r.jobno, QString(""), QString(""), QStringLiteral("DF"), r.stat_name, stat_date,
                           r.stat_time, scan_time, QStringLiteral("NA2"), QStringLiteral("台北站"), r.ctrno, r.ctrname,
                           QString::number(r.pcs), QString::number(r.pcs), n2, QString(""), QString(""),
                           QStringLiteral("ADM"), QStringLiteral("kx"), QString(), QStringLiteral("f"), QString("")});
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (!empty_server_table()) {
            state.SkipWithError("cannot empty the table");
            break;
        }
        state.ResumeTiming();
        bool ok = bare_exec(conn, "BEGIN", PGRES_COMMAND_OK)
            && bare_exec(conn,
                         "COPY pod (mani_id, jobno, refno, bagno, stat_code, stat_name, stat_date, stat_time, \"date\", "
                         "loc_code, loc_name, ctrno, ctrname, pcs, n1, n2, c1, c2, operator, manino, visible, isserver, "
                         "remark) FROM STDIN",
                         PGRES_COPY_IN)
            && PQputCopyData(conn, data.constData(), int(data.size())) == 1 && PQputCopyEnd(conn, nullptr) == 1;
        if (ok) {
            PGresult* res = PQgetResult(conn);
            ok = PQresultStatus(res) == PGRES_COMMAND_OK;
            if (!ok)
                std::fprintf(stderr, "bench_upload: %s", PQerrorMessage(conn));
            PQclear(res);
            while ((res = PQgetResult(conn)))
                PQclear(res);
        }
        ok = ok && bare_exec(conn, "COMMIT", PGRES_COMMAND_OK);
        if (!ok) {
            bare_exec(conn, "ROLLBACK", PGRES_COMMAND_OK);
            state.SkipWithError("the COPY failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * row_count);
}

BENCHMARK(BM_upload_pod_rows)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_copy_in_one_transaction_baseline)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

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
    // The scanning user of the rows, who uploads them too: the server takes
    // rows under a login session only.
    {
        QSqlQuery q(server.database());
        if (!q.exec(QStringLiteral("INSERT INTO staff (userid, name, ns_code, level) VALUES ('ADM', '管理員', 'NA2', true) "
                                   "ON CONFLICT DO NOTHING"))
            || !q.exec(QStringLiteral("SELECT kestrova_session_open('ADM', 'NA2')")) || !q.next()) {
            std::fprintf(stderr, "bench_upload: %s\n", qPrintable(q.lastError().text()));
            return 1;
        }
        server.bind_session(q.value(0).toString(), ServerLink::LoginRanHere::No);
        // The measure means something only where a commit reaches the disk.
        if (q.exec(QStringLiteral("SELECT current_setting('fsync') || '/' || current_setting('synchronous_commit')"))
            && q.next() && q.value(0).toString() != QLatin1String("on/on"))
            std::fprintf(stderr, "bench_upload: the server runs with fsync/synchronous_commit %s, not durable\n",
                         qPrintable(q.value(0).toString()));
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
