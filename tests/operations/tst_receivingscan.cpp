// The receiving scan (收件) and the receiving in batches (分批收件入庫) against
// a test database: the windows driven through their objectNames, the rows
// they buffer in the local pod table, the server's checks and refusals, the
// upload and the list print. The user is tpe01 at TPE (network ktw); the
// program clock stands at 2024-05-10 08:30.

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
#include "s_address1_dlg.h"
#include "s_address_twodlg.h"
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
#include <QSqlError>
#include <QStyledItemDelegate>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QDateTime now_at(QDate(2024, 5, 10), QTime(8, 30));

// Waybills the server knows; RS9 has a receiving scan already. The clerk
// is a user of the network: the upload takes scans of enabled users only.
const char* const fixtures = R"(
INSERT INTO staff (userid, name, ns_code, station, "group", group1, level)
VALUES ('tpe01', '陳怡君', 'TPE', '臺北中山站', 'STATION', 'ktw', true);
INSERT INTO manifest (jobno, datem, pcs, weig, loc_code, operator, bagno) VALUES
 ('RS00001', '2024-05-09 10:00', 1, 1.00, 'TPE', 'tpe01', 'ktw'),
 ('RS00002', '2024-05-09 10:00', 3, 2.50, 'TPE', 'tpe01', 'ktw'),
 ('RS00009', '2024-05-09 10:00', 1, 1.00, 'TPE', 'tpe01', 'ktw');
INSERT INTO pod (mani_id, jobno, stat_code, stat_name, loc_code, ctrno, pcs, "date")
VALUES ('RS00009abcdefghij', 'rs00009', 'PU', '臺北中山站收件入庫', 'TPE', 'SA1', 1, '2024-05-09 10:05');
)";

}  // namespace

using scanstation::activate;
using scanstation::choose;
using scanstation::panel;
using scanstation::sound_names;

class tst_receivingscan : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(env_.start(now_at, fixtures, &why), qPrintable(why));
        QString error;

        const QList<FieldDef> code_name = {field("code", FieldKind::Text, 20), field("name", FieldKind::Text, 30)};
        QVERIFY(write_cache_file(cache_file_path(QStringLiteral("sector")),
                                 rows_of(code_name, {{"SA1", "外務一"}, {"SA2", "外務二"}}), &error));
        QVERIFY(write_cache_file(cache_file_path(QStringLiteral("cust_sector")),
                                 rows_of(code_name, {{"SA1", "外務一"}, {"AG1", "代理甲"}}), &error));
        QVERIFY(pdf_dir_.isValid());
    }

    void cleanupTestCase() { env_.stop(); }

    void init()
    {
        ScanStation::login_clerk();
        CompanyValues c;
        QString why;
        QVERIFY2(env_.reset(c, QStringLiteral("DELETE FROM pod WHERE mani_id <> 'RS00009abcdefghij'"),
                           &why),
                 qPrintable(why));
        QVERIFY(env_.log_in());
    }

    // --- 收件 ---------------------------------------------------------------------

    // The menu's form names open the windows.
    void forms_are_registered()
    {
        ScriptedSeam seam;
        for (const char* name : {"s_address1_dialog", "s_address_twodialog", "s_address_deleteform"}) {
            std::unique_ptr<QWidget> w(form_registry::create(QString::fromLatin1(name)));
            QVERIFY2(w, name);
            QCOMPARE(w->objectName(), QString::fromLatin1(name));
        }
    }

    // With 件數 ticked, Enter in the number goes on to the pieces, and the
    // scan is stored from there with its count; unticked, the count is 1
    // again and the edit is disabled.
    void scan_with_pieces()
    {
        ScriptedSeam seam;
        auto d = open_scan();
        QVERIFY(d);
        QVERIFY(!d->Edit_pcs->isEnabled());
        choose(d->dblookup_stano, QStringLiteral("SA2"));
        d->CheckBox2->setChecked(true);
        QVERIFY(d->Edit_pcs->isEnabled());
        enter_number(d.get(), QStringLiteral("RS00002"));
        QTRY_VERIFY(d->Edit_pcs->hasFocus());
        QCOMPARE(local_rows(), QStringList{});
        d->Edit_pcs->setText(QStringLiteral("12"));
        QTest::keyClick(d->Edit_pcs, Qt::Key_Return);
        QCOMPARE(local_rows(), QStringList{"RS00002|12|1"});
        QCOMPARE(local_values(QStringLiteral("ctrname")), QStringList{"外務二"});
        QTRY_VERIFY(d->Edit_jobno->hasFocus());
        d->CheckBox2->setChecked(false);
        QVERIFY(!d->Edit_pcs->isEnabled());
        QCOMPARE(d->Edit_pcs->text().trimmed(), QStringLiteral("1"));
    }


    // A new number is checked and stored with the columns of a receiving
    // scan; the same number again is one more piece on its row, whatever the
    // piece edit says.
    void scan_stores_and_tops_up()
    {
        ScriptedSeam seam;
        auto d = open_scan();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("sa1"));
        QCOMPARE(d->sector_code, QStringLiteral("SA1"));
        QCOMPARE(d->sector_name, QStringLiteral("外務一"));

        enter_number(d.get(), QStringLiteral("rs00001"));
        QCOMPARE(d->Edit_jobno->text(), QString());
        QCOMPARE(local_rows(), QStringList{"RS00001|1|1"});
        QCOMPARE(panel(d.get(), 1), QStringLiteral("1"));
        QCOMPARE(panel(d.get(), 3), QStringLiteral("1"));

        QSqlQuery q(local_->ADOConnection_m());
        QVERIFY(q.exec(QStringLiteral("SELECT mani_id, stat_date, stat_time, stat_code, stat_name, \"date\", ctrno,"
                                      " ctrname, loc_code, loc_name, manino, operator, n2 FROM pod")));
        QVERIFY(q.next());
        QVERIFY(q.value(0).toString().startsWith(QStringLiteral("RS00001")));
        QCOMPARE(q.value(0).toString().size(), 17);
        QCOMPARE(q.value(1).toString(), QStringLiteral("2024-05-10 00:00:00"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("0830"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("PU"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("臺北中山站收件入庫"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("2024-05-10 08:30:00"));
        QCOMPARE(q.value(6).toString(), QStringLiteral("SA1"));
        QCOMPARE(q.value(7).toString(), QStringLiteral("外務一"));
        QCOMPARE(q.value(8).toString(), QStringLiteral("TPE"));
        QCOMPARE(q.value(9).toString(), QStringLiteral("臺北中山站"));
        QCOMPARE(q.value(10).toString(), QStringLiteral("ktw"));
        QCOMPARE(q.value(11).toString(), QStringLiteral("tpe01"));
        QVERIFY(q.value(12).isNull());

        // Again, with the piece edit at 5: one piece more, no new row.
        d->CheckBox2->setChecked(true);
        d->Edit_pcs->setText(QStringLiteral("5"));
        d->Edit_jobno->setText(QStringLiteral("RS00001"));
        d->Edit_pcs->setFocus();
        QTest::keyClick(d->Edit_pcs, Qt::Key_Return);
        QCOMPARE(local_rows(), QStringList{"RS00001|2|1"});
        QCOMPARE(panel(d.get(), 3), QStringLiteral("2"));
        QVERIFY(seam.messages().isEmpty());
        QCOMPARE(sound_names(seam), (QStringList{"write_data.wavx1", "wav_ok.wavx1", "wav_second.wavx1"}));

        // The piece edit's count goes with a new number.
        d->Edit_pcs->setText(QStringLiteral("4"));
        d->Edit_jobno->setText(QStringLiteral("RS00002"));
        d->Edit_pcs->setFocus();
        QTest::keyClick(d->Edit_pcs, Qt::Key_Return);
        QCOMPARE(local_rows(), (QStringList{"RS00001|2|1", "RS00002|4|1"}));
        QCOMPARE(d->Edit_pcs->text().trimmed(), QStringLiteral("1"));
        QCOMPARE(panel(d.get(), 3), QStringLiteral("6"));
    }

    void scan_refusals_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("details");
        QTest::addColumn<QString>("message");
        QTest::newRow("already received (any spelling)") << "RS00009" << false << "此單已收件入庫！！！";
        QTest::newRow("no details, when asked") << "RS12345" << true << "此單沒有明細資料！！！";
        QTest::newRow("too short") << "RS1" << false << "運單號碼長度不能小於5！";
        QTest::newRow("too long") << "RS0000000000000000001" << false << "運單號碼長度不能大於20！";
    }

    // Refused numbers: the warning, two error sounds, nothing stored.
    void scan_refusals()
    {
        QFETCH(QString, number);
        QFETCH(bool, details);
        QFETCH(QString, message);
        ScriptedSeam seam;
        auto d = open_scan();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("SA1"));
        d->CheckBox_mani->setChecked(details);
        enter_number(d.get(), number);
        QCOMPARE(seam.texts(), QStringList{message});
        QVERIFY(sound_names(seam).contains(QStringLiteral("wav_error.wavx2")));
        QCOMPARE(local_rows(), QStringList{});
        QCOMPARE(d->Edit_jobno->text(), QString());
    }

    // Quotes, Chinese and signs are no number: refused silently by the
    // number's own check, two error sounds; the number the server is asked
    // about is always bound.
    void scan_bad_numbers_data()
    {
        QTest::addColumn<QString>("number");
        QTest::newRow("quote") << "RS0'; DELETE FROM pod; --";
        QTest::newRow("Chinese") << "運單號碼一二三";
        QTest::newRow("blank inside") << "RS 00001";
    }

    void scan_bad_numbers()
    {
        QFETCH(QString, number);
        ScriptedSeam seam;
        auto d = open_scan();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("SA1"));
        enter_number(d.get(), number);
        QCOMPARE(local_rows(), QStringList{});
        QCOMPARE(sound_names(seam).last(), QStringLiteral("wav_error.wavx2"));
        QCOMPARE(server_rows(QStringLiteral("SELECT count(*) FROM pod")), QStringList{"1"});
    }

    // No courier (none chosen, or the box emptied after one was): the
    // warning and the focus to the courier box.
    void scan_needs_a_courier_data()
    {
        QTest::addColumn<bool>("chosen_first");
        QTest::newRow("none chosen") << false;
        QTest::newRow("box emptied") << true;
    }

    void scan_needs_a_courier()
    {
        QFETCH(bool, chosen_first);
        ScriptedSeam seam;
        auto d = open_scan();
        QVERIFY(d);
        if (chosen_first) {
            choose(d->dblookup_stano, QStringLiteral("SA1"));
            d->dblookup_stano->setFocus();
            d->dblookup_stano->setEditText(QString());
            seam.clear();
        }
        enter_number(d.get(), QStringLiteral("RS00001"));
        QCOMPARE(seam.texts(), QStringList{"外務員不能為空！！！"});
        QCOMPARE(local_rows(), QStringList{});
        QTRY_VERIFY(d->dblookup_stano->hasFocus() || d->dblookup_stano->isAncestorOf(QApplication::focusWidget()));
    }

    // Offline the server is not asked: a waybill already received there is
    // stored; the upload then decides.
    void scan_offline_is_buffered()
    {
        ScriptedSeam seam;
        auto d = open_scan();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("SA1"));
        login().login_online = false;
        module_->ADOConnection.close();
        enter_number(d.get(), QStringLiteral("RS00009"));
        QCOMPARE(seam.texts(), QStringList{});
        QCOMPARE(local_rows(), QStringList{"RS00009|1|1"});
    }

    // Online, a server that cannot be reached: the failure, nothing stored.
    void scan_check_fails()
    {
        ScriptedSeam seam;
        auto d = open_scan();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("SA1"));
        module_->ADOConnection.close();
        enter_number(d.get(), QStringLiteral("RS00001"));
        QVERIFY(seam.texts().contains(QStringLiteral("保存數據失敗！！！")));
        QCOMPARE(local_rows(), QStringList{});
    }

    // 保存服務器 uploads the rows once: each reaches the server as a
    // receiving scan, and the same rows sent again (an answer lost) are not
    // stored twice.
    void scan_upload_once()
    {
        ScriptedSeam seam;
        auto d = open_scan();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("SA1"));
        enter_number(d.get(), QStringLiteral("RS00001"));
        enter_number(d.get(), QStringLiteral("RS00002"));
        QSqlQuery copy(local_->ADOConnection_m());
        QVERIFY(copy.exec(QStringLiteral("CREATE TEMP TABLE sent AS SELECT * FROM pod")));
        seam.clear();
        d->BitBtn_save->click();
        QCOMPARE(seam.texts(), QStringList{"保存服務器成功！！！"});
        QCOMPARE(local_rows(), QStringList{});
        QCOMPARE(panel(d.get(), 1), QStringLiteral("0"));
        QCOMPARE(server_rows(QStringLiteral("SELECT jobno || '|' || stat_code || '|' || ctrno || '|' || pcs || '|' ||"
                                            " n1 || '|' || operator || '|' || manino FROM pod"
                                            " WHERE jobno LIKE 'RS0000_' AND jobno <> 'rs00009' ORDER BY jobno")),
                 (QStringList{"RS00001|PU|SA1|1|1|tpe01|ktw", "RS00002|PU|SA1|1|1|tpe01|ktw"}));

        // The rows come back as if the buffer had never heard the answer.
        QVERIFY(copy.exec(QStringLiteral("INSERT INTO pod SELECT * FROM sent")));
        QVERIFY(d->open_pod(d.get(), d->ADOQuery, QStringLiteral(" where stat_code='PU' ")));
        seam.clear();
        d->BitBtn_save->click();
        QCOMPARE(seam.texts(), QStringList{"保存服務器成功！！！"});
        QCOMPARE(local_rows(), QStringList{});
        QCOMPARE(server_rows(QStringLiteral("SELECT count(*) FROM pod WHERE jobno IN ('RS00001', 'RS00002')")),
                 QStringList{"2"});
    }

    // Closing with rows asks; No closes and keeps the rows, Yes keeps the
    // window and uploads.
    void scan_close_question()
    {
        ScriptedSeam seam;
        auto d = open_scan();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("SA1"));
        enter_number(d.get(), QStringLiteral("RS00001"));
        seam.clear();
        seam.answer(seam::Yes);
        d->BitBtn_close->click();
        QCOMPARE(seam.texts(), (QStringList{"是否保存數據？", "保存服務器成功！！！"}));
        QCOMPARE(seam.messages().first().default_button, seam::Yes);
        QVERIFY(d->isVisible());
        QCOMPARE(local_rows(), QStringList{});

        enter_number(d.get(), QStringLiteral("RS00002"));
        seam.clear();
        seam.answer(seam::No);
        QPointer<Ts_address1_dialog> gone = d.release();
        gone->BitBtn_close->click();
        QTRY_VERIFY(gone.isNull());
        QCOMPARE(seam.texts(), QStringList{"是否保存數據？"});
        QCOMPARE(local_rows(), QStringList{"RS00002|1|1"});
    }

    // 刪除 asks (No the default) and deletes the current row from the buffer.
    void scan_delete_row()
    {
        ScriptedSeam seam;
        auto d = open_scan();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("SA1"));
        enter_number(d.get(), QStringLiteral("RS00001"));
        seam.clear();
        d->BitBtn_delete->click();
        QCOMPARE(seam.messages().first().default_button, seam::No);
        QCOMPARE(local_rows(), QStringList{"RS00001|1|1"});
        seam.answer(seam::Yes);
        d->BitBtn_delete->click();
        QCOMPARE(local_rows(), QStringList{});
        QCOMPARE(panel(d.get(), 1), QStringLiteral("0"));
    }

    // --- 分批收件入庫 ---------------------------------------------------------------

    // Two batches of one waybill are two rows, each with its pieces and
    // weight; a short number sets the pieces and stores nothing.
    void batches_are_rows_of_their_own()
    {
        ScriptedSeam seam;
        auto d = open_batches();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("AG1"));
        QCOMPARE(d->handover_code, QStringLiteral("AG1"));
        QCOMPARE(d->handover_name, QStringLiteral("代理甲"));

        enter_batch(d.get(), QStringLiteral("12"));
        QCOMPARE(d->Edit_pcs->text().trimmed(), QStringLiteral("12"));
        QCOMPARE(local_rows(), QStringList{});

        d->Edit_weig->setText(QStringLiteral("3.25"));
        enter_batch(d.get(), QStringLiteral("rs00002"));
        QCOMPARE(d->Edit_pcs->text().trimmed(), QStringLiteral("1"));
        QCOMPARE(d->Edit_weig->text().trimmed(), QStringLiteral("0.00"));
        enter_batch(d.get(), QStringLiteral("2"));
        d->Edit_weig->setText(QStringLiteral("1.5"));
        enter_batch(d.get(), QStringLiteral("RS00002"));
        QCOMPARE(local_rows(), (QStringList{"RS00002|12|", "RS00002|2|"}));
        QCOMPARE(local_values(QStringLiteral("n2")), (QStringList{"325", "150"}));
        QCOMPARE(local_values(QStringLiteral("ctrname")), (QStringList{"代理甲", "代理甲"}));
        QCOMPARE(panel(d.get(), 1), QStringLiteral("2"));
        QCOMPARE(panel(d.get(), 3), QStringLiteral("14"));
        QCOMPARE(panel(d.get(), 5), QStringLiteral("4.75"));
        QVERIFY(seam.messages().isEmpty());
        // The list shows the weights in kilograms.
        auto* grid = d->findChild<DataGrid*>(QStringLiteral("DBEh"));
        QVERIFY(grid);
        QCOMPARE(static_cast<QStyledItemDelegate*>(grid->itemDelegateForColumn(5))->displayText(grid->model()->index(0, 5).data(), QLocale()),
                 QStringLiteral("3.25"));

        // They go up as two scans with the batch weight.
        d->BitBtn_save->click();
        QCOMPARE(seam.texts(), (QStringList{"數據即將上傳你要列印清單嗎？", "保存服務器成功！！！"}));
        QCOMPARE(server_rows(QStringLiteral("SELECT pcs || '|' || n2 FROM pod WHERE jobno = 'RS00002' ORDER BY pcs")),
                 (QStringList{"2|1.50", "12|3.25"}));
    }

    void batch_refusals_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("pieces");
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown waybill") << "RS77777" << "1" << "1.00" << "此提單不存在！！！";
        QTest::newRow("weight 0.00") << "RS00001" << "1" << "0.00" << "重量不能為0!!!";
        QTest::newRow("pieces 0") << "RS00001" << "0" << "1.00" << "件數不能為0!!!";
        QTest::newRow("over-long number") << "RS000000000000000000001" << "1" << "1.00"
                                          << "運單號碼長度不能大於20！";
        QTest::newRow("a quote is no number") << "RS0'--" << "1" << "1.00" << "";
    }

    void batch_refusals()
    {
        QFETCH(QString, number);
        QFETCH(QString, pieces);
        QFETCH(QString, weight);
        QFETCH(QString, message);
        ScriptedSeam seam;
        auto d = open_batches();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("SA1"));
        d->Edit_pcs->setText(pieces);
        d->Edit_weig->setText(weight);
        enter_batch(d.get(), number);
        QCOMPARE(seam.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(local_rows(), QStringList{});
    }

    // The check runs even offline; a server that cannot be reached refuses
    // the batch.
    void batch_check_fails_offline()
    {
        ScriptedSeam seam;
        auto d = open_batches();
        QVERIFY(d);
        login().login_online = false;
        module_->ADOConnection.close();
        d->Edit_weig->setText(QStringLiteral("1.00"));
        enter_batch(d.get(), QStringLiteral("RS00001"));
        QVERIFY(seam.texts().contains(QStringLiteral("保存數據失敗！！！")));
        QCOMPARE(local_rows(), QStringList{});
    }

    // A box emptied after a party was chosen stores the batch without it.
    void batch_party_emptied()
    {
        ScriptedSeam seam;
        auto d = open_batches();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("AG1"));
        d->dblookup_stano->setFocus();
        d->dblookup_stano->setEditText(QString());
        d->Edit_weig->setText(QStringLiteral("1.00"));
        enter_batch(d.get(), QStringLiteral("RS00001"));
        QCOMPARE(local_values(QStringLiteral("coalesce(ctrno, '') || '|' || coalesce(ctrname, '')")), QStringList{"|"});
    }

    // A hand-over party unknown to the cache: its warning, and nothing kept.
    void batch_unknown_party()
    {
        ScriptedSeam seam;
        auto d = open_batches();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("ZZ9"));
        QCOMPARE(seam.texts(), QStringList{"代理不存在！"});
        QCOMPARE(d->handover_code, QString());
    }

    // The list print shows the batches with their weights and the memos.
    void batch_print()
    {
        ScriptedSeam seam;
        auto d = open_batches();
        QVERIFY(d);
        choose(d->dblookup_stano, QStringLiteral("AG1"));
        d->Edit_weig->setText(QStringLiteral("3.25"));
        enter_batch(d.get(), QStringLiteral("RS00002"));
        const QString pdf = pdf_dir_.filePath(QStringLiteral("batches.pdf"));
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
        for (const QString& expected : {QStringLiteral("凱斯卓快遞"), QStringLiteral("RS00002"),
                                        QStringLiteral("代理甲"), QStringLiteral("3.25"),
                                        QStringLiteral("制表人：tpe01"), QStringLiteral("收件時間：2024/05/10")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in ") + text));
    }

private:
    template <class D>
    std::unique_ptr<D> open_window()
    {
        auto d = std::make_unique<D>();
        d->show();
        if (!activate(d.get()))
            return nullptr;
        return d;
    }
    std::unique_ptr<Ts_address1_dialog> open_scan() { return open_window<Ts_address1_dialog>(); }
    std::unique_ptr<Ts_address_twodialog> open_batches() { return open_window<Ts_address_twodialog>(); }

    // Types the code into the box and leaves it with Enter.
    static void enter_number(Ts_address1_dialog* d, const QString& number)
    {
        d->Edit_jobno->setFocus();
        d->Edit_jobno->setText(number);
        QTest::keyClick(d->Edit_jobno, Qt::Key_Return);
    }

    static void enter_batch(Ts_address_twodialog* d, const QString& number)
    {
        d->Edit_jobno->setFocus();
        d->Edit_jobno->setText(number);
        QTest::keyClick(d->Edit_jobno, Qt::Key_Return);
    }

    // jobno|pcs|n1 of the buffered receiving scans, in order.
    QStringList local_rows() const
    {
        QStringList out;
        QSqlQuery q(local_->ADOConnection_m());
        q.exec(QStringLiteral("SELECT jobno, pcs, n1 FROM pod WHERE stat_code = 'PU' ORDER BY id"));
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

QTEST_MAIN(tst_receivingscan)
#include "tst_receivingscan.moc"
