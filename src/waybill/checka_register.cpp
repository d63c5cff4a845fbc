#include "waybill_module.h"

#include "c_import_inter_checkdlg1.h"
#include "formregistry.h"

void register_checka_windows()
{
    // Mode 1 is check mode (the menu's "提單檢核A"), 0 modify mode.
    form_registry::add(Tc_import_inter_checkdialog1::form_name, -1, [](const FormArgs& args) -> QWidget* {
        return Tc_import_inter_checkdialog1::create_in_mode(args.mode != 0);
    });
}
