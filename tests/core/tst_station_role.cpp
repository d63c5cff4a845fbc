// What a workstation's login may do on the server: read what the program
// reads and run the procedures; write no table itself, never touch DDL or
// other roles' objects.

#include "admin_server.h"
#include "mycommon.h"
#include "serverlink.h"
#include "testserver.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

// One connection of the test, closed and removed with the object.
class Session {
public:
    // Each live Session needs its own connection name, because Qt keeps connections in one
    // registry and adding a name again replaces the earlier entry. A failed open does not throw:
    // ok() turns false and error() holds the text, so a case checks ok() before it uses db().
    Session(const ConnectionSpec& spec, const QString& name) : name_(name)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        DbError error;
        ok_ = ServerLink::open(db, spec, &error);
        error_ = error.text;
    }
    ~Session()
    {
        {
            // The handle lives in an inner block so that it is gone before removeDatabase() runs;
            // Qt warns that a connection is still in use while a QSqlDatabase copy of it exists.
            // The false argument looks the connection up without trying to open it.
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    bool ok() const { return ok_; }
    const QString& error() const { return error_; }
    // The result shares the registered connection, so it and the queries made from it must end
    // before the Session does. The cases declare them after the Session, and C++ destroys locals
    // in reverse order.
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }
    // The SQLSTATE of running `sql` ("" when it ran), in a transaction that
    // is rolled back so nothing a case does stays.
    QString state_of(const QString& sql, QString* text = nullptr) const
    {
        QSqlDatabase c = db();
        // PostgreSQL runs DDL inside transactions too, so the rollback below would undo even a
        // DROP TABLE or TRUNCATE that got through. This lets the statement cases share one
        // database.
        c.transaction();
        QSqlQuery q(c);
        const bool ran = q.exec(sql);
        // The error text and the SQLSTATE are taken from the query before finish() and rollback(),
        // while they still belong to the statement under test.
        if (text)
            *text = q.lastError().text();
        const QString state = ran ? QString() : q.lastError().nativeErrorCode();
        // Releases the result of a SELECT before the transaction it belongs to is rolled back.
        q.finish();
        c.rollback();
        return state;
    }

private:
    QString name_;
    bool ok_ = false;
    QString error_;
};

// The server uses this one code for a missing privilege, for a command reserved to an object's
// owner and for a SET ROLE to a role one is not a member of. That is why a single constant serves
// all the refused cases.
const QString refused = QStringLiteral("42501");  // insufficient_privilege

}  // namespace

// QtTest runs the private slots in declaration order, and a slot ending in _data supplies the rows
// for the slot of the same name. Cases that leave something behind make a TestDatabase of their
// own and do not touch shared_.
class tst_station_role : public QObject {
    Q_OBJECT

    // One database for the cases that change nothing.
    std::unique_ptr<TestDatabase> shared_;

private slots:
    // A failed check here makes QtTest skip the test cases, so without a server the run ends with
    // one clear reason. The database is made only after that check.
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        shared_ = std::make_unique<TestDatabase>();
    }

    void cleanupTestCase() { shared_.reset(); }

    // The tests' own login is a plain member of the station role, so every
    // server test runs with a station's rights.
    void the_tests_log_in_as_a_station()
    {
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        Session s(db.spec(), QStringLiteral("role.who"));
        QVERIFY2(s.ok(), qPrintable(s.error()));
        QSqlQuery q(s.db());
        // The filters leave one role and one database, so the cross join gives exactly one row.
        // The false values matter as much as the membership: a superuser bypasses privilege
        // checks, and a member of the database owner's role would hold the owner's rights, so the
        // refusals tested below would prove nothing about a station.
        QVERIFY(q.exec(QStringLiteral("SELECT r.rolsuper, r.rolcreaterole, r.rolcreatedb, "
                                      "       pg_has_role(current_user, 'kestrova_station', 'MEMBER'), "
                                      "       pg_has_role(current_user, d.datdba, 'MEMBER') "
                                      "  FROM pg_roles r, pg_database d "
                                      " WHERE r.rolname = current_user AND d.datname = current_database()")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toBool(), false);
        QCOMPARE(q.value(1).toBool(), false);
        QCOMPARE(q.value(2).toBool(), false);
        QCOMPARE(q.value(3).toBool(), true);
        QCOMPARE(q.value(4).toBool(), false);
    }

    // Each row becomes one run of statements() with its own session. A refused row must fail for
    // lack of privilege and not for a typing error or a missing column, which would give another
    // SQLSTATE and fail the comparison.
    void statements_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("state");  // "" allowed, else the SQLSTATE
        // Refused: money, passwords, scans, the log, DDL, the owner's helpers.
        QTest::newRow("update a discount amount") << "UPDATE artrans SET refee = 0" << refused;
        // No WHERE clause is needed, since the server checks the table privilege before it touches
        // a row.
        QTest::newRow("delete a discount") << "DELETE FROM artrans" << refused;
        QTest::newRow("update a customer balance") << "UPDATE cust SET balance1 = 0" << refused;
        QTest::newRow("add a customer directly") << "INSERT INTO cust (clno) VALUES ('X1')" << refused;
        QTest::newRow("change a customer's code") << "UPDATE cust SET clno = 'X1'" << refused;
        QTest::newRow("change a temporary customer's balance") << "UPDATE cust_temp SET balance1 = 0" << refused;
        QTest::newRow("add a consignee directly") << "INSERT INTO consin (id, consinee, tel) VALUES ('X', 'x', '1')"
                                                  << refused;
        QTest::newRow("update a bank balance") << "UPDATE banks SET balance = 0" << refused;
        QTest::newRow("insert a bank with a balance")
            << "INSERT INTO banks (bank_no, bank_nam, balance) VALUES ('X1', 'x', 1)" << refused;
        // Banks and currencies: through their procedures only.
        QTest::newRow("edit a bank's name") << "UPDATE banks SET bank_nam = 'x' WHERE bank_no = 'NONE'" << refused;
        QTest::newRow("add a bank") << "INSERT INTO banks (bank_no, bank_nam) VALUES ('X1', 'x')" << refused;
        QTest::newRow("add a currency") << "INSERT INTO currency (cu_no, cu_name, exch) VALUES ('XX', 'x', 1)"
                                        << refused;
        // The row-by-row lists: through kestrova_row_write only.
        QTest::newRow("edit a customer's name") << "UPDATE cust SET cname = 'x' WHERE clno = 'NONE'" << refused;
        QTest::newRow("delete a temporary customer") << "DELETE FROM cust_temp WHERE clno = 'NONE'" << refused;
        // The condition is meant to match nothing. Privileges are checked when the statement
        // starts, so the refusal comes even with no row to change, and a wrongly granted right
        // would show as an empty state.
        QTest::newRow("edit a consignee") << "UPDATE consin SET tel = 'x' WHERE no = -1" << refused;
        QTest::newRow("edit a goods name") << "UPDATE product SET descr = 'x' WHERE no = 'NONE'" << refused;
        QTest::newRow("add a payment kind") << "INSERT INTO cc (ccno) VALUES ('X1')" << refused;
        QTest::newRow("add a fuel surcharge period")
            << "INSERT INTO fuel (date1, date2, percent, hub) VALUES ('2030-01-01', '2030-01-31', 5, 'X1')" << refused;
        QTest::newRow("add a cost row")
            << "INSERT INTO areacode (loc_code, type, dest, hub, wt_break1, wt_break2, igram1, ngram1, iunit1, nunit1) "
               "VALUES ('NA0', 'SPX', 'Z1', 'NA3', 0, 5, 1, 1, 10, 2)"
            << refused;
        // Unlike the direct writes above, this goes through a function, with NULL as its last
        // argument. The refusal must carry the same SQLSTATE as a missing table privilege, and
        // statements() accepts the text "no login session" for it.
        QTest::newRow("write through the row writer without a session")
            << "SELECT kestrova_row_write('cc', 'insert', '{\"ccno\": \"X1\"}', NULL)" << refused;
        QTest::newRow("update a price") << "UPDATE quote SET wt_break1 = 0" << refused;
        QTest::newRow("renumber a cost row") << "UPDATE areacode SET id = 0" << refused;
        QTest::newRow("update a password") << "UPDATE staff SET passwd = 'x'" << refused;
        QTest::newRow("add a user") << "INSERT INTO staff (userid, name) VALUES ('X', 'x')" << refused;
        QTest::newRow("insert a scan directly") << "INSERT INTO pod (mani_id) VALUES ('x')" << refused;
        QTest::newRow("empty the log") << "DELETE FROM log" << refused;
        QTest::newRow("change a note's text") << "UPDATE mark SET dialog = 'x'" << refused;
        QTest::newRow("mark a note read directly") << "UPDATE mark SET isread = true WHERE id = -1" << refused;
        QTest::newRow("truncate") << "TRUNCATE currency" << refused;
        // DROP and ALTER are a matter of ownership, not of a grantable privilege, so the server
        // answers "must be owner" here with the same SQLSTATE.
        QTest::newRow("drop a table") << "DROP TABLE staff" << refused;
        QTest::newRow("alter a table") << "ALTER TABLE stagg_kestrova ADD COLUMN \"X\" boolean" << refused;
        QTest::newRow("create a table") << "CREATE TABLE public.station_own (a integer)" << refused;
        QTest::newRow("create a function")
            << "CREATE FUNCTION public.station_fn() RETURNS integer LANGUAGE sql AS 'SELECT 1'" << refused;
        QTest::newRow("replace a procedure")
            << "CREATE OR REPLACE FUNCTION st_kestrova_linkserver20051110(OUT return_value integer, INOUT currdate timestamp) "
               "LANGUAGE sql AS 'SELECT 1, localtimestamp'"
            << refused;
        // These helpers are refused at the EXECUTE check, before their bodies run, so the argument
        // values do not matter.
        QTest::newRow("hash a password") << "SELECT kestrova_passwd_hash('x')" << refused;
        QTest::newRow("test a password against a hash") << "SELECT kestrova_passwd_matches('x', 'y')" << refused;
        QTest::newRow("rerun the grant rule") << "SELECT kestrova_grant_station()" << refused;
        // The one refused plain read: the station's right to read tables stops short of this one.
        QTest::newRow("read the migrations") << "SELECT * FROM kestrova_schema_migrations" << refused;
        // Allowed: what the program does.
        QTest::newRow("the connection probe") << "select * from staff where userid is null" << QString();
        QTest::newRow("read a master table") << "select * from cust" << QString();
        QTest::newRow("read the rights") << "select * from stagg_kestrova order by item_id" << QString();
        // Only the INOUT parameter takes an argument in a call, so one NULL is passed;
        // return_value is OUT and comes back as a column.
        QTest::newRow("the time procedure") << "SELECT * FROM st_kestrova_linkserver20051110(NULL)" << QString();
    }

    void statements()
    {
        QFETCH(QString, sql);
        QFETCH(QString, state);
        QVERIFY2(shared_->ok(), qPrintable(shared_->error()));
        // The fixed name can be used again for each row because the Session of the row before has
        // already removed its connection.
        Session s(shared_->spec(), QStringLiteral("role.statements"));
        QVERIFY2(s.ok(), qPrintable(s.error()));
        QString text;
        // An allowed statement gives an empty state, equal to the empty string in its row. When
        // this comparison fails QtTest leaves the function, so the text is checked only for a
        // refusal that had the right code.
        QCOMPARE(s.state_of(sql, &text), state);
        // The SQLSTATE alone does not say who refused, so the message must also be one of the
        // three known kinds: a missing privilege, a missing ownership, or a write without a login
        // session.
        if (!state.isEmpty())
            QVERIFY2(text.contains(QStringLiteral("permission denied")) || text.contains(QStringLiteral("must be owner"))
                         || text.contains(QStringLiteral("no login session")),
                     qPrintable(text));
    }

    // A table that another role made is not the station's to read, though
    // it stands in the same schema.
    void another_roles_objects_stay_closed()
    {
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        // Roles belong to the whole server and not to one database, so the process id keeps test
        // runs at the same time from sharing a role. The drop that follows clears a role left by
        // an earlier run with the same id.
        const QString other = QStringLiteral("kst_other_%1").arg(QCoreApplication::applicationPid());
        testserver::run_sql(QStringLiteral("postgres"), QStringLiteral("DROP ROLE IF EXISTS %1").arg(other));
        QVERIFY(testserver::run_sql(QStringLiteral("postgres"), QStringLiteral("CREATE ROLE %1").arg(other)));
        // SET ROLE makes the other role the owner of what is created until RESET ROLE. USAGE on
        // other_s goes to PUBLIC so that the refusal comes from the table and not from the closed
        // schema. CREATE on public is lent just long enough to make admin_notes there, then taken
        // back.
        QVERIFY(db.exec(QStringLiteral("CREATE SCHEMA other_s AUTHORIZATION %1;"
                                       "SET ROLE %1;"
                                       "CREATE TABLE other_s.secrets (a text);"
                                       "INSERT INTO other_s.secrets VALUES ('x');"
                                       "GRANT USAGE ON SCHEMA other_s TO PUBLIC;"
                                       "RESET ROLE;"
                                       "GRANT CREATE ON SCHEMA public TO %1;"
                                       "SET ROLE %1;"
                                       "CREATE TABLE public.admin_notes (a text);"
                                       "RESET ROLE;"
                                       "REVOKE CREATE ON SCHEMA public FROM %1")
                            .arg(other)));
        {
            // The block closes the station's connection before the objects are dropped.
            Session s(db.spec(), QStringLiteral("role.other"));
            QVERIFY2(s.ok(), qPrintable(s.error()));
            QCOMPARE(s.state_of(QStringLiteral("SELECT * FROM other_s.secrets")), refused);
            QCOMPARE(s.state_of(QStringLiteral("SELECT * FROM public.admin_notes")), refused);
            // Taking on the other role would open both tables, so this way round must be closed as
            // well.
            QCOMPARE(s.state_of(QStringLiteral("SET ROLE %1").arg(other)), refused);
        }
        // The order matters: PostgreSQL does not drop a role that still owns objects, so the
        // schema and the table go before the role.
        QVERIFY(db.exec(QStringLiteral("DROP SCHEMA other_s CASCADE; DROP TABLE public.admin_notes")));
        testserver::run_sql(QStringLiteral("postgres"), QStringLiteral("DROP ROLE IF EXISTS %1").arg(other));
    }

    // The login procedure checks the password as its owner; the writing
    // procedures store what the station may not write itself.
    void procedures_do_the_writing()
    {
        // The calls below commit their work, so this case needs a database of its own.
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        Session s(db.spec(), QStringLiteral("role.procedures"));
        QVERIFY2(s.ok(), qPrintable(s.error()));
        QSqlDatabase c = s.db();

        // The right password must give one row and the wrong one none; the call itself succeeds
        // for both.
        for (const auto& [password, rows] : {std::pair{QStringLiteral("adm1"), 1}, std::pair{QStringLiteral("bad"), 0}}) {
            // The procedure returns the name of a cursor, and such a cursor lives only until its
            // transaction ends. The call and the FETCH must therefore share one explicit
            // transaction.
            QVERIFY(c.transaction());
            QSqlQuery login(c);
            QVERIFY(login.prepare(QStringLiteral(
                "SELECT rs1 FROM st_kestrova_getuser20060414(?, ?, '', '', '', '', 0, 0, 0)")));
            login.addBindValue(QStringLiteral("ADM"));
            // The password is bound in the form scramble_login_password() gives it, not as plain
            // text.
            login.addBindValue(scramble_login_password(password));
            // A row is required even for the wrong password, since it carries the cursor's name;
            // the answer to the login is in the rows fetched from that cursor.
            QVERIFY2(login.exec() && login.next(), qPrintable(login.lastError().text()));
            QSqlQuery fetch(c);
            // The quotes are needed because a name generated by the server can hold blanks and
            // signs that a bare identifier may not.
            QVERIFY(fetch.exec(QStringLiteral("FETCH ALL FROM \"%1\"").arg(login.value(0).toString())));
            int found = 0;
            while (fetch.next())
                ++found;
            QCOMPARE(found, rows);
            // Both results are released before the commit, which also closes the cursor, so the
            // second password starts afresh.
            fetch.finish();
            login.finish();
            QVERIFY(c.commit());
        }

        QSqlQuery save(c);
        QVERIFY(save.prepare(QStringLiteral(
            "SELECT return_value FROM st_kestrova_yd_jobno_consin_save20060930(?, ?, '', '', ?, ?, '', '', '', '', ?)")));
        // The values fill the question marks from left to right, not the parameters by position:
        // the fourth value, 0912345678, becomes the sixth argument, and ADM the eleventh.
        for (const QVariant& v : QVariantList{QStringLiteral("C01"), QStringLiteral("收件公司"), QStringLiteral("王小明"),
                                              QStringLiteral("0912345678"), QStringLiteral("ADM")})
            save.addBindValue(v);
        QVERIFY2(save.exec() && save.next(), qPrintable(save.lastError().text()));
        // A call can run without an SQL error and still report failure in return_value, so both
        // are checked.
        QCOMPARE(save.value(0).toInt(), 0);
        save.finish();

        QSqlQuery upload(c);
        // Only the first and the fifth argument are bound; the fifth, M0001, is what the owner's
        // count looks for in mani_id below. No transaction is open here, so the row is committed
        // at once and another connection can see it.
        QVERIFY(upload.prepare(QStringLiteral(
            "SELECT return_value FROM st_kestrova_insertpod20060119(?, '', '', false, ?, 'NA0', '', '', '', 'PU', "
            "'收件', '', 'ADM', 1, 0, 0, 0, '', '', localtimestamp, '1200', localtimestamp, '', '', '', '', '', '', "
            "false, false)")));
        upload.addBindValue(QStringLiteral("J0001"));
        upload.addBindValue(QStringLiteral("M0001"));
        QVERIFY2(upload.exec() && upload.next(), qPrintable(upload.lastError().text()));
        QCOMPARE(upload.value(0).toInt(), 0);
        upload.finish();

        // Stored, as the owner sees it.
        Session owner(db.superuser_spec(), QStringLiteral("role.owner"));
        // A second connection sees only committed rows, so the counts prove that the procedures'
        // writes lasted beyond the station's own session.
        QVERIFY(owner.ok());
        QSqlQuery check(owner.db());
        QVERIFY(check.exec(QStringLiteral("SELECT (SELECT count(*) FROM consin WHERE tel = '0912345678'), "
                                          "       (SELECT count(*) FROM pod WHERE mani_id = 'M0001')")));
        QVERIFY(check.next());
        QCOMPARE(check.value(0).toInt(), 1);
        QCOMPARE(check.value(1).toInt(), 1);
    }

    // The rule holds for whatever a later upgrade adds: kestrova-admin
    // applies it after every migration and procedure, so a new table is
    // readable, a new function runs, a re-created procedure is taken from
    // PUBLIC again, and nothing new becomes writable.
    void later_objects_follow_the_rule()
    {
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        // PostgreSQL grants EXECUTE on a new function to PUBLIC by default. later_function thus
        // starts open, and so would the dropped procedure when it is created again; the checks
        // below show whether the upgrade closes them.
        QVERIFY(db.exec(QStringLiteral(
            "CREATE TABLE later_table (a integer);"
            "CREATE FUNCTION later_function() RETURNS integer LANGUAGE sql AS 'SELECT 1';"
            "DROP FUNCTION st_kestrova_linkserver20051110;")));
        AdminTarget target;
        target.server = db.superuser_spec();
        // The name is derived from the test database's name, so the upgrade works on a customs
        // database that belongs to this case.
        target.customs_database = db.name() + QStringLiteral("_customs");
        ServerAdmin admin(target, [](const QString&) {});
        const bool upgraded = admin.init_server();
        // The extra database is dropped before the result is checked, because a failed QVERIFY2
        // returns at once and would leave it on the server. FORCE ends connections still open to
        // it.
        testserver::run_sql(QStringLiteral("postgres"),
                            QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(target.customs_database));
        QVERIFY2(upgraded, qPrintable(admin.error()));

        Session s(db.spec(), QStringLiteral("role.later"));
        QVERIFY2(s.ok(), qPrintable(s.error()));
        // Taking the procedure from PUBLIC must not take it from the station, so the new one has
        // to run for the tests' login.
        QCOMPARE(s.state_of(QStringLiteral("SELECT * FROM st_kestrova_linkserver20051110(NULL)")), QString());

        // Asked of the role itself: the tests' login may use the tables a
        // test makes (make_template.sh), the role may not.
        Session owner(db.superuser_spec(), QStringLiteral("role.rule"));
        QVERIFY(owner.ok());
        QSqlQuery q(owner.db());
        // The two EXECUTE answers belong together: true for the role and false for PUBLIC means
        // that the station's right comes from a grant to it and not from the default.
        QVERIFY(q.exec(QStringLiteral(
            "SELECT has_table_privilege('kestrova_station', 'later_table', 'SELECT'), "
            "       has_table_privilege('kestrova_station', 'later_table', 'INSERT'), "
            "       has_function_privilege('kestrova_station', 'later_function()', 'EXECUTE'), "
            "       has_function_privilege('public', 'later_function()', 'EXECUTE')")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toBool(), true);
        QCOMPARE(q.value(1).toBool(), false);
        QCOMPARE(q.value(2).toBool(), true);
        QCOMPARE(q.value(3).toBool(), false);
        // Every table the station may change directly, and how.
        QVERIFY(q.exec(QStringLiteral(
            "SELECT c.relname || ':' || p.privilege_type "
            "  FROM pg_class c, (VALUES ('INSERT'), ('UPDATE'), ('DELETE'), ('TRUNCATE')) p(privilege_type) "
            " WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p') "
            "   AND (has_table_privilege('kestrova_station', c.oid, p.privilege_type) "
            "        OR (p.privilege_type IN ('INSERT', 'UPDATE') "
            "            AND has_any_column_privilege('kestrova_station', c.oid, p.privilege_type))) "
            " ORDER BY 1")));
        // Each entry is a table and a privilege, such as cust:UPDATE. The query also asks for
        // column privileges, since a grant on a single column does not show in
        // has_table_privilege; only INSERT and UPDATE are asked that way, as DELETE and TRUNCATE
        // have no column form.
        QStringList writable;
        while (q.next())
            writable << q.value(0).toString();
        // None: the program writes through procedures only.
        const QStringList expected;
        QCOMPARE(writable, expected);
        // Every program function that PUBLIC may run (none), and every one
        // that writes yet runs as its caller (none).
        QVERIFY(q.exec(QStringLiteral(
            "SELECT p.proname FROM pg_proc p "
            " WHERE p.pronamespace = 'public'::regnamespace "
            "   AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_proc'::regclass "
            "                      AND d.objid = p.oid AND d.deptype = 'e') "
            "   AND (has_function_privilege('public', p.oid, 'EXECUTE') "
            "        OR (NOT p.prosecdef AND p.prosrc ~* '\\m(insert|update|delete)\\M' "
            "            AND p.prorettype <> 'trigger'::regtype AND p.proname <> 'kestrova_grant_station'))")));
        // The query leaves out functions owned by an extension. A function counts as writing when
        // its source holds insert, update or delete as a whole word, in any case, so "updated"
        // does not match. Trigger functions and kestrova_grant_station are exempt from the caller
        // rule but not from the PUBLIC rule.
        QStringList open;
        while (q.next())
            open << q.value(0).toString();
        // The names are joined into the message so that a failure says which functions break the
        // rule.
        QVERIFY2(open.isEmpty(), qPrintable(open.join(QStringLiteral(", "))));
    }
};

QTEST_GUILESS_MAIN(tst_station_role)
#include "tst_station_role.moc"
