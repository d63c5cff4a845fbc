#pragma once

// The focus colour of the program's edit controls: the field that holds the
// focus is painted pale yellow-green, and goes back to the window colour (the
// background of text fields) when it loses the focus.
//
// Only a move of the focus between the controls of a form counts as entering
// or leaving a field. The focus that goes away with the window (another
// window activated, a message box shown) or into a control's own drop-down
// list or calendar, and comes back from there, is no field change: no
// enter or exit handling runs and the colour stays.

#include <QColor>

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

// True when the focus came into `event`'s receiver from another control of
// the form (not back from a drop-down list or another window).
bool is_field_entry(const QFocusEvent* event);
// True when the focus leaves `widget` for another control of its form, or
// for none (not for a drop-down list or another window).
bool is_field_exit(const QWidget* widget, const QFocusEvent* event);
