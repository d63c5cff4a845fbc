/*
 * Registers the two check list windows with the form registry, then connects the station lookup to
 * the unchecked list. The lookup finds the open window through its global pointer and hands it the
 * chosen code and name.
 */
#include "c_checkfrm.h"
#include "c_notcheckfrm.h"
#include "formregistry.h"
#include "lookupreturn.h"
#include "waybill_module.h"

void register_checksubmit_windows()
{
    form_registry::add(Tc_checkForm::form_name, -1, [](const FormArgs&) -> QWidget* { return new Tc_checkForm; });
    form_registry::add(Tc_notcheckForm::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new Tc_notcheckForm; });

    // The unchecked list's station (251).
    lookup_return::add(
        Tc_notcheckForm::station_caller_code, []() -> QWidget* { return c_notcheckForm.data(); },
        [](QWidget* w, const lookup_return::Choice& choice) {
            static_cast<Tc_notcheckForm*>(w)->choose_station(choice.code, choice.name);
        });
}
