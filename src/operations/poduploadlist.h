#pragma once

// The scan upload window's list: the whole local scan buffer, oldest first,
// and the deletion of every row it lists.

#include "dberror.h"

#include <QString>

class RecordSet;

namespace podupload_list {

// "select * from pod order by date" on the local database (rows of one time
// in the order they were made), bound to the table by id. False with
// `error`; the list is then closed.
bool open(RecordSet* list, DbError* error);

// Deletes from the buffer every row the list holds, in one transaction, and
// empties the list. Rows added to the buffer after the list was read stay.
// False with `error`: nothing deleted.
bool delete_listed(RecordSet* list, QString* error);

}  // namespace podupload_list
