/*
 * Registers the module's windows by calling one function per part in turn, so a new part also
 * needs its call here.
 */
#include "masterdata_module.h"

void register_masterdata()
{
    register_customer_windows();
    register_custplace_windows();
    register_consignee_windows();
    register_deliarea_windows();
    register_station_windows();
    register_courier_windows();
    register_pickuparea_windows();
    register_dest_windows();
    register_codetable_windows();
    register_exch_windows();
    register_prob_windows();
    register_arded_windows();
    register_fuel_windows();
}
