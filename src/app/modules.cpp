#include "modules.h"

#include "administration_module.h"
#include "masterdata_module.h"
#include "operations_module.h"
#include "pricing_module.h"
#include "tracking_module.h"
#include "waybill_module.h"

#include <mutex>

void register_modules()
{
    static std::once_flag once;
    std::call_once(once, [] {
        register_tracking();
        register_operations();
        register_administration();
        register_masterdata();
        register_pricing();
        register_waybill();
    });
}
