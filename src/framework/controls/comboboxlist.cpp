#include "comboboxlist.h"

#include "focuscolour.h"

#include <QFocusEvent>

TComboboxlist::TComboboxlist(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    resize(default_width, sizeHint().height());
}

QSize TComboboxlist::sizeHint() const
{
    QSize size = QComboBox::sizeHint();
    size.setWidth(default_width);
    return size;
}

void TComboboxlist::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    if (is_field_entry(event))
        emit entered();
}

void TComboboxlist::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    if (is_field_exit(this, event))
        emit exited();
}
