#include "commonfrm.h"

#include "formparts.h"
#include "imereset.h"
#include "namedcontrol.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// The border colour of an active window on the classic desktop.
const QColor active_border(180, 180, 180);

// The active child without a focused control takes the focus itself.
void take_focus_when_outside(QWidget* form)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    if (sub && sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub
        && !form->isAncestorOf(QApplication::focusWidget()))
        form->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace

TcommonForm::TcommonForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("commonForm"));
    setWindowTitle(QStringLiteral("common"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Takes the focus itself when none of its controls has it.
    setFocusPolicy(Qt::ClickFocus);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::Light));
    setPalette(p);
    // 宋體 is not on Linux; the program's Chinese font stands in at the
    // windows' pixel height.
    QFont f = font();
    f.setPixelSize(15);
    setFont(f);

    form_layout_ = tight_column(this);
    Panel3 = make_control<QFrame>(this, "Panel3");
    Panel3->setFixedHeight(4);
    Panel3->setAutoFillBackground(true);
    QPalette strip = Panel3->palette();
    strip.setColor(QPalette::Window, active_border);
    Panel3->setPalette(strip);
    form_layout_->addWidget(Panel3);

    Button1 = make_close_button(this, "Button1");
}

TcommonForm::~TcommonForm() = default;

void TcommonForm::reset_input_method()
{
    reset_input_methods(this);
}

void TcommonForm::FormShow() {}

void TcommonForm::FormClose(QCloseEvent* event)
{
    setAttribute(Qt::WA_DeleteOnClose);
    event->accept();
}

bool TcommonForm::FormShortCut(const QKeyEvent&)
{
    return false;
}

void TcommonForm::Button1Click()
{
    close_window(this);
}

void TcommonForm::fit_sub_window()
{
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!sub)
        return;
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowFlags(Qt::FramelessWindowHint);
    sub->showMaximized();
    // Keys reach the window through the control that has the focus. When the
    // sub-window comes forward without one of them focused (none can take it,
    // or the focus stayed outside), the window takes it, so that Esc closes it.
    connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates, Qt::WindowStates now) {
        if (now & Qt::WindowActive)
            QMetaObject::invokeMethod(this, [this] { take_focus_when_outside(this); }, Qt::QueuedConnection);
    });
    QMetaObject::invokeMethod(this, [this] { take_focus_when_outside(this); }, Qt::QueuedConnection);
}

bool TcommonForm::event(QEvent* event)
{
    // A key offered as a shortcut reaches the control with the focus first
    // and then its parents up to here, unless a control wants it as a plain
    // key (text, editing keys).
    if (offer_shortcut(event, [this](const QKeyEvent& key) { return FormShortCut(key); }))
        return true;
    return QWidget::event(event);
}

void TcommonForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    if (!isWindow()) {
        // Inside a sub-window the sub-window hides and shows the window as
        // it is minimised and restored; only the first show is the creator's.
        if (shown_as_child_)
            return;
        shown_as_child_ = true;
        fit_sub_window();
    }
    FormShow();
}

void TcommonForm::closeEvent(QCloseEvent* event)
{
    FormClose(event);
}

void TcommonForm::keyPressEvent(QKeyEvent* event)
{
    if (!escape_presses(event, Button1))
        QWidget::keyPressEvent(event);
}
