#pragma once

// One master table of one kind from the server into its cache file.

#include "dataclass.h"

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

private:
    qint32 index_ = 0;
    QString tablename_;
};
