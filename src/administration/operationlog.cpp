/*
 * Builds SQL texts with their bound values for reading the server's log and its operation kinds,
 * and runs such a pair on a RecordSet. by_time and by_waybills start from the same column list and
 * share restrict_to for station and user. The values are positional, so whoever adds a ? to the
 * text must append its value at the same point.
 */
#include "operationlog.h"

#include "recordset.h"

namespace operation_log {

namespace {

QString select_columns()
{
    QStringList out;
    for (const Column& c : columns())
        out << QStringLiteral("l.") + c.field.toLower();
    return QStringLiteral("SELECT ") + out.join(QStringLiteral(", ")) + QStringLiteral("\n  FROM log l");
}

// Appends AND terms only, so the statement must already have its WHERE and must not yet have its
// ORDER BY.
void restrict_to(Statement& s, const std::optional<QString>& station, const std::optional<QString>& userid)
{
    // Codes compare as the server's keys do: equal without regard to case.
    if (station) {
        // coalesce turns a NULL code into '', so an empty code given also finds the rows where the
        // column is NULL.
        s.sql += QStringLiteral("\n   AND upper(coalesce(l.loc_code, '')) = upper(?)");
        s.values << *station;
    }
    if (userid) {
        s.sql += QStringLiteral("\n   AND upper(coalesce(l.userid, '')) = upper(?)");
        s.values << *userid;
    }
}

}  // namespace

const QList<Column>& columns()
{
    static const QList<Column> list = {
        {QStringLiteral("DATETM"), QStringLiteral("操作時間")},   {QStringLiteral("NAME"), QStringLiteral("類型")},
        {QStringLiteral("USERID"), QStringLiteral("用戶ID")},     {QStringLiteral("JOBNO"), QStringLiteral("運單號碼")},
        {QStringLiteral("loc_code"), QStringLiteral("站點")},     {QStringLiteral("DESCRIPTIO"), QStringLiteral("備注")},
        {QStringLiteral("network"), QStringLiteral("網絡代號")},
    };
    return list;
}

Statement by_time(const ByTime& c)
{
    Statement s;
    s.sql = select_columns() + QStringLiteral("\n WHERE l.datetm BETWEEN ?::timestamp AND ?::timestamp");
    s.values << c.from << c.to;
    restrict_to(s, c.station, c.userid);
    const QString kind = c.kind.trimmed();
    if (!kind.isEmpty()) {
        s.sql += QStringLiteral("\n   AND l.name = ?");
        s.values << kind;
    }
    s.sql += QStringLiteral("\n ORDER BY l.datetm");
    return s;
}

QStringList waybill_numbers(const QString& memo_text)
{
    QStringList out;
    for (const QString& line : memo_text.split(QLatin1Char('\n'))) {
        const QString number = line.trimmed();
        // The comparison minds case: the lines "A1", " a1" and "A1 " give A1 and a1.
        if (!number.isEmpty() && !out.contains(number))
            out << number;
    }
    return out;
}

Statement by_waybills(const QStringList& jobnos, const std::optional<QString>& station,
                      const std::optional<QString>& userid)
{
    Statement s;
    if (jobnos.isEmpty()) {
        // The statement still names the full column list, so the result has its usual fields and
        // just no rows.
        s.sql = select_columns() + QStringLiteral("\n WHERE false");
        return s;
    }
    // One value carries every number, one a line, so a long list never
    // meets the server's limit on parameters; plain equality lets the index
    // on jobno serve it.
    s.sql = select_columns() + QStringLiteral("\n WHERE l.jobno = ANY (string_to_array(?, chr(10)))");
    // The line feed here must match the chr(10) that splits the value on the server; a number
    // containing one would be taken as two.
    s.values << jobnos.join(QLatin1Char('\n'));
    restrict_to(s, station, userid);
    s.sql += QStringLiteral("\n ORDER BY l.jobno, l.datetm");
    return s;
}

Statement kinds()
{
    return {QStringLiteral("SELECT s.name FROM sysname s ORDER BY s.name"), {}};
}

bool open(RecordSet* rows, const QSqlDatabase& db, const Statement& statement, DbError* error)
{
    return rows->open_query(db, statement.sql, statement.values, error);
}

}  // namespace operation_log
