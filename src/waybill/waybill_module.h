#pragma once

// The waybill module's windows, registered once at start. Each part of the
// module registers its own windows.

void register_waybill();

void register_checka_windows();  // check dialog A
void register_client_windows();  // the customer pick list
// The domestic waybill check and its lookup route (c_import_check_register.cpp).
void register_import_check_windows();
// Check submission and the unchecked list (checksubmit_register.cpp).
void register_checksubmit_windows();
// Cost correction (costcorrection_register.cpp).
void register_costcorrection_windows();
// The customs item line list and the line dialog (customslines_register.cpp).
void register_customslines_windows();
// 運單簡易錄入 (c_import_simp_register.cpp).
void register_import_simp_windows();
// The international waybill check dialog (c_import_inter_check_register.cpp).
void register_import_inter_check_windows();
// 報關袋號, the customs bag-code summary (c_cocustom_inoucode_register.cpp).
void register_cocustom_inoucode_windows();
// The customs detail list (cocustom_static_register.cpp).
void register_cocustom_static_windows();
