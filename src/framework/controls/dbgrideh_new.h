#pragma once

// The program's cream-coloured data grid: a DataGrid whose background is a
// pale cream (red 250, green 252, blue 209) from the start. A few forms show
// their lists in it; every other list uses the plain DataGrid.

#include "datagrid.h"

#include <QColor>

class TDBGridEh_new : public DataGrid {
    Q_OBJECT
public:
    static inline const QColor background_colour{250, 252, 209};

    explicit TDBGridEh_new(QWidget* parent = nullptr);
};
