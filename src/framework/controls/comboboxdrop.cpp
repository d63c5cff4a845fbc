/*
 * Holds the box to default_width, at construction and in its size hint.
 */
#include "comboboxdrop.h"

#include "narrowbox.h"

TComboboxdrop::TComboboxdrop(QWidget* parent) : ListOnlyCombo(parent)
{
    make_narrow(this, default_width);
}

QSize TComboboxdrop::sizeHint() const
{
    return with_width(QComboBox::sizeHint(), default_width);
}
