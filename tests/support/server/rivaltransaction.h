#pragma once

#include "testserver.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

// Another workstation writing at the same moment: `sql` runs as the
// superuser in a transaction of its own, which stays open until a statement
// of the database waits for one of its locks (or `patience` went by), then
// commits. The test starts its own statement once wait_started() is true.
class RivalTransaction {
public:
    RivalTransaction(const TestDatabase& db, const QString& sql,
                     std::chrono::milliseconds patience = std::chrono::seconds(20));
    ~RivalTransaction();
    RivalTransaction(const RivalTransaction&) = delete;
    RivalTransaction& operator=(const RivalTransaction&) = delete;

    // True once the statement ran (uncommitted); false when it failed.
    bool wait_started() const;
    // Whether a statement waited for the rival before it committed.
    bool waited_on() const { return waited_on_; }
    // Waits for the commit.
    void join();

private:
    std::thread thread_;
    std::atomic<bool> started_{false};
    std::atomic<bool> failed_{false};
    std::atomic<bool> waited_on_{false};
};
