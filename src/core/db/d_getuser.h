#pragma once

// The user row of an online login: the server checks the password and
// answers with the user's row (station, group, rights), or with no row.

#include "dataclass.h"

// The width of every "@passwd" that carries a scrambled password: the
// scrambled form of the longest password the login takes. Its password edit
// keeps a line edit's limit of 32767 characters; a character is at most two
// bytes in Big5, and the scrambler writes each byte combined with a 16-bit
// key word, in up to four hexadecimal digits. A narrower parameter would cut
// a long password before the server sees it.
constexpr int scrambled_password_size = 32767 * 2 * 4;

class Tgetuser : public DataClass {
public:
    explicit Tgetuser(ServerLink* link = nullptr);

    QString userid;
    QString passwd;  // scrambled (scramble_login_password)

    // The user's row, or no row for an unknown user or a wrong password;
    // nothing when the call failed (in `error`, which may be nullptr).
    std::optional<RowSet> fetch(DbError* error);
};
