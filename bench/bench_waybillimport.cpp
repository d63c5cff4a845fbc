// The waybill import (運單簡易錄入) against its floor: a workbook of 100,000
// rows of the 22 columns read, checked and stored in the local table
// manifest, against the bare reader loop (every cell's text) plus one
// prepared INSERT per row in one transaction. Target: at most 1.5 times.
//
// Both start from the same .xlsx file and an empty local database made by
// the admin tool; both read the sheet row by row through WorkbookReader.
// BM_reader_only reads the sheet row by row (every cell's text taken), against
// BM_bare_xml_pass, the sheet XML inflated with libzip and passed once through
// QXmlStreamReader: target at most 2 times. BM_reader_memory reports the
// growth of the peak resident memory while the reader goes through 10,000
// and 100,000 rows: rows not kept must cost nothing, so both stay near the
// same small figure.

#include "admin_station.h"
#include "recordset.h"
#include "simpimport.h"
#include "xlsxreader.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <QHash>
#include <QXmlStreamReader>

#include "peakmemory.h"

#include <memory>

namespace {

// Measures how long a large workbook takes to get into the local database, and how long reading it
// takes alone. main writes the two workbooks into a temporary folder first, and the benchmarks
// then get their paths from a cache. The two storing benchmarks each make a new database and
// connection per iteration, numbered by a shared counter, with that work kept off the clock.
// Reader failures, and an import that stores too few rows, end the process, so neither can pass
// for a fast result.
constexpr int row_count = 100000;
constexpr int small_row_count = 10000;

// Created at first use and deleted with its workbooks and databases when the program ends.
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The workbook of `rows` rows, written once: a heading row and the rows as a
// spreadsheet program keeps them (a date cell, numbers and texts).
QString workbook(int rows = row_count)
{
    // Maps a row count to the path of its file. Later calls cost a lookup, which is why the timed
    // loops may call workbook() freely.
    static QHash<int, QString> made;
    if (made.contains(rows))
        return made.value(rows);
    const QString path = [rows] {
        const QString p = folder().filePath(QStringLiteral("waybills%1.xlsx").arg(rows));
        lxw_workbook_options opt{};
        // Rows are flushed to disk as writing moves on, so the loop below must go through them in
        // rising order and can't return to an earlier one.
        opt.constant_memory = LXW_TRUE;
        lxw_workbook* wb = workbook_new_opt(QFile::encodeName(p).constData(), &opt);
        lxw_worksheet* ws = workbook_add_worksheet(wb, "運單");
        lxw_format* date = workbook_add_format(wb);
        format_set_num_format(date, "yyyy/mm/dd");
        // The library counts rows and columns from 0, column_caption counts from 1.
        for (int c = 0; c < simp_import::column_count; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), simp_import::column_caption(c + 1).toUtf8().constData(), nullptr);
        // Spreadsheet dates are day counts from 1899-12-30, which makes 2026-03-05 the number
        // 46086. Adding r % 30 spreads the rows up to 2026-04-03; the number format is what makes
        // the cell a date.
        const double day = double(QDate(1899, 12, 30).daysTo(QDate(2026, 3, 5)));
        for (int r = 1; r <= rows; ++r) {
            // Gives distinct numbers of equal length, from BI10000001 to BI10100000.
            const std::string jobno = "BI" + std::to_string(10000000 + r);
            worksheet_write_number(ws, lxw_row_t(r), 0, r, nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 1, "M01", nullptr);
            worksheet_write_number(ws, lxw_row_t(r), 2, day + r % 30, date);
            worksheet_write_string(ws, lxw_row_t(r), 3, jobno.c_str(), nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 4, r % 3 ? "NA1" : "NA2", nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 5, "CA1", nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 6, "甲分撥", nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 7, "D1", nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 8, r % 2 ? "PP" : "CCHKD25.5", nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 9, "甲公司寄件", nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 10, "收件公司", nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 11, "SPX", nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 12, "電子零件", nullptr);
            worksheet_write_number(ws, lxw_row_t(r), 13, 1 + r % 5, nullptr);
            // Weights run from 0.5 to 25.25 in quarters, which a double holds exactly, so the
            // conversion to hundredths in BM_floor loses nothing.
            worksheet_write_number(ws, lxw_row_t(r), 14, 0.5 + (r % 100) / 4.0, nullptr);
            worksheet_write_number(ws, lxw_row_t(r), 15, 0, nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 16, "P004", nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 17, "臺北市寄件路1號", nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 18, "02-5555-0000", nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 19, "王小明", nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 20, "臺北市收件路2號", nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 21, "易碎", nullptr);
        }
        // Completes the file and frees the workbook with its sheet and format, so none of the
        // pointers may be used afterwards.
        workbook_close(wb);
        return p;
    }();
    made.insert(rows, path);
    return path;
}

// A fresh local database with the program's schema.
QString fresh_database(int serial)
{
    const QString path = folder().filePath(QStringLiteral("local%1.db").arg(serial));
    // An old file must go first, or the upgrade would work on a database that already has rows.
    QFile::remove(path);
    StationAdmin admin([](const QString&) {});
    if (!admin.upgrade_local_database(path))
        qFatal("local database: %s", qPrintable(admin.error()));
    return path;
}

// The large sheet has 100,001 rows of 22 cells, 2,200,022 in all, which is under max_cells. Check
// these figures before raising row_count.
WorkbookReader::Limits limits()
{
    WorkbookReader::Limits l;
    l.max_cells = 4'000'000;
    l.max_part_bytes = 256ll * 1024 * 1024;
    l.max_total_bytes = 512ll * 1024 * 1024;
    return l;
}

// Raised before each use by both storing benchmarks, so no database file or connection name occurs
// twice in a run.
int serial = 0;

void BM_import(benchmark::State& state)
{
    simp_import::ImportContext context;
    context.operator_ = QStringLiteral("CLK");
    context.network = QStringLiteral("na");
    context.now = QDateTime::currentDateTime();
    // Column 5 of the workbook holds just NA1 and NA2, so these two stations cover all its rows.
    context.stations.insert(QStringLiteral("NA1"), {QStringLiteral("NA1"), QStringLiteral("甲分撥"), QStringLiteral("na")});
    context.stations.insert(QStringLiteral("NA2"), {QStringLiteral("NA2"), QStringLiteral("甲中心"), QStringLiteral("na")});
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = fresh_database(++serial);
        const QString name = QStringLiteral("bench.import.%1").arg(serial);
        {
            // The inner block ends the life of db before removeDatabase, which Qt requires: a
            // connection must not be removed while a handle to it exists.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            db.open();
            // The clock covers opening the workbook, checking the sheet and storing the rows;
            // making the database and opening the connection stay outside.
            state.ResumeTiming();
            WorkbookReader reader;
            if (!reader.open(workbook(), limits(), WorkbookReader::Load::Nothing))
                qFatal("reader: %s", qPrintable(reader.error_text()));
            const simp_import::SheetCheck check = simp_import::check_sheet(reader);
            QString error;
            // Fewer rows than the sheet holds would mean less work done, so the count must match
            // exactly.
            const int stored = simp_import::store_rows(db, check.rows, context, &error);
            if (stored != row_count)
                qFatal("stored %d of %d: %s", stored, row_count, qPrintable(error));
            // Stops before the close, and so also before the reader and the checked rows are freed
            // at the end of the block.
            state.PauseTiming();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        // The timer must be running again when the loop comes round, because the next iteration or
        // the end of the loop stops it.
        state.ResumeTiming();
    }
    state.counters["rows"] = row_count;
}

void BM_floor(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = fresh_database(++serial);
        const QString name = QStringLiteral("bench.floor.%1").arg(serial);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            db.open();
            state.ResumeTiming();
            WorkbookReader reader;
            if (!reader.open(workbook(), limits(), WorkbookReader::Load::Nothing) || !reader.begin_rows(1))
                qFatal("reader: %s", qPrintable(reader.error_text()));
            QSqlQuery q(db);
            // The 29 marks are filled by position from the values list below, so columns, marks
            // and values must change together.
            q.prepare(QStringLiteral(
                "INSERT INTO manifest (jobno, mani_id, \"date\", datem, manino, loc_code, custno, clno, shipp1, dest, cc, "
                "cur, cc_charge, shipp, consin, product, descr, pcs, weig, actual, scale_weig, prodno, sdaddr1, tel, "
                "consinee, cnaddr, remark, operator, bagno) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            // Without one transaction around the loop SQLite would commit each INSERT on its own,
            // and the floor would measure commits instead of inserts.
            db.transaction();
            WorkbookReader::Row row;
            while (reader.next_row(&row)) {
                // Sheet rows count from 1 and row 1 is the heading.
                if (row.number < 2)
                    continue;
                // Slot 0 stays unused so that the index equals the sheet's column number, 1 to 22.
                QString cells[23];
                for (int c = 1; c <= 22; ++c)
                    cells[c] = row.text(c);
                // Some cells feed several columns: cell 4 is both jobno and mani_id, and cell 15
                // gives three weights in hundredths, 0.75 becoming 75. Cells 1 and 16 are read but
                // not stored.
                const QVariantList values{cells[4], cells[4], cells[3], cells[3], cells[2], cells[5], cells[5],
                                          cells[6], cells[7], cells[8], cells[9], QString(), QVariant(), cells[10],
                                          cells[11], cells[12], cells[13], cells[14].toInt(),
                                          qint64(cells[15].toDouble() * 100), qint64(cells[15].toDouble() * 100),
                                          qint64(cells[15].toDouble() * 100), cells[17], cells[18], cells[19],
                                          cells[20], cells[21], cells[22], QStringLiteral("CLK"), QStringLiteral("na")};
                for (int i = 0; i < values.size(); ++i)
                    q.bindValue(i, values.at(i));
                q.exec();
            }
            // Timed on purpose, since writing the transaction out is part of storing the rows.
            db.commit();
            state.PauseTiming();
            // Releases the statement so that the connection can close.
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        state.ResumeTiming();
    }
    state.counters["rows"] = row_count;
}

// Every row of the sheet read, every cell's text taken; returns the cells.
qint64 read_rows(const QString& file)
{
    WorkbookReader reader;
    if (!reader.open(file, limits(), WorkbookReader::Load::Nothing) || !reader.begin_rows(1))
        qFatal("reader: %s", qPrintable(reader.error_text()));
    WorkbookReader::Row row;
    qint64 cells = 0;
    while (reader.next_row(&row))
        for (int c = 1; c <= row.column_count(); ++c)
            cells += row.text(c).isEmpty() ? 0 : 1;
    // next_row ends the loop on an error just as at the end of the sheet, so the text has to be
    // checked here; otherwise a sheet cut short would look like a quick read.
    if (!reader.error_text().isEmpty())
        qFatal("reader: %s", qPrintable(reader.error_text()));
    return cells;
}

void BM_reader_only(benchmark::State& state)
{
    // Opening the file is inside the timed part. The returned count is handed to DoNotOptimize so
    // the reading can't be dropped as unused.
    for (auto _ : state)
        benchmark::DoNotOptimize(read_rows(workbook()));
}

void BM_reader_memory(benchmark::State& state)
{
    const QString file = workbook(int(state.range(0)));
    double growth_mb = 0;
    for (auto _ : state) {
        // The peak mark otherwise only rises, and the earlier benchmarks would hide the growth of
        // this one.
        if (!reset_peak()) {
            state.SkipWithError("cannot reset the peak resident memory");
            return;
        }
        const long before = proc_status_kb("VmRSS");
        benchmark::DoNotOptimize(read_rows(file));
        // Peak minus the resident size before the read, in kB: 43,008 - 40,960 = 2,048 gives 2 MB.
        growth_mb = double(proc_status_kb("VmHWM") - before) / 1024.0;
    }
    state.counters["peak_growth_MB"] = growth_mb;
}


// The reader's own floor, for the record: the
// sheet's XML inflated with libzip and passed once through QXmlStreamReader,
// every cell value's text taken.
void BM_bare_xml_pass(benchmark::State& state)
{
    for (auto _ : state) {
        int error = 0;
        zip_t* z = zip_open(QFile::encodeName(workbook()).constData(), ZIP_RDONLY, &error);
        zip_stat_t st;
        // The size given is the uncompressed one, so the buffer takes the whole part in a single
        // read.
        zip_stat(z, "xl/worksheets/sheet1.xml", 0, &st);
        QByteArray xml(qsizetype(st.size), Qt::Uninitialized);
        zip_file_t* f = zip_fopen(z, "xl/worksheets/sheet1.xml", 0);
        zip_fread(f, xml.data(), st.size);
        zip_fclose(f);
        zip_close(z);
        QXmlStreamReader x(xml);
        qint64 values = 0;
        while (!x.atEnd()) {
            // readElementText moves on to the closing tag, so the loop continues behind the value.
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("v")) {
                values += x.readElementText().size();
            }
        }
        benchmark::DoNotOptimize(values);
    }
}

}  // namespace

BENCHMARK(BM_import)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_floor)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_reader_only)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_bare_xml_pass)->Unit(benchmark::kMillisecond)->Iterations(1);
// The argument is the row count that the benchmark reads as range(0), first 10,000 and then
// 100,000.
BENCHMARK(BM_reader_memory)->Arg(small_row_count)->Arg(row_count)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Both files must exist before the runs, because the benchmarks ask for the path inside timed
    // code and the first call would add the writing of the workbook to the result.
    workbook();
    workbook(small_row_count);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
