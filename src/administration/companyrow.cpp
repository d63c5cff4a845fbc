/*
 * Runs one bound query for the company row of a network; a missing link or a failed query gives
 * false, while a network without a row still gives true with an empty result.
 */
#include "companyrow.h"

#include "datamodule1.h"
#include "recordset.h"

bool open_company_row(RecordSet* rows, const QString& network, DbError* error)
{
    DbError local;
    // The steps below test the error, so a local one stands in when the caller passes nullptr.
    DbError& err = error ? *error : local;
    err = DbError();
    rows->close();
    ServerLink* link = TDataModule1::server_link();
    if (!link) {
        err = DbError::link(QStringLiteral("沒有服務器連接"));
        return false;
    }
    const QSqlDatabase db = link->database(&err);
    if (err.is_error() || !rows->open_query(db, QStringLiteral("select * from company where network = ?"), {network},
                                            &err)) {
        rows->close();
        return false;
    }
    return true;
}
