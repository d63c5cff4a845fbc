/*
 * Runs the two calls of a track search on a worker thread and reports how they went. run_search()
 * reads the events first, because the header call takes its waybill number from them. Results and
 * error stay in members, which the window may read once the finished code arrives.
 */
#include "t_track_thread.h"

#include "d_track.h"
#include "serverlink.h"

#include <exception>

t_track_thread::t_track_thread(QObject* window, ServerLink& link, const QString& text, int database_type, int kind,
                               const QString& operator_id)
    : WorkerThread(window, msg_track_result),
      link_(link),
      text_(text),
      database_type_(database_type),
      kind_(kind),
      operator_(operator_id)
{
    // Comes last, when the members run() reads are already set.
    start();
}

t_track_thread::~t_track_thread()
{
    // Joins here, while the members run() uses still exist.
    stop_and_join(-1);
}

void t_track_thread::run()
{
    try {
        run_search();
    } catch (const std::exception& e) {
        error_ = DbError::other(QString::fromLocal8Bit(e.what()));
        report(other_failure, 1);
    } catch (...) {
        report(other_failure, 1);
    }
    // Reached after failures and early stops too: a failed events call reports 2, then 5.
    report(finished, 1);
}

void t_track_thread::run_search()
{
    // The calls' prepared statements live on this connection: declared first.
    ThreadConnection own(link_);
    Tzz_track_track events(&link_);
    events.database_type = database_type_;
    events.jobno_type = kind_;
    events.table_type = track::events_table;
    events.jobno = text_;
    events.operator_ = operator_;
    if (!events.open(&error_)) {
        report(events_failed, 1);
        return;
    }
    events_ = events.result();
    events_open_ = true;
    if (stop_requested())
        return;

    Tzz_track_track header(&link_);
    header.database_type = database_type_;
    header.jobno_type = kind_;
    header.table_type = track::header_table;
    header.jobno = track::resolve_jobno(events_, kind_, text_);
    // A failure here leaves the events usable: events_open_ is already true.
    if (!header.open(&error_)) {
        report(header_failed, 1);
        return;
    }
    header_ = header.result();
    header_open_ = true;
}
