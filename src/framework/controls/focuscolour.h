#pragma once

// The focus colour of the program's edit controls: the field that holds the
// focus is painted pale yellow-green, and goes back to the window colour (the
// background of text fields) when it loses the focus.
//
// Only a move of the focus between the controls of a form counts as entering
// or leaving a field. A form is an MDI child window, or else a top-level
// window. The focus that goes away with the form (another window or another
// MDI child activated, a message box shown, a menu) or into a control's own
// drop-down list or calendar, and comes back from there, is no field change:
// no enter or exit handling runs and the colour stays. When it comes back to
// another control of the form instead, the user has left the field after
// all: its exit handling runs then, before the new field's entry.
//
// The text of an edit control is selected whenever the focus enters it as a
// field (by Tab, Enter or the program), so that typing replaces it; a click
// places the caret instead.

#include <QColor>

#include <functional>

class QFocusEvent;
class QWidget;

inline const QColor focus_colour{213, 217, 130};

// The system's window colour for text fields, as it would be for `widget`.
QColor window_colour(const QWidget* widget);

// Paint the background of the control's text (its Base role; for a combo box
// that shows no edit field, its button face as well) in the focus colour /
// back in the system's colours. The control's inner editor takes the colour
// through the palette. Other roles a form set stay as they are.
void paint_focus(QWidget* widget);
void paint_window(QWidget* widget);

// For a control's focusInEvent, after its base's: true when the focus came
// into `widget` from another control of its form, or from none (the enter
// handling runs); false when it comes back from another window or MDI child,
// a menu or the control's own drop-down list. An exit still owed by the
// field the form's focus was in before runs first.
bool is_field_entry(QWidget* widget, const QFocusEvent* event);

// For a control's focusOutEvent, after its base's: runs `exit`, the
// control's exit handling, when the focus went to another control of its
// form or to none. When the focus went to another window or MDI child, a
// menu or the control's own drop-down list, `exit` is owed instead: it runs
// when the focus next enters another control of the form, and is dropped
// when the focus comes back to this control first (or the control is gone).
void leave_field(QWidget* widget, const QFocusEvent* event, std::function<void()> exit);

// Selects the whole text of an edit control: a line edit, or the edit field
// of an editable combo box. Other controls are left alone.
void select_field_text(QWidget* widget);

// For a control's focusInEvent, after is_field_entry() said true: selects
// the text unless a mouse click brought the focus (the click places the
// caret).
void select_on_entry(QWidget* widget, const QFocusEvent* event);

// How the program puts the focus into a field: the focus, and the field's
// text selected - also when the field holds the focus already, where Qt
// sends no focus event.
void focus_field(QWidget* widget);
