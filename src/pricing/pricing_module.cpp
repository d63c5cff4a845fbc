#include "pricing_module.h"

void register_pricing()
{
}
