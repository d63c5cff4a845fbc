#pragma once

// What the benchmarks on the network-sized data set (kestrova-admin
// load-volume; scripts/bench-volume) share: the program's server link and a
// bare libpq connection to the same database, from KESTROVA_BENCH_SERVER (as
// kestrova.ini's SERVERNAME), KESTROVA_BENCH_DATABASE and
// KESTROVA_BENCH_USER, and the time of the data set's last scan.

#include "serverlink.h"
#include "serversettings.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <libpq-fe.h>

#include <cstdio>

namespace volumebench {

// Local times are read as the program reads them (src/app/main.cpp); call
// before anything else.
inline void set_time_zone()
{
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
}

// Configures and opens `link`, opens `*bare` and reads the last scan's time
// into `*last_scan`; false, after saying why on stderr under `name`.
inline bool connect(const char* name, ServerLink& link, PGconn** bare, QDateTime* last_scan)
{
    ServerSettings settings;
    settings.database = qEnvironmentVariable("KESTROVA_BENCH_DATABASE", QStringLiteral("kestrova"));
    settings.userid = qEnvironmentVariable("KESTROVA_BENCH_USER", QStringLiteral("postgres"));
    const ConnectionSpec spec = connection_spec(settings, qEnvironmentVariable("KESTROVA_BENCH_SERVER"));
    link.configure(spec);
    DbError error;
    link.database(&error);
    if (error.is_error()) {
        std::fprintf(stderr, "%s: %s\n", name, qPrintable(error.text));
        return false;
    }
    const QByteArray conninfo = QStringLiteral("host='%1' port=%2 dbname='%3' user='%4'")
                                    .arg(spec.host)
                                    .arg(spec.port)
                                    .arg(spec.database, spec.user)
                                    .toUtf8();
    *bare = PQconnectdb(conninfo.constData());
    if (PQstatus(*bare) != CONNECTION_OK) {
        std::fprintf(stderr, "%s: %s\n", name, PQerrorMessage(*bare));
        return false;
    }
    PGresult* r = PQexec(*bare, "SELECT to_char(max(\"date\"), 'YYYY-MM-DD HH24:MI:SS'), count(*) FROM pod "
                                "WHERE jobno LIKE 'KV%'");
    if (PQresultStatus(r) != PGRES_TUPLES_OK || PQgetisnull(r, 0, 0)) {
        std::fprintf(stderr, "%s: the database holds no data set (kestrova-admin load-volume)\n", name);
        PQclear(r);
        return false;
    }
    *last_scan =
        QDateTime::fromString(QString::fromLatin1(PQgetvalue(r, 0, 0)), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    std::fprintf(stderr, "data set: %s scans, the last at %s\n", PQgetvalue(r, 0, 1), PQgetvalue(r, 0, 0));
    PQclear(r);
    return true;
}

}  // namespace volumebench
