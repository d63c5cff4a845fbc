/*
 * Registers the courier list and area list windows under their form names; each factory ignores
 * its arguments and returns a new window.
 */
#include "masterdata_module.h"

#include "formregistry.h"
#include "jb_base_areafrm.h"
#include "jb_base_sectorfrm.h"

void register_courier_windows()
{
    form_registry::add(Tjb_base_sectorform::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new Tjb_base_sectorform; });
    form_registry::add(Tjb_base_areaform::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new Tjb_base_areaform; });
}
