#include "edit_new.h"

#include "focuscolour.h"

#include <QFocusEvent>

TEdit_new::TEdit_new(QWidget* parent) : QLineEdit(parent) {}

void TEdit_new::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (!is_field_entry(event))
        return;
    emit entered();
    paint_focus(this);
}

void TEdit_new::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (!is_field_exit(this, event))
        return;
    emit exited();
    paint_window(this);
}
