#include "d_jb_base_getbase.h"

#include "filter.h"
#include "localcache.h"
#include "recordset.h"
#include "storedproc.h"

#include <mutex>

Tjb_base_getbase::Tjb_base_getbase() : DataClass(QStringLiteral("st_kestrova_getbase20060606;1"), nullptr, 1)
{
    integer("@index", index_);
    boolean("@isnetwork_stano", isnetwork_stano);
    text("@stattype", stattype, 10);
    text("@tablename", tablename_, 30);
    text("@comnetwork", comnetwork, 20);
    text("@loc_code", loc_code, 20);
    text("@operator", operator_, 20);
}

QString Tjb_base_getbase::connect(ServerLink& link)
{
    return prepare_proc(link);
}

QString Tjb_base_getbase::download(const QString& directory, int kind, const QString& table_name)
{
    if (!proc)
        return QStringLiteral("存儲過程%1未連接").arg(procedure());
    if (cache_file_in(directory, table_name).isEmpty())
        return QStringLiteral("表名無效：%1").arg(table_name);
    index_ = kind;
    tablename_ = table_name;
    DbError error;
    if (!call(&error))
        return error.text;
    const QString answer = store(directory, table_name, proc->result());
    // The rows are in the file now; a large table is not kept twice.
    proc->close();
    return answer;
}

bool Tjb_base_getbase::fetch_all(const QList<Kind>& kinds, std::vector<pgcall::Reply>* rows, DbError* error)
{
    if (!proc) {
        *error = DbError::other(QStringLiteral("存儲過程%1未連接").arg(procedure()));
        return false;
    }
    QList<QVariantList> runs;
    for (const Kind& k : kinds) {
        index_ = k.kind;
        tablename_ = k.table;
        runs.append(values_for_call());
    }
    return proc->open_many(runs, rows, error) && rows->size() == size_t(kinds.size());
}

QString Tjb_base_getbase::store(const QString& directory, const QString& table_name, const RowSet& rows)
{
    const QString path = cache_file_in(directory, table_name);
    if (path.isEmpty())
        return QStringLiteral("表名無效：%1").arg(table_name);
    // A kind the server does not know opens no rows: that is a failed fetch,
    // not an empty table.
    if (rows.fields().isEmpty())
        return QStringLiteral("存儲過程%1沒有返回%2的記錄").arg(procedure(), table_name);
    QString write_error;
    bool ok = write_cache_file(path, rows, &write_error);
    if (ok && table_name.compare(QLatin1String("stat"), Qt::CaseInsensitive) == 0) {
        // The stations settled by this one: the program's own filter, so the
        // file holds what filtering the stat list on c2 would show.
        RecordSet stations;
        stations.load(rows);
        stations.set_filter(Filter::eq(QStringLiteral("c2"), loc_code));
        ok = write_cache_file(cache_file_in(directory, QStringLiteral("stat_cw")), stations.snapshot(), &write_error);
    }
    return ok ? QStringLiteral("1") : write_error;
}
