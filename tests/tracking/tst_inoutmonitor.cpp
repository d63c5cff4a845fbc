// The in-out monitor against a test database: what comes in without going
// out at a station and the reverse, the partner sought at any date, both
// ends of the period, the station compared without regard to case and bound
// as a value (a code with a quote and Chinese letters); the window: its
// station rule, tabs and titles, the count in the caption, the refusals
// (offline, a reversed period) and the printout.

#include "inoutmonitor.h"
#include "loginvalues.h"
#include "monitorrows.h"
#include "monitorrules.h"
#include "recordset.h"
#include "reportprint.h"
#include "s_inout_managefrm.h"
#include "scriptedseam.h"
#include "tracking_module.h"

#include <QFile>
#include <QLineEdit>
#include <QTabWidget>

#include <QtTest>

namespace {

// The in-out query is run both directly, through inoutmonitor::in_out, and through the window's
// controls, against one fixture and one fixed clock. now_at is the hour given to the test
// environment; from and to span the 24 hours that end there. The window's default period has the
// same two ends, so an untouched window lists the same rows as a direct query. The fixture's times
// lie on, just outside and between these ends, so moving one of them changes the expected lists.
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
 ('a18', 'IN08',  'OK', 'NA0', '甲站', 'SA1', '外務一', '2024-05-09 16:00', 1, 'CLK'),
 ('a19', 'IN00',  'PU', 'NA0', '甲站', 'SA1', '外務一', '2024-05-09 20:00', 1, 'CLK');
)";

}  // namespace

class tst_inoutmonitor : public QObject {
    Q_OBJECT

private slots:
    // Starts the environment once for the whole class. If the start fails, the reason in why is
    // reported and QtTest runs none of the tests.
    void initTestCase()
    {
        QString why;
        QVERIFY2(env_.start(now_at, fixture, &why), qPrintable(why));
        register_tracking();
    }

    void cleanupTestCase() { env_.stop(); }

    // QtTest calls this before each test function and each data row. The station matters: the
    // window takes its starting station from the login, and the lists expected of an untouched
    // window are those of NA0.
    void init()
    {
        LoginValues& l = ScanStation::login_clerk();
        l.login_userid = QStringLiteral("CLK");
        l.login_station_code = QStringLiteral("NA0");
        l.login_station_name = QStringLiteral("甲站");
    }

    // The expected lists follow the scan time, not the waybill number: IN00, the fixture's last
    // row, was scanned at 20:00 and so stands after IN05 at 12:00 and before IN07 on the next day.
    // PU and AF scans count as coming in, DF and OD as going out; IN08 has an OK scan alone and is
    // in neither list.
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
                                        << QStringList{"IN01", "IN04", "IN05", "IN00", "IN07"};
        // Scan a5 is stored under na0, so case is ignored on both sides: in the station asked for
        // here and in the stored code.
        QTest::newRow("code in another case") << int(inoutmonitor::Page::InWithoutOut) << "na0"
                                              << QStringList{"IN01", "IN04", "IN05", "IN00", "IN07"};
        // OUT01 has no other scan. OUT03 did come in, but at NB0 (a16), which does not count for
        // NA0.
        QTest::newRow("out without in") << int(inoutmonitor::Page::OutWithoutIn) << "NA0"
                                        << QStringList{"OUT01", "OUT03"};
        QTest::newRow("quote and Chinese") << int(inoutmonitor::Page::InWithoutOut) << "站'1"
                                           << QStringList{"Q'1"};
        // Pasted between quotes into a statement, this text would read = '' OR ''='' and match
        // every row. As a bound value it is a station code that no row has, hence the empty list.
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
        // The whole list is compared, so a wrong order fails, and so would IN05 listed once for
        // each of its two equal scans.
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
        // OUT01 has no in scan, so jobno_p2 has to be null; an empty string would not pass.
        QVERIFY(rows.value(0, "jobno_p2").isNull());
    }

    void titles()
    {
        QCOMPARE(inoutmonitor::title(inoutmonitor::Page::InWithoutOut), QStringLiteral("有進無出"));
        QCOMPARE(inoutmonitor::title(inoutmonitor::Page::OutWithoutIn), QStringLiteral("有出無進"));
        // The code's title comes first and the name's second; the window puts them over ctrno and
        // ctrname in that order, as window_query_and_tabs checks.
        QCOMPARE(inoutmonitor::counterpart_titles(inoutmonitor::Page::InWithoutOut),
                 (QStringList{"來源代號", "來源"}));
        QCOMPARE(inoutmonitor::counterpart_titles(inoutmonitor::Page::OutWithoutIn),
                 (QStringList{"去向代號", "去向"}));
    }

    // --- the window ---------------------------------------------------------------

    void window_opens()
    {
        // Made before the window and so destroyed after it: the seam is still there while the
        // window goes.
        ScriptedSeam seam;
        Win w(form);
        QVERIFY(w.form());
        QCOMPARE(w->objectName(), QStringLiteral("s_inout_manageForm"));
        QCOMPARE(w->windowTitle(), QStringLiteral("進出監控"));
        auto* pages = monitortest::child<QTabWidget>(w, "PageControl1");
        QCOMPARE(pages->tabText(0), QStringLiteral("有進無出"));
        QCOMPARE(pages->tabText(1), QStringLiteral("有出無進"));
        QCOMPARE(pages->currentIndex(), 0);
        QCOMPARE(w.form()->period.from(), now_at.addDays(-1));
        QCOMPARE(w.form()->period.to(), now_at);
        QCOMPARE(monitortest::child<QLineEdit>(w, "Edit_stano")->text(), QStringLiteral("甲站"));
        QCOMPARE(w.form()->station->code(), QStringLiteral("NA0"));
        // A clerk keeps the own station.
        QVERIFY(!monitortest::child<QWidget>(w, "Edit_stano")->isEnabled());
        QVERIFY(!monitortest::child<QWidget>(w, "BitBtn_stano")->isEnabled());
        for (const char* hidden : {"BitBtn_add", "BitBtn_save", "BitBtn_edit", "BitBtn_delete", "Panel2"})
            QVERIFY2(monitortest::child<QWidget>(w, hidden)->isHidden(), hidden);
        for (const char* shown : {"BitBtn_excel", "BitBtn_print", "BitBtn_close"})
            QVERIFY2(monitortest::child<QWidget>(w, shown)->isVisible(), shown);
        auto* grid = monitortest::child<DataGrid>(w, "DBEh");
        QCOMPARE(monitortest::column_title(grid, "ctrno"), QStringLiteral("來源代號"));
        QVERIFY(!monitortest::column_shown(grid, "jobno_p2"));
    }

    void admin_chooses_station()
    {
        login().login_group = QStringLiteral("admin1");
        ScriptedSeam seam;
        Win w(form);
        QVERIFY(monitortest::child<QWidget>(w, "Edit_stano")->isEnabled());
        // The login is still at NA0. Getting Q'1, the one waybill of 站'1, shows that the query
        // takes the chosen station and not the login's.
        w.form()->station->choose(QStringLiteral("站'1"), QStringLiteral("引號站"));
        monitortest::click(w, "bitbtn_server");
        QVERIFY2(seam.texts().isEmpty(), qPrintable(seam.texts().join('|')));
        QCOMPARE(monitortest::column(*rows(w), "jobno"), QStringList{"Q'1"});
    }

    void window_query_and_tabs()
    {
        ScriptedSeam seam;
        Win w(form);
        monitortest::click(w, "bitbtn_server");
        QVERIFY2(seam.texts().isEmpty(), qPrintable(seam.texts().join('|')));
        QCOMPARE(monitortest::column(*rows(w), "jobno"), (QStringList{"IN01", "IN04", "IN05", "IN00", "IN07"}));
        // The caption counts listed rows, not scans: IN05 was scanned twice and makes one of the
        // five.
        QCOMPARE(w->windowTitle(), QStringLiteral("有進無出  共查到記錄5筆"));

        // The grid titles follow the tab at once; rows and caption follow with the next click on
        // bitbtn_server.
        monitortest::child<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
        auto* grid = monitortest::child<DataGrid>(w, "DBEh");
        QCOMPARE(monitortest::column_title(grid, "ctrno"), QStringLiteral("去向代號"));
        QCOMPARE(monitortest::column_title(grid, "ctrname"), QStringLiteral("去向"));
        // Switching tabs keeps the list until the next run.
        QCOMPARE(rows(w)->record_count(), 5);
        monitortest::click(w, "bitbtn_server");
        QCOMPARE(monitortest::column(*rows(w), "jobno"), (QStringList{"OUT01", "OUT03"}));
        QCOMPARE(w->windowTitle(), QStringLiteral("有出無進  共查到記錄2筆"));
    }

    void window_refusals()
    {
        ScriptedSeam seam;
        Win w(form);
        monitortest::click(w, "bitbtn_server");
        // Five rows to start from: a refused query has to leave the old list standing, which an
        // empty list could not show.
        QCOMPARE(rows(w)->record_count(), 5);

        // The flag belongs to the shared login values and outlives this window, so it is set back
        // below.
        login().login_online = false;
        monitortest::click(w, "bitbtn_server");
        QCOMPARE(seam.texts(), QStringList{"服務器已經中斷，請重新連接！！！"});
        QCOMPARE(seam.messages().first().title, QStringLiteral("警告"));
        QCOMPARE(rows(w)->record_count(), 5);
        login().login_online = true;

        seam.clear();
        w.form()->period.set({now_at, now_at.addSecs(-60)});
        monitortest::click(w, "bitbtn_server");
        QCOMPARE(seam.texts(), QStringList{monitor::text_period_reversed});
        QCOMPARE(rows(w)->record_count(), 5);
    }

    void print()
    {
        ScriptedSeam seam;
        Win w(form);
        // Nothing to print before a query.
        monitortest::click(w, "BitBtn_print");
        QVERIFY(seam.texts().isEmpty());
        QVERIFY(seam.dialogs().isEmpty());

        monitortest::click(w, "bitbtn_server");
        const QString path = report_template_path(QStringLiteral("s_outin.frf"));
        QVERIFY2(!path.isEmpty(), "the station has no s_outin.frf");
        // Moving the template away makes it missing for one click. It is moved back before the
        // comparisons, because a failing QCOMPARE leaves the function at once and the file would
        // stay away for later runs.
        QVERIFY(QFile::rename(path, path + QStringLiteral(".away")));
        monitortest::click(w, "BitBtn_print");
        QVERIFY(QFile::rename(path + QStringLiteral(".away"), path));
        QCOMPARE(seam.texts(), QStringList{"s_outin.frf文件不存在！！！"});
        QCOMPARE(seam.messages().first().title, QStringLiteral("提示"));

        seam.clear();
        // Sorted by waybill number, then previewed.
        seam.on_dialog([](QDialog*) { return 0; });
        monitortest::click(w, "BitBtn_print");
        QVERIFY2(seam.texts().isEmpty(), qPrintable(seam.texts().join('|')));
        QCOMPARE(seam.dialogs().size(), 1);
        // Printing sorts the window's own record set: the query had IN00 in fourth place, after
        // IN05, and now it leads.
        QCOMPARE(monitortest::column(*rows(w), "jobno"), (QStringList{"IN00", "IN01", "IN04", "IN05", "IN07"}));
    }

private:
    using Win = monitortest::Window<Ts_inout_manageForm>;
    const QString form = QStringLiteral("s_inout_managefOrm");

    static RecordSet* rows(QWidget* w) { return w->findChild<RecordSet*>(QStringLiteral("ADOQuery")); }

    ScanStation env_;
};

// The moc include below is needed because the Q_OBJECT class stands in a source file and not in a
// header.
QTEST_MAIN(tst_inoutmonitor)
#include "tst_inoutmonitor.moc"
