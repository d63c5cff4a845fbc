#pragma once

// The program's own QtSql driver for server connections ("KPSQL"), on
// libpq. Qt's PostgreSQL driver sends five statements of its own after every
// connect (version, encoding, date style, bytea output, backslash probe),
// each a round trip across the WAN; this one puts the session's settings
// into the connection request, so a connection costs the handshake only.
// Statements run through pgcall (values out of line, the deadline of
// silence), and a connection can be opened ahead, in the background, while
// the user still types (warm()): the next open with the same settings takes
// it instead of connecting.
//
// The driver serves what the program asks of a server connection: plain and
// prepared statements with positional or named values, forward and
// scrollable reading, transactions. Table metadata (tables(), record of a
// table, primary index) is not offered; nothing reads it from the server.

#include <QString>
#include <QtGlobal>

class QSqlDatabase;

namespace pgdriver {

inline constexpr char driver_name[] = "KPSQL";

// Makes the driver known to QtSql; safe to call more than once, from any
// thread.
void register_driver();

// The libpq connection string the driver opens for these settings, as
// Qt's PostgreSQL driver joins them: `options` are "key=value" pairs
// separated by ";" (values quoted by the caller).
QString conninfo(const QString& host, int port, const QString& database, const QString& user,
                 const QString& password, const QString& options);

// Starts opening connections with `conninfo` in the background until
// `count` (at most a few) are ready or under way; the next opens with the
// same string take them. With `replace_taken` a connection taken is
// replaced at once, so that the count stays ready until drop_spares(). A
// connection kept unused for a while is closed.
void warm(const QString& conninfo, int count, bool replace_taken);

// Connections opened ahead with `conninfo` and ready to be taken.
int ready_count(const QString& conninfo);

// Hands the open connection of `db` (of this driver) to the connections
// opened ahead with `conninfo`, for the next open with it to take; `db` is
// closed. The caller answers for the connection being as one opened with
// `conninfo` would be. False when `db` had no open connection.
bool hand_over(QSqlDatabase& db, const QString& conninfo);

// Closes every connection opened ahead (the settings changed, the program
// goes offline or ends).
void drop_spares();

// How the opens of this process were served: by a connection opened ahead,
// or by connecting there and then (the opener waited for the handshake).
struct Opens {
    qint64 taken_ahead = 0;
    qint64 connected = 0;
};
Opens opens();

}  // namespace pgdriver
