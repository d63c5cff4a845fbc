#pragma once

// A date-time picker: a date-time edit with a drop-down calendar, showing the
// program's date format ("yyyy/MM/dd") and starting at the program clock's
// now, painted in the focus colour while it holds the focus.
//
// Tab and Shift+Tab move to the next or previous field, as in a date picker
// (Qt's date-time edit would step through the date's parts; the cursor keys
// still do).
//
// entered() and exited(): as in TEdit_new. Opening the calendar is no exit.

#include "fieldfocus.h"

#include <QDateTimeEdit>

class tdateTimePicker_new : public FieldFocus<QDateTimeEdit, tdateTimePicker_new, FocusPaint::colour> {
    Q_OBJECT
public:
    explicit tdateTimePicker_new(QWidget* parent = nullptr);

signals:
    void entered();
    void exited();

protected:
    bool focusNextPrevChild(bool next) override;
};
