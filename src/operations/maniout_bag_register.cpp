/*
 * Puts the monitor, bag scan and bag-in windows into the form registry, each under the name its
 * own class holds and with a factory that makes a new parentless window per call, then declares
 * the bag query's reports.
 */
#include "operations_module.h"

#include "bagquery.h"
#include "formregistry.h"
#include "s_baginfrm.h"
#include "s_maniout_managefrm.h"
#include "s_pod_baglistfrm.h"

void register_maniout_bag_windows()
{
    form_registry::add(Ts_maniout_manageForm::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new Ts_maniout_manageForm; });
    form_registry::add(Ts_pod_baglist_form::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new Ts_pod_baglist_form; });
    form_registry::add(Ts_bagin_form::form_name, -1, [](const FormArgs&) -> QWidget* { return new Ts_bagin_form; });
    bagquery::declare_reports();
}
