#include "commonfrm.h"

#include "imereset.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// The border colour of an active window on the classic desktop.
const QColor active_border(180, 180, 180);

}  // namespace

TcommonForm::TcommonForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("commonForm"));
    setWindowTitle(QStringLiteral("common"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::Light));
    setPalette(p);
    // 宋體 is not on Linux; the program's Chinese font stands in at the
    // windows' pixel height.
    QFont f = font();
    f.setPixelSize(15);
    setFont(f);

    form_layout_ = new QVBoxLayout(this);
    form_layout_->setContentsMargins(0, 0, 0, 0);
    form_layout_->setSpacing(0);
    Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedHeight(4);
    Panel3->setAutoFillBackground(true);
    QPalette strip = Panel3->palette();
    strip.setColor(QPalette::Window, active_border);
    Panel3->setPalette(strip);
    form_layout_->addWidget(Panel3);

    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    Button1->setFocusPolicy(Qt::NoFocus);
    Button1->setGeometry(0, 0, 0, 0);
    connect(Button1, &QPushButton::clicked, this, &TcommonForm::Button1Click);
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
    // As an MDI child the window lives in a sub-window, which closes it.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void TcommonForm::fit_sub_window()
{
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!sub)
        return;
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowFlags(Qt::FramelessWindowHint);
    sub->showMaximized();
}

bool TcommonForm::event(QEvent* event)
{
    // A key offered as a shortcut reaches the control with the focus first
    // and then its parents up to here, unless a control wants it as a plain
    // key (text, editing keys).
    if (event->type() == QEvent::ShortcutOverride) {
        if (FormShortCut(*static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
    }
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
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (Button1->isEnabled() && !Button1->isHidden())
            Button1->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
