#pragma once

// The sheet side of the Excel export engine: how the block's lists become a
// layout (title cells, the header row, one look per column) and the two
// places a layout is written to, a new workbook or a copy of a template.
// Rows and columns count from 1, as the block does.

#include "co_common_excel.h"

#include <QList>
#include <QString>

#include <memory>

class Decimal;

// The look of a data column over its range (header row to last row).
struct ExcelColumnLook {
    QString number_format;  // "" keeps the sheet's
    bool align_left = false;
    double font_size = 0;  // 0: the sheet's
    int border = 0;        // Excel line style; 0: none
    double width = -1;     // characters; below 0: the sheet's
};

struct ExcelTitleCell {
    int row = 0;
    int col = 0;
    QString text;
    double font_size = 0;
};

struct ExcelDataColumn {
    int field = -1;  // in the rows; -1: an empty text column
    FieldKind kind = FieldKind::Text;
    ExcelColumnLook look;
    QString title;
};

struct ExcelLayout {
    QList<ExcelTitleCell> titles;  // in the order they are written
    int header_row = 1;
    bool serial_column = false;
    int first_data_col = 1;
    QList<ExcelDataColumn> columns;
    int record_count = 0;
    int last_row() const { return header_row + record_count; }
};

// The layout of the settings over rows of these fields; false with a reason
// when the block cannot be exported (a title outside the sheet, a field the
// rows do not have, more rows or columns than a sheet holds).
bool make_excel_layout(const ExcelExportSettings& settings, const QList<FieldDef>& fields, int record_count,
                       ExcelLayout* layout, QString* why);

// The number format of a column of that field kind; `decimals` is the
// column's decimals entry (empty or not a number: none).
ExcelColumnLook excel_column_look(bool has_field, const FieldDef& field, const QString& decimals);

// Where a layout goes. Writing stops at the first failure; save() reports it.
class ExcelSheetOut {
public:
    virtual ~ExcelSheetOut() = default;
    virtual bool ok() const = 0;
    // Called once, before any cell, with the whole layout.
    virtual void prepare(const ExcelLayout& layout) = 0;
    virtual void title(const ExcelTitleCell& title) = 0;
    // The header row's text of a column (the serial column's "序號" as well).
    virtual void header(int col, const QString& text) = 0;
    virtual void text(int row, int col, const QString& value) = 0;
    virtual void number(int row, int col, double value) = 0;
    virtual void decimal(int row, int col, const Decimal& value) = 0;
    virtual void empty(int row, int col) = 0;
    virtual bool save() = 0;
};

// A new workbook at `path`, written in constant memory. Rows must come in
// ascending order.
std::unique_ptr<ExcelSheetOut> new_workbook_sheet(const QString& path);
// Sheet 1 of a copy of the template, saved at `path`; a template that cannot
// be read makes ok() false. The template brings its own header row.
std::unique_ptr<ExcelSheetOut> template_sheet(const QString& template_path, const QString& path);
