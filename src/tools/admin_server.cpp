#include "admin_server.h"

#include "mycommon.h"
#include "pgcall.h"
#include "pgdriver.h"
#include "serverlink.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>

namespace {

const QString migrations_table = QStringLiteral("kestrova_schema_migrations");

// One connection per call, removed when it ends.
class AdminConnection {
public:
    AdminConnection(const ConnectionSpec& spec, const QString& name) : name_(name)
    {
        // Our own driver: it reads every result of a file of statements, so a
        // later statement's failure is told (Qt's reads only the first).
        pgdriver::register_driver();
        QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(pgdriver::driver_name), name_);
        ok_ = ServerLink::open(db, spec, &error_);
        if (ok_) {
            // Upgrades may take longer than a workstation's call.
            QSqlQuery q(db);
            q.exec(QStringLiteral("SET statement_timeout = 0"));
            q.exec(QStringLiteral("SET client_min_messages = warning"));
        }
    }
    ~AdminConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    bool ok() const { return ok_; }
    const DbError& error() const { return error_; }
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }

private:
    QString name_;
    bool ok_ = false;
    DbError error_;
};

QString describe(const ConnectionSpec& spec)
{
    return spec.is_socket() ? QStringLiteral("%1 (port %2)").arg(spec.host).arg(spec.port)
                            : QStringLiteral("%1:%2").arg(spec.host).arg(spec.port);
}

QString quote_ident(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString quote_literal(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// The password as the server stores it (a SCRAM verifier, by the server's
// password_encryption), made on this side: role statements take no bound
// values, and the clear text must never be statement text the server may log.
QString encrypted_password(const QSqlDatabase& db, const QString& user, const QString& password, QString* error)
{
    PGconn* conn = pgcall::native_connection(db);
    if (!conn) {
        *error = QStringLiteral("not a PostgreSQL connection");
        return {};
    }
    char* encrypted = PQencryptPasswordConn(conn, password.toUtf8().constData(), user.toUtf8().constData(), nullptr);
    if (!encrypted) {
        *error = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        return {};
    }
    const QString result = QString::fromUtf8(encrypted);
    PQfreemem(encrypted);
    return result;
}

// What makes a role more than a station: "" when nothing, else the reason.
QString owner_power(const QSqlDatabase& db, const QString& role, QString* error)
{
    pgcall::Reply q;
    DbError failed;
    if (!pgcall::exec(db,
                      QStringLiteral(
                          "SELECT r.rolsuper, r.rolcreaterole, "
                          "       pg_has_role(r.oid, d.datdba, 'MEMBER'), "
                          "       EXISTS (SELECT 1 FROM pg_class c WHERE c.relnamespace = 'public'::regnamespace "
                          "                  AND pg_has_role(r.oid, c.relowner, 'MEMBER')) "
                          "  FROM pg_roles r, pg_database d WHERE r.rolname = ? AND d.datname = current_database()"),
                      {role}, &q, &failed)) {
        *error = failed.text;
        return {};
    }
    if (q.row_count() == 0)
        return QStringLiteral("is not a login of this server");
    if (q.value(0, 0).toBool())
        return QStringLiteral("is a superuser");
    if (q.value(0, 2).toBool())
        return QStringLiteral("owns the database");
    if (q.value(0, 3).toBool())
        return QStringLiteral("owns the program's tables");
    if (q.value(0, 1).toBool())
        return QStringLiteral("may create roles");
    return {};
}

}  // namespace

QList<Login> parse_logins(const QString& text)
{
    QList<Login> logins;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = raw.split(QLatin1Char('\t'));
        if (parts.size() < 2)
            continue;
        logins.append({parts.at(0).trimmed(), parts.at(1), parts.mid(2).join(QLatin1Char(' ')).trimmed()});
    }
    return logins;
}

ServerAdmin::ServerAdmin(AdminTarget target, Log log, Log warn)
    : target_(std::move(target)), log_(std::move(log)), warn_(warn ? std::move(warn) : log_)
{
}

// Stations send passwords (scrambled, which is reversible) as bound values of
// the login, the password change and the user save; a server that logs
// statements (log_statement, log_min_duration_statement) or failed ones would
// write those values into its log. Only a superuser may set
// log_parameter_max_length, and settings of the group role are not inherited
// by its members, so each station login gets its own: they hold in every
// database it enters, also in a copy of the program's database, whose own
// settings a copy does not carry. The program's databases set the same for
// every other login (the administrator's loads send scrambled passwords too,
// and a login made by hand is covered before init-server sees it).
const QList<ServerAdmin::Setting>& ServerAdmin::database_settings()
{
    static const QList<Setting> settings = {
        {QStringLiteral("log_parameter_max_length"), QStringLiteral("0")},
        {QStringLiteral("log_parameter_max_length_on_error"), QStringLiteral("0")},
    };
    return settings;
}

const QList<ServerAdmin::Setting>& ServerAdmin::station_login_settings()
{
    static const QList<Setting> settings = database_settings() + QList<Setting>{
        // A call's transaction lasts its round trip; one idle this long
        // belongs to a station that stalled in mid-call, and its locks (rows
        // of staff, stagg_kestrova against the rights save) would hold up the
        // others until its connection dies.
        {QStringLiteral("idle_in_transaction_session_timeout"), QStringLiteral("2min")},
        // Below the client's 20 s statement time-out: a statement waiting for
        // a lock blocks every later one that conflicts with it (a waiting
        // SHARE ROW EXCLUSIVE holds up all writers of the table), so it gives
        // up first.
        {QStringLiteral("lock_timeout"), QStringLiteral("10s")},
    };
    return settings;
}

bool ServerAdmin::apply_settings(const QSqlDatabase& db, const QString& kind, const QString& object,
                                 const QList<Setting>& settings)
{
    const QString current_sql =
        kind == QLatin1String("ROLE")
        ? QStringLiteral("SELECT unnest(s.setconfig) FROM pg_db_role_setting s JOIN pg_roles r ON r.oid = s.setrole "
                         "WHERE r.rolname = ? AND s.setdatabase = 0")
        : QStringLiteral("SELECT unnest(s.setconfig) FROM pg_db_role_setting s "
                         "JOIN pg_database d ON d.oid = s.setdatabase WHERE d.datname = ? AND s.setrole = 0");
    const auto current = [&](QStringList* values, DbError* failed) {
        pgcall::Reply q;
        if (!pgcall::exec(db, current_sql, {object}, &q, failed))
            return false;
        for (int row = 0; row < q.row_count(); ++row)
            *values << q.value(row, 0).toString();
        return true;
    };
    QStringList before;
    DbError failed;
    if (!current(&before, &failed))
        return fail(failed.text);
    for (const Setting& setting : settings) {
        const QString wanted = setting.name + QLatin1Char('=') + setting.value;
        if (before.contains(wanted))
            continue;
        const QString statement = QStringLiteral("ALTER %1 %2 SET %3 = %4")
                                      .arg(kind, quote_ident(object), setting.name, quote_literal(setting.value));
        if (pgcall::exec(db, statement, {}, nullptr, &failed))
            continue;
        if (failed.sqlstate == QLatin1String("42501")) {
            refused_settings_ << statement + QLatin1Char(';');
            continue;
        }
        // Another administrator at the same moment: his value is ours. A
        // login dropped meanwhile needs none.
        QStringList after;
        DbError again;
        if (failed.sqlstate == QLatin1String("42704") || (current(&after, &again) && after.contains(wanted)))
            continue;
        return fail(QStringLiteral("cannot set %1 for %2 %3: %4").arg(setting.name, kind.toLower(), object, failed.text));
    }
    return true;
}

bool ServerAdmin::apply_station_login_settings(const QSqlDatabase& db)
{
    // Every login of the role, directly or through another, also one made
    // by hand or by an older version. Read from the catalog alone, so a
    // login dropped meanwhile is simply not there.
    pgcall::Reply q;
    DbError failed;
    if (!pgcall::exec(db,
                      QStringLiteral("WITH RECURSIVE m(oid) AS ("
                                     "    SELECT oid FROM pg_roles WHERE rolname = ?"
                                     "    UNION SELECT a.member FROM pg_auth_members a JOIN m ON a.roleid = m.oid) "
                                     "SELECT r.rolname FROM pg_roles r JOIN m ON m.oid = r.oid "
                                     " WHERE r.rolcanlogin AND NOT r.rolsuper AND r.rolname <> current_user "
                                     " ORDER BY 1"),
                      {station_role}, &q, &failed))
        return fail(failed.text);
    for (int row = 0; row < q.row_count(); ++row) {
        if (!apply_settings(db, QStringLiteral("ROLE"), q.value(row, 0).toString(), station_login_settings()))
            return false;
    }
    log_(QStringLiteral("settings of %1 station logins checked").arg(q.row_count()));
    return true;
}

void ServerAdmin::warn_refused_settings()
{
    if (refused_settings_.isEmpty())
        return;
    warn_(QStringLiteral("login %1 may not make these settings (a superuser's): until a superuser runs the "
                         "statements below, a server that logs statements (log_statement, "
                         "log_min_duration_statement) writes their values into its log, among them the passwords "
                         "that stations send:\n    %2\n(or set log_parameter_max_length = 0 and "
                         "log_parameter_max_length_on_error = 0 in postgresql.conf, for the whole server)")
              .arg(target_.server.user, refused_settings_.join(QStringLiteral("\n    "))));
    refused_settings_.clear();
}

bool ServerAdmin::fail(const QString& message)
{
    error_ = message;
    return false;
}

QStringList ServerAdmin::builtin_files(const QString& folder, const QString& suffix)
{
    QStringList files;
    QDirIterator it(QStringLiteral(":/") + folder, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(suffix))
            files << path;
    }
    files.sort();
    return files;
}

QString ServerAdmin::read_text(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

bool ServerAdmin::ensure_database(const QString& name)
{
    ConnectionSpec maintenance = target_.server;
    maintenance.database = QStringLiteral("postgres");
    AdminConnection conn(maintenance, QStringLiteral("admin.maintenance"));
    if (!conn.ok())
        return fail(QStringLiteral("cannot reach the server at %1: %2").arg(describe(maintenance), conn.error().text));
    QSqlDatabase db = conn.db();
    DbError failed;
    const auto exists = [&] {
        pgcall::Reply found;
        return pgcall::exec(db, QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {name}, &found, &failed)
            && found.row_count() > 0;
    };
    if (exists())
        return true;
    if (failed.is_error())
        return fail(failed.text);
    QSqlQuery q(db);
    log_(QStringLiteral("creating database %1").arg(name));
    // Stroke order for Chinese and case-insensitive Latin order, as the
    // network's lists expect.
    const QString create = QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                                          "LOCALE_PROVIDER icu ICU_LOCALE 'zh-Hant-TW' LOCALE 'C.UTF-8'")
                               .arg(quote_ident(name));
    if (!q.exec(create)) {
        // Another admin may have created it meanwhile.
        if (exists())
            return true;
        return fail(QStringLiteral("cannot create database %1: %2").arg(name, q.lastError().text()));
    }
    return true;
}

bool ServerAdmin::apply_schema(const QString& database, const QString& migrations_folder,
                               const QString& procedures_folder)
{
    ConnectionSpec spec = target_.server;
    spec.database = database;
    AdminConnection conn(spec, QStringLiteral("admin.schema"));
    if (!conn.ok())
        return fail(QStringLiteral("cannot open database %1 at %2: %3").arg(database, describe(spec), conn.error().text));
    QSqlDatabase db = conn.db();
    QSqlQuery q(db);
    // Two upgrades of one database at once take turns: neither CREATE TABLE
    // IF NOT EXISTS nor CREATE OR REPLACE FUNCTION is safe against a second
    // session doing the same. Released when the connection closes.
    if (!q.exec(QStringLiteral("SELECT pg_advisory_lock(hashtext('%1'))").arg(migrations_table)))
        return fail(q.lastError().text());
    if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (name varchar(200) PRIMARY KEY, "
                               "applied_at timestamp NOT NULL DEFAULT localtimestamp)")
                    .arg(migrations_table)))
        return fail(q.lastError().text());

    for (const QString& path : builtin_files(migrations_folder)) {
        const QString name = QFileInfo(path).fileName();
        QString read_error;
        const QString sql = read_text(path, &read_error);
        if (!read_error.isEmpty())
            return fail(read_error);
        if (!db.transaction())
            return fail(db.lastError().text());
        QSqlQuery m(db);
        // Two upgrades at once: the second waits here and then finds the
        // migration applied.
        m.exec(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(migrations_table));
        pgcall::Reply seen;
        DbError failed;
        if (!pgcall::exec(db, QStringLiteral("SELECT 1 FROM %1 WHERE name = ?").arg(migrations_table), {name}, &seen,
                          &failed)) {
            db.rollback();
            return fail(failed.text);
        }
        if (seen.row_count() > 0) {
            db.rollback();
            continue;
        }
        QSqlQuery apply(db);
        if (!apply.exec(sql)) {
            const QString text = apply.lastError().text();
            db.rollback();
            return fail(QStringLiteral("%1 of %2 failed: %3").arg(name, database, text));
        }
        if (!pgcall::exec(db, QStringLiteral("INSERT INTO %1 (name) VALUES (?)").arg(migrations_table), {name},
                          nullptr, &failed)) {
            db.rollback();
            return fail(failed.text);
        }
        if (!db.commit()) {
            const QString text = db.lastError().text();
            db.rollback();
            return fail(text);
        }
        log_(QStringLiteral("%1: applied %2").arg(database, name));
    }

    int count = 0;
    for (const QString& path : builtin_files(procedures_folder)) {
        QString read_error;
        const QString sql = read_text(path, &read_error);
        if (!read_error.isEmpty())
            return fail(read_error);
        if (!db.transaction())
            return fail(db.lastError().text());
        QSqlQuery apply(db);
        if (!apply.exec(sql)) {
            const QString text = apply.lastError().text();
            db.rollback();
            return fail(QStringLiteral("%1 of %2 failed: %3").arg(QFileInfo(path).fileName(), database, text));
        }
        if (!db.commit())
            return fail(db.lastError().text());
        ++count;
    }
    log_(QStringLiteral("%1: %2 procedures applied").arg(database).arg(count));

    // Re-created procedures and new tables get the station's rights by the
    // one rule (server/migrations/0010_station_role.sql).
    QSqlQuery grants(db);
    if (!grants.exec(QStringLiteral("SELECT to_regprocedure('kestrova_grant_station()') IS NOT NULL")) || !grants.next())
        return fail(grants.lastError().text());
    if (grants.value(0).toBool()) {
        if (!grants.exec(QStringLiteral("SELECT kestrova_grant_station()")))
            return fail(QStringLiteral("station rights of %1 failed: %2").arg(database, grants.lastError().text()));
        log_(QStringLiteral("%1: station rights applied").arg(database));
    }
    // Under the upgrade's lock, so two upgrades at once do not set the
    // same settings together.
    if (!apply_settings(db, QStringLiteral("DATABASE"), database, database_settings()))
        return false;
    return database != target_.server.database || apply_station_login_settings(db);
}

bool ServerAdmin::init_server()
{
    if (!ensure_database(target_.server.database) || !ensure_database(target_.customs_database))
        return false;
    const bool ok = apply_schema(target_.server.database, QStringLiteral("server/migrations"),
                                 QStringLiteral("server/procedures"))
        && apply_schema(target_.customs_database, QStringLiteral("server/customs/migrations"),
                        QStringLiteral("server/customs/procedures"));
    if (ok)
        warn_refused_settings();
    return ok;
}

bool ServerAdmin::load_network(const QString& label, const QStringList& sql_files, const QList<Login>& logins)
{
    AdminConnection conn(target_.server, QStringLiteral("admin.network"));
    if (!conn.ok())
        return fail(QStringLiteral("cannot open database %1 at %2: %3")
                        .arg(target_.server.database, describe(target_.server), conn.error().text));
    QSqlDatabase db = conn.db();
    if (!db.transaction())
        return fail(db.lastError().text());
    auto rollback_with = [&](const QString& message) {
        db.rollback();
        return fail(message);
    };
    QSqlQuery lock(db);
    if (!lock.exec(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(migrations_table)))
        return rollback_with(QStringLiteral("database %1 is not initialised: %2")
                                 .arg(target_.server.database, lock.lastError().text()));
    bool loaded_any = false;
    for (const QString& path : sql_files) {
        const QString name = label + QLatin1Char(':') + QFileInfo(path).fileName();
        pgcall::Reply seen;
        DbError failed;
        if (!pgcall::exec(db, QStringLiteral("SELECT 1 FROM %1 WHERE name = ?").arg(migrations_table), {name}, &seen,
                          &failed))
            return rollback_with(failed.text);
        if (seen.row_count() > 0)
            continue;
        QString read_error;
        const QString sql = read_text(path, &read_error);
        if (!read_error.isEmpty())
            return rollback_with(read_error);
        QSqlQuery apply(db);
        if (!apply.exec(sql))
            return rollback_with(QStringLiteral("%1 failed: %2").arg(name, apply.lastError().text()));
        if (!pgcall::exec(db, QStringLiteral("INSERT INTO %1 (name) VALUES (?)").arg(migrations_table), {name},
                          nullptr, &failed))
            return rollback_with(failed.text);
        log_(QStringLiteral("loaded %1").arg(name));
        loaded_any = true;
    }
    if (loaded_any) {
        for (const Login& login : logins) {
            // The server hashes what the program would send; the value
            // travels out of line, never in a statement the server may log.
            pgcall::Reply set;
            DbError failed;
            if (!pgcall::exec(db, QStringLiteral("UPDATE staff SET passwd = ? WHERE upper(userid) = upper(?)"),
                              {scramble_login_password(login.password), login.userid}, &set, &failed))
                return rollback_with(failed.text);
            if (set.rows_affected() != 1)
                return rollback_with(QStringLiteral("login %1 has no user row").arg(login.userid));
        }
    }
    if (!db.commit())
        return fail(db.lastError().text());
    return true;
}

bool ServerAdmin::load_demo()
{
    QString read_error;
    const QList<Login> logins =
        parse_logins(read_text(QStringLiteral(":/server/demo/logins.txt"), &read_error));
    if (!read_error.isEmpty())
        return fail(read_error);
    return load_network(QStringLiteral("demo"), builtin_files(QStringLiteral("server/demo")), logins);
}

bool ServerAdmin::create_station_login(const QString& name, const QString& password)
{
    if (name.trimmed().isEmpty() || name != name.trimmed())
        return fail(QStringLiteral("invalid login name \"%1\"").arg(name));
    if (password.isEmpty())
        return fail(QStringLiteral("no password for the station login: set KESTROVA_STATION_PASSWORD"));
    if (name.compare(target_.server.user, Qt::CaseSensitive) == 0)
        return fail(QStringLiteral("\"%1\" is the login that administers the server, not a station login").arg(name));
    AdminConnection conn(target_.server, QStringLiteral("admin.login"));
    if (!conn.ok())
        return fail(QStringLiteral("cannot open database %1 at %2: %3")
                        .arg(target_.server.database, describe(target_.server), conn.error().text));
    QSqlDatabase db = conn.db();
    pgcall::Reply q;
    DbError failed;
    if (!pgcall::exec(db,
                      QStringLiteral("SELECT (SELECT count(*) FROM pg_roles WHERE rolname = ?), "
                                     "       (SELECT count(*) FROM pg_roles WHERE rolname = ?)"),
                      {station_role, name}, &q, &failed))
        return fail(failed.text);
    if (q.value(0, 0).toInt() == 0)
        return fail(QStringLiteral("the role %1 does not exist: run init-server first").arg(station_role));
    const bool exists = q.value(0, 1).toInt() > 0;
    if (exists) {
        const QString power = owner_power(db, name, &error_);
        if (!error_.isEmpty())
            return false;
        if (!power.isEmpty())
            return fail(QStringLiteral("\"%1\" %2; a station login must not be").arg(name, power));
    }
    QString why;
    const QString verifier = encrypted_password(db, name, password, &why);
    if (verifier.isEmpty())
        return fail(QStringLiteral("cannot encrypt the password: %1").arg(why));
    // Only what a login needs: a new role has no other attribute, and naming
    // one in ALTER ROLE would ask for a superuser.
    const QString attributes = QStringLiteral("LOGIN INHERIT PASSWORD %1").arg(quote_literal(verifier));
    QSqlQuery create(db);
    bool created = false;
    if (!exists) {
        created = create.exec(QStringLiteral("CREATE ROLE %1 %2 IN ROLE %3")
                                  .arg(quote_ident(name), attributes, quote_ident(station_role)));
        // Another admin may have created it meanwhile: then it is updated.
        if (!created && create.lastError().nativeErrorCode() != QLatin1String("42710"))
            return fail(QStringLiteral("cannot create the login %1: %2").arg(name, create.lastError().text()));
    }
    if (!created) {
        QSqlQuery alter(db);
        if (!alter.exec(QStringLiteral("ALTER ROLE %1 %2").arg(quote_ident(name), attributes))
            || !alter.exec(QStringLiteral("GRANT %1 TO %2").arg(quote_ident(station_role), quote_ident(name))))
            return fail(QStringLiteral("cannot update the login %1: %2").arg(name, alter.lastError().text()));
    }
    if (!apply_settings(db, QStringLiteral("ROLE"), name, station_login_settings()))
        return false;
    log_(QStringLiteral("%1 login %2 (member of %3)").arg(created ? QStringLiteral("created") : QStringLiteral("updated"),
                                                         name, station_role));
    warn_refused_settings();
    return true;
}

bool ServerAdmin::check_station_login(const ConnectionSpec& admin, const QString& userid, QString* error)
{
    AdminConnection conn(admin, QStringLiteral("admin.check"));
    if (!conn.ok()) {
        *error = QStringLiteral("cannot check USERID \"%1\" on database %2 at %3: %4")
                     .arg(userid, admin.database, describe(admin), conn.error().text);
        return false;
    }
    QString why;
    const QString power = owner_power(conn.db(), userid, &why);
    if (!why.isEmpty()) {
        *error = why;
        return false;
    }
    if (!power.isEmpty()) {
        *error = QStringLiteral("USERID \"%1\" %2: a workstation logs in with a station login "
                                "(kestrova-admin create-station-login); --allow-owner writes it all the same")
                     .arg(userid, power);
        return false;
    }
    pgcall::Reply q;
    DbError failed;
    if (!pgcall::exec(conn.db(), QStringLiteral("SELECT pg_has_role(?, ?, 'MEMBER')"), {userid, station_role}, &q,
                      &failed)) {
        *error = failed.text;
        return false;
    }
    if (!q.value(0, 0).toBool()) {
        *error = QStringLiteral("USERID \"%1\" is not a member of %2: create it with kestrova-admin "
                                "create-station-login")
                     .arg(userid, station_role);
        return false;
    }
    return true;
}
