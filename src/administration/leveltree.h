#pragma once

// Fills a check tree from a list whose entries carry their level in the menu
// (1 for a top menu), as the rights table and the menu list them: a node
// hangs from the last node added at the level above; a node whose level
// above has none hangs from the nearest level that has one, so a walk of the
// tree meets the nodes in list order (node i is entry i).

#include <QList>
#include <QString>

class TCheckTreeNode;
class TCheckTreeView;

class LevelTreeFiller {
public:
    explicit LevelTreeFiller(TCheckTreeView* tree) : tree_(tree) {}

    TCheckTreeNode* add(const QString& text, int level);

private:
    TCheckTreeView* tree_;
    QList<TCheckTreeNode*> open_;  // the last node of each level still open
};
