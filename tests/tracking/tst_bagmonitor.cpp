// The whole-bag monitor against a test database: its four statements over
// a small set of whole-bag records, with and without a counterpart, station
// codes of another case and with quotes. The program clock stands at
// 2024-05-10 07:00, so the period opens as 2024-05-09 07:00 to 2024-05-10
// 07:00.

#include "../operations/scanstation.h"
#include "trywait.h"

#include "bagmonitor.h"
#include "datagrid.h"
#include "formregistry.h"
#include "mdihost.h"
#include "monitorrules.h"
#include "qbuttonedit.h"
#include "recordset.h"
#include "s_bag_managefrm.h"
#include "scriptedseam.h"
#include "serverlink.h"
#include "tracking_module.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {

// Start of the program clock and base of the expected dates. The period opens at
// now_at.addDays(-1), 2024-05-09 07:00, so M7 of 2024-05-08 10:00 falls 21 hours before it. Moving
// this value means moving the fixture's dates too.
const QDateTime now_at(QDate(2024, 5, 10), QTime(7, 0));

// Seen from TPE: M1 shipped to TYN and received there from TPE; M2 shipped
// to TYN and received there from KHH; M3 shipped to KHH, never received;
// M4 received at TYN from TPE, never shipped at TPE; M5 shipped from KHH to
// TPE, never received; M6 received at TPE from KHH, never shipped there;
// M7 like M3 but before the period; M8 like M1 with codes in lower case.
const char* const fixture = R"(
INSERT INTO bagtobag (bagno, stat_code, loc_code, loc_name, ctrno, ctrname, "date", operator) VALUES
 ('M1', 'DF', 'TPE', '臺北中山站', 'TYN', '桃園分撥中心', '2024-05-09 08:00', 'tpe01'),
 ('M1', 'AF', 'TYN', '桃園分撥中心', 'TPE', '臺北中山站', '2024-05-09 12:00', 'tyn01'),
 ('M2', 'DF', 'TPE', '臺北中山站', 'TYN', '桃園分撥中心', '2024-05-09 09:00', 'tpe01'),
 ('M2', 'AF', 'TYN', '桃園分撥中心', 'KHH', '高雄前鎮站', '2024-05-09 13:00', 'tyn01'),
 ('M3', 'DF', 'TPE', '臺北中山站', 'KHH', '高雄前鎮站', '2024-05-09 10:00', 'tpe01'),
 ('M4', 'AF', 'TYN', '桃園分撥中心', 'TPE', '臺北中山站', '2024-05-09 14:00', 'tyn01'),
 ('M5', 'DF', 'KHH', '高雄前鎮站', 'TPE', '臺北中山站', '2024-05-09 11:00', 'khh01'),
 ('M6', 'AF', 'TPE', '臺北中山站', 'KHH', '高雄前鎮站', '2024-05-09 15:00', 'tpe01'),
 ('M7', 'DF', 'TPE', '臺北中山站', 'KHH', '高雄前鎮站', '2024-05-08 10:00', 'tpe01'),
 ('M8', 'DF', 'tpe', '臺北中山站', 'tyn', '桃園分撥中心', '2024-05-09 16:00', 'tpe01'),
 ('M8', 'AF', 'TYN', '桃園分撥中心', 'TPE', '臺北中山站', '2024-05-09 17:00', 'tyn01');
)";

// Searches nested children by object name. The warning prints the name that was not found, because
// most callers use the result straight away and would otherwise leave no hint.
template <class T>
T* child(const QObject* parent, const QString& name)
{
    T* found = parent ? parent->findChild<T*>(name) : nullptr;
    if (!found)
        qWarning("no %s", qPrintable(name));
    return found;
}

// Owns the form for one test. The QPointer turns null if the form is destroyed earlier, so the
// destructor never deletes it twice. Tests declare it after their ScriptedSeam, so the form goes
// first, while the seam still exists.
struct Window {
    QPointer<QWidget> w;
    ~Window() { delete w.data(); }
    QWidget* operator->() const { return w; }
    operator QWidget*() const { return w; }
    // Null when no window was created or when the registry made another class; opens_as_registered
    // checks this before looking at anything else.
    Ts_bag_manageForm* form() const { return qobject_cast<Ts_bag_manageForm*>(w); }
};

// Keeps the order of the rows, so comparing the result also checks the sorting. A null or inactive
// record set gives an empty list.
QStringList bags_of(const RecordSet* rows)
{
    QStringList out;
    for (int row = 0; rows && rows->is_active() && row < rows->record_count(); ++row)
        out << rows->value(row, QStringLiteral("bagno")).toString();
    return out;
}

// Reads the header through the grid's model by position: the counterpart must stay the third
// column (index 2), or another title is compared.
QString counterpart_title(QWidget* w)
{
    auto* grid = child<DataGrid>(w, QStringLiteral("DBEh"));
    return grid->model()->headerData(2, Qt::Horizontal).toString();
}

}  // namespace

// Drives the window through its widgets and, in statements(), runs the built SQL without a window.
// Qt Test calls initTestCase once and init before each test function and each data row, so one
// database serves the whole run while the login is made anew. Tests only read the records; a test
// that alters shared state, such as the grant in refusals(), has to restore it.
class tst_bagmonitor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        // A failed start ends the run here, with why as the message; the test functions are not
        // run.
        QVERIFY2(env_.start(now_at, fixture, &why), qPrintable(why));
        register_tracking();
    }

    void cleanupTestCase() { env_.stop(); }

    // Type "2" is the one centre_rule_data calls the centre. Tests that need another login change
    // login() afterwards, before or after opening their window.
    void init() { ScanStation::login_clerk(QStringLiteral("2")); }

    void opens_as_registered()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        QVERIFY(w.form());
        QCOMPARE(w->windowTitle(), QStringLiteral("整袋監控"));
        auto* sides = child<QTabWidget>(w, "PageControl2");
        QCOMPARE(sides->tabText(0), QStringLiteral("  出 貨 監 控  "));
        QCOMPARE(sides->tabText(1), QStringLiteral("  到 件 監 控  "));
        QCOMPARE(child<QTabWidget>(w, "PageControl1")->tabText(0), QStringLiteral("有發未到"));
        QCOMPARE(child<QTabWidget>(w, "PageControl3")->tabText(1), QStringLiteral("有到未發"));
        QCOMPARE(child<QLabel>(w, "Label9")->text(), QStringLiteral("下一站"));
        QCOMPARE(counterpart_title(w), QStringLiteral("下一站"));
        QCOMPARE(child<QLabel>(w, "Label_num")->text(), QStringLiteral("0"));
        // Date and time sit in two separate edits, so they are joined before comparing: 2024-05-09
        // 07:00 for the start.
        QCOMPARE(QDateTime(child<QDateTimeEdit>(w, "DateTime1")->date(), child<QDateTimeEdit>(w, "time1")->time()),
                 now_at.addDays(-1));
        QCOMPARE(QDateTime(child<QDateTimeEdit>(w, "datetime2")->date(), child<QDateTimeEdit>(w, "Time2")->time()),
                 now_at);
        auto* station = child<TButtonEdit>(w, "buttonedit_station2");
        QCOMPARE(station->text(), QStringLiteral("臺北中山站"));
        QCOMPARE(station->strcurrstano, QStringLiteral("TPE"));
        QVERIFY(child<QWidget>(w, "ButtonEdit_station1")->property("text").toString().isEmpty());
        // isHidden() tells whether the button itself was hidden, whatever the state of its
        // parents.
        QVERIFY(child<QWidget>(w, "BitBtn_add")->isHidden());
        QVERIFY(child<QWidget>(w, "BitBtn_print")->isHidden());
        QVERIFY(!child<QWidget>(w, "BitBtn_excel")->isHidden());
        // Opening the window must not raise a message.
        QVERIFY(seam.texts().isEmpty());
    }

    // The current station may be changed at the centre station only.
    void centre_rule_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("may_change");
        QTest::newRow("centre") << "2" << "STATION" << true;
        QTest::newRow("station") << "3" << "STATION" << false;
        // The station type decides, not the group: an ADMIN login at type "4" is still locked.
        QTest::newRow("admin at a station") << "4" << "ADMIN" << false;
    }

    void centre_rule()
    {
        QFETCH(QString, type);
        QFETCH(QString, group);
        QFETCH(bool, may_change);
        // Set before the window opens, since the state of the edit is checked right after opening.
        login().login_station_type = type;
        login().login_group = group;
        ScriptedSeam seam;
        Window w{open_window()};
        QCOMPARE(child<QWidget>(w, "buttonedit_station2")->isEnabled(), may_change);
        // Locked or not, the edit holds the login's own station.
        QCOMPARE(child<TButtonEdit>(w, "buttonedit_station2")->strcurrstano, QStringLiteral("TPE"));
    }

    // Each pair of tabs runs its statement; the count shows the rows, the
    // counterpart's wording follows the side.
    void query_by_tabs()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        auto* sides = child<QTabWidget>(w, "PageControl2");
        auto* count = child<QLabel>(w, "Label_num");
        click(w, "bitbtn_server");
        // M3 comes before M2 because KHH sorts before TYN, although M2 was shipped an hour
        // earlier. M2 counts as not arrived since its arrival at TYN names KHH as the origin. M1
        // and M8 have their partner, M8 in spite of its lower-case codes.
        QCOMPARE(bags_of(w.form()->ADOQuery), (QStringList{"M3", "M2"}));
        QCOMPARE(count->text(), QStringLiteral("2"));

        child<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
        click(w, "bitbtn_server");
        // M2's arrival at TYN is no candidate here: it names KHH, not TPE.
        QCOMPARE(bags_of(w.form()->ADOQuery), QStringList{"M4"});
        QCOMPARE(count->text(), QStringLiteral("1"));

        sides->setCurrentIndex(1);
        // The wording changes with the side at once, before a query is run.
        QCOMPARE(child<QLabel>(w, "Label9")->text(), QStringLiteral("上一站"));
        QCOMPARE(counterpart_title(w), QStringLiteral("上一站"));
        click(w, "bitbtn_server");
        // The arrival side has its own pair of tabs, still on the first one: M5, shipped by KHH to
        // TPE.
        QCOMPARE(bags_of(w.form()->ADOQuery), QStringList{"M5"});
        child<QTabWidget>(w, "PageControl3")->setCurrentIndex(1);
        click(w, "bitbtn_server");
        QCOMPARE(bags_of(w.form()->ADOQuery), QStringList{"M6"});

        sides->setCurrentIndex(0);
        QCOMPARE(child<QLabel>(w, "Label9")->text(), QStringLiteral("下一站"));
        QVERIFY(seam.texts().isEmpty());
    }

    // A chosen counterpart narrows the list; a name typed by hand is
    // cleared on leaving the edit and adds no condition.
    void counterpart()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        auto* next = child<TButtonEdit>(w, "ButtonEdit_station1");
        // Text, code and name are set together, as a chosen station would leave them.
        next->setText(QStringLiteral("桃園分撥中心"));
        next->strcurrstano = QStringLiteral("TYN");
        next->strcurrstation = QStringLiteral("桃園分撥中心");
        click(w, "bitbtn_server");
        // M3 drops out because it went to KHH.
        QCOMPARE(bags_of(w.form()->ADOQuery), QStringList{"M2"});

        next->setFocus();
        // The edit must really hold the focus first, or moving to the button would not count as
        // leaving it. Focus changes arrive through the event loop, hence the waiting checks.
        QTRY_VERIFY(next->hasFocus());
        next->setText(QStringLiteral("高雄"));
        child<QWidget>(w, "bitbtn_server")->setFocus();
        QTRY_VERIFY(next->text().isEmpty());
        // The code TYN of the earlier choice must go along with the text; otherwise the next query
        // would still be narrowed.
        QVERIFY(next->strcurrstano.isEmpty());
        click(w, "bitbtn_server");
        QCOMPARE(bags_of(w.form()->ADOQuery), (QStringList{"M3", "M2"}));
    }

    // Refusals: a reversed period, an emptied current station, and a
    // failing query (count 0 and the warning).
    void refusals()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        click(w, "bitbtn_server");
        // A successful query first, so that the 0 at the end is a change from 2 and not the
        // opening value.
        QCOMPARE(child<QLabel>(w, "Label_num")->text(), QStringLiteral("2"));
        // The start becomes 2024-05-11 07:00, a day after the end.
        child<QDateTimeEdit>(w, "DateTime1")->setDate(now_at.date().addDays(1));
        click(w, "bitbtn_server");
        QCOMPARE(seam.texts(), QStringList{monitor::text_period_reversed});
        child<QDateTimeEdit>(w, "DateTime1")->setDate(now_at.date().addDays(-1));

        seam.clear();
        child<TButtonEdit>(w, "buttonedit_station2")->setText(QString());
        click(w, "bitbtn_server");
        QCOMPARE(seam.texts(), QStringList{"當前站點不能為空！！！"});
        // Both earlier refusals are undone, so the next click gets past the checks and reaches the
        // database.
        child<TButtonEdit>(w, "buttonedit_station2")->setText(QStringLiteral("臺北中山站"));

        seam.clear();
        // Taking the right away from the station's role makes the window's SELECT fail while the
        // connection stays up.
        QVERIFY(env_.db->exec(QStringLiteral("REVOKE SELECT ON bagtobag FROM kestrova_station")));
        click(w, "bitbtn_server");
        // Granted again before the comparisons: a failing QCOMPARE leaves the function, and the
        // later tests read the same table.
        QVERIFY(env_.db->exec(QStringLiteral("GRANT SELECT ON bagtobag TO kestrova_station")));
        QCOMPARE(seam.texts(), QStringList{Ts_bag_manageForm::text_query_failed});
        QCOMPARE(seam.messages().first().icon, seam::Icon::Warning);
        QCOMPARE(child<QLabel>(w, "Label_num")->text(), QStringLiteral("0"));
    }

    // Offline: the reconnect question; No leaves the list as it was.
    void offline_asks_to_reconnect()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        login().login_online = false;
        // The answer is laid ready before the click, because the question comes up during it.
        seam.answer(seam::No);
        click(w, "bitbtn_server");
        QCOMPARE(seam.messages().size(), 1);
        // This window has not queried yet, so "as it was" means an inactive record set and a count
        // of 0.
        QVERIFY(!w.form()->ADOQuery->is_active());
        QCOMPARE(child<QLabel>(w, "Label_num")->text(), QStringLiteral("0"));
    }

    void statements_data()
    {
        using S = bagmonitor::Side;
        using K = bagmonitor::Kind;
        // The enums travel as int and are cast back in statements(). Expected bags read
        // bagno/ctrno, where ctrno is that of the listed record: M5/TPE is KHH's shipping record,
        // so it shows the asking station.
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("counterpart");
        QTest::addColumn<QStringList>("bags");
        QTest::newRow("shipped, not arrived") << int(S::Shipping) << int(K::NotArrived) << "TPE" << ""
                                              << QStringList{"M3/KHH", "M2/TYN"};
        QTest::newRow("shipped to TYN, not arrived") << int(S::Shipping) << int(K::NotArrived) << "tpe" << "tyn"
                                                     << QStringList{"M2/TYN"};
        QTest::newRow("arrived from TPE, not shipped") << int(S::Shipping) << int(K::NotShipped) << "TPE" << ""
                                                       << QStringList{"M4/TPE"};
        // Empty because M4, the one unmatched arrival from TPE, was received at TYN.
        QTest::newRow("arrived at KHH from TPE") << int(S::Shipping) << int(K::NotShipped) << "TPE" << "KHH"
                                                 << QStringList{};
        QTest::newRow("shipped to TPE, not arrived") << int(S::Arrival) << int(K::NotArrived) << "TPE" << ""
                                                     << QStringList{"M5/TPE"};
        QTest::newRow("arrived at TPE, not shipped") << int(S::Arrival) << int(K::NotShipped) << "TPE" << ""
                                                     << QStringList{"M6/KHH"};
        QTest::newRow("arrived at TPE from KHH") << int(S::Arrival) << int(K::NotShipped) << "TPE" << "KHH"
                                                 << QStringList{"M6/KHH"};
        QTest::newRow("arrived at TPE from TYN") << int(S::Arrival) << int(K::NotShipped) << "TPE" << "TYN"
                                                 << QStringList{};
        // Quotes and comment signs must stay plain values: the statement runs without an error and
        // finds no station of that name.
        QTest::newRow("quote and Chinese") << int(S::Shipping) << int(K::NotArrived) << "T'PE站" << "' OR 1=1 --"
                                           << QStringList{};
    }

    // Each tab's statement: the bags without their partner, by counterpart
    // and time; the counterpart narrows; codes of another case match.
    void statements()
    {
        QFETCH(int, side);
        QFETCH(int, kind);
        QFETCH(QString, station);
        QFETCH(QString, counterpart);
        QFETCH(QStringList, bags);
        bagmonitor::Criteria c;
        c.side = bagmonitor::Side(side);
        c.kind = bagmonitor::Kind(kind);
        c.station = station;
        c.counterpart = counterpart;
        c.from = now_at.addDays(-1);
        c.to = now_at;
        const bagmonitor::Statement s = bagmonitor::statement(c);
        RecordSet rows;
        DbError error;
        // The same station connection the windows use, so the SQL runs with that role's rights.
        const QSqlDatabase db = env_.module->ADOConnection.database(&error);
        QVERIFY2(rows.open_query(db, s.sql, s.values, &error), qPrintable(error.text));
        QStringList got;
        for (int row = 0; row < rows.record_count(); ++row)
            got << rows.value(row, QStringLiteral("bagno")).toString() + QLatin1Char('/') +
                       rows.value(row, QStringLiteral("ctrno")).toString();
        QCOMPARE(got, bags);
    }

private:
    // Returns an unowned pointer, null when the registry creates nothing; callers put it into a
    // Window at once. Waiting for exposure matters for the clicks and focus changes that follow,
    // but a timeout only warns and the test goes on.
    QWidget* open_window()
    {
        QWidget* w = form_registry::create(Ts_bag_manageForm::form_name);
        if (!w)
            return nullptr;
        w->resize(1200, 700);
        show_mdi_child(w);
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("window not exposed");
        return w;
    }

    static void click(QWidget* w, const char* button)
    {
        // The click is delivered before this returns, so callers can compare the rows and messages
        // on the next line.
        QTest::mouseClick(child<QPushButton>(w, QLatin1String(button)), Qt::LeftButton);
    }

    // Started in initTestCase and stopped in cleanupTestCase; shared by the tests in between.
    ScanStation env_;
};

QTEST_MAIN(tst_bagmonitor)
#include "tst_bagmonitor.moc"
