#pragma once

// Creating and upgrading the server databases.

#include "serversettings.h"

#include <QString>
#include <QStringList>

#include <functional>

struct AdminTarget {
    ConnectionSpec server;  // database = the program's database
    QString customs_database = QStringLiteral("customs");
};

struct Login {
    QString userid;
    QString password;
    QString note;
};

// One line per login: user id, password and a note, separated by tabs;
// blank lines and lines starting with '#' are skipped.
QList<Login> parse_logins(const QString& text);

// The group role every workstation login belongs to (server/migrations).
inline const QString station_role = QStringLiteral("kestrova_station");

class ServerAdmin {
public:
    using Log = std::function<void(const QString&)>;

    ServerAdmin(AdminTarget target, Log log);

    // Creates both databases when missing, applies each migration once (in
    // order, recorded in the database) and re-applies every procedure.
    bool init_server();
    // Loads a network: SQL files applied once each under `label`, then the
    // logins' passwords set as the program scrambles them.
    bool load_network(const QString& label, const QStringList& sql_files, const QList<Login>& logins);
    // The built-in demo network.
    bool load_demo();
    // A login for workstations, a member of the station role (made by
    // init-server): created, or given the password and the membership
    // again when it exists. Refuses a superuser or the owner's own login.
    bool create_station_login(const QString& name, const QString& password);

    const QString& error() const { return error_; }

    // Whether `userid` may go into a workstation's kestrova.ini: a member of
    // the station role, neither a superuser, nor able to create roles, nor
    // the owner of the database or of its tables. Asked through `admin`.
    static bool check_station_login(const ConnectionSpec& admin, const QString& userid, QString* error);

    // The built-in files below a folder of the repository (e.g.
    // "server/migrations"), sorted by name.
    static QStringList builtin_files(const QString& folder, const QString& suffix = QStringLiteral(".sql"));
    static QString read_text(const QString& path, QString* error);

private:
    bool ensure_database(const QString& name);
    bool apply_schema(const QString& database, const QString& migrations_folder, const QString& procedures_folder);
    bool fail(const QString& message);

    AdminTarget target_;
    Log log_;
    QString error_;
};
