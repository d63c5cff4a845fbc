#pragma once

// The scan-record query by time that the POD query, the scan-record edit and
// the scan-record delete share: the scans of one operation in a period,
// narrowed by the operation's counterpart, the operating station and the
// operator. The POD query reads only the columns its list shows; the edit
// and delete windows read whole records, which they change. One statement
// serves the server and the local buffer; every value is bound.

#include "dberror.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

class RecordSet;

namespace podquery {

// The scan status an operation text lists: 收件 PU, 出貨 DF, 到件 AF,
// 派件 OD, 裝袋 BI, 簽收 OK; empty (no status condition) for any other text.
QString status_code(const QString& operation);

// The criteria as the window's chosen pairs give them; an empty code adds no
// condition. Codes match without regard to case.
struct ByTime {
    QString operation;
    QDateTime from;  // both ends included
    QDateTime to;
    QString counterpart;  // the chosen code of the operation's counterpart
    QString station;      // the chosen operating station
    QString operator_id;  // the chosen operator
};

// The longest period the server is asked for when neither the station nor
// the operation's counterpart narrows the query: every station's scans of
// one operation over a year are a million rows (measured on the network-sized
// data set), while the indexes by station and by counterpart keep a year of
// either to a few thousand. The operator has no index and narrows nothing.
constexpr int longest_unnarrowed_days = 31;
// The server query would list more than a window can hold in bounded time.
bool too_broad(const ByTime& criteria);

// What the POD query's list shows and exports, in the server's and the
// buffer's names: a month of every station is some 85,000 rows, and the
// other 19 columns of a record would triple what crosses the line.
const QStringList& listed_columns();

struct Statement {
    QString sql;
    QVariantList values;
};
// Every column of the records (for the windows that change them).
Statement by_time(const ByTime& criteria);
// Only `columns` (names of the table's own columns).
Statement by_time(const ByTime& criteria, const QStringList& columns);

// Runs the POD query's statement (listed_columns()) into `rows` on `db`
// (server or local buffer); on failure `rows` stays as it was and `error`
// says why.
bool open_by_time(RecordSet* rows, const QSqlDatabase& db, const ByTime& criteria, DbError* error = nullptr);

}  // namespace podquery
