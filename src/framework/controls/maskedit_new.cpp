#include "maskedit_new.h"

#include "focuscolour.h"

#include <QFocusEvent>

tmaskEdit_new::tmaskEdit_new(QWidget* parent) : QLineEdit(parent) {}

void tmaskEdit_new::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (!is_field_entry(event))
        return;
    emit entered();
    paint_focus(this);
}

void tmaskEdit_new::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (!is_field_exit(this, event))
        return;
    emit exited();
    paint_window(this);
}
