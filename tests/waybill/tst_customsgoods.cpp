// The goods-name download against a real customs database (a clone of the
// customs template whose PLMGTCC holds names in Traditional characters) and
// the real program server, reached as a station: products stored in
// Simplified characters and trimmed, the codes in order, a repeat that
// writes nothing, many names in few round trips, a failing store, an
// unreadable table, no settings and no converter; the product procedure on
// its own.

#include "chineseconv.h"
#include "customs_push.h"
#include "customsdb.h"
#include "heldtable.h"
#include "inifile.h"
#include "serverlink.h"
#include "testserver.h"
#include "trywait.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Passed to every worker and expected back in the loc_code of each product that a download writes.
const QString station = QStringLiteral("NA0");
// Both the account that main_ logs in with and the default acting user of a download, so it is
// also the operator stamp the tests look for.
const QString clerk = QStringLiteral("CLK");

}  // namespace

// The tests share one main database and remove no products, so each keeps to its own code prefix
// (GA, GB, GC, GF, GD, GE). A new test needs a prefix of its own, or rows left by an earlier one
// will upset its counts. The customs database is not shared: every test that downloads makes a new
// one.
class tst_customsgoods : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    // Declared after db_, so the links are destroyed before the database they talk to.
    std::unique_ptr<ServerLink> main_;
    std::unique_ptr<ServerLink> customs_link_;
    QTemporaryDir dir_;

    // Writes the settings a download reads to find its customs database, and returns their path,
    // or an empty string if they can't be written. The database name is part of the file name, so
    // the settings of two databases never share a file.
    QString ini_for(const QString& database) const
    {
        const QString path = dir_.filePath(QStringLiteral("cocustom_%1.ini").arg(database));
        QFile::remove(path);
        const ConnectionSpec su = testserver::superuser_spec(database);
        if (!customs_push::write_server_settings(path, testserver::socket_servername(), database, su.user, QString()))
            return {};
        return path;
    }

    // What a test checks after a download. The receiver is only borrowed: it belongs to the test
    // and must outlive the Run.
    struct Run {
        QList<int> codes;
        CodeReceiver* receiver = nullptr;
        // Counts the names the server accepted, including those it found unchanged, so a repeat
        // reports the same number as the first run.
        int downloaded = 0;
        int refused = 0;
    };

    // Runs a download to its end.
    Run download(const QString& ini, CodeReceiver& receiver, const QString& operator_id = clerk)
    {
        // The worker lives on this stack frame and uses both links by reference, so it has to be
        // finished before the function returns.
        tt_input_cocustomthread worker(&receiver, *main_, *customs_link_, ini, operator_id, station);
        receiver.worker = &worker;
        worker.start();
        // The events have to be processed here, because the test itself occupies the main thread
        // while the worker runs. The 6000 turns sleep 2 ms each, so a hanging download is given at
        // least 12 seconds.
        for (int i = 0; i < 6000 && !worker.isFinished(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(2);
        }
        // Picks up what was still queued when the worker was seen to be finished; without it the
        // last codes could be missing from the list.
        QCoreApplication::processEvents();
        // The receiver outlives the worker, so its pointer is cleared before the worker goes out
        // of scope.
        receiver.worker = nullptr;
        Run run;
        run.codes = receiver.code_list();
        run.receiver = &receiver;
        run.downloaded = worker.downloaded();
        run.refused = worker.refused();
        return run;
    }

    // Gives each product as one line of fields parted by bars. ILIKE finds a code in either case,
    // so 'ga0%' matches both GA01 and ga02. A null English name shows as <null>, which keeps it
    // apart from an empty one.
    QStringList products(const QString& codes_like)
    {
        return db_->rows(QStringLiteral("SELECT no, descr, coalesce(inv_en, '<null>'), price, coalesce(unit, ''), "
                                        "coalesce(loc_code, ''), coalesce(operator, '') FROM product "
                                        "WHERE no ILIKE '%1' ORDER BY upper(no)")
                             .arg(codes_like));
    }

private slots:
    void initTestCase()
    {
        QString why;
        // A skip in initTestCase skips every test of the class, so a machine without a test server
        // reports no failures.
        if (!testserver::available(&why))
            QSKIP(qPrintable(why));
        QVERIFY(dir_.isValid());
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        // The clerk keeps the waybills and their customs lines (提單系統) here.
        QVERIFY(db_->exec(QStringLiteral("UPDATE stagg_kestrova SET \"CLERK\" = true WHERE item_id ~ '^2'")));
        main_ = std::make_unique<ServerLink>(QStringLiteral("t.main"));
        QVERIFY(db_->log_in(*main_, QStringLiteral("CLK")));
        // Only created here, not connected; each download is handed this link together with the
        // settings path.
        customs_link_ = std::make_unique<ServerLink>(QStringLiteral("t.customs"));
    }

    // Names in Traditional characters with blanks around them become
    // trimmed Simplified products stamped with station and clerk; a product
    // already there keeps what the broker does not send (price, unit); a
    // code without text is refused, not stored. Downloaded again, nothing is
    // written twice.
    void download_and_repeat()
    {
        CustomsDatabase customs;
        QVERIFY2(customs.ok(), qPrintable(customs.error()));
        // One row per case: a code and names with blanks around them, a code that exists in
        // another case, an empty English name, and a code of blanks only.
        QVERIFY(customs.exec(QStringLiteral(
            "INSERT INTO plmgtcc (goods_code, ch_name, goods_name) VALUES "
            "(' GA01 ', ' 電腦配件 ', ' Computer parts '), ('GA02', '書籍', 'Books'), "
            "('ga03', '臺灣烏龍茶', ''), ('  ', '無代號', 'none')")));
        // The stored code is 'ga02' while the broker sends 'GA02'. They must count as one product,
        // which keeps its stored spelling, its price of 12.50 and its unit.
        QVERIFY(db_->exec(QStringLiteral(
            "INSERT INTO product (no, descr, inv_en, price, unit) VALUES ('ga02', '旧名', 'old', 12.50, 'PCS')")));
        const QString ini = ini_for(customs.name());

        CodeReceiver first(customs_push::msg_cocustom_input_status);
        const Run run = download(ini, first);
        QCOMPARE(run.codes, (QList<int>{1, 2, 4, 14, 16, 18, 19, 27}));
        // Code 16 carries the rows read, 4 with the blank code among them; code 19 carries the
        // names accepted, 4 - 1 = 3.
        QCOMPARE(first.counts(16), QList<qintptr>{4});
        QCOMPARE(first.counts(19), QList<qintptr>{3});
        QCOMPARE(run.downloaded, 3);
        QCOMPARE(run.refused, 1);
        // The empty English name of ga03 is expected as null, not as an empty string.
        QCOMPARE(products(QStringLiteral("ga0%")),
                 (QStringList{"GA01|电脑配件|Computer parts|0.00||NA0|CLK", "ga02|书籍|Books|12.50|PCS|NA0|CLK",
                              "ga03|台湾乌龙茶|<null>|0.00||NA0|CLK"}));
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM product WHERE descr = '无代号'")),
                 QStringList{"0"});

        // xmin is PostgreSQL's id of the transaction that wrote the row version. It changes even
        // when an UPDATE sets the same values, so it shows a needless write that the other columns
        // would hide.
        const QStringList stamps =
            db_->rows(QStringLiteral("SELECT no, update_date, xmin FROM product WHERE no ILIKE 'ga0%' ORDER BY no"));
        CodeReceiver again(customs_push::msg_cocustom_input_status);
        const Run second = download(ini, again);
        QCOMPARE(second.codes, (QList<int>{1, 2, 4, 14, 16, 18, 19, 27}));
        QCOMPARE(second.downloaded, 3);
        QCOMPARE(products(QStringLiteral("ga0%")).size(), 3);
        // Not one row written again.
        QCOMPARE(db_->rows(QStringLiteral("SELECT no, update_date, xmin FROM product WHERE no ILIKE 'ga0%' ORDER BY no")),
                 stamps);

        // The broker renames one: that one changes, in place.
        QVERIFY(customs.exec(QStringLiteral("UPDATE plmgtcc SET ch_name = '筆記型電腦' WHERE goods_code = ' GA01 '")));
        // The update above has to name ' GA01 ' with its blanks, as the customs table keeps them;
        // only the product side is trimmed.
        CodeReceiver third(customs_push::msg_cocustom_input_status);
        download(ini, third);
        QCOMPARE(products(QStringLiteral("ga01")), QStringList{"GA01|笔记型电脑|Computer parts|0.00||NA0|CLK"});
    }

    // Many names go a batch at a time: one progress step per round trip.
    void many_names_in_batches()
    {
        CustomsDatabase customs;
        QVERIFY2(customs.ok(), qPrintable(customs.error()));
        // Two full batches and a part of one, so that the last, shorter round trip is tested too.
        // With a batch of 200 this would be 450 names and progress steps of 200, 400 and 450.
        const int count = tt_input_cocustomthread::goods_batch * 2 + 50;
        QVERIFY(customs.exec(QStringLiteral("INSERT INTO plmgtcc (goods_code, ch_name, goods_name) "
                                            "SELECT 'GB' || lpad(i::text, 4, '0'), '貨品' || i, 'Goods ' || i "
                                            "FROM generate_series(1, %1) i")
                                 .arg(count)));
        CodeReceiver receiver(customs_push::msg_cocustom_input_status);
        const Run run = download(ini_for(customs.name()), receiver);
        QCOMPARE(receiver.counts(18), (QList<qintptr>{tt_input_cocustomthread::goods_batch,
                                                       2 * tt_input_cocustomthread::goods_batch, count}));
        QCOMPARE(receiver.counts(19), QList<qintptr>{count});
        QCOMPARE(run.codes.last(), 27);
        // Both names are compared as text: 货品1 sorts before 货品10, and Goods 99 after Goods 100.
        // The latter holds only while count is from 99 to 989, so a batch size above 469 would
        // need another expected value here.
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*), min(descr), max(inv_en) FROM product WHERE no LIKE 'GB%'")),
                 QStringList{QStringLiteral("%1|货品1|Goods 99").arg(count)});
    }

    // A store that fails stops the download there with 17: the names before
    // it are stored (those of its own batch too), the ones after it are not.
    void failing_store_stops()
    {
        CustomsDatabase customs;
        QVERIFY2(customs.ok(), qPrintable(customs.error()));
        QVERIFY(customs.exec(QStringLiteral("INSERT INTO plmgtcc (goods_code, ch_name, goods_name) "
                                            "SELECT 'GC' || i, '品' || i, 'G' || i FROM generate_series(1, 8) i")));
        // The trigger refuses GC5 alone, in the middle of a batch, so there are names on both
        // sides of the failure.
        QVERIFY(db_->exec(QStringLiteral(
            "CREATE FUNCTION t_refuse_gc5() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "IF NEW.no = 'GC5' THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$; "
            "CREATE TRIGGER refuse_gc5 BEFORE INSERT ON product FOR EACH ROW EXECUTE FUNCTION t_refuse_gc5()")));
        CodeReceiver receiver(customs_push::msg_cocustom_input_status);
        const Run run = download(ini_for(customs.name()), receiver);
        // Dropped before the comparisons, because a failed QCOMPARE returns at once and would
        // leave the trigger on the shared product table.
        QVERIFY(db_->exec(QStringLiteral("DROP TRIGGER refuse_gc5 ON product; DROP FUNCTION t_refuse_gc5()")));
        QCOMPARE(run.codes, (QList<int>{1, 2, 4, 14, 16, 18, 17, 27}));
        // The progress step still comes for the part of the batch that was stored, with 4 and not
        // 8, and 17 follows it in place of 19.
        QCOMPARE(receiver.counts(18), QList<qintptr>{4});
        QCOMPARE(run.downloaded, 4);
        QCOMPARE(db_->rows(QStringLiteral("SELECT string_agg(no, ',' ORDER BY no) FROM product WHERE no LIKE 'GC%'")),
                 QStringList{"GC1,GC2,GC3,GC4"});

        // An acting user who is none: nothing is stored.
        CodeReceiver nobody(customs_push::msg_cocustom_input_status);
        // The link is still logged in as the clerk; only the acting user passed along is unknown.
        // No 18 comes, since not one name was stored.
        const Run refused = download(ini_for(customs.name()), nobody, QStringLiteral("NOSUCHUSER"));
        QCOMPARE(refused.codes, (QList<int>{1, 2, 4, 14, 16, 17, 27}));
        // These are the 4 of the first run. The trigger is gone by now, so GC5 to GC8 would have
        // been added if the user had been accepted.
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM product WHERE no LIKE 'GC%'")), QStringList{"4"});
    }

    // Another workstation adds the same code while the download waits for
    // it: the download then gives that product its names, in one row.
    void same_code_added_elsewhere()
    {
        CustomsDatabase customs;
        QVERIFY2(customs.ok(), qPrintable(customs.error()));
        QVERIFY(customs.exec(QStringLiteral(
            "INSERT INTO plmgtcc (goods_code, ch_name, goods_name) VALUES ('GF1', '新貨名', 'New')")));
        CodeReceiver receiver(customs_push::msg_cocustom_input_status);
        // Built by hand instead of through download(), which returns only at the end, while this
        // test has to act in the middle of the run.
        tt_input_cocustomthread worker(&receiver, *main_, *customs_link_, ini_for(customs.name()), clerk, station);
        receiver.worker = &worker;
        {
            HeldTable held(*db_, QStringLiteral("product"));
            QVERIFY(held.ok());
            worker.start();
            // Waits until another session is queued for the table. Releasing earlier could let the
            // row in before the download reaches it, and the test would then only repeat the plain
            // update case.
            QTRY_VERIFY(held.waiting() > 0);
            QVERIFY(held.release(QStringLiteral("INSERT INTO product (no, descr, price) VALUES ('gf1', '旧', 3)")));
        }
        QTRY_VERIFY_WITH_TIMEOUT(worker.isFinished(), 30000);
        QCoreApplication::processEvents();
        receiver.worker = nullptr;
        QCOMPARE(receiver.code_list(), (QList<int>{1, 2, 4, 14, 16, 18, 19, 27}));
        // The lower-case code and the price of 3.00 come from the other workstation's row, which
        // shows that it was updated and no second row was added beside it.
        QCOMPARE(products(QStringLiteral("gf1")), QStringList{"gf1|新货名|New|3.00||NA0|CLK"});
    }

    // The words settings, database and converter choose a case in the test below; any other value
    // is run as SQL on the customs database. With the converter missing the run ends at 6, before
    // code 2 and without the closing 27.
    void broker_problems_data()
    {
        QTest::addColumn<QString>("broken");
        QTest::addColumn<QList<int>>("codes");
        QTest::newRow("no settings") << "settings" << QList<int>{1, 2, 3, 27};
        QTest::newRow("no database") << "database" << QList<int>{1, 2, 5, 27};
        QTest::newRow("no goods table") << "DROP TABLE plmgtcc" << QList<int>{1, 2, 4, 14, 15, 27};
        QTest::newRow("no Chinese name") << "ALTER TABLE plmgtcc DROP COLUMN ch_name"
                                         << QList<int>{1, 2, 4, 14, 15, 27};
        QTest::newRow("no converter") << "converter" << QList<int>{1, 6};
    }
    void broker_problems()
    {
        QFETCH(QString, broken);
        QFETCH(QList<int>, codes);
        CustomsDatabase customs;
        QVERIFY2(customs.ok(), qPrintable(customs.error()));
        QVERIFY(customs.exec(QStringLiteral(
            "INSERT INTO plmgtcc (goods_code, ch_name, goods_name) VALUES ('GD1', '機器', 'Machine')")));
        // Every case starts from settings that work, so the one thing broken afterwards is what
        // decides the codes.
        QString ini = ini_for(customs.name());
        if (broken == QLatin1String("settings"))
            ini = dir_.filePath(QStringLiteral("none.ini"));
        else if (broken == QLatin1String("database"))
            ini = ini_for(QStringLiteral("customs_no_such_db"));
        else if (broken == QLatin1String("converter"))
            chinese_conv::set_config_override(chinese_conv::Direction::to_simplified,
                                              dir_.filePath(QStringLiteral("no_such_t2s.json")));
        else
            QVERIFY(customs.exec(broken));
        CodeReceiver receiver(customs_push::msg_cocustom_input_status);
        const Run run = download(ini, receiver);
        // The override outlasts the download, so it is reset before the comparisons: a failing one
        // would return and leave later conversions without their file.
        chinese_conv::set_config_override(chinese_conv::Direction::to_simplified, QString());
        QCOMPARE(run.codes, codes);
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM product WHERE no = 'GD1'")), QStringList{"0"});
    }

    // The procedure as a station calls it: only add-or-update, only for a
    // user, and a code is never cut into another one.
    void product_procedure()
    {
        // Gives the first row as text, or an empty string when there is none. For the refused
        // calls below that text is a message instead of a number.
        auto call = [&](const QString& args) {
            return db_->rows(QStringLiteral("SELECT return_value FROM st_kestrova_insertproduct20060621(%1)").arg(args))
                .value(0);
        };
        // Returns 0 for a product added. The blanks around the code and the operator don't count,
        // nor does the case of the operator.
        QCOMPARE(call("addorupdate => 4, no => ' ge1 ', descr => ' 甲 ', inv_en => ' ', operator => ' clk '"),
                 QStringLiteral("0"));
        // Returns 2 for nothing to change: GE1 finds ge1, and the blank English name stored before
        // equals the NULL sent now.
        QCOMPARE(call("addorupdate => 4, no => 'GE1', descr => '甲', inv_en => NULL, operator => 'CLK'"),
                 QStringLiteral("2"));
        // Returns 1 for an existing product changed.
        QCOMPARE(call("addorupdate => 4, no => 'GE1', descr => '乙', inv_en => 'B', operator => 'CLK'"),
                 QStringLiteral("1"));
        // The code keeps the spelling it was added with, while the operator ' clk ' has become
        // CLK. The station is empty because these calls pass none.
        QCOMPARE(products(QStringLiteral("ge1")), QStringList{"ge1|乙|B|0.00|||CLK"});
        QCOMPARE(call("addorupdate => 4, no => '', descr => 'x', operator => 'CLK'"), QStringLiteral("3"));
        // A code of 21 characters is too long and gets 4. Cutting it to fit could make it the code
        // of a different product.
        QCOMPARE(call("addorupdate => 4, no => repeat('Z', 21), descr => 'x', operator => 'CLK'"),
                 QStringLiteral("4"));
        QVERIFY(call("addorupdate => 4, no => 'GE2', descr => 'x', operator => 'NOSUCHUSER'")
                    .contains(QLatin1String("no enabled user")));
        QVERIFY(call("addorupdate => 1, no => 'GE2', descr => 'x', operator => 'CLK'")
                    .contains(QLatin1String("unknown operation")));
        // Looks in either case, so neither of the two refused calls can have left the product
        // under another spelling.
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM product WHERE no ILIKE 'ge2'")), QStringList{"0"});
    }
};

// Supplies the main function and the application object, which the event processing in the
// downloads depends on.
QTEST_MAIN(tst_customsgoods)
#include "tst_customsgoods.moc"
