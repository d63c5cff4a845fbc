// The heartbeat and the reconnect against real servers: the test cluster's
// fixture network for the checks, and a cluster of this test's own, loaded
// with the same network, for a server that stops and starts again.

#include "admin_server.h"
#include "captions.h"
#include "company.h"
#include "datamodule1.h"
#include "decimal.h"
#include "linkmonitor.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "privatecluster.h"
#include "scriptedseam.h"
#include "serverlink.h"
#include "t_connect_server.h"
#include "heldtable.h"
#include "testserver.h"
#include "version.h"

#include <QPointer>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

namespace {

// The tests compare the complete list of shown texts with these strings, so a changed word in the
// program fails here. The question starts with 服務器; handle_link_error_code has its own wording,
// which starts with 伺服器.
const QString question = QStringLiteral("服務器已中斷連接，是否重新連接？");
const QString connected = QStringLiteral("連接服務器成功！！！");
const QString not_connected = QStringLiteral("連接服務器失敗！！！");
const QString not_resolved = QStringLiteral("(解析域名失敗！！！)");
// Upper limit for each wait on a condition. qWaitFor returns as soon as its condition holds, so
// the full 15 seconds pass only when a test is about to fail.
constexpr int wait_ms = 15000;

ServerSettings settings_for(const ConnectionSpec& spec)
{
    ServerSettings settings;
    settings.servername = spec.host + QLatin1Char(',') + QString::number(spec.port);
    settings.database = spec.database;
    settings.userid = spec.user;
    settings.timeout = 2;
    return settings;
}

// Builds the expected caption by hand instead of asking the program for it. The balance comes in
// as text, so the caller also fixes its format: "900" ends the caption in "您當前的餘額：900元", and
// 999.50 has to appear as "999.5".
QString caption_with(const QString& balance, const QString& company = QStringLiteral("甲網快遞"))
{
    return company + QStringLiteral(" (V") + program_version() + QStringLiteral("版)－－－您當前的餘額：") + balance
         + QStringLiteral("元");
}

// One tick; true once the check it started has reported its end.
bool tick(LinkMonitor& monitor)
{
    // Calls the timer's slot directly, so a test decides when a tick happens and need not wait for
    // the interval. If the tick starts no check, the wait ends at once with true; tests that care
    // therefore look at the tick count or at the state as well.
    monitor.Timer_linkTimer();
    return QTest::qWaitFor([&] { return !monitor.check_running(); }, wait_ms);
}

// Runs the event loop while it waits, so the thread's result and its message boxes are handled in
// here. It is also true when no reconnect was started, which is why most callers first verify
// reconnect_running().
bool reconnect_done(LinkMonitor& monitor)
{
    return QTest::qWaitFor([&] { return !monitor.reconnect_running(); }, wait_ms);
}

// Cuts every connection to the database but the caller's own, as a server
// restart or a broken cable would.
bool cut_connections(const TestDatabase& db)
{
    // The statement must spare its own backend, or it would lose its connection before it could
    // report success. The filter on datname leaves the other databases of the cluster alone. The
    // server itself keeps running, so a reconnect can succeed straight away.
    return db.exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                  "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
}


}  // namespace

// Each test gets its own database, data module and monitor from init(). The login values, company,
// prepaid values, server settings and LinkState are global and outlive a test, so init() has to
// set them again. Only cluster_ is carried from one test to the next.
class tst_heartbeat : public QObject {
    Q_OBJECT

private slots:
    // A failure here makes Qt Test skip the test functions, so a machine without the test cluster
    // gets one reason instead of a failure per test.
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
    }

    // The order matters: the module is configured from the new database's spec, and the monitor is
    // then built on the module's connection. The global values are reset before the monitor
    // exists, so it starts online and with nothing left from the test before.
    void init()
    {
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        module_ = std::make_unique<TDataModule1>();
        use_server(db_->spec());
        reset_login_values();
        // NA3 is the station with a prepaid row in the fixture network. Tests that want no prepaid
        // result switch to NA0, which has no such row.
        login().login_station_code = QStringLiteral("NA3");
        CompanyValues values;
        values.company_cname = QStringLiteral("甲網快遞");
        set_company(values);
        set_prepaid(PrepaidValues());
        LinkState::instance().set_online(true);
        monitor_ = std::make_unique<LinkMonitor>(nullptr, module_->ADOConnection);
    }

    // Takes things down in the reverse order of init(). The reconnect thread is joined first, then
    // the monitor goes before the module whose connection it was given, and the database goes
    // last, after its users.
    void cleanup()
    {
        if (monitor_ && monitor_->connect_thread())
            monitor_->connect_thread()->stop_and_join(-1);
        monitor_.reset();
        module_.reset();
        db_.reset();
        reset_company();
        // A test that fails between stopping and starting the cluster leaves it down.
        // start_cluster() reuses an existing cluster without asking whether it runs, so it has to
        // be brought up again here.
        if (cluster_ && !cluster_->is_running())
            QVERIFY2(cluster_->start(), qPrintable(cluster_->error()));
    }

    // The private cluster is kept between tests, so cleanup() does not release it; it ends here,
    // after the last test.
    void cleanupTestCase() { cluster_.reset(); }

    // --- The heartbeat while online ----------------------------------------------

    void online_heartbeat_keeps_the_panel_and_the_timer()
    {
        // The seam records the message boxes and answers them in the user's place. Without a
        // scripted answer a question gets its default button, so an empty text list means that
        // nothing was shown.
        ScriptedSeam seam;
        login().login_station_code = QStringLiteral("NA0");
        QCOMPARE(monitor_->Timer_link->interval(), 10000);
        // Shortens the interval from 10 seconds to 10 milliseconds after the real value has been
        // checked, so that five ticks pass quickly. This is the one test that lets the timer
        // itself drive the heartbeat.
        monitor_->Timer_link->setInterval(10);
        monitor_->start_heartbeat();
        // Compared with >= because several ticks may pass between two looks at the counter.
        QVERIFY(QTest::qWaitFor([&] { return monitor_->link_tick_count() >= 5; }, wait_ms));
        QVERIFY(login().login_online);
        QCOMPARE(LinkState::instance().server_status_text(), LinkState::text_online);
        QVERIFY(seam.texts().isEmpty());

        // Log-off: the heartbeat stops for good.
        monitor_->stop_heartbeat();
        // A check started by the last tick may still be running. Waiting for its end first shows
        // that its result does not start the timer again either.
        QVERIFY(QTest::qWaitFor([&] { return !monitor_->check_running(); }, wait_ms));
        const int ticks = monitor_->link_tick_count();
        // 100 ms is ten times the shortened interval, so a timer still running would have raised
        // the count by now.
        QTest::qWait(100);
        QCOMPARE(monitor_->link_tick_count(), ticks);
        QVERIFY(!monitor_->Timer_link->isActive());
    }

    // Offline ticks count; the tick with count 2 checks the prepaid balance,
    // the 39th starts the cycle again; money paid in shows at the next
    // prepaid tick.
    void cycle_of_39_ticks_with_the_prepaid_check()
    {
        // Walks through one whole cycle of the tick counter and into the next: 1 offline tick, 1
        // prepaid tick, 36 ordinary ticks (counts 3 to 38) and the one that returns to 0 make 39.
        ScriptedSeam seam;
        QSignalSpy receiving(monitor_.get(), &LinkMonitor::receiving_allowed_changed);
        QSignalSpy caption(monitor_.get(), &LinkMonitor::caption_changed);

        LinkState::instance().set_online(false);
        // The timer is started first, so that finding it inactive below proves that the offline
        // tick stopped it. The tick still counts, but it starts no check.
        monitor_->Timer_link->start();
        monitor_->Timer_linkTimer();
        QCOMPARE(monitor_->link_tick_count(), 1);
        QVERIFY(!monitor_->check_running());
        QVERIFY(!monitor_->Timer_link->isActive());

        // Going online does not reset the counter: the next tick has count 2 and so runs the
        // prepaid check. The fixture's balance of 900 is too low, which turns receiving off and
        // shows the balance.
        LinkState::instance().set_online(true);
        QVERIFY(tick(*monitor_));
        QCOMPARE(monitor_->link_tick_count(), 2);
        QCOMPARE(receiving.size(), 1);
        QCOMPARE(receiving.at(0).at(0).toBool(), false);
        QVERIFY(!login().receiving_allowed);
        QCOMPARE(caption.size(), 1);
        QCOMPARE(caption.at(0).at(0).toString(), caption_with(QStringLiteral("900")));
        QCOMPARE(prepaid().prepaid_balance, Decimal::from_int(900));
        QVERIFY(monitor_->Timer_link->isActive());

        // The payment is made right after the prepaid check. The loop below shows that it stays
        // unnoticed until the counter comes round to 2 again.
        QVERIFY(db_->exec(QStringLiteral("UPDATE cust SET balance1 = 1200 WHERE clno = 'NA3'")));
        for (int count = 3; count <= 38; ++count) {
            QVERIFY(tick(*monitor_));
            QCOMPARE(monitor_->link_tick_count(), count);
            QVERIFY(monitor_->Timer_link->isActive());
        }
        QCOMPARE(receiving.size(), 1);
        // The 39th tick sets the count to 0 instead of 39. Two more ticks are then needed before
        // the balance is read again.
        QVERIFY(tick(*monitor_));
        QCOMPARE(monitor_->link_tick_count(), 0);
        QVERIFY(tick(*monitor_));
        QCOMPARE(monitor_->link_tick_count(), 1);
        QCOMPARE(receiving.size(), 1);
        QVERIFY(tick(*monitor_));
        QCOMPARE(monitor_->link_tick_count(), 2);
        QCOMPARE(receiving.size(), 2);
        QCOMPARE(receiving.at(1).at(0).toBool(), true);
        QVERIFY(login().receiving_allowed);
        // Still the one caption from the first prepaid check: permission to receive came back
        // without a new balance caption.
        QCOMPARE(caption.size(), 1);
        QCOMPARE(LinkState::instance().server_status_text(), LinkState::text_online);
        QVERIFY(seam.texts().isEmpty());
    }

    // In the NA3 row balance is the minimum and balance1 the money there is. Below the minimum
    // receiving goes off, at or above it receiving goes on: 999.50 against 1000 is off, 1000
    // against 1000 is on. The caption column is filled only for rows that turn it off.
    void prepaid_check_data()
    {
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("row");     // SET clause for the NA3 row
        QTest::addColumn<int>("receiving");   // -1 unchanged, 0 off, 1 on
        QTest::addColumn<QString>("balance"); // in the caption when off
        QTest::newRow("below the minimum") << "NA3" << "balance = 1000, balance1 = 900" << 0 << "900";
        QTest::newRow("fraction") << "NA3" << "balance = 1000, balance1 = 999.50" << 0 << "999.5";
        // A missing amount counts as 0, so it is below the minimum of 1000 and the caption shows
        // "0".
        QTest::newRow("no balance1") << "NA3" << "balance = 1000, balance1 = NULL" << 0 << "0";
        QTest::newRow("at the minimum") << "NA3" << "balance = 1000, balance1 = 1000" << 1 << "";
        QTest::newRow("above the minimum") << "NA3" << "balance = 1000, balance1 = 1500" << 1 << "";
        QTest::newRow("no minimum") << "NA3" << "balance = 0, balance1 = 0" << 1 << "";
        // -50 is below the minimum of 0, yet nothing changes: with a minimum of 0 a debt does not
        // turn receiving off, and it does not turn it on either.
        QTest::newRow("in debt without minimum") << "NA3" << "balance = 0, balance1 = -50" << -1 << "";
        // The amounts stay as the fixture has them, and those would turn receiving off for a
        // prepaid customer. Only quotype keeps the check from acting.
        QTest::newRow("not prepaid") << "NA3" << "quotype = false" << -1 << "";
        // The customer row holds "NA3", so the station code has to be matched without regard to
        // case.
        QTest::newRow("code in lower case") << "na3" << "balance = 1000, balance1 = 900" << 0 << "900";
        // The update goes to the NA3 row, whose balance is too low. Station NA0 must not be
        // affected by another station's row.
        QTest::newRow("station without a row") << "NA0" << "balance = 1000, balance1 = 900" << -1 << "";
    }

    void prepaid_check()
    {
        QFETCH(QString, station);
        QFETCH(QString, row);
        QFETCH(int, receiving);
        QFETCH(QString, balance);
        QString error;
        // The "no balance1" row writes NULL, which the column's constraint would refuse. It is
        // dropped in this test's own database only, before the update below.
        QVERIFY2(db_->exec(QStringLiteral("ALTER TABLE cust ALTER COLUMN balance1 DROP NOT NULL"), &error),
                 qPrintable(error));
        // The row's text is put into the statement as SQL, not bound as a value, so each data row
        // must be a valid SET list.
        QVERIFY2(db_->exec(QStringLiteral("UPDATE cust SET %1 WHERE clno = 'NA3'").arg(row), &error),
                 qPrintable(error));
        login().login_station_code = station;
        // Starts from the opposite of the expected end: false when the check should allow
        // receiving, true when it should forbid it. Otherwise the right value could be there
        // without the check having done anything. Rows with -1 start at true.
        login().receiving_allowed = receiving != 1;
        ScriptedSeam seam;
        QSignalSpy allowed(monitor_.get(), &LinkMonitor::receiving_allowed_changed);
        QSignalSpy caption(monitor_.get(), &LinkMonitor::caption_changed);

        // A new monitor counts from 0, so the second tick is the one with count 2 that reads the
        // balance.
        QVERIFY(tick(*monitor_));
        QVERIFY(tick(*monitor_));
        QCOMPARE(monitor_->link_tick_count(), 2);
        if (receiving < 0) {
            QCOMPARE(allowed.size(), 0);
        } else {
            QCOMPARE(allowed.size(), 1);
            QCOMPARE(allowed.at(0).at(0).toBool(), receiving == 1);
            QCOMPARE(login().receiving_allowed, receiving == 1);
        }
        if (receiving == 0) {
            QCOMPARE(caption.size(), 1);
            QCOMPARE(caption.at(0).at(0).toString(), caption_with(balance));
            // The stored balance is compared in its shortest form, the same that the caption uses:
            // 999.50 becomes "999.5".
            QCOMPARE(prepaid().prepaid_balance.to_shortest(), balance);
        } else {
            QCOMPARE(caption.size(), 0);
            // The balance is kept only when receiving is turned off. In the other cases prepaid()
            // still holds the zero that init() put there.
            QVERIFY(prepaid().prepaid_balance.is_zero());
        }
        QVERIFY(login().login_online);
        QVERIFY(seam.texts().isEmpty());
    }

    // The balance caption names the company as the main window's caption
    // does: its name, or "ORMX繫統" while none is known.
    void prepaid_caption_names_the_company_data()
    {
        QTest::addColumn<QString>("cname");
        QTest::addColumn<QString>("shown");
        QTest::newRow("company name") << "乙網快遞" << "乙網快遞";
        QTest::newRow("no company name") << "" << "ORMX繫統";
        // A name of nothing but spaces counts as no name.
        QTest::newRow("blank company name") << "   " << "ORMX繫統";
    }

    void prepaid_caption_names_the_company()
    {
        QFETCH(QString, cname);
        QFETCH(QString, shown);
        CompanyValues values;
        values.company_cname = cname;
        // Replaces the company name that init() set, before the tick that builds the caption.
        set_company(values);
        ScriptedSeam seam;
        QSignalSpy caption(monitor_.get(), &LinkMonitor::caption_changed);
        QVERIFY(tick(*monitor_));
        QVERIFY(tick(*monitor_));
        QCOMPARE(caption.size(), 1);
        QCOMPARE(caption.at(0).at(0).toString(), caption_with(QStringLiteral("900"), shown));
        // The first comparison uses the caption written out by this test, the second the program's
        // own function. Together they tie the signal, the function and the expected text to each
        // other.
        QCOMPARE(caption.at(0).at(0).toString(), prepaid_balance_caption(Decimal::from_int(900)));
    }

    // Only the heartbeat's words take the program offline.
    void failed_check_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("online");
        const QString replace = QStringLiteral(
            "CREATE OR REPLACE FUNCTION st_kestrova_linkserver20051110(OUT return_value integer, "
            "INOUT currdate timestamp) LANGUAGE plpgsql AS $$ BEGIN %1; END $$");
        // Raising query_canceled gives the error of a cancelled statement at once, without a real
        // time-out having to pass.
        QTest::newRow("statement time-out")
            << replace.arg(QStringLiteral("RAISE EXCEPTION 'canceling statement' USING ERRCODE = 'query_canceled'"))
            << false;
        // Here the server did answer, even if with an error, so the link counts as working. The
        // same holds for the missing procedure in the next row.
        QTest::newRow("other error") << replace.arg(QStringLiteral("RAISE EXCEPTION 'something else'")) << true;
        QTest::newRow("procedure missing") << "DROP FUNCTION st_kestrova_linkserver20051110" << true;
    }

    // Changes the procedure on the server before the first tick and then looks at what a single
    // failed check does to the online state, the status text and the message boxes.
    void failed_check()
    {
        QFETCH(QString, sql);
        QFETCH(bool, online);
        QString error;
        QVERIFY2(db_->exec(sql, &error), qPrintable(error));
        ScriptedSeam seam;
        QVERIFY(tick(*monitor_));
        // login_online is read with load() because QCOMPARE needs two plain values of the same
        // type.
        QCOMPARE(login().login_online.load(), online);
        QCOMPARE(LinkState::instance().server_status_text(),
                 online ? LinkState::text_online : LinkState::text_offline);
        QCOMPARE(seam.texts(), online ? QStringList() : QStringList{question});
        // Online the check restarts it; offline the answer No does.
        QVERIFY(monitor_->Timer_link->isActive());
    }

    // --- A lost link ---------------------------------------------------------------

    void stopped_server_asks_once_then_reconnects()
    {
        // Uses a cluster of its own, because stopping the shared one would take away the database
        // that init() and cleanup() work with.
        QVERIFY(start_cluster());
        use_server(cluster_->spec(QStringLiteral("kestrova")));
        ScriptedSeam seam;
        // The first check opens the heartbeat's connection, so that the stop below breaks a link
        // in use rather than preventing a first connection.
        QVERIFY(tick(*monitor_));
        QVERIFY(login().login_online);
        QVERIFY(seam.texts().isEmpty());

        QVERIFY2(cluster_->stop(), qPrintable(cluster_->error()));
        QVERIFY(tick(*monitor_));
        QVERIFY(!login().login_online);
        QCOMPARE(LinkState::instance().server_status_text(), LinkState::text_offline);
        QCOMPARE(seam.texts(), QStringList{question});
        const ShownMessage& asked = seam.messages().first();
        QCOMPARE(asked.title, QStringLiteral("提示"));
        QCOMPARE(asked.buttons, seam::Yes | seam::No);
        QCOMPARE(asked.default_button, seam::No);
        QCOMPARE(asked.answer, seam::No);
        QVERIFY(monitor_->Timer_link->isActive());

        // Answered No: the ticks stop without asking again.
        for (int i = 0; i < 3; ++i) {
            // Called directly instead of through tick(), which waits until no check runs and could
            // not tell "no check started" from "check finished".
            monitor_->Timer_linkTimer();
            QVERIFY(!monitor_->check_running());
            QVERIFY(!monitor_->Timer_link->isActive());
        }
        // Leaves time for a question that might still be queued before the texts are counted.
        QTest::qWait(50);
        QCOMPARE(seam.texts().size(), 1);

        // A database error asks again; Yes while the server is still down.
        seam.answer(seam::Yes);
        // The text contains 連接失敗, the words that mark a lost link. The result false tells the
        // caller that the error has been dealt with and needs no message of its own.
        QVERIFY(!handle_db_error(nullptr, QStringLiteral("連接失敗：server closed the connection")));
        // The answer Yes only starts the reconnect; it runs in its own thread and ends during the
        // wait on the next line.
        QVERIFY(monitor_->reconnect_running());
        QVERIFY(reconnect_done(*monitor_));
        // The seam has not been cleared, so the list holds the heartbeat's question, the question
        // for the database error and the failure message, in that order.
        QCOMPARE(seam.texts(), (QStringList{question, question, not_connected}));
        QCOMPARE(seam.messages().last().title, QStringLiteral("警告"));
        QVERIFY(!login().login_online);
        QCOMPARE(LinkState::instance().server_status_text(), LinkState::text_offline);
        // A failed reconnect starts the timer again, but the state is still offline, so the tick
        // that follows starts no check.
        QVERIFY(monitor_->Timer_link->isActive());
        monitor_->Timer_linkTimer();
        QVERIFY(!monitor_->check_running());

        // The server is back.
        QVERIFY2(cluster_->start(), qPrintable(cluster_->error()));
        // Empties the record, so the comparison below sees only what happens after the server came
        // back.
        seam.clear();
        seam.answer(seam::Yes);
        QVERIFY(ask_reconnect(nullptr));
        QVERIFY(reconnect_done(*monitor_));
        QCOMPARE(seam.texts(), (QStringList{question, connected}));
        QCOMPARE(seam.messages().last().title, QStringLiteral("提示"));
        QVERIFY(login().login_online);
        QCOMPARE(LinkState::instance().server_status_text(), LinkState::text_online);
        QVERIFY(monitor_->Timer_link->isActive());

        // The heartbeat works on a fresh connection of its own.
        QVERIFY(tick(*monitor_));
        QVERIFY(login().login_online);
        QCOMPARE(seam.texts().size(), 2);
    }

    // Yes to the heartbeat's own question reconnects; the heartbeat then
    // opens its connection again.
    void cut_link_answered_yes()
    {
        ScriptedSeam seam;
        // NA0 keeps the prepaid check out of this test: the second tick has count 2 and would read
        // the balance for NA3.
        login().login_station_code = QStringLiteral("NA0");
        // Opens the heartbeat's connection; without it there would be nothing for
        // cut_connections() to cut.
        QVERIFY(tick(*monitor_));
        QVERIFY(cut_connections(*db_));
        // The answer has to be scripted before the tick, because the question appears while tick()
        // is still waiting for the check.
        seam.answer(seam::Yes);
        QVERIFY(tick(*monitor_));
        QCOMPARE(seam.texts(), QStringList{question});
        QVERIFY(monitor_->reconnect_running());
        QVERIFY(reconnect_done(*monitor_));
        QCOMPARE(seam.texts(), (QStringList{question, connected}));
        QVERIFY(login().login_online);
        // Two ticks, so that the heartbeat is seen both opening a connection after the reconnect
        // and going on with it.
        for (int i = 0; i < 2; ++i) {
            QVERIFY(tick(*monitor_));
            QVERIFY(login().login_online);
        }
        QCOMPARE(seam.texts().size(), 2);
    }

    // A query of a window finds the link gone while the heartbeat does too:
    // one question for the one loss.
    void one_question_for_one_loss()
    {
        ScriptedSeam seam;
        login().login_station_code = QStringLiteral("NA0");
        QVERIFY(tick(*monitor_));
        QVERIFY(cut_connections(*db_));
        // Starts the check without waiting for it. Its result needs the event loop, which does not
        // run before the question below is open, so both discoveries of the loss overlap.
        monitor_->Timer_linkTimer();
        bool heartbeat_ended = false;
        // Runs while the question is on the screen and holds its answer back until the heartbeat's
        // check has ended. The flag is verified afterwards, so the test cannot pass without that
        // overlap.
        seam.on_message([&](const ShownMessage&) {
            // The heartbeat reports while the question is open.
            heartbeat_ended = QTest::qWaitFor([&] { return !monitor_->check_running(); }, wait_ms);
        });
        QVERIFY(!handle_db_error(nullptr, QStringLiteral("連接失敗：server closed the connection")));
        QVERIFY(heartbeat_ended);
        QCOMPARE(seam.texts(), QStringList{question});
        QVERIFY(!login().login_online);
        QVERIFY(monitor_->Timer_link->isActive());
    }

    // --- Reconnect -------------------------------------------------------------------

    void reconnect_data()
    {
        // Each row lists the boxes in the order they appear. An empty database or host name leaves
        // that setting as init() made it.
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("www");  // host name to resolve; empty: none
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("online");
        QTest::newRow("server reachable") << "" << "" << QStringList{connected} << QStringList{"提示"} << true;
        QTest::newRow("database missing") << "no_such_database" << "" << QStringList{not_connected}
                                          << QStringList{"警告"} << false;
        // Names under .invalid are reserved and do not resolve. The failed lookup shows its own
        // box first, and the reconnect then still ends with the general failure message.
        QTest::newRow("host name unknown") << "" << "no-such-host.invalid" << QStringList{not_resolved, not_connected}
                                           << QStringList{"錯誤", "警告"} << false;
    }

    void reconnect()
    {
        QFETCH(QString, database);
        QFETCH(QString, www);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, titles);
        QFETCH(bool, online);
        // Starts from the settings init() made and changes only what the row names, so the other
        // rows differ from the reachable case in that one point.
        ServerSettings settings = server_settings();
        if (!database.isEmpty())
            settings.database = database;
        if (!www.isEmpty()) {
            settings.iswww = true;
            settings.server_www = www;
        }
        set_server_settings(settings);
        // Needed because reconnect() does nothing while the program is online.
        LinkState::instance().set_online(false);
        ScriptedSeam seam;
        monitor_->reconnect();
        QVERIFY(monitor_->reconnect_running());
        // The timer rests while the reconnect runs. The last line of the test shows that it starts
        // again whether the reconnect succeeded or failed.
        QVERIFY(!monitor_->Timer_link->isActive());
        QVERIFY(reconnect_done(*monitor_));
        QCOMPARE(seam.texts(), shown);
        QStringList shown_titles;
        for (const ShownMessage& m : seam.messages())
            shown_titles << m.title;
        QCOMPARE(shown_titles, titles);
        QCOMPARE(login().login_online.load(), online);
        QCOMPARE(LinkState::instance().server_status_text(), online ? LinkState::text_online : LinkState::text_offline);
        QVERIFY(monitor_->Timer_link->isActive());
    }

    void reconnect_runs_once_at_a_time()
    {
        ScriptedSeam seam;
        monitor_->reconnect();
        QVERIFY(!monitor_->connect_thread());  // online: nothing to do

        LinkState::instance().set_online(false);
        monitor_->reconnect();
        // The pointer identifies the running thread. Each further request must find the same one;
        // a second thread would be another object.
        Tt_connect_server* const first = monitor_->connect_thread();
        QVERIFY(first);
        monitor_->reconnect();
        QCOMPARE(monitor_->connect_thread(), first);
        // The request reports success although no new thread starts, since a reconnect is already
        // on its way.
        QVERIFY(LinkState::instance().request_reconnect());
        QCOMPARE(monitor_->connect_thread(), first);
        // Each question takes one scripted answer, so Yes is given again before the database error
        // below.
        seam.answer(seam::Yes);
        QVERIFY(ask_reconnect(nullptr));
        QCOMPARE(monitor_->connect_thread(), first);
        seam.answer(seam::Yes);
        QVERIFY(!handle_db_error(nullptr, QStringLiteral("連接失敗：x")));
        QCOMPARE(monitor_->connect_thread(), first);

        QVERIFY(reconnect_done(*monitor_));
        QTest::qWait(100);
        // The three direct requests ask nothing. Only ask_reconnect() and handle_db_error() each
        // show a question, and the single thread reports its success once.
        QCOMPARE(seam.texts(), (QStringList{question, question, connected}));
        QVERIFY(login().login_online);
    }

    // --- Log-off and exit -------------------------------------------------------------

    // A check still running when the user logs off must not start the
    // heartbeat again nor change what the window shows.
    void log_off_drops_the_running_check()
    {
        ScriptedSeam seam;
        QSignalSpy allowed(monitor_.get(), &LinkMonitor::receiving_allowed_changed);
        // The first tick has count 1. The second, started below and not awaited, is the prepaid
        // check, whose result would turn receiving off and send the signal if it were still used.
        QVERIFY(tick(*monitor_));
        monitor_->Timer_linkTimer();  // count 2: the prepaid check of NA3
        QVERIFY(monitor_->check_running());
        monitor_->stop_heartbeat();
        QVERIFY(QTest::qWaitFor([&] { return !monitor_->check_running(); }, wait_ms));
        // Gives a late result time to arrive before the timer and the signal are looked at.
        QTest::qWait(50);
        QVERIFY(!monitor_->Timer_link->isActive());
        QCOMPARE(allowed.size(), 0);

        // Logged in again: the heartbeat goes on as before.
        monitor_->start_heartbeat();
        QVERIFY(tick(*monitor_));
        QVERIFY(monitor_->Timer_link->isActive());
    }

    // A reconnect still running when the user logs off ends while the next
    // login runs: no box, no heartbeat, and neither the link, the online
    // state nor the login's result change. Until the next user's session
    // begins, nothing starts another reconnect or the heartbeat.
    void reconnect_ending_after_log_off_data()
    {
        // Both ends are tried because a late success could wrongly bring the program online, and a
        // late failure could show a box or start the timer.
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("it fails") << false;
        QTest::newRow("it succeeds") << true;
    }

    void reconnect_ending_after_log_off()
    {
        QFETCH(bool, succeeds);
        // A second database, so that the table held below blocks only the reconnect's probe and
        // not the one module_ is configured for.
        TestDatabase other;
        QVERIFY(other.ok());
        HeldTable held(other, QStringLiteral("staff"));
        QVERIFY(held.ok());
        set_server_settings(settings_for(other.spec()));
        LinkState::instance().set_online(false);
        // Kept to show below that the late result has not configured the module's connection anew:
        // its generation must be the same afterwards.
        const int generation = module_->ADOConnection.generation();
        ScriptedSeam seam;
        monitor_->reconnect();
        // A QPointer turns null when its object is deleted. The thread may be gone by the time it
        // is looked at below, and a plain pointer would then dangle.
        const QPointer<Tt_connect_server> thread = monitor_->connect_thread();
        QVERIFY(thread);
        // Its probe waits for the user table.
        QVERIFY(QTest::qWaitFor([&] { return held.waiting() == 1; }, wait_ms));

        // The monitor lets go of the reconnect at once, while the thread is still waiting for the
        // held table. That is why reconnect_running() is already false on the next line.
        monitor_->end_session();
        QVERIFY(!monitor_->reconnect_running());
        // What the next login decided meanwhile.
        login().login_ok = true;
        // Releasing the table lets the probe go on. For the failing case the rename comes with the
        // release, so the probe finds no staff table any more.
        QVERIFY(held.release(succeeds ? QString() : QStringLiteral("ALTER TABLE staff RENAME TO staff_gone")));
        QVERIFY(QTest::qWaitFor([&] { return thread.isNull() || thread->isFinished(); }, wait_ms));
        QTest::qWait(100);
        QCOMPARE(seam.texts(), QStringList());
        QVERIFY(!monitor_->Timer_link->isActive());
        QVERIFY(!monitor_->reconnect_running());
        QVERIFY(login().login_ok);
        QVERIFY(!login().login_online);
        QCOMPARE(module_->ADOConnection.generation(), generation);

        // Logged off: a question's Yes cannot reconnect, its No starts no
        // heartbeat.
        seam.answer(seam::Yes);
        // The question may still be answered Yes, but no session is there to reconnect, so the
        // result is false and no thread appears.
        QVERIFY(!ask_reconnect(nullptr));
        QVERIFY(!monitor_->connect_thread());
        seam.answer(seam::No);
        QVERIFY(!handle_db_error(nullptr, QStringLiteral("連接失敗：x")));
        QVERIFY(!monitor_->Timer_link->isActive());
        monitor_->reconnect();
        QVERIFY(!monitor_->connect_thread());

        // The next user's session reconnects again.
        monitor_->start_heartbeat();
        // Goes back to the test's own database, because in the failing case the other one no
        // longer has its staff table.
        set_server_settings(settings_for(db_->spec()));
        monitor_->reconnect();
        QVERIFY(monitor_->reconnect_running());
        QVERIFY(reconnect_done(*monitor_));
        // Only the last text is compared, since the seam still holds the questions asked while
        // logged off.
        QCOMPARE(seam.texts().last(), connected);
        QVERIFY(login().login_online);
    }

    void closing_ends_the_heartbeat_and_its_connection()
    {
        login().login_station_code = QStringLiteral("NA0");
        QVERIFY(tick(*monitor_));
        // Counts the connections under the program's application name, so the ones the test
        // helpers open are to be left out.
        const QString backends =
            QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = '%1' AND application_name = 'kestrova'")
                .arg(db_->name());
        QCOMPARE(count(backends), 1);
        monitor_.reset();
        // The server needs a moment to end a backend after its client has closed, so the count is
        // repeated until it reaches 0.
        QVERIFY(QTest::qWaitFor([&] { return count(backends) == 0; }, wait_ms));
    }

private:
    // The module's connection and the settings for the reconnect are separate, and both have to
    // name the same server. Otherwise a reconnect would move the program to another database than
    // the one the test watches.
    void use_server(const ConnectionSpec& spec)
    {
        module_->ADOConnection.configure(spec);
        set_server_settings(settings_for(spec));
    }

    // Creates the cluster on first use and loads the fixture network. The new cluster goes into
    // cluster_ only after every step has succeeded, so a half-loaded one is never reused; on
    // failure the local pointer destroys it and the error goes to the log.
    bool start_cluster()
    {
        if (cluster_)
            return true;
        auto cluster = std::make_unique<PrivateCluster>();
        if (!cluster->start()) {
            qWarning() << cluster->error();
            return false;
        }
        AdminTarget target;
        target.server = cluster->spec(QStringLiteral("kestrova"));
        ServerAdmin admin(target, [](const QString&) {});
        // The path depends on the environment variable KESTROVA_SOURCE_DIR. If it is not set, the
        // path starts at "/tests" and the network file is not found there.
        const QString fixtures = qEnvironmentVariable("KESTROVA_SOURCE_DIR") + QStringLiteral("/tests/fixtures");
        // The server has to be initialised before the network can be loaded; the || skips the
        // loading when the first step fails.
        if (!admin.init_server()
            || !admin.load_network(QStringLiteral("test"), {fixtures + QStringLiteral("/network.sql")}, {})) {
            qWarning() << admin.error();
            return false;
        }
        cluster_ = std::move(cluster);
        return true;
    }

    // Answers -1 when the connection or the query fails, so an error cannot pass for a count of 0.
    // That matters to the wait for 0 in the closing test.
    int count(const QString& sql) const
    {
        const QString name = QStringLiteral("tst_heartbeat.count");
        int result = -1;
        {
            // Both the database handle and the query live in this inner block. removeDatabase()
            // below must find no copy of them in use, or Qt warns and the queries stop working.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            // Connects to the database "postgres", so this connection does not count in a query on
            // the test database's name. A superuser sees the details of all sessions in
            // pg_stat_activity.
            if (ServerLink::open(db, testserver::superuser_spec(QStringLiteral("postgres")), nullptr)) {
                QSqlQuery q(db);
                if (q.exec(sql) && q.next())
                    result = q.value(0).toInt();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return result;
    }

    // The order of these members matters when they are destroyed without cleanup(): the last
    // declared goes first, so the monitor ends before the module and the module before the
    // database.
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<TDataModule1> module_;
    std::unique_ptr<LinkMonitor> monitor_;
    std::unique_ptr<PrivateCluster> cluster_;
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// below the main function.
QTEST_MAIN(tst_heartbeat)
#include "tst_heartbeat.moc"
