#include "pricing_module.h"

void register_pricing()
{
    register_quotefile_windows();
}
