// Whole-bag shipping (整袋出貨) against a test database: the window driven
// through its objectNames with a pty standing in for the scale, the bag rows
// it buffers in the local pod table, the server's check
// (st_kestrova_bag_df20060120) and its refusals, the flight rules, offline
// buffering and the upload that records the bag as shipped, and the list
// print. The user is tpe01 at TPE; the program clock stands at 2024-05-10
// 08:30.

#include "company.h"
#include "datagrid.h"
#include "dblookupcomboboxeh_code.h"
#include "formregistry.h"
#include "localcache.h"
#include "loginvalues.h"
#include "maskedit_new.h"
#include "pdftext.h"
#include "recordset.h"
#include "s_shipment_bagoutdlg.h"
#include "scalehost.h"
#include "scaleport.h"
#include "scanstation.h"
#include "fakescale.h"
#include "testrows.h"
#include "trywait.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const QDateTime now_at(QDate(2024, 5, 10), QTime(8, 30));

// Bag BG001 holds two waybills bagged at TPE; BG002 holds one and has left
// TPE already; BG003 was never bagged.
const char* const fixtures = R"(
INSERT INTO staff (userid, name, ns_code, station, "group", group1, level)
VALUES ('tpe01', '陳怡君', 'TPE', '臺北中山站', 'STATION', 'ktw', true)
ON CONFLICT DO NOTHING;
INSERT INTO pod (mani_id, jobno, bagno, stat_code, stat_name, loc_code, pcs, "date") VALUES
 ('BGFIX1', 'BW00001', 'BG001', 'BI', '裝袋', 'TPE', 2, '2024-05-10 07:00'),
 ('BGFIX2', 'BW00002', 'BG001', 'BI', '裝袋', 'TPE', 1, '2024-05-10 07:00'),
 ('BGFIX3', 'BW00003', 'BG002', 'BI', '裝袋', 'TPE', 1, '2024-05-10 07:00');
INSERT INTO bagtobag (bagno, stat_code, loc_code, ctrno, "date", weig, pcs)
VALUES ('BG002', 'DF', 'TPE', 'KHH', '2024-05-10 07:30', 3.00, 1);
)";

}  // namespace

using scanstation::activate;
using scanstation::panel;
using scanstation::sound_names;

class tst_shipweigh_bagout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(env_.start(now_at, fixtures, &why), qPrintable(why));
        QString error;
        const QList<FieldDef> code_name = {field("code", FieldKind::Text, 20), field("name", FieldKind::Text, 30)};
        QVERIFY(write_cache_file(cache_file_path(QStringLiteral("stat")),
                                 rows_of(code_name, {{"TPE", "臺北中山站"}, {"KHH", "高雄站"}}), &error));
        QVERIFY(pdf_dir_.isValid());
        QVERIFY(scale_.open());
        ScaleSettings settings;
        settings.scale_type = QStringLiteral("QVR1");
        settings.scale_rate = 9600;
        settings.device = scale_.device;
        port_.set_settings(settings);
        set_scale_host({&port_, [this] { ++close_timer_starts_; }});
    }

    void cleanupTestCase()
    {
        set_scale_host({});
        port_.close();
        env_.stop();
    }

    void init()
    {
        ScanStation::login_clerk(QStringLiteral("2"));
        CompanyValues c;
        QString why;
        QVERIFY2(env_.reset(c, QStringLiteral("DELETE FROM pod WHERE mani_id NOT LIKE 'BGFIX%';"
                                          " DELETE FROM bagtobag WHERE bagno <> 'BG002'"), &why), qPrintable(why));
        // The program acts as the clerk through a login session of his own.
        QVERIFY(env_.db->log_in(env_.module->ADOConnection, login().login_userid));
        port_.close();
        close_timer_starts_ = 0;
        QVERIFY(env_.log_in());
    }

    // The menu's form name opens the window: date today, time now, the
    // flight fields on, the scale on and reading, weight zero, focus in the
    // flight edit; the scale's stable weight reaches the weight edit.
    void opens_and_reads_the_scale()
    {
        ScriptedSeam seam;
        std::unique_ptr<QWidget> w(form_registry::create(QStringLiteral("s_shipment_bagout_dialog")));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("整袋出貨"));
        w.reset();

        auto d = open_window();
        QVERIFY(d);
        QCOMPARE(seam.texts(), QStringList{});
        QCOMPARE(d->DateTime1->date(), now_at.date());
        QCOMPARE(d->time1->time(), now_at.time());
        QVERIFY(d->CheckBox_air->isChecked());
        QVERIFY(d->Edit_air->isEnabled());
        QVERIFY(d->CheckBox3->isChecked());
        QVERIFY(port_.is_open());
        QVERIFY(d->Timer_comm->isActive());
        QCOMPARE(d->edit_weig->text().trimmed(), QStringLiteral("0.00"));
        QTRY_VERIFY(d->Edit_air->hasFocus());
        QCOMPARE(panel(d.get(), 0), QStringLiteral("袋數"));
        QCOMPARE(panel(d.get(), 2), QStringLiteral("重量"));

        for (int i = 0; i < 20 && d->edit_weig->text().trimmed() != QLatin1String("12.34"); ++i) {
            scale_.send(QByteArray("\x02   12.34kg\r\n"));
            QTest::qWait(60);
        }
        QCOMPARE(d->edit_weig->text().trimmed(), QStringLiteral("12.34"));

        // Unticking the scale stops reading and closes the port.
        d->CheckBox3->click();
        QVERIFY(!d->Timer_comm->isActive());
        QVERIFY(!port_.is_open());
    }

    // A scale port that cannot be opened is told, and weighing goes on by
    // hand.
    void scale_port_fails()
    {
        ScriptedSeam seam;
        ScaleSettings bad = port_.settings();
        const ScaleSettings good = bad;
        bad.device = QStringLiteral("/dev/no-such-scale");
        port_.set_settings(bad);
        auto d = open_window();
        port_.set_settings(good);
        QVERIFY(d);
        QCOMPARE(seam.texts(), QStringList{"COM1口正被使用，初始化串口失敗！！！"});
        QVERIFY(!d->CheckBox3->isChecked());
        QVERIFY(!d->Timer_comm->isActive());
    }

    // An accepted bag: one "BD" row with the flight, the weight and no
    // waybill or pieces; the same bag again is refused locally.
    void scan_stores_a_bag()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        d->CheckBox3->click();  // weighed by hand
        d->Edit_air->setText(QStringLiteral(" CI123 "));
        d->DateTime1->setDate(QDate(2024, 5, 11));
        d->time1->setTime(QTime(14, 5, 0));
        choose(d.get(), QStringLiteral("khh"));
        set_weight(d.get(), QStringLiteral("12.5"));
        seam.clear();
        scan(d.get(), QStringLiteral(" bg001 "));
        QCOMPARE(seam.texts(), QStringList{});
        QCOMPARE(sound_names(seam), QStringList{"wav_ok.wavx1"});
        QCOMPARE(local_values(QStringLiteral(
                     "bagno || '|' || stat_code || '|' || stat_name || '|' || ctrno || '|' || ctrname || '|' || n2"
                     " || '|' || c1 || '|' || c2 || '|' || coalesce(jobno, '') || '|' || coalesce(pcs, 'null')"
                     " || '|' || loc_code || '|' || operator")),
                 QStringList{"BG001|BD|離開臺北中山站,航班CI123 預計起飛時間2024/05/11|KHH|高雄站|1250|CI123|"
                             "2024/05/11 14:05:00||null|TPE|tpe01"});
        QCOMPARE(d->Edit_bagno->text(), QString());
        QTRY_VERIFY(d->edit_weig->hasFocus());
        // The buffer's hundredths are shown in kilograms.
        auto* grid = d->findChild<DataGrid*>(QStringLiteral("DBEh"));
        QVERIFY(grid);
        QCOMPARE(grid->model()->index(0, 4).data().toString(), QStringLiteral("12.50"));
        QCOMPARE(panel(d.get(), 1), QStringLiteral("1"));
        QCOMPARE(panel(d.get(), 3), QStringLiteral("12.50"));

        // Refused before any call: with the link gone a call would fail.
        module_->ADOConnection.close();
        seam.clear();
        scan(d.get(), QStringLiteral("BG001"));
        QCOMPARE(seam.texts(), QStringList{"此袋已出貨！！！"});
        QCOMPARE(sound_names(seam), QStringList{"wav_error.wavx2"});
        QCOMPARE(local_values(QStringLiteral("bagno")), QStringList{"BG001"});
    }

    // Without a flight the status text is only the leaving and c1, c2 stay
    // empty; unticking empties and disables the flight fields.
    void scan_without_flight()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        d->CheckBox3->click();
        d->Edit_air->setText(QStringLiteral("CI123"));
        d->CheckBox_air->click();
        QCOMPARE(d->Edit_air->text(), QString());
        QVERIFY(!d->Edit_air->isEnabled());
        QVERIFY(!d->DateTime1->isEnabled());
        choose(d.get(), QStringLiteral("KHH"));
        set_weight(d.get(), QStringLiteral("3"));
        scan(d.get(), QStringLiteral("BG001"));
        QCOMPARE(local_values(QStringLiteral("stat_name || '|' || coalesce(c1, '') || '|' || coalesce(c2, '')")),
                 QStringList{"離開臺北中山站||"});
        d->CheckBox_air->click();
        QVERIFY(d->Edit_air->isEnabled());
        QCOMPARE(d->DateTime1->date(), now_at.date());
    }

    // The entry's refusals, in their order; only the weight plays a sound.
    void scan_refusals_data()
    {
        QTest::addColumn<QString>("flight");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("bag");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("sound");
        QTest::newRow("no flight") << "" << 0 << "KHH" << "1" << "BG001" << "航班號不能為空！！！" << false;
        QTest::newRow("31 days before") << "CI1" << -31 << "KHH" << "1" << "BG001" << "起飛時間偏差不能大於30天！！！"
                                        << false;
        QTest::newRow("31 days after") << "CI1" << 31 << "KHH" << "1" << "BG001" << "起飛時間偏差不能大於30天！！！"
                                       << false;
        QTest::newRow("no station") << "CI1" << 0 << "" << "1" << "BG001" << "下一站不能為空！！！" << false;
        QTest::newRow("no weight") << "CI1" << 0 << "KHH" << "0" << "BG001" << "重量不能為0！！！" << true;
        QTest::newRow("shipped already") << "CI1" << 0 << "KHH" << "1" << "bg002" << "此袋已出貨！！！" << true;
        QTest::newRow("no such bag") << "CI1" << 0 << "KHH" << "1" << "BG003" << "此袋不存在！！！" << true;
        QTest::newRow("quote in the bag") << "CI1" << 0 << "KHH" << "1" << "BG'; DELETE FROM pod; --"
                                          << "此袋不存在！！！" << true;
    }

    void scan_refusals()
    {
        QFETCH(QString, flight);
        QFETCH(int, days);
        QFETCH(QString, station);
        QFETCH(QString, weight);
        QFETCH(QString, bag);
        QFETCH(QString, message);
        QFETCH(bool, sound);
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        d->CheckBox3->click();
        d->Edit_air->setText(flight);
        d->DateTime1->setDate(now_at.date().addDays(days));
        if (!station.isEmpty())
            choose(d.get(), station);
        set_weight(d.get(), weight);
        seam.clear();
        scan(d.get(), bag);
        QCOMPARE(seam.texts(), QStringList{message});
        QCOMPARE(sound_names(seam).contains(QStringLiteral("wav_error.wavx2")), sound);
        QCOMPARE(local_values(QStringLiteral("bagno")), QStringList{});
        QCOMPARE(server_rows(QStringLiteral("SELECT count(*) FROM pod")), QStringList{"3"});
    }

    // Exactly 30 days either side is near enough.
    void departure_window()
    {
        const QDate today = now_at.date();
        QVERIFY(Ts_shipment_bagout_dialog::departure_near(today.addDays(30), today));
        QVERIFY(Ts_shipment_bagout_dialog::departure_near(today.addDays(-30), today));
        QVERIFY(!Ts_shipment_bagout_dialog::departure_near(today.addDays(31), today));
        QVERIFY(!Ts_shipment_bagout_dialog::departure_near(today.addDays(-31), today));
    }

    // A server lost mid-scan: "無法獲取數據！！！", the bag edit emptied,
    // nothing stored.
    void check_fails()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        d->CheckBox3->click();
        d->Edit_air->setText(QStringLiteral("CI1"));
        choose(d.get(), QStringLiteral("KHH"));
        set_weight(d.get(), QStringLiteral("2"));
        module_->ADOConnection.close();
        seam.clear();
        scan(d.get(), QStringLiteral("BG001"));
        QVERIFY(seam.texts().contains(QStringLiteral("無法獲取數據！！！")));
        QVERIFY(sound_names(seam).contains(QStringLiteral("wav_error.wavx2")));
        QCOMPARE(d->Edit_bagno->text(), QString());
        QCOMPARE(local_values(QStringLiteral("bagno")), QStringList{});
    }

    // Offline a bag is buffered unchecked; with 保存服務器 it goes up once
    // with no waybill and no pieces, the server records the bag as shipped,
    // and the same rows sent again change nothing.
    void offline_bag_uploads_once()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        d->CheckBox3->click();
        d->Edit_air->setText(QStringLiteral("CI9"));
        choose(d.get(), QStringLiteral("KHH"));
        login().login_online = false;
        module_->ADOConnection.close();
        set_weight(d.get(), QStringLiteral("8.25"));
        scan(d.get(), QStringLiteral("BG001"));
        QCOMPARE(local_values(QStringLiteral("bagno")), QStringList{"BG001"});
        login().login_online = true;
        module_->ADOConnection.configure(db_->spec());
        QSqlQuery copy(local_->ADOConnection_m());
        QVERIFY(copy.exec(QStringLiteral("DROP TABLE IF EXISTS temp.sent")));
        QVERIFY(copy.exec(QStringLiteral("CREATE TEMP TABLE sent AS SELECT * FROM pod")));
        seam.clear();
        d->BitBtn_save->click();
        QCOMPARE(seam.texts(), (QStringList{"數據即將上傳你要列印清單嗎？", "保存服務器成功！！！"}));
        QCOMPARE(local_values(QStringLiteral("bagno")), QStringList{});
        QCOMPARE(panel(d.get(), 1), QStringLiteral("0"));
        QCOMPARE(panel(d.get(), 3), QStringLiteral("8.25"));  // the weight stays
        const QString bags = QStringLiteral("SELECT bagno || '|' || ctrno || '|' || weig || '|' || pcs || '|' || airno"
                                            " FROM bagtobag WHERE stat_code = 'DF' AND bagno = 'BG001'");
        QCOMPARE(server_rows(bags), QStringList{"BG001|KHH|8.25|2|CI9"});
        QCOMPARE(server_rows(QStringLiteral("SELECT coalesce(jobno, '') || '|' || coalesce(pcs::text, 'null')"
                                            " FROM pod WHERE stat_code = 'BD'")),
                 QStringList{"|null"});

        QVERIFY(copy.exec(QStringLiteral("INSERT INTO pod SELECT * FROM sent")));
        QVERIFY(d->open_list());
        d->BitBtn_save->click();
        QCOMPARE(local_values(QStringLiteral("bagno")), QStringList{});
        QCOMPARE(server_rows(bags).size(), 1);
        QCOMPARE(server_rows(QStringLiteral("SELECT count(*) FROM pod WHERE stat_code = 'BD'")), QStringList{"1"});
    }

    // Two whole-bag windows on one buffer: a bag the other window buffered
    // after this one read its list is refused, not buffered twice.
    void two_windows_buffer_a_bag_once()
    {
        ScriptedSeam seam;
        auto a = open_window();
        auto b = open_window();
        QVERIFY(a && b);
        for (Ts_shipment_bagout_dialog* d : {a.get(), b.get()}) {
            activate(d);
            d->CheckBox3->click();
            d->Edit_air->setText(QStringLiteral("CI1"));
            choose(d, QStringLiteral("KHH"));
            set_weight(d, QStringLiteral("2"));
        }
        scan(a.get(), QStringLiteral("BG001"));
        seam.clear();
        scan(b.get(), QStringLiteral("BG001"));
        QCOMPARE(seam.texts(), QStringList{"此袋已出貨！！！"});
        QCOMPARE(local_values(QStringLiteral("bagno")), QStringList{"BG001"});
    }

    // Closing asks nothing and leaves the rows buffered; the window stops
    // reading and has the main window close the port once no weighing
    // window is left.
    void close_keeps_rows_and_frees_the_port()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        QVERIFY(port_.is_open());
        d->Edit_air->setText(QStringLiteral("CI1"));
        choose(d.get(), QStringLiteral("KHH"));
        d->CheckBox3->click();
        d->CheckBox3->click();
        set_weight(d.get(), QStringLiteral("4"));
        scan(d.get(), QStringLiteral("BG001"));
        QTRY_VERIFY(d->Edit_bagno->hasFocus());
        seam.clear();
        QPointer<Ts_shipment_bagout_dialog> gone = d.release();
        gone->BitBtn_close->click();
        QTRY_VERIFY(gone.isNull());
        QCOMPARE(seam.texts(), QStringList{});
        QCOMPARE(close_timer_starts_, 1);
        QCOMPARE(local_values(QStringLiteral("bagno")), QStringList{"BG001"});
    }

    // The print sorts by next station (marking it), shows the bags and the
    // memos; a missing template is told.
    void print_list()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        d->CheckBox3->click();
        d->Edit_air->setText(QStringLiteral("CI77"));
        choose(d.get(), QStringLiteral("KHH"));
        set_weight(d.get(), QStringLiteral("6.5"));
        scan(d.get(), QStringLiteral("BG001"));
        const QString pdf = pdf_dir_.filePath(QStringLiteral("bagout.pdf"));
        seam.on_dialog([&seam, pdf](QDialog* dialog) {
            if (auto* save = dialog->findChild<QAction*>(QStringLiteral("action_save_pdf"))) {
                seam.choose_file(pdf);
                save->trigger();
            }
            return int(QDialog::Rejected);
        });
        d->BitBtn_print->click();
        QCOMPARE(seam.dialogs().size(), 1);
        QVERIFY(QFile::exists(pdf));
        const QString text = pdf_text(pdf).remove(QRegularExpression(QStringLiteral("\\s")));
        for (const QString& expected :
             {QStringLiteral("凱斯卓快遞"), QStringLiteral("BG001"), QStringLiteral("高雄站"), QStringLiteral("6.50"),
              QStringLiteral("CI77"), QStringLiteral("制表人：tpe01"), QStringLiteral("裝袋時間：2024/05/10")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in ") + text));
        auto* grid = d->findChild<DataGrid*>(QStringLiteral("DBEh"));
        QVERIFY(grid);
        QCOMPARE(grid->sort_marker(2), SortMarker::Up);

        const QString path = station_->file(QStringLiteral("report_kestrova/s_shipment_bagout.frf"));
        const QString aside = path + QStringLiteral(".aside");
        QVERIFY(QFile::rename(path, aside));
        seam.clear();
        d->BitBtn_print->click();
        QFile::rename(aside, path);
        QCOMPARE(seam.texts(), QStringList{"s_shipment_bagout.frf文件不存在！！！"});
    }

private:
    std::unique_ptr<Ts_shipment_bagout_dialog> open_window()
    {
        auto d = std::make_unique<Ts_shipment_bagout_dialog>();
        d->show();
        if (!activate(d.get()))
            return nullptr;
        return d;
    }

    static void choose(Ts_shipment_bagout_dialog* d, const QString& code)
    {
        d->dblookup_stano->setFocus();
        d->dblookup_stano->setEditText(code);
        QTest::keyClick(d->dblookup_stano, Qt::Key_Return);
    }

    static void set_weight(Ts_shipment_bagout_dialog* d, const QString& w)
    {
        d->edit_weig->setFocus();
        d->edit_weig->setText(w);
        QTest::keyClick(d->edit_weig, Qt::Key_Return);
    }

    static void scan(Ts_shipment_bagout_dialog* d, const QString& bag)
    {
        activate(d);
        d->Edit_bagno->setFocus();
        d->Edit_bagno->setText(bag);
        QTest::keyClick(d->Edit_bagno, Qt::Key_Return);
    }

    QStringList local_values(const QString& column) const { return env_.local_values(column); }

    QStringList server_rows(const QString& sql) const { return db_->rows(sql); }

    ScanStation env_;
    std::unique_ptr<TestDatabase>& db_ = env_.db;
    std::unique_ptr<TestStation>& station_ = env_.station;
    std::unique_ptr<TDataModule1>& module_ = env_.module;
    std::unique_ptr<TDataModule_m>& local_ = env_.local;
    QTemporaryDir pdf_dir_;
    FakeScale scale_;
    ScalePort port_;
    int close_timer_starts_ = 0;
};

QTEST_MAIN(tst_shipweigh_bagout)
#include "tst_shipweigh_bagout.moc"
