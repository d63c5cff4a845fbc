// Offline work under a login session: a user logs in offline (the server
// cannot be reached), scans are buffered, then the link returns. The
// reconnect opens the user's server session with the login kept from the
// offline login, without asking for the password, and the buffered scans go
// up under it, each stamped with its scanner. A server that refuses that
// login leaves the program online for reading, says so once, keeps the
// buffer whole and lets the user log in again. The kept password lives in
// memory only, until the server has answered or the user logs off.

#include "datamodule1.h"
#include "datamodule_m.h"
#include "heldtable.h"
#include "linkstate.h"
#include "linkmonitor.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "mainfrm.h"
#include "mycommon.h"
#include "podupload.h"
#include "recordid.h"
#include "recordset.h"
#include "serverlink.h"
#include "t_connect_server.h"
#include "teststation.h"
#include "testserver.h"
#include "trywait.h"
#include "userlogin.h"

#include <QDirIterator>
#include <QFile>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

const QString reconnected = QStringLiteral("連接服務器成功！！！");

QString quoted(QString text)
{
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// The staff row's password set to `password` as the user would type it.
QString set_password_sql(const QString& userid, const QString& password)
{
    return QStringLiteral("UPDATE staff SET passwd = %1 WHERE userid = %2")
        .arg(quoted(scramble_login_password(password)), quoted(userid));
}

QSqlDatabase local_db()
{
    return QSqlDatabase::database(TDataModule_m::connection_name(), false);
}

// A scan as the scan windows buffer it, made by `scanner`.
bool buffer_scan(const QString& jobno, const QString& scanner)
{
    QSqlQuery q(local_db());
    q.prepare(QStringLiteral("INSERT INTO pod (mani_id, jobno, stat_code, stat_name, stat_date, stat_time, \"date\", "
                             "loc_code, loc_name, pcs, operator) "
                             "VALUES (?, ?, 'DF', '離開甲站', '2024-03-05 00:00:00', '0930', '2024-03-05 09:30:00', "
                             "'NA0', '甲站', 1, ?)"));
    for (const QVariant& v : QVariantList{new_record_id(jobno), jobno, scanner})
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning() << q.lastError().text();
        return false;
    }
    return true;
}

QStringList local_rows(const QString& sql)
{
    QStringList out;
    QSqlQuery q(local_db());
    if (!q.exec(sql))
        return {QStringLiteral("ERROR ") + q.lastError().text()};
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// The upload of the whole buffer as a scan window sends it: its list bound
// to the buffer, through the program's link.
PodUploadResult upload_buffer(QObject* window)
{
    RecordSet list;
    DbError error;
    if (!list.open_query(local_db(), QStringLiteral("SELECT * FROM pod ORDER BY id"), {}, &error)) {
        PodUploadResult failed;
        failed.outcome = PodUploadResult::Outcome::Failed;
        failed.error = error.text;
        return failed;
    }
    list.bind_table({[](DbError*) { return local_db(); }, QStringLiteral("pod"), {QStringLiteral("id")}});
    return upload_pod_rows(window, &list);
}

// Whether some file below `dir` holds `text`.
bool some_file_holds(const QString& dir, const QByteArray& text)
{
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text))
            return true;
    }
    return false;
}

}  // namespace

class tst_app_offlinesession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
    }

    void init()
    {
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        seam_ = std::make_unique<ScriptedSeam>();
        program_ = std::make_unique<ProgramSession>();
    }

    void cleanup()
    {
        program_.reset();
        seam_.reset();
        db_.reset();
    }

    // The link returns: the session is opened before the program goes
    // online, with no password asked, and the scans buffered offline go up
    // under it, each with its scanner: the user's own, another user's of
    // the workstation, and one of a user disabled since the scan.
    void buffered_scans_go_up_under_the_session_the_reconnect_opens()
    {
        QVERIFY(log_in_offline("CLK", "clk1"));
        QVERIFY(UserLogin::kept_offline_login());
        QVERIFY(!link().has_session());
        QVERIFY(buffer_scan("OF001", "CLK"));
        QVERIFY(buffer_scan("OF002", "NOG"));
        QVERIFY(buffer_scan("OF003", "AGT"));
        QVERIFY(db_->exec("UPDATE staff SET level = false WHERE userid = 'AGT'"));

        // Offline nothing can go.
        QCOMPARE(upload_buffer(window()).outcome, PodUploadResult::Outcome::Offline);

        QVERIFY(link_returns());

        QCOMPARE(seam_->texts(), QStringList{reconnected});
        QVERIFY(seam_->dialogs().isEmpty());
        QVERIFY(login().login_online);
        QVERIFY(link().has_session());
        QVERIFY(!UserLogin::kept_offline_login());
        QCOMPARE(db_->rows("SELECT userid FROM login_session WHERE ended IS NULL"), QStringList{"CLK"});
        QCOMPARE(db_->rows("SELECT count(*) FROM login_failure"), QStringList{"0"});

        seam_->clear();
        const PodUploadResult result = upload_buffer(window());
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(result.taken, 3);
        QVERIFY(seam_->texts().isEmpty());
        QCOMPARE(local_rows("SELECT count(*) FROM pod"), QStringList{"0"});
        QCOMPARE(db_->rows("SELECT jobno || ':' || operator FROM pod WHERE jobno LIKE 'OF%' ORDER BY jobno"),
                 (QStringList{"OF001:CLK", "OF002:NOG", "OF003:AGT"}));
    }

    // The server no longer takes the offline login (the password was
    // changed meanwhile): the program is online for reading, the user is
    // told once why, and nothing buffered is sent, set aside or lost; the
    // login is not tried again (it would count towards a lock). Logged in
    // again with the new password, the same scans go up.
    void a_refused_login_keeps_the_buffer_and_says_so_once()
    {
        QVERIFY(log_in_offline("CLK", "clk1"));
        QVERIFY(buffer_scan("RF001", "CLK"));
        QVERIFY(buffer_scan("RF002", "NOG"));
        QVERIFY(db_->exec(set_password_sql("CLK", "clk2")));

        QVERIFY(link_returns());

        QCOMPARE(seam_->texts(), QStringList{session_refused_text(UserLogin::Outcome::WrongUserOrPassword)});
        QCOMPARE(seam_->messages().first().title, QStringLiteral("警告"));
        QVERIFY(seam_->texts().first().contains(QStringLiteral("密碼")));
        QVERIFY(seam_->dialogs().isEmpty());
        QVERIFY(login().login_online);
        QCOMPARE(window()->StatusBar1_panel[1]->text(), QStringLiteral("服務器狀態：連線"));
        QVERIFY(!link().has_session());
        QVERIFY(!UserLogin::kept_offline_login());
        QCOMPARE(db_->rows("SELECT failures FROM login_failure WHERE userid = 'CLK'"), QStringList{"1"});
        // Reading works.
        {
            DbError error;
            QSqlQuery q(link().database(&error));
            QVERIFY2(q.exec(QStringLiteral("SELECT name FROM staff WHERE userid = 'CLK'")) && q.next(),
                     qPrintable(q.lastError().text()));
            QCOMPARE(q.value(0).toString(), QStringLiteral("收件員"));
        }

        seam_->clear();
        const PodUploadResult refused = upload_buffer(window());
        QCOMPARE(refused.outcome, PodUploadResult::Outcome::NoSession);
        QCOMPARE(seam_->texts(), QStringList{upload_no_session_text});
        QCOMPARE(local_rows("SELECT jobno || ':' || operator FROM pod ORDER BY jobno"),
                 (QStringList{"RF001:CLK", "RF002:NOG"}));
        QCOMPARE(local_rows("SELECT count(*) FROM pod_refused"), QStringList{"0"});
        QCOMPARE(db_->rows("SELECT count(*) FROM pod"), QStringList{"0"});

        // The link goes and comes back: the refusal is not told again, nor
        // the login tried again.
        seam_->clear();
        LinkState::instance().set_online(false);
        window()->reconnect();
        QTRY_VERIFY(!window()->link_monitor->reconnect_running());
        QCOMPARE(seam_->texts(), QStringList{reconnected});
        QCOMPARE(db_->rows("SELECT failures FROM login_failure WHERE userid = 'CLK'"), QStringList{"1"});

        // Log off and in again, now with the server.
        QVERIFY(station_server_is(testserver::socket_servername()));
        seam_->clear();
        LoginOptions options;
        options.update = false;
        LoginRun run;
        seam_->on_dialog([&](QDialog* dialog) {
            drive_login_dialog(dialog, {{"CLK", "clk2"}}, options, run);
            return dialog->result();
        });
        window()->log_off();
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(login().login_ok);
        QVERIFY(login().login_online);
        QVERIFY(link().has_session());
        seam_->clear();
        const PodUploadResult result = upload_buffer(window());
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(db_->rows("SELECT jobno || ':' || operator FROM pod ORDER BY jobno"),
                 (QStringList{"RF001:CLK", "RF002:NOG"}));
    }

    // The password of the offline login is in memory only: no file of the
    // workstation holds it, and after the log-off the program holds it no
    // more; a reconnect then opens no session.
    void the_kept_password_goes_at_log_off()
    {
        QVERIFY(log_in_offline("CLK", "clk1"));
        const std::optional<UserLogin::KeptLogin> kept = UserLogin::kept_offline_login();
        QVERIFY(kept);
        QCOMPARE(kept->userid, QStringLiteral("CLK"));
        QCOMPARE(kept->scrambled, scramble_login_password(QStringLiteral("clk1")));
        QVERIFY(!some_file_holds(program_->station->path(), kept->scrambled.toUtf8()));

        // Log off, and cancel the next login.
        LoginOptions options;
        options.update = false;
        LoginRun cancelled;
        seam_->on_dialog([&](QDialog* dialog) {
            drive_login_dialog(dialog, {}, options, cancelled);
            return dialog->result();
        });
        window()->log_off();
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(!login().login_ok);
        QVERIFY(!UserLogin::kept_offline_login());
        QVERIFY(!some_file_holds(program_->station->path(), kept->scrambled.toUtf8()));
        QCOMPARE(db_->rows("SELECT count(*) FROM login_session"), QStringList{"0"});
    }

    // A log-off while the reconnect is under way: the session it may have
    // opened is not taken (nor left open), and the program stays offline.
    void a_log_off_during_the_reconnect_takes_no_session()
    {
        QVERIFY(log_in_offline("CLK", "clk1"));
        // The reconnect's login waits for the sessions' table until the test
        // lets it go.
        HeldTable held(*db_, QStringLiteral("login_session"));
        QVERIFY(held.ok());
        ServerSettings settings = server_settings();
        settings.servername = testserver::socket_servername();
        set_server_settings(settings);
        window()->reconnect();
        const QPointer<Tt_connect_server> reconnecting = window()->link_monitor->connect_thread();
        QVERIFY(reconnecting);
        QVERIFY(QTest::qWaitFor([&] { return held.waiting() == 1; }, 30000));

        LoginOptions options;
        options.update = false;
        LoginRun cancelled;
        seam_->on_dialog([&](QDialog* dialog) {
            drive_login_dialog(dialog, {}, options, cancelled);
            return dialog->result();
        });
        window()->log_off();
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(held.release());
        QTRY_VERIFY(reconnecting.isNull() || reconnecting->isFinished());
        QTRY_COMPARE(db_->rows("SELECT count(*) FROM login_session WHERE ended IS NULL"), QStringList{"0"});
        QCOMPARE(db_->rows("SELECT count(*) FROM login_session"), QStringList{"1"});
        QVERIFY(!link().has_session());
        QVERIFY(!login().login_online);
        QVERIFY(!UserLogin::kept_offline_login());
    }

private:
    Tmainform* window() const { return program_->window.get(); }
    static ServerLink& link() { return TDataModule1::instance()->ADOConnection; }

    bool log_in_offline(const QString& userid, const QString& password)
    {
        ProgramSession::Options options;
        options.offline = true;
        if (!program_->start(*db_, *seam_, {userid, password}, options))
            return false;
        seam_->clear();
        return true;
    }

    // The server can be reached again, and the user asks to reconnect.
    bool link_returns()
    {
        ServerSettings settings = server_settings();
        settings.servername = testserver::socket_servername();
        set_server_settings(settings);
        seam_->clear();
        window()->reconnect();
        if (!window()->link_monitor->reconnect_running())
            return false;
        return QTest::qWaitFor([this] { return !window()->link_monitor->reconnect_running(); }, 30000);
    }

    // The station's kestrova.ini names `servername` from now on (a login
    // reads it anew).
    bool station_server_is(const QString& servername) const
    {
        QFile f(program_->station->file(QStringLiteral("kestrova.ini")));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        QByteArray ini = f.readAll();
        f.close();
        ini.replace("127.0.0.1,1", servername.toUtf8());
        return program_->station->write_ini(ini);
    }

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<ScriptedSeam> seam_;
    std::unique_ptr<ProgramSession> program_;
};

QTEST_MAIN(tst_app_offlinesession)
#include "tst_app_offlinesession.moc"
