#pragma once

// Waybills brought in from a workbook and sent to the server: the reading
// and checking of the 22-column sheet, the storing of the rows in the local
// table manifest, the import worker that does both, and the upload of the
// local rows through st_kestrova_insertsimp_mani20070108.
//
// Nothing here touches a widget: the worker reports by message 1525 and the
// upload answers with counts; the window (c_import_simpfrm.h) shows them.

#include "dberror.h"
#include "decimal.h"
#include "workerthread.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantHash>

#include <functional>

class QSqlDatabase;
class RecordSet;
class ServerLink;
class WorkbookReader;

namespace simp_import {

// The codes of message 1525 (the first message parameter).
enum Code {
    code_no_workbook = 1,
    code_progress_max = 4,
    code_bad_jobno = 5,
    code_bad_date = 6,
    code_bad_station = 7,
    code_bad_pcs = 9,
    code_bad_weight = 10,
    code_bad_collect = 12,
    code_progress = 14,
    code_start = 15,
    code_checked = 16,
    code_imported = 17,
    code_failure = 18,
    code_no_rows = 19,
    code_done = 20,
    // Ours: a column the rows need is missing (second parameter: its number).
    code_missing_column = 21,
    // Ours: a text longer than its column.
    code_too_long = 22,
};
inline constexpr int msg_excel_progress = 1525;

// The sheet's columns.
inline constexpr int column_count = 22;
// What the messages call column `column` (1..22).
QString column_caption(int column);

// The text after "第<row>" of a row error of `code` (5 to 12, 22).
QString row_error_text(int code, int column = 0);

// One refused row of the first pass: its sheet row, the column at fault and
// the error code.
struct RowError {
    int row = 0;
    int column = 0;
    int code = 0;
    // "第7行錯誤,提單號碼不能小於5位或大於20位!!!"
    QString message() const;
};

// The collect part of the payment column (column 9).
struct Payment {
    QString cc;
    QString cur;
    bool has_charge = false;
    Decimal cc_charge;  // two decimals, when has_charge
    bool ok = true;     // false: "CC" with an amount that is no number
};
Payment parse_payment(const QString& text);

// A row of the sheet as the first pass keeps it, its texts trimmed.
struct SheetRow {
    int sheet_row = 0;
    QString manino;
    QDateTime date;  // the date (time 00:00); invalid: the time of storing
    QString jobno;   // upper-cased
    QString station;
    QString clno;
    QString shipp1;
    QString dest;
    QString payment;
    QString shipp;
    QString consin;
    QString product;
    QString descr;
    qint32 pcs = 0;
    Decimal weight;  // two decimals
    QString prodno;
    QString sdaddr1;
    QString tel;
    QString consinee;
    QString cnaddr;
    QString remark;
};

// The first pass over sheet 1 of an open reader, read row by row (the
// reader's loaded sheet is not used): data rows from row 2 to
// the first row whose column 1 is empty, each checked; every refused row is
// listed (in sheet order), not only the first. `missing_column` is the
// first column the rows need that the sheet does not have (0: none), and
// `read_error` why the sheet could not be read to its end; either way no
// row is kept.
struct SheetCheck {
    QList<SheetRow> rows;
    QList<RowError> errors;
    int missing_column = 0;
    QString read_error;
};
// `progress` hears the sheet row reached now and then; `stop`, when it
// answers true, ends the pass early (the result is then incomplete).
SheetCheck check_sheet(WorkbookReader& reader, const std::function<void(int)>& progress = {},
                       const std::function<bool()>& stop = {});

// The sending station of a row, by the station cache: code, name and
// network code; keyed by the trimmed, upper-cased code, first row winning.
struct Station {
    QString stano;
    QString station;
    QString network;
};
using StationIndex = QHash<QString, Station>;
StationIndex station_index(const RecordSet& stations);

// What every imported row carries besides its cells.
struct ImportContext {
    QString operator_;  // login_userid
    QString network;    // login_network
    QDateTime now;      // for rows without a date
    StationIndex stations;
};

// Appends the rows to the local table manifest on `db` in one transaction,
// skipping a row whose number the table has already (in any letter case,
// which also drops a second occurrence in the same rows) and a row the
// table refuses. `progress` hears the count stored so far now and then.
// The rows stored, or -1 with `error` when the transaction failed (nothing
// is stored then).
int store_rows(const QSqlDatabase& db, const QList<SheetRow>& rows, const ImportContext& context, QString* error,
               const std::function<void(int)>& progress = {});

// The import worker: reads the workbook, checks it and stores its rows, and
// reports every step to the window by message 1525 (codes above). It waits
// for the window after codes 1, 15, 16, 17, 19, 21 and a row error. It opens
// its own connection to the local database at `local_path`.
class t_mani_input_theard : public WorkerThread {
    Q_OBJECT
public:
    t_mani_input_theard(QObject* window, const QString& file_name, const QString& local_path,
                        const ImportContext& context);
    ~t_mani_input_theard() override;

    // Read by the window while the thread waits after its code.
    const QList<RowError>& errors() const { return errors_; }
    const QString& open_error() const { return open_error_; }
    int stored() const { return stored_; }

protected:
    void run() override;

private:
    void work();

    const QString file_name_;
    const QString local_path_;
    ImportContext context_;
    QList<RowError> errors_;
    QString open_error_;
    int stored_ = 0;
};

// The outcome of an upload of the local rows.
struct UploadResult {
    int stored = 0;  // stored now, or found stored by an earlier try of the row
    int kept = 0;    // the server has the number from another entry (return 1)
    int failed = 0;  // the call failed for the row; it stays
    QString first_error;
    bool link_lost = false;  // the upload stopped; the rows not answered stay
    QString local_error;     // the local table could not be written
};

// Sends every row of `list` (a list of the local table manifest with its key
// id) to the server through `link`, in batches of `batch_rows` rows, each
// batch one round trip with an answer per row, on a worker thread with its
// own connections; the caller's thread serves its events meanwhile. Rows
// the server stores (or had stored from this same row before) leave the
// local table; the others stay. The mani_id stored with the row is sent,
// so a retried upload is recognised and never doubles a waybill. The list
// itself is not changed: the caller reloads it.
UploadResult upload_rows(RecordSet* list, ServerLink& link, const QString& local_path, int batch_rows = 500);


// --- The local table ---------------------------------------------------------

// Opens "select * from manifest" on the local database into `list`, the
// amounts and weights (kept in hundredths) as two-decimal amounts, bound to
// the table by its key id so that deleting a row of the list deletes it
// from the table. False with `error` (the list closed).
bool open_local_manifest(RecordSet* list, DbError* error);

// The columns the simple entry writes, by name; amounts and weights as
// Decimal, times as QDateTime, flags as bool.
using EntryValues = QVariantHash;
// Appends (id 0) or changes (by id) one row of the local table. False with
// `error` (nothing changed): a number the table has already, a value the
// table refuses, or a row deleted meanwhile.
bool save_local_row(int id, const EntryValues& values, QString* error);
// Deletes every row of the local table.
bool delete_all_local(QString* error);
// The local database file.
QString local_path();

}  // namespace simp_import
