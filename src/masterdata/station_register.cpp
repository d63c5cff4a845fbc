#include "masterdata_module.h"

void register_station_windows()
{
}
