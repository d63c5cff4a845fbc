// Shipping with weighing (出貨稱重) against a test database: the window driven
// through its objectNames with a pty standing in for the scale, the "DF"
// rows it buffers with the server's actual weight (n2) and the weight
// measured here (scale_weig), the check st_kestrova_shipment120070113, the
// weight rules, offline top-ups and the upload. The user is tpe01 at TPE, a
// station of type "1"; the program clock stands at 2024-05-10 08:30.

#include "company.h"
#include "datagrid.h"
#include "dblookupcomboboxeh_code.h"
#include "edit_jobno.h"
#include "fakescale.h"
#include "formregistry.h"
#include "localcache.h"
#include "loginvalues.h"
#include "maskedit_new.h"
#include "s_shipment_ref1dlg.h"
#include "scalehost.h"
#include "scaleport.h"
#include "scanstation.h"
#include "testrows.h"
#include "trywait.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const QDateTime now_at(QDate(2024, 5, 10), QTime(8, 30));

// WS00001 (3 pieces, 2.50 kg) and WS00002 (1 piece, 1.20 kg) were received
// at TPE; WS00003 nowhere.
const char* const fixtures = R"(
INSERT INTO staff (userid, name, ns_code, station, "group", group1, level)
VALUES ('tpe01', '陳怡君', 'TPE', '臺北中山站', 'STATION', 'ktw', true)
ON CONFLICT DO NOTHING;
INSERT INTO dest (ename, cname, zone) VALUES ('WSD1', '稱重測試北區', 'Z1');
INSERT INTO manifest (jobno, datem, pcs, weig, actual, loc_code, operator, bagno, dest, cnaddr, cc_charge, cod_charge) VALUES
 ('WS00001', '2024-05-09 10:00', 3, 2.40, 2.50, 'TPE', 'tpe01', 'ktw', 'WSD1', '台北市一路1號', 0, 0),
 ('WS00002', '2024-05-09 10:00', 1, 1.10, 1.20, 'TPE', 'tpe01', 'ktw', 'WSD1', '', 0, 0),
 ('WS00003', '2024-05-09 10:00', 1, 1.00, 1.00, 'TPE', 'tpe01', 'ktw', 'WSD1', '', 0, 0);
INSERT INTO pod (mani_id, jobno, stat_code, stat_name, loc_code, ctrno, pcs, "date") VALUES
 ('WSFIX1', 'WS00001', 'PU', '收件', 'TPE', 'SA1', 3, '2024-05-09 10:05'),
 ('WSFIX2', 'WS00002', 'PU', '收件', 'TPE', 'SA1', 1, '2024-05-09 10:05');
)";

}  // namespace

using scanstation::activate;
using scanstation::panel;
using scanstation::sound_names;

class tst_shipweigh_ref1 : public QObject {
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
        ScanStation::login_clerk(QStringLiteral("1"));
        CompanyValues c;
        QString why;
        QVERIFY2(env_.reset(c, QStringLiteral("DELETE FROM pod WHERE mani_id NOT LIKE 'WSFIX%'"),
                           &why),
                 qPrintable(why));
        // The program acts as the clerk through a login session of his own.
        QVERIFY(env_.db->log_in(env_.module->ADOConnection, login().login_userid));
        port_.close();
        close_timer_starts_ = 0;
        QVERIFY(env_.log_in());
    }

    // The form name opens the window with the scale on and reading; the
    // same-time arrival box is offered, unticked; unticking 复核重量 zeroes
    // and disables the weight and switches the scale off, port closed.
    void opens_reads_and_switches_off()
    {
        ScriptedSeam seam;
        std::unique_ptr<QWidget> w(form_registry::create(QStringLiteral("s_shipment_ref1dialog")));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("出貨稱重"));
        w.reset();

        auto d = open_window();
        QVERIFY(d);
        QCOMPARE(seam.texts(), QStringList{});
        QVERIFY(d->CheckBox_arrive->isVisible());
        QVERIFY(!d->CheckBox_arrive->isChecked());
        QVERIFY(d->CheckBox_weig->isChecked());
        QVERIFY(d->CheckBox3->isChecked());
        QVERIFY(port_.is_open());
        QCOMPARE(d->edit_weig->text().trimmed(), QStringLiteral("0.00"));
        QTRY_VERIFY(d->dblookup_stano->hasFocus() || d->dblookup_stano->isAncestorOf(QApplication::focusWidget()));
        for (int i = 0; i < 20 && d->edit_weig->text().trimmed() != QLatin1String("3.75"); ++i) {
            scale_.send(QByteArray("\x02   3.75kg\r\n"));
            QTest::qWait(60);
        }
        QCOMPARE(d->edit_weig->text().trimmed(), QStringLiteral("3.75"));

        d->CheckBox_weig->click();
        QCOMPARE(d->edit_weig->text().trimmed(), QStringLiteral("0.00"));
        QVERIFY(!d->edit_weig->isEnabled());
        QVERIFY(!d->CheckBox3->isChecked());
        QVERIFY(!d->Timer_comm->isActive());
        QVERIFY(!port_.is_open());
    }

    // Weighed: the row keeps the server's weight in n2 and the measured one
    // in scale_weig, marked "B"; a top-up adds the weight while online. Not
    // weighed: scale_weig is the server's weight and there is no mark.
    void weighed_and_unweighed_rows()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        d->CheckBox3->click();  // by hand
        choose(d.get(), QStringLiteral("KHH"));
        set_weight(d.get(), QStringLiteral("2.6"));
        enter_number(d.get(), QStringLiteral("ws00001"));
        QCOMPARE(seam.texts(), QStringList{});
        QCOMPARE(local_rows(), QStringList{"WS00001|1|3|250|260|B"});
        QTRY_VERIFY(d->edit_weig->hasFocus());
        QCOMPARE(panel(d.get(), 2), QStringLiteral("明細件數"));
        QCOMPARE(status(d.get(), 7), QStringLiteral("2.50"));
        QCOMPARE(status(d.get(), 9), QStringLiteral("2.60"));
        auto* grid = d->findChild<DataGrid*>(QStringLiteral("DBEh"));
        QVERIFY(grid);
        QCOMPARE(grid->model()->index(0, 10).data().toString(), QStringLiteral("2.60"));

        set_weight(d.get(), QStringLiteral("1.1"));
        enter_number(d.get(), QStringLiteral("WS00001"));
        QCOMPARE(local_rows(), QStringList{"WS00001|2|3|250|370|B"});
        QCOMPARE(sound_names(seam).last(), QStringLiteral("wav_second.wavx1"));

        d->CheckBox_weig->click();
        enter_number(d.get(), QStringLiteral("WS00002"));
        QCOMPARE(local_rows(), (QStringList{"WS00001|2|3|250|370|B", "WS00002|1|1|120|120|"}));

        // Only 出貨件數 and 稱重 are corrected in the list.
        QAbstractItemModel* model = grid->model();
        QVERIFY(!(model->flags(model->index(0, 7)) & Qt::ItemIsEditable));
        QVERIFY(model->setData(model->index(1, 10), QStringLiteral("1.35"), Qt::EditRole));
        QCOMPARE(local_rows().last(), QStringLiteral("WS00002|1|1|120|135|"));
    }

    // A transfer number on a listed waybill adds an unchecked row carrying
    // the measured weight as both weights.
    void transfer_row_carries_the_weight()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        d->CheckBox3->click();
        choose(d.get(), QStringLiteral("KHH"));
        set_weight(d.get(), QStringLiteral("2.5"));
        enter_number(d.get(), QStringLiteral("WS00001"));
        d->CheckBox_refno->setChecked(true);
        d->Edit_refno->setText(QStringLiteral("TR00001"));
        set_weight(d.get(), QStringLiteral("0.8"));
        enter_number(d.get(), QStringLiteral("WS00001"));
        QCOMPARE(seam.texts(), QStringList{});
        QCOMPARE(local_rows(), (QStringList{"WS00001|1|3|250|250|B", "WS00001|1|0|80|80|B"}));
    }

    // A scale port that cannot be opened is told; weighing goes on by hand.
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
        QVERIFY(d->edit_weig->isEnabled());
    }

    // A zero weight with 复核重量 ticked is refused before the number is
    // even checked; the number edit is emptied.
    void zero_weight_refused()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        d->CheckBox3->click();
        choose(d.get(), QStringLiteral("KHH"));
        seam.clear();
        enter_number(d.get(), QStringLiteral("WS1"));
        QCOMPARE(seam.texts(), QStringList{"復核重量不能為0！！！"});
        QCOMPARE(sound_names(seam), QStringList{"wav_error.wavx2"});
        QCOMPARE(d->Edit_jobno->text(), QString());
        QTRY_VERIFY(d->edit_weig->hasFocus());
        QCOMPARE(local_rows(), QStringList{});
    }

    // The server's refusals come through the weighing check as through the
    // plain one.
    void refusals()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        d->CheckBox3->click();
        choose(d.get(), QStringLiteral("KHH"));
        set_weight(d.get(), QStringLiteral("1"));
        seam.clear();
        enter_number(d.get(), QStringLiteral("WS00003"));
        QCOMPARE(seam.texts(), QStringList{"此單還沒有入庫！！！"});
        enter_number(d.get(), QStringLiteral("WS12345"));
        QCOMPARE(seam.texts().last(), QStringLiteral("此單沒有明細資料！！！"));
        QCOMPARE(local_rows(), QStringList{});
    }

    // Offline: the row has no server weight, keeps the measured one, and its
    // top-ups add pieces but no weight; it goes up once.
    void offline_top_up_adds_no_weight()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        d->CheckBox3->click();
        choose(d.get(), QStringLiteral("KHH"));
        login().login_online = false;
        module_->ADOConnection.close();
        set_weight(d.get(), QStringLiteral("2"));
        enter_number(d.get(), QStringLiteral("WS00001"));
        set_weight(d.get(), QStringLiteral("5"));
        enter_number(d.get(), QStringLiteral("WS00001"));
        QCOMPARE(local_rows(), QStringList{"WS00001|2|0|0|200|B"});
        login().login_online = true;
        module_->ADOConnection.configure(db_->spec());
        seam.clear();
        d->BitBtn_save->click();
        QCOMPARE(seam.texts(), (QStringList{"數據即將上傳你要列印清單嗎？", "保存服務器成功！！！"}));
        QCOMPARE(local_rows(), QStringList{});
        // Count and pieces go to 0; the weights stay.
        QCOMPARE(panel(d.get(), 1), QStringLiteral("0"));
        QCOMPARE(panel(d.get(), 3), QStringLiteral("0"));
        QCOMPARE(status(d.get(), 9), QStringLiteral("2.00"));
        QCOMPARE(db_->rows(QStringLiteral("SELECT jobno || '|' || pcs || '|' || scale_weig FROM pod"
                                          " WHERE stat_code = 'DF'")),
                 QStringList{"WS00001|2|2.00"});
    }

    // Closing asks to save; No closes, keeps the rows, and has the main
    // window close the port once no weighing window is left.
    void close_frees_the_port()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        d->CheckBox3->click();
        choose(d.get(), QStringLiteral("KHH"));
        set_weight(d.get(), QStringLiteral("1"));
        enter_number(d.get(), QStringLiteral("WS00002"));
        seam.clear();
        seam.answer(seam::No);
        QPointer<Ts_shipment_ref1dialog> gone = d.release();
        gone->BitBtn_close->click();
        QTRY_VERIFY(gone.isNull());
        QCOMPARE(seam.texts(), QStringList{"是否保存數據？"});
        QCOMPARE(close_timer_starts_, 1);
        QCOMPARE(local_rows().size(), 1);
    }

private:
    std::unique_ptr<Ts_shipment_ref1dialog> open_window()
    {
        auto d = std::make_unique<Ts_shipment_ref1dialog>();
        d->show();
        if (!activate(d.get()))
            return nullptr;
        return d;
    }

    static QString status(Ts_shipment_ref1dialog* d, int i)
    {
        auto* label = d->findChild<QLabel*>(QStringLiteral("StatusBar2_panel%1").arg(i));
        return label ? label->text() : QString();
    }

    static void choose(Ts_shipment_ref1dialog* d, const QString& code)
    {
        d->dblookup_stano->setFocus();
        d->dblookup_stano->setEditText(code);
        QTest::keyClick(d->dblookup_stano, Qt::Key_Return);
    }

    static void set_weight(Ts_shipment_ref1dialog* d, const QString& w)
    {
        d->edit_weig->setFocus();
        d->edit_weig->setText(w);
        QTest::keyClick(d->edit_weig, Qt::Key_Return);
    }

    static void enter_number(Ts_shipment_ref1dialog* d, const QString& number)
    {
        activate(d);
        d->Edit_jobno->setFocus();
        d->Edit_jobno->setText(number);
        QTest::keyClick(d->Edit_jobno, Qt::Key_Return);
    }

    // jobno|pcs|n1|n2|scale_weig|remark of the buffered shipping scans.
    QStringList local_rows() const
    {
        QStringList out;
        QSqlQuery q(local_->ADOConnection_m());
        q.exec(QStringLiteral("SELECT jobno || '|' || pcs || '|' || n1 || '|' || coalesce(n2, '') || '|' ||"
                              " coalesce(scale_weig, '') || '|' || coalesce(remark, '')"
                              " FROM pod WHERE stat_code = 'DF' ORDER BY id"));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    ScanStation env_;
    std::unique_ptr<TestDatabase>& db_ = env_.db;
    std::unique_ptr<TDataModule1>& module_ = env_.module;
    std::unique_ptr<TDataModule_m>& local_ = env_.local;
    FakeScale scale_;
    ScalePort port_;
    int close_timer_starts_ = 0;
};

QTEST_MAIN(tst_shipweigh_ref1)
#include "tst_shipweigh_ref1.moc"
