#pragma once

// The user row of an online login: the server checks the password and
// answers with the user's row (station, group, rights), or with no row.

#include "dataclass.h"

class Tgetuser : public DataClass {
public:
    explicit Tgetuser(ServerLink* link = nullptr);

    QString userid;
    QString passwd;  // scrambled (scramble_login_password)

    // The user's row, or no row for an unknown user or a wrong password;
    // nothing when the call failed (in `error`, which may be nullptr).
    std::optional<RowSet> fetch(DbError* error);
};
