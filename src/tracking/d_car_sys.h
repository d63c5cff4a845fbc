#pragma once

// st_kestrova_carmanage20060815new: the trip-cost records of the vehicle
// window (c_vehiclemanagefrm.h) and its entry dialog
// (addvehiclemanagedlg.h). One object holds one record and the prepared
// call; its fields keep their values from call to call.
//
// save(code) answers "1" when the server did it, result_gone ("2") when the
// record no longer exists, result_not_own ("3") when the record or station is
// not the user's, or the server's error text. Codes 1 and 10 answer the new
// record's id / the number of records collected in `id`. With a list, an
// accepted add, change or delete is mirrored into it (add: a new row with
// the id the server gave; the totals of the row are the caller's).

#include "dataclass.h"
#include "decimal.h"

#include <QDateTime>
#include <QString>

class Tcar_sys : public DataClass {
public:
    Tcar_sys();

    enum Code { code_add = 1, code_change = 2, code_delete = 3, code_collect = 10 };

    static inline const QString result_done = QStringLiteral("1");
    static inline const QString result_gone = QStringLiteral("2");
    static inline const QString result_not_own = QStringLiteral("3");

    qint32 id = 0;
    QString licensep;
    QString path;
    Decimal start;
    QDateTime starttime;
    QDateTime endtime;
    Decimal ending;
    QDateTime date;
    Decimal mileage;
    Decimal litre;
    Decimal uprice;
    Decimal oil_charge;
    Decimal o_litre;
    Decimal o_uprice;
    Decimal o_oil_charge;
    Decimal bridge_charge;
    Decimal o_bridge_charge;
    Decimal parking_charge;
    Decimal maintenance;
    Decimal parts;
    Decimal man_hour;
    QString putmanno;
    QString sector;
    QString putmanid;
    QString putman;
    Decimal other_charge;
    QString loc_code;
    QString network;
    QString operator_;
    QString remark;
};
