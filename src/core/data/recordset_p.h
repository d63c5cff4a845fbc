#pragma once

// The inside of RecordSet, shared by its source files (recordset*.cpp) and by
// nothing else: the value helpers, the filter and sort bound to the fields,
// and the record set's state.

#include "decimal.h"
#include "recordset.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QSqlQuery>

#include <optional>
#include <vector>

namespace pgcall {
class Reply;
}

class QSqlQuery;
class QSqlRecord;

namespace recordset_detail {

// QVariant::isNull() and metaType() are calls into QtCore; filters and sorts
// ask them for every row, so the common cases read the variant inline.
template <typename T>
inline bool holds_type(const QVariant& v)
{
    return v.data_ptr().typeInterface() == QMetaType::fromType<T>().iface();
}

// The value of a variant of type T (for a NULL of that type: T's default).
template <typename T>
inline const T* peek(const QVariant& v)
{
    return holds_type<T>(v) ? &v.data_ptr().get<T>() : nullptr;
}

inline bool is_null(const QVariant& v)
{
    if (v.data_ptr().is_null)
        return true;
    if (holds_type<QString>(v) || holds_type<Decimal>(v) || holds_type<qlonglong>(v) || holds_type<int>(v)
        || holds_type<bool>(v))
        return false;
    return v.isNull();
}

// A text value that is not NULL, or nothing.
inline const QString* text_value(const QVariant& v)
{
    return v.data_ptr().is_null ? nullptr : peek<QString>(v);
}

// The text of a value as lists show it ("0.00" for a Decimal of scale 2).
QString display_text(const QVariant& v);

// A text value without copying it when it already is one.
struct TextRef {
    QString owned;
    QStringView view;
    explicit TextRef(const QVariant& v)
    {
        if (const QString* s = peek<QString>(v)) {
            view = *s;
        } else {
            owned = display_text(v);
            view = owned;
        }
    }
};

template <typename T>
int three_way(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Case-insensitive; -1 when absent.
int find_field(const QList<FieldDef>& fields, QStringView name);

// Converts a value to the kind of a field. A null value, and an empty text
// given to a field that is not text, is NULL. Nothing when the value does not
// fit the kind.
std::optional<QVariant> convert_to_kind(const QVariant& v, const FieldDef& field);
// The same, without the field's scale: a value compared with the field, or
// read back from the database, is taken as it is.
std::optional<QVariant> convert_unscaled(const QVariant& v, const FieldDef& field);

Decimal decimal_of(const QVariant& v);
int compare_decimal(const Decimal& a, const Decimal& b);
// Orders two non-NULL values of a field's kind.
int compare_present(const QVariant& a, const QVariant& b, FieldKind kind, const QCollator& collator);

// A stored row, read from the columns without copying it.
struct StoredRow {
    const QList<QVariantList>& columns;
    int s;
    const QVariant& at(qsizetype f) const { return columns.at(f).at(s); }
    qsizetype size() const { return columns.size(); }
};

// A filter bound to the fields of a record set (recordset_filter.cpp).
struct Predicate {
    Filter::Op op = Filter::Op::All;
    int field = -1;  // -1: a field the record set does not have (matches nothing)
    FieldKind kind = FieldKind::Other;
    bool null_value = false;
    bool as_text = false;  // the value does not fit the field's kind: compare texts
    QVariant value;        // converted to the field's kind
    QString text;          // text comparisons: trailing blanks removed (starts/contains: as given)
    std::vector<Predicate> parts;
};

Predicate compile(const Filter& f, const QList<FieldDef>& fields);

// A field of a sort (recordset_sort.cpp).
struct SortField {
    int field = -1;
    bool descending = false;
};

QList<SortField> parse_sort(const QString& text, const QList<FieldDef>& fields);

}  // namespace recordset_detail

struct RecordSet::Impl {
    using StoredRow = recordset_detail::StoredRow;

    explicit Impl(RecordSet* owner)
        : q(owner), collator(QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan))
    {
        collator.setCaseSensitivity(Qt::CaseInsensitive);
    }

    RecordSet* q;
    QList<FieldDef> fields;
    // The values by column, one list per field, in storage order: a pass of
    // a filter or a sort over one field reads one contiguous list, and no
    // row needs a block of its own.
    QList<QVariantList> columns;
    int count = 0;      // storage rows
    QList<int> order;   // every storage row, in sort order
    QList<int> view;    // the rows of `order` that pass the filter
    bool active = false;
    int current = -1;
    bool eof = true;
    bool bof = true;
    State state = State::Inactive;
    QVariantList buffer;
    QVariantList original;

    QString sort_text;
    QList<recordset_detail::SortField> sort_fields;
    Filter filter;
    recordset_detail::Predicate predicate;

    TableBinding binding;
    bool bound = false;

    int disabled = 0;
    State state_at_disable = State::Inactive;

    QCollator collator;

    // The local database's INSERT of this record set and its read-back,
    // prepared once: a scan window posts a row per scan, and parsing the
    // statements again each time cost more than the rows themselves.
    QHash<QString, QSqlQuery> statements;
    QString statements_connection;
    // Runs `sql` with `values` through the kept statement (prepared on first
    // use, prepared again when the connection was closed meanwhile). The
    // query that ran, or nullptr with the reason in `error`.
    QSqlQuery* exec_kept(const QSqlDatabase& db, const QString& sql, const QVariantList& values, DbError* error);

    bool quiet() const { return disabled > 0; }

    void emit_reset()
    {
        if (!quiet())
            emit q->reset();
    }
    void emit_current()
    {
        if (!quiet())
            emit q->current_changed(current);
    }
    void emit_state()
    {
        if (!quiet())
            emit q->state_changed(state);
    }

    StoredRow stored(int s) const { return {columns, s}; }
    QVariantList row_values(int s) const;
    QVariantList current_row() const;

    // --- Content and view (recordset.cpp) ---
    void resolve();
    // Takes rows into the columns; each row is released once its values
    // moved, so the rows and the columns are not both held whole.
    static QList<QVariantList> transpose(qsizetype width, QList<QVariantList> rows);
    void install(QList<FieldDef> new_fields, QList<QVariantList> new_columns, int rows);
    // No rows left; the record set goes to `next` (Browse or Inactive).
    void empty(State next);
    // Signals a whole new view after a change that began in state `before`.
    void announce_reset(State before);
    // After a change of sort or filter: the current row stays when it is
    // still in view, else the first row becomes current.
    void rebuild(bool resort);
    // The row at view position `was` left the view: the row after it becomes
    // current (the one before it at the end), and eof is set past the end.
    void follow_removed(int was);
    // Ends an edit before a move, a sort or a filter.
    bool settle();
    void drop_edit();
    // Makes a view row current, signalling only a move.
    void make_current(int row);
    // first() (false) and last() (true).
    bool go_to_end(bool to_last);
    // next() (+1) and prior() (-1).
    bool step(int by);

    // --- Filter (recordset_filter.cpp) ---
    bool passes(const QVariantList& row) const;
    bool passes(int s) const;
    void rebuild_view();

    // --- Sort (recordset_sort.cpp) ---
    void rebuild_order();
    // Orders two storage rows by the sort fields, then by storage position,
    // so that the order is total and the sort stable.
    template <typename A, typename B>
    int compare_rows(const A& a, int sa, const B& b, int sb) const;
    // Where storage row `s` (with values `row`) belongs in a sorted list of
    // storage rows.
    int insertion_point(const QList<int>& list, const QVariantList& row, int s) const;

    // --- Writes of a bound record set (recordset_sql.cpp) ---
    bool connect(QSqlDatabase* db, DbError* error);
    bool key_indexes(QList<int>* keys, DbError* error) const;
    // Takes the stored values of the posted row back from the database
    // (serial keys, defaults).
    // Stores the values of a row read back after a change into the buffer.
    void take_back(const QStringList& names, const QVariantList& values);
    // The same, from the server's answer of one row (none: nothing to take).
    void take_back(const pgcall::Reply& reply);
    bool sql_insert(DbError* error);
    // WHERE of an UPDATE or DELETE: the key (its values before the edit) and,
    // for an UPDATE, the values the changed fields had, so that a row someone
    // else changed in the meantime is not overwritten.
    QString where_clause(const QList<int>& keys, const QList<int>& changed, const QVariantList& before,
                         QVariantList* values) const;
    // UPDATE of the changed fields from the edit buffer, or DELETE when
    // `deleting`, of the row whose values were `before`; the key and the
    // fields in `changed` must still hold those values.
    bool sql_change(bool deleting, const QList<int>& changed, const QVariantList& before, DbError* error);

    // --- Editing (recordset_edit.cpp) ---
    // Texts longer than their field: an error for a bound record set (the
    // server would refuse them), cut for a local one.
    bool check_sizes(const QList<int>& indexes, DbError* error);
    bool post_insert(DbError* error);
    bool post_edit(DbError* error);
};
