/*
 * Registers the destination list under its form name; each factory call makes a new window.
 */
#include "masterdata_module.h"

#include "dest_newfrm.h"
#include "formregistry.h"

void register_dest_windows()
{
    form_registry::add(Tdest_newform::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new Tdest_newform(); });
}
