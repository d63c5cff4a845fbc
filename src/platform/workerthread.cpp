/*
 * Lets worker threads post messages to a window, sleep until it answers, and be told to stop.
 * Posts go through a ReportTarget, which the window's side can detach at any time. The wait and
 * stop flags change under wait_mutex_, and a process-wide registry lets stop_all() find the
 * workers. Stopping is cooperative: a sleeping worker is woken, a busy one has to check the flag
 * itself.
 */
#include "workerthread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSet>

QEvent::Type ThreadMessageEvent::event_type()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void ReportTarget::post(int message, int wparam, qintptr lparam)
{
    // Held across postEvent(), so once detach() has returned no post can still be using the window
    // pointer. Qt's queue owns the event.
    QMutexLocker lock(&mutex_);
    if (window_)
        QCoreApplication::postEvent(window_, new ThreadMessageEvent(message, wparam, lparam));
}

void ReportTarget::detach()
{
    QMutexLocker lock(&mutex_);
    window_ = nullptr;
}

namespace {

QMutex& registry_mutex()
{
    static QMutex mutex;
    return mutex;
}

QSet<WorkerThread*>& registry()
{
    static QSet<WorkerThread*> workers;
    return workers;
}

}  // namespace

WorkerThread::WorkerThread(QObject* report_to, int message_number)
    : message_number_(message_number), target_(std::make_shared<ReportTarget>(report_to))
{
    QMutexLocker lock(&registry_mutex());
    registry().insert(this);
}

WorkerThread::~WorkerThread()
{
    target_->detach();
    stop_and_join(-1);
    QMutexLocker lock(&registry_mutex());
    registry().remove(this);
}

void WorkerThread::report(int wparam, qintptr lparam)
{
    target_->post(message_number_, wparam, lparam);
}

bool WorkerThread::report_and_wait(int wparam, qintptr lparam)
{
    QMutexLocker lock(&wait_mutex_);
    // Checked under the mutex that terminate_worker() takes, so a stop cannot fall between this
    // test and the sleep and have its wake-up lost.
    if (stop_.load())
        return false;
    resumed_ = false;
    waiting_ = true;
    // Posted under the lock so that the window cannot resume before we wait.
    target_->post(message_number_, wparam, lparam);
    while (!resumed_.load() && !stop_.load())
        wake_.wait(&wait_mutex_);
    waiting_ = false;
    return !stop_.load();
}

void WorkerThread::resume()
{
    QMutexLocker lock(&wait_mutex_);
    // A resume that arrives while nothing waits is dropped, not saved for the next
    // report_and_wait().
    if (!waiting_.load())
        return;
    resumed_ = true;
    wake_.wakeAll();
}

void WorkerThread::terminate_worker()
{
    QMutexLocker lock(&wait_mutex_);
    stop_ = true;
    wake_.wakeAll();
}

bool WorkerThread::stop_and_join(int ms)
{
    terminate_worker();
    if (!isRunning())
        return true;
    return wait(ms < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(ms));
}

void WorkerThread::stop_all(int ms)
{
    QList<WorkerThread*> workers;
    {
        // Only the copying happens under the lock; a worker's destructor needs the same mutex and
        // would otherwise block for the whole wait.
        QMutexLocker lock(&registry_mutex());
        workers = registry().values();
    }
    for (WorkerThread* worker : workers) {
        worker->target_->detach();
        worker->terminate_worker();
    }
    // One deadline serves them all: with 500 ms, a first worker that takes 300 leaves 200 for the
    // rest.
    const QDeadlineTimer deadline(ms);
    for (WorkerThread* worker : workers)
        worker->wait(deadline);
}

void WorkerThread::release(WorkerThread* worker)
{
    if (!worker)
        return;
    worker->target_->detach();
    worker->terminate_worker();
    if (!worker->isRunning()) {
        // Never started, or already ended.
        delete worker;
        return;
    }
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // It may have ended between the check and the connection.
    if (worker->isFinished())
        worker->deleteLater();
}
