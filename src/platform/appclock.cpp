/*
 * Reading the time needs no lock unless the frozen flag is up; then the reader takes the mutex and
 * looks at the flag again, as the clock may have been released in the meantime. The offset is a
 * separate atomic, so it can change while the clock is frozen and takes effect once the clock runs
 * again.
 */
#include "appclock.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace {

std::atomic<qint64> g_offset_ms{0};
std::atomic<bool> g_frozen{false};
QMutex g_frozen_mutex;
QDateTime g_frozen_at; // guarded by g_frozen_mutex

} // namespace

QDateTime app_now()
{
    if (g_frozen.load(std::memory_order_acquire)) {
        QMutexLocker lock(&g_frozen_mutex);
        if (g_frozen.load(std::memory_order_relaxed))
            return g_frozen_at;
    }
    // One conversion to local time, not one for now and another for the sum.
    return QDateTime::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch()
                                          + g_offset_ms.load(std::memory_order_relaxed));
}

qint64 app_now_msecs()
{
    if (g_frozen.load(std::memory_order_acquire)) {
        QMutexLocker lock(&g_frozen_mutex);
        if (g_frozen.load(std::memory_order_relaxed))
            return g_frozen_at.toMSecsSinceEpoch();
    }
    return QDateTime::currentMSecsSinceEpoch() + g_offset_ms.load(std::memory_order_relaxed);
}

void set_app_clock_offset_ms(qint64 offset_ms)
{
    g_offset_ms.store(offset_ms, std::memory_order_relaxed);
}

qint64 app_clock_offset_ms()
{
    return g_offset_ms.load(std::memory_order_relaxed);
}

void freeze_app_clock(const QDateTime& at)
{
    QMutexLocker lock(&g_frozen_mutex);
    g_frozen_at = at;
    // Raised after the date is stored and while the mutex is still held, so a reader that sees the
    // flag gets this date and not an empty one.
    g_frozen.store(true, std::memory_order_release);
}

void unfreeze_app_clock()
{
    QMutexLocker lock(&g_frozen_mutex);
    g_frozen.store(false, std::memory_order_release);
    g_frozen_at = QDateTime();
}
