#pragma once

// The main window's full menu as plain entries, read-only for the windows
// that show the menu itself (the menu-rights window). The main window sits
// above the modules, so it hands its item table over here when the program
// starts; before that the outline is empty.

#include <QList>
#include <QString>

struct MenuOutlineEntry {
    QString name;     // the item's component name ("N31")
    QString parent;   // empty for a top menu
    QString caption;  // "-" for a separator
};

namespace menu_outline {

// Top menus in menu-bar order, each followed by its items in menu order.
void set(QList<MenuOutlineEntry> entries);
QList<MenuOutlineEntry> entries();

}  // namespace menu_outline
