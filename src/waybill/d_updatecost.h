#pragma once

// The save of the cost correction, through st_kestrova_updatecost20060320.
// row_version is ours: the version of the row the window read; the server
// refuses the save when another workstation changed the waybill since, so
// nothing is silently overwritten; after a save it holds the new version.
// datem goes as a date-time value, never as text.

#include "dataclass.h"
#include "decimal.h"

#include <QDateTime>
#include <QString>

class Tupdatecost : public DataClass {
public:
    enum Answer {
        failed = 0,            // preparation or the call failed
        saved = 1,
        no_such_waybill = 2,   // the server answered 1 (also: deleted elsewhere)
        changed_elsewhere = 3, // the server answered 3
    };

    explicit Tupdatecost(ServerLink* link = nullptr);

    QString jobno;
    QString network;     // login_network
    QString loc_code;    // login_station_code
    QString operator_;   // login_userid
    QDateTime datem;     // invalid: the stored date stays
    QString hub;
    QString product;
    qint32 pcs = 1;
    QString dest;
    QString enaddr2;
    Decimal weig;
    Decimal actual;
    Decimal charge;
    Decimal loc_cost;    // transit cost
    QString remark;
    Decimal n1;          // front-leg cost
    Decimal n2;          // delivery cost
    qint32 row_version = 0;

    QString prepare_proc(ServerLink& connection) { return DataClass::prepare_proc(connection); }
    // Shows nothing; a failure's text goes to `error`. Only `saved` changes
    // row_version.
    int save(DbError* error);
};
