#pragma once

// The pricing module's windows, registered once at start. Each part of the
// module registers its own windows.

void register_pricing();

void register_cost_windows();
