#include "administration_module.h"

void register_syslog_windows()
{
}
