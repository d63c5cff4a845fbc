// The base pick dialog through small heirs built the way the modules build
// theirs: a maintenance window over a server table of the test database
// (new, change, delete and refresh write that table) and pick lists over a
// local list that write the chosen row into their caller. Shown without a
// modal loop and driven through objectNames; boxes, forms and file dialogs
// answered through the scripted seam.

#include "apppath.h"
#include "basicdlg.h"
#include "bitbtn.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "formcontrols.h"
#include "recordset.h"
#include "scriptedseam.h"
#include "seam.h"
#include "testrows.h"
#include "testserver.h"
#include "trywait.h"
#include "xlsxreader.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// ------------------------------------------------------------------ heirs

// The add/edit dialog of the bank heir: code and name.
class BankEditDialog : public QDialog {
public:
    // An empty code and name give the blank form of a new record; otherwise the fields start with
    // the values of the row being changed. The dialog has no buttons, so its result code comes
    // from whoever runs it.
    BankEditDialog(const QString& code, const QString& name)
    {
        setObjectName("bankeditdialog");
        auto* layout = new QVBoxLayout(this);
        Edit_no = new QLineEdit(code, this);
        Edit_no->setObjectName("Edit_no");
        Edit_name = new QLineEdit(name, this);
        Edit_name->setObjectName("Edit_name");
        layout->addWidget(Edit_no);
        layout->addWidget(Edit_name);
    }
    // Both editors are children of the dialog and die with it. They are public because edit_row
    // reads them after the dialog has finished and the scripted answers fill them in.
    QLineEdit* Edit_no;
    QLineEdit* Edit_name;
};

// A maintenance window over a server table, as the master-data dialogs are
// built: the table opened in FormShow and again by 刷新, three search
// fields, 新建 and 修改 through its add/edit dialog.
class TableDialog : public Tbasicdialog {
public:
    // The constructor sets up columns and buttons without touching the server; the table is opened
    // when the window is shown. With the default arguments this is edit mode without a calling
    // form.
    TableDialog(const QString& table, QList<GridColumn> columns, QStringList fields, bool edit = true,
                int caller_code = 0)
        : Tbasicdialog(edit, caller_code), table_(table), fields_(std::move(fields))
    {
        setObjectName("bankdialog");
        setWindowTitle("銀行資料");
        DBEh->set_columns(columns);
        // Refresh opens the same table again under the same ADOQuery, so the rows are fetched anew
        // and those written over other connections appear.
        connect(BitBtn_refresh, &QPushButton::clicked, this, [this] { open_table(this, ADOQuery, table_); });
        connect(BitBtn_add, &QPushButton::clicked, this, [this] { edit_row(true); });
        connect(BitBtn_update, &QPushButton::clicked, this, [this] { edit_row(false); });
    }

protected:
    // Runs the base part first, then opens the table, then names the search fields and sorts. If
    // the table cannot be opened the remaining steps still run, so they have to cope with an
    // inactive query.
    void FormShow() override
    {
        Tbasicdialog::FormShow();
        open_table(this, ADOQuery, table_);
        // The position in this list ties a field to its radio button: index 0 belongs to Radio_11,
        // index 1 to Radio_12, index 2 to Radio_13. Captions and fields must be kept in the same
        // order.
        search_fields = fields_;
        Radio_11->setText("代號");
        Radio_12->setText("名稱");
        Radio_13->setText("帳號");
        // Three fields leave the fourth and fifth radio buttons with nothing to search, so they
        // are hidden.
        Radio_14->hide();
        Radio_15->hide();
        sort_by_column(0);
    }

private:
    // Runs the add/edit dialog, then carries its two texts into the query as one append or edit
    // followed by post(). A dismissed dialog leaves the query untouched because append() or edit()
    // comes after the result check.
    void edit_row(bool add)
    {
        // Changing a record needs a current row to read from; adding one does not, so an empty
        // list still allows 新建.
        if (!add && (!ADOQuery->is_active() || ADOQuery->is_empty()))
            return;
        // The dialog is created without a parent, so the deleteLater() below is what frees it, on
        // the accepted and the dismissed path alike.
        auto* dialog = new BankEditDialog(add ? QString() : ADOQuery->field("bank_no").toString(),
                                          add ? QString() : ADOQuery->field("bank_nam").toString());
        const int result = seam::run_dialog(dialog);
        // The texts are copied before the dialog is given up, so nothing below needs the dialog
        // any more.
        const QString code = dialog->Edit_no->text();
        const QString name = dialog->Edit_name->text();
        dialog->deleteLater();
        if (result != QDialog::Accepted)
            return;
        // One of the two calls is made, depending on add. A false result ends the method without a
        // message and without setting fields.
        if (add ? !ADOQuery->append() : !ADOQuery->edit())
            return;
        ADOQuery->set_field("bank_no", code);
        ADOQuery->set_field("bank_nam", name);
        DbError error;
        // After a failed post the pending change is cancelled before the message is shown, so the
        // query is out of its append or edit state while the user reads the error.
        if (!ADOQuery->post(&error)) {
            ADOQuery->cancel();
            seam::error(this, error.text);
        }
    }

    QString table_;
    QStringList fields_;
};

// Pairs of field name and grid title. The balance column is displayed but is not given to the
// dialogs as a search field.
QList<GridColumn> bank_columns()
{
    return {{"bank_no", "代號"}, {"bank_nam", "名稱"}, {"bank_acc", "帳號"}, {"balance", "餘額"}};
}

// The rows are deliberately out of order: loaded as C30, A10, B20, D40, they become A10, B20, C30,
// D40 once sorted by code, so a test that expects row 2 to be C30 also proves the sort. B20 has a
// null amount, which the Excel test expects as an empty cell.
RowSet place_rows()
{
    return rows_of({field("code", FieldKind::Text, 10), field("name", FieldKind::Text, 20),
                    field("amount", FieldKind::Decimal, 12, 2)},
                   {{"C30", "Gamma BETA", dec("7.50")},
                    {"A10", "alpha", dec("12.25")},
                    {"B20", "beta road", QVariant()},
                    {"D40", "delta", dec("3.00")}});
}

// The calling form of the pick list: caller code 7 writes here.
struct CallerForm {
    // Both strings start empty, so an empty code after the dialog has closed means that nothing
    // was written.
    QString code;
    QString name;
};

// A pick list over a list of its own (loaded, not opened on the server):
// two columns, three search fields of which the third, amount, has no grid
// column. In pick mode a double click or Enter writes the row into the
// caller its code names and closes.
class PlaceDialog : public Tbasicdialog {
public:
    // target is borrowed and may be null; when given it must outlive the dialog. With load false
    // the list stays inactive, which is how the tests get a pick list that was not opened.
    PlaceDialog(bool edit, int caller_code, CallerForm* target = nullptr, bool load = true)
        : Tbasicdialog(edit, caller_code), target_(target), load_(load)
    {
        setObjectName("placedialog");
        setWindowTitle("地點資料");
        DBEh->set_columns({{"code", "代號"}, {"name", "名稱"}, {"amount", "金額"}});
    }

    // Has to be set before the dialog is shown, since FormShow reads it once while filling the
    // list.
    std::optional<Filter> filter;

protected:
    void FormShow() override
    {
        Tbasicdialog::FormShow();
        // Loading comes before filter and sort, which then work on the rows just loaded.
        if (load_)
            ADOQuery->load(place_rows());
        if (filter)
            ADOQuery->set_filter(*filter);
        // The rows have no field called remark and the grid has no such column, so Radio_13 stands
        // for a search field that cannot be found. The Radio_13 row in search_data depends on
        // this.
        search_fields = QStringList{"code", "name", "remark"};
        Radio_11->setText("代號");
        Radio_12->setText("名稱");
        Radio_13->setText("備註");
        sort_by_column(0);
    }

    // The base handler marks the choice in chosen. In edit mode that is the whole effect; in pick
    // mode the row goes to the caller and the dialog closes.
    void DBEhDblClick() override
    {
        Tbasicdialog::DBEhDblClick();
        if (edit_mode)
            return;
        // The guard covers the copying and not the close() below: a closed or empty list, another
        // caller code or a null target still ends the dialog, just without a result.
        if (caller == 7 && target_ && ADOQuery->is_active() && !ADOQuery->is_empty()) {
            target_->code = ADOQuery->field("code").toString();
            target_->name = ADOQuery->field("name").toString();
        }
        close();
    }

    bool DBEhKeyPress(QKeyEvent* key) override
    {
        // The base handles the key first and its answer is kept, because the choice that follows
        // may close the dialog. In edit mode this base step is also what moves the focus to 修改.
        const bool taken = Tbasicdialog::DBEhKeyPress(key);
        // Key_Return is the main key and Key_Enter the one on the keypad; both choose.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            DBEhDblClick();
        return taken;
    }

private:
    CallerForm* target_;
    bool load_;
};

// ------------------------------------------------------------------ helpers

bool show_active(QWidget* w)
{
    // The tests compare QApplication::focusWidget(), which is set only while a window of the
    // application is active, so showing alone is not enough.
    w->show();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

// Reads the query's current record rather than the grid's selection. The bank tests pass bank_no,
// as their table has no code field.
QString current_code(Tbasicdialog* d, const char* field = "code")
{
    return d->ADOQuery->field(QString::fromLatin1(field)).toString();
}

// The row number counts in the present sort order: with the places sorted by code, row 2 is C30.
// The single click comes first to put the cursor on that row, since the pick reads the current
// record.
void double_click_row(DataGrid* grid, int row)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

void click_title(DataGrid* grid, int column)
{
    QHeaderView* header = grid->horizontalHeader();
    // Aims at the middle of the title, away from the edges where a header takes the mouse for
    // resizing. A section at 100 that is 80 wide is clicked at x = 140.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// Waits up to 30 seconds while events keep running, so the export can proceed. It returns the
// dialog's result, or -1 on a timeout, which cannot be confused with Rejected (0) or Accepted (1).
int wait_for_export(QDialog* progress)
{
    QSignalSpy finished(progress, &QDialog::finished);
    if (!QTest::qWaitFor([&] { return finished.count() > 0; }, 30000))
        return -1;
    return progress->result();
}

}  // namespace

// One test database and one login serve the whole run, while the scripted seam is new for each
// test. Qt Test runs the slots in the order they are declared, and that matters for test_banks:
// edit_mode_writes_the_table expects two rows and puts them back, then delete_row removes BK2 for
// good. A new test that needs BK2 must come before delete_row or insert it itself.
class tst_basicdlg : public QObject {
    Q_OBJECT

private slots:
    // Builds what the tests share, in order of need: the database, the two extra tables, the write
    // permissions, the login, and finally the program folder. A failure here keeps the test
    // functions from running.
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        QString error;
        // A table without a primary key: rows are matched by all their values.
        QVERIFY2(db_->exec("CREATE TABLE loose_note (code varchar(10), note varchar(20));"
                           "INSERT INTO loose_note VALUES ('N1', '一'), ('N2', '二'), ('N2', '二b')",
                           &error),
                 qPrintable(error));
        // The bank list's own table is written through its procedures: a copy
        // of it stands in for a table the dialog writes itself.
        QVERIFY2(db_->exec("CREATE TABLE test_banks (LIKE banks INCLUDING ALL);"
                           "INSERT INTO test_banks SELECT * FROM banks",
                           &error),
                 qPrintable(error));
        QVERIFY(db_->allow_row_writes(QStringLiteral("loose_note")));
        QVERIFY(db_->allow_row_writes(QStringLiteral("test_banks")));
        // The dialogs work through this module's connection, not through db_. That separation lets
        // a test insert a row with db_ as if from another workstation.
        module_ = std::make_unique<TDataModule1>();
        QVERIFY(db_->log_in(module_->ADOConnection, QStringLiteral("ADM")));
        QVERIFY(app_folder_.isValid());
        // Files the program places beside itself now land in the temporary folder; the export test
        // looks for its excel folder there.
        set_app_dir(app_folder_.path());
    }

    void cleanupTestCase()
    {
        // The module holds a connection into the test database, so it goes before the database
        // does.
        module_.reset();
        db_.reset();
    }

    // A new seam starts with no messages, dialogs or answers, so tests can compare absolute counts
    // such as one message without regard to what ran before.
    void init() { seam_ = std::make_unique<ScriptedSeam>(); }
    void cleanup() { seam_.reset(); }

    // ------------------------------------------------------------ modes

    void modes_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<int>("caller");
        QTest::newRow("edit mode from the menu") << true << 0;
        QTest::newRow("pick mode from a caller") << false << 12;
    }

    void modes()
    {
        QFETCH(bool, edit);
        QFETCH(int, caller);
        PlaceDialog d(edit, caller);
        QCOMPARE(d.edit_mode, edit);
        QCOMPARE(d.caller, caller);
        // Checked before the dialog is shown, so the later check on Radio_11 proves that showing
        // resets the choice and does not merely keep a default.
        child<QRadioButton>(&d, "Radio_13")->setChecked(true);
        QVERIFY(show_active(&d));

        // Panel4 and Panel7 exclude each other: edit mode shows the first, pick mode the second.
        QCOMPARE(child<QFrame>(&d, "Panel4")->isVisible(), edit);
        QCOMPARE(child<QFrame>(&d, "Panel7")->isVisible(), !edit);
        QVERIFY(!child<TBitBtn>(&d, "BitBtn_excel")->isVisible());
        // The cast gives both branches of the conditional a common type. Edit mode starts on 新建,
        // pick mode in the grid so that Enter or Escape works at once.
        QCOMPARE(QApplication::focusWidget(),
                 edit ? static_cast<QWidget*>(child<TBitBtn>(&d, "BitBtn_add")) : child<DataGrid>(&d, "DBEh"));
        QVERIFY(child<QRadioButton>(&d, "Radio_11")->isChecked());
        QVERIFY(!d.chosen);
        QCOMPARE(child<QGroupBox>(&d, "GroupBox1")->title(), QString("查詢"));
        QCOMPARE(child<TBitBtn>(&d, "BitBtn_search")->text(), QString("查找"));
        QStringList captions;
        for (const char* name : {"BitBtn_add", "BitBtn_update", "BitBtn_del", "BitBtn_refresh", "BitBtn_excel",
                                 "BitBtn_close"})
            captions << child<TBitBtn>(&d, name)->text();
        QCOMPARE(captions, QStringList({"新建", "修改", "刪除", "刷新", "EXCEL", "關閉"}));
    }

    void base_caption()
    {
        Tbasicdialog d(true, 0);
        QCOMPARE(d.objectName(), QString("basicdialog"));
        QCOMPARE(d.windowTitle(), QString("基本資料"));
        // The row count timer already runs after construction, before the dialog has been shown.
        QVERIFY(d.Timer_num->isActive());
        QCOMPARE(d.Timer_num->interval(), 1000);
    }

    // ------------------------------------------------------------ choosing

    void pick_returns_row_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("double click") << "dblclick";
        QTest::newRow("Enter") << "enter";
    }

    void pick_returns_row()
    {
        QFETCH(QString, how);
        CallerForm form;
        PlaceDialog d(false, 7, &form);
        auto* DBEh = child<DataGrid>(&d, "DBEh");
        QVERIFY(show_active(&d));
        // In code order: A10, B20, C30, D40.
        if (how == "dblclick") {
            // Row 2 would be B20 in the order the rows were loaded, so getting C30 also shows that
            // the click is resolved in sorted order.
            double_click_row(DBEh, 2);
        } else {
            // Enter acts on the query's current record, so moving that is enough; no mouse click
            // is needed.
            d.ADOQuery->set_current(2);
            QTest::keyClick(DBEh, Qt::Key_Return);
        }
        QVERIFY(d.chosen);
        QCOMPARE(form.code, QString("C30"));
        QCOMPARE(form.name, QString("Gamma BETA"));
        QVERIFY(!d.isVisible());
    }

    void pick_escape_returns_nothing()
    {
        CallerForm form;
        PlaceDialog d(false, 7, &form);
        auto* DBEh = child<DataGrid>(&d, "DBEh");
        QVERIFY(show_active(&d));
        // Moves to B20 first, so that there is a definite row that Escape must not hand over.
        d.ADOQuery->set_current(1);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(DBEh));
        QTest::keyClick(DBEh, Qt::Key_Escape);
        QVERIFY(!d.isVisible());
        QVERIFY(!d.chosen);
        QVERIFY(form.code.isEmpty());
    }

    void pick_from_closed_list_writes_nothing()
    {
        CallerForm form;
        PlaceDialog d(false, 7, &form, false);
        auto* DBEh = child<DataGrid>(&d, "DBEh");
        QVERIFY(show_active(&d));
        // There are no cells to aim at in a closed list, so the double click goes to a fixed point
        // in the empty viewport.
        QTest::mouseDClick(DBEh->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        // chosen tells that the user made a choice, not that a row came with it. A caller has to
        // check what it received as well.
        QVERIFY(d.chosen);
        QVERIFY(form.code.isEmpty());
        QVERIFY(!d.isVisible());
    }

    void edit_mode_choice_keeps_dialog_open()
    {
        PlaceDialog d(true, 0);
        auto* DBEh = child<DataGrid>(&d, "DBEh");
        QVERIFY(show_active(&d));
        // Row 1 in code order is B20, the row that must still be current after the choice.
        double_click_row(DBEh, 1);
        QVERIFY(d.chosen);
        QVERIFY(d.isVisible());
        QCOMPARE(current_code(&d), QString("B20"));

        // Any character key in the grid moves on to 修改; Enter also chooses.
        PlaceDialog e(true, 0);
        auto* e_DBEh = child<DataGrid>(&e, "DBEh");
        auto* BitBtn_update = child<TBitBtn>(&e, "BitBtn_update");
        QVERIFY(show_active(&e));
        e_DBEh->setFocus();
        QTest::keyClick(e_DBEh, Qt::Key_A);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(BitBtn_update));
        QVERIFY(!e.chosen);
        // The letter key has moved the focus to 修改, so the grid needs it back before the next key
        // is tried.
        e_DBEh->setFocus();
        QTest::keyClick(e_DBEh, Qt::Key_Down);  // no character: the grid moves
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e_DBEh));
        QTest::keyClick(e_DBEh, Qt::Key_Return);
        // In edit mode Enter does two things: it marks the choice, and like a character key it
        // moves on to 修改 while the dialog stays open.
        QVERIFY(e.chosen);
        QVERIFY(e.isVisible());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(BitBtn_update));
    }

    // ------------------------------------------------------------ search

    void search_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<int>("start_row");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("sort");

        // Code order A10, B20, C30, D40; name order alpha, beta road, delta,
        // Gamma BETA.
        QTest::newRow("lower case inside an upper-case name") << "Radio_12" << 0 << "ma be" << true << "C30" << "name";
        // The search starts at the top and not at the current row: from row 3, "ETA" matches beta
        // road, second by name, before it could reach Gamma BETA, the fourth.
        QTest::newRow("first match in the new order") << "Radio_12" << 3 << "ETA" << true << "B20" << "name";
        QTest::newRow("inside a code") << "Radio_11" << 0 << "30" << true << "C30" << "code";
        // Row 2 by code is C30. The search sorts by name and finds nothing, and row 2 is then
        // delta, so D40 is expected: the row number is kept, not the record.
        QTest::newRow("nothing: old record number in the new order")
            << "Radio_12" << 2 << "zzz" << false << "D40" << "name";
        // The list is already sorted by code, so keeping row 2 here also keeps the record C30.
        QTest::newRow("empty text finds nothing") << "Radio_11" << 2 << "" << false << "C30" << "code";
        // With no usable column the sort stays on code and the current row does not move.
        QTest::newRow("field without a grid column") << "Radio_13" << 1 << "a" << false << "B20" << "code";
        // Radio_14 would need a fourth entry in search_fields, and the list has three.
        QTest::newRow("radio without a field") << "Radio_14" << 3 << "a" << false << "D40" << "code";
    }

    void search()
    {
        QFETCH(QString, radio);
        QFETCH(int, start_row);
        QFETCH(QString, text);
        QFETCH(bool, found);
        QFETCH(QString, current);
        QFETCH(QString, sort);

        PlaceDialog d(true, 0);
        auto* DBEh = child<DataGrid>(&d, "DBEh");
        QVERIFY(show_active(&d));
        QCOMPARE(d.ADOQuery->sort(), QString("code"));
        d.ADOQuery->set_current(start_row);
        // The name comes from the data row, so the button is looked up directly. Clicking it also
        // moves the focus into the search box.
        d.findChild<QRadioButton*>(radio)->click();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(child<QComboBox>(&d, "ComboBox_search")));
        child<QComboBox>(&d, "ComboBox_search")->setEditText(text);
        child<QPushButton>(&d, "BitBtn_search")->click();

        QCOMPARE(current_code(&d), current);
        QCOMPARE(d.ADOQuery->sort(), sort);
        // Checked for hits and misses alike: a search that left the controls disabled would freeze
        // the grid on old contents.
        QVERIFY(!d.ADOQuery->controls_disabled());
        // A hit moves the text from the box into the history and the focus to the grid. A miss
        // leaves the text in place and stores nothing.
        if (found) {
            QCOMPARE(child<QComboBox>(&d, "ComboBox_search")->currentText(), QString());
            QCOMPARE(child<QComboBox>(&d, "ComboBox_search")->count(), 1);
            QCOMPARE(child<QComboBox>(&d, "ComboBox_search")->itemText(0), text);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(DBEh));
        } else {
            QCOMPARE(child<QComboBox>(&d, "ComboBox_search")->currentText(), text);
            QCOMPARE(child<QComboBox>(&d, "ComboBox_search")->count(), 0);
            // For the two fields that can be searched, a miss also selects the text so that typing
            // replaces it. The other radio buttons are left out of this check.
            if (radio == "Radio_11" || radio == "Radio_12") {
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(child<QComboBox>(&d, "ComboBox_search")));
                QCOMPARE(child<QComboBox>(&d, "ComboBox_search")->lineEdit()->selectedText(), text);
            }
        }
    }

    void search_history_keeps_each_text_once()
    {
        PlaceDialog d(true, 0);
        QVERIFY(show_active(&d));
        child<QRadioButton>(&d, "Radio_12")->click();
        // The first text finds C30, the second A10, the third C30 again without a second entry,
        // and the fourth finds nothing and is not stored. Two entries remain, in the order they
        // were first used.
        for (const QString text : {"ma be", "ALP", "ma be", "nothing"}) {
            child<QComboBox>(&d, "ComboBox_search")->setFocus();
            child<QComboBox>(&d, "ComboBox_search")->setEditText(text);
            QTest::keyClick(child<QComboBox>(&d, "ComboBox_search"), Qt::Key_Return);
        }
        QStringList items;
        for (int i = 0; i < child<QComboBox>(&d, "ComboBox_search")->count(); ++i)
            items << child<QComboBox>(&d, "ComboBox_search")->itemText(i);
        QCOMPARE(items, QStringList({"ma be", "ALP"}));
        // The history compares with case although the search does not: "ALP" is known, while "alp"
        // would count as a new text.
        QVERIFY(!d.not_in_history("ALP"));
        QVERIFY(d.not_in_history("alp"));
        // The last text found nothing: the row of the search before stays.
        QCOMPARE(current_code(&d), QString("C30"));
    }

    void search_box_keys()
    {
        PlaceDialog d(true, 0);
        auto* BitBtn_add = child<TBitBtn>(&d, "BitBtn_add");
        auto* DBEh = child<DataGrid>(&d, "DBEh");
        QVERIFY(show_active(&d));
        // Enter with an empty box is swallowed: nothing runs, nothing closes.
        bool add_pressed = false;
        connect(BitBtn_add, &QPushButton::clicked, &d, [&] { add_pressed = true; });
        // A default button makes the test strict: if Enter got past the search box to the dialog,
        // QDialog would click 新建 and add_pressed would become true.
        BitBtn_add->setDefault(true);
        child<QComboBox>(&d, "ComboBox_search")->setFocus();
        QTest::keyClick(child<QComboBox>(&d, "ComboBox_search"), Qt::Key_Return);
        QVERIFY(!add_pressed);
        QVERIFY(d.isVisible());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(child<QComboBox>(&d, "ComboBox_search")));

        // Down and Up move into the grid a row at a time, not past the ends.
        d.ADOQuery->set_current(2);
        // From C30 in row 2, Down reaches D40 in row 3, the last row; the second Down must stay
        // there.
        QTest::keyClick(child<QComboBox>(&d, "ComboBox_search"), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(DBEh));
        QCOMPARE(current_code(&d), QString("D40"));
        child<QComboBox>(&d, "ComboBox_search")->setFocus();
        QTest::keyClick(child<QComboBox>(&d, "ComboBox_search"), Qt::Key_Down);
        QCOMPARE(current_code(&d), QString("D40"));
        d.ADOQuery->set_current(0);
        child<QComboBox>(&d, "ComboBox_search")->setFocus();
        QTest::keyClick(child<QComboBox>(&d, "ComboBox_search"), Qt::Key_Up);
        QCOMPARE(current_code(&d), QString("A10"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(DBEh));
        QCOMPARE(child<QComboBox>(&d, "ComboBox_search")->currentText(), QString());

        // F3 from the grid goes to the search box.
        QTest::keyClick(DBEh, Qt::Key_F3);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(child<QComboBox>(&d, "ComboBox_search")));
    }

    void search_in_closed_list_does_nothing()
    {
        PlaceDialog d(false, 3, nullptr, false);
        QVERIFY(show_active(&d));
        child<QComboBox>(&d, "ComboBox_search")->setEditText("A");
        child<QPushButton>(&d, "BitBtn_search")->click();
        // Searching must not activate the list as a side effect, and the text does not enter the
        // history.
        QVERIFY(!d.ADOQuery->is_active());
        QCOMPARE(child<QComboBox>(&d, "ComboBox_search")->count(), 0);
    }

    void title_click_toggles_sort()
    {
        PlaceDialog d(true, 0);
        auto* DBEh = child<DataGrid>(&d, "DBEh");
        QVERIFY(show_active(&d));
        // The first click on a new column sorts ascending, the second turns it to descending. The
        // marker leaves column 0, where FormShow had put it.
        click_title(DBEh, 1);
        QCOMPARE(d.ADOQuery->sort(), QString("name"));
        QCOMPARE(DBEh->sort_marker(1), SortMarker::Up);
        QCOMPARE(DBEh->sort_marker(0), SortMarker::None);
        click_title(DBEh, 1);
        QCOMPARE(d.ADOQuery->sort(), QString("name DESC"));
        QCOMPARE(DBEh->sort_marker(1), SortMarker::Down);
        // sort_by_column leaves an ascending column alone and turns any other.
        d.sort_by_column(1);
        QCOMPARE(d.ADOQuery->sort(), QString("name"));
        // The sort is changed directly on the query here. Asking for column 1 then changes
        // nothing, so the decision does not rest on the query's sort text.
        d.ADOQuery->set_sort("code");
        d.sort_by_column(1);
        QCOMPARE(d.ADOQuery->sort(), QString("code"));
    }

    // ------------------------------------------------------------ row count

    void row_count_in_caption()
    {
        PlaceDialog d(false, 1);
        // The count is that of the list as the heir shows it.
        d.filter = Filter::ne("code", "A10");
        QVERIFY(show_active(&d));
        // The count is written by the one-second timer, so the caption has to be waited for.
        QTRY_COMPARE(d.windowTitle(), QString("地點資料 ---當前記錄數:3筆"));
        QVERIFY(!d.Timer_num->isActive());
        // Counted once.
        d.ADOQuery->clear_filter();
        QTest::qWait(1200);
        QCOMPARE(d.windowTitle(), QString("地點資料 ---當前記錄數:3筆"));
    }

    void closed_table_shows_error_and_no_count()
    {
        TableDialog d("no_such_table", bank_columns(), {"bank_no"});
        auto* DBEh = child<DataGrid>(&d, "DBEh");
        auto* BitBtn_del = child<TBitBtn>(&d, "BitBtn_del");
        auto* BitBtn_excel = child<TBitBtn>(&d, "BitBtn_excel");
        QVERIFY(show_active(&d));
        // The message comes from opening the table while the window is shown; one attempt gives
        // one message.
        QCOMPARE(seam_->messages().size(), 1);
        QCOMPARE(seam_->messages().at(0).title, QString("錯誤"));
        QCOMPARE(seam_->messages().at(0).text, QString("打開數據表失敗！！！(no_such_table)"));
        QVERIFY(!d.ADOQuery->is_active());
        QCOMPARE(DBEh->model()->rowCount(), 0);
        // Longer than one timer interval: the tick has passed, the caption is unchanged and the
        // timer still runs, because the count waits for a list that is open.
        QTest::qWait(1300);
        QCOMPARE(d.windowTitle(), QString("銀行資料"));
        QVERIFY(d.Timer_num->isActive());
        // Delete and export have nothing to act on.
        BitBtn_del->click();
        BitBtn_excel->show();
        BitBtn_excel->click();
        QCOMPARE(seam_->messages().size(), 1);
    }

    // ------------------------------------------------------------ server table

    void edit_mode_writes_the_table()
    {
        TableDialog d("test_banks", bank_columns(), {"bank_no", "bank_nam", "bank_acc"});
        auto* BitBtn_add = child<TBitBtn>(&d, "BitBtn_add");
        auto* BitBtn_update = child<TBitBtn>(&d, "BitBtn_update");
        auto* BitBtn_refresh = child<TBitBtn>(&d, "BitBtn_refresh");
        auto* BitBtn_close = child<TBitBtn>(&d, "BitBtn_close");
        QVERIFY(show_active(&d));
        // Two rows is the starting state the counts below build on.
        QTRY_COMPARE(d.windowTitle(), QString("銀行資料 ---當前記錄數:2筆"));
        QCOMPARE(current_code(&d, "bank_no"), QString("BK1"));

        // 新建 through the heir's dialog.
        seam_->on_dialog([](QDialog* dialog) {
            auto* edit = static_cast<BankEditDialog*>(dialog);
            edit->Edit_no->setText("BK3");
            edit->Edit_name->setText("丙銀行");
            return int(QDialog::Accepted);
        });
        BitBtn_add->click();
        // Asks the server with a query of its own, so the value proves that the row was posted and
        // not merely changed in the list.
        QCOMPARE(server_value("select bank_nam from test_banks where bank_no = 'BK3'"), QString("丙銀行"));
        QCOMPARE(d.ADOQuery->record_count(), 3);

        // 修改 the current row.
        QVERIFY(d.ADOQuery->locate("bank_no", "BK2"));
        // Only the name is changed; Edit_no still holds BK2, which edit_row writes back unchanged.
        seam_->on_dialog([](QDialog* dialog) {
            static_cast<BankEditDialog*>(dialog)->Edit_name->setText("乙銀行分行");
            return int(QDialog::Accepted);
        });
        BitBtn_update->click();
        QCOMPARE(server_value("select bank_nam from test_banks where bank_no = 'BK2'"), QString("乙銀行分行"));

        // 刷新 shows what another workstation added.
        QVERIFY(db_->exec("INSERT INTO test_banks (bank_no, bank_nam) VALUES ('BK9', '外來銀行')"));
        BitBtn_refresh->click();
        QVERIFY(d.ADOQuery->locate("bank_no", "BK9"));
        QCOMPARE(d.ADOQuery->record_count(), 4);

        // Searching the server list by name.
        child<QRadioButton>(&d, "Radio_12")->click();
        child<QComboBox>(&d, "ComboBox_search")->setEditText("丙");
        QTest::keyClick(child<QComboBox>(&d, "ComboBox_search"), Qt::Key_Return);
        QCOMPARE(current_code(&d, "bank_no"), QString("BK3"));

        // 關閉.
        BitBtn_close->click();
        QVERIFY(!d.isVisible());
        // Puts the two starting rows back, because delete_row uses BK2 in the same table later.
        QVERIFY(db_->exec("DELETE FROM test_banks WHERE bank_no IN ('BK3', 'BK9');"
                          "UPDATE test_banks SET bank_nam = '乙銀行' WHERE bank_no = 'BK2'"));
    }

    void delete_row_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("count_sql");
        QTest::newRow("table with a primary key")
            << "test_banks" << "bank_no" << "BK2" << "select count(*) from test_banks where bank_no = 'BK2'";
        QTest::newRow("table without one: the row by all its values")
            << "loose_note" << "code" << "N2" << "select count(*) from loose_note where code = 'N2'";
    }

    // Answers the question with No and then with Yes, comparing the server and the list after
    // both.
    void delete_row()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, row);
        QFETCH(QString, count_sql);
        const QList<GridColumn> columns =
            table == "test_banks" ? bank_columns() : QList<GridColumn>{{"code", "代號"}, {"note", "說明"}};
        TableDialog d(table, columns, {key});
        auto* BitBtn_del = child<TBitBtn>(&d, "BitBtn_del");
        QVERIFY(show_active(&d));
        QVERIFY(d.ADOQuery->locate(key, row));
        // Counts are compared with their starting value, so one test fits both tables: N2 goes
        // from 2 to 1, BK2 from 1 to 0.
        const int before = server_value(count_sql).toInt();
        const int listed = d.ADOQuery->record_count();

        seam_->answer(seam::No);
        BitBtn_del->click();
        QCOMPARE(seam_->texts(), QStringList{"你真的要刪除這條記錄嘛！！！"});
        // No is the default button, so a careless Enter does not delete.
        QCOMPARE(seam_->messages().at(0).default_button, seam::No);
        QCOMPARE(server_value(count_sql).toInt(), before);
        QCOMPARE(d.ADOQuery->record_count(), listed);

        seam_->answer(seam::Yes);
        BitBtn_del->click();
        QCOMPARE(server_value(count_sql).toInt(), before - 1);
        QCOMPARE(d.ADOQuery->record_count(), listed - 1);
        // Two questions and nothing else: a successful delete reports no message of its own.
        QCOMPARE(seam_->messages().size(), 2);
    }

    void delete_on_empty_list_asks_nothing()
    {
        QVERIFY(db_->exec("CREATE TABLE IF NOT EXISTS empty_list (code varchar(10) PRIMARY KEY)"));
        TableDialog d("empty_list", {{"code", "代號"}}, {"code"});
        auto* BitBtn_del = child<TBitBtn>(&d, "BitBtn_del");
        QVERIFY(show_active(&d));
        // An empty table is open but has no rows. That differs from a table that failed to open,
        // and it is why the caption does get a count of 0 below.
        QVERIFY(d.ADOQuery->is_active());
        BitBtn_del->click();
        QVERIFY(seam_->messages().isEmpty());
        QTRY_COMPARE(d.windowTitle(), QString("銀行資料 ---當前記錄數:0筆"));
    }

    // ------------------------------------------------------------ Excel

    void excel_export_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("no ending") << "out/清單" << "out/清單.xlsx";
        // An old ending is replaced rather than extended: list.xls becomes list.xlsx, not
        // list.xls.xlsx.
        QTest::newRow(".xls") << "out/list.xls" << "out/list.xlsx";
        QTest::newRow(".xlsx") << "out/list2.xlsx" << "out/list2.xlsx";
    }

    void excel_export()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QVERIFY(QDir(app_folder_.path()).mkpath("out"));
        PlaceDialog d(true, 0);
        auto* BitBtn_excel = child<TBitBtn>(&d, "BitBtn_excel");
        auto* DBEh = child<DataGrid>(&d, "DBEh");
        BitBtn_excel->show();
        // The second column is hidden: its sheet column stays empty.
        DBEh->set_column_visible(1, false);
        QVERIFY(show_active(&d));
        const QString caption = "地點資料 ---當前記錄數:4筆";
        // The caption is written into the workbook, so the export has to wait until the count is
        // part of it.
        QTRY_COMPARE(d.windowTitle(), caption);
        d.ADOQuery->set_current(2);

        seam_->choose_file(app_folder_.filePath(chosen));
        // -2 means that the progress dialog was never run, which sets that case apart from the -1
        // of a timeout.
        int result = -2;
        // Runs inside the click below, so the local variable captured by reference is still alive.
        seam_->on_dialog([&](QDialog* progress) {
            result = wait_for_export(progress);
            return result;
        });
        BitBtn_excel->click();
        QCOMPARE(seam_->dialogs(), QStringList{"co_common_excelout_processdialog"});
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(seam_->texts(), QStringList{"導出清單成功！！！"});
        // The excel folder appears under the program folder although the chosen file goes to out.
        QVERIFY(QDir(app_folder_.filePath("excel")).exists());
        // The list's current row does not move.
        QCOMPARE(current_code(&d), QString("C30"));

        WorkbookReader book;
        QVERIFY2(book.open(app_folder_.filePath(written)), qPrintable(book.error_text()));
        QCOMPARE(book.cell_text(1, 3), caption);
        QCOMPARE(book.cell_kind(1, 1), WorkbookReader::Kind::Empty);
        QCOMPARE(book.cell_text(2, 1), QString("代號"));
        QCOMPARE(book.cell_kind(2, 2), WorkbookReader::Kind::Empty);
        QCOMPARE(book.cell_text(2, 3), QString("金額"));
        // One caption row, one title row and four records make 6.
        QCOMPARE(book.row_count(), 6);
        const QStringList codes{"A10", "B20", "C30", "D40"};
        // The 0 stands for B20's null amount and leads to the check for an empty cell; no record
        // has a real zero.
        const QList<double> amounts{12.25, 0, 7.5, 3};
        for (int r = 0; r < 4; ++r) {
            // Records start in sheet row 3: for r = 2 this is row 5 with C30 and 7.5.
            QCOMPARE(book.cell_text(3 + r, 1), codes.at(r));
            QCOMPARE(book.cell_kind(3 + r, 2), WorkbookReader::Kind::Empty);
            if (amounts.at(r) == 0) {
                QCOMPARE(book.cell_kind(3 + r, 3), WorkbookReader::Kind::Empty);
            } else {
                QCOMPARE(book.cell_kind(3 + r, 3), WorkbookReader::Kind::Number);
                QCOMPARE(book.cell_number(3 + r, 3), amounts.at(r));
            }
        }
    }

    void excel_export_failure_and_cancel()
    {
        PlaceDialog d(true, 0);
        auto* BitBtn_excel = child<TBitBtn>(&d, "BitBtn_excel");
        BitBtn_excel->show();
        QVERIFY(show_active(&d));

        // No file chosen: nothing runs.
        BitBtn_excel->click();
        QVERIFY(seam_->dialogs().isEmpty());
        QVERIFY(seam_->texts().isEmpty());

        // A folder that does not exist cannot take the workbook.
        seam_->choose_file(app_folder_.filePath("missing/folder/list"));
        // The progress dialog still runs and has to be answered; the failure shows in the message
        // afterwards.
        seam_->on_dialog([](QDialog* progress) { return wait_for_export(progress); });
        BitBtn_excel->click();
        QCOMPARE(seam_->texts(), QStringList{"導出清單失敗！！！"});
        QVERIFY(!QFile::exists(app_folder_.filePath("missing/folder/list.xlsx")));
    }

    void excel_export_of_empty_list_does_nothing()
    {
        PlaceDialog d(true, 0);
        auto* BitBtn_excel = child<TBitBtn>(&d, "BitBtn_excel");
        BitBtn_excel->show();
        QVERIFY(show_active(&d));
        d.ADOQuery->set_filter(Filter::eq("code", "none"));
        // A file name is ready on purpose, so the empty list is the one thing that can stop the
        // export.
        seam_->choose_file(app_folder_.filePath("empty"));
        BitBtn_excel->click();
        QVERIFY(seam_->dialogs().isEmpty());
        QVERIFY(!QFile::exists(app_folder_.filePath("empty.xlsx")));
    }

private:
    // Returns the first column of the first row. A failed query or one without rows gives the
    // error text in angle brackets, so a text comparison fails and shows the cause.
    QString server_value(const QString& sql)
    {
        QSqlQuery q(module_->ADOConnection.database());
        if (!q.exec(sql) || !q.next())
            return QString("<%1>").arg(q.lastError().text());
        return q.value(0).toString();
    }

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<TDataModule1> module_;
    // Deleted with its contents when the test object is destroyed, so exported workbooks need no
    // clearing up.
    QTemporaryDir app_folder_;
    std::unique_ptr<ScriptedSeam> seam_;
};

QTEST_MAIN(tst_basicdlg)
#include "tst_basicdlg.moc"
