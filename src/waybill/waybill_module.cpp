#include "waybill_module.h"

void register_waybill()
{
    register_checksubmit_windows();
    register_costcorrection_windows();
}
