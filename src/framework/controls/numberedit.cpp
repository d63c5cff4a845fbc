#include "numberedit.h"

#include "focuscolour.h"

#include <QFocusEvent>

tnumberEdit::tnumberEdit(QWidget* parent) : DbNumberEdit(parent)
{
    resize(default_width, sizeHint().height());
}

std::optional<Decimal> tnumberEdit::value() const
{
    const QString t = text().trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return Decimal::parse(t);
}

void tnumberEdit::set_value(const std::optional<Decimal>& value)
{
    setText(value ? value->to_string(decimals()) : QString());
}

QSize tnumberEdit::sizeHint() const
{
    QSize size = DbNumberEdit::sizeHint();
    size.setWidth(default_width);
    return size;
}

void tnumberEdit::focusInEvent(QFocusEvent* event)
{
    DbNumberEdit::focusInEvent(event);
    if (!is_field_entry(event))
        return;
    emit entered();
    paint_focus(this);
}

void tnumberEdit::focusOutEvent(QFocusEvent* event)
{
    DbNumberEdit::focusOutEvent(event);
    if (!is_field_exit(this, event))
        return;
    emit exited();
    paint_window(this);
}
