#include "dbgrideh_new.h"

TDBGridEh_new::TDBGridEh_new(QWidget* parent) : DataGrid(parent)
{
    // The cells are painted with Base (and AlternateBase, should a heir
    // switch alternating rows on), the area below the last row with Base too.
    QPalette p = palette();
    p.setColor(QPalette::Base, background_colour);
    p.setColor(QPalette::AlternateBase, background_colour);
    setPalette(p);
}
