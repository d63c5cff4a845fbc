#pragma once

// The paper of a report, kept in printer.ini of the application folder.

#include <QString>
#include <QStringList>

#include <optional>

// --- Report paper (printer.ini in the application folder) ----------------------
// [SIZE] SIZE=<paper>,<paper>,... (the papers of the station);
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

// The papers of the station: [SIZE] SIZE split at ",", each name trimmed,
// empty names left out. Empty when there is no printer.ini.
QStringList printer_papers();
// The paper section [SIZE] names for a report key, trimmed; empty when there
// is none (no file, no entry).
QString report_paper_name(const QString& report_key);
// PGSIZE, PGWIDTH, PGHEIGHT and PGBIN of a paper section, each trimmed and
// read as a whole number; nothing when the section or one of them is missing
// or not a whole number. The values are as written (a width of 0 included).
std::optional<ReportPage> read_paper(const QString& section);
// Names `section` as the paper of a report in [SIZE]; the paper section is
// not touched. False when the file cannot be written or a name cannot be
// stored.
bool set_report_paper(const QString& report_key, const QString& section);
