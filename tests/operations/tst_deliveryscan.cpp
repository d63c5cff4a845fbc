// The delivery scan (派件) against a test database: the window driven
// through its objectNames, the "OD" rows buffered in the local pod table,
// the server's check (st_kestrova_send), the re-delivery question, the
// same-time arrival and its upload, offline buffering and the list print.
// The user is tpe01 at TPE; the program clock stands at 2024-05-10 08:30.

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
#include "pdftext.h"
#include "s_senddlg.h"
#include "scanstation.h"
#include "scriptedseam.h"
#include "testrows.h"
#include "trywait.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QDateTime now_at(QDate(2024, 5, 10), QTime(8, 30));

// SD1 has one piece, SD2 three; SD3 (three pieces) went out for delivery
// before; SD4 has 999 pieces.
const char* const fixtures = R"(
INSERT INTO staff (userid, name, ns_code, station, "group", group1, level)
VALUES ('tpe01', '陳怡君', 'TPE', '臺北中山站', 'STATION', 'ktw', true)
ON CONFLICT DO NOTHING;
INSERT INTO manifest (jobno, datem, pcs, weig, loc_code, operator, bagno, dest, cnaddr, cc_charge, cod_charge) VALUES
 ('SD00001', '2024-05-09 10:00', 1, 1.00, 'TPE', 'tpe01', 'ktw', '', '', 0, 0),
 ('SD00002', '2024-05-09 10:00', 3, 1.00, 'TPE', 'tpe01', 'ktw', '', '', 0, 0),
 ('SD00003', '2024-05-09 10:00', 3, 1.00, 'TPE', 'tpe01', 'ktw', '', '', 0, 0),
 ('SD00004', '2024-05-09 10:00', 999, 1.00, 'TPE', 'tpe01', 'ktw', '', '', 0, 0);
INSERT INTO pod (mani_id, jobno, stat_code, stat_name, loc_code, ctrno, pcs, "date") VALUES
 ('SDFIX3', 'SD00003', 'OD', '派件中', 'TPE', 'S02', 3, '2024-05-09 10:05');
)";

}  // namespace

using scanstation::activate;
using scanstation::choose;
using scanstation::panel;
using scanstation::sound_names;

class tst_deliveryscan : public QObject {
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
        QVERIFY(write_cache_file(cache_file_path(QStringLiteral("sector")),
                                 rows_of(code_name, {{"S01", "王外務"}, {"S02", "李外務"}}), &error));
        QVERIFY(pdf_dir_.isValid());
    }

    void cleanupTestCase() { env_.stop(); }

    void init()
    {
        freeze_app_clock(now_at);
        ScanStation::login_clerk();
        CompanyValues c;
        QString why;
        QVERIFY2(env_.reset(c, QStringLiteral("DELETE FROM pod WHERE mani_id NOT LIKE 'SDFIX%'"),
                           &why),
                 qPrintable(why));
        QVERIFY(env_.log_in());
    }

    // The menu's form name opens the window: the previous station hidden
    // and disabled, the pieces disabled at 1, 比對明細 following the
    // company setting, the focus in the courier box.
    void opens_as_described()
    {
        ScriptedSeam seam;
        std::unique_ptr<QWidget> w(form_registry::create(QStringLiteral("s_senddialog")));
        QVERIFY(w);
        QCOMPARE(w->objectName(), QStringLiteral("s_senddialog"));
        w.reset();

        auto d = open_window();
        QVERIFY(d);
        QVERIFY(!d->Panel_prev->isVisible());
        QVERIFY(!d->dblookup_prev->isEnabled());
        QVERIFY(!d->Edit_pcs->isEnabled());
        QCOMPARE(d->Edit_pcs->text().trimmed(), QStringLiteral("1"));
        QVERIFY(d->CheckBox_mani->isChecked());
        QVERIFY(d->CheckBox_mani->isEnabled());
        QTRY_VERIFY(d->dblookup_stano->hasFocus() || d->dblookup_stano->isAncestorOf(QApplication::focusWidget()));
        d->CheckBox3->setChecked(true);
        QVERIFY(d->Panel_prev->isVisible());
        QVERIFY(d->dblookup_prev->isEnabled());
        d->CheckBox3->setChecked(false);
        QVERIFY(!d->Panel_prev->isVisible());

        CompanyValues c = company();
        c.company_ismanisend = true;
        set_company(c);
        auto e = open_window();
        QVERIFY(e);
        QVERIFY(e->CheckBox_mani->isChecked());
        QVERIFY(!e->CheckBox_mani->isEnabled());
    }

    // An accepted scan stores an "OD" row with the courier and the pieces;
    // the same waybill again is handed over again: its pieces grow and it
    // takes the new time, the totals stay; all pieces out, it is refused.
    void scan_stores_and_tops_up()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("s01"));
        enter_number(d.get(), QStringLiteral("sd00002"));
        QCOMPARE(seam.texts(), QStringList{});
        QCOMPARE(local_rows(), QStringList{"SD00002|1|3"});
        QCOMPARE(local_values(QStringLiteral("stat_code || '|' || stat_name || '|' || ctrno || '|' || ctrname || '|'"
                                             " || coalesce(c2, '') || '|' || coalesce(dest, '') || '|' || loc_code"
                                             " || '|' || operator || '|' || stat_time || '|' || \"date\"")),
                 QStringList{"OD|派件中|S01|王外務|||TPE|tpe01|0830|2024-05-10 08:30:00"});
        QCOMPARE(panel(d.get(), 1), QStringLiteral("1"));
        QCOMPARE(panel(d.get(), 5), QStringLiteral("3"));
        QCOMPARE(sound_names(seam), QStringList{"wav_ok.wavx1"});
        QTRY_VERIFY(d->Edit_jobno->hasFocus());
        QCOMPARE(d->Edit_jobno->text(), QString());

        freeze_app_clock(now_at.addSecs(25 * 60));
        seam.clear();
        enter_number(d.get(), QStringLiteral("SD00002"));
        enter_number(d.get(), QStringLiteral("SD00002"));
        QCOMPARE(local_rows(), QStringList{"SD00002|3|3"});
        QCOMPARE(local_values(QStringLiteral("stat_time || '|' || \"date\"")),
                 QStringList{"0855|2024-05-10 08:55:00"});
        QCOMPARE(panel(d.get(), 3), QStringLiteral("1"));
        QCOMPARE(sound_names(seam), (QStringList{"wav_second.wavx2", "wav_second.wavx2"}));
        seam.clear();
        enter_number(d.get(), QStringLiteral("SD00002"));
        QCOMPARE(seam.texts(), QStringList{"此單已全部派件！！！"});
        QCOMPARE(sound_names(seam), QStringList{"wav_error.wavx2"});
        QCOMPARE(d->Edit_jobno->text(), QString());
    }

    // The pieces edit: ticked, Enter in the number moves to it and Enter
    // there scans; an empty number sends the focus back.
    void scan_with_pieces()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("S01"));
        d->CheckBox2->setChecked(true);
        enter_number(d.get(), QStringLiteral("SD00002"));
        QTRY_VERIFY(d->Edit_pcs->hasFocus());
        QCOMPARE(local_rows(), QStringList{});
        d->Edit_pcs->setText(QStringLiteral("2"));
        QTest::keyClick(d->Edit_pcs, Qt::Key_Return);
        QCOMPARE(local_rows(), QStringList{"SD00002|2|3"});
        QCOMPARE(d->Edit_pcs->text().trimmed(), QStringLiteral("1"));
        d->Edit_pcs->setFocus();
        QTest::keyClick(d->Edit_pcs, Qt::Key_Return);
        QTRY_VERIFY(d->Edit_jobno->hasFocus());
        d->Edit_pcs->setText(QStringLiteral("5"));
        d->CheckBox2->setChecked(false);
        QCOMPARE(d->Edit_pcs->text().trimmed(), QStringLiteral("1"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("courier");
        QTest::addColumn<bool>("arrive");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        QTest::newRow("no courier") << "" << false << "SD00001" << "外務員不能為空！！！";
        QTest::newRow("arrival without previous station") << "S01" << true << "SD00001" << "上一站不能為空！！！";
        QTest::newRow("no details") << "S01" << false << "SD12345" << "此單沒有明細資料！！！";
        QTest::newRow("too short") << "S01" << false << "SD1" << "運單號碼長度不能小於5！";
    }

    void refusals()
    {
        QFETCH(QString, courier);
        QFETCH(bool, arrive);
        QFETCH(QString, number);
        QFETCH(QString, message);
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        if (!courier.isEmpty())
            choose(d->dblookup_stano, courier);
        d->CheckBox3->setChecked(arrive);
        seam.clear();
        enter_number(d.get(), number);
        QCOMPARE(seam.texts(), QStringList{message});
        QCOMPARE(local_rows(), QStringList{});
    }

    // Delivered before: two error sounds, then the question (No the
    // default). No stores nothing and empties the number; Yes stores the
    // row with the waybill's pieces. 999 pieces are no earlier delivery.
    void delivered_before()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("S01"));
        seam.clear();
        enter_number(d.get(), QStringLiteral("SD00003"));
        QCOMPARE(seam.texts(), QStringList{"此單已做派件,是否重新派件?"});
        QCOMPARE(seam.messages().first().default_button, seam::No);
        QCOMPARE(sound_names(seam), QStringList{"wav_error.wavx2"});
        QCOMPARE(local_rows(), QStringList{});
        QCOMPARE(d->Edit_jobno->text(), QString());

        seam.answer(seam::Yes);
        enter_number(d.get(), QStringLiteral("SD00003"));
        QCOMPARE(local_rows(), QStringList{"SD00003|1|3"});

        seam.clear();
        enter_number(d.get(), QStringLiteral("SD00004"));
        QCOMPARE(seam.texts(), QStringList{});
        QCOMPARE(local_rows().last(), QStringLiteral("SD00004|1|999"));
    }

    // 同時做到件: the row carries the previous station (c2 its code, dest its
    // name) and its upload records the arrival from it; a row without it
    // sends no arrival.
    void same_time_arrival_upload()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("S01"));
        enter_number(d.get(), QStringLiteral("SD00001"));
        d->CheckBox3->setChecked(true);
        choose(d->dblookup_prev, QStringLiteral("khh"));
        QTRY_VERIFY(d->dblookup_stano->hasFocus() || d->dblookup_stano->isAncestorOf(QApplication::focusWidget()));
        enter_number(d.get(), QStringLiteral("SD00002"));
        QCOMPARE(seam.texts(), QStringList{});
        QCOMPARE(local_values(QStringLiteral("coalesce(c2, '') || '|' || coalesce(dest, '')")),
                 (QStringList{"|", "KHH|高雄站"}));
        seam.clear();
        d->BitBtn_save->click();
        QCOMPARE(seam.texts(), (QStringList{"數據即將上傳你要列印清單嗎？", "保存服務器成功！！！"}));
        QCOMPARE(local_rows(), QStringList{});
        QCOMPARE(env_.db->rows(QStringLiteral(
                     "SELECT jobno || '|' || stat_code || '|' || coalesce(ctrno, '') FROM pod"
                     " WHERE mani_id NOT LIKE 'SDFIX%' ORDER BY jobno, stat_code")),
                 (QStringList{"SD00001|OD|S01", "SD00002|AF|KHH", "SD00002|OD|S01"}));

        // A previous station that is no station is emptied when left.
        d->dblookup_prev->setFocus();
        d->dblookup_prev->setEditText(QStringLiteral("NOWHERE"));
        d->Edit_jobno->setFocus();
        QTRY_COMPARE(d->dblookup_prev->currentText(), QString());
    }

    // A check that raises an error: "保存數據失敗！！！", the number emptied,
    // nothing stored.
    void check_fails()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("S01"));
        env_.module->ADOConnection.close();
        seam.clear();
        enter_number(d.get(), QStringLiteral("SD00001"));
        QVERIFY(seam.texts().contains(QStringLiteral("保存數據失敗！！！")));
        QVERIFY(sound_names(seam).contains(QStringLiteral("wav_error.wavx2")));
        QCOMPARE(d->Edit_jobno->text(), QString());
        QCOMPARE(local_rows(), QStringList{});
    }

    // Offline the scans are buffered unchecked (n1 0) and topped up freely;
    // back online the row learns its pieces and stops there; the rows go
    // up once even when sent twice.
    void offline_then_upload_once()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("S01"));
        login().login_online = false;
        env_.module->ADOConnection.close();
        enter_number(d.get(), QStringLiteral("SD00001"));
        enter_number(d.get(), QStringLiteral("SD00001"));
        enter_number(d.get(), QStringLiteral("SD12345"));
        QCOMPARE(seam.texts(), QStringList{});
        QCOMPARE(local_rows(), (QStringList{"SD00001|2|0", "SD12345|1|0"}));

        login().login_online = true;
        env_.module->ADOConnection.configure(env_.db->spec());
        seam.clear();
        enter_number(d.get(), QStringLiteral("SD00001"));
        QCOMPARE(seam.texts(), QStringList{"此單已全部派件！！！"});
        QCOMPARE(local_rows(), (QStringList{"SD00001|2|1", "SD12345|1|0"}));

        QSqlQuery copy(env_.local->ADOConnection_m());
        QVERIFY(copy.exec(QStringLiteral("DROP TABLE IF EXISTS temp.sent")));
        QVERIFY(copy.exec(QStringLiteral("CREATE TEMP TABLE sent AS SELECT * FROM pod")));
        seam.clear();
        d->BitBtn_save->click();
        QCOMPARE(local_rows(), QStringList{});
        const QString delivered = QStringLiteral(
            "SELECT jobno || '|' || pcs FROM pod WHERE stat_code = 'OD' AND mani_id NOT LIKE 'SDFIX%' ORDER BY jobno");
        QCOMPARE(env_.db->rows(delivered), (QStringList{"SD00001|2", "SD12345|1"}));
        QVERIFY(copy.exec(QStringLiteral("INSERT INTO pod SELECT * FROM sent")));
        QVERIFY(d->open_list());
        d->BitBtn_save->click();
        QCOMPARE(local_rows(), QStringList{});
        QCOMPARE(env_.db->rows(delivered).size(), 2);
    }

    // 刪除 asks and deletes; closing with rows asks "是否保存數據？", No
    // closes and keeps the rows for next time.
    void delete_and_close()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("S01"));
        enter_number(d.get(), QStringLiteral("SD00001"));
        enter_number(d.get(), QStringLiteral("SD00002"));
        seam.clear();
        seam.answer(seam::Yes);
        d->BitBtn_delete->click();
        QCOMPARE(seam.texts(), QStringList{"你真的要刪除這條記錄嗎？"});
        QCOMPARE(local_rows().size(), 1);
        QCOMPARE(panel(d.get(), 1), QStringLiteral("1"));

        seam.clear();
        seam.answer(seam::No);
        QPointer<Ts_senddialog> gone = d.release();
        gone->BitBtn_close->click();
        QTRY_VERIFY(gone.isNull());
        QCOMPARE(seam.texts(), QStringList{"是否保存數據？"});
        auto again = open_window();
        QVERIFY(again);
        QCOMPARE(panel(again.get(), 1), QStringLiteral("1"));
    }

    // 打印 shows the rows and memos on s_send.frf; a missing template is told.
    void print_list()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("S02"));
        enter_number(d.get(), QStringLiteral("SD00002"));
        const QString pdf = pdf_dir_.filePath(QStringLiteral("send.pdf"));
        seam.on_dialog([&seam, pdf](QDialog* dialog) {
            if (auto* save = dialog->findChild<QAction*>(QStringLiteral("action_save_pdf"))) {
                seam.choose_file(pdf);
                save->trigger();
            }
            return int(QDialog::Rejected);
        });
        d->BitBtn_print->click();
        QVERIFY(QFile::exists(pdf));
        const QString text = pdf_text(pdf).remove(QRegularExpression(QStringLiteral("\\s")));
        for (const QString& expected : {QStringLiteral("凱斯卓快遞"), QStringLiteral("SD00002"), QStringLiteral("李外務"),
                                        QStringLiteral("派件時間：2024/05/10")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in ") + text));

        const QString path = env_.station->file(QStringLiteral("report_kestrova/s_send.frf"));
        const QString aside = path + QStringLiteral(".aside");
        QVERIFY(QFile::rename(path, aside));
        seam.clear();
        d->BitBtn_print->click();
        QFile::rename(aside, path);
        QCOMPARE(seam.texts(), QStringList{"s_send.frf文件不存在！！！"});
    }

private:
    std::unique_ptr<Ts_senddialog> open_window()
    {
        auto d = std::make_unique<Ts_senddialog>();
        d->show();
        if (!activate(d.get()))
            return nullptr;
        return d;
    }

    static void enter_number(Ts_senddialog* d, const QString& number)
    {
        activate(d);
        d->Edit_jobno->setFocus();
        d->Edit_jobno->setText(number);
        QTest::keyClick(d->Edit_jobno, Qt::Key_Return);
    }

    // jobno|pcs|n1 of the buffered delivery scans.
    QStringList local_rows() const
    {
        return local_values(QStringLiteral("jobno || '|' || pcs || '|' || coalesce(n1, '')"));
    }

    QStringList local_values(const QString& column) const { return env_.local_values(column, QStringLiteral("OD")); }

    ScanStation env_;
    QTemporaryDir pdf_dir_;
};

QTEST_MAIN(tst_deliveryscan)
#include "tst_deliveryscan.moc"
