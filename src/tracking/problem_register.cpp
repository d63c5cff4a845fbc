#include "tracking_module.h"

#include "formregistry.h"
#include "s_problem_managefrm.h"

void register_problem_windows()
{
    // Mode 0 from the menus; mode 1 from track search with the number.
    form_registry::add(Ts_problem_manageForm::form_name, -1, [](const FormArgs& args) -> QWidget* {
        return Ts_problem_manageForm::create_for_jobno(args.mode == 1, args.mode == 1 ? args.texts.value(0) : QString());
    });
}
