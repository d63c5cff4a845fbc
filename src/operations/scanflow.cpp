/*
 * Adds scans to the local buffer table pod, changes rows already there, and does the sums and
 * tests that go with them. New rows go through the caller's RecordSet, while top_up,
 * set_pieces_known and restamp update pod directly by the id read from the listed row, so the list
 * is out of date until the caller reads it again. find_listed searches the rows a list has loaded
 * and in_buffer the table itself, so the two can differ. Weights are whole hundredths in the
 * buffer and become Decimal again in totals.
 */
#include "scanflow.h"

#include "appclock.h"
#include "datamodule_m.h"
#include "localpod.h"
#include "loginvalues.h"
#include "mycommon.h"
#include "recordid.h"
#include "recordset.h"

#include <QSqlError>
#include <QSqlQuery>

namespace scanflow {

namespace {

// Fixed width with the largest unit first, so stored moments sort as text in order of time.
QString stamp(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The buffer keeps weights in hundredths.
qint64 hundredths(const Decimal& d)
{
    // Rounding to two places comes first, so that units() counts hundredths: 12.5 is stored as
    // 1250.
    return d.rounded(2).units();
}

DbError sql_error(const QSqlQuery& q)
{
    return DbError::other(q.lastError().text());
}

}  // namespace

bool append_scan(RecordSet* list, const ScanRow& row, DbError* error)
{
    const LoginValues& l = login();
    const QDateTime now = app_now();
    // Nothing has been started when this fails, so there is no cancel here. Once append has
    // succeeded, each failing path below has to cancel the new row.
    if (!list || !list->append()) {
        if (error)
            *error = DbError::other(QStringLiteral("無法新增記錄"));
        return false;
    }
    // A bag row has no waybill number, so its record id is built from the bag number instead.
    const QString number = row.jobno.isEmpty() ? row.bagno : row.jobno;
    auto set = [list](const char* name, const QVariant& v) { return list->set_field(QString::fromLatin1(name), v); };
    // The chain stops at the first field that is refused, and the row is then cancelled. stat_date
    // holds the day at midnight and date the full moment, both from the one reading in now: a scan
    // at 14:07:09 gives 00:00:00 and 14:07:09. An empty pcs is written as null, not as 0.
    bool ok = set("mani_id", new_record_id(number.trimmed())) && set("jobno", row.jobno)
              && set("refno", row.refno) && set("bagno", row.bagno) && set("stat_code", row.stat_code)
              && set("stat_name", row.stat_name) && set("stat_date", stamp(QDateTime(now.date(), QTime(0, 0))))
              && set("stat_time", now_hour_minute(0)) && set("date", stamp(now))
              && set("loc_code", l.login_station_code) && set("loc_name", l.login_station_name)
              && set("ctrno", row.ctrno) && set("ctrname", row.ctrname) && set("pcs", row.pcs ? QVariant(*row.pcs) : QVariant())
              && set("dest", row.dest) && set("c1", row.c1) && set("c2", row.c2) && set("isserver", row.isserver)
              && set("remark", row.remark) && set("operator", l.login_userid) && set("manino", l.login_network);
    // The optional values are written only when the caller gave them, so a piece count that is not
    // known is not stored as 0.
    if (ok && row.n1)
        ok = set("n1", *row.n1);
    if (ok && row.n2)
        ok = set("n2", hundredths(*row.n2));
    if (ok && row.scale_weig)
        ok = set("scale_weig", hundredths(*row.scale_weig));
    if (ok && row.visible)
        ok = set("visible", *row.visible);
    if (!ok) {
        list->cancel();
        if (error)
            *error = DbError::other(QStringLiteral("無法寫入記錄"));
        return false;
    }
    // The row counts as added only once it is posted; post_local_pod gets error to fill in, and a
    // row it refuses is cancelled.
    if (!post_local_pod(list, error)) {
        list->cancel();
        return false;
    }
    return true;
}

int find_listed(const RecordSet* list, const QString& number, const QString& column)
{
    if (!list)
        return -1;
    const int field = list->field_index(column);
    for (int row = 0; row < list->record_count(); ++row) {
        if (list->value(row, field).toString() == number)
            return row;
    }
    return -1;
}

// False also comes back when there is no data module or no query to read from, so it does not
// prove that the number is absent.
bool in_buffer(const QString& stat_code, const QString& number, const QString& column)
{
    TDataModule_m* local = TDataModule_m::instance();
    if (!local)
        return false;
    // The column name becomes part of the SQL text because a placeholder can stand only for a
    // value; the code and the number are bound.
    QSqlQuery* q = local->run_kept(QStringLiteral("SELECT 1 FROM pod WHERE stat_code = ? AND %1 = ? LIMIT 1").arg(column),
                                   {stat_code, number});
    const bool found = q && q->next();
    // The query outlives this call, so it is reset here to end its read on pod.
    if (q)
        q->finish();
    return found;
}

bool may_top_up(qint64 pcs, qint64 n1)
{
    // With 4 of 5 pieces scanned this is true, with 5 of 5 false, and with n1 at 0 true whatever
    // pcs is.
    return pcs < n1 || n1 < 1;
}

TopUp top_up(RecordSet* list, int row, qint32 pcs, const Decimal& scale_weig, DbError* error, bool restamp)
{
    TDataModule_m* local = TDataModule_m::instance();
    if (!list || !local || row < 0 || row >= list->record_count()) {
        if (error)
            *error = DbError::other(QStringLiteral("無法修改記錄"));
        return TopUp::Failed;
    }
    const qint64 id = list->value(row, QStringLiteral("id")).toLongLong();
    // Added where the buffer holds the row, not written from this list's
    // copy: another window may have topped it up since this one was opened.
    QSqlQuery q(local->ADOConnection_m());
    // Placeholders are filled by position: the weight is bound twice and the restamp flag three
    // times, in the order they stand here. A null pcs or weight counts as 0 in the sum, but a zero
    // weight leaves scale_weig as it was, null included. With pcs 3 and scale_weig 250, adding 2
    // pieces and 1.50 gives 5 and 400.
    q.prepare(QStringLiteral("UPDATE pod SET pcs = coalesce(pcs, 0) + ?,"
                             " scale_weig = CASE WHEN ? = 0 THEN scale_weig ELSE coalesce(scale_weig, 0) + ? END,"
                             " stat_date = CASE WHEN ? THEN ? ELSE stat_date END,"
                             " stat_time = CASE WHEN ? THEN ? ELSE stat_time END,"
                             " \"date\" = CASE WHEN ? THEN ? ELSE \"date\" END"
                             " WHERE id = ?"));
    const qint64 weight = hundredths(scale_weig);
    const QDateTime now = app_now();
    q.addBindValue(pcs);
    q.addBindValue(weight);
    q.addBindValue(weight);
    q.addBindValue(restamp ? 1 : 0);
    q.addBindValue(stamp(QDateTime(now.date(), QTime(0, 0))));
    q.addBindValue(restamp ? 1 : 0);
    q.addBindValue(now_hour_minute(0));
    q.addBindValue(restamp ? 1 : 0);
    q.addBindValue(stamp(now));
    q.addBindValue(id);
    if (!q.exec()) {
        if (error)
            *error = sql_error(q);
        return TopUp::Failed;
    }
    // The statement ran but no row has this id any more. That is not an error, so error stays
    // unset and the caller learns it from Gone.
    if (q.numRowsAffected() < 1)
        return TopUp::Gone;
    return TopUp::Done;
}

// Overwrites n1 instead of adding to it, so repeating the call with the same figure changes
// nothing. True means that the statement ran; unlike top_up, the result does not tell whether the
// row was still there.
bool set_pieces_known(RecordSet* list, int row, qint32 n1, DbError* error)
{
    TDataModule_m* local = TDataModule_m::instance();
    if (!list || !local || row < 0 || row >= list->record_count()) {
        if (error)
            *error = DbError::other(QStringLiteral("無法修改記錄"));
        return false;
    }
    QSqlQuery q(local->ADOConnection_m());
    q.prepare(QStringLiteral("UPDATE pod SET n1 = ? WHERE id = ?"));
    q.addBindValue(n1);
    q.addBindValue(list->value(row, QStringLiteral("id")).toLongLong());
    if (!q.exec()) {
        if (error)
            *error = sql_error(q);
        return false;
    }
    return true;
}

// Writes the three time columns in the same formats as append_scan and top_up; a change of format
// has to be made in all three.
bool restamp(RecordSet* list, int row, DbError* error)
{
    TDataModule_m* local = TDataModule_m::instance();
    if (!list || !local || row < 0 || row >= list->record_count()) {
        if (error)
            *error = DbError::other(QStringLiteral("無法修改記錄"));
        return false;
    }
    const QDateTime now = app_now();
    QSqlQuery q(local->ADOConnection_m());
    q.prepare(QStringLiteral("UPDATE pod SET stat_date = ?, stat_time = ?, \"date\" = ? WHERE id = ?"));
    q.addBindValue(stamp(QDateTime(now.date(), QTime(0, 0))));
    q.addBindValue(now_hour_minute(0));
    q.addBindValue(stamp(now));
    q.addBindValue(list->value(row, QStringLiteral("id")).toLongLong());
    if (!q.exec()) {
        if (error)
            *error = sql_error(q);
        return false;
    }
    return true;
}

Totals totals(const RecordSet* list)
{
    Totals t;
    if (!list || !list->is_active())
        return t;
    // Weights are summed as whole hundredths and made Decimal once at the end, so no rounding
    // builds up: 150 and 275 make 425, which is 4.25. Null fields read as 0.
    qint64 n2 = 0;
    qint64 scale = 0;
    t.rows = list->record_count();
    const int pcs = list->field_index(QStringLiteral("pcs"));
    const int n1 = list->field_index(QStringLiteral("n1"));
    const int n2_field = list->field_index(QStringLiteral("n2"));
    const int scale_field = list->field_index(QStringLiteral("scale_weig"));
    for (int row = 0; row < t.rows; ++row) {
        t.pcs += list->value(row, pcs).toLongLong();
        t.n1 += list->value(row, n1).toLongLong();
        n2 += list->value(row, n2_field).toLongLong();
        scale += list->value(row, scale_field).toLongLong();
    }
    t.n2 = Decimal(n2, 2);
    t.scale_weig = Decimal(scale, 2);
    return t;
}

bool goes_to_centre(const QString& next_code, const QString& centre_code)
{
    const QString next = next_code.trimmed().toUpper();
    const QString centre = centre_code.trimmed().toUpper();
    // The empty tests are needed because every string contains the empty one, so a blank next
    // station would otherwise count as the centre.
    return !next.isEmpty() && !centre.isEmpty() && centre.contains(next);
}

QString centre_limit_text(const Decimal& limit)
{
    return QStringLiteral("中心代收貨款不能超過") + limit.to_shortest() + QStringLiteral("元！！！");
}

Decimal amount_of(const QString& text)
{
    const std::optional<Decimal> d = Decimal::parse(text.trimmed());
    // Text that parses but overflows gives 0 as well, so a caller cannot tell it from a real zero
    // amount.
    return d && !d->is_overflow() ? *d : Decimal(0, 2);
}

}  // namespace scanflow
