#pragma once

// The narrow boxes of the forms (TComboboxdrop, TComboboxlist,
// TDBLookupComboboxEhDrop): an 11-pixel font and a fixed width, which their
// sizeHint() keeps through with_width().

#include <QFont>
#include <QSize>
#include <QWidget>

// From the box's constructor: the font, and the box resized to `width`.
inline void make_narrow(QWidget* box, int width)
{
    QFont f = box->font();
    f.setPixelSize(11);
    box->setFont(f);
    box->resize(width, box->sizeHint().height());
}

inline QSize with_width(QSize size, int width)
{
    size.setWidth(width);
    return size;
}
