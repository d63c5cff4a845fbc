#include "dialogfrm.h"

#include "imereset.h"

#include <QFrame>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QColor sky_blue(166, 202, 240);

QFrame* strip(QWidget* parent, const char* name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFixedHeight(2);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, sky_blue);
    panel->setPalette(palette);
    return panel;
}

}  // namespace

TdialogForm::TdialogForm(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("dialogForm"));
    setWindowTitle(QStringLiteral("dialogForm"));
    // 宋體 is not on Linux; the program's Chinese font stands in at the
    // forms' pixel height.
    QFont f = font();
    f.setPixelSize(13);
    setFont(f);

    form_layout_ = new QVBoxLayout(this);
    form_layout_->setContentsMargins(0, 0, 0, 0);
    form_layout_->setSpacing(0);
    Panel5 = strip(this, "Panel5");
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel6 = strip(this, "Panel6");
    form_layout_->addWidget(Panel5);
    form_layout_->addWidget(Panel1, 1);
    form_layout_->addWidget(Panel6);

    BitBtn1 = new QPushButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    BitBtn1->setFocusPolicy(Qt::NoFocus);
    BitBtn1->setGeometry(0, 0, 0, 0);
    connect(BitBtn1, &QPushButton::clicked, this, &TdialogForm::BitBtn1Click);

    Timer_ime = new QTimer(this);
    Timer_ime->setObjectName(QStringLiteral("Timer_ime"));
    Timer_ime->setInterval(ime_reset_delay_ms);
    Timer_ime->setSingleShot(true);
    connect(Timer_ime, &QTimer::timeout, this, &TdialogForm::Timer_imeTimer);
}

TdialogForm::~TdialogForm() = default;

void TdialogForm::FormShow()
{
    Timer_ime->start();
}

void TdialogForm::Timer_imeTimer()
{
    Timer_ime->stop();
    reset_input_method();
}

bool TdialogForm::takes_text(const QWidget* w)
{
    return takes_input_text(w);
}

void TdialogForm::reset_input_method()
{
    reset_input_methods(this);
}

void TdialogForm::BitBtn1Click()
{
    // As an MDI child the dialog lives in a sub-window, which closes it.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void TdialogForm::centre_on_screen()
{
    QScreen* s = screen();
    if (!s)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(s->availableGeometry().center());
    move(frame.topLeft());
}

void TdialogForm::showEvent(QShowEvent* event)
{
    if (isWindow()) {
        QDialog::showEvent(event);
        // The dialog's own place is the middle of the screen; an heir that
        // moved it before the show keeps its place.
        if (!event->spontaneous() && !testAttribute(Qt::WA_Moved)) {
            centre_on_screen();
            setAttribute(Qt::WA_Moved, false);
        }
    } else {
        // Inside a sub-window the sub-window places it, and hides and shows it
        // as it is minimised and restored.
        QWidget::showEvent(event);
        if (shown_as_child_)
            return;
        shown_as_child_ = true;
    }
    if (!event->spontaneous())
        FormShow();
}

void TdialogForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // QDialog would reject(); the Cancel button decides here.
        if (BitBtn1->isEnabled() && !BitBtn1->isHidden())
            BitBtn1->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
