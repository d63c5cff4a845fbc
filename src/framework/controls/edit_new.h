#pragma once

// A line edit painted in the focus colour while it holds the focus.
//
// entered() and exited() are the form's enter and exit handlers: they are
// emitted when the focus moves into or out of the edit from or to another
// control (see focuscolour.h), before the colour changes, so a handler that
// paints the edit itself is overridden by the focus colour.

#include "fieldfocus.h"

#include <QLineEdit>

class TEdit_new : public FieldFocus<QLineEdit, TEdit_new, FocusPaint::colour> {
    Q_OBJECT
public:
    explicit TEdit_new(QWidget* parent = nullptr);

signals:
    void entered();
    void exited();
};
