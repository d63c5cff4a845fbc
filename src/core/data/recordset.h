#pragma once

// The one record set class behind every list of the program: rows with their
// column kinds and sizes, a current row, sort and filter, record numbers,
// locate, append/edit/post/cancel/delete and change signals. A record set is
// local (procedure results, caches, lists that are never written back) or
// bound to a table: then post and delete write that table first, by key.
//
// Lists shared between forms are one RecordSet that every view points at:
// they share one current row, sort and filter.
//
// Rows are kept in load order ("storage rows"); the view is the filtered and
// sorted order of them ("view rows"). Every index in this interface is a view
// row unless its name says storage.

#include "dberror.h"
#include "filter.h"
#include "rowset.h"

#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

// Where a bound record set writes: a connection (the calling thread's, asked
// for at every write), a table and its key fields.
struct TableBinding {
    std::function<QSqlDatabase(DbError*)> connection;
    QString table;
    QStringList key_fields;
};

struct LocateOptions {
    bool case_insensitive = true;
    bool partial = false;  // text begins with the value
};

// Rows in view of a record set, read-only, safe to read from another thread
// while the record set goes on changing (see RecordSet::shared_rows()).
class SharedRows {
public:
    SharedRows() = default;
    const QList<FieldDef>& fields() const { return fields_; }
    int row_count() const { return int(view_.size()); }
    // An invalid QVariant for a field out of range.
    QVariant value(int row, int field) const
    {
        return field >= 0 && field < columns_.size() ? columns_.at(field).at(view_.at(row)) : QVariant();
    }

private:
    friend class RecordSet;
    QList<FieldDef> fields_;
    QList<QVariantList> columns_;
    QList<int> view_;
};

class RecordSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)

    explicit RecordSet(QObject* parent = nullptr);
    ~RecordSet() override;

    // --- Content ---------------------------------------------------------
    // Takes rows and their fields; active, in browse state, on the first row.
    // Sort and filter stay and apply to the new rows. An edit in progress is
    // dropped (so are they by define() and close()).
    void load(RowSet rows);
    // The same, for values already held by column: one list per field, all of
    // one length (a reader that fills columns directly needs no rows between).
    // False, and nothing changes, when the lists do not fit the fields.
    bool load_columns(QList<FieldDef> fields, QList<QVariantList> columns);
    // Runs a SELECT with bound values and loads its rows (numeric columns
    // arrive as Decimal). On failure the record set is left as it was.
    // Values are bound as the bound writes bind them: dates and times as
    // text in the program's format, Decimal as its text.
    bool open_query(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {},
                    DbError* error = nullptr);
    // An empty, active in-memory record set with these fields.
    void define(QList<FieldDef> fields);
    // Inactive: rows gone, fields kept (a reopen may reuse them).
    void close();
    bool is_active() const;

    const QList<FieldDef>& fields() const;
    int field_count() const;
    // Case-insensitive; -1 when absent.
    int field_index(const QString& name) const;

    // --- View and current row ---------------------------------------------
    int record_count() const;  // rows in view
    bool is_empty() const;
    int current() const;  // -1 when the view is empty
    // Moves the current row; an edit in progress is posted first (a failed
    // post keeps the row and returns false).
    bool set_current(int row);
    // 1-based position of the current row in the view; 0 when none.
    int record_number() const;
    bool first();
    bool last();
    bool next();   // false at the end (eof becomes true)
    bool prior();  // false at the start (bof becomes true)
    bool eof() const;
    bool bof() const;

    // While the current row is being edited, its values are the edit
    // buffer's, so a grid shows what is typed.
    QVariant value(int row, int field) const;
    QVariant value(int row, const QString& field) const;
    // The current row's value; while editing, the edit buffer's.
    QVariant field(const QString& name) const;
    QVariant field(int index) const;
    // The value the current row had before the edit began.
    QVariant old_value(const QString& name) const;
    // Only in edit or insert state; false otherwise, for an unknown field, or
    // for a value that does not fit the field's kind. The value is converted
    // to the kind: texts are kept as given (not trimmed; see post() for the
    // size), numbers become Decimal at the field's scale (rounded half to
    // even) or integers (a fraction is refused), flags become bool (numbers:
    // non-zero; "true"/"false"), texts of dates and times are read as
    // "yyyy-MM-dd HH:mm:ss"; an empty text given to any field but a text is
    // NULL.
    bool set_field(const QString& name, const QVariant& value);
    bool set_field(int index, const QVariant& value);
    // Storage index of a view row (stable across sort and filter; a removed
    // row shifts the ones stored after it).
    int storage_row(int row) const;
    // A copy of the rows in view, in view order (for a worker or a report).
    RowSet snapshot() const;
    // The rows in view as they are now, sharing the stored values instead of
    // copying them: a later change of the record set copies what it changes,
    // the snapshot keeps what it saw. For a worker that reads many rows.
    class SharedRows shared_rows() const;

    // --- Sort and filter ------------------------------------------------------
    // "field", "a, b DESC": several fields, each ascending unless DESC. Text
    // sorts by a zh-TW collator (stroke order, Latin without regard to case,
    // Chinese before Latin as the server's zh-Hant-TW orders them), numbers,
    // dates and times by value, flags false before true; NULL first (last
    // with DESC); the sort is stable. An empty text keeps load order. Unknown
    // field names are ignored; "ASC" and [brackets] are taken.
    // Sort and filter first post an edit in progress; when that post fails
    // they change nothing and return false.
    bool set_sort(const QString& sort_text);
    QString sort() const;
    // A comparison with a field the rows do not have matches no row.
    bool set_filter(const Filter& filter);
    // Parses one of the program's fixed filter strings; false (filter
    // unchanged) when it cannot be parsed or names a field the rows do not
    // have.
    bool set_filter_text(const QString& text);
    bool clear_filter();
    bool is_filtered() const;
    const Filter& filter() const;
    // The current row stays current when it is still in view after a sort or
    // filter; otherwise the first row becomes current.

    // Finds the first view row whose field matches and makes it current.
    // Text fields (and any field with `partial`) compare the value's text;
    // other fields compare by value.
    bool locate(const QString& field, const QVariant& value, LocateOptions options = {});

    // --- Editing ----------------------------------------------------------------
    State state() const;
    // A new row in an edit buffer (insert state); posted at the end of the
    // storage, shown where the sort puts it.
    bool append();
    // Edits the current row (false when the view is empty).
    bool edit();
    // Ends an edit or insert. Bound: INSERT or UPDATE first; UPDATE matches
    // the key and the original values of the changed fields, and no row
    // affected is an error. On failure nothing changes, the state stays and
    // `error` says why.
    // INSERT sends the fields that are not NULL (so defaults and serial keys
    // apply) and takes the stored row back (PostgreSQL: RETURNING *; SQLite:
    // read again by rowid). UPDATE sets the changed fields only.
    // A text longer than its field's size is an error for a bound record set
    // (nothing is sent) and is cut to the size for a local one.
    // A posted row that no longer passes the filter leaves the view.
    bool post(DbError* error = nullptr);
    void cancel();
    // Deletes the current row (bound: DELETE by key first; no row affected is
    // an error). In insert state it only drops the new row. The row after it
    // becomes current; deleting the last row sets eof. With AllFields a bound
    // row goes only while every field still holds what was read.
    enum class RowMatch { Key, AllFields };
    bool remove(DbError* error = nullptr, RowMatch match = RowMatch::Key);
    // Deletes every row (local only; a bound record set refuses).
    bool clear_rows();

    // --- Binding ------------------------------------------------------------
    void bind_table(TableBinding binding);
    void unbind();
    bool is_bound() const;
    const TableBinding& binding() const;

    // --- Bound controls ------------------------------------------------------
    // A nesting counter: while it is above 0, bound controls and grids do not
    // follow changes; enable_controls() at 0 refreshes them once.
    // While disabled the record set emits no signal at all. The enable_controls()
    // that brings the counter to 0 emits reset(), then current_changed(), then
    // state_changed() when the state differs from the one at the first
    // disable_controls().
    void disable_controls();
    void enable_controls();
    bool controls_disabled() const;

signals:
    // Every signal comes after the change: at each one, record_count() and
    // value() already show the rows as that signal describes them. A row that
    // moves or leaves the view after a post is reported as row_removed (and
    // row_inserted at its new place), one step at a time.
    // The whole view changed (load, close, define, sort, filter, clear_rows).
    void reset();
    // The current row moved or became another row (-1: none).
    void current_changed(int row);
    // A row's values changed after a post (or its edit was cancelled).
    void row_changed(int row);
    void row_inserted(int row);
    void row_removed(int row);
    // Also after cancel(): a bound control then shows field() again.
    void state_changed(RecordSet::State state);
    // The edit buffer's field changed (set_field while editing).
    void field_edited(int field);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
