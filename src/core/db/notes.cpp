#include "notes.h"

#include "datamodule1.h"
#include "pgcall.h"
#include "recordset.h"

#include <QMutex>

namespace {

// The station is compared with whole entries of the target list, never
// as a pattern or a part of a name: "中山站" is not a target of a message for
// "臺北中山站;". Only published messages and problem shipments are meant for
// the stations: an author's unpublished drafts and the customer-service
// contact log are not.
const QString latest_notes_sql = QStringLiteral(
    "SELECT * FROM mark"
    " WHERE isproblem IN ('1', '2')"
    "   AND \"date\" BETWEEN ? AND ?"
    "   AND kestrova_message_for_station(ctrname, ?)"
    " ORDER BY \"date\" DESC, id DESC");

// The same notes, with the company's option and days read where the
// company row is: whole days, rounded up, 1 to 36500.
const QString login_notes_sql = QStringLiteral(
    "SELECT k.* FROM mark k"
    "  JOIN company c ON c.network = lower(btrim(?)) AND c.n2 = 1"
    " WHERE k.isproblem IN ('1', '2')"
    "   AND k.\"date\" BETWEEN localtimestamp"
    "         - make_interval(days => CASE WHEN c.n3 > 0 THEN least(greatest(ceil(c.n3), 1), 36500)::int ELSE 2 END)"
    "       AND localtimestamp"
    "   AND kestrova_message_for_station(k.ctrname, ?)"
    " ORDER BY k.\"date\" DESC, k.id DESC");

QMutex login_notes_mutex;
std::optional<RowSet> login_notes;

QSqlDatabase server_connection(DbError* error)
{
    if (ServerLink* link = TDataModule1::server_link())
        return link->database(error);
    *error = DbError::link(QStringLiteral("沒有服務器連接"));
    return {};
}

}  // namespace

bool open_latest_notes(RecordSet* notes, const QString& station_name, const QDateTime& from, const QDateTime& to,
                       DbError* error)
{
    DbError local;
    DbError& err = error ? *error : local;
    err = DbError();
    const QSqlDatabase db = server_connection(&err);
    if (err.is_error())
        return false;
    return notes->open_query(db, latest_notes_sql, {from, to, station_name}, &err);
}

bool mark_note_read(qint64 id, DbError* error)
{
    DbError local;
    DbError& err = error ? *error : local;
    err = DbError();
    QSqlDatabase db = server_connection(&err);
    if (err.is_error())
        return false;
    // Through the server's rule: a note meant for the session's station.
    pgcall::Reply reply;
    if (!pgcall::exec(db, QStringLiteral("SELECT kestrova_mark_read(?)"), {QString::number(id)}, &reply, &err))
        return false;
    const int answer = reply.row_count() ? reply.value(0, 0).toInt() : 1;
    if (answer == 1) {
        err = DbError::other(QStringLiteral("記錄已被其他用戶刪除"));
        return false;
    }
    if (answer != 0) {
        err = DbError::other(QStringLiteral("這條留言不是發給本站點的"));
        return false;
    }
    return true;
}

pgcall::Statement login_notes_statement(const QString& network, const QString& station_name)
{
    return {login_notes_sql, {network, station_name}};
}

void keep_login_notes(RowSet rows)
{
    QMutexLocker lock(&login_notes_mutex);
    login_notes = std::move(rows);
}

std::optional<RowSet> take_login_notes()
{
    QMutexLocker lock(&login_notes_mutex);
    std::optional<RowSet> taken = std::move(login_notes);
    login_notes.reset();
    return taken;
}

void forget_login_notes()
{
    QMutexLocker lock(&login_notes_mutex);
    login_notes.reset();
}
