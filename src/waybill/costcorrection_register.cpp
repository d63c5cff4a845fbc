/*
 * Registers the cost correction window and connects the destination lookup to it. The lookup
 * reaches the open dialog through its global pointer and passes on the chosen code and name.
 */
#include "c_cost_checkdlg.h"
#include "formregistry.h"
#include "lookupreturn.h"
#include "waybill_module.h"

void register_costcorrection_windows()
{
    form_registry::add(Tc_cost_checkdialog::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new Tc_cost_checkdialog; });

    // The destination of the cost correction (371): code and name.
    lookup_return::add(
        Tc_cost_checkdialog::dest_caller_code, []() -> QWidget* { return c_cost_checkdialog.data(); },
        [](QWidget* w, const lookup_return::Choice& choice) {
            static_cast<Tc_cost_checkdialog*>(w)->choose_dest(choice.code, choice.name);
        });
}
