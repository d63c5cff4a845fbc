/*
 * Parses the text lists of the export settings into a typed layout and writes such a layout to a
 * new workbook or to a template's copy. make_excel_layout() first settles places, fields and
 * looks; prepare() then applies the looks, and the cells follow. The new workbook registers one
 * style per column and passes it along with each cell, while the template has whole ranges
 * formatted up front and its cells merely filled. Callers count rows and columns from 1; the new
 * workbook's writer counts from 0, so that class subtracts 1 in its calls.
 */
#include "co_common_excel_sheet.h"
#include "decimal.h"
#include "xlsxtemplate.h"
#include "xlsxsheetwriter.h"


#include <QColor>

#include <algorithm>
#include <vector>

namespace {

// Excel's largest font size and column width.
constexpr double max_font_size = 409;
constexpr double max_column_width = 255;
// More decimals than a double carries only make the format longer.
constexpr int max_decimals = 30;

// value() gives an empty string past the end of a list, so a list that is too short reads like one
// with empty entries.
QString entry(const QStringList& list, qsizetype i)
{
    return list.value(i).trimmed();
}

// 0 stands for the sheet's own size and is the answer to all unusable input: "11" gives 11, while
// "", "0", "abc" and "500" give 0.
double font_size_of(const QString& text)
{
    bool ok = false;
    const double size = text.toDouble(&ok);
    return ok && size > 0 && size <= max_font_size ? size : 0;
}

// The default is -1 here, because 0 is itself an accepted width: "0" gives 0, "12" gives 12, "300"
// and "" give -1.
double width_of(const QString& text)
{
    bool ok = false;
    const double width = text.toDouble(&ok);
    return ok && width >= 0 && width <= max_column_width ? width : -1;
}

// The Excel line styles that draw a line; anything else draws none.
int line_style_of(const QString& text)
{
    bool ok = false;
    const int style = text.toInt(&ok);
    static constexpr int lines[] = {1, -4115, 4, 5, -4118, -4119, 13};
    return ok && std::find(std::begin(lines), std::end(lines), style) != std::end(lines) ? style : 0;
}

// 0 can mean "no place" because valid positions start at 1; "", "0", "-3" and numbers above
// `limit` all give it.
int position_of(const QString& text, int limit)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && n >= 1 && n <= limit ? n : 0;
}

}  // namespace

// Fills in the number format and the alignment alone; make_excel_layout() adds font size, border
// and width afterwards. Kinds without a format here keep the sheet's.
ExcelColumnLook excel_column_look(bool has_field, const FieldDef& field, const QString& decimals)
{
    ExcelColumnLook look;
    if (!has_field) {
        // "@" is Excel's text format: something typed into the cell later, such as 007, keeps its
        // zeros.
        look.number_format = QStringLiteral("@");
        return look;
    }
    switch (field.kind) {
    case FieldKind::Text:
        look.number_format = QStringLiteral("@");
        break;
    case FieldKind::Integer:
        look.number_format = QStringLiteral("0");
        break;
    case FieldKind::Float:
        look.number_format = QStringLiteral("0.00");
        break;
    case FieldKind::Decimal: {
        bool ok = false;
        // An entry of "2" asks for two places. An empty, non-numeric, negative or too large entry
        // falls back on the field: a scale of 4 gives "0.00", a scale of 0 gives "0".
        const int places = decimals.trimmed().toInt(&ok);
        if (ok && places >= 0 && places <= max_decimals)
            look.number_format = xlsx_decimal_format(places);
        else
            look.number_format = field.scale > 0 ? QStringLiteral("0.00") : QStringLiteral("0");
        look.align_left = true;
        break;
    }
    case FieldKind::Date:
        look.number_format = QStringLiteral("yyyy-mm-dd");
        break;
    case FieldKind::DateTime:
        look.number_format = QStringLiteral("yyyy-mm-dd hh:mm");
        break;
    case FieldKind::Time:
        look.number_format = QStringLiteral("hh:mm:ss");
        break;
    case FieldKind::Boolean:
    case FieldKind::Bytes:
    case FieldKind::Other:
        break;
    }
    return look;
}

// Works on a local layout that is moved to `*layout` at the very end, so a failure leaves the
// caller's layout untouched. `why` may be null, `layout` may not.
bool make_excel_layout(const ExcelExportSettings& settings, const QList<FieldDef>& fields, int record_count,
                       ExcelLayout* layout, QString* why)
{
    const auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    ExcelLayout out;
    int top = 0;
    // title_texts sets the number of titles. A missing or invalid row or column entry fails the
    // export, whereas a missing font size just takes the default.
    for (qsizetype i = 0; i < settings.title_texts.size(); ++i) {
        ExcelTitleCell title;
        title.row = position_of(entry(settings.title_rows, i), xlsx_max_rows);
        title.col = position_of(entry(settings.title_cols, i), xlsx_max_columns);
        if (title.row == 0 || title.col == 0)
            return fail(QStringLiteral("title %1 has no place on the sheet").arg(i + 1));
        title.text = settings.title_texts.at(i);
        title.font_size = font_size_of(entry(settings.title_font_sizes, i));
        top = std::max(top, title.row);
        out.titles.append(title);
    }
    // A new workbook is written row by row; a later title in the same cell
    // still wins.
    std::stable_sort(out.titles.begin(), out.titles.end(),
                     [](const ExcelTitleCell& a, const ExcelTitleCell& b) { return a.row < b.row; });

    // The header follows the lowest title: titles in rows 1 and 3 put it in row 4, no titles put
    // it in row 1. Titles therefore lie above it whatever their order in the block.
    out.header_row = top + 1;
    out.serial_column = settings.serial_column;
    out.first_data_col = settings.serial_column ? 2 : 1;
    out.record_count = record_count;
    // The last column used: with a serial column and three fields it is 2 + 3 - 1 = 4. Summed in
    // 64 bits, so the test itself cannot overflow.
    if (qint64(out.first_data_col) + settings.column_fields.size() - 1 > xlsx_max_columns)
        return fail(QStringLiteral("more columns than a sheet holds"));
    // The last row used: a header in row 4 and 100 records end in row 104.
    if (record_count < 0 || qint64(out.header_row) + record_count > xlsx_max_rows)
        return fail(QStringLiteral("more rows than a sheet holds"));

    for (qsizetype i = 0; i < settings.column_fields.size(); ++i) {
        ExcelDataColumn column;
        const QString name = settings.column_fields.at(i).trimmed();
        FieldDef def;
        if (!name.isEmpty()) {
            // Ends at the first match, ignoring case, so of several fields with the same name the
            // first one is exported.
            for (qsizetype f = 0; f < fields.size() && column.field < 0; ++f)
                if (fields.at(f).name.compare(name, Qt::CaseInsensitive) == 0)
                    column.field = int(f);
            if (column.field < 0)
                return fail(QStringLiteral("no field %1 in the rows").arg(name));
            def = fields.at(column.field);
            // A column with an empty name skips this block and keeps field -1 and kind Text, which
            // the worker writes as empty cells.
            column.kind = def.kind;
        }
        column.look = excel_column_look(column.field >= 0, def, entry(settings.column_decimals, i));
        column.look.font_size = font_size_of(entry(settings.column_font_sizes, i));
        column.look.border = line_style_of(entry(settings.column_borders, i));
        column.look.width = width_of(entry(settings.column_widths, i));
        column.title = settings.column_titles.value(i);
        out.columns.append(column);
    }
    *layout = std::move(out);
    return true;
}

// ------------------------------------------------------------- new workbook

namespace {

// prepare() has to run before headers and values, since these look up their column's style in
// styles_. Titles bring a style of their own and do not depend on it.
class NewWorkbookSheet final : public ExcelSheetOut {
public:
    explicit NewWorkbookSheet(const QString& path) : out_(path) {}

    bool ok() const override { return out_.ok(); }

    void prepare(const ExcelLayout& layout) override
    {
        header_row_ = layout.header_row;
        // Indexed by sheet column from 1, so entry 0 stays unused: a serial column and three
        // fields give 2 + 3 = 5 entries, with 4 as the last index.
        styles_.assign(size_t(layout.first_data_col + layout.columns.size()), 0);
        // The serial column has a fixed look, as the per-column lists of the block do not cover
        // it.
        if (layout.serial_column) {
            XlsxCellStyle serial;
            serial.font_size = 11;
            serial.border = 1;
            styles_[1] = out_.style(serial);
            out_.set_width(0, 4);
        }
        for (qsizetype i = 0; i < layout.columns.size(); ++i) {
            const ExcelColumnLook& look = layout.columns.at(i).look;
            const int col = layout.first_data_col + int(i);
            XlsxCellStyle style;
            style.number_format = look.number_format;
            style.font_size = look.font_size;
            style.border = look.border;
            style.align_left = look.align_left;
            styles_[size_t(col)] = out_.style(style);
            if (look.width >= 0)
                out_.set_width(col - 1, look.width);
        }
    }

    void title(const ExcelTitleCell& title) override
    {
        XlsxCellStyle style;
        style.font_size = title.font_size;
        out_.text(title.row - 1, title.col - 1, title.text, out_.style(style));
    }

    void header(int col, const QString& text) override { out_.text(header_row_ - 1, col - 1, text, style(col)); }
    void text(int row, int col, const QString& value) override { out_.text(row - 1, col - 1, value, style(col)); }
    void number(int row, int col, double value) override { out_.number(row - 1, col - 1, value, style(col)); }
    void decimal(int row, int col, const Decimal& value) override
    {
        // Handed over as a double, so digits beyond a double's precision are lost; the template
        // variant passes the Decimal on as it is.
        out_.number(row - 1, col - 1, value.to_double(), style(col));
    }
    // Written with the column's style instead of being skipped, so that border and format also
    // reach cells without a value.
    void empty(int row, int col) override { out_.blank(row - 1, col - 1, style(col)); }

    bool save() override { return out_.close(); }

private:
    // Has no range check: `col` must be a column of the layout given to prepare().
    int style(int col) const { return styles_[size_t(col)]; }

    XlsxSheetWriter out_;
    int header_row_ = 1;
    std::vector<int> styles_;  // by sheet column
};

// ------------------------------------------------------------------ template

class TemplateSheet final : public ExcelSheetOut {
public:
    // A template that cannot be opened shows up in ok(), which the caller has to ask before it
    // writes. The output path is not used until save().
    TemplateSheet(const QString& template_path, const QString& path) : path_(path)
    {
        opened_ = book_.open(template_path);
    }

    bool ok() const override { return opened_ && !book_.has_error(); }

    void prepare(const ExcelLayout& layout) override
    {
        // Ranges include the header row: a header in row 4 and 100 records cover rows 4 to 104,
        // and with no records just the header row is formatted.
        const int first = layout.header_row;
        const int last = layout.last_row();
        if (layout.serial_column) {
            book_.set_border(first, 1, last, 1);
            book_.set_font_size(first, 1, last, 1, 11);
        }
        for (qsizetype i = 0; i < layout.columns.size(); ++i) {
            // An unset number format, alignment, border or font size leaves the template's own in
            // place, while the font colour is set to black in any case. The width is not applied.
            const ExcelColumnLook& look = layout.columns.at(i).look;
            const int col = layout.first_data_col + int(i);
            if (!look.number_format.isEmpty())
                book_.set_number_format(first, col, last, col, look.number_format);
            if (look.align_left)
                book_.set_alignment(first, col, last, col, XlsxTemplate::Align::Left);
            book_.set_row_height(first, last, 20);
            // The line style is not passed on, so here its number merely decides whether there is
            // a border.
            if (look.border != 0)
                book_.set_border(first, col, last, col);
            book_.set_font_colour(first, col, last, col, QColor(Qt::black));
            if (look.font_size > 0)
                book_.set_font_size(first, col, last, col, look.font_size);
        }
    }

    void title(const ExcelTitleCell& title) override
    {
        book_.set_text(title.row, title.col, title.text);
        book_.set_font_colour(title.row, title.col, title.row, title.col, QColor(Qt::black));
        if (title.font_size > 0)
            book_.set_font_size(title.row, title.col, title.row, title.col, title.font_size);
    }

    // The template's own header stays.
    void header(int, const QString&) override {}
    void text(int row, int col, const QString& value) override { book_.set_text(row, col, value); }
    void number(int row, int col, double value) override { book_.set_number(row, col, value); }
    void decimal(int row, int col, const Decimal& value) override { book_.set_number(row, col, value); }
    // Needed because the template may already hold something in this cell, which would otherwise
    // stand beside the record as if it were its value.
    void empty(int row, int col) override { book_.clear_cell(row, col); }

    // Tests ok() first, so a template that failed to open, or a book with an error, is not written
    // to the output path.
    bool save() override { return ok() && book_.save_as(path_); }

private:
    XlsxTemplate book_;
    QString path_;
    bool opened_ = false;
};

}  // namespace

// Does not return null for a workbook that cannot be written; such a failure shows in ok() or
// save(). The same holds for template_sheet().
std::unique_ptr<ExcelSheetOut> new_workbook_sheet(const QString& path)
{
    return std::make_unique<NewWorkbookSheet>(path);
}

std::unique_ptr<ExcelSheetOut> template_sheet(const QString& template_path, const QString& path)
{
    return std::make_unique<TemplateSheet>(template_path, path);
}
