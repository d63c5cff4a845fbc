/*
 * Makes the box pick-only and holds it to default_width, also in its size hint.
 */
#include "comboboxlist.h"

#include "narrowbox.h"

TComboboxlist::TComboboxlist(QWidget* parent) : FieldFocus(parent)
{
    setEditable(false);
    make_narrow(this, default_width);
}

QSize TComboboxlist::sizeHint() const
{
    return with_width(QComboBox::sizeHint(), default_width);
}
