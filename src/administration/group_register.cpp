#include "administration_module.h"

#include "formregistry.h"
#include "u_groupfrm.h"

void register_group_windows()
{
    form_registry::add(QStringLiteral("u_groupform"), -1, [](const FormArgs&) -> QWidget* {
        return new Tu_groupform;
    });
}
