// The sign-off (簽收) against a test database: the window driven through
// its objectNames, every answer of st_kestrova_ok20060112, the re-sign
// question, the return slip, the delivery recorded together, failures of
// the later calls reported, and two workstations signing one waybill.
// The user is tpe01 at TPE; the program clock stands at 2024-05-10 08:30.

#include "datetimepicker_new.h"
#include "dblookupcomboboxeh_code.h"
#include "edit_jobno.h"
#include "formregistry.h"
#include "heldtable.h"
#include "localcache.h"
#include "loginvalues.h"
#include "s_okdlg.h"
#include "s_returndlg.h"
#include "scanstation.h"
#include "scriptedseam.h"
#include "testrows.h"
#include "trywait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <functional>
#include <memory>
#include <thread>

namespace {

const QDateTime now_at(QDate(2024, 5, 10), QTime(8, 30));

// OK1 was given out for delivery; OK2 was not; OK3 needs a return slip;
// OK4 is signed off already; OK6 and OK7 were given out too.
const char* const fixtures = R"(
INSERT INTO staff (userid, name, ns_code, station, "group", group1, level)
VALUES ('tpe01', '陳怡君', 'TPE', '臺北中山站', 'STATION', 'ktw', true)
ON CONFLICT DO NOTHING;
INSERT INTO manifest (jobno, datem, pcs, weig, loc_code, operator, bagno, mutliated) VALUES
 ('OK00001', '2024-05-09 10:00', 1, 1.00, 'TPE', 'tpe01', 'ktw', false),
 ('OK00002', '2024-05-09 10:00', 3, 1.00, 'TPE', 'tpe01', 'ktw', false),
 ('OK00003', '2024-05-09 10:00', 1, 1.00, 'TPE', 'tpe01', 'ktw', true),
 ('OK00004', '2024-05-09 10:00', 1, 1.00, 'TPE', 'tpe01', 'ktw', false),
 ('OK00006', '2024-05-09 10:00', 1, 1.00, 'TPE', 'tpe01', 'ktw', false),
 ('OK00007', '2024-05-09 10:00', 1, 1.00, 'TPE', 'tpe01', 'ktw', false);
INSERT INTO pod (mani_id, jobno, stat_code, stat_name, loc_code, ctrno, pcs, "date") VALUES
 ('OKFIX1', 'OK00001', 'OD', '派件中', 'TPE', 'S02', 1, '2024-05-09 11:00'),
 ('OKFIX3', 'OK00003', 'OD', '派件中', 'TPE', 'S02', 1, '2024-05-09 11:00'),
 ('OKFIX4', 'OK00004', 'OD', '派件中', 'TPE', 'S02', 1, '2024-05-09 11:00'),
 ('OKFIX4OK', 'OK00004', 'OK', '簽收人：舊人', 'TPE', 'S02', 1, '2024-05-09 12:00'),
 ('OKFIX6', 'OK00006', 'OD', '派件中', 'TPE', 'S02', 1, '2024-05-09 11:00'),
 ('OKFIX7', 'OK00007', 'OD', '派件中', 'TPE', 'S02', 1, '2024-05-09 11:00');
)";

const QString reset_sql = QStringLiteral(
    "DELETE FROM pod WHERE mani_id NOT LIKE 'OKFIX%';"
    "UPDATE manifest SET status = NULL, value = NULL, stat_stat = NULL, stat_code = NULL, stat_date = NULL;"
    "INSERT INTO manifest (jobno, datem, pcs, loc_code, operator, bagno, mutliated) "
    "  VALUES ('OK00004', '2024-05-09 10:00', 1, 'TPE', 'tpe01', 'ktw', false) ON CONFLICT DO NOTHING;"
    "UPDATE staff SET level = true WHERE userid = 'tpe01';");

// One sign-off call as another workstation (KHH) makes it.
QString other_station_call(const QString& jobno, const QString& mani_id)
{
    return QStringLiteral("SELECT return_value FROM st_kestrova_ok20060112('%1', '%2', 'KHH', '高雄站', 'tpe01', "
                          "'2024-05-10', '0831', '2024-05-10 08:31', '李四', 'ktw', true, NULL, true, true, false, "
                          "'', '', NULL, NULL, NULL, NULL, NULL, NULL)")
        .arg(jobno, mani_id);
}

}  // namespace

using scanstation::activate;
using scanstation::choose;

class tst_signoff : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(env_.start(now_at, fixtures, &why), qPrintable(why));
        QString error;
        const QList<FieldDef> code_name = {field("code", FieldKind::Text, 20), field("name", FieldKind::Text, 30)};
        QVERIFY(write_cache_file(cache_file_path(QStringLiteral("sector")),
                                 rows_of(code_name, {{"S01", "王外務"}, {"S02", "李外務"}}), &error));
    }

    void cleanupTestCase() { env_.stop(); }

    void init()
    {
        freeze_app_clock(now_at);
        ScanStation::login_clerk();
        QString why;
        QVERIFY2(env_.reset(CompanyValues(), reset_sql, &why), qPrintable(why));
        QVERIFY(env_.log_in());
    }

    // The menu's form name opens the window: the log's titles, the courier
    // panel hidden and shown with 是否同時做派件, the date and time now.
    void opens_as_described()
    {
        ScriptedSeam seam;
        std::unique_ptr<QWidget> w(form_registry::create(QStringLiteral("s_okdialog")));
        QVERIFY(w);
        QCOMPARE(w->objectName(), QStringLiteral("s_okdialog"));
        QCOMPARE(w->windowTitle(), QStringLiteral("簽收"));
        w.reset();

        auto d = open_window();
        QVERIFY(d);
        QStringList titles;
        for (int c = 0; c < d->StringGrid->columnCount(); ++c)
            titles << d->StringGrid->horizontalHeaderItem(c)->text();
        QCOMPARE(titles, (QStringList{"", "掃描時間", "提單號碼", "簽收人", "操作站點"}));
        QCOMPARE(d->StringGrid->columnWidth(0), 25);
        QCOMPARE(d->StringGrid->rowCount(), 1);
        QVERIFY(!d->Panel_send->isVisible());
        QVERIFY(!d->CheckBox_send->isChecked());
        QCOMPARE(d->DateTime->date(), now_at.date());
        QCOMPARE(d->Time1->time(), now_at.time());
        QTRY_VERIFY(d->Edit_jobno->hasFocus());
        d->CheckBox_send->setChecked(true);
        QVERIFY(d->Panel_send->isVisible());
        QVERIFY(d->dblookup_stano->hasFocus() || d->dblookup_stano->isAncestorOf(QApplication::focusWidget()));
        d->CheckBox_send->setChecked(false);
        QVERIFY(!d->Panel_send->isVisible());
        QVERIFY(d->Edit_jobno->hasFocus());
    }

    // Enter moves on only with a number; Up goes back; a number the edit
    // refuses keeps the focus with the error sound twice.
    void keys_move_through_entry()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        d->Edit_jobno->setFocus();
        QTest::keyClick(d->Edit_jobno, Qt::Key_Return);
        QVERIFY(d->Edit_jobno->hasFocus());
        d->Edit_jobno->setText(QStringLiteral("ok00001"));
        QTest::keyClick(d->Edit_jobno, Qt::Key_Return);
        QVERIFY(d->DateTime->hasFocus());
        QCOMPARE(d->Edit_jobno->text(), QStringLiteral("OK00001"));
        QTest::keyClick(d->DateTime, Qt::Key_Return);
        QVERIFY(d->Time1->hasFocus());
        QTest::keyClick(d->Time1, Qt::Key_Return);
        QVERIFY(d->ComboBox_sign->hasFocus());
        QTest::keyClick(d->ComboBox_sign, Qt::Key_Up);
        QVERIFY(d->Time1->hasFocus());
        QTest::keyClick(d->Time1, Qt::Key_Up);
        QVERIFY(d->DateTime->hasFocus());
        QCOMPARE(d->DateTime->date(), now_at.date());
        QTest::keyClick(d->DateTime, Qt::Key_Up);
        QVERIFY(d->Edit_jobno->hasFocus());
        QCOMPARE(seam.texts(), QStringList{});

        d->Edit_jobno->setText(QStringLiteral("OK0"));
        d->Time1->setFocus();
        QCOMPARE(seam.texts(), QStringList{"運單號碼長度不能小於5！"});
        QCOMPARE(scanstation::sound_names(seam), QStringList{"wav_error.wavx2"});
        QTRY_VERIFY(d->Edit_jobno->hasFocus());
        QVERIFY(d->Edit_jobno->text().isEmpty());
        QCOMPARE(pod_rows_added(), 0);
    }

    // A recorded sign-off: the "OK" row as the server keeps it, the
    // waybill's sign-off columns, the log's first row filled in place, the
    // entry cleared; the second success adds row 2.
    void sign_off_records_and_logs()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        d->DateTime->setDate(QDate(2024, 5, 10));
        d->Time1->setTime(QTime(7, 5));
        sign(d.get(), QStringLiteral("ok00001"), QStringLiteral("王小明"));
        QCOMPARE(seam.texts(), QStringList{});
        QCOMPARE(env_.db->rows(QStringLiteral(
                     "SELECT jobno, stat_name, loc_code, loc_name, operator, manino, stat_time, stat_date, \"date\", "
                     "coalesce(ctrno, '') FROM pod WHERE stat_code = 'OK' AND jobno = 'OK00001'")),
                 QStringList{"OK00001|簽收人：王小明|TPE|臺北中山站|tpe01|ktw|0705|2024-05-10T00:00:00|"
                             "2024-05-10T07:05:00|"});
        QCOMPARE(env_.db->rows(QStringLiteral(
                     "SELECT stat_stat, status, stat_code, stat_date FROM manifest WHERE jobno = 'OK00001'")),
                 QStringList{"TPE|王小明|tpe01|2024-05-10T07:05:00"});
        QCOMPARE(env_.db->rows(QStringLiteral("SELECT count(*) FROM pod WHERE stat_code = 'OD' AND mani_id NOT LIKE 'OKFIX%'")),
                 QStringList{"0"});
        QCOMPARE(d->StringGrid->rowCount(), 1);
        QCOMPARE(log_row(d.get(), 0), QStringLiteral("1|2024/05/10 07:05:00|OK00001|王小明|臺北中山站"));
        QVERIFY(d->Edit_jobno->text().isEmpty());
        QVERIFY(d->ComboBox_sign->currentText().isEmpty());
        // The date and time go back to now after a success.
        QCOMPARE(d->Time1->time(), now_at.time());

        sign(d.get(), QStringLiteral("OK00006"), QStringLiteral("李大同"));
        QCOMPARE(seam.texts(), QStringList{});
        QCOMPARE(d->StringGrid->rowCount(), 2);
        QCOMPARE(log_row(d.get(), 1), QStringLiteral("2|2024/05/10 08:30:00|OK00006|李大同|臺北中山站"));
        QCOMPARE(d->StringGrid->currentRow(), 1);
    }

    // Every refusal before or by the server leaves the entry on screen and
    // records nothing.
    void refusals_data()
    {
        QTest::addColumn<QString>("jobno");
        QTest::addColumn<QString>("signer");
        QTest::addColumn<bool>("send");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("jobno_after");
        QTest::newRow("no waybill on the server") << "OK99999" << "王小明" << false << "此單沒有明細！！！"
                                                  << "OK99999";
        QTest::newRow("not given out for delivery") << "OK00002" << "王小明" << false << "此單沒有做派件！！！"
                                                    << "OK00002";
        QTest::newRow("too short for the edit") << "OK01" << "王小明" << false << "運單號碼長度不能小於5！" << "";
        QTest::newRow("no signer") << "OK00001" << "  " << false << "簽收人不能為空！！！" << "OK00001";
        QTest::newRow("delivery without courier") << "OK00001" << "王小明" << true << "外務員不能為空！！！"
                                                  << "OK00001";
    }

    void refusals()
    {
        QFETCH(QString, jobno);
        QFETCH(QString, signer);
        QFETCH(bool, send);
        QFETCH(QString, message);
        QFETCH(QString, jobno_after);
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        if (send)
            d->CheckBox_send->setChecked(true);
        d->Edit_jobno->setText(jobno);
        d->ComboBox_sign->setEditText(signer);
        QVERIFY(!d->sign_off());
        QCOMPARE(seam.texts(), QStringList{message});
        QCOMPARE(d->Edit_jobno->text(), jobno_after);
        QCOMPARE(d->ComboBox_sign->currentText(), signer);
        QCOMPARE(pod_rows_added(), 0);
        QVERIFY(!d->StringGrid->item(0, 1));
    }

    // With 是否同時做派件 the delivery is recorded with the sign-off, both
    // naming the courier; a waybill never given out can so be signed off.
    void delivery_recorded_together()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        d->CheckBox_send->setChecked(true);
        choose(d->dblookup_stano, QStringLiteral("s01"));
        QCOMPARE(d->dblookup_stano->currentText(), QStringLiteral("王外務"));
        sign(d.get(), QStringLiteral("OK00002"), QStringLiteral("王小明"));
        QCOMPARE(seam.texts(), QStringList{});
        QCOMPARE(env_.db->rows(QStringLiteral("SELECT stat_code, stat_name, ctrno, ctrname, pcs, operator FROM pod "
                                              "WHERE jobno = 'OK00002' ORDER BY stat_code")),
                 (QStringList{"OD|派件中|S01|王外務|3|tpe01", "OK|簽收人：王小明|S01|王外務|3|tpe01"}));
        QCOMPARE(log_row(d.get(), 0).section(QLatin1Char('|'), 2, 2), QStringLiteral("OK00002"));
    }

    // A courier not in the cache is cleared on leaving the box, so the
    // sign-off stops at the courier.
    void unknown_courier_is_cleared()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        d->CheckBox_send->setChecked(true);
        choose(d->dblookup_stano, QStringLiteral("S01"));
        choose(d->dblookup_stano, QStringLiteral("S99"));
        d->Edit_jobno->setFocus();
        QVERIFY(d->dblookup_stano->currentText().isEmpty());
        seam.clear();
        d->Edit_jobno->setText(QStringLiteral("OK00001"));
        d->ComboBox_sign->setEditText(QStringLiteral("王小明"));
        QVERIFY(!d->sign_off());
        QCOMPARE(seam.texts(), QStringList{"外務員不能為空！！！"});
        QCOMPARE(pod_rows_added(), 0);
    }

    // A waybill signed off before: No records nothing and keeps the entry;
    // Yes records a second sign-off, logs it and clears the number.
    void sign_off_again_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }

    void sign_off_again()
    {
        QFETCH(bool, yes);
        ScriptedSeam seam;
        seam.answer(yes ? seam::Yes : seam::No);
        auto d = open_window();
        QVERIFY(d);
        sign(d.get(), QStringLiteral("OK00004"), QStringLiteral("王小明"));
        QCOMPARE(seam.texts(), QStringList{"此單已做簽收,是否再做簽收？"});
        QCOMPARE(seam.messages().first().title, QStringLiteral("提示"));
        QCOMPARE(seam.messages().first().default_button, seam::No);
        QCOMPARE(d->ComboBox_sign->currentText(), QStringLiteral("王小明"));
        QCOMPARE(env_.db->rows(QStringLiteral("SELECT stat_name FROM pod WHERE jobno = 'OK00004' AND stat_code = 'OK' "
                                              "ORDER BY id")),
                 yes ? (QStringList{"簽收人：舊人", "簽收人：王小明"}) : QStringList{"簽收人：舊人"});
        QCOMPARE(d->Edit_jobno->text(), yes ? QString() : QStringLiteral("OK00004"));
        QCOMPARE(bool(d->StringGrid->item(0, 1)), yes);
        if (yes)
            QCOMPARE(log_row(d.get(), 0), QStringLiteral("1|2024/05/10 08:30:00|OK00004|王小明|臺北中山站"));
    }

    // The return slip: its own waybill number and an empty number are
    // refused; a different number records the sign-off with it.
    void return_slip()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        QStringList seen;
        int result = -1;
        seam.on_dialog([&](QDialog* dialog) {
            auto* slip = qobject_cast<Ts_returndialog*>(dialog);
            if (!slip)
                return int(QDialog::Rejected);
            seen << slip->windowTitle();
            auto* ok = slip->findChild<QPushButton*>(QStringLiteral("BitBtn_save"));
            seen << ok->text();
            slip->Edit_jobno->setText(QStringLiteral(" ok00003 "));
            ok->click();
            slip->Edit_jobno->setText(QString());
            ok->click();
            seen << QString::number(slip->result());
            slip->Edit_jobno->setText(QStringLiteral("rs12345"));
            ok->click();
            result = slip->result();
            return result;
        });
        sign(d.get(), QStringLiteral("OK00003"), QStringLiteral("王小明"));
        QCOMPARE(seen, (QStringList{"請輸入回單號碼", "確定", "0"}));
        QCOMPARE(seam.texts(), (QStringList{"回單號碼不能與提單號碼相同！！！", "回單號碼不能為空！！！"}));
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(env_.db->rows(QStringLiteral("SELECT p.stat_name, m.value FROM pod p JOIN manifest m ON m.jobno = p.jobno "
                                              "WHERE p.jobno = 'OK00003' AND p.stat_code = 'OK'")),
                 QStringList{"簽收人：王小明|RS12345"});
        QCOMPARE(log_row(d.get(), 0), QStringLiteral("1|2024/05/10 08:30:00|OK00003|王小明|臺北中山站"));
        QVERIFY(d->Edit_jobno->text().isEmpty());
        // The signer stays after a return-slip entry; only the number goes.
        QCOMPARE(d->ComboBox_sign->currentText(), QStringLiteral("王小明"));
    }

    // A waybill signed off before that needs a return slip: the re-sign
    // asks for the slip and, given it, records the second sign-off.
    void sign_off_again_with_return_slip()
    {
        QVERIFY(env_.db->exec(QStringLiteral("INSERT INTO pod (mani_id, jobno, stat_code, stat_name, operator) "
                                             "VALUES ('EARLIER3', 'OK00003', 'OK', '簽收人：舊人', 'tpe01')")));
        ScriptedSeam seam;
        seam.answer(seam::Yes);
        seam.on_dialog([](QDialog* dialog) {
            auto* slip = qobject_cast<Ts_returndialog*>(dialog);
            slip->Edit_jobno->setText(QStringLiteral("RS00003"));
            slip->findChild<QPushButton*>(QStringLiteral("BitBtn_save"))->click();
            return slip->result();
        });
        auto d = open_window();
        QVERIFY(d);
        sign(d.get(), QStringLiteral("OK00003"), QStringLiteral("王小明"));
        QCOMPARE(seam.texts(), QStringList{"此單已做簽收,是否再做簽收？"});
        QCOMPARE(seam.dialogs().size(), 1);
        QCOMPARE(env_.db->rows(QStringLiteral("SELECT p.stat_name, m.value FROM pod p JOIN manifest m ON m.jobno = p.jobno "
                                              "WHERE p.jobno = 'OK00003' AND p.stat_code = 'OK' ORDER BY p.id")),
                 (QStringList{"簽收人：舊人|RS00003", "簽收人：王小明|RS00003"}));
        QCOMPARE(log_row(d.get(), 0).section(QLatin1Char('|'), 2, 3), QStringLiteral("OK00003|王小明"));
    }

    // Closing the return-slip window without 確定 records nothing; the
    // waybill can be signed off again from the start.
    void return_slip_closed()
    {
        ScriptedSeam seam;
        seam.on_dialog([](QDialog*) { return int(QDialog::Rejected); });
        auto d = open_window();
        QVERIFY(d);
        sign(d.get(), QStringLiteral("OK00003"), QStringLiteral("王小明"));
        QCOMPARE(seam.dialogs().size(), 1);
        QCOMPARE(pod_rows_added(), 0);
        QCOMPARE(d->Edit_jobno->text(), QStringLiteral("OK00003"));
        QVERIFY(!d->StringGrid->item(0, 1));
    }

    // The re-sign and the return-slip calls read their answer: a call that
    // fails, or that the server refuses because the waybill changed
    // meanwhile, is reported and nothing is logged.
    void later_calls_report_failures_data()
    {
        QTest::addColumn<QString>("jobno");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("message");
        QTest::newRow("re-sign, user disabled")
            << "OK00004" << "UPDATE staff SET level = false WHERE userid = 'tpe01'" << "保存數據失敗！！！";
        QTest::newRow("re-sign, waybill gone")
            << "OK00004" << "DELETE FROM manifest WHERE jobno = 'OK00004'" << "此單沒有明細！！！";
        QTest::newRow("return slip, user disabled")
            << "OK00003" << "UPDATE staff SET level = false WHERE userid = 'tpe01'" << "保存數據失敗！！！";
        QTest::newRow("return slip, signed off elsewhere")
            << "OK00003"
            << "INSERT INTO pod (mani_id, jobno, stat_code, stat_name) VALUES ('ELSEWHERE', 'OK00003', 'OK', 'x')"
            << "保存數據失敗！！！";
    }

    void later_calls_report_failures()
    {
        QFETCH(QString, jobno);
        QFETCH(QString, meanwhile);
        QFETCH(QString, message);
        ScriptedSeam seam;
        TestDatabase* db = env_.db.get();
        QString why;
        bool changed = false;
        // The change lands between the first answer and the later call.
        seam.on_message([&](const ShownMessage& m) {
            if (m.text == QStringLiteral("此單已做簽收,是否再做簽收？"))
                changed = db->exec(meanwhile, &why);
        });
        seam.answer(seam::Yes);
        int slip_result = -1;
        seam.on_dialog([&](QDialog* dialog) {
            auto* slip = qobject_cast<Ts_returndialog*>(dialog);
            changed = db->exec(meanwhile, &why);
            slip->Edit_jobno->setText(QStringLiteral("RS12345"));
            slip->findChild<QPushButton*>(QStringLiteral("BitBtn_save"))->click();
            slip_result = slip->result();
            return int(QDialog::Rejected);
        });
        auto d = open_window();
        QVERIFY(d);
        sign(d.get(), jobno, QStringLiteral("王小明"));
        QVERIFY2(changed, qPrintable(why));
        QVERIFY(seam.texts().contains(message));
        QVERIFY(!d->StringGrid->item(0, 1));
        QCOMPARE(d->Edit_jobno->text(), jobno);
        if (jobno == QLatin1String("OK00003"))
            QCOMPARE(slip_result, 0);  // the return-slip window stays open
        QCOMPARE(env_.db->rows(QStringLiteral("SELECT count(*) FROM pod WHERE jobno = '%1' AND stat_code = 'OK' "
                                              "AND operator = 'tpe01'")
                                   .arg(jobno)),
                 QStringList{"0"});
    }

    // The procedure itself: an operator who is no enabled user is refused
    // with 42501 and nothing is stored.
    void unknown_operator_refused()
    {
        QString error;
        QVERIFY(!env_.db->exec(QString(other_station_call(QStringLiteral("OK00001"), QStringLiteral("X1")))
                                   .replace(QStringLiteral("'tpe01'"), QStringLiteral("'nobody'")),
                               &error));
        QVERIFY2(error.contains(QStringLiteral("42501")) || error.contains(QStringLiteral("no enabled user")),
                 qPrintable(error));
        QCOMPARE(pod_rows_added(), 0);
    }

    // Two workstations sign off the same waybill at once: the second waits
    // for the first and is told the waybill is signed off; one sign-off.
    void two_at_once()
    {
        auto held = std::make_unique<HeldTable>(*env_.db, QStringLiteral("manifest"));
        QVERIFY(held->ok());
        const QString name = env_.db->name();
        QStringList answers[2];
        std::thread a([&] { testserver::run_sql(name, other_station_call(QStringLiteral("OK00007"), QStringLiteral("TWOA")), nullptr, &answers[0]); });
        std::thread b([&] { testserver::run_sql(name, other_station_call(QStringLiteral("OK00007"), QStringLiteral("TWOB")), nullptr, &answers[1]); });
        QTRY_COMPARE_WITH_TIMEOUT(held->waiting(), 2, 30000);
        QVERIFY(held->release());
        a.join();
        b.join();
        QStringList both{answers[0].value(0), answers[1].value(0)};
        both.sort();
        QCOMPARE(both, (QStringList{"0", "1"}));
        QCOMPARE(env_.db->rows(QStringLiteral("SELECT count(*) FROM pod WHERE jobno = 'OK00007' AND stat_code = 'OK'")),
                 QStringList{"1"});
    }

    // A sign-off at the desk and a buffered sign-off (from a workbook,
    // uploaded, its number typed in lower case) of one waybill at once: one
    // of them is refused, whichever comes second.
    void desk_and_upload_at_once()
    {
        auto held = std::make_unique<HeldTable>(*env_.db, QStringLiteral("manifest"));
        QVERIFY(held->ok());
        const QString name = env_.db->name();
        const QString upload = QStringLiteral(
            "SELECT return_value FROM st_kestrova_insertpod20060119('ok00007', '', '', false, 'TWOUP', 'TPE', "
            "'臺北中山站', '', '', 'OK', '簽收人：王五', '', 'tpe01', NULL, NULL, NULL, NULL, '', '', NULL, NULL, "
            "'2024-05-10 08:32', 'ktw', '', '', '', '', '', false, false)");
        QStringList answers[2];
        std::thread a([&] { testserver::run_sql(name, other_station_call(QStringLiteral("OK00007"), QStringLiteral("TWOA")), nullptr, &answers[0]); });
        std::thread b([&] { testserver::run_sql(name, upload, nullptr, &answers[1]); });
        QTRY_COMPARE_WITH_TIMEOUT(held->waiting(), 2, 30000);
        QVERIFY(held->release());
        a.join();
        b.join();
        QStringList both{answers[0].value(0), answers[1].value(0)};
        both.sort();
        QCOMPARE(both, (QStringList{"0", "1"}));
        QCOMPARE(env_.db->rows(QStringLiteral("SELECT count(*) FROM pod WHERE upper(jobno) = 'OK00007' AND stat_code = 'OK'")),
                 QStringList{"1"});
    }

private:
    std::unique_ptr<Ts_okdialog> open_window()
    {
        auto d = std::make_unique<Ts_okdialog>();
        d->show();
        if (!activate(d.get()))
            return nullptr;
        return d;
    }

    // The clerk types the number and the signer and presses Enter there.
    static void sign(Ts_okdialog* d, const QString& jobno, const QString& signer)
    {
        activate(d);
        d->Edit_jobno->setFocus();
        d->Edit_jobno->setText(jobno);
        QTest::keyClick(d->Edit_jobno, Qt::Key_Return);
        QTest::keyClick(d->DateTime, Qt::Key_Return);
        QTest::keyClick(d->Time1, Qt::Key_Return);
        QVERIFY(d->ComboBox_sign->hasFocus());
        d->ComboBox_sign->setEditText(signer);
        QTest::keyClick(d->ComboBox_sign, Qt::Key_Return);
    }

    static QString log_row(Ts_okdialog* d, int row)
    {
        QStringList cells;
        for (int c = 0; c < d->StringGrid->columnCount(); ++c)
            cells << (d->StringGrid->item(row, c) ? d->StringGrid->item(row, c)->text() : QString());
        return cells.join(QLatin1Char('|'));
    }

    int pod_rows_added() const
    {
        return env_.db->rows(QStringLiteral("SELECT count(*) FROM pod WHERE mani_id NOT LIKE 'OKFIX%'")).value(0).toInt();
    }

    ScanStation env_;
};

QTEST_MAIN(tst_signoff)
#include "tst_signoff.moc"
