/*
 * Registers the factory that builds a new user window per call.
 */
#include "administration_module.h"

#include "formregistry.h"
#include "u_userfrm.h"

void register_userlist_windows()
{
    form_registry::add(Tu_userForm::form_name, -1, [](const FormArgs&) -> QWidget* { return new Tu_userForm; });
}
