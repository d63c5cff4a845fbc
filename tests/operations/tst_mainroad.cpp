// The main road of three parcels, end to end, as a station's staff walk it:
// received on the scale at station A (NA0, the clerk CLK) with the frames
// coming through a pty, uploaded with their "PU" scans, completed and priced
// in check dialog A and submitted, bagged ("BI") and shipped ("DF") to NA5;
// at station B (NA5, the clerk CLB, a workstation folder and local database
// of its own) arrived ("AF") with the server link cut and restored once,
// given to a courier ("OD") and signed for ("OK"), one of them through a
// sign-off workbook; followed in track search; one parcel a problem
// shipment, closed. One function per stage; each leans on the ones before.

#include "../waybill/checkdialogkit.h"
#include "c_checkfrm.h"
#include "c_import_inter_checkdlg1.h"
#include "datamodule1.h"
#include "datetimepicker_new.h"
#include "linkstate.h"
#include "datamodule_m.h"
#include "dblookupcomboboxeh_code.h"
#include "edit_jobno.h"
#include "fakescale.h"
#include "formregistry.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "mainfrm.h"
#include "mdihost.h"
#include "problem.h"
#include "roadkit.h"
#include "rawsqlite.h"
#include "recordset.h"
#include "s_address_weigdlg.h"
#include "s_arrive_validdlg.h"
#include "s_bagin_dlg.h"
#include "s_okdlg.h"
#include "s_poduploadfrm.h"
#include "s_problem_managefrm.h"
#include "s_senddlg.h"
#include "s_shipment_refdlg.h"
#include "s_tracksearchfrm.h"
#include "address_weig.h"
#include "appclock.h"
#include "scaleport.h"
#include "scriptedseam.h"
#include "teststation.h"
#include "testserver.h"
#include "trywait.h"
#include "typetext.h"
#include "xlsxsheetwriter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace checkkit;
using namespace roadkit;

namespace {

const Attempt clerk_a{"CLK", "clk1"};  // NA0 甲站, the receiving station
const Attempt clerk_b{"CLB", "clk1"};  // NA5 甲二站, the delivering station (fixture)

// The customer the parcels are billed to, CA2, and its quote file 901 that
// prices every waybill at 12.34, kept at NA0; station B, NA5 甲二站 (an own
// station like A), with its clerk CLB (CLK's password) and its courier SA5.
// The clerks also check and submit the waybills: their group may use the
// waybill menu (提單系統) here.
const char* const fixture = R"SQL(
UPDATE stagg_kestrova SET "CLERK" = true WHERE item_id ~ '^2';
INSERT INTO quoteno (quoteno, quotename, quotetype, price, loc_code) VALUES (901, '每票', 'B', 12.34, 'NA0');
CREATE TEMP TABLE c2 AS SELECT * FROM cust WHERE clno = 'CA1';
UPDATE c2 SET clno = 'CA2', chname = '乙二客戶', discnt = 901;
INSERT INTO cust SELECT * FROM c2;
INSERT INTO stat (stano, station, balance, stattype, dest, isnetwork, c2, c3, cur1, send_area)
VALUES ('NA5', '甲二站', 'na', '0', 'D2', true, 'NA2', 'AR1', 'RMB', '');
INSERT INTO staff (userid, name, passwd, ns_code, station, dept, "group", group1, level)
SELECT 'CLB', '乙收件員', s.passwd, 'NA5', '甲二站', 'SELF', 'CLERK', 'na', true FROM staff s WHERE s.userid = 'CLK';
INSERT INTO sector (member, name, loc_code, "group", phone, inp_iunit, inp_nunit, area, pickuparea, recetype, network,
                    operator)
VALUES ('SA5', '心外務', 'NA5', '外務', '0911-000-005', 0, 0, '', NULL, NULL, 'na', 'CLB');
)SQL";

const QStringList parcels{good_number(350000001), good_number(350000002), good_number(350000003)};
const QStringList weights{QStringLiteral("1.25"), QStringLiteral("2.50"), QStringLiteral("3.75")};

}  // namespace

class tst_mainroad : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<ScriptedSeam> seam_;
    std::unique_ptr<ProgramSession> session_;
    std::unique_ptr<FakeScale> scale_;
    QTemporaryDir files_;
    // The day the road is walked: yesterday, so that every time the windows
    // stamp lies in the past and the events sort as they happened.
    QDateTime day_;

    void at(int hour, int minute = 0) { freeze_app_clock(QDateTime(day_.date(), QTime(hour, minute))); }

    QStringList server(const QString& sql) const { return db_->rows(sql); }

    QStringList local(const QString& sql) const { return local_rows(sql); }

    // Logs the program in at a workstation of its own, as `who`.
    bool log_in(const Attempt& who)
    {
        session_.reset();
        reset_login_state();
        unfreeze_app_clock();
        session_ = std::make_unique<ProgramSession>();
        if (!session_->start(*db_, *seam_, who)) {
            qWarning() << "login failed:" << seam_->texts();
            return false;
        }
        seam_->clear();
        return silent_sounds(*session_->station);
    }

    // Every scan of a parcel on the server, in time order.
    QStringList scans(const QString& jobno) const
    {
        return server(QStringLiteral("SELECT stat_code || '|' || loc_code || '|' || coalesce(ctrno, '') FROM pod "
                                     "WHERE jobno = '%1' ORDER BY \"date\", id")
                          .arg(jobno));
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        for (const char* name : {"QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS"})
            qunsetenv(name);
        QVERIFY(files_.isValid());
        day_ = QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0));
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        QVERIFY2(db_->exec(QString::fromUtf8(fixture), &why), qPrintable(why));
        seam_ = std::make_unique<ScriptedSeam>();
        QVERIFY(log_in(clerk_a));
        QCOMPARE(login().login_station_code, QStringLiteral("NA0"));
        scale_ = std::make_unique<FakeScale>();
        QVERIFY(scale_->open());
        QVERIFY(weigher_at(*session_->station, scale_->device));
        session_->window->read_scale_ini();
    }

    void cleanupTestCase()
    {
        session_.reset();
        seam_.reset();
        scale_.reset();
        db_.reset();
        reset_login_state();
        unfreeze_app_clock();
    }

    // Station A: each parcel weighed by the scale (QVR1 frames through the
    // pty) and entered; the upload makes each waybill with its "PU" scan.
    void received_on_the_scale()
    {
        at(9);
        auto* form = qobject_cast<Ts_address_weigdialog*>(form_registry::create(Ts_address_weigdialog::form_name));
        QVERIFY(form);
        QPointer<Ts_address_weigdialog> guard(form);
        show_mdi_child(form);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QVERIFY(child<QCheckBox>(form, "CheckBox3")->isChecked());
        QVERIFY(session_->window->MSComm1->is_open());
        if (child<QCheckBox>(form, "CheckBox_shipment")->isChecked())
            child<QCheckBox>(form, "CheckBox_shipment")->click();
        for (const auto& [box, code] : {std::pair{"dblookup_stano", "SA1"}, std::pair{"dblookup_dest", "D2"}}) {
            auto* b = child<QComboBox>(form, box);
            b->setFocus();
            b->setEditText(QString());
            type_text(b, QString::fromLatin1(code));
            QTest::keyClick(b, Qt::Key_Return);
        }
        auto* weight = child<QLineEdit>(form, "Edit_weig");
        QByteArray frame;
        // The scale keeps sending what lies on it, as a scale does.
        QTimer sender;
        connect(&sender, &QTimer::timeout, this, [&] { scale_->send(frame); });
        sender.start(20);
        for (int i = 0; i < parcels.size(); ++i) {
            frame = "\x02" + QStringLiteral("%1kg\r\n").arg(weights.at(i), 8).toLatin1();
            QTRY_COMPARE_WITH_TIMEOUT(weight->text().trimmed(), weights.at(i), 30000);
            auto* number = child<QLineEdit>(form, "Edit_jobno");
            number->setFocus();
            number->setText(parcels.at(i));
            QTest::keyClick(number, Qt::Key_Return);
            QVERIFY2(seam_->texts().isEmpty(), qPrintable(seam_->texts().join(QStringLiteral(" / "))));
            QCOMPARE(number->text(), QString());
        }
        sender.stop();
        QCOMPARE(local(QStringLiteral("SELECT jobno, weig FROM export ORDER BY id")),
                 (QStringList{parcels[0] + "|125", parcels[1] + "|250", parcels[2] + "|375"}));

        seam_->answer(seam::No);  // no list printed first
        form->BitBtn2Click();
        QCOMPARE(seam_->texts(), (QStringList{address_weig::text_print_first, address_weig::text_uploaded}));
        QCOMPARE(local(QStringLiteral("SELECT count(*) FROM export")), QStringList{"0"});
        QCOMPARE(server(QStringLiteral("SELECT jobno || '|' || weig || '|' || loc_code || '|' || dest || '|' || "
                                       "coalesce(iskm::text, 'null') FROM manifest WHERE jobno IN (%1) ORDER BY jobno")
                            .arg(in_list(parcels))),
                 (QStringList{parcels[0] + "|1.25|NA0|D2|false", parcels[1] + "|2.50|NA0|D2|false",
                              parcels[2] + "|3.75|NA0|D2|false"}));
        for (const QString& p : parcels)
            QCOMPARE(scans(p), QStringList{"PU|NA0|SA1"});
        seam_->clear();
        close_window(form);
        QTRY_VERIFY(guard.isNull());
    }

    // Check dialog A completes each waybill, prices it by the customer's
    // quote file (F8) and saves it (F2); the submission list then submits
    // the three.
    void checked_priced_and_submitted()
    {
        at(10);
        FormArgs args;
        args.mode = 1;
        std::unique_ptr<Tc_import_inter_checkdialog1> d(qobject_cast<Tc_import_inter_checkdialog1*>(
            form_registry::create(Tc_import_inter_checkdialog1::form_name, args)));
        QVERIFY(d);
        d->setAttribute(Qt::WA_DeleteOnClose, false);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        QVERIFY(activate(d.get()));
        for (int i = 0; i < parcels.size(); ++i) {
            read_waybill(d.get(), parcels.at(i));
            QVERIFY2(seam_->texts().isEmpty(), qPrintable(seam_->texts().join(QStringLiteral(" / "))));
            QVERIFY(d->is_loaded());
            QCOMPARE(text_of(d.get(), "edit_weig"), weights.at(i));
            control<QLineEdit>(d.get(), "dbedit_clno")->setText(QStringLiteral("CA2"));
            control<QLineEdit>(d.get(), "dbEdit_custno")->setText(QStringLiteral("NA0"));
            control<QComboBox>(d.get(), "ComboBox_hub")->setEditText(QStringLiteral("H1"));
            control<QLineEdit>(d.get(), "Edit_actual")->setText(QStringLiteral("1.00"));
            if (!control<QCheckBox>(d.get(), "CheckBox_F8")->isChecked())
                key(Qt::Key_F8);
            QVERIFY(control<QCheckBox>(d.get(), "CheckBox_F8")->isChecked());
            type_into(d.get(), "edit_weig", weights.at(i));
            key(Qt::Key_Return);
            QVERIFY2(seam_->texts().isEmpty(), qPrintable(seam_->texts().join(QStringLiteral(" / "))));
            QCOMPARE(text_of(d.get(), "edit_charge"), QStringLiteral("12.34"));
            control(d.get(), "dbedit_remark")->setFocus();
            key(Qt::Key_F2);
            QVERIFY2(seam_->texts().isEmpty(), qPrintable(seam_->texts().join(QStringLiteral(" / "))));
            QVERIFY(!d->is_loaded());
        }
        d.reset();
        QCOMPARE(server(QStringLiteral("SELECT jobno || '|' || clno || '|' || charge || '|' || weig || '|' || "
                                       "iskm || '|' || recountry FROM manifest WHERE jobno IN (%1) ORDER BY jobno")
                            .arg(in_list(parcels))),
                 (QStringList{parcels[0] + "|CA2|12.34|1.25|false|CLK", parcels[1] + "|CA2|12.34|2.50|false|CLK",
                              parcels[2] + "|CA2|12.34|3.75|false|CLK"}));

        QPointer<QWidget> list = form_registry::create(Tc_checkForm::form_name);
        QVERIFY(list);
        show_mdi_child(list);
        QVERIFY(QTest::qWaitForWindowExposed(list));
        auto* rows = child<RecordSet>(list, "ADOQuery");
        QTRY_VERIFY(rows->is_active());
        QStringList listed;
        for (int r = 0; r < rows->record_count(); ++r)
            listed << rows->value(r, QStringLiteral("jobno")).toString();
        listed.sort();
        QCOMPARE(listed, parcels);
        seam_->answer(seam::Yes);
        QTest::mouseClick(child<QPushButton>(list, "BitBtn_submit"), Qt::LeftButton);
        QCOMPARE(seam_->texts(), QStringList{Tc_checkForm::text_ask_submit});
        QCOMPARE(server(QStringLiteral("SELECT count(*) FROM manifest WHERE jobno IN (%1) AND iskm").arg(in_list(parcels))),
                 QStringList{"3"});
        seam_->clear();
        close_window(list);
        QTRY_VERIFY(list.isNull());
    }

    // The three into one bag ("BI"), then shipped to NA5 ("DF").
    void bagged_and_shipped()
    {
        at(11);
        {
            auto d = open_dialog<Ts_bagin_dialog>();
            QVERIFY(d);
            d->Edit_bagno->setFocus();
            d->Edit_bagno->setText(QStringLiteral("MR0001"));
            QTest::keyClick(d->Edit_bagno, Qt::Key_Return);
            for (const QString& p : parcels)
                scan(d.get(), d->Edit_jobno, p);
            QVERIFY2(seam_->texts().isEmpty(), qPrintable(seam_->texts().join(QStringLiteral(" / "))));
            d->BitBtn_save->click();  // the print offer keeps its default, No
            QCOMPARE(seam_->texts(), (QStringList{"數據即將上傳你要列印清單嗎？", "保存服務器成功！！！"}));
            seam_->clear();
        }
        at(12);
        {
            auto d = open_dialog<Ts_shipment_refdialog>();
            QVERIFY(d);
            choose(d->dblookup_stano, QStringLiteral("NA5"));
            QCOMPARE(d->next_code, QStringLiteral("NA5"));
            for (const QString& p : parcels)
                scan(d.get(), d->Edit_jobno, p);
            QVERIFY2(seam_->texts().isEmpty(), qPrintable(seam_->texts().join(QStringLiteral(" / "))));
            d->BitBtn_save->click();
            QCOMPARE(seam_->texts(), (QStringList{"數據即將上傳你要列印清單嗎？", "保存服務器成功！！！"}));
            seam_->clear();
        }
        QCOMPARE(local(QStringLiteral("SELECT count(*) FROM pod")), QStringList{"0"});
        for (const QString& p : parcels) {
            QCOMPARE(scans(p), (QStringList{"PU|NA0|SA1", "BI|NA0|", "DF|NA0|NA5"}));
        }
        QCOMPARE(server(QStringLiteral("SELECT DISTINCT bagno FROM pod WHERE stat_code = 'BI' AND jobno IN (%1)")
                            .arg(in_list(parcels))),
                 QStringList{"MR0001"});
    }
    // Station B, a second workstation with its own folder and local
    // database: the first parcel arrives online; then the server drops the
    // station's connections, the next scan fails and takes the program
    // offline, the other two are scanned offline; the link is restored
    // through the program's reconnect and the upload sends each scan once.
    void arrived_at_b_through_a_cut_link()
    {
        const QString folder_a = session_->station->path();
        QVERIFY(log_in(clerk_b));
        QCOMPARE(login().login_station_code, QStringLiteral("NA5"));
        QVERIFY(session_->station->path() != folder_a);
        QCOMPARE(local(QStringLiteral("SELECT count(*) FROM pod")), QStringList{"0"});
        at(18);
        auto d = open_dialog<Ts_arrive_validdialog>();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("NA0"));
        scan(d.get(), d->Edit_jobno, parcels[0]);
        QVERIFY2(seam_->texts().isEmpty(), qPrintable(seam_->texts().join(QStringLiteral(" / "))));

        QVERIFY(db_->exec(QStringLiteral("SELECT pg_terminate_backend(a.pid) FROM pg_stat_activity a "
                                         "WHERE a.datname = current_database() AND a.pid <> pg_backend_pid() "
                                         "AND a.usename = '%1'")
                              .arg(testserver::station_user)));
        seam_->answer(seam::Ok);
        seam_->answer(seam::No);  // no reconnect yet
        scan(d.get(), d->Edit_jobno, parcels[1]);
        QVERIFY2(seam_->texts().contains(QStringLiteral("保存數據失敗！！！")), qPrintable(seam_->texts().join(',')));
        QTRY_VERIFY(!login().login_online);
        seam_->clear();
        scan(d.get(), d->Edit_jobno, parcels[1]);
        scan(d.get(), d->Edit_jobno, parcels[2]);
        QVERIFY2(seam_->texts().isEmpty(), qPrintable(seam_->texts().join(QStringLiteral(" / "))));
        QCOMPARE(local(QStringLiteral("SELECT jobno || '|' || stat_code FROM pod ORDER BY id")),
                 (QStringList{parcels[0] + "|AF", parcels[1] + "|AF", parcels[2] + "|AF"}));
        QCOMPARE(server(QStringLiteral("SELECT count(*) FROM pod WHERE stat_code = 'AF'")), QStringList{"0"});

        QVERIFY(LinkState::instance().request_reconnect());
        QTRY_VERIFY_WITH_TIMEOUT(login().login_online, 30000);
        QString error;
        raw_rows(TDataModule_m::database_path(), QStringLiteral("CREATE TABLE resent AS SELECT * FROM pod"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        seam_->clear();
        d->BitBtn_save->click();
        QCOMPARE(seam_->texts(), (QStringList{"數據即將上傳你要列印清單嗎？", "保存服務器成功！！！"}));
        QCOMPARE(local(QStringLiteral("SELECT count(*) FROM pod")), QStringList{"0"});
        for (const QString& p : parcels)
            QCOMPARE(scans(p), (QStringList{"PU|NA0|SA1", "BI|NA0|", "DF|NA0|NA5", "AF|NA5|NA0"}));
        // The same rows sent again, as after an answer lost on the way: the
        // server knows each record and keeps one scan a parcel.
        raw_rows(TDataModule_m::database_path(), QStringLiteral("INSERT INTO pod SELECT * FROM resent"), &error);
        raw_rows(TDataModule_m::database_path(), QStringLiteral("DROP TABLE resent"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(d->open_list());
        seam_->clear();
        d->BitBtn_save->click();
        QCOMPARE(local(QStringLiteral("SELECT count(*) FROM pod")), QStringList{"0"});
        QCOMPARE(server(QStringLiteral("SELECT count(*) FROM pod WHERE stat_code = 'AF'")), QStringList{"3"});
        seam_->clear();
    }

    // A courier of NA5 takes the three out ("OD"); two are signed for in
    // the sign-off window, the third through a sign-off workbook.
    void delivered_and_signed_for()
    {
        at(19);
        {
            auto d = open_dialog<Ts_senddialog>();
            QVERIFY(d);
            choose(d->dblookup_stano, QStringLiteral("SA5"));
            for (const QString& p : parcels)
                scan(d.get(), d->Edit_jobno, p);
            QVERIFY2(seam_->texts().isEmpty(), qPrintable(seam_->texts().join(QStringLiteral(" / "))));
            d->BitBtn_save->click();
            QVERIFY2(seam_->texts().contains(QStringLiteral("保存服務器成功！！！")), qPrintable(seam_->texts().join(',')));
            seam_->clear();
        }
        QCOMPARE(server(QStringLiteral("SELECT jobno || '|' || loc_code || '|' || ctrno FROM pod WHERE stat_code = 'OD' "
                                       "ORDER BY jobno")),
                 (QStringList{parcels[0] + "|NA5|SA5", parcels[1] + "|NA5|SA5", parcels[2] + "|NA5|SA5"}));
        at(20);
        {
            auto d = open_dialog<Ts_okdialog>();
            QVERIFY(d);
            const QStringList signers{QStringLiteral("王小明"), QStringLiteral("李大同")};
            for (int i = 0; i < 2; ++i) {
                activate(d.get());
                d->Edit_jobno->setFocus();
                d->Edit_jobno->setText(parcels.at(i));
                QTest::keyClick(d->Edit_jobno, Qt::Key_Return);
                QTest::keyClick(d->DateTime, Qt::Key_Return);
                QTest::keyClick(d->Time1, Qt::Key_Return);
                QVERIFY(d->ComboBox_sign->hasFocus());
                d->ComboBox_sign->setEditText(signers.at(i));
                QTest::keyClick(d->ComboBox_sign, Qt::Key_Return);
                QVERIFY2(seam_->texts().isEmpty(), qPrintable(seam_->texts().join(QStringLiteral(" / "))));
            }
            QCOMPARE(d->StringGrid->rowCount(), 2);
        }
        const QString workbook = files_.filePath(QStringLiteral("signoff.xlsx"));
        {
            XlsxSheetWriter out(workbook);
            const int date_style = out.style({QStringLiteral("yyyy/mm/dd hh:mm"), 0, 0, false});
            out.number(0, 0, *xlsx_serial_datetime(QDateTime(day_.date(), QTime(20, 30))), date_style);
            out.text(0, 1, QStringLiteral("SA5"));
            out.text(0, 2, parcels[2]);
            out.text(0, 3, QStringLiteral("陳美華"));
            QVERIFY(out.close());
        }
        at(21);
        {
            std::unique_ptr<Ts_podupload_form> w(
                qobject_cast<Ts_podupload_form*>(form_registry::create(QStringLiteral("s_podupload_form"))));
            QVERIFY(w);
            w->resize(1200, 700);
            show_mdi_child(w.get());
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
            w->start_import(workbook);
            QTRY_VERIFY_WITH_TIMEOUT(!w->busy(), 30000);
            QCOMPARE(seam_->texts(), (QStringList{"共收集到件數據1條！！！", "收集完畢！！！"}));
            seam_->clear();
            seam_->answer(seam::Yes);
            QTest::mouseClick(child<QPushButton>(w.get(), "BitBtn_save"), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!w->busy(), 30000);
            QCOMPARE(seam_->texts(), (QStringList{"你真的要上傳數據嗎？", "保存服務器成功！！！"}));
            seam_->clear();
        }
        QCOMPARE(local(QStringLiteral("SELECT count(*) FROM pod")), QStringList{"0"});
        QCOMPARE(server(QStringLiteral("SELECT jobno || '|' || stat_name || '|' || loc_code FROM pod WHERE stat_code = 'OK' "
                                       "ORDER BY jobno")),
                 (QStringList{parcels[0] + "|簽收人：王小明|NA5", parcels[1] + "|簽收人：李大同|NA5",
                              parcels[2] + "|簽收人：陳美華|NA5"}));
        // The desk records the signer on the waybill too.
        QCOMPARE(server(QStringLiteral("SELECT jobno || '|' || status || '|' || stat_stat FROM manifest "
                                       "WHERE jobno IN (%1) ORDER BY jobno")
                            .arg(in_list(parcels.mid(0, 2)))),
                 (QStringList{parcels[0] + "|王小明|NA5", parcels[1] + "|李大同|NA5"}));
    }

    // Track search lists every event of each parcel in the order it
    // happened, with the waybill's header.
    void followed_in_track_search()
    {
        unfreeze_app_clock();
        std::unique_ptr<Ts_tracksearchForm> form(
            qobject_cast<Ts_tracksearchForm*>(form_registry::create(Ts_tracksearchForm::form_name)));
        QVERIFY(form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        for (const QString& p : parcels) {
            QMetaObject::invokeMethod(form->Timer_num, "timeout");
            form->Edit_search->setText(p.toLower());
            QTest::mouseClick(form->BitBtn_search, Qt::LeftButton);
            QVERIFY(QTest::qWaitFor([&] { return !form->searching(); }, 30000));
            QStringList codes;
            for (int i = 0; i < form->ADOStored_pod->record_count(); ++i)
                codes << form->ADOStored_pod->value(i, QStringLiteral("stat_code")).toString();
            QCOMPARE(codes, (QStringList{"PU", "BI", "DF", "AF", "OD", "OK"}));
            QCOMPARE(form->header_edit(QStringLiteral("jobno"))->text(), p);
        }
        QVERIFY2(seam_->texts().isEmpty(), qPrintable(seam_->texts().join(QStringLiteral(" / "))));
    }

    // The first parcel becomes a problem shipment at B and is handled there
    // until it is closed ("處理完畢").
    void problem_shipment_closed()
    {
        at(22);
        std::unique_ptr<Ts_problem_manageForm> form(
            qobject_cast<Ts_problem_manageForm*>(form_registry::create(Ts_problem_manageForm::form_name)));
        QVERIFY(form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY(activate(form.get()));
        QWidget* f = form.get();
        child<QPushButton>(f, "BitBtn_add")->click();
        QCOMPARE(form->mode(), 1);
        auto* prob = child<tdblookupcomboboxeh_code>(f, "dblookup_prob");
        prob->setFocus();
        QTRY_VERIFY(prob->hasFocus());
        QTest::keyClicks(prob, "pr1");
        QTest::keyClick(prob, Qt::Key_Return);
        QCOMPARE(form->category_code(), QStringLiteral("PR1"));
        child<QLineEdit>(f, "Edit_jobno1")->setText(parcels[0]);
        child<QPlainTextEdit>(f, "Memo_dialog")->setPlainText(QStringLiteral("收件人地址不詳"));
        child<QPushButton>(f, "BitBtn_save")->click();
        QVERIFY2(seam_->texts().isEmpty(), qPrintable(seam_->texts().join(QStringLiteral(" / "))));
        QCOMPARE(server(QStringLiteral("SELECT jobno || '|' || status || '|' || loc_code || '|' || stat_code FROM mark")),
                 QStringList{parcels[0] + "|" + problem::status_open + "|NA5|PR1"});

        child<QTabWidget>(f, "PageControl1")->setCurrentIndex(0);
        child<QLineEdit>(f, "Edit_jobno")->setText(parcels[0]);
        child<QPushButton>(f, "BitBtn_search")->click();
        auto* rows = form->findChild<RecordSet*>(QStringLiteral("ADOQuery"));
        QTRY_VERIFY(rows->is_active());
        QCOMPARE(rows->record_count(), 1);
        child<QPushButton>(f, "BitBtn_edit")->click();
        QCOMPARE(form->mode(), 2);
        child<QComboBox>(f, "ComboBox_status1")->setCurrentText(problem::status_finished);
        child<QPlainTextEdit>(f, "Memo_answer")->setPlainText(QStringLiteral("已聯絡收件人，改址派送"));
        child<QPushButton>(f, "BitBtn_save")->click();
        QVERIFY2(seam_->texts().isEmpty(), qPrintable(seam_->texts().join(QStringLiteral(" / "))));
        QCOMPARE(form->mode(), 3);
        QCOMPARE(server(QStringLiteral("SELECT jobno || '|' || status || '|' || answer FROM mark")),
                 QStringList{parcels[0] + "|處理完畢|已聯絡收件人，改址派送"});
    }
};

QTEST_MAIN(tst_mainroad)
#include "tst_mainroad.moc"
