#pragma once

// The local data module: the workstation's own database datas/kestrova.db,
// which buffers scans, imports and cashier entries until they are uploaded,
// and the shared lookup queries that the master-data caches are loaded into.

#include "recordset.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>

class QObject;

// The shared lookup queries, by the names the modules use. Each is one record
// set owned by the module: every form that shows it shares its rows, current
// row, sort and filter.
#define KESTROVA_CACHE_QUERIES(X)                                                                                   \
    X(ADOQuery_stat1)                                                                                               \
    X(ADOQuery_operator2)                                                                                           \
    X(ADOQuery_sector3)                                                                                             \
    X(ADOQuery_agent4)                                                                                              \
    X(ADOQuery_dest5)                                                                                               \
    X(ADOQuery_stat_m6)                                                                                             \
    X(ADOQuery_stat_m7)                                                                                             \
    X(ADOQuery_ctrno8)                                                                                              \
    X(ADOQuery_agent9)                                                                                              \
    X(ADOQuery_agent10)                                                                                             \
    X(ADOQuery_product11)                                                                                           \
    X(ADOQuery_cc12)                                                                                                \
    X(ADOQuery_cur13)                                                                                               \
    X(ADOQuery_stat14)                                                                                              \
    X(ADOQuery_stat15)                                                                                              \
    X(ADOQuery_hub16)                                                                                               \
    X(ADOQuery_arded17)                                                                                             \
    X(ADOQuery_area18)                                                                                              \
    X(ADOQuery_stat19)                                                                                              \
    X(ADOQuery_area_quote20)                                                                                        \
    X(ADOQuery_feelist21)                                                                                           \
    X(ADOQuery_arded22)                                                                                             \
    X(ADOQuery_quote_area25)                                                                                        \
    X(ADOQuery_hub_area26)                                                                                          \
    X(ADOQuery_sector33)                                                                                            \
    X(ADOQuery_PickUpArea45)                                                                                        \
    X(ADOQuery_valid_str)                                                                                           \
    X(ADOQuery_cc)                                                                                                  \
    X(ADOQuery_cur)

class TDataModule_m : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_m(QObject* parent = nullptr);
    ~TDataModule_m() override;

    static TDataModule_m* instance();
    static QString connection_name() { return QStringLiteral("kestrova.local"); }
    // The database file below the application folder.
    static QString database_path();

    // The local schema this program is built for (PRAGMA user_version, the
    // highest server/local/NNNN_*.sql that kestrova-admin applies).
    static constexpr int schema_version = 7;
    // Why the program cannot use the database file at `path`, or an empty
    // text: no version (a 0-byte or schema-less file), an older one (the
    // workstation folder was not upgraded) or a newer one (the file belongs
    // to a later program). A missing or unreadable file gives an empty text
    // here; DataModuleCreate() reports it with its own message.
    static QString schema_problem(const QString& path);

    // Opens the database and compacts it; on failure shows why and answers
    // false, and the program must end:
    //   no file                          "數據庫文件不存在！"
    //   a file SQLite cannot read        "連接本地數據庫失敗2！"
    // A compaction that fails for an unexpected reason shows
    // "連接本地數據庫失敗1！" and start-up goes on with the file as it was.
    bool DataModuleCreate(QObject* owner = nullptr);

    // The GUI thread's connection to the local database.
    QSqlDatabase ADOConnection_m() const;

    // Runs `sql` with `values` bound in order on ADOConnection_m() through a
    // statement prepared at its first use and kept while the connection
    // stays open: a scan or an entry runs the same few statements for every
    // row, and preparing them anew cost more than running them. The query
    // that ran, or nullptr with the reason in `error`. A caller that reads
    // rows calls finish() when done, so the statement holds no read lock
    // until its next use.
    QSqlQuery* run_kept(const QString& sql, const QVariantList& values, QSqlError* error = nullptr);

    // Opens a connection to the local database for a worker thread, with the
    // same settings; the caller removes it when done. A WAL database in a
    // folder this user cannot write (SQLite cannot create the shared-memory
    // file beside it) is opened read-only as an immutable file, so it can
    // still be read; writes then fail.
    static bool open_local(QSqlDatabase& db, const QString& path);

    // --- Compaction --------------------------------------------------------
    enum class CompactOutcome {
        Compacted,
        Busy,      // another connection holds the file: skipped at once
        ReadOnly,  // the file or its folder cannot be written
        DiskFull,  // no room for the compacted copy (not even tried when the disk lacks it)
        Failed,    // anything else: the error is unexpected
    };
    struct CompactResult {
        CompactOutcome outcome = CompactOutcome::Failed;
        QString error;  // the driver's text when not compacted
        bool compacted() const { return outcome == CompactOutcome::Compacted; }
        // Busy, read-only and full are expected on a workstation and are not
        // reported; only Failed shows a message at start-up.
        bool quiet() const { return outcome != CompactOutcome::Failed; }
    };
    // Compacts the database that `db` is open on, in place, with SQLite's
    // VACUUM (the file is never copied, replaced or renamed). It runs on
    // that connection, since a second connection of this process would
    // itself hold the file. The connection must not be inside a
    // transaction. It takes the file only when no other connection has it
    // open, without waiting; the compacted content is checkpointed into the
    // file. Whatever fails, the file keeps its content, and the connection
    // gets back its normal locking and busy time-out. The local database
    // has no password: a non-empty one is refused (Failed) without touching
    // the file.
    // It is not tried (DiskFull) when the file's file system has less free
    // room than compaction_room() asks for.
    static CompactResult compact_local_db(const QSqlDatabase& db, const QString& password = {});
    // The free bytes a compaction of a database of `file_bytes` needs.
    static qint64 compaction_room(qint64 file_bytes);
    // What start-up's compaction gave.
    const CompactResult& last_compaction() const { return last_compaction_; }

    // --- Shared lookup queries --------------------------------------------
#define KESTROVA_DECLARE_QUERY(name) RecordSet name;
    KESTROVA_CACHE_QUERIES(KESTROVA_DECLARE_QUERY)
#undef KESTROVA_DECLARE_QUERY

    QList<RecordSet*> cache_queries();
    // At log-off: every cache query is closed, and its filter and sort
    // dropped, so the next user's first bind reloads the file as its loader
    // sets it up.
    void close_cache_queries();

private:
    void drop_kept();

    CompactResult last_compaction_;
    QHash<QString, QSqlQuery> kept_;
    // The SQLite handle the kept statements were prepared on.
    const void* kept_handle_ = nullptr;
};
