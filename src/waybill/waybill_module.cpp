#include "waybill_module.h"

void register_waybill()
{
    register_import_simp_windows();
}
