/*
 * Runs the six registration functions of the pricing parts in sequence.
 */
#include "pricing_module.h"

void register_pricing()
{
    register_hubarea_windows();
    register_quotefile_windows();
    register_cost_windows();
    register_bargainquote_windows();
    register_bargain_print();
    register_bargain_windows();
}
