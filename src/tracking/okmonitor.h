#pragma once

// The sign-off monitor's queries without its window: the scans of one kind
// at a station with their sign-off scans ("OK"), the ones without, and per
// counterpart how many were signed off. Every value bound.
//
// Index use: the scans by pod (stat_code, upper(loc_code), "date") or, for
// the announced shipments, (stat_code, upper(ctrno), "date"); their
// sign-offs by pod (upper(jobno), stat_code); the waybill by its number.

#include "monitorparts.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class RecordSet;

namespace okmonitor {

// The kinds of the box, in order: 收件, 出貨, 到件, 派件, 到件預報.
enum class Kind { Receiving, Shipping, Arrival, Delivery, Forecast };
QStringList kind_names();
// The kind of an item text; none for another text.
std::optional<Kind> kind_of(const QString& text);
// PU, DF, AF, OD; the forecast lists shipping scans (DF) towards the station.
QString status_code(Kind kind);

// The counterpart titles of a kind: the detail grids' ctrname, and the
// ratio grid's ctrno, ename and co.
struct Titles {
    QString name;
    QString ratio_code;
    QString ratio_name;
    QString ratio_count;
};
Titles titles(Kind kind);

struct Criteria {
    Kind kind = Kind::Receiving;
    QDateTime from;  // both ends included
    QDateTime to;
    QString station;      // chosen code of the current station (required)
    QString counterpart;  // chosen code of the kind's counterpart; empty: any
};

// Every scan with each of its sign-off scans (or none); with
// `unsigned_only` the rows whose sign-off operator is empty.
monitor::Statement details(const Criteria& criteria, bool unsigned_only);
// Per counterpart: ctrno, ename, co, co1, cou, per. Not for the forecast.
monitor::Statement ratio(const Criteria& criteria);

// The sums of the ratio rows and the signed share, "N%" rounded half to
// even; the share is empty while the total is 0.
struct Totals {
    qint64 co = 0;
    qint64 co1 = 0;
    qint64 cou = 0;
    QString share;
};
Totals totals(const RecordSet& rows);

}  // namespace okmonitor
