/*
 * Registers a factory that makes a new To_bargainform and ignores its arguments.
 */
#include "pricing_module.h"

#include "formregistry.h"
#include "o_bargainfrm.h"

void register_bargain_windows()
{
    form_registry::add(To_bargainform::form_name, -1, [](const FormArgs&) -> QWidget* { return new To_bargainform; });
}
