#pragma once

// st_kestrova_copyquoteno20051122: copies a whole general quote file under
// a new number with a price factor, on the server, in one transaction.

#include "dataclass.h"
#include "decimal.h"

#include <QString>

class Tcopyquoteno : public DataClass {
public:
    Tcopyquoteno();

    QString loc_code;
    QString comnetwork;
    qint32 source = 0;
    qint32 dest = 0;
    Decimal per;  // two decimals

    // "1", or the error's text.
    QString prepare_proc(ServerLink& connection) { return DataClass::prepare_proc(connection); }
    // The procedure's return value (0 copied; 1 no source, 2 the target
    // exists, 3 the source has no rows, 4 failed); -1 when the call failed,
    // its text in `error`.
    int copy(QString* error);
};
