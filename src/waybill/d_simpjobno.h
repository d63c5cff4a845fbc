#pragma once

// The check of a waybill number typed into the simple entry:
// st_kestrova_simpjobno20051205. Return value 1: the waybill exists
// already (asked with ismani); 2: the station has no receiving or arrival
// scan of it (asked with isaf); anything else: the number may be entered.

#include "dataclass.h"

class Tsimpjobno : public DataClass {
public:
    explicit Tsimpjobno(ServerLink* link = nullptr);

    QString jobno;
    QString loc_code;  // login_station_code
    bool ismani = true;
    bool isaf = true;

    // The return value, or nothing when the call failed (`error` says why).
    std::optional<int> check(DbError* error);
};
