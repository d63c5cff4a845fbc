// The scan window's query of scan records against a database of the test
// cluster.

#include "datagrid.h"
#include "datamodule1.h"
#include "formcontrols.h"
#include "recordset.h"
#include "s_dlg.h"
#include "scriptedseam.h"
#include "testserver.h"

#include <QtTest>

namespace {

// The scan records as the scan windows read them; the statement leaves a
// table the schema may define already as it is.
const char* const pod_table = R"(
CREATE TABLE IF NOT EXISTS pod (
    mani_id serial PRIMARY KEY,
    jobno varchar(20),
    loc_code varchar(10),
    loc_name varchar(30),
    stat_code varchar(10),
    stat_name varchar(30),
    stat_date timestamp,
    stat_time varchar(5),
    remark varchar(60),
    ctrno varchar(10),
    ctrname varchar(30),
    pcs integer,
    operator varchar(10),
    n1 varchar(10),
    isserver boolean,
    refno varchar(30)
))";

const char* const pod_rows = R"(
INSERT INTO pod (jobno, stat_code, stat_name, pcs) VALUES
    ('J001', 'DF', '地址不詳', 1),
    ('J002', 'DF', '地址不詳', 2),
    ('O''3', 'RT', '退件', 3))";

QStringList jobnos(RecordSet* rs)
{
    QStringList out;
    for (int row = 0; row < rs->record_count(); ++row)
        out << rs->value(row, "jobno").toString();
    out.sort();
    return out;
}

}  // namespace

class tst_dialogs_server : public QObject {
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
        QString error;
        QVERIFY2(db_->exec(QString::fromUtf8(pod_table), &error), qPrintable(error));
        QVERIFY2(db_->exec("DELETE FROM pod", &error), qPrintable(error));
        QVERIFY2(db_->exec(QString::fromUtf8(pod_rows), &error), qPrintable(error));
        module_ = std::make_unique<TDataModule1>();
        module_->ADOConnection.configure(db_->spec());
    }

    void cleanup()
    {
        module_.reset();
        db_.reset();
    }

    void open_pod_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("no condition") << "" << QVariantList{} << true << QStringList{"J001", "J002", "O'3"};
        QTest::newRow("fixed condition") << " where stat_code='DF' " << QVariantList{} << true
                                         << QStringList{"J001", "J002"};
        QTest::newRow("bound value with a quote")
            << " where jobno = ? " << QVariantList{"O'3"} << true << QStringList{"O'3"};
        QTest::newRow("bound value that matches nothing")
            << " where jobno = ? " << QVariantList{"J001' or '1'='1"} << true << QStringList{};
        QTest::newRow("rejected: unknown column") << " where no_such_column = 1" << QVariantList{} << false
                                                  << QStringList{};
        QTest::newRow("rejected: broken text") << " where (" << QVariantList{} << false << QStringList{};
    }

    // A rejected query shows the message that names the table and leaves the
    // query closed, even one that was open before.
    void open_pod()
    {
        QFETCH(QString, where);
        QFETCH(QVariantList, values);
        QFETCH(bool, opened);
        QFETCH(QStringList, rows);
        ScriptedSeam seam;
        QPointer<Ts_dialog> scan = new Ts_dialog;
        auto* DBEh = child<DataGrid>(scan, "DBEh");
        QCOMPARE(scan->ADOQuery_link, &module_->ADOConnection);
        QVERIFY(scan->open_pod(scan, scan->ADOQuery, ""));
        QCOMPARE(scan->ADOQuery->record_count(), 3);

        QCOMPARE(scan->open_pod(scan, scan->ADOQuery, where, values), opened);
        QCOMPARE(scan->ADOQuery->is_active(), opened);
        if (opened) {
            QCOMPARE(jobnos(scan->ADOQuery), rows);
            QCOMPARE(DBEh->model()->rowCount(), rows.size());
            QVERIFY(seam.messages().isEmpty());
        } else {
            QCOMPARE(scan->ADOQuery->record_count(), 0);
            QCOMPARE(seam.messages().size(), 1);
            QCOMPARE(seam.messages().first().text, QString("打開數據表失敗！！！(pod)"));
            QCOMPARE(seam.messages().first().title, QString("錯誤"));
            QCOMPARE(seam.messages().first().icon, seam::Icon::Critical);
        }
        delete scan;
    }

    // The heir's own queries open on the same link.
    void open_pod_on_a_lookup_query()
    {
        ScriptedSeam seam;
        Ts_dialog scan;
        QVERIFY(scan.open_pod(&scan, scan.ADOQuery2, " where pcs > ? ", {1}));
        QCOMPARE(jobnos(scan.ADOQuery2), (QStringList{"J002", "O'3"}));
        QVERIFY(!scan.ADOQuery->is_active());
    }

private:
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<TDataModule1> module_;
};

QTEST_MAIN(tst_dialogs_server)
#include "tst_dialogs_server.moc"
