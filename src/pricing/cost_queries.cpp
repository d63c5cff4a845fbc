/*
 * Reads the areacode table for the cost side: one function gives the SQL text for a station's
 * rows, the other binds a five-part key and tells whether such a row exists, with an empty
 * optional when the look-up failed.
 */
#include "cost_queries.h"

#include "decimal.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace costs {

QString list_sql()
{
    return QStringLiteral("SELECT a.* FROM areacode a WHERE upper(a.loc_code) = upper(btrim(?)) ORDER BY a.id");
}

std::optional<bool> line_exists(const QSqlDatabase& db, const LineKey& line, DbError* error)
{
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT EXISTS (SELECT 1 FROM areacode a "
                                  " WHERE upper(btrim(a.dest)) = upper(btrim(?)) "
                                  "   AND upper(btrim(a.\"type\")) = upper(btrim(?)) "
                                  "   AND upper(btrim(a.hub)) = upper(btrim(?)) "
                                  "   AND a.wt_break1 = ?::numeric AND a.wt_break2 = ?::numeric)"))) {
        if (error)
            *error = DbError::from_sql(q.lastError(), db);
        return std::nullopt;
    }
    q.addBindValue(line.dest);
    q.addBindValue(line.type);
    q.addBindValue(line.hub);
    // Sent as text, so no weight passes through a binary float.
    for (const QVariant& weight : {line.wt_break1, line.wt_break2}) {
        const std::optional<Decimal> d = Decimal::from_variant(weight);
        // A weight that cannot be read as a decimal is bound as a null string. Comparing with null
        // is never true in SQL, so the answer is then false, not an error.
        q.addBindValue(d ? QVariant(d->to_string()) : QVariant(QMetaType(QMetaType::QString)));
    }
    if (!q.exec() || !q.next()) {
        if (error)
            *error = DbError::from_sql(q.lastError(), db);
        return std::nullopt;
    }
    return q.value(0).toBool();
}

}  // namespace costs
