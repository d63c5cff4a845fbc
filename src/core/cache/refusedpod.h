#pragma once

// The scan records an upload set aside (the local table pod_refused): read,
// corrected, sent again or deleted. A row sent again goes back into the
// buffer (pod) and up through the one upload every window uses, so the
// server answers it as any other row: taken, set aside again with its new
// reason, or kept in the buffer.
//
// Only the columns a clerk can tell right from wrong are corrected: the
// numbers, the counterpart, the pieces, the weights and the times. Who
// scanned, the station and the status stay as they were scanned.

#include "dberror.h"

#include <QString>

class QObject;
class RecordSet;

namespace refused_pod {

// A row's correctable columns as the clerk types them: weights in kilograms
// (two decimals at most), times "yyyy-MM-dd HH:mm:ss" (or a date alone).
struct Correction {
    QString stat_code{};  // not corrected: a whole-bag row ("BD", "BA") has no waybill number
    QString jobno{};
    QString refno{};
    QString bagno{};
    QString ctrno{};
    QString ctrname{};
    QString pcs{};
    QString n2{};
    QString scale_weig{};
    QString stat_date{};
    QString date{};
};

// Rows set aside, of one status code or (empty) of all; 0 when the buffer
// cannot be read.
int count(const QString& stat_code = QString());

// Opens the rows set aside of `stat_code` (all when empty), the latest first,
// with every column of the buffer and `reason`, `refused_at`; the list is not
// bound (the functions below write). False with `error`; the list is then
// closed.
bool open(RecordSet* list, const QString& stat_code, DbError* error);

// The current row of a list opened by open().
Correction correction_of(const RecordSet* list);

// What keeps `c` from being stored, in Chinese; empty when nothing does.
QString problem(const Correction& c);

// Stores the correction into row `id`; false with the problem or the error.
bool correct(qint64 id, const Correction& c, QString* error);

// Deletes row `id`; false with the error.
bool remove(qint64 id, QString* error);

struct Resent {
    enum class Outcome {
        Taken,     // the server has it now; gone from both tables
        SetAside,  // refused again: back in pod_refused with the new reason
        Kept,      // the server answered "not taken": in the buffer, listed by the scan windows
        Stopped,   // the upload failed or could not run: in the buffer for the next upload
        NotSent,   // nothing moved: `problem` says why
    };
    Outcome outcome = Outcome::NotSent;
    QString problem;
};

// Sends row `id` again: back into the buffer, then the upload (which tells
// its own failures and a new refusal on `window`). Offline nothing moves.
Resent resend(QObject* window, qint64 id);

}  // namespace refused_pod
