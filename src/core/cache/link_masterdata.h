#pragma once

// The master-data binder: a type number names one of the shared lookup
// queries of the local data module and the cache file it is loaded from;
// lists, combo boxes and code-to-name lookups go through it. None of these
// routines shows a message (except a failed server read in
// fill_combo_from_table); a missing cache file is not an error, it gives
// empty results.

#include <QString>
#include <QStringList>

#include <optional>

class QObject;
class RecordSet;

class Tlink_masterdata {
public:
    struct TypeInfo {
        int type;
        const char* query;   // objectName of the module's query
        const char* cache;   // cache name
        const char* filter;  // fixed filter set when the file is loaded, or ""
    };
    // The table of types; nullptr for a type it lacks.
    static const TypeInfo* type_info(int type);

    // Points `source` at the type's shared query and remembers the type's
    // cache name and filter; a closed query is loaded from its cache file,
    // an open one is used as it is (not reloaded, not refiltered: a filter
    // another caller set stays). True when `source` now shows an open
    // query. An unknown type, or no local data module, leaves `source` and
    // the remembered names unchanged and gives false.
    bool bind(RecordSet*& source, int type);
    // The same as open_local_cache().
    bool load_cache(RecordSet* data_set, const QString& filter_text, const QString& cache_name);

    // The field's text of every row in view (none when the type is unknown,
    // its file is missing or the rows lack the field): the items of a combo
    // box (fill_combo, edithelpers.h).
    QStringList combo_items(int type, const QString& field, RecordSet*& source);

    // `result` becomes the result field of the first row whose key field
    // equals the trimmed value; empty when none does.
    // With `filter`: the query's filter (the type's own, too) is replaced by
    // key field = value under the record set's filter rules (text without
    // regard to case, trailing blanks ignored), and afterwards no filter is
    // left. The value is matched literally (it never goes through the filter
    // parser). The first row left becomes current.
    // Without: the rows in view are compared without regard to case; the
    // filter and the current row stay.
    void lookup_name(const QString& value, QString& result, bool filter, const QString& result_field,
                     const QString& key_field, int type, RecordSet*& source);

    // Every row's field text in view order, each followed by "\r" (a carriage
    // return alone); empty for a closed or missing data set.
    void join_field_values(RecordSet* source, QString& result, const QString& field);

    // What the last successful bind remembered.
    const QString& cache_name() const { return cache_name_; }
    const QString& filter_text() const { return filter_text_; }

private:
    QString cache_name_;
    QString filter_text_;
};

// An open query loses its filter; a closed one is loaded from the cache
// without a filter. True when it is open afterwards.
bool activate_cached_query(RecordSet* query, const QString& cache_name);

// On leaving a code field: the code is trimmed; a code found in the data set
// (loaded from the cache when closed; its filter switched off when open)
// gives its stored spelling and the row's name field; otherwise both are
// empty (the trimmed code and an empty name for an empty code). The data set
// is left without a filter. The edits' version is in edithelpers.h.
struct CodeAndName {
    QString code;
    QString name;
};
CodeAndName code_to_name_from_cache(const QString& code, const QString& cache_name, const QString& name_field,
                                    const QString& code_field, RecordSet* source);

// The field's text of every row, for a combo box's items. An open data set
// loses its filter; a closed one is loaded from the cache named like the
// table (`local`) or read from the server table (a failure shows
// "無法獲取<table>的資料！！！" over `owner`). The table name is quoted as an
// identifier: brackets are dropped and it is lower-cased, as the server names
// its tables. Nothing when the data set stays closed. The combo box's
// version is in edithelpers.h.
std::optional<QStringList> table_field_texts(QObject* owner, RecordSet* data_set, bool local, const QString& field,
                                             const QString& table);
