#pragma once

// The master-data module's windows, registered once at start. Each part of
// the module registers its own windows.

void register_masterdata();

void register_customer_windows();   // customer file, editor and search
void register_custplace_windows();  // a customer's pickup places and notes
void register_consignee_windows();  // consignee book and picker
void register_deliarea_windows();   // delivery-area picker and page
void register_station_windows();    // stations
void register_courier_windows();    // couriers and areas
void register_pickuparea_windows(); // pickup areas with their customers and couriers
void register_dest_windows();       // destinations
void register_codetable_windows();  // payment terms, goods names, routes, fee names, currencies
void register_exch_windows();       // exchange rates
void register_prob_windows();       // status and problem codes
void register_arded_windows();      // receivable and payable subjects
void register_fuel_windows();       // fuel surcharges
