#pragma once

// The searches of the scan-record edit and delete windows beyond the query
// by time (podquery.h), and the local buffer's deletes. One statement serves
// the server and the local buffer; every value is bound.

#include "dberror.h"
#include "podquery.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

class RecordSet;

namespace podedit {

// Every non-blank line, trimmed, once each (first spelling kept, compared
// without regard to case).
QStringList memo_lines(const QString& memo);

// The records of the waybill numbers made at `station`; numbers and station
// compare without regard to case. No number: an empty statement.
podquery::Statement by_numbers(const QStringList& numbers, const QString& station);
// The records of the bag numbers at any station.
podquery::Statement by_bags(const QStringList& bags);

// Removes the local buffer's rows with these ids in one transaction; false
// (nothing removed) when that fails.
bool delete_local(const QSqlDatabase& db, const QVariantList& ids, DbError* error = nullptr);

// The counterpart code that the edit stores in c1 for a record of network
// `manino` moved to the station `station_code` whose network is
// `station_network`: the station's code within the record's network, else
// that network; empty without a station.
QString counterpart_c1(bool station_found, const QString& station_code, const QString& station_network,
                       const QString& manino);

}  // namespace podedit
