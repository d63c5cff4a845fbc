#pragma once

// The waybill module's windows, registered once at start. Each part of the
// module registers its own windows.

void register_waybill();

// 運單簡易錄入 (c_import_simp_register.cpp).
void register_import_simp_windows();
