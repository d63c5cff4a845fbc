#pragma once

// The arrival forecast: the shipping scans of other stations whose next
// station is this one, in a range of scan times, read from the server.

#include "dberror.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

class RecordSet;

namespace forecast {

// Opens `rows` on the server's "DF" scans with `date` from `from` to `to`
// (both included) and next station `station`; `by_prev` keeps only those
// shipped by station `prev_code`. Ordered by date.
bool open_forecast(RecordSet* rows, const QSqlDatabase& db, const QDateTime& from, const QDateTime& to,
                   const QString& station, bool by_prev, const QString& prev_code, DbError* error);

}  // namespace forecast
