/*
 * Wraps calls to the server so that a window gets a plain true or false, with failures reported on
 * the way. Queries and procedures hand their error text to report_failure, which classifies it and
 * lets the link handling decide whether the caller's own warning is still shown. Dated queries
 * first pass through bind_placeholders, which turns named dates into positional values. run_select
 * works on a connection supplied by the caller, and the password delete fills the data module's
 * shared procedure object before running it.
 */
#include "tlinkserver_status.h"

#include "datamodule1.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "mycommon.h"
#include "recordset.h"
#include "seam.h"
#include "storedproc.h"

namespace {

bool open_on_server(QObject* window, RecordSet* query, const QString& sql, const QVariantList& values,
                    const QString& failure_text)
{
    ServerLink* link = TDataModule1::server_link();
    if (!link || !query)
        return Tlinkserver_status::report_failure(window, DbError::link(QStringLiteral("沒有服務器連接")), failure_text);
    DbError error;
    const QSqlDatabase db = link->database(&error);
    // The link's error is tested first, so no query is tried after a failed connection and the
    // report keeps the link's own reason.
    if (!error.is_error() && query->open_query(db, sql, values, &error))
        return true;
    return Tlinkserver_status::report_failure(window, error, failure_text);
}

}  // namespace

bool Tlinkserver_status::prepare_proc(QObject* window, std::unique_ptr<StoredProc>& proc, bool warn)
{
    DbError error;
    // prepare runs with its default look_up, so a function the server lacks already fails here. A
    // null proc takes the same failure path.
    if (proc && proc->prepare(&error))
        return true;
    // This empties the caller's own pointer: references taken from it earlier dangle, and a new
    // object must be made before the next attempt.
    proc.reset();
    if (warn)
        seam::warning(window, QStringLiteral("無法刷新參數，可能服務器已中斷！！！"));
    return false;
}

// Works purely on phrases in the message, so a reworded message changes its class. The lost link
// is tested first: a text holding both "連接失敗" and "超時" gives 1, not 2, and an empty text gives 10.
int Tlinkserver_status::classify_error(const QString& text)
{
    if (text.contains(QStringLiteral("連接失敗")) || text.contains(QStringLiteral("一般性網絡錯誤")))
        return link_lost;
    if (text.contains(QStringLiteral("超時")))
        return server_busy;
    return other_error;
}

bool Tlinkserver_status::report_failure(QObject* window, const DbError& error, const QString& failure_text)
{
    // The link handling stands first in the condition so that it runs even when failure_text is
    // empty.
    if (handle_link_error_code(window, classify_error(error.text)) && !failure_text.isEmpty())
        seam::warning(window, failure_text);
    return false;
}

bool Tlinkserver_status::open_query(QObject* window, RecordSet* query, const QString& sql,
                                    const QString& failure_text, const QVariantList& values)
{
    return open_on_server(window, query, sql, values, failure_text);
}

bool Tlinkserver_status::open_dated_query(QObject* window, RecordSet* query, const QString& sql,
                                          const QDateTime& date1, const QDateTime& date2,
                                          const QString& failure_text, const QVariantList& values)
{
    // For "d >= :date1 and d < :date2 and k = ?" the bound list becomes date1, date2, values[0].
    QVariantList bound;
    const QString text = bind_placeholders(
        sql, {{QStringLiteral("date1"), date1}, {QStringLiteral("date2"), date2}}, values, &bound);
    return open_on_server(window, query, text, bound, failure_text);
}

bool Tlinkserver_status::open_proc(QObject* window, StoredProc& proc, const QString& failure_text, RecordSet* into)
{
    DbError error;
    if (!proc.open(&error))
        return report_failure(window, error, failure_text);
    if (into) {
        // result() returns a reference into proc, so this copy is what gets moved; the procedure
        // keeps its row sets.
        RowSet rows = proc.result();
        into->load(std::move(rows));
    }
    return true;
}

bool Tlinkserver_status::exec_proc(QObject* window, StoredProc& proc, const QString& failure_text)
{
    DbError error;
    if (!proc.exec_proc(&error))
        return report_failure(window, error, failure_text);
    return true;
}

bool run_select(QObject* window, RecordSet* query, const QSqlDatabase& db, const QString& sql,
                const QString& subject, const QVariantList& values)
{
    DbError error;
    if (query && query->open_query(db, sql, values, &error))
        return true;
    // Without a query object nothing ran and error is still blank, so it is given a text before
    // the handler sees it.
    if (!query)
        error = DbError::other(QStringLiteral("沒有數據集"));
    if (handle_db_error(window, error.text))
        seam::warning(window, QStringLiteral("無法獲取%1的資料！！！").arg(subject));
    return false;
}

void warn_table_open_failed(QObject* owner, const QString& table)
{
    seam::error(owner, QStringLiteral("打開數據表失敗！！！(%1)").arg(table));
}

void warn_registry_open_failed(QObject* owner)
{
    seam::error(owner, QStringLiteral("打開注冊表失敗，請重新設置！！！"));
}

bool delete_with_password(QObject* window, const QString& jobno, const QString& name, bool confirm,
                          const QString& password, const QString& memo, const QString& table)
{
    TDataModule1* module = TDataModule1::instance();
    if (!module)
        return false;
    // A reference to the module's one object: a field not assigned here would carry over from the
    // previous delete.
    Ttable_delete& proc = module->ADOStored_table_delete;
    const LoginValues& who = login();
    proc.jobno = jobno;
    proc.name = name;
    proc.loc_code = who.login_station_code;
    proc.operator_ = who.login_userid;
    proc.network = who.login_network;
    proc.tablename = table;
    proc.memo = memo;
    proc.passwd = scramble_login_password(password);
    proc.isok = confirm;
    const std::optional<int> answer = proc.run(nullptr);
    if (!answer)
        return false;
    // Only the answer 1 means refusal; other numbers count as accepted. No answer at all returned
    // false above, without a message from this function.
    if (*answer == 1) {
        seam::warning(window, QStringLiteral("密碼錯誤"));
        return false;
    }
    return true;
}

QString bind_placeholders(const QString& sql, const QVariantMap& named, const QVariantList& positional,
                          QVariantList* values)
{
    QString out;
    out.reserve(sql.size());
    values->clear();
    qsizetype next_positional = 0;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            out.append(c);
            // A doubled quote inside a literal closes and at once reopens it, so 'it''s :x' is
            // copied unchanged.
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out.append(c);
            continue;
        }
        if (c == QLatin1Char('?')) {
            // When positional runs out, value() yields an invalid QVariant, which keeps one value
            // per "?"; surplus values are ignored.
            values->append(positional.value(next_positional++));
            out.append(c);
            continue;
        }
        // ":name", but not "::type" casts.
        if (c == QLatin1Char(':') && i + 1 < sql.size() && (sql.at(i + 1).isLetter() || sql.at(i + 1) == QLatin1Char('_'))
            && (i == 0 || sql.at(i - 1) != QLatin1Char(':'))) {
            qsizetype j = i + 1;
            while (j < sql.size() && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            // Keys in named must be lower case, since the name is lowered before the lookup. An
            // unknown name falls through and stays in the text as written.
            const auto it = named.constFind(name.toLower());
            if (it != named.constEnd()) {
                values->append(it.value());
                out.append(QLatin1Char('?'));
                // The loop's ++i then lands on j: with ":date1" at 10, j is 16, i becomes 15 and
                // copying resumes at 16.
                i = j - 1;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}
