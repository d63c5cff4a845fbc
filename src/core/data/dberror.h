#pragma once

// A failed server call, classified by SQLSTATE (not by the language of the
// server's message). The text carries the words the program's error handling
// looks for: "連接失敗" for a lost link, "超時" for a statement time-out and
// "重復鍵" for a unique violation, each followed by the driver's own text; a
// refused right (42501) begins with a sentence the user can act on.

#include <QString>

class QSqlDatabase;
class QSqlError;

struct DbError {
    enum class Kind { None, Link, Timeout, Duplicate, Other };

    Kind kind = Kind::None;
    QString sqlstate;
    QString text;

    bool is_error() const { return kind != Kind::None; }

    static DbError link(const QString& detail);
    static DbError other(const QString& detail);
    // Classifies a QtSql error; `db` tells whether its connection is gone.
    static DbError from_sql(const QSqlError& error, const QSqlDatabase& db);
    static DbError from_sqlstate(const QString& sqlstate, const QString& detail, bool connection_lost);
};

// True when the connection's socket is closed or broken.
bool connection_is_lost(const QSqlDatabase& db);
