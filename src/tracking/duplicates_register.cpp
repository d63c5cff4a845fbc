/*
 * Registers how the duplicate-scan window is built, with a new form for each request.
 */
#include "formregistry.h"
#include "s_delete_repeatfrm.h"
#include "tracking_module.h"

void register_duplicate_windows()
{
    form_registry::add(Ts_delete_repeatForm::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new Ts_delete_repeatForm; });
}
