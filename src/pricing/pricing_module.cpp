#include "pricing_module.h"

void register_pricing()
{
    register_cost_windows();
}
