/*
 * Holds one shared paper setting and reads a fresh one from printer.ini; reading leaves the shared
 * value alone, so the caller must assign it.
 */
#include "listpaper.h"

#include "reportpage.h"

ListPaper& list_paper()
{
    static ListPaper paper;
    return paper;
}

ListPaper read_list_paper()
{
    const QString name = report_paper_name(QStringLiteral("CURRSIZE"));
    if (name.isEmpty())
        return {};
    const std::optional<ReportPage> page = read_paper(name);
    if (!page || page->width <= 0)
        return {};
    return {page->size_code, page->width, page->height, page->bin};
}
