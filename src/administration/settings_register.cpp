#include "administration_module.h"

void register_settings_windows()
{
}
