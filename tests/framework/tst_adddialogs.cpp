// The add/edit dialogs, through small heirs built the way the modules build
// theirs: shown without a modal loop, driven with keys through their
// objectNames. The key check runs against a database of the test cluster.

#include "addbasic_newdlg.h"
#include "addbasicdlg.h"
#include "combobox_new.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "dblookupcomboboxeh_code.h"
#include "dblookupcomboboxehdrop.h"
#include "dbcontrols.h"
#include "edit_new.h"
#include "formcontrols.h"
#include "listonly.h"
#include "recordset.h"
#include "scriptedseam.h"
#include "seam.h"
#include "testrows.h"
#include "testserver.h"
#include "trywait.h"
#include "typetext.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Two records with different names, so that a field bound to "name" shows which record is current.
RowSet courier_rows()
{
    return rows_of({field("ctrno", FieldKind::Text, 10), field("name", FieldKind::Text, 20)},
                   {{"C1", "王一"}, {"C2", "李二"}});
}

// The order matters to the tests: they pick the third entry by its index and expect Up to reach
// the second, 台中.
RowSet code_rows()
{
    return rows_of({field("code", FieldKind::Text, 10), field("name", FieldKind::Text, 20)},
                   {{"A1", "台北"}, {"B2", "台中"}, {"C3", "高雄"}});
}

// The key field of both heirs refuses "BAD": a message, and the focus back
// either at once or through a queued call, as the checks of the program do.
void refuse_bad_key(QWidget* dialog, TEdit_new* edit, bool queued)
{
    // The dialog is the context object, so the connection ends with it. Any other text, an empty
    // one included, passes without a message.
    QObject::connect(edit, &TEdit_new::exited, dialog, [dialog, edit, queued] {
        if (edit->text() != "BAD")
            return;
        seam::warning(dialog, "代號重復！");
        // Both ways are needed because they reach the dialog at different moments: setFocus() acts
        // while the exit is still being handled, the queued call only once control is back in the
        // event loop.
        if (queued)
            take_focus_back(edit);
        else
            edit->setFocus(Qt::OtherFocusReason);
    });
}

// A courier dialog of the newer base: a key field, a list-only combo box, a
// code/name lookup box, a drop-down key box, a memo, a field bound to the
// calling list, a grid; then the base's buttons.
class CourierDialog : public Taddbasic_newdialog {
public:
    // The base has made Panel1, the buttons and DataSource by the time this body runs. The fields
    // are created in the order in which Tab should visit them, since Qt's default tab order
    // follows creation; the Enter and Up tests depend on it.
    CourierDialog(int mode, RecordSet* source, bool queued_refusal = true)
        : Taddbasic_newdialog(mode, "外務員資料", source, "外務員")
    {
        setObjectName("courierdialog");
        auto* layout = new QVBoxLayout(Panel1);
        Edit_code = new TEdit_new(Panel1);
        Edit_code->setObjectName("Edit_code");
        ComboBox_kind = new TComboBox_new(Panel1);
        ComboBox_kind->setObjectName("ComboBox_kind");
        ComboBox_kind->addItems({"甲類", "乙類", "丙類"});
        // A combo box selects its first item when items are added to an empty one. Clearing that
        // lets the tests start with no kind chosen.
        ComboBox_kind->setCurrentIndex(-1);
        Lookup_area = new tdblookupcomboboxeh_code(Panel1);
        Lookup_area->setObjectName("Lookup_area");
        Lookup_area->not_found_label = "1";
        // The lookup box, the drop-down box and the grid share this one record set, so moving its
        // current record in a test concerns all three.
        areas.load(code_rows());
        Lookup_area->set_list_source(&areas);
        Drop_area = new TDBLookupComboboxEhDrop(Panel1);
        Drop_area->setObjectName("Drop_area");
        Drop_area->set_list_source(&areas);
        Drop_area->set_key_field("code");
        Memo_remark = new QPlainTextEdit(Panel1);
        Memo_remark->setObjectName("Memo_remark");
        Edit_name = new DbEdit(Panel1);
        Edit_name->setObjectName("Edit_name");
        Edit_name->bind(DataSource, "name");
        Grid = new DataGrid(Panel1);
        Grid->setObjectName("Grid");
        // With its own Tab navigation the grid would step through its cells and hold the focus.
        // Off, it is a single tab stop between the name field and the buttons.
        Grid->setTabKeyNavigation(false);
        Grid->set_record_set(&areas);
        // The element type is spelled out because the pointers have different classes and the loop
        // could not deduce a common one.
        for (QWidget* w : std::initializer_list<QWidget*>{Edit_code, ComboBox_kind, Lookup_area, Drop_area,
                                                          Memo_remark, Edit_name, Grid})
            layout->addWidget(w);
        refuse_bad_key(this, Edit_code, queued_refusal);
        // A default button would take every Enter the dialog passes on.
        BitBtn_save->setDefault(true);
        // Saving only notes the key and does not close the dialog, so the tests can still look at
        // the focus and the visible window after it.
        connect(BitBtn_save, &QPushButton::clicked, this, [this] { saved << Edit_code->text(); });
    }

    RecordSet areas;
    TEdit_new* Edit_code;
    TComboBox_new* ComboBox_kind;
    tdblookupcomboboxeh_code* Lookup_area;
    TDBLookupComboboxEhDrop* Drop_area;
    QPlainTextEdit* Memo_remark;
    DbEdit* Edit_name;
    DataGrid* Grid;
    QStringList saved;
};

// A product dialog of the older base: a key field checked on the server.
class ProductDialog : public Taddbasicdialog {
public:
    // Takes no mode and no calling list, unlike the other heir. Two fields are enough: the second
    // gives the focus somewhere to go when the key field is left.
    explicit ProductDialog(bool queued_refusal = true)
    {
        setObjectName("productdialog");
        auto* layout = new QVBoxLayout(Panel1);
        Edit_code = new TEdit_new(Panel1);
        Edit_code->setObjectName("Edit_code");
        Edit_name = new TEdit_new(Panel1);
        Edit_name->setObjectName("Edit_name");
        layout->addWidget(Edit_code);
        layout->addWidget(Edit_name);
        refuse_bad_key(this, Edit_code, queued_refusal);
        connect(BitBtn_save, &QPushButton::clicked, this, [this] { saved << Edit_code->text(); });
    }

    using Taddbasicdialog::is_count_zero;
    TEdit_new* Edit_code;
    TEdit_new* Edit_name;
    QStringList saved;
};

// Focus is only reported for the active window, so a test that asks for it must have this return
// true first. A window that does not become active in time gives false.
bool show_active(QWidget* dialog)
{
    dialog->show();
    QApplication::setActiveWindow(dialog);
    return QTest::qWaitForWindowActive(dialog);
}

// The first line delivers what is already queued, such as a refused field taking its focus back.
// The short wait then runs the event loop again for whatever those calls posted themselves.
void settle()
{
    QCoreApplication::processEvents();
    QTest::qWait(20);
}

QWidget* focus()
{
    return QApplication::focusWidget();
}

}  // namespace

// One database serves the whole run, since the key checks only count rows and leave the table as
// it was. The dialogs are built afresh in each test.
class tst_adddialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        QString error;
        QVERIFY2(db_->exec("CREATE TABLE key_probe (no varchar(20))", &error), qPrintable(error));
        // The doubled quote is SQL's way to write one, so the stored key is O'Neil. The key checks
        // are about these three rows, so another key here could change their counts.
        QVERIFY2(db_->exec("INSERT INTO key_probe VALUES ('P1'), ('O''Neil'), ('A%')", &error), qPrintable(error));
    }

    void cleanupTestCase()
    {
        db_.reset();
    }

    // ------------------------------------------------------------ creation

    void captions_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        // The caption is the mode's verb before the suffix: 新增 and 外務員資料 give 新增外務員資料. The hint
        // repeats the caption.
        QTest::newRow("1 add") << 1 << "新增外務員資料" << "新增外務員資料";
        QTest::newRow("2 edit") << 2 << "修改外務員資料" << "修改外務員資料";
        QTest::newRow("4 copy") << 4 << "復制外務員資料" << "復制外務員資料";
        QTest::newRow("1000 the suffix alone") << 1000 << "外務員資料" << "外務員資料";
        // For modes without a caption of their own, the title passed as the last constructor
        // argument stays and there is no hint.
        QTest::newRow("10 the heir's own") << 10 << "外務員" << "";
        QTest::newRow("0 the heir's own") << 0 << "外務員" << "";
    }

    // The mode gives the caption; the heir's fields show the calling list's
    // current record.
    void captions()
    {
        QFETCH(int, mode);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        RecordSet couriers;
        couriers.load(courier_rows());
        // Moves to the second record before the dialog is built. The bound field must then show
        // 李二; 王一 would mean that it read the first record instead of the current one.
        couriers.last();
        CourierDialog dialog(mode, &couriers);
        QCOMPARE(dialog.windowTitle(), caption);
        QCOMPARE(dialog.toolTip(), hint);
        QCOMPARE(dialog.mode, mode);
        QCOMPARE(dialog.DataSource, &couriers);
        QCOMPARE(dialog.parentWidget(), nullptr);
        QCOMPARE(child<DbEdit>(&dialog, "Edit_name")->text(), QString("李二"));
        QCOMPARE(child<QPushButton>(&dialog, "BitBtn_save")->text(), QString("保存(F2)"));
        QCOMPARE(child<QPushButton>(&dialog, "BitBtn_close")->text(), QString("取消(ESC)"));
    }

    void older_base()
    {
        ProductDialog dialog;
        auto* BitBtn_save = child<QPushButton>(&dialog, "BitBtn_save");
        auto* Panel2 = child<QFrame>(&dialog, "Panel2");
        auto* BitBtn_close = child<QPushButton>(&dialog, "BitBtn_close");

        QCOMPARE(dialog.windowTitle(), QString("添加"));
        QCOMPARE(child<QFrame>(&dialog, "Panel2")->height(), 59);
        QCOMPARE(BitBtn_save->parentWidget(), Panel2);
        QVERIFY(show_active(&dialog));
        QCOMPARE(focus(), dialog.Edit_code);
        // Each key goes to the named widget whatever has the focus, so the comparison of the focus
        // afterwards is what proves that both Tabs moved on.
        QTest::keyClick(dialog.Edit_code, Qt::Key_Tab);
        QTest::keyClick(dialog.Edit_name, Qt::Key_Tab);
        QCOMPARE(focus(), BitBtn_save);
        QTest::mouseClick(BitBtn_close, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
    }

    // ------------------------------------------------------------ F2

    void f2_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("queued");  // the check takes the focus back through a queued call
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<QStringList>("messages");
        // Two bases, two ways to take the focus back and two keys make eight rows. Both bases must
        // behave alike, and the timing of the refusal must not let a save slip through.
        for (const QString base : {"new", "old"}) {
            for (const bool queued : {true, false}) {
                const QString how = queued ? ", queued" : ", at once";
                QTest::newRow(qPrintable(base + ": a good key" + how))
                    << base << queued << "K1" << QStringList{"K1"} << QStringList{};
                QTest::newRow(qPrintable(base + ": a refused key" + how))
                    << base << queued << "BAD" << QStringList{} << QStringList{"代號重復！"};
            }
        }
    }

    // F2 leaves the field first: a value its check refuses shows the
    // check's message, keeps the focus in the field and saves nothing.
    void f2()
    {
        QFETCH(QString, base);
        QFETCH(bool, queued);
        QFETCH(QString, typed);
        QFETCH(QStringList, saved);
        QFETCH(QStringList, messages);
        ScriptedSeam seam;
        RecordSet couriers;
        couriers.load(courier_rows());
        // The two heirs have no common class below QDialog that the test could use, so it holds
        // the dialog as that and finds the fields by objectName.
        std::unique_ptr<QDialog> dialog;
        if (base == "new")
            dialog = std::make_unique<CourierDialog>(1, &couriers, queued);
        else
            dialog = std::make_unique<ProductDialog>(queued);
        QVERIFY(show_active(dialog.get()));
        auto* code = child<TEdit_new>(dialog.get(), "Edit_code");
        type_text(code, typed);
        QTest::keyClick(code, Qt::Key_F2);
        // Two rounds, because the refusal may be queued and the dialog's answer to it can come
        // later still. Reading the result too early could miss a late save.
        settle();
        settle();

        // The list is a member of each heir separately. The cast is sound because the same text
        // chose which class was built.
        const QStringList got = base == "new" ? static_cast<CourierDialog*>(dialog.get())->saved
                                              : static_cast<ProductDialog*>(dialog.get())->saved;
        QCOMPARE(got, saved);
        QCOMPARE(seam.texts(), messages);
        // With a good key the focus ends on the save button, as F2 leaves the field for it; with a
        // refused one it is back in the field. The cast gives both branches one pointer type.
        QCOMPARE(focus(), saved.isEmpty() ? static_cast<QWidget*>(code)
                                          : child<QPushButton>(dialog.get(), "BitBtn_save"));
        QVERIFY(dialog->isVisible());
    }

    void f2_without_a_usable_save_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("new: hidden") << "new" << true;
        QTest::newRow("new: disabled") << "new" << false;
        QTest::newRow("old: hidden") << "old" << true;
        QTest::newRow("old: disabled") << "old" << false;
    }

    // F2 does nothing at all: the field keeps the focus, its check does not
    // run.
    void f2_without_a_usable_save()
    {
        QFETCH(QString, base);
        QFETCH(bool, hidden);
        ScriptedSeam seam;
        RecordSet couriers;
        couriers.load(courier_rows());
        std::unique_ptr<QDialog> dialog;
        if (base == "new")
            dialog = std::make_unique<CourierDialog>(1, &couriers);
        else
            dialog = std::make_unique<ProductDialog>();
        QVERIFY(show_active(dialog.get()));
        auto* save = child<QPushButton>(dialog.get(), "BitBtn_save");
        // Counts clicks on the button itself, which works for both heirs and would also notice a
        // press that saved nothing.
        int clicks = 0;
        connect(save, &QPushButton::clicked, this, [&] { ++clicks; });
        if (hidden)
            save->hide();
        else
            save->setEnabled(false);
        auto* code = child<TEdit_new>(dialog.get(), "Edit_code");
        // "BAD" is the probe here: if F2 left the field even for a moment, its check would show
        // the message. No message means that the focus did not move at all.
        type_text(code, "BAD");
        QTest::keyClick(code, Qt::Key_F2);
        settle();
        QCOMPARE(clicks, 0);
        QCOMPARE(focus(), code);
        QVERIFY(seam.texts().isEmpty());
    }

    // ------------------------------------------------------------ Enter

    // Enter moves through the fields as Tab does, up to the buttons; it
    // never presses the default button.
    void enter_moves_on()
    {
        RecordSet couriers;
        couriers.load(courier_rows());
        CourierDialog dialog(2, &couriers);
        auto* BitBtn_save = child<QPushButton>(&dialog, "BitBtn_save");
        auto* BitBtn_close = child<QPushButton>(&dialog, "BitBtn_close");
        QVERIFY(show_active(&dialog));
        dialog.Edit_code->setFocus();
        type_text(dialog.Edit_code, "K1");
        QTest::keyClick(dialog.Edit_code, Qt::Key_Return);
        QCOMPARE(focus(), dialog.ComboBox_kind);
        type_text(dialog.ComboBox_kind, "乙類");
        // The keypad's Enter is a different key code from Return, so both have to be tried.
        QTest::keyClick(dialog.ComboBox_kind, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(focus(), dialog.Lookup_area);
        QCOMPARE(dialog.ComboBox_kind->currentText(), QString("乙類"));
        // Typed in small letters and matched as "B2" when the field is left.
        type_text(dialog.Lookup_area, "b2");
        QTest::keyClick(dialog.Lookup_area, Qt::Key_Return);
        QCOMPARE(focus(), dialog.Drop_area);
        QCOMPARE(dialog.Lookup_area->matched_code, QString("B2"));

        // The walk skips ahead past the drop-down box and the memo, because the memo keeps Enter
        // and the chain would stop there.
        dialog.Edit_name->setFocus();
        QTest::keyClick(dialog.Edit_name, Qt::Key_Return);
        QCOMPARE(focus(), dialog.Grid);
        QTest::keyClick(dialog.Grid, Qt::Key_Return);
        QCOMPARE(focus(), BitBtn_save);
        // The save button is the default button and has the focus, the two ways in which Enter
        // would normally press it. It must move on to the close button instead.
        QTest::keyClick(BitBtn_save, Qt::Key_Return);
        QCOMPARE(focus(), BitBtn_close);
        settle();
        QVERIFY(dialog.saved.isEmpty());
        QVERIFY(dialog.isVisible());
    }

    void enter_on_a_refused_value_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("list-only combo box") << "ComboBox_kind";
        QTest::newRow("drop-down key box") << "Drop_area";
    }

    // A box whose list-only check acts on Enter empties a value it does not
    // know and keeps the focus.
    void enter_on_a_refused_value()
    {
        QFETCH(QString, box);
        RecordSet couriers;
        couriers.load(courier_rows());
        CourierDialog dialog(1, &couriers);
        QVERIFY(show_active(&dialog));
        // Both boxes are found as QComboBox, so one test body serves both rows.
        auto* combo = child<QComboBox>(&dialog, qPrintable(box));
        combo->setFocus();
        // No entry of either list is "x", so the list-only check has to refuse it.
        type_text(combo, "x");
        QTest::keyClick(combo, Qt::Key_Return);
        settle();
        // Retried, because the focus may come back only after the key has been handled.
        QTRY_COMPARE(focus(), combo);
        QCOMPARE(combo->currentText(), QString());
        QVERIFY(dialog.saved.isEmpty());
    }

    // In an open list Enter picks the item and the focus stays; the next
    // Enter moves on.
    void enter_in_an_open_list()
    {
        RecordSet couriers;
        couriers.load(courier_rows());
        CourierDialog dialog(1, &couriers);
        QVERIFY(show_active(&dialog));
        TComboBox_new* combo = dialog.ComboBox_kind;
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_F4);
        QTRY_VERIFY(combo->view()->isVisible());
        QAbstractItemView* list = combo->view();
        // This moves the highlight in the open list, not the combo box's own choice. The Return
        // sent to the list makes it the choice, 丙類 at index 2.
        list->setCurrentIndex(list->model()->index(2, 0));
        QTest::keyClick(list, Qt::Key_Return);
        // The list closes and the focus returns through the event loop, so both are waited for;
        // the next Enter would otherwise meet a list that is still open.
        QTRY_VERIFY(!combo->view()->isVisible());
        QTRY_COMPARE(focus(), combo);
        QCOMPARE(combo->currentText(), QString("丙類"));
        QTest::keyClick(combo, Qt::Key_Return);
        QCOMPARE(focus(), dialog.Lookup_area);
        QCOMPARE(combo->currentText(), QString("丙類"));
    }

    // A memo keeps Enter and does not break the line; Alt turns the moves
    // off.
    void memo_and_alt()
    {
        RecordSet couriers;
        couriers.load(courier_rows());
        CourierDialog dialog(1, &couriers);
        QVERIFY(show_active(&dialog));
        dialog.Memo_remark->setFocus();
        type_text(dialog.Memo_remark, "一行");
        // The text must come back without a line break, so the key is swallowed as well as not
        // moving the focus.
        QTest::keyClick(dialog.Memo_remark, Qt::Key_Return);
        QCOMPARE(focus(), dialog.Memo_remark);
        QCOMPARE(dialog.Memo_remark->toPlainText(), QString("一行"));
        // The memo has a single line, so its cursor has nowhere to go up, and the key moves to the
        // field before it.
        QTest::keyClick(dialog.Memo_remark, Qt::Key_Up);
        QCOMPARE(focus(), dialog.Drop_area);

        dialog.Edit_code->setFocus();
        // With Alt held, the same two keys that otherwise move must leave the focus where it is.
        // The field is empty, so no check could be holding it there.
        QTest::keyClick(dialog.Edit_code, Qt::Key_Return, Qt::AltModifier);
        QCOMPARE(focus(), dialog.Edit_code);
        QTest::keyClick(dialog.Edit_code, Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(focus(), dialog.Edit_code);
        settle();
        QVERIFY(dialog.saved.isEmpty());
    }

    // ------------------------------------------------------------ Up

    // The dialog opens in the heir's first field; the buttons come last.
    // Up goes back one tab stop, from the first round to the last; a closed
    // combo box keeps its item.
    void up_moves_back()
    {
        RecordSet couriers;
        couriers.load(courier_rows());
        CourierDialog dialog(1, &couriers);
        auto* BitBtn_close = child<QPushButton>(&dialog, "BitBtn_close");
        auto* BitBtn_save = child<QPushButton>(&dialog, "BitBtn_save");
        QVERIFY(show_active(&dialog));
        QCOMPARE(focus(), dialog.Edit_code);
        // A closed combo box would itself take Up as "previous item" and change 乙類 to 甲類. The text
        // compared below shows that the dialog takes the key first.
        dialog.ComboBox_kind->setCurrentIndex(1);
        dialog.Lookup_area->setFocus();
        QTest::keyClick(dialog.Lookup_area, Qt::Key_Up);
        QCOMPARE(focus(), dialog.ComboBox_kind);
        QTest::keyClick(dialog.ComboBox_kind, Qt::Key_Up);
        QCOMPARE(focus(), dialog.Edit_code);
        QCOMPARE(dialog.ComboBox_kind->currentText(), QString("乙類"));
        // The first field has nothing before it, so the round goes on from its end: the close
        // button, then the save button.
        QTest::keyClick(dialog.Edit_code, Qt::Key_Up);
        QCOMPARE(focus(), BitBtn_close);
        QTest::keyClick(BitBtn_close, Qt::Key_Up);
        QCOMPARE(focus(), BitBtn_save);
    }

    // In an open lookup list Up moves the list's selection; in a grid it
    // moves the grid's row. The focus stays.
    void up_in_lists_and_grids()
    {
        RecordSet couriers;
        couriers.load(courier_rows());
        CourierDialog dialog(1, &couriers);
        QVERIFY(show_active(&dialog));
        tdblookupcomboboxeh_code* box = dialog.Lookup_area;
        box->setFocus();
        QTest::keyClick(box, Qt::Key_F4);
        QTRY_VERIFY(box->list_open());
        QAbstractItemView* list = box->view();
        // Starts at the last row so that Up has room to move: from index 2 to 1. The Return
        // afterwards picks that row, which is why the box shows 台中.
        list->setCurrentIndex(list->model()->index(2, 0));
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(list->currentIndex().row(), 1);
        QVERIFY(box->list_open());
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!box->list_open());
        QCOMPARE(box->currentText(), QString("台中"));
        QTRY_COMPARE(focus(), box);

        dialog.Grid->setFocus();
        // The grid shows the record set's current record, so it is placed through the set: last()
        // makes it 2, and Up must leave it at 1.
        dialog.areas.last();
        QTest::keyClick(dialog.Grid, Qt::Key_Up);
        QCOMPARE(focus(), dialog.Grid);
        QCOMPARE(dialog.areas.current(), 1);
    }

    // ------------------------------------------------------------ key check

    void is_count_zero_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<bool>("zero");
        QTest::addColumn<QStringList>("messages");
        const QString count = "select count(*) from key_probe where no = ?";
        QTest::newRow("taken") << count << QVariantList{"P1"} << false << QStringList{};
        QTest::newRow("free") << count << QVariantList{"P2"} << true << QStringList{};
        QTest::newRow("taken, with a quote") << count << QVariantList{"O'Neil"} << false << QStringList{};
        // Pasted into the statement, this text would make the condition true for every row and the
        // count 3. Bound as a value it is just a key nobody has, so the count is 0.
        QTest::newRow("a quote that would widen the query")
            << count << QVariantList{"x' or '1'='1"} << true << QStringList{};
        // The comparison is by =, so "P%" does not find P1. The next row asks with LIKE and the
        // same value, where it does.
        QTest::newRow("a percent sign is no wildcard here") << count << QVariantList{"P%"} << true << QStringList{};
        QTest::newRow("LIKE as the heir asks")
            << "select count(*) from key_probe where no like ?" << QVariantList{"P%"} << false << QStringList{};
        // This statement returns no row at all for a free key, instead of one row holding 0. Both
        // must mean that the key is free.
        QTest::newRow("no row counts as zero")
            << "select 1 from key_probe where no = ?" << QVariantList{"P2"} << true << QStringList{};
        // The table does not exist, so the server refuses the statement. The answer is false, as
        // for a taken key, and the message is what tells the two apart.
        QTest::newRow("rejected") << "select count(*) from no_such_table where no = ?" << QVariantList{"P1"} << false
                                  << QStringList{"打開表失敗！！！"};
    }

    // A rejected query tells the heir the key is taken.
    void is_count_zero()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        QFETCH(bool, zero);
        QFETCH(QStringList, messages);
        ScriptedSeam seam;
        // Not passed to the dialog: is_count_zero() finds the module's connection by itself, and
        // the check of ADOQuery1_link below confirms which one it took.
        TDataModule1 module;
        module.ADOConnection.configure(db_->spec());
        ProductDialog dialog;
        QCOMPARE(dialog.is_count_zero(&dialog, sql, values), zero);
        QCOMPARE(dialog.ADOQuery1_link, &module.ADOConnection);
        QCOMPARE(seam.texts(), messages);
        if (!messages.isEmpty()) {
            QCOMPARE(seam.messages().first().title, QString("錯誤"));
            QCOMPARE(seam.messages().first().icon, seam::Icon::Critical);
        }
    }

    // Without the server link the key cannot be checked: taken.
    void is_count_zero_without_a_link()
    {
        // No TDataModule1 exists in this test. The statement would give 0 on a working link, so
        // false can only come from the absent one.
        ScriptedSeam seam;
        ProductDialog dialog;
        QVERIFY(!dialog.is_count_zero(&dialog, "select 0", {}));
        QCOMPARE(seam.texts(), QStringList{"打開表失敗！！！"});
    }

private:
    // Empty until initTestCase() has found the server; the key checks take its connection settings
    // from here.
    std::unique_ptr<TestDatabase> db_;
};

// The dialogs are widgets, so this needs the full QApplication.
QTEST_MAIN(tst_adddialogs)
#include "tst_adddialogs.moc"
