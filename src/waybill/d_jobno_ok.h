#pragma once

// The check submission: every waybill the checker checked in the last seven
// days and has not submitted becomes checked (st_kestrova_jobno_ok).

#include "dataclass.h"

#include <QString>

class Tjobno_ok : public DataClass {
public:
    explicit Tjobno_ok(ServerLink* link = nullptr);

    QString recountry;  // the checker: login_userid

    QString prepare_proc(ServerLink& connection) { return DataClass::prepare_proc(connection); }
    // The number of waybills submitted, or -1 when the call failed (the
    // error's text in `error`).
    int submit(DbError* error);
};
