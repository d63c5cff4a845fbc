// The bag-problem window and its procedure against a test database: the
// bags by flight time and by bag numbers, the bagging scans of the current
// bag, and "問題", which writes a problem record for every waybill of every
// listed bag through st_kestrova_bagproblem20060322. The program clock
// stands at 2024-05-10 07:00, so the period opens as 2024-05-09 07:00 to
// 2024-05-10 07:00.

#include "../operations/scanstation.h"
#include "trywait.h"

#include "bagproblem.h"
#include "formregistry.h"
#include "heldtable.h"
#include "loginvalues.h"
#include "mdihost.h"
#include "recordset.h"
#include "s_problem_bagmanagefrm.h"
#include "scriptedseam.h"
#include "serverlink.h"
#include "statformparts.h"
#include "tracking_module.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

const QDateTime now_at(QDate(2024, 5, 10), QTime(7, 0));

// TPE ships bags PB2 (flight 09:00), PB1 (12:00) and PB3 (20:00, another
// flight) in the period, PB4 leaves before it. PB1 holds PW2 and PW1
// (bagged in that order) and the shipping scan PW3 carries it only in c1;
// PW4 of PB2 has no waybill record. tpe02 is a disabled user.
const char* const fixture = R"(
INSERT INTO staff (userid, name, ns_code, station, "group", level) VALUES
 ('tpe01', '陳怡君', 'TPE', '臺北中山站', 'STATION', true),
 ('tpe02', '停用者', 'TPE', '臺北中山站', 'STATION', false)
ON CONFLICT DO NOTHING;
INSERT INTO bagtobag (bagno, stat_code, loc_code, loc_name, ctrno, ctrname, "date", weig, pcs, airno, air_date, operator) VALUES
 ('PB1', 'DF', 'TPE', '臺北中山站', 'TYN', '桃園分撥中心', '2024-05-09 10:00', 3.50, 2, 'CI101', '2024/05/09 12:00:00', 'tpe01'),
 ('PB2', 'DF', 'TPE', '臺北中山站', 'KHH', '高雄前鎮站', '2024-05-09 08:00', 1.25, 1, 'CI101', '2024/05/09 09:00:00', 'tpe01'),
 ('PB3', 'DF', 'TPE', '臺北中山站', 'TYN', '桃園分撥中心', '2024-05-09 18:00', 0.75, 1, 'BR202', '2024/05/09 20:00:00', 'tpe01'),
 ('PB4', 'DF', 'TPE', '臺北中山站', 'TYN', '桃園分撥中心', '2024-05-08 05:00', 2.00, 1, 'CI101', '2024/05/08 06:00:00', 'tpe01');
INSERT INTO pod (jobno, stat_code, loc_code, loc_name, "date", pcs, bagno, c1) VALUES
 ('PW1', 'BI', 'TPE', '臺北中山站', '2024-05-09 09:10', 1, 'PB1', NULL),
 ('PW2', 'BI', 'TPE', '臺北中山站', '2024-05-09 09:05', 2, 'pb1', NULL),
 ('PW3', 'DF', 'TPE', '臺北中山站', '2024-05-09 10:00', 1, NULL, 'PB1'),
 ('PW4', 'BI', 'TPE', '臺北中山站', '2024-05-09 07:30', 1, 'PB2', NULL),
 ('PW5', 'BI', 'TPE', '臺北中山站', '2024-05-09 17:00', 1, 'PB3', NULL),
 ('PW6', 'BI', 'TPE', '臺北中山站', '2024-05-08 04:00', 1, 'PB4', NULL);
INSERT INTO manifest (jobno, datem, pcs, actual, hub, dest, enaddr2, clno, shipp, consin, cnaddr, manino) VALUES
 ('PW1', '2024-05-09 08:00', 1, 1.25, 'H1', 'TYN', '桃園', 'C1', '甲客戶', '收件一', '桃園市一路', 'M1'),
 ('PW2', '2024-05-09 08:00', 2, 2.50, 'H1', 'TYN', '桃園', 'C1', '甲客戶', '收件二', '桃園市二路', 'M1'),
 ('PW5', '2024-05-09 08:00', 1, 0.75, 'H2', 'TYN', '桃園', 'C2', '乙客戶', '收件五', '桃園市五路', 'M2');
)";

const QString problems_sql = QStringLiteral(
    "SELECT jobno || '/' || bagno || '/' || stat_name || '/' || loc_code || '/' || operator FROM pod"
    " WHERE stat_code = 'BP' ORDER BY jobno, id");

template <class T>
T* child(const QObject* parent, const QString& name)
{
    T* found = parent ? parent->findChild<T*>(name) : nullptr;
    if (!found)
        qWarning("no %s", qPrintable(name));
    return found;
}

QStringList column_values(const RecordSet* rows, const QString& name)
{
    QStringList out;
    for (int row = 0; rows && rows->is_active() && row < rows->record_count(); ++row)
        out << rows->value(row, name).toString();
    return out;
}

QStringList totals(QWidget* w, const char* bar)
{
    QStringList out;
    for (int i = 0; i < 6; ++i)
        out << statform::panel(child<QStatusBar>(w, QLatin1String(bar)), i)->text();
    return out;
}

void click(QWidget* w, const char* button)
{
    QTest::mouseClick(child<QPushButton>(w, QLatin1String(button)), Qt::LeftButton);
}

struct Window {
    QPointer<QWidget> w;
    ~Window() { delete w.data(); }
    QWidget* operator->() const { return w; }
    operator QWidget*() const { return w; }
    Ts_problem_bagmanageform* form() const { return qobject_cast<Ts_problem_bagmanageform*>(w); }
};

}  // namespace

class tst_bagproblem : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(env_.start(now_at, fixture, &why), qPrintable(why));
        register_tracking();
    }

    void cleanupTestCase() { env_.stop(); }

    void init()
    {
        ScanStation::login_clerk(QStringLiteral("3"));
        QVERIFY(env_.db->exec(QStringLiteral("DELETE FROM pod WHERE stat_code = 'BP'")));
        QVERIFY(env_.log_in());
    }

    void opens_as_registered()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        QVERIFY(w.form());
        QCOMPARE(w->windowTitle(), QStringLiteral("裝袋問題管理"));
        auto* ways = child<QTabWidget>(w, "PageControl2");
        QCOMPARE(ways->tabText(0), QStringLiteral("按航班時間查詢"));
        QCOMPARE(ways->tabText(1), QStringLiteral("按袋號查詢"));
        QCOMPARE(ways->currentIndex(), 0);
        QCOMPARE(child<QTabWidget>(w, "PageControl1")->currentIndex(), 0);
        QCOMPARE(period(w, "DateTime_11", "time_11"), now_at.addDays(-1));
        QCOMPARE(period(w, "DateTime_22", "time_22"), now_at);
        QCOMPARE(totals(w, "StatusBar1"), (QStringList{"記錄數", "0", "票數", "0", "重量", "0.00"}));
        QCOMPARE(totals(w, "StatusBar2"), (QStringList{"票數", "0", "件數", "0", "重量", "0.00"}));
        QCOMPARE(child<QPushButton>(w, "BitBtn_problem")->text(), QStringLiteral("問題"));
        QVERIFY(seam.texts().isEmpty());
    }

    // By flight time: the bags whose flight leaves in the period, by
    // departure; a flight number narrows them and is bound as typed.
    void by_flight_time_data()
    {
        QTest::addColumn<QString>("airno");
        QTest::addColumn<QStringList>("bags");
        QTest::addColumn<QStringList>("bar");
        QTest::newRow("any flight") << "" << QStringList{"PB2", "PB1", "PB3"}
                                    << QStringList{"記錄數", "3", "票數", "4", "重量", "5.50"};
        QTest::newRow("one flight") << "  CI101 " << QStringList{"PB2", "PB1"}
                                    << QStringList{"記錄數", "2", "票數", "3", "重量", "4.75"};
        QTest::newRow("quote and Chinese") << "CI'1航班" << QStringList{}
                                           << QStringList{"記錄數", "0", "票數", "0", "重量", "0.00"};
    }

    void by_flight_time()
    {
        QFETCH(QString, airno);
        QFETCH(QStringList, bags);
        QFETCH(QStringList, bar);
        ScriptedSeam seam;
        Window w{open_window()};
        child<QComboBox>(w, "ComboBox_airno")->setEditText(airno);
        click(w, "BitBtn1");
        QVERIFY(w.form()->ADOQuery1->is_active());
        QCOMPARE(column_values(w.form()->ADOQuery1, "bagno"), bags);
        QCOMPARE(totals(w, "StatusBar1"), bar);
        QVERIFY(seam.texts().isEmpty());
    }

    // By bag numbers: each line trimmed, blank lines skipped (the first one
    // too), without regard to case; an empty memo runs no query.
    void by_bag_numbers()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        auto* memo = child<QPlainTextEdit>(w, "Memo");
        memo->setPlainText(QStringLiteral("\n  pb3 \n\nPB4\nNOSUCH"));
        click(w, "BitBtn3");
        QCOMPARE(column_values(w.form()->ADOQuery1, "bagno"), (QStringList{"PB3", "PB4"}));
        QCOMPARE(totals(w, "StatusBar1").at(1), QStringLiteral("2"));

        memo->setPlainText(QStringLiteral(" \n \n"));
        click(w, "BitBtn3");
        QCOMPARE(column_values(w.form()->ADOQuery1, "bagno"), (QStringList{"PB3", "PB4"}));
        QVERIFY(seam.texts().isEmpty());
    }

    // The second page: the bagging scans of the current bag only, by scan
    // time, a waybill without its record still listed; "問題" off there.
    void bag_contents()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        child<QPlainTextEdit>(w, "Memo")->setPlainText(QStringLiteral("PB1\nPB2"));
        click(w, "BitBtn3");
        auto* pages = child<QTabWidget>(w, "PageControl1");
        auto* problem = child<QPushButton>(w, "BitBtn_problem");
        pages->setCurrentIndex(1);
        QVERIFY(!problem->isEnabled());
        QTRY_VERIFY(w.form()->ADOQuery2->is_active());
        QCOMPARE(column_values(w.form()->ADOQuery2, "jobno"), (QStringList{"PW2", "PW1"}));
        QCOMPARE(column_values(w.form()->ADOQuery2, "manino"), (QStringList{"M1", "M1"}));
        QCOMPARE(totals(w, "StatusBar2"), (QStringList{"票數", "2", "件數", "3", "重量", "3.75"}));

        pages->setCurrentIndex(0);
        QVERIFY(problem->isEnabled());
        w.form()->ADOQuery1->set_current(1);
        pages->setCurrentIndex(1);
        QTRY_COMPARE(column_values(w.form()->ADOQuery2, "jobno"), QStringList{"PW4"});
        QCOMPARE(column_values(w.form()->ADOQuery2, "shipp"), QStringList{""});
        QCOMPARE(totals(w, "StatusBar2"), (QStringList{"票數", "1", "件數", "1", "重量", "0.00"}));
        QVERIFY(seam.texts().isEmpty());
    }

    // "問題" writes a record for every waybill of every listed bag, not only
    // the selected one, stamped with the acting user and station; the reason
    // is kept as typed (trimmed). A repeat writes nothing twice.
    void problem_for_every_listed_bag()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        click(w, "BitBtn1");
        QCOMPARE(w.form()->ADOQuery1->record_count(), 3);
        const QString reason = QStringLiteral("袋子\"破損\" it's 😀");

        QCOMPARE(run_problem(seam, w, QStringLiteral("  ") + reason + QStringLiteral(" ")), int(QDialog::Accepted));
        QCOMPARE(seam.texts(), (QStringList{Ts_problem_bagmanageform::text_ask_problem,
                                            QStringLiteral("你真的要對以下袋號輸入“") + reason + QStringLiteral("”嗎？"),
                                            QStringLiteral("成功插入裝袋問題POD共4筆！！！")}));
        QCOMPARE(seam.messages().first().default_button, seam::No);
        const QString r = reason;
        QCOMPARE(env_.db->rows(problems_sql),
                 (QStringList{"PW1/PB1/" + r + "/TPE/tpe01", "PW2/pb1/" + r + "/TPE/tpe01",
                              "PW4/PB2/" + r + "/TPE/tpe01", "PW5/PB3/" + r + "/TPE/tpe01"}));

        seam.clear();
        QCOMPARE(run_problem(seam, w, reason.toUpper()), int(QDialog::Accepted));
        QCOMPARE(seam.texts().last(), QStringLiteral("成功插入裝袋問題POD共0筆！！！"));
        QCOMPARE(env_.db->rows(QStringLiteral("SELECT count(*) FROM pod WHERE stat_code = 'BP'")), QStringList{"4"});
    }

    // The dialog: an empty reason asks nothing; No to either question
    // writes nothing; Enter in the reason moves on to ">>".
    void problem_questions()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        click(w, "BitBtn1");

        seam.answer(seam::No);
        click(w, "BitBtn_problem");
        QVERIFY(seam.dialogs().isEmpty());

        int shown_after_empty = -1;
        seam.answer(seam::Yes);
        seam.on_dialog([&](QDialog* d) -> int {
            auto* reason = child<QComboBox>(d, "ComboBox_bp");
            if (!QTest::qWaitFor([&] { return reason->hasFocus() || reason->lineEdit()->hasFocus(); }))
                return -4;
            reason->setEditText(QStringLiteral("   "));
            click(d, "BitBtn2");
            shown_after_empty = seam.messages().size();
            reason->setEditText(QStringLiteral("遺失"));
            QTest::keyClick(reason->lineEdit(), Qt::Key_Return);
            if (!child<QPushButton>(d, "BitBtn2")->hasFocus())
                return -1;
            seam.answer(seam::No);
            click(d, "BitBtn2");
            return d->isVisible() ? d->result() : -2;
        });
        click(w, "BitBtn_problem");
        QCOMPARE(seam.dialogs(), QStringList{"s_problem_bagdialog"});
        QCOMPARE(shown_after_empty, 2);
        QCOMPARE(seam.texts().size(), 3);
        QCOMPARE(env_.db->rows(QStringLiteral("SELECT count(*) FROM pod WHERE stat_code = 'BP'")), QStringList{"0"});
    }

    // A user the server does not know: the call is refused, the warning
    // shown, the dialog stays open and nothing is written.
    void problem_refused_for_unknown_user()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        click(w, "BitBtn1");
        login().login_userid = QStringLiteral("ghost");
        QCOMPARE(run_problem(seam, w, QStringLiteral("遺失")), -1);
        QCOMPARE(seam.texts().last(), Ts_problem_bagmanageform::text_insert_failed);
        QCOMPARE(seam.messages().last().icon, seam::Icon::Warning);
        QCOMPARE(env_.db->rows(QStringLiteral("SELECT count(*) FROM pod WHERE stat_code = 'BP'")), QStringList{"0"});
    }

    // An empty list has nothing to write: "問題" asks nothing.
    void problem_needs_bags()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        click(w, "BitBtn_problem");
        QVERIFY(seam.texts().isEmpty());
        child<QComboBox>(w, "ComboBox_airno")->setEditText(QStringLiteral("NONE"));
        click(w, "BitBtn1");
        click(w, "BitBtn_problem");
        QVERIFY(seam.texts().isEmpty());
        QVERIFY(!w.form()->insert_bag_problems(w, QStringLiteral("遺失")));
    }

    // The procedure walks the bags in order: one that fails stops the walk,
    // the bags before it keep their records.
    void procedure_stops_at_a_failing_bag()
    {
        Tbagproblem call;
        fill(call, QStringLiteral("遺失"));
        DbError error;
        QVERIFY2(call.write({QStringLiteral("PB2"), QString(31, QLatin1Char('X')), QStringLiteral("PB3")}, &error),
                 qPrintable(error.text));
        QCOMPARE(call.bags_done, 1);
        QCOMPARE(call.recordcount, 1);
        QVERIFY(call.failure.contains(QStringLiteral("30")));
        QCOMPARE(env_.db->rows(QStringLiteral("SELECT jobno FROM pod WHERE stat_code = 'BP'")), QStringList{"PW4"});
    }

    // The user is the login session's: a call naming anyone else, a
    // disabled user's session or none at all is refused (42501).
    void procedure_checks_the_user_data()
    {
        QTest::addColumn<QString>("session");  // none when empty
        QTest::addColumn<QString>("user");
        QTest::newRow("nobody") << "tpe01" << "ghost";
        QTest::newRow("disabled") << "tpe02" << "tpe02";
        QTest::newRow("no session") << "" << "tpe01";
        QTest::newRow("quote") << "tpe01" << "tpe01' OR '1'='1";
    }

    void procedure_checks_the_user()
    {
        QFETCH(QString, session);
        QFETCH(QString, user);
        if (session.isEmpty())
            env_.module->ADOConnection.end_session();
        else
            QVERIFY(env_.log_in(session));
        Tbagproblem call;
        fill(call, QStringLiteral("遺失"));
        call.operator_ = user;
        DbError error;
        QVERIFY(!call.write({QStringLiteral("PB1")}, &error));
        QCOMPARE(error.sqlstate, QStringLiteral("42501"));
        QCOMPARE(env_.db->rows(QStringLiteral("SELECT count(*) FROM pod WHERE stat_code = 'BP'")), QStringList{"0"});
    }

    // Two workstations at once: the rival's record of the same reason for
    // the same bag commits while the call waits; the key decides, and the
    // waybill holds one record.
    void second_workstation_waits_then_the_key_decides()
    {
        HeldTable held(*env_.db, QStringLiteral("pod"));
        QVERIFY(held.ok());
        std::atomic<int> written{-2};
        std::thread station([&] {
            ThreadConnection connection(env_.module->ADOConnection);
            if (!connection.open())
                return;
            Tbagproblem call;
            fill(call, QStringLiteral("遺失"));
            DbError error;
            if (call.write({QStringLiteral("PB1")}, &error))
                written = call.recordcount;
            else
                qWarning() << error.text;
        });
        QDeadlineTimer deadline(20000);
        while (held.waiting() == 0 && !deadline.hasExpired())
            QThread::msleep(20);
        const bool waited = held.waiting() > 0;
        held.release(QStringLiteral("INSERT INTO pod (jobno, bagno, stat_code, stat_name, loc_code, operator)"
                                    " VALUES ('pw1', 'PB1', 'BP', '遺失', 'KHH', 'khh01')"));
        station.join();
        QVERIFY(waited);
        QCOMPARE(written.load(), 1);
        QCOMPARE(env_.db->rows(QStringLiteral("SELECT upper(jobno) || '/' || loc_code FROM pod"
                                              " WHERE stat_code = 'BP' ORDER BY upper(jobno)")),
                 (QStringList{"PW1/KHH", "PW2/TPE"}));
    }

private:
    QWidget* open_window()
    {
        QWidget* w = form_registry::create(Ts_problem_bagmanageform::form_name);
        if (!w)
            return nullptr;
        w->resize(1200, 700);
        show_mdi_child(w);
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("window not exposed");
        return w;
    }

    static QDateTime period(QWidget* w, const char* date, const char* time)
    {
        return QDateTime(child<QDateTimeEdit>(w, QLatin1String(date))->date(),
                         child<QDateTimeEdit>(w, QLatin1String(time))->time());
    }

    // "問題", Yes, the reason typed, ">>", Yes: the dialog's result, or -1
    // when it stayed open.
    static int run_problem(ScriptedSeam& seam, QWidget* w, const QString& reason)
    {
        int result = -3;
        seam.answer(seam::Yes);
        seam.on_dialog([&](QDialog* d) {
            child<QComboBox>(d, "ComboBox_bp")->setEditText(reason);
            seam.answer(seam::Yes);
            click(d, "BitBtn2");
            result = d->isVisible() ? -1 : d->result();
            return result;
        });
        click(w, "BitBtn_problem");
        return result;
    }

    static void fill(Tbagproblem& call, const QString& reason)
    {
        const LoginValues& l = login();
        call.loc_code = l.login_station_code;
        call.loc_name = l.login_station_name;
        call.operator_ = l.login_userid;
        call.problem = reason;
        call.c1 = l.login_network;
    }

    ScanStation env_;
};

QTEST_MAIN(tst_bagproblem)
#include "tst_bagproblem.moc"
