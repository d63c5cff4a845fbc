/*
 * Registers a factory that builds the waybill form, without a parent, under its name.
 */
#include "waybill_module.h"

#include "c_import_simpfrm.h"
#include "formregistry.h"

void register_import_simp_windows()
{
    form_registry::add(Tc_import_simpForm::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new Tc_import_simpForm; });
}
