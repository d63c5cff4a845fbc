#pragma once

// Sign-offs typed into a workbook (first sheet, no title row: time, courier
// code, waybill number, signer), checked row by row and written to the local
// scan buffer as "OK" records, all of them or none; and the reader thread
// that does it for the scan upload window.
//
// Nothing here touches a widget: the thread reports through two signals that
// arrive on the window's thread, like the scanner-file collector's.

#include "workerthread.h"
#include "xlsxreader.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class QSqlDatabase;
class RecordSet;

namespace signoff_import {

inline constexpr int msg_scan_import_status = 1325;
inline constexpr int msg_scan_import_position = 1326;

// The reader's codes (first argument of scan_import_status).
enum Code {
    code_progress_max = 6,
    code_bad_date = 21,
    code_no_signer = 22,
    code_bad_courier = 23,
    code_bad_jobno = 24,
    code_no_couriers = 25,
    code_failure = 26,
    code_done = 27,
    code_written = 30,
    // Ours: rows left out because the buffer holds them already (second
    // parameter: how many), posted before 30.
    code_already_there = 32,
};

// A courier of the cache "sector": code, name and network.
struct Courier {
    QString member;
    QString name;
    QString network;
};
// Keyed by the trimmed, upper-cased code; the first row of a code wins.
using CourierIndex = QHash<QString, Courier>;
CourierIndex courier_index(const RecordSet& sector);

// One row that passed the checks.
struct SignoffRow {
    int sheet_row = 0;
    QDateTime when;
    QString jobno;   // trimmed, upper-cased
    QString signer;  // trimmed
    Courier courier; // empty when column 2 is empty
};

// The longest signer the buffer holds: its status text is "簽收人：" and
// the signer, in 60 characters.
inline constexpr int signer_width = 56;

// The reading of sheet 1: rows from row 1 to the first row whose column 1 is
// empty. At the first row that fails a check `code` is its error code (24,
// 22, 23, 21 in the order checked), `bad_jobno` that row's column-3 text and
// `message` what the window shows; `read_error` says why the sheet could not
// be read. Either way `rows` is not to be written.
//
// A waybill number with a control character is refused as 24, a signer with
// a line break (or another control character) or longer than signer_width
// as 22: the buffer could not hold them, and a row error names the row where
// a failed write would name nothing.
struct SheetResult {
    QList<SignoffRow> rows;
    int code = 0;
    int bad_row = 0;
    QString bad_jobno;
    QString message;
    QString read_error;
};
SheetResult read_sheet(WorkbookReader& reader, const CourierIndex& couriers,
                       const std::function<void(int)>& position = {}, const std::function<bool()>& stop = {});

// The time of a column-1 cell as spreadsheet programs leave it: a date cell,
// a date cell that lost its format (a serial day count, also typed as
// text), or a date text ("2024/5/10 14:30", "2024-05-10 14:30:00",
// "2024.5.10"). Invalid when it is none of these or names no real day.
QDateTime signoff_time(const WorkbookReader::Cell& cell);

// Who imports: the station and the user the records name.
struct ImportContext {
    QString station_code;
    QString station_name;
    QString userid;
};

// The record id of a sign-off: the waybill number followed by letters made
// from the waybill, the signer and the time (never random), so the same
// sign-off always gets the same id, in this buffer and on the server.
QString signoff_record_id(const QString& jobno, const QString& signer, const QDateTime& when);

// Writes the rows to the table pod on `db` in one transaction; a row whose
// id the buffer holds already (a sign-off imported before, or twice in the
// sheet) is left out and counted in `already`. `position` hears the 1-based
// row number after each. The rows written, or -1 with `error` (nothing
// written then).
int write_rows(const QSqlDatabase& db, const QList<SignoffRow>& rows, const ImportContext& context, int* already,
               QString* error, const std::function<void(int)>& position = {});

// The reader thread: opens the workbook and the courier cache, reads and
// checks the sheet, then writes the rows through its own connection to the
// local database. It waits for the window after every error code (21 to
// 25) and after 32 and 30, until the window calls resume(). Codes 30, 32 and
// 27 end a good run; 26 any other failure. Not started: connect, then start().
class tt_shouji_excel : public WorkerThread {
    Q_OBJECT
public:
    tt_shouji_excel(const QString& file_name, const QString& local_path, const ImportContext& context);
    ~tt_shouji_excel() override;

    // The column-3 text of the row that failed (codes 21 to 24), and the
    // message that names it, read by the window while the thread waits.
    QString bad_jobno() const;
    QString bad_message() const;
    // The reason of code 26.
    QString failure() const;

signals:
    // msg_scan_import_status: a code and a count.
    void scan_import_status(int code, int count);
    // msg_scan_import_position: the row just read or written.
    void scan_import_position(int row);

protected:
    void run() override;
    // The thread's posts come here, on the thread object's own (the
    // window's) thread, and go out as scan_import_status.
    bool event(QEvent* e) override;

private:
    void import_signoff_workbook();

    const QString file_name_;
    const QString local_path_;
    const ImportContext context_;
    mutable QMutex mutex_;
    QString bad_jobno_;
    QString bad_message_;
    QString failure_;
};

}  // namespace signoff_import
