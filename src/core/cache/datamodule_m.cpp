#include "datamodule_m.h"

#include "apppath.h"
#include "seam.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QtDebug>

#include <optional>

namespace {

TDataModule_m* live_module = nullptr;
// Workers write while windows read; a writer waits this long for a lock.
constexpr int busy_timeout_ms = 5000;

// SQLite's primary result codes (Qt reports the extended code of a failure).
constexpr int sqlite_busy = 5;
constexpr int sqlite_locked = 6;
constexpr int sqlite_readonly = 8;
constexpr int sqlite_full = 13;

int sqlite_code(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : -1;
}

// Runs one statement to its end; an invalid QSqlError when it succeeded. The
// statement is finalised on return, so none stays active (VACUUM refuses to
// run while one is).
QSqlError run(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        return query.lastError();
    while (query.next()) {
    }
    return {};
}

// SQLite opens anything lazily; reading the schema proves the file is a
// database we can read.
QSqlError probe(const QSqlDatabase& db)
{
    return run(db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
}

QString busy_option()
{
    return QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busy_timeout_ms);
}

TDataModule_m::CompactOutcome classify(const QSqlError& error)
{
    switch (sqlite_code(error)) {
    case sqlite_busy:
    case sqlite_locked:
        return TDataModule_m::CompactOutcome::Busy;
    case sqlite_readonly:
        return TDataModule_m::CompactOutcome::ReadOnly;
    case sqlite_full:
        return TDataModule_m::CompactOutcome::DiskFull;
    default:
        return TDataModule_m::CompactOutcome::Failed;
    }
}

}  // namespace

TDataModule_m::TDataModule_m(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DataModule_m"));
#define KESTROVA_NAME_QUERY(name) name.setObjectName(QStringLiteral(#name));
    KESTROVA_CACHE_QUERIES(KESTROVA_NAME_QUERY)
#undef KESTROVA_NAME_QUERY
    live_module = this;
}

TDataModule_m::~TDataModule_m()
{
    if (live_module == this)
        live_module = nullptr;
    drop_kept();
    if (QSqlDatabase::contains(connection_name())) {
        {
            QSqlDatabase db = QSqlDatabase::database(connection_name(), false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connection_name());
    }
}

TDataModule_m* TDataModule_m::instance()
{
    return live_module;
}

QString TDataModule_m::database_path()
{
    return app_path(QStringLiteral("\\datas\\kestrova.db"));
}

bool TDataModule_m::open_local(QSqlDatabase& db, const QString& path)
{
    db.setDatabaseName(path);
    db.setConnectOptions(busy_option());
    if (!db.open())
        return false;
    const QSqlError error = probe(db);
    if (!error.isValid())
        return true;
    db.close();
    // Without a WAL file beside it the database file holds every committed
    // row, so reading it as immutable misses nothing.
    if (sqlite_code(error) != sqlite_readonly || QFileInfo::exists(path + QStringLiteral("-wal")))
        return false;
    db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=ro&immutable=1"));
    db.setConnectOptions(busy_option() + QStringLiteral(";QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    if (db.open() && !probe(db).isValid())
        return true;
    db.close();
    return false;
}

QString TDataModule_m::schema_problem(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return {};
    const QString name = QStringLiteral("kestrova.local.version");
    std::optional<int> version;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        if (open_local(db, path)) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("PRAGMA user_version")) && q.next())
                version = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!version)
        return {};
    if (*version == 0)
        return QStringLiteral("本地數據庫 %1 沒有版本，不是本程序的數據庫（可能是空檔或已損壞）！\n"
                              "請用 kestrova-admin salvage-station 救回其中的記錄，或用 init-station 重建。")
            .arg(QDir::toNativeSeparators(path));
    if (*version < schema_version)
        return QStringLiteral("本地數據庫 %1 的版本（%2）比本程序的（%3）舊！\n請先用 kestrova-admin init-station 升級。")
            .arg(QDir::toNativeSeparators(path))
            .arg(*version)
            .arg(schema_version);
    if (*version > schema_version)
        return QStringLiteral("本地數據庫 %1 的版本（%2）比本程序的（%3）新！\n請使用新版本的程序。")
            .arg(QDir::toNativeSeparators(path))
            .arg(*version)
            .arg(schema_version);
    return {};
}

qint64 TDataModule_m::compaction_room(qint64 file_bytes)
{
    // VACUUM builds the compacted copy in a temporary file (as large as the
    // content, in the temporary folder, which may be this file system) and
    // then writes every page of it through the WAL beside the database, which
    // grows to the content's size before the checkpoint folds it back into
    // the file. Twice the file, and a margin for everything else that writes
    // here meanwhile, is what it can take at its peak.
    constexpr qint64 margin = 16 * 1024 * 1024;
    return 2 * file_bytes + margin;
}

TDataModule_m::CompactResult TDataModule_m::compact_local_db(const QSqlDatabase& db, const QString& password)
{
    CompactResult result;
    if (!password.isEmpty()) {
        result.error = QStringLiteral("the local database has no password");
        return result;
    }
    if (!db.isOpen()) {
        result.error = QStringLiteral("the local database is not open");
        return result;
    }
    {
        const QFileInfo file(db.databaseName());
        if (file.isFile()) {
            const qint64 bytes = file.size() + QFileInfo(file.filePath() + QStringLiteral("-wal")).size();
            const QStorageInfo disk(file.absolutePath());
            if (disk.isValid() && disk.bytesAvailable() < compaction_room(bytes)) {
                result.outcome = CompactOutcome::DiskFull;
                result.error = QStringLiteral("not compacted: %1 bytes free, %2 needed")
                                   .arg(disk.bytesAvailable())
                                   .arg(compaction_room(bytes));
                return result;
            }
        }
    }
    // Start-up must not wait for another program: no busy time-out here.
    QSqlError error = run(db, QStringLiteral("PRAGMA busy_timeout = 0"));
    // In WAL mode every open connection keeps a shared lock on the file, so
    // the exclusive lock that exclusive locking mode takes at the first
    // write is granted only when no other connection has the file open; it
    // is then kept until the mode is left, and VACUUM runs under it.
    if (!error.isValid())
        error = run(db, QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    if (!error.isValid()) {
        error = run(db, QStringLiteral("BEGIN IMMEDIATE"));
        if (!error.isValid()) {
            error = run(db, QStringLiteral("COMMIT"));
            if (error.isValid())
                run(db, QStringLiteral("ROLLBACK"));
        }
    }
    if (!error.isValid())
        error = run(db, QStringLiteral("VACUUM"));
    if (!error.isValid()) {
        // VACUUM leaves the compacted pages in the WAL; the checkpoint writes
        // them into the file and shortens it. Should it fail, they stay
        // committed in the WAL and a later checkpoint does it.
        run(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        result.outcome = CompactOutcome::Compacted;
    } else {
        result.outcome = classify(error);
        result.error = error.text();
    }
    // Leaving exclusive mode drops the lock only at the next access of the
    // file; until then no other program could even read it.
    run(db, QStringLiteral("PRAGMA locking_mode = NORMAL"));
    probe(db);
    run(db, QStringLiteral("PRAGMA busy_timeout = %1").arg(busy_timeout_ms));
    return result;
}

bool TDataModule_m::DataModuleCreate(QObject* owner)
{
    const QString path = database_path();
    if (!QFileInfo::exists(path)) {
        seam::show_plain(owner, QStringLiteral("數據庫文件不存在！"));
        return false;
    }
    drop_kept();
    QSqlDatabase db = QSqlDatabase::contains(connection_name())
        ? QSqlDatabase::database(connection_name(), false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_name());
    db.close();
    if (!QFileInfo(path).isFile() || !open_local(db, path)) {
        seam::show_plain(owner, QStringLiteral("連接本地數據庫失敗2！"));
        return false;
    }
    // Compacting keeps the file small after the insert-and-delete traffic of
    // the scan buffers; the file stays usable when it cannot be done.
    last_compaction_ = compact_local_db(db);
    if (!last_compaction_.quiet()) {
        qWarning().noquote() << "compacting" << path << "failed:" << last_compaction_.error;
        seam::show_plain(owner, QStringLiteral("連接本地數據庫失敗1！"));
    }
    return true;
}

QSqlDatabase TDataModule_m::ADOConnection_m() const
{
    return QSqlDatabase::database(connection_name(), false);
}

QSqlQuery* TDataModule_m::run_kept(const QString& sql, const QVariantList& values, QSqlError* error)
{
    const QSqlDatabase db = ADOConnection_m();
    const QVariant native = db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
    // The driver's handle is a sqlite3*.
    const void* handle = native.isValid() ? *static_cast<void* const*>(native.constData()) : nullptr;
    // Statements of a closed connection are finalised by the driver.
    if (handle != kept_handle_) {
        drop_kept();
        kept_handle_ = handle;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto it = kept_.find(sql);
        const bool fresh = it == kept_.end();
        if (fresh) {
            // A few statements serve a window; more means texts built per
            // row, which gain nothing from being kept.
            if (kept_.size() >= 32)
                drop_kept();
            QSqlQuery query(db);
            query.setForwardOnly(true);
            if (!query.prepare(sql)) {
                if (error)
                    *error = query.lastError();
                return nullptr;
            }
            it = kept_.insert(sql, query);
        }
        QSqlQuery& query = it.value();
        for (qsizetype i = 0; i < values.size(); ++i)
            query.bindValue(int(i), values.at(i));
        if (query.exec())
            return &query;
        if (error)
            *error = query.lastError();
        kept_.erase(it);
        // A kept statement can fail because the connection was opened
        // again on the same handle: once more, prepared afresh.
        if (fresh)
            return nullptr;
    }
    return nullptr;
}

void TDataModule_m::drop_kept()
{
    kept_.clear();
    kept_handle_ = nullptr;
}

QList<RecordSet*> TDataModule_m::cache_queries()
{
    return {
#define KESTROVA_LIST_QUERY(name) &name,
        KESTROVA_CACHE_QUERIES(KESTROVA_LIST_QUERY)
#undef KESTROVA_LIST_QUERY
    };
}

void TDataModule_m::close_cache_queries()
{
    for (RecordSet* query : cache_queries()) {
        query->close();
        query->clear_filter();
        query->set_sort(QString());
    }
}
