// The sign-off monitor against a test database: the detail lists of each
// kind with and without a counterpart, the ratio per counterpart and its
// totals, the kind box and the counterpart edits, the delivery-person
// enquiry, the exports and the refusals. The program clock stands at
// 2024-05-10 07:00, so the period opens as 2024-05-09 07:00 to 2024-05-10
// 07:00.

#include "../operations/scanstation.h"
#include "trywait.h"

#include "datagrid.h"
#include "edit_new.h"
#include "formregistry.h"
#include "gridcolumns.h"
#include "localcache.h"
#include "mdihost.h"
#include "monitorparts.h"
#include "d_track.h"
#include "okmonitor.h"
#include "problem.h"
#include "recordset.h"
#include "s_ok_managefrm.h"
#include "statformparts.h"
#include "testrows.h"
#include "tracking_module.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Looks a widget up by objectName and type together, so a right name with the wrong T is also
// reported missing. Callers dereference the result at once, and the warning is then the last hint
// of which name was wanted.
template <class T>
T* child(const QObject* parent, const QString& name)
{
    T* found = parent ? parent->findChild<T*>(name) : nullptr;
    if (!found)
        qWarning("no %s", qPrintable(name));
    return found;
}

// The fixture times are laid out around this moment: the period reaches back one day from it, so
// moving it takes scans in or out of the lists the tests expect.
const QDateTime now_at(QDate(2024, 5, 10), QTime(7, 0));

// Station NA0 甲站; couriers QA1 to QA3. K01 is signed off twice, K03
// received twice, K04 lies before the period, K05 at another station; K07
// and K08 are shipped towards NA0 (the forecast). K02 becomes a problem
// shipment at the start, entered as the problem window enters one.
const char* const fixture = R"(
INSERT INTO stat (stano, station) VALUES ('NA0', '甲站'), ('NA1', '甲分撥'), ('NB0', '乙站') ON CONFLICT DO NOTHING;
INSERT INTO sector (member, name, loc_code, "group") VALUES
 ('QA1', '外務一', 'NA0', '外務'), ('QA2', '外務二', 'NA0', '外務'), ('QA3', '外務三', 'NA0', '外務');
INSERT INTO pod (mani_id, jobno, stat_code, stat_name, loc_code, loc_name, ctrno, ctrname, "date", pcs, operator) VALUES
 ('b1',  'K01', 'PU', '', 'NA0', '甲站', 'QA1', '外務一', '2024-05-09 09:00', 1, 'CLK'),
 ('b2',  'K02', 'PU', '', 'NA0', '甲站', 'QA1', '外務一', '2024-05-09 10:00', 2, 'CLK'),
 ('b3',  'K03', 'PU', '', 'NA0', '甲站', 'QA2', '外務二', '2024-05-09 10:30', 1, 'CLK'),
 ('b4',  'K03', 'PU', '', 'NA0', '甲站', 'QA2', '外務二', '2024-05-09 11:00', 1, 'CLK'),
 ('b5',  'K04', 'PU', '', 'NA0', '甲站', 'QA1', '外務一', '2024-05-09 06:00', 1, 'CLK'),
 ('b6',  'K05', 'PU', '', 'NB0', '乙站', 'QA1', '外務一', '2024-05-09 09:00', 1, 'NBU'),
 ('b7',  'K06', 'DF', '', 'NA0', '甲站', 'NB0', '乙站', '2024-05-09 12:00', 1, 'CLK'),
 ('b8',  'K07', 'DF', '', 'NB0', '乙站', 'NA0', '甲站', '2024-05-09 12:00', 1, 'NBU'),
 ('b9',  'K08', 'DF', '', 'NA1', '甲分撥', 'NA0', '甲站', '2024-05-09 13:00', 1, 'NA1U'),
 ('b10', 'K09', 'AF', '', 'NA0', '甲站', 'NA1', '甲分撥', '2024-05-09 14:00', 1, 'CLK'),
 ('b11', 'K10', 'OD', '', 'NA0', '甲站', 'QA3', '外務三', '2024-05-09 14:30', 1, 'CLK'),
 ('b12', 'K02', 'OD', '', 'NA0', '甲站', 'QA3', '外務三', '2024-05-09 15:30', 1, 'CLK'),
 ('o1',  'K01', 'OK', '王', 'NB0', '乙站', '', '', '2024-05-09 15:00', 1, 'OPX'),
 ('o2',  'k01', 'OK', '李', 'NB0', '乙站', '', '', '2024-05-09 16:00', 1, 'OPY'),
 ('o3',  'K03', 'OK', '陳', 'NA0', '甲站', '', '', '2024-05-09 17:00', 1, 'OPZ'),
 ('o4',  'K06', 'OK', '林', 'NB0', '乙站', '', '', '2024-05-09 18:00', 1, 'OPX'),
 ('o5',  'K08', 'OK', '張', 'NA0', '甲站', '', '', '2024-05-09 18:00', 1, 'OPZ');
INSERT INTO manifest (jobno, datem, custno, pcs, dest, enaddr2) VALUES
 ('K01', '2024-05-09 08:00', 'NA0', 1, 'KHH', '高雄'),
 ('K02', '2024-05-09 08:00', 'NA0', 2, 'TPE', '臺北');
)";

// Reads one column from top to bottom, a null as an empty string. A null or closed record set
// gives an empty list just as an open one without rows does, so a test that must tell these apart
// asks is_active() as well.
QStringList column_values(const RecordSet* rows, const QString& name)
{
    QStringList out;
    for (int row = 0; rows && rows->is_active() && row < rows->record_count(); ++row) {
        const QVariant v = rows->value(row, name);
        out << (v.isNull() ? QString() : v.toString());
    }
    return out;
}

// Matches the field without regard to case; a grid that lacks the column gives an empty title,
// which fails the comparison with an expected one.
QString column_title(const DataGrid* grid, const QString& field)
{
    for (int i = 0; i < grid->column_count(); ++i)
        if (grid->column(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return grid->column(i).title;
    return {};
}

// False for a hidden column and for one the grid does not have.
bool column_shown(const DataGrid* grid, const QString& field)
{
    for (int i = 0; i < grid->column_count(); ++i)
        if (grid->column(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return grid->column(i).visible;
    return false;
}

// The eight panels are four pairs, a caption at each even index and its figure after it: 票數 at 0
// and its count at 1, up to the share at 7.
QStringList panels(const QStatusBar* bar)
{
    QStringList out;
    for (int i = 0; i < 8; ++i)
        out << statform::panel(bar, i)->text();
    return out;
}

// Owns the opened window for the length of a test. The QPointer goes null if the window is
// destroyed earlier, and deleting null does nothing, so it is not deleted twice. The tests declare
// it after the ScriptedSeam, so it is destroyed first and the seam outlives the window.
struct Window {
    QPointer<QWidget> w;
    ~Window() { delete w.data(); }
    QWidget* operator->() const { return w; }
    operator QWidget*() const { return w; }
    // Null when no window was created or when it is of another class, which opens_as_registered
    // checks before the rest.
    Ts_ok_manageForm* form() const { return qobject_cast<Ts_ok_manageForm*>(w); }
};

}  // namespace

// The tests share one database and one station, filled once, but each opens its own window. A test
// that changes shared state must put it back: database rights by itself, the login values through
// init().
class tst_okmonitor : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. The window is later created by its registered name, and K02's
    // problem must be stored before a test lists the waybills, or the nots column would have
    // nothing to show.
    void initTestCase()
    {
        QString why;
        QVERIFY2(env_.start(now_at, fixture, &why), qPrintable(why));
        register_tracking();

        // The problem procedure as the problem window calls it, as the clerk.
        QVERIFY(env_.log_in(QStringLiteral("CLK")));
        Tproblem_manage problem(&env_.module->ADOConnection);
        problem.mani_id = QStringLiteral("k02problem");
        // Lower case while the scans hold K02: the flag must still appear on K02's row.
        problem.jobno = QStringLiteral("k02");
        // The day and the time of day go in separately: midnight of the date here, and the clock
        // as four digits of text in stat_time.
        problem.stat_date = QDateTime(now_at.date(), QTime(0, 0));
        problem.stat_time = QStringLiteral("0701");
        problem.loc_code = QStringLiteral("NA0");
        problem.loc_name = QStringLiteral("甲站");
        problem.operator_ = QStringLiteral("CLK");
        problem.date = now_at;
        problem.dialog = QStringLiteral("外箱破損");
        problem.status = problem::status_open;
        problem.subject = QStringLiteral("關於k02的問題件通知");
        // Asks for the problem row itself to be stored; the flag tests depend on that row.
        problem.issave = true;
        DbError error;
        QCOMPARE(problem.enter(&error), int(Tproblem_manage::recorded));
        QVERIFY2(!error.is_error(), qPrintable(error.text));
    }

    void cleanupTestCase()
    {
        env_.stop();
    }

    // Runs before each test function and again before each of its data rows. The reset comes first
    // so that nothing a test left behind survives, such as the login_online = false set in
    // refusals().
    void init()
    {
        reset_login_values();
        LoginValues& l = login();
        l.login_userid = QStringLiteral("CLK");
        l.login_group = QStringLiteral("ADMIN");
        // The station whose scans the window lists: its name fills Edit_custno on opening, and the
        // fixture scans at NB0 and NA1 count as other stations' scans.
        l.login_station_code = QStringLiteral("NA0");
        l.login_station_name = QStringLiteral("甲站");
        l.login_station_type = QStringLiteral("3");
        l.login_online = true;
    }

    void opens_as_registered()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        QVERIFY(w.form());
        QCOMPARE(w->windowTitle(), QStringLiteral("簽收監控"));
        auto* kinds = child<QComboBox>(w, "ComboBox_code");
        QStringList items;
        for (int i = 0; i < kinds->count(); ++i)
            items << kinds->itemText(i);
        // The extra parentheses are needed: QCOMPARE is a macro, and the preprocessor would
        // otherwise split its arguments at the commas inside the braces.
        QCOMPARE(items, (QStringList{"收件", "出貨", "到件", "派件", "到件預報"}));
        QCOMPARE(kinds->currentText(), QStringLiteral("收件"));
        QCOMPARE(w.form()->period.from(), now_at.addDays(-1));
        QCOMPARE(w.form()->period.to(), now_at);
        QCOMPARE(child<QLineEdit>(w, "Edit_custno")->text(), QStringLiteral("甲站"));
        auto* pages = child<QTabWidget>(w, "PageControl1");
        QCOMPARE(pages->tabText(0), QStringLiteral("簽收明細"));
        QCOMPARE(pages->tabText(1), QStringLiteral("簽收比例"));
        QCOMPARE(pages->currentIndex(), 0);
        QVERIFY(child<QGroupBox>(w, "GroupBox_all")->isVisible());
        QVERIFY(child<QGroupBox>(w, "GroupBox_no")->isVisible());
        // The ratio grid and its totals bar start out of sight; they appear with the second tab
        // below.
        QVERIFY(!child<QWidget>(w, "DBEh")->isVisible());
        QVERIFY(!child<QWidget>(w, "StatusBar2")->isVisible());
        QCOMPARE(child<QPushButton>(w, "BitBtn_excel")->text(), QStringLiteral("簽收比例"));
        for (const char* on : {"BitBtn_all", "BitBtn_no", "BitBtn_od"})
            QVERIFY2(child<QWidget>(w, on)->isEnabled(), on);
        QVERIFY(!child<QWidget>(w, "BitBtn_excel")->isEnabled());
        // isHidden() is true only for a widget hidden itself, whereas !isVisible() would also pass
        // for one whose parent is not shown.
        for (const char* hidden : {"BitBtn_add", "BitBtn_save", "BitBtn_edit", "BitBtn_delete", "BitBtn_print"})
            QVERIFY2(child<QWidget>(w, hidden)->isHidden(), hidden);
        QVERIFY(child<QWidget>(w, "Edit_sector")->isEnabled());
        for (const char* off : {"Edit_prev", "Edit_next", "Edit_sector1", "BitBtn_prev"})
            QVERIFY2(!child<QWidget>(w, off)->isEnabled(), off);
        auto* no = child<DataGrid>(w, "DBEh_no");
        QCOMPARE(column_title(no, "datem"), QStringLiteral("運單時間"));
        // stat_date may exist as a hidden column, while stat_code must not be in the grid at all,
        // hence the different check after it.
        QVERIFY(!column_shown(no, "stat_date"));
        QCOMPARE(grid_column_by_field(no, QStringLiteral("stat_code")), -1);
        // Before a query the figures read 0, the share too, without a percent sign.
        QCOMPARE(panels(child<QStatusBar>(w, "StatusBar2")),
                 (QStringList{"票數", "0", "已簽收票數", "0", "未簽收票數", "0", "簽收比例", "0"}));

        // The ratio tab shows the ratio grid and its totals.
        pages->setCurrentIndex(1);
        // Switching the tab swaps the buttons as well: the ratio export becomes usable and the two
        // detail exports and the courier enquiry are switched off.
        QVERIFY(!child<QGroupBox>(w, "GroupBox_all")->isVisible());
        QVERIFY(child<QWidget>(w, "DBEh")->isVisible());
        QVERIFY(child<QWidget>(w, "StatusBar2")->isVisible());
        QVERIFY(child<QWidget>(w, "BitBtn_excel")->isEnabled());
        for (const char* off : {"BitBtn_all", "BitBtn_no", "BitBtn_od"})
            QVERIFY2(!child<QWidget>(w, off)->isEnabled(), off);
    }

    // A kind enables its counterpart edit, clears the others and sets the
    // counterpart titles.
    void operation_kinds_data()
    {
        // The edit column names the one counterpart edit, of four, that the kind leaves enabled;
        // ratio_titles are the headings of ctrno, ename and co in the ratio grid.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("ratio_titles");
        QTest::newRow("收件") << "收件" << "Edit_sector" << "交貨方" << QStringList{"交貨方代號", "交貨方", "收件票數"};
        QTest::newRow("出貨") << "出貨" << "Edit_next" << "下一站" << QStringList{"下一站代號", "下一站", "出貨票數"};
        QTest::newRow("到件") << "到件" << "Edit_prev" << "上一站" << QStringList{"上一站代號", "上一站", "到件票數"};
        QTest::newRow("派件") << "派件" << "Edit_sector1" << "派件員"
                              << QStringList{"派件員代號", "派件員", "派件票數"};
        // The forecast shares the edit and the titles of 到件, since its counterpart is also the
        // station the shipment comes from.
        QTest::newRow("到件預報") << "到件預報" << "Edit_prev" << "上一站"
                                  << QStringList{"上一站代號", "上一站", "到件票數"};
    }

    void operation_kinds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, edit);
        QFETCH(QString, title);
        QFETCH(QStringList, ratio_titles);
        ScriptedSeam seam;
        Window w{open_window()};
        // Gives the window a chosen courier first, so that a change of kind has something to
        // clear.
        w.form()->sector->choose(QStringLiteral("QA1"), QStringLiteral("外務一"));
        child<QComboBox>(w, "ComboBox_code")->setCurrentText(kind);
        for (const char* name : {"Edit_sector", "Edit_prev", "Edit_next", "Edit_sector1"}) {
            const bool on = edit == QLatin1String(name);
            QCOMPARE(child<QWidget>(w, name)->isEnabled(), on);
            if (!on)
                QVERIFY(child<QLineEdit>(w, name)->text().isEmpty());
        }
        // 收件 is the kind the window opens with, so selecting it changes nothing and the chosen
        // courier stays. For the other kinds the code must go along with the text, or it would
        // remain behind an empty edit.
        if (kind != QStringLiteral("收件"))
            QVERIFY(w.form()->sector->code().isEmpty());
        QCOMPARE(column_title(child<DataGrid>(w, "DBGridEh1"), "ctrname"), title);
        QCOMPARE(column_title(child<DataGrid>(w, "DBEh_no"), "ctrname"), title);
        auto* ratio = child<DataGrid>(w, "DBEh");
        QCOMPARE((QStringList{column_title(ratio, "ctrno"), column_title(ratio, "ename"), column_title(ratio, "co")}),
                 ratio_titles);
    }

    // 簽收明細: every scan with each sign-off (K01 twice), and those without;
    // the caption counts both.
    void details_data()
    {
        // An empty counterpart means no restriction. The expected numbers stand in the order of
        // the scan times, with one entry per listed row, not per waybill.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("counterpart");
        QTest::addColumn<QStringList>("all");
        QTest::addColumn<QStringList>("no_sign");
        // Four scans give five rows: K01 has one scan and two sign-offs (one stored as k01), so
        // two rows; K02 has no sign-off and still gives one; K03 has two scans and one sign-off,
        // so two. K04 at 06:00 lies before 07:00, and K05 was scanned at NB0.
        QTest::newRow("收件") << "收件" << "" << QStringList{"K01", "K01", "K02", "K03", "K03"} << QStringList{"K02"};
        QTest::newRow("收件 from QA2") << "收件" << "QA2" << QStringList{"K03", "K03"} << QStringList{};
        QTest::newRow("出貨") << "出貨" << "" << QStringList{"K06"} << QStringList{};
        // The one shipment out of NA0, K06, goes to NB0, so both lists are empty and the query
        // must still succeed.
        QTest::newRow("出貨 to NA1") << "出貨" << "NA1" << QStringList{} << QStringList{};
        QTest::newRow("到件") << "到件" << "" << QStringList{"K09"} << QStringList{"K09"};
        // K10 comes before K02 because it was scanned at 14:30 and K02 at 15:30; sorting by number
        // would turn them round.
        QTest::newRow("派件") << "派件" << "" << QStringList{"K10", "K02"} << QStringList{"K10", "K02"};
        // The forecast reads the shipping scans of other stations that name NA0 as their
        // counterpart: K07 from NB0 and K08 from NA1. Only K08 has a sign-off.
        QTest::newRow("到件預報") << "到件預報" << "" << QStringList{"K07", "K08"} << QStringList{"K07"};
        // Here the counterpart is compared with the station that made the scan, not with the
        // station named in it as for 出貨, because the forecast looks at the shipment from the
        // receiving end.
        QTest::newRow("到件預報 from NA1") << "到件預報" << "NA1" << QStringList{"K08"} << QStringList{};
    }

    void details()
    {
        QFETCH(QString, kind);
        QFETCH(QString, counterpart);
        QFETCH(QStringList, all);
        QFETCH(QStringList, no_sign);
        ScriptedSeam seam;
        Window w{open_window()};
        child<QComboBox>(w, "ComboBox_code")->setCurrentText(kind);
        // Must follow the choice of kind: the kind decides which edit is the counterpart, and
        // changing it clears the others.
        if (!counterpart.isEmpty())
            w.form()->counterpart(w.form()->operation_kind())->choose(counterpart, counterpart);
        click(w, "bitbtn_server");
        // A message box would mean a refusal or a failed query, and its text is then shown as the
        // reason.
        QVERIFY2(seam.texts().isEmpty(), qPrintable(seam.texts().join('|')));
        QCOMPARE(column_values(w.form()->ADOQuery_all, "jobno"), all);
        QCOMPARE(column_values(w.form()->ADOQuery_no, "jobno"), no_sign);
        // The caption counts rows: for 收件 without a counterpart it says 5 and 1, although only
        // three waybills are listed.
        QCOMPARE(w->windowTitle(), QStringLiteral("簽收監控  共%1筆，未簽收單%2筆").arg(all.size()).arg(no_sign.size()));
    }

    // The sign-off and waybill columns: a waybill without a manifest row
    // shows nots 0 and no destination; K02's problem shows.
    void detail_columns()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        click(w, "bitbtn_server");
        const RecordSet* all = w.form()->ADOQuery_all;
        // The rows are K01, K01, K02, K03, K03. In this result stat_code holds the operator who
        // entered the sign-off, status the name signed and stat_stat the station of the sign-off;
        // K02, unsigned, is empty in each. K01's two sign-offs come in time order, 15:00 before
        // 16:00.
        QCOMPARE(column_values(all, "stat_code"), (QStringList{"OPX", "OPY", "", "OPZ", "OPZ"}));
        QCOMPARE(column_values(all, "status"), (QStringList{"王", "李", "", "陳", "陳"}));
        QCOMPARE(column_values(all, "stat_stat"), (QStringList{"乙站", "乙站", "", "甲站", "甲站"}));
        // K03 has no manifest row, so its two rows have an empty destination but are still listed.
        QCOMPARE(column_values(all, "dest"), (QStringList{"KHH", "KHH", "TPE", "", ""}));
        QCOMPARE(column_values(all, "enaddr2").at(2), QStringLiteral("臺北"));
        QCOMPARE(all->value(2, QStringLiteral("nots")).toBool(), true);
        QCOMPARE(all->value(3, QStringLiteral("nots")).toBool(), false);
        // A null would also read as false through toBool(), so this check is what proves that the
        // query delivers a real 0.
        QVERIFY(!all->value(3, QStringLiteral("nots")).isNull());
        QCOMPARE(column_values(all, "ctrname").at(0), QStringLiteral("外務一"));
        // datem is the time of the scan, 09:00, and not the manifest's own datem, which is 08:00
        // for K01.
        QCOMPARE(all->value(0, QStringLiteral("datem")).toDateTime(), QDateTime(QDate(2024, 5, 9), QTime(9, 0)));
    }

    // 問題件 is one truth: the monitor ticks it where track search does, for
    // a problem entered through the problem procedure, and for no other.
    void problem_flag_as_track_search_shows_it_data()
    {
        QTest::addColumn<QString>("jobno");
        QTest::addColumn<bool>("problem");
        // Both waybills have a manifest row and a scan within the period, so the entered problem
        // is what sets them apart.
        QTest::newRow("problem entered") << "K02" << true;
        QTest::newRow("no problem") << "K01" << false;
    }

    void problem_flag_as_track_search_shows_it()
    {
        QFETCH(QString, jobno);
        QFETCH(bool, problem);
        ScriptedSeam seam;
        Window w{open_window()};
        click(w, "bitbtn_server");
        const RecordSet* all = w.form()->ADOQuery_all;
        // Takes the first row of the waybill; K01 has two because of its two sign-offs.
        const int row = column_values(all, "jobno").indexOf(jobno);
        QVERIFY(row >= 0);
        QCOMPARE(all->value(row, QStringLiteral("nots")).toBool(), problem);

        // Asks track search for the same waybill directly, without its window. The header must be
        // exactly one row, and its nots must agree with the monitor's.
        Tzz_track_track header(&env_.module->ADOConnection);
        header.table_type = track::header_table;
        header.jobno_type = track::waybill;
        header.jobno = jobno;
        header.operator_ = QStringLiteral("CLK");
        DbError error;
        QVERIFY2(header.open(&error), qPrintable(error.text));
        QCOMPARE(header.result().row_count(), 1);
        QCOMPARE(header.result().value(0, QStringLiteral("nots")).toBool(), problem);
    }

    // 簽收比例 per counterpart: every scan counts (K03 twice), unsigned are
    // those whose waybill has no sign-off anywhere; the totals below.
    void ratio()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        // Runs the details first, so that the ratio run has a caption and detail lists it could
        // wrongly disturb.
        click(w, "bitbtn_server");
        const QString details_caption = w->windowTitle();
        child<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
        click(w, "bitbtn_server");
        QVERIFY2(seam.texts().isEmpty(), qPrintable(seam.texts().join('|')));
        const RecordSet* rows = w.form()->ADOQuery;
        QCOMPARE(column_values(rows, "ctrno"), (QStringList{"QA1", "QA2"}));
        QCOMPARE(column_values(rows, "ename"), (QStringList{"外務一", "外務二"}));
        // QA1 has K01 and K02, one of them signed: 2, 1, 1 and 50%. QA2 has K03 scanned twice,
        // both counted as signed: 2, 2, 0 and 100%. K01's second sign-off does not count again, so
        // the total is 4 here against 5 detail rows.
        QCOMPARE(column_values(rows, "co"), (QStringList{"2", "2"}));
        QCOMPARE(column_values(rows, "co1"), (QStringList{"1", "2"}));
        QCOMPARE(column_values(rows, "cou"), (QStringList{"1", "0"}));
        // The share comes as text padded on the left to eleven characters, so the figures line up
        // in the column.
        QCOMPARE(column_values(rows, "per"), (QStringList{"        50%", "       100%"}));
        // The total share is worked out from the sums, 3 of 4, not read from a row.
        QCOMPARE(panels(child<QStatusBar>(w, "StatusBar2")),
                 (QStringList{"票數", "4", "已簽收票數", "3", "未簽收票數", "1", "簽收比例", "75%"}));
        // The caption and the detail lists stay.
        QCOMPARE(w->windowTitle(), details_caption);
        QCOMPARE(w.form()->ADOQuery_all->record_count(), 5);

        // Stations name the counterparts of the other kinds; an empty
        // result writes the totals 0.
        child<QComboBox>(w, "ComboBox_code")->setCurrentText(QStringLiteral("出貨"));
        click(w, "bitbtn_server");
        QCOMPARE(column_values(rows, "ename"), QStringList{"乙站"});
        QCOMPARE(column_values(rows, "per"), QStringList{"       100%"});
        // No scan belongs to this station, so the query succeeds without rows; the check that the
        // set is active tells this from a failed run. The last panel then reads 0, although
        // okmonitor::totals gives an empty share for an empty set.
        w.form()->station->choose(QStringLiteral("ZZ9"), QStringLiteral("無站"));
        click(w, "bitbtn_server");
        QVERIFY(rows->is_active());
        QCOMPARE(rows->record_count(), 0);
        QCOMPARE(panels(child<QStatusBar>(w, "StatusBar2")),
                 (QStringList{"票數", "0", "已簽收票數", "0", "未簽收票數", "0", "簽收比例", "0"}));

        // A run of the details closes the ratio list.
        child<QTabWidget>(w, "PageControl1")->setCurrentIndex(0);
        // Puts the real station back, so the details run is an ordinary one.
        w.form()->station->choose(QStringLiteral("NA0"), QStringLiteral("甲站"));
        click(w, "bitbtn_server");
        QVERIFY(!rows->is_active());
    }

    // The forecast can be chosen on the ratio tab; it is the query button that refuses it, before
    // the ratio list is opened.
    void ratio_refuses_forecast()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        child<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
        child<QComboBox>(w, "ComboBox_code")->setCurrentText(QStringLiteral("到件預報"));
        click(w, "bitbtn_server");
        QCOMPARE(seam.texts(), QStringList{"不能統計到件預報的簽收比例！！！"});
        QCOMPARE(seam.messages().first().title, QStringLiteral("警告"));
        QVERIFY(!w.form()->ADOQuery->is_active());
    }

    // The signed share of the totals, a half to the even neighbour.
    void ratio_totals_data()
    {
        QTest::addColumn<QList<int>>("co");
        QTest::addColumn<QList<int>>("co1");
        QTest::addColumn<QString>("share");
        // 1 of 8 is 12.5, and the even neighbour is 12; rounding halves up would give 13.
        QTest::newRow("12.5") << QList<int>{8} << QList<int>{1} << "12%";
        // The rows are summed before dividing: 3 of 8 is 37.5, which goes to the even 38.
        // Averaging the row shares of 40 and 33.3 would give 37.
        QTest::newRow("37.5") << QList<int>{5, 3} << QList<int>{2, 1} << "38%";
        QTest::newRow("66.7") << QList<int>{3} << QList<int>{2} << "67%";
        // Without rows there is nothing to divide by, and the share stays empty.
        QTest::newRow("none") << QList<int>{} << QList<int>{} << "";
    }

    void ratio_totals()
    {
        QFETCH(QList<int>, co);
        QFETCH(QList<int>, co1);
        QFETCH(QString, share);
        QList<QVariantList> rows;
        int sum = 0;
        int signed_sum = 0;
        for (int i = 0; i < co.size(); ++i) {
            rows << QVariantList{co.at(i), co1.at(i), co.at(i) - co1.at(i)};
            sum += co.at(i);
            signed_sum += co1.at(i);
        }
        RecordSet set;
        // Feeds the totals from a record set built by hand, so the arithmetic is tested without
        // window or database.
        set.load(rows_of({field("co", FieldKind::Integer), field("co1", FieldKind::Integer),
                          field("cou", FieldKind::Integer)},
                         rows));
        const okmonitor::Totals t = okmonitor::totals(set);
        // The casts are needed because QCOMPARE accepts only two values of the same type.
        QCOMPARE(t.co, qint64(sum));
        QCOMPARE(t.co1, qint64(signed_sum));
        QCOMPARE(t.cou, qint64(sum - signed_sum));
        QCOMPARE(t.share, share);
    }

    // 派件員: the delivering station and courier of the current waybill.
    void delivery_person()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        click(w, "BitBtn_od");  // nothing listed: nothing asked
        QVERIFY(seam.texts().isEmpty());
        click(w, "bitbtn_server");
        RecordSet* all = w.form()->ADOQuery_all;
        // Row 2 of the list tested in detail_columns(). The enquiry follows the current row of the
        // full list; K02 has a delivery scan by QA3 at NA0, while K03 in row 3 has none.
        QVERIFY(all->set_current(2));  // K02
        click(w, "BitBtn_od");
        QVERIFY(all->set_current(3));  // K03, never delivered
        click(w, "BitBtn_od");
        QCOMPARE(seam.texts(), (QStringList{"K02 派件站所:甲站,派件員:外務三", "此件還未派件！！！"}));
        QCOMPARE(seam.messages().at(0).title, QStringLiteral("警告"));
        QCOMPARE(seam.messages().at(1).title, QStringLiteral("警告"));

        seam.clear();
        QString error;
        // Taking the right away makes the server refuse the enquiry, which gives the failure
        // message in place of "not yet delivered".
        QVERIFY2(env_.db->exec(QStringLiteral("REVOKE EXECUTE ON FUNCTION st_kestrova_okmanage_od FROM kestrova_station"),
                               &error),
                 qPrintable(error));
        w.form()->ADOQuery_all->set_current(2);
        click(w, "BitBtn_od");
        // The right is given back before the messages are compared: a failing QCOMPARE leaves the
        // function at once, and later tests would then run without it.
        QVERIFY(env_.db->exec(QStringLiteral("GRANT EXECUTE ON FUNCTION st_kestrova_okmanage_od TO kestrova_station")));
        QCOMPARE(seam.texts(), QStringList{"查詢派件員失敗！！！"});
        QCOMPARE(seam.messages().first().title, QStringLiteral("錯誤"));
    }

    // The kind box takes only its items: another text goes back; Enter on
    // an item moves to the counterpart edit of the kind.
    void kind_box()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        // Keyboard focus needs an active window; without this the focus checks below could not
        // succeed.
        QVERIFY(scanstation::activate(w));
        auto* box = child<QComboBox>(w, "ComboBox_code");
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        // Text that is no item is judged when the box loses the focus: the focus comes back and
        // the kind is still 收件.
        box->setEditText(QStringLiteral("別的"));
        child<QWidget>(w, "Edit_custno")->setFocus();
        QTRY_VERIFY(box->hasFocus());
        QCOMPARE(w.form()->operation_kind(), okmonitor::Kind::Receiving);
        // Blanks around an item's text do not matter; Enter takes it as 派件.
        box->setEditText(QStringLiteral(" 派件 "));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(w.form()->operation_kind(), okmonitor::Kind::Delivery);
        QTRY_COMPARE(QApplication::focusWidget(), child<QWidget>(w, "Edit_sector1"));
        // Enter there goes to the current station.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), child<QWidget>(w, "Edit_custno"));
    }

    // A counterpart typed by hand is refused with the kind's message.
    void typed_counterpart_data()
    {
        // The row names are the counterpart titles. The two station edits share one message, and
        // 到件預報 has no row of its own because it uses Edit_prev like 到件.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("message");
        QTest::newRow("交貨方") << "收件" << "Edit_sector" << "此交貨方不存在！！！";
        QTest::newRow("下一站") << "出貨" << "Edit_next" << "此站點不存在！！！";
        QTest::newRow("上一站") << "到件" << "Edit_prev" << "此站點不存在！！！";
        QTest::newRow("派件員") << "派件" << "Edit_sector1" << "此派件員不存在！！！";
    }

    void typed_counterpart()
    {
        QFETCH(QString, kind);
        QFETCH(QString, edit);
        QFETCH(QString, message);
        ScriptedSeam seam;
        Window w{open_window()};
        QVERIFY(scanstation::activate(w));
        child<QComboBox>(w, "ComboBox_code")->setCurrentText(kind);
        auto* e = child<QLineEdit>(w, edit);
        e->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e));
        // setText() changes the text without choosing an entry, as typing would; the check comes
        // when the focus leaves the edit.
        e->setText(QStringLiteral("某某"));
        child<QWidget>(w, "Edit_custno")->setFocus();
        QTRY_COMPARE(seam.texts(), QStringList{message});
        QCOMPARE(seam.messages().first().title, QStringLiteral("警告"));
        // After the warning the focus returns to the refused edit, so the user can correct it.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e));
    }

    // Each step provokes one refusal and expects exactly one message, which is why the seam is
    // cleared in between.
    void refusals()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        child<QLineEdit>(w, "Edit_custno")->clear();
        click(w, "bitbtn_server");
        QCOMPARE(seam.texts(), QStringList{"當前站點不能為空！！！"});
        child<QLineEdit>(w, "Edit_custno")->setText(QStringLiteral("甲站"));
        seam.clear();
        // Moves the end to 2024-05-07 07:00, two days before the start.
        child<QDateTimeEdit>(w, "datetime2")->setDate(now_at.date().addDays(-3));
        click(w, "bitbtn_server");
        QCOMPARE(seam.texts(), QStringList{monitor::text_period_reversed});
        seam.clear();
        // The period is still reversed here, yet only the lost connection is reported, so that
        // check comes before the one on the period.
        login().login_online = false;
        click(w, "bitbtn_server");
        QCOMPARE(seam.texts(), QStringList{"服務器已經中斷，請重新連接！！！"});
        // A refused run opens no list and leaves the caption without counts, unlike the failed
        // query in the next test.
        QVERIFY(!w.form()->ADOQuery_all->is_active());
        QCOMPARE(w->windowTitle(), QStringLiteral("簽收監控"));
    }

    // A query the server refuses: zero counts in the caption and the error.
    void failed_query()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        QString error;
        // The lists need the manifest table, so withdrawing the right to read it makes the query
        // fail on the server after the window's own checks have passed.
        QVERIFY2(env_.db->exec(QStringLiteral("REVOKE SELECT ON manifest FROM kestrova_station"), &error),
                 qPrintable(error));
        click(w, "bitbtn_server");
        // Given back before the comparisons, since a failing one would end the test and leave the
        // table closed to the tests after it.
        QVERIFY(env_.db->exec(QStringLiteral("GRANT SELECT ON manifest TO kestrova_station")));
        // One message for the whole run, although there are two lists.
        QCOMPARE(seam.texts(), QStringList{"查詢數據失敗！！！"});
        QCOMPARE(seam.messages().first().title, QStringLiteral("錯誤"));
        QCOMPARE(w->windowTitle(), QStringLiteral("簽收監控  共0筆，未簽收單0筆"));
        QVERIFY(!w.form()->ADOQuery_all->is_active());
        QVERIFY(!w.form()->ADOQuery_no->is_active());
    }

    // 全部 and 未簽收 export their list after the file is chosen; nothing
    // while the list is empty.
    void export_lists_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("全部") << "BitBtn_all";
        QTest::newRow("未簽收") << "BitBtn_no";
    }

    void export_lists()
    {
        QFETCH(QString, button);
        ScriptedSeam seam;
        Window w{open_window()};
        // Nothing has been queried yet, so the button must not open the export dialog. The text
        // made by qPrintable lives until the end of the call, which is long enough for click().
        click(w, qPrintable(button));
        QVERIFY(seam.dialogs().isEmpty());
        click(w, "bitbtn_server");
        QTemporaryDir dir;
        // Sets the answer to the file question beforehand; the temporary directory removes the
        // file when the test ends.
        seam.choose_file(dir.filePath(QStringLiteral("ok.xlsx")));
        click(w, qPrintable(button));
        QTRY_COMPARE(seam.dialogs(), QStringList{"excel_importdialog"});
    }

private:
    // Sends a real mouse press and release, so a disabled button does not react, just as for a
    // user.
    static void click(QWidget* w, const char* button)
    {
        QTest::mouseClick(child<QPushButton>(w, QLatin1String(button)), Qt::LeftButton);
    }

    // Creates the window by its registered name and shows it in the MDI host. The caller owns it
    // and hands it to a Window. It waits for the window to be exposed because the visibility and
    // focus checks need it on screen; a timeout only warns.
    QWidget* open_window()
    {
        QWidget* w = form_registry::create(QStringLiteral("s_ok_manageForm"));
        if (!w)
            return nullptr;
        w->resize(1300, 800);
        show_mdi_child(w);
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("window not exposed");
        return w;
    }

    // One station for the whole class: its db carries the changes of rights, and its module holds
    // the connection used to enter the problem and to run the track search.
    ScanStation env_;
};

// Supplies main() with a QApplication, which widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_okmonitor)
#include "tst_okmonitor.moc"
