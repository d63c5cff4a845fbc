/*
 * Turns a parameter block and a copied set of rows into a saved workbook on a worker thread.
 * start_export() takes both copies in the caller's thread; the worker checks them into a layout,
 * opens a new or a template sheet and feeds it titles, headers and then one record at a time
 * before it saves. Progress goes out through report(). At two points, before replacing a file and
 * after saving it, the worker waits in report_and_wait() until resume_export() or stop_export() is
 * called.
 */
#include "co_common_excel.h"
#include "co_common_excel_sheet.h"
#include "decimal.h"
#include "recordset.h"
#include "xlsxsheetwriter.h"


#include <QFileInfo>
#include <QtDebug>

// ----------------------------------------------------------------- the block

TCo_common_excel::TCo_common_excel() = default;

TCo_common_excel::~TCo_common_excel() = default;

// A copy, so edits to the block after the start do not reach a running worker. The string lists
// are implicitly shared by Qt: copying them is cheap, and a later change on one side detaches it
// from the other.
ExcelExportSettings TCo_common_excel::settings() const
{
    ExcelExportSettings s;
    s.column_fields = column_fields;
    s.column_decimals = column_decimals;
    s.column_titles = column_titles;
    s.column_font_sizes = column_font_sizes;
    s.column_borders = column_borders;
    s.column_widths = column_widths;
    s.title_texts = title_texts;
    s.title_font_sizes = title_font_sizes;
    s.title_rows = title_rows;
    s.title_cols = title_cols;
    s.serial_column = serial_column;
    s.file_name = file_name;
    s.use_template = use_template;
    s.template_file = template_file;
    return s;
}

void TCo_common_excel::start_export()
{
    export_thread.reset();
    std::optional<SharedRows> rows;
    // With no data set, or a closed one, `rows` stays empty and the worker starts all the same. It
    // then reports steps 7 and 8, so the dialog ends this case like other failures.
    if (dataset && dataset->is_active())
        rows = dataset->shared_rows();
    export_thread.reset(new TCo_common_excelthread(progress_window.data(), settings(), std::move(rows)));
    export_thread->start();
}

void TCo_common_excel::stop_export()
{
    if (export_thread)
        export_thread->terminate_worker();
}

void TCo_common_excel::resume_export()
{
    if (export_thread)
        export_thread->resume();
}

// ---------------------------------------------------------------- the worker

namespace {

// Writes one row's value of a column to the sheet.
void write_value(ExcelSheetOut& sheet, int row, int col, FieldKind kind, const QVariant& v)
{
    // Settled before the null test below, which would otherwise leave the cell empty where a NULL
    // has to show 0.
    if (kind == FieldKind::Boolean) {
        // NULL counts as false.
        sheet.number(row, col, !v.isNull() && v.toBool() ? 1 : 0);
        return;
    }
    if (!v.isValid() || v.isNull()) {
        sheet.empty(row, col);
        return;
    }
    switch (kind) {
    case FieldKind::Text:
        sheet.text(row, col, v.toString());
        return;
    case FieldKind::Integer:
        // The sheet takes doubles, which hold integers exactly up to 2^53 (9007199254740992).
        sheet.number(row, col, double(v.toLongLong()));
        return;
    case FieldKind::Float:
        sheet.number(row, col, v.toDouble());
        return;
    case FieldKind::Decimal: {
        // A zero amount leaves its cell empty.
        const std::optional<Decimal> d = Decimal::from_variant(v);
        // What does not parse as a decimal, or overflows one, goes out as its own text, so its
        // digits stay readable.
        if (!d || d->is_overflow())
            sheet.text(row, col, v.toString());
        else if (d->is_zero())
            sheet.empty(row, col);
        else
            sheet.decimal(row, col, *d);
        return;
    }
    case FieldKind::Date:
        // A date without a serial day is written as ISO text instead of a number; date-times below
        // do the same.
        if (const std::optional<double> day = xlsx_serial_day(v.toDate()))
            sheet.number(row, col, *day);
        else
            sheet.text(row, col, v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
        return;
    case FieldKind::DateTime:
        if (const std::optional<double> time = xlsx_serial_datetime(v.toDateTime()))
            sheet.number(row, col, *time);
        else
            sheet.text(row, col, v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        return;
    case FieldKind::Time:
        // A time is a fraction of a day of 86400000 ms: 06:00 is 21600000 ms and gives 0.25.
        sheet.number(row, col, v.toTime().msecsSinceStartOfDay() / 86400000.0);
        return;
    case FieldKind::Bytes:
        sheet.empty(row, col);
        return;
    case FieldKind::Boolean:
    case FieldKind::Other:
        break;
    }
    // Kinds without a rule of their own are judged by the value they hold: integral and floating
    // types become numbers, the rest text.
    if (is_integral_value(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        sheet.number(row, col, v.toDouble());
    else
        sheet.text(row, col, v.toString());
}

}  // namespace

TCo_common_excelthread::TCo_common_excelthread(QObject* report_to, ExcelExportSettings settings,
                                               std::optional<SharedRows> rows, int message_number)
    : WorkerThread(report_to, message_number), settings_(std::move(settings)), rows_(std::move(rows))
{
    setObjectName(QStringLiteral("TCo_common_excelthread"));
}

TCo_common_excelthread::~TCo_common_excelthread()
{
    // Joined here because run() uses settings_, rows_ and saved_, which are destroyed as soon as
    // this body ends; the base destructor would be too late.
    stop_and_join(-1);
}

QString TCo_common_excelthread::output_file() const
{
    return export_xlsx_file_name(settings_.file_name);
}

bool TCo_common_excelthread::saved() const
{
    return saved_.load();
}

void TCo_common_excelthread::run()
{
    export_to_excel();
}

void TCo_common_excelthread::export_to_excel()
{
    report(1, 1);
    const QString output = output_file();
    // Asked before anything is touched; a No ends here. (A folder of that
    // name is no file to replace: the export fails on it below.)
    if (!output.isEmpty() && QFileInfo(output).isFile() && !report_and_wait(9, 1))
        return;

    // The reason goes to the log alone, since the posted steps carry no text. After a stop nothing
    // is reported, neither step 7 nor step 8.
    const auto failed = [this](const QString& why) {
        if (stop_requested())
            return;
        qWarning("Excel export: %s", qUtf8Printable(why));
        report(7, 1);
        report(8, 1);
    };
    if (output.isEmpty())
        return failed(QStringLiteral("no file name"));
    if (!rows_)
        return failed(QStringLiteral("no open data set"));
    ExcelLayout layout;
    QString why;
    if (!make_excel_layout(settings_, rows_->fields(), rows_->row_count(), &layout, &why))
        return failed(why);
    // The library would find these only when it writes the file at the end.
    if (!settings_.use_template && !xlsx_target_usable(output))
        return failed(QStringLiteral("cannot write %1").arg(output));

    const std::unique_ptr<ExcelSheetOut> sheet =
        settings_.use_template ? template_sheet(settings_.template_file, output) : new_workbook_sheet(output);
    if (!sheet || !sheet->ok())
        return failed(settings_.use_template ? QStringLiteral("cannot read the template %1").arg(settings_.template_file)
                                             : QStringLiteral("cannot create a workbook"));

    const int count = rows_->row_count();
    // With 100 records and titles in rows 1 and 2 this posts 102, while step 4 below counts sheet
    // rows and ends at 103 (header in row 3). The receiver has to cap it.
    report(3, count + int(layout.titles.size()));
    // The order is fixed: prepare() sets up the column looks that later cells use, and titles,
    // header and records then follow from top to bottom, as a new workbook needs.
    sheet->prepare(layout);
    for (const ExcelTitleCell& title : std::as_const(layout.titles))
        sheet->title(title);
    if (layout.serial_column)
        sheet->header(1, QStringLiteral("序號"));
    for (qsizetype c = 0; c < layout.columns.size(); ++c)
        sheet->header(layout.first_data_col + int(c), layout.columns.at(c).title);

    // Raised before each record is written: with the header in row 3, record 0 goes to row 4 and
    // has serial number 1.
    int row = layout.header_row;
    for (int r = 0; r < count; ++r) {
        if (stop_requested())
            return;  // abandoned: the sheet is dropped unsaved
        ++row;
        if (layout.serial_column)
            sheet->number(row, 1, r + 1);
        for (qsizetype c = 0; c < layout.columns.size(); ++c) {
            const ExcelDataColumn& column = layout.columns.at(c);
            const int col = layout.first_data_col + int(c);
            if (column.field < 0)
                sheet->empty(row, col);
            else
                write_value(*sheet, row, col, column.kind, rows_->value(r, column.field));
        }
        if (!sheet || !sheet->ok())
            return failed(QStringLiteral("writing row %1 failed").arg(row));
        report(4, row);
    }

    report(5, 1);
    // The last point at which a stop still prevents the file; once save() is called, the export
    // runs to its end.
    if (stop_requested())
        return;
    if (!sheet->save())
        return failed(QStringLiteral("saving %1 failed").arg(output));
    // Set before step 6 goes out, so saved() is already true for whoever handles that step. The
    // result of the wait is not used, because the file exists whichever way it ends.
    saved_ = true;
    // The dialog resumes once its box has been seen.
    report_and_wait(6, count);
    report(8, 1);
}
