#pragma once

// Reading one waybill (manifest) for the check dialogs: every column, and
// our row_version that a later save or delete sends back. The number is
// bound, compared trimmed and without regard to case.

#include <QString>
#include <QVariantList>

class QObject;
class QSqlDatabase;
class RecordSet;

namespace manifest_query {

struct Query {
    QString sql;
    QVariantList values;
};

// Every column of the waybill `jobno` (no row when there is none).
Query one_waybill(const QString& jobno);

// Reads the waybill into `into` through run_select on `db` ("manifest" as
// the subject of the failure message): true when the read ran, with or
// without a row.
bool read_waybill(QObject* window, RecordSet* into, const QSqlDatabase& db, const QString& jobno);

// The row version of the current row of a read waybill; 0 without a row.
int row_version(const RecordSet& waybill);

}  // namespace manifest_query
