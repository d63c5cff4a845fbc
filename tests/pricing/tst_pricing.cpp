// The price request, the contract price enquiry and the consignee save,
// against the real procedures on a fresh test database with a small price
// list (below), and the client's mapping of the answers.

#include "d_bargain_quote.h"
#include "d_quote_quote.h"
#include "d_yd_jobno_consinsave.h"
#include "scriptedseam.h"
#include "serverlink.h"
#include "storedproc.h"
#include "testserver.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// On top of the test network: zone scheme ZA (Q1: D1, Q2: D2; D3 in no
// area) and contract scheme ZC (01區: D1, 02區: D2).
// Quote files: 101 by weight over ZA (Q1 bands 0-5 and 5-20 capped at 60, a
// documents line, Q2 a parcels line and one of CA1 on route H1), 102 per
// waybill 50 kept by NB2 (USD), 103 per piece 12.50.  CA1 prices by 101
// and delivers by 102, CB1 by 102, NA3 by 103; CN1 has no file, CX1 a
// number without a file.
// Contracts of CA1: HT1 (2024) with route H1 (first and next weight over
// ZA, paid by the sender, parcels) and OTH (zone columns over ZC, MIN rows
// at 1 and 3 kg, a MAX unit price from 3 kg); HT3 from September 2024
// without end, route H1 per piece over ZC.  HT0 of CB1 is not effective.
// CT1 has no quote file, only HT5 from 2024 (route H1 over ZA, parcels to
// Q1 only).
const char pricing_rows[] = R"SQL(
INSERT INTO quote_area (quoteno, quotename, remark, loc_code, userid) VALUES ('ZC', '合同分區', '', 'NA2', 'ADM');
INSERT INTO hub_area (hub, area, areaname, operator) VALUES ('ZC', '01區', '一區', 'ADM'), ('ZC', '02區', '二區', 'ADM');
INSERT INTO area_dest (hub, area, ename, cname) VALUES
    ('ZA', 'Q1', 'D1', '甲地'), ('ZA', 'Q2', 'D2', '乙地'), ('ZC', '01區', 'D1', '甲地'), ('ZC', '02區', 'D2', '乙地');
INSERT INTO quoteno (quoteno, quotename, quotetype, price, quote_area, loc_code) VALUES
    (101, '重量報價', 'A', 0, 'ZA', 'NA0'), (102, '單票報價', 'B', 50, 'ZA', 'NB2'), (103, '計件報價', 'C', 12.5, 'ZA', 'NA0');
INSERT INTO quote (quoteno, clno, type, dest, wt_break1, wt_break2, hub, igram, iunit, ngram, nunit, isseal, sealquote) VALUES
    (101, '',    '',    'Q1', 0, 5,  '',   1,   10, 0.5, 2, false, 0),
    (101, '',    'ALL', 'Q1', 5, 20, '',   5,   30, 1,   3, true,  60),
    (101, '',    'DOX', 'Q1', 0, 5,  '',   0.5, 8,  0.5, 1, false, 0),
    (101, '',    'SPX', 'Q2', 0, 10, '',   2,   15, 1,   5, false, 0),
    (101, 'CA1', 'SPX', 'Q2', 0, 10, 'H1', 2,   11, 1,   4, false, 0);
UPDATE cust SET discnt = 101, discnt_out = 102 WHERE clno = 'CA1';
UPDATE cust SET discnt = 102 WHERE clno = 'CB1';
UPDATE cust SET discnt = 103 WHERE clno = 'NA3';
INSERT INTO cust (clno, cname, loc_code, discnt) VALUES ('CN1', '無報價', 'NA0', NULL), ('CX1', '錯報價', 'NA0', 999),
    ('CT1', '合同客戶', 'NA0', NULL);
INSERT INTO bargain (bargain_no, bargain_name, bargain_type, clno, isavail, date_start, date_end) VALUES
    ('HT1', '甲合同',   'AA', 'CA1', true,  '2024-01-01', '2024-12-31'),
    ('HT3', '甲新合同', 'AA', 'CA1', true,  '2024-09-01', '1899-12-30'),
    ('HT0', '未生效',   'AA', 'CB1', false, '2024-01-01', NULL),
    ('HT5', '合同無報價', 'AA', 'CT1', true, '2024-01-01', NULL);
INSERT INTO bargain_child (bargain_no, bargain_childno, bargain_childname, hub_area, bargain_type, bargain_cur) VALUES
    ('HT1', 'H1', '陸運', 'ZA', 'B', 'USD'), ('HT1', 'OTH', '其他', 'ZC', 'A', 'RMB'),
    ('HT3', 'H1', '陸運', 'ZC', 'D', 'RMB'), ('HT0', 'H1', '陸運', 'ZA', 'B', 'USD'),
    ('HT5', 'H1', '陸運', 'ZA', 'B', 'USD');
INSERT INTO bargain_detail (bargain_no, bargain_childno, bargain_type, pptype, type, class, dest, wt_break1, wt_break2,
                            igram, iunit, ngram, nunit, direct_weig, direct_area1, direct_area2) VALUES
    ('HT1', 'H1',  'B', 'PP', 'SPX', 'MIN', 'Q1', 0, 10, 1, 100, 1, 10, 0,  0,  0),
    ('HT1', 'OTH', 'A', 'PP', 'SPX', 'MIN', '',   0, 0,  0, 0,   0, 0,  1,  20, 25),
    ('HT1', 'OTH', 'A', 'PP', 'SPX', 'MIN', '',   0, 0,  0, 0,   0, 0,  3,  30, 35),
    ('HT1', 'OTH', 'A', 'PP', 'SPX', 'MAX', '',   0, 0,  0, 0,   0, 0,  3,  8,  9),
    ('HT3', 'H1',  'D', 'PP', 'SPX', 'MIN', '',   0, 0,  0, 0,   0, 0,  99, 77, 78),
    ('HT0', 'H1',  'B', 'PP', 'SPX', 'MIN', 'Q1', 0, 10, 1, 500, 1, 10, 0,  0,  0),
    ('HT5', 'H1',  'B', 'PP', 'SPX', 'MIN', 'Q1', 0, 10, 1, 100, 1, 10, 0,  0,  0);
INSERT INTO bargain_audit (bargain_no, clno) VALUES ('HT1', 'CA1'), ('HT3', 'ca1'), ('HT0', 'CB1'), ('HT5', 'CT1');
)SQL";

// Stand-ins that answer a chosen return code (table fake_code), so the
// client's mapping of every code can be seen; code 99 raises an error.
const char fake_procedures[] = R"SQL(
CREATE TABLE fake_code (code integer);
INSERT INTO fake_code VALUES (0);
DROP FUNCTION st_kestrova_quote_quote20070514;
CREATE FUNCTION st_kestrova_quote_quote20070514(
    OUT return_value integer, IN clno_type integer, IN "type" integer, IN clno varchar, IN custno varchar,
    IN dest varchar, IN weig numeric, IN hub varchar, IN pcs integer, IN product varchar, IN datem timestamp,
    IN loc_code varchar, IN cc varchar, INOUT cur varchar, INOUT bargain_no varchar, INOUT charge numeric)
LANGUAGE plpgsql AS $$
BEGIN
    SELECT f.code INTO return_value FROM fake_code f;
    IF return_value = 99 THEN RAISE EXCEPTION '批價失敗 boom'; END IF;
    cur := 'NEW'; bargain_no := 'B' || return_value; charge := 12.34;
END $$;
DROP FUNCTION st_kestrova_bargain_quote20061006;
CREATE FUNCTION st_kestrova_bargain_quote20061006(
    OUT return_value integer, IN clno varchar, IN custno varchar, IN hub varchar, IN dest varchar,
    IN product varchar, IN cc varchar, IN weig numeric, IN pcs integer, INOUT bargain_no varchar,
    INOUT charge numeric, INOUT cur varchar, IN datem timestamp)
LANGUAGE plpgsql AS $$
BEGIN
    SELECT f.code INTO return_value FROM fake_code f;
    IF return_value = 99 THEN RAISE EXCEPTION '批價失敗 boom'; END IF;
    cur := 'NEW'; bargain_no := 'B' || return_value; charge := 12.34;
END $$;
DROP FUNCTION st_kestrova_yd_jobno_consin_save20060930;
CREATE FUNCTION st_kestrova_yd_jobno_consin_save20060930(
    OUT return_value integer, IN clno varchar, IN consin varchar, IN unifyno varchar, IN cnaddr varchar,
    IN consinee varchar, IN tel varchar, IN enconsin1 varchar, IN enaddr3 varchar, IN recity varchar,
    IN restate varchar, IN operator varchar)
LANGUAGE plpgsql AS $$
BEGIN
    SELECT f.code INTO return_value FROM fake_code f;
    IF return_value = 99 THEN RAISE EXCEPTION '保存失敗 boom'; END IF;
END $$;
)SQL";

// Text that does not parse becomes the overflow value instead of zero, so a typing mistake in a
// test row is not quietly priced as a weight or charge of nothing.
Decimal dec(const QString& text)
{
    return Decimal::parse(text).value_or(Decimal::overflow());
}

// Takes an ISO date such as "2024-06-01" and adds 10:30, so the procedures get a moment within the
// day, as a real shipment would have, and not midnight. The contract periods in the price list
// hold plain dates, so the time must not disturb the choice of contract.
QDateTime day(const QString& text)
{
    return QDateTime(QDate::fromString(text, Qt::ISODate), QTime(10, 30));
}

// One receiver as read back from table consin, filled by consignee_of(). A result with rows 0 and
// last_num -1 means that nothing was found or the query failed; a stored row whose last_num is
// NULL reads as 0 instead.
struct Consignee {
    QString consin, unifyno, cnaddr, enconsin1, enaddr3, city, state, enaddr2;
    // Goes up by one with each save of the same receiver: the tests expect 1 after the insert and
    // 2 after the first update, which tells an update from a second insert.
    int last_num = -1;
    // Number of rows that matched. The text fields hold just the last row read, so a test checks
    // this is 1 before it relies on them.
    int rows = 0;
};

}  // namespace

// Each test fills a client object by hand, prepares it on link_, calls it and compares the answer
// text with the fields left in the object or the rows left in the database. The price tests watch
// what a refusal leaves alone; the consignee tests read table consin back through consignee_of()
// or their own query. A test that needs chosen return codes first runs fake_procedures, which
// replaces the real procedures in that test's database.
class tst_pricing : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    // Declared after db_, so it is destroyed before it and the connection does not outlive the
    // database object it was logged in to. cleanup() keeps the same order.
    std::unique_ptr<ServerLink> link_;

    // Finds the receiver by customer and by the phone number that fill_consignee() sets, so the
    // two must change together. The person's name is not part of the condition: a second row under
    // the same phone with another spelling of the name would show up as rows 2. The id is compared
    // exactly, in capitals and without blanks.
    Consignee consignee_of(const QString& clno)
    {
        Consignee c;
        QSqlQuery q(link_->database());
        // The columns wrapped in coalesce may be NULL in rows that a test inserts itself; they
        // read as empty text, so that an unset field and an empty one compare equal.
        if (!q.exec(QStringLiteral("SELECT consin, unifyno, cnaddr, coalesce(enconsin1, ''), coalesce(enaddr3, ''), "
                                   "coalesce(city, ''), coalesce(state, ''), coalesce(enaddr2, ''), last_num "
                                   "FROM consin WHERE id = '%1' AND tel = '02-5555-0001'")
                        .arg(clno))) {
            // The failure is printed and the empty result returned; the caller's check of rows
            // then fails, with the server's text in the log beside it.
            qWarning() << q.lastError().text();
            return c;
        }
        while (q.next()) {
            // Counted before the assignment below, which replaces the whole struct and therefore
            // passes the count on as its last value.
            ++c.rows;
            c = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                 q.value(4).toString(), q.value(5).toString(), q.value(6).toString(), q.value(7).toString(),
                 q.value(8).toInt(), c.rows};
        }
        return c;
    }

    // Sets a complete domestic receiver. The English name and address, recity and restate are left
    // as they are, so in a fresh object they go out empty; the tests on kept data depend on that.
    void fill_consignee(Tyd_jobno_consinsave& save, const QString& clno)
    {
        save.clno = clno;
        save.consin = QStringLiteral("收件公司");
        save.unifyno = QStringLiteral("12345678");
        save.cnaddr = QStringLiteral("臺北市收路9號");
        save.consinee = QStringLiteral("王小明");
        save.tel = QStringLiteral("02-5555-0001");
        save.operator_ = QStringLiteral("CLK");
    }

    void set_fake_code(int code)
    {
        QString error;
        QVERIFY2(db_->exec(QStringLiteral("UPDATE fake_code SET code = %1").arg(code), &error), qPrintable(error));
    }

private slots:
    // When this check fails, QtTest runs none of the tests, so a machine without a test server
    // gives one clear reason instead of a failure for each row.
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
    }

    // QtTest calls this before each test and before each row of a data-driven test. Every row so
    // starts from the same price list, and a test may drop procedures or change customers without
    // putting them back.
    void init()
    {
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        QString error;
        // The price list goes in through the database object, before the client's link exists; the
        // tests then work as the clerk CLK, whose station NA0 is expected later in a saved
        // receiver.
        QVERIFY2(db_->exec(QString::fromUtf8(pricing_rows), &error), qPrintable(error));
        link_ = std::make_unique<ServerLink>(QStringLiteral("test.pricing"));
        QVERIFY(db_->log_in(*link_, QStringLiteral("CLK")));
    }

    // The link goes first, so that its connection is closed before the database object it depends
    // on is given up.
    void cleanup()
    {
        link_.reset();
        db_.reset();
    }

    // Real shipments priced by the server's rule. Before each request the
    // object holds charge 9.99 and currency "OLD": a refusal must leave them
    // (and the contract number sent) as they were.
    void price_request_data()
    {
        // The names and types here must match the QFETCH lines of price_request() exactly, and the
        // order must match the values streamed by the row helper below; QtTest checks this only
        // when the test runs.
        QTest::addColumn<QString>("clno");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("weig");
        QTest::addColumn<QString>("hub");
        QTest::addColumn<QString>("cc");
        QTest::addColumn<int>("pcs");
        QTest::addColumn<int>("price_type");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("datem");
        QTest::addColumn<QString>("bargain_in");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("charge");
        QTest::addColumn<QString>("cur");
        QTest::addColumn<QString>("bargain_out");
        QTest::addColumn<QString>("message");

        const QString y24 = QStringLiteral("2024-06-01");
        // An empty text with three uses: no route or contract number sent, no contract number
        // expected back, and, in the last column, no message expected.
        const QString none;
        // Gives each case one line and fixes the order of its values. The three numbers in the
        // middle are pieces, price type and kind, all plain int, so swapping two of them compiles
        // and prices something else.
        auto row = [&](const char* name, const QString& clno, const QString& dest, const QString& product,
                       const QString& weig, const QString& hub, const QString& cc, int pcs, int type, int kind,
                       const QString& datem, const QString& bargain_in, const QString& result, const QString& charge,
                       const QString& cur, const QString& bargain_out, const QString& message) {
            QTest::newRow(name) << clno << dest << product << weig << hub << cc << pcs << type << kind << datem
                                << bargain_in << result << charge << cur << bargain_out << message;
        };
        const QString spx = QStringLiteral("SPX");
        const QString pp = QStringLiteral("PP");
        const QString ok = QStringLiteral("1");
        const QString rmb = QStringLiteral("RMB");
        const QString usd = QStringLiteral("USD");
        const QString ca1 = QStringLiteral("CA1");
        const QString d1 = QStringLiteral("D1");
        const QString old = QStringLiteral("OLD");
        // The charge and currency that price_request() puts into the object beforehand. A refused
        // row names them as its expected values, which proves that the refusal wrote nothing.
        const QString kept = QStringLiteral("9.99");
        // The four answers other than "1" have their own texts: "2" means no quote file, "3" no
        // quote area, "12" no contract in force, "14" no contract price. The last text below also
        // comes with "2", but for a customer whose contract was tried and who has no file to fall
        // back on.
        const QString no_file = QStringLiteral("此客戶沒有設置批價檔！！！");
        const QString no_area = QStringLiteral("此目的地沒有設置批價批價區域！！！");
        const QString no_contract = QStringLiteral("此客戶沒有生效的合同號！！！");
        const QString no_zone = QStringLiteral("此目的地沒有設置批價區域！！！");
        const QString no_price = QStringLiteral("此客戶的合同沒有此路線、目的地或產品的價格，也沒有設置批價檔！！！");

        // Quote file 101 by weight (price type 0: the file only).
        row("below the first weight", ca1, d1, spx, "0.5", none, pp, 1, 0, 1, y24, none, ok, "10.00", rmb, none, none);
        row("at the first weight", ca1, d1, spx, "1", none, pp, 1, 0, 1, y24, none, ok, "10.00", rmb, none, none);
        // A started step counts in full. 1.2 kg is 0.2 over the first weight, which makes one step
        // of 0.5, so 10 + 2 = 12.
        row("a started next step", ca1, d1, spx, "1.2", none, pp, 1, 0, 1, y24, none, ok, "12.00", rmb, none, none);
        // The upper break belongs to the lower band: 5 kg is 4 kg over the first weight, 8 steps
        // of 0.5 at 2, so 10 + 16 = 26. In the next row 5.01 kg falls in the upper band: 30 for
        // the first 5 kg and one started step of 3 gives 33.
        row("exactly at a break", ca1, d1, spx, "5", none, pp, 1, 0, 1, y24, none, ok, "26.00", rmb, none, none);
        row("just over a break", ca1, d1, spx, "5.01", none, pp, 1, 0, 1, y24, none, ok, "33.00", rmb, none, none);
        // A weight beyond the last band is still priced by it, not refused. 20 kg over the first 5
        // would give 30 + 20 x 3 = 90, and the sealed price brings that down to 60.
        row("above every band, capped", ca1, d1, spx, "25", none, pp, 1, 0, 1, y24, none, ok, "60.00", rmb, none, none);
        // The line for DOX is taken before the one with an empty type: 8 for the first 0.5 kg and
        // one started step of 1 gives 9. The general line would have given 10.
        row("documents line", ca1, d1, "DOX", "0.8", none, pp, 1, 0, 1, y24, none, ok, "9.00", rmb, none, none);
        // Customer, destination and product must match whatever their case and outer blanks. The
        // price is that of the plain 1.2 kg row, so a code that failed to match would show as a
        // refusal or another amount.
        row("codes in any case, blanks", " ca1 ", " d1 ", "spx", "1.2", none, pp, 1, 0, 1, y24, none, ok, "12.00", rmb,
            none, none);
        // Without a route the line that names no customer applies: 15 for 2 kg and one step of 5
        // gives 20. The next row sends H1, so CA1's own line takes over with 11 + 4 = 15.
        row("general line of another area", ca1, "D2", spx, "3", none, pp, 1, 0, 1, y24, none, ok, "20.00", rmb, none,
            none);
        row("customer and route line wins", ca1, "D2", spx, "3", "H1", pp, 1, 0, 1, y24, none, ok, "15.00", rmb, none,
            none);
        // Area Q2 has lines for SPX alone, with no general line to fall back on, so documents get
        // the same answer as a destination that lies in no area.
        row("no line for the product", ca1, "D2", "DOX", "3", none, pp, 1, 0, 1, y24, none, "3", kept, old, none,
            no_area);
        row("unknown destination", ca1, "D3", spx, "3", none, pp, 1, 0, 1, y24, none, "3", kept, old, none, no_area);
        // The quote and the comment dashes are part of the value and match no destination. If they
        // reached the statement as SQL, the row would end in a server error or a price, not in
        // "3".
        row("destination with a quote", ca1, "D1'--", spx, "3", none, pp, 1, 0, 1, y24, none, "3", kept, old, none,
            no_area);
        // Other methods and customers.
        row("per waybill, the file's currency", "CB1", "D3", spx, "7", none, pp, 1, 1, 1, y24, none, ok, "50.00", usd,
            none, none);
        // 12.50 for each of 3 pieces gives 37.50. In the next row a piece count of 0 is charged as
        // one piece, so a forgotten count does not make a shipment free.
        row("per piece", "NA3", d1, spx, "1", none, pp, 3, 1, 1, y24, none, ok, "37.50", rmb, none, none);
        row("per piece, no pieces", "NA3", d1, spx, "1", none, pp, 0, 1, 1, y24, none, ok, "12.50", rmb, none, none);
        // Kind 2 makes the procedure take the customer's discnt_out, file 102, where kind 1 takes
        // discnt, file 101. The same shipment with kind 1 costs 10.00 RMB.
        row("deliveries use the delivery file", ca1, d1, spx, "1", none, pp, 1, 0, 2, y24, none, ok, "50.00", usd,
            none, none);
        // The contract number "X9" is sent and must still be in the object after the refusal. This
        // row and the next three give the same answer for a missing file number, a number that
        // leads nowhere, an unknown customer and an empty one.
        row("customer without a quote file", "CN1", d1, spx, "1", none, pp, 1, 1, 1, y24, "X9", "2", kept, old, "X9",
            no_file);
        row("file number without a file", "CX1", d1, spx, "1", none, pp, 1, 1, 1, y24, none, "2", kept, old, none,
            no_file);
        row("unknown customer", "NOPE", d1, spx, "1", none, pp, 1, 1, 1, y24, none, "2", kept, old, none, no_file);
        row("empty customer", none, d1, spx, "1", none, pp, 1, 1, 1, y24, none, "2", kept, old, none, no_file);
        // Contracts (price type 1: contract first; 2: contract only).
        row("contract route, next weight", ca1, d1, spx, "3", "H1", pp, 1, 1, 1, y24, none, ok, "120.00", usd,
            QStringLiteral("HT1"), none);
        // Route XX is not in HT1, so OTH prices it from the row with the next higher weight: 0.5
        // kg takes the 1 kg row, zone one, 20. In the following row 2 kg takes the 3 kg row, and
        // D2 selects the second zone column, 35.
        row("other route, lightest row", ca1, d1, spx, "0.5", "XX", pp, 1, 1, 1, y24, none, ok, "20.00", rmb,
            QStringLiteral("HT1"), none);
        row("other route, second zone", ca1, "D2", spx, "2", "XX", pp, 1, 1, 1, y24, none, ok, "35.00", rmb,
            QStringLiteral("HT1"), none);
        // A weight equal to a row's weight belongs to that row: 3 kg costs the fixed 30, not the
        // unit price that also starts at 3 kg. Only above it does the MAX row apply, as the next
        // case shows: 4.2 kg counts as 5 kg at 8, so 40.
        row("other route, exactly a row", ca1, d1, spx, "3", "XX", pp, 1, 1, 1, y24, none, ok, "30.00", rmb,
            QStringLiteral("HT1"), none);
        row("other route, unit price per kg", ca1, d1, spx, "4.2", "XX", pp, 1, 1, 1, y24, none, ok, "40.00", rmb,
            QStringLiteral("HT1"), none);
        // HT1 holds prices for PP alone. With price type 1 the request goes on to the quote file
        // and the contract number stays empty, which shows who priced it; with type 2 the next row
        // gets "14" for the same shipment.
        row("collect not in the contract: file", ca1, d1, spx, "1.2", "H1", "CC", 1, 1, 1, y24, none, ok, "12.00",
            rmb, none, none);
        row("collect not in the contract: refused", ca1, d1, spx, "1.2", "H1", "CC", 1, 2, 1, y24, none, "14", kept,
            old, none, no_zone);
        row("contract, unknown destination", ca1, "D3", spx, "1", "H1", pp, 1, 2, 1, y24, none, "14", kept, old, none,
            no_zone);
        // In June 2023 CA1 has no contract yet, which is "12" and not "14": a contract that is
        // missing is told apart from one that has no fitting price. With price type 1, two lines
        // on, the file prices the same shipment.
        row("before any contract: refused", ca1, d1, spx, "1", "H1", pp, 1, 2, 1, "2023-06-01", none, "12", kept, old,
            none, no_contract);
        row("before any contract: file", ca1, d1, spx, "1", "H1", pp, 1, 1, 1, "2023-06-01", none, ok, "10.00", rmb,
            none, none);
        // The date lies inside the period of HT0, so it is the isavail flag alone that keeps this
        // contract out.
        row("contract not effective", "CB1", d1, spx, "1", "H1", pp, 1, 2, 1, y24, none, "12", kept, old, none,
            no_contract);
        // Both HT1 and HT3 run in October 2024 and the one that started later is taken; its end
        // date of 1899-12-30 has to read as open. Two pieces at 77 give 154, and the 3 kg play no
        // part.
        row("latest contract, per piece", ca1, d1, spx, "3", "H1", pp, 2, 1, 1, "2024-10-01", none, ok, "154.00", rmb,
            QStringLiteral("HT3"), none);
        // The same shipment with HT1 sent: that number overrides the later contract, and the
        // charge goes back to 100 + 2 x 10, whatever the number of pieces.
        row("the contract asked for wins", ca1, d1, spx, "3", "H1", pp, 2, 1, 1, "2024-10-01", QStringLiteral("HT1"),
            ok, "120.00", usd, QStringLiteral("HT1"), none);
        // By March 2025 HT1 has ended. HT3 has neither route XX nor an OTH route, so nothing
        // catches the unknown route as it did in 2024.
        row("contract without the route", ca1, d1, spx, "3", "XX", pp, 1, 2, 1, "2025-03-01", none, "14", kept, old,
            none, no_zone);
        // A contract customer without a quote file: when the contract cannot
        // price the shipment, the warning says that neither list can.
        const QString ct1 = QStringLiteral("CT1");
        row("contract only: priced", ct1, d1, spx, "3", "H1", pp, 1, 1, 1, y24, none, ok, "120.00", usd,
            QStringLiteral("HT5"), none);
        // HT5 was tried and has no line for Q2, and there is no file behind it. The answer is "2"
        // as for any missing file, and only the text tells that the contract was looked at; the
        // "X9" sent stays in the object.
        row("contract only: zone missing", ct1, "D2", spx, "3", "H1", pp, 1, 1, 1, y24, "X9", "2", kept, old, "X9",
            no_price);
        row("contract only: destination in no zone", ct1, "D3", spx, "3", "H1", pp, 1, 1, 1, y24, none, "2", kept, old,
            none, no_price);
        row("contract only: product missing", ct1, d1, "DOX", "3", "H1", pp, 1, 1, 1, y24, none, "2", kept, old, none,
            no_price);
        row("contract only: route missing", ct1, d1, spx, "3", "XX", pp, 1, 1, 1, y24, none, "2", kept, old, none,
            no_price);
        row("contract only: collect not priced", ct1, d1, spx, "3", "H1", "CC", 1, 1, 1, y24, none, "2", kept, old,
            none, no_price);
        // The text is the one that mentions the contract, so deliveries try the contract as well
        // and do not go straight to the delivery file.
        row("contract only: deliveries", ct1, "D2", spx, "3", "H1", pp, 1, 1, 2, y24, none, "2", kept, old, none,
            no_price);
        // With price type 0 the contract is not looked at, so the plain text about the missing
        // file applies although HT5 could have priced this shipment. The next row gets the same
        // text because no contract is in force yet in 2023.
        row("contract only: contract not asked", ct1, d1, spx, "3", "H1", pp, 1, 0, 1, y24, none, "2", kept, old, none,
            no_file);
        row("contract only: before the contract", ct1, d1, spx, "3", "H1", pp, 1, 1, 1, "2023-06-01", none, "2", kept,
            old, none, no_file);
        // The shipment of the "zone missing" row with price type 2: the answer is now "14" with
        // the contract's own text, since no quote file comes into question.
        row("contract only: contract alone refuses", ct1, "D2", spx, "3", "H1", pp, 1, 2, 1, y24, none, "14", kept, old,
            none, no_zone);
    }

    // Runs one row of price_request_data(). The fields are set after prepare_proc() and before
    // calc_charge(), which sends them and, for a priced shipment, overwrites the charge, the
    // currency and the contract number.
    void price_request()
    {
        QFETCH(QString, clno);
        QFETCH(QString, dest);
        QFETCH(QString, product);
        QFETCH(QString, weig);
        QFETCH(QString, hub);
        QFETCH(QString, cc);
        QFETCH(int, pcs);
        QFETCH(int, price_type);
        QFETCH(int, kind);
        QFETCH(QString, datem);
        QFETCH(QString, bargain_in);
        QFETCH(QString, result);
        QFETCH(QString, charge);
        QFETCH(QString, cur);
        QFETCH(QString, bargain_out);
        QFETCH(QString, message);

        // Must exist before the request is made: it collects the warnings that calc_charge() would
        // otherwise show, so that the test can run unattended and read them.
        ScriptedSeam seam;
        Tquote_quote quote;
        QCOMPARE(quote.prepare_proc(*link_), QStringLiteral("1"));
        quote.clno = clno;
        quote.custno = QStringLiteral("NA0");
        quote.dest = dest;
        quote.product = product;
        quote.weig = dec(weig);
        quote.hub = hub;
        quote.cc = cc;
        quote.pcs = pcs;
        quote.datem = day(datem);
        quote.loc_code = QStringLiteral("NA0");
        quote.bargain_no = bargain_in;
        // These two values and the contract number are both input and output of the procedure.
        // Setting them to something recognisable is what makes an unwanted write after a refusal
        // visible.
        quote.charge = dec(QStringLiteral("9.99"));
        quote.cur = QStringLiteral("OLD");

        QCOMPARE(quote.calc_charge(nullptr, price_type, kind, true), result);
        // Compared as text with two decimals, so the charges in the rows must be written that way,
        // "60.00" and not "60".
        QCOMPARE(quote.charge.to_string(2), charge);
        QCOMPARE(quote.cur, cur);
        QCOMPARE(quote.bargain_no, bargain_out);
        if (message.isEmpty()) {
            QVERIFY(seam.messages().isEmpty());
        } else {
            // The count comes first because a failed comparison ends the test, so first() is not
            // reached on an empty list. It also proves that a refusal warns once and not twice.
            QCOMPARE(seam.messages().size(), 1);
            QCOMPARE(seam.messages().first().text, message);
            QCOMPARE(seam.messages().first().title, QStringLiteral("警告"));
            QCOMPARE(seam.messages().first().icon, seam::Icon::Warning);
        }
    }

    // The contract enquiry: codes, the payer given in words, and a second
    // enquiry that does not send the contract number of the first.
    void contract_enquiry()
    {
        Tbargain_quote quote;
        QCOMPARE(quote.prepare_proc(*link_), QStringLiteral("1"));
        quote.clno = QStringLiteral("CA1");
        quote.hub = QStringLiteral("H1");
        quote.dest = QStringLiteral("D1");
        quote.product = QStringLiteral("SPX");
        // The contract's lines are stored under PP, so the enquiry has to turn these words into
        // that code; the 120.00 below would not come out otherwise.
        quote.cc = QStringLiteral("寄付");
        quote.weig = dec(QStringLiteral("3"));
        quote.datem = day(QStringLiteral("2024-06-01"));
        QCOMPARE(quote.calc_charge(), QStringLiteral("1"));
        QCOMPARE(quote.bargain_no, QStringLiteral("HT1"));
        QCOMPARE(quote.charge.to_string(2), QStringLiteral("120.00"));
        QCOMPARE(quote.cur, QStringLiteral("USD"));

        // Both contracts in force now: the later one prices, because the
        // number "HT1" left in the object is not sent again.
        quote.datem = day(QStringLiteral("2024-10-01"));
        QCOMPARE(quote.calc_charge(), QStringLiteral("1"));
        QCOMPARE(quote.bargain_no, QStringLiteral("HT3"));
        // HT3 prices by the piece and no piece count is set here, so its price for the first zone
        // is charged once. HT1 would have given 120.00 again.
        QCOMPARE(quote.charge.to_string(2), QStringLiteral("77.00"));

        // What changes from one enquiry to the next; product and weight stay as set above.
        struct Case {
            const char* clno;
            const char* hub;
            const char* dest;
            const char* cc;
            const char* when;
            const char* result;
        };
        // The answers are one higher than the procedure's return codes. The third case needs a
        // date after the end of HT1, because in 2024 that contract's OTH route would have priced
        // the unknown route XX.
        const Case cases[] = {
            {"CB1", "H1", "D1", "寄付", "2024-06-01", "2"},  // not effective
            {"", "H1", "D1", "寄付", "2024-06-01", "2"},     // no customer
            {"CA1", "XX", "D1", "寄付", "2025-03-01", "3"},  // no route, no OTH
            {"CA1", "H1", "D3", "寄付", "2024-06-01", "4"},  // destination in no area
            {"CA1", "H1", "D1", "到付", "2024-06-01", "4"},  // no collect prices
        };
        // The one object is used for all cases without being cleared, so each refusal also has to
        // leave alone what the enquiry for HT3 put there.
        for (const Case& c : cases) {
            quote.clno = QString::fromUtf8(c.clno);
            quote.hub = QString::fromUtf8(c.hub);
            quote.dest = QString::fromUtf8(c.dest);
            quote.cc = QString::fromUtf8(c.cc);
            quote.datem = day(QString::fromLatin1(c.when));
            QCOMPARE(quote.calc_charge(), QString::fromLatin1(c.result));
            // Refusals keep the last answer.
            QCOMPARE(quote.bargain_no, QStringLiteral("HT3"));
            QCOMPARE(quote.charge.to_string(2), QStringLiteral("77.00"));
        }
    }

    // Every return code mapped as the callers rely on, through stand-in
    // procedures that answer a chosen code.
    void return_codes_data()
    {
        // A refusal code is answered as the code plus one, in text, and a code that the client
        // does not know as a refusal counts as priced. The two enquiries know different ones: 3
        // refuses a contract enquiry but prices a request, while 11 and 13 refuse only a request.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("price_result");
        QTest::addColumn<QString>("contract_result");
        QTest::newRow("0") << 0 << "1" << "1";
        QTest::newRow("1") << 1 << "2" << "2";
        QTest::newRow("2") << 2 << "3" << "3";
        QTest::newRow("3") << 3 << "1" << "4";
        QTest::newRow("4") << 4 << "1" << "1";
        QTest::newRow("11") << 11 << "12" << "1";
        QTest::newRow("12") << 12 << "1" << "1";
        QTest::newRow("13") << 13 << "14" << "1";
    }

    void return_codes()
    {
        QFETCH(int, code);
        QFETCH(QString, price_result);
        QFETCH(QString, contract_result);
        QString error;
        QVERIFY2(db_->exec(QString::fromUtf8(fake_procedures), &error), qPrintable(error));
        set_fake_code(code);

        ScriptedSeam seam;
        Tquote_quote quote;
        QCOMPARE(quote.prepare_proc(*link_), QStringLiteral("1"));
        quote.bargain_no = QStringLiteral("IN");
        quote.cur = QStringLiteral("OLD");
        // Without messages the codes map the same and nothing is shown.
        QCOMPARE(quote.calc_charge(nullptr, 1, 1, false), price_result);
        QVERIFY(seam.messages().isEmpty());
        const bool priced = price_result == QLatin1String("1");
        // For code 11, the object must still hold "IN" although the procedure sent back "B11"; for
        // code 4, which counts as priced, it must hold "B4".
        QCOMPARE(quote.bargain_no, priced ? QStringLiteral("B%1").arg(code) : QStringLiteral("IN"));
        QCOMPARE(quote.cur, priced ? QStringLiteral("NEW") : QStringLiteral("OLD"));
        QCOMPARE(quote.charge.to_string(2), priced ? QStringLiteral("12.34") : QStringLiteral("0.00"));

        Tbargain_quote contract;
        QCOMPARE(contract.prepare_proc(*link_), QStringLiteral("1"));
        QCOMPARE(contract.calc_charge(), contract_result);
        const bool contract_priced = contract_result == QLatin1String("1");
        QCOMPARE(contract.bargain_no, contract_priced ? QStringLiteral("B%1").arg(code) : QString());
        QCOMPARE(contract.charge.to_string(2), contract_priced ? QStringLiteral("12.34") : QStringLiteral("0.00"));

        // The consignee save does not read the return value.
        Tyd_jobno_consinsave save;
        QCOMPARE(save.prepare_proc(*link_), QStringLiteral("1"));
        // Answers "1" for codes such as 13 too. For this call only an error raised by the server
        // counts as a failure, which the next test covers.
        QCOMPARE(save.save_consignee(), QStringLiteral("1"));
    }

    // A failing call answers the server's text, never a code, and changes
    // nothing; a missing procedure fails preparation.
    void failures()
    {
        QString error;
        QVERIFY2(db_->exec(QString::fromUtf8(fake_procedures), &error), qPrintable(error));
        set_fake_code(99);

        ScriptedSeam seam;
        Tquote_quote quote;
        QCOMPARE(quote.prepare_proc(*link_), QStringLiteral("1"));
        quote.bargain_no = QStringLiteral("IN");
        quote.charge = dec(QStringLiteral("5"));
        const QString text = quote.calc_charge(nullptr, 1, 1, true);
        // Tested with contains() because the driver may put its own words around the server's
        // message. Callers tell such a text from a refusal by its not being one of the known
        // numbers.
        QVERIFY2(text.contains(QStringLiteral("批價失敗 boom")), qPrintable(text));
        // Messages are allowed in this call, yet none appears: the warning belongs to refusals,
        // and the text of a failure is left to the caller.
        QVERIFY(seam.messages().isEmpty());
        QCOMPARE(quote.bargain_no, QStringLiteral("IN"));
        QCOMPARE(quote.charge.to_string(2), QStringLiteral("5.00"));

        Tbargain_quote contract;
        QCOMPARE(contract.prepare_proc(*link_), QStringLiteral("1"));
        QVERIFY(contract.calc_charge().contains(QStringLiteral("批價失敗 boom")));
        Tyd_jobno_consinsave save;
        QCOMPARE(save.prepare_proc(*link_), QStringLiteral("1"));
        QVERIFY(save.save_consignee().contains(QStringLiteral("保存失敗 boom")));

        // No argument list is needed because a single function has this name. The real one was
        // already replaced, so after this the database has none.
        QVERIFY(db_->exec(QStringLiteral("DROP FUNCTION st_kestrova_quote_quote20070514")));
        // The procedures a connection has are read once per connection.
        link_->configure(link_->spec());
        Tquote_quote missing;
        const QString prepared = missing.prepare_proc(*link_);
        QVERIFY(prepared != QLatin1String("1"));
        QVERIFY(prepared.contains(QStringLiteral("st_kestrova_quote_quote20070514")));
        // A failed preparation leaves no procedure behind, and a call made all the same must
        // answer with an error text and not crash or claim a price.
        QVERIFY(!missing.proc);
        QVERIFY(missing.calc_charge(nullptr, 1, 1, true) != QLatin1String("1"));
    }

    // The same receiver saved twice is one row, updated; the English
    // address the dialogs do not send survives.
    void consignee_saved_twice()
    {
        QVERIFY(db_->exec(QStringLiteral("INSERT INTO consin (id, consinee, tel, consin, enconsin1, enaddr3, city) "
                                         "VALUES ('CB1', '王小明', '02-5555-0001', '舊公司', 'OLD CO', "
                                         "'1 OLD RD', '高雄市')")));
        Tyd_jobno_consinsave save;
        QCOMPARE(save.prepare_proc(*link_), QStringLiteral("1"));
        fill_consignee(save, QStringLiteral("CA1"));
        QCOMPARE(save.save_consignee(), QStringLiteral("1"));
        Consignee first = consignee_of(QStringLiteral("CA1"));
        QCOMPARE(first.rows, 1);
        QCOMPARE(first.consin, QStringLiteral("收件公司"));
        QCOMPARE(first.enaddr2, QStringLiteral("NA0"));  // the clerk's station
        QCOMPARE(first.last_num, 1);

        // Same customer, phone and person in other spelling: an update.
        save.clno = QStringLiteral(" ca1 ");
        save.consinee = QStringLiteral(" 王小明 ");
        save.consin = QStringLiteral("新公司");
        save.cnaddr = QStringLiteral("臺北市新路1號");
        save.enconsin1 = QStringLiteral("NEW CO");
        QCOMPARE(save.save_consignee(), QStringLiteral("1"));
        Consignee second = consignee_of(QStringLiteral("CA1"));
        QCOMPARE(second.rows, 1);
        QCOMPARE(second.consin, QStringLiteral("新公司"));
        QCOMPARE(second.cnaddr, QStringLiteral("臺北市新路1號"));
        QCOMPARE(second.enconsin1, QStringLiteral("NEW CO"));
        QCOMPARE(second.last_num, 2);

        // The other customer's receiver of that phone and name is untouched,
        // and its English address stays when an update sends none.
        Tyd_jobno_consinsave other;
        QCOMPARE(other.prepare_proc(*link_), QStringLiteral("1"));
        // The English fields of this new object were never set and go out empty, while the company
        // is sent filled. One save so shows both: the company is replaced, the English name,
        // address and city stay.
        fill_consignee(other, QStringLiteral("CB1"));
        QCOMPARE(other.save_consignee(), QStringLiteral("1"));
        Consignee kept = consignee_of(QStringLiteral("CB1"));
        QCOMPARE(kept.rows, 1);
        QCOMPARE(kept.consin, QStringLiteral("收件公司"));
        QCOMPARE(kept.enconsin1, QStringLiteral("OLD CO"));
        QCOMPARE(kept.enaddr3, QStringLiteral("1 OLD RD"));
        QCOMPARE(kept.city, QStringLiteral("高雄市"));
        QCOMPARE(consignee_of(QStringLiteral("CA1")).consin, QStringLiteral("新公司"));
    }

    // A save that sends a field empty (or blank) keeps what the book holds
    // in that field, whichever field it is; the fields sent filled replace
    // theirs.
    void consignee_empty_fields_keep_the_book_data()
    {
        QTest::addColumn<QStringList>("blank");  // fields sent as "  "
        // These are column names of table consin. The test uses them to find the matching member
        // of the save object, so they must be spelled as in its own list.
        const QStringList all{"consin", "unifyno", "cnaddr", "enconsin1", "enaddr3", "city", "state"};
        for (const QString& field : all)
            QTest::newRow(qPrintable(field)) << QStringList{field};
        // The two extremes: with all fields blank the row must keep all of its texts, and with
        // none blank all of them must be replaced.
        QTest::newRow("all of them") << all;
        QTest::newRow("none") << QStringList();
    }

    void consignee_empty_fields_keep_the_book()
    {
        QFETCH(QStringList, blank);
        QVERIFY(db_->exec(QStringLiteral(
            "INSERT INTO consin (id, consinee, tel, consin, unifyno, cnaddr, enconsin1, enaddr3, city, state) "
            "VALUES ('CA1', '王小明', '02-5555-0001', '舊公司', '87654321', '高雄市舊路1號', 'OLD CO', "
            "'1 OLD RD', '高雄市', '臺灣')")));
        // Read through the same helper as the result, so that both sides of the comparison treat
        // NULL alike. It also supplies the starting value of last_num.
        const Consignee stored = consignee_of(QStringLiteral("CA1"));
        QCOMPARE(stored.rows, 1);

        Tyd_jobno_consinsave save;
        QCOMPARE(save.prepare_proc(*link_), QStringLiteral("1"));
        fill_consignee(save, QStringLiteral("CA1"));
        // fill_consignee() leaves these four empty. They need new values here, different from the
        // stored ones, or a field that is meant to be replaced would be sent empty in every row.
        save.enconsin1 = QStringLiteral("NEW CO");
        save.enaddr3 = QStringLiteral("9 NEW RD");
        save.recity = QStringLiteral("臺北市");
        save.restate = QStringLiteral("北部");
        // Blanks and not an empty text, so that the procedure must trim before it decides whether
        // a field was sent.
        const QString empty = QStringLiteral("  ");
        // Pointers into save, in the same order as names below and the two value lists further
        // down. The four are matched by position alone, so a field added to one has to be added to
        // all at the same place.
        QString* fields[] = {&save.consin, &save.unifyno, &save.cnaddr, &save.enconsin1,
                             &save.enaddr3, &save.recity, &save.restate};
        const QStringList names{"consin", "unifyno", "cnaddr", "enconsin1", "enaddr3", "city", "state"};
        QStringList sent;
        for (int i = 0; i < names.size(); ++i) {
            if (blank.contains(names.at(i)))
                *fields[i] = empty;
            // Kept for the comparison after the save; a blanked field is recorded as blanks, but
            // its entry is not used then.
            sent << *fields[i];
        }
        QCOMPARE(save.save_consignee(), QStringLiteral("1"));

        const Consignee after = consignee_of(QStringLiteral("CA1"));
        QCOMPARE(after.rows, 1);
        // A save counts even when all the fields were blank and no text in the row has changed.
        QCOMPARE(after.last_num, stored.last_num + 1);
        const QStringList before_values{stored.consin, stored.unifyno, stored.cnaddr, stored.enconsin1,
                                        stored.enaddr3, stored.city, stored.state};
        const QStringList after_values{after.consin, after.unifyno, after.cnaddr, after.enconsin1,
                                       after.enaddr3, after.city, after.state};
        for (int i = 0; i < names.size(); ++i) {
            // In the row "city", recity goes out as blanks and the city must still be 高雄市, while
            // the state, sent as 北部, must have replaced 臺灣.
            const QString expected = blank.contains(names.at(i)) ? before_values.at(i) : sent.at(i);
            // Used with a message of its own so that a failure names the field; the position in
            // the list alone would not help much.
            QVERIFY2(after_values.at(i) == expected,
                     qPrintable(names.at(i) + QStringLiteral(": ") + after_values.at(i)));
        }
    }

    // A new receiver sent with empty fields is stored with those fields
    // empty; a later save fills them.
    void consignee_new_with_empty_fields()
    {
        // With no row in the book there is nothing to keep, so a blank company and a cleared
        // number must neither stop the insert nor be stored as blanks.
        Tyd_jobno_consinsave save;
        QCOMPARE(save.prepare_proc(*link_), QStringLiteral("1"));
        fill_consignee(save, QStringLiteral("CA1"));
        save.consin = QStringLiteral(" ");
        save.unifyno.clear();
        QCOMPARE(save.save_consignee(), QStringLiteral("1"));
        Consignee first = consignee_of(QStringLiteral("CA1"));
        QCOMPARE(first.rows, 1);
        // A null and an empty QString compare equal, so this holds whether the column contains an
        // empty text or NULL.
        QCOMPARE(first.consin, QString());
        QCOMPARE(first.unifyno, QString());
        QCOMPARE(first.cnaddr, QStringLiteral("臺北市收路9號"));

        // The blanks around the name must be gone in the stored row. The number is still sent
        // empty, and an empty field over an empty one stays empty.
        save.consin = QStringLiteral(" 收件公司 ");
        QCOMPARE(save.save_consignee(), QStringLiteral("1"));
        Consignee second = consignee_of(QStringLiteral("CA1"));
        QCOMPARE(second.consin, QStringLiteral("收件公司"));
        QCOMPARE(second.unifyno, QString());
        QCOMPARE(second.last_num, 2);
    }

    // Two workstations save the same new receiver at once: the second waits
    // for the first and updates its row instead of adding another or failing.
    void consignee_saved_at_once()
    {
        QSqlDatabase first = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("first.ws"));
        DbError open_error;
        // A copy of the database's own connection data with a session of its own for the clerk,
        // since this connection does not go through log_in().
        ConnectionSpec as_clerk = db_->spec();
        as_clerk.session_key = db_->open_session(QStringLiteral("CLK"));
        // The braces below end the life of the query before the connection is removed; a query
        // still alive would keep the connection in use.
        QVERIFY2(ServerLink::open(first, as_clerk, &open_error), qPrintable(open_error.text));
        {
            QSqlQuery q(first);
            // Without an open transaction the insert would be committed at once, and the second
            // save would find a finished row and have nothing to wait for.
            QVERIFY(first.transaction());
            QVERIFY2(q.exec(QStringLiteral("SELECT * FROM st_kestrova_yd_jobno_consin_save20060930("
                                           "'CA1', '第一站', '', '', '李四', '0999', '', '', '', '', 'CLK')")),
                     qPrintable(q.lastError().text()));

            // Written by the thread and read only after wait() has seen it end, so it needs no
            // lock. If the thread gives up early the text stays empty and the final comparison
            // fails.
            QString result;
            QThread* second = QThread::create([&] {
                // A Qt database connection may be used only in the thread that created it, so the
                // thread opens its own and does not save over link_.
                ThreadConnection own(*link_);
                if (!own.open())
                    return;
                Tyd_jobno_consinsave save;
                if (save.prepare_proc(*link_) != QLatin1String("1"))
                    return;
                save.clno = QStringLiteral("CA1");
                save.consin = QStringLiteral("第二站");
                save.consinee = QStringLiteral("李四");
                save.tel = QStringLiteral("0999");
                save.operator_ = QStringLiteral("CLK");
                result = save.save_consignee();
            });
            second->start();
            // The second save is held by the first one's uncommitted row.
            QVERIFY(!second->wait(700));
            // The commit frees the waiting save, which then sees the row and updates it. The long
            // limit on the next wait only keeps a stuck save from hanging the test run.
            QVERIFY(first.commit());
            QVERIFY(second->wait(20000));
            delete second;
            QCOMPARE(result, QStringLiteral("1"));
        }
        first.close();
        // The handle has to be let go before removeDatabase(), because Qt warns about a connection
        // that is still in use.
        first = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("first.ws"));

        QSqlQuery count(link_->database());
        // The maxima stand for the row's values once the count is known to be 1. The company of
        // the second workstation and last_num 2 prove an insert followed by an update.
        QVERIFY(count.exec(QStringLiteral("SELECT count(*), max(consin), max(last_num) FROM consin "
                                          "WHERE id = 'CA1' AND tel = '0999'")));
        QVERIFY(count.next());
        QCOMPARE(count.value(0).toInt(), 1);
        QCOMPARE(count.value(1).toString(), QStringLiteral("第二站"));
        QCOMPARE(count.value(2).toInt(), 2);
    }

    // Quotes and SQL-looking text are stored as typed; texts longer than the
    // procedure's sizes are cut to them, Chinese counted as characters.
    void consignee_odd_input()
    {
        Tyd_jobno_consinsave save;
        QCOMPARE(save.prepare_proc(*link_), QStringLiteral("1"));
        fill_consignee(save, QStringLiteral("CA1"));
        // Short enough not to be cut, so it must come back letter for letter. The query below
        // would also fail outright if the text had been run as SQL and the table were gone.
        save.consin = QStringLiteral("O'Brien \"Ltd\"'); DROP TABLE consin; --");
        save.cnaddr = QString(70, QChar(0x8def));  // 路 x 70
        save.enaddr3 = QString(65, QLatin1Char('A'));
        // 42 characters, of which the first 30 are stored. The two leading ones differ from the
        // rest, so a cut at the wrong end would be noticed.
        save.consinee = QStringLiteral("張三") + QString(40, QChar(0x4e09));
        QCOMPARE(save.save_consignee(), QStringLiteral("1"));

        QSqlQuery q(link_->database());
        // Looks the row up by phone and not by name, because the name is stored shortened.
        QVERIFY(q.exec(QStringLiteral("SELECT consin, cnaddr, enaddr3, consinee FROM consin "
                                      "WHERE id = 'CA1' AND tel = '02-5555-0001'")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), save.consin);
        // 60 of the 70 characters remain. They take 180 bytes in UTF-8, so a limit counted in
        // bytes would have left only 20.
        QCOMPARE(q.value(1).toString(), QString(60, QChar(0x8def)));
        QCOMPARE(q.value(2).toString(), QString(60, QLatin1Char('A')));
        QCOMPARE(q.value(3).toString(), save.consinee.left(30));
        // Exactly one row: the cut name did not lead to a second entry.
        QVERIFY(!q.next());
    }
};

// Supplies main(). The class with Q_OBJECT is defined in this .cpp and not in a header, so the moc
// output has to be included after it; without that the program does not link.
QTEST_MAIN(tst_pricing)
#include "tst_pricing.moc"
