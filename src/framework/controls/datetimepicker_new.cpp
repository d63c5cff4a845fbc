#include "datetimepicker_new.h"

#include "appclock.h"
#include "focuscolour.h"

#include <QFocusEvent>

tdateTimePicker_new::tdateTimePicker_new(QWidget* parent) : QDateTimeEdit(parent)
{
    setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    setCalendarPopup(true);
    // After the format, which would drop the time of a value set before it.
    setDateTime(app_now());
}

bool tdateTimePicker_new::focusNextPrevChild(bool next)
{
    return QAbstractSpinBox::focusNextPrevChild(next);
}

void tdateTimePicker_new::focusInEvent(QFocusEvent* event)
{
    QDateTimeEdit::focusInEvent(event);
    if (!is_field_entry(event))
        return;
    emit entered();
    paint_focus(this);
}

void tdateTimePicker_new::focusOutEvent(QFocusEvent* event)
{
    QDateTimeEdit::focusOutEvent(event);
    if (!is_field_exit(this, event))
        return;
    emit exited();
    paint_window(this);
}
