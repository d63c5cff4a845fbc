#pragma once

// Helpers that list forms use around their grids, combo boxes and reports:
// the saved column choice of fieldtype.ini, columns by field or title, sort
// markers, the Excel export of a grid, the paper of a report from
// printer.ini, matching typed text against combo items, in-memory record
// sets, temporary file names, the confirmed row delete and the list of user
// groups.

#include "rowset.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class DataGrid;
class QDate;
class QDateTime;
class DbComboBox;
class QComboBox;
class QWidget;
class RecordSet;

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

// The file name an export writes: trimmed; ending in ".xlsx" (any case):
// kept; ending in ".xls" (any case): that ending becomes ".xlsx"; otherwise
// ".xlsx" is appended. Empty for an empty name.
QString export_xlsx_file_name(const QString& file_name);
// Writes the grid's visible columns in grid order, titles in the first row,
// then every row in the record set's current sort and filter, as an .xlsx
// workbook (see export_xlsx_file_name). Numbers are numbers (decimals with
// their scale's format), dates and times are dates, flags are TRUE/FALSE,
// NULL is an empty cell. Shows "導出清單成功！！！" or "導出清單失敗！！！"
// as a plain box. Fails for a grid without an open record set, an empty
// name, an unwritable path, or more rows or columns than a sheet holds.
bool export_grid_xls(DataGrid* grid, const QString& file_name);

// --- Writing new .xlsx workbooks ------------------------------------------------

// Sheet limits of the format.
inline constexpr int xlsx_max_rows = 1048576;
inline constexpr int xlsx_max_columns = 16384;
inline constexpr int xlsx_max_cell_chars = 32767;

// How cells look: a number format ("" keeps General), a font size (0: the
// default), an Excel line style for the four borders (1 continuous, -4115
// dash, 4 dash-dot, 5 dash-dot-dot, -4118 dot, -4119 double, 13 slanted
// dash-dot; anything else: none) and left alignment.
struct XlsxCellStyle {
    QString number_format;
    double font_size = 0;
    int border = 0;
    bool align_left = false;
    bool operator==(const XlsxCellStyle&) const = default;
};

// A new workbook of one sheet written in constant memory: rows are written
// in ascending order, and a row is final once a later one is begun (cells of
// the current row may come in any order). Rows and columns count from 0.
// Writing stops at the first failure, which close() reports. Destroyed
// without close(), it writes nothing.
class XlsxSheetWriter {
public:
    explicit XlsxSheetWriter(const QString& path);
    ~XlsxSheetWriter();
    XlsxSheetWriter(const XlsxSheetWriter&) = delete;
    XlsxSheetWriter& operator=(const XlsxSheetWriter&) = delete;

    bool ok() const;

    // A handle for the cells of that look; 0 is the sheet's default. The
    // same look gives the same handle.
    int style(const XlsxCellStyle& style);
    void set_width(int column, double chars);

    // A text longer than a cell holds is cut to fit.
    void text(int row, int column, const QString& value, int style = 0);
    void number(int row, int column, double value, int style = 0);
    void boolean(int row, int column, bool value, int style = 0);
    // An empty cell that shows its style (borders); nothing for style 0.
    void blank(int row, int column, int style);

    // Writes the file. False when anything failed: a partly written file is
    // removed.
    bool close();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The sheet's serial day of a date (1900-01-01 is 1, and the sheet counts a
// 29 February 1900 that never was); nothing before 1900.
std::optional<double> xlsx_serial_day(const QDate& date);
// The day with the time of day as its fraction.
std::optional<double> xlsx_serial_datetime(const QDateTime& time);
// "0", "0.0", "0.00" … for a number of decimals.
QString xlsx_decimal_format(int decimals);
// Whether a workbook can be created at the path: its folder exists and the
// path is not a folder. (The library finds other faults only when it writes
// the file at the end.)
bool xlsx_target_usable(const QString& path);

// --- Report paper (printer.ini in the application folder) ----------------------
// [SIZE] <report key>=<paper section>; [<paper section>] PGSIZE, PGWIDTH,
// PGHEIGHT (tenths of a millimetre), PGBIN.

struct ReportPage {
    int size_code = 256;  // user-defined size
    int width = 2100;
    int height = 2970;
    int bin = -1;  // -1: the printer's default tray
    bool operator==(const ReportPage&) const = default;
};

// The paper of a report: nothing when the page stays as designed (no
// printer.ini, no entry for the key); the A4 defaults (size 256, 2100 x
// 2970, default tray) when the paper section cannot be read as whole
// numbers or its width is not above 0.
std::optional<ReportPage> report_page_size(const QString& report_key);
// Writes [SIZE] key=section and the paper section. False when the file
// cannot be written or a name cannot be stored.
bool write_report_page_size(const QString& report_key, const QString& section, const ReportPage& page);

// --- Combo boxes -------------------------------------------------------------------

// True when the trimmed text equals an item (trimmed, without regard to
// case); the text then becomes that item's own text. The first such item
// wins.
bool match_combo_item(QComboBox* combo);
// The same for a bound combo box: items are compared untrimmed, and a
// matched text is written to the field.
bool match_dbcombo_item(DbComboBox* combo);
// Selects the first item that equals the text (both trimmed, without regard
// to case); nothing changes when none does.
void select_combo_item(QComboBox* combo, const QString& text);
// Trims the text (writing it to the field); when it is not exactly one of
// the items, the box takes the focus with its text selected.
void check_dbcombo_in_list(DbComboBox* combo);

// --- Other -----------------------------------------------------------------------------

// An empty, open in-memory record set with those fields; nullptr when no
// fields are given or a name is empty or repeated.
std::unique_ptr<RecordSet> new_memory_dataset(const QList<FieldDef>& fields);
// A fresh name "~SM<hex>.tmp" in the system's temporary folder whose file
// does not exist: the file is created exclusively (so two callers never get
// the same name at once) and removed again. Empty when none could be made.
QString temp_file_name();
// When the record set is open and has rows, asks "你真的要刪除這條記錄嘛！！！"
// (Yes/No, default No); on Yes deletes the current row (a bound record set
// deletes on the server first). True when the row was deleted; a failed
// delete shows its error and gives false.
bool confirm_delete_row(RecordSet* record_set, QWidget* owner);
// The user groups: the names of the columns of stagg_kestrova from the
// fourth on; "ADMIN" only when the logged-in group is exactly "ADMIN". On a
// failure, the table-open warning ("stagg"), an empty list and false.
bool list_user_groups(QWidget* owner, QStringList& groups);
