#pragma once

// The child-number monitor without its window: the child numbers of
// multi-piece waybills scanned (by the waybill's own number) with one kind
// at one station in a period, that were not scanned by their own number
// with that kind at that station.
//
// It stands on pod (stat_code, upper(loc_code), "date") for the period's
// waybill scans and pod (jobno) for the child records and their scans.

#include "monitorparts.h"

#include <QString>

namespace childmonitor {

struct Criteria {
    QString status;    // the kind's status code; empty finds nothing
    QString station;   // the scanning station's code
    QString counterpart;  // ctrno; empty: any
    QString operator_id;  // empty: any
};

// The text holds :date1 and :date2 for the period (both ends included) and
// "?" for `values`, in order (Tlinkserver_status::open_dated_query).
using Statement = monitor::Statement;
Statement statement(const Criteria& criteria);

}  // namespace childmonitor
