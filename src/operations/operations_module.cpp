#include "operations_module.h"

void register_operations()
{
}
