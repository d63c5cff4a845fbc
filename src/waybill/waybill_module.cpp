#include "waybill_module.h"

void register_waybill() {}
