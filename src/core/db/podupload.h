#pragma once

// The upload of buffered scan records: every row of a scan window's list of
// the local table pod goes to st_kestrova_insertpod20060119, one call per
// row, and leaves the buffer once the server has it.
//
// The server knows each record by its mani_id and status code, so a row that
// reaches it twice (the answer was lost, or the row could not be taken out of
// the buffer) is answered "already there" and is not stored again; such a
// row then leaves the buffer like any taken row. Whatever stops an upload,
// every row is on the server once or still in the buffer.

#include <QString>

class QObject;
class RecordSet;
class Tinsertpod;

struct PodUploadResult {
    enum class Outcome {
        Uploaded,  // every row taken; the list is empty
        Refused,   // the end was reached, but the server refused `refused` rows: they stay
        Failed,    // a call or a local delete failed: the row where it happened and the rest stay
        Offline,   // the program is offline: nothing was sent
    };
    Outcome outcome = Outcome::Uploaded;
    int taken = 0;    // rows the server stored now or had stored before
    int refused = 0;  // rows kept because the server refused them
    QString error;    // the failure of a Failed upload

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

// Uploads every row of `query`, from the first, through the server data
// module's ADOStored_insertpod, as the logged-in user's station. `query`
// must be bound to the local table pod by its key id, so that taking a row
// out of the list deletes it from the buffer. On return the list holds the
// refused rows and, after a failure, the rows not yet taken. A failed call
// or local delete shows "保存數據失敗，請重新保存一次！！！" (錯誤) once; a
// later upload of the same rows takes up where this one stopped. Offline
// nothing is sent and nothing shown (the caller offers to reconnect first).
PodUploadResult upload_pod_rows(QObject* window, RecordSet* query);
// The same with the procedure and the station name given.
PodUploadResult upload_pod_rows(QObject* window, RecordSet* query, Tinsertpod& proc, const QString& station_name);
