// The Excel export engine against a bare libxlsxwriter loop: 100,000 rows of
// 20 columns (texts, whole numbers, amounts, floats, dates, a date-time, a
// flag) exported to .xlsx in constant memory.
//
// The engine runs as a caller runs it: the block over a record set, the
// worker thread on a copy of the rows, every step posted to a window (here a
// plain object that answers the waits). The baseline writes the same cells
// with the same formats from values already converted to what the library
// takes (UTF-8 texts, doubles), one format per column, in one loop.
//
// BM_engine_memory reports the growth of the peak resident memory during an
// export of 10,000 and of 100,000 rows (the rows themselves are built before
// the peak is reset).

#include "co_common_excel.h"
#include "decimal.h"
#include "recordset.h"
#include "xlsxsheetwriter.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include "peakmemory.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <malloc.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The last argument of the memory benchmarks is compared with this value to pick the big record
// set; any other argument gets the small one. It is also the number of rows baseline_data converts
// and export_bare writes, so the two sides stay equal when it changes.
constexpr int row_count = 100000;
constexpr int small_row_count = 10000;

// The dates cycle through 730 days from here, so they run from 2024-01-01 to 2025-12-30.
const QDate base_day(2024, 1, 1);

// Column kinds in sheet order: 20 columns.
const std::vector<FieldDef>& fields()
{
    // Position counts as well as kind: value_of picks the texts of columns 0, 2, 3 and 5 by index,
    // so a field inserted before them hands those texts to its neighbours. The list is built at
    // the first call and the reference stays valid after it.
    static const std::vector<FieldDef> f = {
        {"jobno", FieldKind::Text, 20, -1},     {"clno", FieldKind::Text, 20, -1},
        {"cname", FieldKind::Text, 20, -1},     {"caddr", FieldKind::Text, 60, -1},
        {"dest", FieldKind::Text, 10, -1},      {"remark", FieldKind::Text, 60, -1},
        {"pcs", FieldKind::Integer, -1, -1},    {"bagno", FieldKind::Integer, -1, -1},
        {"seq", FieldKind::Integer, -1, -1},    {"sector", FieldKind::Integer, -1, -1},
        {"amount", FieldKind::Decimal, -1, 2},  {"fee", FieldKind::Decimal, -1, 2},
        {"weight", FieldKind::Decimal, -1, 2},  {"cost", FieldKind::Decimal, -1, 2},
        {"rate", FieldKind::Float, -1, -1},     {"volume", FieldKind::Float, -1, -1},
        {"sdate", FieldKind::Date, -1, -1},     {"pdate", FieldKind::Date, -1, -1},
        {"update_date", FieldKind::DateTime, -1, -1}, {"paid", FieldKind::Boolean, -1, -1},
    };
    return f;
}

// A value depends on nothing but its row and column, so the record set and the baseline get the
// same data without sharing storage. Row 8 of column 4 gives (8 * 7 + 4) % 5000 = 60, hence "C60".
QVariant value_of(int row, int column)
{
    const FieldDef& f = fields()[size_t(column)];
    switch (f.kind) {
    case FieldKind::Text:
        switch (column) {
        case 0:
            return QStringLiteral("KS%1").arg(100000000 + row);
        case 2:
            return QStringLiteral("客戶%1").arg(row % 997);
        case 3:
            return QStringLiteral("台北市中正區重慶南路%1號").arg(row % 300);
        case 5:
            // Rows 0, 3, 6 and so on hold the remark; the two rows between them hold a null value,
            // which the baseline writes as a blank cell.
            return row % 3 ? QVariant() : QVariant(QStringLiteral("易碎品，小心輕放"));
        default:
            return QStringLiteral("C%1").arg((row * 7 + column) % 5000);
        }
    case FieldKind::Integer:
        // The product is computed as an int before the conversion; at 100,000 rows it stays near
        // 1.3 million, far from overflow.
        return qint64((row * 13 + column) % 100000);
    case FieldKind::Decimal:
        // Every seventh amount is zero and leaves its cell empty.
        return Decimal((row % 7) ? (row * 31 + column) % 1000000 : 0, 2).to_variant();
    case FieldKind::Float:
        // Eighths are exact in binary, so no rounding enters here: row 5 gives 0.625, and the
        // largest value is 124.875.
        return double(row % 1000) / 8.0;
    case FieldKind::Date:
        return base_day.addDays(row % 730);
    case FieldKind::DateTime:
        // Both remainders stay inside the clock's range, so the time is valid for each row. Row 61
        // gives 2024-03-02 13:01.
        return QDateTime(base_day.addDays(row % 730), QTime(row % 24, row % 60));
    case FieldKind::Boolean:
        return row % 2 == 0;
    // Gives a null value for a kind that the list above does not use.
    default:
        return {};
    }
}

// Loaded by column, so that building the list leaves no freed rows in the
// heap for an export to reuse unseen by the resident memory.
std::unique_ptr<RecordSet> make_record_set(int rows)
{
    QList<QVariantList> columns;
    for (int c = 0; c < int(fields().size()); ++c) {
        QVariantList column;
        // Sized in advance, since a growing list would leave its outgrown buffers behind as free
        // heap, the very thing that loading by column avoids.
        column.reserve(rows);
        for (int r = 0; r < rows; ++r)
            column.append(value_of(r, c));
        columns.append(std::move(column));
    }
    auto rs = std::make_unique<RecordSet>();
    // The field list and the columns must be in the same order; both follow fields().
    rs->load_columns(QList<FieldDef>(fields().begin(), fields().end()), std::move(columns));
    return rs;
}

// Built at the first call and kept until the process ends. The benchmarks share this one set,
// which is why main calls it before any of them runs.
RecordSet& big_set()
{
    static std::unique_ptr<RecordSet> rs = make_record_set(row_count);
    return *rs;
}

RecordSet& small_set()
{
    static std::unique_ptr<RecordSet> rs = make_record_set(small_row_count);
    return *rs;
}

// One temporary directory serves the whole run and is removed when the static object is destroyed
// at exit. The same name gives the same path, so each iteration writes over the file of the one
// before.
QString output_path(const char* name)
{
    static QTemporaryDir dir;
    return dir.filePath(QString::fromLatin1(name));
}

// --------------------------------------------------------------- the engine

// Stands in for the progress dialog: answers the two waits and ends the loop
// at the last step.
class Receiver : public QObject {
public:
    // Must be set before the loop runs, because event() uses it without a check.
    TCo_common_excel* block = nullptr;
    QEventLoop loop;
    // Turns true at step 6 alone. An export that reaches step 8 without it counts as failed.
    bool saved = false;

    // Posted events are delivered in the thread that created this object, here the one sitting in
    // loop.exec(), so saved and loop need no lock.
    bool event(QEvent* e) override
    {
        // The cast below is valid only after this test; other events keep QObject's handling.
        if (e->type() != ThreadMessageEvent::event_type())
            return QObject::event(e);
        const auto* m = static_cast<ThreadMessageEvent*>(e);
        switch (m->wparam()) {
        case 9:
            block->resume_export();
            break;
        // The flag is set before the worker is released, so it is in place by the time the last
        // step ends the loop.
        case 6:
            saved = true;
            block->resume_export();
            break;
        // Nobody waits for this step, so it only lets loop.exec() return to the caller.
        case 8:
            loop.quit();
            break;
        default:
            break;
        }
        return true;
    }
};

// The column lists are parallel: each pass adds one entry to every list, so entry n of each
// describes field n. The block has to be filled before start_export() or settings() is called on
// it.
void fill_block(TCo_common_excel& block, RecordSet* rs, const QString& file)
{
    for (const FieldDef& f : fields()) {
        block.column_fields << f.name;
        block.column_titles << f.name.toUpper();
        // Two decimals for floats and amounts, as in the baseline's "0.00".
        block.column_decimals << (f.kind == FieldKind::Float || f.kind == FieldKind::Decimal ? "2" : "0");
        block.column_font_sizes << "11";
        block.column_colors << "$000909FF";
        block.column_borders << "1";
        block.column_widths << "12";
    }
    block.title_texts << QStringLiteral("運單清單");
    block.title_font_sizes << "15";
    block.title_flags << "1";
    block.title_rows << "1";
    block.title_cols << "3";
    block.file_name = file;
    block.dataset = rs;
}

// Makes the export synchronous for the benchmark: starts it, runs a local event loop that answers
// the worker's steps, and returns once step 8 has ended that loop. The result is false if step 6
// never came.
bool export_through_engine(RecordSet& rs, const QString& file)
{
    // Declared before the block and therefore destroyed after it, so the window outlives the
    // object that points to it.
    Receiver receiver;
    TCo_common_excel block;
    receiver.block = &block;
    fill_block(block, &rs, file);
    block.progress_window = &receiver;
    block.start_export();
    // Steps posted before this line are not lost: they wait in this thread's event queue until the
    // loop runs.
    receiver.loop.exec();
    block.export_thread.reset();
    return receiver.saved;
}

// Each iteration is timed as a whole, from filling the block to dropping the thread, so the copy
// of the rows is part of the result.
void BM_engine_export(benchmark::State& state)
{
    RecordSet& rs = big_set();
    const QString file = output_path("engine.xlsx");
    for (auto _ : state) {
        if (!export_through_engine(rs, file)) {
            state.SkipWithError("the export failed");
            break;
        }
    }
}

// -------------------------------------------------------------- the baseline

// The values as the library takes them, one vector per column; NaN and an
// empty optional text are empty cells.
struct BaselineData {
    // An empty inner vector marks a column of numbers; export_bare chooses the kind of write by
    // that test alone.
    std::vector<std::vector<std::string>> texts;  // by column, empty for numbers
    std::vector<std::vector<double>> numbers;     // by column, empty for texts
    // Parallel to texts. A missing text still takes an empty string there, so the row number stays
    // a valid index into both.
    std::vector<std::vector<bool>> text_present;
};

// Converts the whole data set once, at the first call. Main makes that call, which keeps the
// conversion from QVariant out of the baseline's time.
const BaselineData& baseline_data()
{
    static const BaselineData data = [] {
        BaselineData d;
        const size_t columns = fields().size();
        d.texts.resize(columns);
        d.numbers.resize(columns);
        d.text_present.resize(columns);
        for (size_t c = 0; c < columns; ++c) {
            const FieldKind kind = fields()[c].kind;
            for (int r = 0; r < row_count; ++r) {
                const QVariant v = value_of(r, int(c));
                if (kind == FieldKind::Text) {
                    d.texts[c].push_back(v.toString().toStdString());
                    d.text_present[c].push_back(!v.isNull());
                    continue;
                }
                // NaN stands until a case below replaces it. A zero amount keeps it and so ends as
                // a blank cell, as on the engine's side.
                double n = std::nan("");
                switch (kind) {
                case FieldKind::Integer:
                    n = double(v.toLongLong());
                    break;
                case FieldKind::Decimal:
                    if (const auto dec = Decimal::from_variant(v); dec && !dec->is_zero())
                        n = dec->to_double();
                    break;
                case FieldKind::Float:
                    n = v.toDouble();
                    break;
                case FieldKind::Date:
                    // Dereferenced without a test, which relies on value_of giving only valid
                    // dates from 2024 on; the same holds for the date-time below.
                    n = *xlsx_serial_day(v.toDate());
                    break;
                case FieldKind::DateTime:
                    n = *xlsx_serial_datetime(v.toDateTime());
                    break;
                case FieldKind::Boolean:
                    n = v.toBool() ? 1 : 0;
                    break;
                default:
                    break;
                }
                d.numbers[c].push_back(n);
            }
        }
        return d;
    }();
    return data;
}

// A null result means that the column keeps the library's default format; export_bare then skips
// the call. Flags take this path.
const char* number_format_of(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Text:
        return "@";
    case FieldKind::Integer:
        return "0";
    case FieldKind::Decimal:
    case FieldKind::Float:
        return "0.00";
    case FieldKind::Date:
        return "yyyy-mm-dd";
    case FieldKind::DateTime:
        return "yyyy-mm-dd hh:mm";
    default:
        return nullptr;
    }
}

// Writes strictly row by row from the top. In constant memory mode the library flushes a row as
// soon as a later one begins, so a cell added to an earlier row would be lost.
bool export_bare(const BaselineData& data, const QByteArray& file)
{
    // Held in a named variable because the options take a bare pointer, which must still be valid
    // when the workbook is created.
    QByteArray tmpdir = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tmpdir.data();
    lxw_workbook* book = workbook_new_opt(file.constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    std::vector<lxw_format*> formats;
    for (size_t c = 0; c < fields().size(); ++c) {
        lxw_format* f = workbook_add_format(book);
        if (const char* code = number_format_of(fields()[c].kind))
            format_set_num_format(f, code);
        if (fields()[c].kind == FieldKind::Decimal)
            format_set_align(f, LXW_ALIGN_LEFT);
        format_set_font_size(f, 11);
        format_set_border(f, LXW_BORDER_THIN);
        formats.push_back(f);
        // Sets the width only; the format is passed with each cell instead.
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), 12, nullptr);
    }
    lxw_format* title = workbook_add_format(book);
    format_set_font_size(title, 15);
    // The library counts from zero: this is cell C1, with the headings in row 2 of the sheet.
    worksheet_write_string(sheet, 0, 2, "運單清單", title);
    for (size_t c = 0; c < fields().size(); ++c)
        worksheet_write_string(sheet, 1, lxw_col_t(c), fields()[c].name.toUpper().toUtf8().constData(), formats[c]);
    for (int r = 0; r < row_count; ++r) {
        // Skips the title and heading rows: data row 0 goes to index 2, the third row of the
        // sheet.
        const lxw_row_t row = lxw_row_t(r + 2);
        for (size_t c = 0; c < fields().size(); ++c) {
            if (!data.texts[c].empty()) {
                // A missing value is written as a blank cell with its format, so it still carries
                // the border. The NaN branch does the same for numbers.
                if (data.text_present[c][size_t(r)])
                    worksheet_write_string(sheet, row, lxw_col_t(c), data.texts[c][size_t(r)].c_str(), formats[c]);
                else
                    worksheet_write_blank(sheet, row, lxw_col_t(c), formats[c]);
            } else if (const double n = data.numbers[c][size_t(r)]; std::isnan(n)) {
                worksheet_write_blank(sheet, row, lxw_col_t(c), formats[c]);
            } else {
                worksheet_write_number(sheet, row, lxw_col_t(c), n, formats[c]);
            }
        }
    }
    // Closing assembles the file and frees the workbook with its sheets and formats, so nothing is
    // released here by hand.
    return workbook_close(book) == LXW_NO_ERROR;
}

void BM_bare_libxlsxwriter_baseline(benchmark::State& state)
{
    const BaselineData& data = baseline_data();
    const QByteArray file = QFile::encodeName(output_path("bare.xlsx"));
    for (auto _ : state) {
        if (!export_bare(data, file)) {
            state.SkipWithError("the export failed");
            break;
        }
    }
}

// ------------------------------------------------------------------- memory

void BM_engine_memory(benchmark::State& state)
{
    RecordSet& rs = state.range(0) == row_count ? big_set() : small_set();
    const QString file = output_path("memory.xlsx");
    double growth_mb = 0;
    for (auto _ : state) {
        if (!reset_peak()) {
            state.SkipWithError("cannot reset the peak resident memory");
            break;
        }
        // The current size is the starting point and the high-water mark the end: 204,800 kB
        // before and a peak of 256,000 kB give 50 MB. The reset must come first, or the mark could
        // still hold an older, higher peak.
        const long before = proc_status_kb("VmRSS");
        if (!export_through_engine(rs, file)) {
            state.SkipWithError("the export failed");
            break;
        }
        growth_mb = double(proc_status_kb("VmHWM") - before) / 1024.0;
    }
    state.counters["peak_growth_MB"] = growth_mb;
}

// The same export with the copy of the rows made before the peak is reset:
// what the worker itself takes while it writes.
void BM_worker_memory(benchmark::State& state)
{
    RecordSet& rs = state.range(0) == row_count ? big_set() : small_set();
    const QString file = output_path("memory.xlsx");
    double growth_mb = 0;
    for (auto _ : state) {
        TCo_common_excel block;
        fill_block(block, &rs, file);
        // Taken before the reset and the first reading, so the copy already belongs to the
        // starting size.
        std::optional<SharedRows> rows = rs.shared_rows();
        if (!reset_peak()) {
            state.SkipWithError("cannot reset the peak resident memory");
            break;
        }
        const long before = proc_status_kb("VmRSS");
        Receiver receiver;
        receiver.block = &block;
        // Starts the worker directly instead of through start_export(), and moves the prepared
        // copy in so that it is not made a second time.
        block.export_thread.reset(new TCo_common_excelthread(&receiver, block.settings(), std::move(rows)));
        block.export_thread->start();
        receiver.loop.exec();
        // The receiver is the later local here and is destroyed before the block, so the thread
        // that posts to it has to go first.
        block.export_thread.reset();
        if (!receiver.saved) {
            state.SkipWithError("the export failed");
            break;
        }
        growth_mb = double(proc_status_kb("VmHWM") - before) / 1024.0;
    }
    state.counters["peak_growth_MB"] = growth_mb;
}

// Iterations repeat until at least three seconds have been measured.
BENCHMARK(BM_engine_export)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_bare_libxlsxwriter_baseline)->Unit(benchmark::kMillisecond)->MinTime(3.0);
// One iteration per argument: a second export could reuse memory that the first left resident and
// show less growth.
BENCHMARK(BM_engine_memory)->Arg(small_row_count)->Arg(row_count)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_worker_memory)->Arg(small_row_count)->Arg(row_count)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// The application object must exist before the exports, which depend on its event delivery.
// Initialize removes the flags it knows from argv, and anything left over ends the program with 1.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Built once, before any timing.
    big_set();
    small_set();
    baseline_data();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
