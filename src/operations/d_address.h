#pragma once

// The scale-receiving calls of the server.
//
// Taddress: one received parcel to the server, st_kestrova_address20051221.
// Return value 1: the number is on the server from another entry (the row
// stays in the list); 2 (ours): an earlier try of this same row (same
// mani_id) stored it; 0: stored. Every parameter is a value field, sent as
// it is (NULL stays NULL). @made (ours, last) carries the collect-on-delivery
// currency, so that @traffic carries the row's own traffic.
//
// Taddress_quote: the freight into the centre of one parcel,
// st_kestrova_address_quote20051228.

#include "dataclass.h"
#include "decimal.h"

#include <QStringList>
#include <QVariant>
#include <deque>

class Taddress : public DataClass {
public:
    explicit Taddress(ServerLink* link = nullptr);

    // The parameter names without "@", in the procedure's order.
    const QStringList& names() const { return names_; }
    // The field of a parameter (without "@", any case); nullptr for none.
    QVariant* field(const QString& name);

private:
    QStringList names_;
    std::deque<QVariant> fields_;
};

class Taddress_quote : public DataClass {
public:
    enum Answer {
        failed = 0,          // the call raised an error (or could not be made)
        no_station_price = 1,
        no_dest_price = 2,
        priced = 3,          // charge holds the freight
    };

    explicit Taddress_quote(ServerLink* link = nullptr);

    QString jobno;
    Decimal weig;
    QString dest;
    QString product;
    QString clno;
    Decimal charge;  // the answer (sent empty)

    int price(DbError* error);
};
