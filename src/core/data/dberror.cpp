#include "dberror.h"

#include "pgcall.h"
#include "seam.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QRegularExpression>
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

const QString db_error_plain = QStringLiteral("數據庫處理失敗");

QString db_error_words(const QString& error_text)
{
    QString text = error_text.trimmed().section(QLatin1Char('\n'), 0, 0);
    // Whatever stands before the severity (a driver's words) goes with it.
    static const QRegularExpression severity(QStringLiteral("(ERROR|FATAL|錯誤)[:：]\\s*"));
    const QRegularExpressionMatch mark = severity.match(text);
    if (mark.hasMatch())
        text = text.mid(mark.capturedEnd());
    return text.trimmed();
}

bool written_in_chinese(const QString& text)
{
    if (text.isEmpty())
        return false;
    const char32_t c = text.at(0).unicode();
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

QString db_error_message(const QString& error_text)
{
    // The words DbError puts first say the kind; what follows them is the
    // driver's.
    static const QList<QPair<QString, QString>> kinds{
        {word_link, QStringLiteral("與服務器的連接失敗")},
        {word_timeout, QStringLiteral("服務器處理超時")},
        {word_duplicate, QStringLiteral("記錄重複（代號或名稱已存在）")},
        {word_denied, word_denied},
    };
    const QString text = error_text.trimmed();
    for (const auto& [word, message] : kinds)
        if (text.startsWith(word))
            return message;
    const QString words = db_error_words(text);
    return written_in_chinese(words) ? words : db_error_plain;
}

namespace {

QString failure_text(const QString& lead, const QString& error_text)
{
    const QString message = db_error_message(error_text);
    if (lead.isEmpty())
        return message;
    return message == db_error_plain ? lead : lead + QLatin1Char('\n') + message;
}

QString failure_detail(const QString& shown, const QString& error_text)
{
    const QString raw = error_text.trimmed();
    return shown.contains(raw) ? QString() : raw;
}

}  // namespace

void warn_db_failure(QObject* owner, const QString& lead, const QString& error_text)
{
    const QString text = failure_text(lead, error_text);
    seam::warning(owner, text, failure_detail(text, error_text));
}

void show_db_failure(QObject* owner, const QString& lead, const QString& error_text)
{
    const QString text = failure_text(lead, error_text);
    seam::error(owner, text, failure_detail(text, error_text));
}
