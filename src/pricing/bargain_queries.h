#pragma once

// The reads of the contract form: every typed value is bound, never pasted
// into the statement. Codes and numbers compare without regard to case, as
// the server's procedures compare them.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace bargain_query {

struct Query {
    QString sql;
    QVariantList values;
};

// The trimmed, non-empty lines of a memo, each once.
QStringList memo_lines(const QString& text);

// Headers dated from `from` to `to` (both inclusive); only the station's when
// `station` is not empty, only the kind's when `kind` is not empty.
Query by_date(const QDateTime& from, const QDateTime& to, const QString& station, const QString& kind);
// Headers with one of the numbers.
Query by_numbers(const QStringList& numbers);
// One row per audit of one of the customers, with its contract's columns
// (empty when the contract is missing).
Query by_customers(const QStringList& customers);
// The header list's columns without a row.
Query none();
// The customers a contract is effective for, with their names.
Query effective_customers(const QString& bargain_no);

// The routes of a contract.
Query routes(const QString& bargain_no);
// Every price row of a route, each with the change mark isupdate "0".
Query price_rows(const QString& bargain_no, const QString& bargain_childno);
// The zones of a zone scheme (hub_area rows).
Query scheme_zones(const QString& scheme);
// Every zone scheme: quoteno, quotename.
Query zone_schemes();
// The zones of a scheme with their destinations (a zone without any once,
// with them empty), by zone and destination.
Query zone_destinations(const QString& scheme);

}  // namespace bargain_query
