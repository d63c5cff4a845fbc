#include "admin_server.h"

#include "mycommon.h"
#include "serverlink.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString migrations_table = QStringLiteral("kestrova_schema_migrations");

// One connection per call, removed when it ends.
class AdminConnection {
public:
    AdminConnection(const ConnectionSpec& spec, const QString& name) : name_(name)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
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

ServerAdmin::ServerAdmin(AdminTarget target, Log log) : target_(std::move(target)), log_(std::move(log)) {}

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
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
    q.addBindValue(name);
    if (!q.exec())
        return fail(q.lastError().text());
    if (q.next())
        return true;
    log_(QStringLiteral("creating database %1").arg(name));
    // Stroke order for Chinese and case-insensitive Latin order, as the
    // network's lists expect.
    const QString create = QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                                          "LOCALE_PROVIDER icu ICU_LOCALE 'zh-Hant-TW' LOCALE 'C.UTF-8'")
                               .arg(quote_ident(name));
    if (!q.exec(create)) {
        // Another admin may have created it meanwhile.
        QSqlQuery again(db);
        again.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
        again.addBindValue(name);
        if (again.exec() && again.next())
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
        m.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE name = ?").arg(migrations_table));
        m.addBindValue(name);
        if (!m.exec()) {
            db.rollback();
            return fail(m.lastError().text());
        }
        if (m.next()) {
            db.rollback();
            continue;
        }
        QSqlQuery apply(db);
        if (!apply.exec(sql)) {
            const QString text = apply.lastError().text();
            db.rollback();
            return fail(QStringLiteral("%1 of %2 failed: %3").arg(name, database, text));
        }
        QSqlQuery record(db);
        record.prepare(QStringLiteral("INSERT INTO %1 (name) VALUES (?)").arg(migrations_table));
        record.addBindValue(name);
        if (!record.exec() || !db.commit()) {
            const QString text = record.lastError().text();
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
    return true;
}

bool ServerAdmin::init_server()
{
    if (!ensure_database(target_.server.database) || !ensure_database(target_.customs_database))
        return false;
    return apply_schema(target_.server.database, QStringLiteral("server/migrations"),
                        QStringLiteral("server/procedures"))
        && apply_schema(target_.customs_database, QStringLiteral("server/customs/migrations"),
                        QStringLiteral("server/customs/procedures"));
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
        QSqlQuery seen(db);
        seen.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE name = ?").arg(migrations_table));
        seen.addBindValue(name);
        if (!seen.exec())
            return rollback_with(seen.lastError().text());
        if (seen.next())
            continue;
        QString read_error;
        const QString sql = read_text(path, &read_error);
        if (!read_error.isEmpty())
            return rollback_with(read_error);
        QSqlQuery apply(db);
        if (!apply.exec(sql))
            return rollback_with(QStringLiteral("%1 failed: %2").arg(name, apply.lastError().text()));
        QSqlQuery record(db);
        record.prepare(QStringLiteral("INSERT INTO %1 (name) VALUES (?)").arg(migrations_table));
        record.addBindValue(name);
        if (!record.exec())
            return rollback_with(record.lastError().text());
        log_(QStringLiteral("loaded %1").arg(name));
        loaded_any = true;
    }
    if (loaded_any) {
        for (const Login& login : logins) {
            QSqlQuery set(db);
            // The server hashes what the program would send.
            set.prepare(QStringLiteral("UPDATE staff SET passwd = ? WHERE upper(userid) = upper(?)"));
            set.addBindValue(scramble_login_password(login.password));
            set.addBindValue(login.userid);
            if (!set.exec())
                return rollback_with(set.lastError().text());
            if (set.numRowsAffected() != 1)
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
