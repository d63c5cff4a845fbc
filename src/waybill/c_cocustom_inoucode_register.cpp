/*
 * Registers the customs bag code window by form name, with a factory creating a new parentless
 * window per call.
 */
#include "waybill_module.h"

#include "c_cocustom_inoucodefrm.h"
#include "formregistry.h"

void register_cocustom_inoucode_windows()
{
    form_registry::add(Tc_cocustom_inoucodeform::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new Tc_cocustom_inoucodeform; });
}
