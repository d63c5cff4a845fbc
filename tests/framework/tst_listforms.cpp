// The MDI base windows, the list window and the list dialog, as small heirs
// over the stations of a test database: the searches, button rights from the
// rights cache, Esc and F3, and the toolbar buttons (modal forms and
// questions answered through the scripted seam).

#include "apppath.h"
#include "bitbtn.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "excel_setformatdlg.h"
#include "field_dlg.h"
#include "formcontrols.h"
#include "gridsearch.h"
#include "localcache.h"
#include "mdihost.h"
#include "recordset.h"
#include "scriptedseam.h"
#include "tabletooldlg.h"
#include "tabletoolfrm.h"
#include "testserver.h"
#include "trywait.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "testrows.h"

namespace {

// Load order is by name, so the sort a search sets is seen.
const QString station_sql = QStringLiteral("select stano, station, stattype, balance from stat order by station");
// A list open with no rows, as opposed to the empty statement, which leaves it closed. The toolbar
// tests need both states, since the column chooser and EXCEL answer them differently from a list
// with rows.
const QString no_station_sql = QStringLiteral("select stano, station, stattype, balance from stat where false");

// The order matters, because tests address grid columns by position: title_click() clicks column 0
// (stano), and select() hides 類型 in the chooser and then looks at column 2.
QList<GridColumn> station_columns()
{
    GridColumn code{QStringLiteral("stano"), QStringLiteral("站點代號")};
    GridColumn name{QStringLiteral("station"), QStringLiteral("站點名稱")};
    GridColumn type{QStringLiteral("stattype"), QStringLiteral("類型")};
    return {code, name, type};
}

// A list window as a module writes one: its list of stations, three search
// fields (the third, balance, is read but has no grid column), the column
// chooser shown, and a header field with an input method named on it.
class StationList : public TtabletoolForm {
public:
    // An empty statement leaves the list closed.
    explicit StationList(const QString& sql = station_sql) : sql_(sql)
    {
        // The rights rows name a window by this object name: a row for "stationForm" switches its
        // buttons, one for "otherForm" does not. The window title below is the other key, which
        // the column dialogs report as key_caption().
        setObjectName(QStringLiteral("stationForm"));
        setWindowTitle(QStringLiteral("站點資料"));
        DBEh->set_columns(station_columns());
        auto* header = new QHBoxLayout(Panel1);
        Edit_code = new QLineEdit(Panel1);
        Edit_code->setObjectName(QStringLiteral("Edit_code"));
        // This hint and the ime_name property give button_rights() something to see reset. Once
        // the timer has run it expects Qt::ImhNone and an empty ime_name.
        Edit_code->setInputMethodHints(Qt::ImhPreferNumbers);
        Edit_code->setProperty("ime_name", QStringLiteral("中文 (繁體) - 注音"));
        header->addWidget(Edit_code);
    }

    QLineEdit* Edit_code = nullptr;
    QString open_error;

protected:
    // The list opens here and not in the constructor, so the record count, sort and current record
    // mean something only after the window has been shown. The constructor only keeps the
    // statement.
    void FormShow() override
    {
        TtabletoolForm::FormShow();
        // Position i in this list belongs to radio i: the third radio (index 2) searches balance.
        // A radio past the end of the list has no field, as search_field() checks.
        search_fields = QStringList{"stano", "station", "balance"};
        Radio_1->setText(QStringLiteral("站點代號"));
        Radio_2->setText(QStringLiteral("站點名稱"));
        Radio_3->setText(QStringLiteral("結算"));
        // These four have no entry in search_fields, so a search from them would have no field to
        // work on.
        for (QRadioButton* radio : {Radio_4, Radio_5, Radio_6, Radio_7})
            radio->hide();
        BitBtn_select->show();
        // Both cases return with open_error empty, so an empty open_error alone does not prove
        // that the list is open. ADOQuery_link is tested before it is dereferenced below.
        if (sql_.isEmpty() || !ADOQuery_link)
            return;
        // One error object serves both steps: database() runs first, as an argument, and
        // open_query() then reports into the same object. FormShow() has no result to return, so
        // the text is kept in open_error for the test to print.
        DbError error;
        if (!ADOQuery->open_query(ADOQuery_link->database(&error), sql_, {}, &error))
            open_error = error.text;
    }

private:
    QString sql_;
};

// The dialog counterpart of StationList, over the same columns and statement, so that shared
// behaviour can be run against both. It has two search fields and no header field.
class StationDialog : public TtabletoolDialog {
public:
    explicit StationDialog(const QString& sql = station_sql) : sql_(sql)
    {
        setObjectName(QStringLiteral("stationDialog"));
        setWindowTitle(QStringLiteral("選擇站點"));
        DBEh->set_columns(station_columns());
        resize(700, 500);
    }

protected:
    void FormShow() override
    {
        TtabletoolDialog::FormShow();
        search_fields = QStringList{"stano", "station"};
        Radio_1->setText(QStringLiteral("站點代號"));
        Radio_2->setText(QStringLiteral("站點名稱"));
        // The dialog has four radios but two search fields, so the last two are hidden. They still
        // count in radios(), which dialog_search() expects to hold four.
        Radio_3->hide();
        Radio_4->hide();
        BitBtn_select->show();
        if (sql_.isEmpty() || !ADOQuery_link)
            return;
        DbError error;
        ADOQuery->open_query(ADOQuery_link->database(&error), sql_, {}, &error);
    }

private:
    QString sql_;
};

// A widget has the focus only while its window is the active one, so tests that look at hasFocus()
// call this first. The result is false when the window does not become active within Qt's timeout,
// and callers check it.
bool activate(QWidget* window)
{
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// Runs what is already queued, then keeps the event loop going for 20 ms, so that events posted by
// the first round are handled too before a test compares.
void settle()
{
    QCoreApplication::processEvents();
    QTest::qWait(20);
}

// Reads the current record, so the list must be open and have one. delete_row() therefore calls it
// only after finding more than zero rows.
QString current_code(const RecordSet* rs)
{
    return rs->field(QStringLiteral("stano")).toString();
}

// The drop-down entries from top to bottom. The text being edited is not among them, so history
// and edit text can be checked separately.
QStringList items_of(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Clicks the middle of the title, since a press near a section's edge would start a column resize
// instead. A section at x = 100 that is 80 wide, in a header 24 high, is clicked at (140, 12). The
// event goes to the viewport because that is the widget of a header view that takes the mouse.
void click_title(DataGrid* grid, int column)
{
    QHeaderView* header = grid->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// The list window or the list dialog behind one interface for the tests of
// the behaviour they share.
struct ListUnderTest {
    // The tests delete the window themselves. The pointer turns null if the window has gone
    // before, and deleting null does nothing.
    QPointer<QWidget> window;
    DataGrid* grid = nullptr;
    RecordSet* list = nullptr;
    QComboBox* search_box = nullptr;
    QPushButton* excel = nullptr;
    QPushButton* select = nullptr;
    QPushButton* search = nullptr;
    QList<QRadioButton*> radios;

    // Builds the window without showing it, so a test can still change it before FormShow() runs,
    // as f3() does with the search bar. A kind other than "form" gives the dialog. The caller owns
    // the window.
    static ListUnderTest make(const QString& kind, const QString& sql)
    {
        ListUnderTest t;
        // ListParts is a base of both windows and gives access to the list and the radios whatever
        // the kind. The other widgets are looked up by object name, so those names must be the
        // same in both windows.
        ListParts* parts = nullptr;
        if (kind == "form") {
            auto* form = new StationList(sql);
            form->resize(900, 600);
            t.window = form;
            parts = form;
        } else {
            auto* dialog = new StationDialog(sql);
            t.window = dialog;
            parts = dialog;
        }
        t.grid = child<DataGrid>(t.window, "DBEh");
        t.list = parts->ADOQuery;
        t.search_box = child<QComboBox>(t.window, "ComboBox_search");
        t.excel = child<QPushButton>(t.window, "BitBtn_excel");
        t.select = child<QPushButton>(t.window, "BitBtn_select");
        t.search = child<QPushButton>(t.window, "BitBtn_search");
        t.radios = parts->radios();
        return t;
    }
};

// One row is window, button and flag. Despite its name, a true noexists allows the button: the
// cases in button_rights_data() expect true to enable it and false to disable it.
RowSet rights_rows(const QList<QVariantList>& rows)
{
    return rows_of({field("form_name", FieldKind::Text, 50), field("control_no", FieldKind::Text, 50),
                    field("noexists", FieldKind::Boolean)},
                   rows);
}

}  // namespace

// The database, data module and program folder are shared by the whole run, and Qt Test calls the
// slots in declaration order. history_search() and esc_closes_an_mdi_window() count nine stations,
// so they stand before delete_row(), which confirms a deletion.
class tst_listforms : public QObject {
    Q_OBJECT

private slots:
    // The steps depend on each other: no server, no database; no database, no connection settings
    // for the module. If a check fails here, Qt Test skips the test functions, so none runs
    // against a half-built setup.
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        QString error;
        // A code in mixed case, for the searches that ignore case and the one
        // that does not.
        QVERIFY2(db_->exec("INSERT INTO stat (stano, station) VALUES ('Abc', '測試站')", &error), qPrintable(error));
        module_ = std::make_unique<TDataModule1>();
        module_->ADOConnection.configure(db_->spec());
        // The program folder is pointed at a temporary one, so the rights cache that tests write
        // and windows read stays away from real program data.
        QVERIFY(app_folder_.isValid());
        set_app_dir(app_folder_.path());
    }

    // The module goes first because its connection is configured for the test database; the
    // database must outlive it.
    void cleanupTestCase()
    {
        module_.reset();
        db_.reset();
    }

    // Runs after each data row, also when a check has ended the row early. The host set by
    // esc_closes_an_mdi_window() refers to an MDI area on that test's stack and would dangle in
    // the next test. A leftover rights file would spoil the "no file" case and switch buttons in
    // unrelated tests.
    void cleanup()
    {
        set_mdi_child_host({});
        QFile::remove(app_folder_.filePath("datas/stagg_control.cache"));
    }

    // ------------------------------------------------------ history search

    void history_search_data()
    {
        QTest::addColumn<int>("radio");  // 0-based
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("by_enter");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("sort");   // the list's sort afterwards
        QTest::addColumn<QString>("record");  // the current code after a hit; empty: see below
        QTest::newRow("ab finds Abc") << 0 << "ab" << false << true << "stano" << "Abc";
        QTest::newRow("text in upper case") << 0 << "NB" << true << true << "stano" << "NB0";
        // The new order decides the hit: sorted by stano, the first code beginning with NA is NA0,
        // whatever stands first in the order by name.
        QTest::newRow("first of several in the new order") << 0 << "na" << false << true << "stano" << "NA0";
        QTest::newRow("by name") << 1 << "甲中" << true << true << "station" << "NA2";
        QTest::newRow("miss") << 0 << "zz" << false << false << "stano" << "";
        QTest::newRow("miss by enter") << 0 << "NC" << true << false << "stano" << "";
        // Radio 2 selects balance, which is in the list but not in station_columns(). The expected
        // sort is empty, so such a search must stop before it sorts.
        QTest::newRow("field with no grid column") << 2 << "na" << false << false << "" << "";
        // Radio 0 does have a valid field here, yet no sort is expected: the empty text must be
        // noticed before the list is sorted.
        QTest::newRow("empty text") << 0 << "" << true << false << "" << "";
    }

    // A hit makes the row current, keeps the text at the top of the history,
    // empties the box and focuses the grid; a miss keeps the new sort and the
    // row number (another record now) and selects the text; a field that is
    // no grid column or an empty text moves nothing.
    void history_search()
    {
        QFETCH(int, radio);
        QFETCH(QString, text);
        QFETCH(bool, by_enter);
        QFETCH(bool, found);
        QFETCH(QString, sort);
        QFETCH(QString, record);
        StationList form;
        auto* ComboBox_search = child<QComboBox>(&form, "ComboBox_search");
        auto* BitBtn_search = child<TBitBtn>(&form, "BitBtn_search");
        auto* DBEh = child<DataGrid>(&form, "DBEh");
        show_mdi_child(&form);
        QVERIFY(activate(&form));
        QVERIFY2(form.open_error.isEmpty(), qPrintable(form.open_error));
        RecordSet* list = form.ADOQuery;
        // The nine include 'Abc', which initTestCase() adds.
        QCOMPARE(list->record_count(), 9);
        // Starts away from the first row, so that a row number that is kept (3) can be told from
        // one reset to 0. The code is remembered to show whether row 3 still holds the same record
        // after a sort.
        QVERIFY(list->set_current(3));
        const QString code_before = current_code(list);

        // Choosing a field also moves the focus to the search box, so the user can type at once.
        // The text is set directly afterwards, which leaves the focus alone.
        form.radios().at(radio)->click();
        QVERIFY(ComboBox_search->hasFocus());
        ComboBox_search->setEditText(text);
        if (by_enter)
            QTest::keyClick(ComboBox_search, Qt::Key_Return);
        else
            QTest::mouseClick(BitBtn_search, Qt::LeftButton);
        settle();

        QCOMPARE(list->sort(), sort);
        if (found) {
            QCOMPARE(current_code(list), record);
            QCOMPARE(items_of(ComboBox_search), QStringList{text});
            QCOMPARE(ComboBox_search->currentText(), QString());
            QVERIFY(DBEh->hasFocus());
            // The grid shows the hit.
            QCOMPARE(DBEh->currentIndex().row(), list->current());
            return;
        }
        QVERIFY(items_of(ComboBox_search).isEmpty());
        QCOMPARE(ComboBox_search->currentText(), text);
        // Row number 3 is kept in each of the miss cases. Where the search has sorted by stano,
        // row 3 now holds another record, which the last check of this function confirms.
        QCOMPARE(list->current(), 3);
        // Two cases end here. "na" on balance is started by mouse, so neither part of the focus
        // condition holds and the box must not have the focus. The empty text is started by Enter
        // and must leave the focus in the box.
        if (sort.isEmpty()) {
            QCOMPARE(current_code(list), code_before);
            // An empty text sends the focus back to the box; a search that
            // cannot run leaves it where it was.
            QCOMPARE(ComboBox_search->hasFocus(), text.isEmpty() || by_enter);
        } else {
            QVERIFY(ComboBox_search->hasFocus());
            QCOMPARE(ComboBox_search->lineEdit()->selectedText(), text);
            QVERIFY2(current_code(list) != code_before, "the row number is kept, not the record");
        }
    }

    // The history holds each text once, the latest hit at the top; a miss
    // adds nothing.
    void history_keeps_each_text_once()
    {
        StationList form;
        show_mdi_child(&form);
        QVERIFY(activate(&form));
        auto* box = child<QComboBox>(&form, "ComboBox_search");
        // The history grows step by step: "ab" gives [ab], the second "ab" changes nothing, "zz"
        // misses, and "NA1" goes on top, giving [NA1, ab].
        for (const char* text : {"ab", "ab", "zz", "NA1"}) {
            box->setEditText(text);
            QTest::keyClick(box, Qt::Key_Return);
        }
        QCOMPARE(items_of(box), (QStringList{"NA1", "ab"}));
        QCOMPARE(current_code(form.ADOQuery), QString("NA1"));
        // A text that differs only in case is another entry.
        box->setEditText("AB");
        // The search ignores case, so "AB" finds Abc just as "ab" did. The history compares
        // exactly, so it gains a third entry.
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(items_of(box), (QStringList{"AB", "NA1", "ab"}));
    }

    void search_field_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("checked");  // -1: none
        QTest::addColumn<QString>("field");
        QTest::newRow("first") << QStringList{"a", "b"} << 0 << "a";
        QTest::newRow("second") << QStringList{"a", "b"} << 1 << "b";
        QTest::newRow("radio beyond the list") << QStringList{"a", "b"} << 2 << "";
        QTest::newRow("no list") << QStringList{} << 0 << "";
        QTest::newRow("none checked") << QStringList{"a", "b"} << -1 << "";
    }

    // The form is not shown, so FormShow() does not replace the fields set here. The names "a" and
    // "b" need not exist in a list, as only the choice of the name is tested.
    void search_field()
    {
        QFETCH(QStringList, fields);
        QFETCH(int, checked);
        QFETCH(QString, field);
        StationList form;
        form.search_fields = fields;
        QList<QRadioButton*> radios = form.radios();
        for (QRadioButton* r : radios) {
            // Qt refuses to uncheck the checked button of an exclusive group. Without this line
            // one radio would stay checked and the case of -1 could not be set up.
            r->setAutoExclusive(false);
            r->setChecked(false);
        }
        if (checked >= 0)
            radios.at(checked)->setChecked(true);
        QCOMPARE(form.search_field(), field);
    }

    // ---------------------------------------------------------- tab search

    void tab_search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sort");
        QTest::addColumn<bool>("marked");  // the code column shows the ascending marker, the list sorted by name
        QTest::addColumn<QString>("record");  // empty: no hit
        QTest::addColumn<QString>("sort_after");
        QTest::addColumn<int>("marker_after");  // SortMarker of the code column
        // "Ab" matches Abc but not abd. The next case, "AB", matches neither, although a search
        // ignoring case would hit both.
        QTest::newRow("exact case hits") << "Ab" << true << false << "Abc" << "code" << int(SortMarker::Up);
        QTest::newRow("other case misses") << "AB" << true << false << "" << "code" << int(SortMarker::Up);
        // The list is really in name order, where NB0 comes before NA0. A new sort by code would
        // make NA0 the hit and change the sort to "code", so both expected values show that the
        // marker alone prevented it.
        QTest::newRow("marked column is not sorted again")
            << "N" << true << true << "NB0" << "name" << int(SortMarker::Up);
        // Unsorted, the rows stay as loaded and NB0 is the first code with an N. With sorting, as
        // in the next case, it is NA0.
        QTest::newRow("without sorting, load order") << "N" << false << false << "NB0" << "" << int(SortMarker::None);
        QTest::newRow("sorted") << "N" << true << false << "NA0" << "code" << int(SortMarker::Up);
    }

    // Case-sensitive; with sorting, a column already marked ascending is not
    // sorted again; a hit empties the box and its items, a miss keeps them and
    // the row number.
    void tab_search()
    {
        QFETCH(QString, text);
        QFETCH(bool, sort);
        QFETCH(bool, marked);
        QFETCH(QString, record);
        QFETCH(QString, sort_after);
        QFETCH(int, marker_after);
        QWidget tab;
        auto* grid = new DataGrid(&tab);
        auto* box = new QComboBox(&tab);
        box->setEditable(true);
        RecordSet list;
        list.load(rows_of({field("code", FieldKind::Text, 10), field("name", FieldKind::Text, 10)},
                          {{"NB0", "乙"}, {"Abc", "丙"}, {"abd", "丁"}, {"NA0", "甲"}}));
        grid->set_record_set(&list);
        grid->set_columns({{"code", "代號"}, {"name", "名稱"}});
        // Marker and sort are set to contradict each other on purpose. If they agreed, a needless
        // second sort by code would leave no trace.
        if (marked) {
            grid->set_sort_marker(0, SortMarker::Up);
            list.set_sort("name");
        }
        // The row is chosen after the sort, since the miss check compares row numbers in the order
        // the search starts from.
        QVERIFY(list.set_current(2));
        const int before = list.current();
        box->addItems({"x", "y"});
        box->setEditText(text);

        // The field is given as "CODE" while the column is "code", and the expected sort is
        // "code". The field name is thus matched without regard to case, and the sort takes the
        // column's own spelling.
        grid_search::tab_search(box, grid, &list, "CODE", sort);

        QCOMPARE(list.sort(), sort_after);
        QCOMPARE(int(grid->sort_marker(0)), marker_after);
        if (record.isEmpty()) {
            QCOMPARE(list.current(), before);
            QCOMPARE(box->count(), 2);
            QCOMPARE(box->currentText(), text);
        } else {
            QCOMPARE(list.value(list.current(), "code").toString(), record);
            QCOMPARE(box->count(), 0);
            QCOMPARE(box->currentText(), QString());
        }
    }

    // A field is matched without trimming, unlike the history search.
    void tab_search_does_not_trim_the_field()
    {
        QWidget tab;
        auto* grid = new DataGrid(&tab);
        auto* box = new QComboBox(&tab);
        box->setEditable(true);
        RecordSet list;
        // NB0 is loaded first and NA0 second, so row 0 being current means nothing was found,
        // while a hit on "NA" moves to the other record.
        list.load(rows_of({field("code", FieldKind::Text, 10)}, {{"NB0"}, {"NA0"}}));
        grid->set_record_set(&list);
        box->setEditText("NA");
        // The leading blank keeps the name from matching the column, so neither sort nor row
        // changes. A miss also leaves "NA" in the box, which the history search below relies on.
        grid_search::tab_search(box, grid, &list, " code", true);
        QCOMPARE(list.current(), 0);
        QCOMPARE(list.sort(), QString());
        QVERIFY(grid_search::history_search(box, grid, " code "));
        QCOMPARE(list.value(list.current(), "code").toString(), QString("NA0"));
    }

    // ------------------------------------------------------- button rights

    void button_rights_data()
    {
        QTest::addColumn<bool>("file");
        QTest::addColumn<QList<QVariantList>>("rows");
        QTest::addColumn<QStringList>("disabled");
        QTest::addColumn<QStringList>("hinted");  // buttons whose hint shows; "*": all
        // BitBtn_add appears here because the test disables it before the show. Without a file it
        // keeps that state, and the hints of the buttons stay as they were.
        QTest::newRow("no file") << false << QList<QVariantList>{} << QStringList{"BitBtn_add"} << QStringList{"*"};
        // Once a file is read, a hint remains only on a button that a row allows. Here no row is
        // for this window, so the hints go although the buttons stay enabled.
        QTest::newRow("no row for the window")
            << true << QList<QVariantList>{{"otherForm", "BitBtn_delete", false}} << QStringList{"BitBtn_add"}
            << QStringList{};
        QTest::newRow("upper-case name, not allowed")
            << true << QList<QVariantList>{{"stationForm", "BITBTN_DELETE", false}}
            << QStringList{"BitBtn_add", "BitBtn_delete"} << QStringList{};
        QTest::newRow("allowed: enabled, hint back")
            << true << QList<QVariantList>{{"stationForm", "bitbtn_add", true}, {"stationForm", "BitBtn_search", true}}
            << QStringList{} << QStringList{"BitBtn_add", "BitBtn_search"};
        // Both orders are tried: delete has true then false and ends enabled, edit has false then
        // true and ends disabled. With the last row counting, both results would be reversed.
        QTest::newRow("two rows: the first counts")
            << true
            << QList<QVariantList>{{"stationForm", "BitBtn_delete", true},
                                   {"stationForm", "BitBtn_delete", false},
                                   {"stationForm", "BitBtn_edit", false},
                                   {"stationForm", "BitBtn_edit", true}}
            << QStringList{"BitBtn_add", "BitBtn_edit"} << QStringList{"BitBtn_delete"};
        QTest::newRow("no value counts as false")
            << true << QList<QVariantList>{{"stationForm", "BitBtn_excel", QVariant()}}
            << QStringList{"BitBtn_add", "BitBtn_excel"} << QStringList{};
    }

    // A second after the show the window's rows switch its toolbar buttons
    // (of any place on the window); the heir's own states stay where no row
    // speaks; then the input method of its fields is reset.
    void button_rights()
    {
        QFETCH(bool, file);
        QFETCH(QList<QVariantList>, rows);
        QFETCH(QStringList, disabled);
        QFETCH(QStringList, hinted);
        // The file is written before the window exists, because the window reads it once, when its
        // timer fires.
        if (file) {
            QString error;
            const QString path = app_path_for_write("\\datas\\stagg_control.cache");
            QVERIFY2(write_cache_file(path, rights_rows(rows), &error), qPrintable(error));
        }
        StationList form(QString{});
        auto* BitBtn_add = child<TBitBtn>(&form, "BitBtn_add");
        auto* BitBtn_delete = child<TBitBtn>(&form, "BitBtn_delete");
        // Stands for a state set by the heir. It must survive unless a row speaks for the button,
        // as "bitbtn_add" with true does in one case.
        BitBtn_add->setEnabled(false);
        show_mdi_child(&form);
        QVERIFY(form.Timer_stagg_control->isActive());
        QCOMPARE(form.Timer_stagg_control->interval(), 1000);
        // The hint is still there right after the show, so it is the timer and not the show that
        // takes hints away.
        QVERIFY(BitBtn_delete->toolTip() == QString("刪除"));
        // The timer going inactive is the sign that it has fired. The limit is far above the
        // interval of 1000 ms so that a slow machine does not fail the test.
        QVERIFY(QTest::qWaitFor([&] { return !form.Timer_stagg_control->isActive(); }, 30000));

        const QList<TBitBtn*> buttons = form.findChildren<TBitBtn*>();
        // The loop below checks what it finds, so a button missing from the window would go
        // unnoticed without this count. It has to be adjusted when a button is added or removed.
        QCOMPARE(buttons.size(), 10);
        for (TBitBtn* b : buttons) {
            const QString name = b->objectName();
            // The inequality holds when exactly one side is true: the button is enabled and not
            // listed, or disabled and listed.
            QVERIFY2(b->isEnabled() != disabled.contains(name), qPrintable(name));
            const bool hint = hinted == QStringList{"*"} || hinted.contains(name);
            QVERIFY2(b->hint_shown() == hint, qPrintable(name));
            QCOMPARE(b->toolTip(), hint ? b->text() : QString());
        }
        // The rights query opens only when there is a file to read, so its state tells the "no
        // file" case from a file without matching rows.
        QCOMPARE(form.ADOQuery_stagg_control->is_active(), file);
        QCOMPARE(form.Edit_code->inputMethodHints(), Qt::ImhNone);
        QCOMPARE(form.Edit_code->property("ime_name").toString(), QString());
    }

    // The rows are read once per window; a later show applies them again
    // over what the heir did in between.
    void button_rights_apply_again()
    {
        QString error;
        QVERIFY(write_cache_file(app_path_for_write("\\datas\\stagg_control.cache"),
                                 rights_rows({{"stationForm", "BitBtn_edit", false}}), &error));
        StationList form(QString{});
        auto* BitBtn_edit = child<TBitBtn>(&form, "BitBtn_edit");
        form.apply_button_rights();
        QVERIFY(!BitBtn_edit->isEnabled());
        // With the file gone, the second call can take its answer only from the rows already in
        // memory. The button is enabled in between so that the last check proves they were applied
        // anew.
        QFile::remove(app_path("\\datas\\stagg_control.cache"));
        BitBtn_edit->setEnabled(true);
        form.apply_button_rights();
        QVERIFY(!BitBtn_edit->isEnabled());
    }

    // ---------------------------------------------------- keys of the window

    void esc_closes_an_mdi_window_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("grid") << "DBEh";
        QTest::newRow("search box") << "ComboBox_search";
        QTest::newRow("header field") << "Edit_code";
    }

    // Inside the main window the window fills the MDI area without a frame;
    // Esc closes it and it is gone with its sub-window.
    void esc_closes_an_mdi_window()
    {
        QFETCH(QString, focus);
        QMdiArea area;
        area.resize(1000, 700);
        area.show();
        QVERIFY(activate(&area));
        // As the main window takes a child.
        set_mdi_child_host([&](QWidget* child) {
            // This host neither maximizes the sub-window nor removes its frame. The checks for
            // both below therefore test what the window and show_mdi_child() do.
            QMdiSubWindow* sub = area.addSubWindow(child);
            child->show();
            sub->show();
            area.setActiveSubWindow(sub);
        });

        // Created on the heap because closing deletes the window; one on the stack would be
        // destroyed twice. The guarded pointer turns null at that moment, which is what the test
        // waits for.
        QPointer<StationList> form = new StationList;
        show_mdi_child(form);
        QCOMPARE(area.subWindowList().size(), 1);
        QMdiSubWindow* sub = area.subWindowList().first();
        QVERIFY(sub->isMaximized());
        QVERIFY(sub->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(form->ADOQuery->record_count(), 9);

        QWidget* field = form->findChild<QWidget*>(focus);
        QVERIFY(field);
        field->setFocus(Qt::OtherFocusReason);
        QVERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_Escape);
        // Deletion after a close may wait for the event loop, so the check is repeated until it
        // holds or times out. The sub-window is awaited separately because it is an object of its
        // own.
        QTRY_VERIFY(form.isNull());
        QTRY_VERIFY(area.subWindowList().isEmpty());
    }

    void close_button_closes()
    {
        // No MDI host is set here, so the form is shown as a window of its own and the test covers
        // closing outside an MDI area.
        QPointer<StationList> form = new StationList(QString{});
        auto* BitBtn_close = child<TBitBtn>(form, "BitBtn_close");
        show_mdi_child(form);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QTest::mouseClick(BitBtn_close, Qt::LeftButton);
        QTRY_VERIFY(form.isNull());
    }

    void f3_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("to_search_box");
        QTest::newRow("form") << "form" << "" << true;
        QTest::newRow("form, search bar hidden") << "form" << "hide" << false;
        QTest::newRow("form, search box disabled") << "form" << "disable" << false;
        QTest::newRow("dialog") << "dialog" << "" << true;
        QTest::newRow("dialog, search bar without height") << "dialog" << "no height" << false;
        QTest::newRow("dialog, search bar hidden") << "dialog" << "hide" << false;
        QTest::newRow("dialog, search box disabled") << "dialog" << "disable" << false;
    }

    void f3()
    {
        QFETCH(QString, kind);
        QFETCH(QString, change);
        QFETCH(bool, to_search_box);
        ListUnderTest t = ListUnderTest::make(kind, station_sql);
        QWidget* bar = t.window->findChild<QWidget*>(kind == "form" ? "Panel2" : "Panel7");
        // The changes are made before the show, and a child hidden explicitly stays hidden when
        // its parent is shown. "no height" differs from "hide": the bar still counts as visible
        // but has no room for the box.
        if (change == "hide")
            bar->hide();
        else if (change == "no height")
            bar->setFixedHeight(0);
        else if (change == "disable")
            t.search_box->setEnabled(false);
        show_mdi_child(t.window);
        QVERIFY(activate(t.window));
        t.grid->setFocus(Qt::OtherFocusReason);
        QVERIFY(t.grid->hasFocus());
        QTest::keyClick(t.grid, Qt::Key_F3);
        // Both ends are checked: where F3 does not apply, the focus must stay in the grid and not
        // get lost elsewhere.
        QCOMPARE(t.search_box->hasFocus(), to_search_box);
        QCOMPARE(t.grid->hasFocus(), !to_search_box);
        delete t.window;
    }

    // The dialog searches as the window does, over its four fields.
    void dialog_search()
    {
        ListUnderTest t = ListUnderTest::make("dialog", station_sql);
        t.window->show();
        QVERIFY(activate(t.window));
        QCOMPARE(t.radios.size(), 4);
        // Radio 1 stands for station, so the name is searched and the list is sorted by it. Enter
        // in a dialog would normally press the default button, hence the visibility check after
        // the key.
        t.radios.at(1)->click();
        QVERIFY(t.search_box->hasFocus());
        t.search_box->setEditText("無網");
        QTest::keyClick(t.search_box, Qt::Key_Return);
        QVERIFY(t.window->isVisible());  // Enter pressed no button
        QCOMPARE(current_code(t.list), QString("NX0"));
        QCOMPARE(t.list->sort(), QString("station"));
        QCOMPARE(items_of(t.search_box), QStringList{"無網"});
        delete t.window;
    }

    // ------------------------------------------------------ toolbar buttons

    void excel_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("opens");
        QTest::newRow("form, closed list") << "form" << "" << false;
        QTest::newRow("form, empty list") << "form" << no_station_sql << false;
        QTest::newRow("form, list with rows") << "form" << station_sql << true;
        QTest::newRow("dialog, closed list") << "dialog" << "" << false;
        QTest::newRow("dialog, empty list") << "dialog" << no_station_sql << false;
        QTest::newRow("dialog, list with rows") << "dialog" << station_sql << true;
    }

    // EXCEL opens the column dialog over the grid, keyed by the caption, and
    // only for a list with rows.
    void excel()
    {
        QFETCH(QString, kind);
        QFETCH(QString, sql);
        QFETCH(bool, opens);
        ScriptedSeam seam;
        ListUnderTest t = ListUnderTest::make(kind, sql);
        show_mdi_child(t.window);
        QVERIFY(QTest::qWaitForWindowExposed(t.window));
        // The handler only records what it sees. The comparison macros return from the function
        // they stand in, without a value, so they cannot be used in a lambda that returns a
        // number.
        DataGrid* seen_grid = nullptr;
        QString seen_key;
        // Registered before the click because the modal dialog runs inside it; after the click it
        // would be too late to answer.
        seam.on_dialog([&](QDialog* shown) {
            auto* dialog = qobject_cast<Texcel_setformatdialog*>(shown);
            if (!dialog)
                return -1;
            seen_grid = dialog->grid();
            seen_key = dialog->key_caption();
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(t.excel, Qt::LeftButton);
        settle();
        QCOMPARE(seam.dialogs(), opens ? QStringList{"excel_setformatdialog"} : QStringList{});
        if (opens) {
            QCOMPARE(seen_grid, t.grid);
            QCOMPARE(seen_key, t.window->windowTitle());
        }
        QVERIFY(seam.messages().isEmpty());
        delete t.window;
    }

    void select_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("sql");
        QTest::newRow("form, empty list") << "form" << no_station_sql;
        QTest::newRow("form, closed list") << "form" << "";
        QTest::newRow("dialog, empty list") << "dialog" << no_station_sql;
    }

    // 選擇 opens the column chooser over the grid even on an empty list; what
    // it decides shows in the grid once it is closed.
    void select()
    {
        QFETCH(QString, kind);
        QFETCH(QString, sql);
        ScriptedSeam seam;
        ListUnderTest t = ListUnderTest::make(kind, sql);
        show_mdi_child(t.window);
        QVERIFY(QTest::qWaitForWindowExposed(t.window));
        QVERIFY(t.select->isVisible());
        QString seen_key;
        seam.on_dialog([&](QDialog* shown) {
            auto* dialog = qobject_cast<Tfield_dialog*>(shown);
            // A wrong dialog or a wrong grid ends the handler before anything is changed. The
            // column then stays visible, and the check on column 2 fails in the test itself.
            if (!dialog || dialog->grid() != t.grid)
                return -1;
            auto* ListBox_yes = child<QListWidget>(dialog, "ListBox_yes");
            auto* BitBtn_left = child<QPushButton>(dialog, "BitBtn_left");
            auto* BitBtn3 = child<QPushButton>(dialog, "BitBtn3");
            seen_key = dialog->key_caption();
            // Hide the type column.
            const QList<QListWidgetItem*> items = ListBox_yes->findItems("類型", Qt::MatchExactly);
            if (items.size() != 1)
                return -2;
            // BitBtn_left works on the current entry, so the entry is selected first. BitBtn3 then
            // closes the dialog, and its result is handed back as the answer, as a real click
            // would give it.
            ListBox_yes->setCurrentItem(items.first());
            BitBtn_left->click();
            BitBtn3->click();
            return shown->result();
        });
        QTest::mouseClick(t.select, Qt::LeftButton);
        settle();
        QCOMPARE(seam.dialogs(), QStringList{"field_dialog"});
        QCOMPARE(seen_key, t.window->windowTitle());
        QVERIFY(t.grid->isColumnHidden(2));
        // The neighbouring column is the control: hiding every column would also satisfy the check
        // before it.
        QVERIFY(!t.grid->isColumnHidden(1));
        delete t.window;
    }

    void delete_row_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<bool>("deleted");
        // The answer is Yes although no question is expected: should the question appear after
        // all, it would be answered in favour of deleting and not pass quietly.
        QTest::newRow("closed list") << "" << int(seam::Yes) << false << false;
        QTest::newRow("empty list") << no_station_sql << int(seam::Yes) << false << false;
        QTest::newRow("row, No") << station_sql << int(seam::No) << true << false;
        QTest::newRow("row, Yes") << station_sql << int(seam::Yes) << true << true;
    }

    void delete_row()
    {
        QFETCH(QString, sql);
        QFETCH(int, answer);
        QFETCH(bool, asks);
        QFETCH(bool, deleted);
        ScriptedSeam seam;
        seam.answer(seam::Button(answer));
        StationList form(sql);
        auto* BitBtn_delete = child<TBitBtn>(&form, "BitBtn_delete");
        show_mdi_child(&form);
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const int rows = form.ADOQuery->record_count();
        QString code;
        // A closed or empty list has no record to read, so code stays empty; those cases return
        // before it is used.
        if (rows > 0) {
            QVERIFY(form.ADOQuery->set_current(2));
            code = current_code(form.ADOQuery);
        }
        QTest::mouseClick(BitBtn_delete, Qt::LeftButton);
        if (!asks) {
            QVERIFY(seam.messages().isEmpty());
            return;
        }
        QCOMPARE(seam.messages().size(), 1);
        const ShownMessage& asked = seam.messages().first();
        QCOMPARE(asked.text, QString("你真的要刪除這條記錄嘛！！！"));
        QCOMPARE(asked.buttons, seam::Yes | seam::No);
        QCOMPARE(asked.default_button, seam::No);
        QCOMPARE(form.ADOQuery->record_count(), deleted ? rows - 1 : rows);
        // Looks for the code itself, since the count alone would not show that the right record
        // went. After No it must be found, after Yes it must not.
        QCOMPARE(form.ADOQuery->locate("stano", code), !deleted);
    }

    void title_click_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("sorts");
        QTest::newRow("form, closed list") << "form" << "" << false;
        QTest::newRow("form, open list") << "form" << station_sql << true;
        QTest::newRow("dialog, closed list") << "dialog" << "" << false;
        QTest::newRow("dialog, open list") << "dialog" << station_sql << true;
    }

    // A title click sorts an open list by the column (again: descending);
    // on a closed list it does nothing.
    void title_click()
    {
        QFETCH(QString, kind);
        QFETCH(QString, sql);
        QFETCH(bool, sorts);
        ListUnderTest t = ListUnderTest::make(kind, sql);
        show_mdi_child(t.window);
        QVERIFY(QTest::qWaitForWindowExposed(t.window));
        click_title(t.grid, 0);
        if (!sorts) {
            // The list's sort, the grid's marker and the header's arrow are separate states, so a
            // click on a closed list must leave each of them untouched.
            QCOMPARE(t.grid->sort_marker(0), SortMarker::None);
            QCOMPARE(t.list->sort(), QString());
            QVERIFY(!t.grid->horizontalHeader()->isSortIndicatorShown());
            delete t.window;
            return;
        }
        QCOMPARE(t.grid->sort_marker(0), SortMarker::Up);
        QCOMPARE(t.list->sort(), QString("stano"));
        // Rows are read by their place in the sorted order. Ascending, Abc is first; after the
        // second click NX0, the highest code, takes row 0.
        QCOMPARE(t.list->value(0, "stano").toString(), QString("Abc"));
        click_title(t.grid, 0);
        QCOMPARE(t.grid->sort_marker(0), SortMarker::Down);
        QCOMPARE(t.list->sort(), QString("stano DESC"));
        QCOMPARE(t.list->value(0, "stano").toString(), QString("NX0"));
        delete t.window;
    }

private:
    // Declared before module_, since members are destroyed in reverse order and the connection
    // must not outlive its database.
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<TDataModule1> module_;
    QTemporaryDir app_folder_;
};

QTEST_MAIN(tst_listforms)
#include "tst_listforms.moc"
