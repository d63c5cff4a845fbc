/*
 * Reads the local scan buffer into a record set by date and id, and deletes exactly the rows such
 * a set holds. The deletion goes by the ids read into the list, not by a condition on the table,
 * and once it is committed the list is opened again to show what the buffer now has.
 */
#include "poduploadlist.h"

#include "datamodule_m.h"
#include "localpod.h"
#include "recordset.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace podupload_list {

bool open(RecordSet* list, DbError* error)
{
    return open_local_pod(list, QStringLiteral("order by \"date\", id"), {}, error);
}

bool delete_listed(RecordSet* list, QString* error)
{
    TDataModule_m* module = TDataModule_m::instance();
    if (!list || !list->is_active() || !module) {
        *error = QStringLiteral("no list");
        return false;
    }
    const int id = list->field_index(QStringLiteral("id"));
    if (id < 0) {
        *error = QStringLiteral("the list has no id");
        return false;
    }
    QSqlDatabase db = module->ADOConnection_m();
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("DELETE FROM pod WHERE id = ?"))) {
        *error = q.lastError().text();
        db.rollback();
        return false;
    }
    // One prepared statement serves every row, bound to a new id each time. If the third of three
    // rows fails, the rollback brings back the two deleted before it.
    for (int r = 0; r < list->record_count(); ++r) {
        q.addBindValue(list->value(r, id));
        if (!q.exec()) {
            *error = q.lastError().text();
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        *error = db.lastError().text();
        db.rollback();
        return false;
    }
    DbError reopen;
    if (!open(list, &reopen)) {
        *error = reopen.text;
        return false;
    }
    return true;
}

}  // namespace podupload_list
