#include "focuscolour.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QList>
#include <QMdiSubWindow>
#include <QPalette>
#include <QPointer>
#include <QWidget>

#include <algorithm>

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

// The form a control belongs to: the MDI child window holding it, or else
// its top-level window.
QWidget* field_form(const QWidget* widget)
{
    for (QWidget* w = const_cast<QWidget*>(widget); w; w = w->parentWidget()) {
        if (qobject_cast<QMdiSubWindow*>(w) || w->isWindow())
            return w;
    }
    return nullptr;
}

bool is_window_change(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason
        || reason == Qt::MenuBarFocusReason;
}

// A field whose form lost the focus while the user was in it: its exit
// handling waits for the form's next focus change.
struct OwedExit {
    QPointer<QWidget> form;
    QPointer<QWidget> field;
    std::function<void()> exit;
};

// One per form at most; GUI thread only.
QList<OwedExit>& owed_exits()
{
    static QList<OwedExit> owed;
    return owed;
}

enum class Settled { nothing_owed, came_back, exit_ran };

// The focus has entered `now`: the exit its form owes runs, unless the
// focus came back to the field that owes it.
Settled settle_form(QWidget* now)
{
    QList<OwedExit>& owed = owed_exits();
    owed.removeIf([](const OwedExit& o) { return !o.form || !o.field; });
    const QWidget* form = field_form(now);
    // An MDI child's frame takes the focus only to hand it on.
    if (now == form)
        return Settled::nothing_owed;
    const auto it = std::find_if(owed.begin(), owed.end(), [form](const OwedExit& o) { return o.form == form; });
    if (it == owed.end())
        return Settled::nothing_owed;
    const OwedExit taken = *it;
    owed.erase(it);
    if (taken.field == now || taken.field->isAncestorOf(now))
        return Settled::came_back;
    // The exit may move the focus again, which settles again: the entry is
    // out of the list by now.
    taken.exit();
    return Settled::exit_ran;
}

// The focus may come back to the form through a control that has no enter
// handling (a plain edit, a button, the grid): the owed exit runs then too.
void watch_focus_changes()
{
    static bool watching = false;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (watching || !app)
        return;
    watching = true;
    QObject::connect(app, &QApplication::focusChanged, app, [](QWidget*, QWidget* now) {
        if (now)
            settle_form(now);
    });
}

bool is_inactive_mdi_child(const QWidget* form)
{
    const auto* child = qobject_cast<const QMdiSubWindow*>(form);
    return child && !(child->windowState() & Qt::WindowActive);
}

// A form the program hides (a dialog accepted, an MDI child closed) owes
// nothing any more: shown again, it starts afresh.
class HideWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && !event->spontaneous())
            owed_exits().removeIf([watched](const OwedExit& o) { return o.form == watched; });
        return false;
    }
};

void owe_exit(QWidget* field, std::function<void()> exit)
{
    watch_focus_changes();
    static HideWatch* hide_watch = new HideWatch(QCoreApplication::instance());
    QList<OwedExit>& owed = owed_exits();
    QWidget* form = field_form(field);
    owed.removeIf([form](const OwedExit& o) { return !o.form || !o.field || o.form == form; });
    owed.append({form, field, std::move(exit)});
    form->removeEventFilter(hide_watch);
    form->installEventFilter(hide_watch);
}

}  // namespace

bool is_field_entry(QWidget* widget, const QFocusEvent* event)
{
    switch (settle_form(widget)) {
    case Settled::came_back:
        return false;
    case Settled::exit_ran:
        return true;
    case Settled::nothing_owed:
        break;
    }
    return !is_window_change(event->reason());
}

void leave_field(QWidget* widget, const QFocusEvent* event, std::function<void()> exit)
{
    // The focus is already where it goes: a drop-down list opening moves it
    // into its own window with no particular reason. A click on an MDI
    // child's title bar gives the focus to its frame, which hands it back.
    // An MDI child that another one replaces drops its active state, then
    // clears the focus.
    const QWidget* to = QApplication::focusWidget();
    const QWidget* form = field_form(widget);
    const bool within_form = to ? to != form && field_form(to) == form : !is_inactive_mdi_child(form);
    if (!is_window_change(event->reason()) && within_form)
        exit();
    else
        owe_exit(widget, std::move(exit));
}

void select_field_text(QWidget* widget)
{
    QLineEdit* edit = qobject_cast<QLineEdit*>(widget);
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        edit = combo->lineEdit();
    if (edit)
        edit->selectAll();
}

void select_on_entry(QWidget* widget, const QFocusEvent* event)
{
    if (event->reason() != Qt::MouseFocusReason)
        select_field_text(widget);
}

void focus_field(QWidget* widget)
{
    if (!widget)
        return;
    widget->setFocus(Qt::OtherFocusReason);
    select_field_text(widget);
}
