/*
 * Builds the SQL that reads the staff list, checks whether a user id exists, and writes one user
 * through a server procedure. A caller fills the public fields of Tuser_save, calls run(), and
 * passes the answer and the error to report_save(), which turns them into a message and a yes or
 * no. No answer at all means the call failed, which is kept apart from a refusal that the server
 * returned as a number.
 */
#include "u_userdata.h"

#include "d_getuser.h"
#include "datamodule1.h"
#include "pgcall.h"
#include "seam.h"
#include "tlinkserver_status.h"

namespace userlist {

ListQuery list_query(const QString& login_group, const QString& login_network)
{
    // "group" is a reserved word in SQL, so the column has to stay quoted here.
    const QString select = QStringLiteral(
        "SELECT s.userid, s.name, s.ns_code, s.station, s.dept, s.\"group\", s.group1, s.level, s.remark "
        "FROM staff s");
    if (login_group == QLatin1String("ADMIN"))
        return {select + QStringLiteral(" ORDER BY s.userid"), {}};
    // A login of group "admin" in lower case also lands here, since the comparison above is exact.
    // The network travels as a bound value, so quotes in it cannot change the statement.
    return {select + QStringLiteral(" WHERE s.group1 = ? ORDER BY s.userid"), {login_network}};
}

const QStringList& list_columns()
{
    static const QStringList columns{"userid", "name", "ns_code", "station", "dept", "group", "group1", "level",
                                     "remark"};
    return columns;
}

// An empty result must not be read as "free": it covers a missing link, a failed connection and a
// failed query. With "BOB" stored, " bob " is trimmed, matches through upper(), counts 1 and gives
// true.
std::optional<bool> id_taken(const QString& userid)
{
    ServerLink* link = TDataModule1::server_link();
    if (!link)
        return std::nullopt;
    DbError error;
    const QSqlDatabase db = link->database(&error);
    if (error.is_error())
        return std::nullopt;
    pgcall::Reply reply;
    // The unique index of staff is on upper(userid).
    if (!pgcall::exec(db, QStringLiteral("SELECT count(*) FROM staff s WHERE upper(s.userid) = upper(?)"),
                      {userid.trimmed()}, &reply, &error)
        || reply.row_count() < 1)
        return std::nullopt;
    return reply.value(0, 0).toLongLong() > 0;
}

bool report_save(QObject* window, const std::optional<int>& answer, const DbError& error)
{
    if (!answer) {
        if (Tlinkserver_status::classify_error(error.text) != Tlinkserver_status::other_error)
            Tlinkserver_status::report_failure(window, error, QString());
        else
            show_db_failure(window, {}, error.text);
        return false;
    }
    switch (*answer) {
    case Tuser_save::done:
        return true;
    case Tuser_save::user_gone:
        seam::warning(window, text_user_gone);
        break;
    case Tuser_save::no_password:
        seam::warning(window, text_no_password);
        break;
    case Tuser_save::no_group:
        seam::warning(window, text_unknown_group);
        break;
    // no_right arrives here, together with a number that Refusal does not name.
    default:
        seam::warning(window, text_no_right);
        break;
    }
    return false;
}

}  // namespace userlist

Tuser_save::Tuser_save(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_user_save"), link)
{
    integer("@addorupdate", operation_code_);
    text("@operator", operator_, 20);
    text("@userid", userid, 20);
    text("@name", name, 30);
    text("@passwd", passwd, scrambled_password_size);
    text("@ns_code", ns_code, 20);
    text("@station", station, 30);
    text("@dept", dept, 20);
    text("@usergroup", group, 30);
    text("@group1", group1, 20);
    boolean("@level", level);
    text("@remark", remark, 200);
}

std::optional<int> Tuser_save::run(Operation operation, DbError* error)
{
    // Set before call(), because the constructor bound this member to @addorupdate.
    operation_code_ = operation;
    if (!call(error))
        return std::nullopt;
    return last_return_value();
}
