// The in-out monitor's query against a test database: what comes in without
// going out at a station and the reverse, the partner sought at any date,
// both ends of the period, the station compared without regard to case and
// bound as a value (a code with a quote and Chinese letters).

#include "inoutmonitor.h"
#include "monitorrows.h"

#include <QtTest>

namespace {

const QDateTime now_at(QDate(2024, 5, 10), QTime(7, 0));
const QDateTime from(QDate(2024, 5, 9), QTime(7, 0));
const QDateTime to(QDate(2024, 5, 10), QTime(7, 0));

// Station NA0; "站'1" a code with a quote and a Chinese letter.
const char* const fixture = R"(
INSERT INTO pod (mani_id, jobno, stat_code, loc_code, loc_name, ctrno, ctrname, "date", pcs, operator) VALUES
 ('a1',  'IN01',  'PU', 'NA0', '甲站', 'SA1', '外務一', '2024-05-09 07:00', 1, 'CLK'),
 ('a2',  'IN02',  'AF', 'NA0', '甲站', 'NB0', '乙站',   '2024-05-09 09:00', 2, 'CLK'),
 ('a3',  'IN02',  'DF', 'NA0', '甲站', 'NC0', '丙站',   '2024-05-01 09:00', 2, 'CLK'),
 ('a4',  'IN03',  'PU', 'NA0', '甲站', 'SA1', '外務一', '2024-05-09 10:00', 1, 'CLK'),
 ('a5',  'IN03',  'OD', 'na0', '甲站', 'SA2', '外務二', '2024-05-12 10:00', 1, 'CLK'),
 ('a6',  'IN04',  'AF', 'NA0', '甲站', 'NB0', '乙站',   '2024-05-09 11:00', 1, 'CLK'),
 ('a7',  'IN04',  'DF', 'NB0', '乙站', 'NA0', '甲站',   '2024-05-09 08:00', 1, 'NBU'),
 ('a8',  'IN05',  'PU', 'NA0', '甲站', 'SA1', '外務一', '2024-05-09 12:00', 1, 'CLK'),
 ('a9',  'IN05',  'PU', 'NA0', '甲站', 'SA1', '外務一', '2024-05-09 12:00', 1, 'CLK'),
 ('a10', 'IN06',  'PU', 'NA0', '甲站', 'SA1', '外務一', '2024-05-09 06:59:59', 1, 'CLK'),
 ('a11', 'IN07',  'AF', 'NA0', '甲站', 'NB0', '乙站',   '2024-05-10 07:00', 1, 'CLK'),
 ('a12', 'OUT01', 'DF', 'NA0', '甲站', 'NB0', '乙站',   '2024-05-09 13:00', 3, 'CLK'),
 ('a13', 'OUT02', 'OD', 'NA0', '甲站', 'SA2', '外務二', '2024-05-09 14:00', 1, 'CLK'),
 ('a14', 'OUT02', 'PU', 'NA0', '甲站', 'SA1', '外務一', '2024-05-08 14:00', 1, 'CLK'),
 ('a15', 'OUT03', 'DF', 'NA0', '甲站', 'NB0', '乙站',   '2024-05-09 15:00', 1, 'CLK'),
 ('a16', 'OUT03', 'AF', 'NB0', '乙站', 'NA0', '甲站',   '2024-05-09 18:00', 1, 'NBU'),
 ('a17', 'Q''1',  'AF', '站''1', '引號站', 'NA0', '甲站', '2024-05-09 16:00', 1, 'CLK'),
 ('a18', 'IN08',  'OK', 'NA0', '甲站', 'SA1', '外務一', '2024-05-09 16:00', 1, 'CLK');
)";

}  // namespace

class tst_inoutmonitor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(env_.start(now_at, fixture, &why), qPrintable(why));
    }

    void cleanupTestCase() { env_.stop(); }

    void query_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("station");
        QTest::addColumn<QStringList>("jobnos");
        // IN02's shipping scan lies before the period: sought at any date.
        // IN03 went out later, under a lower-case code. IN04 was shipped at
        // another station only. IN05 twice alike: once. IN06 and IN07: the
        // ends of the period. OUT02 came in the day before.
        QTest::newRow("in without out") << int(inoutmonitor::Page::InWithoutOut) << "NA0"
                                        << QStringList{"IN01", "IN04", "IN05", "IN07"};
        QTest::newRow("code in another case") << int(inoutmonitor::Page::InWithoutOut) << "na0"
                                              << QStringList{"IN01", "IN04", "IN05", "IN07"};
        QTest::newRow("out without in") << int(inoutmonitor::Page::OutWithoutIn) << "NA0"
                                        << QStringList{"OUT01", "OUT03"};
        QTest::newRow("quote and Chinese") << int(inoutmonitor::Page::InWithoutOut) << "站'1"
                                           << QStringList{"Q'1"};
        QTest::newRow("unknown station") << int(inoutmonitor::Page::InWithoutOut) << "' OR ''='"
                                         << QStringList{};
    }

    void query()
    {
        QFETCH(int, page);
        QFETCH(QString, station);
        QFETCH(QStringList, jobnos);
        RecordSet rows;
        QString failure;
        QVERIFY2(monitortest::run(env_, &rows, inoutmonitor::in_out(inoutmonitor::Page(page), station, from, to),
                                  &failure),
                 qPrintable(failure));
        QCOMPARE(monitortest::column(rows, "jobno"), jobnos);
    }

    void columns_of_a_row()
    {
        RecordSet rows;
        QVERIFY(monitortest::run(env_, &rows, inoutmonitor::in_out(inoutmonitor::Page::OutWithoutIn, "NA0", from, to)));
        QCOMPARE(rows.record_count(), 2);
        QCOMPARE(rows.value(0, "pcs").toInt(), 3);
        QCOMPARE(rows.value(0, "ctrno").toString(), QStringLiteral("NB0"));
        QCOMPARE(rows.value(0, "ctrname").toString(), QStringLiteral("乙站"));
        QCOMPARE(rows.value(0, "loc_name").toString(), QStringLiteral("甲站"));
        QCOMPARE(rows.value(0, "operator").toString(), QStringLiteral("CLK"));
        QCOMPARE(rows.value(0, "date").toDateTime(), QDateTime(QDate(2024, 5, 9), QTime(13, 0)));
        QVERIFY(rows.value(0, "jobno_p2").isNull());
    }

    void titles()
    {
        QCOMPARE(inoutmonitor::title(inoutmonitor::Page::InWithoutOut), QStringLiteral("有進無出"));
        QCOMPARE(inoutmonitor::title(inoutmonitor::Page::OutWithoutIn), QStringLiteral("有出無進"));
        QCOMPARE(inoutmonitor::counterpart_titles(inoutmonitor::Page::InWithoutOut),
                 (QStringList{"來源代號", "來源"}));
        QCOMPARE(inoutmonitor::counterpart_titles(inoutmonitor::Page::OutWithoutIn),
                 (QStringList{"去向代號", "去向"}));
    }

private:
    ScanStation env_;
};

QTEST_MAIN(tst_inoutmonitor)
#include "tst_inoutmonitor.moc"
