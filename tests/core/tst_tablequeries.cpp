// A server table as a whole: its key columns, and all its rows opened and
// bound to it by that key, against real tables of a fresh database: a key of
// one column, a key whose order is not the columns' order, no key at all,
// and names that only work quoted.

#include "recordset.h"
#include "serverlink.h"
#include "tablequeries.h"
#include "testserver.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

// The slots share one database and one logged-in link for the whole run, while init() rebuilds the
// tables that the cases write to.
class tst_tablequeries : public QObject {
    Q_OBJECT

private slots:
    // The two tables made here are only asked for their key columns, so they are created once.
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        link_ = std::make_unique<ServerLink>(QStringLiteral("tst_tablequeries"));
        QVERIFY(db_->log_in(*link_, QStringLiteral("ADM")));
        QString error;
        // The key names station before zone while the columns stand the other way round, so a
        // lookup that followed the column order would answer zone, station and fail.
        QVERIFY2(db_->exec("CREATE TABLE tq_rate (zone varchar(4), station varchar(6), kg numeric(9,2),"
                           " PRIMARY KEY (station, zone))",
                           &error),
                 qPrintable(error));
        // A doubled quote inside a quoted identifier stands for one quote, so the table is really
        // called odd "name" list, as the key_columns row spells it.
        QVERIFY2(db_->exec("CREATE TABLE \"odd \"\"name\"\" list\" (id serial PRIMARY KEY, note varchar(20))", &error),
                 qPrintable(error));
    }

    void cleanupTestCase()
    {
        // The link is a connection into the database, so it goes before the database does.
        link_.reset();
        db_.reset();
    }

    // Each test of the bound rows starts from the same three rows; the table
    // without a key has two of one code, told apart only by their notes.
    void init()
    {
        // QtTest calls this before each data row too, so a row cannot see what the one before it
        // changed. The DROP comes first because the tables of the previous row are still there.
        QString error;
        QVERIFY2(db_->exec("DROP TABLE IF EXISTS tq_bank, tq_note, \"group\";"
                           "CREATE TABLE tq_bank (code varchar(10) PRIMARY KEY, note varchar(20));"
                           "INSERT INTO tq_bank VALUES ('N1', '一'), ('N2', '二'), ('N3', '二b');"
                           "CREATE TABLE tq_note (code varchar(10), note varchar(20) UNIQUE);"
                           "INSERT INTO tq_note VALUES ('N1', '一'), ('N2', '二'), ('N2', '二b');"
                           "CREATE TABLE \"group\" (\"order\" varchar(10) PRIMARY KEY, note varchar(20));"
                           "INSERT INTO \"group\" VALUES ('N1', '一'), ('N2', '二'), ('N3', '二b')",
                           &error),
                 qPrintable(error));
        // The names are given bare, group without quotes, unlike in the SQL above.
        for (const char* table : {"tq_bank", "tq_note", "group"})
            QVERIFY(db_->allow_row_writes(QLatin1String(table)));
    }

    void key_columns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("one column") << "tq_bank" << QStringList{"code"};
        QTest::newRow("in key order, not column order") << "tq_rate" << QStringList{"station", "zone"};
        // tq_note.note is UNIQUE, yet only a primary key counts, so the answer is an empty list
        // without an error.
        QTest::newRow("none: a unique column is no key") << "tq_note" << QStringList{};
        QTest::newRow("reserved word in brackets") << "[group]" << QStringList{"order"};
        QTest::newRow("reserved word in capitals") << "GROUP" << QStringList{"order"};
        // The name is passed as it is, with single quotes marks inside and no outer quoting, so
        // table_key_columns() has to do the quoting itself.
        QTest::newRow("blank and quote in the name") << "odd \"name\" list" << QStringList{"id"};
    }

    void key_columns()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, keys);
        DbError error;
        QCOMPARE(table_key_columns(link_->database(), table, &error), keys);
        // An empty list is also the right answer for a table without a key, so only the error
        // tells that apart from a failed lookup.
        QVERIFY2(!error.is_error(), qPrintable(error.text));
    }

    // Each name must be looked up as one identifier and not found; the last two would drop tq_bank
    // if they were pasted into a statement unquoted.
    void key_columns_errors_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("no such table") << "no_such_table";
        QTest::newRow("a statement in the name is only a name") << "tq_bank; DROP TABLE tq_bank";
        QTest::newRow("a quote cannot close the name") << "tq_bank\"; DROP TABLE tq_bank; --";
    }

    void key_columns_errors()
    {
        QFETCH(QString, table);
        DbError error;
        QCOMPARE(table_key_columns(link_->database(), table, &error), QStringList());
        QVERIFY(error.is_error());
        QCOMPARE(error.kind, DbError::Kind::Other);
        // Still three rows, so the DROP inside the name did not run.
        QCOMPARE(server_value("select count(*) from tq_bank").toInt(), 3);
    }

    // table is the name as a caller gives it, and sql_name is the same table as the checking SQL
    // must write it.
    void open_writes_by_key_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("sql_name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("primary key") << "tq_bank" << "tq_bank" << "code" << QStringList{"code"};
        // Without a key the binding uses all columns, since code alone would match both N2 rows.
        QTest::newRow("no key: every column") << "tq_note" << "tq_note" << "code" << QStringList{"code", "note"};
        QTest::newRow("names that need quotes") << "[group]" << "\"group\"" << "order" << QStringList{"order"};
    }

    // Opens the table, then changes, deletes and adds a row through the
    // record set: each write reaches the server and touches only its row.
    void open_writes_by_key()
    {
        QFETCH(QString, table);
        QFETCH(QString, sql_name);
        QFETCH(QString, code);
        QFETCH(QStringList, keys);
        RecordSet rows;
        DbError error;
        QVERIFY2(open_table_by_key(&rows, connection(), table, &error), qPrintable(error.text));
        QVERIFY(!error.is_error());
        QVERIFY(rows.is_bound());
        QCOMPARE(rows.binding().key_fields, keys);
        QCOMPARE(rows.field_count(), 2);
        QCOMPARE(rows.record_count(), 3);

        // The row "二" shares its code with "二b" in the table without a key.
        QVERIFY(rows.locate("note", QStringLiteral("二")));
        QVERIFY(rows.edit());
        QVERIFY(rows.set_field("note", QStringLiteral("貳")));
        QVERIFY2(rows.post(&error), qPrintable(error.text));
        // The check reads the server and not the record set. In tq_note both 二 and 二b have code
        // N2, so a write matched by code alone would have changed 二b as well.
        QCOMPARE(server_value("select string_agg(note, ',' order by note) from " + sql_name),
                 QVariant(QStringLiteral("一,二b,貳")));

        QVERIFY(rows.locate("note", QStringLiteral("一")));
        QVERIFY2(rows.remove(&error), qPrintable(error.text));
        QCOMPARE(server_value("select string_agg(note, ',' order by note) from " + sql_name),
                 QVariant(QStringLiteral("二b,貳")));

        QVERIFY(rows.append());
        QVERIFY(rows.set_field(code, QStringLiteral("N9")));
        QVERIFY(rows.set_field("note", QStringLiteral("九")));
        QVERIFY2(rows.post(&error), qPrintable(error.text));
        // The column is quoted because order is a reserved word; for code the quotes change
        // nothing.
        QCOMPARE(server_value("select note from " + sql_name + " where " + QStringLiteral("\"%1\"").arg(code)
                              + " = 'N9'"),
                 QVariant(QStringLiteral("九")));
        // Three rows, less one removed, plus one added.
        QCOMPARE(rows.record_count(), 3);
    }

    void open_failure_leaves_rows_closed_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("link_up");
        // The kind travels as an int, so the enum need not be registered as a type for QtTest's
        // data table.
        QTest::addColumn<int>("kind");
        QTest::newRow("no such table") << "no_such_table" << true << int(DbError::Kind::Other);
        QTest::newRow("no connection") << "tq_bank" << false << int(DbError::Kind::Link);
    }

    // Rows open and bound before stay neither: a failed open never leaves an
    // old table's binding behind for a later post.
    void open_failure_leaves_rows_closed()
    {
        QFETCH(QString, table);
        QFETCH(bool, link_up);
        QFETCH(int, kind);
        RecordSet rows;
        DbError error;
        // A successful open comes first, so that there are old rows and an old binding for the
        // failure to clear.
        QVERIFY2(open_table_by_key(&rows, connection(), "tq_note", &error), qPrintable(error.text));
        QVERIFY(rows.is_active() && rows.is_bound());

        // This link is never logged in, so asking it for a database fails with the Link kind.
        ServerLink closed(QStringLiteral("tst_tablequeries_closed"));
        // Declared as a std::function so that both sides of the conditional below have the same
        // type. It refers to the local link, which outlives the call.
        const std::function<QSqlDatabase(DbError*)> down = [&closed](DbError* e) { return closed.database(e); };
        QVERIFY(!open_table_by_key(&rows, link_up ? connection() : down, table, &error));
        QCOMPARE(int(error.kind), kind);
        QVERIFY(!error.text.isEmpty());
        QVERIFY(!rows.is_active());
        QVERIFY(!rows.is_bound());
        // The three tq_note rows must be gone as well, not just the active and bound flags.
        QCOMPARE(rows.record_count(), 0);
    }

private:
    // Returns a function instead of a database, so the link is asked for its connection at the
    // time of use and can report an error then. It holds this and must not outlive the test
    // object.
    std::function<QSqlDatabase(DbError*)> connection()
    {
        return [this](DbError* e) { return link_->database(e); };
    }

    // Reads the first column of the first row. A failure comes back as a marked text, so the
    // comparison in the calling test fails and shows the server's message.
    QVariant server_value(const QString& sql)
    {
        QSqlQuery q(link_->database());
        if (!q.exec(sql) || !q.next())
            return QStringLiteral("<error %1>").arg(q.lastError().text());
        return q.value(0);
    }

    // Declared before link_, so that even without cleanupTestCase() the link is destroyed first.
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<ServerLink> link_;
};

QTEST_GUILESS_MAIN(tst_tablequeries)
#include "tst_tablequeries.moc"
