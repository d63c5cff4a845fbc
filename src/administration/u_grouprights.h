#pragma once

// The user groups and their menu rights as the group windows keep them: the
// rule for a new group's name, which groups the group window lists, the
// rows of stagg_kestrova as the rights tree shows them, and the procedures
// that add a group with its rights, save a group's rights and drop a group.
//
// stagg_kestrova keeps one Boolean column per group, named after the group,
// because the menu reads the rights that way. The client never writes DDL:
// the procedures take the name as a value, check it by the same rule as
// here and quote it as an identifier themselves. Each sends the user logged
// in, and the server refuses one who is not an enabled administrator.

#include "dataclass.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class RecordSet;

namespace group_rights {

// The server refused the user logged in (not an enabled administrator).
inline const QString text_no_right = QStringLiteral("你沒有修改用戶組的權限！！！");

inline const QString table_sql = QStringLiteral("select * from stagg_kestrova order by item_id");
// item_id, item_name, item_num; the groups follow.
constexpr int item_columns = 3;

// A longer name could not be given to a user (staff."group" holds 30
// characters) or would be cut by the server (an identifier keeps 63 bytes of
// UTF-8: 21 Chinese characters).
constexpr int name_max_characters = 30;
constexpr int name_max_bytes = 63;

enum class NameFault { None, Empty, LeadingDigit, Duplicate, BadCharacter, TooLong };

// A name as typed (already upper-cased), checked in this order: empty;
// beginning with a digit or "."; equal to a column of the table without
// regard to case; a character other than a Latin letter, a digit, "_" or a
// Chinese character; too long.
NameFault check_name(const QString& name, const QStringList& columns);
bool is_name_character(char32_t c);

// ADMIN and ADMIN_AREA, in any case, are never dropped.
bool is_protected(const QString& group);
// Whether the group window lists the group to a user of `login_group`:
// groups beginning with "ADMIN" (in any case) only to the group ADMIN.
bool is_listed(const QString& group, const QString& login_group);

// Opens table_sql into `table` on the server data module's connection; on
// failure the table stays as it was and `error` says why.
bool read_table(RecordSet& table, DbError* error);

// Every column name of the table, and those from the fourth on.
QStringList all_columns(const RecordSet& table);
QStringList group_columns(const RecordSet& table);

// A row of the table as the rights tree shows it, with the group's right
// (false when the group has no column).
struct ItemRow {
    QString item_id;
    QString item_name;
    int item_num = 1;  // level in the menu, 1 for a top menu
    bool allowed = false;
};
QList<ItemRow> item_rows(const RecordSet& table, const QString& group);

}  // namespace group_rights

// Adds a group: its column and its rights in one transaction.
class Tgroup_add : public DataClass {
public:
    enum Result { added = 0, bad_name = 1, duplicate = 2, too_long = 3, not_allowed = 5 };

    explicit Tgroup_add(ServerLink* link = nullptr);

    QString group_name;
    // Item ids and their rights; rows not named get none.
    QList<std::pair<QString, bool>> rights;

    // The server's answer, or nothing when the call failed (in `error`).
    std::optional<int> run(DbError* error);

private:
    QString operator_;  // the user logged in
    QString rights_text_;
};

// Saves the rights of one group, if nobody changed them since they were read.
class Tgroup_rights : public DataClass {
public:
    enum Result { saved = 0, no_group = 2, changed_meanwhile = 4, not_allowed = 5 };

    struct Change {
        QString item_id;
        bool was = false;  // as read with the tree
        bool allowed = false;
    };

    explicit Tgroup_rights(ServerLink* link = nullptr);

    QString group_name;
    QList<Change> rights;

    std::optional<int> run(DbError* error);

private:
    QString operator_;  // the user logged in
    QString rights_text_;
};

// Drops a group's column.
class Tgroup_drop : public DataClass {
public:
    enum Result { dropped = 0, protected_group = 1, no_group = 2, not_allowed = 5 };

    explicit Tgroup_drop(ServerLink* link = nullptr);

    QString group_name;

    std::optional<int> run(DbError* error);

private:
    QString operator_;  // the user logged in
};
