/*
 * Registers the administration windows by calling the registration functions of four parts.
 */
#include "administration_module.h"

void register_administration()
{
    register_basedata_windows();
    register_settings_windows();
    register_syslog_windows();
    register_user_windows();
}
