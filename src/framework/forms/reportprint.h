#pragma once

// Printing a report the way every window does: the template from
// report_kestrova of the application folder ("<file>文件不存在！！！" when it
// is missing), the window's record sets bound by data-set name, the memos
// filled, the paper from printer.ini, the half sheet or the caller's own,
// then the preview (or the printer, for the prints that go there directly).

#include "report.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

#include <memory>

class QWidget;
class RecordSet;

// A record set's rows as they are in view (the window's sort and filter),
// as a report's data source; the rows are shared, not copied.
std::unique_ptr<report::DataSource> record_set_source(const RecordSet& set);

struct ReportJob {
    ReportJob() = default;
    explicit ReportJob(QString file_, QList<QPair<QString, const RecordSet*>> datasets_ = {},
                       QList<QPair<QString, QString>> memos_ = {})
        : file(std::move(file_)), datasets(std::move(datasets_)), memos(std::move(memos_))
    {
    }

    // File name in report_kestrova, found without regard to case.
    QString file;
    // Data-set name → record set (not owned); rows print in the set's
    // current sort and filter.
    QList<QPair<QString, const RecordSet*>> datasets;
    // Memo name → text, printed as it is. A memo the template lacks is
    // skipped.
    QList<QPair<QString, QString>> memos;
    // printer.ini [SIZE] key of the report (apply_report_page_size); empty:
    // the template's own paper.
    QString page_key;
    // A paper of the caller's own (the list paper values), applied instead
    // of the page key's.
    std::optional<report::Paper> paper;
    // Ask "是否打印半張紙？" (title "警告", default No); Yes prints on the
    // half sheet.
    bool ask_half_sheet = false;
    // Print on the default printer instead of previewing.
    bool direct = false;
    // The missing-template message; empty: the file name + "文件不存在！！！".
    QString missing_text;
};

// Runs the job; every failure is shown to the user on `owner`. False when
// nothing was shown or printed.
bool run_report(QWidget* owner, const ReportJob& job);

// The path of a template in report_kestrova, empty when there is none.
QString report_template_path(const QString& file);

// "列印時間：" + now, as the prints fill Memo_datetime.
QString report_print_time_text();

// Applies the paper of `report_key` in printer.ini to the report's first
// page, portrait: nothing when there is no printer.ini or no entry for the
// key; A4 as a custom size (256, 2100 × 2970) when the paper cannot be read.
void apply_report_page_size(const QString& report_key, report::Report& report);
