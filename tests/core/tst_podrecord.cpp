// The scan record from the buffer to the server: each status code's row as
// its writer fills it arrives with its columns where the record keeps them;
// who scanned a row is kept whoever uploads it; a workstation killed during its
// upload leaves every scan on the server once after the next upload; and an
// upload of thousands of scans costs a handful of round trips.

#include "datamodule_m.h"
#include "delayproxy.h"
#include "loginvalues.h"
#include "pgcall.h"
#include "podupload.h"
#include "recordid.h"
#include "recordset.h"
#include "scriptedseam.h"
#include "serverlink.h"
#include "testserver.h"
#include "teststation.h"

#include <QProcess>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

const QString local_name = QStringLiteral("tst_podrecord.local");
const QString station_name = QStringLiteral("台北站");

// A buffered row: column -> value, as a writer posts it.
using Row = QVariantMap;

// The columns of a server row that the upload sets, in this order, NULL
// shown as "-" (an empty text too).
const QString server_columns = QStringLiteral(
    "concat_ws('|', coalesce(nullif(jobno, ''), '-'), coalesce(nullif(refno, ''), '-'), coalesce(nullif(bagno, ''), '-'), stat_code, "
    "coalesce(nullif(stat_name, ''), '-'), coalesce(nullif(ctrno, ''), '-'), coalesce(nullif(ctrname, ''), '-'), coalesce(pcs::text, '-'), "
    "coalesce(n1::text, '-'), coalesce(n2::text, '-'), coalesce(scale_weig::text, '-'), coalesce(nullif(c1, ''), '-'), "
    "coalesce(nullif(c2, ''), '-'), coalesce(visible::text, '-'), coalesce(isserver::text, '-'), coalesce(nullif(remark, ''), '-'))");

// What every row shares: the station, the user, the moment.
Row common(const QString& stat_code, const QString& number)
{
    return {{"mani_id", new_record_id(number)},
            {"jobno", number},
            {"refno", ""},
            {"bagno", ""},
            {"stat_code", stat_code},
            {"stat_date", "2024-03-05 00:00:00"},
            {"stat_time", "0930"},
            {"date", "2024-03-05 09:30:15"},
            {"loc_code", "TPE"},
            {"loc_name", station_name},
            {"pcs", 1},
            {"operator", "CLK"},
            {"manino", "ktw"}};
}

Row with(Row row, const Row& more)
{
    for (auto it = more.begin(); it != more.end(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

}  // namespace

class tst_podrecord : public QObject {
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
        link_ = std::make_unique<ServerLink>(QStringLiteral("tst_podrecord.server"));
        // The uploader, who scanned the rows too (common).
        QVERIFY(db_->log_in(*link_, "CLK"));
        login().login_station_name = station_name;
        login().login_online = true;
        QSqlDatabase local = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), local_name);
        QVERIFY(TDataModule_m::open_local(local, buffer_file()));
        list_ = std::make_unique<RecordSet>();
    }

    void cleanup()
    {
        list_.reset();
        QSqlDatabase::database(local_name, false).close();
        QSqlDatabase::removeDatabase(local_name);
        link_.reset();
        station_.reset();
        db_.reset();
        reset_login_values();
    }

    // Each status code's row as its writer fills it reaches the server with
    // every column where the record keeps it: weights from hundredths, the
    // collect amount (dest) never as such, whole bags without a waybill
    // number, and the companion arrival only for the rows that ask for it.
    void each_status_code_arrives_mapped_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<QString>("expected");   // server_columns of the row
        QTest::addColumn<QString>("companion");  // ctrno|ctrname|stat_name of the arrival, or empty

        QTest::newRow("PU receiving scan")
            << with(common("PU", "PU001"), {{"stat_name", "台北站收件入庫"}, {"ctrno", "C01"}, {"ctrname", "張三"},
                                            {"pcs", 2}, {"n1", 1}})
            << "PU001|-|-|PU|台北站收件入庫|C01|張三|2|1|-|-|-|-|-|-|-" << "";
        QTest::newRow("PU batch receiving")
            << with(common("PU", "PU002"), {{"stat_name", "台北站收件入庫"}, {"ctrno", "AG1"}, {"ctrname", "代理"},
                                            {"n2", 1234}, {"manino", QVariant()}})
            << "PU002|-|-|PU|台北站收件入庫|AG1|代理|1|-|12.34|-|-|-|-|-|-" << "";
        QTest::newRow("BI bagging, second bag")
            << with(common("BI", "BI001"), {{"stat_name", "台北站打包裝袋，袋號為B0001(第2袋)"}, {"bagno", "B0001"},
                                            {"n1", 3}, {"n2", 200}})
            << "BI001|-|B0001|BI|台北站打包裝袋，袋號為B0001(第2袋)|-|-|1|3|2.00|-|-|-|-|-|-" << "";
        QTest::newRow("DF weighed, collect and COD amounts")
            << with(common("DF", "DF001"),
                    {{"stat_name", "離開台北站"}, {"refno", "R778"}, {"bagno", "150"}, {"dest", "80"},
                     {"ctrno", "TYN"}, {"ctrname", "桃園分撥中心"}, {"n1", 2}, {"n2", 1250}, {"scale_weig", 1310},
                     {"visible", 1}, {"isserver", "0"}, {"remark", "B"}})
            << "DF001|R778|150|DF|離開台北站|TYN|桃園分撥中心|1|2|12.50|13.10|-|-|true|false|B" << "";
        QTest::newRow("DF with same-time arrival")
            << with(common("DF", "DF002"), {{"stat_name", "離開台北站"}, {"ctrno", "TYN"}, {"ctrname", "桃園分撥中心"},
                                            {"n1", 1}, {"visible", 0}, {"isserver", "1"}})
            << "DF002|-|-|DF|離開台北站|TYN|桃園分撥中心|1|1|-|-|-|-|false|true|-" << "||到達台北站";
        QTest::newRow("BD whole bag with its flight")
            << with(common("BD", ""), {{"mani_id", new_record_id("BAG77")}, {"bagno", "BAG77"},
                                       {"stat_name", "離開台北站,航班CI123 預計起飛時間2024-03-05 18:00"},
                                       {"ctrno", "HKG"}, {"ctrname", "香港葵涌站"}, {"n2", 2550}, {"c1", "CI123"},
                                       {"c2", "2024-03-05 18:00"}})
            << "-|-|BAG77|BD|離開台北站,航班CI123 預計起飛時間2024-03-05 18:00|HKG|香港葵涌站|1|-|25.50|-|CI123|"
               "2024-03-05 18:00|-|-|-"
            << "";
        QTest::newRow("AF weighed again, no previous station")
            << with(common("AF", "AF001"), {{"stat_name", "到達台北站"}, {"bagno", "35.5"}, {"dest", "120"},
                                            {"n1", 4}, {"n2", 800}, {"scale_weig", 795}, {"visible", 0},
                                            {"remark", "B"}})
            << "AF001|-|35.5|AF|到達台北站|-|-|1|4|8.00|7.95|-|-|false|-|B" << "";
        QTest::newRow("BA whole-bag arrival")
            << with(common("BA", ""), {{"mani_id", new_record_id("BAG78")}, {"bagno", "BAG78"},
                                       {"stat_name", "到達台北站"}, {"ctrno", "LNK"}, {"ctrname", "林口網絡中心"}})
            << "-|-|BAG78|BA|到達台北站|LNK|林口網絡中心|1|-|-|-|-|-|-|-|-" << "";
        QTest::newRow("OD with same-time arrival from the previous station")
            << with(common("OD", "OD001"), {{"stat_name", "派件中"}, {"ctrno", "C07"}, {"ctrname", "李四"}, {"n1", 1},
                                            {"c2", "LNK"}, {"dest", "林口網絡中心"}})
            << "OD001|-|-|OD|派件中|C07|李四|1|1|-|-|-|LNK|-|-|-" << "LNK|林口網絡中心|到達台北站";
        QTest::newRow("OD without a previous station")
            << with(common("OD", "OD002"), {{"stat_name", "派件中"}, {"ctrno", "C07"}, {"ctrname", "李四"}, {"n1", 1},
                                            {"c2", ""}, {"dest", "林口網絡中心"}, {"isserver", "1"}})
            << "OD002|-|-|OD|派件中|C07|李四|1|1|-|-|-|-|-|true|-" << "";
        QTest::newRow("OK sign-off")
            << with(common("OK", "OK001"), {{"stat_name", "簽收人：王小明"}, {"ctrno", "C07"}, {"ctrname", "李四"}})
            << "OK001|-|-|OK|簽收人：王小明|C07|李四|1|-|-|-|-|-|-|-|-" << "";
    }

    void each_status_code_arrives_mapped()
    {
        QFETCH(Row, row);
        QFETCH(QString, expected);
        QFETCH(QString, companion);
        // A row asking for an arrival before it: nothing may carry over.
        append(with(common("DF", "PRE01"), {{"isserver", "1"}, {"c2", "KHH"}, {"dest", "高雄前鎮站"}}));
        QVERIFY(append(row));
        ScriptedSeam seam;
        QVERIFY(open_list());

        const PodUploadResult result = upload();

        QVERIFY2(result.ok(), qPrintable(result.error + seam.texts().join('\n')));
        QCOMPARE(local_count(), 0);
        const QString id = row.value("mani_id").toString();
        const QString code = row.value("stat_code").toString();
        QCOMPARE(db_->rows(QString("SELECT %1 FROM pod WHERE mani_id = '%2' AND stat_code = '%3'")
                               .arg(server_columns, id, code)),
                 QStringList{expected});
        // The common columns, and what the upload never sets.
        QCOMPARE(db_->rows(QString("SELECT concat_ws('|', to_char(stat_date, 'YYYY-MM-DD HH24:MI:SS'), stat_time, "
                                   "to_char(\"date\", 'YYYY-MM-DD HH24:MI:SS'), loc_code, loc_name, "
                                   "coalesce(operator, '-'), coalesce(manino, '-'), coalesce(dest, '-'), "
                                   "coalesce(n3::text, '-'), coalesce(n4::text, '-'), coalesce(childjobno, '-')) "
                                   "FROM pod WHERE mani_id = '%1' AND stat_code = '%2'")
                               .arg(id, code)),
                 QStringList{QString("2024-03-05 00:00:00|0930|2024-03-05 09:30:15|TPE|台北站|CLK|%1|-|-|-|-")
                                 .arg(row.value("manino").isNull() ? "-" : "ktw")});
        QCOMPARE(db_->rows(QString("SELECT concat_ws('|', ctrno, ctrname, stat_name) FROM pod "
                                   "WHERE mani_id = '%1' AND stat_code = 'AF' AND stat_code <> '%2'")
                               .arg(id, code)),
                 companion.isEmpty() ? QStringList() : QStringList{companion});
        QCOMPARE(db_->rows("SELECT count(*) FROM pod WHERE jobno = 'PRE01' AND stat_code = 'AF'"), QStringList{"1"});
    }

    // Who scanned a row is kept, whoever uploads it: CLK uploads rows that
    // other users of the workstation scanned, one of them disabled before
    // the upload and one disabled since the scan; each reaches the server
    // stamped with its scanner, and so does the companion arrival. Only a
    // scanner who is no user at all is refused (set aside with the reason,
    // holding up nobody), unless the server had the row already (a
    // repeat); a scanner-file row names the handheld's operator, who need
    // not be a user; a row naming nobody is the uploader's.
    void scanner_is_kept_whoever_uploads()
    {
        QVERIFY(db_->exec("UPDATE staff SET level = false WHERE userid = 'AGT'"));  // since the scan
        const Row stored = with(common("DF", "U002"), {{"operator", "nobody"}});
        QVERIFY(db_->exec(QString("INSERT INTO pod (mani_id, jobno, stat_code, operator) VALUES ('%1', 'U002', 'DF', "
                                  "'nobody')")
                              .arg(stored.value("mani_id").toString())));
        QVERIFY(append(with(common("DF", "U001"), {{"operator", "OFF"}, {"isserver", "1"}})));  // disabled
        QVERIFY(append(stored));
        QVERIFY(append(with(common("DF", "U003"), {{"operator", "nobody"}})));
        QVERIFY(append(with(common("DF", "U004"), {{"operator", "H0042"}, {"remark", "A"}})));  // scanner file
        QVERIFY(append(with(common("DF", "U005"), {{"operator", " clk "}})));
        QVERIFY(append(with(common("DF", "U006"), {{"operator", "AGT"}})));
        QVERIFY(append(with(common("DF", "U007"), {{"operator", "ADM"}})));
        QVERIFY(append(with(common("DF", "U008"), {{"operator", ""}})));
        ScriptedSeam seam;
        QVERIFY(open_list());

        const PodUploadResult result = upload();

        QCOMPARE(result.outcome, PodUploadResult::Outcome::Refused);
        QCOMPARE(result.taken, 7);
        QCOMPARE(result.set_aside, 1);
        QCOMPARE(local_count(), 0);
        QCOMPARE(result.set_aside_rows.first().jobno, QString("U003"));
        QCOMPARE(result.set_aside_rows.first().reason, QString("掃描員「nobody」不是本網絡的用戶"));
        QCOMPARE(db_->rows("SELECT jobno || ':' || stat_code || ':' || operator FROM pod WHERE jobno LIKE 'U%' "
                           "ORDER BY jobno, stat_code"),
                 (QStringList{"U001:AF:OFF", "U001:DF:OFF", "U002:DF:nobody", "U004:DF:H0042", "U005:DF:clk",
                              "U006:DF:AGT", "U007:DF:ADM", "U008:DF:CLK"}));
        QCOMPARE(seam.messages().size(), 1);  // the set-aside summary
    }

    // The procedure called directly: a station's call needs a login
    // session, whatever user the row names, and takes one of any user.
    void upload_needs_a_session()
    {
        const QString call = "SELECT return_value FROM st_kestrova_insertpod20060119('J', NULL, NULL, NULL, '%1', "
                             "'TPE', NULL, NULL, NULL, 'DF', NULL, NULL, 'OFF', 1, NULL, NULL, NULL, NULL, NULL, "
                             "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)";
        ServerLink bare(QStringLiteral("tst_podrecord.bare"));
        bare.configure(db_->spec());
        for (ServerLink* link : {&bare, link_.get()}) {
            DbError error;
            pgcall::Reply reply;
            const bool ok = pgcall::exec(link->database(&error), call.arg(link == &bare ? "JS1" : "JS2"), {}, &reply,
                                         &error);
            if (link == &bare) {
                QVERIFY(!ok);
                QCOMPARE(error.sqlstate, QString("42501"));
                QVERIFY2(error.text.contains("no login session"), qPrintable(error.text));
            } else {
                QVERIFY2(ok, qPrintable(error.text));
                QCOMPARE(reply.value(0, 0).toInt(), 0);
            }
        }
        QCOMPARE(db_->rows("SELECT mani_id || ':' || operator FROM pod WHERE jobno = 'J'"), QStringList{"JS2:OFF"});
    }

    // What is about the row and what stops the upload: a scanner who is no
    // user is the row's fault; no session or a missing right refuses every
    // row alike.
    void refusals_about_the_row_or_the_upload_data()
    {
        QTest::addColumn<QString>("sqlstate");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("set_aside");
        QTest::newRow("scanner is no user") << "23503" << "ERROR:  掃描員「X」不是本網絡的用戶" << true;
        QTest::newRow("no login session") << "42501" << "ERROR:  no login session" << false;
        QTest::newRow("another user's session")
            << "42501" << "ERROR:  the user \"X\" is not the user of this login session" << false;
        QTest::newRow("missing right")
            << "42501" << "ERROR:  permission denied for function st_kestrova_insertpod20060119" << false;
    }

    void refusals_about_the_row_or_the_upload()
    {
        QFETCH(QString, sqlstate);
        QFETCH(QString, text);
        QFETCH(bool, set_aside);
        const PodRowOutcome outcome = pod_row_outcome(std::nullopt, DbError::from_sqlstate(sqlstate, text, false));
        QCOMPARE(outcome.kind, set_aside ? PodRowOutcome::Kind::SetAside : PodRowOutcome::Kind::Stop);
    }

    // Two windows list the same rows of the buffer. One tops a row up after
    // the other opened its list; the other's upload sends the row as the
    // buffer holds it (no lost pieces), and the first one's upload later
    // sends none of them again.
    void two_windows_on_one_buffer()
    {
        QVERIFY(append(with(common("DF", "TW001"), {{"n2", 100}})));
        QVERIFY(append(common("DF", "TW002")));
        QVERIFY(open_list());  // the window that uploads first
        RecordSet other;
        DbError error;
        QVERIFY(other.open_query(local(), "SELECT * FROM pod ORDER BY id", {}, &error));
        other.bind_table({[](DbError*) { return QSqlDatabase::database(local_name, false); }, "pod", {"id"}});
        QVERIFY(other.set_current(0));
        QVERIFY(other.edit());
        QVERIFY(other.set_field("pcs", 3));
        QVERIFY(other.set_field("n2", 350));
        QVERIFY2(other.post(&error), qPrintable(error.text));
        QCOMPARE(list_->value(0, "pcs").toInt(), 1);  // its snapshot
        ScriptedSeam seam;

        PodUploadResult result = upload();

        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(db_->rows("SELECT jobno || ':' || pcs || ':' || coalesce(n2::text, '-') FROM pod "
                           "WHERE jobno LIKE 'TW%' ORDER BY jobno"),
                 (QStringList{"TW001:3:3.50", "TW002:1:-"}));
        QCOMPARE(local_count(), 0);

        result = upload_pod_rows(nullptr, &other, *link_, station_name);
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(result.taken, 0);
        QCOMPARE(other.record_count(), 0);
        QCOMPARE(db_->rows("SELECT count(*) FROM pod WHERE jobno LIKE 'TW%'"), QStringList{"2"});
        QVERIFY(seam.messages().isEmpty());
    }

    // A workstation killed in the middle of its upload: while the server
    // runs a batch (which it then keeps none of), or between the server's
    // commit of a batch and the buffer's (which then holds rows the server
    // has). Every scan is on the server or still in the buffer file; started
    // again, the workstation sends the rest, and each scan (and each
    // companion arrival) is on the server exactly once.
    void killed_workstation_sends_each_scan_once_data()
    {
        QTest::addColumn<bool>("in_server_batch");
        QTest::addColumn<int>("both");  // scans on the server and in the buffer after the kill
        QTest::newRow("killed while the server runs a batch") << true << 0;
        QTest::newRow("killed between the server's commit and the buffer's") << false << 10;
    }

    void killed_workstation_sends_each_scan_once()
    {
        QFETCH(bool, in_server_batch);
        QFETCH(int, both);
        constexpr int rows = 40;
        QStringList ids;
        for (int i = 0; i < rows; ++i) {
            const Row row = with(common("DF", QString("KL%1").arg(i, 3, 10, QLatin1Char('0'))),
                                 {{"isserver", i % 4 == 0 ? "1" : "0"}});
            QVERIFY(append(row));
            ids << row.value("mani_id").toString();
        }
        QSqlDatabase::database(local_name, false).close();
        // Whatever the machine's speed, the kill lands where it should. In a
        // batch: the server holds the fifth row of the second batch until
        // the test opens the gate; its first four rows are stored in the
        // batch's transaction, not yet committed. Between the commits: the
        // test holds the buffer's write lock, so the workstation, once the
        // server has committed the first batch, waits to take its rows out
        // of the buffer (or gives up, which leaves the same state).
        QVERIFY(db_->exec("CREATE TABLE kill_gate (opened boolean)"));
        QVERIFY(db_->exec("CREATE FUNCTION gate() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                          "IF NEW.jobno = 'KL014' THEN "
                          "LOOP EXIT WHEN EXISTS (SELECT 1 FROM kill_gate); PERFORM pg_sleep(0.01); END LOOP; "
                          "END IF; RETURN NEW; END $$"));
        if (in_server_batch) {
            QVERIFY(db_->exec("CREATE TRIGGER gate AFTER INSERT ON pod FOR EACH ROW WHEN (NEW.stat_code = 'DF') "
                              "EXECUTE FUNCTION gate()"));
        }
        const QString lock_name = QStringLiteral("tst_podrecord.buffer_lock");
        QSqlDatabase lock = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), lock_name);
        lock.setDatabaseName(buffer_file());
        QVERIFY(lock.open());
        auto release_lock = qScopeGuard([&] {
            lock.close();
            lock = QSqlDatabase();
            QSqlDatabase::removeDatabase(lock_name);
        });
        if (!in_server_batch) {
            QSqlQuery q(lock);
            QVERIFY2(q.exec("BEGIN IMMEDIATE"), qPrintable(q.lastError().text()));
        }
        const QString station_sessions = QStringLiteral("FROM pg_stat_activity WHERE datname = current_database() "
                                                        "AND usename = '%1'").arg(testserver::station_user);

        QProcess child;
        child.start(QCoreApplication::applicationDirPath() + "/podrecord_uploader",
                    {buffer_file(), db_->name(), "10", db_->open_session("CLK")});
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
        const bool held = QTest::qWaitFor([&] {
            if (child.state() == QProcess::NotRunning)
                return true;
            if (!in_server_batch)
                return server_df_count() >= 10;
            return db_->rows("SELECT count(*) " + station_sessions + " AND wait_event = 'PgSleep'")
                == QStringList{"1"};
        }, 60000);
        child.kill();
        child.waitForFinished();
        QCOMPARE(child.state(), QProcess::NotRunning);
        QVERIFY2(held, qPrintable(child.readAllStandardError()));
        // The dead workstation's server session would go on with the rows it
        // had received; ended, it leaves its held batch uncommitted.
        QVERIFY(db_->exec("SELECT pg_terminate_backend(pid) " + station_sessions));
        QVERIFY(QTest::qWaitFor([&] { return db_->rows("SELECT count(*) " + station_sessions) == QStringList{"0"}; },
                                60000));
        // The first batch only: the second was one transaction, kept whole or not at all.
        QCOMPARE(server_df_count(), 10);
        QVERIFY(db_->exec("INSERT INTO kill_gate VALUES (true)"));
        if (!in_server_batch) {
            QSqlQuery q(lock);
            QVERIFY(q.exec("ROLLBACK"));
        }

        QVERIFY(QSqlDatabase::database(local_name, false).open());
        const QStringList left = local_ids();
        const QStringList on_server = db_->rows("SELECT mani_id FROM pod WHERE stat_code = 'DF'");
        int on_both = 0;
        for (const QString& id : ids) {
            QVERIFY2(on_server.count(id) + (left.contains(id) ? 1 : 0) >= 1, qPrintable(id + " lost"));
            QVERIFY(on_server.count(id) <= 1);
            on_both += on_server.contains(id) && left.contains(id) ? 1 : 0;
        }
        QCOMPARE(on_both, both);
        QSqlDatabase::database(local_name, false).close();

        QProcess again;
        again.start(QCoreApplication::applicationDirPath() + "/podrecord_uploader",
                    {buffer_file(), db_->name(), "10", db_->open_session("CLK")});
        QVERIFY(again.waitForFinished(60000));
        QVERIFY2(again.exitCode() == 0, qPrintable(again.readAllStandardError()));

        QVERIFY(QSqlDatabase::database(local_name, false).open());
        QCOMPARE(local_count(), 0);
        QCOMPARE(db_->rows("SELECT count(*) || '|' || count(DISTINCT mani_id) FROM pod WHERE stat_code = 'DF'"),
                 QStringList{QString("%1|%1").arg(rows)});
        QCOMPARE(db_->rows("SELECT count(*) || '|' || count(DISTINCT mani_id) FROM pod WHERE stat_code = 'AF'"),
                 QStringList{QString("%1|%1").arg(rows / 4)});
    }

    // Many rows go per round trip: 10,000 scans, at a station's distance,
    // cost one connection and an exchange per batch. The program counts its
    // exchanges; the proxy's count of changes of direction on the wire
    // depends on how a busy machine splits the bytes, and is only shown.
    void thousands_of_scans_in_a_handful_of_round_trips()
    {
        constexpr int rows = 10000;
        QSqlDatabase local = QSqlDatabase::database(local_name, false);
        QVERIFY(local.transaction());
        for (int i = 0; i < rows; ++i) {
            QVERIFY(append(with(common("DF", QString("RT%1").arg(i, 6, 10, QLatin1Char('0'))),
                                {{"stat_name", "離開台北站"}, {"ctrno", "TYN"}, {"ctrname", "桃園分撥中心"},
                                 {"n1", 1 + i % 3}, {"n2", 100 + i}, {"isserver", i % 10 == 0 ? "1" : "0"}})));
        }
        QVERIFY(local.commit());
        const quint16 port = quint16(qEnvironmentVariableIntValue("KESTROVA_TEST_PGPORT"));
        QVERIFY(port != 0);
        // At a station's distance: a batch sent at once is one round trip.
        DelayProxy proxy(QStringLiteral("127.0.0.1"), port, std::chrono::milliseconds(25));
        QString error;
        QVERIFY2(proxy.start(&error), qPrintable(error));
        ConnectionSpec spec = db_->spec();
        spec.host = QStringLiteral("127.0.0.1");
        spec.port = proxy.port();
        spec.user = testserver::tcp_user();
        spec.password = testserver::tcp_password();
        link_->configure(spec);
        ScriptedSeam seam;
        QVERIFY(open_list());

        const DelayProxy::Counters before = proxy.counters();
        const pgcall::Tally asked_before = pgcall::tally();
        const PodUploadResult result = upload();
        const pgcall::Tally asked = pgcall::tally() - asked_before;
        const DelayProxy::Counters used = proxy.counters() - before;

        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(result.taken, rows);
        QCOMPARE(local_count(), 0);
        QCOMPARE(db_->rows("SELECT count(*) FROM pod WHERE jobno LIKE 'RT%'"),
                 QStringList{QString::number(rows + rows / 10)});
        qInfo("%d scans: %lld exchanges, %lld connections; on the wire %lld changes of direction, %lld bytes", rows,
              qlonglong(asked.exchanges), qlonglong(asked.connections), qlonglong(used.round_trips),
              qlonglong(used.bytes()));
        QCOMPARE(asked.connections, qint64(1));
        QCOMPARE(used.connections, qint64(1));
        // Four batches of 2,500 rows, and one exchange to spare.
        QVERIFY2(asked.exchanges <= 5, qPrintable(QString::number(asked.exchanges)));
    }

private:
    QString buffer_file() const { return station_->file(QStringLiteral("datas/kestrova.db")); }
    QSqlDatabase local() const { return QSqlDatabase::database(local_name, false); }

    bool append(const Row& row)
    {
        QStringList columns;
        QStringList marks;
        for (auto it = row.begin(); it != row.end(); ++it) {
            columns << "\"" + it.key() + "\"";
            marks << "?";
        }
        QSqlQuery q(local());
        q.prepare("INSERT INTO pod (" + columns.join(',') + ") VALUES (" + marks.join(',') + ")");
        for (const QVariant& v : row)
            q.addBindValue(v);
        if (!q.exec()) {
            qWarning() << q.lastError().text();
            return false;
        }
        return true;
    }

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

    PodUploadResult upload() { return upload_pod_rows(nullptr, list_.get(), *link_, station_name); }

    QStringList local_ids() const
    {
        QStringList out;
        QSqlQuery q(local());
        q.exec("SELECT mani_id FROM pod ORDER BY id");
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    int local_count() const { return int(local_ids().size()); }
    int server_df_count() const { return db_->rows("SELECT count(*) FROM pod WHERE stat_code = 'DF'").value(0).toInt(); }

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<TestStation> station_;
    std::unique_ptr<ServerLink> link_;
    std::unique_ptr<RecordSet> list_;
};

QTEST_MAIN(tst_podrecord)
#include "tst_podrecord.moc"
