#pragma once

// A grid column as the windows declare theirs.

#include "datagrid.h"

inline GridColumn grid_column(const char* field, const QString& title = {}, int width = -1, bool visible = true)
{
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.title = title;
    c.width = width;
    c.visible = visible;
    return c;
}
