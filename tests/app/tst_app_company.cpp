// The company worker of the login against the test network: the company
// values a company row gives, the version check and the installer, the
// master-table downloads and their failures, and the prepaid check of an
// agent station.

#include "company.h"
#include "d_jb_base_getbase.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "mycommon.h"
#include "serverlink.h"
#include "startup.h"
#include "teststation.h"
#include "testserver.h"
#include "version.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace {

// The login of the tests that are not about agents; the agent's own is in prepaid_check_data.
const Attempt clerk{"CLK", "clk1"};

QString with_parts(const std::function<void(QStringList&)>& change)
{
    QStringList parts = program_version().split(QLatin1Char('.'));
    change(parts);
    return parts.join(QLatin1Char('.'));
}

}  // namespace

// Each login test damages or edits a database of its own, makes a station for it, logs in once
// through run_login and then compares the global values, the boxes and the cache files. The order
// matters: the SQL has to run before the login, because the company worker reads the tables during
// it.
class tst_app_company : public QObject {
    Q_OBJECT

private slots:
    // When this fails Qt Test runs none of the test functions, so a missing server gives one clear
    // failure instead of one for each row.
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
    }

    // Qt Test calls this before every data row, not just every function, so no row sees the login,
    // company or quit state of the one before.
    void init() { reset_login_state(); }

    void worker_failures_data()
    {
        QTest::addColumn<QString>("prepare");  // "", "old_cache", "junk_cache"
        QTest::addColumn<QString>("sql");
        // Compared as a whole list: order and number count, and an empty list means that no box
        // may appear.
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("logged_in");
        // Kept apart from logged_in because the two can differ: with the area table gone the
        // company is read but the login fails, and with no company row it is the other way round.
        QTest::addColumn<bool>("company_read");
        // These two lists name just the files that tell the cases apart; other cache files may
        // exist.
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // One missing table fails the login, but the worker still fetches the others.
        QTest::newRow("area table gone")
            << "" << "DROP TABLE area CASCADE" << QStringList{"更新區域資料失敗！！！"} << false << true
            << QStringList{"dest.cache", "valid_str.cache", "PickUpArea.cache"} << QStringList{"area.cache"};
        QTest::newRow("pickup areas gone: the name with its blank")
            << "" << "DROP TABLE pickuparea CASCADE" << QStringList{"更新 調度區域資料失敗！！！"} << false << true
            << QStringList{"hub_area.cache"} << QStringList{"PickUpArea.cache"};
        // The SQL drops area first, yet dest is reported first: the boxes follow the order of the
        // downloads. Two boxes also show that the worker goes on after the first failure.
        QTest::newRow("two tables gone, in download order")
            << "" << "DROP TABLE area CASCADE; DROP TABLE dest CASCADE"
            << QStringList{"更新目的地資料失敗！！！", "更新區域資料失敗！！！"} << false << true
            << QStringList{"sector.cache", "banks.cache"} << QStringList{"dest.cache", "area.cache"};
        // The tables are all there and their caches get written, but a login without the server's
        // time is still refused.
        QTest::newRow("server clock unreadable")
            << "" << "DROP FUNCTION st_kestrova_linkserver20051110" << QStringList{"更新繫統時間失敗！！！"} << false
            << true << QStringList{"company.cache", "dest.cache", "PickUpArea.cache"} << QStringList{};
        // The dialog must not wait for ever: the login fails and ends.
        QTest::newRow("downloader cannot be prepared")
            << "" << "DROP FUNCTION st_kestrova_getbase20060606" << QStringList{"更新基本資料失敗！！！"} << false
            << false << QStringList{} << QStringList{"company.cache", "dest.cache"};
        // An empty result is not a failed download: the cache is written, one box warns, and the
        // login succeeds with an empty company name.
        QTest::newRow("no company row") << "" << "DELETE FROM company WHERE network = 'na'"
                                        << QStringList{"無法得到公司資料！！！"} << true << false
                                        << QStringList{"company.cache", "dest.cache"} << QStringList{};
        // A failed company download is silent as long as a readable cache from an earlier login is
        // there, and the other tables are still fetched.
        QTest::newRow("company table gone, the old cache serves")
            << "old_cache" << "DROP TABLE company CASCADE" << QStringList{} << true << true
            << QStringList{"company.cache", "dest.cache"} << QStringList{};
        // With neither the table nor a readable cache the worker stops at once, which is why
        // dest.cache must be absent.
        QTest::newRow("company table gone, the old cache damaged")
            << "junk_cache" << "DROP TABLE company CASCADE" << QStringList{"更新基本資料失敗！！！"} << false << false
            << QStringList{"company.cache"} << QStringList{"dest.cache"};
    }

    void worker_failures()
    {
        QFETCH(QString, prepare);
        QFETCH(QString, sql);
        QFETCH(QStringList, texts);
        QFETCH(bool, logged_in);
        QFETCH(bool, company_read);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        TestDatabase db;
        QVERIFY(db.ok());
        TestStation station(testserver::socket_servername(), db.name());
        QVERIFY(station.ok());
        // Has to come before the row's SQL, since the download needs the company table that the
        // SQL then drops.
        if (prepare == QLatin1String("old_cache")) {
            QVERIFY(download_network_caches(db, station, false));
        } else if (prepare == QLatin1String("junk_cache")) {
            // The file is flushed and closed when `junk` leaves this block, before the login reads
            // it.
            QFile junk(station.file(QStringLiteral("datas/company.cache")));
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write(QByteArray(8192, '\x5a'));
        }
        QString error;
        QVERIFY2(db.exec(sql, &error), qPrintable(error));

        ScriptedSeam seam;
        const LoginRun run = run_login(seam, {clerk});
        // A check that failed inside the dialog driver did not stop this function; without this
        // line a half-filled run would be compared.
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(run.texts, texts);
        for (const ShownMessage& m : run.messages)
            QCOMPARE(m.title, QStringLiteral("警告"));
        QCOMPARE(run.login_ok, logged_in);
        // A failed login does not go on to the main window.
        QCOMPARE(run.code, logged_in ? -1 : 0);
        // The name stands for the whole company row: it is filled from the row or the old cache,
        // and empty when neither could be read.
        QCOMPARE(company().company_cname, company_read ? QStringLiteral("甲網快遞") : QString());
        const QStringList files = cache_files(station.path());
        for (const QString& f : present)
            QVERIFY2(files.contains(f), qPrintable(f));
        for (const QString& f : absent)
            QVERIFY2(!files.contains(f), qPrintable(f));
    }

    // `installer` says whether the station gets an installer script, `upgrade` whether the login
    // must end in an upgrade.
    void newer_version_data()
    {
        QTest::addColumn<bool>("isupgrape");
        QTest::addColumn<QString>("currversion");
        QTest::addColumn<bool>("installer");
        QTest::addColumn<bool>("upgrade");
        const QString next_build = with_parts([](QStringList& p) { p.last() = QString::number(p.last().toInt() + 1); });
        const QString next_major = with_parts([](QStringList& p) {
            p.first() = QString::number(p.first().toInt() + 1);
            for (int i = 1; i < p.size(); ++i)
                p[i] = QStringLiteral("0");
        });
        // As text this is greater than the program's version; as numbers it
        // is the same.
        const QString zero_padded = with_parts([](QStringList& p) {
            for (QString& part : p)
                part.prepend(QLatin1Char('0'));
        });
        QTest::newRow("next build") << true << next_build << true << true;
        QTest::newRow("next major, blanks around") << true << QStringLiteral("  ") + next_major + QStringLiteral(" ")
                                                   << true << true;
        // The login ends in the same way without an installer; just the check of the marker is
        // left out.
        QTest::newRow("installer missing") << true << next_build << false << true;
        QTest::newRow("same version") << true << program_version() << true << false;
        QTest::newRow("same version, parts zero-padded") << true << zero_padded << true << false;
        QTest::newRow("older version") << true << "0.0.0.0" << true << false;
        QTest::newRow("no version") << true << "" << true << false;
        // The company's switch goes before the number, however much newer that is.
        QTest::newRow("upgrades switched off") << false << "99.0.0.0" << true << false;
    }

    void newer_version()
    {
        QFETCH(bool, isupgrape);
        QFETCH(QString, currversion);
        QFETCH(bool, installer);
        QFETCH(bool, upgrade);
        TestDatabase db;
        QVERIFY(db.ok());
        QVERIFY(db.exec(QStringLiteral("UPDATE company SET isupgrape = %1, currversion = '%2' WHERE network = 'na'")
                            .arg(isupgrape ? "true" : "false", currversion)));
        TestStation station(testserver::socket_servername(), db.name());
        QVERIFY(station.ok());
        // Written by the script below, under a relative name: it turns up here only if the
        // installer is started with the station's folder as its working directory.
        const QString marker = station.file(QStringLiteral("installer_ran"));
        if (installer) {
            QFile script(station.file(QStringLiteral("ormx_install")));
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\npwd > installer_ran\n");
            // The script must be complete on disk before the login may start it; the execute
            // permission set next lets it run as a program.
            script.close();
            QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        }

        ScriptedSeam seam;
        const LoginRun run = run_login(seam, {clerk});
        QVERIFY(!QTest::currentTestFailed());
        if (upgrade) {
            // Exactly one box, then the login is given up and the program asked to quit, so that
            // the installer can take over.
            QCOMPARE(run.texts, QStringList{"已找到最新版本，現在開始升級！！！"});
            QCOMPARE(run.messages.first().title, QStringLiteral("提示"));
            QCOMPARE(run.messages.first().icon, seam::Icon::Information);
            QVERIFY(!run.login_ok);
            QCOMPARE(run.code, 0);
            QVERIFY(application_quit_requested());
            // The worker was stopped before the master tables.
            QCOMPARE(cache_files(station.path()), QStringList{"company.cache"});
            if (installer) {
                // The installer runs beside the test, so its marker has to be waited for. The
                // shell creates the file before pwd writes to it, hence the wait for a size above
                // 0 and not for the file.
                QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(marker).size() > 0, 30000);
                // Started in the application folder.
                QFile f(marker);
                QVERIFY(f.open(QIODevice::ReadOnly));
                // pwd may spell the folder differently, for instance through a symbolic link, so
                // both sides are resolved before comparing. trimmed() drops the line end that pwd
                // adds.
                QCOMPARE(QFileInfo(QString::fromLocal8Bit(f.readAll().trimmed())).canonicalFilePath(),
                         QFileInfo(station.path()).canonicalFilePath());
            }
        } else {
            QCOMPARE(run.texts, QStringList());
            QVERIFY(run.login_ok);
            QCOMPARE(run.code, -1);
            QVERIFY(!application_quit_requested());
            // Gives an installer started by mistake time to leave its marker; checking at once
            // could miss it.
            QTest::qWait(300);
            QVERIFY(!QFileInfo::exists(marker));
            QVERIFY(cache_files(station.path()).contains(QStringLiteral("dest.cache")));
        }
    }

    // Tests the comparison alone, with fixed numbers and no database or login.
    void version_rule_data()
    {
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("have");
        QTest::addColumn<bool>("newer");
        // This row and the next fail if parts are compared as text, where "10" sorts before "9".
        QTest::newRow("10 after 9") << "1.0.10.0" << "1.0.9.0" << true;
        QTest::newRow("9 before 10") << "1.0.9.0" << "1.0.10.0" << false;
        QTest::newRow("equal") << "1.0.9.0" << "1.0.9.0" << false;
        // Three parts against four: the missing one counts as 0, so the versions are equal and
        // nothing is newer.
        QTest::newRow("missing part is 0") << "1.0.9" << "1.0.9.0" << false;
        QTest::newRow("blanks around") << " 1.0.10.0 " << "1.0.9.0" << true;
        QTest::newRow("empty") << "" << "1.0.9.0" << false;
    }

    void version_rule()
    {
        QFETCH(QString, wanted);
        QFETCH(QString, have);
        QFETCH(bool, newer);
        // The company's version goes first and the program's second; swapped, an older company
        // version would start an upgrade.
        QCOMPARE(version_is_newer(wanted, have), newer);
    }

    // The rows walk across the two limits of the check. Below the minimum, receiving is blocked;
    // from the minimum up to 10 % above it, a reminder is shown; beyond that there is no box.
    void prepaid_check_data()
    {
        QTest::addColumn<Attempt>("user");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("text");  // empty: no box
        QTest::addColumn<bool>("receiving");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<QString>("balance");
        const Attempt agent{"AGT", "agt1"};
        // quotype switches the prepayment on, balance holds the minimum and balance1 the amount
        // paid: (true, 95, 90) means 90 paid against 95.
        const QString set = QStringLiteral("UPDATE cust SET quotype = %1, balance = %2, balance1 = %3 WHERE clno = 'NA3'");
        const QString blocked = QStringLiteral("你的預付款餘額為%1，請交齊款項，方可啟動收件入庫！！！");
        const QString low = QStringLiteral("你的預付款餘額為%1，請及時交齊款項！！！");
        // Runs on the test data as it stands, without any SQL.
        QTest::newRow("900 paid against 1000") << agent << "" << blocked.arg("900") << false << true << "900";
        QTest::newRow("90 against 95") << agent << set.arg("true", "95", "90") << blocked.arg("90") << false << true
                                       << "90";
        // The reminder reaches up to 95 * 1.1 = 104.5, so 100 still gets one, but receiving stays
        // allowed.
        QTest::newRow("100 against 95") << agent << set.arg("true", "95", "100") << low.arg("100") << true << true
                                        << "100";
        // Paying exactly the minimum is enough: a reminder, not a block.
        QTest::newRow("exactly the minimum") << agent << set.arg("true", "95", "95") << low.arg("95") << true << true
                                             << "95";
        // 104.50 equals the upper limit, which still belongs to the reminder. Both the box and the
        // value drop the trailing zero.
        QTest::newRow("exactly 10 % above, shortest form")
            << agent << set.arg("true", "95", "104.50") << low.arg("104.5") << true << true << "104.5";
        // One hundredth over the limit ends the reminder, while the flag and the balance are still
        // set.
        QTest::newRow("just over 10 % above") << agent << set.arg("true", "95", "104.51") << "" << true << true
                                              << "104.51";
        // 90 against 95 would block, but with quotype false the amounts are ignored and the
        // balance stays 0.
        QTest::newRow("not prepaid") << agent << set.arg("false", "95", "90") << "" << true << false << "0";
        // Moves the prepaid row to the clerk's own station NA0. The row alone must not trigger the
        // check, so the flag stays false and the balance 0.
        QTest::newRow("own station with a prepaid row: no check")
            << clerk << "UPDATE cust SET clno = 'NA0', loc_code = 'NA0' WHERE clno = 'NA3'" << "" << true << false
            << "0";
    }

    void prepaid_check()
    {
        QFETCH(Attempt, user);
        QFETCH(QString, sql);
        QFETCH(QString, text);
        QFETCH(bool, receiving);
        QFETCH(bool, flag);
        QFETCH(QString, balance);
        TestDatabase db;
        QVERIFY(db.ok());
        if (!sql.isEmpty())
            QVERIFY(db.exec(sql));
        TestStation station(testserver::socket_servername(), db.name());
        QVERIFY(station.ok());
        ScriptedSeam seam;
        const LoginRun run = run_login(seam, {user});
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(run.texts, text.isEmpty() ? QStringList() : QStringList{text});
        if (!text.isEmpty()) {
            QCOMPARE(run.messages.first().title, QStringLiteral("提示"));
            QCOMPARE(run.messages.first().icon, seam::Icon::Information);
        }
        // A reminder does not stop the login.
        QVERIFY(run.login_ok);
        // Login values carry the permission and prepaid values the amount; both are checked even
        // when no box came, since the box alone does not show them.
        QCOMPARE(login().receiving_allowed, receiving);
        QCOMPARE(prepaid().prepaid_flag, flag);
        QCOMPARE(prepaid().prepaid_balance.to_shortest(), balance);
        // The downloads went on after the check.
        QVERIFY(cache_files(station.path()).contains(QStringLiteral("PickUpArea.cache")));
    }

    // Each row changes little in the company row, and the columns it does not touch keep the
    // values of the "test network" row.
    void company_values_data()
    {
        QTest::addColumn<QString>("sql");
        // The limit as text, beside its plain number in the next column. A whole number has no
        // decimals (12), a fraction has at least two: 10.5 gives "10.50" and 0.125 stays "0.125".
        QTest::addColumn<QString>("doxweig_text");
        QTest::addColumn<QString>("doxweig");
        QTest::addColumn<int>("c4");
        QTest::addColumn<QString>("cur");
        QTest::addColumn<QString>("collect_cur");
        QTest::addColumn<bool>("messages");
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("jobno_rule");
        QTest::addColumn<bool>("named");
        const QString set = QStringLiteral("UPDATE company SET %1 WHERE network = 'na'");
        QTest::newRow("test network") << "" << "0.50" << "0.5" << 0 << "RMB" << "RMB" << true << 2 << false << true;
        QTest::newRow("doxweig 12") << set.arg("doxweig = 12") << "12" << "12" << 0 << "RMB" << "RMB" << true << 2
                                    << false << true;
        QTest::newRow("doxweig 0.125") << set.arg("doxweig = 0.125") << "0.125" << "0.125" << 0 << "RMB" << "RMB"
                                       << true << 2 << false << true;
        QTest::newRow("doxweig 10.5") << set.arg("doxweig = 10.5") << "10.50" << "10.5" << 0 << "RMB" << "RMB" << true
                                      << 2 << false << true;
        // The stored 3 is ignored while the rule is off: the text is empty and the number 0.
        QTest::newRow("weight rule off") << set.arg("isweigproduct = false, doxweig = 3") << "" << "0" << 0 << "RMB"
                                         << "RMB" << true << 2 << false << true;
        QTest::newRow("c4 2") << set.arg("c4 = '2'") << "0.50" << "0.5" << 2 << "RMB" << "RMB" << true << 2 << false
                              << true;
        QTest::newRow("c4 1") << set.arg("c4 = '1'") << "0.50" << "0.5" << 1 << "RMB" << "RMB" << true << 2 << false
                              << true;
        // Just the exact texts "1" and "2" select a mode. Here, and with the blank in the next
        // row, the mode falls back to 0; the value is not trimmed as the version is.
        QTest::newRow("c4 odd text") << set.arg("c4 = 'x2'") << "0.50" << "0.5" << 0 << "RMB" << "RMB" << true << 2
                                     << false << true;
        QTest::newRow("c4 with a blank") << set.arg("c4 = ' 2'") << "0.50" << "0.5" << 0 << "RMB" << "RMB" << true << 2
                                         << false << true;
        // An empty text and a NULL both fall back to RMB.
        QTest::newRow("currencies empty") << set.arg("cur = '', ftppass = NULL") << "0.50" << "0.5" << 0 << "RMB"
                                          << "RMB" << true << 2 << false << true;
        // cur gives the company currency and ftppass the collect currency. They differ here so
        // that a mix-up would show, and the lower case of "usd" is kept.
        QTest::newRow("currencies set") << set.arg("cur = 'usd', ftppass = 'HKD'") << "0.50" << "0.5" << 0 << "usd"
                                        << "HKD" << true << 2 << false << true;
        // n2 = 2 turns the login messages off. n3 = 0 is no usable number of days, so the default
        // of 2 stays, as it does for -1 below.
        QTest::newRow("messages off, days 0") << set.arg("n2 = 2, n3 = 0") << "0.50" << "0.5" << 0 << "RMB" << "RMB"
                                              << false << 2 << false << true;
        QTest::newRow("days negative") << set.arg("n3 = -1") << "0.50" << "0.5" << 0 << "RMB" << "RMB" << true << 2
                                       << false << true;
        QTest::newRow("days 5") << set.arg("n3 = 5") << "0.50" << "0.5" << 0 << "RMB" << "RMB" << true << 5 << false
                                << true;
        QTest::newRow("a day and a half") << set.arg("n3 = 1.5") << "0.50" << "0.5" << 0 << "RMB" << "RMB" << true << 2
                                          << false << true;
        // A name of blanks counts as no name, which the window caption shows.
        QTest::newRow("blank name") << set.arg("cname = '  '") << "0.50" << "0.5" << 0 << "RMB" << "RMB" << true << 2
                                    << false << false;
        // The network's code is stored in stat.balance as well as in company.network. Both have to
        // change together, or the station would no longer belong to the renamed network.
        QTest::newRow("hvb edition")
            << "UPDATE stat SET balance = 'hvb' WHERE balance = 'na'; " + set.arg("network = 'hvb'") << "0.50" << "0.5"
            << 0 << "RMB" << "RMB" << true << 2 << true << true;
    }

    void company_values()
    {
        QFETCH(QString, sql);
        QFETCH(QString, doxweig_text);
        QFETCH(QString, doxweig);
        QFETCH(int, c4);
        QFETCH(QString, cur);
        QFETCH(QString, collect_cur);
        QFETCH(bool, messages);
        QFETCH(int, days);
        QFETCH(bool, jobno_rule);
        QFETCH(bool, named);
        TestDatabase db;
        QVERIFY(db.ok());
        if (!sql.isEmpty()) {
            QString error;
            QVERIFY2(db.exec(sql, &error), qPrintable(error));
        }
        TestStation station(testserver::socket_servername(), db.name());
        QVERIFY(station.ok());
        ScriptedSeam seam;
        LoginOptions options;
        // The company row is read even with the update box off, so this keeps the many rows quick
        // and lets them test that row alone.
        options.update = false;
        const LoginRun run = run_login(seam, {clerk}, options);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(run.texts, QStringList());
        QVERIFY(run.login_ok);

        const CompanyValues c = company();
        QCOMPARE(c.company_doxweig_text, doxweig_text);
        QCOMPARE(c.company_doxweig.to_shortest(), doxweig);
        // The weight rules of the common routines use the same limit.
        QCOMPARE(company_doxweig().to_shortest(), doxweig);
        QCOMPARE(c.company_c4_mode, c4);
        QCOMPARE(c.company_cur, cur);
        QCOMPARE(c.company_collect_cur, collect_cur);
        QCOMPARE(c.show_login_messages, messages);
        QCOMPARE(c.message_days, days);
        QCOMPARE(c.jobno_check_on, jobno_rule);
        // The rule sets these four numbers together: the hvb row expects 10, 9, 9 and 7, and every
        // other row expects them to be 0.
        QCOMPARE(c.jobno_length, jobno_rule ? 10 : 0);
        QCOMPARE(c.jobno_serial_length, jobno_rule ? 9 : 0);
        QCOMPARE(c.jobno_serial_digits, jobno_rule ? 9 : 0);
        QCOMPARE(c.jobno_modulus, jobno_rule ? 7 : 0);
        QCOMPARE(c.web_track_page, QStringLiteral("statasp.asp"));
        // The network comes from the database and not from a constant: the row that renames it
        // must log in as "hvb".
        QCOMPARE(login().login_network, jobno_rule ? QStringLiteral("hvb") : QStringLiteral("na"));
        // Without a name the caption falls back to the program's own, which also writes the
        // version without the dash.
        QCOMPARE(main_window_caption(), named ? QStringLiteral("甲網快遞 (V-%1)版").arg(program_version())
                                              : QStringLiteral("ORMX繫統 (V%1)版").arg(program_version()));
    }
};

// Makes the application object that the login dialog's widgets need. The include after it is
// required because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_app_company)
#include "tst_app_company.moc"
