// The manifest scan monitor against a test database: scans and waybills
// written as a small fixture, both pages' queries with their conditions,
// the column sets, the station rules, the refusals (no station, a reversed
// period, offline, a failed query) and the export. The program clock stands
// at 2024-05-10 07:00, so both periods open as 2024-05-09 07:00 to
// 2024-05-10 07:00.

#include "appclock.h"
#include "apppath.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "datamodule_m.h"
#include "edit_new.h"
#include "formregistry.h"
#include "localcache.h"
#include "loginvalues.h"
#include "mdihost.h"
#include "monitorrules.h"
#include "operations_module.h"
#include "recordset.h"
#include "s_maniout_managefrm.h"
#include "scanstation.h"
#include "scriptedseam.h"
#include "search_basicdlg.h"
#include "testrows.h"
#include "testserver.h"
#include "teststation.h"
#include "trywait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using Field = Ts_podprintForm::Field;

namespace {

template <class T>
T* child(const QObject* parent, const QString& name)
{
    T* found = parent ? parent->findChild<T*>(name) : nullptr;
    if (!found)
        qWarning("no %s", qPrintable(name));
    return found;
}

const QDateTime now_at(QDate(2024, 5, 10), QTime(7, 0));

// Station NA0 甲站 is the user's; "站'1" a station whose code holds a quote
// and a Chinese letter. Scans of the period 2024-05-09 07:00 to 05-10 07:00.
const char* const fixture = R"(
INSERT INTO pod (mani_id, jobno, stat_code, loc_code, loc_name, ctrno, ctrname, "date", pcs, operator, remark) VALUES
 ('s1',  'PUX01', 'PU', 'NA0', '甲站', 'SA1', '外務一', '2024-05-09 09:00', 1, 'CLK', 'r1'),
 ('s2',  'PUX02', 'PU', 'NA0', '甲站', 'SA2', '外務二', '2024-05-09 10:00', 1, 'ADM', ''),
 ('s3',  'PUM01', 'PU', 'NA0', '甲站', 'SA1', '外務一', '2024-05-09 11:00', 1, 'CLK', ''),
 ('s4',  'PUM02', 'PU', 'NA0', '甲站', 'SA1', '外務一', '2024-05-09 11:30', 2, 'CLK', ''),
 ('s5',  'PUX03', 'PU', 'NA0', '甲站', 'SA1', '外務一', '2024-05-09 06:59:59', 1, 'CLK', ''),
 ('s6',  'PUX04', 'PU', 'NA0', '甲站', 'SA1', '外務一', '2024-05-10 07:00', 1, 'CLK', ''),
 ('s7',  'PUX05', 'PU', 'NB0', '乙站', 'SB1', '外務乙', '2024-05-09 09:00', 1, 'NBU', ''),
 ('s8',  'DFX01', 'DF', 'NA0', '甲站', 'NA1', '甲分撥', '2024-05-09 12:00', 1, 'CLK', ''),
 ('s9',  'DFX02', 'DF', 'NA0', '甲站', 'NB0', '乙站', '2024-05-09 13:00', 1, 'CLK', ''),
 ('s10', 'OKX01', 'OK', 'NA0', '甲站', 'SA1', '外務一', '2024-05-09 14:00', 1, 'CLK', ''),
 ('s11', 'Q''中%1', 'AF', '站''1', '引號站', 'NA0', '甲站', '2024-05-09 15:00', 1, 'CLK', ''),
 ('s12', 'WB002', 'PU', 'NA0', '甲站', 'SA1', '外務一', '2024-05-09 12:00', 2, 'CLK', ''),
 ('s13', 'WB003', 'PU', 'NA0', '甲站', 'SA1', '外務一', '2024-05-09 12:00', 1, 'CLK', ''),
 ('s14', 'WB003', 'DF', 'NA0', '甲站', 'NA1', '甲分撥', '2024-05-09 13:00', 2, 'CLK', ''),
 ('s15', 'WB003', 'AF', 'NA1', '甲分撥', 'NA0', '甲站', '2024-05-09 18:00', 1, 'NA1U', ''),
 ('s16', 'WB004', 'PU', 'NA0', '甲站', 'SA1', '外務一', '2024-05-13 07:00:01', 1, 'CLK', ''),
 ('s17', 'WB005', 'PU', 'NA0', '甲站', 'SA1', '外務一', '2024-05-12 06:00', 1, 'CLK', '');
INSERT INTO manifest (jobno, datem, custno, shipp1, hub, pcs, clno, shipp, product, actual, cc, cur) VALUES
 ('PUM01', '2024-05-08 10:00', 'NA0', '甲站', 'H1', 3, 'C1', '甲客戶', 'SPX', 1.00, 'PP', ''),
 ('PUM02', '2024-05-08 10:00', 'NA0', '甲站', 'H1', 2, 'C1', '甲客戶', 'SPX', 1.00, 'PP', ''),
 ('WB001', '2024-05-09 08:00', 'NA0', '甲站', 'H1', 2, 'C1', '甲客戶', 'SPX', 1.00, 'PP', ''),
 ('WB002', '2024-05-09 09:00', 'NA0', '甲站', 'H10', 2, 'C1', '甲客戶', 'SPX', 1.00, 'PP', ''),
 ('WB003', '2024-05-09 10:00', 'NA0', '甲站', 'H1', 3, 'C1', '甲客戶', 'SPX', 1.00, 'PP', ''),
 ('WB004', '2024-05-09 11:00', 'NA0', '甲站', 'H1', 1, 'C1', '甲客戶', 'SPX', 1.00, 'PP', ''),
 ('WB005', '2024-05-09 12:00', 'NA0', '甲站', 'H1', 1, 'C1', '甲客戶', 'SPX', 1.00, 'PP', ''),
 ('WB006', '2024-05-09 13:00', 'NB0', '乙站', 'H2', 1, 'C2', '乙客戶', 'DOX', 1.00, 'PP', ''),
 ('WB007', '2024-05-09 06:00', 'NA0', '甲站', 'H1', 1, 'C1', '甲客戶', 'SPX', 1.00, 'PP', ''),
 ('WB008', '2024-05-09 14:00', 'NA0', '甲站', 'H%1', 1, 'C1', '甲客戶', 'SPX', 1.00, 'PP', ''),
 ('WB009', '2024-05-09 15:00', 'NA0', '甲站', 'H10', 1, 'C1', '甲客戶', 'SPX', 1.00, 'PP', '');
)";

QStringList column_values(const RecordSet* rows, const QString& name)
{
    QStringList out;
    for (int row = 0; rows && rows->is_active() && row < rows->record_count(); ++row) {
        const QVariant v = rows->value(row, name);
        out << (v.isNull() ? QString() : v.toString());
    }
    return out;
}

bool column_shown(const DataGrid* grid, const QString& field)
{
    for (int i = 0; i < grid->column_count(); ++i)
        if (grid->column(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return grid->column(i).visible;
    qWarning("no column %s", qPrintable(field));
    return false;
}

QString column_title(const DataGrid* grid, const QString& field)
{
    for (int i = 0; i < grid->column_count(); ++i)
        if (grid->column(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return grid->column(i).title;
    return {};
}

void write_cache(const QString& name, const QList<FieldDef>& fields, const QList<QVariantList>& rows)
{
    QString error;
    QVERIFY2(write_cache_file(cache_file_path(name), rows_of(fields, rows), &error), qPrintable(error));
}

struct Window {
    QPointer<QWidget> w;
    ~Window() { delete w.data(); }
    QWidget* operator->() const { return w; }
    operator QWidget*() const { return w; }
    Ts_maniout_manageForm* form() const { return qobject_cast<Ts_maniout_manageForm*>(w); }
};

}  // namespace

class tst_maniout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(env_.start(now_at, fixture, &why), qPrintable(why));
        const QList<FieldDef> code_name = {field("stano", FieldKind::Text, 20), field("station", FieldKind::Text, 40)};
        write_cache("stat", code_name, {{"NA0", "甲站"}, {"NA1", "甲分撥"}, {"NB0", "乙站"}});
        write_cache("hub", code_name, {{"H1", "北線"}, {"H10", "北十線"}, {"H2", "南線"}});
    }

    void cleanupTestCase()
    {
        env_.stop();
    }

    void init()
    {
        reset_login_values();
        LoginValues& l = login();
        l.login_userid = QStringLiteral("CLK");
        l.login_group = QStringLiteral("CLERK");
        l.login_station_code = QStringLiteral("NA0");
        l.login_station_name = QStringLiteral("甲站");
        l.login_station_type = QStringLiteral("3");
        l.login_network = QStringLiteral("na");
        l.login_online = true;
    }

    void opens_as_registered()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        QVERIFY(w.form());
        QCOMPARE(w->objectName(), QStringLiteral("s_maniout_manageForm"));
        QCOMPARE(w->windowTitle(), QStringLiteral("貨單監控"));
        auto* pages = child<QTabWidget>(w, "PageControl1");
        QCOMPARE(pages->count(), 2);
        QCOMPARE(pages->tabText(0), QStringLiteral("有貨無單"));
        QCOMPARE(pages->tabText(1), QStringLiteral("有單無貨"));
        QCOMPARE(pages->currentIndex(), 0);
        auto* kinds = child<QComboBox>(w, "ComboBox_code");
        QStringList items;
        for (int i = 0; i < kinds->count(); ++i)
            items << kinds->itemText(i);
        QCOMPARE(items, (QStringList{"收件", "出貨", "到件", "派件", "簽收"}));
        QCOMPARE(kinds->currentText(), QStringLiteral("收件"));
        for (const char* hidden : {"BitBtn_search", "BitBtn2", "Status_pod"})
            QVERIFY2(child<QWidget>(w, hidden)->isHidden(), hidden);
        for (const char* shown : {"BitBtn1", "BitBtn3", "BitBtn4"})
            QVERIFY2(child<QWidget>(w, shown)->isVisible(), shown);
        // Both periods: yesterday to today at the time now.
        QCOMPARE(w.form()->start_time(), now_at.addDays(-1));
        QCOMPARE(w.form()->end_time(), now_at);
        QCOMPARE(w.form()->waybill_start_time(), now_at.addDays(-1));
        QCOMPARE(w.form()->waybill_end_time(), now_at);
        QCOMPARE(child<QLineEdit>(w, "Edit_loc")->text(), QStringLiteral("甲站"));
        QCOMPARE(child<QLineEdit>(w, "Edit_station")->text(), QStringLiteral("甲站"));
        QCOMPARE(w.form()->sender_station().code, QStringLiteral("NA0"));
        auto* hub = child<QComboBox>(w, "combobox_hub");
        QCOMPARE(hub->count(), 3);
        QCOMPARE(hub->currentText(), QString());
        QCOMPARE(child<QCheckBox>(w, "CheckBox_ds")->text(), QStringLiteral("短少"));
    }

    // The operating station by the group rule; the sender station by it
    // too, except in the network zjk, where it stays open.
    void station_rules_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("network");
        QTest::addColumn<bool>("operating");
        QTest::addColumn<bool>("sender");
        QTest::newRow("admin_north") << "admin_north" << "na" << true << true;
        QTest::newRow("ADMI") << "ADMI" << "na" << false << false;
        QTest::newRow("clerk in zjk") << "CLERK" << "zjk" << false << true;
        QTest::newRow("clerk in ZJK") << "CLERK" << "ZJK" << false << true;
    }

    void station_rules()
    {
        QFETCH(QString, group);
        QFETCH(QString, network);
        QFETCH(bool, operating);
        QFETCH(bool, sender);
        login().login_group = group;
        login().login_network = network;
        ScriptedSeam seam;
        Window w{open_window()};
        QCOMPARE(child<QWidget>(w, "Edit_loc")->isEnabled(), operating);
        QCOMPARE(child<QWidget>(w, "BitBtn_loc")->isEnabled(), operating);
        QCOMPARE(child<QWidget>(w, "Edit_station")->isEnabled(), sender);
        QCOMPARE(child<QWidget>(w, "BitBtn_station")->isEnabled(), sender);
    }

    // 有貨無單: scans of the kind at the station in the period, by date;
    // without 短少 those without a waybill, with it those whose waybill has
    // more pieces.
    void scans_without_waybill_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("short_pieces");
        QTest::addColumn<int>("counterpart_field");  // -1: none
        QTest::addColumn<QString>("counterpart");
        QTest::addColumn<QString>("operator_id");
        QTest::addColumn<QStringList>("jobnos");
        const int none = -1;
        // Both ends of the period are included; a second early is not;
        // another station's scan is not; a waybill with all pieces is not.
        QTest::newRow("收件") << "收件" << false << none << "" << "" << QStringList{"PUX01", "PUX02", "PUX04"};
        QTest::newRow("收件 短少") << "收件" << true << none << "" << "" << QStringList{"PUM01", "WB003"};
        QTest::newRow("收件 交貨方 SA1") << "收件" << false << int(Field::Sector) << "SA1" << ""
                                        << QStringList{"PUX01", "PUX04"};
        QTest::newRow("收件 by ADM") << "收件" << false << none << "" << "ADM" << QStringList{"PUX02"};
        QTest::newRow("出貨") << "出貨" << false << none << "" << "" << QStringList{"DFX01", "DFX02"};
        QTest::newRow("出貨 to NB0") << "出貨" << false << int(Field::Next) << "NB0" << "" << QStringList{"DFX02"};
        QTest::newRow("出貨 短少") << "出貨" << true << none << "" << "" << QStringList{"WB003"};
        QTest::newRow("簽收") << "簽收" << false << none << "" << "" << QStringList{"OKX01"};
        QTest::newRow("派件: none") << "派件" << false << none << "" << "" << QStringList{};
    }

    void scans_without_waybill()
    {
        QFETCH(QString, operation);
        QFETCH(bool, short_pieces);
        QFETCH(int, counterpart_field);
        QFETCH(QString, counterpart);
        QFETCH(QString, operator_id);
        QFETCH(QStringList, jobnos);
        ScriptedSeam seam;
        Window w{open_window()};
        child<QComboBox>(w, "ComboBox_code")->setCurrentText(operation);
        child<QCheckBox>(w, "CheckBox_ds")->setChecked(short_pieces);
        if (counterpart_field >= 0)
            w.form()->choose(Field(counterpart_field), counterpart, counterpart);
        if (!operator_id.isEmpty())
            w.form()->choose(Field::Oper, operator_id, operator_id);
        click(w, "BitBtn1");
        QVERIFY2(seam.texts().isEmpty(), qPrintable(seam.texts().join('|')));
        QCOMPARE(column_values(w.form()->ADOQuery, "jobno"), jobnos);
        QCOMPARE(w->windowTitle(), QStringLiteral("貨單監控----有貨無單共%1筆").arg(jobnos.size()));
        for (const QString& type : column_values(w.form()->ADOQuery, "type"))
            QCOMPARE(type, operation);
        if (short_pieces && !jobnos.isEmpty())
            QVERIFY(!w.form()->ADOQuery->value(0, QStringLiteral("mpcs")).isNull());
    }

    // The scan columns are shown and the waybill's hidden; the counterpart
    // titles follow the operation, and 簽收 hides them.
    void scan_page_columns()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        auto* grid = child<DataGrid>(w, "DBEh");
        child<QComboBox>(w, "ComboBox_code")->setCurrentText(QStringLiteral("出貨"));
        click(w, "BitBtn1");
        for (const char* f : {"date", "JOBNO", "TYPE", "LOC_CODE", "LOC_NAME", "CTRNO", "CTRNAME", "OPERATOR", "PCS",
                              "mpcs", "REMARK", "hub"})
            QVERIFY2(column_shown(grid, f), f);
        for (const char* f : {"jobno1", "datem1", "custno1", "mpcs1", "pcs1", "tran_name1", "MANI_ID", "REFNO"})
            QVERIFY2(!column_shown(grid, f), f);
        QCOMPARE(column_title(grid, "CTRNO"), QStringLiteral("下一站代號"));
        QCOMPARE(column_title(grid, "CTRNAME"), QStringLiteral("下一站"));

        child<QComboBox>(w, "ComboBox_code")->setCurrentText(QStringLiteral("簽收"));
        click(w, "BitBtn1");
        QVERIFY(!column_shown(grid, "CTRNO"));
        QVERIFY(!column_shown(grid, "CTRNAME"));
        child<QComboBox>(w, "ComboBox_code")->setCurrentText(QStringLiteral("收件"));
        click(w, "BitBtn1");
        QVERIFY(column_shown(grid, "CTRNO"));
        QCOMPARE(column_title(grid, "CTRNAME"), QStringLiteral("交貨方"));
    }

    // A station code, a waybill number with a quote, "%" and Chinese are
    // values like any other.
    void quoted_station_code()
    {
        login().login_group = QStringLiteral("ADMIN");
        ScriptedSeam seam;
        Window w{open_window()};
        w.form()->choose(Field::Loc, QStringLiteral("站'1"), QStringLiteral("引號站"));
        child<QComboBox>(w, "ComboBox_code")->setCurrentText(QStringLiteral("到件"));
        click(w, "BitBtn1");
        QVERIFY2(seam.texts().isEmpty(), qPrintable(seam.texts().join('|')));
        QCOMPARE(column_values(w.form()->ADOQuery, "jobno"), QStringList{"Q'中%1"});
    }

    // 有單無貨: waybills of the period by time; scans count from two days
    // before to two days after it.
    void waybills_without_scan_data()
    {
        QTest::addColumn<bool>("any_station");
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("prefix");
        QTest::addColumn<bool>("short_pieces");
        QTest::addColumn<QStringList>("jobnos");
        QTest::addColumn<QStringList>("scanned");
        // WB004's only scan came three days after the period: not scanned.
        // WB005's came within two days: scanned. WB007 lies before the period.
        QTest::newRow("own station") << false << "" << false << false
                                     << QStringList{"WB001", "WB004", "WB008", "WB009"} << QStringList{"", "", "", ""};
        QTest::newRow("every station") << true << "" << false << false
                                       << QStringList{"WB001", "WB004", "WB006", "WB008", "WB009"}
                                       << QStringList{"", "", "", "", ""};
        QTest::newRow("route H1") << false << "H1" << false << false << QStringList{"WB001", "WB004"}
                                  << QStringList{"", ""};
        QTest::newRow("routes beginning H1") << false << "H1" << true << false
                                             << QStringList{"WB001", "WB004", "WB009"} << QStringList{"", "", ""};
        QTest::newRow("routes beginning H%") << false << "H%" << true << false << QStringList{"WB008"}
                                             << QStringList{""};
        QTest::newRow("route H%1") << false << "H%1" << false << false << QStringList{"WB008"} << QStringList{""};
        // WB003 (3 pieces) scanned with 1 and 2: one row per piece count;
        // WB002 and WB005 scanned with all pieces: none.
        QTest::newRow("短少") << false << "" << false << true << QStringList{"WB003", "WB003"}
                              << QStringList{"1", "2"};
    }

    void waybills_without_scan()
    {
        QFETCH(bool, any_station);
        QFETCH(QString, route);
        QFETCH(bool, prefix);
        QFETCH(bool, short_pieces);
        QFETCH(QStringList, jobnos);
        QFETCH(QStringList, scanned);
        login().login_group = QStringLiteral("ADMIN");
        ScriptedSeam seam;
        Window w{open_window()};
        child<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
        if (any_station)
            child<QLineEdit>(w, "Edit_station")->clear();
        child<QComboBox>(w, "combobox_hub")->setEditText(route);
        child<QCheckBox>(w, "CheckBox1")->setChecked(prefix);
        child<QCheckBox>(w, "CheckBox2")->setChecked(short_pieces);
        click(w, "BitBtn1");
        QVERIFY2(seam.texts().isEmpty(), qPrintable(seam.texts().join('|')));
        QCOMPARE(column_values(w.form()->ADOQuery, "jobno1"), jobnos);
        QStringList pieces = column_values(w.form()->ADOQuery, "pcs1");
        pieces.sort();
        QCOMPARE(pieces, scanned);
        QCOMPARE(w->windowTitle(), QStringLiteral("貨單監控----有單無貨共%1筆").arg(jobnos.size()));
    }

    void waybill_page_columns()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        auto* grid = child<DataGrid>(w, "DBEh");
        child<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
        click(w, "BitBtn1");
        for (const char* f : {"jobno1", "datem1", "custno1", "shipp11", "clno1", "shipp1", "product1", "mpcs1", "pcs1",
                              "weig1", "actual1", "CC1", "cc_charge1", "cur1", "cod_charge1", "tran_code1",
                              "tran_name1", "hub"})
            QVERIFY2(column_shown(grid, f), f);
        for (const char* f : {"date", "JOBNO", "TYPE", "LOC_CODE", "CTRNAME", "OPERATOR", "PCS", "mpcs", "REMARK"})
            QVERIFY2(!column_shown(grid, f), f);
        QCOMPARE(w.form()->ADOQuery->value(0, QStringLiteral("shipp11")).toString(), QStringLiteral("甲站"));
    }

    // The operating station is required on both pages; nothing is queried.
    void operating_station_required_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("有貨無單") << 0;
        QTest::newRow("有單無貨") << 1;
    }

    void operating_station_required()
    {
        QFETCH(int, page);
        login().login_group = QStringLiteral("ADMIN");
        ScriptedSeam seam;
        Window w{open_window()};
        child<QLineEdit>(w, "Edit_loc")->clear();
        child<QTabWidget>(w, "PageControl1")->setCurrentIndex(page);
        click(w, "BitBtn1");
        QCOMPARE(seam.texts(), QStringList{"請選擇操作站點！！！"});
        QCOMPARE(seam.messages().first().title, QStringLiteral("警告"));
        QVERIFY(!w.form()->ADOQuery->is_active());
    }

    // A period that ends before it starts is refused with a message.
    void reversed_period_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("scan period") << 0;
        QTest::newRow("waybill period") << 1;
    }

    void reversed_period()
    {
        QFETCH(int, page);
        ScriptedSeam seam;
        Window w{open_window()};
        child<QTabWidget>(w, "PageControl1")->setCurrentIndex(page);
        const char* end_date = page == 0 ? "DateTime_2" : "DateTime4";
        auto* end = child<QDateTimeEdit>(w, end_date);
        end->setDate(now_at.date().addDays(-2));
        click(w, "BitBtn1");
        QCOMPARE(seam.texts(), QStringList{monitor::text_period_reversed});
        QCOMPARE(seam.messages().first().title, QStringLiteral("警告"));
        QVERIFY(!w.form()->ADOQuery->is_active());
    }

    // Offline the query asks to reconnect and queries nothing.
    void offline_asks_to_reconnect()
    {
        login().login_online = false;
        ScriptedSeam seam;
        seam.answer(seam::No);
        Window w{open_window()};
        click(w, "BitBtn1");
        QCOMPARE(seam.messages().size(), 1);
        QVERIFY(!w.form()->ADOQuery->is_active());
        QCOMPARE(w->windowTitle(), QStringLiteral("貨單監控"));
    }

    // A query the server refuses: the error, and the count 0 in the caption.
    void failed_query()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        click(w, "BitBtn1");
        QVERIFY(w.form()->ADOQuery->is_active());
        QString error;
        QVERIFY2(env_.db->exec(QStringLiteral("REVOKE SELECT ON manifest FROM kestrova_station"), &error),
                 qPrintable(error));
        click(w, "BitBtn1");
        QVERIFY(env_.db->exec(QStringLiteral("GRANT SELECT ON manifest TO kestrova_station")));
        QCOMPARE(seam.texts(), QStringList{"無法查詢到數據,請重新查詢!!!"});
        QCOMPARE(seam.messages().first().title, QStringLiteral("錯誤"));
        QCOMPARE(w->windowTitle(), QStringLiteral("貨單監控----有貨無單共0筆"));
        QVERIFY(!w.form()->ADOQuery->is_active());
    }

    // The sender station comes from its lookup only: a typed name is
    // refused on leaving, an emptied edit means every station.
    void sender_station_lookup()
    {
        login().login_group = QStringLiteral("ADMIN");
        ScriptedSeam seam;
        Window w{open_window()};
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        child<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
        auto* e = child<QLineEdit>(w, "Edit_station");
        e->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), e);
        seam.on_dialog([](QDialog* d) {
            auto* lookup = qobject_cast<Tsearch_basicdialog*>(d);
            if (!lookup || !lookup->list() || lookup->list_kind != 1
                || !lookup->list()->locate(QStringLiteral("stano"), QStringLiteral("NB0")))
                return int(QDialog::Rejected);
            lookup->return_choice();
            return int(QDialog::Accepted);
        });
        QTest::keyClick(e, Qt::Key_F4);
        QCOMPARE(e->text(), QStringLiteral("乙站"));
        QCOMPARE(w.form()->sender_station().code, QStringLiteral("NB0"));
        click(w, "BitBtn1");
        QCOMPARE(column_values(w.form()->ADOQuery, "jobno1"), QStringList{"WB006"});
    }

    // A name typed without the lookup is refused on leaving, the focus
    // stays and the chosen station is kept.
    void sender_station_typed()
    {
        login().login_group = QStringLiteral("ADMIN");
        ScriptedSeam seam;
        Window w{open_window()};
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        child<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
        auto* e = child<QLineEdit>(w, "Edit_station");
        e->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), e);
        e->setText(QStringLiteral("丙站"));
        QTest::keyClick(e, Qt::Key_Tab);
        QTRY_COMPARE(seam.texts(), QStringList{"此站點不存在！！！"});
        QCOMPARE(seam.messages().first().title, QStringLiteral("警告"));
        QTRY_COMPARE(QApplication::focusWidget(), e);
        QCOMPARE(w.form()->sender_station().code, QStringLiteral("NA0"));
    }

    // 導出 writes the list to the chosen file.
    void export_list()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        click(w, "BitBtn3");  // nothing listed: no file asked
        QVERIFY(seam.texts().isEmpty());
        click(w, "BitBtn1");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("maniout.xlsx"));
        seam.choose_file(file);
        click(w, "BitBtn3");
        QTRY_COMPARE(seam.texts(), QStringList{"導出清單成功！！！"});
        QVERIFY(QFile::exists(file));
    }

private:
    static void click(QWidget* w, const char* button)
    {
        QTest::mouseClick(child<QPushButton>(w, QLatin1String(button)), Qt::LeftButton);
    }

    QWidget* open_window()
    {
        QWidget* w = form_registry::create(QStringLiteral("s_maniout_manageForm"));
        if (!w)
            return nullptr;
        w->resize(1200, 700);
        show_mdi_child(w);
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("window not exposed");
        return w;
    }

    ScanStation env_;
};

QTEST_MAIN(tst_maniout)
#include "tst_maniout.moc"
