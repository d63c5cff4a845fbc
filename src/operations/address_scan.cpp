/*
 * Keeps the scanned pickups in a local record set and builds the queries for received waybills. A
 * scan becomes a new row through append_pickup(), or one more piece on a row found by find_jobno()
 * and raised by add_piece(); both writers finish with post_local_pod() and cancel the row if that
 * fails. totals() sums the same rows. The two query builders return SQL with its bound values and
 * run nothing themselves.
 */
#include "address_scan.h"

#include "appclock.h"
#include "localpod.h"
#include "loginvalues.h"
#include "mycommon.h"
#include "recordid.h"
#include "recordset.h"

namespace address_scan {

namespace {

QString stamp(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The columns the delete form lists, in its order.
const QString received_columns = QStringLiteral(
    "SELECT m.datem, m.jobno, m.custno, m.shipp1, m.ctrno, m.dest, m.enaddr2, m.product, m.cc, m.pcs, m.weig,"
    " m.cc_charge, m.cur, m.cod_charge, m.mutliated, m.remark, m.loc_code, m.operator FROM manifest m ");

}  // namespace

// Adds one scan as a "PU" row. `list` must not be null; `error` may be. On false the begun row has
// been cancelled, so no half-filled row stays in the list.
bool append_pickup(RecordSet* list, const PickupScan& scan, DbError* error)
{
    const LoginValues& l = login();
    // Read once, so stat_date (midnight of the day) and date (the full time) belong to the same
    // day even when the scan falls around midnight.
    const QDateTime now = app_now();
    if (!list->append()) {
        if (error)
            *error = DbError::other(QStringLiteral("無法新增記錄"));
        return false;
    }
    const QString jobno = scan.jobno.trimmed();
    // The && chain stops at the first field that cannot be set, and the optional fields below are
    // then skipped as well.
    bool ok = list->set_field(QStringLiteral("mani_id"), new_record_id(jobno))
              && list->set_field(QStringLiteral("stat_date"), stamp(QDateTime(now.date(), QTime(0, 0))))
              && list->set_field(QStringLiteral("stat_time"), now_hour_minute(0))
              && list->set_field(QStringLiteral("jobno"), jobno)
              && list->set_field(QStringLiteral("stat_code"), QStringLiteral("PU"))
              && list->set_field(QStringLiteral("stat_name"), l.login_station_name + QStringLiteral("收件入庫"))
              && list->set_field(QStringLiteral("date"), stamp(now))
              && list->set_field(QStringLiteral("ctrno"), scan.ctrno)
              && list->set_field(QStringLiteral("ctrname"), scan.ctrname)
              && list->set_field(QStringLiteral("pcs"), scan.pcs)
              && list->set_field(QStringLiteral("loc_code"), l.login_station_code)
              && list->set_field(QStringLiteral("loc_name"), l.login_station_name)
              && list->set_field(QStringLiteral("operator"), l.login_userid);
    if (ok && scan.with_n1)
        ok = list->set_field(QStringLiteral("n1"), 1) && list->set_field(QStringLiteral("manino"), l.login_network);
    // The buffer keeps weights in hundredths.
    if (ok && scan.with_weight)
        ok = list->set_field(QStringLiteral("n2"), scan.weight.rounded(2).units());
    if (!ok) {
        list->cancel();
        if (error)
            *error = DbError::other(QStringLiteral("無法寫入記錄"));
        return false;
    }
    if (!post_local_pod(list, error)) {
        list->cancel();
        return false;
    }
    return true;
}

// Compares exactly, with case and blanks. append_pickup() stores the number trimmed, so " A1"
// would miss a stored "A1" unless the caller trims it first. The first match wins; -1 stands for
// no match or a null list.
int find_jobno(const RecordSet* list, const QString& jobno)
{
    for (int row = 0; list && row < list->record_count(); ++row) {
        if (list->value(row, QStringLiteral("jobno")).toString() == jobno)
            return row;
    }
    return -1;
}

bool add_piece(RecordSet* list, int row, DbError* error)
{
    // This moves the list's current row to `row` and does not move it back afterwards.
    if (!list->set_current(row) || !list->edit()) {
        if (error)
            *error = DbError::other(QStringLiteral("無法修改記錄"));
        return false;
    }
    const qint64 pcs = list->field(QStringLiteral("pcs")).toLongLong();
    // A row with 2 pieces becomes 3. If setting or posting fails, cancel() below takes back the
    // edit.
    if (!list->set_field(QStringLiteral("pcs"), pcs + 1) || !post_local_pod(list, error)) {
        list->cancel();
        return false;
    }
    return true;
}

Totals totals(const RecordSet* list)
{
    Totals t;
    if (!list || !list->is_active())
        return t;
    // Summed as whole hundredths, so no rounding builds up: rows holding 125 and 250 give 375,
    // which Decimal(375, 2) turns into 3.75.
    qint64 hundredths = 0;
    t.rows = list->record_count();
    for (int row = 0; row < t.rows; ++row) {
        t.pcs += list->value(row, QStringLiteral("pcs")).toLongLong();
        hundredths += list->value(row, QStringLiteral("n2")).toLongLong();
    }
    t.weight = Decimal(hundredths, 2);
    return t;
}

QStringList memo_numbers(const QString& memo)
{
    QStringList out;
    for (const QString& line : memo.split(QLatin1Char('\n'))) {
        // Trimming also removes a carriage return left by a pasted line. Blank lines drop out,
        // while repeated numbers are kept.
        const QString number = line.trimmed();
        if (!number.isEmpty())
            out << number;
    }
    return out;
}

Query received_by_time(const QDateTime& from, const QDateTime& to, const QString& operator_id)
{
    // BETWEEN includes both ends. The values are bound by position, so their order must follow the
    // question marks.
    return {received_columns + QStringLiteral("WHERE m.datem BETWEEN ? AND ? AND upper(m.operator) = upper(?)"
                                              " ORDER BY m.datem, m.jobno"),
            {from, to, operator_id.trimmed()}};
}

Query received_by_number(const QString& memo, bool administrator, const QString& network)
{
    const QStringList numbers = memo_numbers(memo);
    // Without numbers the list would read "IN ()", which standard SQL does not accept; the caller
    // gets an empty Query instead.
    if (numbers.isEmpty())
        return {};
    Query q;
    QStringList marks;
    for (const QString& n : numbers) {
        // Two numbers give "IN (upper(?), upper(?))". The typed text travels as bound values and
        // does not become part of the SQL.
        marks << QStringLiteral("upper(?)");
        q.values << n;
    }
    q.sql = received_columns + QStringLiteral("WHERE upper(m.jobno) IN (") + marks.join(QStringLiteral(", "))
            + QLatin1Char(')');
    // Administrators look across networks; everybody else sees his own.
    if (!administrator) {
        q.sql += QStringLiteral(" AND upper(m.bagno) = upper(?)");
        // Appended after the numbers because its question mark comes last in the statement.
        q.values << network.trimmed();
    }
    q.sql += QStringLiteral(" ORDER BY m.jobno");
    return q;
}

bool is_admin_group(const QString& group)
{
    // Only the first five letters count, in either case: "Admin2" passes, "ADM" does not.
    return group.left(5).toUpper() == QLatin1String("ADMIN");
}

}  // namespace address_scan
