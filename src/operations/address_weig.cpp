/*
 * Turns one weighed parcel into a row of the local table `export`, keeps the on-screen list in
 * step with that table, and later sends the rows to the server. A row is built by row_values,
 * written by insert_row and then shown by append_stored_row, or read again with the rest by
 * open_list. The table holds amounts as whole hundredths, times as text and flags as 0 or 1;
 * local_value converts on the way in, open_list and param_value on the way out, so the three must
 * agree. The upload works from the table and not from the list, on a worker thread with its own
 * local and server connections, and deletes the rows the server has taken.
 */
#include "address_weig.h"

#include "d_address.h"
#include "datamodule_m.h"
#include "pgcall.h"
#include "procsignature.h"
#include "recordid.h"
#include "recordset.h"
#include "serverlink.h"
#include "storedproc.h"

#include <QEventLoop>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSet>
#include <QThread>

#include <memory>

namespace address_weig {

namespace {

// Used in both directions: local_value writes times with it and param_value parses them back for
// the upload. A change would make times already stored in the table unreadable. Fractions of a
// second are dropped.
const QString time_format = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Columns kept in hundredths.
const QStringList hundredths_columns{
    QStringLiteral("weig"),       QStringLiteral("actual"),    QStringLiteral("scale_weig"),
    QStringLiteral("n5"),         QStringLiteral("cod_charge"), QStringLiteral("cc_charge"),
};

// Widths of the text columns, so that a long name is cut rather than the row
// refused.
const QHash<QString, int> text_widths{
    {QStringLiteral("jobno"), 20},     {QStringLiteral("mani_id"), 25},  {QStringLiteral("enaddr1"), 10},
    {QStringLiteral("product"), 10},   {QStringLiteral("made"), 20},     {QStringLiteral("traffic"), 20},
    {QStringLiteral("cc"), 3},         {QStringLiteral("cur"), 10},      {QStringLiteral("loc_code"), 10},
    {QStringLiteral("operator"), 10},  {QStringLiteral("manino"), 25},   {QStringLiteral("remark"), 60},
    {QStringLiteral("ctrno"), 10},     {QStringLiteral("clno"), 10},     {QStringLiteral("enconsin2"), 30},
    {QStringLiteral("shipp"), 30},     {QStringLiteral("custno"), 10},   {QStringLiteral("shipp1"), 30},
    {QStringLiteral("bagno"), 20},     {QStringLiteral("dest"), 10},     {QStringLiteral("enaddr2"), 20},
    {QStringLiteral("tran_code"), 30}, {QStringLiteral("tran_name"), 40}, {QStringLiteral("value"), 20},
    {QStringLiteral("hub"), 10},       {QStringLiteral("enaddr3"), 20},  {QStringLiteral("sdzip"), 10},
    {QStringLiteral("connote"), 2000},
};

// Without a data module the result is an invalid connection, so callers find it not open or see
// their statement fail instead of dereferencing null.
QSqlDatabase local_db()
{
    TDataModule_m* local = TDataModule_m::instance();
    return local ? local->ADOConnection_m() : QSqlDatabase();
}

// Gives a value the form the table stores. The column name must already be in lower case, as both
// lookups compare exactly. Null and invalid values pass through unchanged.
QVariant local_value(const QString& column, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return v;
    // Decided by column before the tests by type, so an amount is scaled whatever type it arrives
    // in: 12.5 becomes 1250. A value that cannot be read as a decimal is stored as null.
    if (hundredths_columns.contains(column)) {
        const std::optional<Decimal> d = Decimal::from_variant(v);
        return d ? QVariant(d->rounded(2).units()) : QVariant();
    }
    if (v.metaType() == QMetaType::fromType<QDateTime>())
        return v.toDateTime().toString(time_format);
    // Stored as a number because open_list and param_value read flags back with toInt() != 0.
    if (v.metaType() == QMetaType::fromType<bool>())
        return v.toBool() ? 1 : 0;
    // Counts characters, not bytes: a `cc` text longer than 3 characters keeps its first 3.
    if (v.metaType() == QMetaType::fromType<QString>() && text_widths.contains(column))
        return v.toString().left(text_widths.value(column));
    return v;
}

DbError local_error(const QSqlError& e)
{
    return DbError::other(e.text());
}

}  // namespace

QString center_limit_text(const Decimal& limit)
{
    return QStringLiteral("中心代收貨款不能超過") + limit.normalized().to_string() + QStringLiteral("元！！！");
}

QString prepaid_text(const Decimal& charge)
{
    return QStringLiteral("此票件費用為") + charge.normalized().to_string()
         + QStringLiteral("元,您的餘額已低於信用額度，請先充值！！！");
}

Decimal weight_limit()
{
    return Decimal::from_int(500000);
}

// "12" is pieces, "1234" and "HK" are destination codes, and "1234567" or an empty text is none.
ShortEntry short_entry(const QString& text)
{
    if (text.isEmpty() || text.size() > 6)
        return ShortEntry::none;
    // Compared with '0' to '9' directly, since QChar::isDigit would also accept digits of other
    // scripts.
    bool digits = true;
    for (const QChar c : text)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    return digits && text.size() <= 3 ? ShortEntry::pieces : ShortEntry::dest_code;
}

// Example: 123456789 modulo 7 is 1, so 1234567891 passes and 1234567892 fails. The remainder is at
// most 6, so a number ending in 7, 8 or 9 is refused.
QString jobno_problem(const QString& jobno)
{
    if (jobno.size() != 10)
        return text_jobno_length;
    // Must come before the arithmetic: toLongLong would give 0 for text that is not a number, and
    // digitValue gives -1 for a letter.
    for (const QChar c : jobno) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return text_jobno_format;
    }
    const qint64 first = jobno.left(9).toLongLong();
    const int last = jobno.at(9).digitValue();
    return first % 7 == last ? QString() : text_jobno_format;
}

// A mode other than 1 fills `dest`, and mode 2 adds the station; columns a mode does not set stay
// empty. In mode 1 `dest` stays empty and the code goes to tran_code instead.
Route route_for(int mode, const QString& dest_code, const QString& box_text, const QString& station_dest,
                const RecordSet* dest_cache, const QString& row_stano, const QString& row_station)
{
    Route r;
    if (mode == 1) {
        r.tran_code = dest_code;
        r.tran_name = box_text;
        if (dest_cache && dest_cache->is_active()) {
            const int ename = dest_cache->field_index(QStringLiteral("ename"));
            const int cname = dest_cache->field_index(QStringLiteral("cname"));
            // An empty station destination skips the search, otherwise it would match the first
            // cache row with a blank `ename`. A missing column also ends the loop at once; in
            // these cases, as when nothing matches, enaddr2 stays empty.
            const QString wanted = station_dest.trimmed();
            for (int row = 0; ename >= 0 && cname >= 0 && !wanted.isEmpty() && row < dest_cache->record_count(); ++row) {
                if (dest_cache->value(row, ename).toString().trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
                    r.enaddr2 = dest_cache->value(row, cname).toString().trimmed();
                    break;
                }
            }
        }
        return r;
    }
    r.dest = dest_code;
    r.enaddr2 = box_text;
    if (mode == 2) {
        r.tran_code = row_stano;
        r.tran_name = row_station;
    }
    return r;
}

// Builds the values by column name without touching the database. Scaling to hundredths and
// cutting of long texts are left to local_value, which insert_row and append_stored_row both
// apply, so the same hash can be given to both.
QVariantHash row_values(const Entry& e, const Station& s)
{
    QVariantHash v;
    const bool collect = e.cc_charge.sign() > 0;
    const bool cod = e.cod_charge.sign() > 0;
    // The return-slip mark goes first and a comma joins the two: a slip with the remark "fragile"
    // gives "貨單返回,fragile". The mark therefore survives when the text is later cut to the column's
    // width.
    QString remark = e.return_slip ? QStringLiteral("貨單返回") : QString();
    if (!e.remark.isEmpty())
        remark = remark.isEmpty() ? e.remark : remark + QLatin1Char(',') + e.remark;
    v[QStringLiteral("jobno")] = e.jobno;
    // Made once here and stored with the row, so that sending the row again carries the same id.
    // Making a new one at upload time would lose the server's means of recognising a repeat.
    v[QStringLiteral("mani_id")] = new_record_id(e.jobno, record_id_width);
    // `date` holds midnight of the day and `datem` the full moment, both from the same e.now, so
    // the two cannot fall on different days.
    v[QStringLiteral("date")] = QDateTime(e.now.date(), QTime(0, 0));
    v[QStringLiteral("datem")] = e.now;
    v[QStringLiteral("enaddr1")] = e.now.toString(QStringLiteral("HHmm"));
    v[QStringLiteral("product")] = e.product;
    v[QStringLiteral("pcs")] = e.pcs;
    v[QStringLiteral("weig")] = e.weight.rounded(2).to_variant();
    v[QStringLiteral("actual")] = e.weight.rounded(2).to_variant();
    v[QStringLiteral("scale_weig")] = e.weight.rounded(2).to_variant();
    v[QStringLiteral("n5")] = e.n5.rounded(2).to_variant();
    v[QStringLiteral("cod_charge")] = e.cod_charge.rounded(2).to_variant();
    v[QStringLiteral("made")] = cod ? e.cod_cur : QString();
    v[QStringLiteral("traffic")] = QStringLiteral("快遞");
    v[QStringLiteral("cc")] = collect ? QStringLiteral("CC") : QStringLiteral("PP");
    v[QStringLiteral("cur")] = collect ? e.cc_cur : QString();
    // A charge of zero or below counts as prepaid: `cc` is then "PP", the currency is empty and
    // the amount is written as 0.00.
    v[QStringLiteral("cc_charge")] = (collect ? e.cc_charge : Decimal(0, 2)).rounded(2).to_variant();
    v[QStringLiteral("loc_code")] = s.code;
    v[QStringLiteral("operator")] = s.userid;
    v[QStringLiteral("manino")] = e.manino;
    v[QStringLiteral("remark")] = remark;
    v[QStringLiteral("ctrno")] = e.party_code;
    v[QStringLiteral("clno")] = e.party_code;
    v[QStringLiteral("enconsin2")] = e.party_text;
    v[QStringLiteral("shipp")] = e.party_text;
    v[QStringLiteral("type")] = e.party_agent;
    v[QStringLiteral("custno")] = s.code;
    v[QStringLiteral("shipp1")] = s.name;
    v[QStringLiteral("bagno")] = s.network;
    v[QStringLiteral("cost")] = s.c4_mode;
    v[QStringLiteral("dest")] = e.dest;
    v[QStringLiteral("enaddr2")] = e.enaddr2;
    v[QStringLiteral("tran_code")] = e.tran_code;
    v[QStringLiteral("tran_name")] = e.tran_name;
    v[QStringLiteral("MUTLIATED")] = e.return_slip;
    v[QStringLiteral("value")] = e.return_no;
    // Filled only for a parcel shipped on at once. param_value later derives the isshipment
    // parameter from this column being non-blank, so it must stay empty otherwise.
    v[QStringLiteral("hub")] = e.ship_now ? e.next_code : QString();
    v[QStringLiteral("enaddr3")] = e.ship_now ? e.next_text : QString();
    // One minute after the receiving time, hours and minutes only: 14:05:30 gives "1406". It is
    // sent as the date_ctrno parameter.
    v[QStringLiteral("sdzip")] = e.ship_now ? e.now.addSecs(60).toString(QStringLiteral("HHmm")) : QString();
    v[QStringLiteral("connote")] = QString();
    return v;
}

// Reaching the minimum exactly is allowed. With a balance of 1000, 300 already listed and a
// minimum of 500, a charge of 200 leaves 500 and passes, while 201 leaves 499 and is refused.
bool prepaid_allows(const Decimal& balance, const Decimal& listed_n5, const Decimal& charge, const Decimal& minimum)
{
    return !(balance - listed_n5 - charge < minimum);
}

// --- The local list ------------------------------------------------------------

bool open_list(RecordSet* list, DbError* error)
{
    // Stands in when the caller passes no error, so the code below can write to `err` without
    // testing for null.
    DbError local;
    DbError& err = error ? *error : local;
    const QSqlDatabase db = local_db();
    if (!db.isOpen()) {
        err = DbError::other(QStringLiteral("本地數據庫沒有打開"));
        // On this failure and on a failed query the list is closed, so the window is not left
        // showing rows from an earlier load.
        list->close();
        return false;
    }
    // The rows are first read as the table stores them, then converted column by column into the
    // types the list shows.
    RecordSet raw;
    if (!raw.open_query(db, QStringLiteral("select * from export order by id"), {}, &err)) {
        list->close();
        return false;
    }
    const SharedRows rows = raw.shared_rows();
    QList<FieldDef> fields = rows.fields();
    QList<QVariantList> columns(fields.size());
    for (qsizetype f = 0; f < fields.size(); ++f) {
        // Lower-cased because both tests below compare with lower-case names, while row_values
        // writes one column as "MUTLIATED".
        const QString name = fields.at(f).name.toLower();
        const bool money = hundredths_columns.contains(name);
        const bool flag = name == QLatin1String("mutliated") || name == QLatin1String("type");
        // The field definition changes together with the values: append_stored_row chooses its
        // conversion by this kind, and totals expects Decimal values. A stored 1250 becomes 12.50;
        // nulls stay null.
        if (money) {
            fields[f].kind = FieldKind::Decimal;
            fields[f].scale = 2;
        } else if (flag) {
            fields[f].kind = FieldKind::Boolean;
        }
        columns[f].reserve(rows.row_count());
        for (int r = 0; r < rows.row_count(); ++r) {
            const QVariant v = rows.value(r, int(f));
            if (money && !v.isNull())
                columns[f].append(Decimal(v.toLongLong(), 2).to_variant());
            else if (flag && !v.isNull())
                columns[f].append(v.toInt() != 0);
            else
                columns[f].append(v);
        }
    }
    // The old binding is dropped before the contents are replaced and a new one is set only after
    // loading succeeds, so a failed load leaves the list with no tie to the table.
    list->unbind();
    list->close();
    if (!list->load_columns(fields, columns)) {
        err = DbError::other(QStringLiteral("export"));
        return false;
    }
    // The connection is fetched through the function when it is needed rather than kept as a copy
    // in the binding. `id` is the key by which a list row finds its table row.
    list->bind_table({[](DbError*) { return local_db(); }, QStringLiteral("export"), {QStringLiteral("id")}});
    return true;
}

// The list must have come from open_list, because its field kinds steer the conversion below. On
// failure the row in the table stays and only the new list row is cancelled.
bool append_stored_row(RecordSet* list, qint64 id, const QVariantHash& values, DbError* error)
{
    // Values go through local_value first and are converted back below, so the new row shows the
    // same cut texts and rounded amounts that a fresh open_list would read.
    QVariantHash row;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        row.insert(it.key().toLower(), local_value(it.key().toLower(), it.value()));
    row.insert(QStringLiteral("id"), id);
    // The row is in the table already: the list takes it in memory only.
    const TableBinding binding = list->binding();
    // While bound, post would write to the table and store the parcel a second time.
    list->unbind();
    bool ok = list->append();
    for (int f = 0; ok && f < list->field_count(); ++f) {
        const FieldDef& field = list->fields().at(f);
        const QVariant v = row.value(field.name.toLower());
        if (!v.isValid() || v.isNull())
            continue;
        if (field.kind == FieldKind::Decimal)
            ok = list->set_field(f, Decimal(v.toLongLong(), 2).to_variant());
        else if (field.kind == FieldKind::Boolean)
            ok = list->set_field(f, v.toInt() != 0);
        else
            ok = list->set_field(f, v);
    }
    DbError post_error;
    ok = ok && list->post(&post_error);
    if (!ok)
        list->cancel();
    // Restored after success and failure alike; without it later changes to the list would no
    // longer reach the table.
    list->bind_table(binding);
    if (!ok) {
        if (error)
            *error = post_error.is_error() ? post_error : DbError::other(QStringLiteral("export"));
        return false;
    }
    const int key = list->field_index(QStringLiteral("id"));
    // Searched from the bottom, where the newly appended row is expected, which keeps this short
    // on a long list.
    for (int r = list->record_count() - 1; key >= 0 && r >= 0; --r) {
        if (list->value(r, key).toLongLong() == id) {
            list->set_current(r);
            break;
        }
    }
    return true;
}

// Stored numbers are trimmed for the comparison but `jobno` is not, so the caller passes it
// trimmed. The first match from the top wins; a list without the column gives -1.
int find_row(const RecordSet& list, const QString& jobno)
{
    const int field = list.field_index(QStringLiteral("jobno"));
    if (field < 0)
        return -1;
    for (int row = 0; row < list.record_count(); ++row) {
        const QString listed = list.value(row, field).toString();
        if (QStringView(listed).trimmed().compare(jobno, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

// `count` is written only on success, so the caller must look at the result before using it.
bool local_manifest_count(const QString& jobno, int* count, DbError* error)
{
    TDataModule_m* local = TDataModule_m::instance();
    // Preset for the case where there is no data module and so no statement that could report a
    // failure.
    QSqlError failure(QString(), QStringLiteral("本地數據庫沒有打開"));
    QSqlQuery* q = local ? local->run_kept(QStringLiteral("SELECT count(*) FROM manifest WHERE upper(jobno) = upper(?)"),
                                          {jobno}, &failure)
                         : nullptr;
    const bool ok = q && q->next();
    if (ok)
        *count = q->value(0).toInt();
    else if (error)
        *error = local_error(q ? q->lastError() : failure);
    // The statement is not owned here and outlives the call, so it is reset; a select left active
    // in SQLite can keep its read lock and hinder later writes.
    if (q)
        q->finish();
    return ok;
}

bool insert_row(const QVariantHash& values, qint64* id, DbError* error)
{
    QStringList names;
    QVariantList bound;
    // Names and values are collected in one pass, so they pair up although the order of a hash is
    // arbitrary. The names are quoted, which keeps columns such as "value" or "type" from being
    // taken for SQL words.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        names << QLatin1Char('"') + it.key() + QLatin1Char('"');
        bound << local_value(it.key().toLower(), it.value());
    }
    TDataModule_m* local = TDataModule_m::instance();
    QSqlError failure(QString(), QStringLiteral("本地數據庫沒有打開"));
    QSqlQuery* q = local ? local->run_kept(QStringLiteral("INSERT INTO export (%1) VALUES (%2)")
                                               .arg(names.join(QStringLiteral(", ")),
                                                    QStringList(names.size(), QStringLiteral("?"))
                                                        .join(QStringLiteral(", "))),
                                           bound, &failure)
                         : nullptr;
    if (!q) {
        if (error)
            *error = local_error(failure);
        return false;
    }
    if (id)
        *id = q->lastInsertId().toLongLong();
    return true;
}

// Adds inside the UPDATE, so the current table values count and not those the list shows. An open
// list is not changed. The weight is added in hundredths to three columns: 1.25 adds 125 to each.
bool top_up(qint64 id, int pcs, const Decimal& weight, DbError* error)
{
    QSqlQuery q(local_db());
    const qint64 units = weight.rounded(2).units();
    q.prepare(QStringLiteral("UPDATE export SET pcs = pcs + ?, weig = weig + ?, actual = coalesce(actual, 0) + ?, "
                             "scale_weig = coalesce(scale_weig, 0) + ? WHERE id = ?"));
    q.addBindValue(pcs);
    q.addBindValue(units);
    q.addBindValue(units);
    q.addBindValue(units);
    q.addBindValue(id);
    // A statement that runs but matches no row also fails, as the id is then no longer in the
    // table. There is no SQL error in that case, hence the fallback text.
    if (!q.exec() || q.numRowsAffected() != 1) {
        if (error)
            *error = q.lastError().isValid() ? local_error(q.lastError()) : DbError::other(QStringLiteral("export"));
        return false;
    }
    return true;
}

// Unlike top_up this replaces the piece count instead of adding to it, so `pcs` must be the new
// total. The list in memory is not changed.
bool set_connote(qint64 id, const QString& connote, int pcs, DbError* error)
{
    QSqlQuery q(local_db());
    q.prepare(QStringLiteral("UPDATE export SET connote = ?, pcs = ? WHERE id = ?"));
    q.addBindValue(connote);
    q.addBindValue(pcs);
    q.addBindValue(id);
    if (!q.exec() || q.numRowsAffected() != 1) {
        if (error)
            *error = q.lastError().isValid() ? local_error(q.lastError()) : DbError::other(QStringLiteral("export"));
        return false;
    }
    return true;
}

// A closed list gives zeros, and a column the list lacks adds nothing.
Totals totals(const RecordSet& list)
{
    Totals t;
    if (!list.is_active())
        return t;
    const int pcs = list.field_index(QStringLiteral("pcs"));
    const int weig = list.field_index(QStringLiteral("weig"));
    const int n5 = list.field_index(QStringLiteral("n5"));
    const int cc = list.field_index(QStringLiteral("cc_charge"));
    const int cod = list.field_index(QStringLiteral("cod_charge"));
    const auto amount = [&list](int row, int field) {
        if (field < 0)
            return Decimal(0, 2);
        const QVariant v = list.value(row, field);
        // The list keeps its amounts as Decimal: read in place, as the window
        // adds them up after every parcel.
        if (v.metaType() == QMetaType::fromType<Decimal>()) {
            // Points into `v`, which lives until the lambda returns; the result is copied out
            // before that. An overflowed amount counts as zero so that it cannot spoil the whole
            // sum.
            const Decimal* d = static_cast<const Decimal*>(v.constData());
            return d->is_overflow() ? Decimal(0, 2) : *d;
        }
        return Decimal::from_variant(v).value_or(Decimal(0, 2));
    };
    t.rows = list.record_count();
    for (int row = 0; row < t.rows; ++row) {
        t.pcs += pcs < 0 ? 0 : list.value(row, pcs).toLongLong();
        t.weig += amount(row, weig);
        t.n5 += amount(row, n5);
        t.cc_charge += amount(row, cc);
        t.cod_charge += amount(row, cod);
    }
    return t;
}

// " a01" and "A01" count as one party. Rows with a blank code together count as one more.
int party_count(const RecordSet& list)
{
    QSet<QString> parties;
    const int clno = list.field_index(QStringLiteral("clno"));
    for (int row = 0; clno >= 0 && row < list.record_count(); ++row)
        parties.insert(list.value(row, clno).toString().trimmed().toUpper());
    return int(parties.size());
}

// --- The upload ------------------------------------------------------------------

namespace {

// The value of parameter `name` (lower case, without "@") for a local row.
QVariant param_value(const QString& name, const QSqlRecord& row)
{
    const auto text = [&row](const char* column) { return row.value(QLatin1String(column)); };
    // The reverse of local_value: a stored 1250 is sent as 12.50, and null stays null instead of
    // turning into zero.
    const auto amount = [&row](const char* column) {
        const QVariant v = row.value(QLatin1String(column));
        return v.isNull() ? QVariant() : Decimal(v.toLongLong(), 2).to_variant();
    };
    const auto when = [&row](const char* column) {
        const QVariant v = row.value(QLatin1String(column));
        return v.isNull() ? QVariant() : QVariant(QDateTime::fromString(v.toString(), time_format));
    };
    const auto flag = [&row](const char* column) {
        const QVariant v = row.value(QLatin1String(column));
        return v.isNull() ? QVariant() : QVariant(v.toInt() != 0);
    };
    const QString station = row.value(QStringLiteral("shipp1")).toString();
    if (name == QLatin1String("weig") || name == QLatin1String("cc_charge") || name == QLatin1String("cod_charge"))
        return amount(name.toLatin1().constData());
    if (name == QLatin1String("date") || name == QLatin1String("datem"))
        return when(name.toLatin1().constData());
    if (name == QLatin1String("mutliated"))
        return flag("mutliated");
    // The local `type` column carries the party's agent flag, which goes out under this parameter
    // name.
    if (name == QLatin1String("isagent"))
        return flag("type");
    // Read from `custno`, where row_values puts the station code, and not from the local column
    // that shares the parameter's name.
    if (name == QLatin1String("loc_code"))
        return text("custno");
    if (name == QLatin1String("loc_name"))
        return text("shipp1");
    if (name == QLatin1String("nextcode"))
        return text("hub");
    if (name == QLatin1String("nextname"))
        return text("enaddr3");
    if (name == QLatin1String("ctrno"))
        return text("clno");
    if (name == QLatin1String("ctrname"))
        return text("shipp");
    if (name == QLatin1String("stat_name"))
        return station + QStringLiteral("收件入庫");
    if (name == QLatin1String("stat_name_df"))
        return QStringLiteral("離開") + station;
    if (name == QLatin1String("date_ctrno"))
        return text("sdzip");
    // Derived, not stored: true exactly when a next station was written to `hub`.
    if (name == QLatin1String("isshipment"))
        return !row.value(QStringLiteral("hub")).toString().trimmed().isEmpty();
    if (name == QLatin1String("isaddresspod"))
        return true;
    if (name == QLatin1String("isaddressmani"))
        return false;
    if (name == QLatin1String("deliordest"))
        return text("cost");
    // Sent as null on purpose of the mapping: the first three names also exist as local columns,
    // but there they hold the agent flag, the station code and the station name. Without this test
    // the last line would send those values.
    if (name == QLatin1String("type") || name == QLatin1String("custno") || name == QLatin1String("shipp1")
        || name == QLatin1String("isvalidshipment"))
        return QVariant();
    // Remaining parameters take the local column of the same name, such as `jobno` or `mani_id`; a
    // name the table lacks is sent as null.
    return row.contains(name) ? row.value(name) : QVariant();
}

}  // namespace

// Returns when the worker has ended, but events of the calling thread run meanwhile. The rows are
// read once at the start, so the caller must keep the user from editing the table or starting a
// second upload until then.
UploadResult upload(ServerLink& link, const QString& local_path, int batch_rows,
                    const std::function<void(int)>& answered)
{
    UploadResult result;
    const Taddress shape;
    const std::shared_ptr<const ProcSignature> signature = shape.signature();
    // Positions of the parameters that are sent. The placeholders in the SQL and the values of
    // each call both follow this list, which keeps them aligned.
    QList<int> sent_params;
    QStringList args;
    for (int i = 0; i < signature->params.size(); ++i) {
        const ProcParam& p = signature->params.at(i);
        if (!p.is_sent())
            continue;
        args << QStringLiteral("?::") + sql_type_name(p.type);
        sent_params << i;
    }
    const QString sql =
        QStringLiteral("SELECT return_value FROM %1(%2)").arg(signature->function, args.join(QStringLiteral(", ")));
    // With a batch of 0 the loop below would not advance.
    const int batch = qMax(1, batch_rows);

    // Everything that touches a database happens in here, because a QSqlDatabase connection may be
    // used only in the thread that created it.
    auto work = [&] {
        ThreadConnection server(link);
        DbError error;
        if (!server.open(&error)) {
            result.failed = true;
            result.error = error.text;
            return;
        }
        // The thread id makes the name distinct from the connections of other running threads.
        const QString name = QStringLiteral("kestrova.exportupload.%1").arg(quintptr(QThread::currentThreadId()));
        {
            QSqlDatabase local = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            if (!TDataModule_m::open_local(local, local_path)) {
                result.local_error = local.lastError().text();
            } else {
                // Rows are copied out and the reading query is gone before the first delete, so no
                // select is open on the table while rows are removed.
                QList<QSqlRecord> rows;
                {
                    QSqlQuery read(local);
                    if (!read.exec(QStringLiteral("SELECT * FROM export ORDER BY id"))) {
                        result.local_error = read.lastError().text();
                    } else {
                        while (read.next())
                            rows.append(read.record());
                    }
                }
                QSqlQuery remove(local);
                remove.prepare(QStringLiteral("DELETE FROM export WHERE id = ?"));
                int done = 0;
                // With 450 rows and batches of 200 the ranges are 0 to 199, 200 to 399 and 400 to
                // 449. A local error ends the loop before the next batch is sent.
                for (int first = 0; first < rows.size() && result.local_error.isEmpty(); first += batch) {
                    const int end = qMin(int(rows.size()), first + batch);
                    QList<pgcall::Statement> statements;
                    QList<int> sent;
                    bool refused_here = false;
                    for (int r = first; r < end; ++r) {
                        pgcall::Statement call;
                        call.sql = sql;
                        bool ok = true;
                        for (const int index : sent_params) {
                            const ProcParam& p = signature->params.at(index);
                            QVariant text;
                            QString problem;
                            // Parameter names begin with "@", which mid(1) removes to give the
                            // lower-case name param_value expects.
                            ok = value_to_sql_text(p, param_value(p.name.mid(1).toLower(), rows.at(r)), &text, &problem);
                            if (!ok) {
                                result.error = p.name + QStringLiteral("：") + problem;
                                break;
                            }
                            call.values.append(text);
                        }
                        if (!ok) {
                            // A row that cannot be sent stops the upload at it.
                            refused_here = true;
                            break;
                        }
                        statements.append(std::move(call));
                        sent.append(r);
                    }
                    std::vector<pgcall::Reply> replies;
                    std::vector<DbError> errors;
                    DbError link_error;
                    // With the very first row of a batch refused there is nothing to send, and the
                    // link counts as held.
                    const bool held = statements.isEmpty()
                        || pgcall::exec_each(server.database(), statements, &replies, &errors, &link_error);
                    QList<QVariant> taken;
                    // Starting from refused_here keeps the text of the refused row; otherwise the
                    // first failed call supplies the reason and later ones do not overwrite it.
                    bool call_failed = refused_here;
                    for (size_t i = 0; i < errors.size(); ++i) {
                        if (errors[i].is_error()) {
                            if (!call_failed)
                                result.error = errors[i].text;
                            call_failed = true;
                            continue;
                        }
                        // A reply without a row is treated like answer 1: the parcel counts as
                        // kept and stays in the table, so nothing is deleted without a definite
                        // answer.
                        const int answer = replies[i].row_count() > 0 ? replies[i].value(0, 0).toInt() : 1;
                        if (answer == 1) {
                            ++result.kept;
                            continue;
                        }
                        // `sent` leads from the position of the answer back to the row it belongs
                        // to.
                        taken.append(rows.at(sent.at(qsizetype(i))).value(QStringLiteral("id")));
                    }
                    done += int(errors.size());
                    if (answered)
                        answered(done);
                    if (!taken.isEmpty()) {
                        // Should this fail, the rows stay and their next
                        // upload is answered "already there".
                        local.transaction();
                        bool ok = true;
                        for (const QVariant& id : taken) {
                            remove.bindValue(0, id);
                            if (!(ok = remove.exec()))
                                break;
                        }
                        // `stored` grows only after the commit, so it counts rows that have really
                        // left the table; one failed delete undoes those of the whole batch.
                        if (ok && local.commit()) {
                            result.stored += int(taken.size());
                        } else {
                            result.local_error = remove.lastError().text();
                            local.rollback();
                        }
                    }
                    // Tested after the deletes, so answers that arrived before the link was lost
                    // are still acted on.
                    if (!held) {
                        result.failed = true;
                        result.error = link_error.text;
                        break;
                    }
                    if (call_failed) {
                        result.failed = true;
                        break;
                    }
                }
                remove.finish();
            }
            local.close();
        }
        // Must stay outside the inner block: the connection and its queries have to be destroyed
        // first, or Qt warns that the connection is still in use.
        QSqlDatabase::removeDatabase(name);
    };

    std::unique_ptr<QThread> worker(QThread::create(work));
    worker->setObjectName(QStringLiteral("receiving upload"));
    QEventLoop loop;
    // Queued, so that a worker that finishes before exec() starts still ends the loop: the quit
    // waits as an event. Called directly before exec(), quit would have no effect.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    loop.exec();
    // The finished signal is sent shortly before the thread really ends. Waiting here makes it
    // legal to destroy the QThread and to read `result`, which the worker fills by reference
    // without a lock.
    worker->wait();
    if (!result.local_error.isEmpty())
        result.failed = true;
    return result;
}

}  // namespace address_weig
