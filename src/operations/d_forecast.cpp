/*
 * Builds one parameterised query over the server's pod rows, adds the optional sender condition,
 * and leaves the caller's RecordSet opened on the result.
 */
#include "d_forecast.h"

#include "recordset.h"

#include <QVariantList>

namespace forecast {

bool open_forecast(RecordSet* rows, const QSqlDatabase& db, const QDateTime& from, const QDateTime& to,
                   const QString& station, bool by_prev, const QString& prev_code, DbError* error)
{
    QString sql = QStringLiteral(
        "select jobno, \"date\", loc_code, loc_name, pcs, n1, remark from pod"
        " where \"date\" between ? and ? and stat_code = 'DF' and upper(btrim(ctrno)) = upper(btrim(?))");
    QVariantList values{from, to, station};
    if (by_prev) {
        // Condition and value are appended together because placeholders bind by position: with
        // by_prev the order is from, to, station, prev_code.
        sql += QStringLiteral(" and upper(btrim(loc_code)) = upper(btrim(?))");
        values << prev_code;
    }
    sql += QStringLiteral(" order by \"date\"");
    return rows->open_query(db, sql, values, error);
}

}  // namespace forecast
