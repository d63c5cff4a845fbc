/*
 * Puts the vehicle window's factory into the form registry; its FormArgs are ignored.
 */
#include "tracking_module.h"

#include "c_vehiclemanagefrm.h"
#include "formregistry.h"

void register_vehicle_windows()
{
    form_registry::add(Tc_vehiclemanageForm::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new Tc_vehiclemanageForm; });
}
