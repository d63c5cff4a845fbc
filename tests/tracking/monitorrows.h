#pragma once

// What the monitor tests share: a statement run on the station's link as
// the windows run it, and a column of the rows as texts.

#include "../operations/scanstation.h"
#include "monitorstatement.h"
#include "recordset.h"
#include "serverlink.h"

#include <QStringList>

namespace monitortest {

// The rows, or one row "ERROR <text>" when the statement failed.
inline bool run(ScanStation& env, RecordSet* rows, const tracking::Statement& s, QString* failure = nullptr)
{
    DbError error;
    const QSqlDatabase db = env.module->ADOConnection.database(&error);
    const bool ok = !error.is_error() && tracking::open(rows, db, s, &error);
    if (!ok && failure)
        *failure = error.text;
    return ok;
}

inline QStringList column(const RecordSet& rows, const QString& name)
{
    QStringList out;
    for (int row = 0; rows.is_active() && row < rows.record_count(); ++row) {
        const QVariant v = rows.value(row, name);
        out << (v.isNull() ? QString() : v.toString());
    }
    return out;
}

}  // namespace monitortest
