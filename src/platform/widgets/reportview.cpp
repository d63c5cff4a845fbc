/*
 * Shows a report in a modal print preview or sends it straight to a printer. Both paths prepare
 * the report, apply its settings to a QPrinter and have it render there, a negative result meaning
 * failure. The printer factory kept here is shared state that only direct printing consults.
 */
#include "reportview.h"

#include "report.h"
#include "seam.h"

#include <QAction>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>
#include <QWidget>

namespace report {

namespace {

PrinterFactory& factory()
{
    // Starts out empty, and while it is empty print_direct() builds its own high-resolution
    // printer.
    static PrinterFactory f;
    return f;
}

void set_up(QPrinter* printer, const Report& report)
{
    printer->setFullPage(true);
    printer->setPageLayout(report.page_layout());
    printer->setCopyCount(report.copies());
    printer->setDocName(report.name());
}

}  // namespace

bool preview(QObject* owner, Report& report)
{
    if (!report.prepare())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    set_up(&printer, report);
    QPrintPreviewDialog dialog(&printer, qobject_cast<QWidget*>(owner));
    dialog.setObjectName(QStringLiteral("report_preview"));
    dialog.setWindowTitle(QStringLiteral("預覽 - %1").arg(report.name()));
    // Cleared by a failed paint and not set again, so one bad render makes preview() return false
    // even if a later repaint succeeds.
    bool ok = true;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
        // Each paint request puts the report's layout, copies and name back over what the dialog
        // changed on the printer.
        set_up(target, report);
        if (report.render(target) < 0)
            ok = false;
    });
    // The preview's own toolbar prints, zooms and pages through; saving as
    // PDF is ours.
    if (auto* bar = dialog.findChild<QToolBar*>()) {
        bar->addSeparator();
        QAction* save = bar->addAction(QStringLiteral("另存PDF"));
        save->setObjectName(QStringLiteral("action_save_pdf"));
        QObject::connect(save, &QAction::triggered, &dialog, [&dialog, &report] {
            QString file = seam::save_file_name(&dialog, QStringLiteral("另存PDF"), QString(),
                                                QStringLiteral("PDF (*.pdf)"));
            if (file.isEmpty())
                return;
            // "list" becomes "list.pdf", while "LIST.PDF" stays as typed.
            if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
                file += QStringLiteral(".pdf");
            if (!report.export_pdf(file))
                seam::error(&dialog, report.error());
        });
    }
    seam::run_dialog(&dialog);
    return ok;
}

bool print_direct(QObject* owner, Report& report)
{
    Q_UNUSED(owner);
    if (!report.prepare())
        return false;
    std::unique_ptr<QPrinter> printer = factory() ? factory()() : std::make_unique<QPrinter>(QPrinter::HighResolution);
    // An installed factory may hand back null, hence the test before isValid().
    if (!printer || !printer->isValid())
        return false;
    set_up(printer.get(), report);
    return report.render(printer.get()) >= 0;
}

PrinterFactory set_printer_factory(PrinterFactory f)
{
    PrinterFactory previous = std::move(factory());
    factory() = std::move(f);
    return previous;
}

}  // namespace report
