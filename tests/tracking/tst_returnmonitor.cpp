// The return-slip monitor against a test database: the waybills that need a
// slip by sending station and waybill date, or by delivering station and
// delivery scan; all of them and those not come back; and the confirmation
// on the server (only isreturn of that waybill changes, once; an unknown
// user is refused; a second workstation confirming the same waybill waits
// and then finds it marked). The window: both lists and their counts in the
// caption, the tab's label and columns, and 確認返回 on the not-returned list.

#include "heldtable.h"
#include "loginvalues.h"
#include "monitorrows.h"
#include "returnmonitor.h"
#include "s_return_managefrm.h"
#include "scriptedseam.h"
#include "tracking_module.h"

#include <QLabel>
#include <QTabWidget>

#include <QtTest>

#include <thread>

namespace {

// Handed to env_.start() as the current time. It equals the end of the test period below, which
// matters to the window tests: they set no period themselves.
const QDateTime now_at(QDate(2024, 5, 10), QTime(7, 0));
// Both ends of the period count as inside. R1 at 07:00 on the 9th and R4 at 07:00 on the 10th are
// expected in the lists, R5 at 06:59 and the scan d6 at 07:00:01 are not. Moving either bound
// shifts the expected lists.
const QDateTime from(QDate(2024, 5, 9), QTime(7, 0));
const QDateTime to(QDate(2024, 5, 10), QTime(7, 0));

// R1-R5 need a slip; R3 came back; R4's isreturn is empty; N1 needs none;
// R5 lies outside the period; Q1 was sent by "站'1".
const char* const fixture = R"(
INSERT INTO staff (userid, name, "group", level) VALUES ('rtn01', '回單員', 'STATION', true);
INSERT INTO manifest (jobno, datem, custno, shipp1, hub, pcs, clno, shipp, product, actual, cc, cur,
                      mutliated, isreturn, value, enaddr2, stat_stat, status, stat_code, stat_date) VALUES
 ('R1', '2024-05-09 07:00', 'NA0', '甲站', 'H1', 1, 'C1', '甲客戶', 'SPX', 1.00, 'PP', '', true,  false, 'V1', '乙地', 'NB0', '王小明', 'nbu', '2024-05-09 18:00'),
 ('R2', '2024-05-09 09:00', 'NA0', '甲站', 'H1', 1, 'C1', '甲客戶', 'SPX', 1.00, 'PP', '', true,  false, 'V2', '乙地', NULL, NULL, NULL, NULL),
 ('R3', '2024-05-09 10:00', 'NA0', '甲站', 'H1', 1, 'C1', '甲客戶', 'SPX', 1.00, 'PP', '', true,  true,  'V3', '乙地', NULL, NULL, NULL, NULL),
 ('R4', '2024-05-10 07:00', 'na0', '甲站', 'H1', 1, 'C1', '甲客戶', 'SPX', 1.00, 'PP', '', true,  NULL,  'V4', '乙地', NULL, NULL, NULL, NULL),
 ('R5', '2024-05-09 06:59', 'NA0', '甲站', 'H1', 1, 'C1', '甲客戶', 'SPX', 1.00, 'PP', '', true,  false, 'V5', '乙地', NULL, NULL, NULL, NULL),
 ('N1', '2024-05-09 11:00', 'NA0', '甲站', 'H1', 1, 'C1', '甲客戶', 'SPX', 1.00, 'PP', '', false, false, '',   '乙地', NULL, NULL, NULL, NULL),
 ('Q1', '2024-05-09 12:00', '站''1', '引號站', 'H1', 1, 'C1', '甲客戶', 'SPX', 1.00, 'PP', '', true, false, 'V6', '乙地', NULL, NULL, NULL, NULL);
INSERT INTO pod (mani_id, jobno, stat_code, loc_code, loc_name, ctrno, ctrname, "date", pcs) VALUES
 ('d1', 'R5', 'OD', 'NB0', '乙站', 'SB1', '外務乙', '2024-05-09 12:00', 1),
 ('d2', 'R5', 'OD', 'NB0', '乙站', 'SB2', '外務丙', '2024-05-09 15:00', 1),
 ('d3', 'R3', 'OD', 'NB0', '乙站', 'SB1', '外務乙', '2024-05-09 13:00', 1),
 ('d4', 'N1', 'OD', 'NB0', '乙站', 'SB1', '外務乙', '2024-05-09 13:30', 1),
 ('d5', 'R1', 'OD', 'NC0', '丙站', 'SC1', '外務丁', '2024-05-09 14:00', 1),
 ('d6', 'R2', 'OD', 'NB0', '乙站', 'SB1', '外務乙', '2024-05-10 07:00:01', 1);
)";

using returnmonitor::Page;
using returnmonitor::Rows;

}  // namespace

// Qt Test runs the slots in the order they are declared, and the tests share one database whose
// rows are loaded once. The list tests stand first because they need R1, R2 and R5 still unmarked;
// after that each confirming test works on a waybill of its own: R5, then R2 and N1, then R4, then
// R1. A new test that marks a waybill belongs after the lists.
class tst_returnmonitor : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. If the database does not start, QVERIFY2 leaves here with the
    // reason and Qt Test skips the tests.
    void initTestCase()
    {
        QString why;
        QVERIFY2(env_.start(now_at, fixture, &why), qPrintable(why));
        register_tracking();
    }

    // Runs before each test, and before each data row of lists(). The user must be the staff row
    // of the fixture, and the station NA0 is the one window_lists() counts for.
    void init()
    {
        LoginValues& l = ScanStation::login_clerk();
        l.login_userid = QStringLiteral("rtn01");
        l.login_station_code = QStringLiteral("NA0");
        l.login_station_name = QStringLiteral("甲站");
        QVERIFY(env_.log_in());
    }

    void cleanupTestCase() { env_.stop(); }

    void lists_data()
    {
        // The page travels as an int, a type Qt's meta system already knows; lists() casts it back
        // to Page.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("station");
        QTest::addColumn<QStringList>("all");
        QTest::addColumn<QStringList>("not_returned");
        // R4 is stored under "na0" and still belongs to NA0, so case does not matter. Its NULL
        // isreturn counts as not returned. N1 drops out because its mutliated is false, R5 because
        // it is one minute early.
        QTest::newRow("sender") << int(Page::BySender) << "NA0" << QStringList{"R1", "R2", "R3", "R4"}
                                << QStringList{"R1", "R2", "R4"};
        // With no station given, Q1 joins the list. Its 12:00 puts it between R3 at 10:00 and R4
        // on the next day, so the order is by waybill date.
        QTest::newRow("every sender") << int(Page::BySender) << "" << QStringList{"R1", "R2", "R3", "Q1", "R4"}
                                      << QStringList{"R1", "R2", "Q1", "R4"};
        QTest::newRow("sender with a quote") << int(Page::BySender) << "站'1" << QStringList{"Q1"} << QStringList{"Q1"};
        // R5 delivered twice: listed twice.
        QTest::newRow("delivery") << int(Page::ByDelivery) << "nb0" << QStringList{"R5", "R3", "R5"}
                                  << QStringList{"R5", "R5"};
        // Ordered by scan time: 12:00, 13:00, 14:00, 15:00. R5 appears although its waybill date
        // is outside the period, since this page goes by the delivery scan. N1 was scanned at
        // 13:30 but needs no slip.
        QTest::newRow("every delivery") << int(Page::ByDelivery) << "" << QStringList{"R5", "R3", "R1", "R5"}
                                        << QStringList{"R5", "R1", "R5"};
    }

    void lists()
    {
        QFETCH(int, page);
        QFETCH(QString, station);
        QFETCH(QStringList, all);
        QFETCH(QStringList, not_returned);
        const returnmonitor::Criteria c{Page(page), from, to, station};
        RecordSet rows;
        QString failure;
        QVERIFY2(monitortest::run(env_, &rows, returnmonitor::query(c, Rows::All), &failure), qPrintable(failure));
        // Comparing whole lists checks order and repeats as well as membership.
        QCOMPARE(monitortest::column(rows, "jobno"), all);
        QVERIFY2(monitortest::run(env_, &rows, returnmonitor::query(c, Rows::NotReturned), &failure),
                 qPrintable(failure));
        QCOMPARE(monitortest::column(rows, "jobno"), not_returned);
    }

    // R1 is the one waybill scanned at NC0, and its two tables disagree on purpose: the scan says
    // 14:00 and NC0, the waybill 18:00 and NB0. The values below therefore show which table each
    // column comes from.
    void delivery_columns()
    {
        RecordSet rows;
        QVERIFY(monitortest::run(env_, &rows,
                                 returnmonitor::query({Page::ByDelivery, from, to, "NC0"}, Rows::All)));
        QCOMPARE(rows.record_count(), 1);
        QCOMPARE(rows.value(0, "date").toDateTime(), QDateTime(QDate(2024, 5, 9), QTime(14, 0)));
        QCOMPARE(rows.value(0, "loc_name").toString(), QStringLiteral("丙站"));
        QCOMPARE(rows.value(0, "ctrname").toString(), QStringLiteral("外務丁"));
        QCOMPARE(rows.value(0, "shipp1").toString(), QStringLiteral("甲站"));
        QCOMPARE(rows.value(0, "value").toString(), QStringLiteral("V1"));
        QCOMPARE(rows.value(0, "status").toString(), QStringLiteral("王小明"));
        QCOMPARE(rows.value(0, "stat_stat").toString(), QStringLiteral("NB0"));
    }

    void window_lists()
    {
        ScriptedSeam seam;
        Win w(QStringLiteral("s_return_manageForm"));
        QVERIFY(w.form());
        QCOMPARE(w->windowTitle(), QStringLiteral("回單監控"));
        // The login from init() may not pick another station, so the query below runs for NA0.
        QVERIFY(!monitortest::child<QWidget>(w, "Edit_custno")->isEnabled());
        QCOMPARE(monitortest::child<QLabel>(w, "Label_station")->text(), QStringLiteral("寄件站點"));
        monitortest::click(w, "bitbtn_server");
        QVERIFY2(seam.texts().isEmpty(), qPrintable(seam.texts().join('|')));
        // R1 to R4 make four, and R3 came back, which leaves three. This holds only if the
        // window's own default period takes in R1 and R4 but not R5.
        QCOMPARE(w->windowTitle(), QStringLiteral("  共4筆，未返回提單3筆"));
        auto* all = monitortest::child<DataGrid>(w, "DBEh_all");
        QVERIFY(monitortest::column_shown(all, "shipp1"));
        QVERIFY(!monitortest::column_shown(all, "ctrname"));

        // The same grids serve both tabs, so the pointer taken above stays good; only the label
        // and the visible columns change.
        monitortest::child<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
        QCOMPARE(monitortest::child<QLabel>(w, "Label_station")->text(), QStringLiteral("派件站點"));
        QVERIFY(!monitortest::column_shown(all, "shipp1"));
        QVERIFY(monitortest::column_shown(monitortest::child<DataGrid>(w, "DBEh_only"), "ctrname"));
        // The own station NA0 delivered nothing.
        monitortest::click(w, "bitbtn_server");
        QCOMPARE(w->windowTitle(), QStringLiteral("  共0筆，未返回提單0筆"));
    }

    void window_confirms()
    {
        login().login_group = QStringLiteral("ADMIN");
        ScriptedSeam seam;
        Win w(QStringLiteral("s_return_manageForm"));
        monitortest::child<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
        w.form()->station->choose(QStringLiteral("NB0"), QStringLiteral("乙站"));
        monitortest::click(w, "bitbtn_server");
        // The window's own record set, so the checks below see what the list shows without a new
        // query.
        auto* only = w->findChild<RecordSet*>(QStringLiteral("ADOQuery_only"));
        QCOMPARE(monitortest::column(*only, "jobno"), (QStringList{"R5", "R5"}));
        // No: nothing changes.
        seam.answer(seam::No);
        monitortest::click(w, "BitBtn1");
        QCOMPARE(seam.texts(), QStringList{"你真的要確認此票貨單返回？"});
        QCOMPARE(env_.db->rows("SELECT isreturn::text FROM manifest WHERE jobno = 'R5'"), QStringList{"false"});
        // Yes: marked on the server, shown as confirmed, still listed.
        seam.clear();
        seam.answer(seam::Yes);
        monitortest::click(w, "BitBtn1");
        QCOMPARE(env_.db->rows("SELECT isreturn::text FROM manifest WHERE jobno = 'R5'"), QStringList{"true"});
        // The list is not queried again after a confirmation. The current row is updated in place,
        // which is why the count stays at two.
        QVERIFY(only->value(0, "isreturn").toBool());
        QCOMPARE(only->record_count(), 2);
        // A confirmed row asks nothing.
        seam.clear();
        monitortest::click(w, "BitBtn1");
        QVERIFY(seam.texts().isEmpty());
        // The other row of the same waybill shows it after the next query.
        QVERIFY(!only->value(1, "isreturn").toBool());
        // Now R5 is marked on the server, and R3 already was, so nothing is left for NB0.
        monitortest::click(w, "bitbtn_server");
        QCOMPARE(only->record_count(), 0);
    }

    // Blanks and case in both the waybill number and the user are ignored: " r2 " finds R2 and "
    // RTN01 " finds rtn01. The result is the number of waybills marked, and an empty optional
    // means the call failed.
    void confirm()
    {
        const QString before = row_text("R2");
        returnmonitor::Treturn_confirm call(&env_.module->ADOConnection);
        call.jobno = QStringLiteral(" r2 ");
        call.operator_ = QStringLiteral(" RTN01 ");
        DbError error;
        const std::optional<int> marked = call.run(&error);
        QVERIFY2(marked, qPrintable(error.text));
        QCOMPARE(marked, std::optional<int>(1));
        // Only isreturn changed.
        QString after = row_text("R2");
        QVERIFY2(after.endsWith(QLatin1String("|true")), qPrintable(after));
        // The text ends in "false" before and "true" after. Cutting five and four characters
        // leaves the other columns, which must be identical.
        QCOMPARE(after.chopped(4), before.chopped(5));
        // Again: nothing to do. A waybill without a slip: untouched.
        QCOMPARE(call.run(&error), std::optional<int>(0));
        call.jobno = QStringLiteral("N1");
        QCOMPARE(call.run(&error), std::optional<int>(0));
        QCOMPARE(env_.db->rows("SELECT isreturn::text FROM manifest WHERE jobno = 'N1'"), QStringList{"false"});
    }

    // The refusal must come back as an error, not as 0, which would mean nothing to mark. The
    // quote in the name also has to reach the server as plain data.
    void confirm_refuses_unknown_user()
    {
        returnmonitor::Treturn_confirm call(&env_.module->ADOConnection);
        call.jobno = QStringLiteral("R4");
        call.operator_ = QStringLiteral("nobody'");
        DbError error;
        QVERIFY(!call.run(&error));
        QVERIFY(error.is_error());
        // R4 starts with a NULL isreturn; coalesce turns it into a visible "null", so a change to
        // false would show too.
        QCOMPARE(env_.db->rows("SELECT coalesce(isreturn::text, 'null') FROM manifest WHERE jobno = 'R4'"),
                 QStringList{"null"});
    }

    void confirm_waits_for_another_workstation()
    {
        // Another workstation holds the waybills and confirms R1 itself:
        // this one waits, then finds it marked.
        HeldTable held(*env_.db, QStringLiteral("manifest"));
        QVERIFY(held.ok());
        // -1 is no possible answer of the call, so a thread that could not open its connection
        // fails the last comparison.
        std::optional<int> result = -1;
        std::thread other([this, &result] {
            // Qt allows a database connection to be used only in the thread that created it, hence
            // one opened inside this thread.
            ThreadConnection connection(env_.module->ADOConnection);
            if (!connection.open())
                return;
            returnmonitor::Treturn_confirm call(&env_.module->ADOConnection);
            call.jobno = QStringLiteral("R1");
            call.operator_ = QStringLiteral(" RTN01 ");
            DbError error;
            result = call.run(&error);
        });
        // The lock may be released only once the other call is really blocked; otherwise the test
        // could pass without any waiting.
        QTRY_VERIFY_WITH_TIMEOUT(held.waiting() > 0, 30000);
        QVERIFY(held.release(QStringLiteral("UPDATE manifest SET isreturn = true WHERE jobno = 'R1'")));
        // The join must come before result is read, as the thread writes it. A 0 instead of 1
        // shows that the call judged R1 by its state after the wait.
        other.join();
        QCOMPARE(result, std::optional<int>(0));
    }

private:
    // One waybill as a single text, for comparing before and after. isreturn stands last and is
    // cast to text so that it reads "true" or "false", which confirm() relies on when cutting it
    // off. concat_ws leaves out NULL columns, so a NULL isreturn would be missing from the end. An
    // unknown waybill gives an empty string.
    QString row_text(const QString& jobno) const
    {
        const QStringList rows = env_.db->rows(
            QStringLiteral("SELECT concat_ws('|', m.datem, m.custno, m.shipp1, m.value, m.stat_stat, m.status,"
                           " m.stat_code, m.stat_date, m.mutliated, m.nots, m.remark, m.isreturn::text)"
                           " FROM manifest m WHERE m.jobno = '%1'")
                .arg(jobno));
        return rows.value(0);
    }

    using Win = monitortest::Window<Ts_return_manageForm>;
    ScanStation env_;
};

QTEST_MAIN(tst_returnmonitor)
#include "tst_returnmonitor.moc"
