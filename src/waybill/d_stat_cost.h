#pragma once

// The transit cost of a waybill from its sending station's cost file,
// through st_kestrova_cost20060321 (cost correction, Enter in the actual
// weight). zone and discnt are sent empty.

#include "dataclass.h"
#include "decimal.h"

#include <QString>

class Tstat_cost : public DataClass {
public:
    enum Answer {
        failed = 0,       // preparation or the call failed
        priced = 1,       // charge holds the cost
        no_cost_file = 2, // the server answered 1
        no_zone = 3,      // the server answered 2
    };

    explicit Tstat_cost(ServerLink* link = nullptr);

    QString dest;
    QString hub;
    QString product;
    QString jobno;
    Decimal actual;
    // The answer; left as it was unless priced.
    Decimal charge;

    QString prepare_proc(ServerLink& connection) { return DataClass::prepare_proc(connection); }
    // Shows nothing; a failure's text goes to `error`.
    int price(DbError* error);

private:
    QString zone_;
    qint32 discnt_ = 0;
};
