// The parcel's road of the README, walked on the demo network as written
// there: received on the scale at Taipei (tpe01), checked and priced in
// check dialog A, submitted, bagged and shipped to Kaohsiung; arrived,
// delivered and signed for at Kaohsiung (khh01); followed in track search
// and made a problem shipment that is closed. Every window is opened from
// the main window's menu, as the README names it. With KV_ROAD_SHOTS set to
// a folder, a picture of the main window is kept at every step.

#include "../waybill/checkdialogkit.h"
#include "appclock.h"
#include "c_checkfrm.h"
#include "datetimepicker_new.h"
#include "dblookupcomboboxeh_code.h"
#include "edit_jobno.h"
#include "fakescale.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "problem.h"
#include "recordset.h"
#include "roadkit.h"
#include "s_address_weigdlg.h"
#include "s_arrive_validdlg.h"
#include "s_bagin_dlg.h"
#include "s_okdlg.h"
#include "s_problem_managefrm.h"
#include "s_senddlg.h"
#include "s_shipment_refdlg.h"
#include "s_tracksearchfrm.h"
#include "address_weig.h"
#include "scaleport.h"
#include "scriptedseam.h"
#include "testserver.h"
#include "trywait.h"
#include "typetext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace checkkit;
using namespace roadkit;

namespace {

// The README's logins (server/demo/logins.txt).
const Attempt taipei{"tpe01", "Tpe#0101"};
const Attempt kaohsiung{"khh01", "Khh#0101"};

// The README's number: nine digits and their remainder by 7.
const QString parcel = QStringLiteral("5000000025");
// One text serves the whole road: the scale sends it, check dialog A must show it and the server
// row must read 2.50, while the station's local export table holds the same weight in hundredths,
// as 250.
const QString weight = QStringLiteral("2.50");

// Joins the collected messages into one line, so a failed check prints what the program said
// instead of just "false".
QString shown(const ScriptedSeam& seam) { return seam.texts().join(QStringLiteral(" / ")); }

}  // namespace

// Qt Test runs the slots in the order they are declared, and here that order is part of the test:
// they share one database and one parcel, and each step builds on the rows left by those before
// it. A slot started alone, or moved, finds no parcel or the wrong scans.
class tst_demoroad : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    // Collects the program's messages and hands out the queued answers. It is declared before
    // session_, which is started with it, so the session is destroyed first. Steps clear it when
    // done, because the next one checks that it is empty.
    std::unique_ptr<ScriptedSeam> seam_;
    std::unique_ptr<ProgramSession> session_;
    std::unique_ptr<FakeScale> scale_;
    // Midnight of the day on which the parcel travels; at() takes just the date from it.
    QDateTime day_;

    // Freezes the program clock at an hour of day_. The steps use rising hours (9, 10, 11, 12, 18,
    // 19, 20, 22), and scans() sorts by the stored time, so a step given an earlier hour would
    // change the expected order.
    void at(int hour, int minute = 0) { freeze_app_clock(QDateTime(day_.date(), QTime(hour, minute))); }
    // The window belongs to session_, so a pointer kept across log_in() dangles; ask for it again
    // after each login.
    Tmainform* main() const { return session_->window.get(); }

    // The parcel's scans read straight from the server table, oldest first, as
    // "status|station|ctrno". The last part depends on the status: the courier for PU and OD, the
    // next station for DF, the previous one for AF.
    QStringList scans() const
    {
        // Without coalesce a null ctrno would turn the whole concatenated row into null; with it a
        // bagging scan reads "BI|TPE|". The id settles the order of scans with equal times.
        return db_->rows(QStringLiteral("SELECT stat_code || '|' || loc_code || '|' || coalesce(ctrno, '') FROM pod "
                                        "WHERE jobno = '%1' ORDER BY \"date\", id")
                             .arg(parcel));
    }

    // Replaces the running program by a fresh one for another user, on the same database. The old
    // session goes before the login state is reset, and the clock is set back to real time, so the
    // caller has to call at() again before a step that needs a fixed hour.
    bool log_in(const Attempt& who)
    {
        session_.reset();
        reset_login_state();
        unfreeze_app_clock();
        session_ = std::make_unique<ProgramSession>();
        // On failure the messages stay in the seam, and session_ holds a session that did not
        // start; callers must stop on false.
        if (!session_->start(*db_, *seam_, who)) {
            qWarning() << "login failed:" << seam_->texts();
            return false;
        }
        // Drops whatever the login itself reported, so that later checks for an empty list see the
        // step's own messages.
        seam_->clear();
        main()->resize(1280, 800);
        return silent_sounds(*session_->station);
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        for (const char* name : {"QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS"})
            qunsetenv(name);
        // Yesterday, so that even the 22:00 step lies in the past at whatever hour the test runs,
        // and the track search under the real clock looks back on finished events.
        day_ = QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0));
        db_ = std::make_unique<TestDatabase>(testserver::demo_template_database);
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        // The receiving step has to create this row itself; a parcel already present would let its
        // later checks pass for the wrong reason.
        QCOMPARE(db_->rows(QStringLiteral("SELECT count(*) FROM manifest WHERE jobno = '%1'").arg(parcel)),
                 QStringList{"0"});
        seam_ = std::make_unique<ScriptedSeam>();
        QVERIFY(log_in(taipei));
        QCOMPARE(login().login_station_code, QStringLiteral("TPE"));
        // The scale the README starts before the client.
        scale_ = std::make_unique<FakeScale>();
        QVERIFY(scale_->open());
        // The order matters: the scale is opened before its device is entered for the station, and
        // the main window, which log_in() has already created, then has to read the setting again.
        QVERIFY(weigher_at(*session_->station, scale_->device));
        main()->read_scale_ini();
    }

    void cleanupTestCase()
    {
        // The session goes first because it was started with the database and the seam; the
        // database goes last, when nothing here uses it any more.
        session_.reset();
        seam_.reset();
        scale_.reset();
        db_.reset();
        reset_login_state();
        unfreeze_app_clock();
    }

    // 運務系統 › 電子稱收件入庫: 使用電子稱 ticked, 同時出貨 unticked, the
    // courier TPE01 and the destination KHH; the scale's weight comes in,
    // the number is scanned, 保存服務器 uploads the "PU" scan.
    void received_on_the_scale()
    {
        at(9);
        QWidget* form = open_from_menu(main(), "N31", QStringLiteral("s_address_weigdialog"));
        QVERIFY(form);
        auto* use_scale = child<QCheckBox>(form, "CheckBox3");
        QCOMPARE(use_scale->text(), QStringLiteral("使用電子稱"));
        // A click toggles, so it is made just when the box is not yet in the wanted state; the
        // form may open with either.
        if (!use_scale->isChecked())
            use_scale->click();
        auto* ship_too = child<QCheckBox>(form, "CheckBox_shipment");
        QCOMPARE(ship_too->text(), QStringLiteral("同時出貨"));
        if (ship_too->isChecked())
            ship_too->click();
        for (const auto& [box, code] : {std::pair{"dblookup_stano", "TPE01"}, std::pair{"dblookup_dest", "KHH"}}) {
            auto* b = child<QComboBox>(form, box);
            b->setFocus();
            // Emptied first, so that text already in the box cannot end up joined to the typed
            // code.
            b->setEditText(QString());
            type_text(b, QString::fromLatin1(code));
            QTest::keyClick(b, Qt::Key_Return);
        }
        auto* weigh = child<QLineEdit>(form, "Edit_weig");
        QTimer sender;
        // One frame is the byte 0x02, the weight right-aligned in eight places, then "kg" and a
        // line end: 2.50 goes out as four spaces, "2.50kg", CR, LF.
        connect(&sender, &QTimer::timeout, this,
                [&] { scale_->send("\x02" + QStringLiteral("%1kg\r\n").arg(weight, 8).toLatin1()); });
        // The frame is repeated every 20 ms, so the test does not depend on the form listening at
        // the moment of a single send. The waiting check below keeps the event loop running, which
        // lets the timer fire.
        sender.start(20);
        QTRY_COMPARE_WITH_TIMEOUT(weigh->text().trimmed(), weight, 30000);
        sender.stop();
        auto* number = child<QLineEdit>(form, "Edit_jobno");
        number->setFocus();
        number->setText(parcel);
        QTest::keyClick(number, Qt::Key_Return);
        QVERIFY2(seam_->texts().isEmpty(), qPrintable(shown(*seam_)));
        // At this point the parcel is in the local table; the server row is checked after the
        // save.
        QCOMPARE(local_rows(QStringLiteral("SELECT jobno, weig FROM export")), QStringList{parcel + "|250"});
        shot(main(), QStringLiteral("scale_receiving"));

        auto* save = child<QPushButton>(form, "BitBtn2");
        QCOMPARE(save->text(), QStringLiteral("保存服務器"));
        // The answer is queued before the click, because the question is asked while the click is
        // still being handled.
        seam_->answer(seam::No);  // no list printed first
        save->click();
        QCOMPARE(seam_->texts(), (QStringList{address_weig::text_print_first, address_weig::text_uploaded}));
        QCOMPARE(db_->rows(QStringLiteral("SELECT loc_code || '|' || dest || '|' || weig FROM manifest WHERE jobno = '%1'")
                               .arg(parcel)),
                 QStringList{"TPE|KHH|2.50"});
        QCOMPARE(scans(), QStringList{"PU|TPE|TPE01"});
        seam_->clear();
        close_window(form);
    }

    // 提單系統 › 提單檢核 › 提單檢核A: (F8)運費批價 ticked, the number, the
    // walk-in customer C0009 and the route LAND: the freight is priced;
    // 保存(F2). Then 檢核提交 submits it.
    void checked_priced_and_submitted()
    {
        at(10);
        QWidget* d = open_from_menu(main(), "t1", QStringLiteral("c_import_inter_checkdialog1"));
        QVERIFY(d);
        auto* f8 = control<QCheckBox>(d, "CheckBox_F8");
        QCOMPARE(f8->text(), QStringLiteral("(F8)運費批價"));
        if (!f8->isChecked())
            f8->click();
        read_waybill(d, parcel);
        QVERIFY2(seam_->texts().isEmpty(), qPrintable(shown(*seam_)));
        // The weight was not typed here: it comes from the row that the receiving step uploaded.
        QCOMPARE(text_of(d, "edit_weig"), weight);
        type_into(d, "dbedit_clno", QStringLiteral("C0009"));
        key(Qt::Key_Return);
        type_into(d, "ComboBox_hub", QStringLiteral("LAND"));
        key(Qt::Key_Return);
        type_into(d, "edit_weig", weight);
        key(Qt::Key_Return);
        QVERIFY2(seam_->texts().isEmpty(), qPrintable(shown(*seam_)));
        // The price itself is not fixed by the test. It must be above zero, and an empty or
        // unreadable text converts to 0 and fails too; the same text is then compared with the
        // stored charge.
        const QString charge = text_of(d, "edit_charge");
        QVERIFY2(charge.toDouble() > 0, qPrintable(charge));
        shot(main(), QStringLiteral("check_dialog_a"));
        control(d, "dbedit_remark")->setFocus();
        key(Qt::Key_F2);
        QVERIFY2(seam_->texts().isEmpty(), qPrintable(shown(*seam_)));
        // The charge goes in as a bare number, so the database compares values and not spellings:
        // 120 would equal 120.00. The comparison's result becomes the text "true" in the joined
        // row. The place numbers decide what goes where, so %1 is the parcel although %2 stands
        // first.
        QCOMPARE(db_->rows(QStringLiteral("SELECT clno || '|' || hub || '|' || (charge = %2) FROM manifest "
                                          "WHERE jobno = '%1'")
                               .arg(parcel, charge)),
                 QStringList{"C0009|LAND|true"});
        close_window(d);

        QWidget* list = open_from_menu(main(), "N212", QStringLiteral("c_checkForm"));
        QVERIFY(list);
        auto* rows = child<RecordSet>(list, "ADOQuery");
        // The list may still be loading when the window opens; its rows are read once the record
        // set is active.
        QTRY_VERIFY(rows->is_active());
        QStringList listed;
        for (int r = 0; r < rows->record_count(); ++r)
            listed << rows->value(r, QStringLiteral("jobno")).toString();
        // Looks for the parcel among the rows instead of comparing the full list, since the demo
        // data may hold other waybills to submit.
        QVERIFY2(listed.contains(parcel), qPrintable(listed.join(',')));
        shot(main(), QStringLiteral("check_submit"));
        seam_->answer(seam::Yes);
        QTest::mouseClick(child<QPushButton>(list, "BitBtn_submit"), Qt::LeftButton);
        QCOMPARE(seam_->texts(), QStringList{Tc_checkForm::text_ask_submit});
        QCOMPARE(db_->rows(QStringLiteral("SELECT iskm FROM manifest WHERE jobno = '%1'").arg(parcel)), QStringList{"true"});
        seam_->clear();
        close_window(list);
    }

    // 運務系統 › 掃描槍點貨 › 裝袋 into BAG001 ("BI"), then 出貨 to KHH ("DF").
    void bagged_and_shipped()
    {
        at(11);
        {
            auto* d = qobject_cast<Ts_bagin_dialog*>(open_from_menu(main(), "N320", QStringLiteral("s_bagin_dialog")));
            QVERIFY(d);
            d->Edit_bagno->setFocus();
            d->Edit_bagno->setText(QStringLiteral("BAG001"));
            QTest::keyClick(d->Edit_bagno, Qt::Key_Return);
            // The bag number is entered before the parcel is scanned; the check at the end of this
            // slot expects it in the BI row's bagno.
            scan(d, d->Edit_jobno, parcel);
            QVERIFY2(seam_->texts().isEmpty(), qPrintable(shown(*seam_)));
            shot(main(), QStringLiteral("bagging"));
            d->BitBtn_save->click();  // the print offer keeps its default, No
            QCOMPARE(seam_->texts(), (QStringList{"數據即將上傳你要列印清單嗎？", "保存服務器成功！！！"}));
            seam_->clear();
            close_window(d);
        }
        at(12);
        {
            auto* d = qobject_cast<Ts_shipment_refdialog*>(
                open_from_menu(main(), "N322", QStringLiteral("s_shipment_refdialog")));
            QVERIFY(d);
            choose(d->dblookup_stano, QStringLiteral("KHH"));
            // Checks that the choice reached the code behind the box, not just its text; KHH is
            // expected as ctrno in the DF scan.
            QCOMPARE(d->next_code, QStringLiteral("KHH"));
            scan(d, d->Edit_jobno, parcel);
            QVERIFY2(seam_->texts().isEmpty(), qPrintable(shown(*seam_)));
            shot(main(), QStringLiteral("shipping"));
            d->BitBtn_save->click();
            QCOMPARE(seam_->texts(), (QStringList{"數據即將上傳你要列印清單嗎？", "保存服務器成功！！！"}));
            seam_->clear();
            close_window(d);
        }
        QCOMPARE(scans(), (QStringList{"PU|TPE|TPE01", "BI|TPE|", "DF|TPE|KHH"}));
        QCOMPARE(db_->rows(QStringLiteral("SELECT bagno FROM pod WHERE stat_code = 'BI' AND jobno = '%1'").arg(parcel)),
                 QStringList{"BAG001"});
    }

    // The second workstation as khh01: 到件 with 上一站 TPE ("AF"), 派件 to
    // the courier KHH01 ("OD"), 簽收 saved by Enter after 簽收人 ("OK").
    void arrived_delivered_and_signed_for()
    {
        // This ends the Taipei program and builds a new main window, and it releases the clock,
        // hence the at(18) after it.
        QVERIFY(log_in(kaohsiung));
        QCOMPARE(login().login_station_code, QStringLiteral("KHH"));
        at(18);
        {
            auto* d = qobject_cast<Ts_arrive_validdialog*>(
                open_from_menu(main(), "N323", QStringLiteral("s_arrive_validdialog")));
            QVERIFY(d);
            choose(d->dblookup_stano, QStringLiteral("TPE"));
            scan(d, d->Edit_jobno, parcel);
            QVERIFY2(seam_->texts().isEmpty(), qPrintable(shown(*seam_)));
            shot(main(), QStringLiteral("arrival"));
            d->BitBtn_save->click();
            QCOMPARE(seam_->texts(), (QStringList{"數據即將上傳你要列印清單嗎？", "保存服務器成功！！！"}));
            seam_->clear();
            close_window(d);
        }
        at(19);
        {
            auto* d = qobject_cast<Ts_senddialog*>(open_from_menu(main(), "N324", QStringLiteral("s_senddialog")));
            QVERIFY(d);
            choose(d->dblookup_stano, QStringLiteral("KHH01"));
            scan(d, d->Edit_jobno, parcel);
            QVERIFY2(seam_->texts().isEmpty(), qPrintable(shown(*seam_)));
            shot(main(), QStringLiteral("delivery"));
            d->BitBtn_save->click();
            // Asks for the success message among the others instead of an exact list, unlike the
            // bagging, shipping and arrival steps.
            QVERIFY2(seam_->texts().contains(QStringLiteral("保存服務器成功！！！")), qPrintable(shown(*seam_)));
            seam_->clear();
            close_window(d);
        }
        at(20);
        {
            auto* d = qobject_cast<Ts_okdialog*>(open_from_menu(main(), "N325", QStringLiteral("s_okdialog")));
            QVERIFY(d);
            d->Edit_jobno->setFocus();
            d->Edit_jobno->setText(parcel);
            // Enter leads from the number through the date and the time to the signer. The focus
            // check below proves that chain before the name is entered.
            QTest::keyClick(d->Edit_jobno, Qt::Key_Return);
            QTest::keyClick(d->DateTime, Qt::Key_Return);
            QTest::keyClick(d->Time1, Qt::Key_Return);
            QVERIFY(d->ComboBox_sign->hasFocus());
            d->ComboBox_sign->setEditText(QStringLiteral("王小明"));
            // This Enter already saves; no save button is clicked, and the OK row must be on the
            // server when the scans are read below.
            QTest::keyClick(d->ComboBox_sign, Qt::Key_Return);
            QVERIFY2(seam_->texts().isEmpty(), qPrintable(shown(*seam_)));
            QCOMPARE(d->StringGrid->rowCount(), 1);
            shot(main(), QStringLiteral("signoff"));
            close_window(d);
        }
        QCOMPARE(scans(), (QStringList{"PU|TPE|TPE01", "BI|TPE|", "DF|TPE|KHH", "AF|KHH|TPE", "OD|KHH|KHH01",
                                       "OK|KHH|"}));
    }

    // 追蹤查詢 › 追蹤查詢 shows every event in order.
    void followed_in_track_search()
    {
        // Back to real time: the clock still stood at yesterday 20:00, the very minute of the last
        // scan.
        unfreeze_app_clock();
        auto* form = qobject_cast<Ts_tracksearchForm*>(
            open_from_menu(main(), "N42", QStringLiteral("s_tracksearchForm")));
        QVERIFY(form);
        // Fires the timer's signal by hand, so that its handler has run before the search without
        // waiting for the interval.
        QMetaObject::invokeMethod(form->Timer_num, "timeout");
        form->Edit_search->setText(parcel);
        QTest::mouseClick(form->BitBtn_search, Qt::LeftButton);
        // The search goes on after the click returns, so the result is read when searching() turns
        // false, or the test fails after 30 seconds.
        QVERIFY(QTest::qWaitFor([&] { return !form->searching(); }, 30000));
        QStringList codes;
        for (int i = 0; i < form->ADOStored_pod->record_count(); ++i)
            codes << form->ADOStored_pod->value(i, QStringLiteral("stat_code")).toString();
        QCOMPARE(codes, (QStringList{"PU", "BI", "DF", "AF", "OD", "OK"}));
        QVERIFY2(seam_->texts().isEmpty(), qPrintable(shown(*seam_)));
        shot(main(), QStringLiteral("track_search"));
        close_window(form);
    }

    // 追蹤查詢 › 問題件管理 opens a problem shipment and closes it.
    void problem_shipment_opened_and_closed()
    {
        // Freezes the clock again, which the track search had released.
        at(22);
        auto* form = qobject_cast<Ts_problem_manageForm*>(
            open_from_menu(main(), "N43", QStringLiteral("s_problem_manageForm")));
        QVERIFY(form);
        child<QPushButton>(form, "BitBtn_add")->click();
        // Mode 1 is a new entry, mode 2 further down the editing of a found one; the same save
        // button serves both.
        QCOMPARE(form->mode(), 1);
        // Takes the lowest category id the database has, so the test does not depend on a
        // particular one. An empty table gives an empty text and stops at the next check.
        const QString category = db_->rows(QStringLiteral("SELECT min(id) FROM prob")).value(0);
        QVERIFY(!category.isEmpty());
        auto* prob = child<tdblookupcomboboxeh_code>(form, "dblookup_prob");
        prob->setFocus();
        // Focus may arrive with a delay, and the keys should not be sent before the box has it.
        QTRY_VERIFY(prob->hasFocus());
        QTest::keyClicks(prob, category);
        QTest::keyClick(prob, Qt::Key_Return);
        QCOMPARE(form->category_code(), category);
        child<QLineEdit>(form, "Edit_jobno1")->setText(parcel);
        child<QPlainTextEdit>(form, "Memo_dialog")->setPlainText(QStringLiteral("收件人地址不詳"));
        child<QPushButton>(form, "BitBtn_save")->click();
        QVERIFY2(seam_->texts().isEmpty(), qPrintable(shown(*seam_)));
        shot(main(), QStringLiteral("problem_opened"));

        child<QTabWidget>(form, "PageControl1")->setCurrentIndex(0);
        // This is the search field on the first tab; the entry form's own number field is
        // Edit_jobno1.
        child<QLineEdit>(form, "Edit_jobno")->setText(parcel);
        child<QPushButton>(form, "BitBtn_search")->click();
        auto* rows = form->findChild<RecordSet*>(QStringLiteral("ADOQuery"));
        QTRY_VERIFY(rows->is_active());
        // Exactly one row: the parcel had no earlier problem entry, and the save made one.
        QCOMPARE(rows->record_count(), 1);
        child<QPushButton>(form, "BitBtn_edit")->click();
        QCOMPARE(form->mode(), 2);
        child<QComboBox>(form, "ComboBox_status1")->setCurrentText(problem::status_finished);
        child<QPlainTextEdit>(form, "Memo_answer")->setPlainText(QStringLiteral("已聯絡收件人，改址派送"));
        child<QPushButton>(form, "BitBtn_save")->click();
        QVERIFY2(seam_->texts().isEmpty(), qPrintable(shown(*seam_)));
        shot(main(), QStringLiteral("problem_closed"));
        // One row again, now finished, shows that the second save changed the entry instead of
        // adding another. Its station is KHH, that of the user logged in.
        QCOMPARE(db_->rows(QStringLiteral("SELECT status || '|' || loc_code FROM mark WHERE jobno = '%1'").arg(parcel)),
                 QStringList{"處理完畢|KHH"});
        close_window(form);
    }
};

QTEST_MAIN(tst_demoroad)
#include "tst_demoroad.moc"
