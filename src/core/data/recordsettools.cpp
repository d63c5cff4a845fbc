/*
 * Builds in-memory record sets from checked field lists, deletes a current row once the user
 * agrees, and suspends a record set's table binding for the length of a scope.
 */
#include "recordsettools.h"

#include "recordset.h"
#include "seam.h"

#include <QSet>

std::unique_ptr<RecordSet> new_memory_dataset(const QList<FieldDef>& fields)
{
    if (fields.isEmpty())
        return nullptr;
    QSet<QString> names;
    for (const FieldDef& f : fields) {
        // Trimming and upper-casing serve only this check, so "Qty" and " qty " count as repeated;
        // define() receives the names as given.
        const QString name = f.name.trimmed().toUpper();
        if (name.isEmpty() || names.contains(name))
            return nullptr;
        names.insert(name);
    }
    auto rs = std::make_unique<RecordSet>();
    rs->define(fields);
    return rs;
}

bool confirm_delete_row(RecordSet* record_set, QObject* owner)
{
    if (!record_set || !record_set->is_active() || record_set->is_empty())
        return false;
    if (seam::ask(owner, QStringLiteral("你真的要刪除這條記錄嘛！！！"), seam::Yes | seam::No,
                  seam::No)
        != seam::Yes)
        return false;
    DbError error;
    if (!record_set->remove(&error)) {
        show_db_failure(owner, QStringLiteral("刪除記錄失敗！！！"), error.text);
        return false;
    }
    return true;
}

UnboundEdits::UnboundEdits(RecordSet* record_set) : record_set_(record_set)
{
    if (!record_set_)
        return;
    // The binding must be copied before unbind(), since the destructor restores from this copy.
    binding_ = record_set_->binding();
    record_set_->unbind();
}

UnboundEdits::~UnboundEdits()
{
    // A record set that had no connection at the start stays unbound. The pointer is not owned, so
    // the record set must outlive this object.
    if (record_set_ && binding_.connection)
        record_set_->bind_table(binding_);
}
