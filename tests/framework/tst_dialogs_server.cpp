// The scan window's list of scan records: the local buffer of a workstation
// folder made as kestrova-admin makes one.

#include "datagrid.h"
#include "datamodule1.h"
#include "datamodule_m.h"
#include "formcontrols.h"
#include "recordset.h"
#include "s_dlg.h"
#include "scriptedseam.h"
#include "teststation.h"
#include "testserver.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

// The buffer's starting content: two DF rows and one RT row, with pcs 1 to 3 so that a condition
// on any of these columns picks a known subset. The doubled quote in 'O''3' is SQL escaping; the
// stored number is O'3, which the quoting cases rely on.
const char* const pod_rows = R"(
INSERT INTO pod (mani_id, jobno, stat_code, stat_name, pcs) VALUES
    ('m1', 'J001', 'DF', '地址不詳', 1),
    ('m2', 'J002', 'DF', '地址不詳', 2),
    ('m3', 'O''3', 'RT', '退件', 3))";

// Sorts the numbers because the queries here give no row order. Expected lists must therefore be
// written in string order: J001, J002, O'3.
QStringList jobnos(RecordSet* rs)
{
    QStringList out;
    for (int row = 0; row < rs->record_count(); ++row)
        out << rs->value(row, "jobno").toString();
    out.sort();
    return out;
}

}  // namespace

// Qt Test calls init and cleanup around every data row, so each case starts with a new database, a
// new station and the same three rows in the buffer.
class tst_dialogs_server : public QObject {
    Q_OBJECT

private slots:
    // A failure here makes Qt Test skip the test functions, and why carries the reason into the
    // report.
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
    }

    // The order matters: the station is given the database's name, and the server connection its
    // spec. The rows go in last, once DataModuleCreate has succeeded and the local connection can
    // take them. A failed check returns at once and leaves the later members null.
    void init()
    {
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        station_ = std::make_unique<TestStation>(testserver::socket_servername(), db_->name());
        QVERIFY2(station_->ok(), qPrintable(station_->error()));
        module_ = std::make_unique<TDataModule1>();
        module_->ADOConnection.configure(db_->spec());
        local_ = std::make_unique<TDataModule_m>();
        QVERIFY(local_->DataModuleCreate());
        QSqlQuery q(local_->ADOConnection_m());
        QVERIFY2(q.exec(QString::fromUtf8(pod_rows)), qPrintable(q.lastError().text()));
    }

    // Tears down in the reverse order of init, so the database goes after everything that was set
    // up with its name or spec. Resetting a member that init never reached does nothing.
    void cleanup()
    {
        local_.reset();
        module_.reset();
        station_.reset();
        db_.reset();
    }

    // Counts the stored rows with a query of its own, independent of any RecordSet. A failed query
    // gives -1, which no expected count can equal. Since it returns int, Qt Test does not run it
    // as a test despite its place among the slots.
    int buffered() const
    {
        QSqlQuery q(local_->ADOConnection_m());
        return q.exec("SELECT count(*) FROM pod") && q.next() ? q.value(0).toInt() : -1;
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
        // The whole text is compared as one value, so its quotes and its "or" have no effect as
        // SQL: the query opens and finds no row.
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
        // Opening without a condition first gives the rejected cases an open query with three rows
        // to lose.
        QVERIFY(scan->open_pod(scan, scan->ADOQuery, ""));
        QCOMPARE(scan->ADOQuery->record_count(), 3);

        QCOMPARE(scan->open_pod(scan, scan->ADOQuery, where, values), opened);
        QCOMPARE(scan->ADOQuery->is_active(), opened);
        if (opened) {
            QCOMPARE(jobnos(scan->ADOQuery), rows);
            // The grid must follow the reopened query, not keep the three rows of the first
            // opening.
            QCOMPARE(DBEh->model()->rowCount(), rows.size());
            QVERIFY(seam.messages().isEmpty());
        } else {
            QCOMPARE(scan->ADOQuery->record_count(), 0);
            // One message in total also shows that the first, successful opening was silent.
            QCOMPARE(seam.messages().size(), 1);
            QCOMPARE(seam.messages().first().text, QString("打開數據表失敗！！！(pod)"));
            QCOMPARE(seam.messages().first().title, QString("錯誤"));
            QCOMPARE(seam.messages().first().icon, seam::Icon::Critical);
        }
        delete scan;
    }

    // The heir's own queries open the same buffer.
    void open_pod_on_a_lookup_query()
    {
        ScriptedSeam seam;
        Ts_dialog scan;
        // With 1 bound, pcs > 1 leaves the rows with 2 and 3 pieces.
        QVERIFY(scan.open_pod(&scan, scan.ADOQuery2, " where pcs > ? ", {1}));
        QCOMPARE(jobnos(scan.ADOQuery2), (QStringList{"J002", "O'3"}));
        QVERIFY(!scan.ADOQuery->is_active());
    }

    // The list is the buffer itself: deleting a row of it deletes the scan
    // record, and the server is never asked.
    void the_list_is_bound_to_the_buffer()
    {
        ScriptedSeam seam;
        Ts_dialog scan;
        // Closed before the list is opened, so that opening and deleting start without a server
        // connection.
        module_->ADOConnection.close();
        QVERIFY(scan.open_pod(&scan, scan.ADOQuery, " where stat_code='DF' "));
        QVERIFY(scan.ADOQuery->is_bound());
        QCOMPARE(scan.ADOQuery->record_count(), 2);
        DbError error;
        // Either of the two DF rows may be the one removed; the count below holds for both.
        QVERIFY2(scan.ADOQuery->remove(&error), qPrintable(error.text));
        // Three rows less one. The RT row lies outside the list's condition but still counts here.
        QCOMPARE(buffered(), 2);
        QVERIFY(seam.messages().isEmpty());
    }

private:
    // Declared in the order init builds them, so implicit destruction would also run in cleanup's
    // order.
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<TestStation> station_;
    std::unique_ptr<TDataModule1> module_;
    std::unique_ptr<TDataModule_m> local_;
};

QTEST_MAIN(tst_dialogs_server)
#include "tst_dialogs_server.moc"
