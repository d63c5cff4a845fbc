/*
 * Decides who may change a problem row in mark, builds the SELECT statements that list such rows,
 * and wraps the three server procedures that write them. A List carries a condition, its bound
 * values and an order; statement() turns it into full SQL and open() runs it on a RecordSet. The
 * three classes tie their fields to procedure parameters in the constructor, so a caller fills the
 * fields first and then calls enter() or save_handling(). Answers come back as the procedure's
 * return value, as output fields, or as one result row per number.
 */
#include "problem.h"

#include "recordset.h"
#include "recordid.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A JSON array of any length goes as one text.
constexpr int unbounded = 1 << 30;

const QString list_select = QStringLiteral(
    "SELECT id, version, jobno, dialog, answer, ctrname, status, stat_code, stat_name, loc_name, name, \"date\","
    " dispose_name, dispose_date, clno, remark, loc_code, ctrno, isproblem FROM mark");

}  // namespace

namespace problem {

QStringList status_texts()
{
    return {status_open, status_in_hand, status_finished};
}

// Each match replaces the whole Rights value instead of adding to it, so the order of the three
// tests is the rule. For a finished row the responsible station may still change the result, but
// if its own_type is "2" the last test wins and leaves only `may` true. With no match all four
// stay false.
Rights handling_rights(const QString& row_loc_code, const QString& row_ctrname, const QString& row_status,
                       const QString& own_code, const QString& own_name, const QString& own_type)
{
    const bool finished = row_status == status_finished;
    // The blank test comes first because an empty own code would otherwise equal an empty
    // loc_code.
    const bool entering = !own_code.trimmed().isEmpty()
                       && row_loc_code.trimmed().compare(own_code.trimmed(), Qt::CaseInsensitive) == 0;
    // contains() is true for an empty string, so without the blank test a user with no station
    // name would count as responsible for every row.
    const bool responsible = !own_name.trimmed().isEmpty()
                          && row_ctrname.contains(own_name.trimmed(), Qt::CaseInsensitive);
    Rights r;
    if (entering)
        r = {true, false, !finished, !finished};
    if (responsible)
        r = {true, false, entering, true};
    if (own_type.trimmed() == QLatin1String("2"))
        r = {true, !finished, !finished, !finished};
    return r;
}

// Only the first five characters count, in either case: "Admin2" passes, " admin" with a leading
// blank does not. The station test needs a code that isn't empty, otherwise a user without a
// station would match a centre code that is empty too.
bool unrestricted(const QString& group, const QString& station_code, const QString& center_stano)
{
    return group.left(5).toUpper() == QLatin1String("ADMIN")
        || (!station_code.isEmpty() && station_code == center_stano);
}

// Placeholders are positional, so each piece of SQL appends its values in the same step; moving
// one without the other shifts every later value.
List period(const QDate& from, const QDate& to, const QString& station_code, const QString& station_name,
            const QString& status)
{
    List l;
    l.where = QStringLiteral("isproblem = '1' AND \"date\" >= ? AND \"date\" < ?");
    // The upper bound is midnight after the last day and is excluded: with `to` at 5 March the
    // limit is 6 March 00:00, so a row from 23:59:59 on the 5th is still listed.
    l.values << QDateTime(from, QTime(0, 0)) << QDateTime(to.addDays(1), QTime(0, 0));
    // The name is bound twice, once for the <> '' test and once for the search. PostgreSQL's
    // position() returns 1 for an empty search text, so without that test an empty name would
    // match every row.
    if (!station_code.isEmpty() || !station_name.isEmpty()) {
        // Containment by position: a typed % or _ is a character, not a pattern.
        l.where += QStringLiteral(
            " AND (upper(loc_code) = upper(?) OR (? <> '' AND position(upper(?) IN upper(coalesce(ctrname, ''))) > 0))");
        l.values << station_code << station_name << station_name;
    }
    if (!status.isEmpty()) {
        l.where += QStringLiteral(" AND status = ?");
        l.values << status;
    }
    l.order = QStringLiteral("\"date\", loc_code, id");
    return l;
}

List of_waybill(const QString& jobno)
{
    return {QStringLiteral("upper(jobno) = upper(?) AND isproblem = '1'"), {jobno.trimmed()},
            QStringLiteral("\"date\", loc_code, id")};
}

List all_of_waybill(const QString& jobno)
{
    return {QStringLiteral("upper(jobno) = upper(?)"), {jobno.trimmed()}, QStringLiteral("\"date\", id")};
}

// `where` and `order` go into the SQL as plain text, so they must hold fixed SQL only; anything
// typed belongs in `values`.
Statement statement(const List& list, const QList<int>& entered)
{
    // The parentheses keep the list's condition one operand beside the OR added below, whatever
    // operators it contains.
    Statement s{list_select + QStringLiteral(" WHERE (") + list.where + QLatin1Char(')'), list.values};
    if (!entered.isEmpty()) {
        QStringList ids;
        for (int id : entered)
            ids << QString::number(id);
        // All ids travel as one text, such as "12,15", which the server splits into an integer
        // array. That takes a single placeholder however many ids there are, and its value must
        // follow the list's own.
        s.sql += QStringLiteral(" OR id = ANY (string_to_array(?, ',')::integer[])");
        s.values << ids.join(QLatin1Char(','));
    }
    s.sql += QStringLiteral(" ORDER BY ") + list.order;
    return s;
}

// max() without GROUP BY yields exactly one row even when nothing matches, so the caller has to
// test the id for NULL, not the row count.
Statement newest_entry(const QString& jobno)
{
    return {QStringLiteral("SELECT max(id) AS id FROM mark WHERE isproblem = '1' AND upper(jobno) = upper(?)"
                           " AND upper(userid) = upper(kestrova_acting_user(NULL))"),
            {jobno.trimmed()}};
}

Statement categories()
{
    return {QStringLiteral("SELECT id AS code, reason AS name FROM prob ORDER BY id"), {}};
}

bool open(RecordSet* rows, const QSqlDatabase& db, const Statement& statement, DbError* error)
{
    return rows->open_query(db, statement.sql, statement.values, error);
}

// Has an entry for each column of list_select, including those not shown, such as loc_code, which
// handling_rights needs, and id and version, which Tproblem_handle sends back. A column added to
// the select belongs here too.
QList<Column> list_columns()
{
    return {{"JOBNO", "運單號碼", true},      {"DIALOG", "問題原因", true},     {"ANSWER", "處理結果", true},
            {"CTRNAME", "處理站點", true},    {"STATUS", "當前狀態", true},     {"stat_code", "問題代號", true},
            {"stat_name", "問題類別", true},  {"LOC_NAME", "登記站點", true},   {"NAME", "錄入人", true},
            {"DATE", "錄入時間", true},       {"DISPOSE_NAME", "處理人", true}, {"DISPOSE_DATE", "處理時間", true},
            {"CLNO", "", false},              {"REMARK", "", false},            {"LOC_CODE", "", false},
            {"CTRNO", "", false},             {"ISPROBLEM", "", false},         {"id", "", false},
            {"version", "", false}};
}

QString batch_number(const QString& line)
{
    return line.trimmed().toUpper();
}

// Expects the output of batch_number, since blanks would count towards the length: " ab123 "
// becomes "AB123" with 5 characters and passes, "ab12" has 4 and fails.
bool batch_number_sendable(const QString& number)
{
    return number.size() >= 5 && number.size() <= 20;
}

}  // namespace problem

Tproblem_manage::Tproblem_manage(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_manage20050925;1"), link)
{
    text("@mani_id", mani_id, 25);
    // Sent whole: a number too long must match no waybill rather than
    // another one's number cut short.
    text("@jobno", jobno, 100);
    datetime("@stat_date", stat_date);
    text("@stat_time", stat_time, 4);
    text("@stat_code", stat_code, 6);
    text("@stat_name", stat_name, 60);
    text("@loc_code", loc_code, 10);
    text("@loc_name", loc_name, 30);
    text("@operator", operator_, 20);
    datetime("@date", date);
    text("@loc", loc, 30, ParamDirection::InputOutput).sent_empty();
    text("@name", name, 30, ParamDirection::InputOutput).sent_empty();
    text("@dialog", dialog, unbounded);
    text("@answer", answer, unbounded);
    text("@status", status, 30);
    text("@subject", subject, 100);
    boolean("@issave", issave, ParamDirection::InputOutput);
}

int Tproblem_manage::enter(DbError* error)
{
    // Both are input and output parameters, so the answer of an earlier call on the same object
    // would otherwise be sent along as input.
    loc.clear();
    name.clear();
    if (!call(error))
        return failed;
    take_answers();
    return last_return_value() == no_waybill ? no_waybill : recorded;
}

Tproblem_batch::Tproblem_batch(ServerLink* link) : DataClass(QStringLiteral("kestrova_problem_batch;1"), link, 1)
{
    text("@jobnos", jobnos_, unbounded);
    datetime("@stat_date", stat_date);
    text("@stat_time", stat_time, 4);
    text("@stat_code", stat_code, 6);
    text("@stat_name", stat_name, 60);
    text("@loc_code", loc_code, 10);
    text("@loc_name", loc_name, 30);
    text("@operator", operator_, 20);
    datetime("@date", date);
    text("@dialog", dialog, unbounded);
    text("@answer", answer, unbounded);
    text("@status", status, 30);
}

// Answers are matched to numbers by position alone. An empty list of numbers still makes the call,
// with "[]".
QList<int> Tproblem_batch::enter(const QStringList& jobnos, DbError* error)
{
    QJsonArray list;
    for (const QString& jobno : jobnos) {
        QJsonObject o;
        o.insert(QStringLiteral("jobno"), jobno);
        o.insert(QStringLiteral("mani_id"), new_record_id(jobno));
        list.append(o);
    }
    jobnos_ = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
    QList<int> answers;
    if (!call(error))
        return answers;
    const RowSet& rows = result();
    for (int row = 0; row < rows.row_count(); ++row)
        answers << rows.value(row, QStringLiteral("result")).toInt();
    // With a row too few or too many, no answer could be assigned to its number with certainty.
    // Three numbers and two answers therefore give an error and an empty list, not a partial one.
    if (answers.size() != jobnos.size()) {
        if (error)
            *error = DbError::other(QStringLiteral("kestrova_problem_batch: %1 answers for %2 numbers")
                                        .arg(answers.size())
                                        .arg(jobnos.size()));
        answers.clear();
    }
    return answers;
}

Tproblem_handle::Tproblem_handle(ServerLink* link) : DataClass(QStringLiteral("kestrova_problem_handle;1"), link)
{
    integer("@id", id);
    integer("@version", version, ParamDirection::InputOutput);
    text("@operator", operator_, 20);
    text("@jobno", jobno, 100);
    text("@dialog", dialog, unbounded);
    text("@answer", answer, unbounded);
    text("@status", status, 30);
}

int Tproblem_handle::save_handling(DbError* error)
{
    if (!call(error))
        return failed;
    const int code = last_return_value();
    // Outputs are taken over only after a save, so after a refusal `version` still holds the value
    // that was read.
    if (code == saved)
        take_answers();
    return code >= not_allowed && code <= invalid ? code : saved;
}
