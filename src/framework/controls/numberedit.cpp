/*
 * Converts between the edit's text and an optional Decimal, with blank text standing for no value,
 * and holds the preferred width at default_width.
 */
#include "numberedit.h"

tnumberEdit::tnumberEdit(QWidget* parent) : FieldFocus(parent)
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
    // decimals() sets the digits shown.
    setText(value ? value->to_string(decimals()) : QString());
}

QSize tnumberEdit::sizeHint() const
{
    QSize size = DbNumberEdit::sizeHint();
    size.setWidth(default_width);
    return size;
}
