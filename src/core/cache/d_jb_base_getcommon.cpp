/*
 * Looks up one setting in a cache file and returns its text. common_param() sets the path on the
 * shared instance and then calls get_param(), which loads the file, filters it by name and takes
 * the first row that applies. Path and record set belong to that one instance, so lookups must not
 * overlap.
 */
#include "d_jb_base_getcommon.h"

#include "filter.h"
#include "localcache.h"
#include "recordset.h"

namespace {

const QString other_rows = QStringLiteral("1OTHER");

// A column missing from the file has a negative index and reads as empty text, so a file without
// "param" yields an empty result.
QString text_of(const RecordSet& set, int row, int field)
{
    if (field < 0)
        return {};
    return shown_text(set.value(row, field), set.fields().at(field));
}

}  // namespace

Tjb_base_getcommon::Tjb_base_getcommon() = default;
// Defined here, where RecordSet is complete, because the unique_ptr has to delete it.
Tjb_base_getcommon::~Tjb_base_getcommon() = default;

Tjb_base_getcommon& Tjb_base_getcommon::shared()
{
    static Tjb_base_getcommon instance;
    return instance;
}

void Tjb_base_getcommon::get_param(const QString& name, const QString& valid_typeno, QString& result,
                                   const QString& valid_value)
{
    // Cleared first, so that each early return leaves an empty text and not the caller's old
    // value.
    result.clear();
    if (!query_)
        query_ = std::make_unique<RecordSet>();
    RecordSet& query = *query_;
    if (file_name.isEmpty() || !read_cache_file(file_name, &query))
        return;
    query.set_filter(Filter::eq(QStringLiteral("typeno"), name));
    const int kind = query.field_index(QStringLiteral("valid_typeno"));
    const int value = query.field_index(QStringLiteral("valid_value"));
    const int param = query.field_index(QStringLiteral("param"));
    for (int row = 0; row < query.record_count(); ++row) {
        const QString row_kind = text_of(query, row, kind);
        // With the rows STAT_CW/A1 = 5 and then 1OTHER = 9, A1 gets 5 and B2 gets 9. The value
        // column of a 1OTHER row is not looked at.
        if ((row_kind == valid_typeno && text_of(query, row, value) == valid_value) || row_kind == other_rows) {
            result = text_of(query, row, param).trimmed();
            return;
        }
    }
}

void common_param(const QString& name, const QString& valid_typeno, const QString& valid_value, QString& result)
{
    Tjb_base_getcommon& common = Tjb_base_getcommon::shared();
    // Found again at every call: the file may appear, or change its case.
    common.file_name = cache_file_path(QStringLiteral("common"));
    common.get_param(name, valid_typeno, result, valid_value);
}
