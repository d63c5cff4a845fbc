/*
 * Supports list forms: it keeps their column choice and report paper in ini files, sorts and
 * exports their grids, matches combo box text, and runs a few database chores. Most helpers are
 * independent functions that check for null arguments and report failure through their return
 * value. The export is the longest path: export_grid_xls fixes the file name, write_grid_xlsx
 * walks the record set, and XlsxSheetWriter passes the cells to libxlsxwriter. The writer
 * remembers its first failure and creates the target file only in close(), so callers can write
 * many cells and check once. Sorting sets the grid's marker and the record set's order together.
 */
#include "mycomsql.h"

#include "apppath.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "dbcontrols.h"
#include "decimal.h"
#include "inifile.h"
#include "loginvalues.h"
#include "mycommon.h"
#include "recordset.h"
#include "recordsetmodel.h"
#include "seam.h"
#include "tlinkserver_status.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringEncoder>

#include <xlsxwriter.h>

#include <cstdio>
#include <vector>

namespace {

const QString fieldtype_ini = QStringLiteral("\\fieldtype.ini");
const QString printer_ini = QStringLiteral("\\printer.ini");

// The sort and export functions go on to use the record set without further checks, so they test
// this first.
bool is_open(const DataGrid* grid)
{
    return grid && grid->record_set() && grid->record_set()->is_active();
}

bool same_upper(const QString& a, const QString& b)
{
    return a.toUpper() == b.toUpper();
}

// The titles of an entry, each trimmed, taken off the list one at a time.
QStringList entry_titles(QString entry)
{
    // The loop relies on cut_token shortening entry; entry is a copy, so the caller's text is left
    // whole.
    QStringList titles;
    while (!entry.isEmpty())
        titles.append(cut_token(entry, QStringLiteral(";")));
    return titles;
}

}  // namespace

// ------------------------------------------------------------------ fieldtype.ini

bool apply_grid_columns_ini(DataGrid* grid, const QString& caption)
{
    const QString path = app_path(fieldtype_ini);
    if (path.isEmpty())
        return false;
    // A missing file means no choice was ever saved and counts as success, even for a null grid,
    // because this test comes first.
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    if (!grid || !info.isFile() || !info.isReadable())
        return false;
    const QString name = ini_entry_name(caption);
    const QString entry = IniFile(path).read_string(name, name).trimmed();
    // Leaving here keeps the grid as it is; going on with no titles would hide every column.
    if (entry.isEmpty())
        return false;
    QSet<QString> shown;
    for (const QString& t : entry_titles(entry))
        shown.insert(t.toUpper());
    // Every column is set, not just the listed ones: with "Name;Qty" stored, those two are shown
    // and all others hidden. Stored titles that match no column have no effect.
    for (int i = 0; i < grid->column_count(); ++i)
        grid->set_column_visible(i, shown.contains(grid->column(i).title.trimmed().toUpper()));
    return true;
}

bool save_grid_columns_ini(const QString& caption, const QStringList& titles)
{
    const QString path = app_path_for_write(fieldtype_ini);
    if (path.isEmpty())
        return false;
    const QString name = ini_entry_name(caption);
    return IniFile(path).write_string(name, name, titles.join(QLatin1Char(';')));
}

// Collects the visible titles and leaves the storing to the other overload, so both ways of saving
// share one format.
bool save_grid_columns_ini(DataGrid* grid, const QString& caption)
{
    if (!grid)
        return false;
    QStringList titles;
    for (int i = 0; i < grid->column_count(); ++i) {
        const GridColumn c = grid->column(i);
        if (c.visible)
            titles.append(c.title);
    }
    return save_grid_columns_ini(caption, titles);
}

// ---------------------------------------------------------------- columns and sort

int grid_column_by_field(const DataGrid* grid, const QString& field)
{
    if (!grid)
        return -1;
    for (int i = 0; i < grid->column_count(); ++i)
        if (same_upper(grid->column(i).field, field))
            return i;
    return -1;
}

int grid_column_by_title(const DataGrid* grid, const QString& title)
{
    if (!grid)
        return -1;
    for (int i = 0; i < grid->column_count(); ++i)
        if (same_upper(grid->column(i).title, title))
            return i;
    return -1;
}

// Changes only the order of the rows; the callers in this file set the column's marker themselves
// just before.
void sort_grid_by_field(DataGrid* grid, const QString& field, bool ascending)
{
    if (!grid || !grid->record_set())
        return;
    grid->record_set()->set_sort(ascending ? field : field + QStringLiteral(" DESC"));
}

void mark_column_sorted(DataGrid* grid, int column)
{
    if (!is_open(grid) || column < 0 || column >= grid->column_count())
        return;
    // A column already marked up is taken as sorted, which spares sorting the record set again.
    if (grid->sort_marker(column) == SortMarker::Up)
        return;
    grid->set_sort_marker(column, SortMarker::Up);
    sort_grid_by_field(grid, grid->column(column).field, true);
}

// Unlike mark_column_sorted, this sorts even when the column is already marked up, so it also
// suits a record set that has just been opened.
void sort_grid_initially(DataGrid* grid, const QString& field)
{
    if (!is_open(grid))
        return;
    const int column = grid_column_by_field(grid, field);
    if (column < 0)
        return;
    grid->set_sort_marker(column, SortMarker::Up);
    // Uses the field name as the column spells it, not as the caller wrote it.
    sort_grid_by_field(grid, grid->column(column).field, true);
}

void toggle_column_sort(DataGrid* grid, int column)
{
    if (!is_open(grid) || column < 0 || column >= grid->column_count())
        return;
    // An unmarked column goes up first, the next call turns it down, and the one after that up
    // again. The marker is the only memory of the direction.
    const bool ascending = grid->sort_marker(column) != SortMarker::Up;
    grid->set_sort_marker(column, ascending ? SortMarker::Up : SortMarker::Down);
    sort_grid_by_field(grid, grid->column(column).field, ascending);
}

// ------------------------------------------------------------------------- Excel

QString export_xlsx_file_name(const QString& file_name)
{
    const QString name = file_name.trimmed();
    // The empty name is passed on, and write_grid_xlsx then refuses it.
    if (name.isEmpty())
        return {};
    if (name.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return name;
    // "stock.XLS" loses its last four characters and becomes "stock.xlsx"; a name with another
    // ending, such as "list.v2", becomes "list.v2.xlsx".
    if (name.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        return name.left(name.size() - 4) + QStringLiteral(".xlsx");
    return name + QStringLiteral(".xlsx");
}

// ------------------------------------------------------------ xlsx workbooks

namespace {

// Translates the line style numbers listed at XlsxCellStyle into the library's borders. Unknown
// numbers, and the default 0, give no border.
lxw_format_borders border_of(int line_style)
{
    switch (line_style) {
    case 1:
        return LXW_BORDER_THIN;
    case -4115:
        return LXW_BORDER_DASHED;
    case 4:
        return LXW_BORDER_DASH_DOT;
    case 5:
        return LXW_BORDER_DASH_DOT_DOT;
    case -4118:
        return LXW_BORDER_DOTTED;
    case -4119:
        return LXW_BORDER_DOUBLE;
    case 13:
        return LXW_BORDER_SLANT_DASH_DOT;
    default:
        return LXW_BORDER_NONE;
    }
}

}  // namespace

// State of one workbook. The book owns the sheet and the formats, so those pointers are valid only
// while book is set. Once ok turns false nothing sets it back, and the cell methods then do
// nothing.
struct XlsxSheetWriter::Impl {
    QString path;
    QByteArray tmpdir;
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    bool ok = false;
    // Handle n is formats[n - 1].
    QList<XlsxCellStyle> styles;
    std::vector<lxw_format*> formats;
    QByteArray utf8;

    // Handle 0 and handles never given out yield null, which the library takes as the default
    // look.
    lxw_format* format(int style) const
    {
        return style > 0 && size_t(style) <= formats.size() ? formats[size_t(style) - 1] : nullptr;
    }

    // Only ever lowers ok, so a later successful call cannot hide an earlier failure.
    void check(lxw_error e)
    {
        if (e != LXW_NO_ERROR)
            ok = false;
    }

    // Frees the workbook without writing it. The library's free leaves the
    // sheet's temporary file of constant-memory mode open.
    void abandon()
    {
        // Clearing book first makes a second call harmless, as when the destructor runs after
        // close() has already abandoned the book.
        lxw_workbook* dropped = std::exchange(book, nullptr);
        if (!dropped)
            return;
        // In constant-memory mode sheet->file refers to this same temporary file, so both pointers
        // are cleared to keep the closed stream from being used again.
        if (sheet && sheet->optimize_tmpfile) {
            std::fclose(sheet->optimize_tmpfile);
            sheet->optimize_tmpfile = nullptr;
            sheet->file = nullptr;
        }
        sheet = nullptr;
        lxw_workbook_free(dropped);
    }
};

// Sets up the workbook in memory and its temporary storage; the target file is not written here.
// If the book or the sheet cannot be made, ok stays false and close() will return false.
XlsxSheetWriter::XlsxSheetWriter(const QString& path) : d(std::make_unique<Impl>())
{
    d->path = path;
    const QByteArray name = QFile::encodeName(path);
    d->tmpdir = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options{};
    // Finished rows go to a temporary file instead of staying in memory, which is why rows must
    // arrive in ascending order.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = d->tmpdir.data();
    d->book = workbook_new_opt(name.constData(), &options);
    if (d->book)
        d->sheet = workbook_add_worksheet(d->book, nullptr);
    d->ok = d->book && d->sheet;
}

// After close() the book is already gone and nothing remains to be freed.
XlsxSheetWriter::~XlsxSheetWriter()
{
    // Abandoned: the file is never created.
    d->abandon();
}

bool XlsxSheetWriter::ok() const
{
    return d->ok;
}

// Turns a look into a handle, creating the library format only the first time that look is asked
// for. The handle is the list position plus one, which leaves 0 free for the default: the first
// distinct look gets 1.
int XlsxSheetWriter::style(const XlsxCellStyle& style)
{
    if (style == XlsxCellStyle())
        return 0;
    if (const qsizetype i = d->styles.indexOf(style); i >= 0)
        return int(i) + 1;
    lxw_format* f = d->book ? workbook_add_format(d->book) : nullptr;
    // The caller still gets a usable handle, but the failure is kept and close() will report it.
    if (!f) {
        d->ok = false;
        return 0;
    }
    if (!style.number_format.isEmpty())
        format_set_num_format(f, style.number_format.toUtf8().constData());
    if (style.font_size > 0)
        format_set_font_size(f, style.font_size);
    if (const lxw_format_borders b = border_of(style.border); b != LXW_BORDER_NONE)
        format_set_border(f, b);
    if (style.align_left)
        format_set_align(f, LXW_ALIGN_LEFT);
    // Both lists grow together; a handle indexes styles and formats alike, so one must not be
    // extended without the other.
    d->styles.append(style);
    d->formats.push_back(f);
    return int(d->styles.size());
}

void XlsxSheetWriter::set_width(int column, double chars)
{
    // The same column is passed as first and last, so the width applies to that column alone.
    if (d->ok)
        d->check(worksheet_set_column(d->sheet, lxw_col_t(column), lxw_col_t(column), chars, nullptr));
}

void XlsxSheetWriter::text(int row, int column, const QString& value, int style)
{
    if (!d->ok)
        return;
    QStringView s(value);
    if (s.size() > xlsx_max_cell_chars) {
        // The cut counts UTF-16 units. If the last unit kept is the first half of a surrogate
        // pair, it is dropped too, leaving 32766 units rather than half a character.
        qsizetype cut = xlsx_max_cell_chars;
        if (s.at(cut - 1).isHighSurrogate())
            --cut;
        s.truncate(cut);
    }
    // One buffer for every cell: the library copies the text.
    d->utf8.resize(s.size() * 3 + 1);
    // The buffer has room for the worst case: three UTF-8 bytes per UTF-16 unit (a surrogate pair
    // needs four for its two) and one byte for the terminator.
    char* end = QStringEncoder(QStringEncoder::Utf8).appendToBuffer(d->utf8.data(), s);
    *end = '\0';
    d->check(worksheet_write_string(d->sheet, lxw_row_t(row), lxw_col_t(column), d->utf8.constData(), d->format(style)));
}

void XlsxSheetWriter::number(int row, int column, double value, int style)
{
    if (d->ok)
        d->check(worksheet_write_number(d->sheet, lxw_row_t(row), lxw_col_t(column), value, d->format(style)));
}

void XlsxSheetWriter::boolean(int row, int column, bool value, int style)
{
    if (d->ok)
        d->check(worksheet_write_boolean(d->sheet, lxw_row_t(row), lxw_col_t(column), value ? 1 : 0, d->format(style)));
}

void XlsxSheetWriter::blank(int row, int column, int style)
{
    // Without a style there is nothing to show, so the cell is not written at all.
    if (d->ok && style > 0)
        d->check(worksheet_write_blank(d->sheet, lxw_row_t(row), lxw_col_t(column), d->format(style)));
}

// Ends the workbook in one of two ways: after an earlier failure it is dropped and the target is
// never touched, otherwise it is written now. A second call returns false. No cell may be written
// afterwards, since the sheet no longer exists.
bool XlsxSheetWriter::close()
{
    if (!d->book)
        return false;
    if (!d->ok) {
        d->abandon();
        return false;
    }
    // workbook_close frees the book even when it fails, so the pointers are given up first;
    // otherwise the destructor would free it again.
    lxw_workbook* book = std::exchange(d->book, nullptr);
    d->sheet = nullptr;
    if (workbook_close(book) == LXW_NO_ERROR)
        return true;
    // A failure at this stage may leave an incomplete file behind, which must not pass for a
    // finished export.
    QFile::remove(d->path);
    return false;
}

std::optional<double> xlsx_serial_day(const QDate& date)
{
    if (!date.isValid() || date < QDate(1900, 1, 1))
        return std::nullopt;
    // The two epochs step over the sheet's imaginary 29 February: 1900-02-28 is day 59 and
    // 1900-03-01 is day 61, so 60 is never produced.
    const QDate epoch = date < QDate(1900, 3, 1) ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    return double(epoch.daysTo(date));
}

std::optional<double> xlsx_serial_datetime(const QDateTime& time)
{
    const std::optional<double> day = xlsx_serial_day(time.date());
    if (!day)
        return std::nullopt;
    // There are 86400000 milliseconds in a day, so 1900-01-01 18:00 becomes 1.75.
    return *day + time.time().msecsSinceStartOfDay() / 86400000.0;
}

QString xlsx_decimal_format(int decimals)
{
    // Two decimals give "0.00"; zero or a negative count gives "0".
    return decimals > 0 ? QStringLiteral("0.") + QString(decimals, QLatin1Char('0')) : QStringLiteral("0");
}

bool xlsx_target_usable(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo target(path);
    // A file that already exists at the path passes. A relative path is judged from the current
    // directory.
    return !target.isDir() && QFileInfo(target.absolutePath()).isDir();
}

namespace {

// Links a sheet column to the record set. When the grid column's field is not found there, field
// stays -1 and the column gets its title but no values.
struct ExportColumn {
    int field = -1;
    FieldDef def;
};

// Writes titles and rows in one pass from top to bottom, as the constant-memory writer requires.
// Each return before close() destroys the writer, which then leaves no file.
bool write_grid_xlsx(DataGrid* grid, const QString& path)
{
    if (!is_open(grid) || path.isEmpty())
        return false;
    RecordSet* rs = grid->record_set();
    QList<int> shown;
    for (int i = 0; i < grid->column_count(); ++i)
        if (grid->column(i).visible)
            shown.append(i);
    const int rows = rs->record_count();
    // The title row takes one sheet row, so at most 1048575 data rows fit, hence ">=" for rows but
    // ">" for columns.
    if (shown.size() > xlsx_max_columns || rows >= xlsx_max_rows)
        return false;

    // The library reports these on stderr when it finds them at the end.
    if (!xlsx_target_usable(path))
        return false;
    XlsxSheetWriter out(path);
    if (!out.ok())
        return false;
    QList<ExportColumn> columns;
    for (int c = 0; c < shown.size(); ++c) {
        // c counts sheet columns while shown.at(c) is the grid's own index; they differ as soon as
        // a hidden column comes earlier.
        const GridColumn gc = grid->column(shown.at(c));
        ExportColumn ec;
        ec.field = rs->field_index(gc.field);
        if (ec.field >= 0)
            ec.def = rs->fields().at(ec.field);
        columns.append(ec);
        // A character of the sheet's default font is about seven pixels.
        if (gc.width > 0)
            out.set_width(c, gc.width / 7.0);
        out.text(0, c, gc.title);
    }
    const auto format = [&](const QString& code) {
        XlsxCellStyle style;
        style.number_format = code;
        return out.style(style);
    };
    const int date_format = format(QStringLiteral("yyyy/mm/dd"));
    const int datetime_format = format(QStringLiteral("yyyy/mm/dd hh:mm:ss"));
    const int time_format = format(QStringLiteral("hh:mm:ss"));
    // One handle per sheet column, in step with columns. Decimal columns of equal scale share a
    // handle, and 0 stands for columns without a decimal format.
    QList<int> decimal_formats;
    for (const ExportColumn& ec : std::as_const(columns))
        decimal_formats.append(ec.def.kind == FieldKind::Decimal && ec.def.scale >= 0
                                   ? format(xlsx_decimal_format(ec.def.scale))
                                   : 0);

    // The writer ignores cells after a failure, so testing ok() here just avoids walking the
    // remaining rows for nothing.
    for (int r = 0; r < rows && out.ok(); ++r) {
        const int row = r + 1;
        for (int c = 0; c < columns.size(); ++c) {
            const ExportColumn& ec = columns.at(c);
            if (ec.field < 0)
                continue;
            const QVariant v = rs->value(r, ec.field);
            // NULL is skipped before the conversions below, which would otherwise turn it into 0
            // or false.
            if (!v.isValid() || v.isNull())
                continue;
            switch (ec.def.kind) {
            case FieldKind::Integer:
                out.number(row, c, double(v.toLongLong()));
                break;
            case FieldKind::Float:
                out.number(row, c, v.toDouble());
                break;
            case FieldKind::Decimal:
                // A value that cannot be read as a Decimal, or that overflowed, is written as text
                // so the cell still shows it.
                if (const std::optional<Decimal> d = Decimal::from_variant(v); d && !d->is_overflow())
                    out.number(row, c, d->to_double(), decimal_formats.at(c));
                else
                    out.text(row, c, v.toString());
                break;
            case FieldKind::Boolean:
                out.boolean(row, c, v.toBool());
                break;
            case FieldKind::Date:
                // Dates before 1900 have no serial day, so they go out as display text instead.
                if (const std::optional<double> day = xlsx_serial_day(v.toDate()))
                    out.number(row, c, *day, date_format);
                else
                    out.text(row, c, RecordSetModel::display_text(v, ec.def));
                break;
            case FieldKind::DateTime:
                if (const std::optional<double> time = xlsx_serial_datetime(v.toDateTime()))
                    out.number(row, c, *time, datetime_format);
                else
                    out.text(row, c, RecordSetModel::display_text(v, ec.def));
                break;
            case FieldKind::Time:
                // A time alone is a fraction of a day: 06:00 is 0.25.
                out.number(row, c, v.toTime().msecsSinceStartOfDay() / 86400000.0, time_format);
                break;
            // Binary values have no cell form, so the cell stays empty.
            case FieldKind::Bytes:
                break;
            case FieldKind::Text:
            case FieldKind::Other:
                out.text(row, c, v.toString());
                break;
            }
        }
    }
    return out.close();
}

}  // namespace

// Tells the user the outcome in either case and also returns it. The message comes after the
// writer has closed, so success means the file is complete.
bool export_grid_xls(DataGrid* grid, const QString& file_name)
{
    const bool ok = write_grid_xlsx(grid, export_xlsx_file_name(file_name));
    seam::show_plain(grid, ok ? QStringLiteral("導出清單成功！！！") : QStringLiteral("導出清單失敗！！！"));
    return ok;
}

// ------------------------------------------------------------------- printer.ini

std::optional<ReportPage> report_page_size(const QString& report_key)
{
    const QString path = app_path(printer_ini);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return std::nullopt;
    const IniFile ini(path);
    // The lookup takes two steps: [SIZE] maps the report key to a section name, and that section
    // holds the four numbers. With INV=A5 under [SIZE], the page is read from [A5].
    const QString section = ini.read_string(QStringLiteral("SIZE"), report_key).trimmed();
    if (section.isEmpty())
        return std::nullopt;
    bool ok = true;
    const auto read = [&](const QString& key) {
        bool number = false;
        const int value = ini.read_string(section, key).trimmed().toInt(&number);
        // One bad value spoils the whole page: ok stays false after any read that is missing or
        // not a whole number.
        ok = ok && number;
        return value;
    };
    ReportPage page;
    page.size_code = read(QStringLiteral("PGSIZE"));
    page.width = read(QStringLiteral("PGWIDTH"));
    page.height = read(QStringLiteral("PGHEIGHT"));
    page.bin = read(QStringLiteral("PGBIN"));
    // All four values fall back together, so a page never mixes stored and default measures.
    if (!ok || page.width <= 0)
        return ReportPage{};
    return page;
}

bool write_report_page_size(const QString& report_key, const QString& section, const ReportPage& page)
{
    // report_page_size takes a blank section name as no entry, so one is refused before anything
    // is written.
    if (section.trimmed().isEmpty())
        return false;
    const QString path = app_path_for_write(printer_ini);
    if (path.isEmpty())
        return false;
    IniFile ini(path);
    // The paper first: a section that cannot be stored leaves [SIZE] alone.
    return ini.write_integer(section, QStringLiteral("PGSIZE"), page.size_code)
        && ini.write_integer(section, QStringLiteral("PGWIDTH"), page.width)
        && ini.write_integer(section, QStringLiteral("PGHEIGHT"), page.height)
        && ini.write_integer(section, QStringLiteral("PGBIN"), page.bin)
        && ini.write_string(QStringLiteral("SIZE"), report_key, section);
}

// ------------------------------------------------------------------- combo boxes

bool match_combo_item(QComboBox* combo)
{
    if (!combo)
        return false;
    const QString text = combo->currentText().trimmed().toUpper();
    for (int i = 0; i < combo->count(); ++i) {
        const QString item = combo->itemText(i);
        if (item.trimmed().toUpper() != text)
            continue;
        combo->setCurrentIndex(i);
        // Covers an edit text that still differs from the item after the selection, for instance
        // in case or in outer spaces.
        if (combo->isEditable() && combo->currentText() != item)
            combo->setEditText(item);
        return true;
    }
    return false;
}

bool match_dbcombo_item(DbComboBox* combo)
{
    if (!combo)
        return false;
    const QString text = combo->currentText().trimmed().toUpper();
    for (int i = 0; i < combo->count(); ++i) {
        const QString item = combo->itemText(i);
        if (item.toUpper() != text)
            continue;
        // Writing only on a difference leaves the field untouched when the text already matches
        // exactly.
        if (combo->currentText() != item)
            combo->set_value_text(item);
        return true;
    }
    return false;
}

// Made for setting a box from code: there is no result, and an unknown text keeps the current
// selection.
void select_combo_item(QComboBox* combo, const QString& text)
{
    if (!combo)
        return;
    const QString wanted = text.trimmed().toUpper();
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).trimmed().toUpper() == wanted) {
            combo->setCurrentIndex(i);
            return;
        }
}

void check_dbcombo_in_list(DbComboBox* combo)
{
    if (!combo)
        return;
    // The trimmed text is written back before the search, so the field and the comparison see the
    // same value. Unlike the match functions, the comparison respects case.
    const QString text = combo->currentText().trimmed();
    if (text != combo->currentText())
        combo->set_value_text(text);
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == text)
            return;
    combo->setFocus();
    // A box that is not editable has no line edit and just takes the focus.
    if (combo->lineEdit())
        combo->lineEdit()->selectAll();
}

// ------------------------------------------------------------------------- other

std::unique_ptr<RecordSet> new_memory_dataset(const QList<FieldDef>& fields)
{
    if (fields.isEmpty())
        return nullptr;
    QSet<QString> names;
    for (const FieldDef& f : fields) {
        // Names are compared trimmed and upper-cased, so "Id" and " ID " count as repeated; the
        // fields themselves are defined as given.
        const QString name = f.name.trimmed().toUpper();
        if (name.isEmpty() || names.contains(name))
            return nullptr;
        names.insert(name);
    }
    auto rs = std::make_unique<RecordSet>();
    rs->define(fields);
    return rs;
}

QString temp_file_name()
{
    const QDir dir(QDir::tempPath());
    // A name already taken fails to open and another random one is tried, up to 100 times.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const quint32 n = QRandomGenerator::global()->generate();
        // The number is padded to eight hex digits and the whole name is upper-cased, so 0x1a2b
        // gives "~SM00001A2B.TMP".
        const QString path = dir.filePath(QStringLiteral("~SM%1.tmp").arg(n, 8, 16, QLatin1Char('0')).toUpper());
        QFile file(path);
        // Creating the file is what makes the name ours.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // The file is closed before it is removed, as Windows does not delete an open one. No
            // file holds the name on return; the caller creates it.
            file.close();
            file.remove();
            return path;
        }
        // Without the folder no other name can succeed, so the remaining attempts are skipped.
        if (!QFileInfo(dir.path()).isDir())
            break;
    }
    return {};
}

bool confirm_delete_row(RecordSet* record_set, QWidget* owner)
{
    // Checked before asking, so the user is never questioned about a row that does not exist.
    if (!record_set || !record_set->is_active() || record_set->is_empty())
        return false;
    if (seam::ask(owner, QStringLiteral("你真的要刪除這條記錄嘛！！！"), QMessageBox::Yes | QMessageBox::No,
                  QMessageBox::No)
        != QMessageBox::Yes)
        return false;
    DbError error;
    if (!record_set->remove(&error)) {
        // Prefers the database's own message and uses the general one only when that is empty.
        seam::error(owner, error.text.isEmpty() ? QStringLiteral("刪除記錄失敗！！！") : error.text);
        return false;
    }
    return true;
}

bool list_user_groups(QWidget* owner, QStringList& groups)
{
    // Cleared first, so every failure below leaves the list empty.
    groups.clear();
    bool ok = false;
    if (TDataModule1* module = TDataModule1::instance()) {
        DbError error;
        QSqlDatabase db = module->ADOConnection.database(&error);
        if (db.isOpen()) {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            // Only the column names are needed, so one row is plenty, and an empty table serves as
            // well.
            if (query.exec(QStringLiteral("SELECT * FROM stagg_kestrova LIMIT 1"))) {
                const QSqlRecord record = query.record();
                const bool admin = login().login_group == QLatin1String("ADMIN");
                // The first three columns describe the menu item; the rest
                // are one column per group.
                for (int i = 3; i < record.count(); ++i) {
                    const QString name = record.fieldName(i);
                    // A user outside the ADMIN group is not offered that group. Both comparisons
                    // are exact, including case.
                    if (name == QLatin1String("ADMIN") && !admin)
                        continue;
                    groups.append(name);
                }
                ok = true;
            }
        }
    }
    // A missing data module, a connection that is not open and a failed query all end in this one
    // warning.
    if (!ok)
        warn_table_open_failed(owner, QStringLiteral("stagg"));
    return ok;
}
