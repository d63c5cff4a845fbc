/*
 * Makes the shipping window available by name through a factory that builds a new dialog on each
 * call, and enters its report in the catalogue with the columns and memos it may use.
 */
#include "operations_module.h"

#include "formregistry.h"
#include "reportcatalogue.h"
#include "s_shipment_refdlg.h"

void register_shipment_windows()
{
    form_registry::add(QStringLiteral("s_shipment_refdialog"), -1,
                       [](const FormArgs&) -> QWidget* { return new Ts_shipment_refdialog; });

    // The shipping list prints the buffer's rows.
    report::CatalogueEntry entry;
    // The file name comes from the dialog's own constant, so window and catalogue cannot disagree.
    entry.file = Ts_shipment_refdialog::report_name;
    entry.datasets = {{QStringLiteral("ADOQuery"),
                       {"id", "mani_id", "jobno", "refno", "bagno", "stat_code", "stat_name", "stat_date",
                        "stat_time", "date", "loc_code", "loc_name", "ctrno", "ctrname", "pcs", "n1", "n2",
                        "scale_weig", "c1", "c2", "dest", "operator", "manino", "visible", "isserver", "remark"}}};
    entry.memos = {"Memo_companyname", "Memo_reachdate", "Memo_lister", "Memo_datetime"};
    report::catalogue::add(entry);
}
