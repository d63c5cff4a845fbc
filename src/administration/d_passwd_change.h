#pragma once

// The password change of the logged-in user: the server checks the old
// password and stores the new one (hashed by its staff trigger) in one
// statement, so a wrong old password changes nothing.

#include "dataclass.h"

#include <optional>

class Tpasswd_change : public DataClass {
public:
    explicit Tpasswd_change(ServerLink* link = nullptr);

    // The server's answers.
    // A failed call is the check failing; not_stored: the check passed and
    // the store failed.
    enum Result { changed = 0, old_password_wrong = 1, new_password_empty = 2, not_stored = 3 };

    QString userid;     // compared trimmed and without regard to case
    QString oldpasswd;  // scrambled (scramble_login_password)
    QString newpasswd;  // scrambled

    // The server's return value, or nothing when the call failed (in
    // `error`, which may be nullptr).
    std::optional<int> run(DbError* error);
};
