/*
 * Keeps ticks in the nodes and lets a handler veto each change. A check state written to a
 * TCheckTreeNode arrives in setData(), which passes it to the tree's request_check(); that asks
 * OnCheckChanging, stores the tick and emits the notice. A mouse press on a box is vetted earlier,
 * before QTreeWidget sees it, and approved_ carries the consent to the toggle that follows, so the
 * handler is asked once per click. Calls by index walk the tree with QTreeWidgetItemIterator.
 */
#include "checktreeview.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidgetItemIterator>

namespace {

// The delegate's own option set-up, so the box we hit-test is the box it
// draws and toggles.
class CheckDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    using QStyledItemDelegate::initStyleOption;
};

}  // namespace

// --- TCheckTreeNode ----------------------------------------------------------

TCheckTreeNode::TCheckTreeNode(const QString& text) : QTreeWidgetItem(QStringList{text}, node_type)
{
    // The delegate toggles a box only on items with this flag, and does so by writing
    // Qt::CheckStateRole, which ends in setData().
    setFlags(flags() | Qt::ItemIsUserCheckable);
}

QVariant TCheckTreeNode::data(int column, int role) const
{
    if (role == Qt::CheckStateRole && column == 0) {
        // A node outside any tree has no check state either, though ticked() still gives the
        // stored tick.
        const auto* tree = qobject_cast<const TCheckTreeView*>(treeWidget());
        // No state without boxes: the view draws none and takes no clicks.
        if (!tree || !tree->CheckBoxes())
            return {};
        return int(ticked_ ? Qt::Checked : Qt::Unchecked);
    }
    return QTreeWidgetItem::data(column, role);
}

void TCheckTreeNode::setData(int column, int role, const QVariant& value)
{
    if (role == Qt::CheckStateRole && column == 0) {
        // Qt::PartiallyChecked counts as unticked, as there are only two states.
        const bool checked = value.toInt() == Qt::Checked;
        // Until the node belongs to a TCheckTreeView there is nobody to ask, so the tick is stored
        // directly.
        if (auto* tree = qobject_cast<TCheckTreeView*>(treeWidget()))
            tree->request_check(this, checked);
        else
            store(checked);
        return;
    }
    QTreeWidgetItem::setData(column, role, value);
}

void TCheckTreeNode::store(bool ticked)
{
    ticked_ = ticked;
    emitDataChanged();
}

// --- TCheckTreeView ----------------------------------------------------------

TCheckTreeView::TCheckTreeView(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    // check_box_rect() casts the delegate back to this class to call initStyleOption(), which is
    // protected in the Qt class.
    setItemDelegate(new CheckDelegate(this));
}

TCheckTreeView::~TCheckTreeView() = default;

void TCheckTreeView::setCheckBoxes(bool on)
{
    if (on == check_boxes_)
        return;
    check_boxes_ = on;
    // No tick changes here, but data() now answers differently, so the nodes have to announce a
    // change to be redrawn.
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        if ((*it)->type() == TCheckTreeNode::node_type)
            static_cast<TCheckTreeNode*>(*it)->repaint();
    }
}

TCheckTreeNode* TCheckTreeView::add_node(QTreeWidgetItem* parent, const QString& text)
{
    auto* node = new TCheckTreeNode(text);
    if (parent)
        parent->addChild(node);
    else
        addTopLevelItem(node);
    return node;
}

int TCheckTreeView::node_count() const
{
    int n = 0;
    // The iterator takes only a non-const tree; the walk itself changes nothing.
    for (QTreeWidgetItemIterator it(const_cast<TCheckTreeView*>(this)); *it; ++it)
        ++n;
    return n;
}

QTreeWidgetItem* TCheckTreeView::node(int index) const
{
    if (index < 0)
        return nullptr;
    // Counts down while walking: index 2 passes two nodes and returns the third. Each call starts
    // at the first root, so a loop over all indexes walks the tree again for every one.
    for (QTreeWidgetItemIterator it(const_cast<TCheckTreeView*>(this)); *it; ++it) {
        if (index-- == 0)
            return *it;
    }
    return nullptr;
}

int TCheckTreeView::node_index(const QTreeWidgetItem* wanted) const
{
    int i = 0;
    for (QTreeWidgetItemIterator it(const_cast<TCheckTreeView*>(this)); *it; ++it, ++i) {
        if (*it == wanted)
            return i;
    }
    return -1;
}

bool TCheckTreeView::get_checked(int index) const
{
    const QTreeWidgetItem* n = node(index);
    // The null test comes first because is_checked() answers true for a null node, while an index
    // out of range must give false.
    return n && is_checked(n);
}

void TCheckTreeView::set_checked(int index, bool checked)
{
    if (QTreeWidgetItem* n = node(index))
        set_node_checked(n, checked);
}

bool TCheckTreeView::is_checked(const QTreeWidgetItem* n) const
{
    if (!n || !check_boxes_)
        return true;
    const QVariant state = n->data(0, Qt::CheckStateRole);
    return !state.isValid() || state.toInt() == Qt::Checked;
}

bool TCheckTreeView::set_node_checked(QTreeWidgetItem* n, bool checked)
{
    if (!n || n->treeWidget() != this)
        return false;
    if (n->type() == TCheckTreeNode::node_type)
        return request_check(static_cast<TCheckTreeNode*>(n), checked);
    // setCheckState() returns nothing, so the result comes from comparing before and after. With
    // boxes shown, a plain item without a state counts as ticked: unticking it returns true,
    // ticking it false.
    const bool before = is_checked(n);
    n->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    return is_checked(n) != before;
}

void TCheckTreeView::set_all_checked(bool checked)
{
    // The nodes are collected first, so the walk is over before any handler runs. Handlers must
    // not delete nodes during the loop below, which holds plain pointers.
    QList<QTreeWidgetItem*> nodes;
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        nodes << *it;
    for (QTreeWidgetItem* n : nodes)
        set_node_checked(n, checked);
}

bool TCheckTreeView::allows(QTreeWidgetItem* n)
{
    bool can_check = true;
    if (OnCheckChanging)
        OnCheckChanging(this, n, can_check);
    return can_check;
}

bool TCheckTreeView::request_check(TCheckTreeNode* n, bool checked)
{
    // Consent is taken and cleared at once, so it serves a single request. Consent given for
    // another node is dropped and this node is asked about as usual.
    const bool approved = approved_ == n;
    approved_ = nullptr;
    if (n->ticked() == checked)
        return false;
    if (!approved && !allows(n))
        return false;
    // Stored before the signal, so that a receiver already reads the new tick.
    n->store(checked);
    // The notice belongs to the veto: a tree nobody guards reports nothing.
    if (OnCheckChanging)
        emit OnCheckChanged(n);
    return true;
}

QRect TCheckTreeView::check_box_rect(const QTreeWidgetItem* n) const
{
    if (!check_boxes_ || !n || n->treeWidget() != this)
        return {};
    const QModelIndex index = indexFromItem(n, 0);
    if (!index.isValid() || !index.data(Qt::CheckStateRole).isValid())
        return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    // A node under a collapsed parent has no visible rectangle, and so no box to hit.
    if (option.rect.isEmpty())
        return {};
    // This fills in the check indicator, icon and text from the index; the style needs them to
    // place the box as it is drawn.
    if (auto* delegate = dynamic_cast<CheckDelegate*>(itemDelegateForIndex(index)))
        delegate->initStyleOption(&option, index);
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

bool TCheckTreeView::vet_press(QMouseEvent* event)
{
    // Each press starts afresh, so consent or refusal left from an earlier press cannot affect
    // this one.
    dropping_press_ = false;
    approved_ = nullptr;
    if (!check_boxes_ || event->button() != Qt::LeftButton || !OnCheckChanging)
        return true;
    QTreeWidgetItem* n = itemAt(event->position().toPoint());
    // A press beside the box, or on empty space, goes on to QTreeWidget as an ordinary selection
    // click.
    if (!n || !check_box_rect(n).contains(event->position().toPoint()))
        return true;
    if (!allows(n)) {
        dropping_press_ = true;
        return false;
    }
    // Only these nodes pass through request_check(), where the consent is used up.
    if (n->type() == TCheckTreeNode::node_type)
        approved_ = static_cast<TCheckTreeNode*>(n);
    return true;
}

void TCheckTreeView::mousePressEvent(QMouseEvent* event)
{
    // A refused press must not reach QTreeWidget, which would move the selection and the current
    // item.
    if (vet_press(event))
        QTreeWidget::mousePressEvent(event);
    else
        event->accept();
}

void TCheckTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    // QTreeWidget never saw the refused press, so its release is kept from it too. Releases of
    // other buttons pass through.
    if (dropping_press_ && event->button() == Qt::LeftButton) {
        dropping_press_ = false;
        event->accept();
        return;
    }
    QTreeWidget::mouseReleaseEvent(event);
    // Must follow the base call, during which the delegate toggles the box and request_check()
    // uses the consent. If the button was released off the box, the unused consent ends here.
    approved_ = nullptr;
}

// The second press of a double click follows the rule of a first press.
void TCheckTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // On refusal vet_press() has set dropping_press_, so the release after the double click is
    // swallowed as well.
    if (vet_press(event))
        QTreeWidget::mouseDoubleClickEvent(event);
    else
        event->accept();
}
