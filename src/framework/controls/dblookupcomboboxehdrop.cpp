/*
 * Accepts only a key of the list as text. keyPressEvent() keeps track of Enter in last_key_enter_,
 * and check(), run after exited(), uses it to decide whether a refused box takes the focus back.
 */
#include "dblookupcomboboxehdrop.h"

#include "listonly.h"
#include "narrowbox.h"
#include "recordset.h"

#include <QKeyEvent>

TDBLookupComboboxEhDrop::TDBLookupComboboxEhDrop(QWidget* parent) : TDBLookupComboboxEh(parent)
{
    make_narrow(this, default_width);
}

QSize TDBLookupComboboxEhDrop::sizeHint() const
{
    return with_width(TDBLookupComboboxEh::sizeHint(), default_width);
}

void TDBLookupComboboxEhDrop::keyPressEvent(QKeyEvent* event)
{
    TDBLookupComboboxEh::keyPressEvent(event);
    // The base may already have opened the list on F4, hence the test.
    if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier && !list_open())
        showPopup();
    note_enter_key(event, last_key_enter_);
}

void TDBLookupComboboxEhDrop::field_exited()
{
    TDBLookupComboboxEh::field_exited();
    check();
}

void TDBLookupComboboxEhDrop::check()
{
    if (!has_list())
        return;
    const QString text = currentText().trimmed();
    if (text != currentText())
        setEditText(text);
    if (text.isEmpty())
        return;
    const QString wanted = text.toUpper();
    int match = -1;
    // No early stop: with "ab1" in row 2 and "AB1" in row 5, typing "Ab1" picks row 5.
    for (int row = 0; row < list_source()->record_count(); ++row) {
        if (row_text(row, key_field()).trimmed().toUpper() == wanted)
            match = row;
    }
    if (match >= 0) {
        // The text is the key itself, whatever the list shows.
        pick_row(match);
        setEditText(row_text(match, key_field()));
        return;
    }
    // Emptied before clear_key(), which keeps the text it finds.
    setEditText(QString());
    clear_key();
    if (last_key_enter_)
        take_focus_back(this);
}
