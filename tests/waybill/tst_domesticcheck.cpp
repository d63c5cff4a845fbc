// The domestic waybill check without its window: the rules (edition, load,
// checks, what the save sends) and the two procedures through their data
// classes on a fresh test database: the save with its refusals, stale and
// concurrent saves, the acting user and hostile texts, and the freight,
// which must be the network's own pricing rule.

#include "c_import_checkrules.h"
#include "d_insertmani.h"
#include "d_mani_quote.h"
#include "decimal.h"
#include "manifest_queries.h"
#include "recordset.h"
#include "rivaltransaction.h"
#include "scriptedseam.h"
#include "serverlink.h"
#include "testserver.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

using namespace domestic_check;

namespace {

// Text that does not parse turns into the overflow value instead of an access to an empty
// optional, so a mistyped literal shows up as a wrong amount in the comparison.
Decimal dec(const char* text)
{
    return Decimal::parse(QString::fromLatin1(text)).value_or(Decimal::overflow());
}

// An entry that passes every save check.
Entry complete_entry()
{
    // The padding around the number, the customer code and the amounts, and the lower-case product
    // and currency, matter: rules_what_the_save_sends checks how fill_save tidies them. The save
    // tests compare the stored row with these same values, so a change here must be carried over
    // to them.
    Entry e;
    e.jobno = QStringLiteral(" DOM0001 ");
    e.date = QDate(2026, 5, 6);
    e.time = QTime(14, 25, 36);
    e.hub = QStringLiteral("H1");
    e.clno = QStringLiteral(" ca1 ");
    e.shipp = QStringLiteral("甲客戶有限公司 02-1111-9999 甲先生");
    e.sdname = QStringLiteral("甲先生");
    e.sdtel = QStringLiteral("02-1111-9999");
    e.sdaddr1 = QStringLiteral("臺北市甲路9號");
    e.tel = QStringLiteral("02-3333-0001");
    e.consinee = QStringLiteral("收件人一");
    e.unifyno = QStringLiteral("U1");
    e.consin = QStringLiteral("收件公司一");
    e.cnaddr = QStringLiteral("臺北市收路1號");
    e.ctrno = QStringLiteral("SA1");
    e.deli_code = QStringLiteral("NA1");
    e.deli_name = QStringLiteral("甲分撥");
    e.dest = QStringLiteral("D1");
    e.enaddr2 = QStringLiteral("甲地");
    e.product = QStringLiteral("spx");
    e.pcs = QStringLiteral("  2");
    e.actual = QStringLiteral("    3.50");
    e.weig = QStringLiteral("    4.25");
    // A collect kind, so cc_charge and cur below are sent with the save; under a prepaid kind they
    // would be dropped.
    e.cc = QStringLiteral("CC");
    e.charge = QStringLiteral("  120.00");
    e.cur = QStringLiteral("rmb");
    e.cc_charge = QStringLiteral("  88.80");
    e.insurance = QStringLiteral("    1.10");
    e.cod_charge = QStringLiteral("  300.00");
    e.otherfee = QStringLiteral("    2.20");
    e.remark = QStringLiteral("易碎");
    return e;
}

// In order these end up in the save's bagno, loc_code and operator_, the last also in recountry.
// CLK is the user that init() logs in, so an unchanged saver() acts under the session's own name.
const Who clerk{QStringLiteral("na"), QStringLiteral("NA0"), QStringLiteral("CLK")};

// A waybill as receiving left it.
const char received_row[] = R"SQL(
INSERT INTO manifest (jobno, mani_id, loc_code, operator, clno, custno, shipp1, tran_code, tran_name, pcs, weig, datem)
VALUES ('%1', '%1-M', 'NA3', 'AGT', '', 'NA3', '甲代理', 'NA1', '甲分撥', 1, 1, '2026-05-06 08:00:00');
)SQL";

// The quote file of CA1 (weight bands by zone over ZA, as the pricing
// tests have it): D1 is in Q1, D2 in Q2, D3 in no zone; CB1 has no file.
const char price_rows[] = R"SQL(
INSERT INTO area_dest (hub, area, ename, cname) VALUES ('ZA', 'Q1', 'D1', '甲地'), ('ZA', 'Q2', 'D2', '乙地');
INSERT INTO quoteno (quoteno, quotename, quotetype, price, quote_area, loc_code) VALUES (101, '重量報價', 'A', 0, 'ZA', 'NA0');
INSERT INTO quote (quoteno, clno, type, dest, wt_break1, wt_break2, hub, igram, iunit, ngram, nunit, isseal, sealquote) VALUES
    (101, '',    '',    'Q1', 0, 5,  '',   1,   10, 0.5, 2, false, 0),
    (101, '',    'ALL', 'Q1', 5, 20, '',   5,   30, 1,   3, true,  60),
    (101, '',    'DOX', 'Q1', 0, 5,  '',   0.5, 8,  0.5, 1, false, 0),
    (101, '',    'SPX', 'Q2', 0, 10, '',   2,   15, 1,   5, false, 0),
    (101, 'CA1', 'SPX', 'Q2', 0, 10, 'H1', 2,   11, 1,   4, false, 0);
UPDATE cust SET discnt = 101 WHERE clno = 'CA1';
)SQL";

}  // namespace

// Slots whose names start with rules_ call the rule functions directly; the others work on a
// database that init() creates and cleanup() drops around each data row, so no row sees what
// another one wrote. Slots ending in _data fill the table for the slot of the same name without
// that ending.
class tst_domesticcheck : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    // Connected to db_ and therefore declared after it: members are destroyed in reverse order, so
    // the link goes before its database.
    std::unique_ptr<ServerLink> link_;
    // Collects the messages that a save given a window would show, so the tests can read them back
    // through texts().
    std::unique_ptr<ScriptedSeam> seam_;
    QObject window_;

    // Evaluates an SQL expression on one waybill, whose row has the alias m. The number is bound
    // and compared without regard to case, but the expression is pasted into the statement, so it
    // has to be a literal of the test. A failing query and a missing row both give an invalid
    // QVariant, which reads as an empty string, 0 or false.
    QVariant column(const QString& jobno, const QString& expression)
    {
        QSqlQuery q(link_->database());
        q.prepare(QStringLiteral("SELECT %1 FROM manifest m WHERE upper(m.jobno) = upper(?)").arg(expression));
        q.addBindValue(jobno);
        if (!q.exec() || !q.next())
            return QVariant();
        return q.value(0);
    }

    // The whole row as one JSON text, so comparing two snapshots catches a change in any column,
    // including stamps the test does not name. A deleted row gives an empty text; equal empty
    // snapshots then mean that the save did not bring the row back.
    QString snapshot(const QString& jobno)
    {
        return column(jobno, QStringLiteral("row_to_json(m)::text")).toString();
    }

    // QVERIFY2 returns from the function it stands in, here only this helper: a failing statement
    // marks the test as failed, with the server's text, while the calling slot runs on.
    void exec(const QString& sql)
    {
        QString error;
        QVERIFY2(db_->exec(sql, &error), qPrintable(error));
    }

    // A save of `jobno` as the dialog sends it, from the version it read.
    std::unique_ptr<Tinsertmani> saver(const QString& jobno, int row_version = 1)
    {
        // Version 1 is what a freshly inserted row holds. Tests that need an odd value set it on
        // the returned object, after fill_save, so it reaches the save untouched by the tidying
        // done there. The object uses link_ without owning it and must be gone before cleanup()
        // resets the link.
        auto s = std::make_unique<Tinsertmani>(link_.get());
        Entry e = complete_entry();
        e.jobno = jobno;
        fill_save(*s, e, clerk, row_version);
        return s;
    }

private slots:
    // When this check fails, Qt Test runs none of the slots, the rules_ ones included.
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
    }

    // Qt Test calls this before each data row, not just once for each slot.
    void init()
    {
        // The rules need no database.
        if (QString::fromLatin1(QTest::currentTestFunction()).startsWith(QLatin1String("rules_")))
            return;
        // The order is fixed by what each step needs: the database has to exist before its rights
        // are changed, and the link has to be there before the clerk can log in on it.
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        // The clerk keeps the waybills (提單系統) here.
        QVERIFY(db_->exec(QStringLiteral("UPDATE stagg_kestrova SET \"CLERK\" = true WHERE item_id ~ '^2'")));
        link_ = std::make_unique<ServerLink>(QStringLiteral("test.domestic"));
        QVERIFY(db_->log_in(*link_, QStringLiteral("CLK")));
        seam_ = std::make_unique<ScriptedSeam>();
    }

    void cleanup()
    {
        // Reverse of the order in init(), so the connection is closed before its database is
        // dropped. After a rules_ slot the three pointers are empty and the resets do nothing.
        seam_.reset();
        link_.reset();
        db_.reset();
    }

    // --- Rules ------------------------------------------------------------------

    void rules_edition_data()
    {
        // Route and courier depend on the network alone; the type is there for the pricing box.
        QTest::addColumn<QString>("network");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("route");
        QTest::addColumn<bool>("courier");
        QTest::addColumn<bool>("pricing");
        QTest::newRow("na") << "na" << "0" << true << true << false;
        QTest::newRow("kx: no route") << "kx" << "0" << false << true << false;
        QTest::newRow("qvr: pricing, no courier") << "qvr" << "0" << true << false << true;
        // Same network as the row before with another type: the route stays and only the pricing
        // box goes, so pricing_box has to look at both arguments.
        QTest::newRow("qvr agent station: no pricing") << "qvr" << "3" << true << false << false;
        QTest::newRow("hvb") << "hvb" << "2" << true << true << false;
    }

    void rules_edition()
    {
        QFETCH(QString, network);
        QFETCH(QString, type);
        QFETCH(bool, route);
        QFETCH(bool, courier);
        QFETCH(bool, pricing);
        QCOMPARE(route_shown(network), route);
        QCOMPARE(courier_enabled(network), courier);
        QCOMPARE(pricing_box(network, type), pricing);
    }

    // Each row breaks one thing of a complete entry; the first check that
    // fails answers, in the order of the save.
    void rules_save_checks_data()
    {
        // An empty message together with an empty field stands for an entry that is accepted.
        QTest::addColumn<QString>("network");
        QTest::addColumn<QStringList>("change");  // field=value pairs
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::newRow("complete") << "na" << QStringList() << "" << "";
        // Most refusing rows also break the check that comes next, which pins the order: number,
        // route, customer, destination, collect amount, volume weight, actual weight. Here both
        // number and route are blank and the number has to answer. Swapping two checks in
        // save_refusal would change the message of such a row.
        QTest::newRow("number blank") << "na" << QStringList{"jobno=  ", "hub="} << "提單號碼不能為空！！！"
                                      << "Edit_jobno";
        QTest::newRow("route") << "na" << QStringList{"hub= ", "clno="} << "路線不能為空！！！" << "ComboBox_hub";
        // The same blank route that is refused under na passes here, since kx shows no route to
        // fill in.
        QTest::newRow("route not needed in kx") << "kx" << QStringList{"hub="} << "" << "";
        QTest::newRow("customer") << "na" << QStringList{"clno= ", "dest="} << "客戶代號不能為空！！！"
                                  << "dbedit_clno";
        QTest::newRow("destination") << "na" << QStringList{"dest=", "weig=0"} << "目的地號不能為空！！！"
                                     << "dbedit_dest";
        // The kind counts as collect even in small letters, and a padded 0.00 counts as no amount.
        QTest::newRow("collect without amount") << "na" << QStringList{"cc=dp", "cc_charge=  0.00", "weig="}
                                                << "到付款不能為0！！！" << "edit_cc";
        QTest::newRow("prepaid without amount") << "na" << QStringList{"cc=PP", "cc_charge="} << "" << "";
        QTest::newRow("volume weight 0") << "na" << QStringList{"weig=    0.00", "actual="} << "材積重不能為0！！！"
                                         << "edit_weig";
        // A comma makes the text no number at all, and that gets the same answer as a weight of
        // zero.
        QTest::newRow("volume weight no number") << "na" << QStringList{"weig=1,5"} << "材積重不能為0！！！"
                                                 << "edit_weig";
        QTest::newRow("actual weight") << "na" << QStringList{"actual= "} << "實重不能為0！！！" << "Edit_actual";
    }

    void rules_save_checks()
    {
        QFETCH(QString, network);
        QFETCH(QStringList, change);
        QFETCH(QString, message);
        QFETCH(QString, field);
        Entry e = complete_entry();
        for (const QString& pair : change) {
            // The text before the first equals sign is the field and all that follows is the
            // value, blanks included: "jobno=  " sets two spaces and "hub=" sets an empty text.
            const QString name = pair.section(QLatin1Char('='), 0, 0);
            const QString value = pair.section(QLatin1Char('='), 1);
            // The last branch takes every name not listed above it, so a row that changes a
            // further field needs its own branch here; otherwise its value would land in the
            // actual weight.
            QString* target = name == QLatin1String("jobno")       ? &e.jobno
                              : name == QLatin1String("hub")       ? &e.hub
                              : name == QLatin1String("clno")      ? &e.clno
                              : name == QLatin1String("dest")      ? &e.dest
                              : name == QLatin1String("cc")        ? &e.cc
                              : name == QLatin1String("cc_charge") ? &e.cc_charge
                              : name == QLatin1String("weig")      ? &e.weig
                                                                   : &e.actual;
            *target = value;
        }
        // No refusal is compared as two empty strings, which equal the empty columns of the
        // accepting rows.
        const std::optional<Refusal> refused = save_refusal(e, network);
        QCOMPARE(refused ? refused->message : QString(), message);
        QCOMPARE(refused ? refused->field : QString(), field);
    }

    // Each refusing row leaves the fields after the broken one blank or zero as well, so the rows
    // fix the order customer, route, destination, weight.
    void rules_pricing_checks_data()
    {
        QTest::addColumn<QString>("clno");
        QTest::addColumn<QString>("hub");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QString>("weig");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::newRow("complete") << "CA1" << "H1" << "D1" << "1.00" << "" << "";
        QTest::newRow("customer first") << " " << "" << "" << "" << "批價，客戶代號為空！！！" << "dbedit_clno";
        QTest::newRow("route") << "CA1" << "" << "" << "" << "批價，路線不能為空！！！" << "ComboBox_hub";
        QTest::newRow("destination") << "CA1" << "H1" << "" << "" << "批價，目的地不能為空！！！" << "dbedit_dest";
        QTest::newRow("weight") << "CA1" << "H1" << "D1" << "   0.00" << "批價，重量能為0！！！" << "edit_weig";
    }

    void rules_pricing_checks()
    {
        QFETCH(QString, clno);
        QFETCH(QString, hub);
        QFETCH(QString, dest);
        QFETCH(QString, weig);
        QFETCH(QString, message);
        QFETCH(QString, field);
        // Only the four fields that pricing needs are set; the rest stay at their defaults, so an
        // entry can be priced before its number or collect amount is filled in.
        Entry e;
        e.clno = clno;
        e.hub = hub;
        e.dest = dest;
        e.weig = weig;
        // The network is not passed, so unlike save_refusal this check has no edition in which the
        // route may be blank.
        const std::optional<Refusal> refused = pricing_refusal(e);
        QCOMPARE(refused ? refused->message : QString(), message);
        QCOMPARE(refused ? refused->field : QString(), field);
    }

    void rules_numbers()
    {
        // Blank text and a lone point count as zero, and a trailing point is accepted. A thousands
        // comma, a second point or a sign gives no value at all, so callers can tell zero from
        // unreadable text.
        QCOMPARE(amount(QStringLiteral("   12.50"))->to_string(2), QStringLiteral("12.50"));
        QCOMPARE(amount(QStringLiteral("   ."))->to_string(2), QStringLiteral("0.00"));
        QCOMPARE(amount(QString())->to_string(2), QStringLiteral("0.00"));
        QCOMPARE(amount(QStringLiteral("12."))->to_string(2), QStringLiteral("12.00"));
        QVERIFY(!amount(QStringLiteral("1,234.00")));
        QVERIFY(!amount(QStringLiteral("1.2.3")));
        QVERIFY(!amount(QStringLiteral("-5")));
        // A blank piece count means one piece, not zero.
        QCOMPARE(pieces(QStringLiteral("   ")), std::optional<int>(1));
        QCOMPARE(pieces(QStringLiteral(" 12")), std::optional<int>(12));
        // The three parts are joined with single spaces even when some are empty, so a name alone
        // keeps two trailing spaces.
        QCOMPARE(customer_name_line(QStringLiteral("甲"), QString(), QString()), QStringLiteral("甲  "));
        QVERIFY(is_collect(QStringLiteral(" dp ")));
        QVERIFY(!is_collect(QStringLiteral("CA")));
    }

    // What the save sends: trimmed codes in capitals, the date and the
    // date with the time, the checker, no record id and no sending
    // station; a prepaid kind sends no collect amount or currency.
    void rules_what_the_save_sends()
    {
        // Built without a link, since fill_save only copies and converts values and needs no
        // connection.
        Tinsertmani s;
        Entry e = complete_entry();
        fill_save(s, e, clerk, 4);
        QCOMPARE(s.jobno, QStringLiteral("DOM0001"));
        // The customer code is trimmed but keeps its small letters, while the product below is put
        // in capitals. The save itself settles the spelling: save_checks_a_received_waybill finds
        // CA1 in the row.
        QCOMPARE(s.clno, QStringLiteral("ca1"));
        QCOMPARE(s.product, QStringLiteral("SPX"));
        // Two values come from one entry: the date at midnight and datem with the time of day.
        QCOMPARE(s.date, QDateTime(QDate(2026, 5, 6), QTime(0, 0)));
        QCOMPARE(s.datem, QDateTime(QDate(2026, 5, 6), QTime(14, 25, 36)));
        QCOMPARE(s.bagno, QStringLiteral("na"));
        QCOMPARE(s.loc_code, QStringLiteral("NA0"));
        QCOMPARE(s.operator_, QStringLiteral("CLK"));
        QCOMPARE(s.recountry, QStringLiteral("CLK"));
        // Both stay empty, and the save then leaves the row's own record id and sending station
        // alone.
        QVERIFY(s.mani_id.isEmpty());
        QVERIFY(s.custno.isEmpty());
        QCOMPARE(s.iskm, false);
        QCOMPARE(s.forno, true);
        QCOMPARE(s.pcs, 2);
        QCOMPARE(s.row_version, 4);
        QCOMPARE(s.cur, QStringLiteral("RMB"));
        QCOMPARE(s.cc_charge.to_string(2), QStringLiteral("88.80"));
        QCOMPARE(s.weig.to_string(2), QStringLiteral("4.25"));
        QCOMPARE(s.deli_code, QStringLiteral("NA1"));

        // The same object is filled again, so the RMB, 88.80 and 2 pieces of the first round have
        // to be overwritten and not merely left unset. The entry still holds a currency and a
        // collect amount; the prepaid kind alone keeps them from being sent.
        e.cc = QStringLiteral("ca");
        e.pcs = QStringLiteral("   ");
        fill_save(s, e, clerk, 4);
        QCOMPARE(s.cc, QStringLiteral("CA"));
        QCOMPARE(s.cur, QString());
        QCOMPARE(s.cc_charge.to_string(2), QStringLiteral("0.00"));
        QCOMPARE(s.pcs, 1);
    }

    // --- The save ---------------------------------------------------------------

    // A received waybill checked: every value as sent, the checker and the
    // check stamp, not submitted, the version moved on; what the dialog
    // does not send (record id, holding and sending station) stays.
    void save_checks_a_received_waybill()
    {
        // Both places marked %1 are filled by this one call, giving the number DOM0001 and the
        // record id DOM0001-M.
        exec(QString::fromUtf8(received_row).arg(QStringLiteral("DOM0001")));
        auto s = saver(QStringLiteral("dom0001"));
        QCOMPARE(s->save_waybill(&window_), int(Tinsertmani::saved));
        QCOMPARE(seam_->texts(), QStringList());
        // The object takes over the row's new version after a save, which is what allows the
        // second save below without reading again.
        QCOMPARE(s->row_version, 2);
        // Joining columns with || gives NULL as soon as one of them is NULL, and that reads as an
        // empty text here, so a value that was not stored fails its comparison.
        const auto text = [&](const char* e) { return column(QStringLiteral("DOM0001"), QString::fromLatin1(e)).toString(); };
        QCOMPARE(text("m.clno"), QStringLiteral("CA1"));  // the customer's own spelling
        QCOMPARE(text("m.recountry"), QStringLiteral("CLK"));
        QCOMPARE(text("m.operator"), QStringLiteral("CLK"));
        QCOMPARE(text("coalesce(m.iskm, false)::text"), QStringLiteral("false"));
        // Stamp and comparison both use the database server's clock, so a difference to the clock
        // of the test machine does not matter.
        QVERIFY(column(QStringLiteral("DOM0001"), QStringLiteral("m.checkdate > localtimestamp - interval '1 minute'")).toBool());
        QCOMPARE(text("to_char(m.datem, 'YYYY-MM-DD HH24:MI:SS')"), QStringLiteral("2026-05-06 14:25:36"));
        QCOMPARE(text("to_char(m.\"date\", 'YYYY-MM-DD HH24:MI:SS')"), QStringLiteral("2026-05-06 00:00:00"));
        QCOMPARE(text("m.cc || '|' || m.cur || '|' || m.cc_charge"), QStringLiteral("CC|RMB|88.80"));
        QCOMPARE(text("m.weig || '|' || m.actual || '|' || m.charge || '|' || m.insurance || '|' || m.cod_charge || '|' || m.otherfee"),
                 QStringLiteral("4.25|3.50|120.00|1.10|300.00|2.20"));
        QCOMPARE(text("m.tel || '|' || m.consinee || '|' || m.unifyno || '|' || m.consin || '|' || m.cnaddr"),
                 QStringLiteral("02-3333-0001|收件人一|U1|收件公司一|臺北市收路1號"));
        QCOMPARE(text("m.deli_code || '|' || m.deli_name || '|' || m.dest || '|' || m.enaddr2 || '|' || m.hub"),
                 QStringLiteral("NA1|甲分撥|D1|甲地|H1"));
        // The holding station stays NA3 although fill_save put NA0 into the object, and the sender
        // line shipp1 is kept too, while the pieces go from 1 to 2 and the product is filled in.
        QCOMPARE(text("m.mani_id || '|' || m.loc_code || '|' || m.custno || '|' || m.shipp1 || '|' || m.pcs || '|' || m.product"),
                 QStringLiteral("DOM0001-M|NA3|NA3|甲代理|2|SPX"));

        // Saved again from the version it now holds: accepted.
        s->remark = QStringLiteral("再存");
        // Sent with version 2, which the first save left in the object, and moved on to 3.
        QCOMPARE(s->save_waybill(&window_), int(Tinsertmani::saved));
        QCOMPARE(s->row_version, 3);
    }

    // Refusals leave the row exactly as it was and say why.
    void save_refused_data()
    {
        QTest::addColumn<QString>("setup");     // SQL after the row is received
        QTest::addColumn<QString>("clno");
        QTest::addColumn<int>("row_version");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown customer") << "" << "NOSUCH" << 1 << int(Tinsertmani::unknown_customer)
                                          << "客戶代號不存在！！！";
        // The setup does not mention the version, yet a save from version 1 is refused after it:
        // any change to the row counts, not only one made by this dialog.
        QTest::newRow("changed elsewhere") << "UPDATE manifest SET remark = '別處' WHERE jobno = 'REF0001'" << "CA1"
                                           << 1 << int(Tinsertmani::changed_elsewhere)
                                           << "此提單已被其他工作站修改，請重新讀取後再保存！！！";
        QTest::newRow("deleted elsewhere") << "DELETE FROM manifest WHERE jobno = 'REF0001'" << "CA1" << 1
                                           << int(Tinsertmani::deleted_elsewhere) << "此提單已被其他工作站刪除！！！";
        // This setup changes the row as well, but the answer is that the waybill is already
        // checked. Being submitted therefore takes precedence over a stale version.
        QTest::newRow("submitted meanwhile")
            << "UPDATE manifest SET recountry = 'CLK', checkdate = localtimestamp(0) - interval '1 hour' WHERE jobno = 'REF0001';"
               "SELECT st_kestrova_jobno_ok('CLK')"
            << "CA1" << 1 << int(Tinsertmani::already_checked) << "此提單已檢核！！！";
    }

    void save_refused()
    {
        QFETCH(QString, setup);
        QFETCH(QString, clno);
        QFETCH(int, row_version);
        QFETCH(int, answer);
        QFETCH(QString, message);
        exec(QString::fromUtf8(received_row).arg(QStringLiteral("REF0001")));
        if (!setup.isEmpty())
            exec(setup);
        // Taken after the setup, so the row must keep what the other workstation did. In the
        // deleted case both snapshots are empty.
        const QString before = snapshot(QStringLiteral("REF0001"));
        auto s = saver(QStringLiteral("REF0001"), row_version);
        s->clno = clno;
        QCOMPARE(s->save_waybill(&window_), answer);
        // Exactly one message, and none beside it.
        QCOMPARE(seam_->texts(), QStringList{message});
        QCOMPARE(snapshot(QStringLiteral("REF0001")), before);
        // A refused save must not move the object's version on; otherwise a second try could pass
        // as up to date and overwrite the other change.
        QCOMPARE(s->row_version, row_version);
    }

    void acting_user_checked_data()
    {
        QTest::addColumn<QString>("user");
        // Named in the clerk's login session, or without a session at all.
        QTest::newRow("unknown") << "NOBODY";
        QTest::newRow("disabled") << "OFF";
        QTest::newRow("no session") << "";
    }

    void acting_user_checked()
    {
        QFETCH(QString, user);
        // Both sides are empty in this row: the link has no session and the save below names no
        // user.
        if (user.isEmpty())
            link_->end_session();
        exec(QString::fromUtf8(received_row).arg(QStringLiteral("USR0001")));
        const QString before = snapshot(QStringLiteral("USR0001"));
        auto s = saver(QStringLiteral("USR0001"));
        // Replaces the CLK from fill_save while the session, where there is one, still belongs to
        // the clerk.
        s->operator_ = user;
        DbError error;
        // This overload hands the database error to the caller instead of showing it, so the test
        // can look at its code. 42501 is PostgreSQL's code for insufficient privilege.
        QCOMPARE(s->save_waybill(&error), int(Tinsertmani::run_failed));
        QCOMPARE(error.sqlstate, QStringLiteral("42501"));
        QCOMPARE(snapshot(QStringLiteral("USR0001")), before);
    }

    // Texts are stored as typed (trimmed): quotes, %, Chinese, characters
    // outside Big5; an over-long text is cut to its column by characters,
    // as the server counts them.
    void texts_stored_as_typed_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("quotes") << "O'Brien \"Co\"; --" << "O'Brien \"Co\"; --";
        QTest::newRow("percent") << "100% _x_ \\" << "100% _x_ \\";
        QTest::newRow("Chinese, trimmed") << "  臺北市信義路  " << "臺北市信義路";
        QTest::newRow("outside Big5") << "𠀋堃😀" << "𠀋堃😀";
        QString long_text;
        for (int i = 0; i < 130; ++i)
            long_text += QStringLiteral("𠀋");  // one character, two UTF-16 units
        // left() counts UTF-16 units, so 200 units are the 100 characters that fit the column.
        // Cutting at 100 units would expect only 50 characters.
        QTest::newRow("over-long") << long_text << long_text.left(2 * 100);
    }

    void texts_stored_as_typed()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        exec(QString::fromUtf8(received_row).arg(QStringLiteral("TXT0001")));
        auto s = saver(QStringLiteral("TXT0001"));
        // Set after fill_save, so the trimming seen in the stored value happens on the way through
        // the save itself.
        s->consinee = typed;  // 100 characters
        s->shipp = typed;     // 100
        s->remark = typed;    // 200
        QCOMPARE(s->save_waybill(&window_), int(Tinsertmani::saved));
        QCOMPARE(column(QStringLiteral("TXT0001"), QStringLiteral("m.consinee")).toString(), stored);
        QCOMPARE(column(QStringLiteral("TXT0001"), QStringLiteral("m.shipp")).toString(), stored);
        // char_length counts characters, hence the conversion to UCS-4: the 130 characters of the
        // long text are 260 units in a QString. They fit the remark's 200, so this column has to
        // keep all of them while the two above are cut to 100.
        QCOMPARE(column(QStringLiteral("TXT0001"), QStringLiteral("char_length(m.remark)")).toInt(),
                 int(QString(typed.trimmed()).toUcs4().size()));
    }

    // Another workstation changes the waybill while this one saves it: the
    // save waits for it, then is told; the other's change stands.
    void save_waits_for_a_rival_then_is_told()
    {
        exec(QString::fromUtf8(received_row).arg(QStringLiteral("RIV0001")));
        auto s = saver(QStringLiteral("RIV0001"));
        // Done before the rival opens its transaction, so this step does not meet the rival's
        // lock.
        QCOMPARE(s->prepare_proc(*link_), QStringLiteral("1"));
        RivalTransaction rival(*db_, QStringLiteral("UPDATE manifest SET remark = '別處' WHERE jobno = 'RIV0001'"));
        // The rival must hold the row before the save starts; otherwise the save could get in
        // first and be accepted.
        QVERIFY(rival.wait_started());
        QCOMPARE(s->save_waybill(&window_), int(Tinsertmani::changed_elsewhere));
        rival.join();
        // Shows that the save really was held up by the rival. Without this check a save that
        // merely came after the rival's commit would pass too.
        QVERIFY(rival.waited_on());
        QCOMPARE(column(QStringLiteral("RIV0001"), QStringLiteral("m.remark")).toString(), QStringLiteral("別處"));
    }

    // Two dialogs save one waybill from one read: the first wins.
    void two_saves_of_one_read()
    {
        // Both objects carry version 1. The first save moves the row to 2, so the second no longer
        // matches, though neither ever waited for the other.
        exec(QString::fromUtf8(received_row).arg(QStringLiteral("TWO0001")));
        auto first = saver(QStringLiteral("TWO0001"));
        auto second = saver(QStringLiteral("TWO0001"));
        first->remark = QStringLiteral("第一");
        second->remark = QStringLiteral("第二");
        QCOMPARE(first->save_waybill(&window_), int(Tinsertmani::saved));
        QCOMPARE(second->save_waybill(&window_), int(Tinsertmani::changed_elsewhere));
        QCOMPARE(column(QStringLiteral("TWO0001"), QStringLiteral("m.remark")).toString(), QStringLiteral("第一"));
    }

    // --- The freight ------------------------------------------------------------

    // The freight is the network's pricing rule: what the price request
    // answers for the same customer, route, destination, product and
    // weight; a customer without prices answers 1, a destination outside
    // the customer's zones 2, and the charge stays as it was.
    void freight_data()
    {
        QTest::addColumn<QString>("clno");
        QTest::addColumn<QString>("hub");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("weig");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("charge");
        // The line for Q1 without a type applies: the first 1 kg costs 10, the remaining 1 kg is
        // two steps of 0.5 at 2 each, so 10 + 4 = 14.00.
        QTest::newRow("first weight and steps") << "CA1" << "H1" << "D1" << "SPX" << "2.00" << int(Tmani_quote::priced)
                                                << "14.00";
        // The DOX line charges 8 for the first 0.5 kg and no step is left over. The padded and
        // small-letter codes must find the same prices as clean ones.
        QTest::newRow("documents line") << " ca1 " << "h1" << "d1" << "DOX" << "0.50" << int(Tmani_quote::priced)
                                        << "8.00";
        // CA1 has its own line for Q2 on route H1: 11 for the first 2 kg and one step of 1 kg at 4
        // make 15.00. The general line would give 15 + 5 = 20.00.
        QTest::newRow("customer's own line on its route") << "CA1" << "H1" << "D2" << "SPX" << "3.00"
                                                          << int(Tmani_quote::priced) << "15.00";
        QTest::newRow("no prices") << "CB1" << "H1" << "D1" << "SPX" << "2.00" << int(Tmani_quote::no_customer_price)
                                   << "";
        // A customer that does not exist gets the same answer as one without prices, not an error
        // of its own.
        QTest::newRow("unknown customer") << "NOSUCH" << "H1" << "D1" << "SPX" << "2.00"
                                          << int(Tmani_quote::no_customer_price) << "";
        QTest::newRow("destination in no zone") << "CA1" << "H1" << "D3" << "SPX" << "2.00"
                                                << int(Tmani_quote::no_destination_area) << "";
    }

    void freight()
    {
        QFETCH(QString, clno);
        QFETCH(QString, hub);
        QFETCH(QString, dest);
        QFETCH(QString, product);
        QFETCH(QString, weig);
        QFETCH(int, answer);
        QFETCH(QString, charge);
        exec(QString::fromUtf8(price_rows));
        Tmani_quote q(link_.get());
        // A value that no row expects as its price, so it shows whether price() wrote to the
        // charge or left it alone.
        q.charge = dec("99.99");
        q.clno = clno;
        q.hub = hub;
        q.dest = dest;
        q.product = product;
        q.weig = dec(weig.toLatin1().constData());
        DbError error;
        QCOMPARE(q.price(&error), answer);
        // Finding no price is an ordinary answer and must not come with a database error.
        QVERIFY2(!error.is_error(), qPrintable(error.text));
        if (answer != int(Tmani_quote::priced)) {
            QCOMPARE(q.charge.to_string(2), QStringLiteral("99.99"));
            return;
        }
        QCOMPARE(q.charge.to_string(2), charge);
        // The same as the network's price request.
        QSqlQuery same(link_->database());
        same.prepare(QStringLiteral("SELECT charge FROM st_kestrova_quote_quote20070514(1, 1, ?, '', ?, ?::numeric, ?, 1, "
                                    "?, localtimestamp, '', 'PP', '', '', 0)"));
        // Bound by position, so this order has to follow the question marks of the call: customer,
        // destination, weight, route, product. It differs from the order in which the fields are
        // set above.
        for (const QString& v : {clno, dest, weig, hub, product})
            same.addBindValue(v);
        QVERIFY2(same.exec() && same.next(), qPrintable(same.lastError().text()));
        QCOMPARE(Decimal::from_variant(same.value(0))->to_string(2), charge);
    }

    // The price type is the network's QUOTE_CLNO_PP: with 2 (contracts only)
    // a customer without a contract gets no price, however his quote file
    // prices it.
    void freight_follows_the_price_type()
    {
        exec(QString::fromUtf8(price_rows));
        // The inputs below are those of the row priced at 14.00 in freight_data, so this setting
        // alone makes the difference.
        exec(QStringLiteral("UPDATE common SET param = '2' WHERE typeno = 'QUOTE_CLNO_PP'"));
        Tmani_quote q(link_.get());
        q.clno = QStringLiteral("CA1");
        q.hub = QStringLiteral("H1");
        q.dest = QStringLiteral("D1");
        q.product = QStringLiteral("SPX");
        q.weig = dec("2.00");
        DbError error;
        QCOMPARE(q.price(&error), int(Tmani_quote::no_customer_price));
    }
};

// Supplies main() and runs the slots. Because the Q_OBJECT class is defined in a source file, its
// moc output has to be included here, after the class.
QTEST_MAIN(tst_domesticcheck)
#include "tst_domesticcheck.moc"
