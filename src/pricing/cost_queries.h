#pragma once

// What the cost window and its row dialog read from the server, with every
// value bound.

#include "dberror.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

class QSqlDatabase;

namespace costs {

inline const QString table = QStringLiteral("areacode");
inline const QString key = QStringLiteral("id");

// Every column of the cost rows of a station, its code compared as codes
// compare (without regard to case); bound: the station.
QString list_sql();

// What makes a cost row the one it is: no two rows, of any station, share
// it.
struct LineKey {
    QString type;
    QString dest;
    QString hub;
    QVariant wt_break1;
    QVariant wt_break2;
};

// Whether any station has a row of that key (texts trimmed and compared
// without regard to case, as the table's unique index compares them);
// nullopt, with `error` set, when the look-up could not run.
std::optional<bool> line_exists(const QSqlDatabase& db, const LineKey& line, DbError* error);

}  // namespace costs
