#pragma once

// Creating and upgrading the server databases.

#include "serversettings.h"

#include <QList>
#include <QString>
#include <QStringList>

class QSqlDatabase;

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

    // `warn` hears what the administrator must still do by hand (`log` when
    // not given).
    ServerAdmin(AdminTarget target, Log log, Log warn = {});

    // Creates both databases when missing, applies each migration once (in
    // order, recorded in the database), re-applies every procedure and gives
    // both databases and every station login their settings (below).
    bool init_server();
    // Loads a network: SQL files applied once each under `label`, then the
    // logins' passwords set as the program scrambles them.
    bool load_network(const QString& label, const QStringList& sql_files, const QList<Login>& logins);
    // The built-in demo network.
    bool load_demo();
    // A login for workstations, a member of the station role (made by
    // init-server): created, or given the password, the membership and the
    // settings again when it exists. Refuses a superuser or the owner's own
    // login.
    bool create_station_login(const QString& name, const QString& password);

    // What every session of a station login starts with (ALTER ROLE ... SET):
    // no bound values in the server log, and time limits on holding and
    // waiting for locks. The names and values as the server stores them.
    struct Setting {
        QString name;
        QString value;
    };
    static const QList<Setting>& station_login_settings();
    // What the program's databases set for every session in them: no bound
    // values in the server log.
    static const QList<Setting>& database_settings();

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
    // Sets what `settings` name on "ROLE x" or "DATABASE x" (`object`) where
    // it differs; a setting the login may not make is kept for the warning.
    bool apply_settings(const QSqlDatabase& db, const QString& kind, const QString& object,
                        const QList<Setting>& settings);
    bool apply_station_login_settings(const QSqlDatabase& db);
    void warn_refused_settings();
    bool apply_schema(const QString& database, const QString& migrations_folder, const QString& procedures_folder);
    bool fail(const QString& message);

    AdminTarget target_;
    Log log_;
    Log warn_;
    QString error_;
    // The statements the login was refused, for a superuser to run.
    QStringList refused_settings_;
};
