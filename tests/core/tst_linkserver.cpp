// Server calls with the shared error handling, the data-class pattern and the
// password-guarded delete, against the test cluster (and, for a stopped
// server, a cluster of this test's own).

#include "dataclass.h"
#include "decimal.h"
#include "datamodule1.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "mycommon.h"
#include "privatecluster.h"
#include "recordset.h"
#include "scriptedseam.h"
#include "storedproc.h"
#include "testserver.h"
#include "tlinkserver_status.h"

#include <QSqlQuery>
#include <QThread>
#include <QtTest>

namespace {

// The schema each test starts with. st_test_savecode logs the call first, then adds (1), changes
// (2) or deletes (any other number). An add returns 1 if the code exists in any case, so "a1"
// meets "A1", and 2 if the name exists. The sleep comes last, after the writes, so a call cut off
// during it has changes to roll back.
const char* test_schema = R"sql(
CREATE TABLE test_codes (code varchar(10) PRIMARY KEY, name varchar(30) UNIQUE, c1 varchar(50), n1 numeric(9,2));
CREATE TABLE test_calls (id serial PRIMARY KEY, op integer, c1 varchar(50));
CREATE TABLE test_times (t timestamp);
INSERT INTO test_times VALUES ('2026-01-01 08:00'), ('2026-01-02 08:00'), ('2026-01-03 08:00');
CREATE FUNCTION st_test_savecode(OUT return_value integer, IN addorupdate integer, IN code varchar,
                                 IN name varchar, IN c1 varchar, IN n1 numeric, IN slow float8)
LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO test_calls (op, c1) VALUES (addorupdate, st_test_savecode.c1);
    IF addorupdate = 1 THEN
        IF EXISTS (SELECT 1 FROM test_codes t WHERE upper(t.code) = upper(st_test_savecode.code)) THEN
            return_value := 1; RETURN;
        END IF;
        IF EXISTS (SELECT 1 FROM test_codes t WHERE t.name = st_test_savecode.name) THEN
            return_value := 2; RETURN;
        END IF;
        INSERT INTO test_codes VALUES (st_test_savecode.code, st_test_savecode.name, st_test_savecode.c1,
                                       st_test_savecode.n1);
    ELSIF addorupdate = 2 THEN
        UPDATE test_codes t SET name = st_test_savecode.name, c1 = st_test_savecode.c1
         WHERE t.code = st_test_savecode.code;
    ELSE
        DELETE FROM test_codes t WHERE t.code = st_test_savecode.code;
    END IF;
    PERFORM pg_sleep(coalesce(slow, 0));
    return_value := 0;
END $$;
)sql";

// A master-data class in the pattern: code and name, refusals 1 and 2.
class CodeClass : public DataClass {
public:
    // Describes each parameter once and ties it to a member, whose current value is sent on every
    // save. column() names the list field that mirrors the value; the second argument true marks
    // the key, which a change leaves as it is in the list.
    explicit CodeClass(const QString& procedure = QStringLiteral("st_test_savecode;1")) : DataClass(procedure)
    {
        operation_param();
        text("@code", code, 10).column(QStringLiteral("code"), true);
        text("@name", name, 30).column(QStringLiteral("name"));
        text("@c1", c1, 50).column(QStringLiteral("c1"));
        // n1 and slow have no column: they go to the procedure but are not mirrored into a list.
        decimal("@n1", n1, 9, 2);
        float8("@slow", slow);
        // Maps a return value of the procedure to the answer of save() and its message. A return
        // value of 1 becomes the answer "2", because "1" is the answer for success; 2 becomes "3".
        add_refusal(1, QStringLiteral("2"), QStringLiteral("代號已存在！！！"));
        add_refusal(2, QStringLiteral("3"), QStringLiteral("名稱已存在！！！"));
        set_failure_texts(QStringLiteral("無法保存資料，請重新保存！！！"), QStringLiteral("無法刪除資料，請重新刪除！！！"));
    }

    // The values for the next save. They stay as they are after it, so a test that wants empty
    // fields again calls clear().
    QString code;
    QString name;
    QString c1;
    Decimal n1;
    // Seconds the procedure sleeps before it returns; 0 means no delay.
    double slow = 0;
};

// A procedure that does not exist until a test creates it.
class NotYet : public DataClass {
public:
    // Two objects of this class name the same procedure, so a test can see how each one recovers
    // once the procedure exists.
    NotYet() : DataClass(QStringLiteral("st_test_notyet;1")) { operation_param(); }
};

// Asks through the program's own connection and not through the test's. -1 stands for a failed
// query, which keeps a broken connection from looking like an empty table.
int count(const TestDatabase& db, const QString& sql)
{
    QSqlQuery q(TDataModule1::instance()->ADOConnection.database());
    if (!q.exec(sql) || !q.next())
        return -1;
    Q_UNUSED(db);
    return q.value(0).toInt();
}

// Gives the server process behind the program's connection, so that a test can end exactly that
// one. It has to be read while the connection still works; -1 means it could not be read.
int gui_backend_pid()
{
    QSqlQuery q(TDataModule1::instance()->ADOConnection.database());
    return q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next() ? q.value(0).toInt() : -1;
}

}  // namespace

// Each test works on its own database with the test schema and a new data module. LinkState and
// the login values are global, so what a test changes there stays until it is set again; init()
// restores the online state and removes the callbacks.
class tst_linkserver : public QObject {
    Q_OBJECT

private slots:
    // Without the test cluster this fails once, with the reason, and Qt Test skips the test
    // functions.
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
    }

    void init()
    {
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        QString error;
        QVERIFY2(db_->exec(QString::fromUtf8(test_schema), &error), qPrintable(error));
        module_ = std::make_unique<TDataModule1>();
        module_->ADOConnection.configure(db_->spec());
        LinkState::instance().set_online(true);
        // Some tests install callbacks that capture their local variables by reference. Left in
        // place, they would write to variables that no longer exist, so each test starts without
        // them.
        LinkState::instance().start_reconnect = nullptr;
        LinkState::instance().restart_heartbeat = nullptr;
    }

    // The module holds a connection to the test database, so it is released first.
    void cleanup()
    {
        module_.reset();
        db_.reset();
    }

    // --- Error classification and the link handling ---------------------------

    void classify_error_data()
    {
        // The codes are 1 for a lost link, 2 for a time-out and 10 for anything else. They are
        // found from words in the text alone.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        QTest::newRow("lost link") << "連接失敗：server closed the connection" << 1;
        QTest::newRow("network error") << "[DBNETLIB]一般性網絡錯誤" << 1;
        QTest::newRow("time-out") << "超時：canceling statement due to statement timeout" << 2;
        // A text with both marks counts as a lost link, although the time-out stands first in it.
        QTest::newRow("both words") << "超時 連接失敗" << 1;
        QTest::newRow("other") << "重復鍵：duplicate key value" << 10;
        // The marks are the Chinese words. An English driver text without them is an ordinary
        // error, even when it speaks of a connection.
        QTest::newRow("english only") << "connection refused" << 10;
        QTest::newRow("empty") << "" << 10;
    }

    void classify_error()
    {
        QFETCH(QString, text);
        QFETCH(int, code);
        QCOMPARE(Tlinkserver_status::classify_error(text), code);
    }

    void handle_db_error_data()
    {
        // caller_shows is the result of the function: true leaves the message to the caller, false
        // means the error has been handled as a link problem.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("caller_shows");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("online_after");
        const QString question = QStringLiteral("服務器已中斷連接，是否重新連接？");
        QTest::newRow("lost link") << "連接失敗：x" << false << QStringList{question} << false;
        QTest::newRow("network error") << "一般性網絡錯誤" << false << QStringList{question} << false;
        // A time-out takes the program offline as a lost link does, but it shows a plain message
        // and asks nothing.
        QTest::newRow("time-out") << "超時：x" << false << QStringList{QStringLiteral("查詢超時，可能查詢數據較多！！！")}
                                  << false;
        QTest::newRow("other error") << "syntax error at or near \"'%\"" << true << QStringList() << true;
    }

    void handle_db_error()
    {
        QFETCH(QString, text);
        QFETCH(bool, caller_shows);
        QFETCH(QStringList, shown);
        QFETCH(bool, online_after);
        ScriptedSeam seam;
        int restarted = 0;
        // Counts how often the heartbeat is started again. In the program this callback belongs to
        // the main window's side; here nothing else sets it.
        LinkState::instance().restart_heartbeat = [&] { ++restarted; };
        // The leading :: is needed because the test method has the same name and would hide the
        // function under test.
        QCOMPARE(::handle_db_error(nullptr, text), caller_shows);
        QCOMPARE(seam.texts(), shown);
        QCOMPARE(login().login_online.load(), online_after);
        QCOMPARE(LinkState::instance().server_status_text(),
                 online_after ? LinkState::text_online : LinkState::text_offline);
        // Only the question can be answered with No. The time-out message must not be held to the
        // restart count, so the check depends on the text shown.
        if (!shown.isEmpty() && shown.first().contains(QStringLiteral("是否重新連接"))) {
            // Answered No (the default): the heartbeat starts again.
            QCOMPARE(seam.messages().first().default_button, seam::No);
            QCOMPARE(restarted, 1);
        }
    }

    void handle_link_error_code_data()
    {
        // The wording here starts with 伺服器, whereas handle_db_error asks with 服務器. The exact text
        // therefore shows which of the two functions handled an error.
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("caller_shows");
        QTest::addColumn<QString>("shown");
        QTest::newRow("1") << 1 << false << "伺服器已中斷連接，是否重新連接？";
        QTest::newRow("2") << 2 << false << "伺服器或網路繁忙,請重試！！！";
        QTest::newRow("10") << 10 << true << "";
    }

    void handle_link_error_code()
    {
        QFETCH(int, code);
        QFETCH(bool, caller_shows);
        QFETCH(QString, shown);
        ScriptedSeam seam;
        QCOMPARE(::handle_link_error_code(nullptr, code), caller_shows);
        QCOMPARE(seam.texts(), shown.isEmpty() ? QStringList() : QStringList{shown});
        if (code == 2)
            QCOMPARE(seam.messages().first().title, QStringLiteral("警告"));
        // The online state follows the result: for codes 1 and 2 the caller shows nothing and the
        // program is offline, for 10 it stays online.
        QCOMPARE(login().login_online.load(), caller_shows);
    }

    void ask_reconnect()
    {
        ScriptedSeam seam;
        // While online there is nothing to reconnect: the answer is false and no question appears.
        QVERIFY(!::ask_reconnect(nullptr));
        QCOMPARE(seam.texts(), QStringList());

        LinkState::instance().set_online(false);
        int started = 0;
        LinkState::instance().start_reconnect = [&] { ++started; };
        QVERIFY(!::ask_reconnect(nullptr));  // No, the default
        QCOMPARE(started, 0);
        seam.answer(seam::Yes);
        QVERIFY(::ask_reconnect(nullptr));
        QCOMPARE(started, 1);
        // The reconnect finishes later: still offline for the caller.
        QVERIFY(!login().login_online);
        QCOMPARE(seam.texts().size(), 2);

        // Without a main window there is nothing that could reconnect.
        LinkState::instance().start_reconnect = nullptr;
        // With no callback to call, Yes cannot start anything: the result is false and a status
        // message takes the place of the reconnect.
        QSignalSpy status(&LinkState::instance(), &LinkState::status_message);
        seam.answer(seam::Yes);
        QVERIFY(!::ask_reconnect(nullptr));
        QCOMPARE(status.count(), 1);
    }

    // --- Queries and procedures with the shared handling ----------------------

    void open_query_reports_each_failure_once_data()
    {
        // Each failure may show one box at most. For link problems that is the link's message, and
        // the caller's own text must not follow it.
        QTest::addColumn<QString>("case_name");
        QTest::addColumn<QString>("failure_text");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("online_after");
        QTest::newRow("opens") << "ok" << "無法獲取資料！！！" << QStringList() << true;
        QTest::newRow("sql error") << "bad" << "無法獲取資料！！！" << QStringList{QStringLiteral("無法獲取資料！！！")} << true;
        // An empty failure text turns the box off; the failure is then known only from the result.
        QTest::newRow("sql error, no text") << "bad" << "" << QStringList() << true;
        QTest::newRow("time-out") << "slow" << "無法獲取資料！！！"
                                  << QStringList{QStringLiteral("伺服器或網路繁忙,請重試！！！")} << false;
        QTest::newRow("lost link") << "lost" << "無法獲取資料！！！"
                                   << QStringList{QStringLiteral("伺服器已中斷連接，是否重新連接？")} << false;
    }

    void open_query_reports_each_failure_once()
    {
        QFETCH(QString, case_name);
        QFETCH(QString, failure_text);
        QFETCH(QStringList, shown);
        QFETCH(bool, online_after);
        RecordSet query;
        // The statement has one placeholder. The other statements below keep one as well, because
        // all of them are opened with the same bound value.
        QString sql = QStringLiteral("SELECT code, name FROM test_codes WHERE name <> ?");
        if (case_name == QLatin1String("bad"))
            sql = QStringLiteral("SELECT no_such_column FROM test_codes WHERE name <> ?");
        if (case_name == QLatin1String("slow")) {
            // Limits statements on the program's connection to 200 ms, so the three-second sleep
            // below is cancelled by the server.
            QSqlQuery(module_->ADOConnection.database()).exec(QStringLiteral("SET statement_timeout = 200"));
            sql = QStringLiteral("SELECT pg_sleep(3) WHERE ?::text IS NOT NULL");
        }
        // The backend is ended through the test's own connection. The program's side does not know
        // of it until the query below fails.
        if (case_name == QLatin1String("lost"))
            QVERIFY(db_->exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(gui_backend_pid())));
        ScriptedSeam seam;
        // A value with a quote, a percent sign and Chinese goes through bound.
        const bool ok = Tlinkserver_status::open_query(nullptr, &query, sql, failure_text,
                                                       {QStringLiteral("甲'乙%")});
        // The quote and the percent sign in the value would upset a statement put together as
        // text. Bound, they cannot change the SQL, so only the rows meant to fail do so.
        QCOMPARE(ok, case_name == QLatin1String("ok"));
        QCOMPARE(seam.texts(), shown);
        QCOMPARE(login().login_online.load(), online_after);
        if (ok)
            QVERIFY(query.is_active());
    }

    void open_dated_query_binds_the_dates()
    {
        RecordSet query;
        ScriptedSeam seam;
        // The dates are found by name and {1} fills the question mark. BETWEEN includes both ends:
        // the rows of 1 and 2 January at 08:00 match and that of 3 January does not, which gives
        // 2. The quoted ':date1' must come back as plain text.
        QVERIFY(Tlinkserver_status::open_dated_query(
            nullptr, &query, QStringLiteral("SELECT t, ':date1' AS literal FROM test_times WHERE t BETWEEN :date1 AND :date2 AND ? = 1"),
            QDateTime(QDate(2026, 1, 1), QTime(8, 0)), QDateTime(QDate(2026, 1, 2), QTime(8, 0)), QStringLiteral("x"), {1}));
        QCOMPARE(query.record_count(), 2);
        QCOMPARE(query.value(0, QStringLiteral("literal")).toString(), QStringLiteral(":date1"));
        QCOMPARE(query.value(0, QStringLiteral("t")).toDateTime(), QDateTime(QDate(2026, 1, 1), QTime(8, 0)));
    }

    void run_select_data()
    {
        QTest::addColumn<QString>("case_name");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("opens") << "ok" << QStringList();
        // The message is built around the name the caller passes, here 用戶.
        QTest::newRow("other error") << "bad" << QStringList{QStringLiteral("無法獲取用戶的資料！！！")};
        // run_select asks with the words that start with 服務器, unlike open_query above, which uses
        // the 伺服器 text for the same loss.
        QTest::newRow("lost link") << "lost" << QStringList{QStringLiteral("服務器已中斷連接，是否重新連接？")};
    }

    void run_select()
    {
        QFETCH(QString, case_name);
        QFETCH(QStringList, shown);
        if (case_name == QLatin1String("lost"))
            QVERIFY(db_->exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(gui_backend_pid())));
        RecordSet query;
        ScriptedSeam seam;
        // Both statements take one value, so the call below is the same in each case. The failing
        // one names a column that staff does not have.
        const QString sql = case_name == QLatin1String("bad") ? QStringLiteral("SELECT * FROM staff WHERE nothing = ?")
                                                              : QStringLiteral("SELECT * FROM staff WHERE userid <> ?");
        const bool ok = ::run_select(nullptr, &query, module_->ADOConnection.database(), sql, QStringLiteral("用戶"),
                                     {QStringLiteral("x")});
        QCOMPARE(ok, case_name == QLatin1String("ok"));
        QCOMPARE(seam.texts(), shown);
        // The record set is looked at only after a success; in the two failing cases it holds
        // nothing to test.
        if (ok)
            QVERIFY(query.record_count() > 0);
    }

    void prepare_proc_frees_a_failed_procedure()
    {
        ScriptedSeam seam;
        ServerLink& link = module_->ADOConnection;
        const NotYet missing;
        std::unique_ptr<StoredProc> proc =
            std::make_unique<StoredProc>(link, QString(), missing.procedure(), missing.signature());
        // A failed preparation also empties the caller's pointer, so a procedure that was not
        // prepared cannot be run by mistake.
        QVERIFY(!Tlinkserver_status::prepare_proc(nullptr, proc, true));
        QVERIFY(!proc);
        QCOMPARE(seam.texts(), QStringList{QStringLiteral("無法刷新參數，可能服務器已中斷！！！")});
        // A new object is needed because the first was freed. With false as the last argument the
        // failure shows no box, so the number of texts stays at 1.
        proc = std::make_unique<StoredProc>(link, QString(), missing.procedure(), missing.signature());
        QVERIFY(!Tlinkserver_status::prepare_proc(nullptr, proc, false));
        QCOMPARE(seam.texts().size(), 1);
        // The counterpart: a procedure that exists in the database is prepared, the pointer stays,
        // and it can be run.
        const Tlinkserver present;
        proc = std::make_unique<StoredProc>(link, QString(), present.procedure(), present.signature());
        QVERIFY(Tlinkserver_status::prepare_proc(nullptr, proc, true));
        QVERIFY(proc);
        QVERIFY(Tlinkserver_status::exec_proc(nullptr, *proc, QStringLiteral("x")));
    }

    void open_proc_loads_its_rows()
    {
        Tgetuser& getuser = module_->ADOStored_getuser;
        // prepare() answers with a text, and "1" means success. The parameters can be set only
        // after it.
        QCOMPARE(getuser.prepare(), QStringLiteral("1"));
        StoredProc& proc = *getuser.proc;
        proc.set_value(QStringLiteral("@userid"), QStringLiteral("ADM"));
        proc.set_value(QStringLiteral("@passwd"), QStringLiteral("not the password"));
        RecordSet rows;
        // A wrong password is not an error for the call: it opens, but with no rows. The columns
        // are known all the same, which the field lookup below depends on.
        QVERIFY(Tlinkserver_status::open_proc(nullptr, proc, QStringLiteral("x"), &rows));
        QVERIFY(rows.is_active());
        QCOMPARE(rows.record_count(), 0);
        QVERIFY(rows.field_index(QStringLiteral("BALANCE")) >= 0);
    }

    // --- Data classes ---------------------------------------------------------

    void data_class_mirrors_accepted_changes()
    {
        RecordSet list;
        // update_date is not a column of the table and not a parameter of the class. It is in the
        // list to show that a mirrored add sets it to the current time.
        QVERIFY(list.open_query(module_->ADOConnection.database(),
                                QStringLiteral("SELECT code, name, c1, localtimestamp AS update_date FROM test_codes")));
        CodeClass save;
        save.code = QStringLiteral("A1");
        save.name = QStringLiteral("甲'一%");
        save.c1 = QStringLiteral("備註");
        // One second is taken off so that rounding or a fraction of a second lost on the way
        // cannot make the mirrored time look too early.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QCOMPARE(save.save(DataClass::op_add, &list), QStringLiteral("1"));
        QCOMPARE(list.record_count(), 1);
        QCOMPARE(list.field(QStringLiteral("code")).toString(), QStringLiteral("A1"));
        QCOMPARE(list.field(QStringLiteral("name")).toString(), QStringLiteral("甲'一%"));
        QVERIFY(list.field(QStringLiteral("update_date")).toDateTime() >= before);
        // The mirrored row must be posted and not left in edit, or the user would find the list in
        // the middle of a change.
        QCOMPARE(list.state(), RecordSet::State::Browse);

        // A change writes every column but the key.
        save.code = QStringLiteral("ZZ");
        // The code "ZZ" matches no row on the server, yet the procedure returns 0 and the answer
        // is "1". The list then takes the new name but keeps "A1" as its key.
        save.name = QStringLiteral("甲二");
        QCOMPARE(save.save(DataClass::op_change, &list), QStringLiteral("1"));
        QCOMPARE(list.field(QStringLiteral("code")).toString(), QStringLiteral("A1"));
        QCOMPARE(list.field(QStringLiteral("name")).toString(), QStringLiteral("甲二"));

        // The procedure deletes by code, so the right one has to be put back first; with "ZZ" the
        // row would remain on the server.
        save.code = QStringLiteral("A1");
        QCOMPARE(save.save(DataClass::op_delete, &list), QStringLiteral("1"));
        QCOMPARE(list.record_count(), 0);
        QCOMPARE(count(*db_, QStringLiteral("SELECT count(*) FROM test_codes")), 0);

        // A change on an empty list answers "1" and touches no row.
        QCOMPARE(save.save(DataClass::op_change, &list), QStringLiteral("1"));
        QCOMPARE(list.record_count(), 0);
        // A closed list is left alone.
        list.close();
        // The procedure adds B1 on the server, and the closed list is neither opened nor filled by
        // it.
        save.code = QStringLiteral("B1");
        save.name = QStringLiteral("乙");
        QCOMPARE(save.save(DataClass::op_add, &list), QStringLiteral("1"));
        QVERIFY(!list.is_active());
    }

    // A list bound to its table (as the base pick dialog binds it) follows
    // the server only in memory: the procedure is the one writer.
    void data_class_mirror_never_writes_a_bound_list()
    {
        // These two lines prepare for the list's own insert at the end of the test, which writes
        // to the table directly and not through the procedure.
        QVERIFY(db_->allow_row_writes(QStringLiteral("test_codes")));
        QVERIFY(db_->log_in(module_->ADOConnection, QStringLiteral("ADM")));
        RecordSet list;
        QVERIFY(list.open_query(module_->ADOConnection.database(), QStringLiteral("SELECT code, name, c1 FROM test_codes")));
        // The binding keeps this pointer and asks it for the database when it needs one. The link
        // belongs to module_, which lives until cleanup(), longer than the list does.
        ServerLink* link = &module_->ADOConnection;
        list.bind_table({[link](DbError* e) { return link->database(e); }, QStringLiteral("test_codes"),
                         {QStringLiteral("code")}});
        CodeClass save;
        save.code = QStringLiteral("A1");
        save.name = QStringLiteral("甲");
        QCOMPARE(save.save(DataClass::op_add, &list), QStringLiteral("1"));
        QCOMPARE(list.record_count(), 1);
        QCOMPARE(list.field(QStringLiteral("code")).toString(), QStringLiteral("A1"));
        // One row, written by the procedure. A mirror that also wrote to the table would have
        // tried to insert "A1" a second time and hit the primary key.
        QCOMPARE(count(*db_, QStringLiteral("SELECT count(*) FROM test_codes")), 1);

        save.name = QStringLiteral("甲改");
        QCOMPARE(save.save(DataClass::op_change, &list), QStringLiteral("1"));
        QCOMPARE(list.field(QStringLiteral("name")).toString(), QStringLiteral("甲改"));
        QCOMPARE(list.state(), RecordSet::State::Browse);

        QCOMPARE(save.save(DataClass::op_delete, &list), QStringLiteral("1"));
        QCOMPARE(list.record_count(), 0);
        QCOMPARE(count(*db_, QStringLiteral("SELECT count(*) FROM test_codes")), 0);
        // Still bound: the list's own edits go on reaching the table.
        QVERIFY(list.is_bound());
        // A row appended by hand goes to the table on post(), unlike the mirrored rows before it.
        // This shows that the mirror has not removed the binding.
        QVERIFY(list.append());
        list.set_field(QStringLiteral("code"), QStringLiteral("B2"));
        list.set_field(QStringLiteral("name"), QStringLiteral("乙"));
        QVERIFY(list.post());
        QCOMPARE(count(*db_, QStringLiteral("SELECT count(*) FROM test_codes WHERE code = 'B2'")), 1);
    }

    void data_class_refusals_leave_the_list_alone()
    {
        QVERIFY(db_->exec(QStringLiteral("INSERT INTO test_codes VALUES ('A1', '甲一', '', 0)")));
        RecordSet list;
        QVERIFY(list.open_query(module_->ADOConnection.database(), QStringLiteral("SELECT code, name FROM test_codes")));
        CodeClass save;
        ScriptedSeam seam;
        // "a1" differs from the stored "A1" only in case. The procedure returns 1 for it, and
        // save() answers "2".
        save.code = QStringLiteral("a1");
        save.name = QStringLiteral("新名");
        QCOMPARE(save.save(DataClass::op_add, &list), QStringLiteral("2"));
        save.code = QStringLiteral("B1");
        save.name = QStringLiteral("甲一");
        // The code is free but the name is taken: the procedure returns 2 and the answer is "3".
        // The last argument true asks for the refusal to be shown.
        QCOMPARE(save.save(DataClass::op_add, &list, nullptr, true), QStringLiteral("3"));
        // last_return_value() gives the number of the procedure itself, 2, and not the answer "3"
        // that it was mapped to.
        QCOMPARE(save.last_return_value(), 2);
        QCOMPARE(list.record_count(), 1);
        // Only the second refusal appears, because the first save did not ask for a box.
        QCOMPARE(seam.texts(), QStringList{QStringLiteral("名稱已存在！！！")});
    }

    void data_class_prepares_again_after_a_failed_preparation()
    {
        NotYet older;
        // Without a window save() answers with the text of the error. With one, as below, it shows
        // a box and answers with an empty string, so a caller does not report the failure twice.
        const QString first = older.save(DataClass::op_add, nullptr);
        QVERIFY(first != QLatin1String("1") && !first.isEmpty());
        QVERIFY(!older.is_prepared());

        ScriptedSeam seam;
        NotYet newer;
        QWidget window;
        QCOMPARE(newer.save(DataClass::op_add, nullptr, &window), QString());
        QCOMPARE(seam.texts(), QStringList{QStringLiteral("無法刷新參數，可能服務器已中斷！！！")});
        // From here on the procedure exists. Both objects have failed once, and both must prepare
        // again by themselves on the next save instead of keeping the failure.
        QVERIFY(db_->exec(QStringLiteral("CREATE FUNCTION st_test_notyet(OUT return_value integer, IN addorupdate integer) "
                                         "LANGUAGE sql AS $$ SELECT 0 $$")));
        QCOMPARE(newer.save(DataClass::op_add, nullptr, &window), QStringLiteral("1"));
        QCOMPARE(older.save(DataClass::op_add, nullptr), QStringLiteral("1"));
    }

    void data_class_sends_every_field_on_every_save()
    {
        CodeClass save;
        save.code = QStringLiteral("A1");
        save.name = QStringLiteral("甲");
        save.c1 = QStringLiteral("第一次");
        QCOMPARE(save.save(DataClass::op_add, nullptr), QStringLiteral("1"));
        // Empties the members, and c1 is not set again. If an unset field were left out of the
        // call, the first text could be sent a second time.
        save.clear();
        save.code = QStringLiteral("B1");
        save.name = QStringLiteral("乙");
        QCOMPARE(save.save(DataClass::op_add, nullptr), QStringLiteral("1"));
        QSqlQuery q(module_->ADOConnection.database());
        // The procedure logs each call with the c1 it received, so this table shows what was sent
        // and not what was stored. The order by id is the order of the calls.
        QVERIFY(q.exec(QStringLiteral("SELECT c1 FROM test_calls ORDER BY id")));
        QStringList received;
        while (q.next())
            received << q.value(0).toString();
        QCOMPARE(received, (QStringList{QStringLiteral("第一次"), QString()}));
        // toString() gives an empty string for NULL as well, so the comparison above cannot tell
        // the two apart; the server has to be asked.
        QVERIFY(q.exec(QStringLiteral("SELECT c1 IS NOT NULL FROM test_calls ORDER BY id DESC LIMIT 1")) && q.next());
        QVERIFY(q.value(0).toBool());  // sent empty, not NULL
    }

    void a_lost_link_in_the_middle_changes_nothing()
    {
        RecordSet list;
        QVERIFY(list.open_query(module_->ADOConnection.database(), QStringLiteral("SELECT code, name FROM test_codes")));
        CodeClass save;
        save.code = QStringLiteral("A1");
        save.name = QStringLiteral("甲");
        // The procedure makes its inserts and then sleeps for five seconds. The kill after 700 ms
        // is timed to fall into that sleep, with the changes made but not committed.
        save.slow = 5.0;
        // Read before the save, because the connection is busy once the call runs.
        const int pid = gui_backend_pid();
        // save() blocks this thread until the call ends, so the backend has to be ended from
        // another one, through a connection of its own.
        QThread* killer = QThread::create([&] {
            QThread::msleep(700);
            testserver::run_sql(db_->name(), QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
        });
        killer->start();
        ScriptedSeam seam;
        QWidget window;
        // The empty answer tells the caller that the failure has already been shown.
        QCOMPARE(save.save(DataClass::op_add, &list, &window), QString());
        // The thread uses local variables by reference and must have ended before it is deleted
        // and they go out of scope.
        QVERIFY(killer->wait(10000));
        delete killer;
        // Reported once as a lost link, never with the class's own text.
        QCOMPARE(seam.texts(), QStringList{QStringLiteral("伺服器已中斷連接，是否重新連接？")});
        QCOMPARE(list.record_count(), 0);
        QCOMPARE(list.state(), RecordSet::State::Browse);
        // The old connection was cut. Configuring it again lets the counts below run on a new one.
        module_->ADOConnection.configure(db_->spec());
        // The procedure had inserted into both tables before it slept, so two counts of 0 show
        // that the server rolled the whole call back.
        QCOMPARE(count(*db_, QStringLiteral("SELECT count(*) FROM test_codes")), 0);
        QCOMPARE(count(*db_, QStringLiteral("SELECT count(*) FROM test_calls")), 0);
    }

    // --- Password-guarded delete ------------------------------------------------

    void delete_with_password_data()
    {
        // The user's password as set before the delete ("" the test
        // network's "clk1"); "old:" in front stores it as hashes were stored
        // before passwords were digested.
        QTest::addColumn<QString>("stored");
        // What the user types. The table column after it is the name the delete is asked for,
        // which has to be one the program knows.
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("session");  // whose login session the call carries
        QTest::addColumn<bool>("right");       // CLERK may use 折讓管理 (N855)
        // Only a wrong password shows this text. The other refusals below give false without a
        // box.
        const QStringList wrong{QStringLiteral("密碼錯誤")};
        // The row the others vary: each refusal below differs from it in one or two columns, which
        // name the cause.
        QTest::newRow("right password") << "" << "clk1" << "折讓" << true << true << QStringList() << true << "CLK" << true;
        QTest::newRow("wrong password") << "" << "CLK1" << "折讓" << true << false << wrong << false << "CLK" << true;
        QTest::newRow("empty password") << "" << "" << "折讓" << true << false << wrong << false << "CLK" << true;
        QTest::newRow("table not on the list") << "" << "clk1" << "staff" << true << false << QStringList() << false << "CLK" << true;
        // The table argument is compared as a whole with the names allowed. A text with a
        // statement in it is no such name, so nothing is deleted and staff is still there
        // afterwards.
        QTest::newRow("sql in the table name") << "" << "clk1" << "artrans; drop table staff" << true << false
                                               << QStringList() << false << "CLK" << true;
        // Without confirmation the result is true although nothing was deleted. A caller cannot
        // take true as proof that the record is gone.
        QTest::newRow("not confirmed") << "" << "clk1" << "折讓" << false << true << QStringList() << false << "CLK" << true;
        // The password checked is the login session's user's: another
        // user's is wrong, and a group without 折讓管理 deletes nothing.
        QTest::newRow("the administrator's password") << "" << "adm1" << "折讓" << true << false << wrong << false
                                                      << "CLK" << true;
        QTest::newRow("a group without the menu item")
            << "" << "clk1" << "折讓" << true << false << QStringList() << false << "CLK" << false;
        QTest::newRow("another user's session")
            << "" << "adm1" << "折讓" << true << false << QStringList() << false << "ADM" << true;

        // Every character of a long password counts, also past the 36 that
        // fill the 72 bytes bcrypt reads.
        const QString p30 = QStringLiteral("abcdefghij0123456789ABCDEFGHIJ");
        // 30 and 30 characters. The first 36 are p30 and "KLMNOP", so the case that types only
        // those agrees with the stored password as far as it goes.
        const QString p60 = p30 + QStringLiteral("KLMNOPQRST9876543210klmnopqrst");
        // The last character, "t", becomes "u" and the 59 before it stay the same.
        const QString p60_last = p60.left(59) + QLatin1Char('u');
        // Each of these characters takes three bytes in UTF-8, so 30 of them are 90 bytes, more
        // than bcrypt's 72.
        const QString cjk30 = QString(30, QChar(0x5bc6));  // 密 x 30
        QTest::newRow("30 characters") << p30 << p30 << "折讓" << true << true << QStringList() << true << "CLK" << true;
        QTest::newRow("60 characters") << p60 << p60 << "折讓" << true << true << QStringList() << true << "CLK" << true;
        QTest::newRow("60, the last one differs") << p60 << p60_last << "折讓" << true << false << wrong << false << "CLK" << true;
        QTest::newRow("60, only the first 36 typed") << p60 << p60.left(36) << "折讓" << true << false << wrong
                                                     << false << "CLK" << true;
        QTest::newRow("30 Chinese characters") << cjk30 << cjk30 << "折讓" << true << true << QStringList() << true << "CLK" << true;
        QTest::newRow("old hash, right password") << "old:" + p30 << p30 << "折讓" << true << true << QStringList()
                                                  << true << "CLK" << true;
        // Replaces only the first character, so the password keeps its length and must still be
        // refused.
        QTest::newRow("old hash, wrong password") << "old:" + p30 << "x" + p30.mid(1) << "折讓" << true << false << wrong
                                                  << false << "CLK" << true;
    }

    // Prepares one discount record, the group's right, the session and the stored password, then
    // makes one call and compares the result, the boxes, the table and the log with the row.
    void delete_with_password()
    {
        QFETCH(QString, stored);
        QFETCH(QString, password);
        QFETCH(QString, table);
        QFETCH(bool, confirm);
        QFETCH(bool, result);
        QFETCH(QStringList, shown);
        QFETCH(bool, deleted);
        QFETCH(QString, session);
        QFETCH(bool, right);
        QVERIFY(db_->exec(QStringLiteral("INSERT INTO artrans (id, clno, refee) VALUES (41, 'CA1', 12.50)")));
        // The discount list is under 折讓管理 (N855).
        if (right)
            QVERIFY(db_->exec(QStringLiteral("UPDATE stagg_kestrova SET \"CLERK\" = true WHERE item_id = '855'")));
        // The session belongs to the user the row names, while login_userid is CLK in every case.
        // That is how the row with another user's session comes about.
        QVERIFY(db_->log_in(module_->ADOConnection, session));
        if (!stored.isEmpty()) {
            // Scrambled passwords are hexadecimal: safe inside the statement.
            const bool old_hash = stored.startsWith(QLatin1String("old:"));
            // mid(4) removes the mark "old:". The rest is scrambled in the same way as for a
            // login, so it can be compared with what the program sends.
            const QString scrambled = scramble_login_password(old_hash ? stored.mid(4) : stored);
            QString error;
            // The old form stores a bcrypt hash of the scrambled password, made with cost 4, the
            // lowest, to save time. The other writes the scrambled password itself into the
            // column.
            QVERIFY2(db_->exec(old_hash ? QStringLiteral("UPDATE staff SET passwd = crypt('%1', gen_salt('bf', 4)) "
                                                         "WHERE userid = 'CLK'")
                                                  .arg(scrambled)
                                        : QStringLiteral("UPDATE staff SET passwd = '%1' WHERE userid = 'CLK'")
                                                  .arg(scrambled),
                               &error),
                     qPrintable(error));
        }
        login().login_userid = QStringLiteral("CLK");
        login().login_station_code = QStringLiteral("NA0");
        login().login_network = QStringLiteral("na");
        ScriptedSeam seam;
        const QString memo = QStringLiteral("流水號為41,借方金額為12.5元");
        QCOMPARE(::delete_with_password(nullptr, QString(), QStringLiteral("折讓"), confirm, password, memo, table), result);
        QCOMPARE(seam.texts(), shown);
        // Exactly one record was inserted above, so 0 means it was deleted and 1 that it is still
        // there.
        QCOMPARE(count(*db_, QStringLiteral("SELECT count(*) FROM artrans")), deleted ? 0 : 1);
        // The staff table must survive in each case, above all in the one whose table name
        // contains a statement.
        QCOMPARE(count(*db_, QStringLiteral("SELECT count(*) FROM staff")) > 0, true);
        if (deleted) {
            // An empty document number still sends the subject, memo and
            // table, and the log says who deleted what.
            QSqlQuery q(module_->ADOConnection.database());
            QVERIFY(q.exec(QStringLiteral("SELECT name, userid, jobno, loc_code, descriptio, network FROM log")) && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("折讓"));
            QCOMPARE(q.value(1).toString(), QStringLiteral("CLK"));
            QCOMPARE(q.value(2).toString(), QString());
            QCOMPARE(q.value(3).toString(), QStringLiteral("NA0"));
            QCOMPARE(q.value(4).toString(), memo);
            QCOMPARE(q.value(5).toString(), QStringLiteral("na"));
        }
    }

    void a_failed_key_check_lets_no_duplicate_through()
    {
        // The check cannot run and answers "free"; the save must still fail,
        // because the server's unique index compares codes without case.
        TDataModule1 unreachable;
        // Same database and user as before, but port 1 of this machine, where no server is
        // expected to listen, so the connection fails.
        ConnectionSpec nowhere = db_->spec();
        nowhere.host = QStringLiteral("127.0.0.1");
        nowhere.port = 1;
        unreachable.ADOConnection.configure(nowhere);
        QVERIFY(db_->exec(QStringLiteral("INSERT INTO cc (ccno, remark) VALUES ('CA', '現金')")));
        // "CA" was inserted a line above, so true is not a finding but what the check answers when
        // it cannot ask the server.
        QVERIFY(unreachable.key_is_free(QStringLiteral("[cc]"), QStringLiteral("ccno"), QStringLiteral("ca")));

        QVERIFY(db_->log_in(module_->ADOConnection, QStringLiteral("ADM")));
        RecordSet list;
        QVERIFY(list.open_query(module_->ADOConnection.database(), QStringLiteral("SELECT * FROM cc")));
        ServerLink& link = module_->ADOConnection;
        // The list writes to the table itself here. Its post() sends the insert that meets the
        // unique index.
        list.bind_table({[&link](DbError* e) { return link.database(e); }, QStringLiteral("cc"),
                         {QStringLiteral("ccno")}});
        // Counted before the append, since the new row belongs to the list until it is cancelled.
        const int rows = list.record_count();
        QVERIFY(list.append());
        list.set_field(QStringLiteral("ccno"), QStringLiteral("ca"));
        list.set_field(QStringLiteral("remark"), QStringLiteral("重複的現金"));
        DbError error;
        QVERIFY(!list.post(&error));
        // The kind lets a caller tell a duplicate from other errors without reading the text.
        QCOMPARE(error.kind, DbError::Kind::Duplicate);
        QVERIFY(error.text.startsWith(QStringLiteral("重復鍵")));
        // After a failed post() the row is still being edited. Cancelling it brings the list back
        // to the rows it had.
        list.cancel();
        QCOMPARE(list.record_count(), rows);
    }

    // --- Placeholders -------------------------------------------------------------

    void bind_placeholders_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QVariantList>("values");
        // Names are matched without regard to case, so ":DATE2" takes the value of date2.
        QTest::newRow("two dates") << "a between :date1 and :DATE2" << "a between ? and ?" << QVariantList{1, 2};
        // The values follow the order of the placeholders in the text, not that of the names:
        // date2 comes first, so the list is 2, 1.
        QTest::newRow("reversed") << ":date2 > :date1" << "? > ?" << QVariantList{2, 1};
        // Named and plain placeholders are merged into one list. The question marks take "p" and
        // "q" in turn, and the date goes between them because it stands there in the text.
        QTest::newRow("mixed with ?") << "x = ? and t > :date1 and y = ?" << "x = ? and t > ? and y = ?"
                                      << QVariantList{QStringLiteral("p"), 1, QStringLiteral("q")};
        // A name inside quotes is text and stays, so only the second one is bound.
        QTest::newRow("in quotes") << "x = ':date1' and t > :date1" << "x = ':date1' and t > ?" << QVariantList{1};
        // The double colon of a cast does not begin a placeholder, neither after the column nor
        // right after the bound name.
        QTest::newRow("a cast") << "t::date = :date1::date" << "t::date = ?::date" << QVariantList{1};
        // A name without a value is left in the statement and binds nothing.
        QTest::newRow("unknown name") << "t = :other" << "t = :other" << QVariantList{};
    }

    void bind_placeholders()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QFETCH(QVariantList, values);
        QVariantList bound;
        // Every row gets the same two dates and the same two plain values. Most of them have no
        // question mark, so values left over must not turn up in the bound list.
        QCOMPARE(::bind_placeholders(sql, {{QStringLiteral("date1"), 1}, {QStringLiteral("date2"), 2}},
                                     {QStringLiteral("p"), QStringLiteral("q")}, &bound),
                 expected);
        QCOMPARE(bound, values);
    }

    // --- The server stops under the program --------------------------------------

    void a_stopped_server_takes_the_program_offline()
    {
        // A private cluster, because the shared one is still needed by the other tests. The module
        // is declared after it and so closes its connection before the cluster goes.
        PrivateCluster cluster;
        QVERIFY2(cluster.start(), qPrintable(cluster.error()));
        TDataModule1 module;
        module.ADOConnection.configure(cluster.spec());
        LinkState::instance().set_online(true);
        RecordSet query;
        ScriptedSeam seam;
        // Opens the connection while the server runs, so that the second query fails on a link
        // that had worked.
        QVERIFY(Tlinkserver_status::open_query(nullptr, &query, QStringLiteral("SELECT 1 AS one"), QStringLiteral("無法打開")));
        QVERIFY2(cluster.stop(), qPrintable(cluster.error()));

        QVERIFY(!Tlinkserver_status::open_query(nullptr, &query, QStringLiteral("SELECT 1 AS one"), QStringLiteral("無法打開")));
        // Only the link's question appears; the text 無法打開 passed with the query is not shown for a
        // lost link.
        QCOMPARE(seam.texts(), QStringList{QStringLiteral("伺服器已中斷連接，是否重新連接？")});
        QVERIFY(!login().login_online);
        QCOMPARE(LinkState::instance().server_status_text(), LinkState::text_offline);

        seam.clear();
        // run_select handles its error on its own path and asks again, in its own wording,
        // although the program is already offline.
        QVERIFY(!::run_select(nullptr, &query, module.ADOConnection.database(), QStringLiteral("SELECT 1"),
                              QStringLiteral("x")));
        QCOMPARE(seam.texts(), QStringList{QStringLiteral("服務器已中斷連接，是否重新連接？")});
    }

private:
    // Declared before the module, so that the database is destroyed after it even without
    // cleanup().
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<TDataModule1> module_;
};

QTEST_MAIN(tst_linkserver)
#include "tst_linkserver.moc"
