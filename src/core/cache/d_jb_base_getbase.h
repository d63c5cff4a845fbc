#pragma once

// One master table of one kind from the server into its cache file.

#include "dataclass.h"
#include "localcache.h"
#include "pgcall.h"

#include <memory>
#include <vector>

struct SentAhead;

class Tjb_base_getbase : public DataClass {
public:
    Tjb_base_getbase();
    ~Tjb_base_getbase() override;

    // Sent with every download.
    bool isnetwork_stano = false;
    QString stattype;
    QString comnetwork;
    QString loc_code;  // also selects the rows of the stat_cw file
    QString operator_;

    // Prepares the procedure on the calling thread's connection of the link:
    // "1", or the error's text (and the object cannot download). The
    // changes procedure too, where the server has it.
    QString connect(ServerLink& link);
    // Fetches one kind and writes <table>.cache in `directory` (for "stat"
    // also stat_cw.cache: the stations whose c2 is loc_code). "1", or the
    // error's text; a failed fetch or write keeps the old file. Runs on the
    // calling thread's connection, so a worker with a ThreadConnection
    // downloads on its own. Backslashes in `directory` are separators.
    QString download(const QString& directory, int kind, const QString& table_name);

    struct Kind {
        int kind;
        QString table;
    };
    // One kind as the login fetches it: the whole table, or only what changed
    // since its cache file was written (when the file records a download
    // with the same arguments and the server keeps changes of the kind).
    struct Fetched {
        int kind = 0;
        QString source;      // the arguments, recorded with the file
        // The whole table, only the changes, or nothing (a kind the server
        // does not know: a failed download).
        enum class Mode { full, delta, none };
        Mode mode = Mode::none;
        QString watermark;   // empty: the kind is downloaded whole every time
        QString key_field;
        pgcall::Reply rows;
        pgcall::Reply deleted;  // keys, for a delta
    };
    // Fetches every kind in one request and one transaction, kinds[i] in
    // fetched[i] (to be written with store()), asking for the changes since
    // the cache files in `directory` were written. False when any kind
    // fails: then they are downloaded one by one. `ahead` goes first in the
    // same request (the login's clock and notes).
    bool fetch_all(const QString& directory, const QList<Kind>& kinds, std::vector<Fetched>* fetched,
                   DbError* error, SentAhead* ahead = nullptr);
    // Writes fetched rows of one kind into its cache file(s): "1", or the
    // error's text (the old file kept).
    QString store(const QString& directory, const QString& table_name, const RowSet& rows);
    // Writes or merges a fetched kind. A delta that cannot be merged (the
    // file gone or damaged meanwhile, other columns) is downloaded whole.
    QString store(const QString& directory, const QString& table_name, const Fetched& fetched);
    // True when the server can send changes (st_kestrova_getbase_changes).
    bool has_changes() const;

private:
    class Changes;
    // The arguments of a download of `kind`, as a cache file records them.
    QString source_of(int kind) const;
    QString write(const QString& directory, const QString& table_name, const RowSet& rows, const CacheStamp* stamp);
    // The whole table through the changes procedure, so the file gets its
    // stamp.
    QString download_stamped(const QString& directory, int kind, const QString& table_name);

    qint32 index_ = 0;
    QString tablename_;
    std::unique_ptr<Changes> changes_;
};
