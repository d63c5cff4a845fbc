#pragma once

// The search of the list windows: jump to the first row whose value in a
// chosen column begins with a typed text. A group of radio buttons picks the
// column (radio button n stands for item n of the window's field list), an
// editable combo box holds the text and, as its drop-down items, the search
// history.
//
// Two searches share the steps: the history search (list windows, list
// dialogs, the two-tab statistics window) ignores case and keeps a history;
// the tab search (the other statistics windows) is case-sensitive, empties
// the box and its items after a hit, and sorts only when asked to.
//
// While a search runs the record set's controls are disabled, so the grid
// repaints once at the end instead of at every step.

#include <QList>
#include <QString>
#include <QStringList>

class DataGrid;
class QComboBox;
class QRadioButton;
class RecordSet;

namespace grid_search {

// Keeps the record set's views still (its controls disabled) until it goes
// out of scope, so the grid repaints once when a search is done.
class Freeze {
public:
    explicit Freeze(RecordSet* rs);
    ~Freeze();
    Freeze(const Freeze&) = delete;
    Freeze& operator=(const Freeze&) = delete;

private:
    RecordSet* rs_;
};

// The field of the checked radio button: item n of `fields` for radio button
// n. Empty when no radio button is checked or the list has no such item (an
// empty list is a window without a field list).
QString search_field(const QList<QRadioButton*>& radios, const QStringList& fields);

// True when no item of the combo box equals the text exactly (case-sensitive).
bool not_in_history(const QString& text, const QComboBox* combo);

// The history search over the grid's record set (a text that is empty puts
// the focus into the box and finds nothing):
//  - the column is the grid's first whose field name equals `field`, both
//    trimmed and without regard to case; none, or a closed or empty list:
//    nothing moves and the result is false;
//  - the record set is sorted ascending by that field and stays so;
//  - the first row whose value, shown as text, begins with the text (both
//    upper-cased) becomes current and the grid takes the focus; the text goes
//    to the top of the history unless it is there already, and the box is
//    emptied;
//  - no row: the current row number from before the search is kept (in the
//    new order, so it may show another record), the box takes the focus with
//    its text selected; no message.
bool history_search(QComboBox* combo, DataGrid* grid, const QString& field);

// The tab search over one tab's grid and query (the query is the grid's
// record set):
//  - an empty text puts the focus into the box; a closed or empty query, or a
//    field that is no column of the grid (field names compared without regard
//    to case, untrimmed), does nothing;
//  - with `sort`: unless the column already carries the ascending marker, it
//    gets it and the query is sorted ascending by its field;
//  - the first row whose value, shown as text, begins with the text
//    (case-sensitive) becomes current, the grid takes the focus and the box
//    loses its text and every item; no row: back to the row number from
//    before, the box takes the focus with its text selected.
void tab_search(QComboBox* combo, DataGrid* grid, RecordSet* query, const QString& field, bool sort);

}  // namespace grid_search
