#include "focuscolour.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QPalette>
#include <QWidget>

QColor window_colour(const QWidget* widget)
{
    return QApplication::palette(widget).color(QPalette::Active, QPalette::Base);
}

namespace {

void paint(QWidget* widget, const QColor& base, const QColor& button)
{
    if (!widget)
        return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, base);
    // A pick-only combo box draws its face with the button colour.
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && !combo->isEditable())
        palette.setColor(QPalette::Button, button);
    widget->setPalette(palette);
}

}  // namespace

void paint_focus(QWidget* widget)
{
    paint(widget, focus_colour, focus_colour);
}

void paint_window(QWidget* widget)
{
    if (widget)
        paint(widget, window_colour(widget), QApplication::palette(widget).color(QPalette::Active, QPalette::Button));
}

namespace {

bool is_window_change(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason
        || reason == Qt::MenuBarFocusReason;
}

}  // namespace

bool is_field_entry(const QFocusEvent* event)
{
    return !is_window_change(event->reason());
}

bool is_field_exit(const QWidget* widget, const QFocusEvent* event)
{
    if (is_window_change(event->reason()))
        return false;
    // The focus is already where it goes: a drop-down list opening moves it
    // into its own window with no particular reason.
    const QWidget* to = QApplication::focusWidget();
    return !to || to->window() == widget->window();
}
