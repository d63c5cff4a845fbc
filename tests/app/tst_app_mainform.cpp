// The main window after a real login against the test network: its panels,
// the child-window rules, log off and on through the login dialog, and the
// exit with its question and the upgrade.

#include "appclock.h"
#include "big5.h"
#include "company.h"
#include "d_jb_base_getbase.h"
#include "datamodule1.h"
#include "linkmonitor.h"
#include "linkstate.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "mainfrm.h"
#include "mainmenu.h"
#include "mycommon.h"
#include "rawsqlite.h"
#include "serverlink.h"
#include "shutdown.h"
#include "startup.h"
#include "t_connect_server.h"
#include "teststation.h"
#include "heldtable.h"
#include "testserver.h"
#include "trywait.h"
#include "u_userlogindlg.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

const QString too_many = QStringLiteral("你打開的窗口已經超過10個，請先關閉暫時不使用的窗口！！！");
const QString exit_question = QStringLiteral("你真的要退出繫統嗎？");

// The widget has no parent: it is the caller's until it is handed to add_child(). The object name
// is what the window rules compare; the caption matters only to may_open_child_caption().
QWidget* form(const QString& name, const QString& caption = QString())
{
    auto* w = new QWidget;
    w->setObjectName(name);
    w->setWindowTitle(caption.isEmpty() ? name : caption);
    return w;
}

// A module window with unsaved work: it refuses to close while `keep` is set.
class StubbornForm : public QWidget {
public:
    // Must be cleared before the Session ends, because ~Session closes the main window and this
    // form would refuse.
    bool keep = true;

protected:
    // An ignored close event tells Qt that the window stays open; whoever asked for the close can
    // see the refusal.
    void closeEvent(QCloseEvent* event) override
    {
        if (keep)
            event->ignore();
        else
            QWidget::closeEvent(event);
    }
};

// A logged-in program: start-up with a login, then the main window shown.
struct Session {
    // The members are destroyed in reverse order, so the database goes last, after the station,
    // start-up and window that use it.
    TestDatabase db;
    std::unique_ptr<TestStation> station;
    std::unique_ptr<Startup> startup;
    std::unique_ptr<Tmainform> window;
    // Runs once the station exists, before the login.
    std::function<bool()> before_login;
    // Runs when the login dialog has closed, before the station messages.
    std::function<bool()> after_login_dialog;
    // The hook runs inside the dialog handler, which has to return a dialog result. Its failure is
    // kept here for the test to check.
    bool after_login_dialog_failed = false;
    // Set: the modal form shown after the login dialog is recorded here
    // (and closed).
    bool record_later_dialog = false;
    QStringList later_dialogs;
    // -2 means that start-up was never reached; -1 is a login that goes on, 0 one that ends the
    // program.
    int code = -2;

    // Goes through the start in the program's order: station, before_login, the scripted answers
    // and dialog handlers, then start-up and the main window. Handlers must be in place first,
    // because start-up runs the login dialog as a modal call and returns only when it is closed.
    // Returns false as well when the login ends the program; `code` then tells why.
    bool start(ScriptedSeam& seam, const Attempt& attempt, bool reachable = true)
    {
        if (!db.ok())
            return false;
        station = std::make_unique<TestStation>(
            reachable ? testserver::socket_servername() : QStringLiteral("127.0.0.1,1"), db.name());
        if (!station->ok())
            return false;
        if (before_login && !before_login())
            return false;
        // Queued in the order in which the two boxes appear.
        if (!reachable) {
            seam.answer(seam::Ok);  // connection failure
            seam.answer(seam::Ok);  // local mode
        }
        LoginOptions options;
        options.update = reachable;
        // Held by reference in the handler below, which runs within startup->start() and so before
        // this function returns.
        LoginRun run;
        seam.on_dialog([&](QDialog* dialog) {
            drive_login_dialog(dialog, {attempt}, options, run);
            // The dialog is finished at this point but start-up has not yet gone on, the one
            // moment between the login and the station messages.
            if (after_login_dialog && !after_login_dialog())
                after_login_dialog_failed = true;
            return dialog->result();
        });
        // Registered second, so it serves the next modal dialog after the login. If none comes, it
        // stays unused and later_dialogs stays empty.
        if (record_later_dialog) {
            seam.on_dialog([this](QDialog* dialog) {
                later_dialogs << dialog->objectName();
                return int(QDialog::Rejected);
            });
        }
        startup = std::make_unique<Startup>();
        code = startup->start();
        if (code != -1)
            return false;
        window = std::make_unique<Tmainform>();
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }

    ~Session()
    {
        if (window) {
            // No answer is queued for the exit question here, so the window is closed as for an
            // upgrade. The flag is shared by the process and has to be cleared again, or later
            // tests would never see the question.
            set_upgrade_pending(true);  // closes without a question
            window->close();
            set_upgrade_pending(false);
        }
        // The window goes before the start-up object that was made ahead of it.
        window.reset();
        startup.reset();
    }
};

// Cuts every connection to the database but the caller's own, as a server
// restart would.
bool cut_connections(const TestDatabase& db)
{
    // Limited to the current database, so that other test databases on the server keep their
    // connections. The caller's own process is left out, as the query would otherwise end itself.
    return db.exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                  "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
}


int open_children(Tmainform* w)
{
    return w->MdiArea->subWindowList().size();
}

QString active_name(Tmainform* w)
{
    QMdiSubWindow* sub = w->MdiArea->activeSubWindow();
    // Gives an empty string, not a crash, when no child window is active or the active one holds
    // no widget.
    return sub && sub->widget() ? sub->widget()->objectName() : QString();
}

}  // namespace

// Each test lets a Session log in through the login dialog and then works on the main window it
// shows. The ScriptedSeam is declared before the Session, so it is still there when the Session
// closes the window. A test that logs off and on registers its dialog handler before calling
// log_off() or log_in(), since both run the login dialog before they return.
class tst_app_mainform : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
    }

    // Called before each data row too; the login values are shared by the process.
    void init() { reset_login_state(); }

    void panels_after_an_online_login()
    {
        ScriptedSeam seam;
        Session s;
        QVERIFY(s.start(seam, {"CLK", "clk1"}));
        Tmainform* w = s.window.get();
        QCOMPARE(w->StatusBar1_panel[1]->text(), QStringLiteral("服務器狀態：連線"));
        const QString user = QStringLiteral("用戶名：CLK");
        QCOMPARE(w->StatusBar1_panel[2]->text(), user);
        const int width = w->StatusBar1_panel[2]->width();
        QCOMPARE(width, Tmainform::user_panel_width(w->StatusBar1_panel[2], user));
        // A lower bound of 6.5 pixels per Big5 byte. 用戶名：CLK has four characters of two bytes and
        // three of one, 11 in all; 6.5 × 11 = 71.5 rounds to 72.
        QVERIFY(width >= int(std::lround(6.5 * big5_length(user))));
        // Strictly wider than the drawn text, so that the name is not cut off in the font in use.
        QVERIFY(width > w->StatusBar1_panel[2]->fontMetrics().horizontalAdvance(user));
        QCOMPARE(w->StatusBar1_panel[3]->text(), QStringLiteral("站點：甲站"));
        QVERIFY(w->StatusBar1_panel[4]->text().startsWith(QStringLiteral("登陸時間：")));
        QVERIFY(w->StatusBar1_panel[5]->text().startsWith(QStringLiteral("繫統時間：")));
        // The panel starts with one label and changes to the other later, from the event loop; the
        // test waits up to 30 seconds for it.
        QTRY_VERIFY_WITH_TIMEOUT(w->StatusBar1_panel[5]->text().startsWith(QStringLiteral("當前時間：")), 30000);
        QCOMPARE(w->form_colour, QColor(0xB5, 0xF0, 0xF0));
        QCOMPARE(w->windowTitle(), QStringLiteral("甲網快遞 (V") + file_version_text() + QStringLiteral("版) "));
        QVERIFY(w->link_monitor->Timer_link->isActive());
        // In milliseconds: the link is looked at every ten seconds.
        QCOMPARE(w->link_monitor->Timer_link->interval(), 10000);
        // The rights of the user's group were applied.
        QVERIFY(w->menu->item_visible(QStringLiteral("N3")));
    }

    void offline_login_keeps_the_initial_menu()
    {
        ScriptedSeam seam;
        Session s;
        // The offline login reads its users from these files, so they must be there before the
        // dialog opens. Session::start() calls this once the station exists.
        s.before_login = [&s] { return download_network_caches(s.db, *s.station, true); };
        QVERIFY(s.start(seam, {"CLK", "clk1"}, false));
        Tmainform* w = s.window.get();
        QVERIFY(!login().login_online);
        QCOMPARE(w->StatusBar1_panel[1]->text(), QStringLiteral("服務器狀態：斷線"));
        // Without a link there is nothing to watch.
        QVERIFY(!w->link_monitor->Timer_link->isActive());
        // No rights were read: the menu is as it starts.
        QVERIFY(w->menu->item_visible(QStringLiteral("N4")));
        QVERIFY(w->menu->item_enabled(QStringLiteral("N4")));
        QVERIFY(!w->menu->item_enabled(QStringLiteral("N41")));
        QVERIFY(!w->menu->item_enabled(QStringLiteral("N42")));
        // N3 is the item that the online test finds visible for the same user once the rights have
        // been read.
        QVERIFY(!w->menu->item_visible(QStringLiteral("N3")));
        QVERIFY(!w->menu->item_visible(QStringLiteral("N1")));
        QVERIFY(w->menu->item_visible(QStringLiteral("N9")));
    }

    void station_messages_after_the_login_data()
    {
        QTest::addColumn<QString>("sql");  // "cut": the link is cut after the login
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("dialogs");
        // %1 is the age of the message, %2 the stations it is for. The date is reckoned by the
        // database from its own clock, so the clock of the test machine has no part in it.
        const QString message = QStringLiteral(
            "INSERT INTO mark (isproblem, \"date\", name, subject, dialog, ctrname, loc_code, loc_name) "
            "VALUES ('2', localtimestamp - interval '%1', '寫者', '通知', '內容', '%2', 'NA2', '甲中心')");
        QTest::newRow("a message for every station") << message.arg("1 hour", "所有站點") << -1
                                                     << QStringList{"l_newleave_dialog"};
        // The user's 甲站 stands second in a list separated by semicolons, so the match must not
        // look at the first entry alone.
        QTest::newRow("a message for the user's station") << message.arg("1 day", "乙站;甲站;") << -1
                                                          << QStringList{"l_newleave_dialog"};
        // The user's company shows messages of two days, the message_days checked in the login
        // tests; three days is outside.
        QTest::newRow("only older messages") << message.arg("3 days", "所有站點") << -1 << QStringList{};
        QTest::newRow("messages for other stations") << message.arg("1 hour", "乙站;") << -1 << QStringList{};
        // The login does not count: the program ends, without a word.
        QTest::newRow("messages unreadable") << "DROP TABLE mark" << 0 << QStringList{};
        // The messages came with the login's own request: a link lost after
        // it changes nothing of them.
        QTest::newRow("link lost after the login") << "cut" << -1 << QStringList{};
    }

    void station_messages_after_the_login()
    {
        QFETCH(QString, sql);
        QFETCH(int, code);
        QFETCH(QStringList, dialogs);
        ScriptedSeam seam;
        Session s;
        QVERIFY(s.db.ok());
        QString error;
        // The SQL must be in place before the login reads the messages, the cut must wait until
        // the login is over. Only the first can be done here at once.
        if (sql == QLatin1String("cut"))
            s.after_login_dialog = [&s] { return cut_connections(s.db); };
        else
            QVERIFY2(s.db.exec(sql, &error), qPrintable(error));
        s.record_later_dialog = true;
        // For code 0 start() is expected to return false, as no main window is made.
        QCOMPARE(s.start(seam, {"CLK", "clk1"}), code == -1);
        // Without this check the row "cut" could pass although the link was never lost.
        QVERIFY(!s.after_login_dialog_failed);
        QCOMPARE(s.code, code);
        QCOMPARE(s.later_dialogs, dialogs);
        // No message box in any row, not even when the messages cannot be read.
        QCOMPARE(seam.texts(), QStringList());
    }

    // A workstation whose uploads set scan records aside is told at the
    // login, online or offline, once the main window shows; one without is
    // told nothing.
    void rows_set_aside_are_told_at_login_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("online");
        QTest::newRow("none") << 0 << true;
        QTest::newRow("two, online") << 2 << true;
        QTest::newRow("one, offline") << 1 << false;
    }

    void rows_set_aside_are_told_at_login()
    {
        QFETCH(int, rows);
        QFETCH(bool, online);
        ScriptedSeam seam;
        Session s;
        s.before_login = [&s, rows, online] {
            // The rows go straight into the station's local database file, as if an earlier run
            // had left them.
            const QString file = s.station->file(QStringLiteral("datas/kestrova.db"));
            // The number fills both place markers of a row: the records are m0 with J0 and m1 with
            // J1, so their keys differ.
            for (int i = 0; i < rows; ++i) {
                if (!raw_exec(file, QStringLiteral("INSERT INTO pod_refused (mani_id, jobno, stat_code, reason, refused_at) "
                                                   "VALUES ('m%1', 'J%1', 'DF', '記錄重複', '2024-05-10 08:00:00')")
                                        .arg(i)))
                    return false;
            }
            // Offline the login needs the cached tables besides the rows; online nothing more has
            // to be prepared.
            return online || download_network_caches(s.db, *s.station, true);
        };
        QVERIFY(s.start(seam, {"CLK", "clk1"}, online));
        // The expected text comes from the window's own function, so the next line checks
        // separately that the number of rows appears in it.
        const QString notice = Tmainform::refused_notice_text(rows);
        QVERIFY(notice.contains(QString::number(rows)));
        if (rows == 0) {
            // Gives a notice already queued in the event loop the chance to appear before its
            // absence is checked.
            QCoreApplication::processEvents();
            QVERIFY2(!seam.texts().join(QLatin1Char('|')).contains(QStringLiteral("拒收")), qPrintable(seam.texts().join('|')));
            return;
        }
        // The notice comes once the main window shows, possibly after start() has returned, so it
        // is waited for.
        QTRY_VERIFY_WITH_TIMEOUT(seam.texts().contains(notice), 30000);
        // Told once per login, not again with each later event.
        QCOMPARE(seam.texts().count(notice), 1);
        const ShownMessage told = seam.messages().at(seam.texts().indexOf(notice));
        QCOMPARE(told.title, QStringLiteral("提示"));
    }

    void one_window_per_form_and_at_most_ten()
    {
        ScriptedSeam seam;
        Session s;
        QVERIFY(s.start(seam, {"CLK", "clk1"}));
        Tmainform* w = s.window.get();
        for (int i = 1; i <= 10; ++i) {
            const QString name = QStringLiteral("form%1").arg(i);
            // may_open_child() only decides and, for an open form, brings it forward; the window
            // itself is added by add_child().
            QVERIFY(w->may_open_child(name));
            w->add_child(form(name));
        }
        QCOMPARE(open_children(w), 10);
        QCOMPARE(active_name(w), QStringLiteral("form10"));
        // An open form comes forward, whatever the case of its name.
        QVERIFY(!w->may_open_child(QStringLiteral("FORM3")));
        // The refusal has a side effect: the open form3 has become the active window in place of
        // form10.
        QCOMPARE(active_name(w), QStringLiteral("form3"));
        QVERIFY(w->child_is_open(QStringLiteral("Form7")));
        // Coming forward is no error, so nothing has been said so far, even with ten windows open.
        QCOMPARE(seam.texts(), QStringList());
        // The eleventh is refused.
        QVERIFY(!w->may_open_child(QStringLiteral("form11")));
        QCOMPARE(seam.texts(), QStringList{too_many});
        QCOMPARE(open_children(w), 10);
        // Closing one makes room again.
        w->MdiArea->subWindowList().first()->close();
        // A closed child leaves the area through the event loop, so the count is polled.
        QTRY_COMPARE(open_children(w), 9);
        QVERIFY(w->may_open_child(QStringLiteral("form11")));
        // subWindowList() gives the windows in the order of their creation, so the one closed
        // above was form1.
        QVERIFY(!w->child_is_open(QStringLiteral("form1")));
    }

    void one_window_per_form_and_caption()
    {
        ScriptedSeam seam;
        Session s;
        QVERIFY(s.start(seam, {"CLK", "clk1"}));
        Tmainform* w = s.window.get();
        const QString name = QStringLiteral("c_earning_insertForm");
        QVERIFY(w->may_open_child_caption(name, QStringLiteral("收入錄入")));
        w->add_child(form(name, QStringLiteral("收入錄入")));
        // The other mode of the same form is another window.
        QVERIFY(w->may_open_child_caption(name, QStringLiteral("支出錄入")));
        // Two windows now share one object name and differ only in their caption.
        w->add_child(form(name, QStringLiteral("支出錄入")));
        QCOMPARE(open_children(w), 2);
        // The name is given without its ending "Form" and in capitals, and still finds the open
        // window.
        QVERIFY(!w->may_open_child_caption(QStringLiteral("C_EARNING_INSERT"), QStringLiteral("收入錄入")));
        QCOMPARE(w->MdiArea->activeSubWindow()->widget()->windowTitle(), QStringLiteral("收入錄入"));
        // The caption must match exactly.
        QVERIFY(w->may_open_child_caption(name, QStringLiteral("收入錄入 ")));
        // Asking whether a window may open adds none.
        QCOMPARE(open_children(w), 2);
    }

    void exit_asks_first()
    {
        ScriptedSeam seam;
        Session s;
        QVERIFY(s.start(seam, {"CLK", "clk1"}));
        Tmainform* w = s.window.get();
        w->add_child(form(QStringLiteral("a_form")));
        // Cancel comes first, since after OK the window is gone and nothing would be left to
        // check.
        seam.answer(seam::Cancel);
        w->exit_program();
        QCOMPARE(seam.texts().last(), exit_question);
        QCOMPARE(seam.messages().last().buttons, seam::Ok | seam::Cancel);
        // Everything goes on.
        QVERIFY(w->isVisible());
        QCOMPARE(open_children(w), 1);
        // The link is still watched after a cancelled exit; the monitor may be stopped only when
        // the exit is certain.
        QVERIFY(w->link_monitor->Timer_link->isActive());
        seam.answer(seam::Ok);
        w->exit_program();
        QVERIFY(!w->isVisible());
        // The children are removed through the event loop after the main window has closed.
        QTRY_COMPARE(open_children(w), 0);
        QVERIFY(!w->link_monitor->Timer_link->isActive());
    }

    void a_window_that_keeps_its_work_stops_exit_and_log_off()
    {
        ScriptedSeam seam;
        Session s;
        QVERIFY(s.start(seam, {"CLK", "clk1"}));
        Tmainform* w = s.window.get();
        auto* stubborn = new StubbornForm;
        stubborn->setObjectName(QStringLiteral("stubborn"));
        w->add_child(stubborn);
        // The question is answered with OK, so it is the child window alone that stops the exit.
        seam.answer(seam::Ok);
        w->exit_program();
        QVERIFY(w->isVisible());
        QVERIFY(w->link_monitor->Timer_link->isActive());
        // No handler for a login dialog is registered: the log-off has to give up before it gets
        // that far.
        w->log_off();
        // Still logged in: no login dialog was shown.
        QCOMPARE(login().login_userid, QStringLiteral("CLK"));
        QVERIFY(w->child_is_open(QStringLiteral("stubborn")));
        // Lets ~Session close the main window.
        stubborn->keep = false;
    }

    void upgrade_closes_without_the_question()
    {
        ScriptedSeam seam;
        Session s;
        QVERIFY(s.start(seam, {"CLK", "clk1"}));
        Tmainform* w = s.window.get();
        const QString marker = s.station->file(QStringLiteral("installer_ran"));
        // A small shell script takes the place of the installer and leaves a marker file, which
        // proves that it was run.
        const QString installer = s.station->file(QStringLiteral("ormx_install"));
        {
            // The inner block closes the file before the program starts it: the content is then on
            // disk, and Linux refuses to run a file that is still open for writing.
            QFile f(installer);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
        }
        QFile::setPermissions(installer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        w->add_child(form(QStringLiteral("a_form")));
        // No has to leave the program as it is; the second call answers Yes.
        seam.answer(seam::No);
        w->upgrade();
        QVERIFY(w->isVisible());
        seam.answer(seam::Yes);
        w->upgrade();
        QVERIFY(!w->isVisible());
        // The upgrade question twice and nothing else: the exit question is not asked on top of
        // it.
        QCOMPARE(seam.texts(), (QStringList{QStringLiteral("現在將升級軟件，繫統即將關閉，是否繼續？"),
                                            QStringLiteral("現在將升級軟件，繫統即將關閉，是否繼續？")}));
        // The installer is a process of its own and may finish after the window has closed.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 30000);
        // The flag is shared by the process; left set, it would let the windows of later tests
        // close without a question.
        set_upgrade_pending(false);
    }

    // A reconnect still running at the log-off ends during the next login:
    // it shows nothing and changes nothing; the login decides online or
    // local mode from its own connection.
    void reconnect_ending_during_the_next_login_data()
    {
        QTest::addColumn<bool>("reconnect_succeeds");
        QTest::newRow("reconnect fails") << false;
        QTest::newRow("reconnect succeeds") << true;
    }

    void reconnect_ending_during_the_next_login()
    {
        QFETCH(bool, reconnect_succeeds);
        ScriptedSeam seam;
        Session s;
        QVERIFY(s.start(seam, {"CLK", "clk1"}));
        Tmainform* w = s.window.get();

        // The reconnect goes to another database, where it waits for the
        // user table; the next login reads the station's settings anew.
        TestDatabase other;
        QVERIFY(other.ok());
        // Keeps the user table locked, so that the reconnect stops when it reads it and the test
        // can choose the moment it ends.
        HeldTable held(other, QStringLiteral("staff"));
        QVERIFY(held.ok());
        ServerSettings settings = server_settings();
        settings.database = other.name();
        set_server_settings(settings);
        LinkState::instance().set_online(false);
        w->reconnect();
        QVERIFY(w->link_monitor->reconnect_running());
        // Becomes null if the thread object is deleted, so the wait below can tell that it is gone
        // without touching freed memory.
        const QPointer<Tt_connect_server> reconnecting = w->link_monitor->connect_thread();
        // The reconnect must really be waiting at the table. If the log-off came earlier, the
        // release could happen before the reconnect got there and the test would check another
        // order of events.
        QVERIFY(QTest::qWaitFor([&] { return held.waiting() == 1; }, 30000));

        LoginOptions options;
        options.update = false;
        LoginRun run;
        // Called when the dialog is open but nothing has been typed. With no SQL the lock is just
        // given up and the reconnect succeeds; with the renaming it finds no user table and fails.
        options.before_attempts = [&](Tu_userlogindialog*) {
            // The login has connected on its own; now the reconnect ends.
            QVERIFY(held.release(reconnect_succeeds ? QString()
                                                    : QStringLiteral("ALTER TABLE staff RENAME TO staff_gone")));
            QVERIFY(QTest::qWaitFor([&] { return reconnecting.isNull() || reconnecting->isFinished(); }, 30000));
            // Results that the thread queued for the main thread are delivered in this time;
            // without it they might arrive only after the checks.
            QTest::qWait(100);
        };
        seam.on_dialog([&](QDialog* dialog) {
            drive_login_dialog(dialog, {{"ADM", "adm1"}}, options, run);
            return dialog->result();
        });
        w->log_off();
        QVERIFY(!QTest::currentTestFailed());
        // A failing reconnect would have its message here if it still showed one.
        QCOMPARE(seam.texts(), QStringList());
        QVERIFY(login().login_ok);
        QVERIFY(login().login_online);
        QCOMPARE(login().login_userid, QStringLiteral("ADM"));
        QCOMPARE(w->StatusBar1_panel[1]->text(), QStringLiteral("服務器狀態：連線"));
        QCOMPARE(w->StatusBar1_panel[3]->text(), QStringLiteral("網點：甲中心"));
        QVERIFY(!w->link_monitor->reconnect_running());
        // The window's connection is the login's, not the reconnect's.
        DbError error;
        QSqlQuery q(TDataModule1::instance()->ADOConnection.database(&error));
        // The server is asked which database it is, since the local settings had been pointed at
        // the other one.
        QVERIFY(q.exec(QStringLiteral("SELECT current_database()")) && q.next());
        QCOMPARE(q.value(0).toString(), s.db.name());
    }

    void log_off_and_on()
    {
        ScriptedSeam seam;
        Session s;
        QVERIFY(s.start(seam, {"CLK", "clk1"}));
        Tmainform* w = s.window.get();
        w->add_child(form(QStringLiteral("a_form")));

        // Log off, and cancel the new login.
        LoginOptions options;
        options.update = false;
        LoginRun cancelled;
        // Registered before log_off(), which opens the dialog itself. The empty list of attempts
        // makes it a cancelled login.
        seam.on_dialog([&](QDialog* dialog) {
            drive_login_dialog(dialog, {}, options, cancelled);
            return dialog->result();
        });
        w->log_off();
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(open_children(w), 0);
        QVERIFY(!login().login_ok);
        QVERIFY(login().login_userid.isEmpty());
        QCOMPARE(w->StatusBar1_panel[1]->text(), QStringLiteral("服務器狀態：斷線"));
        // Nobody is logged in: no user, station or login time is named.
        QCOMPARE(w->StatusBar1_panel[2]->text(), QStringLiteral("用戶名:"));
        QCOMPARE(w->StatusBar1_panel[3]->text(), QStringLiteral("站點:"));
        QCOMPARE(w->StatusBar1_panel[4]->text(), QStringLiteral("登陸時間:"));
        QVERIFY(!w->link_monitor->Timer_link->isActive());
        QVERIFY(!w->menu->full_menu_shown());

        // 登陸 from the short menu logs in again.
        LoginRun again;
        seam.on_dialog([&](QDialog* dialog) {
            drive_login_dialog(dialog, {{"ADM", "adm1"}}, options, again);
            return dialog->result();
        });
        w->log_in();
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(login().login_ok);
        QCOMPARE(login().login_userid, QStringLiteral("ADM"));
        QCOMPARE(w->StatusBar1_panel[1]->text(), QStringLiteral("服務器狀態：連線"));
        QCOMPARE(w->StatusBar1_panel[2]->text(), QStringLiteral("用戶名：ADM"));
        // After log_in() the label is 站點, as at the first login; only a log-off followed directly
        // by a login gives 網點.
        QCOMPARE(w->StatusBar1_panel[3]->text(), QStringLiteral("站點：甲中心"));
        QVERIFY(w->link_monitor->Timer_link->isActive());
        QVERIFY(w->menu->full_menu_shown());

        // Log off and straight on again: the station label reads 網點.
        LoginRun third;
        seam.on_dialog([&](QDialog* dialog) {
            drive_login_dialog(dialog, {{"CLK", "clk1"}}, options, third);
            return dialog->result();
        });
        w->log_off();
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(w->StatusBar1_panel[3]->text(), QStringLiteral("網點：甲站"));
        // The panel is measured again for the new user and does not keep the width it had for ADM.
        QCOMPARE(w->StatusBar1_panel[2]->width(),
                 Tmainform::user_panel_width(w->StatusBar1_panel[2], QStringLiteral("用戶名：CLK")));
    }
};

// QTEST_MAIN supplies the QApplication for the widgets, and the .moc file is included because the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(tst_app_mainform)
#include "tst_app_mainform.moc"
