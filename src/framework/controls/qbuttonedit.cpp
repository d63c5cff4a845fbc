/*
 * Keeps a line edit, its embedded button and a chosen code and name in step. The button and F4
 * both go through button_click(), which here only emits a signal, so a receiver has to fill the
 * text and the two public strings. On leaving, check() confirms that pair, replaces it from the
 * datasource or clears it before exited() is emitted, so exit handlers see the settled choice.
 */
#include "qbuttonedit.h"

#include "focuscolour.h"
#include "namedcontrol.h"
#include "recordset.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QToolButton>

TButtonEdit::TButtonEdit(QWidget* parent) : QLineEdit(parent), button_(make_control<QToolButton>(this, "button"))
{
    button_->setText(QStringLiteral("..."));
    button_->setCursor(Qt::ArrowCursor);
    // A button that took the focus on a click would make the edit lose it, starting the exit
    // handling before the lookup.
    button_->setFocusPolicy(Qt::NoFocus);
    connect(button_, &QToolButton::clicked, this, [this] { button_click(); });
    resize(default_width, default_height);
    place_button();
}

QSize TButtonEdit::sizeHint() const
{
    QSize size = QLineEdit::sizeHint();
    size.setWidth(default_width);
    return size;
}

void TButtonEdit::setButtonVisible(bool visible)
{
    button_visible_ = visible;
    place_button();
}

bool TButtonEdit::ButtonFlat() const
{
    return button_->autoRaise();
}

void TButtonEdit::setButtonFlat(bool flat)
{
    button_->setAutoRaise(flat);
}

QString TButtonEdit::ButtonHint() const
{
    return button_->toolTip();
}

void TButtonEdit::setButtonHint(const QString& hint)
{
    button_->setToolTip(hint);
}

void TButtonEdit::button_click()
{
    emit OnButtonClick();
}

bool TButtonEdit::button_usable() const
{
    return button_visible_ && isEnabled();
}

void TButtonEdit::place_button()
{
    // At the default 150 by 21, side is 20: the button starts at x = 130 and the right text margin
    // is 22. Hidden, side is 0 and the margin 2.
    const int side = button_visible_ ? height() - 1 : 0;
    button_->setVisible(button_visible_);
    button_->setGeometry(width() - side, 0, side, height());
    setTextMargins(0, 0, side + 2, 0);
}

void TButtonEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    place_button();
}

void TButtonEdit::keyPressEvent(QKeyEvent* event)
{
    // F4 is swallowed even when the button is unusable, while Alt+F4 and other combinations go on
    // to QLineEdit.
    if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier) {
        if (button_usable()) {
            button_click();
            focus_field(this);
        }
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TButtonEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (!is_field_entry(this, event))
        return;
    emit entered();
    select_on_entry(this, event);
}

void TButtonEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    leave_field(this, event, [this] {
        // With the button hidden or the edit disabled, text and choice stay as they are, but
        // exited() is still emitted.
        if (button_usable())
            check();
        emit exited();
    });
}

void TButtonEdit::check()
{
    const QString typed = text().trimmed();
    if (typed != text())
        setText(typed);
    strcurrstation = strcurrstation.trimmed();
    if (typed.isEmpty()) {
        strcurrstano.clear();
        strcurrstation.clear();
        return;
    }
    // This comes before the lookup, so a chosen name is kept even if it equals the code of some
    // other row.
    if (typed.compare(strcurrstation, Qt::CaseInsensitive) == 0)
        return;
    if (RecordSet* rows = datasource_; rows && rows->is_active()) {
        const int code = rows->field_index(QStringLiteral("stano"));
        const int name = rows->field_index(QStringLiteral("station"));
        // A negative index for either column keeps the loop from running, and the text is then
        // cleared like an unknown code.
        for (int row = 0; code >= 0 && name >= 0 && row < rows->record_count(); ++row) {
            if (rows->value(row, code).toString().trimmed().compare(typed, Qt::CaseInsensitive) == 0) {
                strcurrstano = rows->value(row, code).toString().trimmed();
                strcurrstation = rows->value(row, name).toString().trimmed();
                setText(strcurrstation);
                return;
            }
        }
    }
    clear();
    strcurrstano.clear();
    strcurrstation.clear();
}
