#pragma once

// The upload of buffered scan records: every row of a scan window's list of
// the local table pod goes to st_kestrova_insertpod20060119 and leaves the
// buffer once the server has it.
//
// Stations sit tens of milliseconds from the server, so the rows go in
// batches, each batch in one round trip with an answer per row, and the
// buffer is written once per batch. A batch is one call of
// st_kestrova_insertpod_rows and one transaction on the server (one commit,
// not one per row), each row in a savepoint of its own, so a row refused or
// failing undoes only itself. The
// work runs in a worker thread with its own server connection and its own
// connection to the buffer file; the caller's thread keeps serving its
// events meanwhile and hears the progress after every batch.
//
// The server knows each record by its mani_id and status code, so a row that
// reaches it twice (the answer was lost, or the row could not be taken out of
// the buffer) is answered "already there" and is not stored again; such a
// row then leaves the buffer like any taken row. Whatever stops an upload,
// every row is on the server once, still in the buffer, or set aside in
// pod_refused.
//
// A lost link stops the upload and keeps every row not yet answered (the
// server keeps all of the batch or none of it). A row that fails for a
// reason not in the row stops the upload after its batch: that row stays,
// the rows of the batch answered after it are handled as answered, the
// later batches are not sent. A row the server refuses on its
// data (or one that fails the buffer's own checks, which an old buffer can
// still hold) is set aside in pod_refused with the reason, so that it never
// holds up the rows after it nor a later upload.
//
// One upload runs at a time per workstation (a lock file beside the buffer,
// and a lock within the process); another one waits a moment, then says that
// one is running and sends nothing.
//
// The server takes rows only under a login session (its user uploads; each
// row keeps the user who scanned it). A link without one (an offline login
// the server has not taken) sends nothing and says so; a session the server
// no longer honours (it ended, its user was disabled) stops the upload with
// the same words, every row kept.

#include "dberror.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QObject;
class RecordSet;
class ServerLink;

// What became of one row: a plain value, decided from the call alone.
struct PodRowOutcome {
    enum class Kind {
        Taken,         // stored now: the row leaves the buffer
        AlreadyThere,  // stored before: the row leaves the buffer
        Kept,          // return value 1: the row stays and goes again next time
        SetAside,      // refused on its data: the row moves to pod_refused
        Stop,          // the call failed for a reason not in the row: the upload stops
    };
    Kind kind = Kind::Taken;
    QString reason;  // SetAside: the reason in Chinese (podrefusal.h); Stop: the error
    QString detail;  // SetAside: the server's own words, kept and never shown
};
// The outcome of one call: its return value, or the failure (`error`).
// Only failures that name the row's values set it aside (SQLSTATE classes 22
// "data exception", 23 "integrity constraint", among them a scanning user
// who is no user at all, and P0001, a procedure's own RAISE); a lost link, a
// time-out, a missing right, session or procedure, a full disk would refuse
// every row alike and stop the upload instead.
PodRowOutcome pod_row_outcome(const std::optional<int>& answer, const DbError& error);

// A row moved to pod_refused by an upload (with its reason in Chinese).
struct SetAsideRow {
    QString mani_id;
    QString jobno;
    QString stat_code;
    QString reason;
};

struct PodUploadResult {
    enum class Outcome {
        Uploaded,  // every row taken; the list is empty
        Refused,   // the end was reached, but rows were kept (`refused`) or set aside (`set_aside`)
        Failed,    // the link, a call or a local write failed: the rows not answered (or not written) stay
        Offline,   // the program is offline: nothing was sent
        Busy,      // another upload of this workstation was running: nothing was sent
        NoSession, // the link has no login session: nothing was sent
    };
    Outcome outcome = Outcome::Uploaded;
    int taken = 0;      // rows the server stored now or had stored before
    int refused = 0;    // rows kept because the server answered 1
    int set_aside = 0;  // rows moved to pod_refused (listed in set_aside_rows)
    QList<SetAsideRow> set_aside_rows;
    QString error;  // the failure of a Failed upload

    // Only an upload that left nothing behind is a success.
    bool ok() const { return outcome == Outcome::Uploaded; }
};

// The values of the companion arrival that a row asks for at the same time:
// "OD" with a previous station in c2, or "DF" with isserver "1". Empty texts
// for every other row.
struct PodCompanion {
    QString ctrno1;
    QString ctrname1;
    QString stat_code1;
    QString stat_name1;
};
PodCompanion pod_companion(const QString& stat_code, const QString& c2, const QString& dest, const QString& isserver,
                           const QString& station_name);

// Rows done (answered or set aside) of all rows, told on the caller's thread
// after every batch.
using PodUploadProgress = std::function<void(int done, int total)>;

struct PodUploadOptions {
    PodUploadProgress progress;
    // A batch ends at whichever comes first.
    int batch_rows = 2500;
    qsizetype batch_bytes = 2 * 1024 * 1024;  // of the values sent
};

// Uploads every row of `query`, from the first, through the server data
// module's link, as the logged-in user's station. `query` must be bound to
// the buffer (the local table pod, in a database file) by its key id. The
// list says which rows go; each goes with the values the buffer holds when
// it is sent (another window may have topped it up since); the worker takes them
// out of the buffer itself, and afterwards the list lets go of the rows taken,
// set aside, or taken out of the buffer by another list meanwhile (a list
// being edited at that moment keeps them until its next upload). On return
// the list holds the kept rows and, after a failure, the rows not answered.
// The caller's thread serves its events while it waits (the window repaints;
// it must not close meanwhile).
// A failure that stops the upload (a lost link, a local write) shows
// "保存數據失敗，請重新保存一次！！！" (錯誤) once; a later upload of the same
// rows takes up where this one stopped. Rows set aside are told in one
// warning (how many went up, how many were refused and why, and where to see
// them). Another upload
// running shows upload_busy_text (警告). Offline nothing is sent and nothing
// shown (the caller offers to reconnect first). A link without a login
// session sends nothing and shows upload_no_session_text (警告); a server
// that refuses the session midway stops the upload with it (錯誤) instead of
// the failure above.
PodUploadResult upload_pod_rows(QObject* window, RecordSet* query);
// The same, telling `progress` how far it is.
PodUploadResult upload_pod_rows(QObject* window, RecordSet* query, const PodUploadProgress& progress);
// The same on `link` with the station name given.
PodUploadResult upload_pod_rows(QObject* window, RecordSet* query, ServerLink& link, const QString& station_name,
                                const PodUploadOptions& options = {});

// Where the clerk finds the rows set aside: the last line of the warning.
extern const QString upload_where_refused_text;
// What a window says after an upload that left `kept` rows in its list
// because the server answered 1 (not taken).
QString upload_kept_text(int kept);

// What the clerk is told when another upload of the workstation is running.
extern const QString upload_busy_text;
// What the clerk is told when the server will take no rows from this login.
extern const QString upload_no_session_text;
// How long an upload waits for another one to end before it says so.
inline constexpr int upload_wait_ms = 2000;