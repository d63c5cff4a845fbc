// The server's writer of the lists that windows edit row by row, called as a
// station would call it: only listed tables and columns, only for a session
// whose user may use the list's menu item, only by the table's key and what
// was read; the server's stamps win over the station's.

#include "pgcall.h"
#include "serverlink.h"
#include "testserver.h"

#include <QtTest>

class tst_rowwrite : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        // The clerk may keep the consignee book (收件人資料) and nothing else
        // of the basic data.
        QVERIFY(db_->exec(QStringLiteral("UPDATE stagg_kestrova SET \"CLERK\" = true WHERE item_id = '105'")));
        consignee_ = db_->rows(QStringLiteral("SELECT no FROM consin WHERE unifyno = 'U1'")).value(0);
        QVERIFY(!consignee_.isEmpty());
    }

    void cleanupTestCase() { db_.reset(); }

    void refused_data()
    {
        QTest::addColumn<QString>("user");  // no session when empty
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("values");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("state");
        const QString p1 = QStringLiteral("{\"no\": \"P1\"}");
        QTest::newRow("no session") << "" << "product" << "update" << "{\"descr\": \"x\"}" << p1 << "42501";
        QTest::newRow("a table stations do not write") << "ADM" << "staff" << "update" << "{\"passwd\": \"x\"}"
                                                       << "{\"userid\": \"ADM\"}" << "42501";
        QTest::newRow("a column stations do not write") << "ADM" << "cust" << "update" << "{\"balance1\": \"0\"}"
                                                        << "{\"clno\": \"CA1\"}" << "42501";
        QTest::newRow("a key stations do not change") << "ADM" << "cust" << "update" << "{\"clno\": \"X1\"}"
                                                      << "{\"clno\": \"CA1\"}" << "42501";
        QTest::newRow("a customer added directly") << "ADM" << "cust" << "insert" << "{\"clno\": \"X1\"}" << "{}"
                                                   << "42501";
        QTest::newRow("a statement for a column name")
            << "ADM" << "product" << "update" << "{\"descr = 'x', price\": \"1\"}" << p1 << "42501";
        QTest::newRow("a statement in a read column")
            << "ADM" << "product" << "update" << "{\"descr\": \"x\"}"
            << "{\"no\": \"P1\", \"1 = 1 OR no\": \"x\"}" << "42703";
        QTest::newRow("without the key") << "ADM" << "product" << "update" << "{\"descr\": \"x\"}"
                                         << "{\"descr\": \"文件\"}" << "22023";
        QTest::newRow("an unknown action") << "ADM" << "product" << "merge" << "{}" << p1 << "22023";
        QTest::newRow("a user without the list's right")
            << "CLK" << "product" << "update" << "{\"descr\": \"x\"}" << p1 << "42501";
        QTest::newRow("a delete without the right") << "CLK" << "product" << "delete" << "{}" << p1 << "42501";
    }

    // Each refused with its SQLSTATE, and nothing changes.
    void refused()
    {
        QFETCH(QString, user);
        QFETCH(QString, table);
        QFETCH(QString, action);
        QFETCH(QString, values);
        QFETCH(QString, before);
        QFETCH(QString, state);
        const QStringList was = everything();
        ServerLink link(QStringLiteral("tst_rowwrite.refused"));
        if (user.isEmpty())
            link.configure(db_->spec());
        else
            QVERIFY(db_->log_in(link, user));
        DbError error;
        QVERIFY(!write(link, table, action, values, before, &error));
        QCOMPARE(error.sqlstate, state);
        QCOMPARE(everything(), was);
    }

    // The user and time of a change are the server's, whatever was sent.
    void stamps_are_the_servers()
    {
        ServerLink link(QStringLiteral("tst_rowwrite.stamps"));
        QVERIFY(db_->log_in(link, QStringLiteral("CLK")));
        DbError error;
        const auto row = write(link, QStringLiteral("consin"), QStringLiteral("update"),
                               QStringLiteral("{\"tel\": \"02-9999-0000\", \"update_name\": \"ADM\", "
                                              "\"update_date\": \"2000-01-01 00:00:00\"}"),
                               QStringLiteral("{\"no\": \"%1\", \"tel\": \"02-3333-0001\"}").arg(consignee_), &error);
        QVERIFY2(row, qPrintable(error.text));
        QCOMPARE(db_->rows(QStringLiteral("SELECT tel || '|' || update_name || '|' "
                                          "|| (update_date > localtimestamp - interval '1 hour') "
                                          "FROM consin WHERE no = %1")
                               .arg(consignee_)),
                 QStringList{"02-9999-0000|CLK|true"});
        // The answer is the row as stored, stamps included.
        QVERIFY2(row->contains(QStringLiteral("\"update_name\": \"CLK\"")), qPrintable(*row));
    }

    // A row someone else changed since it was read is left alone: the answer
    // is no row, and the station's change is not stored.
    void a_changed_row_is_not_overwritten()
    {
        ServerLink link(QStringLiteral("tst_rowwrite.stale"));
        QVERIFY(db_->log_in(link, QStringLiteral("ADM")));
        DbError error;
        const QString read = QStringLiteral("{\"no\": \"P2\", \"descr\": \"茶\"}");
        const auto changed = write(link, QStringLiteral("product"), QStringLiteral("update"),
                                   QStringLiteral("{\"descr\": \"紅茶\"}"), read, &error);
        QVERIFY2(changed, qPrintable(error.text));
        QVERIFY(changed->isEmpty());
        const auto deleted = write(link, QStringLiteral("product"), QStringLiteral("delete"), QStringLiteral("{}"),
                                   read, &error);
        QVERIFY2(deleted, qPrintable(error.text));
        QVERIFY(deleted->isEmpty());
        QCOMPARE(db_->rows(QStringLiteral("SELECT descr FROM product WHERE no = 'P2'")), QStringList{"茶葉"});
    }

    // A new row comes back with what the server filled in (the serial key).
    void an_insert_answers_the_stored_row()
    {
        ServerLink link(QStringLiteral("tst_rowwrite.insert"));
        QVERIFY(db_->log_in(link, QStringLiteral("ADM")));
        DbError error;
        const auto row = write(link, QStringLiteral("fuel"), QStringLiteral("insert"),
                               QStringLiteral("{\"date1\": \"2030-01-01\", \"date2\": \"2030-01-31\", "
                                              "\"percent\": \"5.5\", \"hub\": \"X1\"}"),
                               QStringLiteral("{}"), &error);
        QVERIFY2(row, qPrintable(error.text));
        const QString id = db_->rows(QStringLiteral("SELECT id FROM fuel WHERE hub = 'X1'")).value(0);
        QVERIFY(!id.isEmpty());
        QVERIFY2(row->contains(QStringLiteral("\"id\": %1").arg(id)), qPrintable(*row));
        QVERIFY2(row->contains(QStringLiteral("\"percent\": 5.50")), qPrintable(*row));
    }

private:
    // The writer's answer as text (empty for no row), or nothing on failure.
    static std::optional<QString> write(ServerLink& link, const QString& table, const QString& action,
                                        const QString& values, const QString& before, DbError* error)
    {
        const QSqlDatabase db = link.database(error);
        if (error->is_error())
            return std::nullopt;
        pgcall::Reply reply;
        if (!pgcall::exec(db, QStringLiteral("SELECT kestrova_row_write(?, ?, ?::jsonb, ?::jsonb)::text"),
                          {table, action, values, before}, &reply, error))
            return std::nullopt;
        return reply.value(0, 0).toString();
    }

    QStringList everything() const
    {
        QStringList rows;
        for (const char* table : {"staff", "cust", "product", "consin"})
            rows += db_->rows(QStringLiteral("SELECT t::text FROM %1 t ORDER BY 1").arg(QLatin1String(table)));
        return rows;
    }

    std::unique_ptr<TestDatabase> db_;
    QString consignee_;
};

QTEST_GUILESS_MAIN(tst_rowwrite)
#include "tst_rowwrite.moc"
