/*
 * Turns a monitor page and its criteria into one SQL statement with bound values, and sums the
 * rows that statement returns. The page selects both the status code that is bound and the
 * captions for the other station. The caller runs the statement itself and passes the resulting
 * record set to totals(), which reads the columns by the names given in the SELECT. Nothing here
 * keeps state between calls.
 */
#include "weighmonitor.h"

#include "recordset.h"

namespace weighmonitor {

QString status_code(Page page)
{
    return page == Page::Arrival ? QStringLiteral("AF") : QStringLiteral("DF");
}

QString counterpart_label(Page page)
{
    return page == Page::Arrival ? QStringLiteral("上一站點") : QStringLiteral("下一站點");
}

QStringList counterpart_titles(Page page)
{
    if (page == Page::Arrival)
        return {QStringLiteral("上一站代號"), QStringLiteral("上一站點")};
    return {QStringLiteral("下一站代號"), QStringLiteral("下一站點")};
}

QString direction_caption(bool actual_over)
{
    return actual_over ? QStringLiteral("實重>=核重+") : QStringLiteral("核重>=實重+");
}

tracking::Statement query(const Criteria& c)
{
    tracking::Statement s;
    s.sql = QStringLiteral(
        "SELECT m.actual, w.\"date\", w.jobno, w.stat_code, w.loc_code, w.loc_name, w.pcs, w.ctrno, w.ctrname,\n"
        "       w.scale_weig, w.scale_weig - m.actual AS actual1, w.operator, w.remark\n"
        "  FROM scale_weig w LEFT JOIN manifest m ON m.jobno = w.jobno\n"
        " WHERE w.stat_code = ? AND upper(w.loc_code) = upper(?)\n"
        "   AND w.\"date\" BETWEEN ?::timestamp AND ?::timestamp");
    // Values bind by position, so every condition added to the text below must append its value in
    // the same step.
    s.values << status_code(c.page) << c.station << c.from << c.to;
    if (!c.counterpart.isEmpty()) {
        s.sql += QStringLiteral("\n   AND upper(w.ctrno) = upper(?)");
        s.values << c.counterpart;
    }
    // With amount 2, actual 10 and scale 12.5, the scale direction keeps the row (12.5 >= 12) and
    // the other drops it (10 < 14.5).
    if (c.difference) {
        // Without a waybill the comparison is not true: the row drops out.
        s.sql += c.actual_over ? QStringLiteral("\n   AND m.actual >= w.scale_weig + CAST(? AS numeric)")
                               : QStringLiteral("\n   AND w.scale_weig >= m.actual + CAST(? AS numeric)");
        s.values << c.amount.to_string();
    }
    s.sql += QStringLiteral("\n ORDER BY w.\"date\", w.jobno");
    return s;
}

namespace {

Decimal decimal_of(const QVariant& v)
{
    // NULL and values that do not convert both count as zero with two decimals, so one bad cell
    // cannot stop the sum.
    if (v.isNull())
        return Decimal(0, 2);
    return Decimal::from_variant(v).value_or(Decimal(0, 2));
}

}  // namespace

Totals totals(const RecordSet& rows)
{
    Totals t;
    if (!rows.is_active())
        return t;
    for (int row = 0; row < rows.record_count(); ++row) {
        ++t.rows;
        t.pcs += rows.value(row, QStringLiteral("pcs")).toLongLong();
        t.actual += decimal_of(rows.value(row, QStringLiteral("actual")));
        t.scale += decimal_of(rows.value(row, QStringLiteral("scale_weig")));
        // Summed from the rows, not computed as scale less actual: rows 10/12.5 and NULL/3 give
        // scale 15.5, actual 10 and difference 2.5.
        t.difference += decimal_of(rows.value(row, QStringLiteral("actual1")));
    }
    return t;
}

Totals zero_totals()
{
    return Totals();
}

QStringList Totals::panels() const
{
    // Captions sit at even indexes and their values right after them.
    return {QStringLiteral("票數"),
            QString::number(rows),
            QStringLiteral("件數"),
            QString::number(pcs),
            QStringLiteral("實重"),
            actual.truncated(2).to_string(2),
            QStringLiteral("核重"),
            scale.truncated(2).to_string(2),
            QStringLiteral("核重-實重"),
            difference.truncated(2).to_string(2)};
}

}  // namespace weighmonitor
