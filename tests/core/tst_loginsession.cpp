// The login session: an accepted online login binds every connection the
// program opens to the server's session of that user, and the server takes
// who acts from it alone; a session dies with the log-off, the idle limit
// or the user's disabling, and its key goes nowhere but into connection
// requests.

#include "apppath.h"
#include "company.h"
#include "datamodule1.h"
#include "loginvalues.h"
#include "notes.h"
#include "pgcall.h"
#include "pgdriver.h"
#include "serverlink.h"
#include "t_companythread.h"
#include "teststation.h"
#include "testserver.h"
#include "trywait.h"
#include "userlogin.h"
#include "workerthread.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The first value of `sql` run on `db`, or "ERROR <sqlstate>".
QString ask(QSqlDatabase db, const QString& sql, const QVariantList& values = {})
{
    pgcall::Reply reply;
    DbError error;
    if (!pgcall::exec(db, sql, values, &reply, &error))
        return QStringLiteral("ERROR ") + error.sqlstate;
    return reply.row_count() ? reply.value(0, 0).toString() : QStringLiteral("<no row>");
}

const QString who = QStringLiteral("SELECT userid FROM kestrova_session_current()");

// `sql` asked on a connection of a worker thread of `link`.
QString ask_in_worker(ServerLink& link, const QString& sql)
{
    QString answer;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        ThreadConnection own(link);
        DbError error;
        answer = own.open(&error) ? ask(own.database(), sql) : QStringLiteral("ERROR open ") + error.text;
    }));
    worker->start();
    worker->wait();
    return answer;
}

// A connection of its own as the station login, carrying `key`.
class KeyConnection {
public:
    KeyConnection(const TestDatabase& db, const QString& key)
    {
        ConnectionSpec spec = db.spec();
        spec.session_key = key;
        QSqlDatabase c = QSqlDatabase::addDatabase(QString::fromLatin1(pgdriver::driver_name), name_);
        DbError error;
        ok_ = ServerLink::open(c, spec, &error);
    }
    ~KeyConnection()
    {
        {
            QSqlDatabase c = QSqlDatabase::database(name_, false);
            c.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    bool ok() const { return ok_; }
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }

private:
    const QString name_ = QStringLiteral("test.key.%1").arg(quintptr(this));
    bool ok_ = false;
};

// Stands in for the login dialog: runs the company worker, answers the
// reports that wait and keeps the codes of its failures.
class CompanyWindow : public QObject {
public:
    QList<int> failures;
    bool finished = false;

    void run(ServerLink& link, bool update)
    {
        worker_.reset(new tcompanythread(this, link, login().login_network, update));
    }

protected:
    void customEvent(QEvent* event) override
    {
        if (event->type() != ThreadMessageEvent::event_type())
            return;
        const int code = static_cast<ThreadMessageEvent*>(event)->wparam();
        if (code == tcompanythread::finished) {
            finished = true;
        } else if (code == tcompanythread::download_failed || code == tcompanythread::newer_version
                   || code == tcompanythread::no_company) {
            failures << code;
            worker_->resume();
        }
    }

private:
    std::unique_ptr<tcompanythread> worker_;
};

}  // namespace

class tst_loginsession : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<TestStation> station_;
    std::unique_ptr<TDataModule1> module_;

    ServerLink& link() { return module_->ADOConnection; }

    // Logs in as the dialog does; the outcome.
    UserLogin::Outcome log_in(const QString& userid, const QString& password)
    {
        login().login_online = true;
        login().login_ok = true;
        UserLogin check;
        return check.check(userid, password).outcome;
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
    }

    void init()
    {
        reset_login_values();
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        station_ = std::make_unique<TestStation>(testserver::socket_servername(), db_->name());
        QVERIFY2(station_->ok(), qPrintable(station_->error()));
        set_app_dir(station_->path());
        module_ = std::make_unique<TDataModule1>();
        link().configure(db_->spec());
    }

    void cleanup()
    {
        module_.reset();
        station_.reset();
        db_.reset();
        reset_login_values();
    }

    // The login's own connection is bound by the server there and then (no
    // second connect) and goes to the next open, the company worker's at
    // once; workers, reconnects and the connections opened ahead carry the
    // key in their request, and whatever is taken ahead is replaced.
    void accepted_login_binds_every_connection()
    {
        QCOMPARE(ask(link().database(), who), QStringLiteral("<no row>"));
        const QString login_backend = ask(link().database(), QStringLiteral("SELECT pg_backend_pid()"));
        const quint64 before = link().connection_serial();
        QCOMPARE(log_in(QStringLiteral("clk"), QStringLiteral("clk1")), UserLogin::Outcome::Accepted);
        QVERIFY(link().has_session());
        QCOMPARE(link().ready_ahead(), 1);
        QCOMPARE(ask_in_worker(link(), QStringLiteral("SELECT pg_backend_pid() || ' ' || userid "
                                                      "FROM kestrova_session_current()")),
                 login_backend + QStringLiteral(" CLK"));
        QTRY_COMPARE(link().ready_ahead(), 1);
        QCOMPARE(ask(link().database(), who), QStringLiteral("CLK"));
        QVERIFY(link().connection_serial() != before);
        QTRY_COMPARE(link().ready_ahead(), 1);
        QCOMPARE(ask_in_worker(link(), who), QStringLiteral("CLK"));
        QTRY_COMPARE(link().ready_ahead(), 1);

        // A reconnect proves the server again; the session goes on. The
        // connections opened ahead before are closed and none is opened.
        const quint64 serial = link().connection_serial();
        link().configure(db_->spec());
        QCOMPARE(link().ready_ahead(), 0);
        QCOMPARE(ask(link().database(), who), QStringLiteral("CLK"));
        QVERIFY(link().connection_serial() != serial);
        QCOMPARE(link().ready_ahead(), 0);

        // Who acts is the session's user, whatever a call names.
        QCOMPARE(ask(link().database(), QStringLiteral("SELECT kestrova_acting_user(NULL)")), QStringLiteral("CLK"));
        QCOMPARE(ask(link().database(), QStringLiteral("SELECT kestrova_acting_user(' clk ')")), QStringLiteral("CLK"));
        QCOMPARE(ask(link().database(), QStringLiteral("SELECT kestrova_acting_user('ADM')")), QStringLiteral("ERROR 42501"));
        QCOMPARE(ask(link().database(), QStringLiteral("SELECT kestrova_operator_is_admin('ADM')")),
                 QStringLiteral("ERROR 42501"));
        QCOMPARE(ask(link().database(), QStringLiteral("SELECT kestrova_operator_is_admin('CLK')")), QStringLiteral("false"));
    }

    // The login asks the server twice: the user row on the login's
    // connection, then the company worker's one request (the server's
    // clock, the latest notes, the company row and, ticked, every master
    // table, the customers only as far as they changed) on the login's own
    // connection handed to it. Nothing waits for a connection to open.
    void login_in_two_round_trips_data()
    {
        QTest::addColumn<bool>("update");
        QTest::newRow("update not ticked") << false;
        QTest::newRow("update ticked, caches present") << true;
    }

    void login_in_two_round_trips()
    {
        QFETCH(bool, update);
        QVERIFY(db_->exec(QStringLiteral(
            "UPDATE company SET n2 = 1, n3 = 2 WHERE network = 'na';"
            " INSERT INTO mark (isproblem, \"date\", subject, ctrname) VALUES"
            " ('2', localtimestamp - interval '1 hour', '新的', '所有站點'),"
            " ('2', localtimestamp - interval '3 days', '舊的', '所有站點'),"
            " ('2', localtimestamp - interval '1 hour', '別站的', '乙站;')")));
        if (update) {
            // An earlier login wrote the caches.
            QCOMPARE(log_in(QStringLiteral("clk"), QStringLiteral("clk1")), UserLogin::Outcome::Accepted);
            CompanyWindow earlier;
            earlier.run(link(), true);
            QTRY_VERIFY(earlier.finished);
            QCOMPARE(earlier.failures, QList<int>());
            QVERIFY(QFileInfo::exists(station_->file(QStringLiteral("datas/cust.cache"))));
            link().end_session();
        }
        // As the connection thread leaves the link while the user types.
        link().close();
        link().configure(db_->spec());
        link().open_ahead(1);
        QTRY_COMPARE(link().ready_ahead(), 1);
        reset_company();

        const pgcall::Tally before = pgcall::tally();
        const pgdriver::Opens opened_before = pgdriver::opens();
        QCOMPARE(log_in(QStringLiteral("clk"), QStringLiteral("clk1")), UserLogin::Outcome::Accepted);
        CompanyWindow window;
        window.run(link(), update);
        QTRY_VERIFY(window.finished);
        const pgcall::Tally asked = pgcall::tally() - before;
        const pgdriver::Opens opened = pgdriver::opens();

        QCOMPARE(window.failures, QList<int>());
        QCOMPARE(asked.exchanges, qint64(2));
        QCOMPARE(opened.connected - opened_before.connected, qint64(0));
        QCOMPARE(company().company_cname, QStringLiteral("甲網快遞"));
        QVERIFY(company().show_login_messages);
        const std::optional<RowSet> notes = take_login_notes();
        QVERIFY(notes);
        QCOMPARE(notes->row_count(), 1);
        QCOMPARE(notes->value(0, QStringLiteral("subject")).toString(), QStringLiteral("新的"));
    }

    // The key lives in memory only: no file of the station holds it.
    void the_key_goes_into_no_file()
    {
        QCOMPARE(log_in(QStringLiteral("CLK"), QStringLiteral("clk1")), UserLogin::Outcome::Accepted);
        const QByteArray key = link().spec().session_key.toLatin1();
        QVERIFY(key.size() >= 32);
        QDirIterator files(station_->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        int read = 0;
        while (files.hasNext()) {
            QFile f(files.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(!f.readAll().contains(key), qPrintable(f.fileName()));
            ++read;
        }
        QVERIFY(read > 0);
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM login_session WHERE key_digest = sha256('%1'::bytea)")
                               .arg(QString::fromLatin1(key))),
                 QStringList{QStringLiteral("1")});
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM login_session WHERE key_digest::text LIKE '%%1%'")
                               .arg(QString::fromLatin1(key))),
                 QStringList{QStringLiteral("0")});
    }

    // A login the program refuses opens no session on the server.
    void refused_login_binds_nothing_data()
    {
        QTest::addColumn<QString>("userid");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << "CLK" << "wrong";
        QTest::newRow("user disabled") << "OFF" << "off1";
        QTest::newRow("station without a network") << "NON" << "non1";
    }

    void refused_login_binds_nothing()
    {
        QFETCH(QString, userid);
        QFETCH(QString, password);
        QVERIFY(log_in(userid, password) != UserLogin::Outcome::Accepted);
        QVERIFY(!link().has_session());
        QCOMPARE(ask(link().database(), who), QStringLiteral("<no row>"));
        QCOMPARE(ask(link().database(), QStringLiteral("SELECT kestrova_acting_user('%1')").arg(userid)),
                 QStringLiteral("ERROR 42501"));
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM login_session")), QStringList{QStringLiteral("0")});
    }

    // Once dead, a key is useless on every connection that carries it.
    void a_session_dies_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("logged off") << "log off";
        QTest::newRow("idle past the limit") << "UPDATE login_session SET last_seen = now() - "
                                                "(SELECT session_idle FROM kestrova_login_limits()) - interval '1 minute'";
        QTest::newRow("user disabled") << "UPDATE staff SET level = false WHERE userid = 'CLK'";
        QTest::newRow("user deleted") << "DELETE FROM staff WHERE userid = 'CLK'";
    }

    void a_session_dies()
    {
        QFETCH(QString, how);
        QCOMPARE(log_in(QStringLiteral("CLK"), QStringLiteral("clk1")), UserLogin::Outcome::Accepted);
        const QString key = link().spec().session_key;
        KeyConnection other(*db_, key);
        QVERIFY(other.ok());
        QCOMPARE(ask(other.db(), who), QStringLiteral("CLK"));

        if (how == QLatin1String("log off")) {
            link().end_session();
            QVERIFY(!link().has_session());
            QCOMPARE(ask(link().database(), who), QStringLiteral("<no row>"));
        } else {
            QVERIFY(db_->exec(how));
        }
        QCOMPARE(ask(other.db(), who), QStringLiteral("<no row>"));
        QCOMPARE(ask(other.db(), QStringLiteral("SELECT kestrova_acting_user(NULL)")), QStringLiteral("ERROR 42501"));
        KeyConnection later(*db_, key);
        QVERIFY(later.ok());
        QCOMPARE(ask(later.db(), who), QStringLiteral("<no row>"));
    }

    // The heartbeat keeps a session of a program that runs from going idle.
    void the_heartbeat_keeps_the_session()
    {
        QCOMPARE(log_in(QStringLiteral("CLK"), QStringLiteral("clk1")), UserLogin::Outcome::Accepted);
        QVERIFY(db_->exec(QStringLiteral("UPDATE login_session SET last_seen = now() - interval '2 hours'")));
        DbError error;
        QVERIFY2(module_->ADOStored_getdate.check(&error), qPrintable(error.text));
        QCOMPARE(db_->rows(QStringLiteral("SELECT last_seen > now() - interval '1 minute' FROM login_session")),
                 QStringList{QStringLiteral("true")});
    }

    // A key nobody was given, or another's digest, binds nothing; a station
    // cannot read the sessions to find one.
    void forged_keys_bind_nothing()
    {
        QCOMPARE(log_in(QStringLiteral("ADM"), QStringLiteral("adm1")), UserLogin::Outcome::Accepted);
        const QStringList digest =
            db_->rows(QStringLiteral("SELECT encode(key_digest, 'hex') FROM login_session WHERE userid = 'ADM'"));
        QCOMPARE(digest.size(), 1);
        for (const QString& forged : {QString(64, QLatin1Char('0')), digest.first()}) {
            KeyConnection c(*db_, forged);
            QVERIFY(c.ok());
            QCOMPARE(ask(c.db(), who), QStringLiteral("<no row>"));
            QCOMPARE(ask(c.db(), QStringLiteral("SELECT kestrova_operator_is_admin('ADM')")), QStringLiteral("ERROR 42501"));
            // Setting the key by hand is no way round it either.
            QCOMPARE(ask(c.db(), QStringLiteral("SELECT set_config('kestrova.session', ?, false)"), {forged}), forged);
            QCOMPARE(ask(c.db(), who), QStringLiteral("<no row>"));
            QCOMPARE(ask(c.db(), QStringLiteral("SELECT count(*) FROM login_session")), QStringLiteral("ERROR 42501"));
            QCOMPARE(ask(c.db(), QStringLiteral("SELECT kestrova_session_open('ADM', 'NA2')")), QStringLiteral("ERROR 42501"));
        }
    }

    // Failed logins lock the user id on the server for a while, whatever
    // the password; a good login before the limit clears the count.
    void failed_logins_lock_the_user_id()
    {
        for (int i = 0; i < 4; ++i)
            QCOMPARE(log_in(QStringLiteral("CLK"), QStringLiteral("wrong")), UserLogin::Outcome::WrongUserOrPassword);
        QCOMPARE(log_in(QStringLiteral("CLK"), QStringLiteral("clk1")), UserLogin::Outcome::Accepted);
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM login_failure")), QStringList{QStringLiteral("0")});
        link().end_session();

        for (int i = 0; i < 5; ++i)
            QCOMPARE(log_in(QStringLiteral("clk"), QStringLiteral("wrong")), UserLogin::Outcome::WrongUserOrPassword);
        QCOMPARE(log_in(QStringLiteral("CLK"), QStringLiteral("clk1")), UserLogin::Outcome::Locked);
        QVERIFY(!link().has_session());
        // Other users log in as before.
        QCOMPARE(log_in(QStringLiteral("ADM"), QStringLiteral("adm1")), UserLogin::Outcome::Accepted);
        link().end_session();
        // Once the lock has run out, the right password is taken again.
        QVERIFY(db_->exec(QStringLiteral("UPDATE login_failure SET locked_until = now() - interval '1 second'")));
        QCOMPARE(log_in(QStringLiteral("CLK"), QStringLiteral("clk1")), UserLogin::Outcome::Accepted);
    }
};

QTEST_GUILESS_MAIN(tst_loginsession)
#include "tst_loginsession.moc"
