/*
 * Puts two window factories into the form registry; a window is built only when its factory runs.
 */
#include "formregistry.h"
#include "s_delete_repeatfrm.h"
#include "yw_oper_onemani_managefrm.h"
#include "tracking_module.h"

void register_scanrecord_monitor_windows()
{
    form_registry::add(Ts_delete_repeatForm::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new Ts_delete_repeatForm; });
    // The menu passes {with kinds, with forecast, …}.
    form_registry::add(Tyw_oper_onemani_manageform::form_name, -1, [](const FormArgs& args) -> QWidget* {
        // Numbers left out fall back to 1 and 0; {0, 1} gives false, true.
        return new Tyw_oper_onemani_manageform(nullptr, args.numbers.value(0, 1) != 0, args.numbers.value(1, 0) != 0);
    });
}
