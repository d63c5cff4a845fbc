// The scan-weight monitor against a test database: a station's weighings of
// one direction in a period beside the waybill's actual weight, the
// counterpart, the difference in either direction (equal weights at w = 0,
// a weighing without a waybill dropping out), and the status bar totals in
// decimals.

#include "monitorrows.h"
#include "weighmonitor.h"

#include <QtTest>

namespace {

const QDateTime now_at(QDate(2024, 5, 9), QTime(12, 0));
const QDateTime from(QDate(2024, 5, 9), QTime(0, 0));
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
        QString why;
        QVERIFY2(env_.start(now_at, fixture, &why), qPrintable(why));
    }

    void cleanupTestCase() { env_.stop(); }

    void rows_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("counterpart");
        QTest::addColumn<bool>("difference");
        QTest::addColumn<bool>("actual_over");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QStringList>("jobnos");
        QTest::newRow("shipping") << int(Page::Shipping) << "" << false << false << "0"
                                  << QStringList{"G1", "G2", "G3", "G4", "G5"};
        QTest::newRow("arrival") << int(Page::Arrival) << "" << false << false << "0" << QStringList{"A1"};
        QTest::newRow("counterpart") << int(Page::Shipping) << "nc0" << false << false << "0" << QStringList{"G5"};
        QTest::newRow("checked at least actual") << int(Page::Shipping) << "" << true << false << "0"
                                                 << QStringList{"G1", "G2", "G5"};
        QTest::newRow("checked over actual by 0.25") << int(Page::Shipping) << "" << true << false << "0.25"
                                                     << QStringList{"G1", "G5"};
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

private:
    ScanStation env_;
};

QTEST_MAIN(tst_weighmonitor)
#include "tst_weighmonitor.moc"
