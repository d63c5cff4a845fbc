#pragma once

// The shipment monitor's four queries without its window: shipping scans
// ("DF") and arrival scans ("AF") between a station and the stations it
// ships to or receives from, each listing the scans whose partner scan is
// missing. Every value bound.
//
// Index use: the first scan by pod (stat_code, upper(loc_code), "date") or
// (stat_code, upper(ctrno), "date"); its partner by pod (upper(jobno),
// stat_code).

#include "monitorparts.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace shipmonitor {

// The outer tab: shipping side (出貨監控) or arrival side (到件監控).
enum class Side { Shipping, Arrival };
// The inner tab: shipped and not arrived (有發未到), or arrived without a
// shipping scan (有到未發).
enum class Gap { NotArrived, NotShipped };

struct Criteria {
    Side side = Side::Shipping;
    Gap gap = Gap::NotArrived;
    QDateTime from;  // both ends included
    QDateTime to;
    QString station;      // the current station's chosen code (required)
    QString counterpart;  // the next or previous station's code; empty: any
};

// "出貨監控中有發未到" and the like.
QString title(Side side, Gap gap);
monitor::Statement statement(const Criteria& criteria);

// The counterpart wording of a side: the label and the titles of ctrno and
// ctrname ("下一站", "下一站代號", "下一站" on the shipping side).
struct Wording {
    QString label;
    QString code_title;
    QString name_title;
};
Wording wording(Side side);

}  // namespace shipmonitor
