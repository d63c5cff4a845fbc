/*
 * Builds and runs the select for one waybill and reads the row version from its result.
 */
#include "manifest_queries.h"

#include "recordset.h"
#include "tlinkserver_status.h"

#include <QSqlDatabase>

namespace manifest_query {

Query one_waybill(const QString& jobno)
{
    // Only the typed number is trimmed, so " ab12 " finds a stored "AB12".
    return {QStringLiteral("SELECT m.* FROM manifest m WHERE upper(m.jobno) = upper(btrim(?))"), {jobno}};
}

bool read_waybill(QObject* window, RecordSet* into, const QSqlDatabase& db, const QString& jobno)
{
    const Query q = one_waybill(jobno);
    return run_select(window, into, db, q.sql, QStringLiteral("manifest"), q.values);
}

int row_version(const RecordSet& waybill)
{
    // The row and the column are checked before the field is read.
    if (!waybill.is_active() || waybill.current() < 0 || waybill.field_index(QStringLiteral("row_version")) < 0)
        return 0;
    return waybill.field(QStringLiteral("row_version")).toInt();
}

}  // namespace manifest_query
