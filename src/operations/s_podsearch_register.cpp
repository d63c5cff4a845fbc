/*
 * Registers a factory that creates the query window under its form name.
 */
#include "operations_module.h"

#include "formregistry.h"
#include "s_podsearchfrm.h"

void register_podsearch_windows()
{
    form_registry::add(Ts_podsearchForm::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new Ts_podsearchForm; });
}
