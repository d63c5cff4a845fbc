// The grid model, the data grid and the field-bound controls, driven as a
// user drives them: widgets found by objectName, clicks, and typed text.

#include "datagrid.h"
#include "dbcontrols.h"
#include "decimal.h"
#include "recordset.h"
#include "recordsetmodel.h"
#include "typetext.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include "testrows.h"

// Runs Qt Test cases that load small in-memory row sets into a RecordSet, attach a model, a grid
// or bound controls to it, change one side and check that the other follows. Control runs both
// ways: a call on the record set must show in the widgets, and a click or typed text must reach
// the record set's edit buffer. A slot whose name ends in _data fills a table, and the slot
// without that ending runs once for each of its rows; the metatype declared here lets a FieldDef
// be a column of such a table. Each test builds its own record set and widgets, so no state passes
// between tests.
Q_DECLARE_METATYPE(FieldDef)

namespace {

// Couriers: a code, a Chinese name of at most 10 characters, an amount.
RowSet couriers()
{
    // The codes are out of order on purpose of the checks: sorting by code turns load order C01,
    // B02, A03, D04 into A03, B02, C01, D04. The notes of rows 0 and 3 and the amount of row 3 are
    // NULL. Tests refer to these rows by position, so a changed order or value here breaks them.
    return rows_of({field("code", FieldKind::Text, 5), field("name", FieldKind::Text, 10),
                    field("amount", FieldKind::Decimal, -1, 2), field("note", FieldKind::Text, 20)},
                   {{"C01", "陳大文", dec("12.50"), QVariant()},
                    {"B02", "林小明", dec("3.00"), "夜班"},
                    {"A03", "王美玲", dec("100.25"), "早班"},
                    {"D04", "張志強", QVariant(), QVariant()}});
}

// Counts the cells views ask for.
class CountingModel : public RecordSetModel {
public:
    using RecordSetModel::RecordSetModel;
    // data() is const in the base class, so the counters it updates have to be mutable. A view
    // asks for several roles per cell, and each request passes through here.
    QVariant data(const QModelIndex& index, int role) const override
    {
        ++calls;
        // The set holds distinct row numbers, while calls grows with each role asked for, so the
        // two can be limited separately.
        rows.insert(index.row());
        return RecordSetModel::data(index, role);
    }
    void clear()
    {
        calls = 0;
        rows.clear();
    }
    mutable int calls = 0;
    mutable QSet<int> rows;
};

// The point is in viewport coordinates, so the click must be sent to grid->viewport() and not to
// the grid itself. The row has to be scrolled into view for the click to land on it.
QPoint cell_center(DataGrid* grid, int row, int column)
{
    return grid->visualRect(grid->model()->index(row, column)).center();
}

void click_title(DataGrid* grid, int column)
{
    QHeaderView* header = grid->horizontalHeader();
    // The middle of the section keeps the click away from its edges, where a header starts a
    // column resize. A section at x 100 that is 80 wide is clicked at x 140.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// A form with a grid and one control of each kind over one record set.
struct Form {
    // The window is a plain member and the parent of the three widgets below, so it deletes them
    // with the form. The pointers must not be deleted by hand or used after the form is gone.
    // Tests declare the record set first, so the form is destroyed before it.
    QWidget window;
    DataGrid* grid;
    DbEdit* name;
    DbEdit* note;

    explicit Form(RecordSet* rs)
    {
        auto* layout = new QVBoxLayout(&window);
        grid = new DataGrid(&window);
        grid->setObjectName("DBGridEh1");
        name = new DbEdit(&window);
        name->setObjectName("Edit_name");
        note = new DbEdit(&window);
        note->setObjectName("Edit_note");
        layout->addWidget(grid);
        layout->addWidget(name);
        layout->addWidget(note);
        grid->set_record_set(rs);
        name->bind(rs, "name");
        note->bind(rs, "note");
        window.resize(500, 400);
        // Showing only asks for the window. A test that sends mouse clicks still has to wait until
        // it is exposed, so that the layout has given the cells their places.
        window.show();
    }
    template <class T>
    T* find(const char* name) const
    {
        // findChild matches both type and object name and returns null when either differs, so a
        // renamed control shows up as a null pointer in the tests.
        return window.findChild<T*>(QString::fromLatin1(name));
    }
};

}  // namespace

class tst_grid : public QObject {
    Q_OBJECT

private slots:
    // ------------------------------------------------------------ the model

    void model_shows_values_by_kind_data()
    {
        // The column types must match what the rows stream in and what QFETCH names later. A plain
        // string literal streamed into a row is stored as a QString, which is why the text column
        // has that type.
        QTest::addColumn<FieldDef>("def");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QVariant>("check");

        // An invalid variant in the check column means that the cell must have no check state at
        // all.
        const QVariant none;
        QTest::newRow("text") << field("t", FieldKind::Text, 10) << QVariant("陳大文") << "陳大文" << false << none;
        QTest::newRow("null text") << field("t", FieldKind::Text, 10) << QVariant() << "" << false << none;
        QTest::newRow("integer") << field("n", FieldKind::Integer) << QVariant(-42) << "-42" << true << none;
        // The field's scale pads the text: 12.5 at scale 2 shows as 12.50. Without a scale the
        // value keeps its own digits, as 1.125 does below.
        QTest::newRow("decimal at the field's scale")
            << field("m", FieldKind::Decimal, -1, 2) << dec("12.5") << "12.50" << true << none;
        QTest::newRow("decimal, scale 0") << field("m", FieldKind::Decimal, -1, 0) << dec("7") << "7" << true << none;
        QTest::newRow("decimal without a field scale")
            << field("m", FieldKind::Decimal) << dec("1.125") << "1.125" << true << none;
        // Alignment goes by the field's kind and not by the value, so a NULL amount is still
        // right-aligned although its text is empty.
        QTest::newRow("null decimal") << field("m", FieldKind::Decimal, -1, 2) << QVariant() << "" << true << none;
        QTest::newRow("float") << field("f", FieldKind::Float) << QVariant(0.1) << "0.1" << true << none;
        QTest::newRow("date") << field("d", FieldKind::Date) << QVariant(QDate(2024, 3, 5)) << "2024/03/05" << false
                              << none;
        QTest::newRow("date-time") << field("d", FieldKind::DateTime)
                                   << QVariant(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))) << "2024/03/05 07:08:09"
                                   << false << none;
        QTest::newRow("time") << field("d", FieldKind::Time) << QVariant(QTime(23, 5, 0)) << "23:05:00" << false
                              << none;
        QTest::newRow("true") << field("b", FieldKind::Boolean) << QVariant(true) << "" << false
                              << QVariant(int(Qt::Checked));
        QTest::newRow("false") << field("b", FieldKind::Boolean) << QVariant(false) << "" << false
                               << QVariant(int(Qt::Unchecked));
        // A NULL flag shows as unchecked, the same as false, so the two look alike in a cell.
        QTest::newRow("null flag") << field("b", FieldKind::Boolean) << QVariant() << "" << false
                                   << QVariant(int(Qt::Unchecked));
    }

    void model_shows_values_by_kind()
    {
        QFETCH(FieldDef, def);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QFETCH(bool, right);
        QFETCH(QVariant, check);
        RecordSet rs;
        rs.load(rows_of({def}, {{value}}));
        RecordSetModel model;
        model.set_record_set(&rs);
        const QModelIndex cell = model.index(0, 0);
        QCOMPARE(model.data(cell, Qt::DisplayRole).toString(), text);
        // value() gives an empty flag set when the role holds nothing convertible, which then
        // counts as not right-aligned.
        const auto alignment = model.data(cell, Qt::TextAlignmentRole).value<Qt::Alignment>();
        QCOMPARE(bool(alignment & Qt::AlignRight), right);
        const QVariant state = model.data(cell, Qt::CheckStateRole);
        // Validity is compared before the number, because toInt() on an invalid variant gives 0,
        // which is also the value of Qt::Unchecked. Without this check a text cell and an
        // unchecked box would look the same.
        QCOMPARE(state.isValid(), check.isValid());
        if (check.isValid())
            QCOMPARE(state.toInt(), check.toInt());
        QVERIFY(!(model.flags(cell) & Qt::ItemIsEditable));
    }

    void model_columns_and_titles()
    {
        RecordSet rs;
        rs.load(couriers());
        RecordSetModel model;
        model.set_record_set(&rs);
        // Every field under its name by default.
        QCOMPARE(model.columnCount(), 4);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("name"));

        // Field names match without regard to case, so AMOUNT finds amount. An empty title falls
        // back to the field name, and the title list may be shorter than the column list.
        model.set_columns({"AMOUNT", "name", "missing"}, {"金額", ""});
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("金額"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("name"));
        QCOMPARE(model.data(model.index(0, 0)).toString(), QString("12.50"));
        QCOMPARE(model.data(model.index(2, 1)).toString(), QString("王美玲"));
        // A field the rows lack shows an empty column.
        QCOMPARE(model.field_index(2), -1);
        // The column of a missing field keeps its place and its valid indexes, so reading it gives
        // empty text.
        QCOMPARE(model.data(model.index(0, 2)).toString(), QString());

        // New fields of a reload are found again by name.
        rs.load(rows_of({field("name", FieldKind::Text, 10), field("amount", FieldKind::Decimal, -1, 1)},
                        {{"甲", dec("1.5")}}));
        // The reload swaps the two fields, yet column 0 must still be the amount and column 1 the
        // name. A model that kept the old field numbers would show them the wrong way round. The
        // amount also takes the new scale, hence 1.5 and not 1.50.
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QString("1.5"));
        QCOMPARE(model.data(model.index(0, 1)).toString(), QString("甲"));
    }

    // Every kind of change, checked by Qt's model tester at each step.
    void model_follows_every_change()
    {
        RecordSet rs;
        rs.load(couriers());
        RecordSetModel model;
        model.set_record_set(&rs);
        // The tester listens to the model's signals and checks its consistency around each one, so
        // a row count that changes without the matching begin and end signals fails the test even
        // if no line below looks at it.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        // The spies start after the load and the attachment, so the exact counts below cover just
        // the steps that follow.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

        // An edit shows in the row as it is typed, and after the post.
        QVERIFY(rs.set_current(1));
        QVERIFY(rs.edit());
        QVERIFY(rs.set_field("name", "林大明"));
        QCOMPARE(model.data(model.index(1, 1)).toString(), QString("林大明"));
        QVERIFY(!changed.isEmpty());
        // The first argument of dataChanged is the top-left index of the changed cells, so its row
        // is where the change begins.
        QCOMPARE(changed.last().at(0).toModelIndex().row(), 1);
        QVERIFY(rs.post());
        QCOMPARE(model.data(model.index(1, 1)).toString(), QString("林大明"));

        // A cancelled edit shows the old value again.
        QVERIFY(rs.edit());
        QVERIFY(rs.set_field("name", "錯"));
        // Cancel drops the buffer, and the model must fall back to the value posted above, not to
        // the name first loaded.
        rs.cancel();
        QCOMPARE(model.data(model.index(1, 1)).toString(), QString("林大明"));

        QVERIFY(rs.append());
        QVERIFY(rs.set_field("code", "E05"));
        QVERIFY(rs.post());
        // The append and its post together may announce a single insertion, whichever of the two
        // steps sends it.
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(model.rowCount(), 5);

        // The posted row is still the current one, so this removes E05 and leaves the four
        // couriers.
        QVERIFY(rs.remove());
        QCOMPARE(removed.size(), 1);
        QCOMPARE(model.rowCount(), 4);

        QVERIFY(rs.set_sort("code"));
        // A sort is announced as one reset, not as a series of row moves.
        QCOMPARE(resets.size(), 1);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QString("A03"));

        // A post that moves the row in the sorted view.
        QVERIFY(rs.locate("code", "A03"));
        QVERIFY(rs.edit());
        QVERIFY(rs.set_field("code", "Z99"));
        QVERIFY(rs.post());
        QCOMPARE(model.rowCount(), rs.record_count());
        // Renaming A03 to Z99 takes the record from row 0 to row 3, behind B02, C01 and D04, so
        // B02 becomes the first row. The row count must not change on the way.
        QCOMPARE(model.data(model.index(3, 0)).toString(), QString("Z99"));
        QCOMPARE(model.data(model.index(0, 0)).toString(), QString("B02"));

        QVERIFY(rs.set_filter(Filter::starts_with("code", "B")));
        QCOMPARE(model.rowCount(), 1);
        // Closing leaves the model attached but empty, with the tester still watching the change.
        rs.close();
        QCOMPARE(model.rowCount(), 0);
    }

    void model_waits_while_controls_are_disabled()
    {
        RecordSet rs;
        rs.load(couriers());
        RecordSetModel model;
        model.set_record_set(&rs);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

        // Disabling is counted: two calls need two enables before the views hear anything.
        rs.disable_controls();
        rs.disable_controls();
        QVERIFY(rs.remove());
        QVERIFY(rs.remove());
        QVERIFY(rs.set_sort("code DESC"));
        // The record set has two rows by now, but the model must go on reporting four. Row counts
        // that shrink without a signal would leave a view with indexes to rows that are gone.
        QCOMPARE(model.rowCount(), 4);  // still what the views were told
        rs.enable_controls();
        QCOMPARE(resets.size(), 0);
        rs.enable_controls();
        // The two removals and the sort reach the views as one reset, with no separate row
        // signals. Of the two rows left, D04 has the higher code and so comes first in descending
        // order.
        QCOMPARE(resets.size(), 1);
        QCOMPARE(removed.size(), 0);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QString("D04"));
    }

    void model_detaches_from_a_deleted_record_set()
    {
        RecordSetModel model;
        {
            // The inner block destroys the record set while the model lives on. The model has to
            // drop its pointer then, or the calls after the block would read a dead object.
            RecordSet rs;
            rs.load(couriers());
            model.set_record_set(&rs);
            QCOMPARE(model.rowCount(), 4);
        }
        QCOMPARE(model.record_set(), nullptr);
        QCOMPARE(model.rowCount(), 0);
    }

    // ------------------------------------------------------------- the grid

    void grid_scrolls_a_million_rows_reading_only_visible_rows()
    {
        constexpr int total = 1000000;
        RowSet big;
        big.set_fields({field("n", FieldKind::Integer)});
        for (int i = 0; i < total; ++i)
            big.append_row({QVariant(i)});
        RecordSet rs;
        rs.load(std::move(big));

        DataGrid grid;
        auto* model = new CountingModel;
        grid.use_model(model);
        // With fixed heights the view finds the visible rows by arithmetic from the scroll
        // position. A mode that fits rows to their contents would have to ask the model for cells
        // in order to measure them.
        QCOMPARE(grid.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        grid.resize(300, 400);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));

        grid.set_record_set(&rs);
        // repaint() paints before it returns, so the counters are filled when the next lines read
        // them. update() would merely schedule the paint.
        grid.viewport()->repaint();
        QCOMPARE(model->rowCount(), total);
        // The quotient counts whole rows and the 2 allows for rows cut off at either end. A
        // viewport 360 high with rows of 30 gives 12 + 2 = 14.
        const int page = grid.viewport()->height() / grid.verticalHeader()->defaultSectionSize() + 2;
        QVERIFY2(model->rows.size() <= page, qPrintable(QString::number(model->rows.size())));

        // Clearing first separates the phases, so rows read near the top cannot hide among those
        // read after the scroll.
        model->clear();
        grid.scrollToBottom();
        grid.viewport()->repaint();
        QVERIFY(!model->rows.isEmpty());
        QVERIFY2(model->rows.size() <= page, qPrintable(QString::number(model->rows.size())));
        for (int row : std::as_const(model->rows))
            QVERIFY2(row >= total - page, qPrintable(QString::number(row)));
        // A point two pixels above the lower edge must hit the last row, which shows that the
        // scroll really reached the end.
        QVERIFY(grid.rowAt(grid.viewport()->height() - 2) == total - 1);

        model->clear();
        grid.scrollToTop();
        grid.viewport()->repaint();
        QVERIFY(model->rows.contains(0));
        for (int row : std::as_const(model->rows))
            QVERIFY2(row < page, qPrintable(QString::number(row)));
        // Attaching, two full scrolls and their paints: a few cells per row on
        // screen, not a walk over the rows.
        QVERIFY2(model->calls < page * 20, qPrintable(QString::number(model->calls)));
    }

    void grid_current_row_follows_both_ways()
    {
        RecordSet rs;
        rs.load(couriers());
        Form form(&rs);
        QVERIFY(QTest::qWaitForWindowExposed(&form.window));
        DataGrid* grid = form.find<DataGrid>("DBGridEh1");
        QVERIFY(grid);
        // Loading made the first record current, and the grid took that over when it was attached.
        QCOMPARE(grid->currentIndex().row(), 0);

        QVERIFY(rs.set_current(2));
        QCOMPARE(grid->currentIndex().row(), 2);
        // isRowSelected is true when the whole row is selected, so the test would notice a
        // selection of the current cell alone.
        QVERIFY(grid->selectionModel()->isRowSelected(2, {}));

        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell_center(grid, 3, 1));
        QCOMPARE(rs.current(), 3);
        QCOMPARE(form.find<DbEdit>("Edit_name")->text(), QString("張志強"));

        // The keyboard moves the record set too.
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(rs.current(), 2);

        // A sort keeps the record, which the grid follows to its new place.
        QVERIFY(rs.set_sort("code"));
        QCOMPARE(rs.field("code").toString(), QString("A03"));
        // The current record was A03 at row 2, and the sort moves it to row 0. Comparing with
        // rs.current() checks that the grid moved with the record instead of staying at its old
        // row number.
        QCOMPARE(grid->currentIndex().row(), rs.current());

        // Clicking another row while editing posts the edit.
        QVERIFY(rs.edit());
        QVERIFY(rs.set_field("note", "改"));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell_center(grid, 3, 0));
        QCOMPARE(rs.state(), RecordSet::State::Browse);
        QCOMPARE(rs.current(), 3);
        // The note belongs to A03, now at row 0. It is not the sort key, so the post leaves the
        // record there and the new text can be read by that position.
        QCOMPARE(rs.value(0, "note").toString(), QString("改"));

        // Read-only: a double click opens no editor.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell_center(grid, 1, 1));
        // An opened text editor would be a QLineEdit child of the viewport, so an empty list means
        // that none was created.
        QVERIFY(grid->viewport()->findChildren<QLineEdit*>().isEmpty());
        QCOMPARE(rs.state(), RecordSet::State::Browse);
    }

    void grid_columns_survive_resets()
    {
        RecordSet rs;
        rs.load(couriers());
        DataGrid grid;
        grid.set_record_set(&rs);
        // Without columns: every field under its name.
        QCOMPARE(grid.column_count(), 4);
        QCOMPARE(grid.column(3).title, QString("note"));
        grid.set_column_title(3, "備註");
        QVERIFY(rs.set_sort("code"));
        QCOMPARE(grid.model()->headerData(3, Qt::Horizontal).toString(), QString("備註"));
        // An empty sort restores the load order, which the check for 12.50 in the first row below
        // depends on.
        QVERIFY(rs.set_sort(""));

        // The values are field, title, visible, width and sort marker, in that order.
        GridColumn amount{"amount", "金額", true, 90, SortMarker::None};
        GridColumn code{"code", "編號", true, 60, SortMarker::None};
        GridColumn note{"note", "備註", false, 120, SortMarker::None};
        GridColumn name{"name", "", true, -1, SortMarker::None};
        grid.set_columns({amount, code, note, name});
        QCOMPARE(grid.column_count(), 4);
        QCOMPARE(grid.column(0).field, QString("amount"));
        // The empty title given for this column comes back as the field name.
        QCOMPARE(grid.column(3).title, QString("name"));
        QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QString("編號"));
        QCOMPARE(grid.model()->data(grid.model()->index(0, 0)).toString(), QString("12.50"));
        // A hidden column keeps its index and still counts in column_count(), so later column
        // numbers do not shift.
        QVERIFY(grid.isColumnHidden(2));
        QCOMPARE(grid.columnWidth(0), 90);

        // The user widens a column; a sort and a reload keep it and the
        // hidden column.
        grid.setColumnWidth(1, 140);
        QVERIFY(rs.set_sort("code DESC"));
        rs.load(couriers());
        QCOMPARE(grid.columnWidth(1), 140);
        QCOMPARE(grid.column(1).width, 140);
        QVERIFY(grid.isColumnHidden(2));
        QVERIFY(!grid.column(2).visible);

        grid.set_column_visible(2, true);
        QVERIFY(!grid.isColumnHidden(2));
        // A hidden section has width 0 in Qt, so the 120 given with the columns has to be
        // remembered through the sort and the reload until the column is shown.
        QCOMPARE(grid.columnWidth(2), 120);
        grid.set_column_title(2, "說明");
        QCOMPARE(grid.model()->headerData(2, Qt::Horizontal).toString(), QString("說明"));
        // An index past the last column gives an empty column description instead of failing.
        QCOMPARE(grid.column(5).field, QString());
    }

    void grid_title_click_and_sort_markers()
    {
        RecordSet rs;
        rs.load(couriers());
        DataGrid grid;
        grid.set_record_set(&rs);
        grid.resize(500, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QHeaderView* header = grid.horizontalHeader();
        QSignalSpy clicks(&grid, &DataGrid::title_clicked);

        click_title(&grid, 1);
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(clicks.at(0).at(0).toInt(), 1);
        // The click itself marks nothing: the markers are the caller's.
        QVERIFY(!header->isSortIndicatorShown());
        QCOMPARE(grid.sort_marker(1), SortMarker::None);

        grid.set_sort_marker(1, SortMarker::Up);
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), 1);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        click_title(&grid, 1);
        // A clickable header turns its indicator round by itself on a click. The order must still
        // be ascending here, since the caller alone decides about markers.
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);

        grid.set_sort_marker(2, SortMarker::Down);
        // One column carries the marker at a time: setting it on column 2 takes it from column 1.
        QCOMPARE(grid.sort_marker(1), SortMarker::None);
        QCOMPARE(header->sortIndicatorSection(), 2);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

        // Markers outlast the reset of a sort.
        QVERIFY(rs.set_sort("name DESC"));
        // The rows are now sorted by name, which is column 1, while the marker stays on column 2.
        // Markers are thus independent of the record set's sort.
        QCOMPARE(header->sortIndicatorSection(), 2);

        grid.set_sort_marker(2, SortMarker::None);
        QVERIFY(!header->isSortIndicatorShown());
    }

    // --------------------------------------------------------- bound controls

    void edit_typing_stops_at_the_field_size_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // Twelve characters are typed into a field of size 10, so the last two must be dropped.
        QTest::newRow("Chinese") << "一二三四五六七八九十百千" << "一二三四五六七八九十";
        // Each of these characters takes two QChars, so the ten that are kept make a string of
        // length 20. A limit counted in QChars would stop after five.
        QTest::newRow("outside the basic plane counts one")
            << QString::fromUtf8("𠀀𠀁𠀂𠀃𠀄𠀅𠀆𠀇𠀈𠀉𠀊𠀋") << QString::fromUtf8("𠀀𠀁𠀂𠀃𠀄𠀅𠀆𠀇𠀈𠀉");
        QTest::newRow("latin") << "abcdefghijkl" << "abcdefghij";
    }

    void edit_typing_stops_at_the_field_size()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        RecordSet rs;
        rs.load(couriers());
        Form form(&rs);
        DbEdit* edit = form.find<DbEdit>("Edit_name");
        edit->clear();  // not typed: the record set is untouched
        QCOMPARE(rs.state(), RecordSet::State::Browse);
        type_text(edit, typed);
        QCOMPARE(edit->text(), kept);
        // The first typed character must put the record set into the edit state by itself; the
        // test makes no call to edit().
        QCOMPARE(rs.state(), RecordSet::State::Edit);
        QCOMPARE(rs.field("name").toString(), kept);
        // The grid shows the buffer as it is typed.
        QCOMPARE(form.grid->model()->data(form.grid->model()->index(0, 1)).toString(), kept);

        // Typing inside a full text drops the new character, not the tail.
        edit->setCursorPosition(2);
        type_text(edit, "X");
        QCOMPARE(edit->text(), kept);
        QVERIFY(rs.post());
        QCOMPARE(rs.value(0, "name").toString(), kept);
    }

    void edit_cancel_move_and_insert()
    {
        RecordSet rs;
        rs.load(couriers());
        Form form(&rs);
        DbEdit* edit = form.find<DbEdit>("Edit_name");
        QCOMPARE(edit->text(), QString("陳大文"));
        QVERIFY(!edit->isReadOnly());

        type_text(edit, "甲");
        // The cursor stands behind the loaded text, so the new character is added at the end.
        QCOMPARE(rs.field("name").toString(), QString("陳大文甲"));
        rs.cancel();
        QCOMPARE(edit->text(), QString("陳大文"));
        QCOMPARE(rs.state(), RecordSet::State::Browse);

        QVERIFY(rs.next());
        QCOMPARE(edit->text(), QString("林小明"));
        QVERIFY(rs.last());
        QCOMPARE(edit->text(), QString("張志強"));
        QCOMPARE(form.find<DbEdit>("Edit_note")->text(), QString());  // NULL

        QVERIFY(rs.append());
        QCOMPARE(edit->text(), QString());
        type_text(edit, "新人");
        // Typing into a new record must leave the insert state alone. Switching to Edit would
        // treat a row that is not stored yet as an existing one.
        QCOMPARE(rs.state(), RecordSet::State::Insert);
        QVERIFY(rs.set_field("code", "E05"));
        QVERIFY(rs.post());
        QCOMPARE(rs.record_count(), 5);
        QCOMPARE(rs.field("name").toString(), QString("新人"));
        QCOMPARE(edit->text(), QString("新人"));
    }

    void edit_emptied_field_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("null");
        // The row numbers refer to couriers(): row 0 has a NULL note, row 1 has a text. Emptying
        // the control gives back NULL in the first case and an empty string in the second.
        QTest::newRow("NULL stays NULL") << 0 << true;
        QTest::newRow("a text becomes empty") << 1 << false;
    }

    void edit_emptied_field()
    {
        QFETCH(int, row);
        QFETCH(bool, null);
        RecordSet rs;
        rs.load(couriers());
        QVERIFY(rs.set_current(row));
        Form form(&rs);
        DbEdit* note = form.find<DbEdit>("Edit_note");
        type_text(note, "x");
        QTest::keyClick(note, Qt::Key_End);
        // The longest text here is the two-character note plus the typed x, so four presses clear
        // either row and the surplus ones fall on an empty control.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(note, Qt::Key_Backspace);
        QCOMPARE(note->text(), QString());
        // For row 0 the text is back to what it was, but the edit stays open until a post or a
        // cancel.
        QCOMPARE(rs.state(), RecordSet::State::Edit);
        const QVariant v = rs.field("note");
        QCOMPARE(v.isNull(), null);
        if (!null)
            QCOMPARE(v.toString(), QString(""));
    }

    void edit_is_read_only_without_a_row()
    {
        RecordSet rs;
        DbEdit edit;
        // Binding before the record set has any fields is allowed; the control picks up the field
        // once define() supplies it.
        edit.bind(&rs, "name");  // closed
        QVERIFY(edit.isReadOnly());
        rs.define({field("code", FieldKind::Text, 5), field("name", FieldKind::Text, 10)});
        QVERIFY(edit.isReadOnly());  // browsing no row
        type_text(&edit, "甲");
        QCOMPARE(edit.text(), QString());
        QCOMPARE(rs.state(), RecordSet::State::Browse);

        QVERIFY(rs.append());  // an insert may be typed into
        QVERIFY(!edit.isReadOnly());
        type_text(&edit, "甲");
        QCOMPARE(rs.field("name").toString(), QString("甲"));
        // The post leaves one stored row, so from here on the control is read-only because of
        // set_read_only() and not for want of a row.
        QVERIFY(rs.post());

        edit.set_read_only(true);
        type_text(&edit, "乙");
        QCOMPARE(edit.text(), QString("甲"));
        QCOMPARE(rs.state(), RecordSet::State::Browse);

        // Another field name: nothing to show or write.
        DbEdit stray;
        stray.bind(&rs, "nothing");
        // A name that matches no field leaves the control read-only even though the record set has
        // a current row.
        QVERIFY(stray.isReadOnly());
    }

    void controls_freeze_while_disabled()
    {
        RecordSet rs;
        rs.load(couriers());
        Form form(&rs);
        DbEdit* edit = form.find<DbEdit>("Edit_name");
        // The control already shows the first name when the spy starts, so the spy counts just the
        // changes made from here on.
        QSignalSpy shown(edit, &QLineEdit::textChanged);
        rs.disable_controls();
        rs.disable_controls();
        QVERIFY(rs.next());
        QVERIFY(rs.next());
        QCOMPARE(edit->text(), QString("陳大文"));
        QCOMPARE(form.grid->currentIndex().row(), 0);
        rs.enable_controls();
        // The first enable undoes one of the two disables, so the controls must still show the old
        // row.
        QCOMPARE(edit->text(), QString("陳大文"));
        rs.enable_controls();
        QCOMPARE(edit->text(), QString("王美玲"));
        QCOMPARE(form.grid->currentIndex().row(), 2);
        // Shown once: the rows passed on the way never were.
        QCOMPARE(shown.size(), 1);
    }

    void number_edit()
    {
        RecordSet rs;
        rs.load(couriers());
        DbNumberEdit edit;
        edit.setObjectName("Edit_amount");
        edit.bind(&rs, "amount");
        QCOMPARE(edit.text(), QString("12.50"));
        QVERIFY(edit.alignment() & Qt::AlignRight);
        // The number of decimals comes from the scale of the bound field until set_decimals()
        // replaces it.
        QCOMPARE(edit.decimals(), 2);

        edit.selectAll();
        type_text(&edit, "-3.456");  // a third decimal is refused
        // Typing replaces the selected text one key at a time; the 6 would be a third decimal and
        // is refused, while the digits before it stay.
        QCOMPARE(edit.text(), QString("-3.45"));
        QCOMPARE(rs.state(), RecordSet::State::Edit);
        QCOMPARE(Decimal::from_variant(rs.field("amount"))->to_string(), QString("-3.45"));
        edit.selectAll();
        type_text(&edit, "7");
        // The buffer already holds 7 at the field's scale while the user is still typing. The
        // control's own text is checked after the focus has left.
        QCOMPARE(Decimal::from_variant(rs.field("amount"))->to_string(), QString("7.00"));
        // The control is not shown in this test and has no focus to lose, so the event is sent
        // directly. sendEvent() delivers it before returning, so it may live on the stack.
        QFocusEvent focus_out(QEvent::FocusOut);
        QApplication::sendEvent(&edit, &focus_out);
        QCOMPARE(edit.text(), QString("7.00"));
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Delete);
        // An emptied number is NULL, not zero.
        QVERIFY(rs.field("amount").isNull());

        rs.cancel();
        QVERIFY(rs.last());
        QCOMPARE(edit.text(), QString());  // NULL
        edit.set_decimals(0);
        QVERIFY(rs.first());
        // Rounding half up would show 13 here, so this value tells the two rules apart.
        QCOMPARE(edit.text(), QString("12"));  // 12.50, half to even
    }

    void check_box_values_data()
    {
        QTest::addColumn<FieldDef>("def");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("checked_value");
        QTest::addColumn<QVariant>("unchecked_value");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QVariant>("after_click");

        // An unset pair means that set_values() is not called, and the box goes by the kind of its
        // field.
        const QVariant unset;
        const FieldDef flag = field("f", FieldKind::Boolean);
        const FieldDef number = field("f", FieldKind::Integer);
        const FieldDef text = field("f", FieldKind::Text, 5);
        QTest::newRow("flag true") << flag << QVariant(true) << unset << unset << true << QVariant(false);
        QTest::newRow("flag false") << flag << QVariant(false) << unset << unset << false << QVariant(true);
        QTest::newRow("flag NULL") << flag << QVariant() << unset << unset << false << QVariant(true);
        // A number other than zero counts as checked, but a click writes 0 or 1, so the original 2
        // does not come back by clicking twice.
        QTest::newRow("number non-zero") << number << QVariant(2) << unset << unset << true << QVariant(0);
        QTest::newRow("number zero") << number << QVariant(0) << unset << unset << false << QVariant(1);
        // Text is compared without regard to case or surrounding spaces, but written in one fixed
        // spelling: True or False.
        QTest::newRow("text True") << text << QVariant(" true ") << unset << unset << true << QVariant("False");
        QTest::newRow("text other") << text << QVariant("x") << unset << unset << false << QVariant("True");
        // A lower-case y matches the checked value Y. The click then writes the given unchecked
        // value exactly as it was passed.
        QTest::newRow("own values Y") << text << QVariant("y") << QVariant("Y") << QVariant("N") << true
                                      << QVariant("N");
        QTest::newRow("own values N") << text << QVariant("N") << QVariant("Y") << QVariant("N") << false
                                      << QVariant("Y");
    }

    void check_box_values()
    {
        QFETCH(FieldDef, def);
        QFETCH(QVariant, value);
        QFETCH(QVariant, checked_value);
        QFETCH(QVariant, unchecked_value);
        QFETCH(bool, checked);
        QFETCH(QVariant, after_click);
        RecordSet rs;
        rs.load(rows_of({def}, {{value}}));
        DbCheckBox box("有效");
        if (checked_value.isValid())
            box.set_values(checked_value, unchecked_value);
        box.bind(&rs, "f");
        box.resize(100, 30);
        box.show();
        QCOMPARE(box.isChecked(), checked);

        // The space key toggles the box as a click does, without depending on where the box draws
        // its indicator.
        QTest::keyClick(&box, Qt::Key_Space);
        QCOMPARE(box.isChecked(), !checked);
        QCOMPARE(rs.state(), RecordSet::State::Edit);
        QCOMPARE(rs.field("f"), after_click);

        rs.cancel();
        // Cancel must bring the box back to the stored value without opening a new edit; the state
        // check at the end would notice one.
        QCOMPARE(box.isChecked(), checked);
        box.set_read_only(true);
        QTest::keyClick(&box, Qt::Key_Space);
        QCOMPARE(box.isChecked(), checked);
        QCOMPARE(rs.state(), RecordSet::State::Browse);
    }

    void combo_box()
    {
        RecordSet rs;
        rs.load(couriers());
        DbComboBox combo;
        combo.setObjectName("ComboBox_note");
        combo.addItems({"早班", "夜班"});
        combo.bind(&rs, "note");
        // The list has items, but a NULL note must not select the first of them.
        QCOMPARE(combo.currentText(), QString());  // NULL
        QVERIFY(rs.next());
        QCOMPARE(combo.currentText(), QString("夜班"));
        QCOMPARE(combo.currentIndex(), 1);

        // Picking an item writes it.
        QTest::keyClick(&combo, Qt::Key_Up);
        QCOMPARE(combo.currentText(), QString("早班"));
        QCOMPARE(rs.state(), RecordSet::State::Edit);
        QCOMPARE(rs.field("note").toString(), QString("早班"));
        rs.cancel();
        QCOMPARE(combo.currentText(), QString("夜班"));

        // Typing is limited to the field's 20 characters.
        combo.lineEdit()->selectAll();
        // The text matches no item, which shows that free text is accepted. lineEdit() exists
        // because the combo box is editable; otherwise it would be null.
        type_text(combo.lineEdit(), QString(25, QChar(0x5B57)));
        QCOMPARE(combo.currentText(), QString(20, QChar(0x5B57)));
        QCOMPARE(rs.field("note").toString(), QString(20, QChar(0x5B57)));
        QVERIFY(rs.post());

        combo.set_read_only(true);
        QVERIFY(combo.lineEdit()->isReadOnly());
        // Read-only has to stop the keys that pick an item as well as typing, as either would
        // change the field.
        QTest::keyClick(&combo, Qt::Key_Down);
        QCOMPARE(combo.currentText(), QString(20, QChar(0x5B57)));
        QCOMPARE(rs.state(), RecordSet::State::Browse);
    }

    void date_edit()
    {
        RecordSet rs;
        // The first row has both values and the second has NULL in both, so one step of next()
        // takes the controls from a date to none.
        rs.load(rows_of({field("d", FieldKind::Date), field("t", FieldKind::DateTime)},
                        {{QDate(2024, 3, 5), QDateTime(QDate(2024, 3, 5), QTime(8, 30))}, {QVariant(), QVariant()}}));
        DbDateEdit day;
        day.bind(&rs, "d");
        DbDateEdit stamp;
        stamp.bind(&rs, "t");
        QCOMPARE(day.text(), QString("2024/03/05"));
        // The format follows the field's kind: a date-time adds the time with seconds, so 08:30
        // shows as 08:30:00.
        QCOMPARE(stamp.text(), QString("2024/03/05 08:30:00"));
        QVERIFY(!day.is_null());

        day.setFocus();
        // The up key steps the section that holds the cursor, so the day is chosen first: 5
        // becomes 6, and month and year stay.
        day.setCurrentSection(QDateTimeEdit::DaySection);
        QTest::keyClick(&day, Qt::Key_Up);
        QCOMPARE(day.text(), QString("2024/03/06"));
        QCOMPARE(rs.state(), RecordSet::State::Edit);
        QCOMPARE(rs.field("d").toDate(), QDate(2024, 3, 6));
        rs.cancel();
        QCOMPARE(day.text(), QString("2024/03/05"));

        QVERIFY(rs.next());
        QVERIFY(day.is_null());
        // A QDateTimeEdit holds a date at all times, so NULL has to be shown by blank text.
        // Trimming accepts blanks as well as an empty string.
        QVERIFY(day.text().trimmed().isEmpty());
        QVERIFY(stamp.text().trimmed().isEmpty());
        // Showing NULL must not be taken for input by the user, which would open an edit on a
        // record that was just visited.
        QCOMPARE(rs.state(), RecordSet::State::Browse);
    }
};

// QTEST_MAIN supplies main() with the application object that widgets need and runs the slots. The
// moc output is included below because the Q_OBJECT class is declared in a source file, not in a
// header.
QTEST_MAIN(tst_grid)
#include "tst_grid.moc"
