#pragma once

// A tree whose nodes can carry check boxes: the rights of a user group and
// the stations a message goes to are chosen by ticking nodes.
//
// - CheckBoxes (false at creation) shows or hides the boxes. Without them
//   every node reports itself checked; the ticks set meanwhile are kept and
//   show again when the boxes come back.
// - Nodes are reached by their absolute index: the order in which a walk
//   from the first root visits them, each node before its children.
// - A tick changes only through the node's check state (a click on its box,
//   Space on the current node, set_checked(), or QTreeWidgetItem::
//   setCheckState()); each of these first asks OnCheckChanging, which may
//   refuse, and then emits OnCheckChanged. Without OnCheckChanging every
//   change is carried out and OnCheckChanged is not emitted. A request
//   that would not change the tick asks nothing and reports nothing. A
//   refused click on a box is dropped whole: the selection stays where it
//   was.
// - Ticks live in the nodes, not in the view's native window, so they
//   survive anything that re-creates that window (a change of window flags,
//   a new parent).
//
// Nodes are made with add_node() (TCheckTreeNode). A plain QTreeWidgetItem
// put into the tree by other means keeps Qt's own check state and no veto;
// without a check state it counts as checked.

#include <QTreeWidget>

#include <functional>

class TCheckTreeView;

class TCheckTreeNode : public QTreeWidgetItem {
public:
    static constexpr int node_type = QTreeWidgetItem::UserType + 104;

    explicit TCheckTreeNode(const QString& text);

    // The tick as stored, whether or not the boxes are shown.
    bool ticked() const { return ticked_; }

    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant& value) override;

private:
    friend class TCheckTreeView;
    void store(bool ticked);
    void repaint() { emitDataChanged(); }

    bool ticked_ = false;
};

class TCheckTreeView : public QTreeWidget {
    Q_OBJECT
public:
    // Asked before a tick changes; set can_check false to refuse. can_check
    // is true when the handler is called.
    using CheckChangingEvent = std::function<void(TCheckTreeView* sender, QTreeWidgetItem* node, bool& can_check)>;

    explicit TCheckTreeView(QWidget* parent = nullptr);
    ~TCheckTreeView() override;

    bool CheckBoxes() const { return check_boxes_; }
    void setCheckBoxes(bool on);

    // Empty: every change is allowed.
    CheckChangingEvent OnCheckChanging;

    // A node under `parent` (a root when nullptr), after its last child.
    TCheckTreeNode* add_node(QTreeWidgetItem* parent, const QString& text);

    int node_count() const;
    // nullptr when the index is out of range.
    QTreeWidgetItem* node(int index) const;
    // -1 when the node is not in this tree.
    int node_index(const QTreeWidgetItem* node) const;

    // The tick of the node with that absolute index: true without boxes or
    // for a node without a check state, false for an index out of range.
    bool get_checked(int index) const;
    // Ticks or unticks that node, through the veto; nothing for an index out
    // of range.
    void set_checked(int index, bool checked);
    bool is_checked(const QTreeWidgetItem* node) const;
    // True when the tick changed (the veto allowed it).
    bool set_node_checked(QTreeWidgetItem* node, bool checked);
    // Every node, in index order, each through the veto.
    void set_all_checked(bool checked);

    // Where the node's box is drawn and takes clicks (viewport coordinates);
    // empty without boxes or when the node is not shown.
    QRect check_box_rect(const QTreeWidgetItem* node) const;

signals:
    // After a tick changed, while OnCheckChanging is set.
    void OnCheckChanged(QTreeWidgetItem* node);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    friend class TCheckTreeNode;
    // The way every tick of a TCheckTreeNode changes.
    bool request_check(TCheckTreeNode* node, bool checked);
    bool allows(QTreeWidgetItem* node);
    // Asks the veto for a press on a box; false when the press is refused.
    bool vet_press(QMouseEvent* event);

    bool check_boxes_ = false;
    // A node whose box press the veto already allowed: its release toggles
    // it without asking again.
    TCheckTreeNode* approved_ = nullptr;
    // A refused press: its release (and a double click) are dropped too.
    bool dropping_press_ = false;
};
