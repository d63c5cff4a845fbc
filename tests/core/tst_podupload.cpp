// The upload of the local scan buffer: a workstation folder's real local
// database, a database of the test cluster, and for the server that goes
// away mid-upload a cluster of this test's own.

#include "admin_server.h"
#include "d_insertpod.h"
#include "datamodule1.h"
#include "datamodule_m.h"
#include "localpod.h"
#include "pgcall.h"
#include "loginvalues.h"
#include "podupload.h"
#include "privatecluster.h"
#include "recordid.h"
#include "recordset.h"
#include "scriptedseam.h"
#include "serverlink.h"
#include "testserver.h"
#include "teststation.h"
#include "trywait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QThread>
#include <QTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <atomic>
#include <signal.h>
#include <functional>
#include <thread>

namespace {

const QString local_name = QStringLiteral("tst_podupload.local");
const QString station_name = QStringLiteral("台北站");
const QString failed_text = QStringLiteral("保存數據失敗，請重新保存一次！！！");

// One buffered scan as the scan windows write it.
struct Scan {
    QString jobno{};
    QString stat_code = QStringLiteral("DF");
    QString isserver = QStringLiteral("0");
    QString c2{};
    QString dest{};
    QString remark{};
    QString mani_id{};  // made from jobno when empty
    QString stat_name = QStringLiteral("離開台北站");
    QString loc_name = QStringLiteral("台北站");
    QString ctrname = QStringLiteral("台中站");
    qlonglong n2 = 1250;  // hundredths
    QString stat_date = QStringLiteral("2024-03-05 00:00:00");
    qlonglong pcs = 1;
};

// Rows an old buffer can hold that no server stores, each with the reason it
// is set aside for.
struct Poison {
    Scan scan;
    QString reason;
};
QList<Poison> poison_rows()
{
    return {
        {{.jobno = QStringLiteral("P0") + QChar(0) + QStringLiteral("1")}, QStringLiteral("文字含有控制字元")},
        {{.jobno = "P002", .n2 = 100000000000}, QStringLiteral("重量超出範圍")},  // 1e9 kg
        {{.jobno = "P003", .pcs = 3000000000}, QStringLiteral("件數超出範圍")},
        {{.jobno = "P004", .stat_date = "2024-02-30 00:00:00"}, QStringLiteral("日期無效")},
    };
}

// A count or a text from the server, as the superuser, on its own connection.
QVariant server_value(const ConnectionSpec& spec, const QString& sql)
{
    const QString name = QStringLiteral("tst_podupload.server");
    QVariant result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        if (ServerLink::open(db, spec, nullptr)) {
            QSqlQuery q(db);
            if (!q.exec(sql))
                qWarning() << sql << q.lastError().text();
            else if (q.next())
                result = q.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

bool server_exec(const ConnectionSpec& spec, const QString& sql)
{
    const QString name = QStringLiteral("tst_podupload.server");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        if (ServerLink::open(db, spec, nullptr)) {
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok)
                qWarning() << sql << q.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// The values of a one-column query, sorted.
QStringList server_list(const ConnectionSpec& spec, const QString& sql)
{
    QStringList list = server_value(spec, QStringLiteral("SELECT coalesce(string_agg(x, ','), '') FROM (%1) s(x)").arg(sql))
                           .toString()
                           .split(QLatin1Char(','), Qt::SkipEmptyParts);
    list.sort();
    return list;
}

}  // namespace

Q_DECLARE_METATYPE(Scan)

class tst_podupload : public QObject {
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
        station_ = std::make_unique<TestStation>(testserver::socket_servername(), db_->name());
        QVERIFY2(station_->ok(), qPrintable(station_->error()));
        module_ = std::make_unique<TDataModule1>();
        // The uploader, who scanned the rows too (append).
        QVERIFY(db_->log_in(module_->ADOConnection, "ADM"));
        login().login_station_name = station_name;
        login().login_online = true;
        QSqlDatabase local = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), local_name);
        QVERIFY(TDataModule_m::open_local(local, station_->file(QStringLiteral("datas/kestrova.db"))));
        list_ = std::make_unique<RecordSet>();
    }

    void cleanup()
    {
        list_.reset();
        QSqlDatabase::database(local_name, false).close();
        QSqlDatabase::removeDatabase(local_name);
        module_.reset();
        station_.reset();
        db_.reset();
        reset_login_values();
    }

    // Which rows ask the server for an arrival at the same time, and with
    // what; nothing is carried from one row to the next.
    void companion_data()
    {
        QTest::addColumn<QString>("stat_code");
        QTest::addColumn<QString>("c2");
        QTest::addColumn<QString>("isserver");
        QTest::addColumn<QStringList>("expected");  // ctrno1, ctrname1, stat_code1, stat_name1
        const QStringList none{"", "", "", ""};
        QTest::newRow("OD with a previous station") << "OD" << "NB2" << "0" << QStringList{"NB2", "板橋站", "AF", "到達台北站"};
        QTest::newRow("OD without one") << "OD" << "" << "1" << none;
        QTest::newRow("DF asking for arrival") << "DF" << "NB2" << "1" << QStringList{"", "", "AF", "到達台北站"};
        QTest::newRow("DF not asking") << "DF" << "" << "0" << none;
        QTest::newRow("DF empty isserver") << "DF" << "" << "" << none;
        QTest::newRow("PU") << "PU" << "NB2" << "1" << none;
    }

    void companion()
    {
        QFETCH(QString, stat_code);
        QFETCH(QString, c2);
        QFETCH(QString, isserver);
        QFETCH(QStringList, expected);

        // Through a real upload, with a row asking for an arrival before it.
        append({.jobno = "JPRE", .stat_code = "DF", .isserver = "1"});
        append({.jobno = "JROW", .stat_code = stat_code, .isserver = isserver, .c2 = c2, .dest = "板橋站"});
        ScriptedSeam seam;
        QVERIFY(open_list());
        const PodUploadResult result = upload_pod_rows(nullptr, list_.get());
        QVERIFY2(result.ok(), qPrintable(result.error));

        const QString arrival = server_value(db_->spec(),
                                             "SELECT concat_ws('|', ctrno, ctrname, stat_code, stat_name) FROM pod "
                                             "WHERE jobno = 'JROW' AND stat_code = 'AF' AND stat_code <> '"
                                                 + stat_code + "'")
                                    .toString();
        QCOMPARE(arrival.isEmpty() ? none() : arrival.split('|'), expected);
        const PodCompanion c = pod_companion(stat_code, c2, "板橋站", isserver, station_name);
        QCOMPARE((QStringList{c.ctrno1, c.ctrname1, c.stat_code1, c.stat_name1}), expected);
    }

    // Every column reaches the server as the row holds it (weights from
    // hundredths, flags from their local forms), including whole-bag rows
    // without a waybill number, and the buffer ends empty.
    void upload_takes_every_row()
    {
        append({.jobno = "J001", .stat_code = "PU"});
        append({.jobno = "", .stat_code = "BD", .c2 = "2024-03-05 18:00"});
        append({.jobno = "J003", .stat_code = "OD", .c2 = "NB2", .dest = "板橋站"});
        QVERIFY(exec_local("UPDATE pod SET visible = 1, scale_weig = 5, n1 = 2, stat_time = '0930', "
                           "\"date\" = '2024-03-05 09:30:15' WHERE jobno = 'J001'"));
        ScriptedSeam seam;
        QVERIFY(open_list());

        const PodUploadResult result = upload_pod_rows(nullptr, list_.get());

        QCOMPARE(result.outcome, PodUploadResult::Outcome::Uploaded);
        QCOMPARE(result.taken, 3);
        QCOMPARE(result.refused, 0);
        QCOMPARE(list_->record_count(), 0);
        QCOMPARE(local_count(), 0);
        QVERIFY(seam.messages().isEmpty());
        QCOMPARE(server_list(db_->spec(), "SELECT stat_code || ':' || coalesce(jobno, '') FROM pod"),
                 (QStringList{"AF:J003", "BD:", "OD:J003", "PU:J001"}));
        QCOMPARE(server_value(db_->spec(),
                              "SELECT concat_ws('|', n1, n2, scale_weig, visible, isserver, stat_time, "
                              "to_char(stat_date, 'YYYY-MM-DD HH24:MI:SS'), to_char(\"date\", 'YYYY-MM-DD HH24:MI:SS'), "
                              "loc_name, length(mani_id)) FROM pod WHERE jobno = 'J001'")
                     .toString(),
                 QString("2|12.50|0.05|t|f|0930|2024-03-05 00:00:00|2024-03-05 09:30:15|台北站|14"));
    }

    // A refused row stays in the list and the buffer, the others go, and the
    // result does not read as a success.
    void refused_rows_stay_data()
    {
        QTest::addColumn<Scan>("refused");
        QTest::addColumn<QString>("server_setup");
        QTest::newRow("no record id") << Scan{.jobno = "J002", .mani_id = " "} << QString();
        QTest::newRow("waybill signed off already")
            << Scan{.jobno = "J002", .stat_code = "OK"}
            << QString("INSERT INTO pod (mani_id, jobno, stat_code) VALUES ('J002zzzzzz', 'J002', 'OK')");
        QTest::newRow("scanner-file row already uploaded")
            << Scan{.jobno = "J002", .remark = "A"}
            << QString("INSERT INTO pod (mani_id, jobno, stat_code, loc_code, stat_date, stat_time) "
                       "VALUES ('J002zzzzzz', 'J002', 'DF', 'NA2', '2024-03-05', '0930')");
    }

    void refused_rows_stay()
    {
        QFETCH(Scan, refused);
        QFETCH(QString, server_setup);
        if (!server_setup.isEmpty())
            QVERIFY(db_->exec(server_setup));
        append({.jobno = "J001"});
        append(refused);
        append({.jobno = "J003"});
        ScriptedSeam seam;
        QVERIFY(open_list());

        const PodUploadResult result = upload_pod_rows(nullptr, list_.get());

        QCOMPARE(result.outcome, PodUploadResult::Outcome::Refused);
        QVERIFY(!result.ok());
        QCOMPARE(result.taken, 2);
        QCOMPARE(result.refused, 1);
        QCOMPARE(list_->record_count(), 1);
        QCOMPARE(list_->field("jobno").toString(), QString("J002"));
        QCOMPARE(local_jobnos(), QStringList{"J002"});
        QCOMPARE(server_value(db_->spec(), "SELECT count(*) FROM pod WHERE jobno IN ('J001', 'J003')").toInt(), 2);
        QVERIFY(seam.messages().isEmpty());
    }

    // One batch, one transaction, an answer per row: among rows the server
    // takes, a row it refuses (kept), one it had already (taken, not stored
    // again) and one it refuses on its data (set aside) each get their own
    // outcome, and none undoes the others. Sent again, nothing is doubled.
    void one_batch_answers_each_row()
    {
        QVERIFY(db_->exec("CREATE TABLE calls (tx bigint)"));
        QVERIFY(db_->exec("CREATE FUNCTION seen() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                          "INSERT INTO calls VALUES (txid_current()); RETURN NEW; END $$"));
        QVERIFY(db_->exec("CREATE TRIGGER seen BEFORE INSERT ON pod FOR EACH ROW EXECUTE FUNCTION seen()"));
        append({.jobno = "J001"});
        append({.jobno = "J002", .mani_id = " "});  // no record id: answered 1
        const QString stored_before = append({.jobno = "J003"});
        QVERIFY(db_->exec("INSERT INTO pod (mani_id, jobno, stat_code) VALUES ('" + stored_before + "', 'J003', 'DF')"));
        const QString not_a_user = append({.jobno = "J004"});
        QVERIFY(exec_local("UPDATE pod SET operator = 'ZZ9' WHERE jobno = 'J004'"));
        append({.jobno = "J005", .isserver = "1"});
        QVERIFY(db_->exec("DELETE FROM calls"));
        ScriptedSeam seam;
        QVERIFY(open_list());

        const PodUploadResult result = upload_pod_rows(nullptr, list_.get());

        QCOMPARE(result.outcome, PodUploadResult::Outcome::Refused);
        QCOMPARE(result.taken, 3);
        QCOMPARE(result.refused, 1);
        QCOMPARE(result.set_aside, 1);
        QCOMPARE(local_jobnos(), QStringList{"J002"});
        QCOMPARE(list_jobnos(), QStringList{"J002"});
        QCOMPARE(refused_rows(), QStringList{not_a_user + ":掃描員「ZZ9」不是本網絡的用戶"});
        const QStringList on_server{"AF:J005:1", "DF:J001:1", "DF:J003:1", "DF:J005:1"};
        QCOMPARE(server_list(db_->spec(), "SELECT stat_code || ':' || jobno || ':' || count(*) FROM pod "
                                          "GROUP BY stat_code, jobno"),
                 on_server);
        QCOMPARE(server_value(db_->spec(), "SELECT count(DISTINCT tx) FROM calls").toInt(), 1);

        seam.clear();
        const PodUploadResult again = upload_pod_rows(nullptr, list_.get());
        QCOMPARE(again.outcome, PodUploadResult::Outcome::Refused);
        QCOMPARE(again.taken, 0);
        QCOMPARE(again.refused, 1);
        QCOMPARE(local_jobnos(), QStringList{"J002"});
        QCOMPARE(server_list(db_->spec(), "SELECT stat_code || ':' || jobno || ':' || count(*) FROM pod "
                                          "GROUP BY stat_code, jobno"),
                 on_server);
    }

    // The batch procedure itself: a record whose value is not of its
    // parameter's type, or that is no record at all, is answered with its
    // error and undoes only itself; without a login session the whole call
    // is refused and nothing is stored.
    void batch_procedure_answers_each_record()
    {
        const QJsonArray records{record("J001", "2024-03-05 09:30:00"), record("J002", "2024-02-30 00:00:00"),
                                 QJsonArray{"J003", "short"}, QString("J004"), record("J005", "2024-03-05 09:31:00")};
        const QString call = "SELECT coalesce(return_value::text, error_state) FROM st_kestrova_insertpod_rows(?::jsonb)";
        pgcall::Reply reply;
        DbError error;
        QVERIFY2(pgcall::exec(module_->ADOConnection.database(), call, {json(records)}, &reply, &error),
                 qPrintable(error.text));
        QStringList answers;
        for (int i = 0; i < reply.row_count(); ++i)
            answers << reply.value(i, 0).toString();
        QCOMPARE(answers, (QStringList{"0", "22008", "22023", "22023", "0"}));
        QCOMPARE(server_list(db_->spec(), "SELECT jobno FROM pod"), (QStringList{"J001", "J005"}));

        module_->ADOConnection.end_session();
        QVERIFY(!pgcall::exec(module_->ADOConnection.database(), call, {json(QJsonArray{record("J006")})}, &reply,
                              &error));
        QCOMPARE(error.sqlstate, QString("42501"));
        QCOMPARE(server_list(db_->spec(), "SELECT jobno FROM pod"), (QStringList{"J001", "J005"}));
    }

    // Two workstations upload the same waybills at once, in opposite
    // orders, each in one batch: neither locks the other out (a deadlock
    // would refuse a row), and each waybill's one piece leaves the station
    // once, whichever batch shipped it.
    void two_batches_of_the_same_waybills_at_once()
    {
        constexpr int waybills = 20;
        QJsonArray forward;
        QJsonArray backward;
        for (int i = 0; i < waybills; ++i) {
            const QString jobno = QString("SW%1").arg(i, 3, 10, QLatin1Char('0'));
            QVERIFY(db_->exec("INSERT INTO manifest (jobno, pcs) VALUES ('" + jobno + "', 1)"));
            forward.append(record(jobno));
            backward.prepend(record(jobno));
        }
        // Slow enough that the two batches overlap on a busy machine.
        QVERIFY(db_->exec("CREATE FUNCTION slow() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                          "PERFORM pg_sleep(0.02); RETURN NEW; END $$"));
        QVERIFY(db_->exec("CREATE TRIGGER slow AFTER INSERT ON pod FOR EACH ROW EXECUTE FUNCTION slow()"));
        auto upload_batch = [this](const QJsonArray& records, QStringList* answers) {
            ThreadConnection connection(module_->ADOConnection);
            DbError error;
            pgcall::Reply reply;
            if (!connection.open(&error)
                || !pgcall::exec(connection.database(),
                                 "SELECT coalesce(return_value::text, error_state) FROM st_kestrova_insertpod_rows(?::jsonb)",
                                 {json(records)}, &reply, &error)) {
                *answers << error.text;
                return;
            }
            for (int i = 0; i < reply.row_count(); ++i)
                *answers << reply.value(i, 0).toString();
        };
        QStringList first;
        QStringList second;
        std::thread one([&] { upload_batch(forward, &first); });
        std::thread other([&] { upload_batch(backward, &second); });
        one.join();
        other.join();

        QCOMPARE(first.size(), waybills);
        QCOMPARE(second.size(), waybills);
        const QStringList answers = first + second;
        QCOMPARE(answers.count("0"), waybills);
        QCOMPARE(answers.count("1"), waybills);
        QCOMPARE(server_value(db_->spec(), "SELECT count(*) FROM (SELECT jobno FROM pod WHERE stat_code = 'DF' "
                                           "GROUP BY jobno HAVING count(*) = 1) s")
                     .toInt(),
                 waybills);
        QCOMPARE(server_value(db_->spec(), "SELECT count(*) FROM pod").toInt(), waybills);
    }

    // A failure stops the upload after its batch with one error box: the
    // failing row and the batches not sent stay. Rows of two, so the failure
    // on J003 lands in the middle: J004, answered in the same batch, goes;
    // J005 is never sent. A failed local write keeps its whole batch, though
    // the server has it. Once the fault is gone a second upload ends the
    // work, and a row the server had already taken is not stored twice, nor
    // its companion arrival.
    void failure_stops_and_repeat_is_not_doubled_data()
    {
        QTest::addColumn<bool>("server_fails");
        QTest::addColumn<int>("taken");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<int>("on_server_after_failure");  // scan rows, arrivals not counted
        QTest::newRow("server call fails") << true << 3 << QStringList{"J003", "J005"} << 3;
        QTest::newRow("local delete fails") << false << 2 << QStringList{"J003", "J004", "J005"} << 4;
    }

    void failure_stops_and_repeat_is_not_doubled()
    {
        QFETCH(bool, server_fails);
        QFETCH(int, taken);
        QFETCH(QStringList, left);
        QFETCH(int, on_server_after_failure);
        for (int i = 1; i <= 5; ++i)
            append({.jobno = QString("J00%1").arg(i), .isserver = i == 3 ? "1" : "0"});
        if (server_fails) {
            QVERIFY(db_->exec("CREATE FUNCTION fail_j003() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                              "IF NEW.jobno = 'J003' THEN RAISE EXCEPTION 'disk full' USING ERRCODE = 'disk_full'; END IF; "
                              "RETURN NEW; END $$"));
            QVERIFY(db_->exec("CREATE TRIGGER fail_j003 BEFORE INSERT ON pod FOR EACH ROW EXECUTE FUNCTION fail_j003()"));
        } else {
            QVERIFY(exec_local("CREATE TRIGGER keep_j003 BEFORE DELETE ON pod WHEN old.jobno = 'J003' "
                               "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
        }
        ScriptedSeam seam;
        QVERIFY(open_list());

        PodUploadResult result = upload(2);

        QCOMPARE(result.outcome, PodUploadResult::Outcome::Failed);
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(result.taken, taken);
        QCOMPARE(seam.messages().size(), 1);
        QCOMPARE(seam.messages().first().text, failed_text);
        QCOMPARE(seam.messages().first().title, QString("錯誤"));
        QCOMPARE(seam.messages().first().icon, seam::Icon::Critical);
        QCOMPARE(local_jobnos(), left);
        QCOMPARE(list_jobnos(), left);
        QCOMPARE(server_value(db_->spec(), "SELECT count(*) FROM pod WHERE stat_code = 'DF'").toInt(),
                 on_server_after_failure);

        if (server_fails)
            QVERIFY(db_->exec("DROP TRIGGER fail_j003 ON pod"));
        else
            QVERIFY(exec_local("DROP TRIGGER keep_j003"));
        result = upload(2);

        QCOMPARE(result.outcome, PodUploadResult::Outcome::Uploaded);
        QCOMPARE(result.taken, int(left.size()));
        QCOMPARE(local_count(), 0);
        QCOMPARE(list_->record_count(), 0);
        QCOMPARE(server_list(db_->spec(), "SELECT stat_code || ':' || jobno || ':' || count(*) FROM pod "
                                          "GROUP BY stat_code, jobno"),
                 (QStringList{"AF:J003:1", "DF:J001:1", "DF:J002:1", "DF:J003:1", "DF:J004:1", "DF:J005:1"}));
    }

    // The rows go in batches, one round trip each, on a connection and a
    // thread of the upload's own: each batch is one transaction on the
    // server (one commit, not one per row), the caller hears after each
    // batch how far it is, and the caller's thread serves its events
    // meanwhile.
    void batches_in_a_worker_with_progress()
    {
        QVERIFY(db_->exec("CREATE TABLE calls (pid int, tx bigint)"));
        QVERIFY(db_->exec("CREATE FUNCTION seen() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                          "INSERT INTO calls VALUES (pg_backend_pid(), txid_current()); PERFORM pg_sleep(0.01); "
                          "RETURN NEW; END $$"));
        QVERIFY(db_->exec("CREATE TRIGGER seen BEFORE INSERT ON pod FOR EACH ROW EXECUTE FUNCTION seen()"));
        constexpr int rows = 25;
        for (int i = 0; i < rows; ++i)
            append({.jobno = QString("W%1").arg(i, 3, 10, QLatin1Char('0'))});
        ScriptedSeam seam;
        QVERIFY(open_list());
        pgcall::Reply pid_reply;
        QVERIFY(pgcall::exec(module_->ADOConnection.database(), "SELECT pg_backend_pid()", {}, &pid_reply, nullptr));
        const int window_pid = pid_reply.value(0, 0).toInt();

        QList<QPair<int, int>> told;
        QThread* const caller = QThread::currentThread();
        bool told_on_caller = true;
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(5);
        const PodUploadResult result = upload(10, [&](int done, int total) {
            told << qMakePair(done, total);
            told_on_caller = told_on_caller && QThread::currentThread() == caller;
        });
        timer.stop();

        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(result.taken, rows);
        QCOMPARE(told, (QList<QPair<int, int>>{{10, rows}, {20, rows}, {rows, rows}}));
        QVERIFY(told_on_caller);
        // A quarter of a second of calls: the caller's timer kept firing.
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        QCOMPARE(server_value(db_->spec(), "SELECT count(DISTINCT pid) FROM calls").toInt(), 1);
        QVERIFY(server_value(db_->spec(), "SELECT min(pid) FROM calls").toInt() != window_pid);
        QCOMPARE(server_value(db_->spec(), "SELECT count(DISTINCT tx) FROM calls").toInt(), 3);
        QCOMPARE(list_->record_count(), 0);
        QCOMPARE(local_count(), 0);
    }

    // Statements pipelined with a sync after each: each gets its own answer
    // or its own error, a failure undoes only its own statement, and one
    // whose values cannot go (a NUL, a wrong count) fails without going out.
    void exec_each_answers_each_statement()
    {
        const QSqlDatabase db = module_->ADOConnection.database();
        QVERIFY(db_->exec("CREATE TABLE each_rows (v int PRIMARY KEY)"));
        QVERIFY(db_->exec("GRANT ALL ON each_rows TO PUBLIC"));
        const QString insert = "INSERT INTO each_rows VALUES (?::int) RETURNING v * 10";
        const QList<pgcall::Statement> statements{
            {insert, {1}},
            {insert, {1}},                                   // unique violation
            {"SELECT ?::text", {QString("a") + QChar(0) + "b"}},  // a NUL: never sent
            {insert, {2}},
            {insert, {}},                                    // a value short
            {"SELECT count(*) FROM each_rows", {}},
            {"SELECT no_such_column FROM each_rows", {}},
            {insert, {3}},
        };
        std::vector<pgcall::Reply> replies;
        std::vector<DbError> errors;
        DbError error;
        QVERIFY2(pgcall::exec_each(db, statements, &replies, &errors, &error), qPrintable(error.text));
        QCOMPARE(int(errors.size()), int(statements.size()));
        QCOMPARE(int(replies.size()), int(statements.size()));
        QStringList states;
        for (const DbError& e : errors)
            states << (e.is_error() ? (e.sqlstate.isEmpty() ? QString("other") : e.sqlstate) : QString("ok"));
        QCOMPARE(states, (QStringList{"ok", "23505", "22021", "ok", "other", "ok", "42703", "ok"}));
        QCOMPARE(replies[0].value(0, 0).toInt(), 10);
        QCOMPARE(replies[3].value(0, 0).toInt(), 20);
        QCOMPARE(replies[5].value(0, 0).toInt(), 2);  // sees the statements before it
        QCOMPARE(replies[7].value(0, 0).toInt(), 30);
        QCOMPARE(server_value(db_->spec(), "SELECT string_agg(v::text, ',' ORDER BY v) FROM each_rows").toString(),
                 QString("1,2,3"));
    }

    // The program offline: nothing goes out, the list and the buffer stay,
    // and the result says why.
    void offline_sends_nothing()
    {
        append({.jobno = "J001"});
        append({.jobno = "J002"});
        ScriptedSeam seam;
        QVERIFY(open_list());
        login().login_online = false;

        const PodUploadResult result = upload_pod_rows(nullptr, list_.get());

        QCOMPARE(result.outcome, PodUploadResult::Outcome::Offline);
        QVERIFY(!result.ok());
        QCOMPARE(result.taken, 0);
        QCOMPARE(list_->record_count(), 2);
        QCOMPARE(local_count(), 2);
        QCOMPARE(server_value(db_->spec(), "SELECT count(*) FROM pod").toInt(), 0);
        QVERIFY(seam.messages().isEmpty());
    }

    // A link without a login session (an offline login the server has not
    // taken, or after a log-off): nothing goes out, the list and the buffer
    // stay, nothing is set aside, and the clerk is told why.
    void without_a_session_nothing_is_sent()
    {
        append({.jobno = "J001"});
        append({.jobno = "J002"});
        ScriptedSeam seam;
        QVERIFY(open_list());
        module_->ADOConnection.end_session();

        const PodUploadResult result = upload_pod_rows(nullptr, list_.get());

        QCOMPARE(result.outcome, PodUploadResult::Outcome::NoSession);
        QVERIFY(!result.ok());
        QCOMPARE(list_->record_count(), 2);
        QCOMPARE(local_jobnos(), (QStringList{"J001", "J002"}));
        QCOMPARE(refused_rows(), QStringList());
        QCOMPARE(server_value(db_->spec(), "SELECT count(*) FROM pod").toInt(), 0);
        QCOMPARE(seam.texts(), QStringList{upload_no_session_text});
        QCOMPARE(seam.messages().first().title, QString("警告"));
    }

    // The uploader is disabled while his upload runs, which ends his
    // session: the server refuses the next row for the session, not for the
    // row, so the upload stops there with the reason, the rows not taken
    // stay in the buffer and none is set aside (rows of two: J003 is stored
    // and disables him, J004 beside it is refused, J005 never goes).
    void uploader_disabled_midway()
    {
        for (int i = 1; i <= 5; ++i)
            append({.jobno = QString("J00%1").arg(i)});
        QVERIFY(db_->exec("CREATE FUNCTION disable_uploader() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                          "IF NEW.jobno = 'J003' THEN UPDATE staff SET level = false WHERE userid = 'ADM'; END IF; "
                          "RETURN NEW; END $$"));
        QVERIFY(db_->exec("CREATE TRIGGER disable_uploader AFTER INSERT ON pod FOR EACH ROW "
                          "EXECUTE FUNCTION disable_uploader()"));
        ScriptedSeam seam;
        QVERIFY(open_list());

        const PodUploadResult result = upload(2);

        QCOMPARE(result.outcome, PodUploadResult::Outcome::Failed);
        QCOMPARE(result.taken, 3);
        QCOMPARE(result.set_aside, 0);
        QCOMPARE(local_jobnos(), (QStringList{"J004", "J005"}));
        QCOMPARE(refused_rows(), QStringList());
        QCOMPARE(server_list(db_->spec(), "SELECT jobno FROM pod"), (QStringList{"J001", "J002", "J003"}));
        QCOMPARE(seam.texts(), QStringList{upload_no_session_text});
        QCOMPARE(seam.messages().first().title, QString("錯誤"));
    }

    // A list that is not bound to the buffer could not take its rows out:
    // nothing is sent, and the clerk is told that the save failed.
    void an_unbound_list_sends_nothing_and_says_so()
    {
        append({.jobno = "J001"});
        ScriptedSeam seam;
        DbError error;
        QVERIFY(list_->open_query(local(), "SELECT * FROM pod ORDER BY id", {}, &error));

        const PodUploadResult result = upload_pod_rows(nullptr, list_.get());

        QCOMPARE(result.outcome, PodUploadResult::Outcome::Failed);
        QCOMPARE(list_->record_count(), 1);
        QCOMPARE(local_count(), 1);
        QCOMPARE(server_value(db_->spec(), "SELECT count(*) FROM pod").toInt(), 0);
        QCOMPARE(seam.texts(), QStringList{"保存數據失敗，請重新保存一次！！！"});
        QCOMPARE(seam.messages().first().title, QString("錯誤"));
    }

    // Chinese, quotes and texts as long as their columns arrive unchanged;
    // the companion's name of the longest station name still fits.
    void odd_values_arrive_unchanged()
    {
        const QString jobno = QString("J").repeated(19) + "9";
        const QString long_name = QString("測").repeated(29) + "'";
        const QString stat_name = QString("派件中").repeated(20);
        const QString dest = QString("站").repeated(30);
        login().login_station_name = QString("台").repeated(30);
        append({.jobno = jobno, .stat_code = "OD", .c2 = "NB2", .dest = dest, .remark = QString("備").repeated(30),
                .stat_name = stat_name, .loc_name = long_name, .ctrname = "O'Neil \\ 陳"});
        ScriptedSeam seam;
        QVERIFY(open_list());
        const QString mani_id = list_->field("mani_id").toString();
        QCOMPARE(mani_id.size(), 25);

        const PodUploadResult result = upload_pod_rows(nullptr, list_.get());

        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(server_value(db_->spec(), "SELECT concat_ws('|', mani_id, jobno, stat_name, loc_name, ctrname, remark) "
                                           "FROM pod WHERE stat_code = 'OD'")
                     .toString(),
                 QStringList({mani_id, jobno, stat_name, long_name, "O'Neil \\ 陳", QString("備").repeated(30)}).join('|'));
        QCOMPARE(server_value(db_->spec(), "SELECT concat_ws('|', ctrname, stat_name) FROM pod WHERE stat_code = 'AF'")
                     .toString(),
                 dest + "|到達" + QString("台").repeated(30));
    }

    // The server stopped in the middle of an upload: afterwards every row is
    // on the server once or still in the buffer; the next upload finishes
    // the work without storing any row twice.
    void server_stopped_mid_upload()
    {
        PrivateCluster cluster;
        QVERIFY2(cluster.start(), qPrintable(cluster.error()));
        AdminTarget target;
        target.server = cluster.spec(QStringLiteral("kestrova"));
        ServerAdmin admin(target, [](const QString&) {});
        QVERIFY2(admin.init_server(), qPrintable(admin.error()));
        const ConnectionSpec spec = cluster.spec(QStringLiteral("kestrova"));
        // The uploader, who scanned the rows too, logged in on this server;
        // the session outlives the server's stop.
        QVERIFY(server_exec(spec, "INSERT INTO staff (userid, name, ns_code, \"group\", group1, level) "
                                  "VALUES ('ADM', '管理員', 'NA2', 'ADMIN', 'na', true)"));
        const QString key = server_value(spec, "SELECT kestrova_session_open('ADM', 'NA2')").toString();
        QVERIFY(!key.isEmpty());
        // Slow enough that the stop lands well inside the batch.
        QVERIFY(server_exec(spec, "CREATE FUNCTION slow() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                  "PERFORM pg_sleep(0.02); RETURN NEW; END $$"));
        QVERIFY(server_exec(spec, "CREATE TRIGGER slow AFTER INSERT ON pod FOR EACH ROW EXECUTE FUNCTION slow()"));
        use_server(spec, key);

        constexpr int rows = 80;
        QStringList ids;
        // Poison rows among them, two before the stop and two near the end.
        const QList<Poison> poisons = poison_rows();
        const QList<int> poison_at = {3, 9, 72, 78};
        QStringList poison_ids;
        for (int i = 0; i < rows; ++i) {
            const int p = int(poison_at.indexOf(i));
            if (p >= 0)
                poison_ids << append_unchecked(poisons.at(p).scan);
            else
                ids << append({.jobno = QString("K%1").arg(i, 3, 10, QLatin1Char('0'))});
        }
        ScriptedSeam seam;
        QVERIFY(open_list());

        std::atomic<bool> stopped{false};
        std::thread killer([&] {
            const QString name = QStringLiteral("tst_podupload.killer");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
                if (ServerLink::open(db, spec, nullptr)) {
                    QSqlQuery q(db);
                    for (int tries = 0; tries < 1000; ++tries) {
                        if (q.exec("SELECT count(*) FROM pod") && q.next() && q.value(0).toInt() >= 20)
                            break;
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    }
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
            stopped = cluster.stop();
        });
        const PodUploadResult result = upload(10);
        killer.join();

        QVERIFY(stopped);
        QCOMPARE(result.outcome, PodUploadResult::Outcome::Failed);
        // The lost link stops the upload with the failure; the rows set aside
        // before it are told after it.
        QCOMPARE(seam.texts().size(), 2);
        QCOMPARE(seam.messages().first().text, failed_text);
        QVERIFY(result.taken >= 15 && result.taken < rows);
        QVERIFY(result.set_aside >= 2);
        QVERIFY(seam.texts().at(1).contains(QString("%1 條記錄被拒收").arg(result.set_aside)));

        QVERIFY2(cluster.start(), qPrintable(cluster.error()));
        const QStringList local_after_stop = local_ids();
        const QStringList server_after_stop = server_list(spec, "SELECT mani_id FROM pod");
        QCOMPARE(int(local_after_stop.size()), rows - result.taken - result.set_aside);
        for (const QString& id : ids)
            QVERIFY2(server_after_stop.count(id) + (local_after_stop.contains(id) ? 1 : 0) >= 1, qPrintable(id));
        QCOMPARE(QSet<QString>(server_after_stop.begin(), server_after_stop.end()).size(), server_after_stop.size());
        for (int i = 0; i < poison_ids.size(); ++i)
            QCOMPARE(local_after_stop.contains(poison_ids.at(i)), i >= result.set_aside);

        use_server(spec, key);
        const PodUploadResult resumed = upload(10);
        QCOMPARE(resumed.outcome, PodUploadResult::Outcome::Refused);
        QCOMPARE(resumed.set_aside, int(poisons.size()) - result.set_aside);
        QCOMPARE(local_count(), 0);
        QStringList refused;
        for (int i = 0; i < poisons.size(); ++i)
            refused << poison_ids.at(i) + ":" + poisons.at(i).reason;
        QCOMPARE(refused_rows(), refused);
        QCOMPARE(server_list(spec, "SELECT mani_id FROM pod"), [&] {
            QStringList sorted = ids;
            sorted.sort();
            return sorted;
        }());
    }


    // The server's process stalls mid-upload (stopped, its socket still
    // up): the program's own deadline ends the upload as a lost link, and
    // once the server runs again nothing is lost or stored twice.
    void server_stalled_mid_upload()
    {
        // Past the first 20 rows each batch takes about half a second (well
        // within the deadline: the server says nothing until the batch is
        // done), so the staller finds the upload mid-call even on a busy
        // machine.
        QVERIFY(db_->exec("CREATE FUNCTION slow() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                          "PERFORM pg_sleep(CASE WHEN (SELECT count(*) FROM pod) >= 20 THEN 0.05 ELSE 0.02 END); "
                          "RETURN NEW; END $$"));
        QVERIFY(db_->exec("CREATE TRIGGER slow AFTER INSERT ON pod FOR EACH ROW EXECUTE FUNCTION slow()"));
        constexpr int rows = 60;
        QStringList ids;
        for (int i = 0; i < rows; ++i)
            ids << append({.jobno = QString("S%1").arg(i, 3, 10, QLatin1Char('0'))});
        ScriptedSeam seam;
        QVERIFY(open_list());
        const int deadline = pgcall::deadline_ms();
        pgcall::set_deadline_ms(1500);
        std::atomic<bool> stalled{false};
        std::atomic<int> pid{0};
        std::thread staller([&] {
            for (int tries = 0; tries < 2000 && !stalled; ++tries) {
                // The upload's own connection, the one that calls the procedure;
                // other tests upload into their own databases on this cluster.
                if (server_value(db_->spec(), "SELECT count(*) FROM pod").toInt() >= 20) {
                    pid = server_value(db_->spec(), "SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                                                    "AND query LIKE '%st_kestrova_insertpod_rows%' "
                                                    "AND pid <> pg_backend_pid()")
                              .toInt();
                    stalled = pid > 0 && ::kill(pid, SIGSTOP) == 0;
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            }
        });
        const PodUploadResult result = upload(10);
        staller.join();
        ::kill(pid, SIGCONT);
        pgcall::set_deadline_ms(deadline);

        QVERIFY(stalled);
        QCOMPARE(result.outcome, PodUploadResult::Outcome::Failed);
        QVERIFY2(result.error.contains(QStringLiteral("連接失敗")), qPrintable(result.error));
        QCOMPARE(seam.messages().size(), 1);
        QCOMPARE(seam.messages().first().text, failed_text);
        QVERIFY(result.taken >= 20 && result.taken < rows);
        QCOMPARE(local_count(), rows - result.taken);

        const PodUploadResult resumed = upload_pod_rows(nullptr, list_.get());
        QCOMPARE(resumed.outcome, PodUploadResult::Outcome::Uploaded);
        QCOMPARE(local_count(), 0);
        ids.sort();
        QCOMPARE(server_list(db_->spec(), "SELECT mani_id FROM pod WHERE stat_code = 'DF'"), ids);
    }

    // Rows no server stores (a NUL in a text, a weight of 1e9 kg, 3e9
    // pieces, 30 February) between sound ones: one upload takes every sound
    // row, sets the others aside with their reasons and says so; they stay
    // listed as refused and never go again.
    void poison_rows_are_set_aside()
    {
        const QList<Poison> poisons = poison_rows();
        QStringList sound;
        QStringList refused;
        for (int i = 0; i < poisons.size(); ++i) {
            sound << QString("J00%1").arg(i);
            append({.jobno = sound.last()});
            refused << append_unchecked(poisons.at(i).scan) + ":" + poisons.at(i).reason;
        }
        sound << "J009";
        append({.jobno = "J009"});
        ScriptedSeam seam;
        QVERIFY(open_list());

        const PodUploadResult result = upload_pod_rows(nullptr, list_.get());

        QCOMPARE(result.outcome, PodUploadResult::Outcome::Refused);
        QVERIFY(!result.ok());
        QCOMPARE(result.taken, 5);
        QCOMPARE(result.set_aside, 4);
        QCOMPARE(list_->record_count(), 0);
        QCOMPARE(local_count(), 0);
        QCOMPARE(server_list(db_->spec(), "SELECT jobno FROM pod"), sound);
        QCOMPARE(refused_rows(), refused);
        QCOMPARE(seam.messages().size(), 1);
        QCOMPARE(seam.messages().first().icon, seam::Icon::Warning);
        const QString told = seam.messages().first().text;
        QVERIFY2(told.startsWith("已上傳 5 條記錄；4 條記錄被拒收"), qPrintable(told));
        for (const Poison& p : poisons)
            QVERIFY2(told.contains(p.reason), qPrintable(told));
        QVERIFY2(told.endsWith(upload_where_refused_text), qPrintable(told));

        // The list of refused rows, as the program opens it.
        TDataModule_m module;
        QVERIFY(module.DataModuleCreate());
        RecordSet listed;
        DbError error;
        QVERIFY2(open_refused_pod(&listed, &error), qPrintable(error.text));
        QCOMPARE(listed.record_count(), 4);
        QCOMPARE(listed.field("reason").toString(), poisons.last().reason);
        QCOMPARE(listed.field("jobno").toString(), QString("P004"));
        QVERIFY(!listed.field("refused_at").toString().isEmpty());

        // Nothing is left to send again.
        seam.clear();
        QVERIFY(open_list());
        QCOMPARE(list_->record_count(), 0);
        const PodUploadResult again = upload_pod_rows(nullptr, list_.get());
        QVERIFY(again.ok());
        QCOMPARE(again.taken + again.set_aside, 0);
        QCOMPARE(refused_rows(), refused);
        QVERIFY(seam.messages().isEmpty());
    }

    // The server's answer to one row decides: a refusal of its data sets the
    // row aside with a reason in Chinese (the server's own words kept apart)
    // and the upload goes on, within its batch and after it; anything that
    // would refuse every row alike stops the upload after the batch (rows of
    // two: J004 answered beside J003 goes, J005 stays unsent). A server going
    // away is a lost link: nothing after it in the batch counts as answered.
    // The clerk reads the words a procedure wrote for him in Chinese, and
    // never PostgreSQL's English.
    void server_failures_data()
    {
        QTest::addColumn<QString>("errcode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("set_aside");
        QTest::addColumn<QString>("reason");  // of the row set aside
        QTest::addColumn<QStringList>("left");  // in the buffer afterwards
        QTest::addColumn<int>("stored");  // rows on the server afterwards
        const QStringList stop{"J003", "J005"};
        // The statement cancelled or the server going away undoes the whole
        // batch, J004 with it.
        const QStringList whole_batch{"J003", "J004", "J005"};
        const QString english = QStringLiteral("J003 is not wanted");
        QTest::newRow("check violation") << "check_violation" << english << true << "資料不符合服務器的規則"
                                         << QStringList() << 4;
        QTest::newRow("numeric out of range") << "numeric_value_out_of_range" << english << true << "數值超出範圍"
                                              << QStringList() << 4;
        QTest::newRow("invalid text") << "character_not_in_repertoire" << english << true << "文字含有無效字元"
                                      << QStringList() << 4;
        QTest::newRow("unique violation") << "unique_violation" << english << true << "記錄重複" << QStringList() << 4;
        QTest::newRow("raised by the procedure") << "raise_exception" << english << true << "服務器拒收此記錄"
                                                 << QStringList() << 4;
        QTest::newRow("raised in Chinese") << "raise_exception" << "此單已封存，不能掃描" << true << "此單已封存，不能掃描"
                                           << QStringList() << 4;
        QTest::newRow("scanner no user, in Chinese")
            << "foreign_key_violation" << "掃描員「ZZ9」不是本網絡的用戶" << true << "掃描員「ZZ9」不是本網絡的用戶"
            << QStringList() << 4;
        // A type check speaks of types whatever its language.
        QTest::newRow("text too long, in Chinese") << "string_data_right_truncation" << "值對於型別太長" << true
                                                   << "文字太長" << QStringList() << 4;
        QTest::newRow("disk full") << "disk_full" << english << false << "" << stop << 3;
        QTest::newRow("no right") << "insufficient_privilege" << english << false << "" << stop << 3;
        QTest::newRow("no such procedure") << "undefined_function" << english << false << "" << stop << 3;
        QTest::newRow("statement time-out") << "query_canceled" << english << false << "" << whole_batch << 2;
        QTest::newRow("deadlock") << "deadlock_detected" << english << false << "" << stop << 3;
        QTest::newRow("server shutting down") << "admin_shutdown" << english << false << "" << whole_batch << 2;
    }

    void server_failures()
    {
        QFETCH(QString, errcode);
        QFETCH(QString, message);
        QFETCH(bool, set_aside);
        QFETCH(QString, reason);
        QFETCH(QStringList, left);
        QFETCH(int, stored);
        QString list_mani_id_of_j003;
        for (int i = 1; i <= 5; ++i) {
            const QString id = append({.jobno = QString("J00%1").arg(i)});
            if (i == 3)
                list_mani_id_of_j003 = id;
        }
        QVERIFY(db_->exec("CREATE FUNCTION fail_j003() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                          "IF NEW.jobno = 'J003' THEN RAISE EXCEPTION '" + message + "' USING ERRCODE = '"
                          + errcode + "'; END IF; RETURN NEW; END $$"));
        QVERIFY(db_->exec("CREATE TRIGGER fail_j003 BEFORE INSERT ON pod FOR EACH ROW EXECUTE FUNCTION fail_j003()"));
        ScriptedSeam seam;
        QVERIFY(open_list());

        const PodUploadResult result = upload(2);

        QCOMPARE(seam.messages().size(), 1);
        QCOMPARE(local_jobnos(), left);
        QCOMPARE(list_jobnos(), left);
        if (set_aside) {
            QCOMPARE(result.outcome, PodUploadResult::Outcome::Refused);
            QCOMPARE(result.taken, 4);
            QCOMPARE(result.set_aside, 1);
            QCOMPARE(result.set_aside_rows.first().reason, reason);
            QCOMPARE(refused_rows(), QStringList{list_mani_id_of_j003 + ":" + reason});
            QVERIFY(seam.texts().first().contains("J003（DF）：" + reason));
            QVERIFY(seam.texts().first().contains(upload_where_refused_text));
            // The server's words, without its "ERROR:", kept for whoever
            // looks into it; the clerk does not read them.
            QCOMPARE(local_value("SELECT detail FROM pod_refused"), message);
            if (reason != message)
                QVERIFY2(!seam.texts().first().contains(message), qPrintable(seam.texts().first()));
        } else {
            QCOMPARE(result.outcome, PodUploadResult::Outcome::Failed);
            QCOMPARE(result.taken, 5 - int(left.size()));
            QCOMPARE(refused_rows(), QStringList());
            QCOMPARE(seam.texts().first(), failed_text);
        }
        // J005 never went when the upload stopped.
        QCOMPARE(server_value(db_->spec(), "SELECT count(*) FROM pod").toInt(), stored);
    }

    // Two uploads of one buffer at once (a window and the scanner-gun
    // collector): the second waits a moment and says that one is running,
    // sending nothing and failing nothing; once the first has ended, the
    // second's list, which still shows the rows the first took, sends none
    // of them again.
    void one_upload_at_a_time()
    {
        QVERIFY(db_->exec("CREATE TABLE attempts (mani_id text)"));
        QVERIFY(db_->exec("CREATE TABLE upload_gate (opened boolean)"));
        // The server holds the first row until the test opens the gate, so
        // the first upload is still running when the second one tries,
        // whatever the machine's speed.
        QVERIFY(db_->exec("CREATE FUNCTION attempt() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                          "INSERT INTO attempts VALUES (NEW.mani_id); "
                          "IF NEW.jobno = 'K0000' THEN "
                          "LOOP EXIT WHEN EXISTS (SELECT 1 FROM upload_gate); PERFORM pg_sleep(0.01); END LOOP; "
                          "END IF; RETURN NEW; END $$"));
        QVERIFY(db_->exec("CREATE TRIGGER attempt BEFORE INSERT ON pod FOR EACH ROW EXECUTE FUNCTION attempt()"));
        const int rows = 50;
        for (int i = 0; i < rows; ++i)
            append({.jobno = QString("K%1").arg(i, 4, 10, QLatin1Char('0'))});
        ScriptedSeam seam;
        QVERIFY(open_list());  // the second upload's list

        std::atomic<bool> first_done{false};
        PodUploadResult first;
        std::thread collector([&] {
            const QString name = QStringLiteral("tst_podupload.collector");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                if (TDataModule_m::open_local(db, station_->file(QStringLiteral("datas/kestrova.db")))) {
                    RecordSet list;
                    DbError error;
                    if (list.open_query(db, "SELECT * FROM pod ORDER BY id", {}, &error)) {
                        list.bind_table({[name](DbError*) { return QSqlDatabase::database(name, false); }, "pod", {"id"}});
                        first = upload_pod_rows(nullptr, &list, module_->ADOConnection, station_name);
                    }
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
            first_done = true;
        });
        // Whatever happens below, the first upload is let through and its
        // thread ends before the test does.
        bool gate_open = false;
        auto open_gate = [&] {
            if (gate_open)
                return;
            gate_open = true;
            db_->exec("INSERT INTO upload_gate VALUES (true)");
            collector.join();
        };
        struct Finally {
            std::function<void()> run;
            ~Finally() { run(); }
        } finally{open_gate};
        // A busy machine may take long to start the first upload: wait for
        // it to hold the gate, or to have ended (which fails below).
        QTRY_VERIFY_WITH_TIMEOUT(first_done
                                     || db_->rows("SELECT count(*) > 0 FROM pg_stat_activity "
                                                  "WHERE datname = current_database() AND wait_event = 'PgSleep'")
                                            == QStringList{"true"},
                                 300000);
        QVERIFY2(!first_done, qPrintable(first.error));

        const PodUploadResult second = upload_pod_rows(nullptr, list_.get());
        const bool first_running = !first_done;
        open_gate();

        QVERIFY(first_running);
        QCOMPARE(second.outcome, PodUploadResult::Outcome::Busy);
        QCOMPARE(second.taken, 0);
        QCOMPARE(list_->record_count(), rows);
        QCOMPARE(seam.texts(), QStringList{upload_busy_text});
        QCOMPARE(seam.messages().first().icon, seam::Icon::Warning);
        QVERIFY2(first.ok(), qPrintable(first.error));
        QCOMPARE(first.taken, rows);
        QCOMPARE(local_count(), 0);

        seam.clear();
        const PodUploadResult late = upload_pod_rows(nullptr, list_.get());
        QVERIFY2(late.ok(), qPrintable(late.error));
        QCOMPARE(late.taken, 0);
        QCOMPARE(list_->record_count(), 0);
        QVERIFY(seam.messages().isEmpty());
        QCOMPARE(server_value(db_->spec(), "SELECT count(*) FROM attempts").toInt(), rows);
        QCOMPARE(server_value(db_->spec(), "SELECT count(DISTINCT mani_id) FROM pod").toInt(), rows);
    }

    // Another program's upload holds the workstation's lock file: this one
    // says that one is running and sends nothing until it is free.
    void a_lock_held_elsewhere_means_busy()
    {
        append({.jobno = "J001"});
        ScriptedSeam seam;
        QVERIFY(open_list());
        QLockFile other(station_->file(QStringLiteral("datas/pod_upload.lock")));
        QVERIFY(other.tryLock(0));

        QElapsedTimer waited;
        waited.start();
        PodUploadResult result = upload_pod_rows(nullptr, list_.get());

        QCOMPARE(result.outcome, PodUploadResult::Outcome::Busy);
        QVERIFY(waited.elapsed() >= upload_wait_ms - 100);
        QCOMPARE(seam.texts(), QStringList{upload_busy_text});
        QCOMPARE(local_count(), 1);
        QCOMPARE(server_value(db_->spec(), "SELECT count(*) FROM pod").toInt(), 0);

        other.unlock();
        result = upload_pod_rows(nullptr, list_.get());
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(local_count(), 0);
    }

private:
    void use_server(const ConnectionSpec& spec, const QString& session_key)
    {
        module_->ADOConnection.configure(spec);
        module_->ADOConnection.bind_session(session_key, ServerLink::LoginRanHere::No);
    }

    QSqlDatabase local() const { return QSqlDatabase::database(local_name, false); }

    QString local_value(const QString& sql) const
    {
        QSqlQuery q(local());
        return q.exec(sql) && q.next() ? q.value(0).toString() : QStringLiteral("(none)");
    }

    bool exec_local(const QString& sql) const
    {
        QSqlQuery q(local());
        if (!q.exec(sql)) {
            qWarning() << sql << q.lastError().text();
            return false;
        }
        return true;
    }

    // Appends a row to the buffer as a scan window posts it; its record id.
    QString append(const Scan& s)
    {
        QSqlQuery q(local());
        q.prepare("INSERT INTO pod (mani_id, jobno, refno, bagno, stat_code, stat_name, stat_date, stat_time, "
                  "\"date\", loc_code, loc_name, ctrno, ctrname, pcs, n1, n2, c1, c2, dest, operator, manino, "
                  "isserver, remark) VALUES (?, ?, '', '', ?, ?, ?, '0930', ?, 'NA2', ?, 'NC2', ?, ?, 0, ?, '', ?, ?, "
                  "'ADM', 'kx', ?, ?)");
        const QString id = s.mani_id.isEmpty() ? new_record_id(s.jobno.isEmpty() ? QStringLiteral("B1") : s.jobno)
                                               : s.mani_id;
        for (const QVariant& v : QVariantList{id, s.jobno, s.stat_code, s.stat_name, s.stat_date, s.stat_date,
                                              s.loc_name, s.ctrname, s.pcs, s.n2, s.c2, s.dest, s.isserver, s.remark})
            q.addBindValue(v);
        if (!q.exec())
            qWarning() << q.lastError().text();
        return id;
    }

    // The scan window's list: the buffer's rows, bound to the buffer.
    bool open_list()
    {
        DbError error;
        if (!list_->open_query(local(), "SELECT * FROM pod ORDER BY id", {}, &error)) {
            qWarning() << error.text;
            return false;
        }
        list_->bind_table({[](DbError*) { return QSqlDatabase::database(local_name, false); }, "pod", {"id"}});
        return true;
    }

    QStringList local_column(const QString& column) const
    {
        QStringList out;
        QSqlQuery q(local());
        q.exec("SELECT " + column + " FROM pod ORDER BY " + column);
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    QStringList local_jobnos() const { return local_column("jobno"); }
    // Appends a row the buffer's checks would refuse, as an old buffer holds it.
    QString append_unchecked(const Scan& s)
    {
        exec_local("PRAGMA ignore_check_constraints = ON");
        const QString id = append(s);
        exec_local("PRAGMA ignore_check_constraints = OFF");
        return id;
    }
    // The rows set aside, "mani_id:reason", by id.
    QStringList refused_rows() const
    {
        QStringList out;
        QSqlQuery q(local());
        q.exec("SELECT mani_id, reason FROM pod_refused ORDER BY id");
        while (q.next())
            out << q.value(0).toString() + ":" + q.value(1).toString();
        return out;
    }
    QStringList local_ids() const { return local_column("mani_id"); }
    int local_count() const { return int(local_column("id").size()); }

    static QString json(const QJsonArray& a) { return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact)); }

    // A record of the batch procedure: a shipping scan of one piece at NA2.
    static QJsonArray record(const QString& jobno, const QString& stat_date = "2024-03-05 09:30:00")
    {
        QJsonArray r;
        for (int i = 0; i < 30; ++i)
            r.append(QJsonValue());
        r[0] = jobno;
        r[4] = new_record_id(jobno);
        r[5] = "NA2";
        r[9] = "DF";
        r[12] = "ADM";
        r[13] = "1";
        r[19] = stat_date;
        r[21] = stat_date;
        return r;
    }

    static QStringList none() { return {"", "", "", ""}; }

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<TestStation> station_;
    std::unique_ptr<TDataModule1> module_;
    std::unique_ptr<RecordSet> list_;

    // The list's upload on the server data module's link, in batches of
    // `batch_rows`.
    PodUploadResult upload(int batch_rows, const PodUploadProgress& progress = {})
    {
        PodUploadOptions options;
        options.batch_rows = batch_rows;
        options.progress = progress;
        return upload_pod_rows(nullptr, list_.get(), module_->ADOConnection, login().login_station_name, options);
    }

    QStringList list_jobnos() const
    {
        QStringList out;
        for (int row = 0; row < list_->record_count(); ++row)
            out << list_->value(row, "jobno").toString();
        out.sort();
        return out;
    }
};

QTEST_MAIN(tst_podupload)
#include "tst_podupload.moc"
