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
    const QString path = cache_file_in(directory, table_name);
    if (path.isEmpty())
        return QStringLiteral("表名無效：%1").arg(table_name);

    index_ = kind;
    tablename_ = table_name;
    DbError error;
    if (!call(&error))
        return error.text;
    // A kind the server does not know opens no rows: that is a failed fetch,
    // not an empty table.
    if (proc->row_sets().isEmpty() || proc->result().fields().isEmpty()) {
        proc->close();
        return QStringLiteral("存儲過程%1沒有返回%2的記錄").arg(procedure(), table_name);
    }

    QString write_error;
    bool ok = write_cache_file(path, proc->result(), &write_error);
    if (ok && table_name.compare(QLatin1String("stat"), Qt::CaseInsensitive) == 0) {
        // The stations settled by this one: the program's own filter, so the
        // file holds what filtering the stat list on c2 would show.
        RecordSet stations;
        stations.load(proc->result());
        stations.set_filter(Filter::eq(QStringLiteral("c2"), loc_code));
        ok = write_cache_file(cache_file_in(directory, QStringLiteral("stat_cw")), stations.snapshot(), &write_error);
    }
    // The rows are in the file now; a large table is not kept twice.
    proc->close();
    return ok ? QStringLiteral("1") : write_error;
}
