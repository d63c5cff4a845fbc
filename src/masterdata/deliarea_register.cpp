#include "masterdata_module.h"

void register_deliarea_windows()
{
}
