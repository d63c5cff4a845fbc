#pragma once

// Creating a workstation folder: kestrova.ini pointing at the server, the
// local database and the resource folders.

#include "serversettings.h"

#include <QString>

#include <functional>
#include <limits>

struct StationOptions {
    QString folder;
    QString servername;  // as kestrova.ini holds it
    QString database = QStringLiteral("kestrova");
    QString userid;
    QString password;  // plain; the file keeps it scrambled
    int timeout = ServerSettings::default_timeout;
    // TLS of the station's link (kestrova.ini's sslmode and sslrootcert);
    // empty leaves the file's own. A root certificate without a mode is
    // there to check the server against: it writes verify-full.
    QString ssl_mode;
    QString ssl_root_cert;
    // The administrator's connection to the station's database, through
    // which USERID is checked to be a station login.
    ConnectionSpec check_server;
    // Writes USERID unchecked, even a superuser or the owner.
    bool allow_owner = false;
};

class StationAdmin {
public:
    using Log = std::function<void(const QString&)>;
    // `warn` hears what the administrator must still see to (`log` when not
    // given).
    explicit StationAdmin(Log log, Log warn = {});

    // Refuses a USERID that is not a station login unless allow_owner.
    // kestrova.ini is written readable by its owner alone: it holds the
    // password. Warns when the link, as the file now sets it, goes over the
    // network without checking the server's identity (sslmode verify-full
    // with a root certificate).
    bool init_station(const StationOptions& options);
    // Creates or upgrades a local database to the built-in schema, or to
    // version `up_to` of it.
    bool upgrade_local_database(const QString& path, int up_to = std::numeric_limits<int>::max());

    // What salvage_station() did.
    struct SalvageReport {
        int saved = 0;    // rows copied into the new database
        int lost = 0;     // rows known to exist that could not be read or stored
        QString kept_as;  // the damaged file, renamed
    };
    // Moves the workstation's datas/kestrova.db aside (renamed with a
    // ".damaged-<time>" suffix, its WAL with it) and creates a new one with
    // the current schema holding every row of the old one's tables that can
    // still be read; rows in unreadable pages are skipped. The rows are
    // copied at the old file's schema version and then upgraded, so rows
    // that fail today's checks end among the refused rows. A file of a newer
    // schema is left alone. The program must not be running on the folder.
    bool salvage_station(const QString& folder, SalvageReport* report);

    const QString& error() const { return error_; }

    // Version of the local schema: the highest number of server/local/NNNN_*.sql.
    static int local_schema_version();

private:
    bool fail(const QString& message);
    bool write_ini(const StationOptions& options);
    bool copy_resources(const QString& folder);
    void warn_unchecked_link(const QString& folder);

    Log log_;
    Log warn_;
    QString error_;
};
