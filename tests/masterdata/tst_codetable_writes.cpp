// Banks and currencies are written through their procedures only: a
// station's login writes neither table itself, not even with a live login
// session; the procedures act for the session's user, who needs the list's
// menu right; a bank's balance never comes from a station; and of two
// stations adding one code at once, one row stays and the other is refused.

#include "pgcall.h"
#include "rivaltransaction.h"
#include "serverlink.h"
#include "testserver.h"
#include "trywait.h"

#include <memory>

namespace {

// The first row of `sql` run on the link's connection, its values
// "|"-joined (NULL as "<null>"), or "ERROR " and the SQLSTATE.
QString first_row(ServerLink& link, const QString& sql, const QVariantList& values = {})
{
    DbError error;
    const QSqlDatabase db = link.database(&error);
    if (error.is_error())
        return QStringLiteral("ERROR link ") + error.text;
    pgcall::Reply reply;
    if (!pgcall::exec(db, sql, values, &reply, &error))
        return QStringLiteral("ERROR ") + error.sqlstate;
    QStringList row;
    for (int f = 0; reply.row_count() > 0 && f < reply.fields().size(); ++f) {
        const QVariant v = reply.value(0, f);
        row << (v.isNull() ? QStringLiteral("<null>") : v.toString());
    }
    return row.join(QLatin1Char('|'));
}

// The calls as the lists make them; the answers as text.
const QString bank_call =
    QStringLiteral("SELECT return_value, balance::text FROM kestrova_banks_save(?, ?, ?, ?, ?)");
const QString currency_call =
    QStringLiteral("SELECT return_value, isserver FROM kestrova_currency_save(?, ?, ?, ?::numeric, ?)");

const QString bank_row = QStringLiteral(
    "SELECT bank_no || '|' || bank_nam || '|' || coalesce(bank_acc, '<null>') || '|' || balance FROM banks "
    "WHERE upper(bank_no) = upper('%1')");
const QString currency_row = QStringLiteral(
    "SELECT cu_no || '|' || coalesce(cu_name, '<null>') || '|' || exch || '|' || coalesce(isserver, '<null>') "
    "FROM currency WHERE upper(cu_no) = upper('%1')");

const QString refused = QStringLiteral("ERROR 42501");

}  // namespace

class tst_codetable_writes : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    int links_ = 0;

    // A station's connection: with a login session of `user`, or without
    // any session when `user` is empty.
    std::unique_ptr<ServerLink> station(const QString& user)
    {
        auto link = std::make_unique<ServerLink>(QStringLiteral("t.writes.%1").arg(++links_));
        if (user.isEmpty())
            link->configure(db_->spec());
        else if (!db_->log_in(*link, user))
            return nullptr;
        return link;
    }

    QStringList both_tables() const
    {
        return db_->rows(QStringLiteral("SELECT b::text FROM banks b UNION ALL SELECT c::text FROM currency c "
                                        "ORDER BY 1"));
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
    }

    void cleanupTestCase() { db_.reset(); }

    // The station's login, with the session of a user who may edit both
    // lists, is refused every direct write of either table.
    void direct_writes_are_refused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("add a bank") << "INSERT INTO banks (bank_no, bank_nam) VALUES ('X1', 'x')";
        QTest::newRow("rename a bank") << "UPDATE banks SET bank_nam = 'x' WHERE bank_no = 'BK1'";
        QTest::newRow("set a balance") << "UPDATE banks SET balance = 999";
        QTest::newRow("delete a bank") << "DELETE FROM banks WHERE bank_no = 'BK2'";
        QTest::newRow("empty the banks") << "TRUNCATE banks";
        QTest::newRow("add a currency") << "INSERT INTO currency (cu_no, exch) VALUES ('XX', 1)";
        QTest::newRow("change a rate") << "UPDATE currency SET exch = 0";
        QTest::newRow("delete a currency") << "DELETE FROM currency WHERE cu_no = 'USD'";
    }

    void direct_writes_are_refused()
    {
        QFETCH(QString, sql);
        auto link = station(QStringLiteral("ADM"));
        QVERIFY(link);
        const QStringList before = both_tables();
        QCOMPARE(first_row(*link, sql), refused);
        QCOMPARE(both_tables(), before);
        // Reading stays allowed.
        QCOMPARE(first_row(*link, QStringLiteral("SELECT count(*) > 0 FROM banks")), QStringLiteral("true"));
    }

    // Who acts is the session's user: without a session, naming someone
    // else, or without the list's menu right (the clerk), nothing is
    // stored; the admin stores, naming nobody or himself in any case.
    void who_may_write_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("named");
        QTest::addColumn<bool>("stored");

        QTest::newRow("no session") << "" << "" << false;
        QTest::newRow("no session, the admin named") << "" << "ADM" << false;
        QTest::newRow("the clerk, without the lists' right") << "CLK" << "" << false;
        QTest::newRow("the admin naming the clerk") << "ADM" << "CLK" << false;
        QTest::newRow("the admin") << "ADM" << "" << true;
        QTest::newRow("the admin naming himself") << "ADM" << "adm" << true;
    }

    void who_may_write()
    {
        QFETCH(QString, user);
        QFETCH(QString, named);
        QFETCH(bool, stored);

        auto link = station(user);
        QVERIFY(link);
        const QString code = QStringLiteral("W%1").arg(links_);
        QCOMPARE(first_row(*link, bank_call, {1, code, QStringLiteral("甲"), QVariant(), named}),
                 stored ? QStringLiteral("0|0.00") : refused);
        QCOMPARE(first_row(*link, currency_call, {1, code, QStringLiteral("乙"), QStringLiteral("1.5"), named}),
                 stored ? QStringLiteral("0|1") : refused);
        const QString count = stored ? QStringLiteral("1") : QStringLiteral("0");
        QCOMPARE(db_->rows(QStringLiteral("SELECT (SELECT count(*) FROM banks WHERE bank_no = '%1') || '|' || "
                                          "(SELECT count(*) FROM currency WHERE cu_no = '%1')")
                               .arg(code)),
                 QStringList{count + QLatin1Char('|') + count});
        // The change and the delete are refused alike.
        if (!stored) {
            QCOMPARE(first_row(*link, bank_call, {2, QStringLiteral("BK1"), QStringLiteral("x"), QVariant(), named}),
                     refused);
            QCOMPARE(first_row(*link, currency_call, {3, QStringLiteral("USD"), QVariant(), QVariant(), named}),
                     refused);
        }
    }

    // The balance is the server's: no call carries one, a new bank starts
    // at 0.00 and a change leaves the balance as it was; the answer shows it.
    void the_balance_is_never_sent()
    {
        QVERIFY(db_->exec(QStringLiteral("UPDATE banks SET balance = 123.45 WHERE bank_no = 'BK1'")));
        auto link = station(QStringLiteral("ADM"));
        QVERIFY(link);
        QCOMPARE(first_row(*link, QStringLiteral("SELECT return_value FROM kestrova_banks_save(addorupdate => 2, "
                                                 "bank_no => 'BK1', bank_nam => 'X', bank_acc => '', operator => '', "
                                                 "balance => 0)")),
                 QStringLiteral("ERROR 42883"));
        QCOMPARE(first_row(*link, bank_call, {2, QStringLiteral("bk1"), QStringLiteral("新名"), QStringLiteral("7"), QString()}),
                 QStringLiteral("0|123.45"));
        QCOMPARE(db_->rows(bank_row.arg(QStringLiteral("BK1"))), QStringList{QStringLiteral("BK1|新名|7|123.45")});
        QCOMPARE(first_row(*link, bank_call, {1, QStringLiteral("BKB"), QStringLiteral("乙"), QVariant(), QString()}),
                 QStringLiteral("0|0.00"));
        QCOMPARE(db_->rows(bank_row.arg(QStringLiteral("BKB"))), QStringList{QStringLiteral("BKB|乙|<null>|0.00")});
    }

    // The answers the lists show, and what is stored: codes and bank names
    // trimmed and in capitals, a taken code in any case, a row gone, a
    // missing code, name or rate; isserver "2" for a currency other
    // programs keep.
    void answers_data()
    {
        QTest::addColumn<bool>("bank");
        QTest::addColumn<int>("operation");
        QTest::addColumn<QVariantList>("values");  // code, name, then account or rate
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("stored");

        QTest::newRow("bank added") << true << 1 << QVariantList{" bk7 ", " 甲銀行 abc ", " 1-2 "} << "0|0.00" << "BK7"
                                    << "BK7|甲銀行 ABC|1-2|0.00";
        QTest::newRow("bank code taken") << true << 1 << QVariantList{"bk2", "x", ""} << "1|<null>" << "BK2"
                                         << "BK2|乙銀行|444-555-666|0.00";
        QTest::newRow("bank changed, gone") << true << 2 << QVariantList{"NOPE", "x", ""} << "2|<null>" << "NOPE"
                                            << "";
        QTest::newRow("bank deleted, gone") << true << 3 << QVariantList{"NOPE", "", ""} << "2|<null>" << "NOPE" << "";
        QTest::newRow("bank without code") << true << 1 << QVariantList{"  ", "x", ""} << "3|<null>" << "" << "";
        QTest::newRow("bank without name") << true << 1 << QVariantList{"BK8", "  ", ""} << "4|<null>" << "BK8" << "";
        QTest::newRow("bank deleted") << true << 3 << QVariantList{"bk2", QVariant(), QVariant()} << "0|<null>"
                                      << "BK2" << "";
        QTest::newRow("currency added") << false << 1 << QVariantList{" eur ", " 歐元 ", "35.5"} << "0|1" << "EUR"
                                        << "EUR|歐元|35.5000|1";
        QTest::newRow("currency code taken") << false << 1 << QVariantList{"usd", "", "1"} << "1|<null>" << "USD"
                                             << "USD|美元|7.1000|1";
        QTest::newRow("currency without rate") << false << 2 << QVariantList{"USD", "x", QVariant()} << "4|<null>"
                                               << "USD" << "USD|美元|7.1000|1";
        QTest::newRow("currency kept elsewhere, changed") << false << 2 << QVariantList{"rmb", "", "1.1"} << "0|2"
                                                          << "RMB" << "RMB|<null>|1.1000|2";
        QTest::newRow("currency deleted, gone") << false << 3 << QVariantList{"NOPE", QVariant(), QVariant()}
                                                << "2|<null>" << "NOPE" << "";
    }

    void answers()
    {
        QFETCH(bool, bank);
        QFETCH(int, operation);
        QFETCH(QVariantList, values);
        QFETCH(QString, answer);
        QFETCH(QString, code);
        QFETCH(QString, stored);

        QVERIFY(db_->exec(QStringLiteral("UPDATE currency SET isserver = '3' WHERE cu_no = 'RMB' AND exch <> 1.1")));
        auto link = station(QStringLiteral("ADM"));
        QVERIFY(link);
        QCOMPARE(first_row(*link, bank ? bank_call : currency_call,
                           QVariantList{operation} + values + QVariantList{QString()}),
                 answer);
        if (!code.isEmpty())
            QCOMPARE(db_->rows((bank ? bank_row : currency_row).arg(code)).join(QLatin1Char('\n')), stored);
    }

    void an_unknown_operation_is_an_error()
    {
        auto link = station(QStringLiteral("ADM"));
        QVERIFY(link);
        QCOMPARE(first_row(*link, bank_call, {4, QStringLiteral("BK1"), QStringLiteral("x"), QVariant(), QString()}),
                 QStringLiteral("ERROR 22023"));
    }

    // Two stations add one code at once: the second waits for the first,
    // then is refused with 1; the first one's row stays.
    void two_stations_add_one_code_data()
    {
        QTest::addColumn<QString>("rival");
        QTest::addColumn<bool>("bank");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("stored");

        QTest::newRow("bank") << "SELECT kestrova_banks_save(1, 'BKR', '對手', NULL, 'ADM')" << true << "bkr"
                              << "BKR|對手|<null>|0.00";
        QTest::newRow("currency") << "SELECT kestrova_currency_save(1, 'CR', '對手', 2, 'ADM')" << false << "cr"
                                  << "CR|對手|2.0000|1";
    }

    void two_stations_add_one_code()
    {
        QFETCH(QString, rival);
        QFETCH(bool, bank);
        QFETCH(QString, code);
        QFETCH(QString, stored);

        auto link = station(QStringLiteral("ADM"));
        QVERIFY(link);
        // The connection is open before the rival starts.
        QCOMPARE(first_row(*link, QStringLiteral("SELECT 1")), QStringLiteral("1"));
        RivalTransaction other(*db_, rival);
        QVERIFY(other.wait_started());
        const QString answer = bank ? first_row(*link, bank_call, {1, code, QStringLiteral("甲"), QVariant(), QString()})
                                    : first_row(*link, currency_call, {1, code, QString(), QStringLiteral("3"), QString()});
        other.join();
        QVERIFY(other.waited_on());
        QCOMPARE(answer, QStringLiteral("1|<null>"));
        QCOMPARE(db_->rows((bank ? bank_row : currency_row).arg(code)), QStringList{stored});
    }
};

QTEST_GUILESS_MAIN(tst_codetable_writes)
#include "tst_codetable_writes.moc"
