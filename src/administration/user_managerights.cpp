/*
 * Flattens the main menu's outline into a list of nodes, compares the ticks set on it with the
 * items that have a row, and sends the differences to the server. The ticks are matched to the
 * nodes of menu_tree by position, and item_number ties a node to its row. What changes returns is
 * what Tupdateitem_id::send takes, one procedure run per entry.
 */
#include "user_managerights.h"

#include "recordset.h"
#include "storedproc.h"
#include "u_grouprights.h"

#include <QHash>

namespace item_rights {

namespace {

const QString separator = QStringLiteral("-");

// Depth first, so a node is followed at once by its own children. A name without children gives an
// empty list, which ends the recursion before the depth limit does.
void add_children(const QHash<QString, QList<const MenuOutlineEntry*>>& children, const QString& parent,
                  int level, int depth, QList<MenuNode>* nodes)
{
    if (level > depth)
        return;
    for (const MenuOutlineEntry* entry : children.value(parent)) {
        if (entry->caption == separator)
            continue;
        nodes->append({entry->caption, entry->name, level});
        add_children(children, entry->name, level + 1, depth, nodes);
    }
}

}  // namespace

QList<MenuNode> menu_tree(const QList<MenuOutlineEntry>& menu, int top_menus, int depth)
{
    // The lists hold pointers into `menu`, valid only during this call; the nodes copy the
    // strings.
    QHash<QString, QList<const MenuOutlineEntry*>> children;
    QList<const MenuOutlineEntry*> tops;
    for (const MenuOutlineEntry& entry : menu) {
        if (entry.parent.isEmpty())
            tops << &entry;
        else
            children[entry.parent] << &entry;
    }
    QList<MenuNode> nodes;
    // Counted before separators are left out: the menu bar's own order.
    for (const MenuOutlineEntry* top : tops.mid(0, top_menus)) {
        if (top->caption == separator || depth < 1)
            continue;
        nodes.append({top->caption, top->name, 1});
        add_children(children, top->name, 2, depth, &nodes);
    }
    return nodes;
}

QString item_number(const QString& component)
{
    // "N31" gives "31" and "n7" gives "7"; "t1", "N" and "N3a" give an empty string.
    if (component.size() < 2 || component.front().toUpper() != QLatin1Char('N'))
        return {};
    const QString number = component.mid(1);
    for (QChar c : number) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
    }
    return number;
}

QList<ItemRow> item_rows(const RecordSet& table)
{
    QList<ItemRow> rows;
    for (const group_rights::ItemRow& row : group_rights::item_rows(table, QString()))
        rows.append({row.item_id, row.item_name, row.item_num});
    return rows;
}

bool is_kept(const QString& item_id, const QSet<QString>& kept)
{
    // Only the id asked for is trimmed, so the set must hold trimmed ids.
    return kept.contains(item_id.trimmed());
}

QList<ItemChange> changes(const QList<MenuNode>& nodes, const QList<bool>& ticked, const QSet<QString>& kept)
{
    QList<ItemChange> list;
    for (int i = 0; i < nodes.size() && i < ticked.size(); ++i) {
        const MenuNode& node = nodes.at(i);
        const QString item = item_number(node.component);
        if (item.isEmpty())
            continue;
        const bool has_row = is_kept(item, kept);
        // Ticked without a row adds, unticked with a row removes; when both agree nothing is sent.
        if (ticked.at(i) != has_row)
            list.append({ticked.at(i), item, node.caption, node.level});
    }
    return list;
}

}  // namespace item_rights

Tupdateitem_id::Tupdateitem_id(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_updateitem_id20051105"), link)
{
    boolean("@addordel", addordel_);
    text("@item_id", item_id_, 20);
    text("@item_name", item_name_, 30);
    integer("@item_num", item_num_);
}

bool Tupdateitem_id::send(const QList<item_rights::ItemChange>& list, DbError* error)
{
    if (!is_prepared()) {
        const QString prepared = prepare();
        if (prepared != QLatin1String("1")) {
            *error = DbError::other(prepared);
            return false;
        }
    }
    if (list.isEmpty())
        return true;
    QList<QVariantList> runs;
    for (const item_rights::ItemChange& change : list) {
        // The parameters are bound to these members, so they must be filled before values_for_call
        // collects them for this run.
        addordel_ = change.add;
        item_id_ = change.item_id;
        item_name_ = change.item_name;
        item_num_ = change.item_num;
        runs.append(values_for_call());
    }
    // The procedure opens no row set: the runs only go out together.
    std::vector<pgcall::Reply> none;
    return proc->open_many(runs, &none, error);
}
