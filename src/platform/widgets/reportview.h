#pragma once

// The report on screen and on the printer: the print preview (print, zoom,
// page through, save as PDF) and direct printing. Both go through the seam,
// so tests see them without a window or a printer.

#include <QString>

#include <functional>
#include <memory>

class QObject;
class QPrinter;

namespace report {

class Report;

// Shows the preview modally (seam::run_dialog). False with the report's
// error when it cannot be laid out.
bool preview(QObject* owner, Report& report);

// Prints on the default printer, the report's copies. False with the
// report's error.
bool print_direct(QObject* owner, Report& report);

// Where direct printing goes: the default printer unless a test installs a
// factory (a QPrinter writing a PDF file). Returns the previous one.
using PrinterFactory = std::function<std::unique_ptr<QPrinter>()>;
PrinterFactory set_printer_factory(PrinterFactory factory);

}  // namespace report
