#include "masterdata_module.h"

void register_custplace_windows()
{
}
