/*
 * Registers the customs detail window, building a new one for each request.
 */
#include "waybill_module.h"

#include "c_cocustom_staticfrm.h"
#include "formregistry.h"

void register_cocustom_static_windows()
{
    form_registry::add(Tc_cocustom_staticform::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new Tc_cocustom_staticform; });
}
