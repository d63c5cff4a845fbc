/*
 * Turns search criteria into SQL text with its bound values, and sums or declares the rows that
 * come back. The usual path runs from a bag list (bags_by_time or bags_by_number) through key_of
 * to waybills_of_bag or waybills_of_bags; the bagging queries stand apart and start from a bag or
 * waybill number. Nothing reaches the database until open runs a Statement. Placeholders are
 * positional, so each builder must add its values in the order the question marks appear in the
 * text.
 */
#include "bagquery.h"

#include "mycommon.h"
#include "recordset.h"
#include "reportcatalogue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace bagquery {

namespace {

const QString kind_ship = QStringLiteral("出貨");
const QString kind_arrive = QStringLiteral("到件");

// The waybill columns beside a scan's date, bag, number and pieces.
const QString waybill_columns = QStringLiteral(
    "m.actual, m.manino, m.hub, m.dest, m.enaddr2, m.clno, m.shipp, m.consin, m.cnaddr");

// Ends after the joins, so the caller adds its own WHERE. The LEFT JOIN keeps a scan whose waybill
// has no manifest row; its m columns are then null.
QString bag_scan_select()
{
    return QStringLiteral("SELECT p.\"date\", p.c1 AS bagno, p.jobno, p.pcs, ") + waybill_columns +
           QStringLiteral("\n  FROM pod p LEFT JOIN manifest m ON m.jobno = p.jobno");
}

// Already ends inside a WHERE, so further conditions must be appended with AND.
QString bagging_select()
{
    return QStringLiteral("SELECT p.\"date\", p.loc_code, p.loc_name, p.bagno, p.jobno, p.pcs, ") + waybill_columns +
           QStringLiteral("\n  FROM pod p LEFT JOIN manifest m ON m.jobno = p.jobno\n WHERE p.stat_code = 'BI'");
}

}  // namespace

QStringList kind_names()
{
    return {kind_ship, kind_arrive};
}

// Compares the text exactly, without trimming: " 到件" with a leading space would count as 出貨 and
// give DF.
QString kind_status(const QString& kind)
{
    return kind == kind_arrive ? QStringLiteral("AF") : QStringLiteral("DF");
}

QString kind_of_status(const QString& status)
{
    return status.trimmed().toUpper() == QLatin1String("AF") ? kind_arrive : kind_ship;
}

QString counterpart_title(const QString& kind)
{
    return kind == kind_arrive ? QStringLiteral("上一站") : QStringLiteral("下一站");
}

Statement bags_by_time(const BagsByTime& c)
{
    Statement s;
    const QString status = kind_status(c.kind);
    s.sql = QStringLiteral("SELECT b.*, CAST(? AS varchar) AS stat_code1\n  FROM bagtobag b\n"
                           " WHERE b.\"date\" BETWEEN ?::timestamp AND ?::timestamp AND b.stat_code = ?"
                           " AND upper(b.loc_code) = upper(?)");
    // The label comes first because its placeholder stands in the SELECT list. For 到件 the values
    // are 到件, from, to, AF, station. Taking the label from the status, not from c.kind, makes an
    // unknown kind show as 出貨, in line with the DF rows it fetches.
    s.values << kind_of_status(status) << c.from << c.to << status << c.station;
    // Condition and value are both added last, which keeps them paired. Unlike the station, the
    // counterpart is compared with regard to case.
    if (!c.counterpart.isEmpty()) {
        s.sql += QStringLiteral(" AND b.ctrno = ?");
        s.values << c.counterpart;
    }
    return s;
}

QStringList bag_numbers(const QString& memo_text)
{
    QStringList out;
    for (const QString& line : memo_text.split(QLatin1Char('\n'))) {
        // Trimming also drops the carriage return of a Windows line end: "A1\r\n\n B2 " gives A1
        // and B2. Repeated numbers stay in the list, which does no harm in bags_by_number, as ANY
        // only tests membership.
        const QString number = line.trimmed();
        if (!number.isEmpty())
            out << number;
    }
    return out;
}

Statement bags_by_number(const QStringList& numbers)
{
    // One value carries every number, one a line (a memo line holds no line
    // break), so a long memo never meets the server's limit on parameters.
    Statement s;
    // The kind is worked out per row, since one bag number may have records of both kinds.
    // Upper-casing the joined text once covers all the numbers in it.
    s.sql = QStringLiteral("SELECT b.*, CASE WHEN b.stat_code = 'AF' THEN CAST(? AS varchar)"
                           " ELSE CAST(? AS varchar) END AS stat_code1\n  FROM bagtobag b\n"
                           " WHERE upper(b.bagno) = ANY (string_to_array(upper(?), chr(10)))");
    s.values << kind_arrive << kind_ship << numbers.join(QLatin1Char('\n'));
    return s;
}

BagKey key_of(const RecordSet& bags, int row)
{
    BagKey k;
    k.bagno = bags.value(row, QStringLiteral("bagno")).toString();
    k.stat_code = bags.value(row, QStringLiteral("stat_code")).toString();
    k.loc_code = bags.value(row, QStringLiteral("loc_code")).toString();
    // Kept as a QVariant so that a null counterpart stays distinct from an empty one; both waybill
    // queries depend on the difference.
    k.ctrno = bags.value(row, QStringLiteral("ctrno"));
    return k;
}

Statement waybills_of_bag(const BagKey& bag)
{
    Statement s;
    // The scans and the bag record are written in one call from the same
    // values, so an empty counterpart is empty on both sides.
    s.sql = bag_scan_select() +
            QStringLiteral("\n WHERE p.c1 = ? AND p.stat_code = ? AND p.loc_code = ?"
                           " AND p.ctrno IS NOT DISTINCT FROM CAST(? AS varchar)");
    // A null counterpart is bound as a typed null. IS NOT DISTINCT FROM then matches it to scans
    // whose ctrno is null, where a plain "=" would find none.
    s.values << bag.bagno << bag.stat_code << bag.loc_code
             << (bag.ctrno.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(bag.ctrno.toString()));
    return s;
}

Statement waybills_of_bags(const QList<BagKey>& bags)
{
    // The keys travel as one JSON value, whatever letters they hold.
    QJsonArray keys;
    for (const BagKey& b : bags) {
        QJsonObject o;
        o.insert(QStringLiteral("bagno"), b.bagno);
        o.insert(QStringLiteral("stat_code"), b.stat_code);
        o.insert(QStringLiteral("loc_code"), b.loc_code);
        // A JSON null arrives as SQL NULL in the recordset, so the join treats a missing
        // counterpart just as waybills_of_bag does.
        o.insert(QStringLiteral("ctrno"), b.ctrno.isNull() ? QJsonValue() : QJsonValue(b.ctrno.toString()));
        keys.append(o);
    }
    Statement s;
    // DISTINCT removes repeated keys before the join: a bag listed twice with 3 scans gives 3
    // rows, not 6. The select list repeats that of bag_scan_select, so a change to one belongs in
    // the other.
    s.sql = QStringLiteral(
        "SELECT p.\"date\", p.c1 AS bagno, p.jobno, p.pcs, ") + waybill_columns +
        QStringLiteral("\n  FROM (SELECT DISTINCT * FROM json_to_recordset(CAST(? AS json))"
                       " AS k(bagno text, stat_code text, loc_code text, ctrno text)) k"
                       "\n  JOIN pod p ON p.c1 = k.bagno AND p.stat_code = k.stat_code AND p.loc_code = k.loc_code"
                       " AND p.ctrno IS NOT DISTINCT FROM k.ctrno"
                       "\n  LEFT JOIN manifest m ON m.jobno = p.jobno");
    s.values << QString::fromUtf8(QJsonDocument(keys).toJson(QJsonDocument::Compact));
    return s;
}

Statement bagging_by_bag(const QString& bagno)
{
    return {bagging_select() + QStringLiteral(" AND upper(p.bagno) = upper(?)"), {bagno}};
}

Statement bagging_by_waybill(const QString& jobno)
{
    return {bagging_select() + QStringLiteral(" AND upper(p.jobno) = upper(?)"), {jobno}};
}

// Repeats by hand what bagging_select returns, waybill_columns included; a column added to the
// query reaches the report's declaration only when it is added here too.
const QStringList& bagging_columns()
{
    static const QStringList c = {"date",    "loc_code", "loc_name", "bagno", "jobno",   "pcs",
                                  "actual",  "manino",   "hub",      "dest",  "enaddr2", "clno",
                                  "shipp",   "consin",   "cnaddr"};
    return c;
}

Totals totals(const RecordSet& rows, const QString& count_field, const QString& decimal_field)
{
    Totals t;
    if (!rows.is_active())
        return t;
    // Positions are looked up once, ahead of the loop. A negative one means the field is absent,
    // and its sum then stays 0 while the rows are still counted. A closed record set gives all
    // zeros.
    const int count = rows.field_index(count_field);
    const int dec = rows.field_index(decimal_field);
    t.rows = rows.record_count();
    for (int row = 0; row < t.rows; ++row) {
        if (count >= 0)
            t.count_sum += rows.value(row, count).toLongLong();
        // A value that cannot be read as a decimal adds zero, so one bad cell does not spoil the
        // sum.
        if (dec >= 0)
            t.decimal_sum += Decimal::from_variant(rows.value(row, dec)).value_or(Decimal());
    }
    return t;
}

QString amount_text(const Decimal& value)
{
    return fix_decimals(value.to_string(), 2);
}

void declare_reports()
{
    for (const QString& file : {report_by_bag, report_by_waybill}) {
        report::CatalogueEntry entry;
        entry.file = file;
        entry.datasets = {{QStringLiteral("ADOQuery"), bagging_columns()}};
        entry.memos = {QStringLiteral("Memo_companyname"), QStringLiteral("Memo_datetime")};
        report::catalogue::add(entry);
    }
}

bool open(RecordSet* rows, const QSqlDatabase& db, const Statement& statement, DbError* error)
{
    return rows->open_query(db, statement.sql, statement.values, error);
}

}  // namespace bagquery
