// The SQL of a record set: opening a query, the table binding, and the
// INSERT/UPDATE/DELETE a bound record set sends before it changes its rows.

#include "pgcall.h"
#include "recordset_p.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <vector>

using namespace recordset_detail;

namespace {

const QString stale_row_error = QStringLiteral("記錄已被其他用戶修改或刪除");

using pgcall::is_postgres;

// A name as the program's code may spell it ("[group]"), without brackets.
QString bare_name(const QString& spelled)
{
    QString name = spelled.trimmed();
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    return name;
}

QString quote_identifier(QString name, bool postgres)
{
    name = bare_name(name);
    if (postgres)
        name = name.toLower();
    name.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString quote_table(const QString& table, bool postgres)
{
    QStringList parts;
    for (const QString& part : table.split(QLatin1Char('.')))
        parts.append(quote_identifier(part, postgres));
    return parts.join(QLatin1Char('.'));
}

// A value as a statement parameter. Dates and times go as text (QPSQL would
// send a QDateTime as UTC): to the server with milliseconds, to the local
// database in its one stored format. PostgreSQL gets every value as text and
// casts it to the column's type itself.
QVariant sql_parameter(const QVariant& v, bool postgres)
{
    if (is_null(v))
        return QVariant(QMetaType::fromType<QString>());
    if (const Decimal* d = peek<Decimal>(v))
        return d->to_string();
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        return v.toDateTime().toString(postgres ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return v.toTime().toString(postgres ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    case QMetaType::Bool:
        if (postgres)
            return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        return QVariant(v.toBool() ? 1 : 0);
    case QMetaType::Double:
    case QMetaType::Float:
        if (postgres)
            return QString::number(v.toDouble(), 'g', 17);
        return v;
    default:
        break;
    }
    if (postgres && is_integral_value(v))
        return QString::number(v.toLongLong());
    return v;
}

DbError sql_error(const QSqlQuery& q, const QSqlDatabase& db)
{
    return DbError::from_sql(q.lastError(), db);
}

// Prepares a statement, binds its values in order and runs it.
bool execute(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    if (!query.prepare(sql))
        return false;
    for (const QVariant& v : values)
        query.addBindValue(v);
    return query.exec();
}

// An UPDATE or DELETE of one local row: no row affected means someone else
// changed or deleted it first.
bool run_changing(QSqlDatabase& db, const QString& sql, const QVariantList& values, DbError* error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!execute(query, sql, values)) {
        *error = sql_error(query, db);
        return false;
    }
    if (query.numRowsAffected() == 0) {
        *error = DbError::other(stale_row_error);
        return false;
    }
    return true;
}

QStringList record_names(const QSqlRecord& record)
{
    QStringList names;
    for (int c = 0; c < record.count(); ++c)
        names.append(record.fieldName(c));
    return names;
}

QVariantList record_values(const QSqlQuery& query, int columns)
{
    QVariantList values;
    values.reserve(columns);
    for (int c = 0; c < columns; ++c)
        values.append(query.value(c));
    return values;
}

// Names as the server knows them; its write rules name tables without
// their schema.
QString server_column(const QString& spelled) { return bare_name(spelled).toLower(); }
QString server_table(const QString& spelled) { return server_column(spelled.section(QLatin1Char('.'), -1)); }

QString json_text(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Stations write no server table themselves: kestrova_row_write writes the
// row for the login session's user, within what the table's rule allows,
// and answers the row as stored (none when no row held what was read).
bool server_row_write(QSqlDatabase& db, const QString& table, const QString& action, const QJsonObject& values,
                      const QJsonObject& before, pgcall::Reply* reply, DbError* error)
{
    const QString sql = QStringLiteral("SELECT r.* FROM kestrova_row_write(?, ?, ?::jsonb, ?::jsonb) AS w(j), "
                                       "jsonb_populate_record(NULL::%1, w.j) AS r WHERE w.j IS NOT NULL")
                            .arg(quote_table(table, true));
    return pgcall::exec(db, sql, {server_table(table), action, json_text(values), json_text(before)}, reply,
                        error);
}

QJsonValue json_parameter(const QVariant& v)
{
    const QVariant p = sql_parameter(v, true);
    if (p.isNull())
        return QJsonValue(QJsonValue::Null);
    return p.toString();
}

}  // namespace

bool RecordSet::open_query(const QSqlDatabase& db, const QString& sql, const QVariantList& values, DbError* error)
{
    const bool pg = is_postgres(db);
    if (pg) {
        QVariantList parameters;
        for (const QVariant& v : values)
            parameters.append(sql_parameter(v, true));
        pgcall::Reply reply;
        DbError e;
        if (!pgcall::exec(db, sql, parameters, &reply, &e)) {
            if (error)
                *error = e;
            return false;
        }
        if (!reply.returns_rows()) {
            if (error)
                *error = DbError::other(QStringLiteral("查詢沒有返回記錄"));
            return false;
        }
        QList<FieldDef> fields = reply.fields();
        const int n = reply.row_count();
        QList<QVariantList> columns(fields.size());
        // Filled in place: appending checked capacity and sharing on every
        // value of a large reply.
        std::vector<QVariant*> out(size_t(fields.size()));
        for (qsizetype f = 0; f < fields.size(); ++f) {
            columns[f].resize(n);
            out[size_t(f)] = columns[f].data();
        }
        // Row by row: libpq keeps a row's values together, so a column at a
        // time missed the cache on every value of a large reply.
        for (int r = 0; r < n; ++r)
            for (qsizetype f = 0; f < fields.size(); ++f)
                out[size_t(f)][r] = reply.value(r, int(f));
        d->install(std::move(fields), std::move(columns), n);
        if (error)
            *error = DbError();
        return true;
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The local database keeps money in integers; its REAL columns arrive as
    // doubles.
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    QVariantList parameters;
    for (const QVariant& v : values)
        parameters.append(sql_parameter(v, false));
    if (!(values.isEmpty() ? query.exec(sql) : execute(query, sql, parameters))) {
        if (error)
            *error = sql_error(query, db);
        return false;
    }
    if (!query.isSelect()) {
        if (error)
            *error = DbError::other(QStringLiteral("查詢沒有返回記錄"));
        return false;
    }
    // Straight into the columns, as RowSet::from_query converts the values.
    QList<FieldDef> fields = RowSet::fields_of(query.record());
    QList<QVariantList> columns(fields.size());
    int n = 0;
    while (query.next()) {
        for (qsizetype f = 0; f < fields.size(); ++f)
            columns[f].append(normalise_sql_value(query.value(int(f)), fields.at(f)));
        ++n;
    }
    if (query.lastError().isValid()) {
        if (error)
            *error = sql_error(query, db);
        return false;
    }
    d->install(std::move(fields), std::move(columns), n);
    if (error)
        *error = DbError();
    return true;
}

void RecordSet::bind_table(TableBinding binding)
{
    d->binding = std::move(binding);
    d->bound = true;
}

void RecordSet::unbind()
{
    d->binding = TableBinding();
    d->bound = false;
}

bool RecordSet::is_bound() const { return d->bound; }

const TableBinding& RecordSet::binding() const { return d->binding; }

bool RecordSet::Impl::connect(QSqlDatabase* db, DbError* error)
{
    if (!binding.connection) {
        *error = DbError::other(QStringLiteral("記錄集沒有連接"));
        return false;
    }
    DbError e;
    *db = binding.connection(&e);
    if (e.is_error()) {
        *error = e;
        return false;
    }
    if (!db->isOpen()) {
        *error = DbError::link(db->lastError().text());
        return false;
    }
    return true;
}

bool RecordSet::Impl::key_indexes(QList<int>* keys, DbError* error) const
{
    if (binding.key_fields.isEmpty()) {
        *error = DbError::other(QStringLiteral("表%1沒有設定主鍵").arg(binding.table));
        return false;
    }
    for (const QString& k : binding.key_fields) {
        const int i = q->field_index(k);
        if (i < 0) {
            *error = DbError::other(QStringLiteral("主鍵字段%1不在記錄集中").arg(k));
            return false;
        }
        keys->append(i);
    }
    return true;
}

void RecordSet::Impl::take_back(const QStringList& names, const QVariantList& values)
{
    for (qsizetype c = 0; c < names.size(); ++c) {
        const int i = q->field_index(names.at(c));
        if (i < 0)
            continue;
        const QVariant raw = normalise_sql_value(values.at(c), fields.at(i));
        const auto v = convert_unscaled(raw, fields.at(i));
        buffer[i] = v ? *v : raw;
    }
}

void RecordSet::Impl::take_back(const pgcall::Reply& reply)
{
    if (reply.row_count() == 0)
        return;
    QStringList names;
    QVariantList row;
    for (int c = 0; c < reply.column_count(); ++c) {
        names.append(reply.fields().at(c).name);
        row.append(reply.value(0, c));
    }
    take_back(names, row);
}

bool RecordSet::Impl::sql_insert(DbError* error)
{
    QSqlDatabase db;
    if (!connect(&db, error))
        return false;
    if (is_postgres(db)) {
        QJsonObject values;
        for (int i = 0; i < fields.size(); ++i)
            if (!is_null(buffer.at(i)))  // server defaults and serial keys apply
                values.insert(server_column(fields.at(i).name), json_parameter(buffer.at(i)));
        pgcall::Reply reply;
        if (!server_row_write(db, binding.table, QStringLiteral("insert"), values, {}, &reply, error))
            return false;
        take_back(reply);
        return true;
    }
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (int i = 0; i < fields.size(); ++i) {
        if (is_null(buffer.at(i)))
            continue;  // server defaults and serial keys apply
        names.append(quote_identifier(fields.at(i).name, false));
        marks.append(QStringLiteral("?"));
        values.append(sql_parameter(buffer.at(i), false));
    }
    QString sql = QStringLiteral("INSERT INTO ") + quote_table(binding.table, false);
    if (names.isEmpty())
        sql += QStringLiteral(" DEFAULT VALUES");
    else
        sql += QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
            + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    QSqlQuery* query = exec_kept(db, sql, values, error);
    if (!query)
        return false;
    const QVariant rowid = query->lastInsertId();
    query->finish();
    if (!rowid.isValid())
        return true;
    const QString sql_reread = QStringLiteral("SELECT * FROM ") + quote_table(binding.table, false)
        + QStringLiteral(" WHERE rowid = ?");
    DbError ignored;
    if (QSqlQuery* reread = exec_kept(db, sql_reread, {rowid}, &ignored)) {
        if (reread->next()) {
            // The record is built anew on every call: once per row.
            const QStringList names = record_names(reread->record());
            take_back(names, record_values(*reread, int(names.size())));
        }
        // Done with the row: the statement holds no read lock until its next use.
        reread->finish();
    }
    return true;
}

QSqlQuery* RecordSet::Impl::exec_kept(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
                                      DbError* error)
{
    if (statements_connection != db.connectionName()) {
        statements.clear();
        statements_connection = db.connectionName();
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto it = statements.find(sql);
        const bool fresh = it == statements.end();
        if (fresh) {
            // A record set sends few distinct statements; more means the
            // columns change from row to row, and nothing is gained.
            if (statements.size() >= 8)
                statements.clear();
            QSqlQuery query(db);
            query.setForwardOnly(true);
            query.setNumericalPrecisionPolicy(QSql::HighPrecision);
            if (!query.prepare(sql)) {
                *error = sql_error(query, db);
                return nullptr;
            }
            it = statements.insert(sql, query);
        }
        QSqlQuery& query = it.value();
        for (qsizetype i = 0; i < values.size(); ++i)
            query.bindValue(int(i), values.at(i));
        if (query.exec())
            return &query;
        *error = sql_error(query, db);
        statements.erase(it);
        // A kept statement fails once the connection was closed and opened
        // again: prepared afresh, the row is tried once more.
        if (fresh)
            return nullptr;
    }
    return nullptr;
}

QString RecordSet::Impl::where_clause(const QList<int>& keys, const QList<int>& changed, const QVariantList& before,
                                      QVariantList* values) const
{
    QStringList terms;
    for (int k : keys) {
        terms.append(quote_identifier(fields.at(k).name, false) + QStringLiteral(" = ?"));
        values->append(sql_parameter(before.at(k), false));
    }
    for (int i : changed) {
        if (keys.contains(i))
            continue;
        terms.append(quote_identifier(fields.at(i).name, false) + QStringLiteral(" IS ?"));
        values->append(sql_parameter(before.at(i), false));
    }
    return terms.join(QStringLiteral(" AND "));
}

bool RecordSet::Impl::sql_change(bool deleting, const QList<int>& changed, const QVariantList& before, DbError* error)
{
    QList<int> keys;
    QSqlDatabase db;
    if (!key_indexes(&keys, error) || !connect(&db, error))
        return false;
    if (is_postgres(db)) {
        // The server compares what was read of the key and of the changed
        // fields, as the local WHERE below does.
        QJsonObject read;
        for (int k : keys)
            read.insert(server_column(fields.at(k).name), json_parameter(before.at(k)));
        QJsonObject values;
        for (int i : changed) {
            read.insert(server_column(fields.at(i).name), json_parameter(before.at(i)));
            if (!deleting)
                values.insert(server_column(fields.at(i).name), json_parameter(buffer.at(i)));
        }
        pgcall::Reply reply;
        if (!server_row_write(db, binding.table, deleting ? QStringLiteral("delete") : QStringLiteral("update"),
                              values, read, &reply, error))
            return false;
        if (reply.row_count() == 0) {
            *error = DbError::other(stale_row_error);
            return false;
        }
        if (!deleting)
            take_back(reply);  // the server's stamps
        return true;
    }
    QVariantList values;
    QString sql;
    if (deleting) {
        sql = QStringLiteral("DELETE FROM ") + quote_table(binding.table, false);
    } else {
        QStringList sets;
        for (int i : changed) {
            sets.append(quote_identifier(fields.at(i).name, false) + QStringLiteral(" = ?"));
            values.append(sql_parameter(buffer.at(i), false));
        }
        sql = QStringLiteral("UPDATE ") + quote_table(binding.table, false) + QStringLiteral(" SET ")
            + sets.join(QStringLiteral(", "));
    }
    sql += QStringLiteral(" WHERE ") + where_clause(keys, changed, before, &values);
    return run_changing(db, sql, values, error);
}
