#pragma once

// The operations module's windows and prints, registered once at start.

void register_operations();
