#include "podquery.h"

#include "recordset.h"

#include <QList>
#include <QPair>

namespace podquery {

QString status_code(const QString& operation)
{
    static const QList<QPair<QString, QString>> codes = {
        {QStringLiteral("收件"), QStringLiteral("PU")}, {QStringLiteral("出貨"), QStringLiteral("DF")},
        {QStringLiteral("到件"), QStringLiteral("AF")}, {QStringLiteral("派件"), QStringLiteral("OD")},
        {QStringLiteral("裝袋"), QStringLiteral("BI")}, {QStringLiteral("簽收"), QStringLiteral("OK")}};
    for (const auto& [name, code] : codes) {
        if (name == operation)
            return code;
    }
    return {};
}

namespace {

// Only the four operations with a counterpart have one to narrow by.
bool narrows_by_counterpart(const ByTime& c, const QString& status)
{
    return !c.counterpart.isEmpty() && !status.isEmpty() && status != QLatin1String("BI")
        && status != QLatin1String("OK");
}

}  // namespace

bool too_broad(const ByTime& c)
{
    if (!c.station.isEmpty() || narrows_by_counterpart(c, status_code(c.operation)))
        return false;
    return c.from.addDays(longest_unnarrowed_days) < c.to;
}

const QStringList& listed_columns()
{
    static const QStringList columns = {
        QStringLiteral("\"date\""),  QStringLiteral("jobno"),    QStringLiteral("refno"),   QStringLiteral("bagno"),
        QStringLiteral("loc_code"), QStringLiteral("loc_name"), QStringLiteral("ctrno"),   QStringLiteral("ctrname"),
        QStringLiteral("operator"), QStringLiteral("pcs"),      QStringLiteral("n2"),      QStringLiteral("scale_weig"),
        QStringLiteral("remark")};
    return columns;
}

Statement by_time(const ByTime& c)
{
    return by_time(c, {QStringLiteral("*")});
}

Statement by_time(const ByTime& c, const QStringList& columns)
{
    Statement s;
    // The upload stores codes trimmed but in the case they were typed, and
    // codes match without regard to case; the server's indexes are on
    // upper() of the codes (pod_stat_loc_date, pod_stat_ctrno_date), and the
    // status code is stored upper-case, so it is compared as it is.
    s.sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "))
            + QStringLiteral(" FROM pod WHERE \"date\" BETWEEN ? AND ?");
    s.values << c.from << c.to;
    const auto where = [&s](const QString& condition, const QVariant& value) {
        s.sql += QStringLiteral(" AND ") + condition;
        s.values << value;
    };
    const QString status = status_code(c.operation);
    if (!status.isEmpty())
        where(QStringLiteral("stat_code = ?"), status);
    if (narrows_by_counterpart(c, status))
        where(QStringLiteral("upper(ctrno) = upper(?)"), c.counterpart);
    if (!c.station.isEmpty())
        where(QStringLiteral("upper(loc_code) = upper(?)"), c.station);
    if (!c.operator_id.isEmpty())
        where(QStringLiteral("upper(operator) = upper(?)"), c.operator_id);
    return s;
}

bool open_by_time(RecordSet* rows, const QSqlDatabase& db, const ByTime& criteria, DbError* error)
{
    const Statement s = by_time(criteria, listed_columns());
    return rows->open_query(db, s.sql, s.values, error);
}

}  // namespace podquery
