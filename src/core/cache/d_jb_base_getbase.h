#pragma once

// One master table of one kind from the server into its cache file.

#include "dataclass.h"
#include "pgcall.h"

#include <vector>

class Tjb_base_getbase : public DataClass {
public:
    Tjb_base_getbase();

    // Sent with every download.
    bool isnetwork_stano = false;
    QString stattype;
    QString comnetwork;
    QString loc_code;  // also selects the rows of the stat_cw file
    QString operator_;

    // Prepares the procedure on the calling thread's connection of the link:
    // "1", or the error's text (and the object cannot download).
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
    // Fetches every kind in one request and one transaction, the rows of
    // kinds[i] in rows[i] (to be written with store()). False when any
    // kind fails: then they are downloaded one by one.
    bool fetch_all(const QList<Kind>& kinds, std::vector<pgcall::Reply>* rows, DbError* error);
    // Writes fetched rows of one kind into its cache file(s): "1", or the
    // error's text (the old file kept).
    QString store(const QString& directory, const QString& table_name, const RowSet& rows);

private:
    qint32 index_ = 0;
    QString tablename_;
};
