#pragma once

// Every module's registration (its windows in the form registry, its caller
// codes in the lookup's return table, the menu's outline for the rights
// window), run once however often it is called.
// The program calls it at start, before the first window opens.

void register_modules();
