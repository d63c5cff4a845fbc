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

#include <xlsxwriter.h>

#include <map>

namespace {

const QString fieldtype_ini = QStringLiteral("\\fieldtype.ini");
const QString printer_ini = QStringLiteral("\\printer.ini");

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
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    if (!grid || !info.isFile() || !info.isReadable())
        return false;
    const QString entry = IniFile(path).read_string(caption, caption).trimmed();
    if (entry.isEmpty())
        return false;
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
    IniFile ini(path);
    return ini.write_string(caption, caption, titles.join(QLatin1Char(';')));
}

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
    grid->set_sort_marker(column, SortMarker::Up);
    sort_grid_by_field(grid, grid->column(column).field, true);
}

void toggle_column_sort(DataGrid* grid, int column)
{
    if (!is_open(grid) || column < 0 || column >= grid->column_count())
        return;
    const bool ascending = grid->sort_marker(column) != SortMarker::Up;
    grid->set_sort_marker(column, ascending ? SortMarker::Up : SortMarker::Down);
    sort_grid_by_field(grid, grid->column(column).field, ascending);
}

// ------------------------------------------------------------------------- Excel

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

// Sheet limits of the format.
constexpr int max_sheet_rows = 1048576;
constexpr int max_sheet_columns = 16384;
constexpr int max_cell_chars = 32767;

class XlsxWriter {
public:
    explicit XlsxWriter(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        tmpdir_ = QFile::encodeName(QDir::tempPath());
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = tmpdir_.data();
        book_ = workbook_new_opt(name.constData(), &options);
        if (book_)
            sheet_ = workbook_add_worksheet(book_, nullptr);
        ok_ = book_ && sheet_;
    }
    ~XlsxWriter()
    {
        if (book_)
            workbook_close(book_);
    }
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    bool ok() const { return ok_; }

    // Writing stops at the first failure; close() reports it.
    bool close()
    {
        lxw_workbook* book = std::exchange(book_, nullptr);
        const bool closed = book && workbook_close(book) == LXW_NO_ERROR;
        return ok_ && closed;
    }

    void set_width(int column, double chars) { check(worksheet_set_column(sheet_, lxw_col_t(column), lxw_col_t(column), chars, nullptr)); }

    void text(int row, int column, const QString& value)
    {
        if (!ok_)
            return;
        QString s = value;
        if (s.size() > max_cell_chars) {
            qsizetype cut = max_cell_chars;
            if (s.at(cut - 1).isHighSurrogate())
                --cut;
            s.truncate(cut);
        }
        check(worksheet_write_string(sheet_, lxw_row_t(row), lxw_col_t(column), s.toUtf8().constData(), nullptr));
    }

    void number(int row, int column, double value, lxw_format* format = nullptr)
    {
        if (ok_)
            check(worksheet_write_number(sheet_, lxw_row_t(row), lxw_col_t(column), value, format));
    }

    void boolean(int row, int column, bool value)
    {
        if (ok_)
            check(worksheet_write_boolean(sheet_, lxw_row_t(row), lxw_col_t(column), value ? 1 : 0, nullptr));
    }

    lxw_format* format(const QString& number_format)
    {
        auto it = formats_.find(number_format);
        if (it != formats_.end())
            return it->second;
        lxw_format* f = workbook_add_format(book_);
        if (f)
            format_set_num_format(f, number_format.toUtf8().constData());
        formats_.emplace(number_format, f);
        return f;
    }

private:
    void check(lxw_error e)
    {
        if (e != LXW_NO_ERROR)
            ok_ = false;
    }

    QByteArray tmpdir_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    bool ok_ = false;
    std::map<QString, lxw_format*> formats_;
};

// "0", "0.0", "0.00" … for a scale.
QString decimal_format(int scale)
{
    return scale > 0 ? QStringLiteral("0.") + QString(scale, QLatin1Char('0')) : QStringLiteral("0");
}

// The sheet's serial day of a date (1900-01-01 is 1, and the sheet counts a
// 29 February 1900 that never was); nothing before 1900.
std::optional<double> serial_day(const QDate& date)
{
    if (!date.isValid() || date < QDate(1900, 1, 1))
        return std::nullopt;
    const QDate epoch = date < QDate(1900, 3, 1) ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    return double(epoch.daysTo(date));
}

struct ExportColumn {
    int field = -1;
    FieldDef def;
};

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
    if (shown.size() > max_sheet_columns || rows >= max_sheet_rows)
        return false;

    // The library reports these on stderr when it finds them at the end.
    const QFileInfo target(path);
    if (target.isDir() || !QFileInfo(target.absolutePath()).isDir())
        return false;
    XlsxWriter out(path);
    if (!out.ok())
        return false;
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
    lxw_format* date_format = out.format(QStringLiteral("yyyy/mm/dd"));
    lxw_format* datetime_format = out.format(QStringLiteral("yyyy/mm/dd hh:mm:ss"));
    lxw_format* time_format = out.format(QStringLiteral("hh:mm:ss"));
    QList<lxw_format*> decimal_formats;
    for (const ExportColumn& ec : std::as_const(columns))
        decimal_formats.append(ec.def.kind == FieldKind::Decimal && ec.def.scale >= 0
                                   ? out.format(decimal_format(ec.def.scale))
                                   : nullptr);

    for (int r = 0; r < rows && out.ok(); ++r) {
        const int row = r + 1;
        for (int c = 0; c < columns.size(); ++c) {
            const ExportColumn& ec = columns.at(c);
            if (ec.field < 0)
                continue;
            const QVariant v = rs->value(r, ec.field);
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
                if (const std::optional<Decimal> d = Decimal::from_variant(v); d && !d->is_overflow())
                    out.number(row, c, d->to_double(), decimal_formats.at(c));
                else
                    out.text(row, c, v.toString());
                break;
            case FieldKind::Boolean:
                out.boolean(row, c, v.toBool());
                break;
            case FieldKind::Date:
                if (const std::optional<double> day = serial_day(v.toDate()))
                    out.number(row, c, *day, date_format);
                else
                    out.text(row, c, RecordSetModel::display_text(v, ec.def));
                break;
            case FieldKind::DateTime: {
                const QDateTime t = v.toDateTime();
                if (const std::optional<double> day = serial_day(t.date()))
                    out.number(row, c, *day + t.time().msecsSinceStartOfDay() / 86400000.0, datetime_format);
                else
                    out.text(row, c, RecordSetModel::display_text(v, ec.def));
                break;
            }
            case FieldKind::Time:
                out.number(row, c, v.toTime().msecsSinceStartOfDay() / 86400000.0, time_format);
                break;
            case FieldKind::Bytes:
                break;
            case FieldKind::Text:
            case FieldKind::Other:
                out.text(row, c, v.toString());
                break;
            }
        }
    }
    if (out.close())
        return true;
    QFile::remove(path);
    return false;
}

}  // namespace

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
    const QString section = ini.read_string(QStringLiteral("SIZE"), report_key).trimmed();
    if (section.isEmpty())
        return std::nullopt;
    bool ok = true;
    const auto read = [&](const QString& key) {
        bool number = false;
        const int value = ini.read_string(section, key).trimmed().toInt(&number);
        ok = ok && number;
        return value;
    };
    ReportPage page;
    page.size_code = read(QStringLiteral("PGSIZE"));
    page.width = read(QStringLiteral("PGWIDTH"));
    page.height = read(QStringLiteral("PGHEIGHT"));
    page.bin = read(QStringLiteral("PGBIN"));
    if (!ok || page.width <= 0)
        return ReportPage{};
    return page;
}

bool write_report_page_size(const QString& report_key, const QString& section, const ReportPage& page)
{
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
        if (combo->currentText() != item)
            combo->set_value_text(item);
        return true;
    }
    return false;
}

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
    const QString text = combo->currentText().trimmed();
    if (text != combo->currentText())
        combo->set_value_text(text);
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == text)
            return;
    combo->setFocus();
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
    for (int attempt = 0; attempt < 100; ++attempt) {
        const quint32 n = QRandomGenerator::global()->generate();
        const QString path = dir.filePath(QStringLiteral("~SM%1.tmp").arg(n, 8, 16, QLatin1Char('0')).toUpper());
        QFile file(path);
        // Creating the file is what makes the name ours.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file.close();
            file.remove();
            return path;
        }
        if (!QFileInfo(dir.path()).isDir())
            break;
    }
    return {};
}

bool confirm_delete_row(RecordSet* record_set, QWidget* owner)
{
    if (!record_set || !record_set->is_active() || record_set->is_empty())
        return false;
    if (seam::ask(owner, QStringLiteral("你真的要刪除這條記錄嘛！！！"), QMessageBox::Yes | QMessageBox::No,
                  QMessageBox::No)
        != QMessageBox::Yes)
        return false;
    DbError error;
    if (!record_set->remove(&error)) {
        seam::error(owner, error.text.isEmpty() ? QStringLiteral("刪除記錄失敗！！！") : error.text);
        return false;
    }
    return true;
}

bool list_user_groups(QWidget* owner, QStringList& groups)
{
    groups.clear();
    bool ok = false;
    if (TDataModule1* module = TDataModule1::instance()) {
        DbError error;
        QSqlDatabase db = module->ADOConnection.database(&error);
        if (db.isOpen()) {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            if (query.exec(QStringLiteral("SELECT * FROM stagg_kestrova LIMIT 1"))) {
                const QSqlRecord record = query.record();
                const bool admin = login().login_group == QLatin1String("ADMIN");
                // The first three columns describe the menu item; the rest
                // are one column per group.
                for (int i = 3; i < record.count(); ++i) {
                    const QString name = record.fieldName(i);
                    if (name == QLatin1String("ADMIN") && !admin)
                        continue;
                    groups.append(name);
                }
                ok = true;
            }
        }
    }
    if (!ok)
        warn_table_open_failed(owner, QStringLiteral("stagg"));
    return ok;
}
