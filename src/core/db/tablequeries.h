#pragma once

// A server table as a whole, for the windows that maintain one: its key, and
// all its rows bound to it for writing. A table name is one of the program's
// (never typed by a user), without a schema; it reaches the server quoted by
// quote_sql_name, and values always travel as parameters.

#include "dberror.h"

#include <QSqlDatabase>
#include <QStringList>

#include <functional>

class RecordSet;

// The primary key columns of a table, in key order; empty when the table has
// none. On failure (no such table, a lost link) empty, and `error` says why.
QStringList table_key_columns(const QSqlDatabase& db, const QString& table, DbError* error = nullptr);

// Reads every row of a table into `rows` and binds them to the table by its
// primary key (by every column when it has none), so that post and delete
// write the table. `connection` gives the connection of the calling thread,
// for the read now and for every later write. On failure `rows` is left
// closed and unbound, and `error` says why.
bool open_table_by_key(RecordSet* rows, const std::function<QSqlDatabase(DbError*)>& connection,
                       const QString& table, DbError* error = nullptr);
