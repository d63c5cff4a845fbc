// The whole-bag monitor against a test database: its four statements over
// a small set of whole-bag records, with and without a counterpart, station
// codes of another case and with quotes. The program clock stands at
// 2024-05-10 07:00, so the period opens as 2024-05-09 07:00 to 2024-05-10
// 07:00.

#include "../operations/scanstation.h"

#include "bagmonitor.h"
#include "recordset.h"
#include "serverlink.h"
#include "tracking_module.h"

#include <QtTest>

namespace {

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

}  // namespace

class tst_bagmonitor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(env_.start(now_at, fixture, &why), qPrintable(why));
        register_tracking();
    }

    void cleanupTestCase() { env_.stop(); }

    void statements_data()
    {
        using S = bagmonitor::Side;
        using K = bagmonitor::Kind;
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
        const QSqlDatabase db = env_.module->ADOConnection.database(&error);
        QVERIFY2(rows.open_query(db, s.sql, s.values, &error), qPrintable(error.text));
        QStringList got;
        for (int row = 0; row < rows.record_count(); ++row)
            got << rows.value(row, QStringLiteral("bagno")).toString() + QLatin1Char('/') +
                       rows.value(row, QStringLiteral("ctrno")).toString();
        QCOMPARE(got, bags);
    }

private:
    ScanStation env_;
};

QTEST_MAIN(tst_bagmonitor)
#include "tst_bagmonitor.moc"
