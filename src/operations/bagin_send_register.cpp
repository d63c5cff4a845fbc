/*
 * Registers three windows with the form registry and declares the list prints of two of them. The
 * factories ignore their arguments and return a new window without a parent. The third window,
 * s_forecast_dialog, gets no catalogue entry here.
 */
#include "operations_module.h"

#include "formregistry.h"
#include "reportcatalogue.h"
#include "s_bagin_dlg.h"
#include "s_forecastdlg.h"
#include "s_senddlg.h"

namespace {

// Both lists print the buffer's rows.
void declare_list_print(const QString& file)
{
    // The two entries differ in their file name alone; a column or memo changed here changes for
    // both templates, so one that needs its own set must get its own entry.
    report::CatalogueEntry entry;
    entry.file = file;
    entry.datasets = {{QStringLiteral("ADOQuery"),
                       {"id", "mani_id", "jobno", "refno", "bagno", "stat_code", "stat_name", "stat_date",
                        "stat_time", "date", "loc_code", "loc_name", "ctrno", "ctrname", "pcs", "n1", "n2",
                        "scale_weig", "c1", "c2", "dest", "operator", "manino", "visible", "isserver", "remark"}}};
    entry.memos = {"Memo_companyname", "Memo_reachdate", "Memo_lister", "Memo_datetime"};
    report::catalogue::add(entry);
}

}  // namespace

void register_bagin_send_windows()
{
    form_registry::add(QStringLiteral("s_bagin_dialog"), -1,
                       [](const FormArgs&) -> QWidget* { return new Ts_bagin_dialog; });
    form_registry::add(QStringLiteral("s_senddialog"), -1,
                       [](const FormArgs&) -> QWidget* { return new Ts_senddialog; });
    form_registry::add(QStringLiteral("s_forecast_dialog"), -1,
                       [](const FormArgs&) -> QWidget* { return new Ts_forecast_dialog; });
    declare_list_print(Ts_bagin_dialog::report_name);
    declare_list_print(Ts_senddialog::report_name);
}
