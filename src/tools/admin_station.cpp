#include "admin_station.h"

#include "admin_server.h"
#include "inifile.h"
#include "mycommon.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlDriver>
#include <QSqlQuery>

#include <sqlite3.h>

namespace {

const QStringList resource_folders = {QStringLiteral("report_kestrova"), QStringLiteral("templet"),
                                      QStringLiteral("wav")};

// QtSql runs one statement per call; a schema file holds many (and
// triggers with semicolons inside), so it goes to SQLite whole.
bool exec_script(const QSqlDatabase& db, const QString& sql, QString* error)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        *error = QStringLiteral("not a SQLite connection");
        return false;
    }
    sqlite3* raw = *static_cast<sqlite3* const*>(handle.data());
    char* message = nullptr;
    if (sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        *error = QString::fromUtf8(message ? message : "unknown error");
        sqlite3_free(message);
        return false;
    }
    return true;
}

int file_version(const QString& path)
{
    return QFileInfo(path).fileName().section(QLatin1Char('_'), 0, 0).toInt();
}

}  // namespace

StationAdmin::StationAdmin(Log log) : log_(std::move(log)) {}

bool StationAdmin::fail(const QString& message)
{
    error_ = message;
    return false;
}

int StationAdmin::local_schema_version()
{
    int version = 0;
    for (const QString& path : ServerAdmin::builtin_files(QStringLiteral("server/local")))
        version = qMax(version, file_version(path));
    return version;
}

bool StationAdmin::write_ini(const StationOptions& o)
{
    const QString path = QDir(o.folder).filePath(QStringLiteral("kestrova.ini"));
    IniFile ini(path);
    const QString section = QStringLiteral("KESTROVA");
    const bool ok = ini.write_string(section, QStringLiteral("SERVERNAME"), o.servername)
        && ini.write_string(section, QStringLiteral("DATABASE"), o.database)
        && ini.write_string(section, QStringLiteral("USERID"), o.userid)
        && ini.write_string(section, QStringLiteral("PASSWD"), scramble_ini_password(o.password))
        && ini.write_string(section, QStringLiteral("iswww"), QStringLiteral("0"))
        && ini.write_string(section, QStringLiteral("server_www"), QString())
        && ini.write_string(section, QStringLiteral("timeout"), QString::number(o.timeout));
    if (!ok)
        return fail(QStringLiteral("cannot write %1").arg(path));
    log_(QStringLiteral("wrote %1").arg(path));
    return true;
}

bool StationAdmin::upgrade_local_database(const QString& path)
{
    const QString name = QStringLiteral("admin.local");
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            ok = fail(QStringLiteral("cannot create %1: %2").arg(path, db.lastError().text()));
        } else {
            QSqlQuery q(db);
            // Workers write while windows read; WAL is kept in the file.
            if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.next())
                ok = fail(QStringLiteral("cannot write %1: %2").arg(path, q.lastError().text()));
            int version = 0;
            if (ok && q.exec(QStringLiteral("PRAGMA user_version")) && q.next())
                version = q.value(0).toInt();
            for (const QString& file : ServerAdmin::builtin_files(QStringLiteral("server/local"))) {
                if (!ok)
                    break;
                const int v = file_version(file);
                if (v <= version)
                    continue;
                QString read_error;
                const QString sql = ServerAdmin::read_text(file, &read_error);
                if (!read_error.isEmpty()) {
                    ok = fail(read_error);
                    break;
                }
                db.transaction();
                QSqlQuery apply(db);
                QString exec_error;
                if (!exec_script(db, sql, &exec_error))
                    ok = fail(QStringLiteral("%1 failed: %2").arg(QFileInfo(file).fileName(), exec_error));
                if (ok && apply.exec(QStringLiteral("PRAGMA user_version = %1").arg(v)) && db.commit()) {
                    log_(QStringLiteral("local database: applied %1").arg(QFileInfo(file).fileName()));
                } else {
                    db.rollback();
                    if (ok)
                        ok = fail(QStringLiteral("cannot write %1").arg(path));
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool StationAdmin::copy_resources(const QString& folder)
{
    for (const QString& sub : resource_folders) {
        const QString target = QDir(folder).filePath(sub);
        if (!QDir().mkpath(target))
            return fail(QStringLiteral("cannot create %1").arg(target));
        QDirIterator it(QStringLiteral(":/resources/") + sub, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            const QString relative = source.mid(QStringLiteral(":/resources/").size());
            const QString destination = QDir(folder).filePath(relative);
            QDir().mkpath(QFileInfo(destination).absolutePath());
            QFile::remove(destination);
            if (!QFile::copy(source, destination))
                return fail(QStringLiteral("cannot write %1").arg(destination));
            QFile::setPermissions(destination, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                   | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        }
    }
    return true;
}

bool StationAdmin::init_station(const StationOptions& o)
{
    if (o.folder.isEmpty())
        return fail(QStringLiteral("no folder given"));
    const QString datas = QDir(o.folder).filePath(QStringLiteral("datas"));
    if (!QDir().mkpath(datas))
        return fail(QStringLiteral("cannot create folder %1").arg(datas));
    QFile probe(QDir(o.folder).filePath(QStringLiteral(".kestrova-write-test")));
    if (!probe.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write in folder %1").arg(o.folder));
    probe.close();
    probe.remove();
    return write_ini(o) && upgrade_local_database(QDir(datas).filePath(QStringLiteral("kestrova.db")))
        && copy_resources(o.folder);
}
