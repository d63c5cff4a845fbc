/*
 * Remembers which columns of a grid are visible, keeps its sort markers in step with the record
 * set's sort, and exports the visible columns to an xlsx sheet. Visibility is stored in an ini
 * file as a list of column titles under a name made from a caption; applying it shows the listed
 * columns and hides the rest. The sort functions set the marker on a column and then pass that
 * column's field to the record set. The export checks its limits and the target, writes a title
 * row, then writes each record with a cell type chosen by field kind, and reports the outcome in a
 * message.
 */
#include "gridcolumns.h"

#include "apppath.h"
#include "datagrid.h"
#include "decimal.h"
#include "inifile.h"
#include "mycommon.h"
#include "recordset.h"
#include "seam.h"
#include "xlsxsheetwriter.h"

#include <QFileInfo>

namespace {

const QString fieldtype_ini = QStringLiteral("\\fieldtype.ini");

// A missing grid, a grid without a record set and a closed record set all count as not open.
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
    // No file means nothing was ever chosen: the columns stay as they are and the call succeeds. A
    // file that exists but cannot be read is a failure.
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    if (!grid || !info.isFile() || !info.isReadable())
        return false;
    const QString name = ini_entry_name(caption);
    // The same name serves for both lookup arguments, just as save_grid_columns_ini() writes it.
    const QString entry = IniFile(path).read_string(name, name).trimmed();
    // Stops before the loop below, which would hide every column for an empty list.
    if (entry.isEmpty())
        return false;
    // Titles are matched trimmed and in upper case: the entry Name; Qty shows columns titled name
    // and QTY and hides all others.
    QSet<QString> shown;
    for (const QString& t : entry_titles(entry))
        shown.insert(t.toUpper());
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
    // Joins with the same separator that entry_titles() splits at; the two must change together.
    return IniFile(path).write_string(name, name, titles.join(QLatin1Char(';')));
}

bool save_grid_columns_ini(DataGrid* grid, const QString& caption)
{
    if (!grid)
        return false;
    // Collects the visible titles in grid order and leaves the writing to the other overload.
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
    // Case does not matter, and the first match wins when several columns show the same field.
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

void sort_grid_by_field(DataGrid* grid, const QString& field, bool ascending)
{
    if (!grid || !grid->record_set())
        return;
    // The direction travels in the sort text itself: field qty sorted downwards is passed as qty
    // DESC.
    grid->record_set()->set_sort(ascending ? field : field + QStringLiteral(" DESC"));
}

void mark_column_sorted(DataGrid* grid, int column)
{
    if (!is_open(grid) || column < 0 || column >= grid->column_count())
        return;
    // A column already marked ascending is left alone, without sorting again; one marked
    // descending or not at all becomes ascending.
    if (grid->sort_marker(column) == SortMarker::Up)
        return;
    grid->set_sort_marker(column, SortMarker::Up);
    sort_grid_by_field(grid, grid->column(column).field, true);
}

void sort_grid_initially(DataGrid* grid, const QString& field)
{
    if (!is_open(grid))
        return;
    const int column = grid_column_by_field(grid, field);
    if (column < 0)
        return;
    // Sorts even if the marker already points up, where mark_column_sorted() would return early.
    grid->set_sort_marker(column, SortMarker::Up);
    sort_grid_by_field(grid, grid->column(column).field, true);
}

void toggle_column_sort(DataGrid* grid, int column)
{
    if (!is_open(grid) || column < 0 || column >= grid->column_count())
        return;
    // Read before the marker is changed. Up turns into descending; down or no marker turns into
    // ascending, so the first toggle of an unmarked column sorts upwards.
    const bool ascending = grid->sort_marker(column) != SortMarker::Up;
    grid->set_sort_marker(column, ascending ? SortMarker::Up : SortMarker::Down);
    sort_grid_by_field(grid, grid->column(column).field, ascending);
}


namespace {

struct ExportColumn {
    // Stays -1 when the record set has no such field; the column then gets its title and empty
    // cells.
    int field = -1;
    FieldDef def;
};

bool write_grid_xlsx(DataGrid* grid, const QString& path)
{
    if (!is_open(grid) || path.isEmpty())
        return false;
    RecordSet* rs = grid->record_set();
    // Maps sheet columns to grid columns: with the middle one of three hidden it holds 0 and 2, so
    // sheet column 1 is grid column 2.
    QList<int> shown;
    for (int i = 0; i < grid->column_count(); ++i)
        if (grid->column(i).visible)
            shown.append(i);
    const int rows = rs->record_count();
    // The title row takes one sheet row, so the records must number at least one fewer than the
    // row limit.
    if (shown.size() > xlsx_max_columns || rows >= xlsx_max_rows)
        return false;

    // The library reports these on stderr when it finds them at the end.
    if (!xlsx_target_usable(path))
        return false;
    XlsxSheetWriter out(path);
    if (!out.ok())
        return false;
    // Field indexes and definitions are looked up once here and reused for each row.
    QList<ExportColumn> columns;
    for (int c = 0; c < shown.size(); ++c) {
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
    // Registers a number format with the writer and returns its style, so each format is made once
    // before the rows and not per cell.
    const auto format = [&](const QString& code) {
        XlsxCellStyle style;
        style.number_format = code;
        return out.style(style);
    };
    const int date_format = format(QStringLiteral("yyyy/mm/dd"));
    const int datetime_format = format(QStringLiteral("yyyy/mm/dd hh:mm:ss"));
    const int time_format = format(QStringLiteral("hh:mm:ss"));
    // Runs parallel to columns, so index c means the same sheet column in both. The entry is read
    // for Decimal fields only.
    QList<int> decimal_formats;
    for (const ExportColumn& ec : std::as_const(columns))
        decimal_formats.append(ec.def.kind == FieldKind::Decimal && ec.def.scale >= 0
                                   ? format(xlsx_decimal_format(ec.def.scale))
                                   : 0);

    // Stops at the first failure the writer reports instead of going through the remaining
    // records.
    for (int r = 0; r < rows && out.ok(); ++r) {
        // Row 0 holds the titles, so record 0 goes to sheet row 1.
        const int row = r + 1;
        for (int c = 0; c < columns.size(); ++c) {
            const ExportColumn& ec = columns.at(c);
            if (ec.field < 0)
                continue;
            const QVariant v = rs->value(r, ec.field);
            // NULL leaves the cell empty, which keeps it apart from 0 and from an empty text.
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
                // A value that gives no usable Decimal is written as text instead of a number.
                if (const std::optional<Decimal> d = Decimal::from_variant(v); d && !d->is_overflow())
                    out.number(row, c, d->to_double(), decimal_formats.at(c));
                else
                    out.text(row, c, v.toString());
                break;
            case FieldKind::Boolean:
                out.boolean(row, c, v.toBool());
                break;
            case FieldKind::Date:
                // A date without a serial number in the sheet's calendar is written as the text
                // the controls would show.
                if (const std::optional<double> day = xlsx_serial_day(v.toDate()))
                    out.number(row, c, *day, date_format);
                else
                    out.text(row, c, shown_text(v, ec.def));
                break;
            case FieldKind::DateTime:
                if (const std::optional<double> time = xlsx_serial_datetime(v.toDateTime()))
                    out.number(row, c, *time, datetime_format);
                else
                    out.text(row, c, shown_text(v, ec.def));
                break;
            case FieldKind::Time:
                // A time is stored as a fraction of a day of 86400000 milliseconds: 06:00:00 is
                // 21600000, which gives 0.25.
                out.number(row, c, v.toTime().msecsSinceStartOfDay() / 86400000.0, time_format);
                break;
            // Binary data has no cell form here; the cell stays empty.
            case FieldKind::Bytes:
                break;
            case FieldKind::Text:
            case FieldKind::Other:
                out.text(row, c, v.toString());
                break;
            }
        }
    }
    // The result is taken from close(), so an export that fails while finishing the file counts as
    // failed too.
    return out.close();
}

}  // namespace

bool export_grid_xls(DataGrid* grid, const QString& file_name)
{
    // A closed grid, too many rows and an unusable target all come back as false and lead to the
    // same failure message.
    const bool ok = write_grid_xlsx(grid, export_xlsx_file_name(file_name));
    seam::show_plain(grid, ok ? QStringLiteral("導出清單成功！！！") : QStringLiteral("導出清單失敗！！！"));
    return ok;
}
