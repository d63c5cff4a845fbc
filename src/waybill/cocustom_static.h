#pragma once

// The rows of the customs detail list and the batch change of their flight
// and master waybill numbers, apart from the window.
//
// The list is a local copy of what the server holds: a write goes through
// st_kestrova_savedeser20060629 first and the list only mirrors it.

#include "customs_detail_queries.h"
#include "dberror.h"
#include "workerthread.h"

#include <QList>
#include <QMutex>
#include <QString>

class QSqlDatabase;
class RecordSet;
class ServerLink;

namespace cocustom_static {

// Window message of the batch change worker (WM_USER+1902).
inline constexpr int msg_cocustom_update_status = 2926;

// Reads the lines of the filter into `list` (with the column idnum the line
// dialog expects, every line "stored"). False with the error, the list
// closed.
bool load_list(const QSqlDatabase& db, const customs_detail::Filter& filter, RecordSet* list, DbError* error);

// Reads the current line of `list` again from the server into its row (its
// waybill number was `jobno_before` when it was listed); a line gone from
// the server leaves the list. False with the error when the read failed
// (the row stays as it was).
bool reread_current(const QSqlDatabase& db, RecordSet* list, const QString& jobno_before, DbError* error);

// The ids of the lines in view, in view order.
QList<int> listed_ids(const RecordSet& list);

// The report's first title line of the current line: "日期：", its entry
// time, "航班：", its flight number, "-" and its master waybill number.
QString report_title(const RecordSet& list);

// One line of a batch change as the list held it.
struct BatchLine {
    int id = 0;
    int row_version = 0;
};

// What the server did with one line.
struct BatchAnswer {
    int id = 0;
    enum Kind { changed, gone } kind = changed;
    // The line's new version; kept_version when another workstation had
    // changed the line since it was listed (its other columns in the list
    // are stale then, so the list keeps the version it read and a later
    // change or delete from it is refused).
    int row_version = 0;
    bool kept_version = false;
};

// Mirrors answers into the list: the new flight and master waybill numbers
// where given, the version as the answer says; gone lines leave the list.
void apply_answers(RecordSet* list, const QList<BatchAnswer>& answers, const QString& flight_no,
                   const QString& manino);

}  // namespace cocustom_static

// The batch change worker. Codes of message 2926 (wparam) with their count
// (lparam): 1 start (rows), 2 a call failed (waits), 3 lines done so far, 4
// all done (count changed, waits), 5 unexpected failure (waits), 6 end.
// Lines go to the server in batches, one round trip and one transaction
// each; a failing batch changes none of its lines, earlier batches stay.
class tt_cocustom_updatethread : public WorkerThread {
    Q_OBJECT
public:
    static constexpr int default_batch = 100;

    tt_cocustom_updatethread(QObject* window, const QString& flight_no, const QString& manino,
                             const QList<cocustom_static::BatchLine>& lines, ServerLink& link,
                             const QString& operator_id, int batch = default_batch);
    ~tt_cocustom_updatethread() override;

    const QString flight_no;
    const QString manino;

    // The answers since the last call (window side, at codes 3 and 6).
    QList<cocustom_static::BatchAnswer> take_answers();
    int changed() const { return changed_.load(); }
    QString last_error() const;

protected:
    void run() override;

private:
    bool change_all();

    const QList<cocustom_static::BatchLine> lines_;
    ServerLink& link_;
    const QString operator_;
    const int batch_;
    mutable QMutex mutex_;
    QList<cocustom_static::BatchAnswer> answers_;
    QString last_error_;
    std::atomic<int> changed_{0};
};
