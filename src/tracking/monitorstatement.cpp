/*
 * Opens a record set on a statement's SQL with its values, handing back the result of open_query.
 */
#include "monitorstatement.h"

#include "recordset.h"

namespace tracking {

bool open(RecordSet* rows, const QSqlDatabase& db, const Statement& statement, DbError* error)
{
    return rows->open_query(db, statement.sql, statement.values, error);
}

}  // namespace tracking
