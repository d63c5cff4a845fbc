#pragma once

// The pricing module's windows, registered once at start. Each part of the
// module registers its own windows.

void register_pricing();

void register_hubarea_windows();  // pricing zones: schemes, areas, destinations
void register_quotefile_windows();  // general quote files and their dialogs
void register_cost_windows();
void register_bargainquote_windows();  // the contract price enquiry
void register_bargain_print();  // the contract prints' templates
void register_bargain_windows();  // quote contracts: list, header and audit
