// The core of a record set: its content, the view and the current row.
// Filter, sort, editing and SQL live in recordset_*.cpp; recordset_p.h holds
// what they share.

#include "recordset_p.h"

#include <algorithm>
#include <limits>

using namespace recordset_detail;

// Reads storage row `s` across the column lists, one value per field in field order. `s` must be a
// valid storage row; callers map a view row through `view` first. The values are the stored ones,
// so an edit still in the buffer does not show.
QVariantList RecordSet::Impl::row_values(int s) const
{
    QVariantList row;
    row.reserve(columns.size());
    for (const QVariantList& c : columns)
        row.append(c.at(s));
    return row;
}

QVariantList RecordSet::Impl::current_row() const
{
    if (current < 0 || current >= view.size())
        return {};
    return row_values(view.at(current));
}

// Sort text and filter outlive the rows, but their parsed forms depend on the field list, so this
// must run again whenever `fields` is replaced.
void RecordSet::Impl::resolve()
{
    sort_fields = parse_sort(sort_text, fields);
    predicate = compile(filter, fields);
}

// Turns rows into one list per field. Every column ends up with one value per row: with a width of
// 3, a row of 2 values gets an invalid QVariant in the third column, and a row of 5 loses its last
// two.
QList<QVariantList> RecordSet::Impl::transpose(qsizetype width, QList<QVariantList> rows)
{
    QList<QVariantList> result(width);
    for (QVariantList& c : result)
        c.reserve(rows.size());
    for (QVariantList& row : rows) {
        const qsizetype have = std::min(width, row.size());
        for (qsizetype f = 0; f < have; ++f)
            result[f].append(std::move(row[f]));
        for (qsizetype f = have; f < width; ++f)
            result[f].append(QVariant());
        // Frees each row once its values are moved out, so the row form and the column form are
        // not both held in full.
        row = QVariantList();
    }
    return result;
}

// The common end of load(), load_columns() and define(). Every list in `new_columns` must hold
// exactly `rows` values, and there must be one list per field; nothing is checked here.
void RecordSet::Impl::install(QList<FieldDef> new_fields, QList<QVariantList> new_columns, int rows)
{
    const State before = state;
    drop_edit();
    fields = std::move(new_fields);
    columns = std::move(new_columns);
    count = rows;
    active = true;
    state = State::Browse;
    // Has to follow the new `fields` and come before the order and the view are rebuilt for them.
    resolve();
    current = -1;
    rebuild_order();
    rebuild_view();
    current = view.isEmpty() ? -1 : 0;
    bof = true;
    eof = view.isEmpty();
    announce_reset(before);
}

// Leaves `columns` with one empty list per field, so the set still fits its kept fields. close()
// passes Inactive; clear_rows() passes Browse, which keeps the set active.
void RecordSet::Impl::empty(State next)
{
    const State before = state;
    drop_edit();
    for (QVariantList& c : columns)
        c = QVariantList();
    count = 0;
    order.clear();
    view.clear();
    active = next != State::Inactive;
    state = next;
    current = -1;
    bof = eof = true;
    announce_reset(before);
}

void RecordSet::Impl::announce_reset(State before)
{
    emit_reset();
    emit_current();
    if (before != state)
        emit_state();
}

// Recomputes the view, and the order too with `resort`. The current row is remembered by storage
// row because view positions change: with view {4, 2, 7} and current 0, a new view {2, 4, 7} gives
// current 1.
void RecordSet::Impl::rebuild(bool resort)
{
    const int keep = current >= 0 && current < view.size() ? view.at(current) : -1;
    if (resort)
        rebuild_order();
    rebuild_view();
    const int at = keep >= 0 ? int(view.indexOf(keep)) : -1;
    current = at >= 0 ? at : (view.isEmpty() ? -1 : 0);
    if (at < 0) {
        bof = true;
        eof = view.isEmpty();
    }
    announce_reset(state);
}

// Call it after row `was` has left `view`. Of 4 rows, removing row 1 keeps current at 1, now the
// following row; removing row 3 gives min(3, 2) = 2 and sets eof because 3 >= 3.
void RecordSet::Impl::follow_removed(int was)
{
    current = view.isEmpty() ? -1 : std::min(was, int(view.size()) - 1);
    eof = was >= view.size();
    bof = view.isEmpty();
}

// Posts a pending edit before the current row moves. False means that the post failed and the edit
// is still open, so callers must stop there.
bool RecordSet::Impl::settle()
{
    if (state == State::Edit || state == State::Insert)
        return q->post();
    return true;
}

void RecordSet::Impl::drop_edit()
{
    buffer.clear();
    original.clear();
}

void RecordSet::Impl::make_current(int row)
{
    if (row != current) {
        current = row;
        emit_current();
    }
}

bool RecordSet::Impl::go_to_end(bool to_last)
{
    if (!active || !settle())
        return false;
    if (view.isEmpty()) {
        bof = eof = true;
        return false;
    }
    bof = !to_last;
    eof = to_last;
    make_current(to_last ? int(view.size()) - 1 : 0);
    return true;
}

// Moves by `by` rows, counted from where the posted edit left the current row. Past either end the
// row stays and only the flag is set: on row 2 of 3 rows (0 to 2), a step of 1 aims at 3, sets eof
// and returns false.
bool RecordSet::Impl::step(int by)
{
    if (!active || !settle())
        return false;
    const int to = current + by;
    if (current < 0 || to < 0 || to >= view.size()) {
        (by > 0 ? eof : bof) = true;
        return false;
    }
    current = to;
    bof = eof = false;
    emit_current();
    return true;
}

// ---------------------------------------------------------------------------

RecordSet::RecordSet(QObject* parent) : QObject(parent), d(std::make_unique<Impl>(this)) {}

// Defaulted here and not in the header, because unique_ptr needs the complete Impl to destroy it.
RecordSet::~RecordSet() = default;

void RecordSet::load(RowSet rows)
{
    QList<FieldDef> fields = rows.fields();
    // Count and fields are read before take_rows() takes the rows out of the set.
    const int n = rows.row_count();
    QList<QVariantList> columns = Impl::transpose(fields.size(), rows.take_rows());
    d->install(std::move(fields), std::move(columns), n);
}

bool RecordSet::load_columns(QList<FieldDef> fields, QList<QVariantList> columns)
{
    if (columns.size() != fields.size())
        return false;
    // Lengths are all compared before install(), so a refusal leaves the record set untouched:
    // lists of 5, 5 and 4 values are refused. No columns at all count as 0 rows.
    const qsizetype n = columns.isEmpty() ? 0 : columns.first().size();
    for (const QVariantList& c : columns) {
        if (c.size() != n)
            return false;
    }
    // Row indexes are int throughout, so a longer list could not be addressed.
    if (n > std::numeric_limits<int>::max())
        return false;
    d->install(std::move(fields), std::move(columns), int(n));
    return true;
}

void RecordSet::define(QList<FieldDef> fields)
{
    QList<QVariantList> columns(fields.size());
    d->install(std::move(fields), std::move(columns), 0);
}

void RecordSet::close() { d->empty(State::Inactive); }

bool RecordSet::is_active() const { return d->active; }

const QList<FieldDef>& RecordSet::fields() const { return d->fields; }

int RecordSet::field_count() const { return int(d->fields.size()); }

int RecordSet::field_index(const QString& name) const { return find_field(d->fields, QStringView(name).trimmed()); }

int RecordSet::record_count() const { return int(d->view.size()); }

bool RecordSet::is_empty() const { return d->view.isEmpty(); }

int RecordSet::current() const { return d->current; }

bool RecordSet::set_current(int row)
{
    if (!d->active || row < 0 || row >= d->view.size())
        return false;
    // Storage rows keep their numbers through a post, view rows do not.
    const int keep = d->view.at(row);
    if (!d->settle())
        return false;
    // A posted edit may have moved rows: follow the row that was asked for.
    const int at = int(d->view.indexOf(keep));
    if (at < 0)
        return false;
    d->bof = d->eof = false;
    d->make_current(at);
    return true;
}

int RecordSet::record_number() const { return d->current >= 0 ? d->current + 1 : 0; }

bool RecordSet::first() { return d->go_to_end(false); }

bool RecordSet::last() { return d->go_to_end(true); }

bool RecordSet::next() { return d->step(1); }

bool RecordSet::prior() { return d->step(-1); }

bool RecordSet::eof() const { return d->eof || d->view.isEmpty(); }

bool RecordSet::bof() const { return d->bof || d->view.isEmpty(); }

QVariant RecordSet::value(int row, int field) const
{
    if (row < 0 || row >= d->view.size() || field < 0 || field >= d->fields.size())
        return {};
    // Only Edit is tested: a row being inserted has no view row yet, and the current row still
    // shows its stored values. field() reads the buffer in both states.
    if (row == d->current && d->state == State::Edit)
        return d->buffer.at(field);
    return d->columns.at(field).at(d->view.at(row));
}

// An unknown name becomes index -1, which the range check answers with an invalid QVariant.
QVariant RecordSet::value(int row, const QString& field) const { return value(row, field_index(field)); }

QVariant RecordSet::field(const QString& name) const { return field(field_index(name)); }

QVariant RecordSet::field(int index) const
{
    if (index < 0 || index >= d->fields.size())
        return {};
    if (d->state == State::Edit || d->state == State::Insert)
        return d->buffer.at(index);
    return value(d->current, index);
}

int RecordSet::storage_row(int row) const
{
    if (row < 0 || row >= d->view.size())
        return -1;
    return d->view.at(row);
}

// The lists are implicitly shared, so taking them is cheap. While the result lives, the first
// write to a column copies that whole column. Edits not yet posted are not in it.
SharedRows RecordSet::shared_rows() const
{
    SharedRows rows;
    rows.fields_ = d->fields;
    rows.columns_ = d->columns;
    rows.view_ = d->view;
    return rows;
}

RowSet RecordSet::snapshot() const
{
    RowSet set;
    set.set_fields(d->fields);
    for (int s : d->view)
        set.append_row(d->row_values(s));
    return set;
}

void RecordSet::disable_controls()
{
    // Only the outermost call records the state, so nested pairs do not disturb the comparison
    // made at the end.
    if (d->disabled++ == 0)
        d->state_at_disable = d->state;
}

void RecordSet::enable_controls()
{
    // A call without a matching disable_controls() is ignored, which keeps the counter from going
    // below 0.
    if (d->disabled == 0)
        return;
    if (--d->disabled > 0)
        return;
    emit reset();
    emit current_changed(d->current);
    if (d->state != d->state_at_disable)
        emit state_changed(d->state);
}

bool RecordSet::controls_disabled() const { return d->disabled > 0; }
