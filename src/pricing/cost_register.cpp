/*
 * Registers a factory that builds a new cost window on each call.
 */
#include "pricing_module.h"

#include "formregistry.h"
#include "o_costfrm.h"

void register_cost_windows()
{
    form_registry::add(To_costForm::form_name, -1, [](const FormArgs&) -> QWidget* { return new To_costForm; });
}
