#pragma once

// The menu rights table stagg_kestrova: one row per menu item (its number
// first), three columns describing the item, then one flag column per user
// group.

#include <QList>
#include <QStringList>

#include <optional>

class QObject;

// The user groups: the names of the columns of stagg_kestrova from the
// fourth on; "ADMIN" only when the logged-in group is exactly "ADMIN". On a
// failure, the table-open warning ("stagg"), an empty list and false.
bool list_user_groups(QObject* owner, QStringList& groups);

struct MenuRight {
    int item = 0;  // the menu item's number
    bool allowed = false;
};

struct GroupMenuRights {
    // Whether the group has a column (found without regard to case).
    bool group_found = false;
    // The group's rights in item order; rows whose item is no number are
    // left out. Empty when the group has no column.
    QList<MenuRight> rights;
};

// The menu rights of `group`, read on the server connection; nothing when
// the table cannot be read.
std::optional<GroupMenuRights> read_menu_rights(const QString& group);
