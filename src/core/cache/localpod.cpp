#include "localpod.h"

#include "datamodule_m.h"
#include "recordset.h"

namespace {

QSqlDatabase local_database(DbError* error)
{
    if (TDataModule_m* local = TDataModule_m::instance())
        return local->ADOConnection_m();
    if (error)
        *error = DbError::other(QStringLiteral("本地數據庫沒有打開"));
    return {};
}

}  // namespace

bool open_local_pod(RecordSet* query, const QString& where_text, const QVariantList& values, DbError* error)
{
    DbError local;
    DbError& err = error ? *error : local;
    err = DbError();
    if (!query) {
        err = DbError::other(QStringLiteral("沒有記錄集"));
        return false;
    }
    query->close();
    query->unbind();
    const QSqlDatabase db = local_database(&err);
    if (err.is_error())
        return false;
    if (!query->open_query(db, QStringLiteral("select * from pod ") + where_text, values, &err)) {
        query->close();
        return false;
    }
    query->bind_table({local_database, QStringLiteral("pod"), {QStringLiteral("id")}});
    return true;
}
