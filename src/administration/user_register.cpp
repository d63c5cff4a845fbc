/*
 * Registers the user administration windows, the group windows before the user list.
 */
#include "administration_module.h"

void register_user_windows()
{
    register_group_windows();
    register_userlist_windows();
}
