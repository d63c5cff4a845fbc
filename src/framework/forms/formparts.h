#pragma once

// Pieces every kind of window builds the same way: its timers, the server
// link its queries run on, the zero-size button that Esc presses and that
// closes the window, red labels, layouts without margins, a raised toolbar
// strip, and the shortcut hook that offers a key to the window before its
// focused control.

#include <QString>

#include <functional>

class QEvent;
class QFrame;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QObject;
class QPushButton;
class QTimer;
class QVBoxLayout;
class QWidget;

// A stopped timer named `name` on `owner`.
QTimer* make_timer(QObject* owner, const char* name, int interval_ms, bool single_shot = true);

// The zero-size button of a window, outside its layout: not a tab stop and
// never the default; its click closes the window (close_window()).
QPushButton* make_close_button(QWidget* window, const char* name);
// Closes the window; as an MDI child the sub-window it lives in.
void close_window(QWidget* window);
// Grows a window that is about to show to its size hint (its grids' columns,
// its controls), never beyond the room it has: the MDI area for a child,
// else the screen. A fixed or larger size stays.
void fit_to_contents(QWidget* window);
// Esc without modifiers presses `button` while it is enabled and not hidden,
// and is taken either way. False for any other key.
bool escape_presses(QKeyEvent* key, QPushButton* button);

// The text of a label in red, as the forms' notices and counts are.
void paint_text_red(QLabel* label);
// Label1 of the progress windows: red and underlined, `text` until the first
// step.
QLabel* make_step_label(QWidget* parent, const QString& text);

// A column or a row on `parent` (none: to be nested) without margins or
// spacing.
QVBoxLayout* tight_column(QWidget* parent);
QHBoxLayout* tight_row(QWidget* parent = nullptr);

// Lays `panel` out as a raised strip holding a row of buttons.
QHBoxLayout* make_toolbar(QFrame* panel, int spacing);

// A ShortcutOverride event goes to `handler`, which decides whether the
// window takes the key; true (the event accepted) when it does.
bool offer_shortcut(QEvent* event, const std::function<bool(const QKeyEvent&)>& handler);
