#pragma once

// The sign-off (簽收), recorded on the server at once by
// st_kestrova_ok20060112: the "OK" scan record and, with issending, the
// courier's delivery record in the same call.

#include "dataclass.h"

#include <QDateTime>
#include <QString>

class Tsignoff : public DataClass {
public:
    enum Answer {
        failed = -1,
        recorded = 0,
        already_signed = 1,
        no_details = 2,
        return_slip_required = 3,
        no_delivery = 4,
    };

    explicit Tsignoff(ServerLink* link = nullptr);

    QString jobno;
    QString mani_id;        // a new record id of the number, each call
    QString loc_code;       // login_station_code
    QString loc_name;       // login_station_name
    QString operator_;      // login_userid
    QDateTime stat_date;    // the chosen date
    QString stat_time;      // hhmm
    QDateTime date;         // the chosen date and time
    QString stat_name;      // the signer as typed
    QString manino;         // login_network
    bool isvalidreturn = true;
    QString returnjobno;
    bool issend = true;
    bool isok = true;
    bool issending = false;
    QString ctrno;          // the courier with issending, else empty
    QString ctrname;

    // One call; the answer, or failed with the error in `error`.
    int sign(DbError* error);
};
