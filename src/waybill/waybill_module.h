#pragma once

// The waybill module's windows, registered once at start. Each part of the
// module registers its own windows.

void register_waybill();

// Check dialog A (checka_register.cpp).
void register_checka_windows();
