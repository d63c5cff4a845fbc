#pragma once

// Chooses which of a grid's visible columns go into an Excel file whose name
// the caller has already chosen, and writes the grid there itself
// (export_grid_xls). Nothing is remembered between openings.

#include "field_dlg.h"

class Texcel_importdialog : public ColumnChoiceDialog {
    Q_OBJECT
public:
    // Every visible column's title starts in ListBox_yes ("導出字段");
    // ListBox_no is "不導出字段".
    Texcel_importdialog(DataGrid* grid, const QString& file_name, QWidget* parent = nullptr);
    ~Texcel_importdialog() override;

    QString file_name() const { return file_name_; }

    // Hides the columns titled in ListBox_no for the time of the export,
    // writes the grid to the file, and closes on success; on failure the
    // dialog stays open. The grid's columns are as before either way.
    void BitBtn2Click();

protected:
    QPushButton* BitBtn2 = nullptr;  // "導出EXCEL", the default button
    QPushButton* BitBtn3 = nullptr;  // "取消"

private:
    QString file_name_;
};
