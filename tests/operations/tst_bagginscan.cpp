// The bagging scan (裝袋) against a test database: both modes driven through
// the objectNames, the "BI" rows buffered in the local pod table, the
// server's check (st_kestrova_bagno_in20060119) and its refusals, offline
// buffering, the upload and the list print. The user is tpe01 at TPE; the
// program clock stands at 2024-05-10 08:30.

#include "company.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "datamodule_m.h"
#include "edit_jobno.h"
#include "formregistry.h"
#include "loginvalues.h"
#include "maskedit_new.h"
#include "pdftext.h"
#include "s_bagin_dlg.h"
#include "scanstation.h"
#include "scriptedseam.h"
#include "trywait.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QDateTime now_at(QDate(2024, 5, 10), QTime(8, 30));

// BG1 has three pieces, BG2 one; BG3's one piece is in a bag already; BG9
// has no pieces on record.
const char* const fixtures = R"(
INSERT INTO staff (userid, name, ns_code, station, "group", group1, level)
VALUES ('tpe01', '陳怡君', 'TPE', '臺北中山站', 'STATION', 'ktw', true)
ON CONFLICT DO NOTHING;
INSERT INTO manifest (jobno, datem, pcs, weig, loc_code, operator, bagno, dest, cnaddr, cc_charge, cod_charge) VALUES
 ('BG00001', '2024-05-09 10:00', 3, 1.00, 'TPE', 'tpe01', 'ktw', '', '', 0, 0),
 ('BG00002', '2024-05-09 10:00', 1, 1.00, 'TPE', 'tpe01', 'ktw', '', '', 0, 0),
 ('BG00003', '2024-05-09 10:00', 1, 1.00, 'TPE', 'tpe01', 'ktw', '', '', 0, 0),
 ('BG00009', '2024-05-09 10:00', 0, 1.00, 'TPE', 'tpe01', 'ktw', '', '', 0, 0);
INSERT INTO pod (mani_id, jobno, bagno, stat_code, stat_name, loc_code, pcs, "date") VALUES
 ('BGFIX3', 'BG00003', 'OLDBAG', 'BI', '打包', 'TPE', 1, '2024-05-09 10:05');
)";

}  // namespace

using scanstation::activate;
using scanstation::panel;
using scanstation::sound_names;

class tst_bagginscan : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(env_.start(now_at, fixtures, &why), qPrintable(why));
        QVERIFY(pdf_dir_.isValid());
    }

    void cleanupTestCase() { env_.stop(); }

    void init()
    {
        ScanStation::login_clerk();
        CompanyValues c;
        QString why;
        QVERIFY2(env_.reset(c, QStringLiteral("DELETE FROM pod WHERE mani_id NOT LIKE 'BGFIX%'"),
                           &why),
                 qPrintable(why));
        QVERIFY(env_.log_in());
    }

    // The menu's form name opens the window in 一袋多票: the sequence
    // hidden, the pieces disabled at 1, the focus in the bag edit; 一票多袋
    // shows the sequence at 1 and moves the focus to the waybill.
    void opens_as_described()
    {
        ScriptedSeam seam;
        std::unique_ptr<QWidget> w(form_registry::create(QStringLiteral("s_bagin_dialog")));
        QVERIFY(w);
        QCOMPARE(w->objectName(), QStringLiteral("s_bagin_dialog"));
        w.reset();

        auto d = open_window();
        QVERIFY(d);
        QVERIFY(d->Radio_bagno->isChecked());
        QVERIFY(!d->Edit_pcs->isVisible());
        QVERIFY(!d->CheckBox_bagnonum->isVisible());
        QVERIFY(!d->edit_pcspcs->isEnabled());
        QCOMPARE(d->edit_pcspcs->text().trimmed(), QStringLiteral("1"));
        QTRY_VERIFY(d->Edit_bagno->hasFocus());
        QCOMPARE(panel(d.get(), 2), QStringLiteral("裝袋件數"));
        QCOMPARE(panel(d.get(), 4), QStringLiteral("明細件數"));
        QVERIFY(d->Edit_bagno->y() < d->Edit_jobno->y());

        d->Radio_jobno->setChecked(true);
        QVERIFY(d->Edit_pcs->isVisible());
        QVERIFY(d->CheckBox_bagnonum->isVisible());
        QVERIFY(d->CheckBox_bagnonum->isChecked());
        QCOMPARE(d->Edit_pcs->text().trimmed(), QStringLiteral("1"));
        QTRY_VERIFY(d->Edit_jobno->hasFocus());
        QTRY_VERIFY(d->Edit_jobno->y() < d->Edit_bagno->y());
    }

    // 一袋多票: the bag stays, each waybill is checked and buffered; the same
    // waybill again tops up its pieces (totals kept) until all are bagged.
    void one_bag_many_waybills()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        d->Edit_bagno->setFocus();
        d->Edit_bagno->setText(QStringLiteral(" bag01"));
        QTest::keyClick(d->Edit_bagno, Qt::Key_Return);
        QTRY_VERIFY(d->Edit_jobno->hasFocus());
        enter_number(d.get(), QStringLiteral("bg00001"));
        enter_number(d.get(), QStringLiteral("BG00002"));
        QCOMPARE(seam.texts(), QStringList{});
        QCOMPARE(local_rows(), (QStringList{"BAG01|BG00001|1|3|100", "BAG01|BG00002|1|1|100"}));
        QCOMPARE(local_values(QStringLiteral("stat_name || '|' || loc_code || '|' || operator || '|' || manino")),
                 (QStringList{"臺北中山站打包裝袋，袋號為BAG01|TPE|tpe01|ktw",
                              "臺北中山站打包裝袋，袋號為BAG01|TPE|tpe01|ktw"}));
        QCOMPARE(panel(d.get(), 1), QStringLiteral("2"));
        QCOMPARE(panel(d.get(), 3), QStringLiteral("2"));
        QCOMPARE(panel(d.get(), 5), QStringLiteral("4"));
        QCOMPARE(d->Edit_bagno->text(), QStringLiteral("BAG01"));
        QCOMPARE(d->Edit_jobno->text(), QString());

        seam.clear();
        enter_number(d.get(), QStringLiteral("BG00001"));
        enter_number(d.get(), QStringLiteral("BG00001"));
        QCOMPARE(local_rows(), (QStringList{"BAG01|BG00001|3|3|100", "BAG01|BG00002|1|1|100"}));
        QCOMPARE(panel(d.get(), 3), QStringLiteral("2"));
        QCOMPARE(sound_names(seam), (QStringList{"wav_second.wavx2", "wav_second.wavx2"}));
        seam.clear();
        enter_number(d.get(), QStringLiteral("BG00001"));
        QCOMPARE(seam.texts(), QStringList{"此單已全部裝袋！！！"});
        QCOMPARE(sound_names(seam), QStringList{"wav_error.wavx2"});
        QCOMPARE(d->Edit_jobno->text(), QString());
        QCOMPARE(local_rows().size(), 2);
    }

    // The pieces edit: ticked, Enter in the waybill moves to it, Enter there
    // scans with the count; left empty or 0 it becomes 1.
    void one_bag_with_pieces()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        d->Edit_bagno->setText(QStringLiteral("BAG02"));
        d->CheckBox2->setChecked(true);
        enter_number(d.get(), QStringLiteral("BG00001"));
        QTRY_VERIFY(d->edit_pcspcs->hasFocus());
        d->edit_pcspcs->setText(QStringLiteral("2"));
        QTest::keyClick(d->edit_pcspcs, Qt::Key_Return);
        QCOMPARE(d->edit_pcspcs->text().trimmed(), QStringLiteral("1"));
        enter_number(d.get(), QStringLiteral("BG00002"));
        QTRY_VERIFY(d->edit_pcspcs->hasFocus());
        d->edit_pcspcs->setText(QStringLiteral("0"));
        QTest::keyClick(d->edit_pcspcs, Qt::Key_Return);
        QCOMPARE(local_rows(), (QStringList{"BAG02|BG00001|2|3|100", "BAG02|BG00002|1|1|100"}));
        d->edit_pcspcs->setText(QStringLiteral("7"));
        d->CheckBox2->setChecked(false);
        QCOMPARE(d->edit_pcspcs->text().trimmed(), QStringLiteral("1"));
        QVERIFY(!d->edit_pcspcs->isEnabled());
    }

    // 一票多袋: the waybill stays, bags get the sequence 1, 2, 3 in n2 and in
    // their status; a listed bag is topped up without asking the server; a
    // new waybill starts the sequence again.
    void one_waybill_many_bags()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        d->Radio_jobno->setChecked(true);
        enter_number(d.get(), QStringLiteral("bg00001"));
        QTRY_VERIFY(d->Edit_bagno->hasFocus());
        QCOMPARE(d->Edit_jobno->text(), QStringLiteral("BG00001"));
        for (const char* bag : {"b1", "B2", "B3"})
            enter_bag(d.get(), QString::fromLatin1(bag));
        QCOMPARE(seam.texts(), QStringList{});
        QCOMPARE(local_rows(), (QStringList{"B1|BG00001|1|3|100", "B2|BG00001|1|3|200", "B3|BG00001|1|3|300"}));
        // The list shows the sequence, not the buffer's hundredths.
        QAbstractItemModel* model = d->findChild<DataGrid*>(QStringLiteral("DBEh"))->model();
        QStringList shown;
        for (int r = 0; r < model->rowCount(); ++r)
            shown << model->index(r, 5).data().toString();
        shown.sort();
        QCOMPARE(shown, (QStringList{"1.00", "2.00", "3.00"}));
        QCOMPARE(local_values(QStringLiteral("stat_name")),
                 (QStringList{"臺北中山站打包裝袋，袋號為B1(第1袋)", "臺北中山站打包裝袋，袋號為B2(第2袋)",
                              "臺北中山站打包裝袋，袋號為B3(第3袋)"}));
        QCOMPARE(d->Edit_pcs->text().trimmed(), QStringLiteral("4"));
        QCOMPARE(d->Edit_bagno->text(), QString());

        // A listed bag: no server call (the server is gone), its pieces grow.
        env_.module->ADOConnection.close();
        seam.clear();
        enter_bag(d.get(), QStringLiteral("B2"));
        QCOMPARE(seam.texts(), QStringList{});
        QCOMPARE(sound_names(seam), QStringList{"wav_second.wavx2"});
        QCOMPARE(local_rows().at(1), QStringLiteral("B2|BG00001|2|3|200"));
        env_.module->ADOConnection.configure(env_.db->spec());

        // Another waybill: the sequence starts again.
        d->Edit_jobno->setFocus();
        d->Edit_jobno->setText(QStringLiteral("BG00002"));
        d->Edit_bagno->setFocus();
        QTRY_COMPARE(d->Edit_pcs->text().trimmed(), QStringLiteral("1"));
        enter_bag(d.get(), QStringLiteral("B4"));
        QCOMPARE(local_rows().last(), QStringLiteral("B4|BG00002|1|1|100"));

        // Without the default sequence Enter in the bag moves to the
        // sequence, which is typed; 0 becomes 1.
        d->CheckBox_bagnonum->setChecked(false);
        d->Edit_bagno->setFocus();
        d->Edit_bagno->setText(QStringLiteral("B9"));
        QTest::keyClick(d->Edit_bagno, Qt::Key_Return);
        QTRY_VERIFY(d->Edit_pcs->hasFocus());
        QCOMPARE(local_rows().size(), 4);
        d->Edit_pcs->setText(QStringLiteral("0"));
        QTest::keyClick(d->Edit_pcs, Qt::Key_Return);
        QCOMPARE(local_rows().last(), QStringLiteral("B9|BG00002|1|1|100"));
        d->Edit_jobno->setText(QStringLiteral("BG00009"));
        d->Edit_bagno->setText(QStringLiteral("B10"));
        d->Edit_pcs->setText(QStringLiteral("7"));
        d->Edit_pcs->setFocus();
        QTest::keyClick(d->Edit_pcs, Qt::Key_Return);
        QCOMPARE(local_rows().last(), QStringLiteral("B10|BG00009|1|0|700"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("bag");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        QTest::newRow("no bag") << "" << "BG00001" << "袋號不能為空！！！";
        QTest::newRow("blank bag") << "   " << "BG00001" << "袋號不能為空！！！";
        QTest::newRow("no details") << "BAG05" << "BG12345" << "此單沒有明細資料！！！";
        QTest::newRow("bagged on the server") << "BAG05" << "bg00003" << "此單已全部裝袋！！！";
        QTest::newRow("too short") << "BAG05" << "BG1" << "運單號碼長度不能小於5！";
    }

    // Refusals: the message, the error sound twice, nothing stored.
    void refusals()
    {
        QFETCH(QString, bag);
        QFETCH(QString, number);
        QFETCH(QString, message);
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        d->Edit_bagno->setText(bag);
        seam.clear();
        enter_number(d.get(), number);
        QCOMPARE(seam.texts(), QStringList{message});
        QVERIFY(sound_names(seam).contains(QStringLiteral("wav_error.wavx2")));
        QCOMPARE(local_rows(), QStringList{});
    }

    // Text that is no waybill number never reaches the server.
    void bad_numbers()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        d->Edit_bagno->setText(QStringLiteral("BAG06"));
        for (const QString& number : {QStringLiteral("BG0'; DELETE FROM pod; --"), QStringLiteral("運單號碼一二三")}) {
            seam.clear();
            enter_number(d.get(), number);
            QCOMPARE(sound_names(seam).last(), QStringLiteral("wav_error.wavx2"));
        }
        QCOMPARE(local_rows(), QStringList{});
        QCOMPARE(env_.db->rows(QStringLiteral("SELECT count(*) FROM pod")), QStringList{"1"});
    }

    // A check that raises an error: "無法獲取數據！！！", the edits keep
    // their texts, nothing stored.
    void check_fails()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        d->Edit_bagno->setText(QStringLiteral("BAG07"));
        env_.module->ADOConnection.close();
        seam.clear();
        enter_number(d.get(), QStringLiteral("BG00001"));
        QVERIFY(seam.texts().contains(QStringLiteral("無法獲取數據！！！")));
        QVERIFY(sound_names(seam).contains(QStringLiteral("wav_error.wavx2")));
        QCOMPARE(d->Edit_jobno->text(), QStringLiteral("BG00001"));
        QCOMPARE(d->Edit_bagno->text(), QStringLiteral("BAG07"));
        QCOMPARE(local_rows(), QStringList{});
    }

    // Offline the pairs are buffered unchecked (no n1) and topped up freely;
    // back online such a row learns the pieces and stops there. The upload
    // sends each row once, even when the same rows are sent again.
    void offline_then_upload_once()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        d->Edit_bagno->setText(QStringLiteral("BAG08"));
        login().login_online = false;
        env_.module->ADOConnection.close();
        enter_number(d.get(), QStringLiteral("BG00002"));
        enter_number(d.get(), QStringLiteral("BG12345"));
        QCOMPARE(seam.texts(), QStringList{});
        QCOMPARE(local_rows(), (QStringList{"BAG08|BG00002|1||100", "BAG08|BG12345|1||100"}));

        login().login_online = true;
        env_.module->ADOConnection.configure(env_.db->spec());
        seam.clear();
        enter_number(d.get(), QStringLiteral("BG00002"));
        QCOMPARE(seam.texts(), QStringList{"此單已全部裝袋！！！"});
        QCOMPARE(local_rows(), (QStringList{"BAG08|BG00002|1|1|100", "BAG08|BG12345|1||100"}));

        QSqlQuery copy(env_.local->ADOConnection_m());
        QVERIFY(copy.exec(QStringLiteral("DROP TABLE IF EXISTS temp.sent")));
        QVERIFY(copy.exec(QStringLiteral("CREATE TEMP TABLE sent AS SELECT * FROM pod")));
        seam.clear();
        d->BitBtn_save->click();
        QCOMPARE(seam.texts(), (QStringList{"數據即將上傳你要列印清單嗎？", "保存服務器成功！！！"}));
        QCOMPARE(local_rows(), QStringList{});
        QCOMPARE(panel(d.get(), 1), QStringLiteral("0"));
        const QString bagged = QStringLiteral(
            "SELECT bagno || '|' || jobno || '|' || pcs FROM pod WHERE stat_code = 'BI' AND mani_id NOT LIKE 'BGFIX%'"
            " ORDER BY jobno");
        QCOMPARE(env_.db->rows(bagged), (QStringList{"BAG08|BG00002|1", "BAG08|BG12345|1"}));
        QVERIFY(copy.exec(QStringLiteral("INSERT INTO pod SELECT * FROM sent")));
        QVERIFY(d->open_list());
        seam.clear();
        d->BitBtn_save->click();
        QCOMPARE(local_rows(), QStringList{});
        QCOMPARE(env_.db->rows(bagged).size(), 2);
    }

    // A pair is in the buffer once accepted: a window gone without closing
    // lists it again next time. Closing asks nothing.
    void rows_survive_and_close_asks_nothing()
    {
        ScriptedSeam seam;
        {
            auto d = open_window();
            QVERIFY(d);
            d->Edit_bagno->setText(QStringLiteral("BAG09"));
            enter_number(d.get(), QStringLiteral("BG00001"));
        }
        auto d = open_window();
        QVERIFY(d);
        QCOMPARE(panel(d.get(), 1), QStringLiteral("1"));
        seam.clear();
        QPointer<Ts_bagin_dialog> gone = d.release();
        gone->BitBtn_close->click();
        QTRY_VERIFY(gone.isNull());
        QCOMPARE(seam.texts(), QStringList{});
        QCOMPARE(local_rows().size(), 1);
    }

    // 打印 sorts by bag (marking the column) and shows the rows and memos; a
    // missing template is told.
    void print_list()
    {
        ScriptedSeam seam;
        auto d = open_window();
        QVERIFY(d);
        d->Edit_bagno->setText(QStringLiteral("ZBAG"));
        enter_number(d.get(), QStringLiteral("BG00002"));
        d->Edit_bagno->setText(QStringLiteral("ABAG"));
        enter_number(d.get(), QStringLiteral("BG00001"));
        const QString pdf = pdf_dir_.filePath(QStringLiteral("bagin.pdf"));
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
        for (const QString& expected : {QStringLiteral("凱斯卓快遞"), QStringLiteral("制表人：tpe01"),
                                        QStringLiteral("裝袋時間：2024/05/10")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in ") + text));
        QVERIFY2(text.indexOf(QStringLiteral("ABAG")) < text.indexOf(QStringLiteral("ZBAG")), qPrintable(text));
        auto* grid = d->findChild<DataGrid*>(QStringLiteral("DBEh"));
        QVERIFY(grid);
        QCOMPARE(grid->sort_marker(1), SortMarker::Up);

        const QString path = env_.station->file(QStringLiteral("report_kestrova/s_bagin.frf"));
        const QString aside = path + QStringLiteral(".aside");
        QVERIFY(QFile::rename(path, aside));
        seam.clear();
        d->BitBtn_print->click();
        QFile::rename(aside, path);
        QCOMPARE(seam.texts(), QStringList{"s_bagin.frf文件不存在！！！"});
    }

private:
    std::unique_ptr<Ts_bagin_dialog> open_window()
    {
        auto d = std::make_unique<Ts_bagin_dialog>();
        d->show();
        if (!activate(d.get()))
            return nullptr;
        return d;
    }

    static void enter_number(Ts_bagin_dialog* d, const QString& number)
    {
        activate(d);
        d->Edit_jobno->setFocus();
        d->Edit_jobno->setText(number);
        QTest::keyClick(d->Edit_jobno, Qt::Key_Return);
    }

    static void enter_bag(Ts_bagin_dialog* d, const QString& bag)
    {
        activate(d);
        d->Edit_bagno->setFocus();
        d->Edit_bagno->setText(bag);
        QTest::keyClick(d->Edit_bagno, Qt::Key_Return);
    }

    // bagno|jobno|pcs|n1|n2 (hundredths) of the buffered bagging scans.
    QStringList local_rows() const
    {
        return local_values(QStringLiteral("bagno || '|' || jobno || '|' || pcs || '|' || coalesce(n1, '') || '|' || n2"));
    }

    QStringList local_values(const QString& column) const { return env_.local_values(column, QStringLiteral("BI")); }

    ScanStation env_;
    QTemporaryDir pdf_dir_;
};

QTEST_MAIN(tst_bagginscan)
#include "tst_bagginscan.moc"
