#pragma once

// Why the server refused a scan record, as the clerk reads it: Chinese words
// chosen by the kind of refusal (its SQLSTATE), or the server's own words
// where a procedure of ours wrote them for the clerk. PostgreSQL's English,
// SQL and parameter names never reach the clerk; they stay in the record's
// detail for whoever looks into the refusal.

#include "dberror.h"

#include <QString>

// The Chinese reason of a refusal of the row's data.
QString pod_refusal_reason(const DbError& error);

// The server's words: the first line, without the severity PostgreSQL puts
// before them.
QString pod_refusal_detail(const DbError& error);

// What a refusal without a reason of its own reads.
extern const QString pod_refused_plain;
