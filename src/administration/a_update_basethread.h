#pragma once

// The worker of the base-data update: for each chosen kind it fetches the
// master table through the login's download (Tjb_base_getbase, on a
// connection of its own) and writes its cache file. A file is only ever
// replaced by a complete new one (written aside and renamed), so whatever
// fails on the way, every cache is the old file or the new one.
//
// It reports to the window by posted messages:
//   msg_base_update_status   (step, kind)     the steps below
//   msg_base_update_position (1, rows)        the progress maximum of a kind
//   msg_base_update_done     (rows, kind)     a kind written
// Steps 1 and 3 wait until the window resumes the thread.

#include "workerthread.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <memory>

class ServerLink;

// One kind of the dialog.
struct BaseUpdateKind {
    int number = 0;         // 1 to 15, in the order of the boxes
    QString box;            // caption of its check box
    QString name;           // in the step messages
    QString result;         // start of its result line
    bool ticked = true;     // the box's default
    int download_kind = 0;  // the kind of the master download; -1: none in this build
    QString table;          // its cache file
};

namespace base_update {

// Every kind, 1 to 15 in order.
const QList<BaseUpdateKind>& kinds();
// nullptr for a number outside 1 to 15.
const BaseUpdateKind* kind(int number);

}  // namespace base_update

// What a download needs to know of the login.
struct BaseUpdateLogin {
    QString station_code;
    QString station_type;
    QString network;
    bool isnetwork = false;
    QString userid;
};

class tbase_updatethread final : public WorkerThread {
    Q_OBJECT
public:
    static constexpr int msg_base_update_status = 2025;
    static constexpr int msg_base_update_position = 2026;
    static constexpr int msg_base_update_done = 2027;

    enum Step {
        fetch_failed = 1,  // waits
        write_failed = 3,  // waits
        fetching = 4,
        clearing = 5,      // the kind's local copy is replaced next
        writing = 7,
        run_failed = 9,    // the thread ends
        run_done = 10,     // the thread ends
    };
    enum Position { position_maximum = 1, position_value = 2 };

    // Starts at once. `kinds` are numbers of base_update::kinds(); the
    // files go to `directory`.
    tbase_updatethread(QObject* window, ServerLink& link, const QList<int>& kinds, const BaseUpdateLogin& values,
                       const QString& directory);
    ~tbase_updatethread() override;

    // Window side. A paused thread stops before its next kind (or before
    // writing what it fetched) until it goes on.
    void pause();
    void go_on();
    bool paused() const;
    // Stops posting position and done messages (the window is going away).
    void detach_reports();

protected:
    void run() override;

private:
    // Waits while paused; false when the thread must stop.
    bool pause_point();
    void post(int message, int wparam, qintptr lparam);

    ServerLink& link_;
    const QList<int> kinds_;
    const BaseUpdateLogin values_;
    const QString directory_;
    std::shared_ptr<ReportTarget> extra_;
    mutable QMutex pause_mutex_;
    QWaitCondition pause_wake_;
    bool paused_ = false;
};

// Releases the worker as WorkerThread::release does, its own messages
// included.
struct BaseUpdateReleaser {
    void operator()(tbase_updatethread* worker) const;
};
