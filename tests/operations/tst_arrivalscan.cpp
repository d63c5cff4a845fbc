// The arrival scan (到件) and the whole-bag arrival (整袋到件) against a test
// database: the windows driven through their objectNames, the rows they
// buffer in the local pod table, the server's checks and their refusals,
// offline buffering and the upload. The user is tpe01 at TPE (network ktw);
// the program clock stands at 2024-05-10 08:30.

#include "company.h"
#include "datagrid.h"
#include "dblookupcomboboxeh_code.h"
#include "edit_jobno.h"
#include "fakescale.h"
#include "formregistry.h"
#include "localcache.h"
#include "loginvalues.h"
#include "maskedit_new.h"
#include "podupload.h"
#include "recordset.h"
#include "recordsetmodel.h"
#include "s_arrive_bagindlg.h"
#include "s_arrive_validdlg.h"
#include "scalehost.h"
#include "scaleport.h"
#include "scanstation.h"
#include "testrows.h"
#include "trywait.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const QDateTime now_at(QDate(2024, 5, 10), QTime(8, 30));

// AR1 (3 pieces, 12.50 kg, collect 50, COD 120.5), AR3, AR4 and AR5 were
// shipped from KHH to TPE; AR2 was not; AR3 has arrived at TPE already;
// AR4 is too heavy for the packed return value. Bag BAG1 left KHH; BAG2
// left KHH and arrived at TPE; BAG3 left nowhere.
const char* const fixtures = R"(
INSERT INTO staff (userid, name, ns_code, station, "group", group1, level)
VALUES ('tpe01', '陳怡君', 'TPE', '臺北中山站', 'STATION', 'ktw', true)
ON CONFLICT DO NOTHING;
INSERT INTO dest (ename, cname, zone) VALUES ('ARD1', '到件測試北區', 'Z1');
INSERT INTO manifest (jobno, datem, pcs, weig, loc_code, operator, bagno, dest, cnaddr, cc, cc_charge, cod_charge) VALUES
 ('AR00001', '2024-05-09 10:00', 3, 12.50, 'KHH', 'khh01', 'ktw', 'ARD1', '', 'CC', 50, 120.5),
 ('AR00002', '2024-05-09 10:00', 1, 1.00, 'KHH', 'khh01', 'ktw', 'ARD1', '', 'PP', 0, 0),
 ('AR00003', '2024-05-09 10:00', 1, 1.00, 'KHH', 'khh01', 'ktw', 'ARD1', '', 'PP', 0, 0),
 ('AR00004', '2024-05-09 10:00', 2, 2000.00, 'KHH', 'khh01', 'ktw', 'ARD1', '', 'PP', 0, 0),
 ('AR00005', '2024-05-09 10:00', 2, 1.00, 'KHH', 'khh01', 'ktw', 'ARD1', '', 'PP', 0, 0);
INSERT INTO pod (mani_id, jobno, stat_code, stat_name, loc_code, ctrno, pcs, "date") VALUES
 ('ARFIX1', 'AR00001', 'DF', '離開', 'KHH', 'TPE', 3, '2024-05-09 11:05'),
 ('ARFIX3', 'AR00003', 'DF', '離開', 'KHH', 'TPE', 1, '2024-05-09 11:05'),
 ('ARFIX3A', 'AR00003', 'AF', '到達', 'TPE', 'KHH', 1, '2024-05-09 18:05'),
 ('ARFIX4', 'AR00004', 'DF', '離開', 'KHH', 'TPE', 2, '2024-05-09 11:05'),
 ('ARFIX5', 'AR00005', 'DF', '離開', 'KHH', 'TPE', 2, '2024-05-09 11:05');
INSERT INTO bagtobag (bagno, stat_code, loc_code, ctrno, pcs) VALUES
 ('BAG1', 'DF', 'KHH', 'TPE', 2), ('BAG2', 'DF', 'KHH', 'TPE', 1), ('BAG2', 'AF', 'TPE', 'KHH', 1);
)";

}  // namespace

using scanstation::activate;
using scanstation::choose;
using scanstation::panel;
using scanstation::sound_names;

class tst_arrivalscan : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(env_.start(now_at, fixtures, &why), qPrintable(why));
        QString error;
        const QList<FieldDef> code_name = {field("code", FieldKind::Text, 20), field("name", FieldKind::Text, 30)};
        QVERIFY(write_cache_file(cache_file_path(QStringLiteral("stat")),
                                 rows_of(code_name, {{"TPE", "臺北中山站"}, {"KHH", "高雄站"}, {"HUB", "中心"}}),
                                 &error));
    }

    void cleanupTestCase() { env_.stop(); }

    void init()
    {
        ScanStation::login_clerk(QStringLiteral("2"));
        CompanyValues c;
        QString why;
        QVERIFY2(env_.reset(c, QStringLiteral("DELETE FROM pod WHERE mani_id NOT LIKE 'ARFIX%';"
                                              "DELETE FROM bagtobag WHERE bagno NOT IN ('BAG1', 'BAG2')"
                                              " OR (bagno = 'BAG1' AND stat_code = 'AF')"), &why), qPrintable(why));
        QVERIFY(env_.log_in());
    }

    // Opens by its form name; the previous station is asked for, the pieces
    // are off, and a station of type 2 does not weigh.
    void arrival_opens_as_described()
    {
        ScriptedSeam seam;
        std::unique_ptr<QWidget> w(form_registry::create(QStringLiteral("s_arrive_validdialog")));
        QVERIFY(w);
        QCOMPARE(w->objectName(), QStringLiteral("s_arrive_validdialog"));
        w.reset();

        auto d = open_arrival();
        QVERIFY(d);
        QVERIFY(d->CheckBox_stano->isChecked());
        QVERIFY(d->dblookup_stano->isEnabled());
        QVERIFY(!d->Edit_pcs->isEnabled());
        QCOMPARE(d->Edit_pcs->text().trimmed(), QStringLiteral("1"));
        QVERIFY(!d->CheckBox_weig->isVisible());
        QVERIFY(!d->CheckBox_weig->isChecked());
        QVERIFY(!d->edit_weig->isEnabled());
        QTRY_VERIFY(d->Edit_jobno->hasFocus());

        // F2 unchecks the station and forgets it; F3 turns the pieces on.
        choose(d->dblookup_stano, QStringLiteral("KHH"));
        QCOMPARE(d->prev_code, QStringLiteral("KHH"));
        QTest::keyClick(d->Edit_jobno, Qt::Key_F2);
        QVERIFY(!d->CheckBox_stano->isChecked());
        QVERIFY(!d->dblookup_stano->isEnabled());
        QCOMPARE(d->prev_code, QString());
        QTest::keyClick(d->Edit_jobno, Qt::Key_F3);
        QVERIFY(d->CheckBox2->isChecked());
        QVERIFY(d->Edit_pcs->isEnabled());

        // The company setting holds 比對明細 on.
        CompanyValues c = company();
        c.company_ismaniarrive = true;
        set_company(c);
        auto d2 = open_arrival();
        QVERIFY(d2);
        QVERIFY(d2->CheckBox4->isChecked());
        QVERIFY(!d2->CheckBox4->isEnabled());
    }

    // An accepted scan stores an "AF" row with the server's clean answers;
    // the buffer keeps weights in hundredths. The same waybill tops up (time stamped again, totals kept) until all
    // its pieces are listed, then it is refused.
    void arrival_stores_and_tops_up()
    {
        ScriptedSeam seam;
        auto d = open_arrival();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("KHH"));
        enter_number(d.get(), QStringLiteral("ar00001"));
        QCOMPARE(seam.texts(), QStringList{});
        QCOMPARE(local_values(QStringLiteral("jobno || '|' || pcs || '|' || n1 || '|' || n2 || '|' || stat_code || '|'"
                                             " || stat_name || '|' || ctrno || '|' || ctrname || '|' || dest || '|' ||"
                                             " bagno || '|' || coalesce(remark, '') || '|' || visible")),
                 QStringList{"AR00001|1|3|1250|AF|到達臺北中山站|KHH|高雄站|50.00|120.50||0"});
        QCOMPARE(panel(d.get(), 1), QStringLiteral("1"));
        QCOMPARE(panel(d.get(), 3), QStringLiteral("1"));
        QCOMPARE(panel(d.get(), 5), QStringLiteral("3"));
        QCOMPARE(d->Label_n2->text(), QStringLiteral("12.50"));
        QCOMPARE(sound_names(seam), QStringList{"wav_ok.wavx1"});

        freeze_app_clock(now_at.addSecs(600));
        enter_number(d.get(), QStringLiteral("AR00001"));
        enter_number(d.get(), QStringLiteral("AR00001"));
        freeze_app_clock(now_at);
        QCOMPARE(local_values(QStringLiteral("pcs || '|' || stat_time || '|' || \"date\"")),
                 QStringList{"3|0840|2024-05-10 08:40:00"});
        QCOMPARE(panel(d.get(), 3), QStringLiteral("1"));
        seam.clear();
        enter_number(d.get(), QStringLiteral("AR00001"));
        QCOMPARE(seam.texts(), QStringList{"此單已做到件！！！"});
        QCOMPARE(sound_names(seam), QStringList{"wav_error.wavx2"});
        QCOMPARE(d->Edit_jobno->text(), QString());
        QCOMPARE(local_values(QStringLiteral("pcs")), QStringList{"3"});
    }

    // The server's refusals, and 比對出貨 unchecked letting a waybill not
    // shipped here through.
    void arrival_refusals_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("compare_shipping");
        QTest::addColumn<QString>("message");
        QTest::newRow("not shipped") << "AR00002" << true << "上一站還未出貨！！！";
        QTest::newRow("not shipped, unchecked") << "AR00002" << false << "";
        QTest::newRow("arrived on the server") << "AR00003" << true << "此單已做到件！！！";
        QTest::newRow("arrived, unchecked") << "AR00003" << false << "此單已做到件！！！";
        QTest::newRow("unknown waybill") << "AR09999" << false << "此單沒有明細資料！！！";
    }
    void arrival_refusals()
    {
        QFETCH(QString, number);
        QFETCH(bool, compare_shipping);
        QFETCH(QString, message);
        ScriptedSeam seam;
        auto d = open_arrival();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("KHH"));
        d->CheckBox1->setChecked(compare_shipping);
        enter_number(d.get(), number);
        QCOMPARE(seam.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(local_values(QStringLiteral("jobno")), message.isEmpty() ? QStringList{number} : QStringList{});
    }

    // A waybill whose packed return value cannot hold its weight gets the
    // weight and pieces from the clean outputs.
    void arrival_heavy_waybill_is_not_polluted()
    {
        ScriptedSeam seam;
        auto d = open_arrival();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("KHH"));
        enter_number(d.get(), QStringLiteral("AR00004"));
        QCOMPARE(seam.texts(), QStringList{});
        QCOMPARE(local_values(QStringLiteral("n1 || '|' || n2")), QStringList{"2|200000"});
    }

    // With 比對明細 unchecked the row carries no waybill details, no amounts.
    void arrival_without_details()
    {
        ScriptedSeam seam;
        auto d = open_arrival();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("KHH"));
        d->CheckBox4->setChecked(false);
        enter_number(d.get(), QStringLiteral("AR00001"));
        QCOMPARE(seam.texts(), QStringList{});
        QCOMPARE(local_values(QStringLiteral("n1 || '|' || n2 || '|' || coalesce(dest, '') || '|' || coalesce(bagno, '')")),
                 QStringList{"0|0||"});
    }

    // Without a chosen previous station nothing is scanned; unchecked, the
    // row's station columns are empty.
    void arrival_previous_station()
    {
        ScriptedSeam seam;
        auto d = open_arrival();
        QVERIFY(d);
        enter_number(d.get(), QStringLiteral("AR00001"));
        QCOMPARE(seam.texts(), QStringList{" 上一站不能為空！！！"});
        QCOMPARE(local_values(QStringLiteral("jobno")), QStringList{});
        seam.clear();
        d->CheckBox_stano->setChecked(false);
        enter_number(d.get(), QStringLiteral("AR00001"));
        QCOMPARE(seam.texts(), QStringList{});
        QCOMPARE(local_values(QStringLiteral("coalesce(ctrno, '') || '|' || coalesce(ctrname, '')")),
                 QStringList{"|"});
    }

    // Stations of types 1 and 4 weigh again: a zero weight is refused, a
    // weight is stored with the "B" mark online, without it offline; a
    // top-up adds the weight.
    void arrival_weighing()
    {
        login().login_station_type = QStringLiteral("1");
        ScriptedSeam seam;
        auto d = open_arrival();
        QVERIFY(d);
        QVERIFY(d->CheckBox_weig->isChecked());
        QVERIFY(d->edit_weig->isEnabled());
        // No scale on this workstation: said once, and the weight is typed.
        QCOMPARE(seam.texts(), QStringList{"COM1口正被使用，初始化串口失敗！！！"});
        seam.clear();
        QVERIFY(!d->CheckBox3->isChecked());
        choose(d->dblookup_stano, QStringLiteral("KHH"));
        enter_number(d.get(), QStringLiteral("AR00001"));
        QCOMPARE(seam.texts(), QStringList{"復核重量不能為0！！！"});
        QVERIFY(d->edit_weig->hasFocus());
        QCOMPARE(local_values(QStringLiteral("jobno")), QStringList{});

        seam.clear();
        d->edit_weig->setText(QStringLiteral("3.25"));
        enter_number(d.get(), QStringLiteral("AR00001"));
        QCOMPARE(seam.texts(), QStringList{});
        QVERIFY(d->edit_weig->hasFocus());
        enter_number(d.get(), QStringLiteral("AR00001"));
        QCOMPARE(local_values(QStringLiteral("pcs || '|' || scale_weig || '|' || remark")),
                 QStringList{"2|650|B"});
        QCOMPARE(d->Label_scale_weig->text(), QStringLiteral("3.25"));

        go_offline();
        enter_number(d.get(), QStringLiteral("AR00005"));
        QCOMPARE(local_values(QStringLiteral("jobno || '|' || scale_weig || '|' || coalesce(remark, '') || '|' || n1")),
                 (QStringList{"AR00001|650|B|3", "AR00005|325||0"}));

        // The list shows the measured weight in kilograms and takes a
        // correction in kilograms into the buffer's hundredths; more than
        // two decimals are refused.
        auto* model = qobject_cast<RecordSetModel*>(d->findChild<DataGrid*>(QStringLiteral("DBEh"))->model());
        QVERIFY(model);
        const auto column_of = [model](const char* field) {
            for (int c = 0; c < model->columnCount(); ++c) {
                if (model->column_field(c).compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                    return c;
            }
            return -1;
        };
        const int weight_column = column_of("scale_weig");
        const int jobno_column = column_of("jobno");
        QVERIFY(weight_column >= 0 && jobno_column >= 0);
        int row = 0;
        while (model->index(row, jobno_column).data().toString() != QLatin1String("AR00005"))
            QVERIFY(++row < model->rowCount());
        QCOMPARE(model->index(row, weight_column).data().toString(), QStringLiteral("3.25"));
        QVERIFY(!model->setData(model->index(row, weight_column), QStringLiteral("1.355"), Qt::EditRole));
        QVERIFY(model->setData(model->index(row, weight_column), QStringLiteral("1.35"), Qt::EditRole));
        QCOMPARE(local_values(QStringLiteral("jobno || '|' || scale_weig")),
                 (QStringList{"AR00001|650", "AR00005|135"}));

        // Switched off, the weight returns to zero and is disabled.
        d->CheckBox_weig->setChecked(false);
        QVERIFY(!d->edit_weig->isEnabled());
        QCOMPARE(d->edit_weig->text().trimmed(), QStringLiteral("0.00"));
    }

    // A weighing station reads the scale from the start; the scan takes the
    // stable weight. Switching the weighing off stops the scale, closes the
    // port and zeroes the weight; switched on again, the scale starts from
    // fresh readings. Closing the window hands the port to the main
    // window's closing timer.
    void arrival_reads_the_scale()
    {
        FakeScale scale;
        QVERIFY(scale.open());
        ScalePort port;
        ScaleSettings settings;
        settings.scale_type = QStringLiteral("QVR1");
        settings.scale_rate = 9600;
        settings.device = scale.device;
        port.set_settings(settings);
        int close_timer_starts = 0;
        set_scale_host({&port, [&close_timer_starts] { ++close_timer_starts; }});
        const auto unset = qScopeGuard([] { set_scale_host({}); });

        login().login_station_type = QStringLiteral("4");
        ScriptedSeam seam;
        auto d = open_arrival();
        QVERIFY(d);
        QCOMPARE(seam.texts(), QStringList{});
        QVERIFY(d->CheckBox3->isVisible());
        QVERIFY(d->CheckBox3->isChecked());
        QVERIFY(d->Timer_comm->isActive());
        QVERIFY(port.is_open());
        const auto weigh = [&](const char* frame, const QString& shown) {
            for (int i = 0; i < 30 && d->edit_weig->text().trimmed() != shown; ++i) {
                scale.send(QByteArray("\x02   ") + frame + "kg\r\n");
                QTest::qWait(50);
            }
            return d->edit_weig->text().trimmed() == shown;
        };
        QVERIFY(weigh("4.20", QStringLiteral("4.20")));
        choose(d->dblookup_stano, QStringLiteral("KHH"));
        enter_number(d.get(), QStringLiteral("AR00001"));
        QCOMPARE(seam.texts(), QStringList{});
        QCOMPARE(local_values(QStringLiteral("jobno || '|' || scale_weig || '|' || remark")),
                 QStringList{"AR00001|420|B"});
        // With the scale on, the next number is scanned straight away.
        QTRY_VERIFY(d->Edit_jobno->hasFocus());

        d->CheckBox_weig->click();
        QVERIFY(!d->CheckBox3->isChecked());
        QVERIFY(!d->Timer_comm->isActive());
        QVERIFY(!port.is_open());
        QCOMPARE(d->edit_weig->text().trimmed(), QStringLiteral("0.00"));
        QVERIFY(!d->edit_weig->isEnabled());

        d->CheckBox_weig->click();
        d->CheckBox3->click();
        QVERIFY(port.is_open());
        QVERIFY(d->Timer_comm->isActive());
        QVERIFY(weigh("1.10", QStringLiteral("1.10")));

        QCOMPARE(close_timer_starts, 0);
        seam.answer(seam::No);  // 是否保存數據？
        d->close();
        QCOMPARE(close_timer_starts, 1);
        QVERIFY(!d->Timer_comm->isActive());
    }

    // A row scanned offline does not know its pieces; once online the
    // server's pieces cap its top-ups, and the upload sends it once.
    void arrival_offline_row_capped_and_uploaded()
    {
        ScriptedSeam seam;
        auto d = open_arrival();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("KHH"));
        go_offline();
        enter_number(d.get(), QStringLiteral("AR00005"));
        enter_number(d.get(), QStringLiteral("AR00005"));
        QCOMPARE(local_values(QStringLiteral("pcs || '|' || n1")), QStringList{"2|0"});
        login().login_online = true;
        env_.module->ADOConnection.configure(env_.db->spec());
        seam.clear();
        enter_number(d.get(), QStringLiteral("AR00005"));
        QCOMPARE(seam.texts(), QStringList{"此單已做到件！！！"});
        QCOMPARE(local_values(QStringLiteral("pcs || '|' || n1")), QStringList{"2|2"});

        seam.clear();
        d->BitBtn_save->click();  // the print offer keeps its default, No
        QCOMPARE(seam.texts(), (QStringList{"數據即將上傳你要列印清單嗎？", "保存服務器成功！！！"}));
        QCOMPARE(local_values(QStringLiteral("jobno")), QStringList{});
        QCOMPARE(env_.db->rows(QStringLiteral("SELECT jobno || '|' || pcs || '|' || loc_code || '|' || ctrno FROM pod"
                                              " WHERE stat_code = 'AF' AND mani_id NOT LIKE 'ARFIX%'")),
                 QStringList{"AR00005|2|TPE|KHH"});
        QCOMPARE(panel(d.get(), 1), QStringLiteral("0"));
    }

    // The arrival list prints on its template; a missing template is told.
    void arrival_print()
    {
        ScriptedSeam seam;
        auto d = open_arrival();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("KHH"));
        enter_number(d.get(), QStringLiteral("AR00001"));
        const QString path = env_.station->file(QStringLiteral("report_kestrova/s_arrive.frf"));
        QVERIFY(QFile::exists(path));
        const QString aside = path + QStringLiteral(".aside");
        QVERIFY(QFile::rename(path, aside));
        seam.clear();
        d->BitBtn_print->click();
        QFile::rename(aside, path);
        QCOMPARE(seam.texts(), QStringList{"s_arrive.frf文件不存在！！！"});
    }

    // Whole bags: the station first, a listed bag, the server's refusals,
    // an offline bag unchecked; 保存服務器 asks and uploads only on Yes,
    // and the server keeps what it refused in the list.
    void bag_arrival()
    {
        ScriptedSeam seam;
        std::unique_ptr<QWidget> w(form_registry::create(QStringLiteral("s_arrive_bagin_dialog")));
        QVERIFY(w);
        w.reset();
        auto d = open_bags();
        QVERIFY(d);
        QVERIFY(!d->BitBtn_print->isVisible());
        QVERIFY(!d->BitBtn_print->isEnabled());
        QCOMPARE(panel(d.get(), 0), QStringLiteral("袋數"));

        enter_bag(d.get(), QStringLiteral("bag1"));
        QCOMPARE(seam.texts(), QStringList{"上一站不能為空！！！"});
        QCOMPARE(sound_names(seam), QStringList{});
        seam.clear();
        choose(d->dblookup_stano, QStringLiteral("KHH"));
        enter_bag(d.get(), QStringLiteral(" bag1 "));
        enter_bag(d.get(), QStringLiteral("BAG1"));
        enter_bag(d.get(), QStringLiteral("BAG2"));
        enter_bag(d.get(), QStringLiteral("BAG3"));
        QCOMPARE(seam.texts(), (QStringList{"此袋已到件！！！", "此袋已做到件！！！", "此袋上一站未出貨！！！"}));
        QCOMPARE(local_values(QStringLiteral("bagno || '|' || stat_code || '|' || stat_name || '|' || ctrno || '|' ||"
                                             " ctrname || '|' || coalesce(jobno, '')")),
                 QStringList{"BAG1|BA|到達臺北中山站|KHH|高雄站|"});
        QCOMPARE(panel(d.get(), 1), QStringLiteral("1"));

        // Offline: no check, the server decides at upload time.
        go_offline();
        enter_bag(d.get(), QStringLiteral("BAG3"));
        enter_bag(d.get(), QStringLiteral("BAG2"));
        QCOMPARE(local_values(QStringLiteral("bagno")), (QStringList{"BAG1", "BAG3", "BAG2"}));
        QCOMPARE(panel(d.get(), 1), QStringLiteral("3"));
        login().login_online = true;
        env_.module->ADOConnection.configure(env_.db->spec());

        seam.clear();
        seam.answer(seam::No);
        d->BitBtn_save->click();
        QCOMPARE(seam.texts(), QStringList{"你真的要保存一下數據嗎？"});
        QCOMPARE(local_values(QStringLiteral("bagno")).size(), 3);

        seam.clear();
        seam.answer(seam::Yes);
        d->BitBtn_save->click();
        QCOMPARE(env_.db->rows(QStringLiteral("SELECT bagno || '|' || loc_code || '|' || ctrno FROM bagtobag"
                                              " WHERE stat_code = 'AF' ORDER BY bagno")),
                 (QStringList{"BAG1|TPE|KHH", "BAG2|TPE|KHH", "BAG3|TPE|KHH"}));
        // BAG2 had arrived already: the server refused it and it stays
        // listed, which the clerk is told instead of a success.
        QCOMPARE(local_values(QStringLiteral("bagno")), QStringList{"BAG2"});
        QCOMPARE(panel(d.get(), 1), QStringLiteral("1"));
        QCOMPARE(seam.texts(), (QStringList{"你真的要保存一下數據嗎？", upload_kept_text(1)}));
    }

private:
    template <class T>
    std::unique_ptr<T> open_window()
    {
        auto d = std::make_unique<T>();
        d->show();
        if (!activate(d.get()))
            return nullptr;
        return d;
    }
    std::unique_ptr<Ts_arrive_validdialog> open_arrival() { return open_window<Ts_arrive_validdialog>(); }
    std::unique_ptr<Ts_arrive_bagin_dialog> open_bags() { return open_window<Ts_arrive_bagin_dialog>(); }

    void go_offline()
    {
        login().login_online = false;
        env_.module->ADOConnection.close();
    }

    static void enter_number(Ts_arrive_validdialog* d, const QString& number)
    {
        activate(d);
        d->Edit_jobno->setFocus();
        d->Edit_jobno->setText(number);
        QTest::keyClick(d->Edit_jobno, Qt::Key_Return);
    }

    static void enter_bag(Ts_arrive_bagin_dialog* d, const QString& bag)
    {
        activate(d);
        d->Edit_bagno->setFocus();
        d->Edit_bagno->setText(bag);
        QTest::keyClick(d->Edit_bagno, Qt::Key_Return);
    }

    QStringList local_values(const QString& column) const { return env_.local_values(column); }

    ScanStation env_;
};

QTEST_MAIN(tst_arrivalscan)
#include "tst_arrivalscan.moc"
