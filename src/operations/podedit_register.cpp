/*
 * Registers the edit and delete windows of scan records under fixed text names, each with a
 * factory that makes a new parentless window.
 */
#include "formregistry.h"
#include "operations_module.h"
#include "s_poddeletefrm.h"
#include "s_podupdatefrm.h"

void register_podedit_windows()
{
    form_registry::add(QStringLiteral("s_podupdate_Form"), -1,
                       [](const FormArgs&) -> QWidget* { return new Ts_podupdate_Form; });
    form_registry::add(QStringLiteral("s_poddeleteForm"), -1,
                       [](const FormArgs&) -> QWidget* { return new Ts_poddeleteForm; });
}
