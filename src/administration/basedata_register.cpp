/*
 * Enters the base-data update dialog in the form registry, with a function that makes a new dialog
 * at each call and ignores its arguments.
 */
#include "administration_module.h"

#include "a_update_basedlg.h"
#include "formregistry.h"

void register_basedata_windows()
{
    form_registry::add(QStringLiteral("a_update_basedialog"), -1,
                       [](const FormArgs&) -> QWidget* { return new Ta_update_basedialog; });
}
