#pragma once

// A PostgreSQL cluster of one test's own, for tests that stop the server
// under the program. Runs as the "postgres" user when the test runs as root
// (initdb refuses root). Stopped and removed at destruction.

#include "serversettings.h"

#include <QString>
#include <QTemporaryDir>

class PrivateCluster {
public:
    // `settings`: more server settings, as "-c name=value ...".
    explicit PrivateCluster(QString settings = {});
    ~PrivateCluster();

    // Creates and starts it; false with the reason in error().
    bool start();
    bool stop();
    bool restart();
    bool is_running() const;
    const QString& error() const { return error_; }

    // As the superuser, database "postgres".
    ConnectionSpec spec(const QString& database = QStringLiteral("postgres")) const;
    // What the server writes to its log.
    QString log_file() const;

private:
    bool run(const QStringList& command, QString* output = nullptr);

    QTemporaryDir dir_;
    QString settings_;
    int port_ = 0;
    bool initialised_ = false;
    QString error_;
};
