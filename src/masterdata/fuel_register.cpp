/*
 * Registers the fuel-surcharge list under its form name, making a new window per call.
 */
#include "masterdata_module.h"

#include "formregistry.h"
#include "fuel_basicfrm.h"

void register_fuel_windows()
{
    form_registry::add(QStringLiteral("fuel_basicform"), -1,
                       [](const FormArgs&) -> QWidget* { return new Tfuel_basicform(); });
}
