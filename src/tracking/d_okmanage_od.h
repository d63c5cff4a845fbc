#pragma once

// Who delivers a waybill: the station and the courier of its delivery scan
// (st_kestrova_okmanage_od).

#include "dataclass.h"

#include <QString>

class Tokmanage_od : public DataClass {
public:
    explicit Tokmanage_od(ServerLink* link = nullptr);

    static constexpr int not_delivered = 1;

    QString jobno;
    QString loc_name;  // answer: the delivering station's name
    QString ctrname;   // answer: the courier's name

    // The procedure's return value (not_delivered: no delivery scan), or
    // nullopt when the call failed (the error in `error`).
    std::optional<int> enquire(DbError* error);
};
