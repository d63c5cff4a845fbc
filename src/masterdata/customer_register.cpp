#include "masterdata_module.h"

void register_customer_windows()
{
}
