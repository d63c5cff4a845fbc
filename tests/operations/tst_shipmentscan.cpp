// The shipping scan (出貨) against a test database: the window driven through
// its objectNames, the rows it buffers in the local pod table, the server's
// check (st_kestrova_shipment20070113) and its refusals, offline buffering
// and the upload, two windows on one buffer, and the list print. The user is
// tpe01 at TPE (network ktw); the program clock stands at 2024-05-10 08:30.

#include "appclock.h"
#include "apppath.h"
#include "company.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "datamodule_m.h"
#include "dblookupcomboboxeh_code.h"
#include "edit_jobno.h"
#include "formregistry.h"
#include "localcache.h"
#include "loginvalues.h"
#include "maskedit_new.h"
#include "operations_module.h"
#include "pdftext.h"
#include "recordset.h"
#include "s_shipment_refdlg.h"
#include "scanflow.h"
#include "scanstation.h"
#include "scriptedseam.h"
#include "testrows.h"
#include "testserver.h"
#include "teststation.h"
#include "trywait.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QDateTime now_at(QDate(2024, 5, 10), QTime(8, 30));

// SH1, SH2, SH6-SH9 were received at TPE; SH3 nowhere; SH4 at KHH and not
// shipped on; SH5 at KHH and shipped to TPE; SH6 already shipped from TPE;
// SH7's destination lies outside the centre's area; SH8 collects 5000 on
// delivery; SH9 has no pieces on record.
const char* const fixtures = R"(
INSERT INTO staff (userid, name, ns_code, station, "group", group1, level)
VALUES ('tpe01', '陳怡君', 'TPE', '臺北中山站', 'STATION', 'ktw', true)
ON CONFLICT DO NOTHING;
INSERT INTO dest (ename, cname, zone) VALUES ('SHD1', '出貨測試北區', 'Z1'), ('SHD2', '出貨測試外島', NULL);
INSERT INTO manifest (jobno, datem, pcs, weig, loc_code, operator, bagno, dest, cnaddr, cc_charge, cod_charge) VALUES
 ('SH00001', '2024-05-09 10:00', 1, 1.00, 'TPE', 'tpe01', 'ktw', 'SHD1', '台北市一路1號', 0, 0),
 ('SH00002', '2024-05-09 10:00', 3, 2.50, 'TPE', 'tpe01', 'ktw', 'SHD1', '台北市二路2號', 50, 120.5),
 ('SH00003', '2024-05-09 10:00', 1, 1.00, 'TPE', 'tpe01', 'ktw', 'SHD1', '', 0, 0),
 ('SH00004', '2024-05-09 10:00', 1, 1.00, 'KHH', 'khh01', 'ktw', 'SHD1', '', 0, 0),
 ('SH00005', '2024-05-09 10:00', 2, 1.00, 'KHH', 'khh01', 'ktw', 'SHD1', '', 0, 0),
 ('SH00006', '2024-05-09 10:00', 1, 1.00, 'TPE', 'tpe01', 'ktw', 'SHD1', '', 0, 0),
 ('SH00007', '2024-05-09 10:00', 1, 1.00, 'TPE', 'tpe01', 'ktw', 'SHD2', '', 0, 0),
 ('SH00008', '2024-05-09 10:00', 1, 1.00, 'TPE', 'tpe01', 'ktw', 'SHD1', '', 0, 5000),
 ('SH00009', '2024-05-09 10:00', 0, 1.00, 'TPE', 'tpe01', 'ktw', 'SHD1', '', 0, 0);
INSERT INTO pod (mani_id, jobno, stat_code, stat_name, loc_code, ctrno, pcs, "date") VALUES
 ('SHFIX1', 'SH00001', 'PU', '收件', 'TPE', 'SA1', 1, '2024-05-09 10:05'),
 ('SHFIX2', 'sh00002', 'PU', '收件', 'TPE', 'SA1', 1, '2024-05-09 10:05'),
 ('SHFIX4', 'SH00004', 'PU', '收件', 'KHH', 'SA1', 1, '2024-05-09 10:05'),
 ('SHFIX5', 'SH00005', 'PU', '收件', 'KHH', 'SA1', 1, '2024-05-09 10:05'),
 ('SHFIX5D', 'SH00005', 'DF', '離開', 'KHH', 'TPE', 2, '2024-05-09 11:05'),
 ('SHFIX6', 'SH00006', 'PU', '收件', 'TPE', 'SA1', 1, '2024-05-09 10:05'),
 ('SHFIX6D', 'SH00006', 'DF', '離開', 'TPE', 'KHH', 1, '2024-05-09 11:05'),
 ('SHFIX7', 'SH00007', 'PU', '收件', 'TPE', 'SA1', 1, '2024-05-09 10:05'),
 ('SHFIX8', 'SH00008', 'PU', '收件', 'TPE', 'SA1', 1, '2024-05-09 10:05'),
 ('SHFIX9', 'SH00009', 'PU', '收件', 'TPE', 'SA1', 1, '2024-05-09 10:05');
)";

}  // namespace

using scanstation::activate;
using scanstation::choose;
using scanstation::panel;
using scanstation::sound_names;

class tst_shipmentscan : public QObject {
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
        QVERIFY(pdf_dir_.isValid());
    }

    void cleanupTestCase() { env_.stop(); }

    void init()
    {
        ScanStation::login_clerk(QStringLiteral("2"));
        CompanyValues c;
        c.company_center_stano = QStringLiteral("HUB01");
        c.company_center_limit = Decimal(3000, 0);
        QString why;
        QVERIFY2(env_.reset(c, QStringLiteral("DELETE FROM pod WHERE mani_id NOT LIKE 'SHFIX%'"),
                           &why),
                 qPrintable(why));
        QVERIFY(env_.log_in());
    }

    // The menu's form name opens the window; it opens with the pieces and
    // the transfer number disabled, the focus in the station box, and a
    // station list without the user's own station.
    void opens_as_described()
    {
        ScriptedSeam seam;
        std::unique_ptr<QWidget> w(form_registry::create(QStringLiteral("s_shipment_refdialog")));
        QVERIFY(w);
        QCOMPARE(w->objectName(), QStringLiteral("s_shipment_refdialog"));
        w.reset();

        auto d = open_window();
        QVERIFY(d);
        QVERIFY(!d->Edit_pcs->isEnabled());
        QVERIFY(!d->Edit_refno->isEnabled());
        QVERIFY(d->CheckBox_mani->isChecked());
        QVERIFY(d->CheckBox_pod->isChecked());
        QVERIFY(!d->CheckBox_arrive->isVisible());
        QTRY_VERIFY(d->dblookup_stano->hasFocus() || d->dblookup_stano->isAncestorOf(QApplication::focusWidget()));
        choose(d->dblookup_stano, QStringLiteral("TPE"));
        QCOMPARE(d->next_code, QString());
        choose(d->dblookup_stano, QStringLiteral("khh"));
        QCOMPARE(d->next_code, QStringLiteral("KHH"));
        QCOMPARE(d->next_name, QStringLiteral("高雄站"));
    }

    // An accepted scan stores a "DF" row with the server's answers; the same
    // waybill again tops up its pieces (the totals stay) until the waybill's
    // pieces are all listed, then it is refused.
    void scan_stores_and_tops_up()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("KHH"));
        enter_number(d.get(), QStringLiteral("sh00002"));
        QCOMPARE(seam.texts(), QStringList{});
        QCOMPARE(local_rows(), QStringList{"SH00002|1|3"});
        QCOMPARE(d->Label_cnaddr->text(), QStringLiteral("台北市二路2號"));
        QCOMPARE(d->Edit_jobno->text(), QString());
        QCOMPARE(panel(d.get(), 1), QStringLiteral("1"));
        QCOMPARE(panel(d.get(), 3), QStringLiteral("1"));
        QCOMPARE(panel(d.get(), 5), QStringLiteral("3"));
        QCOMPARE(local_values(QStringLiteral("stat_code || '|' || stat_name || '|' || ctrno || '|' || ctrname || '|'"
                                             " || coalesce(refno, '') || '|' || isserver || '|' || visible || '|' || dest || '|' ||"
                                             " bagno || '|' || operator || '|' || manino || '|' || loc_code || '|' ||"
                                             " stat_date || '|' || stat_time || '|' || \"date\"")),
                 QStringList{"DF|離開臺北中山站|KHH|高雄站||0|0|50.00|120.50|tpe01|ktw|TPE|2024-05-10 00:00:00|0830|"
                             "2024-05-10 08:30:00"});

        // A row with amounts to collect stands out; one without does not.
        auto* grid = d->findChild<DataGrid*>(QStringLiteral("DBEh"));
        QVERIFY(grid);
        QCOMPARE(grid->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(),
                 Ts_shipment_refdialog::amount_row_colour);

        // Only 出貨件數, 到付款 and 代收款 are corrected in the list, and a
        // piece count must be one or more.
        QAbstractItemModel* model = grid->model();
        QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(model->flags(model->index(0, 7)) & Qt::ItemIsEditable);
        QVERIFY(!model->setData(model->index(0, 5), QStringLiteral("0"), Qt::EditRole));
        QVERIFY(!model->setData(model->index(0, 0), QStringLiteral("XX"), Qt::EditRole));
        QVERIFY(model->setData(model->index(0, 7), QStringLiteral("60.00"), Qt::EditRole));
        QCOMPARE(local_values(QStringLiteral("dest || '|' || jobno")), QStringList{"60.00|SH00002"});

        enter_number(d.get(), QStringLiteral("SH00002"));
        enter_number(d.get(), QStringLiteral("SH00002"));
        QCOMPARE(local_rows(), QStringList{"SH00002|3|3"});
        // Topping up leaves the totals as they were.
        QCOMPARE(panel(d.get(), 3), QStringLiteral("1"));
        QCOMPARE(sound_names(seam),
                 (QStringList{"write_data.wavx1", "wav_ok.wavx1", "wav_second.wavx1", "wav_second.wavx1"}));

        seam.clear();
        enter_number(d.get(), QStringLiteral("SH00002"));
        QCOMPARE(seam.texts(), QStringList{"此單已全部出貨！！！"});
        QCOMPARE(sound_names(seam), QStringList{"wav_error.wavx2"});
        QCOMPARE(local_rows(), QStringList{"SH00002|3|3"});
        QCOMPARE(d->Edit_jobno->text(), QString());
    }

    // The pieces edit: with 件數 ticked Enter in the number moves on, Enter in
    // the pieces scans with the count, and the edit goes back to 1.
    void scan_with_pieces()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("KHH"));
        d->CheckBox2->setChecked(true);
        enter_number(d.get(), QStringLiteral("SH00002"));
        QTRY_VERIFY(d->Edit_pcs->hasFocus());
        QCOMPARE(local_rows(), QStringList{});
        d->Edit_pcs->setText(QStringLiteral("2"));
        QTest::keyClick(d->Edit_pcs, Qt::Key_Return);
        QCOMPARE(local_rows(), QStringList{"SH00002|2|3"});
        QCOMPARE(d->Edit_pcs->text().trimmed(), QStringLiteral("1"));
        enter_number(d.get(), QStringLiteral("SH00001"));
        d->Edit_pcs->setFocus();
        QTest::keyClick(d->Edit_pcs, Qt::Key_Return);
        auto* grid = d->findChild<DataGrid*>(QStringLiteral("DBEh"));
        QVERIFY(grid);
        QVERIFY(!grid->model()->index(1, 0).data(Qt::BackgroundRole).isValid());
    }

    void scan_refusals_data()
    {
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        QTest::newRow("shipped from here before") << "KHH" << "SH00006" << "此單已全部做出貨！！！";
        QTest::newRow("no details") << "KHH" << "SH12345" << "此單沒有明細資料！！！";
        QTest::newRow("previous station has not shipped") << "KHH" << "SH00004" << "上一站還未出貨！！！";
        QTest::newRow("not received") << "KHH" << "SH00003" << "此單還沒有入庫！！！";
        QTest::newRow("outside the centre's area") << "HUB" << "SH00007" << "此票非網絡中心派件區域！！！";
        QTest::newRow("centre collect limit") << "HUB" << "SH00008" << "中心代收貨款不能超過3000元！！！";
        QTest::newRow("too short") << "KHH" << "SH1" << "運單號碼長度不能小於5！";
    }

    // Refusals: the message, two error sounds first, nothing stored.
    void scan_refusals()
    {
        QFETCH(QString, station);
        QFETCH(QString, number);
        QFETCH(QString, message);
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        choose(d->dblookup_stano, station);
        seam.clear();
        enter_number(d.get(), number);
        QCOMPARE(seam.texts(), QStringList{message});
        QVERIFY(sound_names(seam).contains(QStringLiteral("wav_error.wavx2")));
        QCOMPARE(local_rows(), QStringList{});
    }

    // Accepted answers: shipped here by the previous station; going to the
    // centre within its area and limit; a waybill with no pieces on record
    // (n1 0).
    void scan_accepted_data()
    {
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("row");
        QTest::newRow("shipped here before") << "KHH" << "SH00005" << "SH00005|1|2";
        QTest::newRow("centre within limits") << "HUB" << "SH00002" << "SH00002|1|3";
        QTest::newRow("no pieces on record") << "KHH" << "SH00009" << "SH00009|1|0";
    }

    void scan_accepted()
    {
        QFETCH(QString, station);
        QFETCH(QString, number);
        QFETCH(QString, row);
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        choose(d->dblookup_stano, station);
        enter_number(d.get(), number);
        QCOMPARE(seam.texts(), QStringList{});
        QCOMPARE(local_rows(), QStringList{row});
    }

    // The check's pieces come back clean in their own parameter beside the
    // packed return value, and the amounts as text.
    void check_answers_are_clean()
    {
        const QString call = QStringLiteral(
            "SELECT return_value || '|' || pieces || '|' || cc_charge || '|' || cod_charge || '|' || visible"
            " FROM st_kestrova_shipment20070113('%1', 'X', NULL, 'TPE', '', 'KHH', '', NULL, NULL, NULL, NULL, '',"
            " 'tpe01', 1, '2024-05-10', '0830', '2024-05-10 08:30', true, false, false, true, '', NULL, NULL, NULL,"
            " NULL, NULL)");
        QCOMPARE(server_rows(call.arg(QStringLiteral(" sh00002 "))), QStringList{"30|3|50.00|120.50|false"});
        QCOMPARE(server_rows(call.arg(QStringLiteral("SH00009"))), QStringList{"0|0|0.00|0.00|false"});
        QCOMPARE(server_rows(call.arg(QStringLiteral("SH00003"))), QStringList{"4|0|0|0|false"});
    }

    // What is no waybill number never reaches the server: silently refused
    // by the number's own check with two error sounds.
    void scan_bad_numbers_data()
    {
        QTest::addColumn<QString>("number");
        QTest::newRow("quote") << "SH0'; DELETE FROM pod; --";
        QTest::newRow("Chinese") << "運單號碼一二三";
        QTest::newRow("blank inside") << "SH 00001";
    }

    void scan_bad_numbers()
    {
        QFETCH(QString, number);
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("KHH"));
        enter_number(d.get(), number);
        QCOMPARE(local_rows(), QStringList{});
        QCOMPARE(sound_names(seam).last(), QStringLiteral("wav_error.wavx2"));
        QCOMPARE(server_rows(QStringLiteral("SELECT count(*) FROM pod")), QStringList{"10"});
    }

    // The entry's own refusals: no station; a transfer number missing or
    // the same as the waybill's.
    void scan_entry_refusals_data()
    {
        QTest::addColumn<QString>("station");
        QTest::addColumn<bool>("transfer");
        QTest::addColumn<QString>("refno");
        QTest::addColumn<QString>("message");
        QTest::newRow("no station") << "" << false << "" << "站點不能為空！！！";
        QTest::newRow("no transfer number") << "KHH" << true << "" << "轉單號碼不能為空！！！";
        QTest::newRow("transfer number is the waybill's") << "KHH" << true << "sh00002"
                                                          << "轉單號碼不能與同於提單號碼！！！";
    }

    void scan_entry_refusals()
    {
        QFETCH(QString, station);
        QFETCH(bool, transfer);
        QFETCH(QString, refno);
        QFETCH(QString, message);
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        if (!station.isEmpty())
            choose(d->dblookup_stano, station);
        d->CheckBox_refno->setChecked(transfer);
        d->Edit_refno->setText(refno);
        seam.clear();
        enter_number(d.get(), QStringLiteral("SH00002"));
        QCOMPARE(seam.texts(), QStringList{message});
        QCOMPARE(local_rows(), QStringList{});
    }

    // A transfer number on a listed waybill adds a row of its own, unchecked;
    // a waybill whose pieces are all listed is refused even with one.
    void scan_transfer_rows()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("KHH"));
        enter_number(d.get(), QStringLiteral("SH00002"));
        enter_number(d.get(), QStringLiteral("SH00001"));
        d->CheckBox_refno->setChecked(true);
        d->Edit_refno->setText(QStringLiteral("tr00001"));
        enter_number(d.get(), QStringLiteral("SH00002"));
        QCOMPARE(local_rows(), (QStringList{"SH00002|1|3", "SH00001|1|1", "SH00002|1|0"}));
        QCOMPARE(local_values(QStringLiteral("coalesce(refno, '')")), (QStringList{"", "", "TR00001"}));
        QCOMPARE(d->Edit_refno->text(), QString());
        QTRY_VERIFY(d->Edit_refno->hasFocus());
        d->Edit_refno->setText(QStringLiteral("TR00002"));
        seam.clear();
        enter_number(d.get(), QStringLiteral("SH00001"));
        QCOMPARE(seam.texts(), QStringList{"此單已全部出貨！！！"});
        QCOMPARE(local_rows().size(), 3);
    }

    // Offline the scans are buffered unchecked (n1 0, visible false) and
    // topped up freely; back online, such a row learns the waybill's pieces
    // from the server and its top-ups stop there as any other row's.
    void offline_rows_are_capped_once_online()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("KHH"));
        go_offline();
        enter_number(d.get(), QStringLiteral("SH00001"));
        enter_number(d.get(), QStringLiteral("SH00003"));
        enter_number(d.get(), QStringLiteral("SH00001"));
        QCOMPARE(seam.texts(), QStringList{});
        QCOMPARE(local_rows(), (QStringList{"SH00001|2|0", "SH00003|1|0"}));
        QCOMPARE(local_values(QStringLiteral("visible")), (QStringList{"0", "0"}));

        login().login_online = true;
        module_->ADOConnection.configure(db_->spec());
        seam.clear();
        enter_number(d.get(), QStringLiteral("SH00001"));
        QCOMPARE(seam.texts(), QStringList{"此單已全部出貨！！！"});
        QCOMPARE(local_rows(), (QStringList{"SH00001|2|1", "SH00003|1|0"}));
    }

    // Online, a server that cannot be reached: the failure, error sound,
    // nothing stored.
    void scan_check_fails()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("KHH"));
        module_->ADOConnection.close();
        seam.clear();
        enter_number(d.get(), QStringLiteral("SH00001"));
        QVERIFY(seam.texts().contains(QStringLiteral("保存數據失敗！！！")));
        QVERIFY(sound_names(seam).contains(QStringLiteral("wav_error.wavx2")));
        QCOMPARE(local_rows(), QStringList{});
        QCOMPARE(d->Edit_jobno->text(), QString());
    }

    // Scans made online and offline go up once with 保存服務器; the same
    // rows sent again (an answer lost) are not stored twice. The shipping
    // scan that asked for a same-time arrival brings its arrival along.
    void upload_once()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("KHH"));
        enter_number(d.get(), QStringLiteral("SH00002"));
        go_offline();
        enter_number(d.get(), QStringLiteral("SH00003"));
        login().login_online = true;
        module_->ADOConnection.configure(db_->spec());
        QSqlQuery copy(local_->ADOConnection_m());
        QVERIFY(copy.exec(QStringLiteral("DROP TABLE IF EXISTS temp.sent")));
        QVERIFY(copy.exec(QStringLiteral("CREATE TEMP TABLE sent AS SELECT * FROM pod")));
        seam.clear();
        d->BitBtn_save->click();
        QCOMPARE(seam.texts(), (QStringList{"數據即將上傳你要列印清單嗎？", "保存服務器成功！！！"}));
        QCOMPARE(local_rows(), QStringList{});
        QCOMPARE(panel(d.get(), 1), QStringLiteral("0"));
        const QString shipped = QStringLiteral(
            "SELECT jobno || '|' || ctrno || '|' || pcs || '|' || n1 || '|' || coalesce(bagno, '') || '|' || visible"
            " FROM pod WHERE stat_code = 'DF' AND mani_id NOT LIKE 'SHFIX%' ORDER BY jobno");
        QCOMPARE(server_rows(shipped), (QStringList{"SH00002|KHH|1|3|120.50|false", "SH00003|KHH|1|0||false"}));

        QVERIFY(copy.exec(QStringLiteral("INSERT INTO pod SELECT * FROM sent")));
        QVERIFY(d->open_list());
        QCOMPARE(panel(d.get(), 1), QStringLiteral("2"));
        seam.clear();
        d->BitBtn_save->click();
        QCOMPARE(seam.texts(), (QStringList{"數據即將上傳你要列印清單嗎？", "保存服務器成功！！！"}));
        QCOMPARE(local_rows(), QStringList{});
        QCOMPARE(server_rows(shipped).size(), 2);
    }

    // Two shipping windows on one buffer: each top-up lands on the buffer's
    // row, so neither loses the other's pieces; a row the other window
    // uploaded meanwhile is scanned as a new one.
    void two_windows_share_the_buffer()
    {
        ScriptedSeam seam;
        auto a = open_window();
        QVERIFY(a);
        choose(a->dblookup_stano, QStringLiteral("KHH"));
        enter_number(a.get(), QStringLiteral("SH00002"));
        auto b = open_window();
        QVERIFY(b);
        choose(b->dblookup_stano, QStringLiteral("KHH"));
        QCOMPARE(panel(b.get(), 1), QStringLiteral("1"));
        enter_number(a.get(), QStringLiteral("SH00002"));
        enter_number(b.get(), QStringLiteral("SH00002"));
        QCOMPARE(local_rows(), QStringList{"SH00002|3|3"});
        seam.clear();
        enter_number(b.get(), QStringLiteral("SH00002"));
        QCOMPARE(seam.texts(), QStringList{"此單已全部出貨！！！"});

        // A number the other window buffered after this one read its list is
        // topped up there, not buffered twice.
        enter_number(a.get(), QStringLiteral("SH00009"));
        enter_number(b.get(), QStringLiteral("SH00009"));
        QCOMPARE(local_rows(), (QStringList{"SH00002|3|3", "SH00009|2|0"}));

        // b uploads; a's list still shows the row, which has left the buffer.
        enter_number(b.get(), QStringLiteral("SH00001"));
        seam.clear();
        b->BitBtn_save->click();
        QCOMPARE(local_rows(), QStringList{});
        seam.clear();
        enter_number(a.get(), QStringLiteral("SH00002"));
        QCOMPARE(seam.texts(), QStringList{"此單已全部做出貨！！！"});
        QCOMPARE(panel(a.get(), 1), QStringLiteral("0"));
        QCOMPARE(local_rows(), QStringList{});
    }

    // A scan is in the buffer the moment it is accepted: a program that dies
    // before the upload (the window gone without closing) lists it again
    // next time, and it goes up once.
    void scan_survives_a_killed_program()
    {
        ScriptedSeam seam;
        {
            auto d = open_window();
            QVERIFY(d);
            choose(d->dblookup_stano, QStringLiteral("KHH"));
            enter_number(d.get(), QStringLiteral("SH00001"));
        }
        auto d = open_window();
        QVERIFY(d);
        QCOMPARE(panel(d.get(), 1), QStringLiteral("1"));
        seam.clear();
        d->BitBtn_save->click();
        QCOMPARE(seam.texts(), (QStringList{"數據即將上傳你要列印清單嗎？", "保存服務器成功！！！"}));
        QCOMPARE(server_rows(QStringLiteral("SELECT count(*) FROM pod WHERE jobno = 'SH00001' AND stat_code = 'DF'")),
                 QStringList{"1"});
        QCOMPARE(local_rows(), QStringList{});
    }

    // The check boxes: unticking 件數 sets the pieces back to 1, unticking
    // 轉單號 empties the transfer number; Enter in an empty transfer edit
    // stays there, with text it moves on to the waybill number.
    void entry_boxes()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        d->CheckBox2->setChecked(true);
        d->Edit_pcs->setText(QStringLiteral("7"));
        d->CheckBox2->setChecked(false);
        QCOMPARE(d->Edit_pcs->text().trimmed(), QStringLiteral("1"));
        QVERIFY(!d->Edit_pcs->isEnabled());

        d->CheckBox_refno->setChecked(true);
        QVERIFY(d->Edit_refno->isEnabled());
        QTRY_VERIFY(d->Edit_refno->hasFocus());
        QTest::keyClick(d->Edit_refno, Qt::Key_Return);
        QVERIFY(d->Edit_refno->hasFocus());
        d->Edit_refno->setText(QStringLiteral("tr001"));
        QTest::keyClick(d->Edit_refno, Qt::Key_Return);
        QTRY_VERIFY(d->Edit_jobno->hasFocus());
        QCOMPARE(d->Edit_refno->text(), QStringLiteral("TR001"));
        d->CheckBox_refno->setChecked(false);
        QCOMPARE(d->Edit_refno->text(), QString());
        QVERIFY(!d->Edit_refno->isEnabled());
    }

    // 刪除 asks (No the default) and deletes the current row; closing with
    // rows asks, Yes uploads and keeps the window, No closes and keeps them.
    void delete_and_close()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("KHH"));
        enter_number(d.get(), QStringLiteral("SH00001"));
        enter_number(d.get(), QStringLiteral("SH00002"));
        seam.clear();
        d->BitBtn_delete->click();
        QCOMPARE(seam.messages().first().default_button, seam::No);
        QCOMPARE(local_rows().size(), 2);
        seam.answer(seam::Yes);
        d->BitBtn_delete->click();
        QCOMPARE(local_rows().size(), 1);
        QCOMPARE(panel(d.get(), 1), QStringLiteral("1"));

        seam.clear();
        seam.answer(seam::Yes);
        seam.answer(seam::No);
        d->BitBtn_close->click();
        QCOMPARE(seam.texts(), (QStringList{"是否保存數據？", "數據即將上傳你要列印清單嗎？", "保存服務器成功！！！"}));
        QCOMPARE(seam.messages().first().default_button, seam::Yes);
        QVERIFY(d->isVisible());
        QCOMPARE(local_rows(), QStringList{});

        enter_number(d.get(), QStringLiteral("SH00009"));
        seam.clear();
        seam.answer(seam::No);
        QPointer<Ts_shipment_refdialog> gone = d.release();
        gone->BitBtn_close->click();
        QTRY_VERIFY(gone.isNull());
        QCOMPARE(seam.texts(), QStringList{"是否保存數據？"});
        QCOMPARE(local_rows(), QStringList{"SH00009|1|0"});
    }

    // The list print sorts by remark (marking the column), shows the rows
    // and the memos; a missing template is told and nothing printed.
    void print_list()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("KHH"));
        enter_number(d.get(), QStringLiteral("SH00002"));
        const QString pdf = pdf_dir_.filePath(QStringLiteral("shipment.pdf"));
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
             {QStringLiteral("凱斯卓快遞"), QStringLiteral("SH00002"), QStringLiteral("高雄站"),
              QStringLiteral("120.50"), QStringLiteral("制表人：tpe01"), QStringLiteral("出貨時間：2024/05/10")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in ") + text));
        auto* grid = d->findChild<DataGrid*>(QStringLiteral("DBEh"));
        QVERIFY(grid);
        QCOMPARE(grid->sort_marker(9), SortMarker::Up);

        const QString path = station_->file(QStringLiteral("report_kestrova/s_shipment.frf"));
        const QString aside = path + QStringLiteral(".aside");
        QVERIFY(QFile::rename(path, aside));
        seam.clear();
        d->BitBtn_print->click();
        QFile::rename(aside, path);
        QCOMPARE(seam.texts(), QStringList{"s_shipment.frf文件不存在！！！"});
        QCOMPARE(local_rows(), QStringList{"SH00002|1|3"});
    }

    // The rules apart from the window.
    void rules()
    {
        QVERIFY(scanflow::may_top_up(1, 3));
        QVERIFY(!scanflow::may_top_up(3, 3));
        QVERIFY(scanflow::may_top_up(7, 0));
        QVERIFY(scanflow::goes_to_centre(QStringLiteral("hub"), QStringLiteral("HUB01")));
        QVERIFY(!scanflow::goes_to_centre(QStringLiteral("KHH"), QStringLiteral("HUB01")));
        QVERIFY(!scanflow::goes_to_centre(QStringLiteral("HUB"), QString()));
        QCOMPARE(scanflow::centre_limit_text(Decimal(250050, 2)), QStringLiteral("中心代收貨款不能超過2500.5元！！！"));
        QCOMPARE(scanflow::amount_of(QStringLiteral(" 120.50 ")), Decimal(12050, 2));
        QCOMPARE(scanflow::amount_of(QStringLiteral("abc")), Decimal(0, 2));
    }

private:
    std::unique_ptr<Ts_shipment_refdialog> open_window()
    {
        auto d = std::make_unique<Ts_shipment_refdialog>();
        d->show();
        if (!activate(d.get()))
            return nullptr;
        return d;
    }

    void go_offline()
    {
        login().login_online = false;
        module_->ADOConnection.close();
    }

    // Types the code into the box and leaves it with Enter.
    static void enter_number(Ts_shipment_refdialog* d, const QString& number)
    {
        activate(d);
        d->Edit_jobno->setFocus();
        d->Edit_jobno->setText(number);
        QTest::keyClick(d->Edit_jobno, Qt::Key_Return);
    }

    // jobno|pcs|n1 of the buffered shipping scans, in order.
    QStringList local_rows() const
    {
        QStringList out;
        QSqlQuery q(local_->ADOConnection_m());
        q.exec(QStringLiteral("SELECT jobno, pcs, n1 FROM pod WHERE stat_code = 'DF' ORDER BY id"));
        while (q.next())
            out << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|')
                       + q.value(2).toString();
        return out;
    }

    QStringList local_values(const QString& column) const { return env_.local_values(column); }

    QStringList server_rows(const QString& sql) const { return db_->rows(sql); }

    ScanStation env_;
    std::unique_ptr<TestDatabase>& db_ = env_.db;
    std::unique_ptr<TestStation>& station_ = env_.station;
    std::unique_ptr<TDataModule1>& module_ = env_.module;
    std::unique_ptr<TDataModule_m>& local_ = env_.local;
    QTemporaryDir pdf_dir_;
};

QTEST_MAIN(tst_shipmentscan)
#include "tst_shipmentscan.moc"
