/*
 * Registers two shipping windows under their names, each with a factory that builds a new dialog
 * per call, and enters the bag window's report in the catalogue.
 */
#include "operations_module.h"

#include "formregistry.h"
#include "reportcatalogue.h"
#include "s_shipment_bagoutdlg.h"
#include "s_shipment_ref1dlg.h"

void register_shipweigh_windows()
{
    form_registry::add(QStringLiteral("s_shipment_ref1dialog"), -1,
                       [](const FormArgs&) -> QWidget* { return new Ts_shipment_ref1dialog; });
    form_registry::add(QStringLiteral("s_shipment_bagout_dialog"), -1,
                       [](const FormArgs&) -> QWidget* { return new Ts_shipment_bagout_dialog; });

    // The whole-bag list prints the buffer's bag rows.
    report::CatalogueEntry entry;
    entry.file = Ts_shipment_bagout_dialog::report_name;
    // These rows stand for whole bags, so waybill columns such as jobno, refno and pcs are not
    // offered to the report.
    entry.datasets = {{QStringLiteral("ADOQuery"),
                       {"id", "mani_id", "bagno", "stat_code", "stat_name", "stat_date", "stat_time", "date",
                        "loc_code", "loc_name", "ctrno", "ctrname", "n2", "c1", "c2", "operator", "manino"}}};
    entry.memos = {"Memo_companyname", "Memo_reachdate", "Memo_lister", "Memo_datetime"};
    report::catalogue::add(entry);
}
