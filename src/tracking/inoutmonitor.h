#pragma once

// The in-out monitor and the network flow without their windows.
//
// In-out: the scans at one station in a period that came in (received or
// arrived) without a scan going out at that station at any date, or the
// reverse. The station and kinds first (pod (stat_code, upper(loc_code),
// "date")), then each waybill's scans by number (pod (jobno)).
//
// Network flow: distinct waybills per station and in the whole network over
// a period (pod ("date")).

#include "monitorstatement.h"

#include <QDateTime>
#include <QStringList>

namespace inoutmonitor {

enum class Page { InWithoutOut, OutWithoutIn };

// "有進無出" / "有出無進": the tab's text and the caption's head.
QString title(Page page);
// The grid titles of ctrno and ctrname.
QStringList counterpart_titles(Page page);

// Columns jobno, pcs, ctrno, ctrname, date, operator, loc_name, jobno_p2
// (always empty); ordered by date. Both ends of the period included.
tracking::Statement in_out(Page page, const QString& station, const QDateTime& from, const QDateTime& to);

// Columns loc_code, station, cou; scans without a station left out.
tracking::Statement runoff_stations(const QDateTime& from, const QDateTime& to);
// One row, one column: the distinct waybills of every scan of the period.
tracking::Statement runoff_total(const QDateTime& from, const QDateTime& to);

}  // namespace inoutmonitor
