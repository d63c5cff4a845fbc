#pragma once

// The whole-bag monitor's four statements without their window: whole-bag
// records (bagtobag) p1 of a period that have no partner record p2 of the
// same bag - shipped and never arrived, arrived and never shipped - seen
// from the current station (shipping side) or towards it (arrival side).
// Every value bound; station codes compare without regard to case, as the
// indexes hold them (bagtobag_code_loc_date, bagtobag_code_ctr_date for p1,
// bagtobag_event for the partner).

#include <QDateTime>
#include <QString>
#include <QVariantList>

namespace bagmonitor {

enum class Side { Shipping, Arrival };   // 出貨監控, 到件監控
enum class Kind { NotArrived, NotShipped };  // 有發未到, 有到未發

struct Criteria {
    Side side = Side::Shipping;
    Kind kind = Kind::NotArrived;
    QString station;      // C, required
    QString counterpart;  // N; empty: any
    QDateTime from;       // both ends included
    QDateTime to;
};

struct Statement {
    QString sql;
    QVariantList values;
};

Statement statement(const Criteria& c);

// The counterpart's title: "下一站" on the shipping side, "上一站" on the
// arrival side.
QString counterpart_title(Side side);

}  // namespace bagmonitor
