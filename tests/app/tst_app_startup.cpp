// Start-up against the test cluster: the order of the data modules, every
// message that ends start-up early, and the connection thread seen through
// the login dialog's status label.

#include "datamodule1.h"
#include "loginvalues.h"
#include "scriptedseam.h"
#include "inifile.h"
#include "mycommon.h"
#include "serverlink.h"
#include "startup.h"
#include "t_connect_server.h"
#include "teststation.h"
#include "testserver.h"
#include "u_userlogindlg.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Runs start-up in the current folder; the login dialog, when it comes, is
// watched until its status label settles and then closed like the Esc key.
struct StartupRun {
    int code = 0;
    // Empty when no dialog came up. A watched dialog adds two entries, the label's text on opening
    // and then the settled one, so first() may be read only after the dialog list has been
    // checked.
    QStringList statuses;
    QStringList messages;
    QStringList dialogs;
};

// Runs inside the seam's dialog callback, while Startup::start() is still on the stack. A failed
// QVERIFY leaves only this function, so the callback still goes on to press Esc and start-up can
// end.
void watch_status(QDialog* dialog, StartupRun& run, const QString& final_status)
{
    auto* label = dialog->findChild<QLabel*>(QStringLiteral("Label_status"));
    QVERIFY(label);
    run.statuses << label->text();
    const QStringList finals = {QStringLiteral("連接成功"), QStringLiteral("連接失敗")};
    // The wait keeps the event loop turning, which lets the connection thread's messages reach the
    // dialog and change the label. It ends as soon as one of the two final texts appears; any
    // other text counts as progress.
    QTRY_VERIFY_WITH_TIMEOUT(finals.contains(label->text()), 30000);
    run.statuses << label->text();
    // An empty final_status accepts either outcome.
    if (!final_status.isEmpty())
        QCOMPARE(label->text(), final_status);
}

// The handler given to the seam holds references to this function's locals, so the seam must not
// be made to open another dialog once this has returned.
StartupRun run_startup(ScriptedSeam& seam, const QString& final_status = QString())
{
    StartupRun run;
    seam.on_dialog([&](QDialog* dialog) {
        watch_status(dialog, run, final_status);
        // The key goes through the dialog's own key handling, and only afterwards is result()
        // read, so start() receives what Esc really produced.
        QTest::keyClick(dialog, Qt::Key_Escape);
        return dialog->result();
    });
    Startup startup;
    run.code = startup.start();
    // Copied while the Startup object still lives; whatever its destructor might show is not part
    // of the run.
    run.messages = seam.texts();
    run.dialogs = seam.dialogs();
    return run;
}

// Stands in for the window a connection thread reports to.
class ProgressWindow : public QObject {
public:
    QList<int> codes;
    // Borrowed, not owned. It is set after the thread is built, because the thread's constructor
    // needs the window first. While it is null, events are recorded with connected as false and no
    // thread is resumed.
    Tt_connect_server* thread = nullptr;
    // Runs parallel to codes: entry i is the thread's connected() at the moment code i was
    // handled.
    QList<bool> connected_at_code;

protected:
    // Handled in the window's thread, so the lists need no lock. Codes that report a failure must
    // be answered with resume(), or the thread would not get as far as its finished message.
    void customEvent(QEvent* event) override
    {
        if (event->type() != ThreadMessageEvent::event_type())
            return;
        // The cast relies on the type check above; other custom events have already been turned
        // away.
        const auto* m = static_cast<ThreadMessageEvent*>(event);
        codes << m->wparam();
        connected_at_code << (thread && thread->connected());
        // What the window does after a box: wake the waiting thread.
        if ((m->wparam() == Tt_connect_server::failed || m->wparam() == Tt_connect_server::not_resolved) && thread)
            thread->resume();
    }
};

// extra lands on lines of its own after PASSWD and may hold several, such as
// "timeout=12\nlong=xxx". The three values are filled in by one arg() call, so a percent sign
// inside a value is not taken for a placeholder.
QByteArray ini_text(const QString& servername, const QString& database, const QString& extra = QString())
{
    return QStringLiteral("[KESTROVA]\nSERVERNAME=%1\nDATABASE=%2\nUSERID=postgres\nPASSWD=\n%3\n")
        .arg(servername, database, extra)
        .toUtf8();
}

// Fields not set here, the password among them, keep the defaults of ServerSettings.
ServerSettings socket_settings(const TestDatabase& db)
{
    ServerSettings settings;
    settings.servername = testserver::socket_servername();
    settings.database = db.name();
    settings.userid = QStringLiteral("postgres");
    return settings;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot once for each row
// of its _data partner. The login result and the server settings are shared by the whole process
// and outlive a single test, so the order of the slots matters.
class tst_app_startup : public QObject {
    Q_OBJECT

private slots:
    // A failure here makes Qt Test skip the remaining tests, instead of letting them run into
    // their long timeouts one after another.
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
    }

    void connects_to_the_server()
    {
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        // The database comes first because the station is given its name. Being declared later,
        // the station is also destroyed before the database is.
        TestStation station(testserver::socket_servername(), db.name());
        QVERIFY2(station.ok(), qPrintable(station.error()));
        ScriptedSeam seam;
        const StartupRun run = run_startup(seam, QStringLiteral("連接成功"));
        QCOMPARE(run.dialogs, QStringList{QStringLiteral("u_userlogindialog")});
        QCOMPARE(run.messages, QStringList());
        // The leading blank and the trailing dots belong to the compared text. The dialog check
        // above returns on a mismatch, so first() is not reached by a run that showed no dialog.
        QCOMPARE(run.statuses.first(), QStringLiteral(" 正在連接服務器,請稍候..."));
        // Esc on the dialog: nobody logged in, the program ends.
        QCOMPARE(run.code, 0);
        QVERIFY(!login().login_ok);
    }

    void reports_a_server_that_does_not_answer()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        // Nothing listens on port 1.
        TestStation station(QStringLiteral("127.0.0.1,1"), db.name());
        QVERIFY(station.ok());
        ScriptedSeam seam;
        const StartupRun run = run_startup(seam, QStringLiteral("連接失敗"));
        QCOMPARE(run.messages, QStringList{QStringLiteral("連接服務器失敗！！！")});
        // The comparison above has already shown that there is exactly one message, so first() has
        // something to return.
        QCOMPARE(seam.messages().first().title, QStringLiteral("錯誤"));
    }

    // The three faults of the local database end with code 1, the three faults of the settings
    // file with code 0. Each row expects one message and no dialog.
    void ends_before_the_login_data()
    {
        QTest::addColumn<QString>("case_name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("code");
        QTest::newRow("no local database") << "no_db" << "數據庫文件不存在！" << 1;
        QTest::newRow("local database is junk") << "junk_db" << "連接本地數據庫失敗2！" << 1;
        QTest::newRow("local database is a folder") << "folder_db" << "連接本地數據庫失敗2！" << 1;
        QTest::newRow("no settings file") << "no_ini" << "找不到登陸路徑!!!" << 0;
        QTest::newRow("no server name") << "no_server" << "設置參數不正確，請重新設置！！！" << 0;
        QTest::newRow("settings file of binary junk") << "junk_ini" << "設置參數不正確，請重新設置！！！" << 0;
    }

    void ends_before_the_login()
    {
        QFETCH(QString, case_name);
        QFETCH(QString, message);
        QFETCH(int, code);
        // Any database name will do here, since start-up has to stop before the login dialog.
        TestStation station(testserver::socket_servername(), QStringLiteral("postgres"));
        QVERIFY(station.ok());
        const QString db_path = station.file(QStringLiteral("datas/kestrova.db"));
        if (case_name == QLatin1String("no_db")) {
            QVERIFY(QFile::remove(db_path));
        } else if (case_name == QLatin1String("junk_db")) {
            // The file object goes out of scope at the end of this branch, which flushes and
            // closes it before start-up opens the same path.
            QFile f(db_path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(4096, '\x5a'));
        } else if (case_name == QLatin1String("folder_db")) {
            // The file has to go first, because a folder cannot be made under a name that a file
            // already holds.
            QVERIFY(QFile::remove(db_path));
            QVERIFY(QDir().mkpath(db_path));
        } else if (case_name == QLatin1String("no_ini")) {
            QVERIFY(QFile::remove(station.file(QStringLiteral("kestrova.ini"))));
        } else if (case_name == QLatin1String("no_server")) {
            // The name consists of two blanks, so the row shows that a blank value counts as no
            // server name.
            QVERIFY(station.write_ini("[KESTROVA]\nSERVERNAME=  \nDATABASE=kestrova\n"));
        } else if (case_name == QLatin1String("junk_ini")) {
            QByteArray junk;
            // 7919 leaves 239 modulo 256, an odd step, so any 256 bytes in a row hold every byte
            // value once: 0, 239, 222 and so on, with zeros and line breaks among them. The
            // largest product, 69999 * 7919 = 554322081, still fits an int.
            for (int i = 0; i < 70000; ++i)
                junk.append(char((i * 7919) % 256));
            QVERIFY(station.write_ini(junk));
        }
        ScriptedSeam seam;
        Startup startup;
        QCOMPARE(startup.start(), code);
        // The whole list is compared, so a second message after the expected one fails the row
        // too.
        QCOMPARE(seam.texts(), QStringList{message});
        QCOMPARE(seam.dialogs(), QStringList());
    }

    // Both the settings file and the data folder change case. Either one going unfound would bring
    // one of the messages listed in ends_before_the_login_data, so an empty message list shows
    // that both were found.
    void finds_the_settings_without_regard_to_case()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        TestStation station(testserver::socket_servername(), db.name());
        QVERIFY(station.ok());
        QVERIFY(QFile::rename(station.file(QStringLiteral("kestrova.ini")), station.file(QStringLiteral("KESTROVA.INI"))));
        QVERIFY(QFile::rename(station.file(QStringLiteral("datas")), station.file(QStringLiteral("Datas"))));
        ScriptedSeam seam;
        const StartupRun run = run_startup(seam, QStringLiteral("連接成功"));
        QCOMPARE(run.messages, QStringList());
    }

    // Seven is expected for whatever cannot be used as a timeout: empty, blank, not a number,
    // negative, or 200000 nines, which no int can hold. Blanks around a good number are dropped,
    // so " 12 " gives 12.
    void settings_are_read_with_sound_defaults_data()
    {
        QTest::addColumn<QString>("timeout");
        QTest::addColumn<int>("seconds");
        QTest::newRow("empty") << "" << 7;
        QTest::newRow("blanks") << "   " << 7;
        QTest::newRow("number") << " 12 " << 12;
        QTest::newRow("not a number") << "abc" << 7;
        QTest::newRow("negative") << "-3" << 7;
        QTest::newRow("very long") << QString(200000, QLatin1Char('9')) << 7;
    }

    void settings_are_read_with_sound_defaults()
    {
        QFETCH(QString, timeout);
        QFETCH(int, seconds);
        TestDatabase db;
        QVERIFY(db.ok());
        TestStation station(testserver::socket_servername(), db.name());
        QVERIFY(station.ok());
        // The extra text adds a second key with a value of 300000 characters, so each row also
        // shows that an overlong line neither spoils the timeout nor stops the connection.
        QVERIFY(station.write_ini(ini_text(testserver::socket_servername(), db.name(),
                                           QStringLiteral("timeout=") + timeout + QStringLiteral("\nlong=")
                                               + QString(300000, QLatin1Char('x')))));
        ScriptedSeam seam;
        const StartupRun run = run_startup(seam, QStringLiteral("連接成功"));
        QCOMPARE(server_settings().timeout, seconds);
        QCOMPARE(run.messages, QStringList());
    }

    // Rows that look up a host name have 12 and 13 between 11 and 1; for the unknown name 4 stands
    // in place of 13. The other failing rows have 3 there. With iswww set to 2 the lookup stays
    // off, and the codes equal those of the plain socket row.
    void connection_thread_codes_data()
    {
        QTest::addColumn<QString>("case_name");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<bool>("ok");
        QTest::newRow("socket") << "socket" << QList<int>{11, 1} << true;
        QTest::newRow("host name resolved") << "www" << QList<int>{11, 12, 13, 1} << true;
        QTest::newRow("iswww with blanks") << "www_blanks" << QList<int>{11, 12, 13, 1} << true;
        QTest::newRow("iswww other value") << "www_other" << QList<int>{11, 1} << true;
        QTest::newRow("host name unknown") << "www_unknown" << QList<int>{11, 12, 4, 1} << false;
        QTest::newRow("nothing listens") << "refused" << QList<int>{11, 3, 1} << false;
        QTest::newRow("database without staff") << "no_staff" << QList<int>{11, 3, 1} << false;
        QTest::newRow("unknown database") << "no_database" << QList<int>{11, 3, 1} << false;
    }

    // Prepares the settings for the row, publishes them, lets one thread run to its finished
    // message, and then compares the codes, the thread's own result and the state of the link.
    void connection_thread_codes()
    {
        QFETCH(QString, case_name);
        QFETCH(QList<int>, codes);
        QFETCH(bool, ok);
        TestDatabase db;
        QVERIFY(db.ok());
        ServerSettings settings = socket_settings(db);
        if (case_name.startsWith(QLatin1String("www"))) {
            // Resolved by name, then reached over TCP with the password; the
            // switch is read from the file as the program reads it.
            const QString iswww = case_name == QLatin1String("www_blanks") ? QStringLiteral(" 1 ")
                : case_name == QLatin1String("www_other")                  ? QStringLiteral("2")
                                                                           : QStringLiteral("1");
            // The folder is deleted at the end of this block; by then read() has returned the
            // settings by value.
            QTemporaryDir dir;
            IniFile ini(dir.filePath(QStringLiteral("kestrova.ini")));
            const QString section = QStringLiteral("KESTROVA");
            ini.write_string(section, QStringLiteral("SERVERNAME"), testserver::tcp_servername());
            ini.write_string(section, QStringLiteral("DATABASE"), db.name());
            ini.write_string(section, QStringLiteral("USERID"), testserver::tcp_user());
            ini.write_string(section, QStringLiteral("PASSWD"), scramble_ini_password(testserver::tcp_password()));
            ini.write_string(section, QStringLiteral("iswww"), iswww);
            // The top-level name "invalid" is reserved and never resolves, so this row does not
            // depend on the network it runs in.
            ini.write_string(section, QStringLiteral("server_www"),
                             case_name == QLatin1String("www_unknown") ? QStringLiteral("no-such-host.invalid")
                                                                       : QStringLiteral("localhost"));
            // This replaces the whole of settings, which is why the changes for single cases
            // follow it.
            settings = ServerSettings::read(ini);
        }
        if (case_name == QLatin1String("refused"))
            settings.servername = QStringLiteral("127.0.0.1,1");
        // This database can be reached, yet the row expects failure: a connection alone is not
        // enough for the thread to report success.
        if (case_name == QLatin1String("no_staff"))
            settings.database = QStringLiteral("postgres");
        if (case_name == QLatin1String("no_database"))
            settings.database = QStringLiteral("no_such_database");
        // The thread's constructor takes no settings, so they have to be in the shared place
        // before it is built.
        set_server_settings(settings);

        ServerLink link(QStringLiteral("test.connect"));
        ProgressWindow window;
        // The thread's result is its own: the shared login result is the
        // login's to write.
        login().login_ok = !ok;
        window.thread = new Tt_connect_server(&window, link, false);
        QCOMPARE(window.thread->message_number(), 1127);
        QTRY_VERIFY_WITH_TIMEOUT(window.codes.contains(Tt_connect_server::finished), 30000);
        // The finished message is sent before the thread has ended. Joining it here keeps the
        // later reads and the delete from meeting a thread that still runs.
        QVERIFY(window.thread->wait(10000));
        QCOMPARE(window.codes, codes);
        QCOMPARE(window.thread->connected(), ok);
        // The flag was set to the opposite of the expected result, so a write by the thread would
        // show. It is not put back: the last row leaves it true, and connects_to_the_server, which
        // expects false, runs earlier.
        QCOMPARE(login().login_ok.load(), !ok);
        // The result is written before the message that tells it.
        QCOMPARE(window.connected_at_code.last(), ok);
        QCOMPARE(link.is_configured(), ok);
        if (ok) {
            // A query over the link shows that it leads to the test database, which
            // is_configured() alone would not prove.
            DbError error;
            QSqlQuery q(link.database(&error));
            QVERIFY2(!error.is_error(), qPrintable(error.text));
            QVERIFY(q.exec(QStringLiteral("SELECT current_database()")) && q.next());
            QCOMPARE(q.value(0).toString(), db.name());
        }
        if (settings.iswww && ok)
            QCOMPARE(server_settings().servername, QStringLiteral("127.0.0.1,") + qEnvironmentVariable("KESTROVA_TEST_PGPORT"));
        delete window.thread;
    }

    // Standard buttons and dialogs speak Chinese once Qt's own translations
    // are loaded; the scripts install them, so a missing file is a failure.
    void standard_texts_are_chinese_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << "取消";
        QTest::newRow("yes") << int(QMessageBox::Yes) << "是";
        QTest::newRow("no") << int(QMessageBox::No) << "否";
    }

    void standard_texts_are_chinese()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        QVERIFY2(install_qt_translations(), qPrintable(QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        // Loaded once however often it is asked for.
        QVERIFY(install_qt_translations());
        // Built after the translations are installed, so that its button takes its text from them.
        QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("？"),
                        QMessageBox::StandardButton(button));
        QAbstractButton* shown = box.button(QMessageBox::StandardButton(button));
        QVERIFY(shown);
        // Chinese button texts may carry a shortcut in brackets: "取消(&C)" becomes "取消(C)" without
        // the ampersand, and the part before the bracket is "取消".
        QCOMPARE(shown->text().remove(QLatin1Char('&')).section(QLatin1Char('('), 0, 0), text);
        QFileDialog files;
        // A native dialog has no Qt button box among its children, and the search below would find
        // nothing.
        files.setOption(QFileDialog::DontUseNativeDialog);
        QCOMPARE(files.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    }

    void reconnect_reports_to_the_main_window()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        ServerSettings settings = socket_settings(db);
        set_server_settings(settings);
        ServerLink link(QStringLiteral("test.reconnect"));
        ProgressWindow window;
        // Built with true, the thread carries message number 1228 instead of 1127. It is declared
        // last and so destroyed first, while the window and the link it refers to still exist.
        Tt_connect_server thread(&window, link, true);
        QCOMPARE(thread.message_number(), 1228);
        QTRY_VERIFY_WITH_TIMEOUT(window.codes.contains(Tt_connect_server::finished), 30000);
    }
};

QTEST_MAIN(tst_app_startup)
#include "tst_app_startup.moc"
