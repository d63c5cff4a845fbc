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

}  // namespace bargain_query
