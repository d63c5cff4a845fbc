#include "masterdata_module.h"

void register_courier_windows()
{
}
