// The grid edited in place: what a cell edit writes and posts, what it
// refuses, the hook before the post, flags as check boxes, the drop-down
// of a pick list, Enter moving on and the call for a new row.

#include "decimal.h"
#include "editgrid.h"
#include "recordset.h"
#include "recordsettools.h"

#include <QApplication>
#include <QComboBox>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Builds two posted rows that the tests tell apart by code: row 0 is "A" and row 1 is "B", both
// with price 1.50, no flag and mark "0".
std::unique_ptr<RecordSet> rows()
{
    auto set = new_memory_dataset({{QStringLiteral("code"), FieldKind::Text, 5},
                                   {QStringLiteral("price"), FieldKind::Decimal, -1, 2},
                                   {QStringLiteral("capped"), FieldKind::Boolean},
                                   {QStringLiteral("mark"), FieldKind::Text, 1}});
    for (const char* code : {"A", "B"}) {
        set->append();
        set->set_field(QStringLiteral("code"), QString::fromLatin1(code));
        set->set_field(QStringLiteral("price"), QStringLiteral("1.50"));
        set->set_field(QStringLiteral("capped"), false);
        set->set_field(QStringLiteral("mark"), QStringLiteral("0"));
        set->post();
    }
    // Puts the current row back on row 0 after the appends, so edits of row 1 act on a row that
    // isn't current.
    set->first();
    return set;
}

}  // namespace

// Qt Test calls init() and cleanup() around each test function and around each data row, so a row
// posted by one case is not seen by the next.
class tst_editgrid : public QObject {
    Q_OBJECT

    std::unique_ptr<RecordSet> set_;
    // Holds a plain pointer to set_; declared after it, so it is also destroyed before it.
    std::unique_ptr<EditGrid> grid_;
    // Runs of the before-post hook since init(), which is how a test sees whether a post was
    // tried.
    int hooks_ = 0;

private slots:
    void init()
    {
        set_ = rows();
        grid_ = std::make_unique<EditGrid>();
        grid_->set_record_set(set_.get());
        // The grid's column order is not the set's: code is 0, mark 1, price 2 and capped 3. The
        // false hides mark, yet it keeps its number, so the model indexes below skip 1.
        grid_->set_columns({{QStringLiteral("code"), QStringLiteral("代號")},
                            {QStringLiteral("mark"), QStringLiteral("mark"), false},
                            {QStringLiteral("price"), QStringLiteral("價格")},
                            {QStringLiteral("capped"), QStringLiteral("封頂")}});
        hooks_ = 0;
        // The hook leaves two traces, the count and mark "1" in the row; finding the mark in the
        // set afterwards proves that the hook's own writes are posted with the edit.
        grid_->set_before_post([this](RecordSet& r) {
            ++hooks_;
            r.set_field(QStringLiteral("mark"), QStringLiteral("1"));
        });
        grid_->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid_.get()));
    }

    void cleanup()
    {
        // The grid goes first, because it was given a raw pointer to the set.
        grid_.reset();
        set_.reset();
    }

    // Each cell edit: the value posted with the hook's mark, or refused
    // and the row as it was.
    void cell_edits_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QString>("read_only_field");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("mark");
        QTest::newRow("a price") << true << "" << "price" << QVariant("2.25") << true << "2.25" << "1";
        QTest::newRow("read-only") << false << "" << "price"
            << QVariant("2.25") << false << "1.50" << "0";
        // The upper-case name must lock the lower-case column: field names match whatever their
        // case.
        QTest::newRow("a read-only field") << true << "PRICE" << "price" << QVariant("2.25") << false << "1.50" << "0";
        QTest::newRow("not a number") << true << "" << "price" << QVariant("abc") << false << "1.50" << "0";
        // "1.5" equals the stored 1.50, so the edit is accepted but nothing is posted: the hook
        // does not run and mark stays "0".
        QTest::newRow("the same value") << true << "" << "price" << QVariant("1.5") << true << "1.50" << "0";
        QTest::newRow("no such column") << true << "" << "other" << QVariant("1") << false << "1.50" << "0";
        QTest::newRow("a flag") << true << "" << "capped" << QVariant(true) << true << "1.50" << "1";
    }

    void cell_edits()
    {
        QFETCH(bool, editable);
        QFETCH(QString, read_only_field);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        QFETCH(QString, price);
        QFETCH(QString, mark);
        grid_->set_read_only(!editable);
        if (!read_only_field.isEmpty())
            grid_->set_field_read_only(read_only_field, true);
        // Edits row 1 by its number, without first making it the current row.
        QCOMPARE(grid_->edit_cell(1, field, value), accepted);
        // Accepted or refused, no edit may be left open on the set.
        QCOMPARE(set_->state(), RecordSet::State::Browse);
        QCOMPARE(set_->value(1, QStringLiteral("price")).value<Decimal>().to_string(2), price);
        QCOMPARE(set_->value(1, QStringLiteral("mark")).toString(), mark);
        // The expected mark doubles as the expected count: "1" means exactly one post, "0" means
        // none, even where the edit was accepted.
        QCOMPARE(hooks_, mark == QLatin1String("1") ? 1 : 0);
        // Row 0 must keep its mark, or the edit or the hook has hit the wrong row.
        QCOMPARE(set_->value(0, QStringLiteral("mark")).toString(), QStringLiteral("0"));
    }

    // Flags are check boxes of an editable grid; other cells editors; a
    // pick list gives a drop-down editor; the row colour paints the row.
    void flags_editors_and_colours()
    {
        QAbstractItemModel* m = grid_->model();
        // A new grid is read-only until told otherwise; this runs before the first
        // set_read_only(false).
        QVERIFY(!(m->flags(m->index(0, 2)) & Qt::ItemIsEditable));
        grid_->set_read_only(false);
        QVERIFY(m->flags(m->index(0, 2)) & Qt::ItemIsEditable);
        QVERIFY(m->flags(m->index(0, 3)) & Qt::ItemIsUserCheckable);
        // A flag is toggled by its check box alone, so its cell must not open an editor as well.
        QVERIFY(!(m->flags(m->index(0, 3)) & Qt::ItemIsEditable));
        grid_->set_field_read_only(QStringLiteral("capped"), true);
        QVERIFY(!(m->flags(m->index(0, 3)) & Qt::ItemIsUserCheckable));
        grid_->set_field_read_only(QStringLiteral("capped"), false);
        // Ticks the box the way the view does, through the check-state role; the value must reach
        // the set, not just the model.
        QVERIFY(m->setData(m->index(0, 3), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(set_->value(0, QStringLiteral("capped")).toBool(), true);

        grid_->set_pick_list(QStringLiteral("CODE"), {QStringLiteral("Q1"), QStringLiteral("Q2")});
        grid_->setFocus();
        grid_->setCurrentIndex(m->index(1, 0));
        grid_->edit(m->index(1, 0));
        auto* box = grid_->findChild<QComboBox*>();
        QVERIFY(box);
        QCOMPARE(box->count(), 2);
        box->setCurrentIndex(1);
        // Moving the current cell makes the view commit and close the open editor; without it "Q2"
        // would stay in the combo box.
        grid_->setCurrentIndex(m->index(1, 2));  // leaving the cell takes the value
        QCoreApplication::processEvents();
        QCOMPARE(set_->value(1, QStringLiteral("code")).toString(), QStringLiteral("Q2"));

        grid_->set_row_colour([](const RecordSet& r, int row) {
            return r.value(row, QStringLiteral("code")).toString() == QLatin1String("Q2") ? QColor(Qt::red) : QColor();
        });
        // The callback gives an invalid QColor for "A", which must come out as no background
        // rather than as black.
        QVERIFY(!m->index(0, 0).data(Qt::BackgroundRole).isValid());
        QCOMPARE(m->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    }

    // Enter walks the visible cells row by row; past the last one, and Down
    // on the last row, an editable grid asks for a new row, a read-only one
    // does not.
    void enter_and_new_rows()
    {
        QSignalSpy wanted(grid_.get(), &EditGrid::append_wanted);
        QAbstractItemModel* m = grid_->model();
        grid_->setFocus();
        grid_->setCurrentIndex(m->index(0, 0));
        QList<std::pair<int, int>> visited;
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(grid_.get(), Qt::Key_Return);
            visited.append({grid_->currentIndex().row(), grid_->currentIndex().column()});
        }
        // Five Enters from (0, 0): column 1 is hidden and skipped, and after (0, 3) the walk goes
        // on at (1, 0).
        QCOMPARE(visited, (QList<std::pair<int, int>>{{0, 2}, {0, 3}, {1, 0}, {1, 2}, {1, 3}}));
        // The current cell is now the last one, (1, 3). Enter and Down both have nowhere to go,
        // and a read-only grid must stay silent.
        QTest::keyClick(grid_.get(), Qt::Key_Return);
        QTest::keyClick(grid_.get(), Qt::Key_Down);
        QCOMPARE(wanted.count(), 0);
        grid_->set_read_only(false);
        QTest::keyClick(grid_.get(), Qt::Key_Return);
        QCOMPARE(wanted.count(), 1);
        QTest::keyClick(grid_.get(), Qt::Key_Down);
        QCOMPARE(wanted.count(), 2);
        // The signal only asks for a row; with no one connected to add it, the set still has two.
        QCOMPARE(set_->record_count(), 2);
    }
};

QTEST_MAIN(tst_editgrid)
#include "tst_editgrid.moc"
