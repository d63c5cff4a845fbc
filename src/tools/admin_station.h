#pragma once

// Creating a workstation folder: kestrova.ini pointing at the server, the
// local database and the resource folders.

#include "serversettings.h"

#include <QString>

#include <functional>

struct StationOptions {
    QString folder;
    QString servername;  // as kestrova.ini holds it
    QString database = QStringLiteral("kestrova");
    QString userid;
    QString password;  // plain; the file keeps it scrambled
    int timeout = ServerSettings::default_timeout;
};

class StationAdmin {
public:
    using Log = std::function<void(const QString&)>;
    explicit StationAdmin(Log log);

    bool init_station(const StationOptions& options);
    // Creates or upgrades a local database to the built-in schema.
    bool upgrade_local_database(const QString& path);

    const QString& error() const { return error_; }

    // Version of the local schema: the highest number of server/local/NNNN_*.sql.
    static int local_schema_version();

private:
    bool fail(const QString& message);
    bool write_ini(const StationOptions& options);
    bool copy_resources(const QString& folder);

    Log log_;
    QString error_;
};
