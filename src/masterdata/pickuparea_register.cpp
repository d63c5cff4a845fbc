/*
 * Registers a factory that builds a new pickup-area window and ignores its arguments.
 */
#include "masterdata_module.h"

#include "formregistry.h"
#include "jb_base_pickupareafrm.h"

void register_pickuparea_windows()
{
    form_registry::add(Tjb_base_PickupAreaform::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new Tjb_base_PickupAreaform; });
}
