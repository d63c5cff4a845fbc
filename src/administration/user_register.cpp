#include "administration_module.h"

void register_user_windows()
{
}
