#include "administration_module.h"

void register_basedata_windows()
{
}
