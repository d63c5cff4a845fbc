#pragma once

// The local scan buffer: table pod of the workstation's database, where the
// scan windows keep their scan records until they are uploaded.

#include "dberror.h"

#include <QString>
#include <QVariantList>

class RecordSet;

// Opens "select * from pod " followed by `where_text` (a fixed condition of
// the caller; values are bound in the order of its "?") on the local
// database, bound to the table by its key id, so that deleting a row of the
// list deletes it from the buffer and the upload can take rows out. On
// failure the query is left closed and unbound and `error` says why.
bool open_local_pod(RecordSet* query, const QString& where_text, const QVariantList& values, DbError* error);
