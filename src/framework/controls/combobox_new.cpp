#include "combobox_new.h"

#include "focuscolour.h"
#include "listonly.h"

#include <QFocusEvent>
#include <QKeyEvent>

TComboBox_new::TComboBox_new(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

void TComboBox_new::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    if (!is_field_entry(event))
        return;
    emit entered();
    paint_focus(this);
}

void TComboBox_new::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    if (!is_field_exit(this, event))
        return;
    emit exited();
    if (check_list_only(this) == ListCheck::Cleared && last_key_enter_) {
        take_focus_back(this);
        return;
    }
    paint_window(this);
}

void TComboBox_new::keyPressEvent(QKeyEvent* event)
{
    QComboBox::keyPressEvent(event);
    note_enter_key(event, last_key_enter_);
}
