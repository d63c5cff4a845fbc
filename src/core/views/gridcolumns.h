#pragma once

// Helpers that list forms use around their grids: the saved column choice
// of fieldtype.ini, columns by field or title, sort markers and the Excel
// export of a grid.

#include <QString>
#include <QStringList>

class DataGrid;

// --- Columns shown (fieldtype.ini in the application folder) ----------------
// Section and key are the window caption; the value lists the titles of the
// shown columns, separated by ";".

// Shows exactly the columns whose titles the entry lists (trimmed, without
// regard to case). True when the file is missing (grid unchanged); false,
// grid unchanged, when the entry is empty or cannot be read.
bool apply_grid_columns_ini(DataGrid* grid, const QString& caption);
// Stores the titles of the grid's visible columns in grid order. False when
// the file cannot be written.
bool save_grid_columns_ini(DataGrid* grid, const QString& caption);
// Stores titles in the given order (the column chooser's shown list).
bool save_grid_columns_ini(const QString& caption, const QStringList& titles);

// --- Columns and sorting ------------------------------------------------------

// The first column whose field name (title) equals the text, upper-cased
// both; -1 when none does.
int grid_column_by_field(const DataGrid* grid, const QString& field);
int grid_column_by_title(const DataGrid* grid, const QString& title);
// Sorts the grid's record set by the field: "field" or "field DESC".
void sort_grid_by_field(DataGrid* grid, const QString& field, bool ascending);
// When the record set is open and the column is not marked up: marks it up
// and sorts ascending by its field.
void mark_column_sorted(DataGrid* grid, int column);
// When the record set is open: the column of that field (upper-cased
// comparison) is marked up and the record set sorted ascending by it.
void sort_grid_initially(DataGrid* grid, const QString& field);
// A title click: when the record set is open, a column marked up becomes
// marked down and sorted descending; any other becomes marked up and sorted
// ascending. Other columns lose their markers.
void toggle_column_sort(DataGrid* grid, int column);

// --- Excel ----------------------------------------------------------------------

// Writes the grid's visible columns in grid order, titles in the first row,
// then every row in the record set's current sort and filter, as an .xlsx
// workbook (see export_xlsx_file_name). Numbers are numbers (decimals with
// their scale's format), dates and times are dates, flags are TRUE/FALSE,
// NULL is an empty cell. Shows "導出清單成功！！！" or "導出清單失敗！！！"
// as a plain box. Fails for a grid without an open record set, an empty
// name, an unwritable path, or more rows or columns than a sheet holds.
bool export_grid_xls(DataGrid* grid, const QString& file_name);
