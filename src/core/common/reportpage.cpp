#include "reportpage.h"

#include "apppath.h"
#include "inifile.h"

#include <QFileInfo>

namespace {

const QString printer_ini = QStringLiteral("\\printer.ini");

}  // namespace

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
