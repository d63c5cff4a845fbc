#include "localpod.h"

#include "datamodule_m.h"
#include "recordset.h"

namespace {

QSqlDatabase local_database(DbError* error)
{
    if (TDataModule_m* local = TDataModule_m::instance())
        return local->ADOConnection_m();
    if (error)
        *error = DbError::other(QStringLiteral("本地數據庫沒有打開"));
    return {};
}

// Opens `query` on the local database, unbound; closed on failure.
bool open_local_list(RecordSet* query, const QString& sql, const QVariantList& values, DbError* error)
{
    DbError local;
    DbError& err = error ? *error : local;
    err = DbError();
    if (!query) {
        err = DbError::other(QStringLiteral("沒有記錄集"));
        return false;
    }
    query->close();
    query->unbind();
    const QSqlDatabase db = local_database(&err);
    if (err.is_error())
        return false;
    if (!query->open_query(db, sql, values, &err)) {
        query->close();
        return false;
    }
    return true;
}

}  // namespace

bool open_local_pod(RecordSet* query, const QString& where_text, const QVariantList& values, DbError* error)
{
    if (!open_local_list(query, QStringLiteral("select * from pod ") + where_text, values, error))
        return false;
    query->bind_table({local_database, QStringLiteral("pod"), {QStringLiteral("id")}});
    return true;
}

QString clean_scan_text(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.category() != QChar::Other_Control)
            out += c;
    }
    return out;
}

bool post_local_pod(RecordSet* query, DbError* error)
{
    DbError local;
    DbError& err = error ? *error : local;
    err = DbError();
    if (!query) {
        err = DbError::other(QStringLiteral("沒有記錄集"));
        return false;
    }
    for (int i = 0; i < query->field_count(); ++i) {
        const QVariant value = query->field(i);
        if (value.metaType() != QMetaType::fromType<QString>())
            continue;
        const QString text = value.toString();
        const QString clean = clean_scan_text(text);
        if (clean != text)
            query->set_field(i, clean);
    }
    return query->post(&err);
}

bool open_refused_pod(RecordSet* query, DbError* error)
{
    return open_local_list(query, QStringLiteral("select * from pod_refused order by id desc"), {}, error);
}
