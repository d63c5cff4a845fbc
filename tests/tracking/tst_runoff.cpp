// The network flow's two counts against a test database: distinct waybills
// per station with the station's name, and the network's distinct waybills;
// a waybill at three stations counts in each row but once in the total;
// scans without a station count only in the total; both ends of the period.
// The window: its default period, the counts, the refusal of a reversed or
// too long period and a failed count keeping the last figures.

#include "inoutmonitor.h"
#include "loginvalues.h"
#include "monitorrows.h"
#include "monitorrules.h"
#include "s_runoff_frm.h"
#include "scriptedseam.h"
#include "tracking_module.h"

#include <QLabel>

#include <QtTest>

namespace {

const QDateTime now_at(QDate(2024, 5, 10), QTime(9, 0));
const QDateTime from(QDate(2024, 5, 9), QTime(8, 0));
const QDateTime to(QDate(2024, 5, 10), QTime(8, 0));

// W1 at three stations (twice at NA0); W2 at NA0 only; W3 without a
// station; W4 and W5 just outside the period; ZZ9 is no station of stat.
const char* const fixture = R"(
DELETE FROM stat WHERE stano IN ('NA0', 'NB0', 'NC0', 'ZZ9', '站''1');
INSERT INTO stat (stano, station) VALUES ('NA0', '甲站'), ('NB0', '乙站'), ('NC0', '丙站'), ('站''1', '引號站');
INSERT INTO pod (mani_id, jobno, stat_code, loc_code, "date", pcs) VALUES
 ('r1',  'W1', 'PU', 'NA0', '2024-05-09 08:00', 1),
 ('r2',  'W1', 'DF', 'NA0', '2024-05-09 09:00', 1),
 ('r3',  'W1', 'AF', 'NB0', '2024-05-09 12:00', 1),
 ('r4',  'W1', 'DF', 'NB0', '2024-05-09 13:00', 1),
 ('r5',  'W1', 'AF', 'NC0', '2024-05-10 08:00', 1),
 ('r6',  'W2', 'PU', 'NA0', '2024-05-09 10:00', 1),
 ('r7',  'W3', 'PU', '',    '2024-05-09 10:00', 1),
 ('r8',  'W3', 'DF', NULL,  '2024-05-09 11:00', 1),
 ('r9',  'W4', 'PU', 'NA0', '2024-05-09 07:59:59', 1),
 ('r10', 'W5', 'PU', 'NA0', '2024-05-10 08:00:01', 1),
 ('r11', 'W6', 'PU', 'ZZ9', '2024-05-09 10:00', 1),
 ('r12', 'W7', 'PU', '站''1', '2024-05-09 10:00', 1);
)";

}  // namespace

class tst_runoff : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(env_.start(now_at, fixture, &why), qPrintable(why));
        register_tracking();
        ScanStation::login_clerk();
    }

    void cleanupTestCase() { env_.stop(); }

    void stations()
    {
        RecordSet rows;
        QString failure;
        QVERIFY2(monitortest::run(env_, &rows, inoutmonitor::runoff_stations(from, to), &failure),
                 qPrintable(failure));
        QCOMPARE(by_station(rows), (QStringList{"NA0 甲站 2", "NB0 乙站 1", "NC0 丙站 1", "ZZ9  1", "站'1 引號站 1"}));
    }

    void total()
    {
        RecordSet rows;
        QVERIFY(monitortest::run(env_, &rows, inoutmonitor::runoff_total(from, to)));
        QCOMPARE(rows.record_count(), 1);
        // W1, W2, W3 (no station), W6, W7: the rows add up to six.
        QCOMPARE(rows.value(0, "cou").toInt(), 5);
    }

    void empty_period()
    {
        RecordSet rows;
        QVERIFY(monitortest::run(env_, &rows, inoutmonitor::runoff_stations(to.addYears(5), to.addYears(5))));
        QCOMPARE(rows.record_count(), 0);
        QVERIFY(monitortest::run(env_, &rows, inoutmonitor::runoff_total(to.addYears(5), to.addYears(5))));
        QCOMPARE(rows.value(0, "cou").toInt(), 0);
    }

    void window_counts()
    {
        ScriptedSeam seam;
        Win w(QStringLiteral("s_runoff_Form"));
        QVERIFY(w.form());
        QCOMPARE(w->windowTitle(), QStringLiteral("網絡流量表"));
        // Yesterday 08:00 to today 08:00: the fixture's period.
        QCOMPARE(w.form()->period.from(), from);
        QCOMPARE(w.form()->period.to(), to);
        QCOMPARE(monitortest::child<QLabel>(w, "Label4")->text(), QStringLiteral("0"));
        monitortest::click(w, "BitBtn1");
        QVERIFY2(seam.texts().isEmpty(), qPrintable(seam.texts().join('|')));
        auto* rows = w->findChild<RecordSet*>(QStringLiteral("ADOQuery"));
        QCOMPARE(by_station(*rows), (QStringList{"NA0 甲站 2", "NB0 乙站 1", "NC0 丙站 1", "ZZ9  1", "站'1 引號站 1"}));
        QCOMPARE(monitortest::child<QLabel>(w, "Label4")->text(), QStringLiteral("5"));

        // A reversed period and one longer than a month are refused; the
        // figures stay.
        w.form()->period.set({to, from});
        monitortest::click(w, "BitBtn1");
        w.form()->period.set({from.addDays(-32), to});
        monitortest::click(w, "BitBtn1");
        QCOMPARE(seam.texts(), (QStringList{monitor::text_period_reversed, Ts_runoff_Form::text_too_long}));
        QCOMPARE(monitortest::child<QLabel>(w, "Label4")->text(), QStringLiteral("5"));
        QCOMPARE(rows->record_count(), 5);

        // A failed count: the error, and the last figures stay.
        seam.clear();
        w.form()->period.set({from, to});
        QVERIFY(env_.db->exec(QStringLiteral("REVOKE SELECT ON pod FROM kestrova_station")));
        monitortest::click(w, "BitBtn1");
        QVERIFY(env_.db->exec(QStringLiteral("GRANT SELECT ON pod TO kestrova_station")));
        QCOMPARE(seam.texts(), QStringList{"流量統計失敗！！！"});
        QCOMPARE(seam.messages().first().title, QStringLiteral("錯誤"));
        QCOMPARE(monitortest::child<QLabel>(w, "Label4")->text(), QStringLiteral("5"));
        QCOMPARE(rows->record_count(), 5);
    }

private:
    // "code name count" per row, in code order as the program compares
    // texts (the server's order follows its collation).
    static QStringList by_station(const RecordSet& rows)
    {
        QStringList out;
        const QStringList codes = monitortest::column(rows, "loc_code");
        const QStringList names = monitortest::column(rows, "station");
        const QStringList counts = monitortest::column(rows, "cou");
        for (int i = 0; i < codes.size(); ++i)
            out << codes.at(i) + ' ' + names.at(i) + ' ' + counts.at(i);
        out.sort();
        return out;
    }

    using Win = monitortest::Window<Ts_runoff_Form>;
    ScanStation env_;
};

QTEST_MAIN(tst_runoff)
#include "tst_runoff.moc"
