#pragma once

// The worker of track search: on a connection of its own it reads the scan
// events of the number, resolves the waybill number from them and reads
// the waybill's header. It touches no control and no data set a control
// shows: the window takes the rows when the thread reports code 5.
//
// It reports msg_track_result (first parameter the code, second 1):
//   1 the header call failed, 2 the events call failed (the thread stops),
//   4 any other failure, 5 finished (always last).

#include "dberror.h"
#include "rowset.h"
#include "workerthread.h"

#include <QString>

class ServerLink;

class t_track_thread final : public WorkerThread {
    Q_OBJECT
public:
    static constexpr int msg_track_result = 1126;
    enum Code { header_failed = 1, events_failed = 2, header_failed_too = 3, other_failure = 4, finished = 5 };

    // Starts at once; reports to `window`. `operator_id` is the searching
    // user. Own it with WorkerPtr.
    t_track_thread(QObject* window, ServerLink& link, const QString& text, int database_type, int kind,
                   const QString& operator_id);
    ~t_track_thread() override;

    // Read by the window after code 5.
    const RowSet& header() const { return header_; }
    const RowSet& events() const { return events_; }
    bool events_open() const { return events_open_; }
    bool header_open() const { return header_open_; }
    // Why a call failed (codes 1, 2, 4).
    const DbError& error() const { return error_; }

protected:
    void run() override;

private:
    void run_search();

    ServerLink& link_;
    const QString text_;
    const int database_type_;
    const int kind_;
    const QString operator_;
    RowSet header_;
    RowSet events_;
    bool header_open_ = false;
    bool events_open_ = false;
    DbError error_;
};
