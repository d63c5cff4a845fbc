#pragma once

// What the user list (u_userfrm.h) and its add/change dialog (u_useradddlg.h)
// ask of the server: the list of users, whether a user id is taken, and the
// one procedure that adds, changes and deletes a user.

#include "dataclass.h"

#include <QStringList>
#include <QVariantList>

#include <optional>

namespace userlist {

// The list's statement and its bound values: every user for a login of the
// group exactly "ADMIN", otherwise the users of the login's network. The
// password hashes are not read: the list never shows them.
struct ListQuery {
    QString sql;
    QVariantList values;
};
ListQuery list_query(const QString& login_group, const QString& login_network);

// The list's columns in grid order, as the statement names them.
const QStringList& list_columns();

// Whether a user already has the id, compared as the staff key compares ids
// (trimmed, without regard to case; "%" and "_" are characters like any
// other). Nothing when the server could not be asked.
std::optional<bool> id_taken(const QString& userid);

inline const QString text_no_right = QStringLiteral("你沒有修改用戶的權限！！！");
inline const QString text_user_gone = QStringLiteral("此用戶已經不存在！！！");
inline const QString text_no_password = QStringLiteral("密碼不能為空！！！");
inline const QString text_unknown_group = QStringLiteral("用戶組不存在！！！");

// After Tuser_save::run(): true when the server did it. Otherwise tells the
// user over `window`: a refusal as its warning; a lost link or a time-out
// through the shared link handling; any other error (a duplicate user id:
// the unique key's "重復鍵" text) as the server's own text.
bool report_save(QObject* window, const std::optional<int>& answer, const DbError& error);

}  // namespace userlist

// st_kestrova_user_save: adds (op_add), changes (op_change) or deletes
// (op_delete) one user as the administrator `operator_`.
class Tuser_save : public DataClass {
public:
    explicit Tuser_save(ServerLink* link = nullptr);

    // The server's answers besides done.
    enum Refusal { done = 0, no_right = 1, user_gone = 2, no_password = 3, no_group = 4 };

    QString operator_;
    QString userid;
    QString name;
    // Scrambled (scramble_login_password); empty on a change keeps the
    // stored password.
    QString passwd;
    QString ns_code;
    QString station;
    QString dept;
    QString group;
    QString group1;
    bool level = false;
    QString remark;

    // The server's return value, or nothing when the call failed (in
    // `error`, which may be nullptr).
    std::optional<int> run(Operation operation, DbError* error);

private:
    qint32 operation_code_ = 0;
};
