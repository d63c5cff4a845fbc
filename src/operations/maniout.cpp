/*
 * Builds the SQL and bound values for two comparisons of scans (pod) with waybills (manifest):
 * scans whose waybill is absent or has more pieces, and waybills whose scan is absent or has a
 * different count. A fixed table turns the chosen operation's name into its status code and
 * counterpart titles. The builders only return a Statement; open() runs it into the caller's
 * RecordSet. Placeholders are positional, so each value must be appended in the order its question
 * mark stands in the text.
 */
#include "maniout.h"

#include "recordset.h"

#include <QList>
#include <QPair>

namespace maniout {

namespace {

struct Operation {
    QString name;
    QString status;
    QString code_title;
    QString name_title;
};

// Built on first use and never changed, so the pointers find() hands out stay valid. The row order
// is the order operation_names() returns.
const QList<Operation>& operations()
{
    static const QList<Operation> list = {
        {QStringLiteral("收件"), QStringLiteral("PU"), QStringLiteral("交貨方代號"), QStringLiteral("交貨方")},
        {QStringLiteral("出貨"), QStringLiteral("DF"), QStringLiteral("下一站代號"), QStringLiteral("下一站")},
        {QStringLiteral("到件"), QStringLiteral("AF"), QStringLiteral("上一站代號"), QStringLiteral("上一站")},
        {QStringLiteral("派件"), QStringLiteral("OD"), QStringLiteral("派件員代號"), QStringLiteral("派件員")},
        {QStringLiteral("簽收"), QStringLiteral("OK"), QString(), QString()}};
    return list;
}

const Operation* find(const QString& name)
{
    for (const Operation& o : operations())
        if (o.name == name)
            return &o;
    return nullptr;
}

}  // namespace

QStringList operation_names()
{
    QStringList names;
    for (const Operation& o : operations())
        names << o.name;
    return names;
}

std::optional<QString> status_code(const QString& operation)
{
    if (const Operation* o = find(operation))
        return o->status;
    return std::nullopt;
}

QStringList counterpart_titles(const QString& operation)
{
    // The result is either empty, for an unknown operation or one without a counterpart, or
    // exactly two titles: code first, then name.
    const Operation* o = find(operation);
    if (!o || o->code_title.isEmpty())
        return {};
    return {o->code_title, o->name_title};
}

Statement scans_without_waybill(const ScansWithoutWaybill& c)
{
    Statement s;
    // The station, the kind and the period first: pod (stat_code,
    // upper(loc_code), "date") finds them; each scan then looks its waybill
    // up by number.
    s.sql = QStringLiteral(
        "SELECT p.mani_id, p.\"date\", p.jobno, p.refno, CAST(? AS varchar) AS \"type\", p.bagno, p.stat_time,\n"
        "       p.stat_date, p.stat_name, p.loc_code, p.loc_name, p.ctrno, p.ctrname, p.operator, p.pcs,\n"
        "       m.pcs AS mpcs, p.n1, p.n2, p.scale_weig, p.manino, p.stat_code, p.remark,\n"
        "       m.jobno AS jobno1, m.hub\n"
        "  FROM pod p LEFT JOIN manifest m ON m.jobno = p.jobno\n"
        " WHERE upper(p.loc_code) = upper(?) AND p.stat_code = ? AND p.\"date\" BETWEEN ?::timestamp AND ?::timestamp");
    // The first value fills the CAST in the select list, so the operation's name comes back in
    // each row as "type"; the other four follow the WHERE clause.
    s.values << c.operation << c.station << status_code(c.operation).value_or(QString()) << c.from << c.to;
    // 簽收 has no counterpart to narrow by.
    if (!c.counterpart.isEmpty() && !counterpart_titles(c.operation).isEmpty()) {
        s.sql += QStringLiteral("\n   AND p.ctrno = ?");
        s.values << c.counterpart;
    }
    if (!c.operator_id.isEmpty()) {
        s.sql += QStringLiteral("\n   AND p.operator = ?");
        s.values << c.operator_id;
    }
    // The LEFT JOIN keeps scans without a waybill, and the IS NULL test picks just those. With
    // short_pieces they drop out, as a comparison with NULL is not true: a scan of 3 on a waybill
    // of 5 is listed, a scan of 5 is not.
    s.sql += c.short_pieces ? QStringLiteral("\n   AND m.pcs > p.pcs") : QStringLiteral("\n   AND m.jobno IS NULL");
    s.sql += QStringLiteral("\n ORDER BY p.\"date\"");
    return s;
}

Statement waybills_without_scan(const WaybillsWithoutScan& c)
{
    const QString columns = QStringLiteral(
        "m.jobno AS jobno1, m.datem AS datem1, m.custno AS custno1, m.shipp1 AS shipp11, m.hub,\n"
        "       m.clno AS clno1, m.shipp AS shipp1, m.product AS product1, m.pcs AS mpcs1, m.weig AS weig1,\n"
        "       m.actual AS actual1, m.cc_charge AS cc_charge1, m.cur AS cur1, m.cod_charge AS cod_charge1,\n"
        "       %1, m.tran_code AS tran_code1, m.tran_name AS tran_name1, m.cc AS cc1");
    // Scans are looked for beyond the waybills' own period, since a waybill dated on its last day
    // may be scanned later. With a margin of 2 days, waybills of the 10th to the 20th would be
    // matched with scans of the 8th to the 22nd.
    const QDateTime scans_from = c.from.addDays(-scan_margin_days);
    const QDateTime scans_to = c.to.addDays(scan_margin_days);

    Statement s;
    // Unlike the scan-side query this takes a difference either way. A waybill of 5 scanned as 3,
    // 3 and 6 gives two rows, with pcs1 3 and 6.
    if (c.short_pieces) {
        // One row per waybill and distinct scanned piece count that differs
        // from its own; the waybill's number is unique, so DISTINCT over the
        // row is DISTINCT over (waybill, pieces).
        s.sql = QStringLiteral("SELECT DISTINCT ") + columns.arg(QStringLiteral("p.jobno, p.pcs AS pcs1")) +
                QStringLiteral("\n  FROM manifest m JOIN pod p ON p.jobno = m.jobno"
                               " AND p.\"date\" BETWEEN ?::timestamp AND ?::timestamp AND p.pcs <> m.pcs");
        // The scan period is bound first because the join's placeholders precede the WHERE clause.
        // In the other branch the subquery stands last, so the two pairs are swapped.
        s.values << scans_from << scans_to;
        s.sql += QStringLiteral("\n WHERE m.datem BETWEEN ?::timestamp AND ?::timestamp");
        s.values << c.from << c.to;
    } else {
        // The typed NULLs stand in for the scan's columns, so both branches return the same column
        // names and waybill_page_fields() fits either.
        s.sql = QStringLiteral("SELECT ") +
                columns.arg(QStringLiteral("CAST(NULL AS varchar) AS jobno, CAST(NULL AS integer) AS pcs1")) +
                QStringLiteral("\n  FROM manifest m\n WHERE m.datem BETWEEN ?::timestamp AND ?::timestamp"
                               "\n   AND NOT EXISTS (SELECT 1 FROM pod p WHERE p.jobno = m.jobno"
                               " AND p.\"date\" BETWEEN ?::timestamp AND ?::timestamp)");
        s.values << c.from << c.to << scans_from << scans_to;
    }
    // Both branches end inside their WHERE clause, which is why further conditions can simply be
    // added with AND.
    if (!c.sender_station.isEmpty()) {
        s.sql += QStringLiteral("\n   AND m.custno = ?");
        s.values << c.sender_station;
    }
    if (!c.route.isEmpty()) {
        // A prefix compared as text: "%" or "_" in it are plain letters.
        s.sql += c.route_prefix ? QStringLiteral("\n   AND starts_with(m.hub, ?)") : QStringLiteral("\n   AND m.hub = ?");
        s.values << c.route;
    }
    // Sorted by the output name because PostgreSQL lets a SELECT DISTINCT order only by what it
    // selects.
    s.sql += QStringLiteral("\n ORDER BY datem1");
    return s;
}

const QStringList& scan_page_fields()
{
    // Each entry names a column that scans_without_waybill() selects, some in another letter case;
    // a new entry needs its column there too.
    static const QStringList f = {"date", "JOBNO", "TYPE", "LOC_CODE", "LOC_NAME", "CTRNO", "CTRNAME",
                                  "OPERATOR", "PCS", "mpcs", "REMARK", "hub"};
    return f;
}

const QStringList& waybill_page_fields()
{
    // These follow the aliases in waybills_without_scan(), so renaming an alias there means
    // changing it here.
    static const QStringList f = {"jobno1",  "datem1",  "custno1", "shipp11",    "clno1", "shipp1",
                                  "product1", "mpcs1",  "pcs1",    "weig1",      "actual1", "CC1",
                                  "cc_charge1", "cur1", "cod_charge1", "tran_code1", "tran_name1", "hub"};
    return f;
}

bool open(RecordSet* rows, const QSqlDatabase& db, const Statement& statement, DbError* error)
{
    return rows->open_query(db, statement.sql, statement.values, error);
}

}  // namespace maniout
