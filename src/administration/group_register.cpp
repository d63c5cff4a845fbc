#include "administration_module.h"

void register_group_windows()
{
}
