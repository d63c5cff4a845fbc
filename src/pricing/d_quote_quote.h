#pragma once

// The price request: asks the server for the charge of one shipment. The
// object is prepared once and then serves every request of its dialog; its
// fields keep their values between requests.

#include "dataclass.h"
#include "decimal.h"

#include <QDateTime>
#include <QString>

class QObject;

class Tquote_quote : public DataClass {
public:
    Tquote_quote();

    QString clno;      // customer to price for
    QString custno;    // origin station
    QString dest;
    Decimal weig;      // chargeable weight
    QString hub;       // route
    qint32 pcs = 0;
    QString product;   // "DOX" or "SPX"
    QDateTime datem;   // waybill date
    QString loc_code;  // station of the user who asks
    QString cc;        // payment kind
    QString cur;         // result
    QString bargain_no;  // sent, and replaced by the server's contract number
    Decimal charge;      // result

    // "1", or the error's text.
    QString prepare_proc(ServerLink& connection) { return DataClass::prepare_proc(connection); }
    // "1" priced (charge, cur and bargain_no hold the answer); "2", "3",
    // "12", "14" refused (warned about when `show_messages`); anything else
    // the error's text, not shown. Only "1" changes the result fields.
    QString calc_charge(QObject* owner, int price_type, int customer_kind, bool show_messages);

private:
    qint32 customer_kind_ = 0;
    qint32 price_type_ = 0;
};
