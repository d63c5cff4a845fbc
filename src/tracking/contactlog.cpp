/*
 * Builds the contact log's queries as Statement pairs of SQL text and bound values, and runs such
 * a pair through open(). The builders touch no connection, so a caller makes a Statement first and
 * then hands it to open() with the link and the rows to fill. Question marks are bound by
 * position, so values must be added in the order their marks stand in the text.
 */
#include "contactlog.h"

#include "recordset.h"
#include "serverlink.h"

namespace contactlog {

namespace {

// Stops before WHERE so that both searches can add their own condition. The fields are those of
// search_columns() in another order, so the two lists cannot be matched by position.
const QString search_select = QStringLiteral(
    "SELECT m.jobno, m.\"date\", m.name, m.status, m.dialog, m.answer, m.remark, m.clno FROM mark m");

}  // namespace

QStringList status_items()
{
    return {status_open, status_in_hand, status_finished};
}

Statement notes_of_waybill(const QString& jobno)
{
    // The aliases must stay spelled as in note_columns(). The id settles the order of notes with
    // the same time.
    return {QStringLiteral("SELECT m.jobno AS \"提單號碼\", m.\"date\" AS \"時間\", m.name AS \"受理人\","
                           " m.status AS \"狀態\", m.dialog AS \"咨詢內容\", m.answer AS \"處理說明\","
                           " m.remark AS \"備注\""
                           " FROM mark m WHERE m.jobno = ? AND m.isproblem = '3' ORDER BY m.\"date\", m.id"),
            {jobno}};
}

QStringList note_columns()
{
    return {QStringLiteral("提單號碼"), QStringLiteral("時間"),     QStringLiteral("受理人"), QStringLiteral("狀態"),
            QStringLiteral("咨詢內容"), QStringLiteral("處理說明"), QStringLiteral("備注")};
}

QStringList waybill_numbers(const QString& memo_text)
{
    QStringList out;
    for (const QString& line : memo_text.split(QLatin1Char('\n'))) {
        // Trimming also drops the carriage return of a CRLF line; a number entered twice stays
        // twice.
        const QString number = line.trimmed();
        if (!number.isEmpty())
            out << number;
    }
    return out;
}

Statement notes_of_waybills(const QStringList& numbers)
{
    // One value carries every number, one a line (a trimmed memo line holds
    // no line break), so a long memo never meets the limit on parameters.
    return {search_select
                + QStringLiteral(" WHERE m.jobno = ANY (string_to_array(?, chr(10)))"
                                 " ORDER BY m.jobno, m.\"date\", m.id"),
            {numbers.join(QLatin1Char('\n'))}};
}

Statement notes_by_time(const QDateTime& from, const QDateTime& to, const QString& status, const QString& handler)
{
    Statement s;
    s.sql = search_select + QStringLiteral(" WHERE m.isproblem = '3' AND m.\"date\" BETWEEN ? AND ?");
    s.values << from << to;
    if (!handler.isEmpty()) {
        s.sql += QStringLiteral(" AND m.name = ?");
        s.values << handler;
    }
    // NOT EXISTS looks at the waybill's whole log, not just the period: an open note from May is
    // left out once a finishing note exists in June.
    if (status == status_open || status == status_in_hand) {
        s.sql += QStringLiteral(" AND m.status = ?"
                                " AND NOT EXISTS (SELECT 1 FROM mark f"
                                " WHERE f.jobno = m.jobno AND f.isproblem = '3' AND f.status = '處理完畢')"
                                " ORDER BY m.jobno, m.\"date\", m.id");
        s.values << status;
        // The ORDER BY is already in the text, so falling through would append a second one.
        return s;
    }
    // Any status text other than the three known ones adds no condition and lists every note, as
    // an empty one does.
    if (status == status_finished) {
        s.sql += QStringLiteral(" AND m.status = ?");
        s.values << status;
    }
    s.sql += QStringLiteral(" ORDER BY m.\"date\", m.id");
    return s;
}

QStringList search_columns()
{
    return {QStringLiteral("date"),   QStringLiteral("jobno"),  QStringLiteral("clno"),   QStringLiteral("name"),
            QStringLiteral("status"), QStringLiteral("dialog"), QStringLiteral("answer"), QStringLiteral("remark")};
}

bool open(ServerLink* link, RecordSet* rows, const Statement& statement, DbError* error)
{
    DbError local;
    DbError& err = error ? *error : local;
    // Clears what an earlier call left, since is_error() below decides whether the query runs.
    err = DbError();
    if (!link) {
        rows->close();
        err = DbError::link(QStringLiteral("沒有服務器連接"));
        return false;
    }
    const QSqlDatabase db = link->database(&err);
    if (!err.is_error() && rows->open_query(db, statement.sql, statement.values, &err))
        return true;
    rows->close();
    return false;
}

}  // namespace contactlog
