/*
 * Builds the SQL and bound values of two waybill lists and adds up the totals shown with them.
 * Each builder returns a Query whose values stand in the order of its question marks. Once the
 * caller has opened it, totals_of walks the record set and totals_texts turns the sums into
 * caption and value texts. No state is kept between calls.
 */
#include "check_queries.h"

#include "mycommon.h"
#include "recordset.h"

namespace check_lists {

namespace {

// The columns both lists read.
const QString common_columns = QStringLiteral(
    "m.mani_id, m.remark, m.product, m.pcs, m.cur, m.jobno, m.bagno, m.loc_code, m.operator, m.\"date\", "
    "m.datem, m.cc, m.clno, m.shipp, m.ctrno, m.dest, m.enaddr2, m.weig, m.actual, m.charge, m.cc_charge, "
    "m.insurance, m.cod_charge, m.otherfee, m.checkdate, m.iskm, m.recountry");

// A field that yields no Decimal counts as zero, so one missing amount does not spoil the whole
// sum.
Decimal sum_of(const RecordSet& rows, int row, const QString& field)
{
    return Decimal::from_variant(rows.value(row, field)).value_or(Decimal());
}

QString two_decimals(const Decimal& value)
{
    return fix_decimals(value.to_string(2), 2);
}

}  // namespace

// The checker is compared with recountry, ignoring case; only the bound name is trimmed, by the
// SQL itself. A waybill without a checkdate fails the BETWEEN and stays out.
Query submit_list(const QString& checker)
{
    return {QStringLiteral("SELECT %1, m.deli_code, m.deli_name FROM manifest m "
                           "WHERE m.checkdate BETWEEN localtimestamp - interval '7 days' AND localtimestamp "
                           "AND upper(m.recountry) = upper(btrim(?)) AND coalesce(m.iskm, false) = false "
                           "ORDER BY m.checkdate")
                .arg(common_columns),
            {checker}};
}

Query unchecked_list(const QDateTime& from, const QDateTime& to, const QString& station_code, int page)
{
    // The LEFT JOIN keeps waybills whose custno has no row in stat. With an inner join the test
    // for a NULL s.stano on the agents page could not match.
    QString sql = QStringLiteral("SELECT %1, m.custno, m.shipp1, m.baluefor, m.deli_code FROM manifest m "
                                 "LEFT JOIN stat s ON upper(s.stano) = upper(m.custno) "
                                 "WHERE m.datem BETWEEN ? AND ? AND coalesce(m.iskm, false) = false ")
                      .arg(common_columns);
    QVariantList values{from, to};
    const QString station = station_code.trimmed();
    if (!station.isEmpty()) {
        // This adds the third question mark, so the station has to follow both times in values.
        // The page is not looked at in this case.
        sql += QStringLiteral("AND upper(m.custno) = upper(?) ");
        values << station;
    } else if (page == page_agents) {
        sql += QStringLiteral("AND (s.stano IS NULL OR s.stattype = '3') ");
    } else {
        // Waybills without a stat row have a NULL stattype and fail this test, which leaves them
        // to page_agents. A page number other than page_agents also ends here.
        sql += QStringLiteral("AND s.stattype IN ('0', '1', '2', '4') ");
    }
    sql += QStringLiteral("ORDER BY m.datem");
    return {sql, values};
}

Totals totals_of(const RecordSet& rows)
{
    Totals t;
    // Set before the early return, so that an inactive set gives proper zeros.
    t.weig = t.actual = t.charge = t.cc_charge = t.cod_charge = t.insurance = t.otherfee = Decimal(0, 2);
    if (!rows.is_active())
        return t;
    // Rows are read by number, which leaves the current row of the list where it is. Two rows with
    // pcs 2 and 3 and weig 1.50 and none give count 2, pcs 5 and weig 1.50.
    for (int row = 0; row < rows.record_count(); ++row) {
        ++t.count;
        t.pcs += rows.value(row, QStringLiteral("pcs")).toLongLong();
        t.weig += sum_of(rows, row, QStringLiteral("weig"));
        t.actual += sum_of(rows, row, QStringLiteral("actual"));
        t.charge += sum_of(rows, row, QStringLiteral("charge"));
        t.cc_charge += sum_of(rows, row, QStringLiteral("cc_charge"));
        t.cod_charge += sum_of(rows, row, QStringLiteral("cod_charge"));
        t.insurance += sum_of(rows, row, QStringLiteral("insurance"));
        t.otherfee += sum_of(rows, row, QStringLiteral("otherfee"));
    }
    return t;
}

QStringList totals_texts(const Totals& t)
{
    return {QStringLiteral("票數"),   QString::number(t.count),
            QStringLiteral("件數"),   QString::number(t.pcs),
            QStringLiteral("重量"),   two_decimals(t.weig),
            QStringLiteral("實重"),   two_decimals(t.actual),
            QStringLiteral("PP款"),   two_decimals(t.charge),
            QStringLiteral("到付款"), two_decimals(t.cc_charge),
            QStringLiteral("代收款"), two_decimals(t.cod_charge),
            QStringLiteral("保險費"), two_decimals(t.insurance),
            QStringLiteral("其它"),   two_decimals(t.otherfee)};
}

}  // namespace check_lists
