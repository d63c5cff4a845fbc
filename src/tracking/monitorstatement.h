#pragma once

// One SELECT of a monitor with its bound values, and how it is opened.

#include "dberror.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

class RecordSet;

namespace tracking {

struct Statement {
    QString sql;
    QVariantList values;
};

bool open(RecordSet* rows, const QSqlDatabase& db, const Statement& statement, DbError* error = nullptr);

}  // namespace tracking
