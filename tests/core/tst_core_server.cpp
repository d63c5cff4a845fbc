// The server call layer against the test cluster: how connections are set
// up, procedure calls with their outputs and row sets, errors classified by
// SQLSTATE, connections per thread, and the key check.

#include "d_getuser.h"
#include "d_linkserver.h"
#include "datamodule1.h"
#include "decimal.h"
#include "heldtable.h"
#include "mycommon.h"
#include "pgcall.h"
#include "pgdriver.h"
#include "recordset.h"
#include "serverlink.h"
#include "storedproc.h"
#include "testserver.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimeZone>
#include <QtTest>

#include <libpq-fe.h>
#include <signal.h>
#include <sys/socket.h>

#include <functional>

namespace {

// Runs the call layer against a real server and checks both what a caller receives and what the
// server itself recorded. For each test, init creates a database, installs the test procedures and
// configures link_; the tests then reach the server through StoredProc, pgcall, RecordSet or plain
// queries on that link. make_proc joins a procedure name with the signature that signature_of
// finds for it. Backend process numbers tell one connection from another, and settings changed
// with SET last as long as the connection does. Where a test needs a view from outside, it opens a
// second link as the superuser.
int backend_pid(ServerLink& link)
{
    QSqlQuery q(link.database());
    // No answer gives -1, so a test that compares two process numbers has to rule that value out
    // as well, or a failed query would pass for a different connection.
    if (!q.exec(QStringLiteral("SELECT pg_backend_pid()")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// SHOW takes no bound values, so the setting's name becomes part of the statement. A failed query
// gives a null string, which compares unequal to any setting a test expects.
QString show(ServerLink& link, const QString& setting)
{
    QSqlQuery q(link.database());
    if (!q.exec(QStringLiteral("SHOW ") + setting) || !q.next())
        return {};
    return q.value(0).toString();
}

// The server's log file (in its data folder, where scripts/test starts it)
// as the superuser reads it: its size, or the part from `from` on.
qint64 server_log_size(ServerLink& admin)
{
    // PostgreSQL resolves the relative file name against its data folder. A result of -1 means the
    // size could not be read, for instance because the role may not call pg_stat_file.
    pgcall::Reply reply;
    if (!pgcall::exec(admin.database(), QStringLiteral("SELECT (pg_stat_file('server.log')).size"), {}, &reply, nullptr))
        return -1;
    return reply.value(0, 0).toLongLong();
}

QString server_log_since(ServerLink& admin, qint64 from)
{
    pgcall::Reply reply;
    // The end is fixed before the read: with from at 1000 and a size of 1600, the query asks for
    // 600 bytes starting at offset 1000. Whatever is logged after the measurement stays out of the
    // result.
    const qint64 to = server_log_size(admin);
    if (!pgcall::exec(admin.database(), QStringLiteral("SELECT pg_read_file('server.log', ?, ?)"),
                      {QString::number(from), QString::number(to - from)}, &reply, nullptr))
        return {};
    return reply.value(0, 0).toString();
}

// Test-only procedures for the error paths, created in each test database.
const char* test_functions = R"sql(
CREATE FUNCTION st_test_sleep(OUT return_value integer, IN seconds float8)
LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_sleep(seconds); return_value := 0; END $$;
CREATE TABLE test_keys (code varchar(10) PRIMARY KEY);
CREATE FUNCTION st_test_insert(OUT return_value integer, IN code varchar)
LANGUAGE plpgsql AS $$ BEGIN INSERT INTO test_keys VALUES (st_test_insert.code); return_value := 1; END $$;
CREATE SEQUENCE test_calls;
CREATE FUNCTION st_test_calls_missing(OUT return_value integer)
LANGUAGE plpgsql AS $$ BEGIN return_value := st_test_not_there(1); END $$;
CREATE TABLE test_rows (n integer);
CREATE FUNCTION st_test_rows(OUT return_value integer, IN named boolean, OUT rs1 refcursor, OUT rs2 refcursor)
LANGUAGE plpgsql SECURITY DEFINER AS $$
BEGIN
    PERFORM nextval('test_calls');
    INSERT INTO test_rows VALUES (1);
    IF named THEN
        rs1 := 'rs1';
        rs2 := 'rs2';
    END IF;
    OPEN rs1 FOR SELECT t.n FROM test_rows t;
    OPEN rs2 FOR SELECT 'x'::varchar(3) AS t;
    return_value := 5;
END $$;
CREATE FUNCTION st_test_outputs(OUT return_value integer, INOUT amount numeric, OUT note varchar,
                                OUT rs1 refcursor, OUT rs2 refcursor)
LANGUAGE plpgsql AS $$
BEGIN
    amount := amount * 2;
    note := '已處理';
    OPEN rs1 FOR SELECT 1::integer AS n, 'a'::varchar(5) AS t, 12.50::numeric(9,2) AS m;
    OPEN rs2 FOR SELECT x AS n FROM generate_series(1, 3) x;
    return_value := 7;
END $$;
)sql";

// The parameter lists of the procedures these tests call directly: the
// core's from their data classes, the test procedures' written here.
std::shared_ptr<const ProcSignature> signature_of(const QString& procedure)
{
    using namespace sig;
    using D = ParamDirection;
    // The lookup goes by the normalised name, so "dbo.St_Test_Outputs  ;1" finds st_test_outputs.
    // make_proc still hands StoredProc the name as the test wrote it, and error texts quote that
    // spelling.
    const QString name = normalise_procedure_name(procedure);
    if (name == QLatin1String("st_kestrova_linkserver20051110"))
        return Tlinkserver().signature();
    if (name == QLatin1String("st_kestrova_getuser20060414"))
        return Tgetuser().signature();
    // Each entry holds the function name, the parameters with the return value first, and the
    // number of row sets. Cursor outputs are not listed as parameters; they are only counted, as
    // the 2 of st_test_outputs shows. The two st_test_missing entries describe functions that
    // test_functions does not create, so a call gets as far as the server before it fails.
    const QList<ProcSignature> tests = {
        {QStringLiteral("st_test_sleep"), {ret(), float8(QStringLiteral("@seconds"))}, 0},
        {QStringLiteral("st_test_insert"), {ret(), text(QStringLiteral("@code"), 10)}, 0},
        {QStringLiteral("st_test_outputs"),
         {ret(), decimal(QStringLiteral("@amount"), 9, 2, D::InputOutput), text(QStringLiteral("@note"), 20, D::Output)},
         2},
        {QStringLiteral("st_test_missing20990101"), {ret()}, 0},
        {QStringLiteral("st_test_missing_rows"), {ret(), boolean(QStringLiteral("@named"))}, 2},
        {QStringLiteral("st_test_calls_missing"), {ret()}, 0},
        {QStringLiteral("st_test_rows"), {ret(), boolean(QStringLiteral("@named"))}, 2},
    };
    for (const ProcSignature& s : tests) {
        if (s.function == name)
            return std::make_shared<ProcSignature>(s);
    }
    // A null signature is a case of its own: the StoredProc can be built with it, but prepare()
    // then refuses.
    return nullptr;
}

// The procedure works on the link it is given here, so the link has to outlive it.
StoredProc make_proc(ServerLink& link, const QString& procedure)
{
    return StoredProc(link, QStringLiteral("test"), procedure, signature_of(procedure));
}

}  // namespace

// Databases and links are made anew for each case. What the cases do share is process-wide: the
// pgdriver open counters and the pgcall tally, which are read as differences, and the pgcall
// deadline, which is put back after use.
class tst_core_server : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
    }

    void init()
    {
        // A database per test lets a case rename tables, break keys or insert rows without any
        // effect on the next one.
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        QString error;
        // The whole script goes in one call. That is enough to notice a broken procedure anywhere
        // in it, because exec() reports a failure of any statement, as
        // a_seed_fails_on_any_statement checks.
        QVERIFY2(db_->exec(QString::fromUtf8(test_functions), &error), qPrintable(error));
        link_ = std::make_unique<ServerLink>(QStringLiteral("test.link"));
        link_->configure(db_->spec());
    }

    void cleanup()
    {
        // The link goes first, so that its session has ended before the database it is connected
        // to is given up.
        link_.reset();
        db_.reset();
    }

    void every_connection_is_set_up_alike()
    {
        QCOMPARE(show(*link_, QStringLiteral("statement_timeout")), QStringLiteral("20s"));
        QCOMPARE(show(*link_, QStringLiteral("application_name")), QStringLiteral("kestrova"));
        // The server's local time is the workstation's.
        QSqlQuery q(link_->database());
        // localtimestamp carries no zone and is read here as local time. A session in a zone one
        // hour off would differ by 3600 seconds, far beyond the 60 allowed for a slow run.
        QVERIFY(q.exec(QStringLiteral("SELECT localtimestamp(0)")) && q.next());
        QVERIFY(qAbs(q.value(0).toDateTime().secsTo(QDateTime::currentDateTime())) < 60);
        // And a worker's own connection is set up the same way.
        QString timeout;
        // A QVERIFY that fails inside the lambda only leaves the lambda; timeout then stays empty
        // and the comparison after the wait fails too. The string is read once the worker has
        // finished, so the two threads never use it at the same time.
        QThread* worker = QThread::create([&] {
            ThreadConnection own(*link_);
            QVERIFY(own.open());
            // The same link is asked on the worker's thread, where it answers with the connection
            // that own opened.
            timeout = show(*link_, QStringLiteral("statement_timeout"));
        });
        worker->start();
        QVERIFY(worker->wait(20000));
        delete worker;
        QCOMPARE(timeout, QStringLiteral("20s"));
    }

    // A query that binds nothing goes as it is: several statements in one,
    // and a question mark that is no placeholder.
    void a_query_without_values_goes_as_written()
    {
        QSqlQuery q(link_->database());
        // The first question mark is the jsonb operator "has this key", true for 'a'; the second
        // is plain text. Taking either for a placeholder would break the statement. The rows that
        // come back are those of the SELECT, although a SET stands before it.
        QVERIFY2(q.exec(QStringLiteral("SET client_min_messages = warning; "
                                       "SELECT '{\"a\": 1}'::jsonb ? 'a', 'x?'")),
                 qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        QVERIFY(q.value(0).toBool());
        QCOMPARE(q.value(1).toString(), QStringLiteral("x?"));
        // The first statement of the pair took effect as well and was not merely skipped over.
        QCOMPARE(show(*link_, QStringLiteral("client_min_messages")), QStringLiteral("warning"));
    }

    // A test's seed of several statements fails when any of them fails, not
    // only the first: a later broken key would leave a test running on
    // rows that are not there.
    void a_seed_fails_on_any_statement_data()
    {
        QTest::addColumn<QString>("seed");
        QTest::addColumn<bool>("ok");
        // A piece the error text has to contain. It is empty for the good seed, and every string
        // contains the empty one.
        QTest::addColumn<QString>("error");
        QTest::newRow("all good") << QStringLiteral("CREATE TABLE s1 (k int PRIMARY KEY); INSERT INTO s1 VALUES (1)")
                                  << true << QString();
        QTest::newRow("first fails") << QStringLiteral("INSERT INTO nowhere VALUES (1); SELECT 1") << false
                                     << QStringLiteral("nowhere");
        // The value 2 in s2 has no partner in s1, which holds only 1. s2_k_fkey is the name
        // PostgreSQL gives that foreign key by itself. The failing statement is followed by one
        // that works, so looking at the last result alone would miss it.
        QTest::newRow("later key broken")
            << QStringLiteral("CREATE TABLE s1 (k int PRIMARY KEY); CREATE TABLE s2 (k int REFERENCES s1); "
                              "INSERT INTO s1 VALUES (1); INSERT INTO s2 VALUES (2); SELECT 1")
            << false << QStringLiteral("s2_k_fkey");
        // Here the first statement works and only the last one fails, the opposite of the "first
        // fails" row.
        QTest::newRow("last fails") << QStringLiteral("SELECT 1; SELECT 1 / 0") << false
                                    << QStringLiteral("division by zero");
    }

    void a_seed_fails_on_any_statement()
    {
        QFETCH(QString, seed);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        QString why;
        // The seed runs through the exec() that other tests seed with, so this checks the helper
        // they depend on.
        QCOMPARE(db_->exec(seed, &why), ok);
        QVERIFY2(why.contains(error), qPrintable(why));
        // Nothing of a failed seed stays: it ran as one.
        if (!ok)
            QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM pg_class WHERE relname IN ('s1', 's2')")),
                     QStringList{"0"});
    }

    // Connections opened while the user types are what the next opens take:
    // the GUI thread's and a worker's, each set up like any other. Without a
    // login session none taken is replaced (the session makes the next ones
    // others).
    void connections_opened_ahead_are_taken_by_the_next_opens()
    {
        ServerLink ahead(QStringLiteral("test.ahead"));
        ahead.configure(db_->spec());
        ahead.open_ahead(2);
        // The connections are made in the background, so the count is polled instead of read at
        // once.
        QTRY_COMPARE_WITH_TIMEOUT(ahead.ready_ahead(), 2, 30000);
        // The counters run for the whole process, and earlier tests have moved them. Only
        // differences from this snapshot mean anything.
        const pgdriver::Opens before = pgdriver::opens();
        DbError error;
        ahead.database(&error);
        QVERIFY2(!error.is_error(), qPrintable(error.text));
        // Two were ready; the GUI thread's open takes one, which makes taken_ahead rise by 1 and
        // leaves 1 ready.
        QCOMPARE(pgdriver::opens().taken_ahead - before.taken_ahead, qint64(1));
        QCOMPARE(ahead.ready_ahead(), 1);
        // A taken connection skips the connecting, not the set-up: the time-out and the date style
        // have to be in force on it too.
        QCOMPARE(show(ahead, QStringLiteral("statement_timeout")), QStringLiteral("20s"));
        QCOMPARE(show(ahead, QStringLiteral("DateStyle")), QStringLiteral("ISO, MDY"));
        QString timeout;
        QThread* worker = QThread::create([&] {
            ThreadConnection own(ahead);
            if (own.open())
                timeout = show(ahead, QStringLiteral("statement_timeout"));
        });
        worker->start();
        QVERIFY(worker->wait(20000));
        delete worker;
        QCOMPARE(timeout, QStringLiteral("20s"));
        QCOMPARE(pgdriver::opens().taken_ahead - before.taken_ahead, qint64(2));
        // Both opens were served from the ready connections, so no new connect was counted since
        // the snapshot.
        QCOMPARE(pgdriver::opens().connected, before.connected);
        QCOMPARE(ahead.ready_ahead(), 0);
        // Asked for again and again, the count does not grow.
        ahead.open_ahead(2);
        // open_ahead(2) asks for a total of two, not for two more: after both calls the count is
        // 2, not 4.
        ahead.open_ahead(2);
        QTRY_COMPARE_WITH_TIMEOUT(ahead.ready_ahead(), 2, 30000);
        // A smaller request does not close what is already ready, so the count stays at 2.
        ahead.open_ahead(1);
        QCOMPARE(ahead.ready_ahead(), 2);
        // Closing drops the ready connections, and the request made on the closed link leaves the
        // count at 0.
        ahead.close();
        ahead.open_ahead(1);
        QCOMPARE(ahead.ready_ahead(), 0);
    }

    // A connection opened ahead that the server has closed meanwhile (it
    // restarted, an administrator ended it) is not handed out: the open
    // connects anew and the first call works. New settings drop the rest.
    void a_connection_opened_ahead_and_closed_by_the_server_is_not_taken()
    {
        ServerLink admin(QStringLiteral("test.admin"));
        admin.configure(testserver::superuser_spec(db_->name()));
        pgcall::Reply started;
        // The server's clock is read after the superuser's own connection is up. Anything whose
        // backend_start is later than this moment was opened by the steps that follow.
        QVERIFY(pgcall::exec(admin.database(), QStringLiteral("SELECT clock_timestamp()"), {}, &started, nullptr));
        ServerLink ahead(QStringLiteral("test.ahead"));
        ahead.configure(db_->spec());
        ahead.open_ahead(1);
        QTRY_COMPARE_WITH_TIMEOUT(ahead.ready_ahead(), 1, 30000);
        pgcall::Reply ended;
        // The condition picks the connection opened ahead by its start time and leaves out the
        // session that runs the query.
        QVERIFY(pgcall::exec(admin.database(),
                             QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                            "WHERE datname = current_database() AND backend_start > ? "
                                            "AND pid <> pg_backend_pid()"),
                             {started.value(0, 0)}, &ended, nullptr));
        // Exactly one backend matched, so the connection opened ahead was hit and nothing else.
        QCOMPARE(ended.value(0, 0).toInt(), 1);
        // Gives the closing time to arrive at the client's socket; before that, the connection
        // would still look alive.
        QTest::qWait(200);
        DbError error;
        QSqlDatabase db = ahead.database(&error);
        QVERIFY2(!error.is_error(), qPrintable(error.text));
        // An open without an error is not enough: a dead connection might show itself only at the
        // first statement.
        QVERIFY(pgcall::exec(db, QStringLiteral("SELECT 1"), {}, nullptr, &error));

        ahead.open_ahead(1);
        QTRY_COMPARE_WITH_TIMEOUT(ahead.ready_ahead(), 1, 30000);
        // Even the same settings again count as new ones: the ready connection is dropped, not
        // kept because it would still fit.
        ahead.configure(db_->spec());
        QCOMPARE(ahead.ready_ahead(), 0);
    }

    void tcp_login_with_the_password_of_the_settings_file()
    {
        ServerSettings settings;
        settings.database = db_->name();
        settings.userid = testserver::tcp_user();
        // The password goes in scrambled, as the settings file holds it, and connection_spec has
        // to turn it back into what the server expects.
        settings.passwd = scramble_ini_password(testserver::tcp_password());
        ServerLink tcp(QStringLiteral("test.tcp"));
        tcp.configure(connection_spec(settings, testserver::tcp_servername()));
        DbError error;
        QSqlDatabase db = tcp.database(&error);
        QVERIFY2(!error.is_error(), qPrintable(error.text));
        QSqlQuery q(db);
        // inet_client_addr() is null over a Unix socket, so an address proves that the login came
        // by TCP. The cast to text adds the /32.
        QVERIFY(q.exec(QStringLiteral("SELECT inet_client_addr()::text")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("127.0.0.1/32"));

        // Only the password differs from the login that worked. A refused login is reported as the
        // same kind of error as a broken link.
        settings.passwd = scramble_ini_password(QStringLiteral("wrong"));
        ServerLink refused(QStringLiteral("test.refused"));
        refused.configure(connection_spec(settings, testserver::tcp_servername()));
        refused.database(&error);
        QCOMPARE(error.kind, DbError::Kind::Link);
        QVERIFY(error.text.contains(QStringLiteral("連接失敗")));
    }

    void inout_parameter_comes_back()
    {
        StoredProc proc = make_proc(*link_, QStringLiteral("st_kestrova_linkserver20051110;1"));
        // The value sent is decades old, so a value within a minute of now can only have come back
        // from the server.
        QVERIFY(proc.set_value(QStringLiteral("@currdate"), QDateTime(QDate(2000, 1, 1), QTime(0, 0))));
        DbError error;
        QVERIFY2(proc.exec_proc(&error), qPrintable(error.text));
        QCOMPARE(proc.return_value(), 0);
        // The parameter was set in small letters and is read back in capitals: names are found
        // without regard to case.
        const QDateTime server_now = proc.value(QStringLiteral("@CURRDATE")).toDateTime();
        QVERIFY(qAbs(server_now.secsTo(QDateTime::currentDateTime())) < 60);
    }

    void login_procedure_returns_the_user_row()
    {
        StoredProc proc = make_proc(*link_, QStringLiteral("st_kestrova_getuser20060414;1"));
        // Blanks around the user id and small letters do not matter, since the row found is that
        // of CLK. The password differs: see the last call of this test.
        proc.set_value(QStringLiteral("@userid"), QStringLiteral(" clk "));
        proc.set_value(QStringLiteral("@passwd"), scramble_login_password(QStringLiteral("clk1")));
        DbError error;
        QVERIFY2(proc.open(&error), qPrintable(error.text));
        const RowSet& row = proc.result();
        QCOMPARE(row.row_count(), 1);
        QCOMPARE(row.value(0, QStringLiteral("userid")).toString(), QStringLiteral("CLK"));
        // Fields, like parameters, are found by name without regard to case.
        QCOMPARE(row.value(0, QStringLiteral("BALANCE")).toString(), QStringLiteral("na"));
        QCOMPARE(row.value(0, QStringLiteral("stattype")).toString(), QStringLiteral("0"));
        QCOMPARE(row.value(0, QStringLiteral("level")).toBool(), true);
        // A row set also carries the kind and declared size of its fields, not just the values.
        const FieldDef& station = row.fields().at(row.field_index(QStringLiteral("station1")));
        QCOMPARE(station.kind, FieldKind::Text);
        QVERIFY(station.size > 0);

        // The values stay set: a second call needs nothing set again.
        QVERIFY(proc.open(&error));
        QCOMPARE(proc.result().row_count(), 1);

        proc.set_value(QStringLiteral("@passwd"), scramble_login_password(QStringLiteral("CLK1")));
        QVERIFY(proc.open(&error));
        // A wrong password is no error: the call succeeds and returns no row. A caller must look
        // at the row count, not only at the result of open().
        QCOMPARE(proc.result().row_count(), 0);
    }

    void text_is_cut_to_its_declared_size()
    {
        // 30 characters reach the server; what lies beyond never does.
        StoredProc proc = make_proc(*link_, QStringLiteral("st_kestrova_getuser20060414;1"));
        // CLK and 27 blanks make 30 characters, and the X is the 31st. Cut to 30, the id is CLK
        // with trailing blanks and the user is found; with the X it would be another id.
        proc.set_value(QStringLiteral("@userid"), QStringLiteral("CLK").leftJustified(30, QLatin1Char(' ')) + QStringLiteral("X"));
        proc.set_value(QStringLiteral("@passwd"), scramble_login_password(QStringLiteral("clk1")));
        QVERIFY(proc.open());
        QCOMPARE(proc.result().row_count(), 1);
    }

    void outputs_and_several_row_sets()
    {
        // Schema prefix, capitals, blanks before the semicolon and the ";1" suffix all have to be
        // seen through to find both the signature and the function.
        StoredProc proc = make_proc(*link_, QStringLiteral("dbo.St_Test_Outputs  ;1"));
        // The name also works without its @. The value travels as a decimal, so 10.25 does not
        // pass through a binary fraction on its way.
        proc.set_value(QStringLiteral("amount"), Decimal::parse(u"10.25")->to_variant());
        DbError error;
        QVERIFY2(proc.open(&error), qPrintable(error.text));
        QCOMPARE(proc.return_value(), 7);
        const auto amount = Decimal::from_variant(proc.value(QStringLiteral("@Amount")));
        QVERIFY(amount);
        // The procedure doubles the amount: 10.25 becomes 20.50, with the final zero kept because
        // the parameter has two decimals.
        QCOMPARE(amount->to_string(), QStringLiteral("20.50"));
        QCOMPARE(proc.value(QStringLiteral("@note")).toString(), QStringLiteral("已處理"));
        QCOMPARE(proc.row_sets().size(), 2);
        const RowSet& first = proc.row_sets().at(0);
        // The 5 comes from varchar(5) and the scale of 2 from numeric(9,2) in the procedure's
        // query: declared types survive the way through a cursor.
        QCOMPARE(first.fields().at(1).size, 5);
        QCOMPARE(first.fields().at(2).kind, FieldKind::Decimal);
        QCOMPARE(first.fields().at(2).scale, 2);
        QCOMPARE(Decimal::from_variant(first.value(0, 2))->to_string(), QStringLiteral("12.50"));
        QCOMPARE(proc.row_sets().at(1).row_count(), 3);
        // No transaction is left open behind the call.
        QCOMPARE(PQtransactionStatus(pgcall::native_connection(link_->database())), PQTRANS_IDLE);
    }

    // Row sets named rs1, rs2 … come back in the round trip of the call: the
    // procedure runs once. Otherwise the call is rolled back and runs again
    // the long way, so its work is still done once.
    void row_sets_come_with_the_call_data()
    {
        QTest::addColumn<bool>("named");
        // How often the procedure body is entered on the server, counting an attempt that is
        // rolled back.
        QTest::addColumn<int>("runs");
        QTest::newRow("named cursors: one round trip") << true << 1;
        QTest::newRow("unnamed cursors: again, the long way") << false << 2;
    }

    void row_sets_come_with_the_call()
    {
        QFETCH(bool, named);
        QFETCH(int, runs);
        StoredProc proc = make_proc(*link_, QStringLiteral("st_test_rows;1"));
        // With false the procedure leaves its cursor variables null, and PostgreSQL then picks the
        // cursor names itself, so they are not rs1 and rs2.
        proc.set_value(QStringLiteral("@named"), named);
        DbError error;
        QVERIFY2(proc.open(&error), qPrintable(error.text));
        QCOMPARE(proc.return_value(), 5);
        QCOMPARE(proc.row_sets().size(), 2);
        QCOMPARE(proc.row_sets().at(0).row_count(), 1);
        QCOMPARE(proc.row_sets().at(1).value(0, QStringLiteral("t")).toString(), QStringLiteral("x"));
        RecordSet check;
        QVERIFY(check.open_query(link_->database(),
                                 QStringLiteral("SELECT (SELECT last_value FROM test_calls), count(*) FROM test_rows")));
        // A rollback does not undo nextval() but does undo the insert. Without names the body runs
        // twice, so the sequence stands at 2 while the table holds 1 row. If the first attempt
        // were not rolled back, the table would hold 2.
        QCOMPARE(check.value(0, 0).toInt(), runs);
        QCOMPARE(check.value(0, 1).toInt(), 1);
    }

    // Several runs in one request are one transaction: each run sees the
    // runs before it, and a failing run leaves nothing of any.
    void several_runs_in_one_request()
    {
        StoredProc proc = make_proc(*link_, QStringLiteral("st_test_rows;1"));
        // Values go by position in the signature: the first place belongs to the return value and
        // stays empty, the second is @named.
        const QVariantList named{QVariant(), true};
        std::vector<pgcall::Reply> rows;
        DbError error;
        QVERIFY2(proc.open_many({named, named, named}, &rows, &error), qPrintable(error.text));
        // Three runs with two row sets each come back as one flat list of six replies.
        QCOMPARE(int(rows.size()), 6);
        for (int run = 0; run < 3; ++run) {
            // Run r has its row sets at 2r and 2r+1. Each run inserts a row before it opens the
            // cursor, so the first set holds 1, 2 and then 3 rows: run 2 finds its three rows at
            // index 4.
            QCOMPARE(rows.at(size_t(2 * run)).row_count(), run + 1);
            QCOMPARE(rows.at(size_t(2 * run + 1)).value(0, 0).toString(), QStringLiteral("x"));
        }
        RecordSet check;
        QVERIFY(check.open_query(link_->database(), QStringLiteral("SELECT count(*) FROM test_rows")));
        QCOMPARE(check.value(0, 0).toInt(), 3);

        // The second run's cursors are not named: the request fails whole.
        QVERIFY(!proc.open_many({named, QVariantList{QVariant(), false}, named}, &rows, &error));
        // 34000 is PostgreSQL's "invalid cursor name": the second run opened no cursor called rs1.
        // Unlike open(), open_many() has no long way to fall back on here.
        QCOMPARE(error.sqlstate, QStringLiteral("34000"));
        QVERIFY(check.open_query(link_->database(), QStringLiteral("SELECT count(*) FROM test_rows")));
        // Still the three rows of the first request: the first run of the failed one had worked,
        // but its insert went with the rest.
        QCOMPARE(check.value(0, 0).toInt(), 3);
    }

    // Preparing asks the server nothing: the signature is the program's. A
    // function the server lacks fails at its call, in the program's words,
    // however it is called; a function it calls that is missing is the
    // server's own failure. A procedure the program has no signature for
    // cannot be prepared.
    void a_missing_function_fails_at_its_call_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QString>("how");  // "call", "rows" (exec_proc with row sets), "many" (open_many)
        // Whether the message is the program's own wording or the server's.
        QTest::addColumn<bool>("ours");
        QTest::newRow("outputs only") << "st_test_missing20990101;1" << "call" << true;
        QTest::newRow("with row sets") << "st_test_missing_rows;1" << "rows" << true;
        QTest::newRow("several runs at once") << "st_test_missing_rows;1" << "many" << true;
        QTest::newRow("a function it calls is missing") << "st_test_calls_missing;1" << "call" << false;
    }

    void a_missing_function_fails_at_its_call()
    {
        QFETCH(QString, procedure);
        QFETCH(QString, how);
        QFETCH(bool, ours);
        DbError error;
        // The connection is opened before the tally is read; otherwise the exchanges of connecting
        // would count against prepare().
        link_->database(&error);
        QVERIFY(!error.is_error());
        StoredProc proc = make_proc(*link_, procedure);
        const pgcall::Tally before = pgcall::tally();
        QVERIFY(proc.prepare(&error, false));
        // Not a single exchange with the server took place, so a successful prepare() says nothing
        // about whether the function exists there.
        QCOMPARE((pgcall::tally() - before).exchanges, qint64(0));
        std::vector<pgcall::Reply> rows;
        // "call" and "rows" both go through exec_proc; they differ in whether the signature has
        // row sets.
        const bool done = how == QLatin1String("many") ? proc.open_many({{QVariant(), true}}, &rows, &error)
                                                       : proc.exec_proc(&error);
        QVERIFY(!done);
        QCOMPARE(error.kind, DbError::Kind::Other);
        // 42883 means "undefined function", and it comes both for the called procedure and for one
        // missing inside it. The state alone cannot tell the two apart, which is why
        // is_missing_procedure() is asked about the text.
        QCOMPARE(error.sqlstate, QStringLiteral("42883"));
        QCOMPARE(is_missing_procedure(error.text), ours);
        if (ours)
            QCOMPARE(error.text, QStringLiteral("服務器上沒有存儲過程") + procedure);
        else
            QVERIFY2(error.text.contains(QStringLiteral("st_test_not_there")), qPrintable(error.text));
        // The connection serves the next call.
        StoredProc known = make_proc(*link_, QStringLiteral("st_kestrova_linkserver20051110;1"));
        // A failed call must not leave the connection inside an aborted transaction, where each
        // later statement would be refused.
        QVERIFY2(known.exec_proc(&error), qPrintable(error.text));
    }

    void a_procedure_without_a_signature_cannot_be_prepared()
    {
        // signature_of knows no such name and returns null, so the refusal comes from the program
        // before any function is looked for on the server.
        StoredProc unknown = make_proc(*link_, QStringLiteral("st_never_described;1"));
        DbError error;
        QVERIFY(!unknown.prepare(&error));
        QCOMPARE(error.kind, DbError::Kind::Other);
        QCOMPARE(error.text, QStringLiteral("程序不認識存儲過程st_never_described;1"));
    }

    void errors_are_classified_by_sqlstate()
    {
        DbError error;
        StoredProc insert = make_proc(*link_, QStringLiteral("st_test_insert;1"));
        insert.set_value(QStringLiteral("@code"), QStringLiteral("A1"));
        QVERIFY(insert.exec_proc(&error));
        // The same call again: the values stay set, so A1 meets the row that the first call
        // inserted.
        QVERIFY(!insert.exec_proc(&error));
        QCOMPARE(error.kind, DbError::Kind::Duplicate);
        QCOMPARE(error.sqlstate, QStringLiteral("23505"));
        QVERIFY(error.text.startsWith(QStringLiteral("重復鍵")));

        StoredProc sleep = make_proc(*link_, QStringLiteral("st_test_sleep;1"));
        sleep.set_value(QStringLiteral("@seconds"), 5.0);
        // The setting holds for the session, and the procedure runs on this same connection. A
        // sleep of 5 seconds is therefore cut off after 200 milliseconds.
        QSqlQuery(link_->database()).exec(QStringLiteral("SET statement_timeout = 200"));
        QVERIFY(!sleep.exec_proc(&error));
        QCOMPARE(error.kind, DbError::Kind::Timeout);
        QVERIFY(error.text.contains(QStringLiteral("超時")));
        QVERIFY(!error.text.contains(QStringLiteral("連接失敗")));

        // Another station holds the table past the lock time-out.
        QSqlQuery(link_->database()).exec(QStringLiteral("SET statement_timeout = 0"));
        // With the statement time-out switched off, only waiting for the lock can end the next
        // call, so the error is surely that of the lock.
        QSqlQuery(link_->database()).exec(QStringLiteral("SET lock_timeout = 200"));
        {
            // The block bounds how long the table is held. Ending it lets go of the lock before
            // the test moves on to the broken connection.
            HeldTable held(*db_, QStringLiteral("test_keys"));
            QVERIFY(held.ok());
            // A key not used before, so the failure cannot be taken for a duplicate.
            insert.set_value(QStringLiteral("@code"), QStringLiteral("B1"));
            QVERIFY(!insert.exec_proc(&error));
            QCOMPARE(error.sqlstate, QStringLiteral("55P03"));
            // SQLSTATE 55P03 means "lock not available". It is put in the same class as a
            // statement that ran too long.
            QCOMPARE(error.kind, DbError::Kind::Timeout);
            QVERIFY(error.text.contains(QStringLiteral("超時")));
        }

        // The server ends the connection under the program's feet.
        const int pid = backend_pid(*link_);
        // The order goes over the test database's own connection, so the session being ended is
        // not the one that asks.
        QVERIFY(db_->exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid)));
        // The link still believes it is connected; this call is the first to find out.
        QVERIFY(!insert.exec_proc(&error));
        QCOMPARE(error.kind, DbError::Kind::Link);
        QVERIFY(error.text.contains(QStringLiteral("連接失敗")));
    }

    // The server logs the statement of every failed call; neither a password
    // nor any other value may be part of it.
    void failing_calls_leave_no_value_in_the_server_log_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("sent");  // what travels for the secret
        QTest::addColumn<QString>("logged");  // proves the failing statement was logged
        // Brings about the failure and returns true if the call failed as intended, false if the
        // preparation went wrong or the call worked.
        QTest::addColumn<std::function<bool(TestDatabase&, ServerLink&, const QString&)>>("fail");
        const QString password = QStringLiteral("Pw-7h3x9q");
        QTest::newRow("login procedure")
            << password << scramble_login_password(password) << QStringLiteral("st_kestrova_getuser20060414")
            << std::function<bool(TestDatabase&, ServerLink&, const QString&)>(
                   [](TestDatabase& db, ServerLink& link, const QString& secret) {
                       // The procedure fails inside: its table is gone.
                       if (!db.exec(QStringLiteral("ALTER TABLE staff RENAME TO staff_gone")))
                           return false;
                       // The call itself is well formed and carries the password, so the statement
                       // that the server logs is one a value could have slipped into.
                       StoredProc proc = make_proc(link, QStringLiteral("st_kestrova_getuser20060414;1"));
                       proc.set_value(QStringLiteral("@userid"), QStringLiteral("CLK"));
                       proc.set_value(QStringLiteral("@passwd"), scramble_login_password(secret));
                       return !proc.open();
                   });
        QTest::newRow("duplicate key") << QStringLiteral("K9z4w1") << QStringLiteral("K9z4w1")
                                       << QStringLiteral("st_test_insert")
                                       << std::function<bool(TestDatabase&, ServerLink&, const QString&)>(
                                              [](TestDatabase&, ServerLink& link, const QString& secret) {
                                                  StoredProc proc = make_proc(link, QStringLiteral("st_test_insert;1"));
                                                  proc.set_value(QStringLiteral("@code"), secret);
                                                  // The order matters: the first call has to insert
                                                  // the key so that the second one can collide with
                                                  // it.
                                                  return proc.exec_proc() && !proc.exec_proc();
                                              });
        QTest::newRow("list query") << QStringLiteral("Q5u8v2m") << QStringLiteral("Q5u8v2m")
                                    << QStringLiteral("no_such_table")
                                    << std::function<bool(TestDatabase&, ServerLink&, const QString&)>(
                                           [](TestDatabase&, ServerLink& link, const QString& secret) {
                                               RecordSet rows;
                                               // The value is bound, not written into the query.
                                               // The missing table is what makes the statement fail
                                               // and reach the log.
                                               return !rows.open_query(
                                                   link.database(),
                                                   QStringLiteral("SELECT * FROM no_such_table WHERE code = ?"), {secret});
                                           });
    }

    void failing_calls_leave_no_value_in_the_server_log()
    {
        QFETCH(QString, secret);
        QFETCH(QString, sent);
        QFETCH(QString, logged);
        using Fail = std::function<bool(TestDatabase&, ServerLink&, const QString&)>;
        // QFETCH is a macro, and the commas inside the function type would split its arguments;
        // the short name avoids that.
        QFETCH(Fail, fail);
        ServerLink admin(QStringLiteral("test.admin"));
        admin.configure(testserver::superuser_spec(db_->name()));
        // Marks where the log stands now, so that lines of earlier tests are not searched.
        const qint64 from = server_log_size(admin);
        QVERIFY(from >= 0);
        QVERIFY(fail(*db_, *link_, secret));
        // The statements as logged, with any parameter values the server
        // adds to them (the server's own error detail may quote a value).
        QStringList statements;
        for (const QString& line : server_log_since(admin, from).split(QLatin1Char('\n'))) {
            if (line.contains(QLatin1String("STATEMENT:")) || line.contains(QLatin1String("parameters:")))
                statements.append(line);
        }
        const QString logged_text = statements.join(QLatin1Char('\n'));
        // This has to hold first: if the failing statement had not been logged at all, the two
        // checks for missing values would pass without proving anything.
        QVERIFY2(logged_text.contains(logged), qPrintable(logged_text.right(2000)));
        QVERIFY2(!logged_text.contains(secret), qPrintable(logged_text.right(2000)));
        // For the login the scrambled password is what travels, so finding only the plain one
        // absent would not be enough.
        QVERIFY2(!logged_text.contains(sent), qPrintable(logged_text.right(2000)));
    }

    // A value that cannot travel is refused as the row's data (a caller sets
    // such a row aside), never cut short or sent changed.
    void values_that_cannot_travel_are_refused_as_data_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QString>("param");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("sqlstate");
        // PostgreSQL text cannot hold a zero character, and a C string would end at it: the key
        // would arrive as A1 and be stored as a different value.
        QTest::newRow("NUL in a text") << QStringLiteral("st_test_insert;1") << QStringLiteral("@code")
                                       << QVariant(QStringLiteral("A1") + QChar(0) + QStringLiteral("B")) << QStringLiteral("22021");
        // The day is given as text because a QDateTime cannot hold 30 February; it would be
        // invalid before it reached the call.
        QTest::newRow("30 February") << QStringLiteral("st_kestrova_linkserver20051110;1") << QStringLiteral("@currdate")
                                     << QVariant(QStringLiteral("2026-02-30 10:00:00")) << QStringLiteral("22023");
    }

    void values_that_cannot_travel_are_refused_as_data()
    {
        QFETCH(QString, procedure);
        QFETCH(QString, param);
        QFETCH(QVariant, value);
        QFETCH(QString, sqlstate);
        StoredProc proc = make_proc(*link_, procedure);
        // Setting the value succeeds; the refusal comes from the call that would send it.
        QVERIFY(proc.set_value(param, value));
        DbError error;
        QVERIFY(!proc.exec_proc(&error));
        QCOMPARE(error.kind, DbError::Kind::Other);
        QCOMPARE(error.sqlstate, sqlstate);
        RecordSet rows;
        QVERIFY(rows.open_query(link_->database(), QStringLiteral("SELECT count(*) FROM test_keys")));
        // The table is still empty, so no shortened A1 was inserted on the way to the error.
        QCOMPARE(rows.value(0, 0).toLongLong(), 0);
    }

    // A server that stops answering while the socket stays up (its process
    // stalled) ends the call as a lost link by the program's own deadline.
    void a_stalled_server_ends_the_call_as_a_lost_link()
    {
        StoredProc proc = make_proc(*link_, QStringLiteral("st_kestrova_linkserver20051110;1"));
        // Opens the connection and shows that it works, so the later failure can only come from
        // stopping the server's process.
        QVERIFY(proc.exec_proc());
        const int pid = backend_pid(*link_);
        QVERIFY(pid > 0);
        // The deadline applies to all calls of the process, so the old value is kept to be put
        // back.
        const int deadline = pgcall::deadline_ms();
        pgcall::set_deadline_ms(1500);
        // A stopped process reads and answers nothing, but the kernel keeps its socket open, so
        // the client sees neither an error nor a closed connection. The signal needs the server on
        // this machine and the right to signal its processes.
        QVERIFY(::kill(pid, SIGSTOP) == 0);
        // Works through its destructor, so the backend is resumed and the deadline restored even
        // when a failing check returns early. A backend left stopped could not act on a request to
        // end.
        struct Resume {
            int pid;
            int deadline;
            ~Resume()
            {
                ::kill(pid, SIGCONT);
                pgcall::set_deadline_ms(deadline);
            }
        } resume{pid, deadline};
        DbError error;
        QVERIFY(!proc.exec_proc(&error));
        QCOMPARE(error.kind, DbError::Kind::Link);
        QVERIFY2(error.text.contains(QStringLiteral("連接失敗")), qPrintable(error.text));
        // Ended by the program's own deadline, not by the system's network
        // time-outs.
        QVERIFY2(error.text.contains(QStringLiteral("1500毫秒內沒有回應")), qPrintable(error.text));
        // The stalled connection is given up; the next call opens a new one.
        QVERIFY2(proc.exec_proc(&error), qPrintable(error.text));
        // A different process number: the call was served by a new connection, not by the stalled
        // one coming back.
        QVERIFY(backend_pid(*link_) != pid);
    }

    // However the link breaks, the failure is a lost link: decided from the
    // connection, not from the words of the message.
    void a_broken_link_is_told_by_the_connection_data()
    {
        QTest::addColumn<std::function<void(TestDatabase&, ServerLink&)>>("breaking");
        QTest::newRow("server ends the backend")
            << std::function<void(TestDatabase&, ServerLink&)>([](TestDatabase& db, ServerLink& link) {
                   // The process number is asked over the link that is to break, while the order
                   // to end it goes over the other connection.
                   db.exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend_pid(link)));
               });
        // shutdown() ends the traffic but leaves the descriptor with libpq, which still closes it
        // itself. The server has done nothing here, so it sends no message that could give the
        // cause away.
        QTest::newRow("socket closed under the program")
            << std::function<void(TestDatabase&, ServerLink&)>([](TestDatabase&, ServerLink& link) {
                   ::shutdown(PQsocket(pgcall::native_connection(link.database())), SHUT_RDWR);
               });
    }

    void a_broken_link_is_told_by_the_connection()
    {
        using Breaking = std::function<void(TestDatabase&, ServerLink&)>;
        QFETCH(Breaking, breaking);
        StoredProc proc = make_proc(*link_, QStringLiteral("st_kestrova_linkserver20051110;1"));
        // Without this call there might be no connection yet, and the next one would simply open a
        // healthy one.
        QVERIFY(proc.exec_proc());
        breaking(*db_, *link_);
        DbError error;
        QVERIFY(!proc.exec_proc(&error));
        QCOMPARE(error.kind, DbError::Kind::Link);
        QVERIFY2(error.text.startsWith(QStringLiteral("連接失敗")), qPrintable(error.text));
    }

    // TLS as kestrova.ini asks for it, against the test cluster's own
    // certificate authority.
    void tls_as_the_settings_file_asks_data()
    {
        QTest::addColumn<QString>("sslmode");
        QTest::addColumn<QString>("root");  // "root", "leaf" or "" (none)
        QTest::addColumn<bool>("connects");
        QTest::addColumn<bool>("encrypted");
        QTest::newRow("verify-full with the authority") << QStringLiteral("verify-full") << QStringLiteral("root") << true << true;
        // A server's own certificate is not an authority, so the chain of trust cannot be
        // completed with it.
        QTest::newRow("verify-full with a certificate that signs nothing") << QStringLiteral("verify-full") << QStringLiteral("leaf") << false << false;
        // verify-full must not fall back to an unchecked connection when the root file is missing:
        // it refuses to connect.
        QTest::newRow("verify-full without a root certificate") << QStringLiteral("verify-full") << QStringLiteral("") << false << false;
        // "prefer" takes TLS when the server offers it and does not insist on a certificate check,
        // so a missing root file does no harm.
        QTest::newRow("unset: prefer") << QStringLiteral("") << QStringLiteral("") << true << true;
        QTest::newRow("disable") << QStringLiteral("disable") << QStringLiteral("") << true << false;
    }

    void tls_as_the_settings_file_asks()
    {
        QFETCH(QString, sslmode);
        QFETCH(QString, root);
        QFETCH(bool, connects);
        QFETCH(bool, encrypted);
        const QString root_file = qEnvironmentVariable("KESTROVA_TEST_SSLROOTCERT");
        // The rows need a cluster that offers TLS; without one they are reported as skipped, not
        // as passed.
        if (root_file.isEmpty())
            QSKIP("the test cluster offers no TLS (KESTROVA_TEST_SSLROOTCERT unset)");
        ServerSettings settings;
        settings.database = db_->name();
        settings.userid = testserver::tcp_user();
        settings.passwd = scramble_ini_password(testserver::tcp_password());
        settings.sslmode = sslmode;
        // For the "none" rows a file name is still set, one that is expected not to exist. An
        // unset name would make libpq look for a root certificate in the user's home folder, and
        // the result would depend on the machine.
        if (root == QLatin1String("root"))
            settings.sslrootcert = root_file;
        else if (root == QLatin1String("leaf"))
            settings.sslrootcert = qEnvironmentVariable("KESTROVA_TEST_SSL_LEAF");
        else
            settings.sslrootcert = QDir(QDir::tempPath()).filePath(QStringLiteral("kestrova-no-such-root.crt"));
        ServerLink tcp(QStringLiteral("test.tls"));
        // verify-full also compares the host name with the one in the certificate, so the name
        // used here has to be one the certificate covers. The port follows after the comma.
        tcp.configure(connection_spec(settings, QStringLiteral("localhost,") + qEnvironmentVariable("KESTROVA_TEST_PGPORT")));
        DbError error;
        QSqlDatabase db = tcp.database(&error);
        QCOMPARE(!error.is_error(), connects);
        if (!connects) {
            // A failed TLS check is a link error like an unreachable server. No session exists, so
            // there is nothing left to ask.
            QCOMPARE(error.kind, DbError::Kind::Link);
            return;
        }
        pgcall::Reply reply;
        // The server's own view of this session tells whether it is encrypted; under "prefer" a
        // plain connection would succeed as well.
        QVERIFY(pgcall::exec(db, QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()"), {}, &reply,
                             &error));
        QCOMPARE(reply.value(0, 0).toBool(), encrypted);
    }

    void a_new_generation_reopens_the_gui_connection()
    {
        StoredProc proc = make_proc(*link_, QStringLiteral("st_kestrova_linkserver20051110;1"));
        QVERIFY(proc.exec_proc());
        const int before = backend_pid(*link_);
        const int generation = link_->generation();
        // The settings are the same, yet the generation rises by one, and that alone makes the
        // open connection outdated.
        link_->configure(db_->spec());
        QCOMPARE(link_->generation(), generation + 1);
        // The StoredProc was made before the change and still works: it follows the link to its
        // new connection.
        QVERIFY(proc.exec_proc());
        QVERIFY(backend_pid(*link_) != before);
        // A closed link stays closed until it is configured again.
        link_->close();
        DbError error;
        // After close() a call fails instead of quietly connecting again.
        QVERIFY(!proc.exec_proc(&error));
        QCOMPARE(error.kind, DbError::Kind::Link);
    }

    void workers_use_connections_of_their_own()
    {
        // Opens the GUI thread's connection first, so that the worker has one it could wrongly be
        // given.
        const int gui = backend_pid(*link_);
        int worker_pid = -1;
        DbError without;
        QThread* worker = QThread::create([&] {
            // Without a connection of its own a worker gets none.
            link_->database(&without);
            // From here until own goes out of scope, the same link answers on this thread with the
            // worker's connection. It has to be created on the worker's thread.
            ThreadConnection own(*link_);
            QVERIFY(own.open());
            worker_pid = backend_pid(*link_);
            StoredProc proc = make_proc(*link_, QStringLiteral("st_kestrova_linkserver20051110;1"));
            QVERIFY(proc.exec_proc());
        });
        worker->start();
        QVERIFY(worker->wait(20000));
        delete worker;
        // Asking for the database before own existed gave a link error, not the GUI thread's
        // connection.
        QCOMPARE(without.kind, DbError::Kind::Link);
        // Rules out the -1 of a failed query, which would otherwise pass as different from the
        // GUI's number.
        QVERIFY(worker_pid > 0);
        QVERIFY(worker_pid != gui);
        // The GUI thread still has its old connection after the worker has come and gone.
        QCOMPARE(backend_pid(*link_), gui);
    }

    void key_is_free_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("free");
        QTest::newRow("existing code") << "staff" << "USERID" << "CLK" << false;
        QTest::newRow("without regard to case") << "staff" << "userid" << "clk" << false;
        // The value works as a pattern: C% finds CLK, so the key counts as taken although no user
        // is called C%.
        QTest::newRow("percent matches any") << "staff" << "userid" << "C%" << false;
        // One underscore stands for exactly one character, so C_K also finds CLK.
        QTest::newRow("underscore matches one") << "staff" << "userid" << "C_K" << false;
        QTest::newRow("new code") << "staff" << "userid" << "ZZZ" << true;
        // By default LIKE in PostgreSQL takes a backslash as an escape, and C\LK would then match
        // CLK. The expected answer "free" shows that it is compared as an ordinary character here.
        QTest::newRow("backslash is a character") << "staff" << "userid" << "C\\LK" << true;
        // The square brackets are taken off the table name. Three underscores match any code of
        // three characters, so a single such currency makes the answer "taken".
        QTest::newRow("bracketed table") << "[currency]" << "cu_no" << "___" << false;
        // group is a reserved word in SQL, so the field name has to be quoted for the query to run
        // at all. If it failed, the answer would be "free", as for a missing table.
        QTest::newRow("reserved word as field") << "staff" << "group" << "ADMIN" << false;
        // "Free" is also the answer when the question cannot be put to the table: true means that
        // no match was found, not that the key was looked up.
        QTest::newRow("missing table") << "no_such_table" << "code" << "X" << true;
        QTest::newRow("not an identifier") << "staff; drop table staff" << "userid" << "X" << true;
    }

    void key_is_free()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, free);
        // The module brings its own link, configured for the same test database; link_ plays no
        // part in this check.
        TDataModule1 module;
        module.ADOConnection.configure(db_->spec());
        QCOMPARE(module.key_is_free(table, field, value), free);
        // The staff table still has rows, which matters for the row whose table name carries a
        // second statement: that text must not run as SQL.
        QSqlQuery q(module.ADOConnection.database());
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM staff")) && q.next());
        QVERIFY(q.value(0).toInt() > 0);
    }

    void key_is_free_when_the_server_cannot_be_reached()
    {
        TDataModule1 module;
        ConnectionSpec nowhere = db_->spec();
        nowhere.host = QStringLiteral("127.0.0.1");
        // Nothing is expected to listen on port 1 of this machine, so the connection is refused
        // quickly instead of waiting for a time-out.
        nowhere.port = 1;
        module.ADOConnection.configure(nowhere);
        // CLK exists, as the first row of key_is_free_data shows. The answer "free" therefore
        // comes from the failed connection and not from a lookup.
        QVERIFY(module.key_is_free(QStringLiteral("staff"), QStringLiteral("userid"), QStringLiteral("CLK")));
    }

private:
    // Members are destroyed in reverse order, so if cleanup has not run, link_ still goes before
    // the database it is connected to.
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<ServerLink> link_;
};

QTEST_MAIN(tst_core_server)
#include "tst_core_server.moc"
