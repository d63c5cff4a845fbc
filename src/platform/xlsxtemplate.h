#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

class Decimal;

// Fills a workbook template (.xlsx) and saves the result as a new workbook.
//
// The template is read whole into memory; writing patches the XML of the
// selected sheet and of the style sheet, and every other part of the package
// (other sheets, drawings, print settings, the template's own styles, merged
// cells, column widths) is carried over unchanged. Rows and columns count from
// 1, sheets from 1.
//
// - A written cell keeps the template's style of that cell (or, for a cell
//   the template does not have, the style of its row or column), so a
//   template formats its data area in advance. Writing a value replaces a
//   formula in that cell. Texts are stored inline; characters XML cannot
//   hold are escaped the way the format allows, so they read back as given.
// - Style calls add what the cell lacks (a border, a font size, a number
//   format ...) on top of its existing style, and create empty styled cells
//   where the range has none. Equal styles are shared.
// - Row heights are in points.
// - The saved workbook drops the formula calculation chain and asks for a
//   full recalculation on opening, so the template's own formulas (a total
//   below the data) show the written values.
//
// Errors: every call that cannot do what it was asked (an index out of the
// sheet's grid, no sheet selected, overwriting the master cell of a shared
// formula, which would break the formulas that share it) records the first
// such error; save_as() then refuses to write. save_as() writes through a
// temporary file in the target's folder that is renamed over the target only
// when it is complete, so a failure leaves no file, or the old file untouched,
// under the target name. The target may be the template itself (filling a
// workbook in place).
class XlsxTemplate
{
public:
    enum class Align { General, Left, Centre, Right };

    struct Limits {
        qint64 max_part_bytes = 64ll * 1024 * 1024;   // one inflated part
        qint64 max_total_bytes = 256ll * 1024 * 1024; // the whole package
    };

    XlsxTemplate();
    ~XlsxTemplate();
    XlsxTemplate(const XlsxTemplate&) = delete;
    XlsxTemplate& operator=(const XlsxTemplate&) = delete;

    // Reads the template and selects sheet 1. False with error_text() when
    // it is missing, not an .xlsx package, damaged, or beyond the limits.
    bool open(const QString& template_path);
    bool open(const QString& template_path, const Limits& limits);
    bool is_open() const;
    QString error_text() const;
    bool has_error() const; // a call could not be done (not: a failed save)

    QStringList sheet_names() const;
    // Later calls write to that sheet; several sheets may be filled in turn.
    bool select_sheet(int index);
    bool select_sheet(const QString& name); // without regard to case
    int current_sheet() const;

    // Values. An empty text still writes an (empty) text cell; clear_cell
    // removes the value and formula and keeps the style.
    void set_text(int row, int col, const QString& text);
    void set_number(int row, int col, double value);
    void set_number(int row, int col, const Decimal& value); // written exactly
    // A date-time is stored as the sheet's serial day number. With a
    // `format` (an Excel format code such as "yyyy-mm-dd hh:mm:ss") the cell
    // gets that format. Without one, a cell whose format already shows dates
    // keeps it (a template that formats its date column); any other cell gets
    // "yyyy-mm-dd" for a midnight value and "yyyy-mm-dd hh:mm:ss" otherwise,
    // so a date never shows as a bare day count. An invalid date-time clears
    // the cell.
    void set_datetime(int row, int col, const QDateTime& when, const QString& format = {});
    void set_date(int row, int col, const QDate& date, const QString& format = {});
    void clear_cell(int row, int col);

    // Styles over the block of rows r1..r2 and columns c1..c2 (inclusive).
    void set_number_format(int r1, int c1, int r2, int c2, const QString& format_code);
    // A thin continuous line on every edge of every cell of the block.
    void set_border(int r1, int c1, int r2, int c2);
    void set_font_size(int r1, int c1, int r2, int c2, double points);
    void set_font_colour(int r1, int c1, int r2, int c2, const QColor& colour);
    void set_alignment(int r1, int c1, int r2, int c2, Align horizontal);
    // Rows r1..r2 get a fixed height.
    void set_row_height(int r1, int r2, double points);

    // Writes the filled workbook. False with error_text() on any recorded
    // error or when the file cannot be written; nothing is left under `path`
    // then (an existing file stays as it was). A file that cannot be written
    // is not recorded: save_as may be tried again with another path.
    bool save_as(const QString& path);

    // The part that does the work (xlsxtemplate.cpp).
    class Package;

private:
    std::unique_ptr<Package> m_package;
    QString m_open_error;
};
