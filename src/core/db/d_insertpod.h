#pragma once

// One scan record to the server's pod table (with the companion arrival its
// row asks for). Return value 1: refused; 2: the server had it already.
// The fields hold a buffered row's values as they are; an empty field goes
// as NULL.

#include "dataclass.h"

class Tinsertpod : public DataClass {
public:
    explicit Tinsertpod(ServerLink* link = nullptr);

    QVariant jobno;
    QVariant bagno;
    QVariant refno;
    QVariant issave_bag;
    QVariant mani_id;
    QVariant loc_code;
    QVariant loc_name;
    QVariant ctrno;
    QVariant ctrname;
    QVariant stat_code;
    QVariant stat_name;
    QVariant remark;
    QVariant operator_;
    QVariant pcs;
    QVariant n1;
    QVariant n2;
    QVariant scale_weig;
    QVariant c1;
    QVariant c2;
    QVariant stat_date;
    QVariant stat_time;
    QVariant date;
    QVariant manino;
    QVariant ctrno1;
    QVariant ctrname1;
    QVariant stat_time1;
    QVariant stat_code1;
    QVariant stat_name1;
    QVariant visible;
    QVariant isserver;

    // The server's return value, or nothing when the call failed (in
    // `error`, which may be nullptr).
    std::optional<int> send(DbError* error);
};
