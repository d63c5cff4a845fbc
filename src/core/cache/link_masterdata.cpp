/*
 * Turns a type number or cache name into rows for lists and code lookups. A type is looked up in a
 * fixed table, which gives the object name of a shared query in the local data module; bind()
 * finds that query and loads its cache file only when it is closed. The list and lookup methods go
 * through bind(), while the free functions at the end take a record set from the caller. Since the
 * queries are shared, a filter set or cleared here shows in every other user of the same record
 * set.
 */
#include "link_masterdata.h"
#include "datamodule1.h"
#include "datamodule_m.h"
#include "filter.h"
#include "localcache.h"
#include "recordset.h"
#include "tlinkserver_status.h"


#include <QStringList>

namespace {

// Each query name must equal an objectName in the data module, or bind() gives false for that
// type. Types 6 and 7 read the same cache into separate record sets, so each keeps its own current
// row and filter.
constexpr Tlink_masterdata::TypeInfo types[] = {
    {1, "ADOQuery_stat1", "stat", ""},
    {2, "ADOQuery_operator2", "staff", ""},
    {3, "ADOQuery_sector3", "sector", "[group]='外務'"},
    {4, "ADOQuery_agent4", "cust", "isagent=true"},
    {5, "ADOQuery_dest5", "dest", ""},
    {6, "ADOQuery_stat_m6", "stat", ""},
    {7, "ADOQuery_stat_m7", "stat", ""},
    {8, "ADOQuery_ctrno8", "cust_sector", ""},
    {9, "ADOQuery_agent9", "cust", "isagent=true"},
    {10, "ADOQuery_agent10", "cust", ""},
    {11, "ADOQuery_product11", "product", ""},
    {12, "ADOQuery_cc12", "cc", ""},
    {13, "ADOQuery_cur13", "[currency]", ""},
    {14, "ADOQuery_stat14", "stat_cw", "((stattype='0') or (stattype='1'))"},
    {15, "ADOQuery_stat15", "stat_cw", "(stattype='3')"},
    {16, "ADOQuery_hub16", "hub", ""},
    {17, "ADOQuery_arded17", "arded", ""},
    {18, "ADOQuery_area18", "area", ""},
    {21, "ADOQuery_feelist21", "feelist", ""},
    // Shares the query of type 14: whichever of the two loads it first
    // decides its rows until it is closed.
    {32, "ADOQuery_stat14", "stano", ""},
    {45, "ADOQuery_PickUpArea45", "PickUpArea", ""},
};

RecordSet* module_query(const char* name)
{
    TDataModule_m* module = TDataModule_m::instance();
    if (!module)
        return nullptr;
    const QString wanted = QString::fromLatin1(name);
    for (RecordSet* query : module->cache_queries()) {
        if (query->objectName() == wanted)
            return query;
    }
    return nullptr;
}

// A field's text as the lists show it; empty when the rows lack the field.
QString field_text(const RecordSet& set, int row, int field)
{
    if (field < 0)
        return {};
    return shown_text(set.value(row, field), set.fields().at(field));
}

// Gives one text per row in view, duplicates and blanks included, so positions in the list match
// row numbers.
QStringList field_texts(const RecordSet& set, const QString& field)
{
    QStringList texts;
    const int f = set.field_index(field);
    if (!set.is_active() || f < 0)
        return texts;
    for (int row = 0; row < set.record_count(); ++row)
        texts << field_text(set, row, f);
    return texts;
}

}  // namespace

const Tlink_masterdata::TypeInfo* Tlink_masterdata::type_info(int type)
{
    for (const TypeInfo& info : types) {
        if (info.type == type)
            return &info;
    }
    return nullptr;
}

bool Tlink_masterdata::bind(RecordSet*& source, int type)
{
    const TypeInfo* info = type_info(type);
    RecordSet* query = info ? module_query(info->query) : nullptr;
    if (!query)
        return false;
    // Set before the load: when the cache file is missing, bind() gives false but `source` already
    // points at the closed query.
    source = query;
    cache_name_ = QString::fromUtf8(info->cache);
    filter_text_ = QString::fromUtf8(info->filter);
    // After bind() with type 14, type 32 finds ADOQuery_stat14 open and keeps its stat_cw rows,
    // although cache_name_ now says stano.
    if (!query->is_active())
        load_cache(query, filter_text_, cache_name_);
    return query->is_active();
}

// The filter comes before the cache name here, the reverse of open_local_cache(); both are
// QString, so a swap would still compile.
bool Tlink_masterdata::load_cache(RecordSet* data_set, const QString& filter_text, const QString& cache_name)
{
    return open_local_cache(data_set, cache_name, filter_text);
}

QStringList Tlink_masterdata::combo_items(int type, const QString& field, RecordSet*& source)
{
    // `source` is dereferenced only after bind() succeeds, as it may still be null otherwise.
    return bind(source, type) ? field_texts(*source, field) : QStringList();
}

void Tlink_masterdata::lookup_name(const QString& value, QString& result, bool filter, const QString& result_field,
                                   const QString& key_field, int type, RecordSet*& source)
{
    result.clear();
    const QString wanted = value.trimmed();
    if (!bind(source, type) || source->is_empty())
        return;
    RecordSet& query = *source;
    const int result_index = query.field_index(result_field);
    if (filter) {
        query.clear_filter();
        query.set_filter(Filter::eq(key_field, wanted));
        if (!query.is_empty())
            result = field_text(query, 0, result_index);
        // The type's own filter goes too: after such a lookup type 4 shows rows without
        // isagent=true, until the query is closed and loaded again.
        query.clear_filter();
        return;
    }
    // Without this check a missing key field would read as empty text in every row, and a blank
    // value would match the first one.
    const int key_index = query.field_index(key_field);
    if (key_index < 0)
        return;
    for (int row = 0; row < query.record_count(); ++row) {
        if (field_text(query, row, key_index).compare(wanted, Qt::CaseInsensitive) == 0) {
            result = field_text(query, row, result_index);
            return;
        }
    }
}

// Texts A and B give "A\rB\r": the last one is followed by a separator too.
void Tlink_masterdata::join_field_values(RecordSet* source, QString& result, const QString& field)
{
    result.clear();
    if (!source)
        return;
    for (const QString& text : field_texts(*source, field))
        result += text + QLatin1Char('\r');
}

bool activate_cached_query(RecordSet* query, const QString& cache_name)
{
    if (!query)
        return false;
    if (query->is_active())
        query->clear_filter();
    else
        open_local_cache(query, cache_name);
    return query->is_active();
}

CodeAndName code_to_name_from_cache(const QString& code, const QString& cache_name, const QString& name_field,
                                    const QString& code_field, RecordSet* source)
{
    const QString typed = code.trimmed();
    // Tested before `source`, so an empty code needs no data set and leaves its filter alone.
    if (typed.isEmpty())
        return {typed, {}};
    if (!source)
        return {};
    if (source->is_active())
        source->clear_filter();
    else
        open_local_cache(source, cache_name);
    if (!source->is_active() || source->is_empty())
        return {};
    // With " ab1 " typed and AB1 stored, the filter leaves that row and found.code becomes AB1.
    // Both texts must be read before the filter is cleared, while row 0 is still the match.
    source->set_filter(Filter::eq(code_field, typed));
    CodeAndName found;
    if (!source->is_empty()) {
        // The stored spelling replaces what was typed.
        found.code = field_text(*source, 0, source->field_index(code_field));
        found.name = field_text(*source, 0, source->field_index(name_field));
    }
    source->clear_filter();
    return found;
}

std::optional<QStringList> table_field_texts(QObject* owner, RecordSet* data_set, bool local, const QString& field,
                                             const QString& table)
{
    if (!data_set)
        return std::nullopt;
    // An open data set is used as it stands; `local` and `table` matter only for a closed one.
    if (data_set->is_active()) {
        data_set->clear_filter();
    } else if (local) {
        open_local_cache(data_set, table);
    } else if (TDataModule1* server = TDataModule1::instance()) {
        // A lost link shows up as the query's error, handled by run_select.
        const QSqlDatabase db = server->ADOConnection.database();
        run_select(owner, data_set, db, QStringLiteral("select * from ") + quote_sql_name(table), table);
    }
    // Nothing means the set is closed, also when no server module exists; an open set without rows
    // or without the field gives an empty list.
    if (!data_set->is_active())
        return std::nullopt;
    return field_texts(*data_set, field);
}
