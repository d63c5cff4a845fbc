#pragma once

// Statements on a server connection through libpq itself, beneath the QtSql
// connection that owns it. Qt's PostgreSQL driver writes bound values into the
// text of an EXECUTE, which the server logs whenever a statement fails; here
// the values travel out of line. A call also has a deadline of its own, so a
// server that stops answering (its process stalled, the socket still alive)
// ends the call as a lost link instead of blocking the caller, and a lost link
// is decided from the connection's state rather than from the message text.

#include "dberror.h"
#include "rowset.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class QSqlDatabase;
struct pg_conn;
struct pg_result;

namespace pgcall {

// How long a call may hear nothing from the server before the link counts as
// lost. Longer than the server's statement time-out, so a slow statement ends
// there first with its own error.
int deadline_ms();
void set_deadline_ms(int ms);

// What this process has asked of servers since it started: exchanges (each
// sends its statements at once, then waits once for their answers, so each
// costs one round trip) and connections opened. A task's round trips are
// counted with it exactly, however a busy machine splits the bytes on the
// wire.
struct Tally {
    qint64 exchanges = 0;
    qint64 connections = 0;

    Tally operator-(const Tally& earlier) const
    {
        return {exchanges - earlier.exchanges, connections - earlier.connections};
    }
};
Tally tally();
// Called by whatever opens a server connection through libpq.
void count_connection();

struct Statement {
    QString sql;
    QVariantList values;
};

// The answer to one statement.
class Reply {
public:
    Reply();
    ~Reply();
    Reply(Reply&&) noexcept;
    Reply& operator=(Reply&&) noexcept;

    bool returns_rows() const;
    int row_count() const;
    int column_count() const;
    // Rows changed by an INSERT, UPDATE or DELETE; -1 when not told.
    qint64 rows_affected() const;
    const QList<FieldDef>& fields() const { return fields_; }
    // A value in the program's types: numeric as Decimal, NULL as a null of
    // the column's type.
    QVariant value(int row, int column) const;
    RowSet to_row_set() const;
    // Milliseconds from the request going out to this answer's arrival, in
    // a request of several statements (exec_pipeline); -1 otherwise.
    qint64 arrived_after_ms() const { return arrived_ms_; }

private:
    template <typename Send>
    friend bool exchange_one(pg_conn*, Reply*, DbError*, const Send&);
    friend bool exec_pipeline(const QSqlDatabase&, const QList<Statement>&, std::vector<Reply>*, DbError*, int*);
    friend bool exec_each(const QSqlDatabase&, const QList<Statement>&, std::vector<Reply>*, std::vector<DbError>*,
                          DbError*);
    void take(pg_result* result);
    struct Free {
        void operator()(pg_result* r) const;
    };
    std::unique_ptr<pg_result, Free> result_;
    QList<FieldDef> fields_;
    QList<unsigned> types_;
    qint64 arrived_ms_ = -1;
};

// libpq's connection beneath a connection of Qt's PostgreSQL driver, or null.
pg_conn* native_connection(const QSqlDatabase& db);

// True when `db` is a server connection: of Qt's PostgreSQL driver or of the
// program's own (pgdriver.h).
bool is_postgres(const QSqlDatabase& db);

// Runs one statement with "?" placeholders (outside quotes and comments), the
// values bound in order: a null value is NULL, anything else its text, which
// the server casts to the type the statement gives the parameter. `reply`
// may be null when the rows are not wanted.
bool exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values, Reply* reply, DbError* error);
// The same on a libpq connection itself (a driver's own).
bool exec_native(pg_conn* conn, const QString& sql, const QVariantList& values, Reply* reply, DbError* error);
// Statements without values, sent as they are (several may be separated by
// ";"), as Qt's driver runs a query that binds nothing; `reply` receives the
// last one's rows.
bool exec_script(pg_conn* conn, const QString& sql, Reply* reply, DbError* error);

// Runs the statements in one round trip (libpq's pipeline mode), as one
// transaction: every statement or none. On failure `failed_at` receives the
// index of the statement that failed (-1 when the link broke first) and
// nothing is kept; otherwise `replies` holds one reply per statement.
bool exec_pipeline(const QSqlDatabase& db, const QList<Statement>& statements, std::vector<Reply>* replies,
                   DbError* error, int* failed_at = nullptr);

// The statement with "?" placeholders numbered "$1", "$2" …; `count` receives
// how many there are.
QString numbered_placeholders(const QString& sql, int* count);

// Runs the statements in one round trip (libpq's pipeline mode) with a sync
// after each, so each runs in a transaction of its own and gets its own
// answer: a failing statement undoes only itself and the ones after it still
// run. `replies` and `errors` receive one entry per statement answered, in
// order: errors[i] is set when statement i failed, replies[i] holds its rows
// otherwise. A statement whose values cannot be sent (a NUL in a text, a
// wrong count) fails alone without going out. False only when the link broke
// or stayed silent past the deadline (`error` says so): the entries then
// cover the statements answered before; the others may or may not have run.
bool exec_each(const QSqlDatabase& db, const QList<Statement>& statements, std::vector<Reply>* replies,
               std::vector<DbError>* errors, DbError* error = nullptr);

}  // namespace pgcall
