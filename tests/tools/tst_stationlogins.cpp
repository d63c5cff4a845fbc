// Station logins on a cluster of the test's own: what a server that logs
// every statement with its values writes while stations log in, change a
// password and save users (after init-server and create-station-login: no
// password in any form and no session key), and the settings init-server
// and create-station-login give the logins and the databases.

#include "d_getuser.h"
#include "d_passwd_change.h"
#include "mycommon.h"
#include "pgcall.h"
#include "privatecluster.h"
#include "serverlink.h"
#include "u_userdata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {

const QString database = QStringLiteral("kvlog");
const QString station_login = QStringLiteral("kvlog_station");
const QString station_password = QStringLiteral("Stn-登入-7731");

// Every parameter written in full, after a statement and after an error.
const QString logging_settings = QStringLiteral(
    "-c log_statement=all -c log_min_duration_statement=0 -c log_parameter_max_length=-1 "
    "-c log_parameter_max_length_on_error=-1 -c log_min_error_statement=error -c log_connections=on "
    "-c log_disconnections=on -c lc_messages=C");

// What a station login's sessions start with, as session_settings() shows it.
const QStringList station_settings = {
    QStringLiteral("idle_in_transaction_session_timeout=120000ms"), QStringLiteral("lock_timeout=10000ms"),
    QStringLiteral("log_parameter_max_length=0B"), QStringLiteral("log_parameter_max_length_on_error=0B")};

}  // namespace

class tst_stationlogins : public QObject {
    Q_OBJECT

private:
    PrivateCluster cluster_{logging_settings};
    QString admin_;

    QString read_log(qsizetype from = 0) const
    {
        QFile f(cluster_.log_file());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).mid(from);
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"PGPASSWORD", "PGHOST", "PGPORT", "PGUSER"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("KESTROVA_STATION_PASSWORD"), station_password);
        return env;
    }

    // kestrova-admin on the cluster as `user` (the superuser when empty) on
    // `db` and its customs database; its standard output and error apart.
    bool admin(const QStringList& args, QString* out, QString* err = nullptr, const QString& user = QString(),
               const QString& db = database)
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        const ConnectionSpec spec = cluster_.spec();
        p.start(admin_, args
                            + QStringList{QStringLiteral("--server"), QStringLiteral("%1,%2").arg(spec.host).arg(spec.port),
                                          QStringLiteral("--user"), user.isEmpty() ? spec.user : user,
                                          QStringLiteral("--database"), db, QStringLiteral("--customs-database"),
                                          db + QStringLiteral("_customs")});
        const bool finished = p.waitForFinished(300000);
        *out = QString::fromUtf8(p.readAllStandardOutput());
        const QString error_text = QString::fromUtf8(p.readAllStandardError());
        if (err)
            *err = error_text;
        else
            *out += error_text;
        return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // One statement as the superuser, in database "postgres".
    bool superuser_sql(const QString& sql) const
    {
        const QString name = QStringLiteral("tst_stationlogins.superuser");
        bool ok = false;
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            DbError error;
            if (ServerLink::open(c, cluster_.spec(), &error))
                ok = pgcall::exec(c, sql, {}, nullptr, &error);
            if (!ok)
                qWarning("%s: %s", qPrintable(sql), qPrintable(error.text));
            c.close();
        }
        QSqlDatabase::removeDatabase(name);
        return ok;
    }

    // The settings a session of `user` in `db` starts with, "name=value"
    // each, of the ones init-server and create-station-login make.
    QStringList session_settings(const QString& user, const QString& db = QStringLiteral("postgres")) const
    {
        ConnectionSpec spec = cluster_.spec(db);
        spec.user = user;
        const QString name = QStringLiteral("tst_stationlogins.settings");
        QStringList values;
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            DbError error;
            if (!ServerLink::open(c, spec, &error)) {
                qWarning("%s", qPrintable(error.text));
            } else {
                QSqlQuery q(c);
                if (q.exec(QStringLiteral("SELECT name || '=' || setting || coalesce(unit, '') FROM pg_settings "
                                          "WHERE name IN ('log_parameter_max_length', "
                                          "'log_parameter_max_length_on_error', "
                                          "'idle_in_transaction_session_timeout', 'lock_timeout') ORDER BY name"))) {
                    while (q.next())
                        values << q.value(0).toString();
                }
            }
            c.close();
        }
        QSqlDatabase::removeDatabase(name);
        return values;
    }

    ConnectionSpec station_spec(const QString& db) const
    {
        ConnectionSpec spec = cluster_.spec(db);
        spec.user = station_login;
        return spec;
    }

    // Runs `sql` with `value` bound on a connection of its own.
    static bool run_bound(const ConnectionSpec& spec, const QString& sql, const QString& value, DbError* error)
    {
        static int counter = 0;
        const QString name = QStringLiteral("tst_stationlogins.%1").arg(++counter);
        bool opened = false;
        bool ran = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            opened = ServerLink::open(db, spec, error);
            if (opened)
                ran = pgcall::exec(db, sql, {value}, nullptr, error);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        if (!opened)
            qWarning("%s", qPrintable(error->text));
        return ran;
    }

    // Whether `log` shows a statement calling `function`, and a failed one.
    static bool logged_call(const QString& log, const QString& function)
    {
        return QRegularExpression(QStringLiteral("(execute|statement)[^\\n]*\\b%1\\(").arg(function))
            .match(log)
            .hasMatch();
    }
    static bool logged_error(const QString& log, const QString& function)
    {
        return QRegularExpression(QStringLiteral("ERROR:[^\\n]*\\n(?:[^\\n]*\\n)*?[^\\n]*STATEMENT:[^\\n]*\\b%1\\(")
                                      .arg(function))
            .match(log)
            .hasMatch();
    }

private slots:
    void initTestCase()
    {
        const QString bin = qEnvironmentVariable("KESTROVA_BINARY_DIR");
        QVERIFY2(!bin.isEmpty(), "KESTROVA_BINARY_DIR is not set");
        admin_ = QDir(bin).filePath(QStringLiteral("src/tools/kestrova-admin"));
        QVERIFY2(QFileInfo(admin_).isExecutable(), qPrintable(admin_));
        QVERIFY2(cluster_.start(), qPrintable(cluster_.error()));

        const QString fixtures = QDir(qEnvironmentVariable("KESTROVA_SOURCE_DIR")).filePath(QStringLiteral("tests/fixtures"));
        QString output;
        QVERIFY2(admin({QStringLiteral("init-server")}, &output), qPrintable(output));
        QVERIFY2(admin({QStringLiteral("load-network"), QDir(fixtures).filePath(QStringLiteral("network.sql")),
                        QStringLiteral("--logins"), QDir(fixtures).filePath(QStringLiteral("logins.txt"))},
                       &output),
                 qPrintable(output));
        QVERIFY2(admin({QStringLiteral("create-station-login"), station_login}, &output), qPrintable(output));
        // As a superuser nothing is left for one to do.
        QVERIFY2(!output.contains(QStringLiteral("warning")), qPrintable(output));
    }

    void station_calls_leave_no_secret_in_the_log()
    {
        const qsizetype from = read_log().size();
        struct Secret {
            QString what;
            QString plain;
        };
        const QList<Secret> passwords = {
            {QStringLiteral("ADM's password"), QStringLiteral("adm1")},
            {QStringLiteral("a wrong password"), QStringLiteral("Wr0ng-猜錯")},
            {QStringLiteral("ADM's new password"), QStringLiteral("N3w-管理密碼")},
            {QStringLiteral("a new user's password"), QStringLiteral("Us3r-新用戶")},
            {QStringLiteral("the new user's second password"), QStringLiteral("Us3r-改過了")},
            {QStringLiteral("the refused user's password"), QStringLiteral("Dup-重復的")},
        };
        const auto scrambled = [&](int i) { return scramble_login_password(passwords.at(i).plain); };

        ServerLink link(QStringLiteral("tst_stationlogins.link"));
        link.configure(station_spec(database));
        Tgetuser getuser(&link);
        getuser.userid = QStringLiteral("ADM");
        getuser.passwd = scrambled(0);
        DbError error;
        std::optional<RowSet> rows = getuser.fetch(&error);
        QVERIFY2(rows, qPrintable(error.text));
        QCOMPARE(rows->row_count(), 1);
        const QString session_key = rows->value(0, QStringLiteral("session_key")).toString();
        QVERIFY(!session_key.isEmpty());
        link.bind_session(session_key, ServerLink::LoginRanHere::Yes);

        // Failed logins until the user id is locked: the last call fails,
        // and the server logs the failing statement.
        getuser.userid = QStringLiteral("CLK");
        getuser.passwd = scrambled(1);
        bool locked = false;
        for (int attempt = 0; attempt < 10 && !locked; ++attempt) {
            rows = getuser.fetch(&error);
            if (!rows)
                locked = error.sqlstate == QLatin1String("KV001");
            else
                QCOMPARE(rows->row_count(), 0);
        }
        QVERIFY2(locked, qPrintable(error.text));

        Tpasswd_change change(&link);
        change.userid = QStringLiteral("ADM");
        change.oldpasswd = scrambled(0);
        change.newpasswd = scrambled(2);
        QCOMPARE(change.run(&error).value_or(-1), int(Tpasswd_change::changed));

        Tuser_save save(&link);
        save.operator_ = QStringLiteral("ADM");
        save.userid = QStringLiteral("LOGT");
        save.name = QStringLiteral("測試員");
        save.passwd = scrambled(3);
        save.ns_code = QStringLiteral("NA0");
        save.station = QStringLiteral("甲站");
        save.dept = QStringLiteral("SELF");
        save.group = QStringLiteral("CLERK");
        save.group1 = QStringLiteral("na");
        save.level = true;
        QCOMPARE(save.run(DataClass::op_add, &error).value_or(-1), int(Tuser_save::done));
        save.passwd = scrambled(4);
        QCOMPARE(save.run(DataClass::op_change, &error).value_or(-1), int(Tuser_save::done));
        // The same id again: the unique key refuses it, and the server logs
        // the failing statement.
        save.userid = QStringLiteral("logt");
        save.passwd = scrambled(5);
        QVERIFY(!save.run(DataClass::op_add, &error));
        QCOMPARE(error.sqlstate, QStringLiteral("23505"));
        link.close();

        // The log holds the calls and their failures, so what it lacks is
        // missing for a reason.
        QTRY_VERIFY_WITH_TIMEOUT(logged_error(read_log(from), QStringLiteral("st_kestrova_user_save")), 30000);
        const QString log = read_log(from);
        QVERIFY(logged_call(log, QStringLiteral("st_kestrova_getuser20060414")));
        QVERIFY(logged_call(log, QStringLiteral("st_kestrova_passwd_change")));
        QVERIFY(logged_call(log, QStringLiteral("st_kestrova_user_save")));
        QVERIFY(logged_error(log, QStringLiteral("st_kestrova_getuser20060414")));
        QVERIFY(log.contains(QStringLiteral("connection authorized: user=") + station_login));

        // The whole log, the administrator's loads included.
        const QString whole = read_log();
        for (int i = 0; i < passwords.size(); ++i) {
            const Secret& s = passwords.at(i);
            QVERIFY2(!whole.contains(s.plain, Qt::CaseInsensitive), qPrintable(s.what));
            QVERIFY2(!whole.contains(scrambled(i), Qt::CaseInsensitive), qPrintable(s.what + QStringLiteral(", scrambled")));
        }
        QVERIFY2(!whole.contains(session_key, Qt::CaseInsensitive), "the session key");
        QVERIFY2(!whole.contains(station_password), "the station login's password");
        // Nor any value of the station's statements, whole or cut short.
        const QRegularExpressionMatch values =
            QRegularExpression(QStringLiteral("^.*parameters:.*$"), QRegularExpression::MultilineOption).match(log);
        QVERIFY2(!values.hasMatch(), qPrintable(values.captured()));
    }

    // Which sessions log bound values: the cluster's own settings log them
    // (so the test sees what it claims to); the program's database and a
    // station login, wherever it connects, do not.
    void bound_values_data()
    {
        QTest::addColumn<QString>("login");  // "station" or "superuser"
        QTest::addColumn<QString>("db");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<bool>("logged");
        const QString other = QStringLiteral("postgres");
        QTest::newRow("superuser elsewhere") << QStringLiteral("superuser") << other << false << true;
        QTest::newRow("superuser elsewhere, failing") << QStringLiteral("superuser") << other << true << true;
        QTest::newRow("superuser in the program's database") << QStringLiteral("superuser") << database << false << false;
        QTest::newRow("superuser in the program's database, failing")
            << QStringLiteral("superuser") << database << true << false;
        QTest::newRow("superuser in the customs database")
            << QStringLiteral("superuser") << database + QStringLiteral("_customs") << true << false;
        QTest::newRow("station elsewhere") << QStringLiteral("station") << other << false << false;
        QTest::newRow("station elsewhere, failing") << QStringLiteral("station") << other << true << false;
        QTest::newRow("station in the program's database, failing")
            << QStringLiteral("station") << database << true << false;
    }

    void bound_values()
    {
        QFETCH(QString, login);
        QFETCH(QString, db);
        QFETCH(bool, failing);
        QFETCH(bool, logged);
        static int counter = 0;
        const QString marker = QStringLiteral("kv-marker-%1-%2").arg(QCoreApplication::applicationPid()).arg(++counter);
        const ConnectionSpec spec = login == QLatin1String("station") ? station_spec(db) : cluster_.spec(db);
        // Fails at run time, after the values are bound.
        const QString sql = failing ? QStringLiteral("SELECT ?::text AS v, 1 / (random() * 0)::int AS boom")
                                    : QStringLiteral("SELECT ?::text AS v");
        DbError error;
        QCOMPARE(run_bound(spec, sql, marker, &error), !failing);
        if (failing)
            QCOMPARE(error.sqlstate, QStringLiteral("22012"));
        // The statement is in the log by the time the server has answered;
        // a sentinel run after it shows the log has come that far.
        const QString sentinel = marker + QStringLiteral("-sentinel");
        QVERIFY(run_bound(cluster_.spec(), QStringLiteral("SELECT '%1' WHERE ?::text IS NULL").arg(sentinel), QString(), &error));
        QTRY_VERIFY_WITH_TIMEOUT(read_log().contains(sentinel), 30000);
        QCOMPARE(read_log().contains(QStringLiteral("'") + marker + QStringLiteral("'")), logged);
    }

    // ------------------------------------------------------------ settings

    // The login create-station-login made has the settings in every
    // database; init-server gives them to a login made by hand as well, and
    // the program's databases theirs to every session in them.
    void settings_as_a_superuser()
    {
        QCOMPARE(session_settings(station_login), station_settings);
        QCOMPARE(session_settings(station_login, database), station_settings);

        const QString hand = QStringLiteral("kvlog_hand");
        QVERIFY(superuser_sql(QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE kestrova_station").arg(hand)));
        QVERIFY(session_settings(hand) != station_settings);
        QString out, err;
        QVERIFY2(admin({QStringLiteral("init-server")}, &out, &err), qPrintable(err));
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QCOMPARE(session_settings(hand), station_settings);
        // Neither the superuser nor a login outside the role, outside the
        // program's databases.
        QVERIFY(superuser_sql(QStringLiteral("CREATE ROLE kvlog_plain LOGIN")));
        for (const QString& user : {QStringLiteral("postgres"), QStringLiteral("kvlog_plain")})
            QVERIFY2(!session_settings(user).contains(QStringLiteral("lock_timeout=10000ms")), qPrintable(user));
        for (const QString& db : {database, database + QStringLiteral("_customs")}) {
            const QStringList settings = session_settings(QStringLiteral("kvlog_plain"), db);
            QVERIFY2(settings.contains(QStringLiteral("log_parameter_max_length=0B"))
                         && settings.contains(QStringLiteral("log_parameter_max_length_on_error=0B")),
                     qPrintable(db + QLatin1Char(' ') + settings.join(u' ')));
        }
    }

    // An owner who is no superuser makes what he may, and is shown the
    // statements a superuser must run for the rest.
    void settings_as_an_owner_without_superuser_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("refused");  // <db>: the databases made, <login>: the new login
        QTest::newRow("init-server") << QStringLiteral("init-server")
                                     << QStringList{QStringLiteral("ALTER DATABASE \"<db>\""),
                                                    QStringLiteral("ALTER DATABASE \"<db>_customs\""),
                                                    QStringLiteral("ALTER ROLE \"kvlog_bare\"")};
        QTest::newRow("create-station-login")
            << QStringLiteral("create-station-login") << QStringList{QStringLiteral("ALTER ROLE \"kvlog_new\"")};
    }

    void settings_as_an_owner_without_superuser()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, refused);
        const QString owner = QStringLiteral("kvlog_owner");
        const QString db = QStringLiteral("kvown");
        const QString bare = QStringLiteral("kvlog_bare");
        // Made once for both rows.
        static bool made_roles = false;
        if (!made_roles) {
            QVERIFY(superuser_sql(QStringLiteral("CREATE ROLE %1 LOGIN CREATEDB CREATEROLE").arg(owner)));
            QVERIFY(superuser_sql(QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE kestrova_station").arg(bare)));
            made_roles = true;
        }
        QString out, err;
        if (command == QLatin1String("init-server")) {
            QVERIFY2(admin({command}, &out, &err, owner, db), qPrintable(err));
        } else {
            QVERIFY2(admin({QStringLiteral("init-server")}, &out, &err, owner, db), qPrintable(err));
            QVERIFY2(admin({command, QStringLiteral("kvlog_new")}, &out, &err, owner, db), qPrintable(err));
        }
        QVERIFY2(err.startsWith(QStringLiteral("kestrova-admin: warning: login %1 may not").arg(owner)), qPrintable(err));
        refused.replaceInStrings(QStringLiteral("<db>"), db);
        for (const QString& object : refused) {
            const QString statement = object + QStringLiteral(" SET log_parameter_max_length = '0';");
            QVERIFY2(err.contains(statement), qPrintable(statement + QLatin1Char('\n') + err));
        }
        // Only what was refused, once each.
        QCOMPARE(err.count(QStringLiteral(" SET ")), refused.size());
        const QString login = command == QLatin1String("init-server") ? bare : QStringLiteral("kvlog_new");
        const QStringList made = session_settings(login);
        for (const QString& setting : station_settings) {
            if (!setting.startsWith(QLatin1String("log_parameter_max_length=")))
                QVERIFY2(made.contains(setting), qPrintable(setting + QLatin1Char(' ') + made.join(u' ')));
        }
    }
};

QTEST_GUILESS_MAIN(tst_stationlogins)
#include "tst_stationlogins.moc"
