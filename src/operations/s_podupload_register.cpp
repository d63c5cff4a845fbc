/*
 * Registers a factory that builds the upload window and ignores the FormArgs.
 */
#include "operations_module.h"

#include "formregistry.h"
#include "s_poduploadfrm.h"

void register_podupload_windows()
{
    form_registry::add(Ts_podupload_form::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new Ts_podupload_form; });
}
