// Cost correction: the rules of the entry (amounts as typed, pieces, the
// checks of costing and saving), the cost and the save procedures through
// their data classes, and the window after a real login of the clerk CLK
// (station NA0, network na): loading, automatic costing, saving with the
// waybill date as a value whatever the locale, the zero-cost question, and
// saves refused for a waybill changed or deleted elsewhere.

#include "c_cost_checkdlg.h"
#include "cost_correction.h"
#include "d_stat_cost.h"
#include "d_updatecost.h"
#include "formregistry.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "lookupreturn.h"
#include "mdihost.h"
#include "recordset.h"
#include "rivaltransaction.h"
#include "search_basicdlg.h"
#include "serverlink.h"
#include "testserver.h"
#include "trywait.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// Looks a descendant up by object name and type. A miss is logged with the name and comes back as
// null, and so does a child of another class, so a dereference that crashes afterwards has the
// wanted name in the log just before it.
template <class T>
T* child(const QObject* parent, const QString& name)
{
    T* found = parent ? parent->findChild<T*>(name) : nullptr;
    if (!found)
        qWarning("no %s", qPrintable(name));
    return found;
}

// Text that does not parse becomes the overflow value instead of zero, so a mistyped test amount
// cannot pass for a real 0.00.
Decimal dec(const char* text)
{
    return Decimal::parse(QString::fromLatin1(text)).value_or(Decimal::overflow());
}

// NA0's cost file for zone Z1 (destinations D1 and D2; D3 is in Z2): SPX
// up to 5 kg for any route and for route H1 (with a surcharge), any type
// from 5 to 30 kg through agent AG1. CW0001 is sent by NA0 on route H1, CW0002 by
// the agent NA3 (no cost file), CW0003 holds no sending station but lies at
// NA0, CW0004 has no route.
const char fixture[] = R"SQL(
INSERT INTO areacode (loc_code, "type", dest, hub, wt_break1, wt_break2, igram1, ngram1, iunit1, nunit1, surcharge)
VALUES ('NA0', 'SPX', 'Z1', '',    0, 5,  1, 0.5, 40,  10, 0),
       ('NA0', 'SPX', 'Z1', 'H1',  0, 5,  1, 0.5, 50,  12, 3),
       ('NA0', '',    'Z1', 'AG1', 5, 30, 5, 1,   100, 5,  0);
INSERT INTO manifest (jobno, custno, loc_code, bagno, datem, hub, dest, enaddr2, product, pcs, weig, actual, charge,
                      loc_cost, cost, deli_charge, cnaddr, remark, iskm)
VALUES ('CW0001', 'NA0', 'NA0', 'na', '2026-03-04 09:15:30', 'H1', 'D1', '甲地', 'SPX', 2, 4.00, 3.50, 180.00,
        0, 5.00, 6.00, '甲地址', '舊', true),
       ('CW0002', 'NA3', 'NA3', 'na', '2026-03-05 10:00:00', 'H1', 'D1', '甲地', 'SPX', 1, 1, 1, 10, 0, 0, 0, '', '', false),
       ('CW0003', '',    'NA0', 'na', '2026-03-05 11:00:00', 'H1', 'D1', '甲地', 'SPX', 1, 1, 1, 10, 0, 0, 0, '', '', false),
       ('CW0004', 'NA0', 'NA3', 'nb', '2026-03-06 12:00:00', NULL, 'D2', '乙地', 'DOX', 1, 0.5, 0.5, 20, 7.5, 0, 0,
        '乙地址', '', false);
)SQL";

// The database is a member, so it is built after the ProgramSession base and destroyed before it.
// One instance serves the whole run.
struct Session : ProgramSession {
    TestDatabase db;
};

// Owns a form for the length of one test. The QPointer turns null if the form deletes itself,
// which lets the destructor cope both with forms that go away on closing and with forms that stay.
struct Window {
    QPointer<QWidget> w;
    ~Window()
    {
        if (w)
            w->close();
        // A deleteLater() issued while closing would otherwise wait for an event loop. Flushing it
        // here empties the pointer if the form is gone, and the delete after it then does nothing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete w.data();
    }
    QWidget* operator->() const { return w; }
    operator QWidget*() const { return w; }
};

}  // namespace

// QtTest runs the private slots in order, and a slot ending in _data feeds the slot of the same
// name row by row. The login session in session_ is shared by all tests, while init() rewrites the
// two tables they work on, so no test may count on rows left by an earlier one.
class tst_costcorrection : public QObject {
    Q_OBJECT

    std::unique_ptr<Session> session_;

    // Gives the first matching row as one string with its columns joined by "|", or an empty
    // string when the waybill is gone. Both arguments are pasted into the SQL as they are, and the
    // number is compared exactly, so it has to be written as stored, in capitals.
    QString row(const QString& jobno, const QString& columns)
    {
        return session_->db.rows(QStringLiteral("SELECT %1 FROM manifest m WHERE jobno = '%2'").arg(columns, jobno))
            .value(0);
    }

    // QVERIFY2 returns from this helper only: a failed statement marks the test as failed, but the
    // calling test still goes on to its next line.
    void exec(const QString& sql)
    {
        QString error;
        QVERIFY2(session_->db.exec(sql, &error), qPrintable(error));
    }

    // A connection of its own, logged in as CLK, for the tests that use the data classes without a
    // window. A failed login just warns, and the procedure call then shows it. The data objects
    // get a raw pointer, so the link must be declared before them and outlive them.
    std::unique_ptr<ServerLink> link()
    {
        auto l = std::make_unique<ServerLink>(QStringLiteral("test.cost"));
        if (!session_->db.log_in(*l, QStringLiteral("CLK")))
            qWarning("no login session");
        return l;
    }

    // Creates the form through the registry under its form name, as an MDI child, and waits until
    // it is exposed and active. The caller takes ownership, here by wrapping the result in Window.
    QWidget* open()
    {
        QWidget* w = form_registry::create(Tc_cost_checkdialog::form_name);
        if (!w)
            return nullptr;
        show_mdi_child(w);
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("window not exposed");
        // hasFocus() is true only inside the active window. Without this step the focus checks in
        // type_in() and in the tests would run into their timeouts.
        QApplication::setActiveWindow(w->window());
        if (!QTest::qWaitForWindowActive(w->window()))
            qWarning("window not active");
        return w;
    }

    // Types into the field (ASCII) after selecting what it holds, then
    // leaves it with `key`.
    static void type_in(QWidget* w, const char* field, const QString& text, Qt::Key key = Qt::Key_Tab)
    {
        auto* e = child<QLineEdit>(w, QString::fromLatin1(field));
        e->setFocus();
        // Keys sent before the field has the focus would not be followed by a proper leaving of
        // the field. On a timeout the macro returns from this helper alone, with the failure
        // recorded.
        QTRY_VERIFY(e->hasFocus());
        // The first typed key replaces the selection. An empty text sends no key at all, so this
        // helper cannot be used to clear a field.
        e->selectAll();
        QTest::keyClicks(e, text);
        // The closing key is what sets off the form's checks: Tab leaves the field, and
        // automatic_costing() passes Return to ask for a cost.
        QTest::keyClick(e, key);
    }

    static QString text(QWidget* w, const char* field) { return child<QLineEdit>(w, QString::fromLatin1(field))->text(); }

    // Opens the window and loads the waybill by its number.
    static void load(QWidget* w, const QString& jobno)
    {
        // Leaving the number field starts the read. The wait proves something only if no waybill
        // was loaded before, since with one already loaded it could pass at once.
        type_in(w, "Edit_jobno", jobno);
        QTRY_VERIFY(qobject_cast<Tc_cost_checkdialog*>(w)->waybill_loaded());
    }

private slots:
    // The order matters: the server is probed first, then the login state is reset, the database
    // made, the clerk's rights set and the login done. A failure in here makes QtTest skip the
    // remaining tests.
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        reset_login_state();
        session_ = std::make_unique<Session>();
        QVERIFY2(session_->db.ok(), qPrintable(session_->db.error()));
        // The clerk checks and keeps the waybills (提單系統) here.
        QVERIFY(session_->db.exec(QStringLiteral("UPDATE stagg_kestrova SET \"CLERK\" = true WHERE item_id ~ '^2'")));
        // Needed for the login only; it ends with this function, and the window tests each set up
        // their own.
        ScriptedSeam seam;
        QVERIFY(session_->start(session_->db, seam, {"CLK", "clk1"}));
        QVERIFY(login().login_online);
    }

    void cleanupTestCase() { session_.reset(); }

    void init()
    {
        // Runs before every test and every data row. Fresh rows also start again at row_version 1,
        // on which zero_cost_question() relies. The fixture goes through fromUtf8 because it holds
        // Chinese text.
        exec(QStringLiteral("DELETE FROM manifest; DELETE FROM areacode;") + QString::fromUtf8(fixture));
        // save_stores_the_entry() changes the default locale and puts it back on its last line,
        // which a failed check would skip. This keeps the change out of the next test.
        QLocale::setDefault(QLocale::c());
    }

    void amounts_as_typed_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("value");  // empty: refused
        QTest::addColumn<QString>("message");

        // An empty field is a valid amount of zero, not a refusal.
        QTest::newRow("empty") << "" << "0.00" << "";
        QTest::newRow("whole") << "12" << "12.00" << "";
        QTest::newRow("one decimal, blanks") << " 12.5 " << "12.50" << "";
        QTest::newRow("point first") << ".5" << "0.50" << "";
        // The upper limit itself is accepted: seven digits before the point and two after it.
        QTest::newRow("seven digits") << "9999999.99" << "9999999.99" << "";
        // A comma is refused whichever way it is meant, for thousands here or for decimals in the
        // next row, so 12,5 is never read as 125 or as 12.5.
        QTest::newRow("thousands comma") << "1,234.50" << "" << "中轉成本不能輸入逗號，請用小數點！！！";
        QTest::newRow("decimal comma") << "12,5" << "" << "中轉成本不能輸入逗號，請用小數點！！！";
        QTest::newRow("three decimals") << "1.234" << "" << "中轉成本最多只能有兩位小數！！！";
        QTest::newRow("eight digits") << "12345678" << "" << "中轉成本不能超過9999999.99！！！";
        QTest::newRow("negative") << "-5" << "" << "中轉成本只能輸入數字！！！";
        // A general number parser would take this as 1000; the entry rule accepts digits and one
        // point.
        QTest::newRow("letters") << "1e3" << "" << "中轉成本只能輸入數字！！！";
        QTest::newRow("point alone") << "." << "" << "中轉成本只能輸入數字！！！";
    }

    void amounts_as_typed()
    {
        QFETCH(QString, typed);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QString why;
        // The label passed in becomes the start of the message, which is how one rule serves
        // several cost fields.
        const std::optional<Decimal> got = cost_correction::parse_amount(typed, QStringLiteral("中轉成本"), &why);
        // A refusal gives a null QString, which compares equal to the empty value in the data row.
        // An accepted amount is compared after formatting, so 12 has to come out as 12.00.
        QCOMPARE(got ? cost_correction::amount_text(*got) : QString(), value);
        QCOMPARE(why, message);
    }

    void pieces_and_checks()
    {
        // Nothing typed and zero both mean one piece. Blanks around the number are ignored, while
        // 1000 and 1a yield no value, the sign of a refusal.
        QCOMPARE(cost_correction::parse_pieces(""), std::optional<int>(1));
        QCOMPARE(cost_correction::parse_pieces("0"), std::optional<int>(1));
        QCOMPARE(cost_correction::parse_pieces(" 12 "), std::optional<int>(12));
        QCOMPARE(cost_correction::parse_pieces("1000"), std::optional<int>());
        QCOMPARE(cost_correction::parse_pieces("1a"), std::optional<int>());

        // An entry that passes all the checks. The cases below are copies of it with one or more
        // fields spoiled, so a refusal can be traced to those fields.
        cost_correction::Entry e{"CW0001", "H1", "D1", "1", "3.50", "10.00", "0.00", "0.00"};
        QVERIFY(!cost_correction::check_for_save(e, false));
        // Turns the optional refusal into its message, with an empty string standing for an
        // accepted entry.
        auto refused = [](const cost_correction::Entry& entry, bool kx) {
            const auto r = cost_correction::check_for_save(entry, kx);
            return r ? r->message : QString();
        };
        cost_correction::Entry no_route = e;
        // A blank counts as no route, just like an empty text.
        no_route.hub = " ";
        QCOMPARE(refused(no_route, false), cost_correction::text_no_route);
        // Network kx saves without a route, but costing still wants one.
        QCOMPARE(refused(no_route, true), QString());
        QCOMPARE(cost_correction::check_for_costing(no_route)->message, cost_correction::text_no_route);
        cost_correction::Entry none = no_route;
        none.jobno.clear();
        none.dest.clear();
        // Number, destination and route are all missing here, and the message names the number:
        // the order of the checks decides what the operator is told first.
        QCOMPARE(refused(none, false), cost_correction::text_no_jobno);
        none.jobno = QStringLiteral("CW0001");
        // With the number back and the route waived for kx, the missing destination is the next to
        // be reported.
        QCOMPARE(refused(none, true), cost_correction::text_no_dest);
        cost_correction::Entry light = e;
        light.actual = QStringLiteral("0.00");
        QCOMPARE(refused(light, false), cost_correction::text_no_weight);
        cost_correction::Entry comma = e;
        comma.deli_charge = QStringLiteral("1,000");
        // Besides its message, a refusal carries the field it is about. Commas are caught in the
        // delivery cost too, not just in the transit cost.
        QCOMPARE(cost_correction::check_for_save(comma, false)->field, cost_correction::field_deli_charge);
        QVERIFY(!cost_correction::zero_cost(e));
        // A zero transit cost is found by a function of its own because it leads to a question in
        // the window, not to a refusal.
        cost_correction::Entry free = e;
        free.loc_cost = QStringLiteral("0.00");
        QVERIFY(cost_correction::zero_cost(free));
    }

    void transit_cost_data()
    {
        QTest::addColumn<QString>("jobno");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QString>("hub");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("actual");
        QTest::addColumn<int>("answer");
        // A price is the first-weight amount, plus the steps beyond that weight times the step
        // amount, plus the surcharge. For 3.50 kg on an SPX row the steps are (3.50 - 1) / 0.5 =
        // 5. Rows expecting -1.00 are requests that get no price. The mixed case in some codes
        // shows that case is ignored.
        QTest::addColumn<QString>("charge");

        // The route's own row, with its surcharge: 50 + 5 × 12 + 3.
        QTest::newRow("route row") << "CW0001" << "D1" << "h1" << "SPX" << "3.50" << int(Tstat_cost::priced) << "113.00";
        // Another route: the row for any route, 40 + 5 × 10.
        QTest::newRow("any route") << "cw0001" << "d1" << "X9" << "spx" << "3.50" << int(Tstat_cost::priced) << "90.00";
        // Neither SPX row fits DOX, so the row for any type applies: 100 for the first 5 kg, then
        // (7 - 5) / 1 = 2 steps of 5, which makes 110.
        QTest::newRow("any type, agent row") << "CW0001" << "D2" << "X9" << "DOX" << "7.00" << int(Tstat_cost::priced)
                                             << "110.00";
        // DOX can use only the row for any type, and that starts at 5 kg. The station and zone are
        // known, so the answer is still priced, with a cost of 0.00.
        QTest::newRow("no band for the weight") << "CW0001" << "D1" << "X9" << "DOX" << "3.50"
                                                << int(Tstat_cost::priced) << "0.00";
        // With no sending station on the waybill, the station where it lies, NA0, supplies the
        // cost file. One kilogram is covered by the first weight, so the price is the plain 40 of
        // the row for any route.
        QTest::newRow("holding station") << "CW0003" << "D1" << "" << "SPX" << "1.00" << int(Tstat_cost::priced)
                                         << "40.00";
        QTest::newRow("agent without cost file") << "CW0002" << "D1" << "H1" << "SPX" << "1.00"
                                                 << int(Tstat_cost::no_cost_file) << "-1.00";
        // An unknown waybill has no station whose cost file could be used, so it gets the same
        // answer as a station without one.
        QTest::newRow("no such waybill") << "CW0009" << "D1" << "H1" << "SPX" << "1.00" << int(Tstat_cost::no_cost_file)
                                         << "-1.00";
        // D3 belongs to a zone for which NA0 has no row. The unknown destination in the next row
        // has no zone at all, and both end in the same answer.
        QTest::newRow("zone not in the file") << "CW0001" << "D3" << "H1" << "SPX" << "1.00" << int(Tstat_cost::no_zone)
                                              << "-1.00";
        QTest::newRow("unknown destination") << "CW0001" << "XX" << "H1" << "SPX" << "1.00" << int(Tstat_cost::no_zone)
                                             << "-1.00";
    }

    // The cost procedure; a refused request leaves the answer as it was.
    void transit_cost()
    {
        QFETCH(QString, jobno);
        QFETCH(QString, dest);
        QFETCH(QString, hub);
        QFETCH(QString, product);
        QFETCH(QString, actual);
        QFETCH(int, answer);
        QFETCH(QString, charge);
        auto l = link();
        Tstat_cost cost(l.get());
        cost.jobno = jobno;
        cost.dest = dest;
        cost.hub = hub;
        cost.product = product;
        // The temporary byte array lives until the end of this statement, long enough for dec() to
        // read it.
        cost.actual = dec(actual.toLatin1().constData());
        // A marker no price can produce: if it is still there after the call, the refused request
        // left the answer alone.
        cost.charge = dec("-1.00");
        DbError error;
        QCOMPARE(cost.price(&error), answer);
        QCOMPARE(cost.charge.to_string(2), charge);
    }

    // The save procedure: stores, refuses a stale or vanished row, and an
    // operator who is not the login session's user; the waybill keeps its
    // own station.
    void save_procedure()
    {
        auto l = link();
        Tupdatecost s(l.get());
        // The version read here is what save() checks against the stored row, so it has to be
        // taken before anything else writes to the waybill.
        const int version = row("CW0001", "row_version").toInt();
        // Blanks and small letters on purpose: the save must still find CW0001.
        s.jobno = QStringLiteral(" cw0001 ");
        s.operator_ = QStringLiteral("CLK");
        // Station and network differ from the stored NA0 and na on purpose. The row compared below
        // has to show the old values.
        s.loc_code = QStringLiteral("NA2");
        s.network = QStringLiteral("zz");
        s.datem = QDateTime(QDate(2026, 3, 4), QTime(9, 15, 30));
        s.hub = QStringLiteral("H1");
        s.product = QStringLiteral("DOX");
        s.pcs = 3;
        s.dest = QStringLiteral("D2");
        s.enaddr2 = QStringLiteral("乙地");
        s.weig = dec("4.00");
        s.actual = dec("2.25");
        s.charge = dec("180.00");
        s.loc_cost = dec("33.30");
        s.remark = QStringLiteral(" 改 ");
        // n1 is stored as cost and n2 as deli_charge, as the 1.10 and 2.20 in the row below show.
        s.n1 = dec("1.10");
        s.n2 = dec("2.20");
        s.row_version = version;
        DbError error;
        QCOMPARE(s.save(&error), int(Tupdatecost::saved));
        // A successful save hands the new version back in the same object, so that a further save
        // from it would not count as stale.
        QCOMPARE(s.row_version, version + 1);
        QCOMPARE(row("CW0001", "datem::text, hub, product, pcs, dest, enaddr2, actual, loc_cost, cost, deli_charge, remark, "
                           "operator, loc_code, bagno"),
                 QStringLiteral("2026-03-04 09:15:30|H1|DOX|3|D2|乙地|2.25|33.30|1.10|2.20|改|CLK|NA0|na"));

        // The version read before that save is stale now.
        s.row_version = version;
        s.remark = QStringLiteral("晚");
        QCOMPARE(s.save(&error), int(Tupdatecost::changed_elsewhere));
        QCOMPARE(row("CW0001", "remark"), QStringLiteral("改"));

        s.jobno = QStringLiteral("CW0009");
        s.row_version = 1;
        // A missing row is told apart from a changed one, because the window has a different
        // message for each.
        QCOMPARE(s.save(&error), int(Tupdatecost::no_such_waybill));

        s.jobno = QStringLiteral("CW0002");
        s.operator_ = QStringLiteral("NOBODY");
        QCOMPARE(s.save(&error), int(Tupdatecost::failed));
        // SQLSTATE 42501 is PostgreSQL's insufficient_privilege. Checking the code makes sure that
        // the operator is the reason and not some other database error.
        QCOMPARE(error.sqlstate, QStringLiteral("42501"));
    }

    // Another workstation changes the waybill while this save waits for
    // its lock: the save is refused, not laid over the other's change.
    void save_while_another_writes()
    {
        auto l = link();
        Tupdatecost s(l.get());
        s.jobno = QStringLiteral("CW0001");
        s.operator_ = QStringLiteral("CLK");
        s.hub = QStringLiteral("H1");
        s.product = QStringLiteral("SPX");
        s.dest = QStringLiteral("D1");
        s.remark = QStringLiteral("這裡");
        // Read before the rival starts, so this save holds the version from before the other
        // change.
        s.row_version = row("CW0001", "row_version").toInt();
        RivalTransaction rival(session_->db, QStringLiteral("UPDATE manifest SET remark = '別處' WHERE jobno = 'CW0001'"));
        // The save may start only once the rival's update is under way; otherwise it could get in
        // first and succeed.
        QVERIFY(rival.wait_started());
        DbError error;
        QCOMPARE(s.save(&error), int(Tupdatecost::changed_elsewhere));
        rival.join();
        // Proves that the save really stood waiting for the lock. Without this check the test
        // would also pass if the rival had finished early, which save_procedure() already covers.
        QVERIFY(rival.waited_on());
        QCOMPARE(row("CW0001", "remark"), QStringLiteral("別處"));
    }

    void window_loads_a_waybill()
    {
        // Declared before the window and so destroyed after it, which lets the seam catch messages
        // from opening to closing. The empty list at the end means that loading asked and told
        // nothing.
        ScriptedSeam seam;
        Window w{open()};
        QCOMPARE(w->windowTitle(), QStringLiteral("成本修改"));
        QCOMPARE(child<QCheckBox>(w, "CheckBox_cost")->isChecked(), true);
        QCOMPARE(text(w, "Edit_pcs"), QStringLiteral("1"));
        QCOMPARE(child<QComboBox>(w, "ComboBox_product")->currentText(), QStringLiteral("DOX"));
        load(w, QStringLiteral("cw0001"));
        QCOMPARE(text(w, "Edit_jobno"), QStringLiteral("CW0001"));
        // The form shows the month first, so this is 4 March. The time of day sits in a field of
        // its own.
        QCOMPARE(child<QDateTimeEdit>(w, "DBDateTimeEditEh1")->text(), QStringLiteral("03-04-2026"));
        QCOMPARE(child<QDateTimeEdit>(w, "time1")->time(), QTime(9, 15, 30));
        QCOMPARE(child<QComboBox>(w, "ComboBox_hub")->currentText(), QStringLiteral("H1"));
        QCOMPARE(child<QComboBox>(w, "ComboBox_product")->currentText(), QStringLiteral("SPX"));
        // The order must match the expected list below, since values are compared by position. The
        // actual weight of 3.50 comes before the charged weight of 4.00.
        const QStringList fields{"dbedit_dest", "dbedit_enaddr2", "Edit_pcs", "Edit_actual", "edit_weig", "edit_charge",
                                 "edit_loc_cost", "Edit_Cost", "Edit_Deli_charge", "Edit_cnaddr", "dbedit_remark"};
        QStringList shown;
        for (const QString& f : fields)
            shown << child<QLineEdit>(w, f)->text();
        QCOMPARE(shown, QStringList({"D1", "甲地", "2", "3.50", "4.00", "180.00", "0.00", "5.00", "6.00", "甲地址", "舊"}));
        // The remark takes one character less than its column.
        QCOMPARE(child<QLineEdit>(w, "dbedit_remark")->maxLength(), 199);
        // These are shown for information and cannot be typed into. The name doubles as the
        // failure message, so the log tells which field was open to typing.
        for (const char* only : {"edit_weig", "edit_charge", "Edit_cnaddr", "dbedit_enaddr2"})
            QVERIFY2(child<QLineEdit>(w, only)->isReadOnly(), only);
        QVERIFY(!child<QDateTimeEdit>(w, "DBDateTimeEditEh1")->isEnabled());
        QVERIFY(seam.texts().isEmpty());
    }

    void window_refuses_numbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("too short") << "AB1" << "運單號碼長度不能小於5！";
        QTest::newRow("too long") << "123456789012345678901" << "運單號碼長度不能大於20！";
        // Seven characters satisfy the length limits of 5 and 20, so this number gets past the
        // form's own rule and is refused by the lookup.
        QTest::newRow("unknown") << "NOSUCH1" << "此提單不存在！！！";
    }

    // A number the rules refuse or the server does not know: told, emptied,
    // the focus stays.
    void window_refuses_numbers()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        ScriptedSeam seam;
        Window w{open()};
        type_in(w, "Edit_jobno", typed);
        QTRY_COMPARE(seam.texts(), QStringList({message}));
        QCOMPARE(text(w, "Edit_jobno"), QString());
        QTRY_VERIFY(child<QLineEdit>(w, "Edit_jobno")->hasFocus());
        QVERIFY(!qobject_cast<Tc_cost_checkdialog*>(w.w)->waybill_loaded());
    }

    // Enter in the actual weight: costed by the server while 自動批成本 is
    // ticked, only a move on when not; the route is required for costing.
    void automatic_costing()
    {
        ScriptedSeam seam;
        Window w{open()};
        load(w, QStringLiteral("CW0001"));
        // Same case as the route row of the cost procedure: route H1, 50 + 5 × 12 + 3 = 113.00.
        // The weight is also rewritten with two decimals.
        type_in(w, "Edit_actual", QStringLiteral("3.5"), Qt::Key_Return);
        QTRY_COMPARE(text(w, "edit_loc_cost"), QStringLiteral("113.00"));
        QCOMPARE(text(w, "Edit_actual"), QStringLiteral("3.50"));
        QTRY_VERIFY(child<QLineEdit>(w, "edit_loc_cost")->hasFocus());

        child<QCheckBox>(w, "CheckBox_cost")->setChecked(false);
        // The new weight would change the price if it were costed; the unchanged 113.00 shows that
        // no costing took place.
        type_in(w, "Edit_actual", QStringLiteral("7"), Qt::Key_Return);
        QCOMPARE(text(w, "edit_loc_cost"), QStringLiteral("113.00"));
        QTRY_VERIFY(child<QLineEdit>(w, "edit_loc_cost")->hasFocus());

        child<QCheckBox>(w, "CheckBox_cost")->setChecked(true);
        child<QComboBox>(w, "ComboBox_hub")->setEditText(QString());
        type_in(w, "Edit_actual", QStringLiteral("7"), Qt::Key_Return);
        QCOMPARE(seam.texts(), QStringList({cost_correction::text_no_route}));
        QTRY_VERIFY(child<QComboBox>(w, "ComboBox_hub")->hasFocus());
        // A refused costing leaves the last cost standing instead of clearing it.
        QCOMPARE(text(w, "edit_loc_cost"), QStringLiteral("113.00"));
    }

    // 保存 stores the entry, the date as the date shown whatever the
    // locale's date order, and clears the window; the route stays.
    void save_stores_the_entry()
    {
        // The waybill is read under a month-first locale and saved under a day-first one. A date
        // passed on as text could turn 03-04 from 4 March into 3 April; the stored 2026-03-04
        // shows that it was not.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ScriptedSeam seam;
        Window w{open()};
        load(w, QStringLiteral("CW0001"));
        // Zero pieces are corrected to one on leaving the field, without a message.
        type_in(w, "Edit_pcs", QStringLiteral("0"));
        QCOMPARE(text(w, "Edit_pcs"), QStringLiteral("1"));
        type_in(w, "edit_loc_cost", QStringLiteral("88.5"));
        type_in(w, "Edit_Cost", QStringLiteral("12"));
        type_in(w, "Edit_Deli_charge", QStringLiteral("3.25"));
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // F2 saves from whichever field has the focus. The second save further down uses the
        // button, so both ways are covered.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        // The form drops its loaded waybill once the save has gone through, which makes this the
        // signal that the row can be read.
        QTRY_VERIFY(!qobject_cast<Tc_cost_checkdialog*>(w.w)->waybill_loaded());
        QVERIFY(seam.texts().isEmpty());
        QCOMPARE(row("CW0001", "datem::text, pcs, loc_cost, cost, deli_charge, weig, charge, operator"),
                 QStringLiteral("2026-03-04 09:15:30|1|88.50|12.00|3.25|4.00|180.00|CLK"));
        QCOMPARE(text(w, "Edit_jobno"), QString());
        QCOMPARE(text(w, "edit_loc_cost"), QStringLiteral("0.00"));
        QCOMPARE(child<QComboBox>(w, "ComboBox_hub")->currentText(), QStringLiteral("H1"));
        QTRY_VERIFY(child<QLineEdit>(w, "Edit_jobno")->hasFocus());

        // The next waybill has no route: the route shown before is saved.
        load(w, QStringLiteral("CW0004"));
        QCOMPARE(child<QComboBox>(w, "ComboBox_hub")->currentText(), QStringLiteral("H1"));
        QTest::mouseClick(child<QPushButton>(w, "BitBtn_save"), Qt::LeftButton);
        QTRY_VERIFY(!qobject_cast<Tc_cost_checkdialog*>(w.w)->waybill_loaded());
        // The route comes from the previous waybill, but station NA3 and bag nb stay the waybill's
        // own although the clerk works at NA0.
        QCOMPARE(row("CW0004", "hub, loc_cost, loc_code, bagno"), QStringLiteral("H1|7.50|NA3|nb"));
        QLocale::setDefault(QLocale::c());
    }

    void bad_costs_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("comma in the front-leg cost") << "Edit_Cost" << "1,234.50" << "前段成本不能輸入逗號，請用小數點！！！";
        QTest::newRow("decimals in the transit cost") << "edit_loc_cost" << "12.345" << "中轉成本最多只能有兩位小數！！！";
        QTest::newRow("comma in the delivery cost") << "Edit_Deli_charge" << "12,5" << "派件成本不能輸入逗號，請用小數點！！！";
    }

    // A cost the rule refuses is told on leaving the field, keeps the focus
    // and its text, and is refused again by 保存; nothing is stored.
    void bad_costs()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        ScriptedSeam seam;
        Window w{open()};
        load(w, QStringLiteral("CW0001"));
        // A save raises the version, so an unchanged version shows that no column was written, not
        // just the three costs.
        const QString before = row("CW0001", "row_version");
        type_in(w, field.toLatin1().constData(), typed);
        QTRY_COMPARE(seam.texts(), QStringList({message}));
        QTRY_VERIFY(child<QLineEdit>(w, field)->hasFocus());
        QCOMPARE(child<QLineEdit>(w, field)->text(), typed);

        // Drops the message from leaving the field, so that the comparison below sees the one from
        // saving alone.
        seam.clear();
        // Called directly, since a mouse click could move the focus and set off the field's own
        // check again. The refusal seen here comes from the save itself.
        qobject_cast<Tc_cost_checkdialog*>(w.w)->BitBtn_saveClick();
        QCOMPARE(seam.texts(), QStringList({message}));
        QCOMPARE(row("CW0001", "row_version"), before);
    }

    // A transit cost of 0.00 asks first: No keeps the entry, Yes saves it.
    void zero_cost_question()
    {
        ScriptedSeam seam;
        Window w{open()};
        load(w, QStringLiteral("CW0001"));
        auto* form = qobject_cast<Tc_cost_checkdialog*>(w.w);
        // The reply has to be queued before the click handler runs, because the question is asked
        // and answered inside that call.
        seam.answer(seam::No);
        form->BitBtn_saveClick();
        QCOMPARE(seam.texts(), QStringList({Tc_cost_checkdialog::text_ask_zero_cost}));
        // With No as the default button, a hasty Enter does not store a zero cost.
        QCOMPARE(seam.messages().at(0).default_button, seam::No);
        QVERIFY(form->waybill_loaded());
        QTRY_VERIFY(child<QLineEdit>(w, "edit_loc_cost")->hasFocus());
        QCOMPARE(row("CW0001", "row_version"), QStringLiteral("1"));

        seam.answer(seam::Yes);
        form->BitBtn_saveClick();
        QVERIFY(!form->waybill_loaded());
        // Version 2 means that exactly one save reached the row: the one answered with No wrote
        // nothing.
        QCOMPARE(row("CW0001", "row_version, loc_cost"), QStringLiteral("2|0.00"));
    }

    void changed_or_deleted_elsewhere_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        QTest::newRow("changed") << "UPDATE manifest SET remark = '別處' WHERE jobno = 'CW0001'"
                                 << Tc_cost_checkdialog::text_changed_elsewhere << "別處|0.00";
        // The stored value is empty because row() finds no waybill any more.
        QTest::newRow("deleted") << "DELETE FROM manifest WHERE jobno = 'CW0001'" << Tc_cost_checkdialog::text_no_waybill
                                 << "";
    }

    // A waybill changed or deleted on another workstation after it was
    // read: the save is refused and told, the entry stays as typed.
    void changed_or_deleted_elsewhere()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        ScriptedSeam seam;
        Window w{open()};
        load(w, QStringLiteral("CW0001"));
        // A cost other than zero keeps the zero-cost question out of the way, so the refusal is
        // the one message expected.
        type_in(w, "edit_loc_cost", QStringLiteral("55"));
        // The statement does not set row_version itself; the refusal depends on the database
        // raising it for any update.
        exec(elsewhere);
        qobject_cast<Tc_cost_checkdialog*>(w.w)->BitBtn_saveClick();
        QCOMPARE(seam.texts(), QStringList({message}));
        QCOMPARE(row("CW0001", "remark, loc_cost"), stored);
        QVERIFY(qobject_cast<Tc_cost_checkdialog*>(w.w)->waybill_loaded());
        QCOMPARE(text(w, "Edit_jobno"), QStringLiteral("CW0001"));
        QCOMPARE(text(w, "edit_loc_cost"), QStringLiteral("55.00"));
    }

    // Passing through the number keeps the entry; after a save refused as
    // stale, leaving the number reads the stored waybill again, which then
    // saves.
    void reading_again_after_a_stale_save()
    {
        ScriptedSeam seam;
        Window w{open()};
        auto* form = qobject_cast<Tc_cost_checkdialog*>(w.w);
        load(w, QStringLiteral("CW0001"));
        type_in(w, "edit_loc_cost", QStringLiteral("55"));
        // Typing the same number again while the entry is still good must not read the waybill
        // anew, or the 55.00 would be lost.
        type_in(w, "Edit_jobno", QStringLiteral("CW0001"));
        QCOMPARE(text(w, "edit_loc_cost"), QStringLiteral("55.00"));

        exec(QStringLiteral("UPDATE manifest SET remark = '別處', loc_cost = 9 WHERE jobno = 'CW0001'"));
        form->BitBtn_saveClick();
        QCOMPARE(seam.texts(), QStringList({Tc_cost_checkdialog::text_changed_elsewhere}));
        // The same keystrokes as before, but after the stale save they do read the row again. The
        // typed 55.00 gives way to the stored 9.00, and the form now holds the current version.
        type_in(w, "Edit_jobno", QStringLiteral("CW0001"));
        QTRY_COMPARE(text(w, "dbedit_remark"), QStringLiteral("別處"));
        QCOMPARE(text(w, "edit_loc_cost"), QStringLiteral("9.00"));
        type_in(w, "edit_loc_cost", QStringLiteral("56"));
        form->BitBtn_saveClick();
        // Still the one message from the stale save, so the second save went through without a
        // word. The other station's remark survives next to the new cost.
        QCOMPARE(seam.texts().size(), 1);
        QCOMPARE(row("CW0001", "remark, loc_cost"), QStringLiteral("別處|56.00"));
    }

    // The destination code: the cache's spelling and name, or emptied; the
    // lookup (caller code 371) writes code and name.
    void destination()
    {
        ScriptedSeam seam;
        Window w{open()};
        load(w, QStringLiteral("CW0001"));
        type_in(w, "dbedit_dest", QStringLiteral("d2"));
        QCOMPARE(text(w, "dbedit_dest"), QStringLiteral("D2"));
        QCOMPARE(text(w, "dbedit_enaddr2"), QStringLiteral("乙地"));
        type_in(w, "dbedit_dest", QStringLiteral("NOPE"));
        QCOMPARE(text(w, "dbedit_dest"), QString());
        QCOMPARE(text(w, "dbedit_enaddr2"), QString());

        // F4 opens the destination list for caller code 371.
        auto* dest = child<QLineEdit>(w, "dbedit_dest");
        dest->setFocus();
        QTRY_VERIFY(dest->hasFocus());
        // Values the form would not pass, so a dialog that never opened shows up in the
        // comparisons below.
        int kind = -1;
        int code = -1;
        // Stands in for the user while the dialog is open, and runs within the F4 key press below,
        // so the captured locals are still alive. An unexpected dialog, a missing list or a
        // missing D3 ends in Rejected, and the form then keeps its empty destination.
        seam.on_dialog([&](QDialog* d) {
            auto* lookup = qobject_cast<Tsearch_basicdialog*>(d);
            if (!lookup || !lookup->list())
                return int(QDialog::Rejected);
            kind = lookup->list_kind;
            code = lookup->caller_code;
            if (!lookup->list()->locate(QStringLiteral("stano"), QStringLiteral("D3")))
                return int(QDialog::Rejected);
            // This is the step that writes code and name into the form; accepting the dialog alone
            // would not show that the caller code leads to the right fields.
            lookup->return_choice();
            return int(QDialog::Accepted);
        });
        QTest::keyClick(dest, Qt::Key_F4);
        QCOMPARE(seam.dialogs().size(), 1);
        QCOMPARE(kind, 5);
        QCOMPARE(code, 371);
        QCOMPARE(text(w, "dbedit_dest"), QStringLiteral("D3"));
        QCOMPARE(text(w, "dbedit_enaddr2"), QStringLiteral("丙地"));
        QVERIFY(seam.texts().isEmpty());
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tst_costcorrection)
#include "tst_costcorrection.moc"
