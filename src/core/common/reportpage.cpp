/*
 * Looks up and stores report papers in two steps: an entry in [SIZE] maps a report key to a
 * section name, and that section holds the four numbers of the paper. Lookups go through
 * existing_ini, which opens the file anew on each call, so no settings object is shared between
 * calls. Writers ask for a separate write path and do not need the file to exist beforehand.
 */
#include "reportpage.h"

#include "apppath.h"
#include "inifile.h"

#include <QFileInfo>

namespace {

const QString printer_ini = QStringLiteral("\\printer.ini");
const QString size_section = QStringLiteral("SIZE");

// printer.ini when it exists.
std::optional<IniFile> existing_ini()
{
    const QString path = app_path(printer_ini);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return std::nullopt;
    return IniFile(path);
}

// Takes an already opened file, so report_page_size can follow the key to its section and read the
// paper without opening printer.ini twice.
std::optional<ReportPage> read_paper(const IniFile& ini, const QString& section)
{
    bool ok = true;
    const auto read = [&](const QString& key) {
        bool number = false;
        const int value = ini.read_string(section, key).trimmed().toInt(&number);
        // A failed toInt also gives 0, so the flag is what tells a missing or malformed entry from
        // a written 0. Once false it stays false: with PGWIDTH "21cm" the whole paper is refused,
        // even if the other three are numbers.
        ok = ok && number;
        return value;
    };
    ReportPage page;
    page.size_code = read(QStringLiteral("PGSIZE"));
    page.width = read(QStringLiteral("PGWIDTH"));
    page.height = read(QStringLiteral("PGHEIGHT"));
    page.bin = read(QStringLiteral("PGBIN"));
    if (!ok)
        return std::nullopt;
    return page;
}

}  // namespace

std::optional<ReportPage> report_page_size(const QString& report_key)
{
    const auto ini = existing_ini();
    if (!ini)
        return std::nullopt;
    const QString section = ini->read_string(size_section, report_key).trimmed();
    if (section.isEmpty())
        return std::nullopt;
    const std::optional<ReportPage> page = read_paper(*ini, section);
    // From here on the report does have an entry, so an unusable paper gives the defaults and not
    // an empty result, which would mean the page stays as designed. Testing page first keeps the
    // width from being read out of an empty optional.
    if (!page || page->width <= 0)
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
        && ini.write_integer(section, QStringLiteral("PGBIN"), page.bin) && set_report_paper(report_key, section);
}

QStringList printer_papers()
{
    const auto ini = existing_ini();
    if (!ini)
        return {};
    QStringList papers;
    // The list sits in the same section as the report entries, so SIZE is not available as a
    // report key. A value of "A4, ,B5" gives A4 and B5; a missing entry splits into one empty
    // name, which is dropped.
    for (const QString& name : ini->read_string(size_section, QStringLiteral("SIZE")).split(QLatin1Char(','))) {
        const QString paper = name.trimmed();
        if (!paper.isEmpty())
            papers.append(paper);
    }
    return papers;
}

QString report_paper_name(const QString& report_key)
{
    const auto ini = existing_ini();
    return ini ? ini->read_string(size_section, report_key).trimmed() : QString();
}

std::optional<ReportPage> read_paper(const QString& section)
{
    const auto ini = existing_ini();
    if (!ini || section.trimmed().isEmpty())
        return std::nullopt;
    return read_paper(*ini, section);
}

bool set_report_paper(const QString& report_key, const QString& section)
{
    if (section.trimmed().isEmpty())
        return false;
    const QString path = app_path_for_write(printer_ini);
    if (path.isEmpty())
        return false;
    IniFile ini(path);
    return ini.write_string(size_section, report_key, section);
}
