// The check tree view as the rights dialog and the station picker use it:
// nodes by absolute index, ticks with and without boxes, clicks and keys on
// the boxes through the veto, and ticks that outlive the view's native
// window.

#include "checktreeview.h"

#include <QApplication>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// 甲 (乙 (丙), 丁), 戊 (己 (庚 (辛))), 壬: nine nodes over four levels.
const QStringList walk_order{"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬"};

std::unique_ptr<TCheckTreeView> make_tree(bool boxes = true)
{
    auto tree = std::make_unique<TCheckTreeView>();
    tree->resize(300, 400);
    auto* a = tree->add_node(nullptr, "甲");
    auto* b = tree->add_node(a, "乙");
    tree->add_node(b, "丙");
    tree->add_node(a, "丁");
    auto* e = tree->add_node(nullptr, "戊");
    auto* f = tree->add_node(e, "己");
    auto* g = tree->add_node(f, "庚");
    tree->add_node(g, "辛");
    tree->add_node(nullptr, "壬");
    tree->setCheckBoxes(boxes);
    tree->expandAll();
    tree->show();
    if (!QTest::qWaitForWindowExposed(tree.get()))
        qWarning("the tree was not exposed");
    return tree;
}

QList<bool> ticks(const TCheckTreeView& tree)
{
    QList<bool> out;
    for (int i = 0; i < tree.node_count(); ++i)
        out << tree.get_checked(i);
    return out;
}

QList<bool> ticked_at(const QList<int>& indexes, int count = 9)
{
    QList<bool> out(count, false);
    for (int i : indexes)
        out[i] = true;
    return out;
}

// A veto that records whom it was asked about and what can_check held, and
// refuses the nodes named.
struct Veto {
    QStringList asked;
    QList<bool> initial;
    QStringList refused;
    bool refuse_all = false;

    void install(TCheckTreeView& tree)
    {
        tree.OnCheckChanging = [this](TCheckTreeView*, QTreeWidgetItem* node, bool& can_check) {
            asked << node->text(0);
            initial << can_check;
            if (refuse_all || refused.contains(node->text(0)))
                can_check = false;
        };
    }
};

void click_at(TCheckTreeView& tree, const QPoint& point)
{
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, point);
}

QStringList names(const QSignalSpy& spy)
{
    QStringList out;
    for (const QList<QVariant>& call : spy)
        out << call.at(0).value<QTreeWidgetItem*>()->text(0);
    return out;
}

}  // namespace

class tst_checktree : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<QTreeWidgetItem*>(); }

    // Absolute indexes follow the walk from the first root, parents before
    // their children, whatever is expanded.
    void nodes_by_index()
    {
        auto tree = make_tree();
        tree->collapseAll();
        QCOMPARE(tree->node_count(), walk_order.size());
        for (int i = 0; i < walk_order.size(); ++i) {
            QCOMPARE(tree->node(i)->text(0), walk_order.at(i));
            QCOMPARE(tree->node_index(tree->node(i)), i);
        }
        QCOMPARE(tree->node(-1), nullptr);
        QCOMPARE(tree->node(walk_order.size()), nullptr);
        QVERIFY(!tree->get_checked(walk_order.size()));
        tree->set_checked(walk_order.size(), true);  // nothing to tick
        QCOMPARE(ticks(*tree), ticked_at({}));
        QTreeWidgetItem stranger(QStringList{"外"});
        QCOMPARE(tree->node_index(&stranger), -1);
        QVERIFY(!tree->set_node_checked(&stranger, true));
    }

    // Without boxes every node counts as checked and shows no box; ticks set
    // meanwhile wait for the boxes, and switching them off and on loses none.
    void boxes_on_and_off()
    {
        auto tree = make_tree(false);
        QCOMPARE(ticks(*tree), QList<bool>(9, true));
        QVERIFY(!tree->node(0)->data(0, Qt::CheckStateRole).isValid());
        QVERIFY(tree->check_box_rect(tree->node(0)).isEmpty());
        tree->set_checked(2, true);
        tree->set_checked(3, false);
        QCOMPARE(ticks(*tree), QList<bool>(9, true));

        tree->setCheckBoxes(true);
        QCOMPARE(ticks(*tree), ticked_at({2}));
        QCOMPARE(tree->node(2)->checkState(0), Qt::Checked);
        QCOMPARE(tree->node(3)->checkState(0), Qt::Unchecked);
        QVERIFY(!tree->check_box_rect(tree->node(0)).isEmpty());
        tree->set_checked(7, true);

        tree->setCheckBoxes(false);
        QCOMPARE(ticks(*tree), QList<bool>(9, true));
        tree->setCheckBoxes(true);
        QCOMPARE(ticks(*tree), ticked_at({2, 7}));
    }

    // A click on a node's box, or on its caption, with no veto, a veto that
    // allows and a veto that refuses. A click on a box leaves the current
    // node where it was; a refused one changes nothing at all. Without a
    // veto the box toggles and no change is reported.
    void clicks_data()
    {
        QTest::addColumn<QString>("veto");  // none, allow, refuse
        QTest::addColumn<bool>("on_box");
        QTest::addColumn<bool>("toggled");
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("selection_moved");
        QTest::newRow("no veto, box") << "none" << true << true << 0 << false;
        QTest::newRow("allowing veto, box: asked once") << "allow" << true << true << 1 << false;
        QTest::newRow("refusing veto, box") << "refuse" << true << false << 1 << false;
        QTest::newRow("refusing veto, caption: not asked") << "refuse" << false << false << 0 << true;
        QTest::newRow("no veto, caption") << "none" << false << false << 0 << true;
    }

    void clicks()
    {
        QFETCH(QString, veto);
        QFETCH(bool, on_box);
        QFETCH(bool, toggled);
        QFETCH(int, asked);
        QFETCH(bool, selection_moved);

        auto tree = make_tree();
        Veto v;
        v.refuse_all = veto == "refuse";
        if (veto != "none")
            v.install(*tree);
        QSignalSpy changed(tree.get(), &TCheckTreeView::OnCheckChanged);
        tree->setCurrentItem(tree->node(0));
        QTreeWidgetItem* target = tree->node(6);  // 庚, third level
        const QRect box = tree->check_box_rect(target);
        QVERIFY(!box.isEmpty());
        const QRect row = tree->visualItemRect(target);
        const QPoint point = on_box ? box.center() : QPoint(box.right() + 30, row.center().y());
        QVERIFY(tree->itemAt(point) == target);

        click_at(*tree, point);
        QCOMPARE(tree->get_checked(6), toggled);
        QCOMPARE(v.asked.size(), asked);
        const bool reported = toggled && veto != "none";
        QCOMPARE(names(changed), reported ? QStringList{"庚"} : QStringList{});
        QCOMPARE(tree->currentItem() == target, selection_moved);
        if (!toggled)
            return;
        // A second click takes the tick away again, by the same rule.
        click_at(*tree, point);
        QVERIFY(!tree->get_checked(6));
        QCOMPARE(v.asked.size(), 2 * asked);
        QCOMPARE(names(changed), reported ? (QStringList{"庚", "庚"}) : QStringList{});
        QCOMPARE(ticks(*tree), ticked_at({}));
    }

    // Space on the current node, set_checked and the item's own check state
    // all go through the veto; can_check is true when the handler starts.
    // Without a veto each is carried out and none is reported.
    void every_way_goes_through_the_veto_data()
    {
        QTest::addColumn<QString>("veto");  // none, allow, refuse
        QTest::newRow("allowed") << "allow";
        QTest::newRow("refused") << "refuse";
        QTest::newRow("no veto") << "none";
    }

    void every_way_goes_through_the_veto()
    {
        QFETCH(QString, veto);
        const bool refuse = veto == "refuse";
        auto tree = make_tree();
        Veto v;
        v.refuse_all = refuse;
        if (veto != "none")
            v.install(*tree);
        QSignalSpy changed(tree.get(), &TCheckTreeView::OnCheckChanged);

        tree->setFocus();
        tree->setCurrentItem(tree->node(1));
        QTest::keyClick(tree.get(), Qt::Key_Space);
        tree->set_checked(3, true);
        tree->node(8)->setCheckState(0, Qt::Checked);
        QVERIFY(!tree->set_node_checked(tree->node(5), false));  // already unticked: not asked

        QCOMPARE(ticks(*tree), refuse ? ticked_at({}) : ticked_at({1, 3, 8}));
        if (veto == "none") {
            QVERIFY(v.asked.isEmpty());
            QCOMPARE(changed.size(), 0);
            return;
        }
        QCOMPARE(v.asked, (QStringList{"乙", "丁", "壬"}));
        QCOMPARE(v.initial, (QList<bool>{true, true, true}));
        QCOMPARE(names(changed), refuse ? QStringList{} : (QStringList{"乙", "丁", "壬"}));
    }

    // 全選 and 全不選: every node through the veto, which may keep some.
    void all_at_once()
    {
        auto tree = make_tree();
        Veto v;
        v.refused = QStringList{"丙", "辛"};
        v.install(*tree);
        QSignalSpy changed(tree.get(), &TCheckTreeView::OnCheckChanged);
        tree->set_all_checked(true);
        QCOMPARE(ticks(*tree), ticked_at({0, 1, 3, 4, 5, 6, 8}));
        QCOMPARE(v.asked, walk_order);
        QCOMPARE(changed.size(), 7);

        v.refused = QStringList{"甲"};
        v.asked.clear();
        tree->set_all_checked(false);
        QCOMPARE(ticks(*tree), ticked_at({0}));
        // Only the nodes that were ticked were asked.
        QCOMPARE(v.asked, (QStringList{"甲", "乙", "丁", "戊", "己", "庚", "壬"}));
    }

    // Whatever re-creates the native window (new window flags, a new
    // parent) leaves every tick as it was and asks and reports nothing.
    void ticks_survive_a_new_window()
    {
        auto tree = make_tree();
        tree->set_checked(0, true);
        tree->set_checked(2, true);
        tree->set_checked(7, true);
        Veto v;
        v.install(*tree);
        QSignalSpy changed(tree.get(), &TCheckTreeView::OnCheckChanged);

        tree->setWindowFlags(Qt::Tool);
        tree->show();
        QVERIFY(QTest::qWaitForWindowExposed(tree.get()));
        QCOMPARE(ticks(*tree), ticked_at({0, 2, 7}));

        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        layout->addWidget(tree.get());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(ticks(*tree), ticked_at({0, 2, 7}));
        tree->setParent(nullptr);
        tree->show();
        QVERIFY(QTest::qWaitForWindowExposed(tree.get()));
        QCOMPARE(ticks(*tree), ticked_at({0, 2, 7}));
        QCOMPARE(tree->node(7)->checkState(0), Qt::Checked);
        QVERIFY(v.asked.isEmpty());
        QCOMPARE(changed.size(), 0);
    }
};

QTEST_MAIN(tst_checktree)
#include "tst_checktree.moc"
