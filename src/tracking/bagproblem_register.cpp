/*
 * Registers a factory that builds a parentless bag-problem window under its form name.
 */
#include "tracking_module.h"

#include "formregistry.h"
#include "s_problem_bagmanagefrm.h"

void register_bagproblem_windows()
{
    form_registry::add(Ts_problem_bagmanageform::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new Ts_problem_bagmanageform; });
}
