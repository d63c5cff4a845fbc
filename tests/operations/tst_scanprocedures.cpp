// The server's scan checks (shipping with weighing, whole-bag shipping,
// arrival, whole-bag arrival, bagging, delivery) called through their data
// classes as a workstation calls them, and what the scan upload of their
// rows writes: the whole-bag records, the bag's waybills moved with it, and
// the refusals that keep two workstations from shipping, receiving or
// bagging the same thing twice. The user's station is ZA1.

#include "d_insertpod.h"
#include "d_scan_checks.h"
#include "datamodule1.h"
#include "heldtable.h"
#include "serverlink.h"
#include "testserver.h"

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Matches the loc_code of the local rows in the scans fixture and the default in Scan, which
// spells the code out again; changing one without the others shifts the expected answers.
const QString here = QStringLiteral("ZA1");

// Stations, and the waybills the checks look at:
//   SW001  7 pieces, 12.34 kg, collect and cash-on-delivery, settled,
//          received here, delivered by ZB2
//   SW002  received at ZB2 and not shipped here
//   SW003  never received
//   SW004  one piece, received and shipped here
//   SW005  received here, no delivery station
//   SW006  one piece, received here (the upload caps)
//   HV001  1500 pieces of 2000 kg; HV002 997 pieces of 999.99 kg: packed,
//          the first is polluted, the second reads as "already arrived"
//   LONG0000000000000001  a number of the full 20 characters
const char* const fixtures = R"(
INSERT INTO stat (stano, station) VALUES ('ZA1', '測試甲站'), ('ZB2', '測試乙站'), ('ZC3', '測試丙站');
INSERT INTO staff (userid, name, ns_code, station, "group", group1, level)
VALUES ('za1', '測試員', 'ZA1', '測試甲站', 'STATION', 'ktw', true);
INSERT INTO manifest (jobno, pcs, actual, weig, cnaddr, cc, cc_charge, cod_charge, charge_ok, tran_code) VALUES
 ('SW001', 7, 12.34, 12.34, '高雄市前金區中正四路1號', 'CC', 150.50, 1000.00, true, 'ZB2'),
 ('SW002', 1, 1.00, 1.00, '', 'PP', 0, 0, false, 'ZB2'),
 ('SW003', 2, 1.00, 1.00, '', 'PP', 0, 0, false, 'ZB2'),
 ('SW004', 1, 1.00, 1.00, '', 'PP', 0, 0, false, 'ZB2'),
 ('SW005', 1, 1.00, 1.00, '', 'CA', 80, 0, false, NULL),
 ('SW006', 1, 2.50, 2.50, '', 'PP', 0, 0, false, 'ZB2'),
 ('HV001', 1500, 2000.00, 2000.00, '', 'PP', 0, 0, false, 'ZB2'),
 ('HV002', 997, 999.99, 999.99, '', 'PP', 0, 0, false, 'ZB2'),
 ('LONG0000000000000001', 1, 1.00, 1.00, '', 'PP', 0, 0, false, 'ZB2');
)";

// Scans already on the server, put back before every test.
const char* const scans = R"(
DELETE FROM pod; DELETE FROM bagtobag;
INSERT INTO pod (mani_id, jobno, stat_code, loc_code, ctrno, pcs) VALUES
 ('SW001pu', 'SW001', 'PU', 'ZA1', NULL, 7),
 ('SW002pu', 'SW002', 'PU', 'ZB2', NULL, 1),
 ('SW004pu', 'SW004', 'PU', 'ZA1', NULL, 1),
 ('SW004df', 'SW004', 'DF', 'ZA1', 'ZB2', 1),
 ('SW005pu', 'SW005', 'PU', 'ZA1', NULL, 1),
 ('SW006pu', 'SW006', 'PU', 'ZA1', NULL, 1);
)";

// One buffered scan as the upload sends it.
struct Scan {
    // Identifies the scan on the server: sending the same value a second time answers 2, while a
    // new value for the same goods is judged as another scan.
    QString mani_id;
    QString stat_code;
    QString jobno{};
    QString bagno{};
    // Used for waybill scans only; upload() sends a null instead for the whole-bag codes BD and
    // BA.
    int pcs = 1;
    QString loc_code = QStringLiteral("ZA1");
    QString ctrno = QStringLiteral("ZB2");
    // For a BD scan, c1, c2 and n2 end up as airno, air_date and weig of the bagtobag record, as
    // whole_bag_road shows with CI101 and 12.34.
    QString c1{};
    QString c2{};
    QString n2 = QStringLiteral("0");
};

}  // namespace

// Qt Test runs the private slots: initTestCase once, then init before each test and each data row,
// with a slot named *_data supplying the rows of its namesake. The check tests fill a data class,
// call check() and compare its answer and outputs. The whole-bag and upload tests write through
// upload() and read the tables back through db_. The rival tests add a second workstation on its
// own thread, run by while_held(). The database and the data module are shared by all tests, so
// isolation rests on init().
class tst_scanprocedures : public QObject {
    Q_OBJECT

private slots:
    // The steps depend on each other: the database must exist before the fixtures load, the
    // fixtures insert the user za1, and only then is the module's connection logged in under that
    // name. A failure here keeps Qt Test from running any test.
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        QString error;
        QVERIFY2(db_->exec(QString::fromUtf8(fixtures), &error), qPrintable(error));
        module_ = std::make_unique<TDataModule1>();
        // The clerk's login session: uploads need one.
        QVERIFY(db_->log_in(module_->ADOConnection, QStringLiteral("za1")));
    }

    // The module goes first because its connection was logged in to the test database. Both resets
    // do nothing on a null pointer, so this also works when initTestCase stopped early.
    void cleanupTestCase()
    {
        module_.reset();
        db_.reset();
    }

    // Replaces only the pod and bagtobag rows, so whatever a row's setup SQL or an upload left
    // there is gone before the next one. The manifest is loaded once and not restored, so a test
    // that changed it would affect those after it.
    void init()
    {
        QString error;
        QVERIFY2(db_->exec(QString::fromUtf8(scans), &error), qPrintable(error));
    }

    // --- 出貨稱重 -------------------------------------------------------------

    void shipment1_answers_data()
    {
        QTest::addColumn<QString>("jobno");
        QTest::addColumn<bool>("ismanifest");
        QTest::addColumn<bool>("isvalidshipment");
        QTest::addColumn<QString>("center");
        // Held as int because check() returns a plain int; the rows cast the enumerators to match,
        // and the streamed types must fit the columns exactly.
        QTest::addColumn<int>("answer");
        // The server's raw number. An accepted scan carries the manifest pieces times ten, so
        // SW001 with 7 pieces gives 70; the refusals are the small codes 1 to 5.
        QTest::addColumn<int>("return_value");
        QTest::newRow("accepted") << "SW001" << true << true << "" << int(Tshipment1::accepted) << 70;
        // The number is matched without regard to case or surrounding blanks, so this finds SW001
        // and answers the same 70.
        QTest::newRow("case and blanks") << "  sw001 " << true << true << "" << int(Tshipment1::accepted) << 70;
        // SW004 has one piece and the scans fixture already holds its DF row from ZA1, so nothing
        // is left to ship.
        QTest::newRow("all shipped") << "SW004" << true << true << "" << int(Tshipment1::all_shipped) << 1;
        QTest::newRow("unknown") << "SW999" << true << true << "" << int(Tshipment1::no_details) << 2;
        // With the manifest comparison off an unknown waybill passes, and with no pieces to report
        // the raw value is 0.
        QTest::newRow("unknown, not compared") << "SW999" << false << false << "" << int(Tshipment1::accepted) << 0;
        // SW002 has a PU row, but at ZB2 and not here; SW003 below has no scan at all. The two
        // cases must keep separate answers.
        QTest::newRow("previous not shipped") << "SW002" << true << true << "" << int(Tshipment1::previous_not_shipped) << 3;
        QTest::newRow("not received") << "SW003" << true << true << "" << int(Tshipment1::not_received) << 4;
        // Turning off isvalidshipment lets the unreceived waybill through; its 2 pieces give 20.
        QTest::newRow("not received, not compared") << "SW003" << true << false << "" << int(Tshipment1::accepted) << 20;
        QTest::newRow("centre routes it") << "SW001" << true << true << "ZB2" << int(Tshipment1::accepted) << 70;
        // SW005 is received here but its tran_code is NULL, so there is no delivery station for
        // the centre ZB2 to route by.
        QTest::newRow("centre cannot route it") << "SW005" << true << true << "ZB2" << int(Tshipment1::not_centre_area) << 5;
        // The text has to be treated as a waybill number and nothing else; the row count at the
        // end of shipment1_answers would show a DELETE that ran.
        QTest::newRow("quotes") << "SW'; DELETE FROM pod;--" << true << true << "" << int(Tshipment1::no_details) << 2;
        QTest::newRow("Chinese") << "運單一二三" << true << true << "" << int(Tshipment1::no_details) << 2;
        // One character longer than a waybill that does exist. Cutting the number to 20 characters
        // would find that other waybill, so the answer must stay no_details.
        QTest::newRow("over-long") << "LONG0000000000000001X" << true << true << "" << int(Tshipment1::no_details) << 2;
        // An empty number is refused even with both comparisons off, unlike the unknown SW999
        // above, which is accepted under the same flags.
        QTest::newRow("empty") << "" << false << false << "" << int(Tshipment1::no_details) << 2;
    }

    void shipment1_answers()
    {
        QFETCH(QString, jobno);
        QFETCH(bool, ismanifest);
        QFETCH(bool, isvalidshipment);
        QFETCH(QString, center);
        QFETCH(int, answer);
        QFETCH(int, return_value);
        Tshipment1 c;
        fill(c, jobno);
        c.ismanifest = ismanifest;
        c.isvalidshipment = isvalidshipment;
        c.center_stano = center;
        DbError error;
        QCOMPARE(c.check(&error), answer);
        QCOMPARE(c.last_return_value(), return_value);
        // A check only reads: the six rows that init() put back must still be there, whatever the
        // answer was.
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM pod")), QStringList{"6"});
    }

    // The clean answers: exact weight and amounts, pieces, address, flag.
    void shipment1_outputs()
    {
        Tshipment1 c;
        fill(c, QStringLiteral("SW001"));
        // The value must not survive the call: the manifest's 12.34 has to replace it.
        c.actual = Decimal(999, 2);  // sent empty whatever it holds
        DbError error;
        QCOMPARE(c.check(&error), int(Tshipment1::accepted));
        QCOMPARE(c.mani_pcs, 7);
        QCOMPARE(c.actual.to_string(2), QStringLiteral("12.34"));
        QCOMPARE(c.cnaddr, QStringLiteral("高雄市前金區中正四路1號"));
        QVERIFY(c.visible);
        // Each amount comes back twice, as text and as a Decimal, and both forms have to agree to
        // the cent.
        QCOMPARE(c.cc_charge, QStringLiteral("150.50"));
        QCOMPARE(c.cod_charge, QStringLiteral("1000.00"));
        QCOMPARE(c.cc_amount.to_string(2), QStringLiteral("150.50"));
        QCOMPARE(c.cod_amount.to_string(2), QStringLiteral("1000.00"));

        // Pay-now waybill: no collect amount, "0" as text.
        fill(c, QStringLiteral("SW006"));
        // The same object is used again on purpose: the amounts and the flag left from SW001 must
        // be replaced, not kept, when the next waybill has none.
        QCOMPARE(c.check(&error), int(Tshipment1::accepted));
        QCOMPARE(c.cc_charge, QStringLiteral("0"));
        QCOMPARE(c.cod_charge, QStringLiteral("0"));
        QVERIFY(!c.visible);
        QCOMPARE(c.actual.to_string(2), QStringLiteral("2.50"));
    }

    // --- 到件 -----------------------------------------------------------------

    void arrive_answers_data()
    {
        QTest::addColumn<QString>("jobno");
        // Goes into ctrno, the station the shipment should have come from; empty accepts a
        // shipment from any station.
        QTest::addColumn<QString>("previous");
        // Whether a shipment to this station is required before the arrival is accepted.
        QTest::addColumn<bool>("isdf");
        QTest::addColumn<bool>("ismani");
        // SQL run after init() and before the check; empty means the standard scans are enough.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("answer");
        // An accepted arrival packs weight and pieces into one number, hundredths of a kilo times
        // 1000 plus the pieces: 12.34 kg and 7 pieces give 1234 * 1000 + 7 = 1234007. Refusals use
        // 99999997 to 99999999.
        QTest::addColumn<int>("return_value");
        QTest::addColumn<QString>("outputs");  // pieces|weight
        // A DF row written at ZB2 and addressed to ZA1, so the goods are on their way to the
        // station that does the check.
        const QString shipped_here = "INSERT INTO pod (mani_id, jobno, stat_code, loc_code, ctrno, pcs) VALUES "
                                     "('x1', 'SW001', 'DF', 'ZB2', 'ZA1', 7)";
        QTest::newRow("accepted, 12.34 kg and 7 pieces")
            << "SW001" << "ZB2" << true << true << shipped_here << int(Tarrive::accepted) << 1234007 << "7|12.34";
        QTest::newRow("any previous station") << "SW001" << "" << true << true << shipped_here
                                              << int(Tarrive::accepted) << 1234007 << "7|12.34";
        // The shipment exists but came from ZB2, so naming ZC3 refuses it. Pieces and weight are
        // filled in even though the answer is a refusal.
        QTest::newRow("shipped by another station") << "SW001" << "ZC3" << true << true << shipped_here
                                                    << int(Tarrive::previous_not_shipped) << 99999999 << "7|12.34";
        QTest::newRow("not shipped") << "SW001" << "" << true << true << "" << int(Tarrive::previous_not_shipped)
                                     << 99999999 << "7|12.34";
        QTest::newRow("not shipped, not compared") << "SW001" << "" << false << true << ""
                                                   << int(Tarrive::accepted) << 1234007 << "7|12.34";
        QTest::newRow("unknown") << "SW999" << "" << false << true << "" << int(Tarrive::no_details) << 99999998
                                 << "0|0.00";
        // With both comparisons off an unknown waybill is accepted with zero pieces and weight,
        // the same rule as in shipment1_answers.
        QTest::newRow("unknown, not compared") << "SW999" << "" << false << false << "" << int(Tarrive::accepted)
                                               << 0 << "0|0.00";
        // Switching off both comparisons does not switch off the duplicate test: the single piece
        // has already arrived at ZA1, so the scan is refused.
        QTest::newRow("arrived, boxes off") << "SW004" << "" << false << false
                                            << "INSERT INTO pod (mani_id, jobno, stat_code, loc_code, pcs) "
                                               "VALUES ('x2', 'SW004', 'AF', 'ZA1', 1)"
                                            << int(Tarrive::already_arrived) << 99999997 << "1|1.00";
        // Arrivals count per station, so the one at ZC3 does not block this one. The raw value is
        // 100 * 1000 + 1 = 100001.
        QTest::newRow("arrived elsewhere only") << "SW004" << "" << false << false
                                                << "INSERT INTO pod (mani_id, jobno, stat_code, loc_code, pcs) "
                                                   "VALUES ('x2', 'SW004', 'AF', 'ZC3', 1)"
                                                << int(Tarrive::accepted) << 100001 << "1|1.00";
        // Packed, these would read as 2000.015 kg / 500 pieces and as the
        // "already arrived" sentinel.
        QTest::newRow("1500 pieces") << "HV001" << "" << false << true << "" << int(Tarrive::accepted) << 0
                                     << "1500|2000.00";
        // Packed, this would be 99999 * 1000 + 997 = 99999997, exactly the already_arrived value.
        // The raw number is therefore 0 and the real figures come only through the outputs.
        QTest::newRow("packs to a sentinel") << "HV002" << "" << false << true << "" << int(Tarrive::accepted)
                                             << 0 << "997|999.99";
        QTest::newRow("quotes") << "O'NEIL'--" << "" << false << true << "" << int(Tarrive::no_details)
                                << 99999998 << "0|0.00";
        // The first 20 characters are an existing waybill, so a shortened number would be accepted
        // with its one piece instead of refused.
        QTest::newRow("over-long") << "LONG0000000000000001LONGER" << "" << false << true << ""
                                   << int(Tarrive::no_details) << 99999998 << "0|0.00";
    }

    void arrive_answers()
    {
        QFETCH(QString, jobno);
        QFETCH(QString, previous);
        QFETCH(bool, isdf);
        QFETCH(bool, ismani);
        QFETCH(QString, setup);
        QFETCH(int, answer);
        QFETCH(int, return_value);
        QFETCH(QString, outputs);
        // QVERIFY inside the condition returns from the test when the setup fails, so no check
        // runs against half-prepared data.
        if (!setup.isEmpty())
            QVERIFY(db_->exec(setup));
        Tarrive c;
        c.jobno = jobno;
        c.loc_code = here;
        c.ctrno = previous;
        c.isdf = isdf;
        c.ismani = ismani;
        // Differs from the manifest weight on purpose: the outputs expect 12.34 for SW001, so the
        // weight reported is the manifest's and not the scale's.
        c.scale_weig = Decimal(1250, 2);
        DbError error;
        QCOMPARE(c.check(&error), answer);
        QCOMPARE(c.last_return_value(), return_value);
        // Joined into one string so that a single comparison covers both outputs and a failure
        // prints them together.
        QCOMPARE(QString::number(c.pieces) + '|' + c.weight.to_string(2), outputs);
    }

    void arrive_amounts()
    {
        Tarrive c;
        c.jobno = QStringLiteral("SW001");
        c.loc_code = here;
        // The scans fixture holds no shipment of SW001 to this station, so with the shipment
        // comparison on the answer would be previous_not_shipped.
        c.isdf = false;
        DbError error;
        QCOMPARE(c.check(&error), int(Tarrive::accepted));
        QVERIFY(c.visible);
        QCOMPARE(c.cc_charge, QStringLiteral("150.50"));
        QCOMPARE(c.cod_amount.to_string(2), QStringLiteral("1000.00"));
    }

    // --- 裝袋 -----------------------------------------------------------------

    void bagno_in_answers_data()
    {
        QTest::addColumn<QString>("jobno");
        QTest::addColumn<QString>("bagno");
        QTest::addColumn<bool>("ismani");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("outputs");  // mani_pcs|bag_pcs
        // Only the start of the statement; each row appends its own VALUES tuple for the bagging
        // that came before.
        const QString bagged = "INSERT INTO pod (mani_id, jobno, bagno, stat_code, loc_code, pcs) VALUES ";
        QTest::newRow("accepted") << "SW001" << "BAG1" << true << "" << int(Tbagno_in::accepted) << "7|0";
        // 5 of the 7 pieces are already in BAG1, so BAG2 may still take the rest; bag_pcs reports
        // the 5 across bags, not those in the bag being filled.
        QTest::newRow("some pieces bagged") << "sw001" << "BAG2" << true << bagged + "('b1', 'SW001', 'BAG1', 'BI', 'ZA1', 5)"
                                            << int(Tbagno_in::accepted) << "7|5";
        // The earlier bagging was done at ZB2 and still counts here: bagged pieces are added up
        // over stations, unlike arrivals.
        QTest::newRow("in another bag") << "SW006" << "BAG2" << true << bagged + "('b1', 'SW006', 'BAG1', 'BI', 'ZB2', 1)"
                                        << int(Tbagno_in::all_bagged) << "1|1";
        QTest::newRow("unknown") << "SW999" << "BAG1" << true << "" << int(Tbagno_in::no_details) << "0|0";
        QTest::newRow("unknown, not compared") << "SW999" << "BAG1" << false << "" << int(Tbagno_in::accepted) << "0|0";
        // A waybill without a manifest has no piece count to compare with, so one earlier bagging
        // is enough to refuse it, even with the comparison off.
        QTest::newRow("unknown, bagged once") << "SW999" << "BAG2" << false << bagged + "('b1', 'SW999', 'BAG1', 'BI', 'ZA1', 1)"
                                              << int(Tbagno_in::all_bagged) << "0|1";
        // A blank bag number is refused with the same answer as an unknown waybill, although the
        // waybill was found and its 7 pieces are reported.
        QTest::newRow("no bag") << "SW001" << " " << false << "" << int(Tbagno_in::no_details) << "7|0";
        QTest::newRow("Chinese") << "袋裝運單" << "袋一" << true << "" << int(Tbagno_in::no_details) << "0|0";
    }

    void bagno_in_answers()
    {
        QFETCH(QString, jobno);
        QFETCH(QString, bagno);
        QFETCH(bool, ismani);
        QFETCH(QString, setup);
        QFETCH(int, answer);
        QFETCH(QString, outputs);
        if (!setup.isEmpty())
            QVERIFY(db_->exec(setup));
        Tbagno_in c;
        c.jobno = jobno;
        c.bagno = bagno;
        c.loc_code = here;
        c.ismani = ismani;
        c.mani_pcs = 55;  // sent empty
        DbError error;
        QCOMPARE(c.check(&error), answer);
        QCOMPARE(QString::number(c.mani_pcs) + '|' + QString::number(c.bag_pcs), outputs);
    }

    // --- 派件 -----------------------------------------------------------------

    void send_answers_data()
    {
        QTest::addColumn<QString>("jobno");
        QTest::addColumn<bool>("ismani");
        QTest::addColumn<bool>("isvalidsend");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("answer");
        // Pieces times ten plus 10000 for each earlier delivery, so 7 pieces delivered once give
        // 10070. The pieces part stops at 999, which is why HV001 gives 9990 while the outputs
        // still carry all 1500.
        QTest::addColumn<int>("return_value");
        QTest::addColumn<QString>("outputs");  // pieces|deliveries
        // An OD row for the waybill put in at %1. It is written at ZB2 while the check runs for
        // ZA1, so a delivery from another station counts too.
        const QString delivered = "INSERT INTO pod (mani_id, jobno, stat_code, loc_code, ctrno, pcs) "
                                  "VALUES ('d1', '%1', 'OD', 'ZB2', 'SA1', 1)";
        QTest::newRow("accepted") << "SW001" << true << true << "" << int(Tsend::accepted) << 70 << "7|0";
        QTest::newRow("delivered before") << "SW001" << true << true << delivered.arg("SW001")
                                          << int(Tsend::delivered_before) << 10070 << "7|1";
        // With isvalidsend off the earlier delivery is not merely tolerated but left out of the
        // outputs: deliveries is 0 although the OD row exists.
        QTest::newRow("delivered before, not compared") << "SW001" << true << false << delivered.arg("SW001")
                                                        << int(Tsend::accepted) << 70 << "7|0";
        QTest::newRow("unknown") << "SW999" << true << true << "" << int(Tsend::no_details) << 2 << "0|0";
        QTest::newRow("unknown, not compared") << "SW999" << false << true << "" << int(Tsend::accepted) << 0 << "0|0";
        // 1500 x 10 would read as delivered once before.
        QTest::newRow("1500 pieces") << "HV001" << true << true << "" << int(Tsend::accepted) << 9990 << "1500|0";
        QTest::newRow("quotes") << "'); DROP TABLE pod;--" << true << true << "" << int(Tsend::no_details) << 2 << "0|0";
    }

    void send_answers()
    {
        QFETCH(QString, jobno);
        QFETCH(bool, ismani);
        QFETCH(bool, isvalidsend);
        QFETCH(QString, setup);
        QFETCH(int, answer);
        QFETCH(int, return_value);
        QFETCH(QString, outputs);
        if (!setup.isEmpty())
            QVERIFY(db_->exec(setup));
        Tsend c;
        c.jobno = jobno;
        c.ismani = ismani;
        c.isvalidsend = isvalidsend;
        c.loc_code = here;
        c.ctrno = QStringLiteral("SA1");
        DbError error;
        QCOMPARE(c.check(&error), answer);
        QCOMPARE(c.last_return_value(), return_value);
        QCOMPARE(QString::number(c.pieces) + '|' + QString::number(c.deliveries), outputs);
    }

    // --- 整袋出貨 / 整袋到件 and their uploads -----------------------------------

    // A bag is made, shipped here to ZB2 and received there: each check
    // answers by what the uploads wrote before it.
    void whole_bag_road()
    {
        // The same df and af objects are used all the way through, so each check also has to
        // replace the answer of the one before. The order of the uploads is the test; moving one
        // changes the answers after it.
        Tbag_df df;
        // Lower case on purpose; the uploads below write BAG77 and the check has to find that bag.
        df.bagno = QStringLiteral("bag77");
        df.loc_code = here;
        df.ctrno = QStringLiteral("ZB2");
        DbError error;
        QCOMPARE(df.check(&error), int(Tbag_df::no_such_bag));
        // Without the bag comparison a number that has no waybills is accepted; it is switched
        // back on below, so the later answer depends on the bagging uploads.
        df.isbag = false;
        QCOMPARE(df.check(&error), int(Tbag_df::accepted));
        df.isbag = true;

        QCOMPARE(upload({.mani_id = "BI1", .stat_code = "BI", .jobno = "SW001", .bagno = "BAG77", .pcs = 7}), 0);
        QCOMPARE(upload({.mani_id = "BI2", .stat_code = "BI", .jobno = "SW006", .bagno = "BAG77"}), 0);
        QCOMPARE(df.check(&error), int(Tbag_df::accepted));
        QCOMPARE(df.waybills, 2);
        // 7 pieces of SW001 and the single piece of SW006.
        QCOMPARE(df.pieces, 8);

        Tbag_af af;
        af.bagno = QStringLiteral("BAG77");
        af.loc_code = QStringLiteral("ZB2");
        af.ctrno = here;
        // The bag exists but has not left ZA1, and isbagout makes that a condition for receiving
        // it.
        QCOMPARE(af.check(&error), int(Tbag_af::previous_not_shipped));
        af.isbagout = false;
        QCOMPARE(af.check(&error), int(Tbag_af::accepted));
        af.isbagout = true;

        // SW006 left here on its own before: the bag does not ship it again.
        QCOMPARE(upload({.mani_id = "DF6", .stat_code = "DF", .jobno = "SW006"}), 0);
        // From here on the bag counts as shipped: the upload writes one bagtobag record and a DF
        // row for each waybill not yet shipped from here.
        QCOMPARE(upload({.mani_id = "BAG77BD", .stat_code = "BD", .bagno = "BAG77", .c1 = "CI101",
                         .c2 = "2024-05-10 18:30:00", .n2 = "12.34"}),
                 0);
        // The record is stored under DF although the scan's code was BD, and its pcs is the 2
        // waybills in the bag, not their 8 pieces.
        QCOMPARE(db_->rows("SELECT concat_ws('|', bagno, stat_code, loc_code, ctrno, weig, pcs, airno, air_date, "
                           "operator) FROM bagtobag"),
                 QStringList{"BAG77|DF|ZA1|ZB2|12.34|2|CI101|2024-05-10 18:30:00|za1"});
        // concat_ws skips nulls, so SW006's line ends after its pieces: it is the row of its own
        // upload, without n1 or a bag number. SW001's row was made by the bag and carries BAG77. A
        // second SW006 row would mean it was shipped twice.
        QCOMPARE(db_->rows("SELECT concat_ws('|', jobno, loc_code, ctrno, pcs, n1, nullif(c1, '')) FROM pod "
                           "WHERE stat_code = 'DF' AND jobno IN ('SW001', 'SW006') ORDER BY jobno, mani_id NULLS LAST"),
                 (QStringList{"SW001|ZA1|ZB2|7|7|BAG77", "SW006|ZA1|ZB2|1"}));
        QCOMPARE(df.check(&error), int(Tbag_df::already_shipped));

        // Shipped as a whole, its waybills count as shipped here.
        Tshipment1 ship;
        fill(ship, QStringLiteral("SW001"));
        QCOMPARE(ship.check(&error), int(Tshipment1::all_shipped));

        // The same question as before the BD upload, with isbagout on again; only the bag record
        // makes it acceptable now.
        QCOMPARE(af.check(&error), int(Tbag_af::accepted));
        af.ctrno = QStringLiteral("ZC3");
        // The bag came from ZA1, so receiving it as a bag from ZC3 is refused.
        QCOMPARE(af.check(&error), int(Tbag_af::previous_not_shipped));
        af.ctrno = here;
        QCOMPARE(upload({.mani_id = "BAG77BA", .stat_code = "BA", .bagno = "BAG77", .loc_code = "ZB2", .ctrno = "ZA1"}),
                 0);
        QCOMPARE(af.check(&error), int(Tbag_af::already_arrived));
        // SW006 arrives with the bag although it was shipped on its own: arrival covers the
        // waybills bagged in it, each with its own pieces.
        QCOMPARE(db_->rows("SELECT jobno || '|' || pcs FROM pod WHERE stat_code = 'AF' AND loc_code = 'ZB2' ORDER BY 1"),
                 (QStringList{"SW001|7", "SW006|1"}));

        // The waybills that came in the bag are arrived at ZB2.
        Tarrive arrive;
        arrive.jobno = QStringLiteral("SW001");
        arrive.loc_code = QStringLiteral("ZB2");
        QCOMPARE(arrive.check(&error), int(Tarrive::already_arrived));
    }

    // Bag numbers that match no bag, with either check: refused, no error.
    void bag_numbers_bad_input_data()
    {
        QTest::addColumn<QString>("bagno");
        QTest::newRow("quotes") << "BAG'); DELETE FROM bagtobag;--";
        QTest::newRow("Chinese") << "袋號一二三";
        QTest::newRow("over-long") << "BAG77" + QString(60, QLatin1Char('7'));
        QTest::newRow("blank") << "   ";
    }

    void bag_numbers_bad_input()
    {
        QFETCH(QString, bagno);
        // A real BAG77 is shipped from ZB2, and the next upload puts a waybill into it here, so
        // the refusals below come from the bad number and not from empty tables.
        QVERIFY(db_->exec("INSERT INTO bagtobag (bagno, stat_code, loc_code) VALUES ('BAG77', 'DF', 'ZB2')"));
        QCOMPARE(upload({.mani_id = "BI1", .stat_code = "BI", .jobno = "SW001", .bagno = "BAG77", .pcs = 7}), 0);
        Tbag_df df;
        df.bagno = bagno;
        df.loc_code = here;
        DbError error;
        QCOMPARE(df.check(&error), int(Tbag_df::no_such_bag));
        QCOMPARE(df.waybills, 0);
        Tbag_af af;
        af.bagno = bagno;
        af.loc_code = here;
        af.ctrno = QStringLiteral("ZB2");
        QCOMPARE(af.check(&error), int(Tbag_af::previous_not_shipped));
        // The one record inserted above must survive, the row whose text contains a DELETE
        // included.
        QCOMPARE(db_->rows("SELECT count(*) FROM bagtobag"), QStringList{"1"});
    }

    // Uploading the same bag again: the same record is a repeat (2, the
    // buffer lets it go); another workstation's scan of it is refused (1)
    // and writes nothing.
    void whole_bag_twice_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addRow("shipped") << "BD";
        QTest::addRow("arrived") << "BA";
    }

    void whole_bag_twice()
    {
        QFETCH(QString, code);
        // The bag needs a waybill in it, otherwise there would be no DF or AF row to count at the
        // end.
        QCOMPARE(upload({.mani_id = "W1", .stat_code = "BI", .jobno = "SW001", .bagno = "BAG88", .pcs = 7}), 0);
        QCOMPARE(upload({.mani_id = "B1", .stat_code = code, .bagno = "BAG88"}), 0);
        QCOMPARE(upload({.mani_id = "B1", .stat_code = code, .bagno = "BAG88"}), 2);
        // A new mani_id from another workstation, with the bag number in lower case and a trailing
        // blank: it must be recognised as BAG88 and refused, not stored as a second bag.
        QCOMPARE(upload({.mani_id = "B2", .stat_code = code, .bagno = "bag88 "}), 1);
        QCOMPARE(db_->rows("SELECT count(*) FROM bagtobag"), QStringList{"1"});
        QCOMPARE(db_->rows("SELECT count(*) FROM pod WHERE stat_code = '" + code + "'"), QStringList{"1"});
        // One row proves that neither the repeat nor the refused scan moved the waybill a second
        // time.
        QCOMPARE(db_->rows("SELECT count(*) FROM pod WHERE jobno = 'SW001' AND stat_code IN ('DF', 'AF')"),
                 QStringList{"1"});
        // At the next station the same bag is a new event.
        QCOMPARE(upload({.mani_id = "B3", .stat_code = code, .bagno = "BAG88", .loc_code = "ZC3"}), 0);
    }

    // A waybill's shipping, arrival and bagging scans stop at its pieces;
    // a waybill the server does not know is not capped.
    void waybill_twice_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("jobno");
        QTest::addColumn<QString>("other_station");
        // The answer expected for a second scan with a new mani_id: 1 when the waybill's single
        // piece is used up, 0 when it has no manifest to set a limit.
        QTest::addColumn<int>("second");
        QTest::addRow("shipped") << "DF" << "SW006" << "ZC3" << 1;
        QTest::addRow("arrived") << "AF" << "SW006" << "ZC3" << 1;
        // The second scan names another bag, so this shows that the limit belongs to the waybill
        // and not to the bag.
        QTest::addRow("bagged, two bags") << "BI" << "SW006" << "ZC3" << 1;
        QTest::addRow("unknown waybill") << "DF" << "SW999" << "ZC3" << 0;
    }

    void waybill_twice()
    {
        QFETCH(QString, code);
        QFETCH(QString, jobno);
        QFETCH(QString, other_station);
        QFETCH(int, second);
        QCOMPARE(upload({.mani_id = "W1", .stat_code = code, .jobno = jobno, .bagno = "BAGA"}), 0);
        // The repeat is recognised by its mani_id before the piece limit matters: it answers 2,
        // not the 1 a new scan of the same piece gets.
        QCOMPARE(upload({.mani_id = "W1", .stat_code = code, .jobno = jobno, .bagno = "BAGA"}), 2);
        QCOMPARE(upload({.mani_id = "W2", .stat_code = code, .jobno = jobno, .bagno = "BAGB"}), second);
        // The station is part of it, except for bags.
        QCOMPARE(upload({.mani_id = "W3", .stat_code = code, .jobno = jobno, .bagno = "BAGC",
                         .loc_code = other_station}),
                 code == "BI" ? second : 0);
    }

    // --- two workstations at once ----------------------------------------------

    // Another workstation's upload of the bag holds the table: the upload
    // waits, then the key decides.
    void bag_upload_waits_for_the_rival()
    {
        HeldTable held(*db_, QStringLiteral("bagtobag"));
        QVERIFY(held.ok());
        const int answer = while_held(held,
                                      "INSERT INTO bagtobag (bagno, stat_code, loc_code) VALUES ('BAG99', 'DF', 'ZA1')",
                                      [this] { return upload({.mani_id = "B9", .stat_code = "BD", .bagno = "BAG99"}); });
        QCOMPARE(answer, 1);
        // The refused upload must not leave its own BD row behind either.
        QCOMPARE(db_->rows("SELECT count(*) FROM pod WHERE stat_code = 'BD'"), QStringList{"0"});
    }

    // The check waiting on a rival that ships the bag sees the shipment.
    void bag_check_waits_for_the_rival()
    {
        HeldTable held(*db_, QStringLiteral("bagtobag"));
        QVERIFY(held.ok());
        const int answer = while_held(held,
                                      "INSERT INTO bagtobag (bagno, stat_code, loc_code) VALUES ('BAG98', 'DF', 'ZA1')",
                                      [] {
                                          Tbag_df df;
                                          df.bagno = QStringLiteral("BAG98");
                                          df.loc_code = here;
                                          // BAG98 holds no waybills, so the bag comparison is off,
                                          // as it was for the empty bag in whole_bag_road; what is
                                          // tested is the rival's record.
                                          df.isbag = false;
                                          DbError error;
                                          return df.check(&error);
                                      });
        QCOMPARE(answer, int(Tbag_df::already_shipped));
    }

    // The waybill's last piece shipped by the rival while the upload waits:
    // the re-count refuses it.
    void waybill_upload_waits_for_the_rival()
    {
        // The manifest is held, not pod: the upload has to wait there before it counts the shipped
        // pieces, which leaves the rival room to insert into pod meanwhile.
        HeldTable held(*db_, QStringLiteral("manifest"));
        QVERIFY(held.ok());
        const int answer = while_held(held,
                                      "INSERT INTO pod (mani_id, jobno, stat_code, loc_code, pcs) "
                                      "VALUES ('R1', 'SW006', 'DF', 'ZA1', 1)",
                                      [this] { return upload({.mani_id = "W9", .stat_code = "DF", .jobno = "SW006"}); });
        QCOMPARE(answer, 1);
        // Only the rival's R1 may be there; a W9 row would mean the upload used a count taken
        // before it waited.
        QCOMPARE(db_->rows("SELECT mani_id FROM pod WHERE jobno = 'SW006' AND stat_code = 'DF'"), QStringList{"R1"});
    }

    // A station cannot write whole-bag records past the upload.
    void station_cannot_write_bag_records()
    {
        const QString name = QStringLiteral("tst_scanprocedures.station");
        // Starts as true so that the final check can pass only when the INSERT really ran and was
        // refused.
        bool written = true;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            // A connection opened from the test database's spec, without the login that
            // initTestCase performs for the module.
            QVERIFY(ServerLink::open(db, db_->spec(), nullptr));
            QSqlQuery q(db);
            written = q.exec("INSERT INTO bagtobag (bagno, stat_code, loc_code) VALUES ('BAGZ', 'DF', 'ZA1')");
            db.close();
        }
        // Must come after the block above: Qt wants every QSqlDatabase and QSqlQuery on the
        // connection destroyed before its name is removed.
        QSqlDatabase::removeDatabase(name);
        QVERIFY(!written);
        QCOMPARE(db_->rows("SELECT count(*) FROM bagtobag"), QStringList{"0"});
    }

private:
    // Sets the scan's own fields and leaves the comparison flags, center_stano and the outputs
    // alone, so a caller sets those itself or relies on their defaults.
    void fill(Tshipment1& c, const QString& jobno)
    {
        c.jobno = jobno;
        // At most 10 characters of the waybill number plus a fixed tail, so long test numbers do
        // not make this field grow: SW001 becomes SW001abcdefghi.
        c.mani_id = jobno.left(10) + QStringLiteral("abcdefghi");
        c.loc_code = here;
        c.loc_name = QStringLiteral("測試甲站");
        c.ctrno = QStringLiteral("ZB2");
        c.ctrname = QStringLiteral("測試乙站");
        c.stat_name = QStringLiteral("離開測試甲站");
        c.operator_ = QStringLiteral("za1");
        c.pcs = 1;
        c.stat_date = QDateTime(QDate(2024, 5, 10), QTime(0, 0));
        c.stat_time = QStringLiteral("0830");
        c.date = QDateTime(QDate(2024, 5, 10), QTime(8, 30));
    }

    // The upload of one buffered scan, as the workstation sends it: the
    // server's return value, or -1 when the call failed.
    int upload(const Scan& s)
    {
        Tinsertpod p;
        p.mani_id = s.mani_id;
        p.jobno = s.jobno;
        p.bagno = s.bagno;
        p.stat_code = s.stat_code;
        p.stat_name = QStringLiteral("測試");
        p.loc_code = s.loc_code;
        p.loc_name = QStringLiteral("測試站");
        p.ctrno = s.ctrno;
        p.ctrname = QStringLiteral("測試站");
        // Whole-bag scans send null for the pieces; what the bag holds is worked out from the
        // bagging rows on the server.
        p.pcs = s.stat_code == "BD" || s.stat_code == "BA" ? QVariant() : QVariant(s.pcs);
        p.n2 = s.n2;
        p.c1 = s.c1;
        p.c2 = s.c2;
        p.stat_date = QDateTime(QDate(2024, 5, 10), QTime(0, 0));
        p.stat_time = QStringLiteral("0830");
        p.date = QDateTime(QDate(2024, 5, 10), QTime(8, 30));
        p.operator_ = QStringLiteral("za1");
        p.manino = QStringLiteral("ktw");
        DbError error;
        // An empty optional means the call itself failed. It is logged and turned into -1, which
        // cannot be mistaken for the server's 0 for written, 1 for refused or 2 for a repeat.
        const std::optional<int> r = p.send(&error);
        if (!r)
            qWarning() << error.text;
        return r.value_or(-1);
    }

    // `call` on a workstation of its own while `held` is held; once it waits,
    // the rival runs `sql` and commits. The call's answer, or -2.
    int while_held(HeldTable& held, const char* sql, const std::function<int()>& call)
    {
        // Stays -2 when the thread cannot open its connection, so a call that never ran does not
        // look like an answer.
        std::atomic<int> answer{-2};
        // Capturing by reference is sound because the thread is joined before this method returns.
        std::thread station([&] {
            // A Qt SQL connection may be used only in the thread that created it, so the call
            // needs one of its own here.
            ThreadConnection connection(module_->ADOConnection);
            if (connection.open())
                answer = call();
        });
        QDeadlineTimer deadline(20000);
        while (held.waiting() == 0 && !deadline.hasExpired())
            QThread::msleep(20);
        // Read before the release, since afterwards nobody is waiting any more. Without it, a call
        // that never met the lock could not be told from one that waited.
        const bool waited = held.waiting() > 0;
        // Runs even after the deadline has passed: a call still blocked on the table would
        // otherwise keep join() from returning.
        held.release(QString::fromUtf8(sql));
        station.join();
        // -3 marks a call that was never seen waiting, and it fails the test even if the call's
        // own answer would have been the expected one.
        return waited ? answer.load() : -3;
    }

    // Declared before module_, so that the module is destroyed first if cleanupTestCase did not
    // get to it.
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<TDataModule1> module_;
};

// Supplies main(). The .moc file has to be included after it because the Q_OBJECT class is defined
// in this source file rather than in a header.
QTEST_MAIN(tst_scanprocedures)
#include "tst_scanprocedures.moc"
