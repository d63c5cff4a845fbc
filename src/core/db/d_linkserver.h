#pragma once

// The server's link check, which also answers with the server's clock.

#include "dataclass.h"

class Tlinkserver : public DataClass {
public:
    explicit Tlinkserver(ServerLink* link = nullptr);

    // Sent (may be empty) and answered with the server's date and time.
    QDateTime currdate;

    // True when the server answered; `currdate` then holds its clock.
    bool check(DbError* error);
    // The same call sent with other statements in one request: the
    // statement, then the answer read as check() reads it.
    bool check_statement(pgcall::Statement* statement, DbError* error) { return call_statement(statement, error); }
    bool read_check(const pgcall::Reply& reply, DbError* error) { return take_answer(reply, error); }
};
