/*
 * Opens the workstation's SQLite file as one named Qt connection and removes that connection on
 * destruction. DataModuleCreate must succeed before the connection is usable: it finds the file,
 * registers or reuses the connection and has open_local configure and probe it. ADOConnection_m
 * then looks up the same connection by name.
 */
#include "datamodule_m.h"

#include "apppath.h"
#include "seam.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {
TDataModule_m* live_module = nullptr;
// Workers write while windows read; a writer waits this long for a lock.
constexpr int busy_timeout_ms = 5000;
}  // namespace

TDataModule_m::TDataModule_m(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DataModule_m"));
    live_module = this;
}

TDataModule_m::~TDataModule_m()
{
    // A newer instance may have taken the pointer over; only the registered one clears it.
    if (live_module == this)
        live_module = nullptr;
    if (QSqlDatabase::contains(connection_name())) {
        {
            // The inner scope ends this handle first, because removeDatabase must not run while a
            // handle to the connection exists.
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
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busy_timeout_ms));
    if (!db.open())
        return false;
    // SQLite opens anything lazily; reading the schema proves the file is a
    // database we can read.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !probe.next()) {
        probe.finish();
        db.close();
        return false;
    }
    return true;
}

bool TDataModule_m::DataModuleCreate(QWidget* owner)
{
    const QString path = database_path();
    // SQLite would create a missing file as an empty database, and the probe would accept it.
    if (!QFileInfo::exists(path)) {
        seam::show_plain(owner, QStringLiteral("數據庫文件不存在！"));
        return false;
    }
    QSqlDatabase db = QSqlDatabase::contains(connection_name())
        ? QSqlDatabase::database(connection_name(), false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_name());
    // A reused connection may still be open, and a new name or options take effect only on
    // opening.
    db.close();
    if (!QFileInfo(path).isFile() || !open_local(db, path)) {
        seam::show_plain(owner, QStringLiteral("連接本地數據庫失敗2！"));
        return false;
    }
    return true;
}

QSqlDatabase TDataModule_m::ADOConnection_m() const
{
    return QSqlDatabase::database(connection_name(), false);
}
