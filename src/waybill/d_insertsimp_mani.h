#pragma once

// One local waybill to the server: st_kestrova_insertsimp_mani20070108.
// Return value 1: the number exists there from another entry; 2 (ours): an
// earlier try of this same row (same mani_id) stored it; 0: stored.
//
// Every parameter is a value field named after its parameter, filled from
// the local row's column of the same name (NULL when the row has none).
// The widths are those of the server's columns, and cod_charge (ours, last)
// carries the cash-on-delivery amount.

#include "dataclass.h"

#include <QStringList>
#include <QVariant>
#include <deque>

class Tinsertsimp_mani : public DataClass {
public:
    explicit Tinsertsimp_mani(ServerLink* link = nullptr);

    // The parameter names without "@", in the procedure's order.
    const QStringList& names() const { return names_; }
    // The field of a parameter (without "@", any case); nullptr for none.
    QVariant* field(const QString& name);

    // Sends the fields. The return value, or nothing when the call failed
    // (`error` says why).
    std::optional<int> send(DbError* error);

private:
    QStringList names_;
    std::deque<QVariant> fields_;
};
