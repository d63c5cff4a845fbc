#include "masterdata_module.h"

void register_dest_windows()
{
}
