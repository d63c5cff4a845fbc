#include "waybill_module.h"

#include "c_import_inter_checkdlg.h"
#include "formregistry.h"

void register_import_inter_check_windows()
{
    // Mode 1 is check mode ("提單檢核"), 0 modify mode ("提單修改").
    form_registry::add(Tc_import_inter_checkdialog::form_name, -1, [](const FormArgs& args) -> QWidget* {
        return Tc_import_inter_checkdialog::create_in_mode(args.mode != 0);
    });
}
