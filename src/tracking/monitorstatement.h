#pragma once

// One SELECT of a monitor with its bound values, and how it is opened.

#include "dberror.h"
#include "monitorparts.h"

#include <QSqlDatabase>

class RecordSet;

namespace tracking {

using Statement = monitor::Statement;

bool open(RecordSet* rows, const QSqlDatabase& db, const Statement& statement, DbError* error = nullptr);

}  // namespace tracking
