#pragma once

// A delete that the server allows only with the user's password; the server
// takes the table only from its own list and logs the delete.

#include "dataclass.h"

class Ttable_delete : public DataClass {
public:
    explicit Ttable_delete(ServerLink* link = nullptr);

    bool isok = false;  // the user confirmed
    QString passwd;     // scrambled (scramble_login_password)
    QString jobno;
    QString name;
    QString loc_code;
    QString operator_;
    QString network;
    QString tablename;  // what is deleted, as the server's list names it ("折讓")
    QString memo;

    // The server's return value (1: wrong password), or nothing when the
    // call failed (in `error`, which may be nullptr).
    std::optional<int> run(DbError* error);
};
