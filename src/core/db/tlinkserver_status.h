#pragma once

// How every module calls the server: preparing procedures, opening queries
// and running procedures with the shared handling of a lost link, and the
// standard error boxes.

#include "dberror.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <memory>

class QObject;
class RecordSet;
class ServerLink;
class StoredProc;

class Tlinkserver_status {
public:
    // Link-error codes of a failed call's text.
    enum { link_lost = 1, server_busy = 2, other_error = 10 };

    // Reads the parameter list of a procedure object made on its link (a
    // data class makes it). On failure the object is freed (so the next use
    // prepares again) and, with `warn`, "無法刷新參數，可能服務器已中斷！！！"
    // is shown.
    static bool prepare_proc(QObject* window, std::unique_ptr<StoredProc>& proc, bool warn);
    static int classify_error(const QString& text);

    // Open a SELECT on the server connection (values bound in the order of
    // the "?" in the text) / run a procedure. A lost link or a time-out is
    // reported once by the link handling; any other error shows
    // `failure_text` as a warning unless it is empty. False on any error.
    static bool open_query(QObject* window, RecordSet* query, const QString& sql, const QString& failure_text,
                           const QVariantList& values = {});
    // The same with the date-times bound for ":date1" and ":date2" in the text
    // (and `values` for its "?").
    static bool open_dated_query(QObject* window, RecordSet* query, const QString& sql, const QDateTime& date1,
                                 const QDateTime& date2, const QString& failure_text, const QVariantList& values = {});
    // A procedure that returns rows; its first row set is loaded into `into`
    // when given.
    static bool open_proc(QObject* window, StoredProc& proc, const QString& failure_text, RecordSet* into = nullptr);
    static bool exec_proc(QObject* window, StoredProc& proc, const QString& failure_text);

    // The shared reaction to a failed call; false always.
    static bool report_failure(QObject* window, const DbError& error, const QString& failure_text);
};

// Opens a SELECT on the given connection; on failure the link handling and,
// for other errors, "無法獲取<subject>的資料！！！".
bool run_select(QObject* window, RecordSet* query, const QSqlDatabase& db, const QString& sql, const QString& subject,
                const QVariantList& values = {});

// "打開數據表失敗！！！(<table>)", title "錯誤".
void warn_table_open_failed(QObject* owner, const QString& table);
// "打開注冊表失敗，請重新設置！！！", title "錯誤".
void warn_registry_open_failed(QObject* owner);

// A delete the server allows only with the user's password: true when the
// server accepted it. `table` names what is deleted ("折讓"); the server takes
// it only from its own list. A wrong password warns "密碼錯誤".
bool delete_with_password(QObject* window, const QString& jobno, const QString& name, bool confirm,
                          const QString& password, const QString& memo, const QString& table);

// Replaces ":name" placeholders (outside quotes) by "?" and lists the bound
// values in their order of appearance; "?" take `positional` in order.
// Exposed for tests.
QString bind_placeholders(const QString& sql, const QVariantMap& named, const QVariantList& positional,
                          QVariantList* values);
