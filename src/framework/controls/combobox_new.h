#pragma once

// A combo box painted in the focus colour while it holds the focus, that
// accepts only its own items: leaving it runs the list-only check
// (listonly.h). It is editable (free text) unless the form makes it
// pick-only; typed text is never added to the items.
//
// entered() and exited() are the form's enter and exit handlers, emitted when
// the focus moves in from or out to another control (focuscolour.h):
// entered() before the focus colour is painted; exited() before the check,
// so its handler sees the text as the user typed it. After the check the box
// is painted in the window colour - except when the check emptied it and the
// last character key the box received was Enter: then it takes the focus
// back, still in the focus colour (forms that turn Enter into a move to the
// next field rely on it). Tab or a click leaves the emptied box behind.

#include "listonlycombo.h"

class TComboBox_new : public ListOnlyCombo<TComboBox_new, FocusPaint::colour> {
    Q_OBJECT
public:
    explicit TComboBox_new(QWidget* parent = nullptr);

signals:
    void entered();
    void exited();
};
