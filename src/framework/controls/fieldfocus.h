#pragma once

// The enter and exit handling of the program's edit controls, written once.
// A control `Self` derives from FieldFocus<Base, Self, paint> and declares
// the signals entered() and exited(), the form's enter and exit handlers:
// they are emitted when the focus moves in from or out to another control of
// the form (focuscolour.h), after Base has handled the focus change. Entering
// the field selects its text (not after a click), after entered(), so the
// text a handler puts there is selected too.
// entered() comes before the focus colour is painted and exited() before the
// window colour, so a handler that paints the field is overridden; a control
// that checks its text on leaving does it in field_left(), after exited(),
// and keeps the focus colour when the check took the focus back.

#include "focuscolour.h"

#include <QFocusEvent>

enum class FocusPaint { none, colour };

template <class Base, class Self, FocusPaint paint = FocusPaint::none>
class FieldFocus : public Base {
public:
    using Base::Base;

protected:
    // After exited(): the control's own check. False when it took the focus
    // back.
    virtual bool field_left() { return true; }

    void focusInEvent(QFocusEvent* event) override
    {
        Base::focusInEvent(event);
        if (!is_field_entry(this, event))
            return;
        emit static_cast<Self*>(this)->entered();
        select_on_entry(this, event);
        if constexpr (paint == FocusPaint::colour)
            paint_focus(this);
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        Base::focusOutEvent(event);
        leave_field(this, event, [this] {
            emit static_cast<Self*>(this)->exited();
            if (field_left() && paint == FocusPaint::colour)
                paint_window(this);
        });
    }
};
