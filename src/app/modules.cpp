/*
 * Hands the main menu's item table to the rights window's outline, then lets six modules register
 * themselves, all within one guarded run.
 */
#include "modules.h"

#include "administration_module.h"
#include "mainmenu.h"
#include "masterdata_module.h"
#include "menuoutline.h"
#include "operations_module.h"
#include "pricing_module.h"
#include "tracking_module.h"
#include "waybill_module.h"

#include <mutex>

void register_modules()
{
    // A later call returns at once, and a call from another thread waits until the first run has
    // ended.
    static std::once_flag once;
    std::call_once(once, [] {
        // The rights window shows the menu from the table the menu is built from.
        QList<MenuOutlineEntry> outline;
        for (const MenuItemDef& def : MainMenu::menu_items())
            outline.append({def.name, def.parent, def.caption});
        menu_outline::set(std::move(outline));
        register_tracking();
        register_operations();
        register_administration();
        register_masterdata();
        register_pricing();
        register_waybill();
    });
}
