#pragma once

// The return-slip monitor without its window: the waybills that need a
// return slip, by sending station and waybill date (manifest (datem)), or by
// delivering station and delivery scan (pod (stat_code, upper(loc_code),
// "date"), then the waybill by number); all of them and those whose slip
// has not come back. And the confirmation that a slip came back.

#include "dataclass.h"
#include "monitorstatement.h"

#include <QDateTime>

namespace returnmonitor {

enum class Page { BySender, ByDelivery };

// What the list holds.
enum class Rows { All, NotReturned };

struct Criteria {
    Page page = Page::BySender;
    QDateTime from;  // both ends included
    QDateTime to;
    QString station;  // chosen code; empty: every station
};

// Columns of both pages: jobno, datem, custno, shipp1, isreturn, value,
// enaddr2, stat_stat, status, stat_code, stat_date, date, loc_name, ctrname,
// station (the last four empty on the sender page, station always).
tracking::Statement query(const Criteria& criteria, Rows rows);

// Marks a waybill's return slip as come back, for the user in `operator_`.
class Treturn_confirm : public DataClass {
public:
    explicit Treturn_confirm(ServerLink* link = nullptr);

    QString jobno;
    QString operator_;

    // 1: marked now; 0: it already was, or the waybill needs no slip; nothing
    // when the call failed (in `error`).
    std::optional<int> run(DbError* error);
};

}  // namespace returnmonitor
