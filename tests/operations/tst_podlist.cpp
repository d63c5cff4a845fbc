// The list printing of scan records against a test database: scans stored
// through the upload procedure, waybills written as the owner writes them,
// the query of each kind, the status totals, the template choice, the
// hand-over checks, the rules of the scan-record query base, the lookups,
// the export and the prints read back from PDF. The program clock stands at
// 2024-05-10 07:00, so the window's period is 2024-05-09 07:00 to
// 2024-05-10 07:00.

#include "appclock.h"
#include "apppath.h"
#include "bitbtn.h"
#include "company.h"
#include "d_insertpod.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "datamodule_m.h"
#include "datetimepicker_new.h"
#include "edit_new.h"
#include "formregistry.h"
#include "listpaper.h"
#include "localcache.h"
#include "loginvalues.h"
#include "lookupreturn.h"
#include "mdihost.h"
#include "operations_module.h"
#include "pdftext.h"
#include "podlist.h"
#include "recordset.h"
#include "reportcatalogue.h"
#include "s_podlistfrm.h"
#include "s_printsize_dlg.h"
#include "scriptedseam.h"
#include "search_basicdlg.h"
#include "statformparts.h"
#include "testrows.h"
#include "testserver.h"
#include "teststation.h"
#include "trywait.h"
#include "typetext.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using podlist::Kind;
using Field = Ts_podprintForm::Field;

namespace {

// A control by objectName; a missing one is reported.
template <class T>
T* child(const QObject* parent, const QString& name)
{
    // A null parent counts as a missing control, so a failed open_window() still leaves a warning
    // naming the control the caller wanted. Callers use the result at once, so that warning is the
    // clue to read when a test stops here.
    T* found = parent ? parent->findChild<T*>(name) : nullptr;
    if (!found)
        qWarning("no %s", qPrintable(name));
    return found;
}

// Written out because at() is declared below it. period_from and period_to are the same clock
// reading one day apart, so moving this value means moving both of them and the scans placed
// around their ends.
const QDateTime now_at(QDate(2024, 5, 10), QTime(7, 0));

// Only the day of May 2024 varies, which keeps the scan table readable: at(9, 6, 59, 59) is
// 2024-05-09 06:59:59, one second before the period starts.
QDateTime at(int day, int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(2024, 5, day), QTime(hour, minute, second));
}

// The query tests put these into their criteria directly; the window tests expect the window to
// work out the same two values from the frozen clock. Both ends belong to the period: PU003 lies
// on this one and PU004 on period_to.
const QDateTime period_from = at(9, 7);
const QDateTime period_to = at(10, 7);

// One row of the scan table below, filled by position, so the order of the fields must stay that
// of the rows. The codes are read as Latin-1 and the two names as UTF-8 when the scans are
// uploaded; a Chinese text in a code field would be garbled.
struct Scan {
    const char* jobno;
    const char* stat;
    const char* loc;
    const char* loc_name;
    // The other side of the scan: the courier for PU and OD, the next station for DF, the previous
    // station for AF. A forecast reads DF rows the other way round, with this as the station
    // asking and loc as the one that shipped.
    const char* ctrno;
    const char* ctrname;
    // The full moment, with seconds. The upload derives the separate day and hour-minute fields
    // from it.
    QDateTime date;
    // The pieces counted at the scan, which need not be those of the waybill: PU004 has one piece
    // here and no waybill at all. The status total adds up this number.
    int pcs;
    // Who made the scan, which the operator condition filters on. Of the PU scans of NA0 only
    // PU001 carries CLK, so that condition has exactly one row to find.
    const char* op;
};

// NA0 甲站 is the user's station; NA1 甲分撥 and NB0 乙站 its neighbours;
// SA1 and SA2 couriers, SB1 one of NB0.
const QList<Scan> scans = {
    {"PU001", "PU", "NA0", "甲站", "SA1", "外務一", at(9, 9), 2, "CLK"},
    {"PU002", "PU", "NA0", "甲站", "SA2", "外務二", at(9, 10), 1, "ADM"},
    {"PU003", "PU", "NA0", "甲站", "SA1", "外務一", at(9, 7), 3, "ADM"},         // the period's first second
    {"PU004", "PU", "NA0", "甲站", "SA1", "外務一", at(10, 7), 1, "ADM"},        // its last; no waybill
    {"PU005", "PU", "NA0", "甲站", "SA1", "外務一", at(9, 6, 59, 59), 1, "ADM"},  // a second early
    {"PU006", "PU", "NA0", "甲站", "SA1", "外務一", at(10, 7, 0, 1), 1, "ADM"},   // a second late
    {"PU101", "PU", "NB0", "乙站", "SB1", "外務乙", at(9, 9), 1, "NBU"},
    {"DF001", "DF", "NA0", "甲站", "NA1", "甲分撥", at(9, 12), 1, "CLK"},
    {"DF001", "DF", "NA0", "甲站", "NA1", "甲分撥", at(9, 12), 1, "CLK"},  // the same scan under a second id
    {"DF002", "DF", "NA0", "甲站", "NB0", "乙站", at(9, 11), 2, "CLK"},
    {"DF003", "DF", "NA0", "甲站", "NA1", "甲分撥", at(9, 13), 2, "CLK"},
    {"DF201", "DF", "NA1", "甲分撥", "NA0", "甲站", at(9, 14), 1, "NA1U"},  // shipped towards NA0
    {"DF202", "DF", "NB0", "乙站", "NA0", "甲站", at(9, 15), 1, "NBU"},
    {"AF001", "AF", "NA0", "甲站", "NA1", "甲分撥", at(9, 16), 1, "CLK"},
    {"AF002", "AF", "NA0", "甲站", "NB0", "乙站", at(9, 17), 1, "CLK"},
    {"OD001", "OD", "NA0", "甲站", "SA1", "外務一", at(9, 18), 1, "CLK"},
    {"OD002", "OD", "NA0", "甲站", "SA2", "外務二", at(9, 19), 1, "CLK"},
};

// Waybills of the scans (PU004 has none). Weights, amounts and the return
// slip flag feed the totals; hub and descr the route and product conditions.
const char* const waybills = R"(
INSERT INTO manifest (jobno, datem, pcs, product, weig, actual, cc, cur, cc_charge, cod_charge, made, invoice,
                      hub, descr, dest, enaddr2, consinee, tel, cnaddr, shipp1, custno, remark)
VALUES
 ('PU001', '2024-05-09 08:30', 2, 'SPX', 1.50, 1.20, 'CC', 'RMB', 100.50, 0,      '',    true,
  'H1', 'DOCUMENT', 'D1', '臺北', '王小明', '02-1234', '臺北市信義路一段1號', '甲站', 'NA0', '易碎'),
 ('PU002', '2024-05-09 09:30', 1, 'DOX', 2.25, 2.00, 'PP', '',    0,      300.00, 'RMB', false,
  'H2', '衣服', 'D2', '高雄', '李大同', '07-5678', '高雄市中山路2號', '甲站', 'NA0', ''),
 ('PU003', '2024-05-09 06:45', 3, 'SPX', 0.50, 0.40, 'DP', 'RMB', 20.00,  0,      '',    true,
  'h1', '衣服', 'D1', '臺北', '張三', '02-9999', '臺北市忠孝東路3號', '甲站', 'NA0', ''),
 ('DF001', '2024-05-08 10:00', 1, 'SPX', 1.00, 1.00, 'PP', '',    0,      0,      '',    false,
  'H1', '書', 'D3', '臺中', '陳一', '04-1111', '臺中市公益路4號', '甲站', 'NA0', ''),
 ('DF002', '2024-05-08 11:00', 2, 'SPX', 3.00, 2.50, 'CC', 'RMB', 50.00,  0,      '',    false,
  'H1', '書', 'D3', '臺中', '陳二', '04-2222', '臺中市公益路5號', '甲站', 'NA0', ''),
 ('DF003', '2024-05-08 12:00', 2, 'SPX', 4.00, 3.50, 'PP', '',    0,      80.00,  'RMB', true,
  'H1', '書', 'D3', '臺中', '陳三', '04-3333', '臺中市公益路6號', '甲站', 'NA0', ''),
 ('DF201', '2024-05-08 13:00', 1, 'DOX', 0.20, 0.20, 'PP', '',    0,      0,      '',    false,
  'H1', 'DOCUMENT', 'D1', '臺北', '林四', '02-4444', '臺北市南京東路7號', '甲分撥', 'NA1', ''),
 ('DF202', '2024-05-08 14:00', 1, 'DOX', 0.30, 0.30, 'PP', '',    0,      0,      '',    false,
  'H1', 'DOCUMENT', 'D1', '臺北', '林五', '02-5555', '臺北市南京東路8號', '乙站', 'NB0', ''),
 ('AF001', '2024-05-08 15:00', 1, 'SPX', 1.00, 1.00, 'PP', '',    0,      0,      '',    false,
  'H1', '書', 'D1', '臺北', '吳六', '02-6666', '臺北市和平東路9號', '甲分撥', 'NA1', ''),
 ('OD001', '2024-05-08 16:00', 1, 'SPX', 1.00, 1.00, 'CC', 'RMB', 60.00,  0,      '',    false,
  'H1', '書', 'D1', '臺北', '周七', '02-7777', '臺北市中山北路10號', '甲分撥', 'NA1', ''))";

// The job numbers come in row order, so a comparison with an expected list checks the sorting as
// well as the content. A null set gives an empty list.
QStringList jobnos(const RecordSet* rows)
{
    QStringList out;
    for (int row = 0; rows && row < rows->record_count(); ++row)
        out << rows->value(row, QStringLiteral("jobno")).toString();
    return out;
}

// Rows of the list's shape (only the columns a rule reads).
std::unique_ptr<RecordSet> list_rows(const QList<QVariantList>& rows)
{
    // The values of a row are taken by position: job number, status, scanning station,
    // counterpart. The last two are what the one-counterpart rule chooses between.
    auto set = std::make_unique<RecordSet>();
    set->load(rows_of({field("jobno", FieldKind::Text, 20), field("stat_code", FieldKind::Text, 5),
                       field("loc_code", FieldKind::Text, 10), field("ctrno", FieldKind::Text, 10)},
                      rows));
    return set;
}

// A failed check returns from this helper only. The test is marked as failed, but the caller goes
// on to write the next list.
void write_cache(const QString& name, const QList<FieldDef>& fields, const QList<QVariantList>& rows)
{
    QString error;
    QVERIFY2(write_cache_file(cache_file_path(name), rows_of(fields, rows), &error), qPrintable(error));
}

// An editable box holds the focus itself or through its edit.
bool in_box(const QComboBox* box)
{
    // The focus widget may be null while no window is active, which counts as not being in the
    // box. Comparing with the box alone would miss the usual case, since an editable combo box
    // passes its focus to the line edit.
    const QWidget* f = QApplication::focusWidget();
    return f && (f == box || f == box->lineEdit());
}

// Focus and Tab checks need the window to be the active one, otherwise QApplication::focusWidget()
// does not follow setFocus(). The wait ends with false on a timeout, so callers put the call
// inside QVERIFY.
bool activate(QWidget* window)
{
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// Captions and values alternate in the status bar, starting with a caption: panel 0 reads 票數 and
// panel 1 the number of waybills.
QString panel_text(QWidget* w, int index)
{
    return statform::panel(child<QStatusBar>(w, "StatusBar1"), index)->text();
}

// Owns the window a test opens.
struct Window {
    // Turns null if the window is destroyed before the test ends, and deleting null does nothing,
    // so the destructor cannot delete a window twice.
    QPointer<QWidget> w;
    ~Window() { delete w.data(); }
    QWidget* operator->() const { return w; }
    operator QWidget*() const { return w; }
    // Null if the registry made a window of another class. opens_as_registered checks this once;
    // the other tests use the result directly.
    Ts_podlistform* form() const { return qobject_cast<Ts_podlistform*>(w); }
};

}  // namespace

// Qt Test runs initTestCase first, then init before each test function and each data row, and
// cleanupTestCase last. The database, its scans and the cache files are built once and shared by
// the tests, so a test that changes them has to put them back before it ends. Login values,
// company, printer.ini and paper values are renewed by init and may be changed freely.
class tst_podlist : public QObject {
    Q_OBJECT

private slots:
    // Builds the shared data in an order that matters: the clock before anything that reads it,
    // the database before the station that needs its name, the application directory before the
    // modules are created, and the login before the uploads. If a check fails here, Qt Test runs
    // none of the test functions.
    void initTestCase()
    {
        QString why;
        // Without a test server the run fails with the reason given; it is not skipped.
        QVERIFY2(testserver::available(&why), qPrintable(why));
        freeze_app_clock(now_at);
        register_operations();

        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        // The station is given the server and the name of the database just created, so it cannot
        // be set up before it.
        station_ = std::make_unique<TestStation>(testserver::socket_servername(), db_->name());
        QVERIFY2(station_->ok(), qPrintable(station_->error()));
        set_app_dir(station_->path());
        module_ = std::make_unique<TDataModule1>();
        // The workstation of the clerk CLK, who uploads its scans.
        QVERIFY(db_->log_in(module_->ADOConnection, QStringLiteral("CLK")));
        local_ = std::make_unique<TDataModule_m>();
        QVERIFY(local_->DataModuleCreate());

        // Every scanner is a user of the network.
        QVERIFY(db_->exec(QStringLiteral("INSERT INTO staff (userid, name, ns_code, station, \"group\", group1, level) "
                                         "VALUES ('NA1U', '分撥員', 'NA1', '甲分撥', 'CLERK', 'na', true)")));
        // Scans go in as a workstation uploads them, each with its scanner,
        // under the login session of the user who uploads.
        QVERIFY(db_->log_in(module_->ADOConnection, QStringLiteral("CLK")));
        // Works on the connection just logged in as CLK. The uploader is therefore the same for
        // all the scans, while the scanner of each is set in operator_.
        Tinsertpod upload(&module_->ADOConnection);
        QCOMPARE(upload.prepare_proc(module_->ADOConnection), QStringLiteral("1"));
        // Numbers the uploads through the whole table, not per job number; the update of DF003's
        // own scan below relies on that count.
        int n = 0;
        for (const Scan& s : scans) {
            // One upload object serves the whole table, so it is emptied first to keep a value of
            // the previous scan out of this one.
            upload.clear();
            // The running number keeps the ids apart where a job number repeats: the two equal
            // DF001 rows are stored as DF001-8 and DF001-9. That makes them two records of one
            // scan, which the list has to show once.
            upload.mani_id = QStringLiteral("%1-%2").arg(QString::fromLatin1(s.jobno)).arg(++n);
            upload.jobno = QString::fromLatin1(s.jobno);
            upload.stat_code = QString::fromLatin1(s.stat);
            upload.stat_name = QStringLiteral("掃描");
            upload.loc_code = QString::fromLatin1(s.loc);
            upload.loc_name = QString::fromUtf8(s.loc_name);
            upload.ctrno = QString::fromLatin1(s.ctrno);
            upload.ctrname = QString::fromUtf8(s.ctrname);
            upload.date = s.date;
            // The day and the hour-minute text lose the seconds. PU004 at 07:00:00 and PU006 at
            // 07:00:01 both get 0700 here, so only the full date above can tell that one is inside
            // the period and the other a second late.
            upload.stat_date = QDateTime(s.date.date(), QTime(0, 0));
            upload.stat_time = s.date.toString(QStringLiteral("HHmm"));
            upload.pcs = s.pcs;
            upload.operator_ = QString::fromLatin1(s.op);
            DbError error;
            // The result is optional. An upload that gave no result fails this comparison just as
            // one that answered with a number other than 0.
            QCOMPARE(upload.send(&error), std::optional<int>(0));
        }
        // A scan of a child number of DF003, which the server marks with n4
        // = 1; DF003's own scan carries n4 = 0, other scans none.
        upload.clear();
        // A fixed id, outside the numbering of the loop, so that the update below can find this
        // scan.
        upload.mani_id = QStringLiteral("DF003-child");
        upload.jobno = QStringLiteral("DF003");
        upload.stat_code = QStringLiteral("DF");
        upload.loc_code = QStringLiteral("NA0");
        upload.loc_name = QStringLiteral("甲站");
        upload.ctrno = QStringLiteral("NA1");
        upload.ctrname = QStringLiteral("甲分撥");
        // Five minutes after DF003's own scan and inside the period, with the same station and
        // counterpart. Nothing but the n4 mark keeps it from appearing as a second DF003 in the 出貨
        // list.
        upload.date = at(9, 13, 5);
        upload.pcs = 1;
        upload.operator_ = QStringLiteral("CLK");
        DbError error;
        QCOMPARE(upload.send(&error), std::optional<int>(0));
        QString sql_error;
        // DF003 is the eleventh row of the scan table, hence DF003-11. A row inserted before it
        // shifts the number, and an UPDATE that matches nothing still succeeds, so this check
        // would not notice.
        QVERIFY2(db_->exec(QStringLiteral("UPDATE pod SET n4 = 1, childjobno = 'DF003-2' WHERE mani_id = 'DF003-child';"
                                          "UPDATE pod SET n4 = 0 WHERE mani_id = 'DF003-11'"),
                           &sql_error),
                 qPrintable(sql_error));
        // The waybills are written straight into the table, after the scans. AF002 and OD002 have
        // none, like PU004, yet the plain 到件 and 派件 queries expect them: a missing waybill must
        // not remove a scan from a list.
        QVERIFY2(db_->exec(QString::fromUtf8(waybills), &sql_error), qPrintable(sql_error));

        // The lookups' lists and the routes, as the login downloads them.
        const QList<FieldDef> code_name = {field("stano", FieldKind::Text, 20), field("station", FieldKind::Text, 40)};
        // The lookups find their row by the column stano whatever the list holds, so the staff,
        // product and route lists below use the same two column names for code and name.
        write_cache("stat", code_name, {{"NA0", "甲站"}, {"NA1", "甲分撥"}, {"NB0", "乙站"}});
        write_cache("staff", {field("stano", FieldKind::Text, 20), field("station", FieldKind::Text, 40),
                              field("ns_code", FieldKind::Text, 20)},
                    {{"CLK", "收件員", "NA0"}, {"ADM", "管理員", "NA0"}});
        write_cache("sector", code_name, {{"SA1", "外務一"}, {"SA2", "外務二"}});
        // CA1 exists in this list and not in the courier list above, so the 交貨方 lookup can find it
        // only if it opens this one.
        write_cache("cust_sector", code_name, {{"SA1", "外務一"}, {"CA1", "甲客戶"}});
        // The names equal the descr texts of the waybills. The product condition compares that
        // text, so a renamed product here would no longer match any waybill.
        write_cache("product", code_name, {{"P1", "衣服"}, {"P2", "書"}});
        // These two routes fill the route box of the window, in this order; opens_as_registered
        // counts them and reads the first.
        write_cache("hub", code_name, {{"H1", "北線"}, {"H2", "南線"}});
    }

    // Takes things down in the reverse order of their creation: the modules, one of which holds
    // the connection to the test database, go before the station and the database. The clock is
    // released last.
    void cleanupTestCase()
    {
        local_.reset();
        module_.reset();
        station_.reset();
        db_.reset();
        unfreeze_app_clock();
    }

    // The login values, the company and the paper values are global, and tests change them, for
    // instance to an ADMIN group, another network or offline. Starting from fixed values here
    // makes the tests independent of their order.
    void init()
    {
        reset_login_values();
        LoginValues& l = login();
        l.login_userid = QStringLiteral("CLK");
        l.login_username = QStringLiteral("收件員");
        // A group that may not change the station, so the station edit stays disabled unless a
        // test sets an ADMIN group before it opens the window.
        l.login_group = QStringLiteral("CLERK");
        l.login_station_code = QStringLiteral("NA0");
        l.login_station_name = QStringLiteral("甲站");
        l.login_network = QStringLiteral("na");
        l.login_online = true;
        CompanyValues c;
        c.company_cname = QStringLiteral("甲網快遞");
        set_company(c);
        // print_papers writes this file; left in place, it would give later windows its paper.
        // That the file is usually absent does not matter, since the result of the removal is not
        // used. The values already read from it are reset on the next line.
        QFile::remove(station_->file(QStringLiteral("printer.ini")));
        list_paper() = ListPaper{};
    }

    // --- the query, without the window ------------------------------------------

    void query_conditions_data()
    {
        // The kind travels as an int and is cast back in the test. Expected rows are compared in
        // order: for 收件 at NA0, SA1's PU003 (07:00), PU001 (09:00) and PU004 (07:00 the next day)
        // come before SA2's PU002, although that one was scanned at 10:00 on the first day.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("counterpart");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QStringList>("rows");

        const int pu = int(Kind::Receive), df = int(Kind::Ship), af = int(Kind::Arrive), od = int(Kind::Deliver),
                  fc = int(Kind::Forecast);
        // By counterpart, then time; both ends of the period included.
        QTest::newRow("收件: every courier") << pu << "NA0" << "" << "" << "" << ""
                                           << QStringList{"PU003", "PU001", "PU004", "PU002"};
        QTest::newRow("收件: one courier") << pu << "NA0" << "SA2" << "" << "" << "" << QStringList{"PU002"};
        // Both the station and the counterpart are given in small letters, so this row fails if
        // either comparison becomes case sensitive.
        QTest::newRow("收件: codes without regard to case")
            << pu << "na0" << "sa1" << "" << "" << "" << QStringList{"PU003", "PU001", "PU004"};
        QTest::newRow("收件: another station") << pu << "NB0" << "" << "" << "" << "" << QStringList{"PU101"};
        QTest::newRow("收件: one operator") << pu << "NA0" << "" << "CLK" << "" << "" << QStringList{"PU001"};
        // PU001 has the route H1 and PU003 h1, so both match without regard to case. PU002 is on
        // H2. PU004 has no waybill and therefore no route, so a route condition removes it, while
        // the unconditional list shows it.
        QTest::newRow("收件: one route") << pu << "NA0" << "" << "" << "H1" << ""
                                       << QStringList{"PU003", "PU001"};
        // Matches the descr of the waybill, which is 衣服 for PU003 and PU002 and DOCUMENT for
        // PU001. The order is still by courier, SA1 before SA2.
        QTest::newRow("收件: one product") << pu << "NA0" << "" << "" << "" << "衣服"
                                         << QStringList{"PU003", "PU002"};
        // An empty result is a success: the list opens with its columns and no rows.
        QTest::newRow("收件: a route no waybill has") << pu << "NA0" << "" << "" << "H9" << "" << QStringList{};
        // A scan stored twice is listed once; the child number's scan never.
        QTest::newRow("出貨: every next station") << df << "NA0" << "" << "" << "" << ""
                                                << QStringList{"DF001", "DF003", "DF002"};
        QTest::newRow("出貨: one next station") << df << "NA0" << "NB0" << "" << "" << "" << QStringList{"DF002"};
        QTest::newRow("到件: every previous station") << af << "NA0" << "" << "" << "" << ""
                                                    << QStringList{"AF001", "AF002"};
        QTest::newRow("到件: one previous station") << af << "NA0" << "NB0" << "" << "" << ""
                                                  << QStringList{"AF002"};
        QTest::newRow("派件: every courier") << od << "NA0" << "" << "" << "" << "" << QStringList{"OD001", "OD002"};
        QTest::newRow("派件: one courier") << od << "NA0" << "SA2" << "" << "" << "" << QStringList{"OD002"};
        // Other stations' shipments towards this one.
        QTest::newRow("到件預報: from every station") << fc << "NA0" << "" << "" << "" << ""
                                                    << QStringList{"DF201", "DF202"};
        // For a forecast the two roles change places: the chosen station is compared with the
        // counterpart of the scan, and the chosen counterpart with the station that scanned. DF202
        // was scanned at NB0 and goes to NA0.
        QTest::newRow("到件預報: from one station") << fc << "NA0" << "NB0" << "" << "" << ""
                                                  << QStringList{"DF202"};
        // Asked from the side of NB0, the shipment NA0 made to it becomes a forecast. DF002 is the
        // one DF scan whose next station is NB0.
        QTest::newRow("到件預報: towards another station") << fc << "NB0" << "" << "" << "" << ""
                                                       << QStringList{"DF002"};
        // DF001 and DF003 do go to NA1, but from NA0. It is the condition on NB0 as the shipping
        // station that leaves this list empty.
        QTest::newRow("到件預報: towards a station nothing goes to") << fc << "NA1" << "NB0" << "" << "" << ""
                                                                 << QStringList{};
        // Placed into the statement text, this would turn the station condition into one that
        // holds for any scan. As a bound value it is merely a station code nobody has.
        QTest::newRow("a code with a quote is a value") << pu << "NA0' OR '1'='1" << "" << "" << "" << ""
                                                        << QStringList{};
    }

    // Checks the statement before running it, then the rows, then the columns. The same criteria
    // go to list_statement and open_list, so the statement examined is built from what the opened
    // list was asked for.
    void query_conditions()
    {
        QFETCH(int, kind);
        QFETCH(QString, station);
        QFETCH(QString, counterpart);
        QFETCH(QString, op);
        QFETCH(QString, route);
        QFETCH(QString, product);
        QFETCH(QStringList, rows);
        podlist::Criteria c;
        c.kind = Kind(kind);
        c.from = period_from;
        c.to = period_to;
        c.station = station;
        c.counterpart = counterpart;
        c.operator_id = op;
        c.route = route;
        c.product = product;

        // Values never travel in the statement.
        const podlist::Statement s = podlist::list_statement(c);
        // As many placeholders as values. One too many or too few would shift the values that
        // follow it onto the wrong conditions.
        QCOMPARE(s.sql.count(QLatin1Char('?')), s.values.size());
        // A criterion left empty is skipped here, because any text contains an empty one and the
        // check would fail without meaning anything.
        for (const QString& value : {station, counterpart, op, route, product})
            if (!value.isEmpty())
                QVERIFY2(!s.sql.contains(value), qPrintable(value));

        RecordSet list;
        DbError error;
        QVERIFY2(podlist::open_list(&list, module_->ADOConnection.database(&error), c, &error), qPrintable(error.text));
        QCOMPARE(jobnos(&list), rows);
        // Number, order and names of the columns are compared, apart from capitals. The report
        // catalogue declares the same podlist::columns() for the templates, so a column added to
        // the query alone fails here.
        QCOMPARE(list.fields().size(), podlist::columns().size());
        for (int i = 0; i < podlist::columns().size(); ++i)
            QCOMPARE(list.fields().at(i).name.toLower(), podlist::columns().at(i).toLower());
    }

    // A scan whose waybill is missing is listed with empty waybill columns;
    // the scan's own pieces and the waybill's are two columns.
    void missing_waybill_gives_empty_columns()
    {
        // The kind is left at its default, which is 收件, as the PU rows looked up below show.
        podlist::Criteria c;
        c.from = period_from;
        c.to = period_to;
        c.station = QStringLiteral("NA0");
        RecordSet list;
        DbError error;
        QVERIFY(podlist::open_list(&list, module_->ADOConnection.database(&error), c, &error));
        // locate() moves the list to the row it finds, and the field() calls that follow read that
        // row. Without the QVERIFY, a failed search would leave them reading some other one.
        QVERIFY(list.locate(QStringLiteral("jobno"), QStringLiteral("PU004")));
        QCOMPARE(list.field("pcs").toInt(), 1);
        // These names include the waybill's own piece count m_pcs, and mutliated, which is spelled
        // this way as a column. Null is expected, not zero or an empty text, so a missing waybill
        // can be told from one with nothing in the field.
        for (const char* waybill_column : {"datem", "m_pcs", "weig", "consinee", "invoice", "mutliated"})
            QVERIFY2(list.field(QLatin1String(waybill_column)).isNull(), waybill_column);
        QVERIFY(list.locate(QStringLiteral("jobno"), QStringLiteral("PU003")));
        QCOMPARE(list.field("pcs").toInt(), 3);
        QCOMPARE(list.field("m_pcs").toInt(), 3);
        QCOMPARE(list.field("consinee").toString(), QStringLiteral("張三"));
    }

    // Sums over PU003, PU001, PU004 and PU002. Pieces are those of the scans, 3 + 2 + 1 + 1 = 7;
    // the waybills would give 6, as PU004 has none. Weight is 0.50 + 1.50 + 2.25 = 4.25, actual
    // weight 0.40 + 1.20 + 2.00 = 3.60, and the collected charge 20.00 + 100.50 = 120.50. Return
    // slips are the waybills with invoice set, PU001 and PU003. The empty columns of PU004 add
    // nothing.
    void totals()
    {
        podlist::Criteria c;
        c.from = period_from;
        c.to = period_to;
        c.station = QStringLiteral("NA0");
        RecordSet list;
        DbError error;
        QVERIFY(podlist::open_list(&list, module_->ADOConnection.database(&error), c, &error));
        const podlist::Totals t = podlist::totals(list);
        QCOMPARE(t.waybills, 4);
        QCOMPARE(t.pieces, qint64(7));
        // Amounts are compared as text, which fixes the two decimals shown in the status bar and
        // keeps the comparison free of rounding in the sums.
        QCOMPARE(podlist::amount_text(t.weig), QStringLiteral("4.25"));
        QCOMPARE(podlist::amount_text(t.actual), QStringLiteral("3.60"));
        QCOMPARE(podlist::amount_text(t.cc_charge), QStringLiteral("120.50"));
        QCOMPARE(podlist::amount_text(t.cod_charge), QStringLiteral("300.00"));
        QCOMPARE(t.return_slips, 2);

        // An empty list counts nothing and shows zeros.
        RecordSet none;
        // Takes over the columns without any rows, the state of a query that found nothing, so
        // totals() still finds each column it reads.
        none.define(list.fields());
        const podlist::Totals z = podlist::totals(none);
        QCOMPARE(z.waybills, 0);
        QCOMPARE(podlist::amount_text(z.cc_charge), QStringLiteral("0.00"));
    }

    // --- the rules of a print ---------------------------------------------------

    void template_choice_data()
    {
        // The choice depends on the status of the rows, the network and the kind that was queried.
        // The file expected is the complete name, and an empty name means that no template fits.
        QTest::addColumn<QString>("stat_code");
        QTest::addColumn<QString>("network");
        QTest::addColumn<int>("queried");
        QTest::addColumn<QString>("file");
        const int pu = int(Kind::Receive), df = int(Kind::Ship), af = int(Kind::Arrive), od = int(Kind::Deliver),
                  fc = int(Kind::Forecast);
        // For these three the network makes no difference. A DF row normally means a shipping
        // list; queried as 到件預報 it gets the forecast's template instead, so the status alone is
        // not enough.
        for (const char* network : {"na", "qvr", "zjk"}) {
            const QByteArray n(network);
            QTest::newRow(("PU " + n).constData()) << "PU" << network << pu << "s_address_1.frf";
            QTest::newRow(("AF " + n).constData()) << "AF" << network << af << "s_arrive_1.frf";
            QTest::newRow(("DF as 到件預報 " + n).constData()) << "DF" << network << fc << "s_yubao_1.frf";
        }
        // zjk has its own delivery list. qvr, which has a template of its own for shipments,
        // shares the common one here.
        QTest::newRow("OD zjk") << "OD" << "zjk" << od << "s_send_1_zjk.frf";
        QTest::newRow("OD na") << "OD" << "na" << od << "s_send_1.frf";
        QTest::newRow("OD qvr") << "OD" << "qvr" << od << "s_send_1.frf";
        QTest::newRow("DF qvr") << "DF" << "qvr" << df << "s_shipment_2.frf";
        QTest::newRow("DF zjk") << "DF" << "zjk" << df << "s_shipment_2_zjk.frf";
        QTest::newRow("DF na") << "DF" << "na" << df << "s_shipment_1.frf";
        // hvb, like a login without a network, falls back to the common shipping list; an unknown
        // network is no reason to refuse a print.
        QTest::newRow("DF hvb") << "DF" << "hvb" << df << "s_shipment_1.frf";
        QTest::newRow("DF without network") << "DF" << "" << df << "s_shipment_1.frf";
        QTest::newRow("network in capitals") << "OD" << "ZJK" << od << "s_send_1_zjk.frf";
        // The last row's status decides, not the kind in the box.
        QTest::newRow("PU rows queried as 出貨") << "PU" << "na" << df << "s_address_1.frf";
        // The caller gets an empty name, not a default list, for a status outside the four handled
        // above.
        QTest::newRow("a status no list prints") << "BI" << "na" << df << "";
    }

    void template_choice()
    {
        QFETCH(QString, stat_code);
        QFETCH(QString, network);
        QFETCH(int, queried);
        QFETCH(QString, file);
        QCOMPARE(podlist::template_for(stat_code, network, Kind(queried)), file);
    }

    // The two menu entries choose by address alone: true gives the list with the recipient's
    // address, false the one without. The network has no say, unlike with the print button.
    void context_menu_templates()
    {
        QCOMPARE(podlist::shipment_template(true), QStringLiteral("s_shipment_2.frf"));
        QCOMPARE(podlist::shipment_template(false), QStringLiteral("s_shipment_1.frf"));
    }

    // The column compared depends on the kind: the fourth value, the next station, for a shipment,
    // and the third, the station that scanned, for a forecast. A print names one counterpart in
    // its heading, so rows with two of them must give false.
    void one_counterpart_data()
    {
        QTest::addColumn<int>("queried");
        QTest::addColumn<QList<QVariantList>>("rows");
        QTest::addColumn<bool>("one");
        const int df = int(Kind::Ship), fc = int(Kind::Forecast);
        using Rows = QList<QVariantList>;
        QTest::newRow("one next station") << df << Rows{{"J1", "DF", "NA0", "NA1"}, {"J2", "DF", "NA0", "NA1"}} << true;
        QTest::newRow("two next stations") << df << Rows{{"J1", "DF", "NA0", "NA1"}, {"J2", "DF", "NA0", "NB0"}}
                                           << false;
        // Sorted by another column, a second counterpart can sit between two
        // rows of the first.
        QTest::newRow("another one in between")
            << df << Rows{{"J1", "DF", "NA0", "NA1"}, {"J2", "DF", "NA0", "NB0"}, {"J3", "DF", "NA0", "NA1"}} << false;
        // NA1 and na1 with blanks around it are one station: codes are compared trimmed and
        // without regard to capitals.
        QTest::newRow("case and blanks") << df << Rows{{"J1", "DF", "NA0", "NA1"}, {"J2", "DF", "NA0", " na1 "}}
                                         << true;
        QTest::newRow("one row") << df << Rows{{"J1", "DF", "NA0", "NA1"}} << true;
        // No rows means no counterpart, so the answer is false and not a vacuous true.
        QTest::newRow("no rows") << df << Rows{} << false;
        // In both forecast cases the fourth column is NA0 throughout. Only the third differs
        // between them, so comparing the wrong column would make the second case come out true.
        QTest::newRow("到件預報: one station that shipped")
            << fc << Rows{{"J1", "DF", "NA1", "NA0"}, {"J2", "DF", "NA1", "NA0"}} << true;
        QTest::newRow("到件預報: two stations that shipped")
            << fc << Rows{{"J1", "DF", "NA1", "NA0"}, {"J2", "DF", "NB0", "NA0"}} << false;
    }

    void one_counterpart()
    {
        QFETCH(int, queried);
        QFETCH(QList<QVariantList>, rows);
        QFETCH(bool, one);
        auto list = list_rows(rows);
        QCOMPARE(podlist::one_counterpart(*list, Kind(queried)), one);
    }

    // The short form drops the seconds without rounding: 18:30:59 is shown as 18:30. The long form
    // keeps them and joins the two ends with a double hyphen, where the short one has a single
    // hyphen.
    void range_texts()
    {
        const QDateTime from(QDate(2024, 5, 9), QTime(7, 5, 9));
        const QDateTime to(QDate(2024, 5, 10), QTime(18, 30, 59));
        QCOMPARE(podlist::range_text(from, to), QStringLiteral("2024/05/09 07:05-2024/05/10 18:30"));
        QCOMPARE(podlist::range_text_with_seconds(from, to),
                 QStringLiteral("2024/05/09 07:05:09--2024/05/10 18:30:59"));
        // The print time arrives with its caption already in place and passes through unchanged.
        // The lister and the range arrive bare and get their captions 制表人 and 時間範圍 here, so a
        // caller that adds those too would print them twice.
        const auto memos = podlist::memos(QStringLiteral("甲網快遞"), QStringLiteral("CLK"),
                                          QStringLiteral("列印時間：x"), QStringLiteral("r"));
        QCOMPARE(memos, (QList<QPair<QString, QString>>{{"Memo_companyname", "甲網快遞"},
                                                        {"Memo_lister", "制表人：CLK"},
                                                        {"Memo_datetime", "列印時間：x"},
                                                        {"Memo_reachdate", "時間範圍：r"}}));
    }

    // Every list template is declared with the query's columns and the four
    // memos (the template check proves the files against this).
    void templates_are_declared()
    {
        // The columns are compared in order and the memos by name, so a change to
        // podlist::columns() or memo_names() has to be carried into the catalogue entries of all
        // the list templates.
        for (const QString& file : podlist::template_files()) {
            const report::CatalogueEntry* entry = report::catalogue::find(file);
            QVERIFY2(entry, qPrintable(file));
            QCOMPARE(entry->datasets.size(), 1);
            QCOMPARE(entry->datasets.first().name, QStringLiteral("ADOQuery"));
            QCOMPARE(entry->datasets.first().columns, podlist::columns());
            QCOMPARE(entry->memos, podlist::memo_names());
        }
    }

    // --- the window: the query base's rules ---------------------------------------

    void opens_as_registered()
    {
        // Declared before the window, here and in the other window tests, so that it is destroyed
        // after it. Anything the window still shows or asks while closing is then caught by the
        // seam.
        ScriptedSeam seam;
        Window w{open_window()};
        QVERIFY(w.form());
        QCOMPARE(w->objectName(), QStringLiteral("s_podlistform"));
        QCOMPARE(w->windowTitle(), QStringLiteral("清單打印"));
        auto* kinds = child<QComboBox>(w, "ComboBox_code");
        QStringList items;
        for (int i = 0; i < kinds->count(); ++i)
            items << kinds->itemText(i);
        // The box must offer exactly the kinds of this window in their order, with 收件 chosen at
        // the start. The later tests rely on that start when they query without setting a kind.
        QCOMPARE(items, podlist::kind_names());
        QCOMPARE(kinds->currentText(), QStringLiteral("收件"));
        QCOMPARE(child<QLabel>(w, "Label_oper")->text(), QStringLiteral("操  作  員："));
        QCOMPARE(child<QLabel>(w, "Label_sector")->text(), QStringLiteral("交  貨  方："));
        QCOMPARE(child<QLabel>(w, "Label_hub")->text(), QStringLiteral("路        線："));
        // isHidden() tells whether the button itself was hidden, whatever the state of its
        // parents, so the checks do not depend on the window being on the screen.
        QVERIFY(child<QPushButton>(w, "BitBtn_search")->isHidden());
        for (const char* b : {"BitBtn_paper", "BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4"})
            QVERIFY2(!child<QPushButton>(w, b)->isHidden(), b);
        // The period: yesterday to today at the time now.
        QCOMPARE(w.form()->start_time(), period_from);
        // Both ends come from the clock frozen in initTestCase. With the real clock, none of the
        // stored scans would fall into the default period.
        QCOMPARE(w.form()->end_time(), period_to);
        QCOMPARE(child<tdateTimePicker_new>(w, "DateTime_1")->displayFormat(), QStringLiteral("yyyy/MM/dd"));
        QCOMPARE(child<tdateTimePicker_new>(w, "Time1")->displayFormat(), QStringLiteral("HH:mm"));
        // The user's station, and the routes of the cache.
        QCOMPARE(child<QLineEdit>(w, "Edit_loc")->text(), QStringLiteral("甲站"));
        // The edit shows the name, while the query works with the code kept beside it. Both have
        // to be set at the start, or the first query would be refused for want of a station.
        QCOMPARE(w.form()->chosen(Field::Loc).code, QStringLiteral("NA0"));
        auto* hub = child<QComboBox>(w, "ComboBox_hub");
        QCOMPARE(hub->count(), 2);
        QCOMPARE(hub->itemText(0), QStringLiteral("H1"));
        // No route is chosen at first although the box has items; otherwise the first query would
        // silently be limited to H1.
        QCOMPARE(hub->currentText(), QString());
        // The list paper values are read as the window opens.
        QCOMPARE(list_paper(), ListPaper{});
        // The shipping entries hang on the print button only for 出貨, so none are there while the
        // window starts with 收件.
        QVERIFY(child<QPushButton>(w, "BitBtn2")->actions().isEmpty());
    }

    // The right goes by the beginning of the group name, in capitals or not: admin_north and
    // Admin2 pass. ADMI is too short, and XADMIN has the word in the wrong place.
    void station_edit_by_group_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("may_change");
        QTest::newRow("ADMIN") << "ADMIN" << true;
        QTest::newRow("admin_north") << "admin_north" << true;
        QTest::newRow("Admin2") << "Admin2" << true;
        QTest::newRow("ADMI") << "ADMI" << false;
        QTest::newRow("CLERK") << "CLERK" << false;
        QTest::newRow("XADMIN") << "XADMIN" << false;
    }

    void station_edit_by_group()
    {
        QFETCH(QString, group);
        QFETCH(bool, may_change);
        // Set before the window is opened, after init has put the user back into the CLERK group.
        // Tests that have to type into the station edit do the same.
        login().login_group = group;
        ScriptedSeam seam;
        Window w{open_window()};
        QCOMPARE(child<QLineEdit>(w, "Edit_loc")->isEnabled(), may_change);
        QCOMPARE(child<QPushButton>(w, "BitBtn_loc")->isEnabled(), may_change);
    }

    void kind_enables_its_counterpart_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("enabled");
        QTest::newRow("收件") << "收件" << "Edit_sector";
        QTest::newRow("出貨") << "出貨" << "Edit_next";
        QTest::newRow("到件") << "到件" << "Edit_prev";
        QTest::newRow("派件") << "派件" << "Edit_sector1";
        QTest::newRow("到件預報") << "到件預報" << "Edit_prev";
    }

    void kind_enables_its_counterpart()
    {
        QFETCH(QString, kind);
        QFETCH(QString, enabled);
        ScriptedSeam seam;
        Window w{open_window()};
        child<QComboBox>(w, "ComboBox_code")->setCurrentText(kind);
        // All four counterparts are looked at, so this proves that the others are off as well as
        // that the right one is on. The kind decides it alone; 到件 and 到件預報 share the previous
        // station.
        for (const char* name : {"Edit_sector", "Edit_prev", "Edit_next", "Edit_sector1"}) {
            const bool on = enabled == QLatin1String(name);
            QCOMPARE(child<QLineEdit>(w, name)->isEnabled(), on);
            // Each edit has a button whose name differs only in the prefix: Edit_sector1 gives
            // BitBtn_sector1. The two must agree, or a disabled edit could still be filled through
            // its button.
            const QString button = QString::fromLatin1(name).replace(QLatin1String("Edit_"), QLatin1String("BitBtn_"));
            QCOMPARE(child<QPushButton>(w, button)->isEnabled(), on);
        }
        // Only 出貨 offers the shipping lists of the print button.
        const QList<QAction*> menu = child<QPushButton>(w, "BitBtn2")->actions();
        // Other tests trigger these entries by position: 0 is the list with the address, 1 the one
        // without. A changed order would make them print the other list.
        if (kind == QStringLiteral("出貨")) {
            QCOMPARE(menu.size(), 2);
            QCOMPARE(menu.at(0)->text(), QStringLiteral("有收件地址"));
            QCOMPARE(menu.at(1)->text(), QStringLiteral("無收件地址"));
        } else {
            QVERIFY(menu.isEmpty());
        }
    }

    // 裝袋 and other operations of the base leave no counterpart.
    void other_operations_enable_none()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        // The kind is handed to the form directly, without going through the box, so the test
        // covers a text whether or not the box offers it.
        w.form()->apply_operation_kind(QStringLiteral("裝袋"));
        for (const char* name : {"Edit_sector", "Edit_prev", "Edit_next", "Edit_sector1"})
            QVERIFY2(!child<QLineEdit>(w, name)->isEnabled(), name);
    }

    // Choosing 出貨 after 交貨方 was filled empties 交貨方 and its code.
    void kind_change_empties_counterparts()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        // Hands over a choice the way a lookup does, without opening one. The first number is the
        // caller code of the edit, here 31 for 交貨方; lookups_data shows the code of each edit.
        QVERIFY(lookup_return::deliver(31, {QStringLiteral("SA1"), QStringLiteral("外務一")}));
        QCOMPARE(child<QLineEdit>(w, "Edit_sector")->text(), QStringLiteral("外務一"));
        QCOMPARE(w.form()->chosen(Field::Sector).code, QStringLiteral("SA1"));
        child<QComboBox>(w, "ComboBox_code")->setCurrentText(QStringLiteral("出貨"));
        QCOMPARE(child<QLineEdit>(w, "Edit_sector")->text(), QString());
        // The code has to go along with the text. If it stayed, a disabled and empty looking edit
        // would still hold a courier for the next query.
        QCOMPARE(w.form()->chosen(Field::Sector).code, QString());
        QCOMPARE(w.form()->chosen(Field::Sector).name, QString());
        // Going back does not bring it back.
        child<QComboBox>(w, "ComboBox_code")->setCurrentText(QStringLiteral("收件"));
        QCOMPARE(child<QLineEdit>(w, "Edit_sector")->text(), QString());
    }

    // The kind is the one that enables the edit, since a disabled edit cannot take the focus. The
    // station and the operator do not depend on the kind and use 收件.
    void leave_checks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("message");
        QTest::newRow("上一站") << "到件" << "Edit_prev" << "此站點不存在！！！";
        QTest::newRow("下一站") << "出貨" << "Edit_next" << "此站點不存在！！！";
        QTest::newRow("交貨方") << "收件" << "Edit_sector" << "此交貨方不存在！！！";
        QTest::newRow("派件員") << "派件" << "Edit_sector1" << "此派件員不存在！！！";
        QTest::newRow("操作站點") << "收件" << "Edit_loc" << "此操作站點不存在！！！";
        QTest::newRow("操作員") << "收件" << "Edit_oper" << "此操作員不存在！！！";
    }

    // A name typed without the lookup is refused on leaving the field, and
    // the focus stays; the chosen name passes; an empty field clears the
    // chosen code.
    void leave_checks()
    {
        QFETCH(QString, kind);
        QFETCH(QString, edit);
        QFETCH(QString, message);
        // The station edit is among those tested, and it is enabled for ADMIN groups only.
        login().login_group = QStringLiteral("ADMIN");
        ScriptedSeam seam;
        Window w{open_window()};
        QVERIFY(activate(w));
        // Set before the edit is touched: the kind enables its counterpart, and a later change
        // would empty it again.
        child<QComboBox>(w, "ComboBox_code")->setCurrentText(kind);
        auto* e = child<QLineEdit>(w, edit);
        QVERIFY(e->isEnabled());

        e->setFocus();
        // Focus changes arrive through the event loop, so they are waited for with QTRY and not
        // compared at once.
        QTRY_COMPARE(QApplication::focusWidget(), e);
        e->clear();
        // 甲分撥 is a real station in the cached list. It is refused all the same, because what
        // counts is a choice made through the lookup, not whether the name exists.
        type_text(e, QStringLiteral("甲分撥"));
        QTest::keyClick(e, Qt::Key_Tab);
        // Comparing the whole list also proves that the message came once, although returning the
        // focus makes the field active again.
        QTRY_COMPARE(seam.texts(), QStringList{message});
        QCOMPARE(seam.messages().first().title, QStringLiteral("警告"));
        QTRY_COMPARE(QApplication::focusWidget(), e);

        // Chosen through the lookup: leaving is quiet, and the text is trimmed.
        const Field f = field_of(edit);
        // The choice is made first and the text with blanks is set after it, so the field is left
        // with a text that matches the chosen name only once it is trimmed.
        w.form()->choose(f, QStringLiteral("C1"), QStringLiteral("甲分撥"));
        e->setText(QStringLiteral(" 甲分撥 "));
        // Forgets the warning of the first part, so that the check for silence below sees only
        // what happens from here on.
        seam.clear();
        QTest::keyClick(e, Qt::Key_Tab);
        QTRY_VERIFY(QApplication::focusWidget() != e);
        QVERIFY(seam.texts().isEmpty());
        QCOMPARE(e->text(), QStringLiteral("甲分撥"));
        QCOMPARE(w.form()->chosen(f).code, QStringLiteral("C1"));

        // Emptied: the chosen code goes.
        e->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), e);
        // Two blanks count as empty, as the text is trimmed before it is judged. An emptied field
        // is a valid state and gives no warning.
        e->setText(QStringLiteral("  "));
        QTest::keyClick(e, Qt::Key_Tab);
        QTRY_VERIFY(QApplication::focusWidget() != e);
        QVERIFY(seam.texts().isEmpty());
        QCOMPARE(w.form()->chosen(f).code, QString());
    }

    void enter_moves()
    {
        // The last step lands in the station edit, which a clerk's window has disabled and which
        // could not take the focus then.
        login().login_group = QStringLiteral("ADMIN");
        ScriptedSeam seam;
        Window w{open_window()};
        QVERIFY(activate(w));
        // The focus starts in the start date; Enter moves on.
        auto* start = child<QWidget>(w, "DateTime_1");
        QTRY_COMPARE(QApplication::focusWidget(), start);
        QTest::keyClick(start, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), child<QWidget>(w, "Time1"));
        // Enter in the operation box goes to the counterpart it enabled.
        auto* kinds = child<QComboBox>(w, "ComboBox_code");
        kinds->setFocus();
        QTRY_VERIFY(in_box(kinds));
        // setEditText() changes the text without selecting an item, as typing would. Enter
        // therefore has to apply 出貨 first, because Edit_next cannot take the focus until that kind
        // has enabled it.
        kinds->setEditText(QStringLiteral("出貨"));
        // The key goes to whatever holds the focus, which in an editable box is normally its line
        // edit and not the box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), child<QWidget>(w, "Edit_next"));
        // Enter in a counterpart goes back to the station.
        QTest::keyClick(child<QWidget>(w, "Edit_next"), Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), child<QWidget>(w, "Edit_loc"));
        QVERIFY(seam.texts().isEmpty());
    }

    // A text that is not a kind sends the focus back into the box, selected;
    // a kind typed in full is applied when the box is left.
    void operation_box_accepts_only_its_items()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        QVERIFY(activate(w));
        auto* kinds = child<QComboBox>(w, "ComboBox_code");
        kinds->setFocus();
        QTRY_VERIFY(in_box(kinds));
        // The beginning of 出貨, but not a kind. It must not be completed or taken for the nearest
        // item; the text stays as typed and is selected, ready to be overwritten.
        kinds->setEditText(QStringLiteral("出"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(in_box(kinds));
        QCOMPARE(kinds->currentText(), QStringLiteral("出"));
        QCOMPARE(kinds->lineEdit()->selectedText(), QStringLiteral("出"));
        // The refused text has changed nothing: the counterpart of 收件, the last kind applied, is
        // still enabled.
        QVERIFY(child<QLineEdit>(w, "Edit_sector")->isEnabled());

        // Blanks around a full kind are dropped before it is compared, and the box then shows the
        // plain item.
        kinds->setEditText(QStringLiteral(" 派件 "));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(!in_box(kinds));
        QCOMPARE(kinds->currentText(), QStringLiteral("派件"));
        QVERIFY(child<QLineEdit>(w, "Edit_sector1")->isEnabled());
        QVERIFY(!child<QLineEdit>(w, "Edit_sector")->isEnabled());
    }

    // Leaving the kind box sets the titles of the sending station and
    // operating station columns; the sending station shows for 出貨 and
    // 到件預報 after a query.
    void column_titles_follow_the_kind()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        QVERIFY(activate(w));
        auto* grid = child<DataGrid>(w, "DBEh");
        auto* kinds = child<QComboBox>(w, "ComboBox_code");
        // Sets the text and leaves the box with Tab, since the titles follow the leaving. The
        // checks inside return from the lambda only: a failure is recorded, but the test goes on.
        const auto leave_with = [&](const QString& kind) {
            kinds->setFocus();
            QTRY_VERIFY(in_box(kinds));
            kinds->setEditText(kind);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_VERIFY(!in_box(kinds));
        };
        // Confirms which fields stand at positions 4 and 6 before their titles are read, so a
        // rearranged grid fails here and not with a puzzling title.
        QCOMPARE(grid->column(4).field, QStringLiteral("shipp1"));
        QCOMPARE(grid->column(6).field, QStringLiteral("loc_name"));
        leave_with(QStringLiteral("到件預報"));
        QCOMPARE(grid->column(4).title, QStringLiteral("來源/去向"));
        QCOMPARE(grid->column(6).title, QStringLiteral("操作站點"));
        click(w, "BitBtn1");
        // Titles change when the box is left, but whether the sending station is shown is settled
        // by the query. That is why the list is queried before each look at visible.
        QVERIFY(grid->column(4).visible);
        leave_with(QStringLiteral("收件"));
        QCOMPARE(grid->column(4).title, QStringLiteral("寄件站點"));
        QCOMPARE(grid->column(6).title, QStringLiteral("操作站點"));
        click(w, "BitBtn1");
        QVERIFY(!grid->column(4).visible);
        leave_with(QStringLiteral("出貨"));
        click(w, "BitBtn1");
        QVERIFY(grid->column(4).visible);
        QVERIFY(seam.texts().isEmpty());
    }

    // --- the lookups ------------------------------------------------------------------

    void lookups_data()
    {
        // The list kind says which list opens, the caller code which edit asked. Three edits share
        // the station list 1 and are told apart only by 32, 33 and 35, so a mixed-up code would
        // put the station into another edit.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("list_kind");
        QTest::addColumn<int>("caller_code");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("交貨方") << "收件" << "Edit_sector" << 8 << 31 << "CA1" << "甲客戶";
        QTest::newRow("下一站") << "出貨" << "Edit_next" << 1 << 32 << "NB0" << "乙站";
        QTest::newRow("上一站") << "到件" << "Edit_prev" << 1 << 33 << "NA1" << "甲分撥";
        QTest::newRow("派件員") << "派件" << "Edit_sector1" << 3 << 34 << "SA2" << "外務二";
        QTest::newRow("操作站點") << "收件" << "Edit_loc" << 1 << 35 << "NB0" << "乙站";
        QTest::newRow("操作員") << "收件" << "Edit_oper" << 2 << 36 << "ADM" << "管理員";
        QTest::newRow("品名") << "收件" << "Edit_Descr" << 11 << 37 << "P2" << "書";
    }

    // F4 in an edit opens the lookup of its list for this window's caller
    // code; the row chosen there comes back into the edit and the window's
    // values, and the focus goes back into the edit.
    void lookups()
    {
        QFETCH(QString, kind);
        QFETCH(QString, edit);
        QFETCH(int, list_kind);
        QFETCH(int, caller_code);
        QFETCH(QString, code);
        QFETCH(QString, name);
        login().login_group = QStringLiteral("ADMIN");
        ScriptedSeam seam;
        Window w{open_window()};
        QVERIFY(activate(w));
        child<QComboBox>(w, "ComboBox_code")->setCurrentText(kind);
        auto* e = child<QLineEdit>(w, edit);
        e->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), e);

        // Starts outside the valid numbers, so a handler that never met the lookup dialog cannot
        // pass the two comparisons below.
        int seen_kind = -1;
        int seen_code = -1;
        // Queued before the key is pressed, because the dialog opens during the key press and the
        // handler plays the user in it. A wrong dialog or a missing row is answered with a
        // rejection, which then shows up in the comparisons below.
        seam.on_dialog([&](QDialog* d) {
            auto* lookup = qobject_cast<Tsearch_basicdialog*>(d);
            if (!lookup || !lookup->list())
                return int(QDialog::Rejected);
            seen_kind = lookup->list_kind;
            seen_code = lookup->caller_code;
            // Moves the lookup's list to the wanted row; return_choice() below then sends back the
            // current row.
            if (!lookup->list()->locate(QStringLiteral("stano"), code))
                return int(QDialog::Rejected);
            lookup->return_choice();
            return int(QDialog::Accepted);
        });
        QTest::keyClick(e, Qt::Key_F4);
        QCOMPARE(seam.dialogs().size(), 1);
        QCOMPARE(seen_kind, list_kind);
        QCOMPARE(seen_code, caller_code);
        QCOMPARE(e->text(), name);
        // The product is not one of the form's Field values. It has its own pair of members, so
        // field_of(), which would answer Oper for this edit, is not asked.
        if (edit == QLatin1String("Edit_Descr")) {
            QCOMPARE(w.form()->product_name, name);
            QCOMPARE(w.form()->product_code, code);
        } else {
            QCOMPARE(w.form()->chosen(field_of(edit)).code, code);
            QCOMPARE(w.form()->chosen(field_of(edit)).name, name);
        }
        // Asks the window for its own focus child, which holds even if the window has not become
        // active again after the dialog closed.
        QCOMPARE(w->focusWidget(), e);
        QVERIFY(seam.texts().isEmpty());
    }

    // With two list windows open, the choice goes to the one that asked.
    void lookup_writes_into_the_asking_window()
    {
        ScriptedSeam seam;
        // The first window asks although the second was opened later. Both use caller code 31 for
        // 交貨方, so neither the code nor the latest window can be what decides where the choice
        // goes.
        Window first{open_window()};
        Window second{open_window()};
        seam.on_dialog([](QDialog* d) {
            auto* lookup = qobject_cast<Tsearch_basicdialog*>(d);
            if (!lookup || !lookup->list() || !lookup->list()->locate(QStringLiteral("stano"), QStringLiteral("CA1")))
                return int(QDialog::Rejected);
            lookup->return_choice();
            return int(QDialog::Accepted);
        });
        first.form()->BitBtn_sectorClick();
        QCOMPARE(child<QLineEdit>(first, "Edit_sector")->text(), QStringLiteral("甲客戶"));
        QCOMPARE(first.form()->chosen(Field::Sector).code, QStringLiteral("CA1"));
        QCOMPARE(child<QLineEdit>(second, "Edit_sector")->text(), QString());
        QCOMPARE(second.form()->chosen(Field::Sector).code, QString());
    }

    // A disabled counterpart's "..." and F4 open nothing.
    void disabled_lookup_opens_nothing()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        // Called directly, since a click on a disabled button would never reach the slot. With 收件
        // the next station is disabled, and the slot itself has to refuse.
        w.form()->BitBtn_nextClick();
        // The station edit is disabled for the clerk set in init, so F4 must not offer a way
        // around that.
        QTest::keyClick(child<QWidget>(w, "Edit_loc"), Qt::Key_F4);
        QVERIFY(seam.dialogs().isEmpty());
    }

    // --- the window's query -------------------------------------------------------------

    void query_fills_list_and_status()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        click(w, "BitBtn1");
        QVERIFY(seam.texts().isEmpty());
        QCOMPARE(jobnos(w.form()->ADOQuery), (QStringList{"PU003", "PU001", "PU004", "PU002"}));
        // After loading and adding up the totals the list stands on its first row, although the
        // totals had to go through all of them.
        QCOMPARE(w.form()->ADOQuery->record_number(), 1);
        QCOMPARE(w.form()->queried_kind(), std::optional<Kind>(Kind::Receive));
        QStringList status;
        // Seven pairs of caption and value. The numbers are those worked out in totals(), now read
        // from the screen.
        for (int i = 0; i < 14; ++i)
            status << panel_text(w, i);
        QCOMPARE(status, (QStringList{"票數", "4", "件數", "7", "材積重", "4.25", "實重", "3.60", "到付款", "120.50",
                                      "代收款", "300.00", "回單", "2"}));
        auto* bar = child<QStatusBar>(w, "StatusBar1");
        // The caption and value 材積重 are filled like the others but not shown, so panels 4 and 5
        // can be read while being hidden. The next pair starts at 6 and is visible again.
        QVERIFY(statform::panel(bar, 4)->isHidden());
        QVERIFY(statform::panel(bar, 5)->isHidden());
        QVERIFY(!statform::panel(bar, 6)->isHidden());
    }

    void query_criteria_through_the_window_data()
    {
        // A caller code of 0 stands for a case without a lookup. The forecast row uses 33, the
        // previous station, because that is the edit 到件預報 enables.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("caller_code");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("出貨 to NB0") << "出貨" << 32 << "NB0" << "" << QStringList{"DF002"};
        QTest::newRow("到件 from NA1") << "到件" << 33 << "NA1" << "" << QStringList{"AF001"};
        QTest::newRow("派件 by SA1") << "派件" << 34 << "SA1" << "" << QStringList{"OD001"};
        QTest::newRow("到件預報 from NB0") << "到件預報" << 33 << "NB0" << "" << QStringList{"DF202"};
        QTest::newRow("收件 by operator CLK") << "收件" << 36 << "CLK" << "" << QStringList{"PU001"};
        QTest::newRow("收件 on a route typed with blanks") << "收件" << 0 << "" << " h1 "
                                                         << QStringList{"PU003", "PU001"};
    }

    void query_criteria_through_the_window()
    {
        QFETCH(QString, kind);
        QFETCH(int, caller_code);
        QFETCH(QString, code);
        QFETCH(QString, route);
        QFETCH(QStringList, rows);
        ScriptedSeam seam;
        Window w{open_window()};
        // The kind comes before the choice, as changing it empties the counterparts and the
        // delivered code would be lost.
        child<QComboBox>(w, "ComboBox_code")->setCurrentText(kind);
        if (caller_code)
            QVERIFY(lookup_return::deliver(caller_code, {code, QStringLiteral("名")}));
        // Typed text, not an item of the list: the route is taken from the edit line, trimmed and
        // compared without regard to capitals, so h1 with blanks finds H1 and h1.
        child<QComboBox>(w, "ComboBox_hub")->setEditText(route);
        click(w, "BitBtn1");
        QVERIFY(seam.texts().isEmpty());
        QCOMPARE(jobnos(w.form()->ADOQuery), rows);
    }

    // The product chosen through its lookup narrows the list; emptied, it
    // no longer does.
    void query_by_product()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        // The list is narrowed by the name 衣服, which is what the waybills carry in descr. The code
        // P1 is kept with it but appears in no waybill.
        QVERIFY(lookup_return::deliver(37, {QStringLiteral("P1"), QStringLiteral("衣服")}));
        QCOMPARE(child<QLineEdit>(w, "Edit_Descr")->text(), QStringLiteral("衣服"));
        click(w, "BitBtn1");
        QCOMPARE(jobnos(w.form()->ADOQuery), (QStringList{"PU003", "PU002"}));
        QVERIFY(activate(w));
        auto* descr = child<QLineEdit>(w, "Edit_Descr");
        descr->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), descr);
        descr->clear();
        // Emptying the text is not enough; the stored product is dropped when the field is left.
        QTest::keyClick(descr, Qt::Key_Tab);
        QTRY_VERIFY(!descr->hasFocus());
        QCOMPARE(w.form()->product_name, QString());
        click(w, "BitBtn1");
        QCOMPARE(w.form()->ADOQuery->record_count(), 4);
        // A name typed without the lookup is not taken for a product.
        descr->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), descr);
        // 書 is in the product list, but it was typed and not chosen. The field is emptied and the
        // focus moves on, whereas the fields of leave_checks hold the focus and warn.
        type_text(descr, QStringLiteral("書"));
        QTest::keyClick(descr, Qt::Key_Tab);
        QTRY_VERIFY(!descr->hasFocus());
        QCOMPARE(descr->text(), QString());
        QCOMPARE(w.form()->product_name, QString());
    }

    // A user allowed to change the station who empties it gets no list:
    // a hand-over list belongs to one station.
    void query_needs_a_station()
    {
        login().login_group = QStringLiteral("ADMIN");
        ScriptedSeam seam;
        Window w{open_window()};
        QVERIFY(activate(w));
        auto* loc = child<QLineEdit>(w, "Edit_loc");
        loc->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), loc);
        loc->clear();
        QTest::keyClick(loc, Qt::Key_Tab);
        QTRY_VERIFY(!loc->hasFocus());
        // The station code is gone although the field was left without complaint. The refusal
        // comes only with the query.
        QCOMPARE(w.form()->chosen(Field::Loc).code, QString());
        click(w, "BitBtn1");
        QCOMPARE(seam.texts(), QStringList{"請選擇操作站點！！！"});
        QCOMPARE(seam.messages().first().title, QStringLiteral("警告"));
        // The list was never opened, so there is no empty result that could be taken for a station
        // without scans.
        QVERIFY(!w.form()->ADOQuery->is_active());
        QTRY_COMPARE(QApplication::focusWidget(), loc);
    }

    // Offline the query only offers to reconnect.
    void query_offline_asks_to_reconnect()
    {
        login().login_online = false;
        ScriptedSeam seam;
        // The answer is queued before the question comes up. With No, neither a reconnection nor
        // the query follows.
        seam.answer(seam::No);
        Window w{open_window()};
        click(w, "BitBtn1");
        QCOMPARE(seam.texts(), QStringList{"服務器已中斷連接，是否重新連接？"});
        QVERIFY(!w.form()->ADOQuery->is_active());
        // No kind is recorded without a completed query; the value is empty, not 收件.
        QVERIFY(!w.form()->queried_kind());
    }

    // A failed query says so and keeps the rows it had.
    void failed_query_keeps_the_rows()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        click(w, "BitBtn1");
        QCOMPARE(w.form()->ADOQuery->record_count(), 4);
        QString error;
        // The list reads the waybills from this table, so the next query fails in the database
        // while the connection stays good.
        QVERIFY2(db_->exec(QStringLiteral("ALTER TABLE manifest RENAME TO manifest_gone"), &error), qPrintable(error));
        child<QComboBox>(w, "ComboBox_code")->setCurrentText(QStringLiteral("出貨"));
        click(w, "BitBtn1");
        // Renamed back before anything is compared, because a failed comparison leaves the test at
        // once and the following tests share this database.
        QVERIFY2(db_->exec(QStringLiteral("ALTER TABLE manifest_gone RENAME TO manifest"), &error), qPrintable(error));
        QCOMPARE(seam.texts(), QStringList{"查詢數據失敗！！！"});
        QCOMPARE(seam.messages().first().title, QStringLiteral("錯誤"));
        QCOMPARE(jobnos(w.form()->ADOQuery), (QStringList{"PU003", "PU001", "PU004", "PU002"}));
        // The box already says 出貨, but the rows are still those of 收件. The kind kept with the rows
        // is what a print goes by, so it may change only with a successful query.
        QCOMPARE(w.form()->queried_kind(), std::optional<Kind>(Kind::Receive));
        QCOMPARE(panel_text(w, 1), QStringLiteral("4"));
    }

    // --- printing -------------------------------------------------------------------

    // Nothing to print: no message, no preview.
    void print_without_rows()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        click(w, "BitBtn2");
        child<QComboBox>(w, "ComboBox_code")->setCurrentText(QStringLiteral("出貨"));
        // The menu entry exists as soon as the kind is 出貨, with or without a list, so it needs the
        // same silent refusal as the button.
        child<QPushButton>(w, "BitBtn2")->actions().first()->trigger();
        QVERIFY(seam.texts().isEmpty());
        QVERIFY(seam.dialogs().isEmpty());
    }

    // A 出貨 list over two next stations cannot be printed until the next
    // station is chosen; then it prints on the shipping list.
    void shipping_list_needs_one_next_station()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        child<QComboBox>(w, "ComboBox_code")->setCurrentText(QStringLiteral("出貨"));
        click(w, "BitBtn1");
        // DF001, DF003 and DF002: the doubled scan of DF001 counts once, and the child number's
        // scan is not there.
        QCOMPARE(w.form()->ADOQuery->record_count(), 3);
        click(w, "BitBtn2");
        QCOMPARE(seam.texts(), QStringList{"請選擇來源/去向！！！"});
        QCOMPARE(seam.messages().first().title, QStringLiteral("警告"));
        // The menu entry applies the same check as the button, so the warning is now there twice
        // and still no preview has opened.
        child<QPushButton>(w, "BitBtn2")->actions().at(1)->trigger();
        QCOMPARE(seam.texts(), (QStringList{"請選擇來源/去向！！！", "請選擇來源/去向！！！"}));
        QVERIFY(seam.dialogs().isEmpty());

        QVERIFY(lookup_return::deliver(32, {QStringLiteral("NA1"), QStringLiteral("甲分撥")}));
        // Choosing the station alone would not help: the check looks at the rows in the list, and
        // these change only with a new query.
        click(w, "BitBtn1");
        seam.clear();
        // seam.clear() above removed the two warnings, so the empty message list afterwards
        // belongs to this print.
        const Printed p = print(seam, [&] { click(w, "BitBtn2"); });
        QVERIFY(seam.texts().isEmpty());
        QCOMPARE(p.dialog, QStringLiteral("report_preview"));
        QVERIFY2(p.title.contains(QStringLiteral("s_shipment_1.frf"), Qt::CaseInsensitive), qPrintable(p.title));
        QVERIFY(p.text.contains(QStringLiteral("DF001")));
        QVERIFY(p.text.contains(QStringLiteral("DF003")));
        QVERIFY(!p.text.contains(QStringLiteral("DF002")));
    }

    // What a printed list says: the four memos, its rows and its counterpart,
    // its sums; the waybill number as a bar code a scanner reads.
    void printed_list_content()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        child<QComboBox>(w, "ComboBox_code")->setCurrentText(QStringLiteral("出貨"));
        QVERIFY(lookup_return::deliver(32, {QStringLiteral("NA1"), QStringLiteral("甲分撥")}));
        click(w, "BitBtn1");
        const Printed p = print(seam, [&] { click(w, "BitBtn2"); });
        QVERIFY(seam.texts().isEmpty());
        // The expected texts are written without blanks, as in 2024/05/1007:00:00 for a date and a
        // time, because the text from the PDF has them removed as well.
        const QString text = squeezed(p.text);
        // The sums are those of DF001 and DF003: two waybills, weight 1.00 + 4.00 = 5.00 and a
        // collected value of 80.00, which DF003 alone contributes.
        for (const QString& expected :
             {QStringLiteral("甲網快遞"), QStringLiteral("出貨清單"), QStringLiteral("制表人：CLK"),
              QStringLiteral("列印時間：2024/05/1007:00:00"),
              QStringLiteral("時間範圍：2024/05/0907:00-2024/05/1007:00"), QStringLiteral("下一站：甲分撥（NA1）"),
              QStringLiteral("交貨人簽名："), QStringLiteral("接收人簽名："), QStringLiteral("第1頁共1頁"),
              QStringLiteral("2票"), QStringLiteral("5.00"), QStringLiteral("80.00"), QStringLiteral("臺中")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in ") + p.text));
        // Read back as symbology and content, so a wrong type of bar code fails just like a wrong
        // number. The plain text on the page would not prove that the bars can be read.
        const QStringList codes = pdf_barcodes(p.pdf);
        QVERIFY2(codes.contains(QStringLiteral("CODE-128:DF001")), qPrintable(codes.join(',')));
        QVERIFY2(codes.contains(QStringLiteral("CODE-128:DF003")), qPrintable(codes.join(',')));
    }

    // The template and some texts that distinguish it are given for each case. The zjk rows look
    // for the currency columns, and 出貨 qvr for the recipient's address. Blanks in an expected text
    // do not matter, as it is squeezed before the search.
    void print_per_kind_and_network_data()
    {
        QTest::addColumn<QString>("network");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("caller_code");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("texts");
        // PU004 belongs in the print although it has no waybill to fill the other columns.
        QTest::newRow("收件") << "na" << "收件" << 31 << "SA1" << "s_address_1.frf"
                            << QStringList{"收件清單", "交貨方：外務一（SA1）", "PU001", "PU003", "PU004"};
        QTest::newRow("到件") << "na" << "到件" << 33 << "NA1" << "s_arrive_1.frf"
                            << QStringList{"到件清單", "上一站：甲分撥（NA1）", "AF001"};
        QTest::newRow("派件") << "na" << "派件" << 34 << "SA1" << "s_send_1.frf"
                            << QStringList{"派件清單", "派件員：外務一（SA1）", "OD001", "臺北市中山北路10號"};
        QTest::newRow("派件 zjk") << "zjk" << "派件" << 34 << "SA1" << "s_send_1_zjk.frf"
                                << QStringList{"派件清單", "到付幣別", "OD001", "60.00"};
        QTest::newRow("出貨 qvr") << "qvr" << "出貨" << 32 << "NA1" << "s_shipment_2.frf"
                                << QStringList{"出貨清單", "收件地址", "臺中市公益路4號", "DF001"};
        QTest::newRow("出貨 zjk") << "zjk" << "出貨" << 32 << "NA1" << "s_shipment_2_zjk.frf"
                                << QStringList{"出貨清單", "路線", "代收幣別", "DF003"};
        QTest::newRow("到件預報") << "na" << "到件預報" << 33 << "NA1" << "s_yubao_1.frf"
                                << QStringList{"到件預報清單", "發件站點：甲分撥（NA1）", "DF201"};
        // The same template as for na: the forecast has no version for a single network.
        QTest::newRow("到件預報 zjk") << "zjk" << "到件預報" << 33 << "NB0" << "s_yubao_1.frf"
                                    << QStringList{"到件預報清單", "發件站點：乙站（NB0）", "DF202"};
    }

    void print_per_kind_and_network()
    {
        QFETCH(QString, network);
        QFETCH(QString, kind);
        QFETCH(int, caller_code);
        QFETCH(QString, code);
        QFETCH(QString, file);
        QFETCH(QStringList, texts);
        // Set before the window is opened and used by the print to choose the template. The rows
        // do not depend on it.
        login().login_network = network;
        ScriptedSeam seam;
        Window w{open_window()};
        child<QComboBox>(w, "ComboBox_code")->setCurrentText(kind);
        // The name delivered here is a dummy, while the heading is expected to read for instance
        // 外務一（SA1）. The printed name therefore comes from the rows, not from the edit.
        QVERIFY(lookup_return::deliver(caller_code, {code, QStringLiteral("名")}));
        click(w, "BitBtn1");
        // An empty list would print nothing and say nothing, so without this check a wrong query
        // would show up only as a missing PDF.
        QVERIFY(!w.form()->ADOQuery->is_empty());
        const Printed p = print(seam, [&] { click(w, "BitBtn2"); });
        QVERIFY2(seam.texts().isEmpty(), qPrintable(seam.texts().join('\n')));
        QVERIFY2(p.title.contains(file, Qt::CaseInsensitive), qPrintable(p.title));
        const QString text = squeezed(p.text);
        for (const QString& expected : texts)
            QVERIFY2(text.contains(squeezed(expected)), qPrintable(expected + QStringLiteral(" in ") + p.text));
        QVERIFY(text.contains(QStringLiteral("時間範圍：2024/05/0907:00-2024/05/1007:00")));
    }

    // 打印 takes the paper printer.ini names for "清單打印"; the shipping
    // lists of the context menu take the list paper values read as the
    // window opened, and print the range with seconds.
    void print_papers()
    {
        // Two papers with different sizes, so the PDF tells which one was used: 半張 is assigned to
        // 清單打印, while 連續紙 is the current size. The file has to exist before the window opens,
        // since the list paper values are read then.
        QVERIFY(write_printer_ini("[SIZE]\nSIZE=半張,連續紙\nCURRSIZE=連續紙\n清單打印=半張\n"
                                  "[半張]\nPGSIZE=256\nPGWIDTH=2159\nPGHEIGHT=1396\nPGBIN=1\n"
                                  "[連續紙]\nPGSIZE=256\nPGWIDTH=2410\nPGHEIGHT=2794\nPGBIN=7\n"));
        ScriptedSeam seam;
        Window w{open_window()};
        QCOMPARE(list_paper(), (ListPaper{256, 2410, 2794, 7}));
        child<QComboBox>(w, "ComboBox_code")->setCurrentText(QStringLiteral("出貨"));
        QVERIFY(lookup_return::deliver(32, {QStringLiteral("NA1"), QStringLiteral("甲分撥")}));
        click(w, "BitBtn1");

        const Printed button = print(seam, [&] { click(w, "BitBtn2"); });
        QVERIFY(seam.texts().isEmpty());
        // 2159 by 1396 tenths of a millimetre is about 612 by 396 points, the size of 半張.
        compare_size(pdf_page_size(button.pdf), 2159, 1396);

        const QList<QAction*> menu = child<QPushButton>(w, "BitBtn2")->actions();
        const Printed with_address = print(seam, [&] { menu.at(0)->trigger(); });
        QVERIFY2(with_address.title.contains(QStringLiteral("s_shipment_2.frf")), qPrintable(with_address.title));
        // The same rows as before, now on 連續紙: 2410 by 2794 is about 683 by 792 points. The menu
        // entry ignores the paper assigned to 清單打印.
        compare_size(pdf_page_size(with_address.pdf), 2410, 2794);
        const QString text = squeezed(with_address.text);
        QVERIFY2(text.contains(QStringLiteral("時間範圍：2024/05/0907:00:00--2024/05/1007:00:00")),
                 qPrintable(with_address.text));
        QVERIFY(text.contains(QStringLiteral("臺中市公益路4號")));

        const Printed without = print(seam, [&] { menu.at(1)->trigger(); });
        QVERIFY2(without.title.contains(QStringLiteral("s_shipment_1.frf")), qPrintable(without.title));
        compare_size(pdf_page_size(without.pdf), 2410, 2794);
        // The address of DF001 was found on the list with addresses, so its absence here shows
        // that the other template was really used and not just named in the title.
        QVERIFY(!squeezed(without.text).contains(QStringLiteral("臺中市公益路4號")));
        QVERIFY(seam.texts().isEmpty());
    }

    // Without printer.ini the shipping lists print on the defaults, A4 sized.
    void print_papers_without_printer_ini()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        child<QComboBox>(w, "ComboBox_code")->setCurrentText(QStringLiteral("出貨"));
        // One next station is chosen so that the print is not refused; the test is about the paper
        // alone.
        QVERIFY(lookup_return::deliver(32, {QStringLiteral("NB0"), QStringLiteral("乙站")}));
        click(w, "BitBtn1");
        const Printed p = print(seam, [&] { child<QPushButton>(w, "BitBtn2")->actions().at(1)->trigger(); });
        // A4 is 210 by 297 millimetres, about 595 by 842 points. init has removed printer.ini and
        // reset the paper values before this test.
        compare_size(pdf_page_size(p.pdf), 2100, 2970);
    }

    // The shipping lists print only shipping rows.
    void shipping_list_of_other_rows_is_refused()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        // One courier is chosen so that the rows have a single counterpart. The refusal can then
        // only come from their status.
        QVERIFY(lookup_return::deliver(31, {QStringLiteral("SA1"), QStringLiteral("外務一")}));
        click(w, "BitBtn1");
        // The kind is changed without a new query: the shipping entries appear on the button while
        // the list still holds PU rows. That gap is what the check on the rows closes.
        child<QComboBox>(w, "ComboBox_code")->setCurrentText(QStringLiteral("出貨"));
        child<QPushButton>(w, "BitBtn2")->actions().at(0)->trigger();
        QCOMPARE(seam.texts(), QStringList{"請重新查詢，非出貨的數據！！！"});
        QCOMPARE(seam.messages().first().title, QStringLiteral("警告"));
        QVERIFY(seam.dialogs().isEmpty());
    }

    // A forecast from two stations is refused: it names one station that
    // shipped.
    void forecast_needs_one_station()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        child<QComboBox>(w, "ComboBox_code")->setCurrentText(QStringLiteral("到件預報"));
        click(w, "BitBtn1");
        QCOMPARE(jobnos(w.form()->ADOQuery), (QStringList{"DF201", "DF202"}));
        // DF201 was shipped by NA1 and DF202 by NB0. Both go to NA0, so a check on the next
        // station would wrongly let this list through.
        click(w, "BitBtn2");
        QCOMPARE(seam.texts(), QStringList{"請選擇來源/去向！！！"});
        QVERIFY(seam.dialogs().isEmpty());
    }

    void missing_template()
    {
        const QString path = station_->file(QStringLiteral("report_kestrova/s_address_1.frf"));
        // Makes sure the file was there to begin with, otherwise the message below would prove
        // nothing about its removal.
        QVERIFY(QFile::exists(path));
        QVERIFY(QFile::rename(path, path + QStringLiteral(".away")));
        ScriptedSeam seam;
        Window w{open_window()};
        QVERIFY(lookup_return::deliver(31, {QStringLiteral("SA1"), QStringLiteral("外務一")}));
        click(w, "BitBtn1");
        click(w, "BitBtn2");
        // Put back before the messages are compared, so a wrong message does not leave later tests
        // without this template.
        QVERIFY(QFile::rename(path + QStringLiteral(".away"), path));
        QCOMPARE(seam.texts(), QStringList{"s_address_1.frf文件不存在！！！"});
        QCOMPARE(seam.messages().first().title, QStringLiteral("提示"));
        QVERIFY(seam.dialogs().isEmpty());
    }

    // --- export and paper --------------------------------------------------------------

    void export_list()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        // Without rows nothing is asked.
        click(w, "BitBtn3");
        QVERIFY(seam.texts().isEmpty());

        click(w, "BitBtn1");
        const QString file = QDir(app_path(QStringLiteral("excel"))).filePath(QStringLiteral("清單.xlsx"));
        // The answer for the file chooser is queued, as is the handler for the export dialog,
        // because both are asked for while the export runs and nobody is there to answer.
        seam.choose_file(file);
        bool chooser = false;
        // Notes whether the dialog is the export one and presses its button BitBtn2, which starts
        // the export. The check on chooser further down reports any other dialog by name.
        seam.on_dialog([&](QDialog* d) {
            chooser = d->objectName() == QLatin1String("excel_importdialog");
            if (auto* go = d->findChild<QPushButton*>(QStringLiteral("BitBtn2")))
                go->click();
            return int(QDialog::Accepted);
        });
        click(w, "BitBtn3");
        QVERIFY(QDir(app_path(QStringLiteral("excel"))).exists());
        // The dialog is not open yet when the click returns; it comes up later through the event
        // loop, so the next line waits for it. A print preview, in contrast, has been dealt with
        // by the time the click returns.
        QVERIFY(seam.dialogs().isEmpty());
        QTRY_COMPARE(seam.dialogs().size(), 1);
        QVERIFY2(chooser, qPrintable(seam.dialogs().join(',')));
        QVERIFY(QFile::exists(file));
        QCOMPARE(seam.texts(), QStringList{"導出清單成功！！！"});
    }

    void paper_dialog()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        QString key;
        // The key is read inside the handler, while the dialog is sure to exist. The dialog is
        // then rejected, so no paper is chosen.
        seam.on_dialog([&](QDialog* d) {
            if (auto* paper = qobject_cast<Ts_printsize_dialog*>(d))
                key = paper->report_key();
            return int(QDialog::Rejected);
        });
        click(w, "BitBtn_paper");
        QCOMPARE(seam.dialogs(), QStringList{"s_printsize_dialog"});
        // The same key under which print_papers assigns a paper in printer.ini. If the two
        // differed, a paper chosen in the dialog would not reach the print button.
        QCOMPARE(key, QStringLiteral("清單打印"));
    }

private:
    // What print() brings back. The path is filled in even if no file was written; the other three
    // stay empty if no preview opened, so a test fails on its comparisons and not on an invalid
    // read.
    struct Printed {
        QString dialog;
        QString title;
        QString pdf;
        QString text;
    };

    // Runs `action`, which opens the preview; the preview saves its report
    // as a PDF, which is read back.
    Printed print(ScriptedSeam& seam, const std::function<void()>& action)
    {
        // Shared with the handler, which stays queued if no preview opens.
        auto p = std::make_shared<Printed>();
        // A new file for each print. With a fixed name, a print that produced nothing would be
        // judged by the PDF of the one before.
        p->pdf = pdf_dir_.filePath(QStringLiteral("list%1.pdf").arg(++pdfs_));
        // Remembers how many dialogs were seen already, so an earlier dialog is not reported as
        // the preview of this action.
        const int before = seam.dialogs().size();
        // Holds its own share of the result, since it may outlive this call. The seam is held by
        // reference, as it is the seam itself that keeps the handler.
        seam.on_dialog([&seam, p](QDialog* d) {
            p->title = d->windowTitle();
            if (auto* save = d->findChild<QAction*>(QStringLiteral("action_save_pdf"))) {
                // The file name is queued before the save action is triggered, because the action
                // asks for it at once.
                seam.choose_file(p->pdf);
                save->trigger();
            }
            return int(QDialog::Rejected);
        });
        action();
        if (seam.dialogs().size() > before)
            p->dialog = seam.dialogs().last();
        // A missing file gives a warning and an empty text, so the caller's checks fail with the
        // text they were looking for.
        if (QFile::exists(p->pdf))
            p->text = pdf_text(p->pdf);
        else
            qWarning("no PDF written");
        return *p;
    }

    // Blanks and line breaks out, so texts compare whatever layout pdftotext
    // gave them.
    static QString squeezed(QString text)
    {
        // Takes out line breaks and tabs as well as blanks, so a text broken over two lines of a
        // table cell is still found. Expected texts must be free of blanks or go through this too.
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        return text;
    }

    // The expected size is in tenths of a millimetre, as in printer.ini, and the page in points.
    // An inch is 254 tenths or 72 points, so 2159 becomes 2159 / 254 * 72 = 612. The tolerance of
    // one point, about a third of a millimetre, absorbs rounding. A failed check returns from this
    // helper only, and the test goes on.
    static void compare_size(const QSizeF& points, int width_tenths, int height_tenths)
    {
        const double w = width_tenths / 254.0 * 72.0;
        const double h = height_tenths / 254.0 * 72.0;
        QVERIFY2(qAbs(points.width() - w) < 1.0 && qAbs(points.height() - h) < 1.0,
                 qPrintable(QStringLiteral("%1 x %2, expected %3 x %4")
                                .arg(points.width()).arg(points.height()).arg(w).arg(h)));
    }

    // Replaces the whole file and writes the bytes as given, so the Chinese section names keep the
    // encoding of this source. True only if all of the content was accepted.
    bool write_printer_ini(const QByteArray& content)
    {
        QFile f(station_->file(QStringLiteral("printer.ini")));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
    }

    // Any name not listed gives Oper, which is meant for Edit_oper. A new lookup edit has to be
    // added here, or its test would look at the operator's values.
    static Field field_of(const QString& edit)
    {
        if (edit == QLatin1String("Edit_sector"))
            return Field::Sector;
        if (edit == QLatin1String("Edit_prev"))
            return Field::Prev;
        if (edit == QLatin1String("Edit_next"))
            return Field::Next;
        if (edit == QLatin1String("Edit_sector1"))
            return Field::Sector1;
        if (edit == QLatin1String("Edit_loc"))
            return Field::Loc;
        return Field::Oper;
    }

    // A real mouse click, so a disabled button does nothing, as for a user. Tests that want to
    // reach a slot regardless of that call it on the form.
    static void click(QWidget* w, const char* button)
    {
        QTest::mouseClick(child<QPushButton>(w, QLatin1String(button)), Qt::LeftButton);
    }

    // Creates the window by its registered name and shows it through show_mdi_child(). The caller
    // owns the result and hands it to Window, which deletes it. An unknown name gives null.
    QWidget* open_window()
    {
        QWidget* w = form_registry::create(QStringLiteral("s_podlistform"));
        if (!w)
            return nullptr;
        w->resize(1200, 700);
        show_mdi_child(w);
        // Only warns, since many tests need no exposed window; those that work with the focus wait
        // for it in activate().
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("window not exposed");
        return w;
    }

    // Declared in the order of creation, so if cleanupTestCase has not emptied them, C++ destroys
    // them in the same order it uses: modules first, database last.
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<TestStation> station_;
    std::unique_ptr<TDataModule1> module_;
    std::unique_ptr<TDataModule_m> local_;
    // Removed with its PDFs when the test object is destroyed, which is after the last test has
    // read them.
    QTemporaryDir pdf_dir_;
    int pdfs_ = 0;
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below it
// because the test class is declared in this source and not in a header.
QTEST_MAIN(tst_podlist)
#include "tst_podlist.moc"
