#include "masterdata_module.h"

void register_codetable_windows()
{
}
