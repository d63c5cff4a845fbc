// Editing a record set: the edit buffer, append/edit/post/cancel and delete.

#include "recordset_p.h"

#include <algorithm>
#include <numeric>

using namespace recordset_detail;

namespace {

// Counts a surrogate pair once by leaving out its low half: a letter followed by one character
// beyond the basic plane is 3 QChars but 2 code points.
qsizetype code_points(QStringView s)
{
    qsizetype n = s.size();
    for (QChar c : s)
        if (c.isLowSurrogate())
            --n;
    return n;
}

// Same value, NULL equal to NULL: tells which fields an edit changed.
bool same_value(const QVariant& a, const QVariant& b)
{
    const bool na = is_null(a);
    const bool nb = is_null(b);
    // One NULL against a value is a change; two NULLs are not, whatever types they carry.
    if (na || nb)
        return na == nb;
    // Values of different types, neither of them a QString, are the same only if compare() finds
    // them equivalent; an unordered result counts as changed.
    if (a.metaType() != b.metaType() && peek<QString>(a) == nullptr && peek<QString>(b) == nullptr)
        return QVariant::compare(a, b) == QPartialOrdering::Equivalent;
    return a == b;
}

}  // namespace

// Checks only the fields listed, and `error` must not be null. With a size of 4 and a text of 6
// code points, a bound set fails, while a local one keeps the first 4 in the buffer. A size of 0
// or less means no limit.
bool RecordSet::Impl::check_sizes(const QList<int>& indexes, DbError* error)
{
    for (int i : indexes) {
        const FieldDef& f = fields.at(i);
        if (f.kind != FieldKind::Text || f.size <= 0)
            continue;
        const QString* s = peek<QString>(buffer.at(i));
        if (!s || code_points(*s) <= f.size)
            continue;
        if (bound) {
            *error = DbError::other(QStringLiteral("%1的內容超過%2個字符").arg(f.name).arg(f.size));
            return false;
        }
        buffer[i] = left_code_points(*s, f.size);
    }
    return true;
}

// Everything that can fail comes first: until the size check and the INSERT have succeeded, rows,
// buffer and state stay as they are, so the user can correct the row and post again.
bool RecordSet::Impl::post_insert(DbError* error)
{
    QList<int> all(fields.size());
    std::iota(all.begin(), all.end(), 0);
    if (!check_sizes(all, error))
        return false;
    if (bound && !sql_insert(error))
        return false;
    // The new row goes to the end of the storage, so its index is the old count and no existing
    // storage row is renumbered.
    const int s = count;
    for (qsizetype f = 0; f < columns.size(); ++f)
        columns[f].append(buffer.at(f));
    ++count;
    // `order` takes the row even when the filter hides it, so that a later filter change can show
    // it; `view` takes it only if it passes.
    order.insert(insertion_point(order, buffer, s), s);
    const bool shown = passes(buffer);
    int at = -1;
    if (shown) {
        at = insertion_point(view, buffer, s);
        view.insert(at, s);
    }
    drop_edit();
    state = State::Browse;
    // A hidden row leaves the view as it was, so the current row stays where it was before the
    // append.
    if (shown) {
        current = at;
        bof = eof = false;
        if (!quiet())
            emit q->row_inserted(at);
        emit_current();
    }
    emit_state();
    return true;
}

bool RecordSet::Impl::post_edit(DbError* error)
{
    QList<int> changed;
    for (int i = 0; i < fields.size(); ++i)
        if (!same_value(buffer.at(i), original.at(i)))
            changed.append(i);
    // Only changed fields are checked, so an overlong text that was already stored does not block
    // an edit of another field.
    if (!check_sizes(changed, error))
        return false;
    if (bound && !changed.isEmpty()) {
        if (!sql_change(false, changed, original, error))
            return false;
        // The server may have stamped fields of its own.
        for (int i = 0; i < fields.size(); ++i)
            if (!changed.contains(i) && !same_value(buffer.at(i), original.at(i)))
                changed.append(i);
    }
    const int s = view.at(current);
    const int was = current;
    // Writing just the changed columns leaves the others shared with any SharedRows still in use.
    for (int f : changed)
        columns[f][s] = buffer.at(f);
    // The values are still needed to place the row, but the edit must be over before the first
    // signal, so that handlers calling value() read the stored columns.
    const QVariantList values = std::exchange(buffer, {});
    drop_edit();
    state = State::Browse;
    if (changed.isEmpty()) {
        emit_state();
        return true;
    }
    // The row is taken out before its new place is searched, since its old position may no longer
    // fit the sort.
    order.removeAt(order.indexOf(s));
    order.insert(insertion_point(order, values, s), s);
    view.removeAt(was);
    const bool shown = passes(values);
    const int at = shown ? insertion_point(view, values, s) : -1;
    // `at` counts in the view without the row, so equal numbers mean the same place. In an
    // ascending view A, C, E, changing C to D gives 1 again and one row_changed(1); changing it to
    // F gives 2, so row_removed(1) and then row_inserted(2).
    if (shown && at == was) {
        view.insert(at, s);
        if (!quiet())
            emit q->row_changed(at);
    } else {
        // The row moved or left the view: each signal sees the rows as
        // they are at that step.
        current = -1;
        if (!quiet())
            emit q->row_removed(was);
        if (shown) {
            view.insert(at, s);
            current = at;
            if (!quiet())
                emit q->row_inserted(at);
        } else {
            follow_removed(was);
        }
        emit_current();
    }
    emit_state();
    return true;
}

QVariant RecordSet::old_value(const QString& name) const
{
    const int i = field_index(name);
    if (i < 0)
        return {};
    if (d->state == State::Edit)
        return d->original.at(i);
    if (d->state == State::Insert)
        return {};
    return value(d->current, i);
}

bool RecordSet::set_field(const QString& name, const QVariant& value) { return set_field(field_index(name), value); }

// A value that cannot be converted leaves the buffer as it was and sends no signal. `original` is
// not touched, so post_edit() can still tell what changed.
bool RecordSet::set_field(int index, const QVariant& value)
{
    if ((d->state != State::Edit && d->state != State::Insert) || index < 0 || index >= d->fields.size())
        return false;
    const auto converted = convert_to_kind(value, d->fields.at(index));
    if (!converted)
        return false;
    d->buffer[index] = *converted;
    if (!d->quiet())
        emit field_edited(index);
    return true;
}

RecordSet::State RecordSet::state() const { return d->state; }

bool RecordSet::append()
{
    if (!d->active || !d->settle())
        return false;
    // One invalid QVariant per field, so each starts as NULL. `current` does not move until the
    // row is posted.
    d->buffer = QVariantList(d->fields.size());
    d->original = d->buffer;
    d->state = State::Insert;
    d->emit_state();
    return true;
}

bool RecordSet::edit()
{
    if (!d->active || d->state == State::Insert)
        return false;
    // Returning before the buffer is filled again keeps what was already typed.
    if (d->state == State::Edit)
        return true;
    if (d->current < 0 || d->current >= d->view.size())
        return false;
    d->buffer = d->current_row();
    d->original = d->buffer;
    d->state = State::Edit;
    d->emit_state();
    return true;
}

// Outside an edit there is nothing to post, and the result is just whether the set is active. Any
// old content of `error` is cleared first.
bool RecordSet::post(DbError* error)
{
    DbError local;
    DbError& err = error ? *error : local;
    err = DbError();
    switch (d->state) {
    case State::Insert: return d->post_insert(&err);
    case State::Edit: return d->post_edit(&err);
    default: return d->active;
    }
}

void RecordSet::cancel()
{
    if (d->state != State::Edit && d->state != State::Insert)
        return;
    const bool was_edit = d->state == State::Edit;
    d->drop_edit();
    d->state = State::Browse;
    // A grid showed the edit buffer in the current row.
    if (was_edit && d->current >= 0 && !d->quiet())
        emit row_changed(d->current);
    d->emit_state();
}

// The database comes first: if the DELETE fails, the rows, the state and an edit in progress all
// stay. An edit is dropped once the row is gone.
bool RecordSet::remove(DbError* error, RowMatch match)
{
    DbError local;
    DbError& err = error ? *error : local;
    err = DbError();
    if (!d->active)
        return false;
    if (d->state == State::Insert) {
        // Deleting a row that was never posted only drops it.
        cancel();
        return true;
    }
    if (d->current < 0 || d->current >= d->view.size())
        return false;
    const int was = d->current;
    const int s = d->view.at(was);
    QList<int> compared;
    if (match == RowMatch::AllFields)
        for (int i = 0; i < d->fields.size(); ++i)
            compared.append(i);
    // The match uses the stored values and not the edit buffer, so changes typed but not posted
    // cannot make it fail.
    if (d->bound && !d->sql_change(true, compared, d->row_values(s), &err))
        return false;
    const State before = d->state;
    d->drop_edit();
    d->state = State::Browse;
    for (QVariantList& c : d->columns)
        c.removeAt(s);
    --d->count;
    d->order.removeAt(d->order.indexOf(s));
    d->view.removeAt(was);
    // Storage rows above the removed one move down by one, and both lists must follow. Removing
    // storage row 1 from order {3, 1, 0, 2} leaves {3, 0, 2}, which becomes {2, 0, 1}.
    for (int& i : d->order)
        if (i > s)
            --i;
    for (int& i : d->view)
        if (i > s)
            --i;
    // No row is current while row_removed is handled; follow_removed() then picks the next one.
    d->current = -1;
    if (!d->quiet())
        emit row_removed(was);
    d->follow_removed(was);
    d->emit_current();
    if (before != d->state)
        d->emit_state();
    return true;
}

bool RecordSet::clear_rows()
{
    if (d->bound || !d->active)
        return false;
    // An edit or insert in progress is dropped without being posted.
    d->empty(State::Browse);
    return true;
}
