#include "dialogfrm.h"

#include "formparts.h"
#include "imereset.h"
#include "namedcontrol.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QColor sky_blue(166, 202, 240);

QFrame* strip(QWidget* parent, const char* name)
{
    auto* panel = make_control<QFrame>(parent, name);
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

    form_layout_ = tight_column(this);
    Panel5 = strip(this, "Panel5");
    Panel1 = make_control<QFrame>(this, "Panel1");
    Panel6 = strip(this, "Panel6");
    form_layout_->addWidget(Panel5);
    form_layout_->addWidget(Panel1, 1);
    form_layout_->addWidget(Panel6);

    BitBtn1 = make_close_button(this, "BitBtn1");

    Timer_ime = make_timer(this, "Timer_ime", ime_reset_delay_ms);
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
    close_window(this);
}

void TdialogForm::add_button_row(const QList<QWidget*>& buttons, bool centred)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, 6, 8, 6);
    row->addStretch(1);
    for (QWidget* button : buttons)
        row->addWidget(button);
    if (centred)
        row->addStretch(1);
    form_layout_->insertLayout(form_layout_->indexOf(Panel6), row);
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
    bool centred = false;
    if (isWindow()) {
        QDialog::showEvent(event);
        // The dialog's own place is the middle of the screen; an heir that
        // moved it before the show keeps its place.
        if (!event->spontaneous() && !testAttribute(Qt::WA_Moved)) {
            centre_on_screen();
            setAttribute(Qt::WA_Moved, false);
            centred = true;
        }
    } else {
        // Inside a sub-window the sub-window places it, and hides and shows it
        // as it is minimised and restored.
        QWidget::showEvent(event);
        if (shown_as_child_)
            return;
        shown_as_child_ = true;
    }
    if (event->spontaneous())
        return;
    const QPoint placed = pos();
    FormShow();
    // Once, after the heir's show has filled its grids.
    if (fitted_)
        return;
    fitted_ = true;
    const QSize before = size();
    fit_to_contents(this);
    if (centred && pos() == placed && size() != before) {
        centre_on_screen();
        setAttribute(Qt::WA_Moved, false);
    }
}

void TdialogForm::keyPressEvent(QKeyEvent* event)
{
    // QDialog would reject() on Esc; the Cancel button decides here.
    if (!escape_presses(event, BitBtn1))
        QDialog::keyPressEvent(event);
}
