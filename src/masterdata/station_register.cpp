#include "masterdata_module.h"

#include "formregistry.h"
#include "station_newfrm.h"

void register_station_windows()
{
    // 站點資料 (menu N13), an MDI child in every mode.
    form_registry::add(Tstation_newform::form_name, -1,
                       [](const FormArgs&) -> QWidget* { return new Tstation_newform(); });
}
