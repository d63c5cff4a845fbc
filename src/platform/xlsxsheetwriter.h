#pragma once

// New .xlsx workbooks of one sheet, written in constant memory, and the file
// name rule of the program's exports.

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QDate;
class QDateTime;

// The file name an export writes: trimmed; ending in ".xlsx" (any case):
// kept; ending in ".xls" (any case): that ending becomes ".xlsx"; otherwise
// ".xlsx" is appended. Empty for an empty name.
QString export_xlsx_file_name(const QString& file_name);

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
