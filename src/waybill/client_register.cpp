#include "waybill_module.h"

#include "formregistry.h"
#include "o_clientdlg.h"

void register_client_windows()
{
    // The customer pick list: mode is the caller code, object the window
    // that takes the chosen customer (o_clientdlg.h).
    form_registry::add(To_clientdialog::form_name, -1, [](const FormArgs& args) -> QWidget* {
        return To_clientdialog::create_for_caller(args.mode, qobject_cast<QWidget*>(args.object.data()));
    });
}
