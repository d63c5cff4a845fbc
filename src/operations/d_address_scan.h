#pragma once

// The server's side of receiving: the check of a receiving scan
// (st_kestrova_address120051107), the check of a batch
// (st_kestrova_address_two20051025) and the delete of a receiving
// (st_kestrova_deleteaddress20060113). None shows a message: the windows
// turn the answers into theirs.

#include "dataclass.h"
#include "decimal.h"

#include <QString>

class Taddress1 : public DataClass {
public:
    enum Answer {
        failed = -1,            // preparation or the call failed
        accepted = 0,
        already_received = 1,
        no_details = 2,
    };

    explicit Taddress1(ServerLink* link = nullptr);

    QString jobno;
    QString loc_code;  // login_station_code
    QString ctrno;     // the courier
    QString stat_code = QStringLiteral("PU");
    bool ismanifest = false;

    int check(DbError* error);
};

class Taddress_two : public DataClass {
public:
    enum Answer {
        failed = -1,
        accepted = 0,
        no_waybill = 1,
    };

    explicit Taddress_two(ServerLink* link = nullptr);

    QString jobno;
    QString loc_code;  // login_station_code
    QString ctrno;     // the hand-over party
    // Answers only: the client never gives them.
    qint32 pcs = 0;
    Decimal weig = Decimal(0, 2);

    int check(DbError* error);
};

class Tdeleteaddress : public DataClass {
public:
    enum Answer {
        failed = -1,
        deleted = 0,
        scanned_elsewhere = 1,
    };

    explicit Tdeleteaddress(ServerLink* link = nullptr);

    QString jobno;
    QString loc_code;
    QString operator_;  // login_userid

    // deleted also when the server no longer had the waybill: the row may
    // leave the list either way.
    int delete_receiving(DbError* error);
};
