#include "masterdata_module.h"

#include "formregistry.h"
#include "s_address_delidlg.h"
#include "stat_browsedlg.h"

void register_deliarea_windows()
{
    delivery_area::register_routes();
    // Opened by scale receiving and simple waybill entry: mode is the caller
    // kind, object the calling window.
    form_registry::add(Ts_address_delidialog::form_name, -1, [](const FormArgs& args) -> QWidget* {
        return Ts_address_delidialog::create_for_caller(args.mode, qobject_cast<QWidget*>(args.object.data()));
    });
    // A new page window each time; it goes into the main window's MDI area
    // itself.
    form_registry::add(Tstat_browsedialog::form_name, -1, [](const FormArgs& args) -> QWidget* {
        return Tstat_browsedialog::create_with_mode(args.mode);
    });
}
