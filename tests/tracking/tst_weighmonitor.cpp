// The scan-weight monitor against a test database: a station's weighings of
// one direction in a period beside the waybill's actual weight, the
// counterpart, the difference in either direction (equal weights at w = 0,
// a weighing without a waybill dropping out), and the status bar totals in
// decimals. The window: the centre rule, its defaults, the difference box
// and direction, the query and its totals, a missing station.

#include "edit_new.h"
#include "loginvalues.h"
#include "monitorrows.h"
#include "monitorrules.h"
#include "s_shipment_weigmanagefrm.h"
#include "scriptedseam.h"
#include "tracking_module.h"
#include "weighmonitor.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <QtTest>

namespace {

// Runs the monitor's query first by itself and then through its window, on one set of fixture
// weighings small enough to work out the expected rows and sums by hand. shipping() supplies plain
// criteria, which the query tests alter before passing them to weighmonitor::query(). The window
// tests press the controls instead, then read the record set and the status bar labels. All of
// them share the database started in initTestCase(), while init() logs in anew before each test,
// so a station type changed by one test does not reach the next.
const QDateTime now_at(QDate(2024, 5, 9), QTime(12, 0));
const QDateTime from(QDate(2024, 5, 9), QTime(0, 0));
// The last minute of the day ends the period, so w7, stamped at midnight of the 10th, falls just
// outside it and G7 is missing from the expected lists.
const QDateTime to(QDate(2024, 5, 9), QTime(23, 59));

// Shipping weighings at NA0: G1 heavier than its waybill, G2 equal, G3
// lighter, G4 without a waybill, G5 towards another station, G6 not weighed
// (no checked weight: no weighing), G7 the next day. One arrival weighing.
const char* const fixture = R"(
INSERT INTO manifest (jobno, datem, custno, shipp1, hub, pcs, clno, shipp, product, actual, cc, cur) VALUES
 ('G1', '2024-05-08 10:00', 'NA0', '甲站', 'H1', 2, 'C1', '甲客戶', 'SPX', 1.10, 'PP', ''),
 ('G2', '2024-05-08 10:00', 'NA0', '甲站', 'H1', 1, 'C1', '甲客戶', 'SPX', 2.00, 'PP', ''),
 ('G3', '2024-05-08 10:00', 'NA0', '甲站', 'H1', 1, 'C1', '甲客戶', 'SPX', 3.50, 'PP', ''),
 ('G5', '2024-05-08 10:00', 'NA0', '甲站', 'H1', 1, 'C1', '甲客戶', 'SPX', 1.00, 'PP', ''),
 ('A1', '2024-05-08 10:00', 'NB0', '乙站', 'H1', 1, 'C1', '甲客戶', 'SPX', 5.00, 'PP', '');
INSERT INTO pod (mani_id, jobno, stat_code, loc_code, loc_name, ctrno, ctrname, "date", pcs, scale_weig, operator, remark) VALUES
 ('w1', 'G1', 'DF', 'NA0', '甲站', 'NB0', '乙站', '2024-05-09 08:00', 2, 1.35, 'CLK', 'B'),
 ('w2', 'G2', 'DF', 'NA0', '甲站', 'NB0', '乙站', '2024-05-09 09:00', 1, 2.00, 'CLK', ''),
 ('w3', 'G3', 'DF', 'na0', '甲站', 'NB0', '乙站', '2024-05-09 10:00', 1, 3.00, 'CLK', ''),
 ('w4', 'G4', 'DF', 'NA0', '甲站', 'NB0', '乙站', '2024-05-09 11:00', 3, 4.00, 'CLK', ''),
 ('w5', 'G5', 'DF', 'NA0', '甲站', 'NC0', '丙站', '2024-05-09 12:00', 1, 1.50, 'CLK', ''),
 ('w6', 'G6', 'DF', 'NA0', '甲站', 'NB0', '乙站', '2024-05-09 13:00', 1, NULL, 'CLK', ''),
 ('w7', 'G7', 'DF', 'NA0', '甲站', 'NB0', '乙站', '2024-05-10 00:00', 1, 1.00, 'CLK', ''),
 ('w8', 'A1', 'AF', 'NA0', '甲站', 'NB0', '乙站', '2024-05-09 14:00', 1, 5.25, 'CLK', ''),
 ('w9', 'A1', 'OD', 'NA0', '甲站', 'S1',  '外務', '2024-05-09 15:00', 1, 5.25, 'CLK', '');
)";

using weighmonitor::Page;

// Sets only the page, the period and the station. The counterpart and the difference filter keep
// their defaults, which hold nothing back: totals() gets five rows from these criteria, G4 without
// a waybill among them.
weighmonitor::Criteria shipping(const QString& station = QStringLiteral("NA0"))
{
    weighmonitor::Criteria c;
    c.page = Page::Shipping;
    c.from = from;
    c.to = to;
    c.station = station;
    return c;
}

}  // namespace

class tst_weighmonitor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The clock is fixed before any window opens, because a window takes its default period
        // from the program's time and the fixture lies on 9 May 2024. Registering the tracking
        // forms here is what lets the window tests open theirs by name.
        QString why;
        QVERIFY2(env_.start(now_at, fixture, &why), qPrintable(why));
        register_tracking();
    }

    void cleanupTestCase() { env_.stop(); }

    // Type "3" is a station bound to its own weighings: the window shows 甲站 in a disabled box. The
    // centre test changes the type after this has run, so the login has to be renewed for every
    // test.
    void init()
    {
        LoginValues& l = ScanStation::login_clerk(QStringLiteral("3"));
        l.login_station_code = QStringLiteral("NA0");
        l.login_station_name = QStringLiteral("甲站");
    }

    void rows_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("counterpart");
        QTest::addColumn<bool>("difference");
        QTest::addColumn<bool>("actual_over");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QStringList>("jobnos");
        // With the filter off, a weighing needs only a checked weight, the station and the period.
        // G3 belongs here although its row spells the station "na0", so the station is matched
        // without regard to case.
        QTest::newRow("shipping") << int(Page::Shipping) << "" << false << false << "0"
                                  << QStringList{"G1", "G2", "G3", "G4", "G5"};
        QTest::newRow("arrival") << int(Page::Arrival) << "" << false << false << "0" << QStringList{"A1"};
        QTest::newRow("counterpart") << int(Page::Shipping) << "nc0" << false << false << "0" << QStringList{"G5"};
        // Checked minus actual is 0.25 for G1, 0.00 for G2, -0.50 for G3 and 0.50 for G5. At an
        // amount of 0 the equal pair G2 passes, and it passes in the opposite direction too. G4
        // has no actual weight to compare and drops out of both.
        QTest::newRow("checked at least actual") << int(Page::Shipping) << "" << true << false << "0"
                                                 << QStringList{"G1", "G2", "G5"};
        // The limit is inclusive: 1.35 - 1.10 is exactly 0.25 and G1 stays. Binary fractions could
        // miss this equality, which is why the amount travels as a Decimal parsed from text.
        QTest::newRow("checked over actual by 0.25") << int(Page::Shipping) << "" << true << false << "0.25"
                                                     << QStringList{"G1", "G5"};
        // One hundredth above the largest difference, G5's 0.50, so nothing is left.
        QTest::newRow("checked over actual by 0.51") << int(Page::Shipping) << "" << true << false << "0.51"
                                                     << QStringList{};
        QTest::newRow("actual at least checked") << int(Page::Shipping) << "" << true << true << "0"
                                                 << QStringList{"G2", "G3"};
        QTest::newRow("actual over checked by 0.5") << int(Page::Shipping) << "" << true << true << "0.50"
                                                    << QStringList{"G3"};
    }

    void rows()
    {
        QFETCH(int, page);
        QFETCH(QString, counterpart);
        QFETCH(bool, difference);
        QFETCH(bool, actual_over);
        QFETCH(QString, amount);
        QFETCH(QStringList, jobnos);
        weighmonitor::Criteria c = shipping();
        // The page travels through the test data as an int, so the enum needs no metatype of its
        // own.
        c.page = Page(page);
        c.counterpart = counterpart;
        c.difference = difference;
        c.actual_over = actual_over;
        c.amount = Decimal::parse(amount).value();
        RecordSet rows;
        QString failure;
        QVERIFY2(monitortest::run(env_, &rows, weighmonitor::query(c), &failure), qPrintable(failure));
        QCOMPARE(monitortest::column(rows, "jobno"), jobnos);
    }

    // The station holds quotes and an SQL comment mark. Spliced into the statement it would end
    // the literal early or cut off what follows; passed as a value it is simply a station that
    // matches nothing, so the query succeeds with no rows.
    void station_with_a_quote()
    {
        RecordSet rows;
        QString failure;
        QVERIFY2(monitortest::run(env_, &rows, weighmonitor::query(shipping(QStringLiteral("站'1'--"))), &failure),
                 qPrintable(failure));
        QCOMPARE(rows.record_count(), 0);
    }

    void totals()
    {
        RecordSet rows;
        QVERIFY(monitortest::run(env_, &rows, weighmonitor::query(shipping())));
        QCOMPARE(rows.record_count(), 5);
        // G4 has no waybill: no actual weight and no difference.
        QVERIFY(rows.value(3, "actual").isNull());
        QVERIFY(rows.value(3, "actual1").isNull());
        QCOMPARE(Decimal::from_variant(rows.value(0, "actual1"))->to_string(2), QStringLiteral("0.25"));
        // Pieces are 2+1+1+3+1 = 8, actual weight 1.10+2.00+3.50+1.00 = 7.60 and checked weight
        // 1.35+2.00+3.00+4.00+1.50 = 11.85. The last figure is the sum of the rows' own
        // differences, 0.25+0-0.50+0.50 = 0.25, and not 11.85-7.60 = 4.25, because G4 adds its
        // 4.00 kg to the checked weight but has no difference.
        QCOMPARE(weighmonitor::totals(rows).panels(),
                 (QStringList{"票數", "5", "件數", "8", "實重", "7.60", "核重", "11.85", "核重-實重", "0.25"}));
        QCOMPARE(weighmonitor::zero_totals().panels(),
                 (QStringList{"票數", "0", "件數", "0", "實重", "0.00", "核重", "0.00", "核重-實重", "0.00"}));
    }

    void wordings()
    {
        QCOMPARE(weighmonitor::direction_caption(false), QStringLiteral("核重>=實重+"));
        QCOMPARE(weighmonitor::direction_caption(true), QStringLiteral("實重>=核重+"));
        QCOMPARE(weighmonitor::counterpart_label(Page::Shipping), QStringLiteral("下一站點"));
        QCOMPARE(weighmonitor::counterpart_label(Page::Arrival), QStringLiteral("上一站點"));
        QCOMPARE(weighmonitor::counterpart_titles(Page::Arrival), (QStringList{"上一站代號", "上一站點"}));
    }

    void window_opens()
    {
        ScriptedSeam seam;
        Win w(form);
        QVERIFY(w.form());
        QCOMPARE(w->windowTitle(), QStringLiteral("掃描重量監控"));
        QCOMPARE(monitortest::child<QLineEdit>(w, "Edit_station")->text(), QStringLiteral("甲站"));
        QVERIFY(!monitortest::child<QWidget>(w, "Edit_station")->isEnabled());
        auto* pages = monitortest::child<QTabWidget>(w, "PageControl1");
        QCOMPARE(pages->tabText(pages->currentIndex()), QStringLiteral("按出貨掃描查詢"));
        QCOMPARE(monitortest::child<QLabel>(w, "Label4")->text(), QStringLiteral("下一站點"));
        QVERIFY(!monitortest::child<QWidget>(w, "edit_weig")->isEnabled());
        QCOMPARE(monitortest::child<QLineEdit>(w, "edit_weig")->text(), QStringLiteral("0"));
        QCOMPARE(monitortest::child<QPushButton>(w, "Button_11")->text(), QStringLiteral("核重>=實重+"));
        // Page 0 is the arrival page. Changing to it must rename both the label and the grid
        // column, since the counterpart is then the station before and no longer the next one.
        pages->setCurrentIndex(0);
        QCOMPARE(monitortest::child<QLabel>(w, "Label4")->text(), QStringLiteral("上一站點"));
        QCOMPARE(monitortest::column_title(monitortest::child<DataGrid>(w, "DBEh"), "ctrname"),
                 QStringLiteral("上一站點"));
    }

    void centre_chooses_station()
    {
        login().login_station_type = QStringLiteral("2");
        ScriptedSeam seam;
        Win w(form);
        QVERIFY(monitortest::child<QWidget>(w, "Edit_station")->isEnabled());
        // A typed name that was never chosen is refused and kept out.
        auto* edit = monitortest::child<QLineEdit>(w, "Edit_station");
        w.form()->station->edit()->setText(QStringLiteral("乙站"));
        // exit_edit() is called directly, so the check on leaving the box runs without depending
        // on where the focus is.
        w.form()->station->exit_edit();
        QCOMPARE(seam.texts(), QStringList{"此站點不存在！！！"});
        // Emptied: no station, and the query refuses.
        seam.clear();
        edit->clear();
        // Leaving the emptied box raises no message of its own; the one text expected below comes
        // from the query button.
        w.form()->station->exit_edit();
        monitortest::click(w, "BitBtn1");
        QCOMPARE(seam.texts(), QStringList{"當前站點不能為空！！！"});
        QCOMPARE(seam.messages().first().title, QStringLiteral("警告"));
    }

    void window_query_and_totals()
    {
        ScriptedSeam seam;
        Win w(form);
        monitortest::click(w, "BitBtn1");
        QVERIFY2(seam.texts().isEmpty(), qPrintable(seam.texts().join('|')));
        // The window refills this same record set on every query, so the pointer stays good for
        // the later comparisons.
        auto* rows = w->findChild<RecordSet*>(QStringLiteral("ADOQuery"));
        QCOMPARE(monitortest::column(*rows, "jobno"), (QStringList{"G1", "G2", "G3", "G4", "G5"}));
        QCOMPARE(panels(w), (QStringList{"票數", "5", "件數", "8", "實重", "7.60", "核重", "11.85", "核重-實重", "0.25"}));

        // 重量差額 0.50 in the other direction: G3 only.
        monitortest::click(w, "CheckBox_weig");
        QVERIFY(monitortest::child<QWidget>(w, "edit_weig")->isEnabled());
        monitortest::child<QLineEdit>(w, "edit_weig")->setText(QStringLiteral("0.5"));
        monitortest::click(w, "Button_11");
        QCOMPARE(monitortest::child<QPushButton>(w, "Button_11")->text(), QStringLiteral("實重>=核重+"));
        monitortest::click(w, "BitBtn1");
        QCOMPARE(monitortest::column(*rows, "jobno"), QStringList{"G3"});
        QCOMPARE(panels(w).mid(8), (QStringList{"核重-實重", "-0.50"}));
        // Back to the first direction.
        monitortest::click(w, "Button_11");
        QCOMPARE(monitortest::child<QPushButton>(w, "Button_11")->text(), QStringLiteral("核重>=實重+"));
        // The amount is still 0.5, and only G5 reaches it in this direction; G1 with 0.25 falls
        // short.
        monitortest::click(w, "BitBtn1");
        QCOMPARE(monitortest::column(*rows, "jobno"), QStringList{"G5"});
        // Cleared: the amount goes back to 0 and off.
        monitortest::click(w, "CheckBox_weig");
        QVERIFY(!monitortest::child<QWidget>(w, "edit_weig")->isEnabled());
        QCOMPARE(monitortest::child<QLineEdit>(w, "edit_weig")->text(), QStringLiteral("0"));
    }

    void window_reversed_period()
    {
        ScriptedSeam seam;
        Win w(form);
        auto* to_date = monitortest::child<QDateTimeEdit>(w, "DateTime2");
        // Only the end of the period moves, to the day before its start, and the query must answer
        // with the message.
        to_date->setDate(QDate(2024, 5, 8));
        monitortest::click(w, "BitBtn1");
        QCOMPARE(seam.texts(), QStringList{monitor::text_period_reversed});
    }

private:
    using Win = monitortest::Window<Ts_shipment_weigmanageForm>;
    const QString form = QStringLiteral("s_shipment_weigmanageForm");

    // Reads the ten status labels as five pairs of caption and value, the order in which
    // totals().panels() gives them. Hence mid(8) is the last pair, the weight difference.
    static QStringList panels(QWidget* w)
    {
        QStringList out;
        for (int i = 0; i < 10; ++i)
            out << monitortest::child<QLabel>(w, QStringLiteral("StatusBar2_panel%1").arg(i))->text();
        return out;
    }

    ScanStation env_;
};

QTEST_MAIN(tst_weighmonitor)
#include "tst_weighmonitor.moc"
