#include "d_jb_base_getbase.h"

#include "filter.h"
#include "localcache.h"
#include "procsignature.h"
#include "recordset.h"
#include "storedproc.h"

#include <mutex>

namespace {

const QString getbase_procedure = QStringLiteral("st_kestrova_getbase20060606;1");

}  // namespace

void register_getbase_signature()
{
    static std::once_flag once;
    std::call_once(once, [] {
        using namespace sig;
        register_signature({QStringLiteral("st_kestrova_getbase20060606"),
                            {ret(), integer(QStringLiteral("@index")), boolean(QStringLiteral("@isnetwork_stano")),
                             text(QStringLiteral("@stattype"), 10), text(QStringLiteral("@tablename"), 30),
                             text(QStringLiteral("@comnetwork"), 20), text(QStringLiteral("@loc_code"), 20),
                             text(QStringLiteral("@operator"), 20)},
                            1});
    });
}

Tjb_base_getbase::Tjb_base_getbase()
{
    register_getbase_signature();
}

Tjb_base_getbase::~Tjb_base_getbase() = default;

QString Tjb_base_getbase::connect(ServerLink& link)
{
    proc_ = std::make_unique<StoredProc>(link, QStringLiteral("ADOStored_getbase"), getbase_procedure);
    DbError error;
    if (!proc_->prepare(&error)) {
        proc_.reset();
        return error.text;
    }
    return QStringLiteral("1");
}

QString Tjb_base_getbase::download(const QString& directory, int kind, const QString& table_name)
{
    if (!proc_)
        return QStringLiteral("存儲過程%1未連接").arg(getbase_procedure);
    const QString path = cache_file_in(directory, table_name);
    if (path.isEmpty())
        return QStringLiteral("表名無效：%1").arg(table_name);

    proc_->close();
    proc_->set_value(QStringLiteral("@index"), kind);
    proc_->set_value(QStringLiteral("@isnetwork_stano"), isnetwork_stano);
    proc_->set_value(QStringLiteral("@stattype"), stattype);
    proc_->set_value(QStringLiteral("@tablename"), table_name);
    proc_->set_value(QStringLiteral("@comnetwork"), comnetwork);
    proc_->set_value(QStringLiteral("@loc_code"), loc_code);
    proc_->set_value(QStringLiteral("@operator"), operator_);
    DbError error;
    if (!proc_->open(&error))
        return error.text;
    // A kind the server does not know opens no rows: that is a failed fetch,
    // not an empty table.
    if (proc_->row_sets().isEmpty() || proc_->result().fields().isEmpty()) {
        proc_->close();
        return QStringLiteral("存儲過程%1沒有返回%2的記錄").arg(getbase_procedure, table_name);
    }

    QString write_error;
    bool ok = write_cache_file(path, proc_->result(), &write_error);
    if (ok && table_name.compare(QLatin1String("stat"), Qt::CaseInsensitive) == 0) {
        // The stations settled by this one: the program's own filter, so the
        // file holds what filtering the stat list on c2 would show.
        RecordSet stations;
        stations.load(proc_->result());
        stations.set_filter(Filter::eq(QStringLiteral("c2"), loc_code));
        ok = write_cache_file(cache_file_in(directory, QStringLiteral("stat_cw")), stations.snapshot(), &write_error);
    }
    // The rows are in the file now; a large table is not kept twice.
    proc_->close();
    return ok ? QStringLiteral("1") : write_error;
}
