#pragma once

// The delete of one waybill (administrators only), through
// st_kestrova_manifest_del20060316. row_version is ours: the version the
// dialog read; the server refuses the delete when another workstation
// changed the waybill since (0 skips the comparison).

#include "dataclass.h"

#include <QString>

class QObject;

class Tmanifest_del : public DataClass {
public:
    // Answers of delete_waybill.
    enum Answer {
        failed = 0,             // preparation or the call failed
        deleted = 1,
        no_such_waybill = 2,    // the server answered 1
        changed_elsewhere = 3,  // changed on another workstation since it was read
    };

    explicit Tmanifest_del(ServerLink* link = nullptr);

    QString jobno;
    QString operator_;  // login_userid
    QString loc_code;   // login_station_code
    QString network;    // login_network
    qint32 row_version = 0;

    QString prepare_proc(ServerLink& connection) { return DataClass::prepare_proc(connection); }
    // Runs the delete. Shows nothing; a failure's text goes to `error`.
    int delete_waybill(DbError* error);
};
