/*
 * Registers the three address windows with the form registry, so that other modules can open them
 * by name, and describes the batch receiving report to the report catalogue. Each factory ignores
 * its FormArgs and makes a new window per call.
 */
#include "operations_module.h"

#include "formregistry.h"
#include "reportcatalogue.h"
#include "s_address1_dlg.h"
#include "s_address_deletefrm.h"
#include "s_address_twodlg.h"

void register_address_windows()
{
    form_registry::add(QStringLiteral("s_address1_dialog"), -1,
                       [](const FormArgs&) -> QWidget* { return new Ts_address1_dialog; });
    form_registry::add(QStringLiteral("s_address_twodialog"), -1,
                       [](const FormArgs&) -> QWidget* { return new Ts_address_twodialog; });
    form_registry::add(QStringLiteral("s_address_deleteform"), -1,
                       [](const FormArgs&) -> QWidget* { return new Ts_address_deleteform; });

    // The batch receiving list prints the buffer's rows.
    report::CatalogueEntry entry;
    entry.file = Ts_address_twodialog::report_file;
    // Dataset and column names are plain strings that the compiler cannot check against the record
    // set, so a renamed column has to be changed here too. Several, such as stat_code and n2, are
    // the names append_pickup() writes.
    entry.datasets = {{QStringLiteral("ADOQuery"),
                       {"id", "mani_id", "jobno", "refno", "bagno", "stat_code", "stat_name", "stat_date",
                        "stat_time", "date", "loc_code", "loc_name", "ctrno", "ctrname", "pcs", "n1", "n2",
                        "scale_weig", "c1", "c2", "dest", "operator", "manino", "visible", "isserver", "remark"}}};
    entry.memos = {"Memo_companyname", "Memo_reachdate", "Memo_lister", "Memo_datetime"};
    report::catalogue::add(entry);
}
