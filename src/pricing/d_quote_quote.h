#pragma once

// The price request: asks the server for the charge of one shipment. The
// object is prepared once and then serves every request of its dialog; its
// fields keep their values between requests.

#include "decimal.h"

#include <QDateTime>
#include <QString>

#include <memory>

class QObject;
class ServerLink;
class StoredProc;

class Tquote_quote {
public:
    Tquote_quote();
    ~Tquote_quote();
    Tquote_quote(const Tquote_quote&) = delete;
    Tquote_quote& operator=(const Tquote_quote&) = delete;

    std::unique_ptr<StoredProc> proc;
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
    QString prepare_proc(ServerLink& connection);
    // "1" priced (charge, cur and bargain_no hold the answer); "2", "3",
    // "12", "14" refused (warned about when `show_messages`); anything else
    // the error's text, not shown. Only "1" changes the result fields.
    QString calc_charge(QObject* owner, int price_type, int customer_kind, bool show_messages);
};
