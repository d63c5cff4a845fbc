/*
 * Builds the receiving list's print and declares its templates to the report catalogue. print_list
 * picks a template by the login network, fills the memos from the company, the user and the app
 * clock, and hands both with the live record set to run_report. declare_reports registers the same
 * files with the columns and memo names, so the two sides must agree on the data set name, the
 * memo names and the file names.
 */
#include "address_weig_prints.h"

#include "company.h"
#include "loginvalues.h"
#include "recordset.h"
#include "reportcatalogue.h"
#include "reportprint.h"

#include "appclock.h"

#include <QDateTime>

namespace address_weig_prints {

namespace {

// Built on first use and shared by both templates, since declare_reports gives each entry this
// same list.
const QStringList& columns()
{
    static const QStringList names = {
        "jobno",  "mani_id", "date",    "datem",     "enaddr1",   "product",  "pcs",      "weig",
        "actual", "n5",      "cod_charge", "made",   "traffic",   "cc",       "cur",      "cc_charge",
        "loc_code", "operator", "manino", "remark",  "ctrno",     "clno",     "enconsin2", "shipp",
        "custno", "shipp1",  "bagno",   "dest",      "enaddr2",   "tran_code", "tran_name", "mutliated",
        "value",  "hub",     "enaddr3", "sdzip",     "connote"};
    return names;
}

}  // namespace

QString template_for(const QString& network)
{
    // Spaces and case are ignored, so " KX " also gives s_address_3.frf; any other network, an
    // empty one included, falls to s_address.frf.
    if (network.trimmed().compare(QLatin1String("kx"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("s_address_3.frf");
    return QStringLiteral("s_address.frf");
}

const QStringList& template_files()
{
    // Must hold every name template_for can return: declare_reports walks this list, so a template
    // left out here would be printed without having been declared.
    static const QStringList files{QStringLiteral("s_address.frf"), QStringLiteral("s_address_3.frf")};
    return files;
}

QList<QPair<QString, QString>> memos(const QString& company_name, const QString& userid, const QString& now_text)
{
    return {{QStringLiteral("Memo_companyname"), company_name},
            {QStringLiteral("Memo_lister"), QStringLiteral("制表人：") + userid},
            {QStringLiteral("Memo_datetime"), QStringLiteral("列印時間：") + now_text},
            {QStringLiteral("Memo_reachdate"), QStringLiteral("入庫日期：") + now_text}};
}

void declare_reports()
{
    for (const QString& file : template_files()) {
        report::CatalogueEntry entry;
        entry.file = file;
        entry.datasets = {{QStringLiteral("ADOQuery"), columns()}};
        entry.memos = {QStringLiteral("Memo_companyname"), QStringLiteral("Memo_lister"),
                       QStringLiteral("Memo_datetime"), QStringLiteral("Memo_reachdate")};
        report::catalogue::add(entry);
    }
}

bool print_list(QWidget* owner, RecordSet* list, bool by_party)
{
    // Leaves before the sort is touched, so a refused print needs nothing restored.
    if (!list || !list->is_active() || list->is_empty())
        return false;
    const QString file = template_for(login().login_network);
    // A list printed by party needs each party's rows together.
    const QString sort_before = list->sort();
    if (by_party)
        list->set_sort(QStringLiteral("clno, id"));
    ReportJob job;
    job.file = file;
    job.datasets = {{QStringLiteral("ADOQuery"), list}};
    job.memos = memos(company().company_cname, login().login_userid,
                      date_time_text(app_now()));
    job.page_key = report_key;
    const bool shown = run_report(owner, job);
    // The record set belongs to the caller and is printed in place, so its earlier order is put
    // back whether or not the report was shown.
    if (by_party)
        list->set_sort(sort_before);
    return shown;
}

}  // namespace address_weig_prints
