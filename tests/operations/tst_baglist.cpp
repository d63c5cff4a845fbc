// The whole-bag scan query against a test database: whole-bag records and
// the scans the server made for their waybills written as a small fixture;
// the query by period and kind and by bag numbers, the waybills of the
// current bag and of every listed bag, the totals, the centre rule and the
// refusals. The program clock stands at 2024-05-10 07:00, so the period
// opens as 2024-05-09 07:00 to 2024-05-10 07:00.

#include "appclock.h"
#include "apppath.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "datamodule_m.h"
#include "formregistry.h"
#include "localcache.h"
#include "loginvalues.h"
#include "mdihost.h"
#include "monitorrules.h"
#include "operations_module.h"
#include "recordset.h"
#include "s_pod_baglistfrm.h"
#include "scanstation.h"
#include "scriptedseam.h"
#include "statformparts.h"
#include "testrows.h"
#include "testserver.h"
#include "teststation.h"
#include "trywait.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Null, after a warning with the name, when there is no parent or no descendant of class T with
// that name. The class counts as well: asking for QWidget finds a widget of whatever class, asking
// for QLineEdit does not.
template <class T>
T* child(const QObject* parent, const QString& name)
{
    T* found = parent ? parent->findChild<T*>(name) : nullptr;
    if (!found)
        qWarning("no %s", qPrintable(name));
    return found;
}

// Both ends of the opening period derive from this moment: it ends here and begins one day
// earlier.
const QDateTime now_at(QDate(2024, 5, 10), QTime(7, 0));

// NA0 甲站 (the user's) ships bags B1 to NA1 and B2, 袋'中% to NB0 in the
// period, B4 before it; B3 arrives at NA0 from NA1; B1 arrives at NA1 from
// NA0. Each bag's waybills carry the bag number in c1, as the server writes
// them; B2 weighs nothing.
const char* const fixture = R"(
INSERT INTO bagtobag (bagno, stat_code, loc_code, loc_name, ctrno, ctrname, "date", weig, pcs, airno, operator) VALUES
 ('B1', 'DF', 'NA0', '甲站', 'NA1', '甲分撥', '2024-05-09 10:00', 5.50, 2, 'CI101', 'CLK'),
 ('B2', 'DF', 'NA0', '甲站', 'NB0', '乙站', '2024-05-09 11:00', NULL, 1, '', 'CLK'),
 ('袋''中%', 'DF', 'NA0', '甲站', 'NA1', '甲分撥', '2024-05-09 13:00', 1.00, 1, '', 'CLK'),
 ('B4', 'DF', 'NA0', '甲站', 'NA1', '甲分撥', '2024-05-08 10:00', 2.00, 1, '', 'CLK'),
 ('B3', 'AF', 'NA0', '甲站', 'NA1', '甲分撥', '2024-05-09 12:00', 3.25, 1, '', 'CLK'),
 ('B1', 'AF', 'NA1', '甲分撥', 'NA0', '甲站', '2024-05-09 15:00', NULL, 2, '', 'NA1U');
INSERT INTO pod (jobno, stat_code, loc_code, loc_name, ctrno, ctrname, "date", pcs, c1, bagno) VALUES
 ('WB1', 'DF', 'NA0', '甲站', 'NA1', '甲分撥', '2024-05-09 10:00', 1, 'B1', '120'),
 ('WB2', 'DF', 'NA0', '甲站', 'NA1', '甲分撥', '2024-05-09 10:00', 2, 'B1', NULL),
 ('WB3', 'DF', 'NA0', '甲站', 'NB0', '乙站', '2024-05-09 11:00', 1, 'B2', NULL),
 ('WB4', 'AF', 'NA0', '甲站', 'NA1', '甲分撥', '2024-05-09 12:00', 1, 'B3', NULL),
 ('WB5', 'DF', 'NA0', '甲站', 'NA1', '甲分撥', '2024-05-09 13:00', 1, '袋''中%', NULL),
 ('WB1', 'AF', 'NA1', '甲分撥', 'NA0', '甲站', '2024-05-09 15:00', 1, 'B1', NULL),
 ('WB2', 'AF', 'NA1', '甲分撥', 'NA0', '甲站', '2024-05-09 15:00', 2, 'B1', NULL);
INSERT INTO manifest (jobno, datem, pcs, actual, hub, dest, enaddr2, clno, shipp, consin, cnaddr, manino) VALUES
 ('WB1', '2024-05-09 08:00', 1, 1.25, 'H1', 'D1', '臺北', 'C1', '甲客戶', '收件一', '臺北市一路', 'M1'),
 ('WB2', '2024-05-09 08:00', 2, 2.50, 'H1', 'D2', '高雄', 'C1', '甲客戶', '收件二', '高雄市二路', 'M1'),
 ('WB5', '2024-05-09 08:00', 1, 0.75, 'H2', 'D1', '臺北', 'C2', '乙客戶', '收件五', '臺北市五路', 'M2');
)";

// Sorted by default, since most checks are about which rows came and not their order. The sort
// goes by character code, so B1 and B2 come before 袋'中%, and 出貨 before 到件; expected lists are
// written that way. A null or closed set gives an empty list.
QStringList column_values(const RecordSet* rows, const QString& name, bool sorted = true)
{
    QStringList out;
    for (int row = 0; rows && rows->is_active() && row < rows->record_count(); ++row)
        out << rows->value(row, name).toString();
    if (sorted)
        out.sort();
    return out;
}

// The form has two bars, so the name is passed in: StatusBar1 totals the bags and StatusBar2 the
// waybills of the current bag. Values stand in the odd panels, after their captions.
QString panel_text(QWidget* w, const char* bar, int index)
{
    return statform::panel(child<QStatusBar>(w, QLatin1String(bar)), index)->text();
}

// Returns nothing because QVERIFY2 leaves its function with a plain return. A failure here is
// recorded against the running test but ends only this helper, not its caller.
void write_cache(const QString& name, const QList<FieldDef>& fields, const QList<QVariantList>& rows)
{
    QString error;
    QVERIFY2(write_cache_file(cache_file_path(name), rows_of(fields, rows), &error), qPrintable(error));
}

// Deletes the form at the end of the test, even when a failed check returns early. The QPointer is
// null if the form has already gone, and deleting null does nothing.
struct Window {
    QPointer<QWidget> w;
    ~Window() { delete w.data(); }
    QWidget* operator->() const { return w; }
    operator QWidget*() const { return w; }
    Ts_pod_baglist_form* form() const { return qobject_cast<Ts_pod_baglist_form*>(w); }
};

}  // namespace

class tst_baglist : public QObject {
    Q_OBJECT

private slots:
    // One server and one fixture serve the whole class. The tests only read the tables, apart from
    // failed_query, which changes a right and gives it back.
    void initTestCase()
    {
        QString why;
        QVERIFY2(env_.start(now_at, fixture, &why), qPrintable(why));
        // The local station list holds the three stations of the fixture. 丙站, which
        // typed_counterpart enters, is deliberately not among them.
        write_cache("stat", {field("stano", FieldKind::Text, 20), field("station", FieldKind::Text, 40)},
                    {{"NA0", "甲站"}, {"NA1", "甲分撥"}, {"NB0", "乙站"}});
    }

    void cleanupTestCase()
    {
        env_.stop();
    }

    // Repeated before each data row too, so the rule tests can change type and group in the shared
    // login values without a trace in later tests.
    void init()
    {
        reset_login_values();
        LoginValues& l = login();
        l.login_userid = QStringLiteral("CLK");
        l.login_group = QStringLiteral("CLERK");
        l.login_station_code = QStringLiteral("NA0");
        l.login_station_name = QStringLiteral("甲站");
        // Type 2 is the one that may change the station under the centre rule; tests of other
        // types overwrite it before opening the form.
        l.login_station_type = QStringLiteral("2");
        l.login_network = QStringLiteral("na");
        l.login_online = true;
    }

    void opens_as_registered()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        QVERIFY(w.form());
        QCOMPARE(w->objectName(), QStringLiteral("s_pod_baglist_form"));
        QCOMPARE(w->windowTitle(), QStringLiteral("整袋掃描查詢"));
        auto* ways = child<QTabWidget>(w, "PageControl2");
        QCOMPARE(ways->tabText(0), QStringLiteral("按時間查詢"));
        QCOMPARE(ways->tabText(1), QStringLiteral("按袋號查詢"));
        QCOMPARE(ways->currentIndex(), 0);
        auto* pages = child<QTabWidget>(w, "PageControl1");
        QCOMPARE(pages->count(), 3);
        QCOMPARE(pages->tabText(2), QStringLiteral("全部明細"));
        auto* kinds = child<QComboBox>(w, "ComboBox_code");
        QCOMPARE(kinds->count(), 2);
        QCOMPARE(kinds->currentText(), QStringLiteral("出貨"));
        QCOMPARE(child<QLabel>(w, "Label4")->text(), QStringLiteral("下一站"));
        QCOMPARE(child<QLineEdit>(w, "Edit_station")->text(), QStringLiteral("甲站"));
        QCOMPARE(w.form()->station().code, QStringLiteral("NA0"));
        auto* from_date = child<QDateTimeEdit>(w, "DateTime1");
        auto* from_time = child<QDateTimeEdit>(w, "Time1");
        // The start is spread over two edits, one for the date and one for the time; joined they
        // must give 2024-05-09 07:00.
        QCOMPARE(QDateTime(from_date->date(), from_time->time()), now_at.addDays(-1));
        QCOMPARE(child<QDateTimeEdit>(w, "DateTime2")->date(), now_at.date());
        QCOMPARE(panel_text(w, "StatusBar1", 0), QStringLiteral("袋數"));
        QCOMPARE(panel_text(w, "StatusBar1", 1), QStringLiteral("0"));
        QCOMPARE(panel_text(w, "StatusBar1", 3), QStringLiteral("0.00"));
        QCOMPARE(panel_text(w, "StatusBar2", 4), QStringLiteral("實重"));
        QCOMPARE(panel_text(w, "StatusBar2", 5), QStringLiteral("0.00"));
        // The caption is read as a property, so the test does not depend on the class of the
        // button.
        QCOMPARE(child<QWidget>(w, "Radio_11")->property("text").toString(), QStringLiteral("袋號"));
        QVERIFY(child<QWidget>(w, "Radio_13")->isHidden());
    }

    // The station by the centre rule only.
    void centre_rule_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("may_change");
        QTest::newRow("centre") << "2" << "CLERK" << true;
        QTest::newRow("station") << "3" << "CLERK" << false;
        // The same type as the row before but another group, with the same result: an
        // administrator gains nothing under this rule.
        QTest::newRow("admin at a station") << "3" << "ADMIN" << false;
    }

    void centre_rule()
    {
        QFETCH(QString, type);
        QFETCH(QString, group);
        QFETCH(bool, may_change);
        // Set before the form is opened, so that it comes up under this type and group.
        login().login_station_type = type;
        login().login_group = group;
        ScriptedSeam seam;
        Window w{open_window()};
        QCOMPARE(child<QWidget>(w, "Edit_station")->isEnabled(), may_change);
        QCOMPARE(child<QWidget>(w, "BitBtn_stano")->isEnabled(), may_change);
    }

    // The three station rules the monitors share, as later monitors use
    // them too.
    void station_rules_data()
    {
        // The rule travels as an int, which needs no metatype declaration for the enum, and is
        // cast back in the test.
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("may_change");
        using R = monitor::StationRule;
        // A group name that goes on after "admin" passes, in lower case and at type 3. The next
        // row shows that "ADMI" is too short and that type 2 does not help it.
        QTest::newRow("group: admin_north") << int(R::Group) << "3" << "admin_north" << true;
        QTest::newRow("group: ADMI at the centre") << int(R::Group) << "2" << "ADMI" << false;
        // This rule looks at the type alone: 2 passes with an ordinary group, and 4 fails even
        // with ADMIN.
        QTest::newRow("centre: type 2") << int(R::Centre) << "2" << "CLERK" << true;
        QTest::newRow("centre: type 4") << int(R::Centre) << "4" << "ADMIN" << false;
        // The widest rule: types 2 and 4 pass with an ordinary group, and type 3 passes with an
        // administrator's group, written here in mixed case.
        QTest::newRow("type: 4") << int(R::Type) << "4" << "CLERK" << true;
        QTest::newRow("type: 2") << int(R::Type) << "2" << "CLERK" << true;
        QTest::newRow("type: 3 admin") << int(R::Type) << "3" << "Admin" << true;
        QTest::newRow("type: 3 clerk") << int(R::Type) << "3" << "CLERK" << false;
    }

    void station_rules()
    {
        QFETCH(int, rule);
        QFETCH(QString, type);
        QFETCH(QString, group);
        QFETCH(bool, may_change);
        LoginValues& l = login();
        l.login_station_type = type;
        l.login_group = group;
        // The rule needs nothing but the login values, so no form is opened.
        QCOMPARE(monitor::may_choose_station(monitor::StationRule(rule), l), may_change);
    }

    // By period and kind: the station's records of the kind, the
    // counterpart when chosen; a kind that is no item lists shipments; an
    // empty weight adds 0.
    void bags_by_time_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("counterpart");
        QTest::addColumn<QStringList>("bags");
        QTest::addColumn<QString>("kind_text");
        QTest::addColumn<QString>("weight");
        // B1 gives 5.50, B2 has no weight and adds 0, and 袋'中% gives 1.00, together 6.50. B4 left
        // on 2024-05-08 at 10:00, before the period, and would make it 8.50.
        QTest::newRow("出貨") << "出貨" << "" << QStringList{"B1", "B2", "袋'中%"} << "出貨" << "6.50";
        QTest::newRow("出貨 to NB0") << "出貨" << "NB0" << QStringList{"B2"} << "出貨" << "0.00";
        // The arrival of B1 also lies in the period but was recorded at NA1, so for station NA0
        // only B3 remains.
        QTest::newRow("到件") << "到件" << "" << QStringList{"B3"} << "到件" << "3.25";
        // An unknown kind is not refused. The rows and the total equal those of the first row, and
        // the kind shown is 出貨.
        QTest::newRow("another text") << "其它" << "" << QStringList{"B1", "B2", "袋'中%"} << "出貨" << "6.50";
    }

    void bags_by_time()
    {
        QFETCH(QString, kind);
        QFETCH(QString, counterpart);
        QFETCH(QStringList, bags);
        QFETCH(QString, kind_text);
        QFETCH(QString, weight);
        ScriptedSeam seam;
        Window w{open_window()};
        // The combo box is editable, so this puts in a text as typing would, including one that is
        // no item.
        child<QComboBox>(w, "ComboBox_code")->setEditText(kind);
        if (!counterpart.isEmpty())
            w.form()->choose_next_station(counterpart, counterpart);
        click(w, "BitBtn1");
        QVERIFY2(seam.texts().isEmpty(), qPrintable(seam.texts().join('|')));
        QCOMPARE(column_values(w.form()->ADOQuery1, "bagno"), bags);
        // Relies on the comparison above, which has already shown that there are rows to go
        // through.
        for (const QString& text : column_values(w.form()->ADOQuery1, "stat_code1"))
            QCOMPARE(text, kind_text);
        QCOMPARE(panel_text(w, "StatusBar1", 1), QString::number(bags.size()));
        QCOMPARE(panel_text(w, "StatusBar1", 3), weight);
    }

    // Leaving the kind sets the counterpart's wording.
    void kind_sets_counterpart_title()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        // Focus changes reach the widgets only in an active window, and this test depends on the
        // kind losing the focus.
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto* kinds = child<QComboBox>(w, "ComboBox_code");
        kinds->setFocus();
        // An editable combo box shares the focus with its inner line edit, so either of them may
        // report it.
        QTRY_VERIFY(kinds->hasFocus() || (kinds->lineEdit() && kinds->lineEdit()->hasFocus()));
        kinds->setEditText(QStringLiteral("到件"));
        // Moving the focus on is what applies the kind; setting the text alone is not what this
        // test relies on. Both the label and the grid title must then change from 下一站 to 上一站.
        child<QWidget>(w, "Edit_nextstation")->setFocus();
        QTRY_COMPARE(child<QLabel>(w, "Label4")->text(), QStringLiteral("上一站"));
        auto* grid = child<DataGrid>(w, "DBEh1");
        QCOMPARE(grid->column(grid_column("DBEh1", w, "ctrname")).title, QStringLiteral("上一站"));
    }

    // A counterpart typed without the lookup is refused on leaving and the
    // focus stays; an emptied edit drops the chosen code, so the query
    // covers every counterpart again.
    void typed_counterpart()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        // Starts from a valid choice, so the test can tell whether a refused text changes the
        // stored code.
        w.form()->choose_next_station(QStringLiteral("NB0"), QStringLiteral("乙站"));
        auto* e = child<QLineEdit>(w, "Edit_nextstation");
        e->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), e);
        e->setText(QStringLiteral("丙站"));
        // Tab leaves the edit the way a user would. The refusal and the return of the focus may
        // come after the key event has been handled, hence the waiting checks.
        QTest::keyClick(e, Qt::Key_Tab);
        QTRY_COMPARE(seam.texts(), QStringList{"此操作站點不存在！！！"});
        QCOMPARE(seam.messages().first().title, QStringLiteral("警告"));
        QTRY_COMPARE(QApplication::focusWidget(), e);
        // The edit shows the refused text, but the station chosen before is still the one in
        // force.
        QCOMPARE(w.form()->next_station().code, QStringLiteral("NB0"));

        // Drops the first warning, so the check for no messages below concerns the emptied edit
        // alone.
        seam.clear();
        // Blanks count as empty: the focus may leave, and the chosen code is cleared without a
        // message.
        e->setText(QStringLiteral("  "));
        QTest::keyClick(e, Qt::Key_Tab);
        QTRY_VERIFY(QApplication::focusWidget() != e);
        QVERIFY(seam.texts().isEmpty());
        QCOMPARE(w.form()->next_station().code, QString());
        click(w, "BitBtn1");
        // With NB0 still in force the list would hold just B2; three bags prove that the
        // counterpart no longer limits the query.
        QCOMPARE(column_values(w.form()->ADOQuery1, "bagno"), (QStringList{"B1", "B2", "袋'中%"}));
    }

    void station_required()
    {
        login().login_station_type = QStringLiteral("2");
        ScriptedSeam seam;
        Window w{open_window()};
        // The user's own station is filled in on opening, so it has to be emptied to reach the
        // refusal. The query stays closed, as the check comes before the server is asked.
        child<QLineEdit>(w, "Edit_station")->clear();
        click(w, "BitBtn1");
        QCOMPARE(seam.texts(), QStringList{"當前站點不能為空！！！"});
        QCOMPARE(seam.messages().first().title, QStringLiteral("警告"));
        QVERIFY(!w.form()->ADOQuery1->is_active());
    }

    void reversed_period()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        // The end becomes 2024-05-07, two days before the start on 2024-05-09, so the period is
        // refused before a query is made.
        child<QDateTimeEdit>(w, "DateTime2")->setDate(now_at.date().addDays(-3));
        click(w, "BitBtn1");
        QCOMPARE(seam.texts(), QStringList{monitor::text_period_reversed});
        QVERIFY(!w.form()->ADOQuery1->is_active());
    }

    // By bag numbers: each non-empty line trimmed, any date, station or
    // kind, without regard to case; no number leaves the list closed.
    void bags_by_number()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        child<QTabWidget>(w, "PageControl2")->setCurrentIndex(1);
        auto* memo = child<QPlainTextEdit>(w, "Memo");
        // One line per case: blanks around a number in lower case, an empty line, a line of
        // blanks, a number with a quote and a percent sign, and a number no bag has.
        memo->setPlainText(QStringLiteral("  b1 \n\n   \n袋'中%\nB9"));
        click(w, "BitBtn3");
        QVERIFY2(seam.texts().isEmpty(), qPrintable(seam.texts().join('|')));
        // B1 comes twice, as shipped from NA0 and as arrived at NA1, because neither station nor
        // kind limits this query. B9 is passed over without a message.
        QCOMPARE(column_values(w.form()->ADOQuery1, "bagno"), (QStringList{"B1", "B1", "袋'中%"}));
        QCOMPARE(column_values(w.form()->ADOQuery1, "stat_code1"), (QStringList{"出貨", "出貨", "到件"}));
        QCOMPARE(panel_text(w, "StatusBar1", 1), QStringLiteral("3"));
        // The shipment of B1 weighs 5.50, its arrival has no weight, and 袋'中% adds 1.00.
        QCOMPARE(panel_text(w, "StatusBar1", 3), QStringLiteral("6.50"));

        // The list is still open from the query before, so this shows that a memo without numbers
        // closes it and does not merely leave it alone.
        memo->setPlainText(QStringLiteral(" \n"));
        click(w, "BitBtn3");
        QVERIFY(!w.form()->ADOQuery1->is_active());
        QVERIFY(seam.texts().isEmpty());
    }

    // 明細: the waybills of the current bag only (its kind, station and
    // counterpart), with the totals; an empty bag list leaves it as it was.
    void waybills_of_current_bag()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        auto* pages = child<QTabWidget>(w, "PageControl1");
        pages->setCurrentIndex(1);
        // A fixed wait, because a query that must not happen gives nothing to wait for. Checking
        // at once would pass even if the detail were loaded a little later.
        QTest::qWait(700);
        QVERIFY(!w.form()->ADOQuery2->is_active());
        pages->setCurrentIndex(0);

        click(w, "BitBtn1");
        // locate() moves the current record, and the detail page takes its bag from there.
        QVERIFY(w.form()->ADOQuery1->locate(QStringLiteral("bagno"), QStringLiteral("B1")));
        pages->setCurrentIndex(1);
        QTRY_VERIFY(w.form()->ADOQuery2->is_active());
        // WB1 and WB2 also have arrival scans at NA1 under B1. Two rows instead of four show that
        // kind, station and counterpart limit the detail as well as the bag number.
        QCOMPARE(column_values(w.form()->ADOQuery2, "jobno"), (QStringList{"WB1", "WB2"}));
        // The scan of WB1 has 120 in its own bagno column and that of WB2 has NULL; B1 is the
        // number from c1.
        QCOMPARE(column_values(w.form()->ADOQuery2, "bagno"), (QStringList{"B1", "B1"}));
        QCOMPARE(panel_text(w, "StatusBar2", 1), QStringLiteral("2"));
        QCOMPARE(panel_text(w, "StatusBar2", 3), QStringLiteral("3"));
        // 1.25 for WB1 and 2.50 for WB2, both from the manifest; the pieces above are 1 + 2 = 3.
        QCOMPARE(panel_text(w, "StatusBar2", 5), QStringLiteral("3.75"));
        QCOMPARE(w.form()->ADOQuery2->value(0, QStringLiteral("shipp")).toString(), QStringLiteral("甲客戶"));

        // A bag whose waybill is unknown to the server still lists it.
        pages->setCurrentIndex(0);
        QVERIFY(w.form()->ADOQuery1->locate(QStringLiteral("bagno"), QStringLiteral("B2")));
        pages->setCurrentIndex(1);
        // Waits for the rows themselves: the detail is still open with those of B1, so waiting for
        // is_active() would succeed at once on the old list.
        QTRY_COMPARE(column_values(w.form()->ADOQuery2, "jobno"), QStringList{"WB3"});
        // WB3 has no manifest row, so there is no weight to add, yet its scan is listed.
        QCOMPARE(panel_text(w, "StatusBar2", 5), QStringLiteral("0.00"));

        // An empty bag list: the detail stays.
        pages->setCurrentIndex(0);
        child<QTabWidget>(w, "PageControl2")->setCurrentIndex(1);
        child<QPlainTextEdit>(w, "Memo")->setPlainText(QStringLiteral("NOBAG"));
        click(w, "BitBtn3");
        // Open but without rows, which is the case meant here: there is no current bag to load a
        // detail for.
        QVERIFY(w.form()->ADOQuery1->is_empty());
        pages->setCurrentIndex(1);
        QTest::qWait(700);
        // The rows of B2 remain from the step before; the wait above gives a late reload the time
        // to show itself.
        QCOMPARE(column_values(w.form()->ADOQuery2, "jobno"), QStringList{"WB3"});
        QVERIFY(seam.texts().isEmpty());
    }

    // 全部明細: the waybills of every listed bag, its footer; leaving the
    // tab closes the list.
    void waybills_of_all_bags()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        click(w, "BitBtn1");
        auto* pages = child<QTabWidget>(w, "PageControl1");
        pages->setCurrentIndex(2);
        // A longer limit than Qt's usual five seconds, as this page gathers the waybills of
        // several bags.
        QTRY_VERIFY_WITH_TIMEOUT(w.form()->ADOQuery3->is_active(), 30000);
        // Two waybills from B1 and one each from B2 and 袋'中%. WB4 is missing because its bag B3 is
        // an arrival, and the bag list holds shipments.
        QCOMPARE(column_values(w.form()->ADOQuery3, "jobno"), (QStringList{"WB1", "WB2", "WB3", "WB5"}));
        auto* footer = child<statform::GridFooter>(w, "Footer3");
        QCOMPARE(footer->text_of(QStringLiteral("date")), QStringLiteral("票數："));
        // The footer borrows the columns for its count: the caption stands under date and the
        // number of waybills under bagno, while pcs and actual hold their own sums.
        QCOMPARE(footer->text_of(QStringLiteral("bagno")), QStringLiteral("4"));
        QCOMPARE(footer->text_of(QStringLiteral("pcs")), QStringLiteral("5"));
        // 1.25 + 2.50 + 0.75 for WB1, WB2 and WB5; WB3 has no manifest row and adds nothing. The
        // pieces are 1 + 2 + 1 + 1 = 5.
        QCOMPARE(footer->text_of(QStringLiteral("actual")), QStringLiteral("4.50"));
        pages->setCurrentIndex(0);
        // Checked without waiting, so the list must be closed while the page changes and not by a
        // later event.
        QVERIFY(!w.form()->ADOQuery3->is_active());
        QVERIFY(seam.texts().isEmpty());
    }

    // A refused query: the error and zero totals.
    void failed_query()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        click(w, "BitBtn1");
        // Shows that the first query filled the totals, without which the zeros at the end would
        // prove nothing.
        QCOMPARE(panel_text(w, "StatusBar1", 1), QStringLiteral("3"));
        // Only bagtobag is closed to the station's role, which is enough to have the bag query
        // refused by the server.
        QVERIFY(env_.db->exec(QStringLiteral("REVOKE SELECT ON bagtobag FROM kestrova_station")));
        click(w, "BitBtn1");
        // The right comes back before the comparisons, because a failed one would leave the
        // function here and spoil the tests that follow.
        QVERIFY(env_.db->exec(QStringLiteral("GRANT SELECT ON bagtobag TO kestrova_station")));
        QCOMPARE(seam.texts(), QStringList{"無法獲取數據！！！"});
        QCOMPARE(seam.messages().first().title, QStringLiteral("錯誤"));
        QCOMPARE(panel_text(w, "StatusBar1", 1), QStringLiteral("0"));
        QCOMPARE(panel_text(w, "StatusBar1", 3), QStringLiteral("0.00"));
    }

private:
    // Finds a column by its field name, so a test does not depend on the order of the columns. The
    // name must match exactly, and -1 means the grid has no such field.
    static int grid_column(const char* grid_name, QWidget* w, const char* field)
    {
        auto* grid = child<DataGrid>(w, QLatin1String(grid_name));
        for (int i = 0; i < grid->column_count(); ++i)
            if (grid->column(i).field == QLatin1String(field))
                return i;
        return -1;
    }

    // Goes through the mouse so that the button's own state counts; a disabled button takes no
    // click.
    static void click(QWidget* w, const char* button)
    {
        QTest::mouseClick(child<QPushButton>(w, QLatin1String(button)), Qt::LeftButton);
    }

    // Builds the form from its registered name and gives it a size before showing it, so the
    // layout is made for 1200 by 700. Null means the name is not registered. The caller takes
    // ownership, here through Window.
    QWidget* open_window()
    {
        QWidget* w = form_registry::create(QStringLiteral("s_pod_baglist_form"));
        if (!w)
            return nullptr;
        w->resize(1200, 700);
        show_mdi_child(w);
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("window not exposed");
        return w;
    }

    // The server and the station environment, a member so that initTestCase can start it and the
    // tests can reach its database connection.
    ScanStation env_;
};

// Makes the main function together with the QApplication that widgets need. The moc output is
// included below because the test class lives in a .cpp file, and its slots would otherwise have
// no meta-object code.
QTEST_MAIN(tst_baglist)
#include "tst_baglist.moc"
