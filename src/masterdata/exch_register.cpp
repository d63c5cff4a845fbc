/*
 * Registers Tjb_base_exchform under its form name; each factory call makes a new window.
 */
#include "masterdata_module.h"

#include "formregistry.h"
#include "jb_base_exchfrm.h"

void register_exch_windows()
{
    form_registry::add(Tjb_base_exchform::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new Tjb_base_exchform; });
}
