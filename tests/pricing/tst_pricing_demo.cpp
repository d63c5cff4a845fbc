// The demo network's own prices, priced by the real procedures on a
// database that kestrova-admin's demo loader filled: the demo must stay a
// network a new user can price shipments in, and its quotes must agree
// with the pricing rule (server/procedures/st_kestrova_quote_quote20070514.sql).
// The expected charges are worked out by hand from server/demo/0005_quotes.sql.

#include "admin_server.h"
#include "d_quote_quote.h"
#include "scriptedseam.h"
#include "serverlink.h"
#include "storedproc.h"
#include "testserver.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <map>
#include <memory>

namespace {

// Text that does not parse becomes Decimal::overflow() instead of a zero, so a mistyped weight in
// a test row is not quietly priced as 0 kg.
Decimal dec(const QString& text)
{
    return Decimal::parse(text).value_or(Decimal::overflow());
}

// Returns the first column of the result as text, with NULL as an empty string. A failed query
// only logs a warning and returns an empty list, so callers have to check the size before they
// rely on the content.
QStringList column(const QSqlDatabase& db, const QString& sql)
{
    QStringList values;
    QSqlQuery q(db);
    if (!q.exec(sql))
        qWarning() << sql << q.lastError().text();
    // After a failed exec() the query is inactive and next() returns false, so the loop is skipped
    // without a separate return.
    while (q.next())
        values << q.value(0).toString();
    return values;
}

}  // namespace

// One database is built for the whole run and shared by the test functions through link_. QtTest
// runs initTestCase() first and the other slots only if it succeeds, while cleanupTestCase() runs
// in either case and so must cope with a setup that stopped halfway.
class tst_pricing_demo : public QObject {
    Q_OBJECT

    QString database_;
    // Held by pointer so that cleanupTestCase() can destroy the link before it drops the database.
    std::unique_ptr<ServerLink> link_;
    // Read from the database in initTestCase() and passed to each calc_charge() call; -1 stands
    // until then.
    int price_type_ = -1;

    // A request as a waybill of the Taipei station would send it today.
    void fill(Tquote_quote& quote, const QString& clno, const QString& dest, const QString& product,
              const QString& weig, const QString& hub, const QString& cc, int pcs)
    {
        quote.clno = clno;
        quote.custno = QStringLiteral("TPE");
        quote.loc_code = QStringLiteral("TPE");
        quote.dest = dest;
        quote.product = product;
        quote.weig = dec(weig);
        quote.hub = hub;
        quote.cc = cc;
        quote.pcs = pcs;
        // The request carries the moment of the run, so the same row is asked with a different
        // date each day.
        quote.datem = QDateTime::currentDateTime();
        // The three fields compared after a calculation are emptied here, because
        // demo_prices_hold_together() reuses one quote object and a value left from the previous
        // weight could otherwise pass for a new answer.
        quote.bargain_no.clear();
        quote.charge = Decimal();
        quote.cur.clear();
    }

private slots:
    void initTestCase()
    {
        QString why;
        // Checked before database_ is set: without a server the function returns here, the name
        // stays empty and cleanupTestCase() has nothing to drop.
        QVERIFY2(testserver::available(&why), qPrintable(why));
        // The process id keeps test runs on one server apart: process 4711 works in tpd_4711 and
        // tpd_4711_customs.
        database_ = QStringLiteral("tpd_%1").arg(QCoreApplication::applicationPid());
        AdminTarget target;
        target.server = testserver::superuser_spec(database_);
        // cleanupTestCase() rebuilds this name from the same suffix, so the two places must change
        // together.
        target.customs_database = database_ + QStringLiteral("_customs");
        // The callback discards the text it receives; the reason for a failure is taken from
        // admin.error() instead.
        ServerAdmin admin(target, [](const QString&) {});
        QVERIFY2(admin.init_server(), qPrintable(admin.error()));
        QVERIFY2(admin.load_demo(), qPrintable(admin.error()));
        link_ = std::make_unique<ServerLink>(QStringLiteral("test.pricing_demo"));
        link_->configure(target.server);
        // The price type every waybill of the demo uses.
        const QStringList type =
            column(link_->database(), QStringLiteral("SELECT param FROM common WHERE typeno = 'QUOTE_CLNO_PP'"));
        // Exactly one row must come back. This also stops a failed query, which gives an empty
        // list, before first() is called on it.
        QCOMPARE(type.size(), 1);
        bool ok = false;
        // toInt() returns 0 for text that is not a number, so only the ok flag tells a bad
        // parameter from a real 0.
        price_type_ = type.first().toInt(&ok);
        QVERIFY(ok);
    }

    void cleanupTestCase()
    {
        // The test's own link goes first, so that the database is not dropped beneath it.
        link_.reset();
        if (database_.isEmpty())
            return;
        // The statements run from the postgres database because a session cannot drop the database
        // it is connected to. IF EXISTS covers a setup that failed before creating both, and FORCE
        // ends leftover sessions that would make the drop fail.
        for (const QString& name : {database_, database_ + QStringLiteral("_customs")})
            testserver::run_sql(QStringLiteral("postgres"),
                                QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
    }

    void demo_prices_data()
    {
        // QTest matches values to columns by position, so the order here must equal the order of
        // the << chain in row(), and the names and types must equal the QFETCH lines of
        // demo_prices().
        QTest::addColumn<QString>("clno");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("weig");
        QTest::addColumn<QString>("hub");
        QTest::addColumn<QString>("cc");
        QTest::addColumn<int>("pcs");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("charge");
        QTest::addColumn<QString>("bargain_no");
        QTest::addColumn<QString>("message");

        // Serves as an empty route, as "no contract number expected" and as "no message expected";
        // QString treats null and empty as equal in comparisons.
        const QString none;
        const QString ok = QStringLiteral("1");
        const QString spx = QStringLiteral("SPX");
        const QString dox = QStringLiteral("DOX");
        const QString pp = QStringLiteral("PP");
        const QString contract = QStringLiteral("HT2024001");
        const QString land = QStringLiteral("LAND");
        // Both messages are compared whole, so a change of wording or punctuation in the priced
        // answer fails the rows that expect them.
        const QString no_file = QStringLiteral("此客戶沒有設置批價檔！！！");
        const QString no_price = QStringLiteral("此客戶的合同沒有此路線、目的地或產品的價格，也沒有設置批價檔！！！");
        // The const char* arguments pass through fromLatin1(), so text outside Latin-1 has to come
        // in as a QString, as the messages do. Charges are written with two decimals because they
        // are compared as text: "80" would not match "80.00".
        auto row = [&](const char* name, const char* clno, const char* dest, const QString& product, const char* weig,
                       const QString& hub, const QString& cc, int pcs, const QString& result, const char* charge,
                       const QString& bargain_no, const QString& message) {
            QTest::newRow(name) << QString::fromLatin1(clno) << QString::fromLatin1(dest) << product
                                << QString::fromLatin1(weig) << hub << cc << pcs << result
                                << QString::fromLatin1(charge) << bargain_no << message;
        };

        // Quote file 1001, by weight over the zones TWZ.
        row("1001 north, within the first weight", "C0002", "TPE", spx, "0.5", none, pp, 1, ok, "80.00", none, none);
        row("1001 north, next weights", "C0002", "TPE", spx, "3", none, pp, 1, ok, "160.00", none, none);
        row("1001 north, documents line", "C0003", "NTP", dox, "1.5", none, pp, 1, ok, "90.00", none, none);
        // At 3 kg documents cost 160.00, the same as the 3 kg SPX row above, while the lighter 1.5
        // kg row has a documents price of 90.00.
        row("1001 north, documents above their line", "C0002", "TYN", dox, "3", none, pp, 1, ok, "160.00", none,
            none);
        // 5 kg and 5.5 kg pin both sides of the break, 240.00 and 265.00, so a band limit treated
        // as exclusive instead of inclusive can show up.
        row("1001 north, at the band break", "C0002", "TPE", spx, "5", none, pp, 1, ok, "240.00", none, none);
        row("1001 north, over the band break", "C0002", "TPE", spx, "5.5", none, pp, 1, ok, "265.00", none, none);
        row("1001 north, capped", "C0002", "TPE", spx, "80", none, pp, 1, ok, "1500.00", none, none);
        row("1001 south", "C0002", "KHH", spx, "2", none, pp, 1, ok, "150.00", none, none);
        row("1001 south, heavy band", "C0003", "TXG", spx, "40", none, pp, 1, ok, "1300.00", none, none);
        row("1001 east", "C0002", "HUN", spx, "10", none, pp, 1, ok, "695.00", none, none);
        row("1001 islands, above every band, capped", "C0002", "KNH", spx, "80", none, pp, 1, ok, "3000.00", none,
            none);
        row("1001 Hong Kong", "C0002", "HKG", spx, "1", none, pp, 1, ok, "570.00", none, none);
        row("1001 Macau, second band", "C0002", "MFM", spx, "6", none, pp, 1, ok, "1710.00", none, none);
        row("1001 Shanghai", "C0002", "SHA", spx, "2", none, pp, 1, ok, "940.00", none, none);
        row("1001 Los Angeles", "C0002", "LAX", spx, "0.5", none, pp, 1, ok, "980.00", none, none);
        // Quote files 1002 (per waybill) and 1003 (per piece).
        row("1002 per waybill", "C0004", "LAX", spx, "12", none, pp, 1, ok, "150.00", none, none);
        // Three pieces cost 240.00, which is 80.00 each; the next row sends 0 pieces and still
        // expects 80.00, the price of one.
        row("1003 per piece", "C0005", "KHH", spx, "2", none, pp, 3, ok, "240.00", none, none);
        row("1003 at least one piece", "C0005", "KHH", spx, "2", none, pp, 0, ok, "80.00", none, none);
        // The contract of C0001: route LAND, and OTH for any other route.
        row("contract, first weight", "C0001", "TPE", spx, "1", land, pp, 1, ok, "65.00", contract, none);
        row("contract, next weights", "C0001", "NTP", spx, "4", land, pp, 1, ok, "101.00", contract, none);
        row("contract, second band", "C0001", "TYN", spx, "12", land, pp, 1, ok, "193.00", contract, none);
        row("contract, capped", "C0001", "TPE", spx, "90", land, pp, 1, ok, "800.00", contract, none);
        row("contract, documents", "C0001", "TPE", dox, "1", land, pp, 1, ok, "58.00", contract, none);
        row("contract, south", "C0001", "KHH", spx, "3", land, pp, 1, ok, "121.00", contract, none);
        row("contract, collect", "C0001", "TPE", spx, "3", land, QStringLiteral("CC"), 1, ok, "103.00", contract,
            none);
        row("contract, other route", "C0001", "HKG", spx, "1", QStringLiteral("AIR"), pp, 1, ok, "500.00", contract,
            none);
        // An empty route is priced by the contract like AIR in the row above, so the contract
        // number is expected here too.
        row("contract, other route capped", "C0001", "MFM", spx, "20", none, pp, 1, ok, "2800.00", contract, none);
        // C0001 has no quote file: what its contract lacks is not priced.
        row("contract lacks the zone", "C0001", "HUN", spx, "1", land, pp, 1, "2", "0.00", none, no_price);
        row("contract, documents to the south", "C0001", "KHH", dox, "1", land, pp, 1, ok, "82.00", contract, none);
        row("contract, collect", "C0001", "KHH", spx, "1", land, QStringLiteral("CC"), 1, ok, "95.00", contract, none);
        // The same parcel costs 65.00 on LAND, yet AIR is refused: a route outside LAND does not
        // borrow LAND's zones. A refusal means answer "2", charge 0.00 and no contract number.
        row("other route lacks the zone", "C0001", "TPE", spx, "1", QStringLiteral("AIR"), pp, 1, "2", "0.00", none,
            no_price);
        // Neither a quote file nor a contract.
        row("customer without prices", "C0006", "TPE", spx, "1", land, pp, 1, "2", "0.00", none, no_file);
    }

    void demo_prices()
    {
        QFETCH(QString, clno);
        QFETCH(QString, dest);
        QFETCH(QString, product);
        QFETCH(QString, weig);
        QFETCH(QString, hub);
        QFETCH(QString, cc);
        QFETCH(int, pcs);
        QFETCH(QString, result);
        QFETCH(QString, charge);
        QFETCH(QString, bargain_no);
        QFETCH(QString, message);

        // Created before the calculation because its texts() are compared at the end of the row.
        ScriptedSeam seam;
        Tquote_quote quote;
        // The procedure has to be prepared on the link before calc_charge() is called; "1" is the
        // answer for success.
        QCOMPARE(quote.prepare_proc(*link_), QStringLiteral("1"));
        fill(quote, clno, dest, product, weig, hub, cc, pcs);
        QCOMPARE(quote.calc_charge(nullptr, price_type_, 1, true), result);
        QCOMPARE(quote.charge.to_string(2), charge);
        QCOMPARE(quote.bargain_no, bargain_no);
        // Refused rows leave the currency unchecked.
        if (result == QLatin1String("1"))
            QCOMPARE(quote.cur, QStringLiteral("NTD"));
        // A row without an expected message demands an empty list, so a priced shipment that also
        // raises a message fails.
        QCOMPARE(seam.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // Every customer the demo gives a quote file is priced to every
    // destination of the demo's zone scheme, for both products and any weight, in the
    // currency of the station that keeps the file; a heavier shipment never
    // costs less. The contract's route LAND behaves the same way in the
    // zones it prices.
    void demo_prices_hold_together()
    {
        QSqlDatabase db = link_->database();
        const QStringList customers =
            column(db, QStringLiteral("SELECT clno FROM cust WHERE discnt IS NOT NULL ORDER BY clno"));
        const QStringList dests = column(db, QStringLiteral("SELECT DISTINCT ename FROM area_dest WHERE hub = 'TWZ' ORDER BY ename"));
        // The lower bounds keep the loops from passing with nothing to do when a query fails or
        // the demo shrinks.
        QVERIFY(customers.size() >= 4);
        QVERIFY(dests.size() >= 10);
        // Must stay in ascending order, since each charge is compared with the one before it. The
        // values crowd around 5 and 30, as in 4.99, 5, 5.01, to catch a drop in price at such a
        // step.
        const QStringList weights{"0.1", "0.5", "1",  "1.5", "2",    "2.5", "4.99", "5",   "5.01",
                                  "10",  "29.5", "30", "30.5", "61.2", "100", "100.5", "250"};

        Tquote_quote quote;
        QCOMPARE(quote.prepare_proc(*link_), QStringLiteral("1"));
        // Prices one customer, destination and product from the lightest weight to the heaviest. A
        // failed QVERIFY2 returns only from this lambda, so callers test currentTestFailed() after
        // each call.
        auto sweep = [&](const QString& clno, const QString& dest, const QString& product, const QString& hub,
                         const QString& expected_contract) {
            Decimal last;
            QString last_weight;
            for (const QString& w : weights) {
                fill(quote, clno, dest, product, w, hub, QStringLiteral("PP"), 1);
                const QString what = QStringLiteral("%1 to %2, %3 %4 kg").arg(clno, dest, product, w);
                const QString answer = quote.calc_charge(nullptr, price_type_, 1, false);
                QVERIFY2(answer == QLatin1String("1"), qPrintable(what + QStringLiteral(": ") + answer));
                QVERIFY2(quote.cur == QLatin1String("NTD"), qPrintable(what + QStringLiteral(": ") + quote.cur));
                QVERIFY2(quote.bargain_no == expected_contract, qPrintable(what + QStringLiteral(": ") + quote.bargain_no));
                QVERIFY2(quote.charge > Decimal(), qPrintable(what));
                // An empty last_weight marks the first weight, which has nothing to compare with.
                // Equal charges pass, as they must where a cap holds the price level.
                if (!last_weight.isEmpty())
                    QVERIFY2(!(quote.charge < last),
                             qPrintable(QStringLiteral("%1: %2 is less than %3 at %4 kg")
                                            .arg(what, quote.charge.to_string(2), last.to_string(2), last_weight)));
                last = quote.charge;
                last_weight = w;
            }
        };
        for (const QString& clno : customers) {
            for (const QString& dest : dests) {
                // With the minimum of 4 customers and 10 destinations, two products and 17 weights
                // make 1360 calculations.
                for (const QString& product : {QStringLiteral("DOX"), QStringLiteral("SPX")}) {
                    sweep(clno, dest, product, QString(), QString());
                    if (QTest::currentTestFailed())
                        return;
                }
            }
        }
        // Limited to two zones because the contract does not price every destination on LAND: HUN
        // is refused in demo_prices(), and a refusal would fail the sweep.
        const QStringList land_dests = column(
            db, QStringLiteral("SELECT d.ename FROM area_dest d WHERE d.hub = 'TWZ' AND d.area IN ('Z1', 'Z2') "
                               "ORDER BY d.ename"));
        QVERIFY(!land_dests.isEmpty());
        for (const QString& dest : land_dests) {
            sweep(QStringLiteral("C0001"), dest, QStringLiteral("SPX"), QStringLiteral("LAND"),
                  QStringLiteral("HT2024001"));
            if (QTest::currentTestFailed())
                return;
        }
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_pricing_demo)
#include "tst_pricing_demo.moc"
