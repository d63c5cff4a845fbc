#pragma once

// The three records of the pickup-area file (jb_base_pickupareafrm.h): the
// area itself, a customer's regular pickup in an area and a courier's
// binding to an area. Each saves through its own procedure with save(op,
// list, window, show_refusal): "1" saved (and mirrored into the list), "2"
// refused (the code exists / the customer or courier does not), "" when the
// failure was already reported over the window, else the error's text.

#include "dataclass.h"

#include <QDateTime>
#include <QString>

class Tjb_Base_PickUpArea : public DataClass {
public:
    Tjb_Base_PickUpArea();

    static inline const QString result_refused = QStringLiteral("2");
    // "GPRS", "SMS" and "OTHER", one per line, for a combo's items.
    static QString rece_type_items();

    QString PickUpAreaNo;
    QString PickUpAreaName;
    QString PickUpAreaAddress;
    QDateTime DateEnd;
    QString Loc_Code;
    QString Remark;
    QDateTime UpdateDate;
    QString Operator;
};

class Tjb_Base_PickUpArea_Cust : public DataClass {
public:
    Tjb_Base_PickUpArea_Cust();

    static inline const QString result_refused = QStringLiteral("2");

    QString Dayofweek;
    QString Redytime;
    QString Remark5;
    QString Clno;
    QString Chname;
    QString PickUpArea;
    QString Operator;
};

class Tjb_Base_PickUpArea_Sector : public DataClass {
public:
    Tjb_Base_PickUpArea_Sector();

    static inline const QString result_refused = QStringLiteral("2");

    QString PickUpArea;
    QString Member;
    QString Name;
    QString Phone;
    QString ReceType;
    QString Operator;
};
