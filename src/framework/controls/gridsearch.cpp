/*
 * Finds the first grid row whose shown value begins with the text in a combo box and makes it the
 * current row. Both searches check the combo, rows and column first, then search inside a Freeze
 * so that the grid does not follow the steps in between. A hit moves the focus to the grid; a miss
 * sets the earlier row number again and selects the text for retyping. history_search() always
 * sorts, ignores case and remembers the text, while tab_search() sorts on request, respects case
 * and empties the combo.
 */
#include "gridsearch.h"

#include "datagrid.h"
#include "recordset.h"
#include "recordsetmodel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace grid_search {

namespace {

bool has_rows(const RecordSet* rs)
{
    return rs && rs->is_active() && !rs->is_empty();
}

// The grid's first column whose field name, normalised, equals the field's.
int column_of(const DataGrid* grid, const QString& field, bool trimmed)
{
    const auto norm = [trimmed](const QString& s) { return trimmed ? s.trimmed().toLower() : s.toLower(); };
    const QString wanted = norm(field);
    for (int i = 0; i < grid->column_count(); ++i)
        if (norm(grid->column(i).field) == wanted)
            return i;
    return -1;
}

// The first view row whose value of the field, as the grid shows it, begins
// with the text; -1 when none does.
int first_row_beginning_with(const RecordSet* rs, const QString& field, const QString& text,
                             Qt::CaseSensitivity cs)
{
    // The field is looked up once, before the loop; an unknown field counts as no hit.
    const int index = rs->field_index(field);
    if (index < 0)
        return -1;
    const FieldDef& def = rs->fields().at(index);
    for (int row = 0; row < rs->record_count(); ++row)
        if (shown_text(rs->value(row, index), def).startsWith(text, cs))
            return row;
    return -1;
}

void focus_with_text_selected(QComboBox* combo)
{
    combo->setFocus(Qt::OtherFocusReason);
    if (QLineEdit* edit = combo->lineEdit())
        edit->selectAll();
}

}  // namespace

// The record set must not be null and must outlive this object, which uses it again in the
// destructor.
Freeze::Freeze(RecordSet* rs) : rs_(rs)
{
    rs_->disable_controls();
}

Freeze::~Freeze()
{
    rs_->enable_controls();
}

QString search_field(const QList<QRadioButton*>& radios, const QStringList& fields)
{
    for (int i = 0; i < radios.size(); ++i)
        if (radios.at(i) && radios.at(i)->isChecked())
            return fields.value(i);
    return {};
}

bool not_in_history(const QString& text, const QComboBox* combo)
{
    // The comparison below is exact, so "Abc" and "abc" are separate entries. Without a combo any
    // text counts as new.
    if (!combo)
        return true;
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == text)
            return false;
    return true;
}

bool history_search(QComboBox* combo, DataGrid* grid, const QString& field)
{
    if (!combo)
        return false;
    const QString text = combo->currentText();
    if (text.isEmpty()) {
        combo->setFocus(Qt::OtherFocusReason);
        return false;
    }
    RecordSet* rs = grid ? grid->record_set() : nullptr;
    if (!has_rows(rs))
        return false;
    const int before = rs->current();
    const int column = column_of(grid, field, true);
    if (column < 0)
        return false;
    const QString column_field = grid->column(column).field;

    bool found = false;
    {
        Freeze freeze(rs);
        // Sorting comes before the search because the hit is a row number in the sorted view.
        rs->set_sort(column_field);
        const int hit = first_row_beginning_with(rs, column_field, text, Qt::CaseInsensitive);
        found = hit >= 0;
        if (found) {
            if (not_in_history(text, combo))
                combo->insertItem(0, text);
            // Cleared after the insert, since inserting into an empty combo box makes the new item
            // current and shows its text again.
            combo->clearEditText();
            rs->set_current(hit);
            grid->setFocus(Qt::OtherFocusReason);
        } else {
            rs->set_current(before);
            focus_with_text_selected(combo);
        }
    }
    return found;
}

void tab_search(QComboBox* combo, DataGrid* grid, RecordSet* query, const QString& field, bool sort)
{
    if (!combo || !grid)
        return;
    const QString text = combo->currentText();
    if (text.isEmpty()) {
        combo->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!has_rows(query))
        return;
    const int before = query->current();
    const int column = column_of(grid, field, false);
    if (column < 0)
        return;
    const QString column_field = grid->column(column).field;

    Freeze freeze(query);
    // A column already marked Up is taken as sorted, so repeated searches do not sort again.
    // Without sorting, the hit is the first match in the order shown.
    if (sort && grid->sort_marker(column) != SortMarker::Up) {
        grid->set_sort_marker(column, SortMarker::Up);
        query->set_sort(column_field);
    }
    const int hit = first_row_beginning_with(query, column_field, text, Qt::CaseSensitive);
    if (hit >= 0) {
        // The items go as well as the typed text, so no history builds up here.
        combo->clear();
        combo->clearEditText();
        query->set_current(hit);
        grid->setFocus(Qt::OtherFocusReason);
    } else {
        query->set_current(before);
        focus_with_text_selected(combo);
    }
}

}  // namespace grid_search
