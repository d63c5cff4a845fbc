// kestrova-admin driven as a separate process against the test cluster:
// creating and upgrading the databases, loading the demo network, creating a
// workstation folder, and its failures.

#include "admin_server.h"
#include "admin_station.h"
#include "datamodule1.h"
#include "inifile.h"
#include "localcache.h"
#include "mycommon.h"
#include "serverlink.h"
#include "storedproc.h"
#include "testserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// The outcome of one run of the tool, filled in by finish(). The defaults already describe a
// failed run, so one that had to be killed keeps code -1 and CrashExit and can meet neither RUN_OK
// nor an expected exit code of 1 or 2.
struct AdminRun {
    int code = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString out;
    QString err;
};

// Rows of one column of a query in a database of the cluster.
QVariantList column(const QString& database, const QString& sql, QString* error = nullptr)
{
    // Each call gets a connection name of its own, such as tst_admin.1 and then tst_admin.2,
    // because addDatabase() would replace a connection that already has the name.
    static int counter = 0;
    const QString name = QStringLiteral("tst_admin.%1").arg(++counter);
    QVariantList values;
    {
        // The connection and its query live in this inner block so that both are gone before
        // removeDatabase(); Qt complains about a connection that is still in use when it is
        // removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        DbError open_error;
        // A failure to connect or to run the query goes to the caller's error string if there is
        // one and to the test log otherwise. In both cases the returned list is empty.
        if (!ServerLink::open(db, testserver::superuser_spec(database), &open_error)) {
            if (error)
                *error = open_error.text;
            else
                qWarning("%s: %s", qPrintable(database), qPrintable(open_error.text));
        } else {
            QSqlQuery q(db);
            if (!q.exec(sql)) {
                if (error)
                    *error = q.lastError().text();
                else
                    qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
            }
            while (q.next())
                values << q.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return values;
}

// The first value of the first row, or an invalid QVariant when there is no row or the query
// failed. That turns into 0, false or an empty string, so a check for a count of 1 or for true
// cannot pass on a failed query.
QVariant scalar(const QString& database, const QString& sql)
{
    const QVariantList values = column(database, sql);
    return values.isEmpty() ? QVariant() : values.first();
}

// Reduces resource paths to the bare file names under which the migrations are recorded, keeping
// their order, so that verify_migrations_once() can compare the two lists directly.
QStringList file_names(const QStringList& paths)
{
    QStringList names;
    for (const QString& p : paths)
        names << QFileInfo(p).fileName();
    return names;
}

QStringList strings(const QVariantList& values)
{
    QStringList list;
    for (const QVariant& v : values)
        list << v.toString();
    return list;
}

}  // namespace

// Each test slot runs the real program through admin() or start() and finish(), then looks at the
// exit code, the output and what is left in the databases or folders. Slots ending in _data supply
// the rows for the slot of the same name without that ending. Tests of init-server and the loads
// take a name from fresh_name() and let the tool create the databases; most of the others begin
// with a TestDatabase that already exists.
class tst_admin : public QObject {
    Q_OBJECT

private:
    // Path of the program, set once in initTestCase() before any test runs.
    QString admin_;
    QStringList created_;  // databases to drop after each test

    QString server() const
    {
        return qEnvironmentVariable("KESTROVA_TEST_PGHOST") + QLatin1Char(',') + qEnvironmentVariable("KESTROVA_TEST_PGPORT");
    }
    QString user() const { return qEnvironmentVariable("KESTROVA_TEST_PGUSER", QStringLiteral("postgres")); }

    // A database name of this test run, dropped at the end of the test.
    QString fresh_name(const QString& tag)
    {
        // The process id keeps parallel test runs apart and the counter keeps the calls within one
        // run apart. In process 4711 a first call with "init" gives kadm_4711_1_init.
        static int counter = 0;
        const QString name = QStringLiteral("kadm_%1_%2_%3").arg(QCoreApplication::applicationPid()).arg(++counter).arg(tag);
        // Both names are noted before anything is created, so cleanup() also removes what a failed
        // or half-finished run of the tool left behind.
        created_ << name << name + QStringLiteral("_customs");
        return name;
    }

    QStringList target(const QString& database) const
    {
        // The customs name must be built with the same suffix as in fresh_name(), or cleanup()
        // would not find that database.
        return {QStringLiteral("--server"), server(), QStringLiteral("--user"), user(), QStringLiteral("--database"),
                database, QStringLiteral("--customs-database"), database + QStringLiteral("_customs")};
    }

    QProcessEnvironment clean_environment() const
    {
        // Starts from the caller's environment but drops the variables that could supply a login,
        // a server or a password. A test that needs one of them inserts it itself, so results do
        // not depend on the shell that started the tests.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"PGPASSWORD", "KESTROVA_STATION_PASSWORD", "PGHOST", "PGPORT", "PGUSER"})
            env.remove(QString::fromLatin1(name));
        return env;
    }

    // Returns without waiting, which lets a test have two processes running at once. The caller
    // must keep the pointer until finish() is done, because destroying a QProcess kills a program
    // that is still running.
    std::unique_ptr<QProcess> start(const QStringList& args, const QProcessEnvironment& env) const
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(admin_, args);
        return p;
    }

    static AdminRun finish(QProcess& p)
    {
        AdminRun run;
        // Two minutes at most. A run that takes longer is killed and then waited for once more, so
        // that the process has ended before its QProcess is destroyed.
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            run.err = QStringLiteral("timed out");
            return run;
        }
        // Exit code and output are read only after the end of the process; QProcess has collected
        // both streams by then, so nothing written late is missed.
        run.code = p.exitCode();
        run.status = p.exitStatus();
        run.out = QString::fromUtf8(p.readAllStandardOutput());
        run.err = QString::fromUtf8(p.readAllStandardError());
        return run;
    }

    AdminRun admin(const QStringList& args, const QProcessEnvironment& env) const
    {
        auto p = start(args, env);
        return finish(*p);
    }
    // The plain form runs with no password variable set at all.
    AdminRun admin(const QStringList& args) const { return admin(args, clean_environment()); }

    // "name" → applied_at of every recorded migration.
    QMap<QString, QString> migrations(const QString& database) const
    {
        // Each row arrives as one string and is split at the first bar: "a.sql|2024-01-02 03:04"
        // gives the key a.sql and the time as value. Comparing two such maps therefore also
        // reveals a migration that was applied again under the same name. A map would hide
        // duplicate rows, which is why verify_migrations_once() compares lists.
        QMap<QString, QString> map;
        for (const QVariant& v : column(database, QStringLiteral("SELECT name || '|' || applied_at::text FROM "
                                                                 "kestrova_schema_migrations ORDER BY name")))
            map.insert(v.toString().section(QLatin1Char('|'), 0, 0), v.toString().section(QLatin1Char('|'), 1));
        return map;
    }

    // Every built-in procedure file defines the function of its name.
    void verify_procedures(const QString& database, const QString& folder)
    {
        // The function name is the file name without its last suffix, in lower case because
        // PostgreSQL folds unquoted names. The count must be exactly 1: 0 means the function is
        // missing, 2 that an overload was left beside it. A failing QCOMPARE here returns from
        // this helper only; the test is marked as failed but carries on.
        for (const QString& file : ServerAdmin::builtin_files(folder)) {
            const QString function = QFileInfo(file).completeBaseName().toLower();
            QCOMPARE(scalar(database, QStringLiteral("SELECT count(*) FROM pg_proc WHERE proname = '%1'").arg(function))
                         .toInt(),
                     1);
        }
    }

    void verify_migrations_once(const QString& database, const QString& folder)
    {
        // The lists are compared position by position, so a missing, extra or doubly recorded
        // migration fails. This needs builtin_files() to return its files in the order in which
        // the database sorts their names.
        const QStringList expected = file_names(ServerAdmin::builtin_files(folder));
        QCOMPARE(strings(column(database, QStringLiteral("SELECT name FROM kestrova_schema_migrations ORDER BY name"))),
                 expected);
    }

// The run ended normally with exit code 0 (its error output shown if not).
#define RUN_OK(expr)                                                                                                   \
    do {                                                                                                               \
        const AdminRun run_ok_ = (expr);                                                                               \
        QCOMPARE(run_ok_.status, QProcess::NormalExit);                                                                \
        QVERIFY2(run_ok_.code == 0, qPrintable(run_ok_.err));                                                          \
    } while (false)

private slots:
    // Qt Test runs this first and runs no test at all if it fails, so a missing cluster or program
    // is reported once instead of by every test.
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        // The program is taken from the build tree and not from PATH, so the tests exercise the
        // one just built.
        const QString bin = qEnvironmentVariable("KESTROVA_BINARY_DIR");
        QVERIFY2(!bin.isEmpty(), "KESTROVA_BINARY_DIR is not set");
        admin_ = QDir(bin).filePath(QStringLiteral("src/tools/kestrova-admin"));
        QVERIFY2(QFileInfo(admin_).isExecutable(), qPrintable(admin_));
    }

    void cleanup()
    {
        // Runs after every test and after every data row, also when it failed. The statement is
        // sent from the postgres database because a session cannot drop the database it is
        // connected to. FORCE ends sessions that are still open, and IF EXISTS covers names whose
        // database was never created.
        for (const QString& name : std::as_const(created_))
            testserver::run_sql(QStringLiteral("postgres"),
                                QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
        created_.clear();
    }

    // ---------------------------------------------------------- init-server

    void init_server_creates_both_databases()
    {
        // Only names are made up here; creating both databases is the tool's work.
        const QString db = fresh_name(QStringLiteral("init"));
        const QString customs = db + QStringLiteral("_customs");
        const AdminRun run = admin(QStringList{QStringLiteral("init-server")} + target(db));
        // RUN_OK is a macro and not a function so that a failed check returns from the test
        // itself. It looks at the exit status first, since the exit code of a crashed process
        // means nothing.
        RUN_OK(run);

        for (const QString& name : {db, customs}) {
            // pg_database is shared by the whole cluster, so it can be read from the postgres
            // database. Joining the columns with bars lets one scalar cover provider, locale and
            // encoding; the provider letter i stands for ICU.
            QCOMPARE(scalar(QStringLiteral("postgres"),
                            QStringLiteral("SELECT datlocprovider::text || '|' || daticulocale || '|' || "
                                           "pg_encoding_to_char(encoding) FROM pg_database WHERE datname = '%1'")
                                .arg(name))
                         .toString(),
                     QStringLiteral("i|zh-Hant-TW|UTF8"));
        }
        // Stroke order for Chinese (一 1, 二 2, 三 3 strokes; not code-point
        // order), Latin without regard to case.
        QCOMPARE(scalar(db, QStringLiteral("SELECT '一' < '二' AND '二' < '三' AND 'a' < 'B'")).toBool(), true);

        // The main and the customs database each have their own set of migrations and procedures
        // and their own record table, so each is checked against its own folder.
        verify_migrations_once(db, QStringLiteral("server/migrations"));
        verify_migrations_once(customs, QStringLiteral("server/customs/migrations"));
        verify_procedures(db, QStringLiteral("server/procedures"));
        verify_procedures(customs, QStringLiteral("server/customs/procedures"));

        // A second run applies no migration again.
        const QMap<QString, QString> first = migrations(db);
        // Without this guard two empty maps would compare equal below and prove nothing.
        QVERIFY(!first.isEmpty());
        const AdminRun again = admin(QStringList{QStringLiteral("init-server")} + target(db));
        RUN_OK(again);
        // The tool prints this text once for each migration it applies. Its absence and the
        // unchanged times in the next comparison are two independent signs that the second run did
        // nothing again.
        QVERIFY2(!again.out.contains(QStringLiteral(": applied ")), qPrintable(again.out));
        QCOMPARE(migrations(db), first);
        verify_migrations_once(customs, QStringLiteral("server/customs/migrations"));
    }

    void init_server_restores_a_dropped_procedure()
    {
        const QString db = fresh_name(QStringLiteral("restore"));
        RUN_OK(admin(QStringList{QStringLiteral("init-server")} + target(db)));
        // Any built-in procedure will do, so the first one is taken and the test does not depend
        // on a particular name.
        const QStringList procedures = ServerAdmin::builtin_files(QStringLiteral("server/procedures"));
        QVERIFY(!procedures.isEmpty());
        const QString function = QFileInfo(procedures.first()).completeBaseName().toLower();
        QString error;
        // DROP FUNCTION without an argument list is accepted only while a single function has that
        // name, which is the state verify_procedures() demands after init-server.
        QVERIFY2(testserver::run_sql(db, QStringLiteral("DROP FUNCTION %1").arg(function), &error), qPrintable(error));
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM pg_proc WHERE proname = '%1'").arg(function)).toInt(), 0);

        // All migrations are already recorded as applied at this point, so the function can come
        // back only if procedures are installed on every run, whatever the migration records say.
        RUN_OK(admin(QStringList{QStringLiteral("init-server")} + target(db)));
        verify_procedures(db, QStringLiteral("server/procedures"));
    }

    void init_server_twice_at_the_same_moment()
    {
        // Neither database exists when the two processes start, so they compete for creating the
        // databases as well as for the migrations.
        const QString db = fresh_name(QStringLiteral("race"));
        const QStringList args = QStringList{QStringLiteral("init-server")} + target(db);
        // Both must be started before either is waited for; running admin() twice would put them
        // one after the other and test nothing new.
        auto a = start(args, clean_environment());
        auto b = start(args, clean_environment());
        const AdminRun run_a = finish(*a);
        const AdminRun run_b = finish(*b);
        // Both have to succeed. The one that comes second must wait or find the work done, not
        // give up with an error.
        RUN_OK(run_a);
        RUN_OK(run_b);
        verify_migrations_once(db, QStringLiteral("server/migrations"));
        verify_migrations_once(db + QStringLiteral("_customs"), QStringLiteral("server/customs/migrations"));
        verify_procedures(db, QStringLiteral("server/procedures"));
        // Each migration was applied by one of the two.
        const int applied = (run_a.out + run_b.out).count(QStringLiteral(": applied "));
        // The lines of both outputs are counted together. With 5 main and 2 customs migrations the
        // sum must be 7, however the two runs shared them; 8 would mean that one was applied
        // twice. The cast is there because size() is wider than int and QCOMPARE wants equal
        // types.
        QCOMPARE(applied, int(ServerAdmin::builtin_files(QStringLiteral("server/migrations")).size()
                              + ServerAdmin::builtin_files(QStringLiteral("server/customs/migrations")).size()));
    }

    // ------------------------------------------------------------ load-demo

    void load_demo_once_and_its_logins_work()
    {
        const QString db = fresh_name(QStringLiteral("demo"));
        RUN_OK(admin(QStringList{QStringLiteral("init-server")} + target(db)));
        const AdminRun load = admin(QStringList{QStringLiteral("load-demo")} + target(db));
        RUN_OK(load);
        // The number of staff rows is the witness for the second load: a repeated insert would
        // raise it, a reset would lower it.
        const int staff = scalar(db, QStringLiteral("SELECT count(*) FROM staff")).toInt();
        QVERIFY(staff > 0);
        // Taken after the first load, so that the comparison further down covers whatever loading
        // itself may have recorded.
        const QMap<QString, QString> loaded = migrations(db);

        const AdminRun again = admin(QStringList{QStringLiteral("load-demo")} + target(db));
        RUN_OK(again);
        // The second run still exits with 0 but must not report anything as loaded.
        QVERIFY2(!again.out.contains(QStringLiteral("loaded")), qPrintable(again.out));
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM staff")).toInt(), staff);
        QCOMPARE(migrations(db), loaded);

        QString read_error;
        // The logins come from the demo file built into the program's resources, so the test
        // follows that file when it changes and repeats no password here.
        const QList<Login> logins = parse_logins(ServerAdmin::read_text(
            QStringLiteral(":/server/demo/logins.txt"), &read_error));
        QVERIFY2(read_error.isEmpty(), qPrintable(read_error));
        // Protects the loops below from passing because the file was read as empty or nearly so.
        QVERIFY(logins.size() >= 10);

        // The server keeps salted hashes of the digest of what the client
        // sends, never what it sends.
        const QStringList hashes = strings(column(db, QStringLiteral("SELECT coalesce(passwd, '') FROM staff")));
        // Anchored at the start only: the prefix sha256:, a bcrypt marker 2a or 2b and a two-digit
        // cost, as in sha256:$2a$10$. The salt and hash after that are not examined.
        static const QRegularExpression bcrypt(QStringLiteral("^sha256:\\$2[ab]\\$\\d\\d\\$"));
        for (const Login& login : logins) {
            // Both sides are put in upper case because the file and the table may spell a login
            // differently.
            const QString hash = scalar(db, QStringLiteral("SELECT passwd FROM staff WHERE upper(userid) = upper('%1')")
                                                .arg(login.userid))
                                     .toString();
            QVERIFY2(bcrypt.match(hash).hasMatch(), qPrintable(login.userid + QLatin1Char(' ') + hash));
            QVERIFY(!hashes.contains(scramble_login_password(login.password)));
            QVERIFY(!hashes.contains(login.password));
        }

        // The link is declared before getuser, which holds a pointer to it; locals are destroyed
        // in reverse order, so the link outlives its user.
        ServerLink link(QStringLiteral("tst_admin.link"));
        link.configure(testserver::superuser_spec(db));
        Tgetuser getuser(&link);
        RowSet answer;
        // Logs in the way a client does, with the scrambled password, and returns the number of
        // rows: 1 for accepted, 0 for refused, -1 for a call that failed. Keeping -1 apart from 0
        // stops a server error from passing as a refused password. On success the rows stay in
        // answer for the caller.
        auto rows_for = [&](const QString& userid, const QString& password, QString* error) {
            getuser.userid = userid;
            getuser.passwd = scramble_login_password(password);
            DbError db_error;
            const std::optional<RowSet> rows = getuser.fetch(&db_error);
            if (!rows) {
                *error = db_error.text;
                return -1;
            }
            answer = *rows;
            return answer.row_count();
        };
        for (const Login& login : logins) {
            QString error;
            QCOMPARE(rows_for(login.userid, login.password, &error), 1);
            // This must come before the next call of rows_for(), which overwrites answer.
            QCOMPARE(answer.value(0, QStringLiteral("userid")).toString().toLower(), login.userid.toLower());
            // One extra character is enough to be refused, and the result has to be 0 and not -1.
            QCOMPARE(rows_for(login.userid, login.password + QStringLiteral("x"), &error), 0);
            // What the client sends, not the plain password, is what counts.
            getuser.userid = login.userid;
            // Sets the field directly and goes around rows_for(), which would scramble the
            // password.
            getuser.passwd = login.password;
            DbError db_error;
            const std::optional<RowSet> plain = getuser.fetch(&db_error);
            // First proves that the call itself worked, so that the 0 rows after it mean a
            // refusal.
            QVERIFY2(plain, qPrintable(db_error.text));
            QCOMPARE(plain->row_count(), 0);
        }
    }

    // The passwords a network's logins file sets count in full, however
    // long, also past the 72 bytes bcrypt reads.
    void load_network_sets_long_passwords()
    {
        const QString db = fresh_name(QStringLiteral("long"));
        RUN_OK(admin(QStringList{QStringLiteral("init-server")} + target(db)));
        const QString p60 = QStringLiteral("abcdefghij0123456789ABCDEFGHIJKLMNOPQRST9876543210klmnopqrst");
        // Replaces the last of the 60 characters, t, by u. The two passwords share their first 59
        // characters, so a comparison that stops early would take one for the other.
        const QString p60_other = p60.left(59) + QLatin1Char('u');
        // Each of these characters takes 3 bytes in UTF-8, so the password is 90 bytes long and
        // passes the 72-byte limit.
        const QString cjk30 = QString(30, QChar(0x5bc6));  // 密 x 30
        QTemporaryDir dir;
        const QString logins = dir.filePath(QStringLiteral("logins.txt"));
        QFile f(logins);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // One login per line with tabs between login, password and a text, written as UTF-8.
        f.write(QStringLiteral("CLK\t%1\tclerk\nADM\t%2\tadmin\nNBU\t%3\tclerk of nb\n")
                    .arg(p60, p60_other, cjk30)
                    .toUtf8());
        // Closing flushes the file; the tool is a separate process and would otherwise find it
        // empty or cut short.
        f.close();
        const QString network = QDir(qEnvironmentVariable("KESTROVA_SOURCE_DIR"))
                                    .filePath(QStringLiteral("tests/fixtures/network.sql"));
        // The SQL file comes from the source tree, the logins from the temporary folder. Both must
        // exist until the tool has ended, so dir stays in scope for the whole test.
        RUN_OK(admin(QStringList{QStringLiteral("load-network"), network, QStringLiteral("--logins"), logins}
                     + target(db)));

        ServerLink link(QStringLiteral("tst_admin.long"));
        link.configure(testserver::superuser_spec(db));
        Tgetuser getuser(&link);
        // As in the demo test, a failed call gives -1, which matches none of the results expected
        // below.
        auto rows_for = [&](const QString& userid, const QString& password) {
            getuser.userid = userid;
            getuser.passwd = scramble_login_password(password);
            DbError error;
            const std::optional<RowSet> rows = getuser.fetch(&error);
            return rows ? rows->row_count() : -1;
        };
        QCOMPARE(rows_for(QStringLiteral("CLK"), p60), 1);
        // CLK and ADM are each tried with the other's password too, which differs from their own
        // in the 60th character only.
        QCOMPARE(rows_for(QStringLiteral("CLK"), p60_other), 0);
        // A correct beginning of the password is not enough either.
        QCOMPARE(rows_for(QStringLiteral("CLK"), p60.left(36)), 0);
        QCOMPARE(rows_for(QStringLiteral("ADM"), p60_other), 1);
        QCOMPARE(rows_for(QStringLiteral("ADM"), p60), 0);
        QCOMPARE(rows_for(QStringLiteral("NBU"), cjk30), 1);
        // The first 29 characters agree, which is 87 bytes. If only 72 bytes counted, this would
        // be accepted just like the right password.
        QCOMPARE(rows_for(QStringLiteral("NBU"), cjk30.left(29) + QLatin1Char('x')), 0);
    }

    // A network file whose later statement fails loads nothing and says
    // what failed, not a later statement's complaint about the aborted work.
    void load_network_fails_on_a_later_statement()
    {
        const QString db = fresh_name(QStringLiteral("badnet"));
        RUN_OK(admin(QStringList{QStringLiteral("init-server")} + target(db)));
        QTemporaryDir dir;
        const QString network = dir.filePath(QStringLiteral("network.sql"));
        QFile f(network);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The first statement is valid by itself, so the row ZZ could survive if statements were
        // committed one at a time. The second fails when it runs and not when it is parsed.
        f.write("INSERT INTO area (areano, areaname) VALUES ('ZZ', 'late');\n"
                "SELECT 1 / 0;\n");
        f.close();
        const AdminRun run = admin(QStringList{QStringLiteral("load-network"), network} + target(db));
        // Exit code 1 is a failure the tool reports; failures_data() shows 2 for a missing or
        // unknown command.
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(QStringLiteral("division by zero")), qPrintable(run.err));
        QStringList rows;
        QString error;
        // run_sql() reports an error separately from the rows. scalar() would not do here, as a
        // failed query would also read as the 0 that is expected.
        QVERIFY2(testserver::run_sql(db, QStringLiteral("SELECT count(*) FROM area WHERE areano = 'ZZ'"), &error, &rows),
                 qPrintable(error));
        QCOMPARE(rows, QStringList{"0"});
    }

    // --------------------------------------------------------- init-station

    static QFileDevice::Permissions owner_only() { return QFileDevice::ReadOwner | QFileDevice::WriteOwner; }
    // The permission bits as the file system holds them (Qt adds the
    // "User" flags of the process to the "Owner" ones).
    static QFileDevice::Permissions mode_of(const QString& path)
    {
        return QFileInfo(path).permissions()
            & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
               | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
               | QFileDevice::ExeOther);
    }

    void init_station_data()
    {
        // The columns must stay in the order and of the types in which each row below streams its
        // values, and the names must match the QFETCH lines of init_station().
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("station_password");  // "-" unset
        QTest::addColumn<QString>("pg_password");       // "-" unset
        QTest::addColumn<QString>("servername");
        QTest::addColumn<QString>("userid");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("timeout");
        const QString station = testserver::station_user;
        const QStringList as_station{QStringLiteral("--station-user"), station};
        // Both passwords are set, and the file must hold the station's and not the
        // administrator's.
        QTest::newRow("station password")
            << as_station << QStringLiteral("Stn#2024") << QStringLiteral("pg-secret") << server() << station
            << QStringLiteral("Stn#2024") << QStringLiteral("7");
        // Checks that characters outside ASCII survive the way through the environment, the
        // scrambling and the file.
        QTest::newRow("Chinese password") << as_station << QStringLiteral("站台密碼1") << QStringLiteral("-")
                                          << server() << station << QStringLiteral("站台密碼1") << QStringLiteral("7");
        // The administrator's password is not the station's.
        QTest::newRow("no station password, server password set")
            << as_station << QStringLiteral("-") << QStringLiteral("pg-secret") << server() << station << QString()
            << QStringLiteral("7");
        // The file must name the server given by --station-server and not the one in --server. The
        // time-out of 12 replaces the 7 that the other rows get without asking for one.
        QTest::newRow("own server name and time-out")
            << as_station + QStringList{QStringLiteral("--station-server"), QStringLiteral("10.0.0.9:5434"),
                                        QStringLiteral("--timeout"), QStringLiteral("12")}
            << QStringLiteral("pw") << QStringLiteral("-") << QStringLiteral("10.0.0.9:5434") << station
            << QStringLiteral("pw") << QStringLiteral("12");
        // Only when asked for: the administrator's own login and password.
        QTest::newRow("owner allowed") << QStringList{QStringLiteral("--allow-owner")} << QStringLiteral("-")
                                       << QStringLiteral("pg-secret") << server() << user()
                                       << QStringLiteral("pg-secret") << QStringLiteral("7");
    }

    void init_station()
    {
        QFETCH(QStringList, extra);
        QFETCH(QString, station_password);
        QFETCH(QString, pg_password);
        QFETCH(QString, servername);
        QFETCH(QString, userid);
        QFETCH(QString, password);
        QFETCH(QString, timeout);
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QTemporaryDir dir;
        // A folder that does not exist yet, two levels down.
        const QString folder = dir.filePath(QStringLiteral("stations/tpe"));
        // A dash leaves the variable out altogether, which is a different case from setting it to
        // an empty value.
        QProcessEnvironment env = clean_environment();
        if (station_password != QLatin1String("-"))
            env.insert(QStringLiteral("KESTROVA_STATION_PASSWORD"), station_password);
        if (pg_password != QLatin1String("-"))
            env.insert(QStringLiteral("PGPASSWORD"), pg_password);
        // The options of the row come last; everything before them is the same for all rows.
        const QStringList args = QStringList{QStringLiteral("init-station"), folder, QStringLiteral("--server"), server(),
                                             QStringLiteral("--user"), user(), QStringLiteral("--database"), db.name()}
            + extra;
        // Known before the file exists, because the second round changes its permissions before
        // running the tool.
        const QString ini_path = QDir(folder).filePath(QStringLiteral("kestrova.ini"));

        for (int round = 0; round < 2; ++round) {
            // Running it again over an existing folder keeps it working, and
            // makes a file others could read private again.
            if (round == 1)
                QVERIFY(QFile::setPermissions(ini_path, owner_only() | QFileDevice::ReadGroup | QFileDevice::ReadOther));
            // Both rounds use the same arguments and environment, so every check below holds for a
            // new folder as well as for an existing one.
            RUN_OK(admin(args, env));
            QCOMPARE(mode_of(ini_path), owner_only());
            const IniFile ini(ini_path);
            QVERIFY(ini.exists());
            const QString section = QStringLiteral("KESTROVA");
            QCOMPARE(ini.read_string(section, QStringLiteral("SERVERNAME")), servername);
            QCOMPARE(ini.read_string(section, QStringLiteral("DATABASE")), db.name());
            QCOMPARE(ini.read_string(section, QStringLiteral("USERID")), userid);
            QCOMPARE(ini.read_string(section, QStringLiteral("timeout")), timeout);
            const QString passwd = ini.read_string(section, QStringLiteral("PASSWD"));
            // The stored text is turned back and compared with the password, so the test does not
            // depend on what the scrambled form looks like.
            QCOMPARE(unscramble_ini_password(passwd), password);
            // The file must not show the password as it was given. An empty password is exempt,
            // since its stored form may be empty as well.
            QVERIFY(password.isEmpty() || passwd != password);
            // Each key once, however often the folder was made.
            const QStringList keys = ini.keys(section);
            QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
            QCOMPARE(ini.sections(), QStringList{section});
            // No temporary file of the private write is left behind.
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kestrova.ini")});

            // These folders must be there after both rounds, so finding them in place must not
            // make the second run fail.
            for (const char* sub : {"report_kestrova", "templet", "wav", "datas"})
                QVERIFY2(QFileInfo(QDir(folder).filePath(QString::fromLatin1(sub))).isDir(), sub);

            const QString db_path = QDir(folder).filePath(QStringLiteral("datas/kestrova.db"));
            QFile header(db_path);
            // An SQLite database begins with this 15-character text and a zero byte, 16 bytes in
            // all. A file that was merely created and never written to would be empty and fail
            // here.
            QVERIFY(header.open(QIODevice::ReadOnly));
            QVERIFY(header.read(16).startsWith("SQLite format 3"));
            header.close();
            const QString name = QStringLiteral("tst_admin.local");
            {
                // As in column(), the connection and the query stay inside a block so that the
                // name can be removed afterwards. The second round uses the same name again.
                QSqlDatabase local = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                local.setDatabaseName(db_path);
                // Read-only, because a normal open would create a missing database and the test
                // would then be looking at its own file.
                local.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
                QVERIFY(local.open());
                QSqlQuery q(local);
                // WAL mode is stored in the database file, so a new connection can see what the
                // tool set. Other journal modes last only as long as their connection and would
                // not show up here.
                QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
                QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
                QVERIFY(q.exec(QStringLiteral("PRAGMA user_version")) && q.next());
                // The version comes from the same code the tool uses, so a new local schema needs
                // no change here.
                QCOMPARE(q.value(0).toInt(), StationAdmin::local_schema_version());
                // Ends the open statement so that nothing holds the database when it is closed.
                q.finish();
                local.close();
            }
            QSqlDatabase::removeDatabase(name);
        }
    }

    // The link's TLS goes into the file as given; without the options the
    // file's own settings stay.
    void init_station_writes_tls_settings()
    {
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("station"));
        const QString root = dir.filePath(QStringLiteral("root.crt"));
        QFile cert(root);
        QVERIFY(cert.open(QIODevice::WriteOnly));
        // Only the opening line of a certificate. These runs write a path into a file and are
        // expected to accept it, so no real certificate has to be made.
        cert.write("-----BEGIN CERTIFICATE-----\n");
        cert.close();
        QProcessEnvironment env = clean_environment();
        env.insert(QStringLiteral("KESTROVA_STATION_PASSWORD"), QStringLiteral("pw"));
        // The TLS options are left out of this list on purpose: the first run adds them, the
        // second uses the list as it stands.
        const QStringList args{QStringLiteral("init-station"), folder, QStringLiteral("--server"), server(),
                               QStringLiteral("--user"), user(), QStringLiteral("--database"), db.name(),
                               QStringLiteral("--station-user"), testserver::station_user};
        RUN_OK(admin(args + QStringList{QStringLiteral("--sslmode"), QStringLiteral("verify-full"),
                                        QStringLiteral("--sslrootcert"), root},
                     env));
        const QString ini_path = QDir(folder).filePath(QStringLiteral("kestrova.ini"));
        const QString section = QStringLiteral("KESTROVA");
        QCOMPARE(IniFile(ini_path).read_string(section, QStringLiteral("sslmode")), QStringLiteral("verify-full"));
        // The absolute path is expected, so that the entry means the same file whatever folder the
        // station is started in.
        QCOMPARE(IniFile(ini_path).read_string(section, QStringLiteral("sslrootcert")), QFileInfo(root).absoluteFilePath());
        // Running again without TLS options must not set the mode back to a default.
        RUN_OK(admin(args, env));
        QCOMPARE(IniFile(ini_path).read_string(section, QStringLiteral("sslmode")), QStringLiteral("verify-full"));
    }

    // Over the network a link that does not check the server's identity is
    // said to be one; a checked link, or a local socket, is not.
    void init_station_says_whether_the_link_checks_the_server_data()
    {
        QTest::addColumn<bool>("socket");
        QTest::addColumn<QStringList>("before");  // the options of an earlier run, if any
        QTest::addColumn<QStringList>("tls");
        QTest::addColumn<QString>("mode");     // as kestrova.ini holds it
        QTest::addColumn<QString>("warning");  // a part of it; empty: none
        // Stands in for the certificate's path, which is known only once the test has made its
        // temporary folder.
        const QString root = QStringLiteral("<root>");
        // The %1 is filled in with the mode that the warning should name.
        const QString unchecked = QStringLiteral("will not check the server's identity (sslmode %1)");
        // Nothing is written to the file, yet the warning names prefer, the mode libpq uses when
        // none is set.
        QTest::newRow("no TLS options") << false << QStringList() << QStringList() << QString()
                                        << unchecked.arg(QStringLiteral("prefer"));
        QTest::newRow("require") << false << QStringList()
                                 << QStringList{QStringLiteral("--sslmode"), QStringLiteral("require")}
                                 << QStringLiteral("require") << unchecked.arg(QStringLiteral("require"));
        // This mode checks who signed the certificate but not the host name in it, so it has a
        // warning of its own.
        QTest::newRow("verify-ca") << false << QStringList()
                                   << QStringList{QStringLiteral("--sslmode"), QStringLiteral("verify-ca"),
                                                  QStringLiteral("--sslrootcert"), root}
                                   << QStringLiteral("verify-ca") << QStringLiteral("but not the server's name");
        // A root certificate without a mode is taken as a wish for the full check: verify-full
        // must be written to the file, and no warning given.
        QTest::newRow("a root certificate alone") << false << QStringList()
                                                  << QStringList{QStringLiteral("--sslrootcert"), root}
                                                  << QStringLiteral("verify-full") << QString();
        QTest::newRow("verify-full with a root certificate")
            << false << QStringList()
            << QStringList{QStringLiteral("--sslmode"), QStringLiteral("verify-full"), QStringLiteral("--sslrootcert"), root}
            << QStringLiteral("verify-full") << QString();
        QTest::newRow("verify-full without a root certificate")
            << false << QStringList() << QStringList{QStringLiteral("--sslmode"), QStringLiteral("verify-full")}
            << QStringLiteral("verify-full") << QStringLiteral("has no root certificate");
        // The second run has no TLS options, so the tool can only stay silent if it judges the
        // settings already in the file.
        QTest::newRow("again without options over a checked link")
            << false << QStringList{QStringLiteral("--sslrootcert"), root} << QStringList()
            << QStringLiteral("verify-full") << QString();
        // The counterpart: the mode kept from the first run is an unchecked one and must be warned
        // about again.
        QTest::newRow("again without options over an unchecked link")
            << false << QStringList{QStringLiteral("--sslmode"), QStringLiteral("require")} << QStringList()
            << QStringLiteral("require") << unchecked.arg(QStringLiteral("require"));
        QTest::newRow("a local socket") << true << QStringList() << QStringList() << QString() << QString();
    }

    void init_station_says_whether_the_link_checks_the_server()
    {
        QFETCH(bool, socket);
        QFETCH(QStringList, before);
        QFETCH(QStringList, tls);
        QFETCH(QString, mode);
        QFETCH(QString, warning);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("station"));
        const QString root = dir.filePath(QStringLiteral("root.crt"));
        QFile cert(root);
        QVERIFY(cert.open(QIODevice::WriteOnly));
        cert.write("-----BEGIN CERTIFICATE-----\n");
        cert.close();
        // The loop goes over pointers because a braced list of the two variables would hold
        // copies, and the replacement would be lost.
        for (QStringList* list : {&before, &tls})
            list->replaceInStrings(QStringLiteral("<root>"), root);
        QProcessEnvironment env = clean_environment();
        env.insert(QStringLiteral("KESTROVA_STATION_PASSWORD"), QStringLiteral("pw"));
        // Unchecked: the login is not what this is about, and no server is asked.
        const QStringList args{QStringLiteral("init-station"), folder,
                               QStringLiteral("--allow-owner"), QStringLiteral("--station-user"),
                               testserver::station_user,        QStringLiteral("--station-server"),
                               socket ? server() : QStringLiteral("db.example.net:5432")};
        // Prepares the file for the rows that test a repeated run. Only its success is checked;
        // the warnings that count are those of the run after it.
        if (!before.isEmpty())
            RUN_OK(admin(args + before, env));
        const AdminRun run = admin(args + tls, env);
        // A warning does not make the run fail, so exit code 0 is required of every row.
        RUN_OK(run);
        QCOMPARE(IniFile(QDir(folder).filePath(QStringLiteral("kestrova.ini")))
                     .read_string(QStringLiteral("KESTROVA"), QStringLiteral("sslmode")),
                 mode);
        if (warning.isEmpty()) {
            QVERIFY2(!run.err.contains(QStringLiteral("warning")), qPrintable(run.err));
        } else {
            // The warning must be the first thing in the error output, ahead of anything else the
            // tool may say.
            QVERIFY2(run.err.startsWith(QStringLiteral("kestrova-admin: warning: ")), qPrintable(run.err));
            QVERIFY2(run.err.contains(warning), qPrintable(run.err));
        }
    }

    // USERID must be a station login: nothing more, nothing less.
    void init_station_refuses_more_than_a_station_data()
    {
        // The names of the two roles contain the process id, so the rows carry placeholders that
        // the test replaces.
        QTest::addColumn<QString>("userid");  // <owner>, <plain>: roles the test makes
        QTest::addColumn<QString>("message");
        QTest::newRow("the superuser that ran init-server") << user() << QStringLiteral("is a superuser");
        QTest::newRow("the database's owner") << QStringLiteral("<owner>") << QStringLiteral("owns the database");
        QTest::newRow("a login outside the station role")
            << QStringLiteral("<plain>") << QStringLiteral("is not a member of kestrova_station");
        QTest::newRow("no such login") << QStringLiteral("kadm_nobody") << QStringLiteral("is not a login");
    }

    void init_station_refuses_more_than_a_station()
    {
        QFETCH(QString, userid);
        QFETCH(QString, message);
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        // Roles belong to the cluster and not to one database, so their names need the process id
        // to keep parallel runs apart.
        const QString tag = QString::number(QCoreApplication::applicationPid());
        const QString owner = QStringLiteral("kadm_owner_") + tag;
        const QString plain = QStringLiteral("kadm_plain_") + tag;
        for (const QString& role : {owner, plain}) {
            // Clears away a role of the same name left by an earlier run, which would make CREATE
            // ROLE fail.
            testserver::run_sql(QStringLiteral("postgres"), QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
            QVERIFY(testserver::run_sql(QStringLiteral("postgres"), QStringLiteral("CREATE ROLE %1 LOGIN").arg(role)));
        }
        // The new owner is an ordinary login, so its refusal can come only from owning the
        // database and not from being a superuser. The other role owns nothing and merely lacks
        // the station role.
        QVERIFY(testserver::run_sql(QStringLiteral("postgres"),
                                    QStringLiteral("ALTER DATABASE \"%1\" OWNER TO %2").arg(db.name(), owner)));
        // A row without a placeholder passes through unchanged.
        userid.replace(QStringLiteral("<owner>"), owner).replace(QStringLiteral("<plain>"), plain);

        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("station"));
        QProcessEnvironment env = clean_environment();
        env.insert(QStringLiteral("KESTROVA_STATION_PASSWORD"), QStringLiteral("pw"));
        const QStringList args{QStringLiteral("init-station"), folder,         QStringLiteral("--server"), server(),
                               QStringLiteral("--user"),       user(),         QStringLiteral("--database"),
                               db.name(),                      QStringLiteral("--station-user"), userid};
        const AdminRun refused = admin(args, env);
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.contains(message), qPrintable(refused.err));
        // The login has to be checked before the file is written; a refusal must not leave a
        // usable kestrova.ini behind.
        QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("kestrova.ini"))));
        // Said plainly, it is written all the same.
        if (userid != QLatin1String("kadm_nobody")) {
            // With --allow-owner the same login is accepted and written as given. The login that
            // does not exist is left out of this part.
            RUN_OK(admin(args + QStringList{QStringLiteral("--allow-owner")}, env));
            QCOMPARE(IniFile(QDir(folder).filePath(QStringLiteral("kestrova.ini")))
                         .read_string(QStringLiteral("KESTROVA"), QStringLiteral("USERID")),
                     userid);
        }
        // Ownership goes back first, because PostgreSQL refuses to drop a role that still owns a
        // database.
        testserver::run_sql(QStringLiteral("postgres"), QStringLiteral("ALTER DATABASE \"%1\" OWNER TO \"%2\"").arg(db.name(), user()));
        for (const QString& role : {owner, plain})
            testserver::run_sql(QStringLiteral("postgres"), QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
    }

    // A login made by create-station-login logs in over TCP with its password
    // and has the station role's rights, no more.
    void create_station_login()
    {
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        // The role is visible in the whole cluster, hence the process id in its name and the drop
        // before the test starts.
        const QString login = QStringLiteral("kadm_station_%1").arg(QCoreApplication::applicationPid());
        testserver::run_sql(QStringLiteral("postgres"), QStringLiteral("DROP ROLE IF EXISTS %1").arg(login));
        QProcessEnvironment env = clean_environment();
        const QStringList args = QStringList{QStringLiteral("create-station-login"), login} + target(db.name());

        // This has to run before the loop below, which puts the password into env. The message
        // must name the variable that is missing.
        const AdminRun no_password = admin(args, env);
        QCOMPARE(no_password.code, 1);
        QVERIFY2(no_password.err.contains(QStringLiteral("KESTROVA_STATION_PASSWORD")), qPrintable(no_password.err));

        // The first password has a space and single quotes, which would break an SQL statement
        // that did not quote it; the second lies outside ASCII.
        for (const QString& password : {QStringLiteral("first 'pw'"), QStringLiteral("第二個密碼")}) {
            // Again over an existing login: the password changes.
            env.insert(QStringLiteral("KESTROVA_STATION_PASSWORD"), password);
            RUN_OK(admin(args, env));
            // One arg() fills both places marked %1. The query also fails if the role does not
            // exist: no row comes back, and that reads as false.
            QCOMPARE(scalar(db.name(), QStringLiteral("SELECT pg_has_role('%1', 'kestrova_station', 'MEMBER') "
                                                      "AND NOT rolsuper AND NOT rolcreaterole AND rolcanlogin "
                                                      "FROM pg_roles WHERE rolname = '%1'")
                                           .arg(login))
                         .toBool(),
                     true);
            // Database and port stay those of the superuser's connection. Only the host, the login
            // and the password are changed, so the login is tried over TCP even where the cluster
            // is otherwise reached by a socket.
            ConnectionSpec spec = testserver::superuser_spec(db.name());
            spec.host = QStringLiteral("127.0.0.1");
            spec.user = login;
            spec.password = password;
            const QString name = QStringLiteral("tst_admin.login");
            // The result is kept and checked only after the connection has been removed. A QVERIFY
            // inside the block would return early and leave the name registered.
            bool opened = false;
            {
                QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
                DbError error;
                opened = ServerLink::open(c, spec, &error);
                if (!opened)
                    qWarning("%s", qPrintable(error.text));
                c.close();
            }
            QSqlDatabase::removeDatabase(name);
            QVERIFY(opened);
        }
        // Neither the administrator's own login nor a superuser becomes one.
        for (const QString& other : {user(), QStringLiteral("kestrova_tcp")}) {
            // The environment still holds the last password, so a missing one cannot be the reason
            // for the refusal. Either message will do, since one login can fit both descriptions.
            const AdminRun refused = admin(QStringList{QStringLiteral("create-station-login"), other} + target(db.name()), env);
            QCOMPARE(refused.code, 1);
            QVERIFY2(refused.err.contains(QStringLiteral("administers the server"))
                         || refused.err.contains(QStringLiteral("is a superuser")),
                     qPrintable(refused.err));
        }
        testserver::run_sql(QStringLiteral("postgres"), QStringLiteral("DROP ROLE IF EXISTS %1").arg(login));
    }

    // The files that hold secrets are readable by their owner alone; the
    // other caches keep the usual rights.
    void staff_cache_is_owner_only_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("secret");
        // The two spellings of staff show that the case of the name does not matter; dest is the
        // control that keeps its usual rights.
        QTest::newRow("staff") << QStringLiteral("staff") << true;
        QTest::newRow("STAFF spelled otherwise") << QStringLiteral("Staff") << true;
        QTest::newRow("dest") << QStringLiteral("dest") << false;
    }

    void staff_cache_is_owner_only()
    {
        QFETCH(QString, table);
        QFETCH(bool, secret);
        // A fixed umask makes the expected rights independent of the user's own setting: 0666
        // without 022 leaves 0644, which is read and write for the owner and read for everyone
        // else.
        const mode_t previous = ::umask(022);
        QTemporaryDir dir;
        // The rows written are the same for every table, password column included, so the
        // difference in rights can come only from the file name.
        const QString path = dir.filePath(table + QStringLiteral(".cache"));
        RowSet rows;
        rows.set_fields({FieldDef{QStringLiteral("userid"), FieldKind::Text, 20, 0},
                         FieldDef{QStringLiteral("passwd"), FieldKind::Text, 100, 0}});
        rows.append_row({QStringLiteral("admin"), QStringLiteral("sha256:$2a$10$abcdefghijklmnopqrstuv")});
        QString error;
        // The first round creates the file, the second replaces it; the rights must be right both
        // times.
        for (int round = 0; round < 2; ++round) {
            // Written again over an existing file, too.
            QVERIFY2(write_cache_file(path, rows, &error), qPrintable(error));
            QCOMPARE(mode_of(path), secret ? owner_only() : owner_only() | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        }
        ::umask(previous);
    }

    // --------------------------------------------------------------- errors

    void failures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("init-server, server unreachable")
            << QStringList{QStringLiteral("--server"), QStringLiteral("127.0.0.1,1"), QStringLiteral("init-server")} << 1
            << QStringLiteral("cannot reach the server at 127.0.0.1:1");
        QTest::newRow("load-demo, server unreachable")
            << QStringList{QStringLiteral("--server"), QStringLiteral("127.0.0.1,1"), QStringLiteral("load-demo")} << 1
            << QStringLiteral("at 127.0.0.1:1");
        // The parent of the new folder is a regular file, so creating it fails for any user, even
        // one whom permissions do not stop. --allow-owner keeps the missing station login from
        // being reported first.
        QTest::newRow("init-station below a regular file")
            << QStringList{QStringLiteral("init-station"), QStringLiteral("<file>/station"), QStringLiteral("--allow-owner")} << 1
            << QStringLiteral("cannot create folder");
        QTest::newRow("init-station, bad time-out")
            << QStringList{QStringLiteral("init-station"), QStringLiteral("<dir>/station"), QStringLiteral("--timeout"),
                           QStringLiteral("0"), QStringLiteral("--allow-owner")}
            << 1 << QStringLiteral("invalid time-out");
        QTest::newRow("init-station, unknown ssl mode")
            << QStringList{QStringLiteral("init-station"), QStringLiteral("<dir>/station"), QStringLiteral("--sslmode"),
                           QStringLiteral("verify-all"), QStringLiteral("--allow-owner")}
            << 1 << QStringLiteral("invalid ssl mode");
        // The folder exists but the file does not, so the path itself is well formed and only
        // reading it can fail.
        QTest::newRow("init-station, root certificate missing")
            << QStringList{QStringLiteral("init-station"), QStringLiteral("<dir>/station"), QStringLiteral("--sslrootcert"),
                           QStringLiteral("<dir>/none.crt"), QStringLiteral("--allow-owner")}
            << 1 << QStringLiteral("cannot read the root certificate");
        QTest::newRow("init-station without a folder") << QStringList{QStringLiteral("init-station")} << 1
                                                       << QStringLiteral("needs one folder");
        // Neither --station-user nor --allow-owner is given, the one combination that leaves open
        // whose login to write.
        QTest::newRow("init-station without a station login")
            << QStringList{QStringLiteral("init-station"), QStringLiteral("<dir>/station")} << 1
            << QStringLiteral("needs --station-user");
        QTest::newRow("create-station-login without a name") << QStringList{QStringLiteral("create-station-login")}
                                                             << 1 << QStringLiteral("needs one login name");
        // The part after the comma is not a number, so it cannot be a port.
        QTest::newRow("bad server name") << QStringList{QStringLiteral("--server"), QStringLiteral("db,abc"),
                                                        QStringLiteral("init-server")}
                                         << 1 << QStringLiteral("invalid server");
        QTest::newRow("load-network without files") << QStringList{QStringLiteral("load-network")} << 1
                                                    << QStringLiteral("needs SQL files");
        QTest::newRow("unknown command") << QStringList{QStringLiteral("init-everything")} << 2
                                         << QStringLiteral("unknown command");
        QTest::newRow("no command") << QStringList() << 2 << QString();
    }

    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("plain-file"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        for (QString& a : args) {
            // Arguments without a placeholder are left as they are.
            a.replace(QStringLiteral("<file>"), file);
            a.replace(QStringLiteral("<dir>"), dir.path());
        }
        const AdminRun run = admin(args);
        // Even a wrong command line must end in an orderly exit and not in a crash.
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.code, code);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // The prefix with the program's name is required only of failures with code 1; nothing is
        // said about how the output for code 2 begins.
        if (code == 1)
            QVERIFY2(run.err.startsWith(QStringLiteral("kestrova-admin: ")), qPrintable(run.err));
    }
};

// Makes a main() with a QCoreApplication, which needs no display. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_admin)
#include "tst_admin.moc"
