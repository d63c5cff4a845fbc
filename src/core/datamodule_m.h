#pragma once

// The local data module: the workstation's own database datas/kestrova.db,
// which buffers scans, imports and cashier entries until they are uploaded.

#include <QObject>
#include <QSqlDatabase>

class QWidget;

class TDataModule_m : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_m(QObject* parent = nullptr);
    ~TDataModule_m() override;

    static TDataModule_m* instance();
    static QString connection_name() { return QStringLiteral("kestrova.local"); }
    // The database file below the application folder.
    static QString database_path();

    // Opens the database; on failure shows why and answers false, and the
    // program must end.
    bool DataModuleCreate(QWidget* owner = nullptr);

    // The GUI thread's connection to the local database.
    QSqlDatabase ADOConnection_m() const;

    // Opens a connection to the local database for a worker thread, with the
    // same settings; the caller removes it when done.
    static bool open_local(QSqlDatabase& db, const QString& path);
};
