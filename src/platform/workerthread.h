#pragma once

// Worker threads report to the window that created them by posted messages
// (message number, wParam, lParam). Before a step that needs the user the
// thread marks itself waiting, posts, and sleeps until the window resumes it
// or ends it; a thread never touches widgets.

#include <QEvent>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <memory>

class ThreadMessageEvent : public QEvent {
public:
    ThreadMessageEvent(int message, int wparam, qintptr lparam)
        : QEvent(event_type()), message_(message), wparam_(wparam), lparam_(lparam)
    {
    }
    static QEvent::Type event_type();

    int message() const { return message_; }
    int wparam() const { return wparam_; }
    qintptr lparam() const { return lparam_; }

private:
    int message_;
    int wparam_;
    qintptr lparam_;
};

// The window end of a thread's reports. The window detaches it before it goes
// away, after which the thread's posts are dropped.
class ReportTarget {
public:
    explicit ReportTarget(QObject* window) : window_(window) {}
    void post(int message, int wparam, qintptr lparam);
    void detach();

private:
    QMutex mutex_;
    QObject* window_;
};

// A subclass whose run() uses its own members stops and joins in its own
// destructor (stop_and_join(-1)): by the time this base's destructor runs,
// those members are gone. Windows release workers with WorkerPtr instead of
// deleting a running one.
class WorkerThread : public QThread {
    Q_OBJECT
public:
    WorkerThread(QObject* report_to, int message_number);
    ~WorkerThread() override;

    int message_number() const { return message_number_; }

    // Window side.
    bool is_waiting() const { return waiting_.load(); }
    // Wakes the thread only when it waits for the user.
    void resume();
    // Sets the stop flag and wakes the thread; it ends at its next check.
    void terminate_worker();
    bool stop_requested() const { return stop_.load(); }
    // Stops the thread and waits up to `ms`; true when it has ended.
    bool stop_and_join(int ms);

    // Ends every worker still running at exit, each within `ms`.
    static void stop_all(int ms);

    // Releases a worker: a finished one is deleted now, a running one is told
    // to stop, stops reporting, and deletes itself when it ends.
    static void release(WorkerThread* worker);

protected:
    // Thread side.
    void report(int wparam, qintptr lparam = 1);
    // Posts and waits until resumed or terminated; returns false when the
    // thread must stop.
    bool report_and_wait(int wparam, qintptr lparam = 1);

private:
    const int message_number_;
    std::shared_ptr<ReportTarget> target_;
    mutable QMutex wait_mutex_;
    QWaitCondition wake_;
    std::atomic<bool> waiting_{false};
    std::atomic<bool> resumed_{false};
    std::atomic<bool> stop_{false};
};

// Owns a worker for a window: releasing it on reset or destruction.
struct WorkerReleaser {
    void operator()(WorkerThread* worker) const { WorkerThread::release(worker); }
};
template <class T>
using WorkerPtr = std::unique_ptr<T, WorkerReleaser>;
