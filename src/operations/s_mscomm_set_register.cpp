/*
 * Registers the scale settings window by name, with a factory that builds a new parentless dialog.
 */
#include "operations_module.h"

#include "formregistry.h"
#include "s_mscomm_setdlg.h"

void register_mscomm_set_windows()
{
    form_registry::add(Ts_mscomm_setdialog::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new Ts_mscomm_setdialog; });
}
