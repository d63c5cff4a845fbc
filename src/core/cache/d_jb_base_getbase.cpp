/*
 * Brings master tables from the server into cache files, either whole or as changes merged into
 * the file already there. connect() must come first, because it prepares the stored procedures the
 * other calls run on; without the changes procedure, tables are fetched whole. fetch_all() asks
 * for a list of kinds in one request and store() then writes each result, while download() fetches
 * and writes a single kind. A stamp written with a file holds its watermark, source and key field,
 * and the next fetch_all() reads it back to ask only for later changes.
 */
#include "d_jb_base_getbase.h"

#include "filter.h"
#include "localcache.h"
#include "recordset.h"
#include "storedproc.h"

#include <mutex>

// st_kestrova_getbase_changes: the arguments of the plain download and the
// watermark of the cache file; rs1 the rows, rs2 the keys to delete, rs3
// how to take them.
class Tjb_base_getbase::Changes : public DataClass {
public:
    // The parameters are tied to the fields below, so whatever take() puts there is what the next
    // values() or run() sends.
    Changes() : DataClass(QStringLiteral("st_kestrova_getbase_changes;1"), nullptr, 3)
    {
        integer("@index", index);
        boolean("@isnetwork_stano", isnetwork_stano);
        text("@stattype", stattype, 10);
        text("@tablename", tablename, 30);
        text("@comnetwork", comnetwork, 20);
        text("@loc_code", loc_code, 20);
        text("@operator", operator_, 20);
        text("@since", since, 100);
    }

    // Copies the owner's arguments anew for each request, since its public fields may have changed
    // since connect(). An empty watermark asks for the whole table.
    void take(const Tjb_base_getbase& from, int kind, const QString& table, const QString& watermark)
    {
        index = kind;
        isnetwork_stano = from.isnetwork_stano;
        stattype = from.stattype;
        tablename = table;
        comnetwork = from.comnetwork;
        loc_code = from.loc_code;
        operator_ = from.operator_;
        since = watermark;
    }
    QVariantList values() { return values_for_call(); }
    bool run(DbError* error) { return call(error); }

    qint32 index = 0;
    bool isnetwork_stano = false;
    QString stattype;
    QString tablename;
    QString comnetwork;
    QString loc_code;
    QString operator_;
    QString since;
};

namespace {

// The status row set (rs3) into the fetched kind.
void take_status(const pgcall::Reply& status, Tjb_base_getbase::Fetched* f)
{
    // Without exactly one status row the kind keeps its defaults: mode none and no watermark, so
    // store() writes it without a stamp or reports that no rows came.
    if (status.row_count() != 1 || status.column_count() < 3)
        return;
    const QString mode = status.value(0, 0).toString();
    using Mode = Tjb_base_getbase::Fetched::Mode;
    f->mode = mode == QLatin1String("delta") ? Mode::delta : mode == QLatin1String("full") ? Mode::full : Mode::none;
    f->watermark = status.value(0, 1).toString();
    f->key_field = status.value(0, 2).toString();
}

QStringList keys_of(const RowSet& rows)
{
    // Only the first column is read: the server sends one key per row.
    QStringList keys;
    keys.reserve(rows.row_count());
    for (const QVariantList& row : rows.rows())
        keys.append(row.value(0).toString());
    return keys;
}

}  // namespace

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

// Defined here because the unique_ptr to Changes can only be destroyed where that class is
// complete.
Tjb_base_getbase::~Tjb_base_getbase() = default;

QString Tjb_base_getbase::connect(ServerLink& link)
{
    // Nothing is asked of the server: a download says what it lacks.
    const QString answer = prepare_proc(link, false);
    // A changes procedure prepared by an earlier connect() must not outlive it, so has_changes()
    // speaks for this link only.
    changes_.reset();
    if (answer == QLatin1String("1")) {
        auto changes = std::make_unique<Changes>();
        // A failure here is not reported: the answer stays that of the plain procedure, and
        // downloads go on with whole tables.
        if (changes->prepare_proc(link, false) == QLatin1String("1"))
            changes_ = std::move(changes);
    }
    return answer;
}

bool Tjb_base_getbase::has_changes() const
{
    return changes_ != nullptr;
}

// Trimming and case folding keep equal arguments equal: kind 3 with loc_code " ab1" and with "AB1"
// both give "kind=3;...;loc_code=AB1;...". The operator is left out, so a change of operator alone
// does not force a whole download.
QString Tjb_base_getbase::source_of(int kind) const
{
    // Another station, station type or network on the same workstation
    // must not take this file's rows as its own.
    return QStringLiteral("kind=") + QString::number(kind) + QStringLiteral(";stattype=") + stattype.trimmed()
         + QStringLiteral(";loc_code=") + loc_code.trimmed().toUpper() + QStringLiteral(";comnetwork=")
         + comnetwork.trimmed().toLower() + QStringLiteral(";isnetwork=") + (isnetwork_stano ? u'1' : u'0');
}

QString Tjb_base_getbase::download(const QString& directory, int kind, const QString& table_name)
{
    if (!proc)
        return QStringLiteral("存儲過程%1未連接").arg(procedure());
    // Checked before the call, so that an invalid table name costs no request.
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

bool Tjb_base_getbase::fetch_all(const QString& directory, const QList<Kind>& kinds, std::vector<Fetched>* fetched,
                                 DbError* error, SentAhead* ahead)
{
    fetched->clear();
    if (!proc) {
        *error = DbError::other(QStringLiteral("存儲過程%1未連接").arg(procedure()));
        return false;
    }
    QList<QVariantList> runs;
    std::vector<pgcall::Reply> sets;
    if (!changes_) {
        for (const Kind& k : kinds) {
            // values_for_call() reads these two members, so they must be set before each set of
            // arguments is taken.
            index_ = k.kind;
            tablename_ = k.table;
            runs.append(values_for_call());
        }
        if (!proc->open_many(runs, &sets, error, ahead) || sets.size() != size_t(kinds.size()))
            return false;
        for (qsizetype i = 0; i < kinds.size(); ++i) {
            Fetched f;
            f.kind = kinds.at(i).kind;
            f.mode = Fetched::Mode::full;
            f.rows = std::move(sets[size_t(i)]);
            fetched->push_back(std::move(f));
        }
        return true;
    }
    QStringList sources;
    for (const Kind& k : kinds) {
        const QString source = source_of(k.kind);
        CacheStamp stamp;
        const QString path = cache_file_in(directory, k.table);
        // The watermark counts only when the file was filled with the same arguments. Otherwise an
        // empty one is sent and the whole table comes back, which also covers a missing or
        // unreadable file.
        const bool usable = !path.isEmpty() && read_cache_stamp(path, &stamp) && stamp.source == source;
        changes_->take(*this, k.kind, k.table, usable ? stamp.watermark : QString());
        runs.append(changes_->values());
        sources.append(source);
    }
    // Each kind answers with three row sets in a row: kind i has its rows at 3i, its deleted keys
    // at 3i+1 and its status at 3i+2. Two kinds need exactly 6 sets, the second using 3, 4 and 5;
    // any other number would pair rows with the wrong table.
    if (!changes_->proc->open_many(runs, &sets, error, ahead) || sets.size() != size_t(3 * kinds.size()))
        return false;
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        Fetched f;
        f.kind = kinds.at(i).kind;
        f.source = sources.at(i);
        f.rows = std::move(sets[size_t(3 * i)]);
        f.deleted = std::move(sets[size_t(3 * i + 1)]);
        take_status(sets[size_t(3 * i + 2)], &f);
        fetched->push_back(std::move(f));
    }
    return true;
}

QString Tjb_base_getbase::store(const QString& directory, const QString& table_name, const Fetched& fetched)
{
    // Mode none comes this way too: a kind the server does not know has no columns, and write()
    // turns that into an error before touching the file.
    if (fetched.mode != Fetched::Mode::delta) {
        // A later delta needs both the watermark to ask from and the key field to merge by. If
        // either is missing the file gets no stamp, and the next fetch asks for the whole table.
        if (fetched.watermark.isEmpty() || fetched.key_field.isEmpty())
            return write(directory, table_name, fetched.rows.to_row_set(), nullptr);
        const CacheStamp stamp{fetched.watermark, fetched.source, fetched.key_field};
        return write(directory, table_name, fetched.rows.to_row_set(), &stamp);
    }
    const QString path = cache_file_in(directory, table_name);
    if (path.isEmpty())
        return QStringLiteral("表名無效：%1").arg(table_name);
    // The stations' second file is made from the whole list only.
    if (table_name.compare(QLatin1String("stat"), Qt::CaseInsensitive) != 0) {
        const CacheStamp stamp{fetched.watermark, fetched.source, fetched.key_field};
        if (merge_cache_file(path, fetched.rows.to_row_set(), keys_of(fetched.deleted.to_row_set()), stamp))
            return QStringLiteral("1");
    }
    // Reached for "stat" and after a failed merge. This calls the server again, so store() of a
    // delta needs the connection still open.
    return download_stamped(directory, fetched.kind, table_name);
}

QString Tjb_base_getbase::download_stamped(const QString& directory, int kind, const QString& table_name)
{
    if (!changes_)
        return download(directory, kind, table_name);
    // The empty watermark makes the server send everything, so the deleted keys in the second set
    // can be ignored.
    changes_->take(*this, kind, table_name, QString());
    DbError error;
    if (!changes_->run(&error))
        return error.text;
    const QList<RowSet>& sets = changes_->proc->row_sets();
    if (sets.size() != 3)
        return QStringLiteral("存儲過程%1沒有返回%2的記錄").arg(changes_->procedure(), table_name);
    const RowSet& status = sets.at(2);
    // The status columns are the ones take_status() reads: 1 is the watermark, 2 the key field.
    const QString watermark = status.row_count() == 1 ? status.value(0, 1).toString() : QString();
    const QString key_field = status.row_count() == 1 ? status.value(0, 2).toString() : QString();
    const CacheStamp stamp{watermark, source_of(kind), key_field};
    const QString answer =
        write(directory, table_name, sets.at(0), watermark.isEmpty() || key_field.isEmpty() ? nullptr : &stamp);
    // The row sets above are references into the procedure's result, so it is closed only after
    // write() has used them.
    changes_->proc->close();
    return answer;
}

QString Tjb_base_getbase::store(const QString& directory, const QString& table_name, const RowSet& rows)
{
    return write(directory, table_name, rows, nullptr);
}

QString Tjb_base_getbase::write(const QString& directory, const QString& table_name, const RowSet& rows,
                                const CacheStamp* stamp)
{
    const QString path = cache_file_in(directory, table_name);
    if (path.isEmpty())
        return QStringLiteral("表名無效：%1").arg(table_name);
    // A kind the server does not know opens no rows: that is a failed fetch,
    // not an empty table.
    if (rows.fields().isEmpty())
        return QStringLiteral("存儲過程%1沒有返回%2的記錄").arg(procedure(), table_name);
    QString write_error;
    bool ok = write_cache_file(path, rows, stamp, &write_error);
    // The second file is derived from the same rows once "stat" itself is written. It gets no
    // stamp, as it is never fetched or merged by itself.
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
