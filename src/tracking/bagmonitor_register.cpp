/*
 * Ties the form's name to a factory that creates a new window per call.
 */
#include "tracking_module.h"

#include "formregistry.h"
#include "s_bag_managefrm.h"

void register_bagmonitor_windows()
{
    form_registry::add(Ts_bag_manageForm::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new Ts_bag_manageForm; });
}
