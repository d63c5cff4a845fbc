/*
 * Finds each node's parent through open_, where slot k - 1 holds the last node of level k: after
 * levels 1 and 3, a node of level 2 hangs from the first.
 */
#include "leveltree.h"

#include "checktreeview.h"

#include <algorithm>

TCheckTreeNode* LevelTreeFiller::add(const QString& text, int level)
{
    level = std::max(1, level);
    TCheckTreeNode* parent = nullptr;
    for (int k = std::min<int>(level - 1, open_.size()); k >= 1 && !parent; --k)
        parent = open_.at(k - 1);
    TCheckTreeNode* node = tree_->add_node(parent, text);
    // Shrinking forgets the deeper levels, which can take no more children; growing leaves null
    // slots that the parent search steps over.
    open_.resize(level);
    open_[level - 1] = node;
    return node;
}
