/*
 * Builds a one-sheet .xlsx through libxlsxwriter and holds the date, number format and file name
 * rules that go with it. The constructor opens a workbook in constant-memory mode, style() hands
 * out numbered handles, the cell calls pass values with those handles to the library, and close()
 * writes the file. The shared state is Impl: its ok flag turns false at the first library error,
 * after which the cell calls do nothing and close() drops the workbook instead of saving it.
 */
#include "xlsxsheetwriter.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <xlsxwriter.h>

#include <cstdio>
#include <vector>

QString export_xlsx_file_name(const QString& file_name)
{
    const QString name = file_name.trimmed();
    if (name.isEmpty())
        return {};
    if (name.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return name;
    if (name.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        return name.left(name.size() - 4) + QStringLiteral(".xlsx");
    return name + QStringLiteral(".xlsx");
}

namespace {

// Maps Excel's own line style numbers to the library's. A number outside the list gives
// LXW_BORDER_NONE, which makes style() leave the border unset.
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

// Owns the workbook until close() or abandon() takes it; sheet and the formats belong to the
// workbook and die with it.
struct XlsxSheetWriter::Impl {
    QString path;
    // The library is given a pointer into these bytes, so they are kept as long as the writer.
    QByteArray tmpdir;
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    bool ok = false;
    // Handle n is formats[n - 1].
    QList<XlsxCellStyle> styles;
    std::vector<lxw_format*> formats;
    QByteArray utf8;

    lxw_format* format(int style) const
    {
        // Handle 0 and numbers beyond the list yield null, which the library takes as the default
        // format.
        return style > 0 && size_t(style) <= formats.size() ? formats[size_t(style) - 1] : nullptr;
    }

    void check(lxw_error e)
    {
        if (e != LXW_NO_ERROR)
            ok = false;
    }

    // Frees the workbook without writing it. The library's free leaves the
    // sheet's temporary file of constant-memory mode open.
    void abandon()
    {
        // Emptying the member first makes a second call, or one after close(), do nothing.
        lxw_workbook* dropped = std::exchange(book, nullptr);
        if (!dropped)
            return;
        if (sheet && sheet->optimize_tmpfile) {
            std::fclose(sheet->optimize_tmpfile);
            sheet->optimize_tmpfile = nullptr;
            sheet->file = nullptr;
        }
        sheet = nullptr;
        lxw_workbook_free(dropped);
    }
};

XlsxSheetWriter::XlsxSheetWriter(const QString& path) : d(std::make_unique<Impl>())
{
    d->path = path;
    const QByteArray name = QFile::encodeName(path);
    d->tmpdir = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options{};
    // Finished rows go to a temporary file instead of staying in memory, which is why a row cannot
    // be reopened.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = d->tmpdir.data();
    d->book = workbook_new_opt(name.constData(), &options);
    if (d->book)
        d->sheet = workbook_add_worksheet(d->book, nullptr);
    d->ok = d->book && d->sheet;
}

XlsxSheetWriter::~XlsxSheetWriter()
{
    // Abandoned: the file is never created.
    d->abandon();
}

bool XlsxSheetWriter::ok() const
{
    return d->ok;
}

int XlsxSheetWriter::style(const XlsxCellStyle& style)
{
    if (style == XlsxCellStyle())
        return 0;
    // Position 0 in the list is handle 1, as 0 already means the default look.
    if (const qsizetype i = d->styles.indexOf(style); i >= 0)
        return int(i) + 1;
    lxw_format* f = d->book ? workbook_add_format(d->book) : nullptr;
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
    d->styles.append(style);
    d->formats.push_back(f);
    return int(d->styles.size());
}

void XlsxSheetWriter::set_width(int column, double chars)
{
    if (d->ok)
        d->check(worksheet_set_column(d->sheet, lxw_col_t(column), lxw_col_t(column), chars, nullptr));
}

void XlsxSheetWriter::text(int row, int column, const QString& value, int style)
{
    if (!d->ok)
        return;
    QStringView s(value);
    if (s.size() > xlsx_max_cell_chars) {
        qsizetype cut = xlsx_max_cell_chars;
        // A surrogate pair split by the limit would leave half a character. If the unit at index
        // 32766 is a high surrogate, the cut moves from 32767 to 32766.
        if (s.at(cut - 1).isHighSurrogate())
            --cut;
        s.truncate(cut);
    }
    // One buffer for every cell: the library copies the text.
    d->utf8.resize(s.size() * 3 + 1);
    // Three bytes per UTF-16 unit suffice (a surrogate pair takes four for its two units), and the
    // extra byte holds the terminator.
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
    if (d->ok && style > 0)
        d->check(worksheet_write_blank(d->sheet, lxw_row_t(row), lxw_col_t(column), d->format(style)));
}

bool XlsxSheetWriter::close()
{
    if (!d->book)
        return false;
    if (!d->ok) {
        d->abandon();
        return false;
    }
    // workbook_close() frees the workbook even when it fails, so the pointers are given up before
    // the call and the destructor has nothing left to free.
    lxw_workbook* book = std::exchange(d->book, nullptr);
    d->sheet = nullptr;
    if (workbook_close(book) == LXW_NO_ERROR)
        return true;
    QFile::remove(d->path);
    return false;
}

std::optional<double> xlsx_serial_day(const QDate& date)
{
    if (!date.isValid() || date < QDate(1900, 1, 1))
        return std::nullopt;
    // The day that never was shifts the count from March on: 1900-02-28 is 59 and 1900-03-01 is
    // 61, counted from an epoch one day earlier.
    const QDate epoch = date < QDate(1900, 3, 1) ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    return double(epoch.daysTo(date));
}

std::optional<double> xlsx_serial_datetime(const QDateTime& time)
{
    const std::optional<double> day = xlsx_serial_day(time.date());
    if (!day)
        return std::nullopt;
    // Noon is 43200000 ms into the day, which adds 0.5.
    return *day + time.time().msecsSinceStartOfDay() / 86400000.0;
}

QString xlsx_decimal_format(int decimals)
{
    return decimals > 0 ? QStringLiteral("0.") + QString(decimals, QLatin1Char('0')) : QStringLiteral("0");
}

bool xlsx_target_usable(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo target(path);
    return !target.isDir() && QFileInfo(target.absolutePath()).isDir();
}
