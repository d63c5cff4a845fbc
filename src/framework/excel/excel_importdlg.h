#pragma once

// Chooses which of a grid's visible columns go into an Excel file whose name
// the caller has already chosen, and writes the grid there itself
// (export_grid_xls). Nothing is remembered between openings.

#include "dialogfrm.h"

class ColumnChooser;
class DataGrid;
class QListWidget;

class Texcel_importdialog : public TdialogForm {
    Q_OBJECT
public:
    // Every visible column's title starts in ListBox_yes.
    Texcel_importdialog(DataGrid* grid, const QString& file_name, QWidget* parent = nullptr);
    ~Texcel_importdialog() override;

    ColumnChooser* chooser = nullptr;
    QListWidget* ListBox_no = nullptr;   // in "不導出字段"
    QListWidget* ListBox_yes = nullptr;  // in "導出字段"
    QPushButton* BitBtn_right = nullptr;
    QPushButton* BitBtn_rightall = nullptr;
    QPushButton* BitBtn_leftall = nullptr;
    QPushButton* BitBtn_left = nullptr;
    QPushButton* BitBtn2 = nullptr;  // "導出EXCEL", the default button
    QPushButton* BitBtn3 = nullptr;  // "取消"

    DataGrid* grid() const { return grid_; }
    QString file_name() const { return file_name_; }

    // Hides the columns titled in ListBox_no for the time of the export,
    // writes the grid to the file, and closes on success; on failure the
    // dialog stays open. The grid's columns are as before either way.
    void BitBtn2Click();

private:
    DataGrid* grid_ = nullptr;
    QString file_name_;
};
