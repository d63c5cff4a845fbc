// Collecting a scanner-gun file of 100,000 lines (layout A, out.txt) into
// the local buffer, as the collector does it (blank lines dropped, columns
// cut on bytes and decoded, numbers cleaned, dates checked, operator and
// station looked up, the duplicate tests, the file archived) against a bare
// loop that cuts the same fields and inserts them with one prepared INSERT
// in one transaction - the floor of any collection.

#include "admin_station.h"
#include "apppath.h"
#include "big5.h"
#include "datamodule_m.h"
#include "localcache.h"
#include "rowset.h"
#include "scanfile.h"
#include "seam.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Compares the program's collector with a plain loop over the same generated scanner file. main
// builds the file once in content, and reset writes it out again before each pass, with the local
// table pod and the txt folder emptied. The column layout is held in two places, the generator in
// main and the field() calls of the bare loop, and these must agree byte for byte. Both runs
// demand exactly lines stored rows, so a pass that lost some is reported as an error and not as a
// fast time.
constexpr int lines = 100000;
QByteArray content;

// Pads on the length in bytes after encoding, since a Chinese character takes two bytes in Big5:
// "S12" in width 8 gets five spaces. Longer text is not cut and would push the later columns to
// the right.
QByteArray col(const QString& text, int width)
{
    QByteArray b = to_big5(text);
    return b + QByteArray(qMax(0, width - int(b.size())), ' ');
}

// Puts back the state before a collection. It is needed before each pass, as the library repeats
// the loop and rows from the pass before would meet the duplicate tests.
void reset()
{
    QSqlQuery q(TDataModule_m::instance()->ADOConnection_m());
    q.exec(QStringLiteral("DELETE FROM pod"));
    QDir txt(app_path(QStringLiteral("txt")));
    for (const QString& f : txt.entryList(QDir::Files))
        txt.remove(f);
    QFile f(QDir(app_dir()).filePath(QStringLiteral("out.txt")));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content);
}

void BM_collect_file(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        reset();
        state.ResumeTiming();
        const scanfile::CollectOutcome o = scanfile::collect_file(
            QStringLiteral("out.txt"), app_dir(), TDataModule_m::instance()->ADOConnection_m(),
            QDateTime::currentDateTime());
        // The generated numbers all differ and their dates are valid, so a smaller count means
        // that lines were refused or lost.
        if (o.written != lines) {
            state.SkipWithError(qPrintable(QStringLiteral("written %1: %2").arg(o.written).arg(o.error)));
            return;
        }
    }
}

// start counts from 1, as columns do in a layout table. The cut is made on the raw bytes and
// decoded afterwards; decoding first would shift the columns behind any two-byte character.
QString field(const QByteArray& line, int start, int width)
{
    return from_big5(line.mid(start - 1, width).trimmed());
}

void BM_bare_cut_and_insert_baseline(benchmark::State& state)
{
    QSqlDatabase db = TDataModule_m::instance()->ADOConnection_m();
    for (auto _ : state) {
        state.PauseTiming();
        reset();
        state.ResumeTiming();
        QFile f(QDir(app_dir()).filePath(QStringLiteral("out.txt")));
        f.open(QIODevice::ReadOnly);
        const QList<QByteArray> all = f.readAll().split('\n');
        // One transaction around all the inserts spares a commit for each row, which would
        // otherwise outweigh the cutting.
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO pod (mani_id, jobno, stat_code, stat_date, stat_time, \"date\", ctrno, "
                                 "pcs, operator, remark) VALUES (?, ?, 'DF', ?, ?, ?, ?, ?, ?, 'A')"));
        int n = 0;
        for (const QByteArray& raw : all) {
            // The file ends with a line break, so split() yields an empty last piece, which is
            // dropped here. The carriage return left on the other lines lies at byte 53, behind
            // the last column read.
            if (raw.trimmed().isEmpty())
                continue;
            const QString jobno = field(raw, 1, 24);
            // The year has two digits, so 24 becomes 2024. Date and time fill bytes 41 to 52, two
            // for each part.
            const QDate d(2000 + field(raw, 41, 2).toInt(), field(raw, 43, 2).toInt(), field(raw, 45, 2).toInt());
            const QTime t(field(raw, 47, 2).toInt(), field(raw, 49, 2).toInt(), field(raw, 51, 2).toInt());
            const QString pcs = field(raw, 38, 3);
            q.bindValue(0, jobno + QStringLiteral("abcdefghij"));
            q.bindValue(1, jobno);
            q.bindValue(2, d.toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
            q.bindValue(3, t.toString(QStringLiteral("HHmm")));
            q.bindValue(4, QDateTime(d, t).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            q.bindValue(5, field(raw, 30, 8));
            // A blank count means one piece; the generator leaves it blank on two lines out of
            // three.
            q.bindValue(6, pcs.isEmpty() ? 1 : pcs.toInt());
            q.bindValue(7, field(raw, 25, 5));
            if (!q.exec()) {
                state.SkipWithError(qPrintable(q.lastError().text()));
                db.rollback();
                return;
            }
            ++n;
        }
        db.commit();
        if (n != lines) {
            state.SkipWithError("not every line");
            return;
        }
    }
}

// Judged by wall-clock time, so waiting for the disk counts, which CPU time would miss.
BENCHMARK(BM_collect_file)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_bare_cut_and_insert_baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("datas"));
    QDir(folder.path()).mkpath(QStringLiteral("txt"));
    QDir::setCurrent(folder.path());
    set_app_dir(folder.path());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    seam::install_backend(seam::make_headless_backend());
    StationAdmin admin([](const QString&) {});
    if (!admin.upgrade_local_database(TDataModule_m::database_path())) {
        std::fprintf(stderr, "bench_scannerfile: %s\n", qPrintable(admin.error()));
        return 1;
    }
    TDataModule_m local;
    if (!local.DataModuleCreate())
        return 1;

    FieldDef text;
    text.kind = FieldKind::Text;
    text.size = 30;
    QList<FieldDef> staff_fields;
    for (const char* name : {"userid", "ns_code", "station1", "group1"}) {
        // text serves as a template: the list keeps a copy, so changing the name on the next turn
        // leaves earlier fields alone.
        text.name = QString::fromLatin1(name);
        staff_fields << text;
    }
    RowSet staff;
    staff.set_fields(staff_fields);
    QList<FieldDef> stat_fields;
    for (const char* name : {"stano", "station"}) {
        text.name = QString::fromLatin1(name);
        stat_fields << text;
    }
    RowSet stat;
    stat.set_fields(stat_fields);
    // A station's cache sizes: a few hundred users and stations.
    for (int i = 0; i < 300; ++i) {
        // Users u0 to u299 and stations S0 to S299 cover what the file uses (i % 300), so each
        // line finds its operator and station.
        staff.append_row({QStringLiteral("u%1").arg(i), QStringLiteral("S%1").arg(i % 40), QStringLiteral("站%1").arg(i),
                          QStringLiteral("ktw")});
        stat.append_row({QStringLiteral("S%1").arg(i), QStringLiteral("站%1").arg(i)});
    }
    QString error;
    if (!write_cache_file(cache_file_path(QStringLiteral("staff")), staff, &error)
        || !write_cache_file(cache_file_path(QStringLiteral("stat")), stat, &error)) {
        std::fprintf(stderr, "bench_scannerfile: %s\n", qPrintable(error));
        return 1;
    }

    content.reserve(lines * 54);
    for (int i = 0; i < lines; ++i)
        content += col(QStringLiteral("SF%1").arg(i, 10, 10, QLatin1Char('0')), 24)
                   + col(QStringLiteral("u%1").arg(i % 300), 5) + col(QStringLiteral("S%1").arg(i % 300), 8)
                   + col(i % 3 ? QString() : QStringLiteral("2"), 3)
                   + QStringLiteral("2405%1%2%3%4")
                         .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                         .arg(i % 24, 2, 10, QLatin1Char('0'))
                         .arg(i % 60, 2, 10, QLatin1Char('0'))
                         .arg((i / 60) % 60, 2, 10, QLatin1Char('0'))
                         .toLatin1()
                   + "\r\n";
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    reset();
    return 0;
}
