#pragma once

// The waybill module's windows, registered once at start. Each part of the
// module registers its own windows.

void register_waybill();

// The customs item line list and the line dialog (customslines_register.cpp).
void register_customslines_windows();
