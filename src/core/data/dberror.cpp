#include "dberror.h"

#include "pgcall.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

#include <libpq-fe.h>

namespace {

const QString word_link = QStringLiteral("連接失敗");
const QString word_timeout = QStringLiteral("超時");
const QString word_duplicate = QStringLiteral("重復鍵");
// The server refuses who acts: no live login session, another user named,
// or a right the session's user lacks.
const QString word_denied = QStringLiteral("沒有權限執行此操作（登錄已失效或用戶沒有此權限），請重新登錄");

QString compose(const QString& word, const QString& detail)
{
    return detail.isEmpty() ? word : word + QStringLiteral("：") + detail;
}

bool is_link_state(const QString& s)
{
    // 08: connection exceptions; 57P01-57P03: the server is shutting down or
    // cannot take connections now.
    return s.startsWith(QLatin1String("08")) || s == QLatin1String("57P01") || s == QLatin1String("57P02")
        || s == QLatin1String("57P03");
}

}  // namespace

DbError DbError::link(const QString& detail)
{
    return {Kind::Link, QString(), compose(word_link, detail)};
}

DbError DbError::other(const QString& detail)
{
    return {Kind::Other, QString(), detail};
}

DbError DbError::from_sqlstate(const QString& sqlstate, const QString& detail, bool connection_lost)
{
    if (connection_lost || is_link_state(sqlstate))
        return {Kind::Link, sqlstate, compose(word_link, detail)};
    // A statement cancelled by its time limit, or a lock that another
    // station held past the lock time-out.
    if (sqlstate == QLatin1String("57014") || sqlstate == QLatin1String("55P03"))
        return {Kind::Timeout, sqlstate, compose(word_timeout, detail)};
    if (sqlstate == QLatin1String("23505"))
        return {Kind::Duplicate, sqlstate, compose(word_duplicate, detail)};
    if (sqlstate == QLatin1String("42501"))
        return {Kind::Other, sqlstate, compose(word_denied, detail)};
    return {Kind::Other, sqlstate, detail.isEmpty() ? QStringLiteral("未知的數據庫錯誤") : detail};
}

DbError DbError::from_sql(const QSqlError& error, const QSqlDatabase& db)
{
    QString detail = error.databaseText().trimmed();
    const QString driver = error.driverText().trimmed();
    if (detail.isEmpty())
        detail = driver;
    else if (!driver.isEmpty() && !detail.contains(driver))
        detail = driver + QStringLiteral(" ") + detail;
    if (db.driverName() == QLatin1String("QSQLITE")) {
        // The SQLite driver calls every failed statement a connection error,
        // but a local file has no link to lose nor a server to be busy: a
        // plain error, or a duplicate key by SQLite's extended codes
        // (unique, primary key).
        const QString code = error.nativeErrorCode();
        const bool duplicate = code == QLatin1String("2067") || code == QLatin1String("1555");
        return from_sqlstate(duplicate ? QStringLiteral("23505") : QString(), detail, !db.isOpen());
    }
    const bool lost = error.type() == QSqlError::ConnectionError || connection_is_lost(db);
    return from_sqlstate(error.nativeErrorCode(), detail, lost);
}

bool connection_is_lost(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.isOpen())
        return true;
    if (!pgcall::is_postgres(db))
        return false;
    PGconn* conn = pgcall::native_connection(db);
    return !conn || PQstatus(conn) == CONNECTION_BAD;
}
