#pragma once

// The contract price of one shipment: asks the server, looking only at the
// customer's quote contracts. Shows nothing itself; the caller turns the
// result codes into its messages.

#include "dataclass.h"
#include "decimal.h"

#include <QDateTime>
#include <QString>

class Tbargain_quote : public DataClass {
public:
    Tbargain_quote();

    QString clno;
    QString custno;  // origin
    QString hub;
    QString dest;
    QString product;
    QString cc;  // payer as the caller gives it ("寄付", "到付" or a code)
    Decimal weig;
    qint32 pcs = 0;
    QString bargain_no;  // result
    Decimal charge;      // result
    QString cur;         // result
    QDateTime datem;     // the contract must be in force then

    // "1", or the error's text.
    QString prepare_proc(ServerLink& connection) { return DataClass::prepare_proc(connection); }
    // "1" priced (bargain_no, charge, cur filled); "2" no contract in force,
    // "3" no area for the route, "4" the destination is in no pricing area;
    // anything else the error's text. Only "1" changes the result fields.
    QString calc_charge();
};
