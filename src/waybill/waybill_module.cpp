#include "waybill_module.h"

void register_waybill()
{
    register_customslines_windows();
}
