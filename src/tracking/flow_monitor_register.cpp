/*
 * Registers four windows under their form names, each with a factory that ignores its FormArgs and
 * returns a new widget without a parent. It also enters the in-out window's report in the
 * catalogue, with the fields and memos its template can use.
 */
#include "formregistry.h"
#include "reportcatalogue.h"
#include "s_inout_managefrm.h"
#include "s_return_managefrm.h"
#include "s_runoff_frm.h"
#include "s_shipment_weigmanagefrm.h"
#include "tracking_module.h"

void register_flow_monitor_windows()
{
    form_registry::add(Ts_inout_manageForm::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new Ts_inout_manageForm; });
    form_registry::add(Ts_runoff_Form::form_name, -1, [](const FormArgs&) -> QWidget* { return new Ts_runoff_Form; });
    form_registry::add(Ts_return_manageForm::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new Ts_return_manageForm; });
    form_registry::add(Ts_shipment_weigmanageForm::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new Ts_shipment_weigmanageForm; });
    // The eight names repeat the columns selected by inoutmonitor::in_out, so a column renamed
    // there has to be renamed here too.
    report::catalogue::add({Ts_inout_manageForm::report_file,
                            {{QStringLiteral("ADOQuery"),
                              {"jobno", "pcs", "ctrno", "ctrname", "date", "operator", "loc_name", "jobno_p2"}}},
                            Ts_inout_manageForm::report_memos(),
                            {}});
}
