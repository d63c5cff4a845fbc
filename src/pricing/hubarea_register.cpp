/*
 * Registers the pricing zone window under its form name, with a function that creates it.
 */
#include "pricing_module.h"

#include "formregistry.h"
#include "o_hub_areafrm.h"

void register_hubarea_windows()
{
    form_registry::add(To_hub_areaform::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new To_hub_areaform; });
}
