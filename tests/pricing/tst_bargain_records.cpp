// The record classes of quote contracts against their real procedures on a
// fresh test database: every operation and its results, copies, deletes
// that take routes and prices along, the audit and the refusal to change an
// audited contract, two workstations at once, bad input, and a contract
// entered here pricing a shipment through the price request.

#include "d_bargain.h"
#include "d_bargain_quote.h"
#include "d_quote_quote.h"
#include "recordset.h"
#include "rivaltransaction.h"
#include "serverlink.h"
#include "testserver.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <memory>

namespace {

// On top of the test network: zone scheme ZA (Q1: D1, Q2: D2) with quote
// file 101 by weight for CA1 and CE1; scheme Z20 with the twenty zones
// 01區..20區 (D1 in 01區, D2 in 20區); scheme ZE without zones.
// The clerk makes quote contracts (報價合同制作, N54) here.
const char contract_rows[] = R"SQL(
UPDATE stagg_kestrova SET "CLERK" = true WHERE item_id IN ('5', '54');
INSERT INTO quote_area (quoteno, quotename, remark, loc_code, userid) VALUES
    ('Z20', '二十區', '', 'NA2', 'ADM'), ('ZE', '無區', '', 'NA2', 'ADM');
INSERT INTO hub_area (hub, area, areaname, operator)
    SELECT 'Z20', lpad(n::text, 2, '0') || '區', n || '區', 'ADM' FROM generate_series(1, 20) n;
INSERT INTO area_dest (hub, area, ename, cname) VALUES
    ('ZA', 'Q1', 'D1', '甲地'), ('ZA', 'Q2', 'D2', '乙地'), ('Z20', '01區', 'D1', '甲地'), ('Z20', '20區', 'D2', '乙地');
INSERT INTO quoteno (quoteno, quotename, quotetype, price, quote_area, loc_code) VALUES
    (101, '重量報價', 'A', 0, 'ZA', 'NA0');
INSERT INTO quote (quoteno, clno, type, dest, wt_break1, wt_break2, hub, igram, iunit, ngram, nunit, isseal, sealquote) VALUES
    (101, '', '', 'Q1', 0, 5,  '', 1, 10, 0.5, 2, false, 0),
    (101, '', '', 'Q2', 0, 10, '', 2, 15, 1,   5, false, 0);
UPDATE cust SET discnt = 101 WHERE clno = 'CA1';
INSERT INTO cust (clno, cname, loc_code, discnt) VALUES ('CE1', '過期客戶', 'NA0', 101);
)SQL";

Decimal dec(const char* text)
{
    return Decimal::parse(QString::fromLatin1(text)).value_or(Decimal::overflow());
}

QDateTime at(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// A price row as the price table holds it before its first save.
struct PriceRow {
    QString route = QStringLiteral("H1");
    QString pptype = QStringLiteral("PP");
    QString type = QStringLiteral("SPX");
    QString cls = QStringLiteral("MIN");
    QString dest = QStringLiteral("Q1");
    const char* b1 = "0";
    const char* b2 = "10";
    const char* igram = "1";
    const char* iunit = "100";
    const char* ngram = "1";
    const char* nunit = "10";
    const char* weig = "0";
    QList<std::pair<int, const char*>> zones;  // zone column n and its price
};

}  // namespace

class tst_bargain_records : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<ServerLink> link_;

    QStringList rows(const QString& sql) { return db_->rows(sql); }

    QStringList contracts() { return rows(QStringLiteral("SELECT b.bargain_no || ' ' || b.bargain_type || ' ' || "
                                                         "coalesce(b.bargain_name, '') || ' ' || b.isavail "
                                                         "FROM bargain b ORDER BY b.bargain_no")); }

    bool fresh_database()
    {
        link_.reset();
        db_ = std::make_unique<TestDatabase>();
        QString error;
        if (!db_->ok() || !db_->exec(QString::fromUtf8(contract_rows), &error)) {
            qWarning() << db_->error() << error;
            return false;
        }
        link_ = std::make_unique<ServerLink>(QStringLiteral("test.bargain"));
        as_ = QStringLiteral("CLK");
        return db_->log_in(*link_, as_);
    }

    // The link carries a login session of `user` (trimmed, in any case) from
    // now on, as after his login: none for no user; for a name no user has,
    // the clerk's, which that name is not. A new session reopens the link's
    // connection, so the session changes only with its user.
    void as(const QString& user)
    {
        const QString who = user.trimmed().toUpper();
        if (who == as_)
            return;
        as_ = who;
        if (who.isEmpty())
            link_->end_session();
        else if (!db_->log_in(*link_, who))
            QVERIFY(db_->log_in(*link_, QStringLiteral("CLK")));
    }

    QString as_;  // whose session the link carries

    bool open(RecordSet& list, const QString& sql, const QVariantList& values = {})
    {
        DbError error;
        const bool ok = list.open_query(link_->database(), sql, values, &error);
        if (!ok)
            qWarning() << error.text;
        return ok;
    }

    // The header as the contract form fills it.
    void fill(Tbargain& b, const QString& no, const QString& kind = QStringLiteral("AA"),
              const QString& clno = QStringLiteral("CA1"))
    {
        b.bargain_no = no;
        b.bargain_name = QStringLiteral("合同") + no;
        b.bargain_date = at("2024-01-05T09:30:00");
        b.bargain_type = kind;
        b.clno = clno;
        b.chname = QStringLiteral("甲客戶");
        b.remark = QStringLiteral("備注");
        b.c1.clear();
        b.loc_code = QStringLiteral("NA0");
        b.operator_ = QStringLiteral("CLK");
    }

    QString add_contract(const QString& no, RecordSet* list = nullptr, const QString& clno = QStringLiteral("CA1"))
    {
        Tbargain b;
        if (b.prepare_proc(*link_) != QLatin1String("1"))
            return QStringLiteral("not prepared");
        fill(b, no, QStringLiteral("AA"), clno);
        as(b.operator_);
        return b.save(Tbargain::op_add, list, Decimal::from_int(1));
    }

    QString route(int op, const QString& no, const QString& code, const QString& scheme, const QString& method,
                  RecordSet* list = nullptr, const QString& oper = QStringLiteral("CLK"))
    {
        Tbargain_child c;
        if (c.prepare_proc(*link_) != QLatin1String("1"))
            return QStringLiteral("not prepared");
        c.bargain_no = no;
        c.bargain_childno = code;
        c.bargain_childname = QStringLiteral("路線") + code;
        c.hub_area = scheme;
        c.bargain_type = method;
        c.bargain_cur = method.compare(QLatin1String("B"), Qt::CaseInsensitive) == 0 ? QStringLiteral("USD") : QStringLiteral("RMB");
        c.remark = QStringLiteral("說明");
        c.loc_code = QStringLiteral("NA0");
        c.operator_ = oper;
        as(c.operator_);
        return c.save(op, list);
    }

    // The price table of a route as the form reads it.
    bool open_prices(RecordSet& list, const QString& no, const QString& code)
    {
        return open(list,
                    QStringLiteral("SELECT r.* FROM bargain_detail r WHERE r.bargain_no = ? AND r.bargain_childno = ? "
                                   "ORDER BY r.id"),
                    {no, code});
    }

    // Appends a new row to the price table as the form does and saves it
    // through the record class; the form then marks the row with the id.
    QString add_price(RecordSet& list, const QString& no, const PriceRow& p, Tbargain_detail& d)
    {
        if (!list.append())
            return QStringLiteral("no append");
        const QList<std::pair<const char*, QVariant>> values{
            {"idtemp", 0}, {"bargain_no", no}, {"bargain_childno", p.route},
            {"bargain_type", QStringLiteral("B")}, {"pptype", p.pptype}, {"type", p.type}, {"class", p.cls},
            {"dest", p.dest}, {"wt_break1", dec(p.b1).to_variant()}, {"wt_break2", dec(p.b2).to_variant()},
            {"igram", dec(p.igram).to_variant()}, {"ngram", dec(p.ngram).to_variant()},
            {"iunit", dec(p.iunit).to_variant()}, {"nunit", dec(p.nunit).to_variant()}, {"isseal", false},
            {"sealquote", dec("0").to_variant()}, {"direct_weig", dec(p.weig).to_variant()},
            {"loc_code", QStringLiteral("NA0")}, {"operator", QStringLiteral("CLK")}, {"isupdate", QStringLiteral("1")}};
        for (const auto& [column, value] : values)
            list.set_field(QString::fromLatin1(column), value);
        for (int i = 1; i <= 20; ++i)
            list.set_field(QStringLiteral("direct_area%1").arg(i), dec("0").to_variant());
        for (const auto& [zone, price] : p.zones)
            list.set_field(QStringLiteral("direct_area%1").arg(zone), dec(price).to_variant());
        if (!list.post())
            return QStringLiteral("no post");
        as(QStringLiteral("CLK"));
        const QString result = d.save(Tbargain_detail::op_add, &list);
        if (result == QLatin1String("1") && list.edit()) {
            list.set_field(QStringLiteral("idtemp"), d.new_id);
            list.set_field(QStringLiteral("isupdate"), QStringLiteral("0"));
            list.post();
        }
        return result;
    }

    QString audit(const QString& no, const QString& clno, const QDateTime& from, RecordSet* list = nullptr,
                  const QString& oper = QStringLiteral("ADM"))
    {
        Tbargain b;
        if (b.prepare_audit_proc(*link_) != QLatin1String("1"))
            return QStringLiteral("not prepared");
        b.bargain_no = no;
        b.clno = clno;
        b.date_start = from;
        b.loc_code = QStringLiteral("NA2");
        b.operator_ = oper;
        as(b.operator_);
        return b.audit(Tbargain::state_effective, list);
    }

    // A contract HT1 of CA1 with route H1 (method B over ZA, one price row to
    // Q1) and route OTH (method A over Z20, a row at 5 kg priced in zones 1
    // and 20), entered through the record classes.
    void enter_contract(const QString& no = QStringLiteral("HT1"), const QString& clno = QStringLiteral("CA1"),
                        const QDateTime& end = QDateTime())
    {
        Tbargain b;
        QCOMPARE(b.prepare_proc(*link_), QStringLiteral("1"));
        fill(b, no, QStringLiteral("AA"), clno);
        b.date_end = end;
        as(b.operator_);
        QCOMPARE(b.save(Tbargain::op_add, nullptr, Decimal::from_int(1)), QStringLiteral("1"));
        QCOMPARE(route(Tbargain_child::op_add, no, QStringLiteral("H1"), QStringLiteral("za"), QStringLiteral("B")),
                 QStringLiteral("1"));
        QCOMPARE(route(Tbargain_child::op_add, no, QStringLiteral("OTH"), QStringLiteral("Z20"), QStringLiteral("A")),
                 QStringLiteral("1"));
        Tbargain_detail d;
        QCOMPARE(d.prepare_proc(*link_), QStringLiteral("1"));
        RecordSet h1, oth;
        QVERIFY(open_prices(h1, no, QStringLiteral("H1")));
        QCOMPARE(add_price(h1, no, PriceRow{}, d), QStringLiteral("1"));
        QVERIFY(open_prices(oth, no, QStringLiteral("OTH")));
        PriceRow direct;
        direct.route = QStringLiteral("OTH");
        direct.dest.clear();
        direct.weig = "5";
        direct.iunit = "0";
        direct.nunit = "0";
        direct.zones = {{1, "11"}, {20, "55.5"}};
        QCOMPARE(add_price(oth, no, direct, d), QStringLiteral("1"));
    }

    // The price request of a waybill for `clno` (contract first, then the
    // quote file): "result charge cur contract".
    QString price(const QString& clno, const QString& dest, const char* weig, const QString& hub, const char* when)
    {
        Tquote_quote q;
        if (q.prepare_proc(*link_) != QLatin1String("1"))
            return QStringLiteral("not prepared");
        q.clno = clno;
        q.custno = QStringLiteral("NA0");
        q.dest = dest;
        q.weig = dec(weig);
        q.hub = hub;
        q.pcs = 1;
        q.product = QStringLiteral("SPX");
        q.datem = at(when);
        q.loc_code = QStringLiteral("NA0");
        q.cc = QStringLiteral("PP");
        const QString result = q.calc_charge(nullptr, 1, 1, false);
        return QStringList{result, q.charge.to_string(2), q.cur, q.bargain_no}.join(QLatin1Char(' '));
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
    }

    void cleanup()
    {
        link_.reset();
        db_.reset();
    }

    void day_numbers()
    {
        QCOMPARE(bargain::day_number(QDateTime()), 0.0);
        QCOMPARE(bargain::day_number(at("1899-12-30T00:00:00")), 0.0);
        QCOMPARE(bargain::day_number(at("1900-01-01T18:00:00")), 2.75);
        QCOMPARE(bargain::day_number(at("2024-06-01T00:00:00")), 45444.0);
    }

    // ----------------------------------------------------------- the header

    // Each header write and what the server then holds; refusals and
    // errors store nothing.
    void header_writes_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("no");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("oper");
        QTest::addColumn<QString>("result");  // "ERROR": an error text
        QTest::addColumn<QStringList>("stored");
        const QStringList before{"HT1 AA 合同HT1 false"};
        const QString hostile = QStringLiteral(" O'Brien %_ \"合同\"; -- ");
        QTest::newRow("add") << 1 << "HT2" << "AA" << "乙" << "CLK" << "1"
                             << (before + QStringList{"HT2 AA 乙 false"});
        QTest::newRow("add, kind in small letters") << 1 << "HT2" << "bb" << "乙" << "CLK" << "1"
                                                    << (before + QStringList{"HT2 BB 乙 false"});
        QTest::newRow("add, number exists in another case") << 1 << " ht1 " << "AA" << "乙" << "CLK" << "2" << before;
        QTest::newRow("add, quotes, % and Chinese kept exactly")
            << 1 << "H'%_甲" << "AA" << hostile << "CLK" << "1"
            << QStringList{"H'%_甲 AA O'Brien %_ \"合同\"; -- false", "HT1 AA 合同HT1 false"};
        QTest::newRow("add, over-long number cut to its column")
            << 1 << "HT345678901234567890XYZ" << "AA" << "乙" << "CLK" << "1"
            << (before + QStringList{"HT345678901234567890 AA 乙 false"});
        QTest::newRow("add, unknown kind") << 1 << "HT2" << "CC" << "乙" << "CLK" << "ERROR" << before;
        QTest::newRow("add, empty number") << 1 << "  " << "AA" << "乙" << "CLK" << "ERROR" << before;
        QTest::newRow("add, disabled user") << 1 << "HT2" << "AA" << "乙" << "OFF" << "ERROR" << before;
        QTest::newRow("add, no user") << 1 << "HT2" << "AA" << "乙" << "" << "ERROR" << before;
        QTest::newRow("change, kind kept") << 2 << "ht1" << "BB" << "新名" << "ADM" << "1"
                                           << QStringList{"HT1 AA 新名 false"};
        QTest::newRow("change, contract gone") << 2 << "HT9" << "AA" << "新名" << "CLK"
                                               << bargain::result_no_contract << before;
        QTest::newRow("delete") << 3 << "HT1" << "" << "" << "CLK" << "1" << QStringList{};
        QTest::newRow("delete, gone already") << 3 << "HT9" << "" << "" << "CLK" << "1" << before;
        QTest::newRow("unknown operation") << 5 << "HT2" << "AA" << "乙" << "CLK" << "ERROR" << before;
    }

    void header_writes()
    {
        QFETCH(int, op);
        QFETCH(QString, no);
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, oper);
        QFETCH(QString, result);
        QFETCH(QStringList, stored);
        QVERIFY(fresh_database());
        QCOMPARE(add_contract(QStringLiteral("HT1")), QStringLiteral("1"));
        Tbargain b;
        QCOMPARE(b.prepare_proc(*link_), QStringLiteral("1"));
        fill(b, no, kind);
        b.bargain_name = name;
        b.operator_ = oper;
        as(b.operator_);
        const QString answer = b.save(op, nullptr, Decimal::from_int(1));
        if (result == QLatin1String("ERROR"))
            QVERIFY2(answer.size() > 2, qPrintable(answer));
        else
            QCOMPARE(answer, result);
        QCOMPARE(contracts(), stored);
    }

    // A caller that is not this client may send codes longer than their
    // columns: the server refuses them rather than storing a cut code.
    void over_long_codes_past_the_client()
    {
        QVERIFY(fresh_database());
        QCOMPARE(add_contract(QStringLiteral("HT1")), QStringLiteral("1"));
        const QString long_code = QString(21, QLatin1Char('X'));
        const QStringList calls{
            QStringLiteral("SELECT * FROM st_kestrova_insertbargain20060911(1, '%1', 'n', NULL, 'AA', 'CA1', '', "
                           "'NA0', 'CLK', false, '', 0, NULL, '', '', '', 1)"),
            QStringLiteral("SELECT * FROM st_kestrova_insertbargain_child20060812(1, 'HT1', '%1', 'n', 'ZA', 'B', "
                           "'NA0', 'CLK', 'USD', '')"),
            QStringLiteral("SELECT * FROM st_kestrova_bargain_audit20060817(1, 'HT1', '%1', 'NA0', 'CLK', 45444)"),
        };
        for (const QString& call : calls) {
            const QStringList answer = rows(call.arg(long_code));
            QVERIFY2(!answer.isEmpty() && answer.first().startsWith(QLatin1String("ERROR")), qPrintable(call));
        }
        QCOMPARE(rows(QStringLiteral("SELECT (SELECT count(*) FROM bargain), (SELECT count(*) FROM bargain_child), "
                                     "(SELECT count(*) FROM bargain_audit)")),
                 QStringList{"1|0|0"});
    }

    // The acting user and station are recorded; a header never becomes
    // effective through its own save, whatever the object holds.
    void header_records_its_author()
    {
        QVERIFY(fresh_database());
        Tbargain b;
        QCOMPARE(b.prepare_proc(*link_), QStringLiteral("1"));
        fill(b, QStringLiteral("HT1"));
        b.isavail = true;
        b.avail_oper = QStringLiteral("CLK");
        b.date_start = at("2024-01-01T00:00:00");
        b.date_end = at("2024-12-31T00:00:00");
        as(b.operator_);
        QCOMPARE(b.save(Tbargain::op_add, nullptr, Decimal::from_int(1)), QStringLiteral("1"));
        QCOMPARE(rows(QStringLiteral("SELECT b.loc_code, b.operator, b.isavail, coalesce(b.avail_oper, ''), "
                                     "coalesce(b.date_start::text, ''), b.date_end::date, b.bargain_date, b.clno, "
                                     "b.chname, b.remark FROM bargain b")),
                 QStringList{"NA0|CLK|false|||2024-12-31|2024-01-05T09:30:00|CA1|甲客戶|備注"});
        b.loc_code = QStringLiteral("NA2");
        b.operator_ = QStringLiteral("ADM");
        b.clno = QStringLiteral("CB1");
        as(b.operator_);
        QCOMPARE(b.save(Tbargain::op_change, nullptr, Decimal::from_int(1)), QStringLiteral("1"));
        QCOMPARE(rows(QStringLiteral("SELECT b.loc_code, b.operator, b.clno, b.isavail FROM bargain b")),
                 QStringList{"NA2|ADM|CB1|false"});
    }

    // The caller's list follows only what the server took.
    void header_list_mirroring()
    {
        QVERIFY(fresh_database());
        RecordSet list;
        QVERIFY(open(list, QStringLiteral("SELECT b.* FROM bargain b WHERE b.bargain_no IS NULL")));
        QCOMPARE(add_contract(QStringLiteral("HT1"), &list), QStringLiteral("1"));
        QCOMPARE(add_contract(QStringLiteral("HT2"), &list), QStringLiteral("1"));
        QCOMPARE(list.record_count(), 2);
        QCOMPARE(list.field(QStringLiteral("bargain_no")).toString(), QStringLiteral("HT2"));
        QCOMPARE(list.field(QStringLiteral("isavail")).toBool(), false);
        QCOMPARE(list.field(QStringLiteral("bargain_date")).toDateTime(), at("2024-01-05T09:30:00"));
        // A number that exists adds no row.
        QCOMPARE(add_contract(QStringLiteral("ht1"), &list), QStringLiteral("2"));
        QCOMPARE(list.record_count(), 2);

        // A change rewrites the current row's texts, never its kind.
        Tbargain b;
        QCOMPARE(b.prepare_proc(*link_), QStringLiteral("1"));
        list.first();
        fill(b, QStringLiteral("HT1"), QStringLiteral("BB"));
        b.bargain_name = QStringLiteral("改名");
        as(b.operator_);
        QCOMPARE(b.save(Tbargain::op_change, &list, Decimal::from_int(1)), QStringLiteral("1"));
        QCOMPARE(list.value(0, QStringLiteral("bargain_name")).toString(), QStringLiteral("改名"));
        QCOMPARE(list.value(0, QStringLiteral("bargain_type")).toString(), QStringLiteral("AA"));
        QCOMPARE(list.record_count(), 2);

        // A delete removes the current row; with a closed list it still runs.
        as(b.operator_);
        QCOMPARE(b.save(Tbargain::op_delete, &list, Decimal::from_int(1)), QStringLiteral("1"));
        QCOMPARE(list.record_count(), 1);
        QCOMPARE(list.field(QStringLiteral("bargain_no")).toString(), QStringLiteral("HT2"));
        list.close();
        b.bargain_no = QStringLiteral("HT2");
        as(b.operator_);
        QCOMPARE(b.save(Tbargain::op_delete, &list, Decimal::from_int(1)), QStringLiteral("1"));
        QCOMPARE(contracts(), QStringList{});
    }

    // ----------------------------------------------------------------- copy

    // A copy takes the routes and price rows of its source, each price
    // multiplied by the rate and rounded to cents, weights as they were; it
    // is dated now and not effective, also when the source is.
    void copy_with_rate()
    {
        QVERIFY(fresh_database());
        enter_contract();
        QCOMPARE(audit(QStringLiteral("HT1"), QStringLiteral("CA1"), at("2024-01-01T00:00:00")), QStringLiteral("1"));
        RecordSet list;
        QVERIFY(open(list, QStringLiteral("SELECT b.* FROM bargain b ORDER BY b.bargain_no")));
        Tbargain b;
        QCOMPARE(b.prepare_proc(*link_), QStringLiteral("1"));
        fill(b, QStringLiteral("HT2"));
        b.c1 = QStringLiteral("ht1");
        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        as(b.operator_);
        QCOMPARE(b.save(Tbargain::op_copy, &list, dec("1.15")), QStringLiteral("1"));
        QCOMPARE(list.record_count(), 2);
        QVERIFY(list.field(QStringLiteral("bargain_date")).toDateTime() >= before);
        QCOMPARE(list.field(QStringLiteral("isavail")).toBool(), false);
        QCOMPARE(rows(QStringLiteral("SELECT b.isavail, b.bargain_date >= localtimestamp(0) - interval '1 minute', "
                                     "(SELECT count(*) FROM bargain_audit a WHERE a.bargain_no = b.bargain_no) "
                                     "FROM bargain b WHERE b.bargain_no = 'HT2'")),
                 QStringList{"false|true|0"});
        QCOMPARE(rows(QStringLiteral("SELECT c.bargain_childno || ' ' || c.hub_area || ' ' || c.bargain_type || ' ' || "
                                     "c.bargain_cur FROM bargain_child c WHERE c.bargain_no = 'HT2' "
                                     "ORDER BY c.bargain_childno")),
                 (QStringList{"H1 ZA B USD", "OTH Z20 A RMB"}));
        // 100 * 1.15 = 115, 10 * 1.15 = 11.5, 55.5 * 1.15 = 63.825 -> 63.83,
        // 11 * 1.15 = 12.65.
        QCOMPARE(rows(QStringLiteral("SELECT r.bargain_childno, r.igram, r.iunit, r.ngram, r.nunit, r.wt_break2, "
                                     "r.direct_weig, r.direct_area1, r.direct_area20, r.idtemp = r.id "
                                     "FROM bargain_detail r WHERE r.bargain_no = 'HT2' ORDER BY r.bargain_childno")),
                 (QStringList{"H1|1.00|115.00|1.00|11.50|10.00|0.00|0.00|0.00|true",
                              "OTH|1.00|0.00|1.00|0.00|10.00|5.00|12.65|63.83|true"}));
        // The source is untouched.
        QCOMPARE(rows(QStringLiteral("SELECT sum(r.iunit + r.direct_area20) FROM bargain_detail r "
                                     "WHERE r.bargain_no = 'HT1'")),
                 QStringList{"155.50"});

        // Refusals of a copy, and nothing added by them.
        struct Case {
            const char* target;
            const char* source;
            const char* rate;
            QString result;
        };
        const Case cases[] = {
            {"HT1", "HT1", "1", bargain::result_exists},        // keeps the source's number
            {"HT3", "HT9", "1", bargain::result_not_found},     // no such source
            {"HT3", "HT1", "0", bargain::result_bad_rate},      // rate not above 0
            {"HT3", "HT1", "-1", bargain::result_bad_rate},
        };
        for (const Case& c : cases) {
            fill(b, QString::fromLatin1(c.target));
            b.c1 = QString::fromLatin1(c.source);
            as(b.operator_);
            QCOMPARE(b.save(Tbargain::op_copy, &list, dec(c.rate)), c.result);
        }
        QCOMPARE(list.record_count(), 2);
        QCOMPARE(contracts(), (QStringList{"HT1 AA 合同HT1 true", "HT2 AA 合同HT2 false"}));
    }

    // --------------------------------------------------------------- routes

    void routes()
    {
        QVERIFY(fresh_database());
        QCOMPARE(add_contract(QStringLiteral("HT1")), QStringLiteral("1"));
        RecordSet list;
        QVERIFY(open(list, QStringLiteral("SELECT c.* FROM bargain_child c WHERE c.bargain_no = ?"),
                     {QStringLiteral("HT1")}));
        const QString ok = QStringLiteral("1");
        QCOMPARE(route(1, QStringLiteral("ht1"), QStringLiteral("H1"), QStringLiteral("za"), QStringLiteral("b"), &list),
                 ok);
        QCOMPARE(list.record_count(), 1);
        QCOMPARE(list.field(QStringLiteral("bargain_cur")).toString(), QStringLiteral("USD"));
        QCOMPARE(list.field(QStringLiteral("remark")).toString(), QStringLiteral("說明"));
        // The code exists (in any case); the scheme must exist; the contract too.
        QCOMPARE(route(1, QStringLiteral("HT1"), QStringLiteral(" h1 "), QStringLiteral("ZA"), QStringLiteral("B"), &list),
                 bargain::result_exists);
        QCOMPARE(route(1, QStringLiteral("HT1"), QStringLiteral("H2"), QStringLiteral("ZX"), QStringLiteral("B"), &list),
                 bargain::result_not_found);
        QCOMPARE(route(1, QStringLiteral("HT9"), QStringLiteral("H2"), QStringLiteral("ZA"), QStringLiteral("B"), &list),
                 bargain::result_no_contract);
        QCOMPARE(route(2, QStringLiteral("HT1"), QStringLiteral("H9"), QStringLiteral("ZA"), QStringLiteral("B"), &list),
                 bargain::result_gone);
        QVERIFY(route(1, QStringLiteral("HT1"), QStringLiteral("H2"), QStringLiteral("ZA"), QStringLiteral("E"), &list)
                    .size() > 2);
        QVERIFY(route(1, QStringLiteral("HT1"), QStringLiteral("H2"), QStringLiteral("ZA"), QStringLiteral("B"), &list,
                      QStringLiteral("OFF"))
                    .size() > 2);
        QCOMPARE(list.record_count(), 1);
        QCOMPARE(rows(QStringLiteral("SELECT c.bargain_childno, c.hub_area, c.bargain_type, c.operator "
                                     "FROM bargain_child c")),
                 QStringList{"H1|ZA|B|CLK"});
        // A code with a quote, % and Chinese is a code like any other.
        const QString odd = QStringLiteral("甲'%_");
        QCOMPARE(route(1, QStringLiteral("HT1"), odd, QStringLiteral("ZA"), QStringLiteral("A")), ok);
        QCOMPARE(route(1, QStringLiteral("HT1"), odd, QStringLiteral("ZA"), QStringLiteral("A")),
                 bargain::result_exists);
        QCOMPARE(route(3, QStringLiteral("HT1"), odd, QString(), QString()), ok);
        QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM bargain_child c")), QStringList{"1"});

        // A changed method reaches the route's price rows.
        Tbargain_detail d;
        QCOMPARE(d.prepare_proc(*link_), ok);
        RecordSet prices;
        QVERIFY(open_prices(prices, QStringLiteral("HT1"), QStringLiteral("H1")));
        QCOMPARE(add_price(prices, QStringLiteral("HT1"), PriceRow{}, d), ok);
        QCOMPARE(route(2, QStringLiteral("HT1"), QStringLiteral("h1"), QStringLiteral("Z20"), QStringLiteral("A"), &list,
                       QStringLiteral("ADM")),
                 ok);
        QCOMPARE(list.field(QStringLiteral("hub_area")).toString(), QStringLiteral("Z20"));
        QCOMPARE(list.field(QStringLiteral("bargain_type")).toString(), QStringLiteral("A"));
        QCOMPARE(rows(QStringLiteral("SELECT c.hub_area, c.bargain_type, c.bargain_cur, c.operator, "
                                     "(SELECT string_agg(r.bargain_type, ',') FROM bargain_detail r) "
                                     "FROM bargain_child c")),
                 QStringList{"Z20|A|RMB|ADM|A"});
        // A delete takes the route's prices along.
        QCOMPARE(route(3, QStringLiteral("HT1"), QStringLiteral("H1"), QString(), QString(), &list), ok);
        QCOMPARE(list.record_count(), 0);
        QCOMPARE(rows(QStringLiteral("SELECT (SELECT count(*) FROM bargain_child), (SELECT count(*) FROM bargain_detail)")),
                 QStringList{"0|0"});
        QCOMPARE(route(3, QStringLiteral("HT1"), QStringLiteral("H1"), QString(), QString(), &list), ok);
    }

    // Deleting a contract takes its routes, prices and customers along.
    void delete_takes_routes_and_prices()
    {
        QVERIFY(fresh_database());
        enter_contract();
        enter_contract(QStringLiteral("HT2"));
        Tbargain b;
        QCOMPARE(b.prepare_proc(*link_), QStringLiteral("1"));
        b.bargain_no = QStringLiteral("HT1");
        b.operator_ = QStringLiteral("CLK");
        as(b.operator_);
        QCOMPARE(b.save(Tbargain::op_delete, nullptr, Decimal::from_int(1)), QStringLiteral("1"));
        QCOMPARE(rows(QStringLiteral("SELECT string_agg(DISTINCT c.bargain_no, ','), "
                                     "(SELECT string_agg(DISTINCT r.bargain_no, ',') FROM bargain_detail r), "
                                     "(SELECT count(*) FROM bargain_detail r) FROM bargain_child c")),
                 QStringList{"HT2|HT2|2"});
    }

    // --------------------------------------------------------- price rows

    void price_rows()
    {
        QVERIFY(fresh_database());
        QCOMPARE(add_contract(QStringLiteral("HT1")), QStringLiteral("1"));
        QCOMPARE(route(1, QStringLiteral("HT1"), QStringLiteral("H1"), QStringLiteral("ZA"), QStringLiteral("B")),
                 QStringLiteral("1"));
        Tbargain_detail d;
        QCOMPARE(d.prepare_proc(*link_), QStringLiteral("1"));
        RecordSet list;
        QVERIFY(open_prices(list, QStringLiteral("HT1"), QStringLiteral("H1")));
        PriceRow p;
        p.dest = QStringLiteral("q1");
        p.pptype = QStringLiteral("cc");
        p.iunit = "99.999";  // more decimals than the column: rounded once, here
        QCOMPARE(add_price(list, QStringLiteral("HT1"), p, d), QStringLiteral("1"));
        QVERIFY(d.new_id > 0);
        QCOMPARE(rows(QStringLiteral("SELECT r.id = %1, r.idtemp = r.id, r.dest, r.pptype, r.iunit, r.operator, "
                                     "r.isupdate FROM bargain_detail r").arg(d.new_id)),
                 QStringList{"true|true|Q1|CC|100.00|CLK|0"});
        QCOMPARE(list.record_count(), 1);  // the class itself does not touch the list

        // The row added since the list was read has no id, only its idtemp:
        // the change names it by that.
        QVERIFY(list.field(QStringLiteral("id")).isNull());
        list.edit();
        list.set_field(QStringLiteral("nunit"), dec("12.5").to_variant());
        list.post();
        as(QStringLiteral("CLK"));
        QCOMPARE(d.save(Tbargain_detail::op_change, &list), QStringLiteral("1"));
        QCOMPARE(rows(QStringLiteral("SELECT r.nunit FROM bargain_detail r")), QStringList{"12.50"});
        QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM bargain_detail r")), QStringList{"1"});

        // Bad rows: refused by the server, whatever the window checked.
        struct Case {
            const char* what;
            const char* column;
            QVariant value;
            QString result;  // "ERROR": an error text
        };
        const QString error = QStringLiteral("ERROR");
        const Case cases[] = {
            {"zone of another scheme", "dest", QStringLiteral("Q3"), bargain::result_not_found},
            {"zone with a quote", "dest", QStringLiteral("Q1'--"), bargain::result_not_found},
            {"first price 0", "iunit", dec("0").to_variant(), error},
            {"next weight 0", "ngram", dec("0").to_variant(), error},
            {"negative next price", "nunit", dec("-1").to_variant(), error},
            {"negative zone price", "direct_area7", dec("-0.01").to_variant(), error},
            {"negative weight", "wt_break1", dec("-5").to_variant(), error},
            {"unknown payer", "pptype", QStringLiteral("XX"), error},
            {"unknown type", "type", QStringLiteral("BOX"), error},
            {"unknown class", "class", QStringLiteral("MID"), error},
            {"disabled user", "operator", QStringLiteral("OFF"), error},
        };
        for (const Case& c : cases) {
            const QVariant kept = list.field(QString::fromLatin1(c.column));
            list.edit();
            list.set_field(QString::fromLatin1(c.column), c.value);
            list.post();
            as(QStringLiteral("CLK"));
            const QString answer = d.save(Tbargain_detail::op_change, &list);
            if (c.result == error)
                QVERIFY2(answer.size() > 2, c.what);
            else
                QVERIFY2(answer == c.result, c.what);
            list.edit();
            list.set_field(QString::fromLatin1(c.column), kept);
            list.post();
        }
        QCOMPARE(rows(QStringLiteral("SELECT r.dest, r.pptype, r.iunit, r.ngram, r.nunit, r.direct_area7, "
                                     "r.wt_break1 FROM bargain_detail r")),
                 QStringList{"Q1|CC|100.00|1.00|12.50|0.00|0.00"});

        // Rows of methods A, C and D are stored without those tests.
        QCOMPARE(route(1, QStringLiteral("HT1"), QStringLiteral("OTH"), QStringLiteral("Z20"), QStringLiteral("C")),
                 QStringLiteral("1"));
        RecordSet other;
        QVERIFY(open_prices(other, QStringLiteral("HT1"), QStringLiteral("OTH")));
        PriceRow zero;
        zero.route = QStringLiteral("OTH");
        zero.dest.clear();
        zero.iunit = "0";
        zero.ngram = "0";
        QCOMPARE(add_price(other, QStringLiteral("HT1"), zero, d), QStringLiteral("1"));
        QCOMPARE(rows(QStringLiteral("SELECT r.bargain_type FROM bargain_detail r WHERE r.bargain_childno = 'OTH'")),
                 QStringList{"C"});

        // Delete; a row another workstation deleted is gone for a change and
        // nothing to do for a delete.
        as(QStringLiteral("CLK"));
        QCOMPARE(d.save(Tbargain_detail::op_delete, &list), QStringLiteral("1"));
        as(QStringLiteral("CLK"));
        QCOMPARE(d.save(Tbargain_detail::op_change, &list), bargain::result_gone);
        as(QStringLiteral("CLK"));
        QCOMPARE(d.save(Tbargain_detail::op_delete, &list), QStringLiteral("1"));
        QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM bargain_detail r")), QStringList{"1"});
        // A row for a route that is gone.
        RecordSet stale;
        QVERIFY(open_prices(stale, QStringLiteral("HT1"), QStringLiteral("H9")));
        PriceRow lost;
        lost.route = QStringLiteral("H9");
        QCOMPARE(add_price(stale, QStringLiteral("HT1"), lost, d), bargain::result_gone);
    }

    // ---------------------------------------------------------------- audit

    // The audit makes the contract effective for its customers, records who
    // did it, and from then on nothing of its prices changes.
    void audit_and_the_refusal_to_change()
    {
        QVERIFY(fresh_database());
        enter_contract();
        RecordSet list;
        QVERIFY(open(list, QStringLiteral("SELECT b.* FROM bargain b")));
        QCOMPARE(audit(QStringLiteral("HT1"), QStringLiteral(" ca1 "), at("2024-01-01T00:00:00"), &list),
                 QStringLiteral("1"));
        QCOMPARE(list.field(QStringLiteral("isavail")).toBool(), true);
        QCOMPARE(list.field(QStringLiteral("avail_oper")).toString(), QStringLiteral("ADM"));
        QCOMPARE(list.field(QStringLiteral("date_start")).toDateTime(), at("2024-01-01T00:00:00"));
        QCOMPARE(rows(QStringLiteral("SELECT b.isavail, b.avail_oper, b.date_start FROM bargain b")),
                 QStringList{"true|ADM|2024-01-01T00:00:00"});
        // The same customer again: "2", and the list row stays as it was.
        list.edit();
        list.set_field(QStringLiteral("avail_oper"), QStringLiteral("SEEN"));
        list.post();
        QCOMPARE(audit(QStringLiteral("HT1"), QStringLiteral("CA1"), at("2024-03-01T00:00:00"), &list,
                       QStringLiteral("CLK")),
                 bargain::result_exists);
        QCOMPARE(list.field(QStringLiteral("avail_oper")).toString(), QStringLiteral("SEEN"));
        // Another customer: its own start; the contract keeps its own.
        QCOMPARE(audit(QStringLiteral("HT1"), QStringLiteral("CE1"), at("2024-03-01T12:00:00"), &list,
                       QStringLiteral("CLK")),
                 QStringLiteral("1"));
        QCOMPARE(rows(QStringLiteral("SELECT a.clno, a.operator, a.loc_code, a.date_start FROM bargain_audit a "
                                     "ORDER BY a.clno")),
                 (QStringList{"CA1|ADM|NA2|2024-01-01T00:00:00", "CE1|CLK|NA2|2024-03-01T12:00:00"}));
        QCOMPARE(rows(QStringLiteral("SELECT b.avail_oper, b.date_start FROM bargain b")),
                 QStringList{"CLK|2024-01-01T00:00:00"});
        // Refused audits.
        QCOMPARE(audit(QStringLiteral("HT9"), QStringLiteral("CA1"), at("2024-01-01T00:00:00")),
                 bargain::result_no_contract);
        QVERIFY(audit(QStringLiteral("HT1"), QStringLiteral("CB1"), at("2024-01-01T00:00:00"), nullptr,
                      QStringLiteral("OFF"))
                    .size() > 2);
        QVERIFY(audit(QStringLiteral("HT1"), QStringLiteral("  "), at("2024-01-01T00:00:00")).size() > 2);

        // Nothing of the effective contract's prices changes.
        const QString effective = bargain::result_effective;
        QCOMPARE(route(1, QStringLiteral("HT1"), QStringLiteral("H2"), QStringLiteral("ZA"), QStringLiteral("B")),
                 effective);
        QCOMPARE(route(2, QStringLiteral("HT1"), QStringLiteral("H1"), QStringLiteral("ZA"), QStringLiteral("A")),
                 effective);
        QCOMPARE(route(3, QStringLiteral("HT1"), QStringLiteral("H1"), QString(), QString()), effective);
        Tbargain_detail d;
        QCOMPARE(d.prepare_proc(*link_), QStringLiteral("1"));
        RecordSet prices;
        QVERIFY(open_prices(prices, QStringLiteral("HT1"), QStringLiteral("H1")));
        QCOMPARE(prices.record_count(), 1);
        prices.edit();
        prices.set_field(QStringLiteral("iunit"), dec("1").to_variant());
        prices.post();
        as(QStringLiteral("CLK"));
        QCOMPARE(d.save(Tbargain_detail::op_change, &prices), effective);
        as(QStringLiteral("CLK"));
        QCOMPARE(d.save(Tbargain_detail::op_delete, &prices), effective);
        QCOMPARE(add_price(prices, QStringLiteral("HT1"), PriceRow{}, d), effective);
        QCOMPARE(rows(QStringLiteral("SELECT count(*), sum(r.iunit) FROM bargain_detail r")),
                 QStringList{"2|100.00"});
        QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM bargain_child c")), QStringList{"2"});
        // The header cannot go, and its texts may change (they price nothing).
        list.first();
        Tbargain b;
        QCOMPARE(b.prepare_proc(*link_), QStringLiteral("1"));
        fill(b, QStringLiteral("HT1"));
        as(b.operator_);
        QCOMPARE(b.save(Tbargain::op_delete, &list, Decimal::from_int(1)), effective);
        QCOMPARE(list.record_count(), 1);
        b.remark = QStringLiteral("已生效");
        as(b.operator_);
        QCOMPARE(b.save(Tbargain::op_change, &list, Decimal::from_int(1)), QStringLiteral("1"));
        QCOMPARE(rows(QStringLiteral("SELECT b.remark, b.isavail FROM bargain b")), QStringList{"已生效|true"});
    }

    // --------------------------------------------------- two workstations

    // Another workstation is saving a price row when the audit comes: the
    // audit waits for it and then audits the contract with that row; the
    // row is there and priced.
    void audit_waits_for_a_price_write_under_way()
    {
        QVERIFY(fresh_database());
        enter_contract();
        RivalTransaction rival(*db_, QStringLiteral(
            "SELECT 1 FROM bargain b WHERE b.bargain_no = 'HT1' FOR SHARE;"
            "UPDATE bargain_detail SET iunit = 90 WHERE bargain_no = 'HT1' AND bargain_childno = 'H1'"));
        QVERIFY(rival.wait_started());
        QCOMPARE(audit(QStringLiteral("HT1"), QStringLiteral("CA1"), at("2024-01-01T00:00:00")), QStringLiteral("1"));
        rival.join();
        QVERIFY(rival.waited_on());
        QCOMPARE(price(QStringLiteral("CA1"), QStringLiteral("D1"), "3", QStringLiteral("H1"), "2024-06-01T10:00:00"),
                 QStringLiteral("1 110.00 USD HT1"));
    }

    // The audit is under way when another workstation saves a price: the
    // save waits and is then refused, the contract being effective.
    void price_write_waits_for_an_audit_under_way()
    {
        QVERIFY(fresh_database());
        enter_contract();
        Tbargain_detail d;
        QCOMPARE(d.prepare_proc(*link_), QStringLiteral("1"));
        RecordSet prices;
        QVERIFY(open_prices(prices, QStringLiteral("HT1"), QStringLiteral("H1")));
        prices.edit();
        prices.set_field(QStringLiteral("iunit"), dec("1").to_variant());
        prices.post();
        RivalTransaction rival(*db_, QStringLiteral(
            "SELECT 1 FROM bargain b WHERE b.bargain_no = 'HT1' FOR UPDATE;"
            "INSERT INTO bargain_audit (bargain_no, clno) VALUES ('HT1', 'CA1');"
            "UPDATE bargain SET isavail = true WHERE bargain_no = 'HT1'"));
        QVERIFY(rival.wait_started());
        as(QStringLiteral("CLK"));
        QCOMPARE(d.save(Tbargain_detail::op_change, &prices), bargain::result_effective);
        rival.join();
        QVERIFY(rival.waited_on());
        QCOMPARE(route(1, QStringLiteral("HT1"), QStringLiteral("H2"), QStringLiteral("ZA"), QStringLiteral("B")),
                 bargain::result_effective);
        QCOMPARE(rows(QStringLiteral("SELECT r.iunit FROM bargain_detail r WHERE r.bargain_childno = 'H1'")),
                 QStringList{"100.00"});
    }

    // Another workstation deletes a route while this one adds a price row
    // to it: the row waits and is then told the route is gone.
    void price_row_for_a_route_deleted_meanwhile()
    {
        QVERIFY(fresh_database());
        enter_contract();
        Tbargain_detail d;
        QCOMPARE(d.prepare_proc(*link_), QStringLiteral("1"));
        RecordSet prices;
        QVERIFY(open_prices(prices, QStringLiteral("HT1"), QStringLiteral("H1")));
        RivalTransaction rival(*db_, QStringLiteral(
            "SELECT 1 FROM bargain b WHERE b.bargain_no = 'HT1' FOR SHARE;"
            "DELETE FROM bargain_child WHERE bargain_no = 'HT1' AND bargain_childno = 'H1'"));
        QVERIFY(rival.wait_started());
        PriceRow p;
        p.b1 = "10";
        p.b2 = "20";
        QCOMPARE(add_price(prices, QStringLiteral("HT1"), p, d), bargain::result_gone);
        rival.join();
        QVERIFY(rival.waited_on());
        QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM bargain_detail r WHERE r.bargain_childno = 'H1'")),
                 QStringList{"0"});
    }

    // Another workstation deletes the contract, or audits the same customer,
    // while this one audits: the server answers which came first.
    void audit_against_a_delete_or_an_audit_under_way()
    {
        QVERIFY(fresh_database());
        enter_contract();
        enter_contract(QStringLiteral("HT2"));
        {
            RivalTransaction rival(*db_, QStringLiteral("DELETE FROM bargain WHERE bargain_no = 'HT1'"));
            QVERIFY(rival.wait_started());
            QCOMPARE(audit(QStringLiteral("HT1"), QStringLiteral("CA1"), at("2024-01-01T00:00:00")),
                     bargain::result_no_contract);
            rival.join();
            QVERIFY(rival.waited_on());
        }
        {
            RivalTransaction rival(*db_, QStringLiteral(
                "SELECT 1 FROM bargain b WHERE b.bargain_no = 'HT2' FOR UPDATE;"
                "INSERT INTO bargain_audit (bargain_no, clno, operator) VALUES ('HT2', 'CA1', 'CEN');"
                "UPDATE bargain SET isavail = true, avail_oper = 'CEN' WHERE bargain_no = 'HT2'"));
            QVERIFY(rival.wait_started());
            QCOMPARE(audit(QStringLiteral("HT2"), QStringLiteral("ca1"), at("2024-01-01T00:00:00")),
                     bargain::result_exists);
            rival.join();
            QVERIFY(rival.waited_on());
        }
        QCOMPARE(rows(QStringLiteral("SELECT a.bargain_no, a.clno, a.operator FROM bargain_audit a")),
                 QStringList{"HT2|CA1|CEN"});
        // And a delete that comes while an audit is under way is refused.
        RivalTransaction rival(*db_, QStringLiteral(
            "SELECT 1 FROM bargain b WHERE b.bargain_no = 'HT2' FOR UPDATE"));
        QVERIFY(rival.wait_started());
        Tbargain b;
        QCOMPARE(b.prepare_proc(*link_), QStringLiteral("1"));
        fill(b, QStringLiteral("HT2"));
        as(b.operator_);
        QCOMPARE(b.save(Tbargain::op_delete, nullptr, Decimal::from_int(1)), bargain::result_effective);
        rival.join();
        QVERIFY(rival.waited_on());
    }

    // Two workstations add the same contract number at once: one is stored,
    // the other is told it exists.
    void same_number_added_at_once()
    {
        QVERIFY(fresh_database());
        RivalTransaction rival(*db_, QStringLiteral(
            "INSERT INTO bargain (bargain_no, bargain_name, bargain_type) VALUES ('HT1', '對手', 'AA')"));
        QVERIFY(rival.wait_started());
        QCOMPARE(add_contract(QStringLiteral("ht1")), bargain::result_exists);
        rival.join();
        QVERIFY(rival.waited_on());
        QCOMPARE(contracts(), QStringList{"HT1 AA 對手 false"});
    }

    // ------------------------------------------------ pricing a shipment

    // A contract entered through the record classes and audited prices the
    // customer's shipments ahead of the quote file; before its audit, and
    // after its end, the quote file prices them. Hand-computed:
    //   contract H1 (B): 100 up to 1 kg, 10 per started kg: 3 kg = 120 USD;
    //   contract OTH (A, zone columns over Z20): a 5 kg row, zone 01區 11,
    //   zone 20區 55.50 RMB;
    //   quote file 101: Q1 10 up to 1 kg, 2 per started 0.5 kg: 3 kg = 18;
    //   Q2 15 up to 2 kg, 5 per kg: 2 kg = 15 RMB.
    void a_contract_prices_ahead_of_the_quote_file()
    {
        QVERIFY(fresh_database());
        enter_contract();
        enter_contract(QStringLiteral("HT2"), QStringLiteral("CE1"), at("2024-03-31T00:00:00"));
        const char* june = "2024-06-01T10:00:00";
        const QString ca1 = QStringLiteral("CA1");
        const QString ce1 = QStringLiteral("CE1");
        const QString d1 = QStringLiteral("D1");
        const QString d2 = QStringLiteral("D2");
        const QString h1 = QStringLiteral("H1");
        const QString xx = QStringLiteral("XX");
        // Not audited: the quote file.
        QCOMPARE(price(ca1, d1, "3", h1, june), QStringLiteral("1 18.00 RMB "));
        QCOMPARE(price(ca1, d2, "2", xx, june), QStringLiteral("1 15.00 RMB "));

        QCOMPARE(audit(QStringLiteral("HT1"), ca1, at("2024-01-01T00:00:00")), QStringLiteral("1"));
        QCOMPARE(audit(QStringLiteral("HT2"), ce1, at("2024-01-01T00:00:00")), QStringLiteral("1"));
        QCOMPARE(price(ca1, d1, "3", h1, june), QStringLiteral("1 120.00 USD HT1"));
        QCOMPARE(price(ca1, d1, "3", xx, june), QStringLiteral("1 11.00 RMB HT1"));
        QCOMPARE(price(ca1, d2, "2", xx, june), QStringLiteral("1 55.50 RMB HT1"));
        // Before its start the contract does not price.
        QCOMPARE(price(ca1, d1, "3", h1, "2023-12-31T10:00:00"), QStringLiteral("1 18.00 RMB "));
        // The expired contract priced until its end, and no longer.
        QCOMPARE(price(ce1, d1, "3", h1, "2024-03-31T18:00:00"), QStringLiteral("1 120.00 USD HT2"));
        QCOMPARE(price(ce1, d1, "3", h1, june), QStringLiteral("1 18.00 RMB "));
    }

    // A route over a scheme with twenty zones prices in its twentieth zone
    // column; a route over a scheme without zones prices nothing and says so.
    void routes_with_twenty_zones_and_with_none()
    {
        QVERIFY(fresh_database());
        enter_contract();
        QCOMPARE(route(1, QStringLiteral("HT1"), QStringLiteral("E1"), QStringLiteral("ze"), QStringLiteral("A")),
                 QStringLiteral("1"));
        QCOMPARE(rows(QStringLiteral("SELECT c.hub_area FROM bargain_child c WHERE c.bargain_childno = 'E1'")),
                 QStringList{"ZE"});
        QCOMPARE(audit(QStringLiteral("HT1"), QStringLiteral("CA1"), at("2024-01-01T00:00:00")), QStringLiteral("1"));
        Tbargain_quote q;
        QCOMPARE(q.prepare_proc(*link_), QStringLiteral("1"));
        q.clno = QStringLiteral("CA1");
        q.hub = QStringLiteral("H9");  // no such route: OTH over Z20
        q.dest = QStringLiteral("D2");
        q.product = QStringLiteral("SPX");
        q.cc = QStringLiteral("寄付");
        q.weig = dec("4.5");
        q.datem = at("2024-06-01T10:00:00");
        QCOMPARE(q.calc_charge(), QStringLiteral("1"));
        QCOMPARE(q.charge.to_string(2), QStringLiteral("55.50"));
        q.hub = QStringLiteral("E1");
        QCOMPARE(q.calc_charge(), QStringLiteral("3"));  // "此路線沒有設置區域！！！"
    }
};

QTEST_MAIN(tst_bargain_records)
#include "tst_bargain_records.moc"
