/*
 * Prepares the queries that list bags and their waybills, adds up loaded rows, and sends a list of
 * bags to the stored procedure that records a problem for them. The query builders only pair SQL
 * with values in placeholder order; open() runs the pair into a RecordSet, which totals() can then
 * sum. Tbagproblem works apart from them: its fields are filled first, then write() makes the call
 * and collects the answers.
 */
#include "bagproblem.h"

#include "mycommon.h"
#include "procsignature.h"
#include "recordset.h"

namespace bagproblem {

namespace {

// One value carries every bag number, one a line (no number holds a line
// break), so a long list never meets the server's limit on parameters.
QString joined(const QStringList& numbers)
{
    return numbers.join(QLatin1Char('\n'));
}

}  // namespace

Statement bags_by_flight(const QDateTime& from, const QDateTime& to, const QString& airno)
{
    // air_date is the departure as the whole-bag shipping writes it
    // ("yyyy/MM/dd HH:mm:ss"), a text whose order is the order of time: the
    // period is compared in that form.
    Statement s;
    // Only the bounds are converted, so the stored text is never cast and an odd air_date cannot
    // raise a conversion error.
    s.sql = QStringLiteral(
        "SELECT b.air_date, b.airno, b.bagno, b.loc_name, b.ctrname, b.pcs, b.weig, b.operator, b.\"date\","
        " b.ctrno, b.loc_code, b.stat_code, b.id\n  FROM bagtobag b\n"
        " WHERE b.air_date BETWEEN to_char(CAST(? AS timestamp), 'YYYY/MM/DD HH24:MI:SS')"
        " AND to_char(CAST(? AS timestamp), 'YYYY/MM/DD HH24:MI:SS')");
    s.values << from << to;
    const QString flight = airno.trimmed();
    // The flight must match exactly, letter case included, unlike the bag numbers below.
    if (!flight.isEmpty()) {
        s.sql += QStringLiteral(" AND b.airno = ?");
        s.values << flight;
    }
    s.sql += QStringLiteral("\n ORDER BY b.air_date, b.id");
    return s;
}

QStringList bag_numbers(const QString& memo_text)
{
    QStringList out;
    for (const QString& line : memo_text.split(QLatin1Char('\n'))) {
        // Trimming also removes the carriage return of a CRLF break: " A1 \r\n\r\nB2" gives A1 and
        // B2. Order and duplicates are kept.
        const QString number = line.trimmed();
        if (!number.isEmpty())
            out << number;
    }
    return out;
}

Statement bags_by_number(const QStringList& numbers)
{
    Statement s;
    // ANY tests membership, so a number entered twice does not return its records twice, and an
    // empty list matches nothing.
    s.sql = QStringLiteral(
        "SELECT b.air_date, b.airno, b.bagno, b.loc_name, b.ctrname, b.pcs, b.weig, b.operator, b.\"date\","
        " b.ctrno, b.loc_code, b.stat_code, b.id\n  FROM bagtobag b\n"
        " WHERE upper(b.bagno) = ANY (string_to_array(upper(?), chr(10)))\n ORDER BY b.id");
    s.values << joined(numbers);
    return s;
}

Statement waybills_of_bag(const QString& bagno)
{
    Statement s;
    s.sql = QStringLiteral(
        "SELECT p.\"date\", p.bagno, p.jobno, p.pcs, m.actual, m.manino, m.hub, m.dest, m.enaddr2, m.clno,"
        " m.shipp, m.consin, m.cnaddr\n  FROM pod p LEFT JOIN manifest m ON m.jobno = p.jobno\n"
        " WHERE upper(p.bagno) = upper(?) AND p.stat_code = 'BI'\n ORDER BY p.\"date\", p.id");
    s.values << bagno;
    return s;
}

bool open(RecordSet* rows, const QSqlDatabase& db, const Statement& statement, DbError* error)
{
    return rows->open_query(db, statement.sql, statement.values, error);
}

Totals totals(const RecordSet& rows, const QString& count_field, const QString& decimal_field)
{
    // An inactive set gives all zeros. A field that is not found leaves its own sum at zero while
    // the rows are still counted.
    Totals t;
    if (!rows.is_active())
        return t;
    const int count = rows.field_index(count_field);
    const int dec = rows.field_index(decimal_field);
    t.rows = rows.record_count();
    for (int row = 0; row < t.rows; ++row) {
        if (count >= 0)
            t.count_sum += rows.value(row, count).toLongLong();
        // A value that does not convert adds zero instead of spoiling the sum.
        if (dec >= 0)
            t.decimal_sum += Decimal::from_variant(rows.value(row, dec)).value_or(Decimal());
    }
    return t;
}

QString amount_text(const Decimal& value)
{
    return fix_decimals(value.to_string(), 2);
}

}  // namespace bagproblem

using D = ParamDirection;

Tbagproblem::Tbagproblem(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_bagproblem20060322;1"), link)
{
    // Every listed bag number travels in @bagno, so it is as wide as the list.
    text("@bagno", bagno, 1 << 20);
    text("@loc_code", loc_code, 30);
    text("@loc_name", loc_name, 30);
    text("@operator", operator_, 30);
    text("@problem", problem, 60);
    integer("@recordcount", recordcount, D::InputOutput).sent_empty();
    text("@c1", c1, 50);
    // These names, @c2 to @c5 and @n1 to @n4, have no member behind them but are still declared to
    // the call.
    for (int i = 2; i <= 5; ++i)
        unused(sig::text(QStringLiteral("@c%1").arg(i), 50));
    for (int i = 1; i <= 4; ++i)
        unused(sig::decimal(QStringLiteral("@n%1").arg(i), 9, 2));
    text("@failure", failure, 500, D::Output);
}

bool Tbagproblem::write(const QStringList& numbers, DbError* error)
{
    bagno = numbers.join(QLatin1Char('\n'));
    // On failure the answers are not taken, so bags_done still holds the value of an earlier call
    // and must not be read.
    if (!call(error))
        return false;
    take_answers();
    // True means only that the call went through; compare bags_done with the count sent. With 5
    // sent and 3 done, the fourth bag stopped the walk.
    bags_done = last_return_value();
    return true;
}
