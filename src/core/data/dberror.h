#pragma once

// A failed server call, classified by SQLSTATE (not by the language of the
// server's message). The text carries the words the program's error handling
// looks for: "連接失敗" for a lost link, "超時" for a statement time-out and
// "重復鍵" for a unique violation, each followed by the driver's own text; a
// refused right (42501) begins with a sentence the user can act on.

#include <QString>

class QObject;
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

// The words of a failed call's text (DbError::text, or a result that carries
// it): its first line, without the severity PostgreSQL puts before them.
QString db_error_words(const QString& error_text);
// True when the text begins with a Chinese character: words our procedures
// and the program wrote for the user (PostgreSQL's own are English here).
bool written_in_chinese(const QString& text);

// What the user reads of a failed call: the words written for the user, or
// Chinese words by the kind of failure. The server's and the driver's own
// text never reaches the user; it is the detail (the box's 詳細資料 and the
// program's log).
QString db_error_message(const QString& error_text);
// What an unexplained failure reads.
extern const QString db_error_plain;

// A box of `lead` followed by db_error_message (left out when it only says
// that the database failed), with the raw text as its detail: a warning, or
// an error box.
void warn_db_failure(QObject* owner, const QString& lead, const QString& error_text);
void show_db_failure(QObject* owner, const QString& lead, const QString& error_text);
