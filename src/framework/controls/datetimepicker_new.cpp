#include "datetimepicker_new.h"
#include "mycommon.h"

#include "appclock.h"

tdateTimePicker_new::tdateTimePicker_new(QWidget* parent) : FieldFocus(parent)
{
    setDisplayFormat(date_format);
    setCalendarPopup(true);
    // After the format, which would drop the time of a value set before it.
    setDateTime(app_now());
}

bool tdateTimePicker_new::focusNextPrevChild(bool next)
{
    return QAbstractSpinBox::focusNextPrevChild(next);
}
