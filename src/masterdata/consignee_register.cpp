#include "masterdata_module.h"

void register_consignee_windows()
{
}
