/*
 * Passes a single call on to the registration functions of the waybill parts, one after another.
 */
#include "waybill_module.h"

// A new part needs its own call here.
void register_waybill()
{
    register_client_windows();
    register_import_check_windows();
    register_checka_windows();
    register_checksubmit_windows();
    register_costcorrection_windows();
    register_customslines_windows();
    register_import_simp_windows();
    register_import_inter_check_windows();
    register_cocustom_inoucode_windows();
    register_cocustom_static_windows();
}
