#pragma once

// st_kestrova_jb_base_insertsector20060923: adds, changes and deletes one
// courier of the courier file (jb_base_sectorfrm.h). The class shows no
// message; its save() answers a result text that the window turns into one.

#include "dataclass.h"

#include <QString>

// What the courier editor hands the window's save, and the delete too (the
// code alone).
struct CourierValues {
    QString member;
    QString name;
    QString loc_code;
    QString group;
    QString phone;
    qint32 inp_iunit = 0;
    qint32 inp_nunit = 0;
    QString area;
    QString pickuparea;
};

class Tjb_base_sector : public DataClass {
public:
    Tjb_base_sector();

    // save(op, list) answers "1" when the server did it (and the list
    // mirrors it: a new row with update_date now, the current row changed or
    // removed), one of these when it refused, or the error's text.
    static inline const QString result_code_exists = QStringLiteral("2");
    static inline const QString result_name_exists = QStringLiteral("3");
    static inline const QString result_still_used = QStringLiteral("4");
    static inline const QString result_gone = QStringLiteral("5");
    static inline const QString result_no_station = QStringLiteral("6");
    static inline const QString result_no_pickuparea = QStringLiteral("7");

    QString member;
    QString name;
    QString loc_code;
    QString group;
    QString phone;
    qint32 inp_iunit = 0;
    qint32 inp_nunit = 0;
    QString area;
    QString operator_;
    QString network;
    QString pickuparea;

    void set_values(const CourierValues& values);
};
