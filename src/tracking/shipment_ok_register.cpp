/*
 * Puts the factories of two monitor windows into the form registry under their form_name; both
 * ignore the FormArgs they are called with.
 */
#include "formregistry.h"
#include "s_ok_managefrm.h"
#include "s_shipment_managefrm.h"
#include "tracking_module.h"

void register_shipment_ok_windows()
{
    form_registry::add(Ts_shipment_manageForm::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new Ts_shipment_manageForm; });
    form_registry::add(Ts_ok_manageForm::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new Ts_ok_manageForm; });
}
