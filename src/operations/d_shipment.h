#pragma once

// The server's check of a shipping scan (st_kestrova_shipment20070113). It
// shows no message: the window turns the answer into its own.

#include "dataclass.h"

#include <QDateTime>
#include <QString>

class Tshipment : public DataClass {
public:
    enum Answer {
        failed = -1,  // preparation or the call failed
        accepted = 0,
        all_shipped = 1,
        no_details = 2,
        not_shipped_before = 3,
        not_received = 4,
        outside_centre_area = 5,
    };

    explicit Tshipment(ServerLink* link = nullptr);

    QString jobno;
    QString mani_id;
    QString loc_code;
    QString loc_name;
    QString ctrno;
    QString ctrname;
    QString stat_name;
    QString operator_;
    qint32 pcs = 1;
    QDateTime stat_date;
    QString stat_time;
    QDateTime date;
    bool isvalidshipment = true;
    bool isarrive = false;
    bool ismanifest = true;
    QString center_stano;

    // Answers of an accepted check.
    QString cnaddr;
    bool visible = false;
    QString cc_charge;
    QString cod_charge;
    // The waybill's pieces, read from their own parameter rather than
    // unpacked from the return value.
    qint32 pieces = 0;

    int check(DbError* error);
};
