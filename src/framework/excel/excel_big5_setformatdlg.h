#pragma once

// The Excel column choice with a Traditional and a Simplified export button:
// the same chooser, memory (format.ini) and export as
// Texcel_setformatdialog. The Simplified export is not offered: its button
// is shown disabled.

#include "excel_setformatdlg.h"

class Texcel_big5_setformatdialog : public Texcel_setformatdialog {
    Q_OBJECT
public:
    Texcel_big5_setformatdialog(DataGrid* grid, const QString& caption, QWidget* parent = nullptr);
    ~Texcel_big5_setformatdialog() override;

protected:
    // "導出繁體": the export button (Button1 of the base, under this name).
    QPushButton* BitBtn2 = nullptr;
    // "導出簡體", disabled.
    QPushButton* BitBtn4 = nullptr;
};
