// "車輛管理系統" against the test network after a real login: the list of
// trip-cost records and its totals, who may write records and routes (the
// procedures' rules as a table), the entry dialog's computed boxes, checks
// and bad input, deleting and collecting, the route dialog, and two
// workstations changing the same record.

#include "../masterdata/couriers_areas_kit.h"
#include "trywait.h"

#include "addvehiclemanagedlg.h"
#include "c_vehiclemanagefrm.h"
#include "d_car_sys.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "editgrid.h"
#include "formregistry.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "mainfrm.h"
#include "mainmenu.h"
#include "path_setdlg.h"
#include "qbuttonedit.h"
#include "recordset.h"
#include "serverlink.h"
#include "startup.h"
#include "teststation.h"
#include "testserver.h"
#include "vehicles.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace kit;

namespace {

// Both accounts go through the real login in `Session::start`. After that, `act_as` switches users
// by id alone, and `clerk.userid` is also its fallback.
const Attempt clerk{"CLK", "clk1"};   // NA0, station type 0
const Attempt admin{"ADM", "adm1"};   // NA2, group ADMIN, finance centre

// Routes and records of today: 101 and 103 of NA0 (103 only parking),
// 102 of NB0. Ids fixed so the cases name them.
QString fixture_sql()
{
    // The three tables are emptied first, so the script can run before each case whatever the last
    // one left. OVERRIDING SYSTEM VALUE lets the inserts choose their own ids, and a doubled quote
    // inside a literal is one quote in the data, so route 2 is named 路'線二. Both sequences are then
    // set to 1000: the next added row gets 1001, which keeps new rows apart from 101 to 103 and
    // makes max(id) the newest one.
    return QStringLiteral(
        "DELETE FROM carmanage; DELETE FROM carpath; DELETE FROM pod;"
        "INSERT INTO carpath (id, pathno, pathname, licensep, loc_code) OVERRIDING SYSTEM VALUE VALUES "
        " (1, 'R1', '甲線', 'NA-001', 'NA0'), (2, 'R2', '路''線二', '京A''002', 'NA0'),"
        " (3, 'R1', '乙線', 'NB-001', 'NB0');"
        "INSERT INTO carmanage (id, licensep, path, \"date\", sector, putmanno, putman, putmanid, start, ending,"
        " mileage, oil_charge, o_oil_charge, sum_oil_charge, bridge_charge, o_bridge_charge, sum_bridge_charge,"
        " parking_charge, maintenance, parts, man_hour, mend_charge, other_charge, loc_code, operater, remark)"
        " OVERRIDING SYSTEM VALUE VALUES "
        " (101, 'NA-001', '甲線', current_date, '甲外務', 'SA1', '甲外務', 'SA1', 100, 150, 50, 300.50, 20, 320.50,"
        "  40, 10, 50, 0, 5, 6, 7, 18, 0, 'NA0', 'CLK', NULL),"
        " (102, 'NB-001', '乙線', current_date, '乙外務', 'SB1', '乙外務', 'SB1', 0, 10, 10, 99, 0, 99,"
        "  0, 0, 0, 0, 0, 0, 0, 0, 0, 'NB0', 'NBU', NULL),"
        " (103, '京A''002', '路''線二', current_date, '甲業務', 'SA2', '甲業務', 'SA2', 0, 20, 20, 0, 0, 0,"
        "  0, 0, 0, 25.75, 0, 0, 0, 0, 0, 'NA0', 'CLK', NULL);"
        "SELECT setval(pg_get_serial_sequence('carmanage', 'id'), 1000);"
        "SELECT setval(pg_get_serial_sequence('carpath', 'id'), 1000);");
}

QString stored(const TestDatabase& db, const QString& sql, const QVariantList& values = {})
{
    // Rows are separated by line feeds. The expected strings in the cases show the columns of a
    // row parted by "|" and a NULL as "<null>", so an empty text and a NULL stay distinguishable.
    return rows_of_sql(db, sql, values).join(QLatin1Char('\n'));
}

QString record(const TestDatabase& db, int id)
{
    // The column order here is the order of the expected strings in the add and change cases, so a
    // new column has to be added to those too. The amounts are cast to text in the database, so
    // their scale is compared as well: 50 in the fixture reads back as 50.00.
    return stored(db,
                  QStringLiteral("SELECT c.licensep, c.path, c.loc_code, c.mileage::text, c.oil_charge::text, "
                                 "c.sum_oil_charge::text, c.sum_bridge_charge::text, c.parking_charge::text, "
                                 "c.mend_charge::text, c.other_charge::text, c.putman, "
                                 "c.putmanid, c.sector, c.putmanno, c.operater, c.remark FROM carmanage c "
                                 "WHERE c.id = ?"),
                  {id});
}

// Keeps a reference to the database, not a copy, so the `TestDatabase` has to outlive the session.
// Without the third argument `start` logs in without a main window, which is enough for cases that
// create their form themselves.
struct Session : ProgramSession {
    const TestDatabase& db;
    explicit Session(const TestDatabase& database) : db(database) {}
    bool start(ScriptedSeam& seam, const Attempt& who, bool with_window = false)
    {
        Options options;
        options.with_window = with_window;
        return ProgramSession::start(db, seam, who, options);
    }
};

std::unique_ptr<Tc_vehiclemanageForm> open_window()
{
    // The form comes from the registry by its name, as an owned object outside any main window.
    // The cast gives null when nothing of this class is registered under the name, and callers
    // test for that with QVERIFY.
    std::unique_ptr<Tc_vehiclemanageForm> form(
        qobject_cast<Tc_vehiclemanageForm*>(form_registry::create(Tc_vehiclemanageForm::form_name)));
    if (!form)
        return form;
    form->show();
    // A form that does not appear within the wait is destroyed and null is returned, so one check
    // in the caller covers both failures. The cases need a visible window because they send it
    // mouse clicks and move the focus.
    if (!QTest::qWaitForWindowExposed(form.get()))
        form.reset();
    return form;
}

QString label(QWidget* w, const char* name)
{
    // A missing label yields a marker text instead of a null dereference, so the comparison fails
    // with a readable value.
    auto* l = w->findChild<QLabel*>(QLatin1String(name));
    return l ? l->text() : QStringLiteral("<none>");
}

// The status bar: count, fuel, tolls, parking, repairs, other, total.
QString totals(QWidget* w)
{
    // The joined order is fixed and the expected strings rely on it. With the fixture the clerk
    // sees 2|320.50|50.00|25.75|18.00|0.00|414.25, where the last figure is the sum of the five
    // before it.
    QStringList out;
    for (const char* n : {"Label_records", "Label_oil", "Label_bridge", "Label_parking", "Label_mend", "Label_other",
                          "Label_total"})
        out << label(w, n);
    return out.join(QLatin1Char('|'));
}

QStringList items(QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

bool select_id(RecordSet* list, int id)
{
    // Makes the found row the current one, which is the row that the edit and delete buttons and
    // `field` work on afterwards. The result is false when the id is not in the list.
    return list->locate(QStringLiteral("id"), id);
}

// A complete record as the entry dialog takes it: plate and route of NA0,
// readings, fuel with a thousands separator typed, parking, the claimant.
void fill_complete(QDialog* d)
{
    // Plate and route carry a quote, as does the remark below, so a value pasted into SQL text
    // instead of bound would break the statement.
    type_into(control<QWidget>(d, "ComboBox_licensep"), QStringLiteral("京A'002"));
    type_into(control<QWidget>(d, "ComboBox_path"), QStringLiteral("路'線二"));
    type_into(control<QWidget>(d, "Edit_start"), QStringLiteral("100"));
    type_into(control<QWidget>(d, "Edit_ending"), QStringLiteral("180.5"));
    // The mileage is computed when its box gets the focus, so both readings must be typed before
    // this line: 180.5 - 100 gives 80.50. The events are processed at once so that the result is
    // there before the next box is filled.
    control<QWidget>(d, "Edit_mileage")->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    type_into(control<QWidget>(d, "Edit_sector"), QStringLiteral("甲業務"));
    // The amounts are chosen so that each total differs: fuel 1234.50 + 15.50 = 1250.00, tolls
    // 40.00, parking 30.00, repairs 1 + 2 + 3 = 6.00. Together they make the 1326.00 that the add
    // case expects for the day.
    type_into(control<QWidget>(d, "Edit_oil_charge"), QStringLiteral("1,234.50"));
    type_into(control<QWidget>(d, "Edit_o_oil_charge"), QStringLiteral("15.5"));
    type_into(control<QWidget>(d, "Edit_bridge_charge"), QStringLiteral("40"));
    type_into(control<QWidget>(d, "Edit_parking_charge"), QStringLiteral("30"));
    type_into(control<QWidget>(d, "Edit_maintenance"), QStringLiteral("1"));
    type_into(control<QWidget>(d, "Edit_parts"), QStringLiteral("2"));
    type_into(control<QWidget>(d, "Edit_man_hour"), QStringLiteral("3"));
    type_into(control<QWidget>(d, "Edit_putman"), QStringLiteral("甲外務"));
    type_into(control<QWidget>(d, "ComboBox_remark"), QStringLiteral("年審費\"'"));
}

}  // namespace

// One database, one scripted seam and one logged-in session serve all the cases. Before each case,
// and before each row of a table, `init` restores the rows, empties the seam and binds the clerk's
// key again, so cases do not depend on each other's data. The rule tables call the record classes
// directly; the other cases drive the windows and then read the database back.
class tst_vehicles : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    // Dialogs and message boxes are answered through this object: `on_dialog` supplies a handler
    // for the next dialog, `answer` the reply to a question, and `texts` returns the messages
    // shown since the last `clear`.
    std::unique_ptr<ScriptedSeam> seam_;
    std::unique_ptr<Session> session_;

    void reset_rows()
    {
        // QVERIFY2 leaves just this helper when it fails; the failure is still recorded against
        // the running case, with the database's message.
        QString error;
        QVERIFY2(db_->exec(fixture_sql(), &error), qPrintable(error));
    }

    // The program's connections carry a login session of `user` from now on,
    // as if he had logged in; the clerk's for a user who cannot have one.
    void act_as(const QString& user)
    {
        // An empty key means that no login session could be opened for the user. The clerk's key
        // then carries the call to the server, while the tested name still travels in `operator_`,
        // so the refusal comes from the procedure's own check of that name.
        QString key = db_->open_session(user);
        if (key.isEmpty())
            key = db_->open_session(clerk.userid);
        QVERIFY(!key.isEmpty());
        // The connection belongs to the program-wide data module, so windows and record objects
        // used after this call run under the new key. It stays bound until the next `act_as`,
        // which `init` makes before the next case.
        TDataModule1::instance()->ADOConnection.bind_session(key, ServerLink::LoginRanHere::No);
    }

private slots:
    void initTestCase()
    {
        // Without a reachable test server the whole run stops here with the reason, before a
        // database is created.
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        // These variables choose an input method, which can take key events before a widget sees
        // them. The cases type Chinese text and press Enter in the boxes.
        for (const char* name : {"QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS"})
            qunsetenv(name);
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        seam_ = std::make_unique<ScriptedSeam>();
        session_ = std::make_unique<Session>(*db_);
        // The session needs both the database and the seam, so it comes last. The login runs as
        // the clerk, and the cases up to the last one share it.
        QVERIFY(session_->start(*seam_, clerk));
        // The centre's users manage vehicles too (車輛管理, N46) here.
        QVERIFY(db_->exec(QStringLiteral("UPDATE stagg_kestrova SET \"CENTER\" = true WHERE item_id = '46'")));
    }

    void cleanupTestCase()
    {
        // Reverse order of creation: the session holds a reference to the database and was started
        // with the seam, so it has to go before both.
        session_.reset();
        seam_.reset();
        db_.reset();
    }

    void init()
    {
        // The rows come first, then the seam is emptied of messages and answers left by the
        // previous case, then the clerk's key is bound, because a rule row may have left another
        // user's key on the connection.
        reset_rows();
        seam_->clear();
        act_as(clerk.userid);
    }

    // The clerk's window: his station fixed, the routes of his station in the
    // plate and route boxes, his records of today with their day's totals,
    // and the status bar's sums (合計 the sum of the five).
    void window_lists_own_records_with_totals()
    {
        auto form = open_window();
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QStringLiteral("車輛管理系統"));
        // Opening the window must not raise a message.
        QCOMPARE(seam_->texts(), QStringList());
        // Route 3 belongs to NB0 and must not appear. The quote arrives as one character, since
        // the doubling existed just in the SQL literal.
        QCOMPARE(items(control<QComboBox>(form.get(), "edit_p")), (QStringList{"NA-001", "京A'002"}));
        QCOMPARE(items(control<QComboBox>(form.get(), "edit_path")), (QStringList{"甲線", "路'線二"}));
        auto* station = control<TButtonEdit>(form.get(), "Edit_station");
        QVERIFY(!station->isEnabled());
        QCOMPARE(station->text(), QStringLiteral("甲站"));
        QCOMPARE(column(form->ADOQuery, QStringLiteral("id")), (QStringList{"101", "103"}));
        // The day's total of record 103 is its parking alone, since its other costs are zero.
        QVERIFY(select_id(form->ADOQuery, 103));
        QCOMPARE(Decimal::from_variant(form->ADOQuery->field(QStringLiteral("sumt")))->to_string(2),
                 QStringLiteral("25.75"));
        QVERIFY(select_id(form->ADOQuery, 101));
        // Fuel 320.50, tolls 50.00 and repairs 5 + 6 + 7 = 18.00 give 388.50. The fuel and toll
        // figures already include their second parts, 20 and 10.
        QCOMPARE(Decimal::from_variant(form->ADOQuery->field(QStringLiteral("sumt")))->to_string(2),
                 QStringLiteral("388.50"));
        // Two records: 320.50 + 50.00 + 25.75 + 18.00 + 0.00 = 414.25, which equals the two day
        // totals 388.50 + 25.75.
        QCOMPARE(totals(form.get()), QStringLiteral("2|320.50|50.00|25.75|18.00|0.00|414.25"));

        // Another station named in the box changes nothing for him.
        station->strcurrstano = QStringLiteral("NB0");
        // A disabled box can still be filled from code, so this puts in both the code and the name
        // of a foreign station. The list staying at 101 and 103 shows that the restriction does
        // not rest on the box being locked.
        station->setText(QStringLiteral("乙站"));
        click(form.get(), "BitBtn1");
        QCOMPARE(column(form->ADOQuery, QStringLiteral("id")), (QStringList{"101", "103"}));

        // The plate box filters, its value bound (a quote in it).
        control<QComboBox>(form.get(), "edit_p")->setEditText(QStringLiteral("京A'002"));
        click(form.get(), "BitBtn1");
        QCOMPARE(column(form->ADOQuery, QStringLiteral("id")), (QStringList{"103"}));
        QCOMPARE(totals(form.get()), QStringLiteral("1|0.00|0.00|25.75|0.00|0.00|25.75"));
    }

    // Who may write a trip-cost record, as the procedure decides it.
    void record_rules_data()
    {
        // The fixture has 3 records, so `records` is 4 after a successful add, 2 after a
        // successful delete and 3 in the other rows. The answers are "1" for done, "2" for a
        // record that is gone and "3" for a station the user may not write to. Adds pass id 0,
        // since the new id comes from the database.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("station");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("parking");
        QTest::addColumn<QString>("result");  // "error": a raised error
        QTest::addColumn<int>("records");     // rows of carmanage afterwards
        QTest::newRow("add own station") << 1 << "CLK" << "NA0" << 0 << "12.50" << "1" << 4;
        QTest::newRow("add own station, code in small letters") << 1 << "clk" << "na0" << 0 << "1" << "1" << 4;
        QTest::newRow("add another station") << 1 << "CLK" << "NB0" << 0 << "1" << "3" << 3;
        QTest::newRow("admin adds another station") << 1 << "ADM" << "NB0" << 0 << "1" << "1" << 4;
        QTest::newRow("disabled user") << 1 << "OFF" << "NA0" << 0 << "1" << "error" << 3;
        QTest::newRow("nobody") << 1 << "ZZZ" << "NA0" << 0 << "1" << "error" << 3;
        // One hundredth below zero is the smallest negative amount at two decimals, so this row
        // sits right at the limit.
        QTest::newRow("negative cost") << 1 << "CLK" << "NA0" << 0 << "-0.01" << "error" << 3;
        QTest::newRow("change own record") << 2 << "CLK" << "NA0" << 101 << "9" << "1" << 3;
        QTest::newRow("change another station's record") << 2 << "CLK" << "NA0" << 102 << "9" << "3" << 3;
        // The contrast with the next row matters: CEN and ADM both pass NA2, yet CEN is refused
        // and ADM is not, so belonging to the centre is not enough to write another station's
        // record.
        QTest::newRow("centre user changes a station's record") << 2 << "CEN" << "NA2" << 101 << "9" << "3" << 3;
        QTest::newRow("admin changes another station's record") << 2 << "ADM" << "NA2" << 102 << "9" << "1" << 3;
        QTest::newRow("change a record that is gone") << 2 << "CLK" << "NA0" << 999 << "9" << "2" << 3;
        QTest::newRow("delete own record") << 3 << "CLK" << "" << 101 << "0" << "1" << 2;
        QTest::newRow("delete another station's record") << 3 << "CLK" << "" << 102 << "0" << "3" << 3;
        QTest::newRow("delete a record that is gone") << 3 << "CLK" << "" << 999 << "0" << "2" << 3;
        // Code 10 is the collecting call. It follows the same station rule as the writes, and the
        // record count shows that it adds or removes nothing.
        QTest::newRow("collect another station") << 10 << "CLK" << "NB0" << 0 << "0" << "3" << 3;
    }

    void record_rules()
    {
        QFETCH(int, code);
        QFETCH(QString, who);
        QFETCH(QString, station);
        QFETCH(int, id);
        QFETCH(QString, parking);
        QFETCH(QString, result);
        QFETCH(int, records);
        // The user is switched before the record object is prepared, so its calls run under the
        // tested user's session.
        act_as(who);
        Tcar_sys car;
        QCOMPARE(car.prepare(), QStringLiteral("1"));
        car.id = id;
        // The blanks around the plate must be trimmed away and the quote inside kept; the check
        // after an add expects 京A'9.
        car.licensep = QStringLiteral("  京A'9 ");
        car.path = QStringLiteral("甲線");
        // A time of 15:30 is given on purpose: the stored date has to come back as 00:00:00.
        car.date = QDateTime(QDate::currentDate(), QTime(15, 30));
        // The first argument is the number without its point, the second its decimals: (1000, 2)
        // is 10.00, and below (1050, 2) is 10.50 and (25, 1) is 2.5. The last two give the fuel
        // total of 13.00 that is checked after an add.
        car.mileage = Decimal(1000, 2);
        car.parking_charge = *Decimal::parse(parking);
        car.oil_charge = Decimal(1050, 2);
        car.o_oil_charge = Decimal(25, 1);
        car.operator_ = who;
        car.loc_code = station;
        car.starttime = QDateTime(QDate::currentDate(), QTime(0, 0));
        car.endtime = QDateTime(QDate::currentDate(), QTime(23, 59));
        const QString answer = car.save(code, nullptr);
        // The procedure's own answers are a single character, so anything longer is the text of a
        // raised error. Its wording is not compared, but it is printed if the check fails.
        if (result == QLatin1String("error"))
            QVERIFY2(answer.size() > 1, qPrintable(answer));
        else
            QCOMPARE(answer, result);
        // Counted after refusals too, so an answer of "3" or an error that had still written a row
        // would be noticed.
        QCOMPARE(stored(*db_, QStringLiteral("SELECT count(*) FROM carmanage")), QString::number(records));
        // `save` puts the new id into the object; it is above 1000 because of the sequence set in
        // the fixture. Station and user are expected in capitals even when given as na0 and clk,
        // and a parking of 1 comes back as 1.00.
        if (code == 1 && result == QLatin1String("1")) {
            QVERIFY(car.id > 1000);
            // Trimmed, the station as stored, the day without its time, the
            // totals from their parts, the acting user as stored.
            QCOMPARE(stored(*db_,
                            QStringLiteral("SELECT c.licensep, c.loc_code, c.\"date\"::time::text, c.sum_oil_charge::text, "
                                           "c.parking_charge::text, c.operater FROM carmanage c WHERE c.id = ?"),
                            {car.id}),
                     QStringLiteral("京A'9|%1|00:00:00|13.00|%2|%3")
                         .arg(station.toUpper(), parking == QLatin1String("1") ? QStringLiteral("1.00") : parking,
                              who.toUpper()));
        }
        // A change must not move the record: the administrator passes NA2, yet 102 keeps NB0. The
        // operator becomes the user who made the change.
        if (code == 2 && result == QLatin1String("1"))
            QCOMPARE(stored(*db_, QStringLiteral("SELECT c.parking_charge::text, c.operater, c.loc_code FROM carmanage c "
                                                 "WHERE c.id = ?"),
                            {id}),
                     QStringLiteral("9.00|%1|%2").arg(who, id == 102 ? QStringLiteral("NB0") : QStringLiteral("NA0")));
        // A refused change leaves the parking at the fixture's 0.00, which holds for both 101 and
        // 102. Id 999 is left out because it has no row to read.
        if (result != QLatin1String("1") && code == 2 && id != 999)
            QCOMPARE(stored(*db_, QStringLiteral("SELECT c.parking_charge::text FROM carmanage c WHERE c.id = ?"), {id}),
                     QStringLiteral("0.00"));
    }

    // Who may write a route, as the route procedure decides it.
    void route_rules_data()
    {
        // The answers "1", "2" and "3" mean the same as for records; "4" is a route that exists
        // already and "5" a station that does not exist.
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("who");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("result");
        QTest::newRow("add own") << 1 << "CLK" << 0 << " 新'線 " << "na0" << "1";
        // Route 1 of NA0 already has this name together with the plate NA-001 that `route_rules`
        // gives to all rows, so the add collides.
        QTest::newRow("add the same route in other letters") << 1 << "CLK" << 0 << "甲線" << "NA0" << "4";
        QTest::newRow("add for another station") << 1 << "CLK" << 0 << "新線" << "NB0" << "3";
        QTest::newRow("admin adds for another station") << 1 << "ADM" << 0 << "新線" << "NB0" << "1";
        // The administrator is used here because he may write for other stations, so the refusal
        // can come just from the unknown station and not from the ownership rule.
        QTest::newRow("add for no station") << 1 << "ADM" << 0 << "新線" << "ZZ9" << "5";
        QTest::newRow("disabled user") << 1 << "OFF" << 0 << "新線" << "NA0" << "error";
        QTest::newRow("change another station's") << 2 << "CLK" << 3 << "新線" << "NA0" << "3";
        QTest::newRow("change own") << 2 << "CLK" << 1 << "改線" << "NA0" << "1";
        QTest::newRow("delete another station's") << 3 << "CLK" << 3 << "" << "" << "3";
        QTest::newRow("delete gone") << 3 << "CLK" << 99 << "" << "" << "2";
    }

    void route_rules()
    {
        QFETCH(int, operation);
        QFETCH(QString, who);
        QFETCH(int, id);
        QFETCH(QString, name);
        QFETCH(QString, station);
        QFETCH(QString, result);
        act_as(who);
        Tcarpath path;
        QCOMPARE(path.prepare(), QStringLiteral("1"));
        path.id = id;
        path.pathname = name;
        // The plate is the same in all rows, so whether an added route is a duplicate depends on
        // the name and station of the row.
        path.licensep = QStringLiteral("NA-001");
        path.loc_code = station;
        path.operator_ = who;
        const QString answer = path.save(operation, nullptr);
        if (result == QLatin1String("error"))
            QVERIFY2(answer.size() > 1, qPrintable(answer));
        else
            QCOMPARE(answer, result);
        // For the first row, " 新'線 " with "na0" has to be stored as 新'線 and NA0, with the acting
        // user in `operator`.
        if (operation == 1 && result == QLatin1String("1"))
            QCOMPARE(stored(*db_, QStringLiteral("SELECT c.pathname, c.loc_code, c.operator FROM carpath c "
                                                 "WHERE c.id = ?"),
                            {path.id}),
                     QStringLiteral("%1|%2|%3").arg(name.trimmed(), station.toUpper(), who));
    }

    // 添加: a record with hand-typed bad input stored as decimals (the
    // separator the number box does not take), the mileage computed on
    // entering it, the claimant typed by hand saved with his courier code;
    // the dialog stays open for the next record with its boxes cleared.
    void dialog_adds_a_record()
    {
        auto form = open_window();
        QVERIFY(form);
        QString caption, mileage, after;
        bool open_after = false;
        // The handler must be in place before the button is clicked, because the click returns
        // once the dialog has ended. That also makes it right to capture the locals by reference.
        // The returned value stands for the dialog's result.
        seam_->on_dialog([&](QDialog* d) {
            activate(d);
            caption = d->windowTitle();
            fill_complete(d);
            mileage = control<QLineEdit>(d, "Edit_mileage")->text();
            click(d, "BitBtn_save");
            // Read before the cancel click, which closes the dialog in any case. The two boxes
            // read next show that saving cleared them: the mileage is back to 0.00 and the plate
            // is empty.
            open_after = d->isVisible();
            after = control<QLineEdit>(d, "Edit_mileage")->text() + "|"
                    + control<QComboBox>(d, "ComboBox_licensep")->currentText();
            click(d, "BitBtn_cancel");
            return d->result();
        });
        QTest::mouseClick(tool(form.get(), "BitBtn_add"), Qt::LeftButton);
        QCOMPARE(caption, QStringLiteral("添加車輛費用"));
        QCOMPARE(seam_->texts(), QStringList());
        QCOMPARE(mileage, QStringLiteral("80.50"));
        QVERIFY(open_after);
        QCOMPARE(after, QStringLiteral("0.00|"));
        const QString id = stored(*db_, QStringLiteral("SELECT max(c.id) FROM carmanage c"));
        // Two people are involved: the claimant 甲外務 is stored with SA1, the sector 甲業務 with SA2,
        // and neither code was typed. The fuel typed as 1,234.50 arrives as 1234.50.
        QCOMPARE(record(*db_, id.toInt()),
                 QStringLiteral("京A'002|路'線二|NA0|80.50|1234.50|1250.00|40.00|30.00|6.00|0.00|甲外務|SA1|甲業務|SA2|"
                                "CLK|年審費\"'"));
        // The list shows it with its totals, and the status bar counts it.
        QVERIFY(select_id(form->ADOQuery, id.toInt()));
        QCOMPARE(Decimal::from_variant(form->ADOQuery->field(QStringLiteral("sumt")))->to_string(2),
                 QStringLiteral("1326.00"));
        // The fixture's sums plus the new record: fuel 320.50 + 1250.00 = 1570.50, tolls 50 + 40,
        // parking 25.75 + 30, repairs 18 + 6, which together give 1740.25.
        QCOMPARE(totals(form.get()), QStringLiteral("3|1570.50|90.00|55.75|24.00|0.00|1740.25"));
    }

    // Each check of 保存: its warning, nothing stored, the dialog open.
    void dialog_refuses_data()
    {
        // Each row spoils one box of an otherwise complete record, so one warning is expected and
        // it names that box's rule. The claimant is a single blank, which has to count as none.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        using D = Taddvehiclemanagedialog;
        QTest::newRow("no plate") << "ComboBox_licensep" << "" << D::text_no_plate;
        QTest::newRow("no mileage") << "Edit_mileage" << "0" << D::text_no_mileage;
        QTest::newRow("no claimant") << "Edit_putman" << " " << D::text_no_putman;
        QTest::newRow("negative parking") << "Edit_parking_charge" << "-5" << D::text_negative;
        QTest::newRow("huge fuel") << "Edit_oil_charge" << "123456789012" << D::text_too_big;
    }

    void dialog_refuses()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        auto form = open_window();
        QVERIFY(form);
        bool open_after = false;
        seam_->on_dialog([&](QDialog* d) {
            activate(d);
            fill_complete(d);
            // Typed after `fill_complete`, which would otherwise overwrite the bad value with a
            // good one.
            type_into(control<QWidget>(d, box.toLatin1().constData()), typed);
            click(d, "BitBtn_save");
            open_after = d->isVisible();
            click(d, "BitBtn_cancel");
            return d->result();
        });
        QTest::mouseClick(tool(form.get(), "BitBtn_add"), Qt::LeftButton);
        // The whole list of messages is compared, so a second warning, or one from the cancel
        // click, would fail as well. The table keeps its three records and the clerk's list its
        // two.
        QCOMPARE(seam_->texts(), QStringList{text});
        QVERIFY(open_after);
        QCOMPARE(stored(*db_, QStringLiteral("SELECT count(*) FROM carmanage")), QStringLiteral("3"));
        QCOMPARE(form->ADOQuery->record_count(), 2);
    }

    // Readings the wrong way round, and other costs without a remark: Enter
    // in the remark does not save.
    void dialog_reading_and_remark_rules()
    {
        auto form = open_window();
        QVERIFY(form);
        QString mileage;
        seam_->on_dialog([&](QDialog* d) {
            activate(d);
            fill_complete(d);
            // The end reading of 80 is below the start of 100. The first warning comes when the
            // focus enters the mileage box, before anything is saved.
            type_into(control<QWidget>(d, "Edit_start"), QStringLiteral("100"));
            type_into(control<QWidget>(d, "Edit_ending"), QStringLiteral("80"));
            control<QWidget>(d, "Edit_mileage")->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            type_into(control<QWidget>(d, "Edit_other_charge"), QStringLiteral("50"));
            type_into(control<QWidget>(d, "ComboBox_remark"), QString());
            // The key goes to the line edit inside the combo box, where a typing user has the
            // focus. With other costs of 50 and an empty remark, Enter has to bring the second
            // warning instead of a save.
            QTest::keyClick(control<QComboBox>(d, "ComboBox_remark")->lineEdit(), Qt::Key_Return);
            click(d, "BitBtn_cancel");
            return d->result();
        });
        QTest::mouseClick(tool(form.get(), "BitBtn_add"), Qt::LeftButton);
        QCOMPARE(seam_->texts(), (QStringList{Taddvehiclemanagedialog::text_reading,
                                              Taddvehiclemanagedialog::text_other_remark}));
        QCOMPARE(stored(*db_, QStringLiteral("SELECT count(*) FROM carmanage")), QStringLiteral("3"));
    }

    // 修改: the current record in the boxes, plate and day locked; saved, the
    // dialog closes and the row shows what was stored.
    void dialog_changes_a_record()
    {
        auto form = open_window();
        QVERIFY(form);
        QVERIFY(select_id(form->ADOQuery, 101));
        QString caption, shown;
        // Both flags start at the value that makes the case fail, so a handler that never ran
        // cannot pass unnoticed.
        bool plate_enabled = true;
        bool open_after = true;
        seam_->on_dialog([&](QDialog* d) {
            activate(d);
            caption = d->windowTitle();
            plate_enabled = control<QWidget>(d, "ComboBox_licensep")->isEnabled();
            shown = control<QComboBox>(d, "ComboBox_licensep")->currentText() + "|"
                    + control<QLineEdit>(d, "Edit_oil_charge")->text() + "|"
                    + control<QLineEdit>(d, "Edit_putman")->text();
            type_into(control<QWidget>(d, "Edit_parking_charge"), QStringLiteral("7.25"));
            click(d, "BitBtn_save");
            open_after = d->isVisible();
            // If the save was refused the dialog is still open; it is closed here so that the case
            // can go on to report the failure.
            if (open_after)
                click(d, "BitBtn_cancel");
            return d->result();
        });
        QTest::mouseClick(tool(form.get(), "BitBtn_edit"), Qt::LeftButton);
        QCOMPARE(seam_->texts(), QStringList());
        QCOMPARE(caption, QStringLiteral("修改車輛費用"));
        QVERIFY(!plate_enabled);
        QCOMPARE(shown, QStringLiteral("NA-001|300.50|甲外務"));
        QVERIFY(!open_after);
        // Parking is the one value that differs from the fixture: 0.00 became 7.25, and the NULL
        // remark stayed NULL instead of turning into an empty text. The day's total below rises
        // from 388.50 to 395.75.
        QCOMPARE(record(*db_, 101),
                 QStringLiteral("NA-001|甲線|NA0|50.00|300.50|320.50|50.00|7.25|18.00|0.00|甲外務|SA1|甲外務|SA1|CLK|"
                                "<null>"));
        QCOMPARE(form->ADOQuery->record_count(), 2);
        QVERIFY(select_id(form->ADOQuery, 101));
        QCOMPARE(Decimal::from_variant(form->ADOQuery->field(QStringLiteral("sumt")))->to_string(2),
                 QStringLiteral("395.75"));
    }

    // 刪除 after the question (No keeps it); 收集數據 counts the courier's
    // pickups and deliveries of the day and says how many records it
    // collected; with an empty list it does nothing.
    void delete_and_collect()
    {
        QString error;
        // For SA1 today this gives two pickups, J1 and J2, and one delivery, J3. J2 has station
        // and courier in small letters and has to count all the same; J4 is from yesterday and
        // must not.
        QVERIFY2(db_->exec(QStringLiteral(
                               "INSERT INTO pod (jobno, stat_code, \"date\", loc_code, ctrno) VALUES "
                               "('J1', 'PU', current_date + time '09:00', 'NA0', 'SA1'),"
                               "('J2', 'PU', current_date + time '10:00', 'na0', 'sa1'),"
                               "('J3', 'OD', current_date + time '11:00', 'NA0', 'SA1'),"
                               "('J4', 'PU', current_date - 1 + time '11:00', 'NA0', 'SA1')"),
                           &error),
                 qPrintable(error));
        auto form = open_window();
        QVERIFY(form);
        QVERIFY(select_id(form->ADOQuery, 101));
        seam_->answer(seam::No);
        QTest::mouseClick(tool(form.get(), "BitBtn_delete"), Qt::LeftButton);
        QCOMPARE(form->ADOQuery->record_count(), 2);
        seam_->answer(seam::Yes);
        QTest::mouseClick(tool(form.get(), "BitBtn_delete"), Qt::LeftButton);
        // The question appears twice, once for each click, and no further message follows a
        // successful delete.
        QCOMPARE(seam_->texts(), (QStringList{Tc_vehiclemanageForm::text_ask_delete,
                                              Tc_vehiclemanageForm::text_ask_delete}));
        QCOMPARE(column(form->ADOQuery, QStringLiteral("id")), QStringList{"103"});
        QCOMPARE(label(form.get(), "Label_records"), QStringLiteral("1"));
        QCOMPARE(stored(*db_, QStringLiteral("SELECT count(*) FROM carmanage WHERE id = 101")), QStringLiteral("0"));

        // The remaining record belongs to SA2, so it is handed to SA1, whose shipments were
        // inserted above. This goes straight to the database, and the open window is not told to
        // read its list again before collecting.
        QVERIFY2(db_->exec(QStringLiteral("UPDATE carmanage SET putmanno = 'SA1' WHERE id = 103"), &error),
                 qPrintable(error));
        seam_->clear();
        QTest::mouseClick(tool(form.get(), "BitBtn_collect"), Qt::LeftButton);
        QCOMPARE(seam_->texts(), QStringList{QStringLiteral("收集1記錄")});
        // Two pickups and one delivery. The list's own row is checked as well, so the window has
        // to show the new figures without another search.
        QCOMPARE(stored(*db_, QStringLiteral("SELECT getpcs, delipcs FROM carmanage WHERE id = 103")),
                 QStringLiteral("2|1"));
        QCOMPARE(form->ADOQuery->field(QStringLiteral("getpcs")).toInt(), 2);

        // Nothing listed: nothing collected, nothing said.
        control<QComboBox>(form.get(), "edit_p")->setEditText(QStringLiteral("無此車"));
        click(form.get(), "BitBtn1");
        QCOMPARE(form->ADOQuery->record_count(), 0);
        seam_->clear();
        QTest::mouseClick(tool(form.get(), "BitBtn_collect"), Qt::LeftButton);
        QCOMPARE(seam_->texts(), QStringList());
    }

    // Two workstations: another one deletes the record while this one
    // deletes it too - this one waits, then is told it is gone; another one
    // changes it while this one changes it - this one waits, then its change
    // stands.
    void two_workstations_same_record()
    {
        auto form = open_window();
        QVERIFY(form);
        {
            QVERIFY(select_id(form->ADOQuery, 101));
            // The second workstation is a transaction of its own that deletes the row the window
            // still lists. The click must not come before `wait_started`, or the two would not
            // meet on the same row.
            RivalTransaction rival(*db_, QStringLiteral("DELETE FROM carmanage WHERE id = 101"));
            QTRY_VERIFY(rival.wait_started());
            seam_->answer(seam::Yes);
            QTest::mouseClick(tool(form.get(), "BitBtn_delete"), Qt::LeftButton);
            rival.join();
            // Proves that the program really had to wait for the other transaction; without this
            // check the case could pass with the two merely running one after the other.
            QVERIFY(rival.waited_on());
            QCOMPARE(seam_->texts().last(), Tc_vehiclemanageForm::text_gone);
            // The record is gone from the table, but the window's list still has its two rows
            // after this answer, so 103 can be selected next.
            QCOMPARE(form->ADOQuery->record_count(), 2);
        }
        {
            QVERIFY(select_id(form->ADOQuery, 103));
            RivalTransaction rival(*db_, QStringLiteral("UPDATE carmanage SET parking_charge = 1 WHERE id = 103"));
            QTRY_VERIFY(rival.wait_started());
            // The question and the message from the first half would otherwise still be in
            // `texts`, which is expected to be empty after the change.
            seam_->clear();
            seam_->on_dialog([&](QDialog* d) {
                activate(d);
                type_into(control<QWidget>(d, "Edit_parking_charge"), QStringLiteral("2"));
                type_into(control<QWidget>(d, "Edit_putman"), QStringLiteral("甲業務"));
                click(d, "BitBtn_save");
                if (d->isVisible())
                    click(d, "BitBtn_cancel");
                return d->result();
            });
            QTest::mouseClick(tool(form.get(), "BitBtn_edit"), Qt::LeftButton);
            rival.join();
            QVERIFY(rival.waited_on());
            QCOMPARE(seam_->texts(), QStringList());
            // The other workstation wrote 1 first and this one waited, so its 2 is written last
            // and stays.
            QCOMPARE(stored(*db_, QStringLiteral("SELECT parking_charge::text FROM carmanage WHERE id = 103")),
                     QStringLiteral("2.00"));
        }
    }

    // 路線設置: the station's routes in the grid; a route added with quotes
    // and Chinese is stored trimmed with the user; one for another station
    // and a duplicate are refused; 取消 drops an unsaved row; a deleted
    // route goes. The window's boxes read the routes again afterwards.
    void route_dialog()
    {
        auto form = open_window();
        QVERIFY(form);
        QStringList listed;
        QStringList results;
        // No record count can be negative, so -1 shows up in the comparison if the handler never
        // ran.
        int rows_after_cancel = -1;
        seam_->on_dialog([&](QDialog* dialog) {
            auto* d = static_cast<Tpath_setdialog*>(dialog);
            listed = column(d->ADOQuery1, QStringLiteral("pathname"));
            auto* grid = control<EditGrid>(d, "DBGridEh1");
            // Adds one route the way a user would: insert a row, fill its cells in the grid, post
            // it. The row number is read after the insert, when the new row is the current one.
            // The post handler is called directly because its answer is needed, and a click would
            // not return it.
            const auto add = [&](const QString& name, const QString& plate, const QString& station) {
                click(d, "nbInsert");
                const int row = d->ADOQuery1->current();
                grid->edit_cell(row, QStringLiteral("pathname"), name);
                grid->edit_cell(row, QStringLiteral("licensep"), plate);
                grid->edit_cell(row, QStringLiteral("loc_code"), station);
                grid->edit_cell(row, QStringLiteral("remark"), QStringLiteral("備'注\"😀"));
                results << d->nbPostClick();
            };
            add(QStringLiteral(" 夜'線 "), QStringLiteral("京B'003"), QStringLiteral("na0"));
            add(QStringLiteral("他線"), QStringLiteral("X-1"), QStringLiteral("NB0"));
            // A refused row stays in the grid unsaved, so it has to be dropped before the next one
            // is inserted. After both cancels the count is 3: the two routes of the fixture and
            // the one that was accepted.
            click(d, "nbCancel");
            add(QStringLiteral("甲線"), QStringLiteral("na-001"), QStringLiteral("NA0"));
            click(d, "nbCancel");
            rows_after_cancel = d->ADOQuery1->record_count();
            // Delete works on the current row, so route 1 is selected by id first; after the
            // inserts and cancels another row may be current.
            d->ADOQuery1->locate(QStringLiteral("id"), 1);
            seam_->answer(seam::Yes);
            click(d, "nbDelete");
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(tool(form.get(), "BitBtn_path"), Qt::LeftButton);
        QCOMPARE(listed, (QStringList{"甲線", "路'線二"}));
        // The first answer is success, the second a station that is not the clerk's, the third a
        // route that exists. In the third the plate is typed as na-001, so the comparison with
        // NA-001 has to ignore case.
        QCOMPARE(results, (QStringList{"1", Tcarpath::result_not_own, Tcarpath::result_exists}));
        QCOMPARE(rows_after_cancel, 3);
        QCOMPARE(seam_->texts(), (QStringList{Tpath_setdialog::text_not_own, Tpath_setdialog::text_exists,
                                              Tpath_setdialog::text_ask_delete}));
        // Route 1 is gone. Route 2 still has NULL for remark and operator because the fixture does
        // not set them, while the new route carries its trimmed name, the station in capitals and
        // the user.
        QCOMPARE(stored(*db_, QStringLiteral("SELECT c.pathname, c.licensep, c.loc_code, c.remark, c.operator "
                                             "FROM carpath c WHERE upper(c.loc_code) = 'NA0' ORDER BY c.id")),
                 QStringLiteral("路'線二|京A'002|NA0|<null>|<null>\n夜'線|京B'003|NA0|備'注\"😀|CLK"));
        QCOMPARE(items(control<QComboBox>(form.get(), "edit_path")), (QStringList{"路'線二", "夜'線"}));
    }

    // The menu item opens the window; an administrator of a finance centre
    // lists every station's records while the station box is empty.
    void centre_lists_every_station()
    {
        // The clerk's session ends and the login state is cleared before the administrator logs
        // in. His session is not replaced afterwards, so a case placed after this one would start
        // from his login; `init` binds just the clerk's key.
        session_.reset();
        reset_login_state();
        session_ = std::make_unique<Session>(*db_);
        QVERIFY(session_->start(*seam_, admin, true));
        // The window belongs to the session and the form to the window's MDI area, so neither is
        // deleted here.
        Tmainform* w = session_->window.get();
        QVERIFY(w->menu->item_enabled(QStringLiteral("N46")));
        w->menu->item(QStringLiteral("N46"))->trigger();
        // Retried for a while, so the subwindow may also appear after the menu action has
        // returned.
        QTRY_COMPARE(w->MdiArea->subWindowList().size(), 1);
        auto* form = qobject_cast<Tc_vehiclemanageForm*>(w->MdiArea->subWindowList().first()->widget());
        QVERIFY(form);
        auto* station = control<TButtonEdit>(form, "Edit_station");
        QVERIFY(station->isEnabled());
        QCOMPARE(form->ADOQuery->record_count(), 0);  // his own station has none
        // Just the shown text is emptied. That is enough for the search to drop the station
        // condition and to list the records of NA0 and NB0 together.
        station->clear();
        click(form, "BitBtn1");
        QCOMPARE(column(form->ADOQuery, QStringLiteral("id")), (QStringList{"101", "102", "103"}));
        station->setText(QStringLiteral("乙站"));
        // The box holds a shown name and a station code, and both are set because no selection
        // dialog runs here. Unlike for the clerk, the choice takes effect and leaves the one
        // record of NB0.
        station->strcurrstano = QStringLiteral("NB0");
        click(form, "BitBtn1");
        QCOMPARE(column(form->ADOQuery, QStringLiteral("id")), (QStringList{"102"}));
    }
};

// Creates the application object that the widgets need and runs the slots in the order they are
// declared. The moc file is included below because the class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_MAIN(tst_vehicles)
#include "tst_vehicles.moc"
