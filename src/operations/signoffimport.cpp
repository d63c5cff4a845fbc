/*
 * Imports sign-offs from a workbook into the local table pod as rows with status OK. On the
 * thread, import_signoff_workbook builds a courier index from the sector cache, read_sheet checks
 * the rows and collects them in memory, and write_rows stores them in one transaction. Nothing is
 * written until the whole sheet has passed, so one bad row refuses the file. Record ids are
 * derived from the row's own values, which lets a repeated import skip what is already stored.
 * Texts the window reads are stored under a mutex before the matching code is reported.
 */
#include "signoffimport.h"

#include "datamodule_m.h"
#include "localcache.h"
#include "recordset.h"

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace signoff_import {

namespace {

const QString time_format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// Day 0 of the spreadsheet's serial count, so a serial of 2.5 is noon two days later.
const QDate zero_day(1899, 12, 30);

// Serial day counts a sign-off can have: 1954 to 9999.
bool plausible_serial(double serial)
{
    // The upper bound is the first serial after year 9999, and the lower one keeps small plain
    // numbers from being taken for dates.
    return serial >= 20000 && serial < 2958466;
}

QDateTime from_serial(double serial)
{
    // The fraction is the part of the day, and rounding to the nearest second takes out the error
    // of the double: 45000.75 falls on 18:00:00 of day 45000.
    const qint64 seconds = qint64(std::llround(serial * 86400.0));
    return QDateTime(zero_day, QTime(0, 0)).addSecs(seconds);
}

QDateTime from_text(const QString& raw)
{
    // Runs of spaces become one, so that the formats below, which have a single space, can match.
    const QString text = raw.simplified();
    if (text.isEmpty())
        return {};
    QDateTime when = WorkbookReader::parse_date_text(text);
    if (when.isValid())
        return when;
    for (const char* format : {"yyyy.M.d H:mm:ss", "yyyy.M.d H:mm", "yyyy.M.d", "yyyy-M-dTH:mm:ss",
                               "yyyy/M/dTH:mm:ss", "yyyyMMdd HH:mm:ss", "yyyyMMdd HH:mm", "yyyyMMdd"}) {
        when = QDateTime::fromString(text, QString::fromLatin1(format));
        if (when.isValid())
            return when;
    }
    // A serial day count typed as text (a sheet saved through a text file).
    bool ok = false;
    const double serial = text.toDouble(&ok);
    if (ok && plausible_serial(serial))
        return from_serial(serial);
    return {};
}

bool has_control(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// Characters as the buffer counts them (code points).
qsizetype points(const QString& text)
{
    // size() would count a character outside the basic plane as two and so refuse a signer that
    // fits.
    return text.toUcs4().size();
}

int throttle(int total)
{
    // 1000 rows give a step of 5. The least step is 1, which also keeps write_rows from dividing
    // by zero.
    return std::max(1, total / 200);
}

}  // namespace

// Maps the upper-cased member code to its courier, so look-ups have to upper-case too. Without a
// member column the index is empty, and then read_sheet refuses each row that names a courier; a
// missing name or network column only leaves that text empty.
CourierIndex courier_index(const RecordSet& sector)
{
    CourierIndex out;
    const int member = sector.field_index(QStringLiteral("member"));
    const int name = sector.field_index(QStringLiteral("name"));
    const int network = sector.field_index(QStringLiteral("network"));
    if (member < 0)
        return out;
    for (int r = 0; r < sector.record_count(); ++r) {
        Courier c;
        c.member = sector.value(r, member).toString().trimmed();
        if (c.member.isEmpty())
            continue;
        c.name = name < 0 ? QString() : sector.value(r, name).toString().trimmed();
        c.network = network < 0 ? QString() : sector.value(r, network).toString().trimmed();
        const QString key = c.member.toUpper();
        // For a repeated code the first row of the cache wins.
        if (!out.contains(key))
            out.insert(key, c);
    }
    return out;
}

// Gives an invalid time for anything that is not a usable date, blank cells included, and
// read_sheet refuses the row on that.
QDateTime signoff_time(const WorkbookReader::Cell& cell)
{
    QDateTime when;
    switch (cell.kind) {
    case WorkbookReader::Kind::DateTime:
        when = cell.when;
        break;
    case WorkbookReader::Kind::Number:
        // A date whose cell lost its date format.
        if (plausible_serial(cell.number))
            when = from_serial(cell.number);
        break;
    case WorkbookReader::Kind::Text:
        when = from_text(cell.text);
        break;
    default:
        break;
    }
    // A time of day alone names no sign-off.
    if (!when.isValid() || when.date() <= zero_day)
        return {};
    return when;
}

// Takes the date from column 1, the courier from 2, the waybill number from 3 and the signer from
// 4. The result holds either accepted rows, or a code with the row at fault, or a read_error; the
// caller has to look at the last two before using the rows. Within a row the checks run in the
// order number, signer, courier, date, and the first that fails is the one reported.
SheetResult read_sheet(WorkbookReader& reader, const CourierIndex& couriers, const std::function<void(int)>& position,
                       const std::function<bool()>& stop)
{
    SheetResult out;
    if (!reader.begin_rows(1)) {
        out.read_error = reader.error_text();
        return out;
    }
    // Static because the lambda returns a reference, which must stay valid for rows that have
    // fewer columns.
    static const WorkbookReader::Cell empty;
    auto cell = [](const WorkbookReader::Row& r, int col) -> const WorkbookReader::Cell& {
        return col >= 1 && col <= r.column_count() ? r.cells[size_t(col) - 1] : empty;
    };
    WorkbookReader::Row r;
    // Row 1 is already data, so a heading row would be checked like any other. With rows 1, 2 and
    // 4 the reading ends at 4 and keeps the first two.
    int expected = 1;
    while (reader.next_row(&r)) {
        // Rows without any cell are passed over by the reader: a gap is an
        // empty column 1, so the data end there; so do the formatted empty
        // rows spreadsheet programs leave below the data.
        if (r.number != expected || r.text(1).trimmed().isEmpty())
            return out;
        expected = r.number + 1;
        // The rows read so far are returned without a mark, so the caller has to ask for the stop
        // itself and drop them.
        if (stop && stop())
            return out;
        const QString jobno_text = r.text(3);
        auto refuse = [&](int code, const QString& why) {
            out.code = code;
            out.bad_row = r.number;
            out.bad_jobno = jobno_text;
            out.message = jobno_text + why;
            // Cleared so that the good rows before the bad one cannot be stored by mistake.
            out.rows.clear();
            return out;
        };
        SignoffRow row;
        row.sheet_row = r.number;
        // Waybill numbers are kept in capitals, as every scan writes them.
        row.jobno = jobno_text.trimmed().toUpper();
        // The limit of 20 leaves room for five letters in the 25 characters of a record id.
        // Control characters are refused here and in the signer, which keeps the separator used in
        // signoff_record_id out of both.
        if (row.jobno.size() < 5 || row.jobno.size() > 20 || has_control(row.jobno))
            return refuse(code_bad_jobno, QStringLiteral("單號非法！！！"));
        row.signer = r.text(4).trimmed();
        if (row.signer.isEmpty())
            return refuse(code_no_signer, QStringLiteral("簽收人不能為空！！！"));
        if (has_control(row.signer))
            return refuse(code_no_signer, QStringLiteral("簽收人不能含有換行或控制字元！！！"));
        if (points(row.signer) > signer_width)
            return refuse(code_no_signer, QStringLiteral("簽收人不能超過%1個字！！！").arg(signer_width));
        const QString courier = r.text(2).trimmed();
        // The courier is optional: a blank cell leaves it empty and write_rows stores nulls, while
        // a code that is not in the index refuses the sheet.
        if (!courier.isEmpty()) {
            const auto found = couriers.constFind(courier.toUpper());
            if (found == couriers.cend())
                return refuse(code_bad_courier, QStringLiteral("外務員不能存在！！！"));
            row.courier = *found;
        }
        row.when = signoff_time(cell(r, 1));
        if (!row.when.isValid())
            return refuse(code_bad_date, QStringLiteral("日期格式非法！！！"));
        out.rows.append(row);
        if (position)
            position(r.number);
    }
    // next_row gives false at the end of the data and on a read error alike; only the error text
    // tells them apart.
    if (!reader.error_text().isEmpty()) {
        out.read_error = reader.error_text();
        out.rows.clear();
    }
    return out;
}

// The same number, signer and second give the same id on every run, which the duplicate test in
// write_rows rests on. Changing any part of the key would make sign-offs already stored look new.
QString signoff_record_id(const QString& jobno, const QString& signer, const QDateTime& when)
{
    // record_id_width (25): the number and at least five letters.
    constexpr int width = 25;
    const QString number = jobno.trimmed().toUpper();
    // The separators keep values from running together, so AB with C differs from A with BC.
    const QByteArray key = (number + QChar(0x1f) + signer.trimmed() + QChar(0x1f) + when.toString(time_format)).toUtf8();
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    // A number of 12 characters gets 10 letters, one of 18 gets 7 and one of 20 gets 5. A longer
    // number still gets 5 and is cut to its first 20 characters below.
    const int letters = std::clamp<int>(width - int(number.size()), 5, 10);
    QString code;
    for (int i = 0; i < letters; ++i)
        code += QChar(char16_t(u'a' + quint8(digest.at(i)) % 26));
    return number.left(width - letters) + code;
}

// Returns the number of rows inserted, or -1 with the reason in error and the transaction rolled
// back. error must point to a string; already and position may be empty.
int write_rows(const QSqlDatabase& db, const QList<SignoffRow>& rows, const ImportContext& context, int* already,
               QString* error, const std::function<void(int)>& position)
{
    // The copy is a handle to the same connection; it is needed because the parameter is const.
    QSqlDatabase conn = db;
    int skipped = 0;
    if (!conn.transaction()) {
        *error = conn.lastError().text();
        return -1;
    }
    auto fail = [&](const QSqlQuery& q) {
        *error = q.lastError().text();
        conn.rollback();
        return -1;
    };
    QSqlQuery exists(conn);
    QSqlQuery insert(conn);
    if (!exists.prepare(QStringLiteral("SELECT 1 FROM pod WHERE mani_id = ? AND stat_code = 'OK' LIMIT 1")))
        return fail(exists);
    if (!insert.prepare(QStringLiteral(
            "INSERT INTO pod (mani_id, jobno, \"date\", stat_code, stat_name, loc_code, loc_name, operator, "
            "ctrno, ctrname, manino) VALUES (?, ?, ?, 'OK', ?, ?, ?, ?, ?, ?, ?)")))
        return fail(insert);
    // A null of string type, so that missing station, user or courier values are stored as NULL
    // and not as empty text.
    const QVariant none(QMetaType::fromType<QString>());
    auto text_or_null = [&none](const QString& s) { return s.isEmpty() ? none : QVariant(s); };
    int written = 0;
    const int step = throttle(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const SignoffRow& s = rows.at(i);
        const QString id = signoff_record_id(s.jobno, s.signer, s.when);
        // The test sees rows inserted earlier in this transaction, so a sign-off listed twice in
        // one sheet is stored once and counted as skipped once.
        exists.addBindValue(id);
        if (!exists.exec())
            return fail(exists);
        const bool there = exists.next();
        exists.finish();
        if (there) {
            ++skipped;
        } else {
            // The order follows the column list of the INSERT. The status is a literal there, so
            // ten values meet ten placeholders.
            const QVariantList values{id,
                                      s.jobno,
                                      s.when.toString(time_format),
                                      QStringLiteral("簽收人：") + s.signer,
                                      text_or_null(context.station_code),
                                      text_or_null(context.station_name),
                                      text_or_null(context.userid),
                                      text_or_null(s.courier.member),
                                      text_or_null(s.courier.name),
                                      text_or_null(s.courier.network)};
            for (const QVariant& v : values)
                insert.addBindValue(v);
            if (!insert.exec())
                return fail(insert);
            ++written;
        }
        // The last row is always told, so the bar reaches its end when the total is not a multiple
        // of the step.
        if (position && ((i + 1) % step == 0 || i + 1 == rows.size()))
            position(i + 1);
    }
    if (!conn.commit()) {
        *error = conn.lastError().text();
        conn.rollback();
        return -1;
    }
    // Set only after the commit, so a failed run leaves the caller's count as it was.
    if (already)
        *already = skipped;
    return written;
}

// --- The reader thread ---------------------------------------------------------

tt_shouji_excel::tt_shouji_excel(const QString& file_name, const QString& local_path, const ImportContext& context)
    : WorkerThread(this, msg_scan_import_status), file_name_(file_name), local_path_(local_path), context_(context)
{
    setObjectName(QStringLiteral("tt_shouji_excel"));
}

bool tt_shouji_excel::event(QEvent* e)
{
    if (e->type() == ThreadMessageEvent::event_type()) {
        const auto* m = static_cast<ThreadMessageEvent*>(e);
        // Reports arrive here as events in the thread this object lives in, and leave as signals
        // from there.
        emit scan_import_status(m->wparam(), int(m->lparam()));
        return true;
    }
    return WorkerThread::event(e);
}

tt_shouji_excel::~tt_shouji_excel()
{
    // The running import uses this object's members and mutex, so the thread has to end first.
    stop_and_join(-1);
}

QString tt_shouji_excel::bad_jobno() const
{
    // The worker writes this text under the same mutex, so a reader gets a whole copy.
    QMutexLocker lock(&mutex_);
    return bad_jobno_;
}

QString tt_shouji_excel::bad_message() const
{
    QMutexLocker lock(&mutex_);
    return bad_message_;
}

QString tt_shouji_excel::failure() const
{
    QMutexLocker lock(&mutex_);
    return failure_;
}

void tt_shouji_excel::run()
{
    // An exception that left run() would end the program. The text is stored before the code is
    // reported, so the window finds it; an exception of another type leaves failure_ unset.
    try {
        import_signoff_workbook();
    } catch (const std::exception& e) {
        {
            QMutexLocker lock(&mutex_);
            failure_ = QString::fromUtf8(e.what());
        }
        report(code_failure);
    } catch (...) {
        report(code_failure);
    }
}

void tt_shouji_excel::import_signoff_workbook()
{
    SheetResult sheet;
    {
        // The block closes the workbook and the courier cache before the buffer is opened for
        // writing.
        WorkbookReader::Limits limits;
        limits.max_cells = 4'000'000;
        limits.max_part_bytes = 256ll * 1024 * 1024;
        limits.max_total_bytes = 512ll * 1024 * 1024;
        WorkbookReader reader;
        if (!reader.open(file_name_, limits, WorkbookReader::Load::Nothing))
            throw std::runtime_error(reader.error_text().toStdString());

        RecordSet sector;
        if (!open_local_cache(&sector, QStringLiteral("sector"))) {
            report_and_wait(code_no_couriers);
            return;
        }
        const CourierIndex couriers = courier_index(sector);

        // The number of rows is not known while reading, so the bar gets a fixed length for this
        // pass.
        report(code_progress_max, 2000);
        int last = 0;
        sheet = read_sheet(
            reader, couriers,
            [this, &last](int row) {
                // The bar is 0 to 2000 on this pass; rows beyond keep it full.
                if (row - last >= 16 || row <= 2000) {
                    last = row;
                    emit scan_import_position(std::min(row, 2000));
                }
            },
            [this] { return stop_requested(); });
    }
    // Has to come before the sheet is used, because a stopped read leaves only part of the rows.
    if (stop_requested())
        return;
    if (!sheet.read_error.isEmpty())
        throw std::runtime_error(sheet.read_error.toStdString());
    if (sheet.code != 0) {
        {
            QMutexLocker lock(&mutex_);
            bad_jobno_ = sheet.bad_jobno;
            bad_message_ = sheet.message;
        }
        report_and_wait(sheet.code, sheet.bad_row);
        return;
    }

    report(code_progress_max, sheet.rows.size());
    const QString name = QStringLiteral("kestrova.signoffimport.%1").arg(quintptr(this));
    // Stays -1 when the database does not open, so that case and a failed write both end in the
    // throw below.
    int written = -1;
    int already = 0;
    QString error;
    {
        // The handle must be gone before removeDatabase, hence the block.
        QSqlDatabase local = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        if (TDataModule_m::open_local(local, local_path_))
            written = write_rows(local, sheet.rows, context_, &already, &error,
                                 [this](int n) { emit scan_import_position(n); });
        else
            error = local.lastError().text();
        local.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (written < 0)
        throw std::runtime_error(error.toStdString());
    // Each box is answered before the next code comes, so none opens on top
    // of another.
    if (already > 0 && !report_and_wait(code_already_there, already))
        return;
    if (!report_and_wait(code_written, written))
        return;
    report(code_done, written);
}

}  // namespace signoff_import
