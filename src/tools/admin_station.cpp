/*
 * Prepares a workstation folder and rescues its local database when that is damaged. init_station
 * checks the user and the folder first, then writes kestrova.ini, brings datas/kestrova.db up to
 * the schema and copies the resources, stopping at the first step that fails. salvage_station
 * renames the old database, builds a new one at the old schema version, copies the readable rows
 * over table by table and then runs the remaining upgrades. Both go through
 * upgrade_local_database, which takes SQLite's user_version as the number of the last schema file
 * applied. Failures return false and leave their text in error_.
 */
#include "admin_station.h"

#include "admin_server.h"
#include "inifile.h"
#include "mycommon.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSet>

#include <limits>
#include <optional>

#include <sqlite3.h>

namespace {

// Each name serves both as the folder below ":/resources/" and as the folder made in the station,
// so the two must match.
const QStringList resource_folders = {QStringLiteral("report_kestrova"), QStringLiteral("templet"),
                                      QStringLiteral("wav")};

// QtSql runs one statement per call; a schema file holds many (and
// triggers with semicolons inside), so it goes to SQLite whole.
bool exec_script(const QSqlDatabase& db, const QString& sql, QString* error)
{
    // The type name is compared before the cast below, because another driver's handle read as a
    // sqlite3* would be undefined behaviour.
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        *error = QStringLiteral("not a SQLite connection");
        return false;
    }
    // The variant stores the pointer itself, so data() is a pointer to that pointer. The
    // connection still belongs to QtSql and must not be closed here.
    sqlite3* raw = *static_cast<sqlite3* const*>(handle.data());
    char* message = nullptr;
    // sqlite3_exec stops at the first statement that fails and leaves the earlier ones done, so a
    // caller that wants all or nothing must hold a transaction around this call.
    if (sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        *error = QString::fromUtf8(message ? message : "unknown error");
        // SQLite allocated the message, so SQLite must free it, after the text has been copied;
        // freeing null is harmless.
        sqlite3_free(message);
        return false;
    }
    return true;
}

// The number before the first underscore: "0003_name.sql" gives "0003" and so 3. A name that does
// not start with a number gives 0, which is not above the version of a new file, so the upgrade
// passes over it.
int file_version(const QString& path)
{
    return QFileInfo(path).fileName().section(QLatin1Char('_'), 0, 0).toInt();
}

// A SQLite connection for the lifetime of the object.
class Connection {
public:
    // `name` must not be in use by another connection, since addDatabase replaces one of the same
    // name. A failed open does not throw; the caller asks open() and error().
    Connection(const QString& name, const QString& path, bool read_only) : name_(name)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        if (read_only)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        open_ = db.open();
        error_ = db.lastError().text();
    }
    // The inner block destroys the local handle before removeDatabase, which wants no handle left
    // in use. For the same reason, queries and copies made from db() must be gone before this
    // object is, so declare them after it.
    ~Connection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    // A copy would close and remove the same named connection a second time.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool open() const { return open_; }
    const QString& error() const { return error_; }
    // The `false` keeps QtSql from trying to open a connection that failed or was closed.
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }

private:
    QString name_;
    bool open_ = false;
    QString error_;
};

// Column 1 of table_info is the column's name. A table that does not exist and a query that fails
// both give an empty list, which salvage_station takes as nothing to copy.
QStringList column_names(const QSqlDatabase& db, const QString& table)
{
    QStringList names;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table))) {
        while (q.next())
            names << q.value(1).toString();
    }
    return names;
}

// The first column of each row. A failing query gives an empty list, and an error part way gives
// the names read until then.
QStringList names_of(const QSqlDatabase& db, const QString& sql)
{
    QStringList names;
    QSqlQuery q(db);
    if (q.exec(sql)) {
        while (q.next())
            names << q.value(0).toString();
    }
    return names;
}

// Makes a name usable as an SQL identifier, doubling the quotes inside it: a"b becomes "a""b".
QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// Reads the rows of one table of a damaged database in rowid order and
// hands each to `take`. A read that fails at a damaged page resumes at the
// first rowid past it: the rowids whose search ends in that page form one
// range, found by probing forward and then bisecting, so rows in the pages
// around it are not skipped with it.
class RowidWalk {
public:
    // `table` and `columns` go into the SQL as they are, so they must come already quoted. The
    // rowid is selected first, which puts columns[i] at value i + 1 of a row.
    RowidWalk(const QSqlDatabase& db, const QString& table, const QStringList& columns)
        : db_(db),
          scan_(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid >= ? ORDER BY rowid")
                    .arg(columns.join(QStringLiteral(", ")), table)),
          probe_(QStringLiteral("SELECT rowid FROM %1 WHERE rowid >= ? ORDER BY rowid LIMIT 1").arg(table))
    {
    }

    // `take` gets each row read, the rowid first.
    template <class Take>
    void run(Take take)
    {
        constexpr qint64 top = std::numeric_limits<qint64>::max();
        // `from` is the lowest rowid not yet dealt with. It starts at the smallest 64-bit value
        // because rowids may be negative.
        qint64 from = std::numeric_limits<qint64>::min();
        for (;;) {
            QSqlQuery q(db_);
            q.setForwardOnly(true);
            bool failed = !q.prepare(scan_);
            if (!failed) {
                q.addBindValue(from);
                failed = !q.exec();
            }
            while (!failed && q.next()) {
                const qint64 rowid = q.value(0).toLongLong();
                take(q);
                // Nothing can follow the highest rowid, and adding 1 to it would overflow.
                if (rowid == top)
                    return;
                from = rowid + 1;
            }
            // next() returns false at the end of the table as well as on a damaged page;
            // lastError() is what tells the two apart.
            if (!failed)
                failed = q.lastError().isValid();
            if (!failed)
                return;
            q.finish();
            // Every row before `from` has been handed over already, and the result lies above
            // `from`, so no row is taken twice.
            const std::optional<qint64> resume = next_readable(from);
            if (!resume)
                return;
            from = *resume;
        }
    }

private:
    // True when a search for the first rowid from `from` on reads (a search
    // for a rowid ends in the page that would hold it, so "rowid > x" would
    // still visit the page of x).
    bool readable(qint64 from)
    {
        QSqlQuery q(db_);
        q.setForwardOnly(true);
        if (!q.prepare(probe_))
            return false;
        q.addBindValue(from);
        if (!q.exec())
            return false;
        // The result of next() is ignored on purpose: finding no row from here on still counts as
        // readable, and the scan resumed there simply ends. Only an error means damage.
        q.next();
        return !q.lastError().isValid();
    }

    // The least rowid above `from` from which a search reads again, a
    // search from `from` failing.
    std::optional<qint64> next_readable(qint64 from)
    {
        constexpr qint64 top = std::numeric_limits<qint64>::max();
        // `bad` is a start that fails, `good` the one being tried. Say rowids 101 to 150 sit in a
        // damaged page: from 101 the probes try 102, 103, 105, 109, 117 and 133, which fail, and
        // then 165, which reads.
        qint64 bad = from;
        qint64 good = from;
        for (qint64 step = 1;; step = step > top / 2 ? top : step * 2) {
            good = bad > top - step ? top : bad + step;
            if (readable(good))
                break;
            if (good == top)
                return std::nullopt;
        }
        // Keeps `bad` failing and `good` reading until they are neighbours. In the example, 101
        // and 165 narrow through 133, 149, 157, 153, 151 and 150 to bad 150 and good 151, and 151
        // is returned.
        while (good - bad > 1) {
            const qint64 mid = bad + (good - bad) / 2;
            if (readable(mid))
                good = mid;
            else
                bad = mid;
        }
        return good;
    }

    // A handle to the caller's connection, which must stay registered and open while the walk
    // lives.
    QSqlDatabase db_;
    QString scan_;
    QString probe_;
};

}  // namespace

// The fallback copies the member log_, not the parameter, which has been moved from by then. This
// relies on log_ being declared before warn_.
StationAdmin::StationAdmin(Log log, Log warn) : log_(std::move(log)), warn_(warn ? std::move(warn) : log_) {}

// Returns false so that callers can write `return fail(...)` or `ok = fail(...)`. A later message
// replaces an earlier one, and success does not clear it.
bool StationAdmin::fail(const QString& message)
{
    error_ = message;
    return false;
}

// The highest number among the built-in files, or 0 when there are none.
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
    IniFile ini(path, IniFile::Access::OwnerOnly);
    const QString section = QStringLiteral("KESTROVA");
    // A root certificate with no mode gives verify-full; with the mode "require" it stays
    // "require"; with neither given, neither key is written below.
    const QString ssl_mode =
        o.ssl_mode.isEmpty() && !o.ssl_root_cert.isEmpty() ? QStringLiteral("verify-full") : o.ssl_mode;
    // The chain stops at the first write that fails. The two TLS entries count as done when empty,
    // which leaves whatever the file already holds for them.
    const bool ok = ini.write_string(section, QStringLiteral("SERVERNAME"), o.servername)
        && ini.write_string(section, QStringLiteral("DATABASE"), o.database)
        && ini.write_string(section, QStringLiteral("USERID"), o.userid)
        && ini.write_string(section, QStringLiteral("PASSWD"), scramble_ini_password(o.password))
        && ini.write_string(section, QStringLiteral("iswww"), QStringLiteral("0"))
        && ini.write_string(section, QStringLiteral("server_www"), QString())
        && ini.write_string(section, QStringLiteral("timeout"), QString::number(o.timeout))
        && (ssl_mode.isEmpty() || ini.write_string(section, QStringLiteral("sslmode"), ssl_mode))
        && (o.ssl_root_cert.isEmpty() || ini.write_string(section, QStringLiteral("sslrootcert"), o.ssl_root_cert));
    if (!ok)
        return fail(QStringLiteral("cannot write %1").arg(path));
    log_(QStringLiteral("wrote %1").arg(path));
    return true;
}

// Applies the built-in files numbered above the stored version and up to `up_to`, in order of
// name. Running it on a current file applies nothing, so it can be repeated.
bool StationAdmin::upgrade_local_database(const QString& path, int up_to)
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
            // SQLite gives a new file user_version 0, so every numbered file up to `up_to` is
            // applied to it.
            int version = 0;
            if (ok && q.exec(QStringLiteral("PRAGMA user_version")) && q.next())
                version = q.value(0).toInt();
            // An unfinished statement would keep an upgrade from dropping a table.
            q.finish();
            for (const QString& file : ServerAdmin::builtin_files(QStringLiteral("server/local"))) {
                if (!ok)
                    break;
                const int v = file_version(file);
                // With version 2 stored and `up_to` 3, files 1 and 2 are skipped as done, 3 is
                // applied and 4 is left for a later call.
                if (v <= version || v > up_to)
                    continue;
                QString read_error;
                const QString sql = ServerAdmin::read_text(file, &read_error);
                if (!read_error.isEmpty()) {
                    ok = fail(read_error);
                    break;
                }
                // The script and its version number are committed together, so an interruption
                // cannot leave a schema that disagrees with user_version. A schema file must
                // therefore hold no BEGIN or COMMIT of its own.
                db.transaction();
                QSqlQuery apply(db);
                QString exec_error;
                if (!exec_script(db, sql, &exec_error))
                    ok = fail(QStringLiteral("%1 failed: %2").arg(QFileInfo(file).fileName(), exec_error));
                if (ok && apply.exec(QStringLiteral("PRAGMA user_version = %1").arg(v)) && db.commit()) {
                    log_(QStringLiteral("local database: applied %1").arg(QFileInfo(file).fileName()));
                } else {
                    // Reached when the script, the version or the commit failed. The test of `ok`
                    // keeps the script's own, more exact message from being replaced.
                    db.rollback();
                    if (ok)
                        ok = fail(QStringLiteral("cannot write %1").arg(path));
                }
            }
        }
        db.close();
    }
    // The block above has destroyed the handle and its queries, as removeDatabase needs. The name
    // is then free again for the second call salvage_station makes.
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
            // Cuts off the prefix but keeps the folders below it: ":/resources/wav/a.wav" becomes
            // "wav/a.wav" and lands in the station's own wav folder.
            const QString relative = source.mid(QStringLiteral(":/resources/").size());
            const QString destination = QDir(folder).filePath(relative);
            QDir().mkpath(QFileInfo(destination).absolutePath());
            // QFile::copy does not overwrite, so the old file goes first; running init_station
            // again thus renews the resources. Other files in these folders are left alone.
            QFile::remove(destination);
            if (!QFile::copy(source, destination))
                return fail(QStringLiteral("cannot write %1").arg(destination));
            // Files copied out of Qt's resources come out read-only, so the owner is given write
            // permission again.
            QFile::setPermissions(destination, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                   | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        }
    }
    return true;
}

// The checks come before kestrova.ini is written, so a refused user or an unwritable folder leaves
// an existing one as it was. A later failure does not undo the steps before it, but the call can
// be repeated.
bool StationAdmin::init_station(const StationOptions& o)
{
    if (o.folder.isEmpty())
        return fail(QStringLiteral("no folder given"));
    if (o.userid.isEmpty())
        return fail(QStringLiteral("no USERID given for the workstation"));
    QString refused;
    if (!o.allow_owner && !ServerAdmin::check_station_login(o.check_server, o.userid, &refused))
        return fail(refused);
    // mkpath makes the missing parents too, so this also creates the station folder itself.
    const QString datas = QDir(o.folder).filePath(QStringLiteral("datas"));
    if (!QDir().mkpath(datas))
        return fail(QStringLiteral("cannot create folder %1").arg(datas));
    // Creating a real file is the test, since an existing folder may still refuse writes.
    QFile probe(QDir(o.folder).filePath(QStringLiteral(".kestrova-write-test")));
    if (!probe.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write in folder %1").arg(o.folder));
    probe.close();
    probe.remove();
    if (!write_ini(o) || !upgrade_local_database(QDir(datas).filePath(QStringLiteral("kestrova.db")))
        || !copy_resources(o.folder))
        return false;
    warn_unchecked_link(o.folder);
    return true;
}

// Said plainly, since nothing else shows it: such a link works as well as a
// checked one until somebody poses as the server.
void StationAdmin::warn_unchecked_link(const QString& folder)
{
    // Read back from the file and not taken from the options, because a TLS mode left there by an
    // earlier run still applies when the options give none.
    const ServerSettings settings = ServerSettings::read(IniFile(QDir(folder).filePath(QStringLiteral("kestrova.ini"))));
    const ConnectionSpec spec = connection_spec(settings, settings.servername);
    // A local socket is no network link; TLS does not apply to it.
    if (spec.is_socket())
        return;
    const QString link = QStringLiteral("the workstation's link to %1").arg(settings.servername);
    const QString remedy = QStringLiteral("on a real network give the server a certificate and run init-station "
                                          "again with --sslrootcert FILE, the certificate of the authority that "
                                          "signed it (it writes sslmode verify-full)");
    if (spec.ssl_mode == QLatin1String("verify-full")) {
        if (settings.sslrootcert.isEmpty())
            warn_(QStringLiteral("%1 has no root certificate (--sslrootcert): it checks the server against "
                                 "~/.postgresql/root.crt of the user who runs the program, and cannot connect "
                                 "without that file")
                      .arg(link));
    } else if (spec.ssl_mode == QLatin1String("verify-ca")) {
        warn_(QStringLiteral("%1 checks the server's certificate but not the server's name (sslmode verify-ca): "
                             "any server holding a certificate of that authority can pose as it; %2")
                  .arg(link, remedy));
    } else {
        warn_(QStringLiteral("%1 will not check the server's identity (sslmode %2): whoever can reach the "
                             "network between them can pose as the server and read what the workstation "
                             "sends, passwords included; %3")
                  .arg(link, spec.ssl_mode, remedy));
    }
}

bool StationAdmin::salvage_station(const QString& folder, SalvageReport* report)
{
    // `report` may be null; the counts then go to a local one. Either way they start from zero.
    SalvageReport local;
    SalvageReport& r = report ? *report : local;
    r = SalvageReport();
    const QString path = QDir(folder).filePath(QStringLiteral("datas/kestrova.db"));
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("%1 does not exist").arg(path));

    // Reading the file makes the WAL files SQLite needs beside it; those it
    // did not have are removed afterwards.
    const bool had_wal = QFileInfo::exists(path + QStringLiteral("-wal"));
    // A newer program's file is not ours to rewrite. A header that cannot
    // be read counts as no version: nothing of it can be read either.
    int version = 0;
    {
        // The block closes this connection before the file is renamed below.
        Connection old(QStringLiteral("admin.salvage.version"), path, true);
        QSqlQuery q(old.db());
        if (old.open() && q.exec(QStringLiteral("PRAGMA user_version")) && q.next())
            version = q.value(0).toInt();
    }
    // An equal version passes: the rows are then copied straight into the current schema, and the
    // last upgrade finds nothing to do.
    if (version > local_schema_version()) {
        if (!had_wal) {
            QFile::remove(path + QStringLiteral("-wal"));
            QFile::remove(path + QStringLiteral("-shm"));
        }
        return fail(QStringLiteral("%1 has schema version %2, newer than this program's %3")
                        .arg(path)
                        .arg(version)
                        .arg(local_schema_version()));
    }

    const QString stamped =
        path + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString kept = stamped;
    // A name already taken gets "-2", then "-3" and so on, so an earlier damaged file is not
    // overwritten.
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = stamped + QStringLiteral("-%1").arg(n);
    // SQLite looks for the WAL under the database's name plus "-wal", so all three take the same
    // new name. A WAL left behind would be missing from the old file and lie beside the new one.
    // The empty suffix, last, is the database itself.
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm"), QString()}) {
        if (QFileInfo::exists(path + suffix) && !QFile::rename(path + suffix, kept + suffix))
            return fail(QStringLiteral("cannot rename %1 to %2").arg(path + suffix, kept + suffix));
    }
    // Set as soon as the rename is done, so the caller learns where the old file is even if a
    // later step fails.
    r.kept_as = kept;
    log_(QStringLiteral("kept the damaged file as %1").arg(kept));

    // The rows go in at the old file's version, so that the upgrades after it
    // treat them as they treat every station's rows.
    if (!upgrade_local_database(path, version > 0 ? version : std::numeric_limits<int>::max()))
        return false;

    bool ok = true;
    {
        Connection old(QStringLiteral("admin.salvage.old"), kept, true);
        Connection fresh(QStringLiteral("admin.salvage.new"), path, false);
        if (!fresh.open())
            return fail(QStringLiteral("cannot open %1: %2").arg(path, fresh.error()));
        // The tables come from the new schema; one that exists only in the old file is not copied,
        // but stays in the kept file.
        const QStringList tables = names_of(
            fresh.db(), QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"));
        for (const QString& table : tables) {
            // If the old file did not open, each table gets an empty list and is skipped, leaving
            // the new database without rescued rows.
            const QStringList old_columns = old.open() ? column_names(old.db(), table) : QStringList();
            QStringList columns;
            for (const QString& c : column_names(fresh.db(), table)) {
                if (old_columns.contains(c, Qt::CaseInsensitive))
                    columns << quoted(c);
            }
            // The old file has no such table, or its columns cannot be read. It adds nothing to
            // the count of lost rows.
            if (columns.isEmpty())
                continue;
            // Every rowid an index of the old table still knows: the rows of
            // the table's damaged pages among them are the ones lost.
            QSet<qint64> known;
            // An index has pages of its own, so it can still list rows whose table page is
            // damaged. A table without an index leaves `known` empty, and its unreadable rows
            // cannot be counted.
            for (const QString& index :
                 names_of(old.db(), QStringLiteral("SELECT name FROM pragma_index_list(%1)").arg(quoted(table)))) {
                QSqlQuery q(old.db());
                q.setForwardOnly(true);
                // INDEXED BY makes SQLite use this index or fail, and asking for the rowid alone
                // lets it answer without the table's pages.
                if (q.exec(QStringLiteral("SELECT rowid FROM %1 INDEXED BY %2").arg(quoted(table), quoted(index)))) {
                    while (q.next())
                        known.insert(q.value(0).toLongLong());
                }
            }

            QSqlDatabase db = fresh.db();
            // One transaction per table, so a table that fails does not undo those committed
            // before it.
            db.transaction();
            QSqlQuery insert(db);
            QStringList marks;
            // Runs to columns.size() inclusive, as the rowid needs a mark too: two columns give
            // three marks.
            for (qsizetype i = 0; i <= columns.size(); ++i)
                marks << QStringLiteral("?");
            if (!insert.prepare(QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (%3)")
                                    .arg(quoted(table), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))))) {
                db.rollback();
                ok = fail(QStringLiteral("cannot write %1: %2").arg(path, insert.lastError().text()));
                break;
            }
            int saved = 0;
            int unstored = 0;
            QSet<qint64> read;
            RowidWalk(old.db(), quoted(table), columns).run([&](const QSqlQuery& row) {
                const qint64 rowid = row.value(0).toLongLong();
                // Noted before the insert, so a row the new table refuses counts as unstored and
                // not again as unread.
                read.insert(rowid);
                insert.bindValue(0, rowid);
                for (qsizetype i = 0; i < columns.size(); ++i)
                    insert.bindValue(int(i + 1), row.value(int(i + 1)));
                // A refused insert undoes itself alone; the transaction and the walk go on with
                // the next row.
                if (insert.exec())
                    ++saved;
                else
                    ++unstored;
            });
            if (!db.commit()) {
                ok = fail(QStringLiteral("cannot write %1: %2").arg(path, db.lastError().text()));
                break;
            }
            // If the indexes know rowids 1 to 10, the walk reads eight of them and one is refused,
            // then 7 are saved, 1 is unstored and 2 are unread, which makes 3 lost.
            int unread = 0;
            for (qint64 rowid : std::as_const(known)) {
                if (!read.contains(rowid))
                    ++unread;
            }
            r.saved += saved;
            r.lost += unstored + unread;
            log_(QStringLiteral("%1: %2 rows saved, %3 lost").arg(table).arg(saved).arg(unstored + unread));
        }
    }
    // Done after the block, once both connections are closed. A WAL that was there before stays,
    // as it may hold changes the main file lacks.
    if (!had_wal) {
        QFile::remove(kept + QStringLiteral("-wal"));
        QFile::remove(kept + QStringLiteral("-shm"));
    }
    // The new file then stays at the version it was created with, and the old data remains in the
    // kept file.
    if (!ok)
        return false;
    // The remaining upgrades, which set aside what fails today's checks.
    if (!upgrade_local_database(path))
        return false;
    log_(QStringLiteral("salvaged %1 rows, lost %2").arg(r.saved).arg(r.lost));
    return true;
}
