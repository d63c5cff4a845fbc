/*
 * Brings waybills from a workbook into the local manifest table and sends them on to the server.
 * On the import side check_sheet reads and judges the whole sheet first, and the worker calls
 * store_rows only if no row was refused. On the upload side upload_rows sends the list in batches
 * from a thread of its own and deletes a local row only once the server has taken it. The
 * remaining functions load, save and clear the manifest table for the entry window. Amounts are
 * kept in that table as whole hundredths, so each path in or out of it converts them.
 */
#include "simpimport.h"

#include "d_insertsimp_mani.h"
#include "datamodule_m.h"
#include "pgcall.h"
#include "procsignature.h"
#include "recordid.h"
#include "recordset.h"
#include "serverlink.h"
#include "storedproc.h"
#include "xlsxreader.h"

#include <QEventLoop>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <memory>

namespace simp_import {

namespace {

// Dates go into the local table as text in this form, both from the import and from the entry, so
// that the two stay comparable.
const QString time_format = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The local column each text cell goes to, with its width there: a longer
// text is refused on the first pass instead of being cut or dropped later.
struct TextColumn {
    // Counted from 1, as in column_caption.
    int column;
    // Compared with QString::size(), so it counts UTF-16 units.
    int width;
};
// The order decides which column is named when several are too long. row_error_text takes its
// limits from here too, so a changed width also changes the message.
const TextColumn text_columns[] = {
    {2, 30},  {5, 20},  {6, 20},  {7, 60},  {8, 20},   {10, 100}, {11, 90},  {12, 10},
    {13, 60}, {17, 10}, {18, 100}, {19, 100}, {20, 100}, {21, 150}, {22, 200},
};

// The columns without which no row can be read.
const int needed_columns[] = {4, 5, 14, 15};

QString cell(const WorkbookReader::Row& r, int column)
{
    // Trimming here makes a cell of blanks count as empty in every check built on it.
    return r.text(column).trimmed();
}

// Column 3: the date alone at 00:00; invalid for "the time of storing".
// `bad` for a cell that cannot be read (an error value).
QDateTime date_of(const WorkbookReader::Row& r, bool* bad)
{
    // Day 0 of the workbook's serial day count: a cell holding only a time of day comes out with
    // this date.
    static const QDate zero_day(1899, 12, 30);
    switch (r.kind(3)) {
    case WorkbookReader::Kind::Error:
        *bad = true;
        return {};
    case WorkbookReader::Kind::DateTime: {
        const QDateTime when = r.datetime(3);
        // A time of day alone says nothing of the date.
        if (!when.isValid() || when.date() == zero_day)
            return {};
        // The time of day is dropped: 2024-03-05 14:30 becomes 2024-03-05 00:00.
        return QDateTime(when.date(), QTime(0, 0));
    }
    case WorkbookReader::Kind::Number: {
        // A date whose cell lost its date format (a sheet saved through a
        // text file, say): the serial day count, from 1954 on.
        const double serial = r.number_of(3);
        // Serial 45000.75 is floored to 45000 and gives 2023-03-15. A number such as 20240305 lies
        // above the range, so it is not read as a date and the row takes the time of storing. The
        // upper bound is the day after 9999-12-31.
        if (serial >= 20000 && serial < 2958466)
            return QDateTime(zero_day.addDays(qint64(std::floor(serial))), QTime(0, 0));
        return {};
    }
    case WorkbookReader::Kind::Text: {
        const QString text = cell(r, 3);
        // The first format that fits wins, so "2024/3/5", "2024-3-5" and "2024.3.5" give the same
        // day. Other text is no error: the row takes the time of storing.
        for (const char* format : {"yyyy/M/d", "yyyy-M-d", "yyyy.M.d"}) {
            const QDate d = QDate::fromString(text, QString::fromLatin1(format));
            if (d.isValid())
                return QDateTime(d, QTime(0, 0));
        }
        return {};
    }
    default:
        return {};
    }
}

bool is_error_cell(const WorkbookReader::Row& r, int column)
{
    return r.kind(column) == WorkbookReader::Kind::Error;
}

bool is_empty_cell(const WorkbookReader::Row& r, int column)
{
    return r.kind(column) == WorkbookReader::Kind::Empty || cell(r, column).isEmpty();
}

// The largest amount the server's numeric(18,2) columns hold.
bool amount_fits(const Decimal& d)
{
    // Compared in hundredths after rounding: the limit of 10^18 units is 10^16, so
    // 9999999999999999.99 is the largest amount that passes. The overflow test comes first because
    // the units of an overflowed value mean nothing.
    return !d.is_overflow() && std::llabs(d.rounded(2).units()) < 1'000'000'000'000'000'000LL;
}

}  // namespace

QString column_caption(int column)
{
    static const char* const captions[column_count] = {
        "序號",     "倉單號碼", "運單日期", "運單號碼", "寄件站點代號", "客戶代號", "寄件站點", "目的地代號",
        "付款方式", "寄件公司", "收件公司", "類型",     "品名",         "件數",     "重量",     "到付款",
        "品名代號", "寄件地址", "電話",     "收件人",   "收件地址",     "備注",
    };
    // Column 14 reads captions[13]; a number outside 1 to column_count gives an empty string
    // instead of reading past the array.
    return column >= 1 && column <= column_count ? QString::fromUtf8(captions[column - 1]) : QString();
}

QString row_error_text(int code, int column)
{
    // The texts start in the middle of a sentence because RowError::message() puts "第" and the row
    // number in front.
    switch (code) {
    case code_bad_jobno: return QStringLiteral("行錯誤,提單號碼不能小於5位或大於20位!!!");
    case code_bad_date: return QStringLiteral("行錯誤,時間非法!!!");
    case code_bad_station: return QStringLiteral("行錯誤,寄件站點代號非法!!!");
    case code_bad_pcs: return QStringLiteral("行錯誤,件數非法!!!");
    case code_bad_weight: return QStringLiteral("行錯誤,重量非法!!!");
    case code_bad_collect: return QStringLiteral("行錯誤,到付款非法!!!");
    case code_too_long: {
        // Column 13 with its width of 60 gives "行錯誤,品名不能超過60個字!!!"; a column without an entry in
        // the table gets the general text below.
        for (const TextColumn& c : text_columns) {
            if (c.column == column)
                return QStringLiteral("行錯誤,%1不能超過%2個字!!!").arg(column_caption(column)).arg(c.width);
        }
        return QStringLiteral("行錯誤,%1太長!!!").arg(column_caption(column));
    }
    default: return QStringLiteral("行錯誤!!!");
    }
}

QString RowError::message() const
{
    // Row 5 with code_bad_pcs reads "第5行錯誤,件數非法!!!"; the number is the sheet's own row, with the
    // heading as row 1.
    return QStringLiteral("第") + QString::number(row) + row_error_text(code, column);
}

Payment parse_payment(const QString& text)
{
    Payment p;
    // Only the exact text counts as PP, in either case, and it is kept as typed.
    if (text.compare(QLatin1String("PP"), Qt::CaseInsensitive) == 0) {
        p.cc = text;
        return p;
    }
    // Fixed positions: "CCUSD12.5" splits into "CC", the currency "USD" and the amount 12.50. The
    // amount is everything from the sixth character on, so blanks before it do no harm.
    if (text.left(2).compare(QLatin1String("CC"), Qt::CaseInsensitive) == 0) {
        p.cc = text.left(2);
        p.cur = text.mid(2, 3);
        const QString amount = text.mid(5).trimmed();
        // Tells a collect payment of zero from a payment without one: store_rows writes NULL for
        // cc_charge unless this is set.
        p.has_charge = true;
        if (amount.isEmpty()) {
            p.cc_charge = Decimal(0, 2);
        } else if (const std::optional<Decimal> d = Decimal::parse(amount); d && amount_fits(*d)) {
            p.cc_charge = d->rounded(2);
        } else {
            // A collect amount that is no number would be stored as none:
            // the money to collect would be lost.
            p.ok = false;
        }
        return p;
    }
    // Any other text keeps its first two characters and carries neither currency nor charge.
    p.cc = text.left(2);
    return p;
}

SheetCheck check_sheet(WorkbookReader& reader, const std::function<void(int)>& progress, const std::function<bool()>& stop)
{
    SheetCheck out;
    // A sheet that cannot be started is told through read_error, which the caller has to look at
    // before the rows.
    if (!reader.begin_rows(1)) {
        out.read_error = reader.error_text();
        return out;
    }
    // Rows come one at a time; the sheet's width is known only at its end,
    // so the rows are checked as they come and dropped if a column is missing.
    WorkbookReader::Row r;
    int width = 0;
    // Data rows must follow one another from row 2. If rows 2, 3 and 5 arrive, row 5 is not the
    // expected 4, and the data ends at row 3.
    int expected = 2;    // the data row that must come next
    bool checking = true; // until the first row whose column 1 is empty
    while (reader.next_row(&r)) {
        // Taken from each row, the heading and the rows after the data included, since the needed
        // columns are judged by the widest row.
        width = std::max(width, r.column_count());
        if (r.number < 2 || !checking)
            continue;
        if (r.number != expected || is_empty_cell(r, 1)) {
            if (expected == 2)
                return out; // no data rows at all
            // Reading goes on instead of breaking off: the width is not final yet, and a read
            // error further down must still be noticed.
            checking = false;
            continue;
        }
        const int row = r.number;
        expected = row + 1;
        // Asked at every 256th row only. The result is then a partial sheet, so the caller must
        // test for the stop itself before using it.
        if (stop && (row & 0xff) == 0 && stop())
            return out;
        if (progress && (row & 0x3ff) == 0)
            progress(row);
        // Each refusal ends its row, so a row has at most one error, that of the first check it
        // fails. The rows after it are still checked, and all refused rows end up in the list.
        auto refuse = [&](int code, int column) { out.errors.append({row, column, code}); };

        SheetRow s;
        s.sheet_row = row;
        bool bad_date = false;
        s.date = date_of(r, &bad_date);
        // Trimmed and upper-cased before the length test and the storing, so two spellings of a
        // number that differ only in case are stored alike.
        s.jobno = cell(r, 4).toUpper();
        s.station = cell(r, 5);
        if (bad_date) {
            refuse(code_bad_date, 3);
            continue;
        }
        if (s.jobno.size() < 5 || s.jobno.size() > 20) {
            refuse(code_bad_jobno, 4);
            continue;
        }
        if (s.station.isEmpty()) {
            refuse(code_bad_station, 5);
            continue;
        }
        // Only a missing or error cell is refused here; whether the text is a number is looked at
        // further down.
        if (is_empty_cell(r, 14) || is_error_cell(r, 14)) {
            refuse(code_bad_pcs, 14);
            continue;
        }
        if (is_empty_cell(r, 15) || is_error_cell(r, 15)) {
            refuse(code_bad_weight, 15);
            continue;
        }
        // This column is only tested for an error value. The collect amount that gets stored is
        // read from the payment text in column 9.
        if (is_error_cell(r, 16)) {
            refuse(code_bad_collect, 16);
            continue;
        }
        bool pcs_ok = false;
        s.pcs = cell(r, 14).toInt(&pcs_ok);
        // A count that is present but no whole number, such as "2.5", does not refuse the row: it
        // goes in as 0.
        if (!pcs_ok)
            s.pcs = 0;
        const std::optional<Decimal> weight = Decimal::parse(cell(r, 15));
        // Unreadable and too large are treated differently: text that is no number gives the
        // weight 0.00, while a number beyond the column's range refuses the row.
        if (weight && !amount_fits(*weight)) {
            refuse(code_bad_weight, 15);
            continue;
        }
        s.weight = weight ? weight->rounded(2) : Decimal(0, 2);
        s.payment = cell(r, 9);
        // Parsed here only for the verdict. The row keeps the text, and store_rows parses it again
        // for the parts.
        if (!parse_payment(s.payment).ok) {
            refuse(code_bad_collect, 9);
            continue;
        }
        bool too_long = false;
        for (const TextColumn& c : text_columns) {
            if (cell(r, c.column).size() > c.width) {
                refuse(code_too_long, c.column);
                too_long = true;
                break;
            }
        }
        if (too_long)
            continue;
        s.manino = cell(r, 2);
        s.clno = cell(r, 6);
        s.shipp1 = cell(r, 7);
        s.dest = cell(r, 8);
        s.shipp = cell(r, 10);
        s.consin = cell(r, 11);
        s.product = cell(r, 12);
        s.descr = cell(r, 13);
        s.prodno = cell(r, 17);
        s.sdaddr1 = cell(r, 18);
        s.tel = cell(r, 19);
        s.consinee = cell(r, 20);
        s.cnaddr = cell(r, 21);
        s.remark = cell(r, 22);
        out.rows.append(std::move(s));
    }
    // next_row() ends the loop at the end of the sheet and on a failure alike; only the error text
    // tells them apart. Rows read before a failure are dropped, so half a sheet is never imported.
    if (!reader.error_text().isEmpty()) {
        out = SheetCheck();
        out.read_error = reader.error_text();
        return out;
    }
    if (expected == 2)
        return out; // no row 2: nothing to import
    // Checked in ascending order, so the first gap is reported: a sheet 13 columns wide misses 14.
    // The result is replaced as a whole, because the row errors collected so far merely follow
    // from the missing column.
    for (int column : needed_columns) {
        if (column > width) {
            out = SheetCheck();
            out.missing_column = column;
            return out;
        }
    }
    return out;
}

StationIndex station_index(const RecordSet& stations)
{
    StationIndex index;
    const int stano = stations.field_index(QStringLiteral("stano"));
    const int station = stations.field_index(QStringLiteral("station"));
    const int balance = stations.field_index(QStringLiteral("balance"));
    // Without station codes there is nothing to look up, and an empty index makes store_rows keep
    // the sheet's own texts.
    if (stano < 0)
        return index;
    for (int row = 0; row < stations.record_count(); ++row) {
        const QString code = stations.value(row, stano).toString().trimmed();
        // Keys are upper-cased, so lookups must upper-case too, as store_rows does; the value
        // keeps the code as the station list spells it.
        const QString key = code.toUpper();
        // The first station with a code wins; later duplicates and blank codes are passed over.
        if (key.isEmpty() || index.contains(key))
            continue;
        // A list without the station or balance column still gives an entry, with an empty text in
        // that place.
        index.insert(key, {code, station < 0 ? QString() : stations.value(row, station).toString().trimmed(),
                           balance < 0 ? QString() : stations.value(row, balance).toString().trimmed()});
    }
    return index;
}

int store_rows(const QSqlDatabase& db, const QList<SheetRow>& rows, const ImportContext& context, QString* error,
               const std::function<void(int)>& progress)
{
    // A copy of the handle, not a second connection: transaction() and commit() need a non-const
    // object and act on the caller's connection.
    QSqlDatabase conn = db;
    QSqlQuery q(conn);
    // A row whose number is there already, or that the table refuses, is
    // skipped (OR IGNORE), and the rows after it go on.
    if (!q.prepare(QStringLiteral(
            "INSERT OR IGNORE INTO manifest (jobno, mani_id, \"date\", datem, manino, loc_code, custno, clno, shipp1, "
            "dest, cc, cur, cc_charge, shipp, consin, product, descr, pcs, weig, actual, scale_weig, prodno, sdaddr1, "
            "tel, consinee, cnaddr, remark, operator, bagno) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))) {
        *error = q.lastError().text();
        return -1;
    }
    // One transaction for the whole sheet: a failed commit leaves none of its rows behind, and a
    // single row that is skipped does not undo the others.
    if (!conn.transaction()) {
        *error = conn.lastError().text();
        return -1;
    }
    const QString now = context.now.toString(time_format);
    const QVariant none(QMetaType::fromType<QString>());
    int stored = 0;
    for (const SheetRow& s : rows) {
        // Rows without a usable date share the one time taken from the context, so an import does
        // not spread over several moments.
        const QString date = s.date.isValid() ? s.date.toString(time_format) : now;
        const Payment pay = parse_payment(s.payment);
        QString custno = s.station;
        QString shipp1 = s.shipp1;
        QString bagno = context.network;
        const auto match = context.stations.constFind(s.station.toUpper());
        // A known station replaces the customer number, sender name and bag number by its own
        // data; an unknown one keeps the sheet's texts and the context's network. loc_code gets
        // the code from the sheet in both cases.
        if (match != context.stations.cend()) {
            custno = match->stano;
            shipp1 = match->station;
            bagno = match->network;
        }
        // In hundredths, 12.50 kg as 1250, and bound three times below, for weig, actual and
        // scale_weig.
        const qint64 weight = s.weight.rounded(2).units();
        // Bound by position: the order must follow the column list of the INSERT exactly, so a new
        // column needs its name, its question mark and its value at the same place.
        const QVariantList values{
            s.jobno,
            new_record_id(s.jobno, record_id_width),
            date,
            date,
            s.manino,
            s.station,
            custno,
            s.clno,
            shipp1,
            s.dest,
            pay.cc,
            // Empty, not NULL, where the payment names no currency.
            pay.cur.isNull() ? QString(QLatin1String("")) : pay.cur,
            pay.has_charge ? QVariant(pay.cc_charge.rounded(2).units()) : QVariant(QMetaType::fromType<qlonglong>()),
            s.shipp,
            s.consin,
            s.product,
            s.descr,
            s.pcs,
            weight,
            weight,
            weight,
            s.prodno,
            s.sdaddr1,
            s.tel,
            s.consinee,
            s.cnaddr,
            s.remark,
            context.operator_,
            bagno,
        };
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        // An ignored duplicate executes without error but affects no row, so both tests are
        // needed. The count returned can therefore be lower than the number of rows passed in.
        if (q.exec() && q.numRowsAffected() > 0) {
            ++stored;
            if (progress && (stored & 0x3ff) == 0)
                progress(stored);
        }
    }
    // Resets the statement before the commit, which SQLite can refuse while a statement is still
    // running.
    q.finish();
    if (!conn.commit()) {
        *error = conn.lastError().text();
        conn.rollback();
        return -1;
    }
    return stored;
}

// --- The import worker ------------------------------------------------------

t_mani_input_theard::t_mani_input_theard(QObject* window, const QString& file_name, const QString& local_path,
                                         const ImportContext& context)
    : WorkerThread(window, msg_excel_progress), file_name_(file_name), local_path_(local_path), context_(context)
{
    setObjectName(QStringLiteral("t_mani_input_theard"));
}

t_mani_input_theard::~t_mani_input_theard()
{
    // The thread works on this object's members, so it has to be stopped and joined here, while
    // they still exist.
    stop_and_join(-1);
}

void t_mani_input_theard::run()
{
    // No exception may leave run(), as that would end the program. Each way out sends one closing
    // code: code_done after any normal return of work(), refusals and stops included, code_failure
    // after an exception.
    try {
        work();
        report(code_done);
    } catch (const std::exception&) {
        report(code_failure);
    } catch (...) {
        report(code_failure);
    }
}

void t_mani_input_theard::work()
{
    // Declared outside the block so that it outlives the reader, which is destroyed before the
    // local database is touched.
    SheetCheck check;
    {
        // An .xlsx sheet is read row by row; these bound a legacy .xls,
        // which is loaded whole, and the parts held (shared strings).
        WorkbookReader::Limits limits;
        limits.max_cells = 4'000'000;
        limits.max_part_bytes = 256ll * 1024 * 1024;
        limits.max_total_bytes = 512ll * 1024 * 1024;
        WorkbookReader reader;
        if (!reader.open(file_name_, limits, WorkbookReader::Load::Nothing)) {
            // Set before the message that announces it, so the text is there when the window
            // handles the code; errors_ and stored_ follow the same order.
            open_error_ = reader.error_text();
            report_and_wait(code_no_workbook, 1);
            return;
        }
        report(code_progress_max, 2000);
        // A false answer ends the work here, before any row is read.
        if (!report_and_wait(code_start, 1))
            return;
        int last_told = 0;
        check = check_sheet(
            reader,
            [this, &last_told](int row) {
                // The bar is 0 to 2000 on this pass; rows beyond keep it full.
                if (row - last_told >= 1024) {
                    last_told = row;
                    report(code_progress, qMin(row, 2000));
                }
            },
            [this] { return stop_requested(); });
    }
    // check_sheet may have come back early with part of the sheet, which would look like a
    // complete result below.
    if (stop_requested())
        return;
    if (!check.read_error.isEmpty()) {
        open_error_ = check.read_error;
        report_and_wait(code_no_workbook, 1);
        return;
    }
    if (check.missing_column > 0) {
        report_and_wait(code_missing_column, check.missing_column);
        return;
    }
    // One refused row stops the whole import: the good rows are not stored either. The message
    // carries the first error's code and row, and errors_ holds the full list.
    if (!check.errors.isEmpty()) {
        errors_ = check.errors;
        const RowError& first = errors_.first();
        report_and_wait(first.code, first.row);
        return;
    }
    if (check.rows.isEmpty()) {
        report_and_wait(code_no_rows, 1);
        return;
    }
    // The last point at which the import can be called off without a trace: nothing has been
    // written so far.
    if (!report_and_wait(code_checked, 1))
        return;
    // The bar's scale changes from the fixed 2000 of the checking pass to the number of rows to
    // store.
    report(code_progress_max, check.rows.size());

    // The object's address keeps the name unique among running imports. A connection may only be
    // used in the thread that created it, so the worker opens its own.
    const QString name = QStringLiteral("kestrova.simpimport.%1").arg(quintptr(this));
    int stored = -1;
    QString error;
    {
        QSqlDatabase local = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        if (TDataModule_m::open_local(local, local_path_))
            stored = store_rows(local, check.rows, context_, &error, [this](int n) { report(code_progress, n); });
        else
            error = local.lastError().text();
        local.close();
    }
    // Has to come after the block: the handle must be gone before the connection is removed, or Qt
    // warns that it is still in use.
    QSqlDatabase::removeDatabase(name);
    // Caught in run(), which reports code_failure.
    if (stored < 0)
        throw std::runtime_error(error.toStdString());
    stored_ = stored;
    report(code_progress, stored);
    report_and_wait(code_imported, stored);
}

// --- The upload -------------------------------------------------------------

namespace {

// Local columns kept in hundredths, sent as amounts.
bool is_hundredths(const QString& name)
{
    // Lower-case names; the caller lower-cases the parameter name before asking. A listed column
    // holding 1250 is sent as 12.50.
    static const QStringList names{
        QStringLiteral("weig"),      QStringLiteral("actual"),    QStringLiteral("cc_charge"),
        QStringLiteral("charge"),    QStringLiteral("cost"),      QStringLiteral("otherfee"),
        QStringLiteral("loc_cost"),  QStringLiteral("charge_ca"), QStringLiteral("charge_cc"),
        QStringLiteral("charge_pp"), QStringLiteral("charge_dp"), QStringLiteral("cod_charge"),
    };
    return names.contains(name);
}

// One entry for each parameter that is sent, in the order of the placeholders in the call.
struct Source {
    int param = -1;   // in the signature
    int column = -1;  // in the rows; -1: NULL
    bool hundredths = false;
};

}  // namespace

UploadResult upload_rows(RecordSet* list, ServerLink& link, const QString& local_path, int batch_rows)
{
    UploadResult result;
    // Nothing to send gives an untouched result: no thread is started and no connection made.
    if (!list || !list->is_active() || list->is_empty())
        return result;
    // The worker reads its values through this and never through the list itself, which belongs to
    // the calling thread.
    const SharedRows rows = list->shared_rows();
    auto column = [&rows](const QString& name) {
        for (int i = 0; i < rows.fields().size(); ++i) {
            if (rows.fields().at(i).name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    };
    const int id_column = column(QStringLiteral("id"));
    const int mani_id_column = column(QStringLiteral("mani_id"));
    const int jobno_column = column(QStringLiteral("jobno"));
    // The id is needed to delete or update the local row, and the jobno to make a record id. A
    // missing mani_id column is accepted: each row then gets a new one.
    if (id_column < 0 || jobno_column < 0) {
        result.local_error = QStringLiteral("the list has no id or jobno");
        return result;
    }
    const Tinsertsimp_mani shape;
    const std::shared_ptr<const ProcSignature> signature = shape.signature();
    std::vector<Source> sources;
    QStringList args;
    for (int i = 0; i < signature->params.size(); ++i) {
        const ProcParam& p = signature->params.at(i);
        if (!p.is_sent())
            continue;
        args << QStringLiteral("?::") + sql_type_name(p.type);
        // Drops the first character of the parameter name, the "@", so "@jobno" finds the column
        // "jobno". A parameter without such a column keeps column -1 and is sent as NULL.
        const QString name = p.name.mid(1).toLower();
        sources.push_back({i, column(name), is_hundredths(name)});
    }
    const QString sql =
        QStringLiteral("SELECT return_value FROM %1(%2)").arg(signature->function, args.join(QStringLiteral(", ")));
    // An index into sources, not into the signature: the two differ as soon as a parameter before
    // it is not sent.
    int mani_id_param = -1;
    for (size_t i = 0; i < sources.size(); ++i) {
        if (signature->params.at(sources[i].param).name.compare(QLatin1String("@mani_id"), Qt::CaseInsensitive) == 0)
            mani_id_param = int(i);
    }

    auto work = [&] {
        ThreadConnection server(link);
        DbError error;
        if (!server.open(&error)) {
            // Without a server connection the local table is not even opened, and all rows stay as
            // they are.
            result.link_lost = true;
            result.first_error = error.text;
            return;
        }
        // Named after the thread, since this connection too is created, used and removed inside
        // the worker.
        const QString name = QStringLiteral("kestrova.simpupload.%1").arg(quintptr(QThread::currentThreadId()));
        {
            QSqlDatabase local = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            if (!TDataModule_m::open_local(local, local_path)) {
                result.local_error = local.lastError().text();
            } else {
                QSqlQuery set_id(local);
                QSqlQuery remove(local);
                set_id.prepare(QStringLiteral("UPDATE manifest SET mani_id = ? WHERE id = ?"));
                remove.prepare(QStringLiteral("DELETE FROM manifest WHERE id = ?"));
                const int total = rows.row_count();
                // The step is at least 1, so a batch size of 0 or less cannot stall the loop. With
                // 250 rows and batches of 100 it sends 0 to 99, 100 to 199 and 200 to 249.
                for (int first = 0; first < total; first += qMax(1, batch_rows)) {
                    const int end = qMin(total, first + qMax(1, batch_rows));
                    // A row without an id gets one, kept with the row before
                    // it goes, so that a retry sends the same id.
                    QHash<int, QString> new_ids;
                    for (int row = first; row < end; ++row) {
                        if (mani_id_column < 0 || rows.value(row, mani_id_column).toString().trimmed().isEmpty())
                            new_ids.insert(row, new_record_id(rows.value(row, jobno_column).toString().trimmed(),
                                                              record_id_width));
                    }
                    // The new ids are committed before the batch is sent. If that fails, the
                    // upload ends here, as a row must not reach the server under an id the local
                    // table does not know.
                    if (!new_ids.isEmpty()) {
                        local.transaction();
                        bool ok = true;
                        for (auto it = new_ids.cbegin(); it != new_ids.cend() && ok; ++it) {
                            set_id.bindValue(0, it.value());
                            set_id.bindValue(1, rows.value(it.key(), id_column));
                            ok = set_id.exec();
                        }
                        if (!ok || !local.commit()) {
                            result.local_error = set_id.lastError().text();
                            local.rollback();
                            break;
                        }
                    }
                    QList<pgcall::Statement> statements;
                    // Rows whose values cannot be converted are left out, so a statement's index
                    // is not its row. If row 1 of 0, 1, 2 fails, sent holds 0 and 2, and reply 1
                    // belongs to row 2.
                    QList<int> sent;
                    for (int row = first; row < end; ++row) {
                        pgcall::Statement call;
                        call.sql = sql;
                        bool ok = true;
                        for (size_t i = 0; i < sources.size() && ok; ++i) {
                            const Source& s = sources[i];
                            QVariant v;
                            // The rows were read before the new id was written to the table, so it
                            // has to be taken from new_ids.
                            if (int(i) == mani_id_param && new_ids.contains(row))
                                v = new_ids.value(row);
                            else if (s.column >= 0)
                                v = rows.value(row, s.column);
                            // The list shows amounts as such; the table keeps hundredths.
                            if (s.hundredths && !v.isNull() && v.isValid()
                                && v.metaType() != QMetaType::fromType<Decimal>())
                                v = Decimal(v.toLongLong(), 2).to_variant();
                            QVariant text;
                            QString problem;
                            ok = value_to_sql_text(signature->params.at(s.param), v, &text, &problem);
                            if (!ok && result.first_error.isEmpty())
                                result.first_error = signature->params.at(s.param).name + QStringLiteral("：") + problem;
                            call.values.append(text);
                        }
                        // Counted as failed and not sent; the row stays in the local table, and
                        // the rest of the batch goes on.
                        if (!ok) {
                            ++result.failed;
                            continue;
                        }
                        statements.append(std::move(call));
                        sent.append(row);
                    }
                    std::vector<pgcall::Reply> replies;
                    std::vector<DbError> errors;
                    DbError link_error;
                    const bool held = pgcall::exec_each(server.database(), statements, &replies, &errors, &link_error);
                    QList<QVariant> taken;
                    // Replies are worked through before the lost link is looked at, so rows the
                    // server did answer for are still removed locally.
                    for (size_t i = 0; i < errors.size(); ++i) {
                        if (errors[i].is_error()) {
                            ++result.failed;
                            if (result.first_error.isEmpty())
                                result.first_error = errors[i].text;
                            continue;
                        }
                        // A reply without a row counts as 1, so in doubt the local row is kept,
                        // not deleted.
                        const int answer = replies[i].row_count() > 0 ? replies[i].value(0, 0).toInt() : 1;
                        if (answer == 1) {
                            ++result.kept;
                            continue;
                        }
                        // Goes through sent to get from the reply back to the list's row, and from
                        // there to the local id.
                        taken.append(rows.value(sent.at(qsizetype(i)), id_column));
                    }
                    if (!taken.isEmpty()) {
                        // Should this fail, the rows stay and their next
                        // upload is answered "already there".
                        local.transaction();
                        bool ok = true;
                        for (const QVariant& id : taken) {
                            remove.bindValue(0, id);
                            if (!(ok = remove.exec()))
                                break;
                        }
                        // Counted as stored only once the deletion is committed; otherwise the
                        // upload stops with the local error.
                        if (ok && local.commit()) {
                            result.stored += int(taken.size());
                        } else {
                            result.local_error = remove.lastError().text();
                            local.rollback();
                            break;
                        }
                    }
                    // No further batch is tried on a broken link. The link's own error replaces an
                    // earlier row error, being the reason the upload ended.
                    if (!held) {
                        result.link_lost = true;
                        result.first_error = link_error.text;
                        break;
                    }
                }
                // Both statements are reset, and go out of scope with this block, before the
                // connection under them is closed.
                set_id.finish();
                remove.finish();
            }
            local.close();
        }
        QSqlDatabase::removeDatabase(name);
    };

    // The lambda works on this function's locals by reference, so the function must not return
    // before the thread has ended.
    std::unique_ptr<QThread> worker(QThread::create(work));
    worker->setObjectName(QStringLiteral("waybill upload"));
    QEventLoop loop;
    // Queued, so a thread that finishes before exec() starts is not missed: the quit waits in the
    // event queue until the loop runs.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    // Keeps the calling thread's events going during the upload. Other handlers can therefore run
    // before this function returns.
    loop.exec();
    // finished is emitted shortly before the thread has really ended, so it is joined before being
    // destroyed.
    worker->wait();
    return result;
}

}  // namespace simp_import

namespace simp_import {

namespace {

// One list for both directions: open_local_manifest divides these columns by 100 and local_value
// multiplies them again. Names must be lower case here.
const QStringList hundredths_columns{
    QStringLiteral("n5"),         QStringLiteral("actual"),        QStringLiteral("weig"),
    QStringLiteral("scale_weig"), QStringLiteral("declare_value"), QStringLiteral("cc_charge"),
    QStringLiteral("charge"),     QStringLiteral("pro_charge"),    QStringLiteral("cust_charge"),
    QStringLiteral("oth_charge"), QStringLiteral("otherfee"),      QStringLiteral("insurance"),
    QStringLiteral("total_charge"), QStringLiteral("cod_charge"),  QStringLiteral("cost"),
    QStringLiteral("loc_cost"),   QStringLiteral("consignfee"),    QStringLiteral("deli_charge"),
    QStringLiteral("charge_ca"),  QStringLiteral("charge_cc"),     QStringLiteral("charge_pp"),
    QStringLiteral("charge_dp"),  QStringLiteral("charge_b"),      QStringLiteral("cc_charge_b"),
    QStringLiteral("cod_charge_b"),
};

// The columns the entry may write.
const QStringList entry_columns{
    QStringLiteral("jobno"),    QStringLiteral("mani_id"),   QStringLiteral("date"),    QStringLiteral("datem"),
    QStringLiteral("product"),  QStringLiteral("pcs"),       QStringLiteral("weig"),    QStringLiteral("actual"),
    QStringLiteral("scale_weig"), QStringLiteral("cod_charge"), QStringLiteral("cc"),   QStringLiteral("cur"),
    QStringLiteral("cc_charge"), QStringLiteral("loc_code"), QStringLiteral("operator"), QStringLiteral("manino"),
    QStringLiteral("mutliated"), QStringLiteral("value"),    QStringLiteral("remark"),  QStringLiteral("custno"),
    QStringLiteral("shipp1"),   QStringLiteral("bagno"),     QStringLiteral("tran_code"), QStringLiteral("tran_name"),
    QStringLiteral("dest"),     QStringLiteral("enaddr2"),   QStringLiteral("consinee"), QStringLiteral("consin"),
    QStringLiteral("unifyno"),  QStringLiteral("cnaddr"),    QStringLiteral("tel"),
};

QSqlDatabase local_db()
{
    TDataModule_m* local = TDataModule_m::instance();
    // Without a data module this is an invalid connection, whose isOpen() is false.
    return local ? local->ADOConnection_m() : QSqlDatabase();
}

QVariant local_value(const QString& column, const QVariant& v)
{
    // A text the entry leaves empty is stored empty, not as NULL.
    if (v.metaType() == QMetaType::fromType<QString>() && v.toString().isNull())
        return QString(QLatin1String(""));
    // Comes after the text test, since a null text is to be stored as empty while other null
    // values stay NULL.
    if (!v.isValid() || v.isNull())
        return v;
    if (hundredths_columns.contains(column)) {
        const std::optional<Decimal> d = Decimal::from_variant(v);
        // 12.5 becomes 1250; a value that cannot be read as a decimal is stored as NULL.
        return d ? QVariant(d->rounded(2).units()) : QVariant();
    }
    if (v.metaType() == QMetaType::fromType<QDateTime>())
        return v.toDateTime().toString(time_format);
    if (v.metaType() == QMetaType::fromType<bool>())
        return v.toBool() ? 1 : 0;
    return v;
}

}  // namespace

QString local_path()
{
    return TDataModule_m::database_path();
}

bool open_local_manifest(RecordSet* list, DbError* error)
{
    DbError local;
    // Lets the code below write its error without asking each time whether the caller wants it.
    DbError& err = error ? *error : local;
    const QSqlDatabase db = local_db();
    // Tested before the list is touched: with no open database it keeps its present rows, whereas
    // a failed query closes it.
    if (!db.isOpen()) {
        err = DbError::other(QStringLiteral("本地數據庫沒有打開"));
        return false;
    }
    RecordSet raw;
    if (!raw.open_query(db, QStringLiteral("select * from manifest order by id"), {}, &err)) {
        list->close();
        return false;
    }
    const SharedRows rows = raw.shared_rows();
    QList<FieldDef> fields = rows.fields();
    QList<QVariantList> columns(fields.size());
    for (qsizetype f = 0; f < fields.size(); ++f) {
        const bool money = hundredths_columns.contains(fields.at(f).name.toLower());
        if (money) {
            // The column's type has to change along with its values, or the list would announce a
            // whole number and hold a decimal.
            fields[f].kind = FieldKind::Decimal;
            fields[f].scale = 2;
        }
        columns[f].reserve(rows.row_count());
        for (int r = 0; r < rows.row_count(); ++r) {
            // A stored 1250 becomes 12.50; NULL is passed on as it is, so an unset amount does not
            // turn into zero.
            const QVariant v = rows.value(r, int(f));
            columns[f].append(money && !v.isNull() ? Decimal(v.toLongLong(), 2).to_variant() : v);
        }
    }
    // The old binding is released before the new rows are loaded, and the list is bound again only
    // when loading has succeeded.
    list->unbind();
    list->close();
    if (!list->load_columns(fields, columns)) {
        err = DbError::other(QStringLiteral("manifest"));
        return false;
    }
    // The connection is given as a function and looked up on each call, so the list does not hold
    // on to one handle. Rows are identified by id.
    list->bind_table({[](DbError*) { return local_db(); }, QStringLiteral("manifest"), {QStringLiteral("id")}});
    return true;
}

bool save_local_row(int id, const EntryValues& values, QString* error)
{
    QSqlDatabase db = local_db();
    QStringList names;
    QVariantList bound;
    // Runs over the permitted columns instead of the given values: a key outside the list is
    // ignored, and the names in the SQL come from the list alone. Names and values are added
    // together, which keeps their positions equal.
    for (const QString& column : entry_columns) {
        if (!values.contains(column))
            continue;
        // Quoted, as names such as "date" and "value" are also words of SQL.
        names << QLatin1Char('"') + column + QLatin1Char('"');
        bound << local_value(column, values.value(column));
    }
    QSqlQuery q(db);
    QString sql;
    // An id of 0 stands for a row not stored yet; any other id updates that row, and columns
    // without a given value stay unchanged.
    if (id == 0) {
        sql = QStringLiteral("INSERT INTO manifest (%1) VALUES (%2)")
                  .arg(names.join(QStringLiteral(", ")), QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    } else {
        QStringList sets;
        for (const QString& n : names)
            sets << n + QStringLiteral(" = ?");
        sql = QStringLiteral("UPDATE manifest SET %1 WHERE id = ?").arg(sets.join(QStringLiteral(", ")));
        // Added last, because the WHERE placeholder follows those of the SET list.
        bound << id;
    }
    if (!q.prepare(sql)) {
        *error = q.lastError().text();
        return false;
    }
    for (int i = 0; i < bound.size(); ++i)
        q.bindValue(i, bound.at(i));
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    // An UPDATE that finds no row is no SQL error; without this test, saving a record deleted
    // meanwhile would look like a success.
    if (q.numRowsAffected() < 1) {
        *error = QStringLiteral("此記錄已被刪除");
        return false;
    }
    return true;
}

bool delete_all_local(QString* error)
{
    QSqlQuery q(local_db());
    // Removes every row, uploaded or not; a list already loaded from the table keeps its rows
    // until it is opened again.
    if (q.exec(QStringLiteral("DELETE FROM manifest")))
        return true;
    *error = q.lastError().text();
    return false;
}

}  // namespace simp_import
