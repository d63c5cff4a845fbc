#include "comboboxdrop.h"

#include "focuscolour.h"
#include "listonly.h"

#include <QFocusEvent>
#include <QKeyEvent>

TComboboxdrop::TComboboxdrop(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    resize(default_width, sizeHint().height());
}

QSize TComboboxdrop::sizeHint() const
{
    QSize size = QComboBox::sizeHint();
    size.setWidth(default_width);
    return size;
}

void TComboboxdrop::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    if (is_field_entry(event))
        emit entered();
}

void TComboboxdrop::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    if (!is_field_exit(this, event))
        return;
    emit exited();
    if (check_list_only(this) == ListCheck::Cleared && last_key_enter_)
        take_focus_back(this);
}

void TComboboxdrop::keyPressEvent(QKeyEvent* event)
{
    QComboBox::keyPressEvent(event);
    note_enter_key(event, last_key_enter_);
}
