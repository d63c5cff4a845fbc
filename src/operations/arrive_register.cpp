/*
 * Makes two arrival windows known to the form registry and describes the arrival list to the
 * report catalogue. The factories ignore their arguments and return a fresh window without a
 * parent. Only the first window has a report declared here.
 */
#include "operations_module.h"

#include "formregistry.h"
#include "reportcatalogue.h"
#include "s_arrive_bagindlg.h"
#include "s_arrive_validdlg.h"

void register_arrive_windows()
{
    form_registry::add(QStringLiteral("s_arrive_validdialog"), -1,
                       [](const FormArgs&) -> QWidget* { return new Ts_arrive_validdialog; });
    form_registry::add(QStringLiteral("s_arrive_bagin_dialog"), -1,
                       [](const FormArgs&) -> QWidget* { return new Ts_arrive_bagin_dialog; });

    // The arrival list prints the buffer's rows.
    report::CatalogueEntry entry;
    // The name comes from the window class, so renaming the template there carries over to the
    // catalogue.
    entry.file = Ts_arrive_validdialog::report_name;
    entry.datasets = {{QStringLiteral("ADOQuery"),
                       {"id", "mani_id", "jobno", "refno", "bagno", "stat_code", "stat_name", "stat_date",
                        "stat_time", "date", "loc_code", "loc_name", "ctrno", "ctrname", "pcs", "n1", "n2",
                        "scale_weig", "c1", "c2", "dest", "operator", "manino", "visible", "isserver", "remark"}}};
    entry.memos = {"Memo_companyname", "Memo_reachdate", "Memo_lister", "Memo_datetime"};
    report::catalogue::add(entry);
}
