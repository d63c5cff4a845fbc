#pragma once

// The user groups of the menu rights table.

#include <QStringList>

class QObject;

// The user groups: the names of the columns of stagg_kestrova from the
// fourth on; "ADMIN" only when the logged-in group is exactly "ADMIN". On a
// failure, the table-open warning ("stagg"), an empty list and false.
bool list_user_groups(QObject* owner, QStringList& groups);
