/*
 * Builds the SQL and bound values for reading station messages, checks a message before it is
 * saved, and wraps the server procedures that write messages. In the reads, the values are
 * appended in the order of the placeholders, so text and list must change together. In the
 * writers, each constructor binds members to named parameters; the caller fills the members and
 * then calls run, which gives the server's answer, or -1 when the call failed.
 */
#include "messageboard.h"

#include "big5.h"

#include <QStringList>

namespace messageboard {

QString drafts_sql()
{
    // The id is looked up in staff without regard to case or outer spaces, and mark.userid is then
    // compared with the spelling stored there. An unknown id makes the subquery null, so no row
    // matches.
    return QStringLiteral(
        "SELECT * FROM mark"
        " WHERE isproblem = '9'"
        "   AND userid = (SELECT s.userid FROM staff s WHERE upper(s.userid) = upper(btrim(?)))"
        " ORDER BY \"date\", id");
}

QVariantList drafts_values(const QString& userid)
{
    return {userid};
}

ListQuery published_query(const QDateTime& from, const QDateTime& to, Visibility visibility,
                          const QString& station_code, const QString& station_name, const QString& network)
{
    ListQuery q;
    q.sql = QStringLiteral(
        "SELECT id, name, \"date\", dialog, loc_code, loc_name, ctrno, ctrname, isproblem, subject FROM mark"
        " WHERE \"date\" BETWEEN ? AND ? AND isproblem = '2'");
    q.values = {from, to};
    switch (visibility) {
    case Visibility::own_station:
        // Two placeholders, so two values follow: the code, then the name. The brackets keep the
        // OR inside the date and kind conditions; without them a match by name would ignore both.
        q.sql += QStringLiteral(
            " AND (upper(btrim(loc_code)) = upper(btrim(?)) OR kestrova_message_for_station(ctrname, ?)"
            " OR ctrname = '所有站點')");
        q.values << station_code << station_name;
        break;
    case Visibility::own_network:
        q.sql += QStringLiteral(" AND (upper(btrim(ctrno)) = upper(btrim(?)) OR ctrname = '所有站點')");
        q.values << network;
        break;
    case Visibility::all:
        break;
    }
    // Added last, because each visibility may still extend the WHERE clause above.
    q.sql += QStringLiteral(" ORDER BY \"date\", id");
    return q;
}

bool addressed_to(const QString& ctrname, const QString& station_name)
{
    const QString wanted = station_name.trimmed();
    // Tested before the empty name, so a message to every station also reaches a user without a
    // station name.
    if (ctrname.trimmed() == all_stations)
        return true;
    if (wanted.isEmpty())
        return false;
    // "A;B;" splits into "A", "B" and an empty entry; the empty one cannot match, as `wanted` is
    // not empty here.
    const QStringList entries = ctrname.split(QLatin1Char(';'));
    for (const QString& entry : entries) {
        if (entry.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

Refusal check_message(const QString& subject, const QString& dialog, bool to_all, const QString& targets)
{
    if (subject.trimmed().isEmpty())
        return {QStringLiteral("主題不能為空！！！"), Field::subject};
    if (big5_length(subject.trimmed()) > subject_bytes)
        return {QStringLiteral("主題不能超過30個字！！！"), Field::none};
    if (dialog.trimmed().isEmpty())
        return {QStringLiteral("內容不能為空！！！"), Field::dialog};
    // Measured in bytes after trimming: 400 two-byte characters make 800 and pass, one more letter
    // makes 801 and is refused.
    if (big5_length(dialog.trimmed()) > dialog_bytes)
        return {QStringLiteral("內容長度不能超過400個字！！！"), Field::none};
    if (!to_all && targets.trimmed().isEmpty())
        return {QStringLiteral("請選擇站點！！！"), Field::dialog};
    return {};
}

}  // namespace messageboard

namespace {

// The call is made while the argument is evaluated, so the return value is read only after it has
// finished.
int answer(DataClass& proc, bool called)
{
    return called ? proc.last_return_value() : -1;
}

}  // namespace

// The sizes are the server's limits; the board's byte checks come first, so
// nothing it lets through is ever cut here.
Tmessage_save::Tmessage_save(ServerLink* link) : DataClass(QStringLiteral("kestrova_message_save"), link)
{
    text("@operator", operator_, 20);
    integer("@id", id, ParamDirection::InputOutput);
    text("@subject", subject, 30);
    text("@dialog", dialog, 800);
    text("@ctrname", ctrname, 1000);
    text("@ctrno", ctrno, 30);
    text("@name", name, 30);
    text("@loc_code", loc_code, 20);
    text("@loc_name", loc_name, 30);
}

int Tmessage_save::run(DbError* error)
{
    if (!call(error))
        return -1;
    // Brings the in-out `id` back, so that after an add it holds the new message's key.
    take_answers();
    return last_return_value();
}

Tmessage_delete::Tmessage_delete(ServerLink* link) : DataClass(QStringLiteral("kestrova_message_delete"), link)
{
    text("@operator", operator_, 20);
    integer("@id", id);
}

int Tmessage_delete::run(DbError* error)
{
    return answer(*this, call(error));
}

Tmessage_publish::Tmessage_publish(ServerLink* link) : DataClass(QStringLiteral("kestrova_message_publish"), link)
{
    text("@operator", operator_, 20);
}

int Tmessage_publish::run(DbError* error)
{
    return answer(*this, call(error));
}

Tmessage_delete_published::Tmessage_delete_published(ServerLink* link)
    : DataClass(QStringLiteral("kestrova_message_delete_published"), link)
{
    text("@operator", operator_, 20);
    integer("@id", id);
}

int Tmessage_delete_published::run(DbError* error)
{
    return answer(*this, call(error));
}
