#pragma once

// Which menu items are governed by rights (the rows of stagg_kestrova), as
// the rights window keeps them: the menu tree it offers, the rows it shows,
// what a save sends, and the procedure that adds or removes one item's row.
//
// The menu tree is the first ten top menus of the main menu (the settings
// menu, the eleventh, is never governed) with their items down to the
// fourth level, separators left out. A node stands for the item named in
// its component name ("N" and the item's number); a component named
// otherwise (t1, say) is no governed item: it would otherwise be read as
// another item's number and remove that item's row.

#include "dataclass.h"
#include "menuoutline.h"

#include <QList>
#include <QSet>
#include <QString>

class RecordSet;

namespace item_rights {

// The main menu's top menus that are governed, and how deep.
constexpr int governed_top_menus = 10;
constexpr int governed_depth = 4;

struct MenuNode {
    QString caption;
    QString component;  // "N31"
    int level = 1;      // 1 for a top menu
};

// The menu tree in node order (each node before its children).
QList<MenuNode> menu_tree(const QList<MenuOutlineEntry>& menu, int top_menus = governed_top_menus,
                          int depth = governed_depth);

// The item number of a component name: the digits after a leading "N" (in
// any case); empty when the name is no governed item.
QString item_number(const QString& component);

// A row of the table as the rows tree shows it.
struct ItemRow {
    QString item_id;
    QString item_name;
    int item_num = 1;
};
QList<ItemRow> item_rows(const RecordSet& table);

// Whether the item has a row among `kept` item ids.
bool is_kept(const QString& item_id, const QSet<QString>& kept);

struct ItemChange {
    bool add = true;  // false: remove the item's row
    QString item_id;
    QString item_name;
    int item_num = 1;
};

// In node order: a ticked node whose item has no row is added, an unticked
// one whose item has a row is removed. `ticked` holds one tick per node.
QList<ItemChange> changes(const QList<MenuNode>& nodes, const QList<bool>& ticked, const QSet<QString>& kept);

}  // namespace item_rights

// Adds or removes the row of one menu item.
class Tupdateitem_id : public DataClass {
public:
    explicit Tupdateitem_id(ServerLink* link = nullptr);

    // Every change in one round trip and one transaction: all are written or
    // none. A user the server refuses (no administrator) fails with SQLSTATE
    // 42501 in `error`.
    bool send(const QList<item_rights::ItemChange>& list, DbError* error);

private:
    bool addordel_ = false;
    QString item_id_;
    QString item_name_;
    qint32 item_num_ = 0;
};
