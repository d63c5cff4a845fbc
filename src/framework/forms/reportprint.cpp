/*
 * Prepares and runs one report job: finds and loads the template, binds the record sets through an
 * adapter, fills the memos, settles the paper, then prints or previews. Each failure is shown to
 * the owner and ends the job with false.
 */
#include "reportprint.h"

#include "appclock.h"
#include "apppath.h"
#include "mycommon.h"
#include "recordset.h"
#include "reportpage.h"
#include "reportview.h"
#include "seam.h"

#include <QFileInfo>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

// A record set's rows as they are in view: the window's sort and filter.
class RecordSetSource final : public report::DataSource {
public:
    explicit RecordSetSource(const RecordSet& set) : rows_(set.shared_rows())
    {
        // Names are taken once, in field order, so a position in names_ is also the field index
        // that value() expects.
        for (const FieldDef& f : rows_.fields())
            names_.append(f.name);
    }
    int row_count() const override { return rows_.row_count(); }
    QStringList field_names() const override { return names_; }
    QVariant value(int row, int field) const override { return rows_.value(row, field); }

private:
    SharedRows rows_;
    QStringList names_;
};

}  // namespace

std::unique_ptr<report::DataSource> record_set_source(const RecordSet& set)
{
    return std::make_unique<RecordSetSource>(set);
}

QString report_template_path(const QString& file)
{
    const QString path = app_path(QStringLiteral("\\report_kestrova\\") + file);
    // A directory of that name counts as missing, because only a regular file passes.
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

QString report_print_time_text()
{
    return QStringLiteral("列印時間：") + date_time_text(app_now());
}

void apply_report_page_size(const QString& report_key, report::Report& report)
{
    // Without a page entry the report keeps the paper it already has.
    const std::optional<ReportPage> page = report_page_size(report_key);
    if (!page)
        return;
    report.set_paper(report::Paper{page->size_code, page->width, page->height, false});
}

bool run_report(QWidget* owner, const ReportJob& job)
{
    const QString path = report_template_path(job.file);
    if (path.isEmpty()) {
        seam::information(owner, job.missing_text.isEmpty() ? job.file + QStringLiteral("文件不存在！！！")
                                                            : job.missing_text);
        return false;
    }
    report::Report report;
    if (!report.load(path)) {
        seam::error(owner, report.error());
        return false;
    }
    // The report is given plain pointers, so this vector owns the sources and must live until the
    // print or preview returns. Growing it moves the owning pointers, not the sources, so earlier
    // bindings stay valid.
    std::vector<std::unique_ptr<report::DataSource>> sources;
    for (const auto& [name, set] : job.datasets) {
        // A null set is skipped and its data-set name stays unbound.
        if (!set)
            continue;
        sources.push_back(record_set_source(*set));
        report.bind(name, sources.back().get());
    }
    for (const auto& [name, text] : job.memos)
        report.set_memo_text(name, text);
    // Paper is settled from general to particular, and the last call counts: the page key first,
    // then the caller's own paper, then the half sheet if the user says Yes. Changing this order
    // changes which one wins.
    if (!job.page_key.isEmpty())
        apply_report_page_size(job.page_key, report);
    if (job.paper)
        report.set_paper(*job.paper);
    if (job.ask_half_sheet) {
        seam::MessageRequest ask;
        ask.owner = owner;
        ask.icon = seam::Icon::Warning;
        ask.title = seam::title_warning;
        ask.text = QStringLiteral("是否打印半張紙？");
        ask.buttons = seam::Yes | seam::No;
        ask.default_button = seam::No;
        if (seam::message(ask) == seam::Yes)
            report.set_paper(report::Paper::half_sheet());
    }
    const bool done = job.direct ? report::print_direct(owner, report) : report::preview(owner, report);
    // A failure that leaves no error text is reported as having no usable printer.
    if (!done) {
        seam::error(owner, report.error().isEmpty() ? QStringLiteral("沒有可用的印表機！！！") : report.error());
        return false;
    }
    return true;
}
