/*
 * Registers two windows under their form names, each with a factory that builds a new, parentless
 * window at every call.
 */
#include "administration_module.h"

#include "formregistry.h"
#include "u_groupfrm.h"
#include "user_managefrm.h"

void register_group_windows()
{
    form_registry::add(QStringLiteral("u_groupform"), -1, [](const FormArgs&) -> QWidget* {
        return new Tu_groupform;
    });
    form_registry::add(Tuser_manageForm::form_name, -1, [](const FormArgs&) -> QWidget* {
        return new Tuser_manageForm;
    });
}
