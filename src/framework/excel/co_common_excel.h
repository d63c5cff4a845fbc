#pragma once

// The Excel export engine. A caller creates the progress dialog
// (co_common_excelout_processdlg.h), fills the parameter block the dialog
// owns, and runs the dialog modally through the seam:
//
//     auto* dialog = new Tco_common_excelout_processdialog;
//     TCo_common_excel& block = *dialog->export_block;
//     block.column_fields << "clno" << "cname";
//     block.column_titles << "客戶代號" << "簡稱";
//     block.column_decimals << "0" << "0";
//     block.column_font_sizes << "11" << "11";
//     block.column_colors << "$000909FF" << "$000909FF";
//     block.column_borders << "1" << "1";
//     block.column_widths << "10" << "12";
//     block.title_texts << caption;   // one item per title line in each
//     block.title_font_sizes << "15"; // title list
//     block.title_flags << "1";
//     block.title_rows << "1";
//     block.title_cols << "3";
//     block.file_name = chosen_file;
//     block.dataset = grid->record_set();
//     seam::run_dialog(dialog);       // returns when the export has ended
//     dialog->deleteLater();
//
// The worker writes a copy of the data set's rows in view (its current sort
// and filter) taken when it starts, so the data set is never read from the
// worker and its current row does not move. New workbooks are written in
// constant memory; a template is copied and its first sheet filled. The
// output is always .xlsx (export_xlsx_file_name).

#include "recordset.h"
#include "rowset.h"
#include "workerthread.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class RecordSet;

// Posted by the export worker to the progress window: wParam the step,
// lParam a count.
inline constexpr int msg_excel_progress = 1525;

// What a worker needs of the block: plain values, copied when it starts.
struct ExcelExportSettings {
    QStringList column_fields;
    QStringList column_decimals;
    QStringList column_titles;
    QStringList column_font_sizes;
    QStringList column_borders;
    QStringList column_widths;
    QStringList title_texts;
    QStringList title_font_sizes;
    QStringList title_rows;
    QStringList title_cols;
    bool serial_column = false;
    QString file_name;
    bool use_template = false;
    QString template_file;
};

class TCo_common_excelthread;

// The parameter block. Per-column lists have one item per column of
// column_fields, in the same order; per-title lists one item per title of
// title_texts. Numbers are decimal texts. A missing per-column item takes
// the sheet's default (no title, default width and font size, no border).
class TCo_common_excel {
public:
    TCo_common_excel();
    // Stops a running worker; it ends by itself and is not waited for.
    ~TCo_common_excel();
    TCo_common_excel(const TCo_common_excel&) = delete;
    TCo_common_excel& operator=(const TCo_common_excel&) = delete;

    // Set by start_export().
    WorkerPtr<TCo_common_excelthread> export_thread;

    // A field name of the data set per column; an empty item makes an empty
    // text column.
    QStringList column_fields;
    // Decimal places of a decimal (numeric) column, an integer as text.
    QStringList column_decimals;
    QStringList column_titles;
    QStringList column_font_sizes;
    // Kept for the callers; the export does not read it.
    QStringList column_colors;
    // Excel line style of the column's cell borders ("1": continuous).
    QStringList column_borders;
    // Column width in characters; not used with a template.
    QStringList column_widths;

    QStringList title_texts;
    QStringList title_font_sizes;
    // Kept for the callers; the export does not read it.
    QStringList title_flags;
    // Sheet row and column of each title, 1-based.
    QStringList title_rows;
    QStringList title_cols;

    // A first column "序號" with the record number.
    bool serial_column = false;
    // The output as the user chose it (".xls" or no ending gives ".xlsx").
    QString file_name;
    // Receives msg_excel_progress; the dialog sets itself.
    QPointer<QObject> progress_window;
    // Exported from its first row in view to its last.
    RecordSet* dataset = nullptr;
    // Fill a copy of template_file instead of a new workbook.
    bool use_template = false;
    QString template_file;

    // Copies the rows of the data set (in the calling thread, which owns the
    // data set) and starts the worker on them. A worker already made is
    // released first.
    void start_export();
    // Tells the worker to stop and wakes it when it waits, so that it ends.
    void stop_export();
    // Wakes the worker when it waits for the user.
    void resume_export();

    ExcelExportSettings settings() const;
};

// The worker. Steps it posts (msg_excel_progress, count in lParam):
//  1 started; 9 the output exists (waits: resume = overwrite, stop = leave
//  it); 3 rows + titles; 4 the sheet row just written, once per row; 5
//  saving; 6 saved, count = rows (waits until resumed); 7 the export failed;
//  8 the end, after 3 … 7.
// A stop while it writes abandons the workbook: an earlier file of that
// name stays as it was and nothing new is left behind.
class TCo_common_excelthread : public WorkerThread {
    Q_OBJECT
public:
    // `rows`: the rows to write; nothing when there is no open data set
    // (the export then fails with step 7).
    TCo_common_excelthread(QObject* report_to, ExcelExportSettings settings, std::optional<SharedRows> rows,
                           int message_number = msg_excel_progress);
    ~TCo_common_excelthread() override;

    // The file written: the chosen name as .xlsx.
    QString output_file() const;
    // True once the workbook was saved completely.
    bool saved() const;

protected:
    void run() override;

private:
    void export_to_excel();

    const ExcelExportSettings settings_;
    const std::optional<SharedRows> rows_;
    std::atomic<bool> saved_{false};
};
