/*
 * Registers a factory that builds a new Tjb_base_probform and ignores its arguments.
 */
#include "masterdata_module.h"

#include "formregistry.h"
#include "jb_base_probfrm.h"

void register_prob_windows()
{
    form_registry::add(Tjb_base_probform::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new Tjb_base_probform; });
}
