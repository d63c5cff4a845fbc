#pragma once

#include "testserver.h"

#include <QString>

// A table locked by a transaction of the test's own, so that a statement of
// the program on it waits until the test lets it go.
class HeldTable {
public:
    HeldTable(const TestDatabase& db, const QString& table);
    ~HeldTable();
    HeldTable(const HeldTable&) = delete;
    HeldTable& operator=(const HeldTable&) = delete;
    bool ok() const { return ok_; }
    // Statements of other connections waiting for the lock.
    int waiting() const;
    // Runs `sql` (if any) inside the transaction and commits it.
    bool release(const QString& sql = QString());

private:
    const QString name_ = QStringLiteral("kestrova.test.held");
    bool ok_ = false;
    bool holding_ = false;
};
