#pragma once

// The paper of a report, kept in printer.ini of the application folder.

#include <QString>

#include <optional>

// --- Report paper (printer.ini in the application folder) ----------------------
// [SIZE] <report key>=<paper section>; [<paper section>] PGSIZE, PGWIDTH,
// PGHEIGHT (tenths of a millimetre), PGBIN.

struct ReportPage {
    int size_code = 256;  // user-defined size
    int width = 2100;
    int height = 2970;
    int bin = -1;  // -1: the printer's default tray
    bool operator==(const ReportPage&) const = default;
};

// The paper of a report: nothing when the page stays as designed (no
// printer.ini, no entry for the key); the A4 defaults (size 256, 2100 x
// 2970, default tray) when the paper section cannot be read as whole
// numbers or its width is not above 0.
std::optional<ReportPage> report_page_size(const QString& report_key);
// Writes [SIZE] key=section and the paper section. False when the file
// cannot be written or a name cannot be stored.
bool write_report_page_size(const QString& report_key, const QString& section, const ReportPage& page);
