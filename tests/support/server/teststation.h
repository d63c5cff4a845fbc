#pragma once

// A workstation folder in a temporary directory, made the way kestrova-admin
// makes one, entered as the current directory (the program's application
// folder) for the lifetime of the object, with a runtime folder of its own so
// that the single-instance lock of one test never meets another's.

#include "serversettings.h"

#include <QString>
#include <QTemporaryDir>

class TestStation {
public:
    // A folder whose kestrova.ini points at `spec` (servername as the ini
    // holds it) and whose local database has the current schema. USERID is
    // the tests' station login unless given; it is checked to be a station
    // login as kestrova-admin checks it.
    TestStation(const QString& servername, const QString& database, const QString& userid = QString(),
                const QString& password = QString());
    ~TestStation();

    bool ok() const { return ok_; }
    const QString& error() const { return error_; }
    QString path() const { return dir_.path(); }
    QString file(const QString& relative) const;
    // Rewrites kestrova.ini as given (raw bytes), owner-only as the admin
    // writes it.
    bool write_ini(const QByteArray& content) const;

private:
    QTemporaryDir dir_;
    QTemporaryDir runtime_;
    QString previous_dir_;
    QByteArray previous_runtime_;
    bool ok_ = false;
    QString error_;
};
