// The login rules without a window: the outcome of each attempt online
// (the server's user row) and offline (the cached user table), which
// failures count, that the third counted one ends the login and that the
// count starts again after it. The dialog's texts and keys are
// tst_app_login's.

#include "apppath.h"
#include "d_jb_base_getbase.h"
#include "datamodule1.h"
#include "loginvalues.h"
#include "mycommon.h"
#include "scriptedseam.h"
#include "serverlink.h"
#include "teststation.h"
#include "testserver.h"
#include "userlogin.h"

#include <QFile>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

using Outcome = UserLogin::Outcome;

// Read backwards by outcome_name(), so each outcome may have only one name here: with two,
// QHash::key() could return either one and the comparisons with the tables would depend on the
// hash order.
const QHash<QString, Outcome> outcome_names{
    {QStringLiteral("Accepted"), Outcome::Accepted},
    {QStringLiteral("Wrong"), Outcome::WrongUserOrPassword},
    {QStringLiteral("NoRights"), Outcome::NoRights},
    {QStringLiteral("NoCentre"), Outcome::NoSettlementCentre},
    {QStringLiteral("Unavailable"), Outcome::UserInfoUnavailable},
    {QStringLiteral("LocalFailed"), Outcome::LocalCheckFailed},
    {QStringLiteral("Locked"), Outcome::Locked},
};

// An outcome missing from the table comes back as "?". No expected value contains that, so a new
// outcome fails its row instead of passing unnoticed.
QString outcome_name(Outcome outcome)
{
    return outcome_names.key(outcome, QStringLiteral("?"));
}

// The staff cache of network "na" as an earlier online login at NA0 left it.
bool download_staff_cache(const TestDatabase& db, const TestStation& station)
{
    // A link of its own, apart from the data module's, so the cache can be made before a
    // TDataModule1 exists. The link and the downloader end with this function; what the tests use
    // afterwards is the file under the station's datas directory.
    ServerLink link(QStringLiteral("test.staff_cache"));
    link.configure(db.spec());
    Tjb_base_getbase getbase;
    getbase.comnetwork = QStringLiteral("na");
    getbase.loc_code = QStringLiteral("NA0");
    getbase.stattype = QStringLiteral("0");
    // Both calls report success as the text "1". The && keeps the order: nothing is downloaded
    // over a link that did not connect.
    return getbase.connect(link) == QLatin1String("1")
        && getbase.download(station.file(QStringLiteral("datas")), 8, QStringLiteral("staff")) == QLatin1String("1");
}

// Stands in login_userid before the attempts and is no user's id. If it is still there afterwards,
// no user row was taken; if it is gone, one was, even when the login was refused.
const QString before_login = QStringLiteral("BEFORE");

}  // namespace

// Each test method that logs in makes its own TestDatabase. They need that: rows drop a server
// function, change CLK's password or add failed logins, and the server keeps its own count per
// user across UserLogin objects.
class tst_userlogin : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs no test method after a failure here, so an absent server gives one message with
    // its reason instead of a failure in every row.
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
    }

    // The login values belong to the process, not to a UserLogin, so one row's values would still
    // be there in the next.
    void init() { reset_login_values(); }
    // Runs after a failed row too, where a QVERIFY has left the test method early. The kept
    // offline login is static in UserLogin and outlives the object that made the attempt, so it
    // has to be dropped explicitly.
    void cleanup()
    {
        reset_login_values();
        UserLogin::forget_offline_login();
    }

    // The rows lean on the users of the test database: CLK may log in, OFF has no rights, NON has
    // no settlement centre and NBU belongs to another network. NOBODY must not exist there.
    void attempts_data()
    {
        QTest::addColumn<bool>("online");
        // "", "no module", "no getuser", "no staff cache", "unreadable staff cache"
        QTest::addColumn<QString>("setup");
        // "id|password", or "reset" for the fields shown afresh.
        QTest::addColumn<QStringList>("attempts");
        // Per attempt: the outcome, then "+n" (counted, n failures now) or
        // "end" (counted, the login ends); nothing: not counted, the count
        // as it was.
        QTest::addColumn<QStringList>("expected");
        // This tells whose row was read last, not who got in: a refused OFF leaves "OFF" here,
        // while a wrong password leaves the marker.
        QTest::addColumn<QString>("userid");  // login_userid afterwards
        // An accepted login does not set this back to true. The row that ends, starts again and is
        // then accepted still expects false.
        QTest::addColumn<bool>("login_ok");   // afterwards; it is true before

        const QString clk = QStringLiteral("CLK|clk1");
        const QString wrong = QStringLiteral("CLK|wrong");
        const QString non = QStringLiteral("NON|non1");

        QTest::newRow("online: good login")
            << true << "" << QStringList{clk} << QStringList{"Accepted"} << "CLK" << true;
        QTest::newRow("online: wrong password")
            << true << "" << QStringList{wrong} << QStringList{"Wrong +1"} << before_login << true;
        QTest::newRow("online: unknown user")
            << true << "" << QStringList{"NOBODY|x"} << QStringList{"Wrong +1"} << before_login << true;
        // The row is read before its rights, so its values are taken.
        QTest::newRow("online: no rights")
            << true << "" << QStringList{"OFF|off1"} << QStringList{"NoRights +1"} << "OFF" << true;
        // Four attempts, because a counted failure would end the login at the third. login_ok
        // turns false here although the login goes on, so it cannot be read as "the login has
        // ended".
        QTest::newRow("online: no settlement centre, never counted")
            << true << "" << QStringList{non, non, non, non}
            << QStringList{"NoCentre", "NoCentre", "NoCentre", "NoCentre"} << "NON" << false;
        // Right and wrong passwords alternate and give the same outcome: without the server's
        // function the password is not judged at all, so nothing may be counted against the user.
        QTest::newRow("online: user information unreadable, never counted")
            << true << "no getuser" << QStringList{clk, wrong, clk, wrong}
            << QStringList{"Unavailable", "Unavailable", "Unavailable", "Unavailable"} << before_login << true;
        QTest::newRow("online: no server data module")
            << true << "no module" << QStringList{clk} << QStringList{"Unavailable"} << before_login << true;
        // Different kinds of failure share one count: a wrong password makes 1, missing rights 2,
        // and the unknown user is the third and ends it. login_userid stays "OFF" from the second
        // attempt, since the third reads no row that could replace it.
        QTest::newRow("online: the third counted failure ends")
            << true << "" << QStringList{wrong, "OFF|off1", "NOBODY|x"}
            << QStringList{"Wrong +1", "NoRights +2", "Wrong end"} << "OFF" << false;
        // An uncounted failure neither raises the count nor clears it: 1, still 1, 2, still 2,
        // then the end at the fifth attempt. "NON" remains from the fourth.
        QTest::newRow("online: uncounted failures between counted ones")
            << true << "" << QStringList{wrong, non, wrong, non, wrong}
            << QStringList{"Wrong +1", "NoCentre", "Wrong +2", "NoCentre", "Wrong end"} << "NON" << false;
        // The third failure ends the login and sets the count to 0, so the fourth gives 1 again.
        // There are only four wrong passwords here; a fifth would make the server answer the right
        // one with Locked.
        QTest::newRow("online: after the end the count starts again")
            << true << "" << QStringList{wrong, wrong, wrong, wrong, clk}
            << QStringList{"Wrong +1", "Wrong +2", "Wrong end", "Wrong +1", "Accepted"} << "CLK" << false;
        // The server counts as well, across logins, and then refuses even
        // the right password for a while.
        QTest::newRow("online: the server locks the id after five failures")
            << true << "" << QStringList{wrong, wrong, wrong, wrong, wrong, clk}
            << QStringList{"Wrong +1", "Wrong +2", "Wrong end", "Wrong +1", "Wrong +2", "Locked"} << before_login
            << false;
        // The empty expected entry only keeps both lists in step. Without the reset the next wrong
        // password would be the third and end the login; with it the count reads 1, then 2.
        QTest::newRow("online: fields shown afresh, the count starts again")
            << true << "" << QStringList{wrong, wrong, "reset", wrong, wrong}
            << QStringList{"Wrong +1", "Wrong +2", "", "Wrong +1", "Wrong +2"} << before_login << true;

        QTest::newRow("offline: good login")
            << false << "" << QStringList{clk} << QStringList{"Accepted"} << "CLK" << true;
        QTest::newRow("offline: wrong password")
            << false << "" << QStringList{wrong} << QStringList{"LocalFailed +1"} << before_login << true;
        // The cache was downloaded for network "na". Offline, a user from elsewhere gets the same
        // outcome as a wrong password and is counted like one.
        QTest::newRow("offline: user of another network")
            << false << "" << QStringList{"NBU|nbu1"} << QStringList{"LocalFailed +1"} << before_login << true;
        // An unknown user and a wrong password count together offline too. No row is taken on the
        // way, so login_userid keeps the marker while login_ok turns false.
        QTest::newRow("offline: the third counted failure ends")
            << false << "" << QStringList{wrong, "NOBODY|x", wrong}
            << QStringList{"LocalFailed +1", "LocalFailed +2", "LocalFailed end"} << before_login << false;
        // The first attempt has the right password, which shows that the outcome does not depend
        // on it. The three wrong ones after it would end the login if they were counted.
        QTest::newRow("offline: no cached user table, never counted")
            << false << "no staff cache" << QStringList{clk, wrong, wrong, wrong}
            << QStringList{"Unavailable", "Unavailable", "Unavailable", "Unavailable"} << before_login << true;
        QTest::newRow("offline: unreadable cached user table")
            << false << "unreadable staff cache" << QStringList{clk, wrong}
            << QStringList{"Unavailable", "Unavailable"} << before_login << true;
    }

    // The order matters: database, station and application directory first, then the cache, then
    // the data module, and the login values last. One UserLogin then makes all the attempts of the
    // row, because the count lives in it.
    void attempts()
    {
        QFETCH(bool, online);
        QFETCH(QString, setup);
        QFETCH(QStringList, attempts);
        QFETCH(QStringList, expected);
        QFETCH(QString, userid);
        QFETCH(bool, login_ok);
        // The loop reads both lists with one index, so a row with a missing entry must stop here.
        // A "reset" takes up an entry as well.
        QCOMPARE(attempts.size(), expected.size());

        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        if (setup == QLatin1String("no getuser"))
            QVERIFY(db.exec(QStringLiteral("DROP FUNCTION st_kestrova_getuser20060414")));
        TestStation station(testserver::socket_servername(), db.name());
        QVERIFY2(station.ok(), qPrintable(station.error()));
        // check() is given an id and a password but no path, so the application directory has to
        // point at this station before the first attempt.
        set_app_dir(station.path());
        if (!online) {
            QVERIFY(download_staff_cache(db, station));
            const QString staff = station.file(QStringLiteral("datas/staff.cache"));
            // The cache is downloaded first even for this row. That remove() succeeds proves that
            // the download wrote the file under this name, so its absence is what the attempts
            // then meet.
            if (setup == QLatin1String("no staff cache"))
                QVERIFY(QFile::remove(staff));
            if (setup == QLatin1String("unreadable staff cache")) {
                QFile f(staff);
                // Truncating leaves nothing of the good cache behind the new text. The file is
                // closed at the end of this block, before the first attempt reads it.
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write("not a cache file");
                // Logged once per attempt, for whoever reads the log.
                for (int i = 0; i < attempts.size(); ++i)
                    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("staff\\.cache")));
            }
        }
        // Nothing hands the module to UserLogin; whether one exists is the whole difference in the
        // "no module" row. It is declared outside the if so that it lives through all the
        // attempts.
        std::unique_ptr<TDataModule1> module;
        if (setup != QLatin1String("no module")) {
            module = std::make_unique<TDataModule1>();
            module->ADOConnection.configure(db.spec());
        }

        // login_ok starts as true so that a row expecting false shows that an attempt cleared it.
        login().login_online = online;
        login().login_ok = true;
        login().login_userid = before_login;
        ScriptedSeam seam;
        UserLogin check;
        for (int i = 0; i < attempts.size(); ++i) {
            const QString step = QStringLiteral("attempt %1 (%2)").arg(i + 1).arg(attempts.at(i));
            // A reset is no attempt: it brings the count to 0 and skips the comparison with the
            // expected entry.
            if (attempts.at(i) == QLatin1String("reset")) {
                check.reset_failures();
                QCOMPARE(check.failures(), 0);
                continue;
            }
            const int failures_before = check.failures();
            // "CLK|clk1" gives the id "CLK" and the password "clk1". The password is everything
            // after the first bar, so one containing a bar would stay whole.
            const QString& attempt = attempts.at(i);
            const UserLogin::Result r =
                check.check(attempt.section(QLatin1Char('|'), 0, 0), attempt.section(QLatin1Char('|'), 1));
            // The result in the table's words.
            QString got = outcome_name(r.outcome);
            // The end is tested first because the count is already back at 0 by then and has no
            // number worth showing. "end, not counted" stands in no row, so such a result fails
            // with readable text.
            if (r.ends_login)
                got += r.counted ? QStringLiteral(" end") : QStringLiteral(" end, not counted");
            else if (r.counted)
                got += QStringLiteral(" +") + QString::number(check.failures());
            QVERIFY2(got == expected.at(i), qPrintable(step + QStringLiteral(": ") + got));
            if (!r.counted)
                QCOMPARE(check.failures(), failures_before);
            // The same object may go on after the end, and this is the state it must go on from.
            if (r.ends_login)
                QCOMPARE(check.failures(), 0);
        }
        QCOMPARE(login().login_userid, userid);
        QCOMPARE(bool(login().login_ok), login_ok);
        // The rules tell; only the window shows.
        QCOMPARE(seam.texts(), QStringList());
    }

    // An accepted offline login keeps its login (the user's own id, the
    // scrambled password) for the session the returning link opens; no
    // other attempt keeps one, and every attempt forgets the one kept
    // before, whatever it gives.
    void offline_login_is_kept_data()
    {
        QTest::addColumn<QStringList>("attempts");  // "on|id|password" or "off|id|password"
        QTest::addColumn<QString>("kept");          // "id|password", empty: nothing
        QTest::newRow("offline: accepted") << QStringList{"off|CLK|clk1"} << "CLK|clk1";
        // The blanks and the small letters are only in what was typed. The kept id is "CLK", taken
        // from the user's row, so the later session is asked for under the exact id.
        QTest::newRow("offline: the id as the table has it") << QStringList{"off| clk |clk1"} << "CLK|clk1";
        QTest::newRow("offline: refused") << QStringList{"off|CLK|wrong"} << "";
        QTest::newRow("offline: refused after an accepted one")
            << QStringList{"off|CLK|clk1", "off|CLK|wrong"} << "";
        // A second accepted offline login replaces the first; the two are not kept side by side.
        QTest::newRow("offline: another user after") << QStringList{"off|CLK|clk1", "off|CEN|cen1"} << "CEN|cen1";
        QTest::newRow("online: accepted") << QStringList{"on|CLK|clk1"} << "";
        // An accepted online login has its session already, so it leaves nothing kept and also
        // drops what the offline login before it had kept.
        QTest::newRow("online after offline") << QStringList{"off|CLK|clk1", "on|CLK|clk1"} << "";
    }

    void offline_login_is_kept()
    {
        QFETCH(QStringList, attempts);
        QFETCH(QString, kept);
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        TestStation station(testserver::socket_servername(), db.name());
        QVERIFY2(station.ok(), qPrintable(station.error()));
        set_app_dir(station.path());
        QVERIFY(download_staff_cache(db, station));
        TDataModule1 module;
        module.ADOConnection.configure(db.spec());

        UserLogin check;
        // Cache and server link are both ready, so each attempt can choose its way through
        // login_online. The results are ignored here because attempts() covers them; what counts
        // is what the last attempt leaves behind.
        for (const QString& attempt : attempts) {
            login().login_online = attempt.section(QLatin1Char('|'), 0, 0) == QLatin1String("on");
            check.check(attempt.section(QLatin1Char('|'), 1, 1), attempt.section(QLatin1Char('|'), 2));
        }
        const std::optional<UserLogin::KeptLogin> got = UserLogin::kept_offline_login();
        // The password is kept scrambled, so the expected one is scrambled the same way before
        // comparing. With nothing kept both sides are empty strings.
        QCOMPARE(got ? got->userid + QLatin1Char('|') + got->scrambled : QString(),
                 kept.isEmpty() ? QString()
                                : kept.section(QLatin1Char('|'), 0, 0) + QLatin1Char('|')
                                    + scramble_login_password(kept.section(QLatin1Char('|'), 1)));
        // Runs for the rows with nothing kept as well, so forgetting twice must do no harm.
        UserLogin::forget_offline_login();
        QVERIFY(!UserLogin::kept_offline_login());
    }

    // The server's answer to a kept login, asked on a worker's own
    // connection as the reconnect asks it: a new session of the user, or
    // the refusal in the login's words; the login values and the link are
    // left alone (the caller binds the session).
    void open_session_data()
    {
        QTest::addColumn<QString>("userid");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("setup");  // "", "changed" (the password), "locked", "no getuser"
        QTest::addColumn<QString>("expected");
        QTest::newRow("accepted") << "CLK" << "clk1" << "" << "Accepted";
        QTest::newRow("password changed") << "CLK" << "clk1" << "changed" << "Wrong";
        QTest::newRow("user disabled") << "OFF" << "off1" << "" << "NoRights";
        QTest::newRow("no settlement centre") << "NON" << "non1" << "" << "NoCentre";
        QTest::newRow("locked after failed logins") << "CLK" << "clk1" << "locked" << "Locked";
        QTest::newRow("the call fails") << "CLK" << "clk1" << "no getuser" << "Unavailable";
    }

    void open_session()
    {
        QFETCH(QString, userid);
        QFETCH(QString, password);
        QFETCH(QString, setup);
        QFETCH(QString, expected);
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        // The user's row gets "clk2" while the call below still sends "clk1", as a login kept from
        // before the change would.
        if (setup == QLatin1String("changed"))
            QVERIFY(db.exec(QStringLiteral("UPDATE staff SET passwd = '%1' WHERE userid = 'CLK'")
                                .arg(scramble_login_password(QStringLiteral("clk2")))));
        // A lock that has ten minutes left, written directly instead of through five failed
        // logins. The password sent is the right one, so the lock alone decides.
        if (setup == QLatin1String("locked"))
            QVERIFY(db.exec(QStringLiteral("INSERT INTO login_failure (userid, failures, locked_until) "
                                           "VALUES ('CLK', 5, now() + interval '10 minutes')")));
        if (setup == QLatin1String("no getuser"))
            QVERIFY(db.exec(QStringLiteral("DROP FUNCTION st_kestrova_getuser20060414")));
        ServerLink link(QStringLiteral("test.open_session"));
        link.configure(db.spec());
        login().login_userid = before_login;

        // The worker writes the answer and the test reads it only after wait() has returned true;
        // that order replaces a lock.
        UserLogin::SessionAnswer answer;
        // The connection is created and destroyed inside the worker, so the link itself is not
        // opened on the test's thread. If open() fails, the answer keeps its error and
        // open_session() is not called.
        std::unique_ptr<QThread> worker(QThread::create([&] {
            ThreadConnection own(link);
            if (own.open(&answer.error))
                answer = UserLogin::open_session(link, userid, scramble_login_password(password));
        }));
        worker->start();
        QVERIFY(worker->wait(60000));

        QCOMPARE(outcome_name(answer.outcome), expected);
        QCOMPARE(answer.session_key.isEmpty(), expected != QLatin1String("Accepted"));
        // The failed call's error: also the lock's, which the server raises.
        QCOMPARE(answer.error.is_error(), expected == QLatin1String("Unavailable") || expected == QLatin1String("Locked"));
        // Counts open sessions of all users, so a refusal that still left a session behind would
        // show here.
        QCOMPARE(db.rows(QStringLiteral("SELECT userid FROM login_session WHERE ended IS NULL")),
                 expected == QLatin1String("Accepted") ? QStringList{userid} : QStringList{});
        if (!answer.session_key.isEmpty()) {
            // The table holds a SHA-256 digest of the key, not the key. Hashing the returned key's
            // UTF-8 bytes must find exactly one row, which ties the answer to the session the
            // server made.
            QCOMPARE(db.rows(QStringLiteral("SELECT count(*) FROM login_session "
                                            "WHERE key_digest = sha256(convert_to('%1', 'UTF8'))")
                                 .arg(answer.session_key)),
                     QStringList{"1"});
        }
        QCOMPARE(login().login_userid, before_login);
        QVERIFY(!link.has_session());
    }

    // Long passwords, online and offline: every character counts, up to the
    // longest the login's edit takes, also past the 72 bytes bcrypt reads
    // (36 characters, scrambled). Hashes stored before passwords were
    // digested ("old") keep working.
    void long_passwords_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("old_hash");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");

        const QString p30 = QStringLiteral("abcdefghij0123456789ABCDEFGHIJ");
        // Each of these characters becomes two hexadecimal digits, so p30 scrambles to 60 bytes
        // and fits bcrypt's 72, while p60 makes 120 and does not.
        const QString p60 = p30 + QStringLiteral("KLMNOPQRST9876543210klmnopqrst");
        QString p60_last = p60;
        p60_last[59] = QLatin1Char('u');
        QString cjk30;
        // A Chinese character takes four digits, so 30 of them make 120 bytes. The last one, at
        // index 29, is 碼; the variant below puts 文 there, a difference that starts after byte 116.
        for (int i = 0; i < 30; ++i)
            cjk30 += i % 2 ? QChar(0x78bc) : QChar(0x5bc6);  // 密碼…
        const QString cjk30_last = cjk30.left(29) + QChar(0x6587);
        // A QLineEdit's limit, which the login's password edit keeps; each
        // of these characters is two bytes in Big5.
        const QString longest(32767, QChar(0x78bc));
        // Still 32767 characters: only the last is exchanged, so the length cannot give the
        // difference away.
        const QString longest_last = longest.left(32766) + QChar(0x5bc6);

        for (const bool online : {true, false}) {
            const char* mode = online ? "online" : "offline";
            auto row = [&](const char* name, bool old_hash, const QString& stored, const QString& typed, bool ok) {
                QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(mode), QLatin1String(name))))
                    << online << old_hash << stored << typed << ok;
            };
            row("30 characters", false, p30, p30, true);
            row("60 characters", false, p60, p60, true);
            // The first 59 characters agree. A check that handed the scrambled text straight to
            // bcrypt would compare 36 of them and accept this password.
            row("60, the last one differs", false, p60, p60_last, false);
            row("60, only the first 36 typed", false, p60, p60.left(36), false);
            row("60, one more typed", false, p60, p60 + QLatin1Char('x'), false);
            row("30 Chinese characters", false, cjk30, cjk30, true);
            row("30 Chinese, the last one differs", false, cjk30, cjk30_last, false);
            row("the longest the login takes", false, longest, longest, true);
            row("the longest, the last one differs", false, longest, longest_last, false);
            // The old rows use 30 characters because their 60 bytes fit bcrypt as they are, so the
            // wrong one, a character short, is refused by the hash itself.
            row("old hash, right password", true, p30, p30, true);
            row("old hash, wrong password", true, p30, p30.left(29), false);
        }
    }

    void long_passwords()
    {
        QFETCH(bool, online);
        QFETCH(bool, old_hash);
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);

        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        // The scrambled text is hexadecimal: safe inside the statement.
        const QString scrambled = scramble_login_password(stored);
        QString error;
        // The old form is hashed by the statement itself. Cost 4 is the lowest bcrypt takes, which
        // keeps these rows quick.
        QVERIFY2(db.exec(old_hash ? QStringLiteral("UPDATE staff SET passwd = crypt('%1', gen_salt('bf', 4)) "
                                                   "WHERE userid = 'CLK'")
                                            .arg(scrambled)
                                  : QStringLiteral("UPDATE staff SET passwd = '%1' WHERE userid = 'CLK'").arg(scrambled),
                         &error),
                 qPrintable(error));
        TestStation station(testserver::socket_servername(), db.name());
        QVERIFY2(station.ok(), qPrintable(station.error()));
        set_app_dir(station.path());
        // The cache must be downloaded after the update above, or it would carry the password the
        // user had before.
        if (!online)
            QVERIFY(download_staff_cache(db, station));
        TDataModule1 module;
        module.ADOConnection.configure(db.spec());

        login().login_online = online;
        login().login_ok = true;
        login().login_userid = before_login;
        UserLogin check;
        const UserLogin::Result r = check.check(QStringLiteral("CLK"), typed);
        // The same refusal has a different name in each mode, so the expected one is chosen here
        // instead of in every row.
        const Outcome refused = online ? Outcome::WrongUserOrPassword : Outcome::LocalCheckFailed;
        QCOMPARE(outcome_name(r.outcome), outcome_name(accepted ? Outcome::Accepted : refused));
        QCOMPARE(login().login_userid, accepted ? QStringLiteral("CLK") : before_login);
    }
};

// No widget is used, so an application without a GUI is enough. The moc include below is needed
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_userlogin)
#include "tst_userlogin.moc"
