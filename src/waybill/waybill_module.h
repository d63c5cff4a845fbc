#pragma once

// The waybill module's windows, registered once at start. Each part of the
// module registers its own windows.

void register_waybill();

// Check submission and the unchecked list (checksubmit_register.cpp).
void register_checksubmit_windows();
// Cost correction (costcorrection_register.cpp).
void register_costcorrection_windows();
