#pragma once

// Record sets made or changed on the user's behalf: the in-memory record
// set and the confirmed delete of the current row.

#include "recordset.h"
#include "rowset.h"

#include <QList>

#include <memory>

class QObject;

// An empty, open in-memory record set with those fields; nullptr when no
// fields are given or a name is empty or repeated.
std::unique_ptr<RecordSet> new_memory_dataset(const QList<FieldDef>& fields);
// When the record set is open and has rows, asks "你真的要刪除這條記錄嘛！！！"
// (Yes/No, default No); on Yes deletes the current row (a bound record set
// deletes on the server first). True when the row was deleted; a failed
// delete shows its error and gives false.
bool confirm_delete_row(RecordSet* record_set, QObject* owner);

// For its lifetime the record set is not bound to its table: appends, edits
// and deletes change only the rows in memory. A list that shows what the
// server already holds (after a procedure wrote it, or while a routine deletes
// rows itself) is changed this way; it is bound again on every way out.
class UnboundEdits {
public:
    explicit UnboundEdits(RecordSet* record_set);
    ~UnboundEdits();
    UnboundEdits(const UnboundEdits&) = delete;
    UnboundEdits& operator=(const UnboundEdits&) = delete;

private:
    RecordSet* record_set_;
    TableBinding binding_;
};
