/*
 * Registers the receiving window under its form name, with a factory that makes a new window per
 * call, and declares its list templates.
 */
#include "operations_module.h"

#include "address_weig_prints.h"
#include "formregistry.h"
#include "s_address_weigdlg.h"

void register_address_weig_windows()
{
    form_registry::add(Ts_address_weigdialog::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new Ts_address_weigdialog; });
    address_weig_prints::declare_reports();
}
