#pragma once

// The local scan buffer: table pod of the workstation's database, where the
// scan windows keep their scan records until they are uploaded.

#include "dberror.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>

class RecordSet;

// Opens "select * from pod " followed by `where_text` (a fixed condition of
// the caller; values are bound in the order of its "?") on the local
// database, bound to the table by its key id, so that deleting a row of the
// list deletes it from the buffer and the upload can take rows out. On
// failure the query is left closed and unbound and `error` says why.
bool open_local_pod(RecordSet* query, const QString& where_text, const QVariantList& values, DbError* error);

// Device input (a scanner gun, a scanner file, a scale) as the buffer keeps
// it: without NUL and the other control characters, which the buffer's checks
// refuse and the server cannot store.
QString clean_scan_text(const QString& text);

// Posts the row being appended or edited in a list opened by open_local_pod,
// its texts cleaned as device input first. What the buffer's checks refuse
// (a weight or a piece count out of range, a date that is no date) fails the
// post with the reason in `error`, and the row is not stored.
bool post_local_pod(RecordSet* query, DbError* error);

// What the buffer's checks refuse in the texts of a row about to be stored
// (column name -> value): the first column that holds a control character
// or is longer than the buffer takes, told in Chinese with the column's
// caption ("運單號碼超過20個字元：…"); empty when every text fits. Lets a
// writer name a bad row instead of failing on the buffer's own error.
QString local_pod_problem(const QHash<QString, QVariant>& row);

// Opens the rows uploads set aside (table pod_refused, the buffer's columns
// with `reason` and `refused_at`), the latest first.
bool open_refused_pod(RecordSet* query, DbError* error);
