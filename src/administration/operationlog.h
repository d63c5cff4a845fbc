#pragma once

// The server's operation log (table log) without its window: the columns the
// monitor shows, its two queries - by period with optional station, user and
// kind, and by waybill numbers - and the list of operation kinds. Every value
// is bound; the window (bsystem_managefrm) reads its controls into these.

#include "dberror.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

class RecordSet;

namespace operation_log {

// The grid's columns in order: field and title.
struct Column {
    QString field;
    QString title;
};
const QList<Column>& columns();

struct Statement {
    QString sql;
    QVariantList values;
};

// The period query. No station or user, or an empty kind, does not
// restrict; an empty code given restricts to rows without one.
struct ByTime {
    QDateTime from;  // both ends included
    QDateTime to;
    std::optional<QString> station;  // station code (loc_code)
    std::optional<QString> userid;
    QString kind;  // name; compared trimmed
};
Statement by_time(const ByTime& criteria);

// The non-empty lines of a memo, each trimmed, each once, in their order.
QStringList waybill_numbers(const QString& memo_text);
// The rows of the given waybill numbers (none: a statement that finds none),
// restricted to a station and a user as by_time() is.
Statement by_waybills(const QStringList& jobnos, const std::optional<QString>& station = {},
                      const std::optional<QString>& userid = {});

// The operation kinds (sysname), in order.
Statement kinds();

bool open(RecordSet* rows, const QSqlDatabase& db, const Statement& statement, DbError* error = nullptr);

}  // namespace operation_log
