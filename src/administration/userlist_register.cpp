#include "administration_module.h"

void register_userlist_windows()
{
}
