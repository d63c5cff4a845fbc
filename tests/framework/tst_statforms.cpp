// The date-range and statistics windows, as small heirs over the customers
// and stations of a test database and over local rows: the period defaults
// and the period a query takes, Enter in the period fields, the per-tab
// searches, the tab pages and their timers, the station check, the Excel
// buttons (file dialogs and modal forms answered through the scripted
// seam), F3 and the footer sums. The program clock stands at 2024-05-10
// 07:00.

#include "appclock.h"
#include "apppath.h"
#include "bitbtn.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "datetimepicker_new.h"
#include "edit_new.h"
#include "excel_importdlg.h"
#include "excel_setformatdlg.h"
#include "formcontrols.h"
#include "mdihost.h"
#include "recordset.h"
#include "scriptedseam.h"
#include "statformparts.h"
#include "table_cen1frm.h"
#include "table_cen2frm.h"
#include "table_cenfrm.h"
#include "tablemanifrm.h"
#include "tablestaticfrm.h"
#include "testserver.h"
#include "trywait.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "testrows.h"

namespace {

// 07:00 lies an hour before 08:00, where the dated list's default period ends. A record at 07:30
// is therefore later than now and still inside the period. The two dates below derive from this
// value and must stay after it.
const QDateTime now_at(QDate(2024, 5, 10), QTime(7, 0));
const QDate today = now_at.date();
const QDate yesterday = today.addDays(-1);

// Takes two values in order, start and end. BETWEEN includes both ends, and the order by clno
// gives the tests a fixed sequence to compare.
const QString customers_in_period =
    QStringLiteral("select clno, cname, agree_date from cust where agree_date between ?::timestamp and "
                   "?::timestamp order by clno");
// Ordered by name and not by code, so a later sort by stano is a real change of order.
const QString station_sql = QStringLiteral("select stano, station, stattype from stat order by station");

QList<GridColumn> station_columns()
{
    return {{QStringLiteral("stano"), QStringLiteral("站點代號")},
            {QStringLiteral("station"), QStringLiteral("站點名稱")},
            {QStringLiteral("stattype"), QStringLiteral("類型")}};
}

// Rows whose codes differ in case, loaded in an order no sort gives.
RowSet code_rows()
{
    // Positions 0 to 3 are NB0, Abc, abd, NA0. The amount of abd is NULL, so the sum over all four
    // is 1.25 + 2.50 + 0.01 = 3.76. Tests refer to these positions and sums, so a changed row
    // changes their expectations.
    return rows_of({field("code", FieldKind::Text, 10), field("name", FieldKind::Text, 10),
                    field("amount", FieldKind::Decimal, 12, 2)},
                   {{"NB0", "乙", dec("1.25")}, {"Abc", "丙", dec("2.50")}, {"abd", "丁", QVariant()}, {"NA0", "甲", dec("0.01")}});
}

// The title tests click column 1 and expect a sort by name, so name has to stay second.
QList<GridColumn> code_columns()
{
    return {{QStringLiteral("code"), QStringLiteral("代號")},
            {QStringLiteral("name"), QStringLiteral("名稱")},
            {QStringLiteral("amount"), QStringLiteral("金額")}};
}

// Reads the rows in the order and filter the set has at the moment, so the result shows sorting as
// well as content. An empty set gives an empty list.
QStringList codes_of(const RecordSet* rs, const QString& field = QStringLiteral("clno"))
{
    QStringList codes;
    for (int row = 0; row < rs->record_count(); ++row)
        codes << rs->value(row, field).toString();
    return codes;
}

// Reads from the set's current row, which is how the tests see where a search has stopped.
QString current_of(const RecordSet* rs, const QString& field)
{
    return rs->field(field).toString();
}

// Focus checks and key clicks mean little in a window that is not active, so tests of focus call
// this first. It gives false when the window does not become active within Qt's waiting time.
bool activate(QWidget* window)
{
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// Clicks the middle of the title, away from the borders where a press would start resizing. The
// header's viewport receives the click because section positions are measured in it.
void click_title(DataGrid* grid, int column)
{
    QHeaderView* header = grid->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// Gives an empty string on success and otherwise a text, so a test can put the reason into its
// failure message. A null link is reported before it is used, and an error without a text becomes
// "open failed", since an empty answer would read as success.
QString open_on(ServerLink* link, RecordSet* rs, const QString& sql, const QVariantList& values = {})
{
    if (!link)
        return QStringLiteral("no server link");
    DbError error;
    const QSqlDatabase db = link->database(&error);
    if (!rs->open_query(db, sql, values, &error))
        return error.text.isEmpty() ? QStringLiteral("open failed") : error.text;
    return {};
}

// --- heirs, as modules write them ---------------------------------------------

// Customers whose agreement falls into the period; search by code or name.
class CustomerStats : public TtablestaticForm {
public:
    CustomerStats()
    {
        setObjectName(QStringLiteral("customerStatsForm"));
        setWindowTitle(QStringLiteral("客戶統計"));
        DBEh->set_columns({{QStringLiteral("clno"), QStringLiteral("客戶代號")},
                           {QStringLiteral("cname"), QStringLiteral("簡稱")}});
        resize(1000, 600);
    }
    // Counts runs of the statistics, so a test can tell them from a search in the grid.
    int queries = 0;
    // The result of the last query, empty when it opened.
    QString open_error;

protected:
    // Set after the base's show, so nothing done there can replace the list. The order matches the
    // radio buttons: Radio_2 searches the second entry, cname.
    void FormShow() override
    {
        TtablestaticForm::FormShow();
        search_fields = QStringList{"clno", "cname"};
    }
    // The base must run first: it takes the period from the pickers into date1 and date2, which
    // the query then passes on. The other way round, the query would use the period of the press
    // before.
    void BitBtn_searchClick() override
    {
        TtablestaticForm::BitBtn_searchClick();
        ++queries;
        open_error = open_on(ADOQuery_link, ADOQuery, customers_in_period, {date1, date2});
    }
};

// Adds no columns and no server query, so what its tests see is the base window's own behaviour.
class WaybillQuery : public Ttablemaniform {
public:
    WaybillQuery() { setObjectName(QStringLiteral("waybillQueryForm")); }
    int queries = 0;

protected:
    void BitBtn3Click() override
    {
        Ttablemaniform::BitBtn3Click();
        ++queries;
    }
};

// Stations summed in tab 1; tab 2 the stations of the summary row's type,
// tab 3 every station, each loaded by its timer.
class StationStats : public Ttable_cenForm {
public:
    // All three tabs show the same three columns; they differ only in which rows their queries
    // load.
    StationStats()
    {
        setObjectName(QStringLiteral("stationStatsForm"));
        setWindowTitle(QStringLiteral("站點統計"));
        for (DataGrid* grid : {DBEh1, DBeh2, DBEh3})
            grid->set_columns(station_columns());
        resize(1000, 700);
    }
    // One counter for each detail timer, so a test can see that the right one fired and how often.
    int loads2 = 0;
    int loads3 = 0;
    QString open_error;

protected:
    // Each tab has its own list of search fields. A radio button's place within its tab picks the
    // entry: the first searches stano, the second station.
    void FormShow() override
    {
        Ttable_cenForm::FormShow();
        tab1_fields = QStringList{"stano", "station"};
        tab2_fields = QStringList{"stano", "station"};
        tab3_fields = QStringList{"stano", "station"};
    }
    // The stations do not depend on the period, so the query takes no values; the base still
    // handles the press before it.
    void BitBtn1Click() override
    {
        Ttable_cenForm::BitBtn1Click();
        open_error = open_on(ADOQuery1_link, ADOQuery1, station_sql);
    }
    // Depends on tab 1: the type comes from the current row of ADOQuery1, so that list must be
    // loaded and placed on a row before this timer fires.
    void Timer21Timer() override
    {
        Ttable_cenForm::Timer21Timer();
        ++loads2;
        open_error = open_on(ADOQuery2_link, ADOQuery2,
                             QStringLiteral("select stano, station, stattype from stat where stattype = ? order by stano"),
                             {ADOQuery1->field(QStringLiteral("stattype"))});
    }
    // Loads every station, whatever row is current in tab 1.
    void Timer31Timer() override
    {
        Ttable_cenForm::Timer31Timer();
        ++loads3;
        open_error = open_on(ADOQuery3_link, ADOQuery3, station_sql);
    }
};

// Overrides no handler, so loads and exports in its tests come from the base or from the test
// itself.
class PlainCen1 : public Ttable_cen1Form {
public:
    PlainCen1()
    {
        setObjectName(QStringLiteral("plainCen1Form"));
        resize(1000, 700);
    }
};

// Tab 1 the stations; 明細 reloaded by its timer.
class Cen2Stats : public Ttable_cen2Form {
public:
    // The window title matters beyond display: the column dialog for Excel is keyed by it, and a
    // test compares that key.
    Cen2Stats()
    {
        setObjectName(QStringLiteral("cen2StatsForm"));
        setWindowTitle(QStringLiteral("業務統計"));
        DBEh1->set_columns(station_columns());
        DBeh2->set_columns(station_columns());
        resize(1000, 700);
    }
    int reloads = 0;
    // Taken between the base's handler and the new query; at the end of the reload the list is
    // open again and no longer shows that it was closed.
    bool closed_at_reload = false;

protected:
    void FormShow() override
    {
        Ttable_cen2Form::FormShow();
        tab1_fields = QStringList{"stano", "station"};
        tab2_fields = QStringList{"stano", "station"};
    }
    // The base goes first, then the stations are opened. The answer of open_on is not kept; the
    // test checks the nine rows instead.
    void BitBtn3Click() override
    {
        Ttable_cen2Form::BitBtn3Click();
        open_on(ADOQuery1_link, ADOQuery1, station_sql);
    }
    // The three steps depend on their order: the base closes the detail list, the flag records
    // that, and only then is the list opened anew.
    void Timer22Timer() override
    {
        Ttable_cen2Form::Timer22Timer();
        closed_at_reload = !ADOQuery2->is_active();
        ++reloads;
        open_on(ADOQuery2_link, ADOQuery2, station_sql);
    }
};

// The period pickers of a window, whichever base it has.
struct Period {
    // Date and time are separate pickers, and a moment of the period is the date of one with the
    // time of the other. A pointer stays null when the window has no picker of that name.
    QDateTimeEdit* from_date = nullptr;
    QDateTimeEdit* from_time = nullptr;
    QDateTimeEdit* to_date = nullptr;
    QDateTimeEdit* to_time = nullptr;
};

// The names are matched exactly, including the odd mix of Time1 and time2. Pass true for the
// waybill window and for the one queried by period or numbers, whose pickers carry underscores.
Period period_of(QWidget* form, bool underscored)
{
    const auto find = [form](const char* name) { return form->findChild<QDateTimeEdit*>(QString::fromLatin1(name)); };
    if (underscored)
        return {find("DateTime_11"), find("time_11"), find("DateTime_22"), find("time_22")};
    return {find("DateTime1"), find("Time1"), find("DateTime2"), find("time2")};
}

// The caller owns the window and puts it into a unique_ptr. A kind that is not listed falls
// through to Cen2Stats, so a misspelt data row would test that window.
QWidget* make_form(const QString& kind)
{
    if (kind == "static")
        return new CustomerStats;
    if (kind == "mani")
        return new WaybillQuery;
    if (kind == "cen")
        return new StationStats;
    if (kind == "cen1")
        return new PlainCen1;
    return new Cen2Stats;
}

}  // namespace

// The tests share one database, one data module, one application folder and a stopped clock, set
// up once. Each test builds its own window. The records are changed only in initTestCase, so the
// row counts and codes expected below hold in whatever order the tests run.
class tst_statforms : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests; a failed check here ends the run. The order matters: a reachable
    // server, then the database, its records, the module that connects to it, and last the folder
    // and the clock the windows read.
    void initTestCase()
    {
        QString why;
        // Asked first, so a server that cannot be reached is reported with its own reason and not
        // as a failed database.
        QVERIFY2(testserver::available(&why), qPrintable(why));
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        QString error;
        // CA1 inside the default period of the dated list, NA3 inside it but
        // after "now", CB1 a second before it.
        QVERIFY2(db_->exec("UPDATE cust SET agree_date = '2024-05-09 09:00:00' WHERE clno = 'CA1';"
                           "UPDATE cust SET agree_date = '2024-05-10 07:30:00' WHERE clno = 'NA3';"
                           "UPDATE cust SET agree_date = '2024-05-09 07:59:59' WHERE clno = 'CB1';"
                           "INSERT INTO stat (stano, station, stattype) VALUES ('Abc', '測試站', '0')",
                           &error),
                 qPrintable(error));
        // The windows' links reach the server through this module, so it must exist and point at
        // the test database before the first window is built.
        module_ = std::make_unique<TDataModule1>();
        module_->ADOConnection.configure(db_->spec());
        QVERIFY(app_folder_.isValid());
        set_app_dir(app_folder_.path());
        // The default periods come from the program clock; stopped, they have the same values on
        // whatever day the tests run.
        freeze_app_clock(now_at);
    }

    // The module goes before the database it is connected to.
    void cleanupTestCase()
    {
        unfreeze_app_clock();
        module_.reset();
        db_.reset();
    }

    // Runs after each test and each data row, so a host for child windows set in one does not
    // reach the next.
    void cleanup() { set_mdi_child_host({}); }

    // ------------------------------------------------------------ periods

    void period_defaults_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QString>("focus");
        // From 2024-05-09 08:00 to 2024-05-10 08:00, the only default here that begins on the day
        // before.
        QTest::newRow("dated list") << "static" << QDateTime(yesterday, QTime(8, 0)) << QDateTime(today, QTime(8, 0))
                                    << "DateTime1";
        // Ends at 23:59:59, while the windows with a 23:59 row below end on the full minute. An
        // empty focus column means that no focus is checked.
        QTest::newRow("waybill query") << "mani" << QDateTime(today, QTime(0, 0)) << QDateTime(today, QTime(23, 59, 59))
                                       << "";
        QTest::newRow("three tabs") << "cen" << QDateTime(today, QTime(0, 0)) << QDateTime(today, QTime(23, 59))
                                    << "DateTime1";
        QTest::newRow("two tabs") << "cen1" << QDateTime(today, QTime(0, 0)) << QDateTime(today, QTime(23, 59)) << "";
        QTest::newRow("two tabs by period or numbers")
            << "cen2" << QDateTime(today, QTime(0, 0)) << QDateTime(today, QTime(23, 59, 59)) << "DateTime_11";
    }

    // Shown, each window sets its period from the program clock and puts the
    // focus where it says.
    void period_defaults()
    {
        QFETCH(QString, kind);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(QString, focus);
        std::unique_ptr<QWidget> form(make_form(kind));
        // Pickers that start elsewhere prove the show sets them.
        const Period p = period_of(form.get(), kind == "mani" || kind == "cen2");
        // Stops before a missing picker is used through a null pointer.
        QVERIFY(p.from_date && p.from_time && p.to_date && p.to_time);
        for (QDateTimeEdit* e : {p.from_date, p.to_date})
            e->setDate(QDate(2020, 1, 1));
        // Seconds that are not zero also show a default that sets hours and minutes but leaves the
        // seconds.
        for (QDateTimeEdit* e : {p.from_time, p.to_time})
            e->setTime(QTime(12, 34, 56));
        show_mdi_child(form.get());
        QVERIFY(activate(form.get()));
        // Compared as full moments, so a right time on the wrong day fails too.
        QCOMPARE(QDateTime(p.from_date->date(), p.from_time->time()), from);
        QCOMPARE(QDateTime(p.to_date->date(), p.to_time->time()), to);
        if (!focus.isEmpty())
            QCOMPARE(QApplication::focusWidget(), form->findChild<QWidget*>(focus));
    }

    void period_of_query_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("dated list") << "static";
        QTest::newRow("waybill query") << "mani";
        QTest::newRow("three tabs") << "cen";
        QTest::newRow("two tabs") << "cen1";
    }

    // date1/date2 are empty before the first 查詢, take the pickers at each
    // press, and stay when the pickers change without one.
    void period_of_query()
    {
        QFETCH(QString, kind);
        // The windows share no base with date1 and date2, so the test keeps a plain QWidget and
        // asks for the type when it reads them.
        std::unique_ptr<QWidget> form(make_form(kind));
        show_mdi_child(form.get());
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const Period p = period_of(form.get(), kind == "mani");
        // Reads the members anew at each call, so the same lambda serves before and after the
        // press. The last cast needs no check: the data rows leave only cen1 for it.
        const auto dates = [&]() -> std::pair<QDateTime, QDateTime> {
            if (auto* f = qobject_cast<TtablestaticForm*>(form.get()))
                return {f->date1, f->date2};
            if (auto* f = qobject_cast<Ttablemaniform*>(form.get()))
                return {f->date1, f->date2};
            if (auto* f = qobject_cast<Ttable_cenForm*>(form.get()))
                return {f->date1, f->date2};
            auto* f = qobject_cast<Ttable_cen1Form*>(form.get());
            return {f->date1, f->date2};
        };
        auto* button = form->findChild<QPushButton*>(kind == "mani" ? "BitBtn3" : "BitBtn1");
        QVERIFY(button);
        // An invalid date tells that no query has run; the pickers already hold the defaults at
        // this point.
        QVERIFY(!dates().first.isValid() && !dates().second.isValid());

        // Changes one half of each end, the start's time and the end's date, so both moments must
        // be put together from two pickers.
        p.from_time->setTime(QTime(6, 30, 15));
        p.to_date->setDate(today.addDays(3));
        QTest::mouseClick(button, Qt::LeftButton);
        // Built after the press but before the pickers change again, from the untouched halves and
        // the two values set above.
        const QDateTime from = QDateTime(p.from_date->date(), QTime(6, 30, 15));
        const QDateTime to = QDateTime(today.addDays(3), p.to_time->time());
        QCOMPARE(dates().first, from);
        QCOMPARE(dates().second, to);

        // Moves both ends without a press. Members that followed the pickers would now read
        // 2023-01-01 and 01:02:03.
        p.from_date->setDate(QDate(2023, 1, 1));
        p.to_time->setTime(QTime(1, 2, 3));
        QCOMPARE(dates().first, from);
        QCOMPARE(dates().second, to);
    }

    void dated_list_query_data()
    {
        QTest::addColumn<QDateTime>("from");  // invalid: the defaults
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QStringList>("codes");
        // The period runs from 05-09 08:00 to 05-10 08:00. CA1 at 09:00 and NA3 at 07:30 the next
        // day are inside; CB1 at 07:59:59 misses the start by a second.
        QTest::newRow("defaults reach past now") << QDateTime() << QDateTime() << QStringList{"CA1", "NA3"};
        // The start equals CB1's time and the end equals CA1's, so both rows appear only if both
        // ends count and the seconds survive the way to the server.
        QTest::newRow("end inclusive to the second")
            << QDateTime(yesterday, QTime(7, 59, 59)) << QDateTime(yesterday, QTime(9, 0)) << QStringList{"CA1", "CB1"};
        // BETWEEN with a start after its end matches nothing, so the list opens empty and without
        // an error.
        QTest::newRow("start after end: no rows, no message")
            << QDateTime(today, QTime(8, 0)) << QDateTime(yesterday, QTime(8, 0)) << QStringList{};
    }

    // 統計 hands the period to the heir's server query as its two values.
    void dated_list_query()
    {
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(QStringList, codes);
        ScriptedSeam seam;
        CustomerStats form;
        auto* DateTime1 = child<tdateTimePicker_new>(&form, "DateTime1");
        auto* Time1 = child<tdateTimePicker_new>(&form, "Time1");
        auto* DateTime2 = child<tdateTimePicker_new>(&form, "DateTime2");
        auto* time2 = child<tdateTimePicker_new>(&form, "time2");
        auto* BitBtn1 = child<TBitBtn>(&form, "BitBtn1");
        // Shown before the period is set, because the show puts the defaults into the pickers and
        // would overwrite it.
        show_mdi_child(&form);
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // An invalid start leaves the defaults of the show in place.
        if (from.isValid()) {
            statform::set_period_value(DateTime1, Time1, from.date(), from.time());
            statform::set_period_value(DateTime2, time2, to.date(), to.time());
        }
        QTest::mouseClick(BitBtn1, Qt::LeftButton);
        // Checked first, so a failed query is reported with its text and not as a wrong list of
        // codes.
        QVERIFY2(form.open_error.isEmpty(), qPrintable(form.open_error));
        QCOMPARE(codes_of(form.ADOQuery), codes);
        QVERIFY(seam.messages().isEmpty());
    }

    // The search bar of the dated list searches its grid; it never runs the
    // statistics, whose button shares the handler's name.
    void dated_list_search_bar_searches()
    {
        CustomerStats form;
        auto* BitBtn1 = child<TBitBtn>(&form, "BitBtn1");
        auto* DateTime1 = child<tdateTimePicker_new>(&form, "DateTime1");
        auto* Radio_2 = child<QRadioButton>(&form, "Radio_2");
        auto* ComboBox_search = child<QComboBox>(&form, "ComboBox_search");
        auto* BitBtn_search = child<TBitBtn>(&form, "BitBtn_search");
        show_mdi_child(&form);
        QVERIFY(activate(&form));
        QTest::mouseClick(BitBtn1, Qt::LeftButton);
        QCOMPARE(form.queries, 1);
        // The start kept by the only query so far. The picker is then moved to 2020, so a second
        // run of the statistics would change date1 even if the count were missed.
        const QDateTime first = form.date1;
        DateTime1->setDate(QDate(2020, 1, 1));

        // Selects the second search field, the name.
        Radio_2->click();
        ComboBox_search->setEditText("甲代");
        QTest::keyClick(ComboBox_search, Qt::Key_Return);
        // Enter finds NA3 by its name; the button then goes back up to CA1, so a search is not
        // limited to the rows below the current one.
        QCOMPARE(current_of(form.ADOQuery, "clno"), QString("NA3"));
        ComboBox_search->setEditText("甲客");
        QTest::mouseClick(BitBtn_search, Qt::LeftButton);
        QCOMPARE(current_of(form.ADOQuery, "clno"), QString("CA1"));
        // Two different texts were searched, and the box keeps both as its history.
        QCOMPARE(ComboBox_search->count(), 2);
        QCOMPARE(form.queries, 1);
        QCOMPARE(form.date1, first);
    }

    void enter_moves_on_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("chain");  // Enter in each moves to the next
        // Ends on the button, which should only receive the focus: the loop presses Enter in each
        // entry but the last.
        const QStringList panel{"DateTime1", "Time1", "DateTime2", "time2", "Edit_station", "BitBtn1"};
        QTest::newRow("dated list") << "static" << panel;
        // The chain stops at the last time picker; what Enter does in that one is not tested.
        QTest::newRow("waybill query") << "mani" << QStringList{"DateTime_11", "time_11", "DateTime_22", "time_22"};
        QTest::newRow("three tabs") << "cen" << panel;
        QTest::newRow("two tabs") << "cen1" << panel;
    }

    // Enter in a period field or the station edit moves to the next field
    // (a time picker is left as a whole, not stepped through its parts).
    void enter_moves_on()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, chain);
        ScriptedSeam seam;
        std::unique_ptr<QWidget> form(make_form(kind));
        show_mdi_child(form.get());
        QVERIFY(activate(form.get()));
        auto* first = form->findChild<QWidget*>(chain.first());
        // The windows start with the focus in different places, so the chain is begun by hand.
        first->setFocus(Qt::OtherFocusReason);
        // Each step checks the focus before it presses Enter, so a failure names the field that
        // was not reached. With six names, Enter is pressed five times.
        for (int i = 0; i + 1 < chain.size(); ++i) {
            QWidget* here = QApplication::focusWidget();
            QVERIFY2(here == form->findChild<QWidget*>(chain.at(i)), qPrintable(chain.at(i)));
            QTest::keyClick(here, Qt::Key_Return);
        }
        QCOMPARE(QApplication::focusWidget(), form->findChild<QWidget*>(chain.last()));
        // The station edit is left empty on the way, and that must not bring up the station
        // message.
        QVERIFY(seam.messages().isEmpty());
    }

    // ------------------------------------------------------- tab searches

    void tab_search_data()
    {
        // A column for each thing a search may change: the row found, the list's sort and the
        // items of the box. The box begins with two items, so 0 means emptied, 2 untouched and 3
        // one added.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("radio");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hit");      // the code found; empty: none
        QTest::addColumn<QString>("sort");     // the list's sort afterwards
        QTest::addColumn<int>("items_after");  // the box's items (two before)
        // Three tabs: case-sensitive, sorted ascending by the searched column.
        QTest::newRow("three, tab 1, exact case") << "cen" << 0 << 0 << "Ab" << "Abc" << "code" << 0;
        // Abc stands before abd when loaded but differs in case, so only abd may match.
        QTest::newRow("three, tab 2, lower case finds lower case") << "cen" << 1 << 0 << "ab" << "abd" << "code" << 0;
        // A miss still leaves the list sorted by code: the sort comes before the search.
        QTest::newRow("three, tab 3, upper case misses") << "cen" << 2 << 0 << "AB" << "" << "code" << 2;
        QTest::newRow("three, tab 2, by name, sorted") << "cen" << 1 << 1 << "甲" << "NA0" << "name" << 0;
        // NB0 is loaded first, so finding NA0 proves that the search runs over the sorted order.
        QTest::newRow("three, first N in the sorted order") << "cen" << 2 << 0 << "N" << "NA0" << "code" << 0;
        // There are two fields and this is the fourth radio, so there is no column to sort or
        // search by and nothing changes.
        QTest::newRow("three, radio beyond the list") << "cen" << 0 << 3 << "N" << "" << "" << 2;
        // Two tabs: case-sensitive, load order kept.
        QTest::newRow("two, tab 1, first N in load order") << "cen1" << 0 << 0 << "N" << "NB0" << "" << 0;
        // Same text as in the three-tab miss, but here the sort stays empty as well.
        QTest::newRow("two, tab 2, other case misses") << "cen1" << 1 << 0 << "AB" << "" << "" << 2;
        // Period-or-numbers: the history search, case-insensitive and sorted.
        QTest::newRow("history, ab finds Abc") << "cen2" << 0 << 0 << "ab" << "Abc" << "code" << 3;
        QTest::newRow("history, tab 2, AB finds Abc") << "cen2" << 1 << 0 << "AB" << "Abc" << "code" << 3;
        // A miss adds nothing to the history, so the two items remain, though the list is sorted.
        QTest::newRow("history, miss") << "cen2" << 1 << 0 << "zz" << "" << "code" << 2;
    }

    // Each tab's search over its own grid: a radio click focuses the box,
    // Enter searches; a hit makes the row current and focuses the grid.
    void tab_search()
    {
        QFETCH(QString, kind);
        QFETCH(int, tab);
        QFETCH(int, radio);
        QFETCH(QString, text);
        QFETCH(QString, hit);
        QFETCH(QString, sort);
        QFETCH(int, items_after);
        std::unique_ptr<QWidget> form(make_form(kind));
        show_mdi_child(form.get());
        QVERIFY(activate(form.get()));
        // The control names count from 1 and the tab index from 0: tab 0 gives ComboBox11, tab 2
        // gives ComboBox31.
        const QString n = QString::number(tab + 1);
        // In the cen2 window the result tabs are PageControl2; PageControl1 holds the ways of
        // querying.
        auto* pages = form->findChild<QTabWidget*>(kind == "cen2" ? "PageControl2" : "PageControl1");
        pages->setCurrentIndex(tab);
        // The heirs' detail loads would replace the rows below.
        for (QTimer* timer : form->findChildren<QTimer*>())
            timer->stop();
        // The second grid is named DBeh2 and the others DBEh1 and DBEh3; names are matched by
        // case.
        auto* grid = form->findChild<DataGrid*>(tab == 1 ? "DBeh2" : "DBEh" + n);
        auto* list = form->findChild<RecordSet*>("ADOQuery" + n);
        auto* box = form->findChild<QComboBox*>("ComboBox" + n + "1");
        QVERIFY(grid && list && box);
        list->load(code_rows());
        grid->set_columns(code_columns());
        const QStringList fields{"code", "name"};
        // The window's show has set its own fields, stano and station, which these rows do not
        // have. They must be replaced after the show and before the search.
        if (auto* f = qobject_cast<Ttable_cenForm*>(form.get()))
            (tab == 0 ? f->tab1_fields : tab == 1 ? f->tab2_fields : f->tab3_fields) = fields;
        else if (auto* f = qobject_cast<Ttable_cen1Form*>(form.get()))
            (tab == 0 ? f->tab1_fields : f->tab2_fields) = fields;
        else if (auto* f = qobject_cast<Ttable_cen2Form*>(form.get()))
            (tab == 0 ? f->tab1_fields : f->tab2_fields) = fields;
        // Starts on position 2, so a miss can be seen to leave it. It also shows where a search
        // begins: in load order the next N after it is NA0, yet NB0 at position 0 is expected, so
        // the search begins at the top.
        QVERIFY(list->set_current(2));
        box->addItems({"x", "y"});

        auto* button = form->findChild<QRadioButton*>(statform::tab_radio_names(tab + 1).at(radio));
        QVERIFY(button);
        // The click does two things, it picks the column and moves the focus to the box, so Enter
        // can follow at once.
        button->click();
        QVERIFY(box->hasFocus());
        box->setEditText(text);
        QTest::keyClick(box, Qt::Key_Return);

        // Compared before the hit and the miss part ways, since both have an expected sort.
        QCOMPARE(list->sort(), sort);
        QCOMPARE(box->count(), items_after);
        // After a miss the position and the typed text both stay, so the user can correct the
        // text.
        if (hit.isEmpty()) {
            QCOMPARE(list->current(), 2);
            QCOMPARE(box->currentText(), text);
            return;
        }
        QCOMPARE(current_of(list, "code"), hit);
        QCOMPARE(box->currentText(), QString());
        QVERIFY(grid->hasFocus());
        // The history puts the latest text first, before the two items that were there.
        if (kind == "cen2")
            QCOMPARE(box->itemText(0), text);
    }

    // The search button does what Enter does, over a server list too; a
    // column already marked ascending is not sorted again.
    void three_tabs_search_over_the_server()
    {
        StationStats form;
        auto* BitBtn1 = child<TBitBtn>(&form, "BitBtn1");
        auto* ComboBox11 = child<QComboBox>(&form, "ComboBox11");
        auto* BitBtn11 = child<TBitBtn>(&form, "BitBtn11");
        auto* DBEh1 = child<DataGrid>(&form, "DBEh1");
        show_mdi_child(&form);
        QVERIFY(activate(&form));
        QTest::mouseClick(BitBtn1, Qt::LeftButton);
        QVERIFY2(form.open_error.isEmpty(), qPrintable(form.open_error));
        // Nine stations, with the Abc added in initTestCase among them.
        QCOMPARE(form.ADOQuery1->record_count(), 9);
        ComboBox11->setEditText("NB");
        QTest::mouseClick(BitBtn11, Qt::LeftButton);
        // NB is only the beginning of the code, and the first match in code order is NB0.
        QCOMPARE(current_of(form.ADOQuery1, "stano"), QString("NB0"));
        QCOMPARE(form.ADOQuery1->sort(), QString("stano"));
        // The search leaves the same mark on the title as a click would. The next search relies on
        // that mark.
        QCOMPARE(DBEh1->sort_marker(0), SortMarker::Up);

        // Sorted by name meanwhile, the marker left on the code column: the
        // first NB by name is 乙中心.
        form.ADOQuery1->set_sort("station");
        ComboBox11->setEditText("NB");
        QTest::mouseClick(BitBtn11, Qt::LeftButton);
        // The mark on the code column still says ascending, so the search does not sort. Had it
        // sorted, the sort would be stano and the row NB0 again.
        QCOMPARE(form.ADOQuery1->sort(), QString("station"));
        QCOMPARE(current_of(form.ADOQuery1, "stano"), QString("NB2"));
    }

    // ---------------------------------------------- tab pages and timers

    void three_tab_pages_data()
    {
        // The second column lists the Excel buttons that must be enabled; each of the three not
        // listed must be disabled.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("enabled");
        QTest::newRow("統計") << 0 << QStringList{"BitBtn_excel"};
        QTest::newRow("分類明細") << 1 << QStringList{"BitBtn2"};
        QTest::newRow("全部明細") << 2 << QStringList{"BitBtn3"};
    }

    // Each tab enables only its Excel button; a detail tab is loaded by the
    // heir half a second after it is shown, once.
    void three_tab_pages()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, enabled);
        StationStats form;
        auto* PageControl1 = child<QTabWidget>(&form, "PageControl1");
        auto* BitBtn2 = child<TBitBtn>(&form, "BitBtn2");
        auto* BitBtn3 = child<TBitBtn>(&form, "BitBtn3");
        auto* BitBtn_excel = child<TBitBtn>(&form, "BitBtn_excel");
        auto* BitBtn1 = child<TBitBtn>(&form, "BitBtn1");
        show_mdi_child(&form);
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(PageControl1->currentIndex(), 0);
        QVERIFY(BitBtn_excel->isEnabled() && !BitBtn2->isEnabled() && !BitBtn3->isEnabled());
        QTest::mouseClick(BitBtn1, Qt::LeftButton);
        // The load of tab 2 takes the type of the current row. NB0 has type 0, the same as the
        // added Abc, which is why Abc appears in the result below.
        QVERIFY(form.ADOQuery1->locate("stano", "NB0"));

        PageControl1->setCurrentIndex(tab);
        for (const char* name : {"BitBtn_excel", "BitBtn2", "BitBtn3"})
            QCOMPARE(form.findChild<QPushButton*>(name)->isEnabled(), enabled.contains(name));
        // Only the timer of the tab shown may run, so tab 0 starts neither.
        QCOMPARE(form.Timer21->isActive(), tab == 1);
        QCOMPARE(form.Timer31->isActive(), tab == 2);
        // No events have run since the tab changed, so a count here would mean that the load did
        // not wait for its timer.
        QCOMPARE(form.loads2 + form.loads3, 0);
        if (tab == 0)
            return;
        QTimer* timer = tab == 1 ? form.Timer21 : form.Timer31;
        QCOMPARE(timer->interval(), 500);
        // Polls until the timer has stopped, which it does when its handler has run.
        QTRY_VERIFY(!timer->isActive());
        // Longer than the 500 ms interval, so a timer that had been started again would fire and
        // raise the count to 2.
        QTest::qWait(600);
        QCOMPARE(form.loads2, tab == 1 ? 1 : 0);
        QCOMPARE(form.loads3, tab == 2 ? 1 : 0);
        QVERIFY2(form.open_error.isEmpty(), qPrintable(form.open_error));
        // The four stations of type 0, by code. In this query's order Abc comes before the codes
        // in N.
        if (tab == 1)
            QCOMPARE(codes_of(form.ADOQuery2, "stano"), (QStringList{"Abc", "NA0", "NB0", "NX0"}));
        // 查詢 goes back to 統計.
        QTest::mouseClick(BitBtn1, Qt::LeftButton);
        QCOMPARE(PageControl1->currentIndex(), 0);
        QVERIFY(BitBtn_excel->isEnabled());
    }

    // Showing 明細 starts Timer22 (300 ms), which closes the detail list
    // before the heir reloads it; 查詢 shows 統計 again.
    void detail_reload_of_two_tabs_by_period_or_numbers()
    {
        Cen2Stats form;
        auto* PageControl1 = child<QTabWidget>(&form, "PageControl1");
        auto* PageControl2 = child<QTabWidget>(&form, "PageControl2");
        auto* BitBtn3 = child<TBitBtn>(&form, "BitBtn3");
        show_mdi_child(&form);
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(PageControl1->currentIndex(), 0);
        QCOMPARE(PageControl2->currentIndex(), 0);
        // The list must be open beforehand; otherwise it would be found closed at the reload even
        // if nobody had closed it.
        form.ADOQuery2->load(code_rows());
        PageControl2->setCurrentIndex(1);
        QVERIFY(form.Timer22->isActive());
        QCOMPARE(form.Timer22->interval(), 300);
        // Waits for the timer through the event loop and compares the count, so a reload that
        // never comes fails after Qt's time limit.
        QTRY_COMPARE(form.reloads, 1);
        QVERIFY(form.closed_at_reload);
        // Nine stations have taken the place of the four local rows.
        QCOMPARE(form.ADOQuery2->record_count(), 9);
        QTest::mouseClick(BitBtn3, Qt::LeftButton);
        QCOMPARE(PageControl2->currentIndex(), 0);
        QCOMPARE(form.ADOQuery1->record_count(), 9);
    }

    // --------------------------------------------------------- station edit

    void station_exit_data()
    {
        // The typed text is set only if it is not empty, so clearing the edit is written as a
        // single blank.
        QTest::addColumn<QString>("chosen");  // the lookup's choice; empty: none
        QTest::addColumn<QString>("typed");   // empty: the chosen name stays
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("stano_after");
        QTest::addColumn<QString>("text_after");
        QTest::newRow("the chosen station") << "甲站" << "" << false << "NA0" << "甲站";
        // The blanks are cut off before the comparison, and the edit then shows the plain name.
        QTest::newRow("blanks around it") << "甲站" << "  甲站 " << false << "NA0" << "甲站";
        QTest::newRow("cleared: no filter, no message") << "甲站" << " " << false << "" << "";
        // Refused although the station exists, since it was not picked in the lookup. The old code
        // NA0 stays and so does the typed text, ready to be corrected.
        QTest::newRow("another existing station by hand") << "甲站" << "乙站" << true << "NA0" << "乙站";
        QTest::newRow("a code by hand") << "甲站" << "NA0" << true << "NA0" << "NA0";
        // Even a correct name is refused while no station has been chosen.
        QTest::newRow("by hand without a choice") << "" << "甲站" << true << "" << "甲站";
    }

    // Leaving the station edit keeps only the lookup's choice.
    void station_exit()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        QFETCH(QString, stano_after);
        QFETCH(QString, text_after);
        ScriptedSeam seam;
        StationStats form;
        auto* Edit_station = child<TEdit_new>(&form, "Edit_station");
        show_mdi_child(&form);
        QVERIFY(activate(&form));
        // Sets by hand what a choice in the lookup leaves behind: the code, its name, and the name
        // in the edit.
        if (!chosen.isEmpty()) {
            form.stano = "NA0";
            form.station = chosen;
            Edit_station->setText(chosen);
        }
        Edit_station->setFocus(Qt::OtherFocusReason);
        if (!typed.isEmpty())
            Edit_station->setText(typed);
        // Tab moves the focus away, and leaving the edit starts the check.
        QTest::keyClick(Edit_station, Qt::Key_Tab);

        QCOMPARE(form.stano, stano_after);
        QCOMPARE(Edit_station->text(), text_after);
        if (refused) {
            QCOMPARE(seam.messages().size(), 1);
            QCOMPARE(seam.messages().first().title, QString("警告"));
            QCOMPARE(seam.messages().first().text, QString("不存在！！！"));
            // Polls, so it also accepts a focus that comes back only once events are handled.
            QTRY_VERIFY(Edit_station->hasFocus());
        } else {
            QVERIFY(seam.messages().isEmpty());
            QVERIFY(!Edit_station->hasFocus());
        }
    }

    // After the edit was cleared, typing the old name back is refused: the
    // filter is gone, so the name must not pass for it.
    void station_cleared_then_typed_back()
    {
        ScriptedSeam seam;
        StationStats form;
        auto* Edit_station = child<TEdit_new>(&form, "Edit_station");
        show_mdi_child(&form);
        QVERIFY(activate(&form));
        form.stano = "NA0";
        form.station = "甲站";
        Edit_station->setFocus(Qt::OtherFocusReason);
        Edit_station->clear();
        // Leaving the empty edit must drop the remembered name as well as the code; a kept name
        // would let the second try pass.
        QTest::keyClick(Edit_station, Qt::Key_Tab);
        QVERIFY(seam.messages().isEmpty());
        Edit_station->setFocus(Qt::OtherFocusReason);
        Edit_station->setText("甲站");
        QTest::keyClick(Edit_station, Qt::Key_Tab);
        QCOMPARE(seam.texts(), QStringList{"不存在！！！"});
        // The refused name does not bring the code NA0 back.
        QCOMPARE(form.stano, QString());
    }

    // ---------------------------------------------------------------- Excel

    void excel_three_tabs_data()
    {
        QTest::addColumn<int>("tab");
        // Closed means never opened, empty means fields without rows, filled means the four local
        // rows.
        QTest::addColumn<QString>("rows");  // closed, empty, filled
        QTest::addColumn<bool>("file_chosen");
        QTest::addColumn<bool>("exports");
        QTest::newRow("tab 1, closed") << 0 << "closed" << true << false;
        QTest::newRow("tab 2, empty") << 1 << "empty" << true << false;
        QTest::newRow("tab 3, file dialog cancelled") << 2 << "filled" << false << false;
        QTest::newRow("tab 1") << 0 << "filled" << true << true;
        QTest::newRow("tab 2") << 1 << "filled" << true << true;
        QTest::newRow("tab 3") << 2 << "filled" << true << true;
    }

    // The tab's Excel button asks the file in the "excel" folder and, half a
    // second later, opens the column dialog over that tab's grid with it.
    void excel_three_tabs()
    {
        QFETCH(int, tab);
        QFETCH(QString, rows);
        QFETCH(bool, file_chosen);
        QFETCH(bool, exports);
        // Removes the folder left by an earlier row, so its existence further down tells what this
        // row did. rmpath removes only empty folders; the rejected dialogs here write no file into
        // it.
        QDir(app_folder_.path()).rmpath("excel");
        ScriptedSeam seam;
        StationStats form;
        auto* PageControl1 = child<QTabWidget>(&form, "PageControl1");
        auto* DBEh1 = child<DataGrid>(&form, "DBEh1");
        auto* DBEh3 = child<DataGrid>(&form, "DBEh3");
        auto* DBeh2 = child<DataGrid>(&form, "DBeh2");
        auto* BitBtn2 = child<TBitBtn>(&form, "BitBtn2");
        auto* BitBtn3 = child<TBitBtn>(&form, "BitBtn3");
        auto* BitBtn_excel = child<TBitBtn>(&form, "BitBtn_excel");
        show_mdi_child(&form);
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        PageControl1->setCurrentIndex(tab);
        // Showing a detail tab has started its load timer, which would fill the list from the
        // server during the long wait.
        form.Timer21->stop();
        form.Timer31->stop();
        RecordSet* list = tab == 0 ? form.ADOQuery1 : tab == 1 ? form.ADOQuery2 : form.ADOQuery3;
        DataGrid* grid = tab == 0 ? DBEh1 : tab == 1 ? DBeh2 : DBEh3;
        // A closed list is left as the window built it: neither branch touches it.
        if (rows == "filled")
            list->load(code_rows());
        else if (rows == "empty")
            list->define(code_rows().fields());
        const QString file = app_folder_.filePath("excel/out.xlsx");
        // With no file queued, the file dialog counts as cancelled.
        if (file_chosen)
            seam.choose_file(file);
        // Kept outside the handler because it runs later, during the wait, and the dialog should
        // not be touched once it has closed.
        DataGrid* seen_grid = nullptr;
        QString seen_file;
        // Notes what the dialog was given and rejects it, so no workbook is written. Another kind
        // of dialog gets -1 and leaves both values unset.
        seam.on_dialog([&](QDialog* shown) {
            auto* dialog = qobject_cast<Texcel_importdialog*>(shown);
            if (!dialog)
                return -1;
            seen_grid = dialog->grid();
            seen_file = dialog->file_name();
            return int(QDialog::Rejected);
        });
        QPushButton* button = tab == 0 ? BitBtn_excel : tab == 1 ? BitBtn2 : BitBtn3;
        QTest::mouseClick(button, Qt::LeftButton);
        QTimer* timer = tab == 0 ? form.Timer1 : tab == 1 ? form.Timer2 : form.Timer3;
        // The timer starts only when there are rows and a file was chosen; the dialog is its work
        // and has not been shown yet.
        QCOMPARE(timer->isActive(), exports);
        QVERIFY(seam.dialogs().isEmpty());
        // Longer than the half second before the dialog. It is also what proves the refused cases:
        // nothing turns up in that time.
        QTest::qWait(700);
        QCOMPARE(seam.dialogs(), exports ? QStringList{"excel_importdialog"} : QStringList{});
        // Created once there are rows to export, before the file is asked for, so it exists even
        // when the file dialog is cancelled.
        QCOMPARE(QDir(app_folder_.filePath("excel")).exists(), rows == "filled");
        if (exports) {
            QCOMPARE(seen_grid, grid);
            QCOMPARE(seen_file, file);
        }
        QVERIFY(seam.messages().isEmpty());
    }

    void excel_two_tabs_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("filled");
        QTest::newRow("統計") << 0 << true;
        QTest::newRow("明細") << 1 << true;
        QTest::newRow("明細 empty") << 1 << false;
    }

    // EXCEL writes the grid of the tab shown to the chosen file.
    void excel_two_tabs()
    {
        QFETCH(int, tab);
        QFETCH(bool, filled);
        ScriptedSeam seam;
        PlainCen1 form;
        auto* DBeh2 = child<DataGrid>(&form, "DBeh2");
        auto* PageControl1 = child<QTabWidget>(&form, "PageControl1");
        auto* BitBtn_excel = child<TBitBtn>(&form, "BitBtn_excel");
        show_mdi_child(&form);
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The other tab has rows too: only the one shown is written.
        form.ADOQuery1->load(code_rows());
        form.ADOQuery2->load(code_rows());
        // Redefining the fields leaves the shown tab without rows while the other keeps its four,
        // so an export of the wrong tab would be noticed.
        if (!filled)
            (tab == 0 ? form.ADOQuery1 : form.ADOQuery2)->define(code_rows().fields());
        DBeh2->set_columns({code_columns().at(1)});
        PageControl1->setCurrentIndex(tab);
        const QString file = app_folder_.filePath(QStringLiteral("excel/tab%1.xlsx").arg(tab));
        // The two 明細 rows use the same name, tab1.xlsx. Without this, the file of the filled one
        // would make the empty one look as if it had exported.
        QFile::remove(file);
        seam.choose_file(file);
        QTest::mouseClick(BitBtn_excel, Qt::LeftButton);
        // Each tab has its own export timer; the other must stay idle.
        QCOMPARE((tab == 0 ? form.Timer1 : form.Timer2)->isActive(), filled);
        QCOMPARE((tab == 0 ? form.Timer2 : form.Timer1)->isActive(), false);
        // Gives the export timer time to fire, and for the empty list shows that nothing follows.
        QTest::qWait(700);
        QCOMPARE(QFile::exists(file), filled);
        QCOMPARE(seam.texts(), filled ? QStringList{"導出清單成功！！！"} : QStringList{});
        if (filled)
            QVERIFY(QFileInfo(file).size() > 0);
    }

    void excel_by_period_or_numbers_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<bool>("opens");
        QTest::newRow("統計 closed") << 0 << "closed" << false;
        QTest::newRow("統計 empty") << 0 << "empty" << false;
        QTest::newRow("統計") << 0 << "filled" << true;
        QTest::newRow("明細") << 1 << "filled" << true;
    }

    // EXCEL opens the column dialog over the grid of the tab shown, keyed by
    // the window's caption.
    void excel_by_period_or_numbers()
    {
        QFETCH(int, tab);
        QFETCH(QString, rows);
        QFETCH(bool, opens);
        ScriptedSeam seam;
        Cen2Stats form;
        auto* PageControl2 = child<QTabWidget>(&form, "PageControl2");
        auto* BitBtn_excel = child<TBitBtn>(&form, "BitBtn_excel");
        auto* DBEh1 = child<DataGrid>(&form, "DBEh1");
        auto* DBeh2 = child<DataGrid>(&form, "DBeh2");
        show_mdi_child(&form);
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        PageControl2->setCurrentIndex(tab);
        // Stops the reload that showing 明細 has started, which would close the list and fill it
        // with stations.
        form.Timer22->stop();
        RecordSet* list = tab == 0 ? form.ADOQuery1 : form.ADOQuery2;
        if (rows == "filled")
            list->load(code_rows());
        else if (rows == "empty")
            list->define(code_rows().fields());
        DataGrid* seen_grid = nullptr;
        QString seen_key;
        // Rejected after grid and key are noted, so the dialog makes no export.
        seam.on_dialog([&](QDialog* shown) {
            auto* dialog = qobject_cast<Texcel_setformatdialog*>(shown);
            if (!dialog)
                return -1;
            seen_grid = dialog->grid();
            seen_key = dialog->key_caption();
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(BitBtn_excel, Qt::LeftButton);
        // Checked straight after the click: this window opens its dialog within the click, without
        // the timer the other windows use.
        QCOMPARE(seam.dialogs(), opens ? QStringList{"excel_setformatdialog"} : QStringList{});
        if (opens) {
            QCOMPARE(seen_grid, tab == 0 ? DBEh1 : DBeh2);
            QCOMPARE(seen_key, QString("業務統計"));
        }
    }

    // ------------------------------------------------------------------- F3

    void f3_data()
    {
        // The third column says what to hide first: the group around the search controls, the box
        // alone, or nothing.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("hide");  // "", "group", "box"
        QTest::addColumn<QString>("target");  // the box that takes the focus; empty: none
        QTest::newRow("three, tab 1") << "cen" << 0 << "" << "ComboBox11";
        QTest::newRow("three, tab 3") << "cen" << 2 << "" << "ComboBox31";
        QTest::newRow("three, group hidden") << "cen" << 1 << "group" << "";
        QTest::newRow("two, tab 2") << "cen1" << 1 << "" << "ComboBox21";
        QTest::newRow("two, box hidden") << "cen1" << 0 << "box" << "";
        QTest::newRow("by period or numbers, 明細") << "cen2" << 1 << "" << "ComboBox21";
        QTest::newRow("by period or numbers, group hidden") << "cen2" << 0 << "group" << "";
    }

    // F3 focuses the search box of the result tab shown.
    void f3()
    {
        QFETCH(QString, kind);
        QFETCH(int, tab);
        QFETCH(QString, hide);
        QFETCH(QString, target);
        std::unique_ptr<QWidget> form(make_form(kind));
        show_mdi_child(form.get());
        QVERIFY(activate(form.get()));
        form->findChild<QTabWidget*>(kind == "cen2" ? "PageControl2" : "PageControl1")->setCurrentIndex(tab);
        const QString n = QString::number(tab + 1);
        // Hiding the group hides the box inside it too, so both ways leave F3 without a visible
        // target.
        if (hide == "group")
            form->findChild<QWidget*>("GroupBox" + n)->hide();
        else if (hide == "box")
            form->findChild<QWidget*>("ComboBox" + n + "1")->hide();
        auto* grid = form->findChild<DataGrid*>(tab == 1 ? "DBeh2" : "DBEh" + n);
        // Begins on the grid, so that a focus that stays put can be told from one that moved.
        grid->setFocus(Qt::OtherFocusReason);
        QVERIFY(grid->hasFocus());
        QTest::keyClick(grid, Qt::Key_F3);
        if (target.isEmpty())
            QVERIFY(grid->hasFocus());
        else
            QCOMPARE(QApplication::focusWidget(), form->findChild<QWidget*>(target));
    }

    // In the period-or-numbers window F3 reaches the detail's box whichever
    // way of querying is shown above.
    void f3_with_the_number_page_shown()
    {
        Cen2Stats form;
        auto* PageControl1 = child<QTabWidget>(&form, "PageControl1");
        auto* PageControl2 = child<QTabWidget>(&form, "PageControl2");
        auto* Memo = child<QPlainTextEdit>(&form, "Memo");
        auto* ComboBox21 = child<QComboBox>(&form, "ComboBox21");
        show_mdi_child(&form);
        QVERIFY(activate(&form));
        // Shows the number page above and the detail below. The two controls are independent, and
        // F3 must go by the lower one.
        PageControl1->setCurrentIndex(1);
        PageControl2->setCurrentIndex(1);
        // A text editor handles many keys itself; F3 must still reach the window from there.
        Memo->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(Memo, Qt::Key_F3);
        QVERIFY(ComboBox21->hasFocus());
    }

    // ----------------------------------------------------- titles, footer

    void title_click_sorts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("grid_name");
        QTest::newRow("three, 分類明細") << "cen" << "DBeh2";
        QTest::newRow("two, 統計") << "cen1" << "DBEh1";
        QTest::newRow("by period or numbers, 明細") << "cen2" << "DBeh2";
    }

    // A title click sorts ascending, a second descending; a closed list
    // does not change.
    void title_click_sorts()
    {
        QFETCH(QString, kind);
        QFETCH(QString, grid_name);
        std::unique_ptr<QWidget> form(make_form(kind));
        show_mdi_child(form.get());
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        auto* grid = form->findChild<DataGrid*>(grid_name);
        auto* pages = form->findChild<QTabWidget*>(kind == "cen2" ? "PageControl2" : "PageControl1");
        // The title is clicked by its position on screen, so the grid's page has to be in front.
        pages->setCurrentWidget(grid->parentWidget());
        for (auto* timer : form->findChildren<QTimer*>())
            timer->stop();
        grid->set_columns(code_columns());
        RecordSet* list = grid->record_set();
        // The list is still closed, so this click must leave the sort empty and must not count as
        // the first one.
        click_title(grid, 1);
        QCOMPARE(list->sort(), QString());
        list->load(code_rows());
        click_title(grid, 1);
        QCOMPARE(list->sort(), QString("name"));
        click_title(grid, 1);
        // The second click on the same title reverses the order, and the marker turns with it.
        QCOMPARE(list->sort(), QString("name DESC"));
        QCOMPARE(grid->sort_marker(1), SortMarker::Down);
    }

    // The footer row follows the rows in view: counts, sums with the
    // decimals asked (NULL counts nothing), and a closed list.
    void footer_sums()
    {
        Cen2Stats form;
        show_mdi_child(&form);
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        child<DataGrid>(&form, "DBEh1")->set_columns(code_columns());
        // The footer is found by the grid's name with _footer added.
        auto* footer = child<statform::GridFooter>(&form, "DBEh1_footer");
        footer->set_text("code", "票數：");
        footer->set_count("name");
        footer->set_sum("amount", 2);
        // Set up while the list is closed: the count shows 0 and the sum shows zero with its two
        // decimals, not a blank.
        QCOMPARE(footer->text_of("name"), QString("0"));
        QCOMPARE(footer->text_of("amount"), QString("0.00"));
        form.ADOQuery1->load(code_rows());
        QCOMPARE(footer->text_of("code"), QString("票數："));
        QCOMPARE(footer->text_of("name"), QString("4"));
        // 1.25 + 2.50 + 0.01, with the NULL of abd adding nothing, although the count above
        // includes its row.
        QCOMPARE(footer->text_of("amount"), QString("3.76"));
        // Only NB0 passes the filter. The footer follows without being told, so it must listen to
        // the record set.
        form.ADOQuery1->set_filter(Filter::eq("name", "乙"));
        QCOMPARE(footer->text_of("name"), QString("1"));
        // Asked in capitals on purpose: the column name is matched without regard to case.
        QCOMPARE(footer->text_of("AMOUNT"), QString("1.25"));
        footer->set_sum("amount", 1);  // cut, not rounded
        QCOMPARE(footer->text_of("amount"), QString("1.2"));
        // Closing takes the figures back to zero, but the row itself stays visible.
        form.ADOQuery1->close();
        QCOMPARE(footer->text_of("name"), QString("0"));
        QVERIFY(footer->isVisible());
    }

    // The bars are built as the windows name them: panels of 70 pixels,
    // each "0".
    void status_bars_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<int>("panels");
        QTest::newRow("waybill query") << "mani" << "StatusBar1" << 10;
        QTest::newRow("three tabs, tab 3") << "cen" << "StatusBar3" << 4;
        QTest::newRow("by period or numbers, 明細") << "cen2" << "StatusBar2" << 10;
    }

    // The window is not shown here, so the panels and their fixed width must already be there once
    // it is constructed.
    void status_bars()
    {
        QFETCH(QString, kind);
        QFETCH(QString, bar);
        QFETCH(int, panels);
        std::unique_ptr<QWidget> form(make_form(kind));
        auto* status = form->findChild<QStatusBar*>(bar);
        QVERIFY(status);
        for (int i = 0; i < panels; ++i) {
            QLabel* panel = statform::panel(status, i);
            QVERIFY(panel);
            QCOMPARE(panel->text(), QString("0"));
            QCOMPARE(panel->width(), 70);
        }
        // Asking for one panel past the last gives null, which proves that the bar has exactly the
        // number expected.
        QVERIFY(!statform::panel(status, panels));
    }

private:
    std::unique_ptr<TestDatabase> db_;
    // Uses the database above, and cleanupTestCase releases the two in that order, module first.
    std::unique_ptr<TDataModule1> module_;
    // One folder for the whole run: files written by one test are still there for the next, so the
    // Excel tests clear what they check. It is deleted with the test object.
    QTemporaryDir app_folder_;
};

// Starts a QApplication and runs the private slots in the order they are declared; the moc output
// below belongs to the class in this source file.
QTEST_MAIN(tst_statforms)
#include "tst_statforms.moc"
