// Scan records an upload set aside because the server refused their data,
// against a test database: every window that uploads scan records shows
// those of its kind, an upload that sets rows aside (or keeps them) says so
// instead of reporting success, and the clerk corrects a row and sends it
// again, or deletes it. The server's refusal here is a trigger on its pod
// table that refuses more than five pieces in PostgreSQL's own English. The
// user is tpe01 at TPE; the program clock stands at 2024-05-10 08:30.

#include "datagrid.h"
#include "dblookupcomboboxeh_code.h"
#include "edit_jobno.h"
#include "edit_new.h"
#include "formregistry.h"
#include "localcache.h"
#include "mdihost.h"
#include "podrefusedbar.h"
#include "podupload.h"
#include "recordset.h"
#include "refusedpod.h"
#include "s_podrefused_editdlg.h"
#include "s_podrefuseddlg.h"
#include "s_scanflowdlg.h"
#include "s_shipment_refdlg.h"
#include "scanstation.h"
#include "testrows.h"
#include "trywait.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

// Frozen as the program clock before each test. The rows written by set_aside and buffer_row are
// dated 08:20, ten minutes before it, so they lie in the past for the windows.
const QDateTime now_at(QDate(2024, 5, 10), QTime(8, 30));

// RF00001 to RF00003 were received at TPE.
const char* const fixtures = R"(
INSERT INTO staff (userid, name, ns_code, station, "group", group1, level)
VALUES ('tpe01', '陳怡君', 'TPE', '臺北中山站', 'STATION', 'ktw', true)
ON CONFLICT DO NOTHING;
INSERT INTO manifest (jobno, datem, pcs, weig, loc_code, operator, bagno, dest, cnaddr, cc_charge, cod_charge) VALUES
 ('RF00001', '2024-05-09 10:00', 3, 1.00, 'TPE', 'tpe01', 'ktw', 'KHH', '', 0, 0),
 ('RF00002', '2024-05-09 10:00', 3, 1.00, 'TPE', 'tpe01', 'ktw', 'KHH', '', 0, 0),
 ('RF00003', '2024-05-09 10:00', 3, 1.00, 'TPE', 'tpe01', 'ktw', 'KHH', '', 0, 0);
INSERT INTO pod (mani_id, jobno, stat_code, stat_name, loc_code, ctrno, pcs, "date") VALUES
 ('RFFIX1', 'RF00001', 'PU', '收件', 'TPE', 'SA1', 1, '2024-05-09 10:05'),
 ('RFFIX2', 'RF00002', 'PU', '收件', 'TPE', 'SA1', 1, '2024-05-09 10:05'),
 ('RFFIX3', 'RF00003', 'PU', '收件', 'TPE', 'SA1', 1, '2024-05-09 10:05');
CREATE FUNCTION refuse_many_pieces() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.pcs > 5 THEN
    RAISE EXCEPTION 'new row for relation "pod" violates check constraint "pod_pcs_check"'
      USING ERRCODE = 'check_violation';
  END IF;
  RETURN NEW;
END $$;
CREATE TRIGGER refuse_many_pieces BEFORE INSERT ON pod FOR EACH ROW EXECUTE FUNCTION refuse_many_pieces();
)";

// The Chinese reason the upload must derive from the trigger's check_violation. It is compared
// both with the stored reason column and with the text the clerk reads, so both places must use
// the same wording.
const QString refused_reason = QStringLiteral("資料不符合服務器的規則");
// A fragment of the trigger's English message. It may turn up in the detail column of pod_refused,
// but not in what the clerk is told.
const QString server_words = QStringLiteral("violates check constraint");

// A row as an earlier upload set it aside.
struct SetAside {
    QString jobno;
    QString stat_code = QStringLiteral("DF");
    // Above the trigger's limit of five, so a row sent again unchanged is refused again. A test
    // that wants it accepted must first lower the pieces.
    int pcs = 9;
    QString reason = refused_reason;
};

// Whatever the clerk reads holds no Latin words (codes and numbers aside).
bool reads_chinese(const QString& text)
{
    // Four letters in a row count as a word. "RF00002" and "DF" have only two together and pass,
    // while "violates" from the server's message would be caught.
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{4,}"));
    return !text.contains(word);
}

}  // namespace

// Lets a Correction travel in a QVariant, which the test table of correction_checks needs for its
// row column.
Q_DECLARE_METATYPE(refused_pod::Correction)

class tst_podrefused : public QObject {
    Q_OBJECT

private slots:
    // Runs once. The fixtures go in here and stay for the whole run, and the station list is
    // written to the cache file before any window opens, with KHH in it because open_shipping
    // chooses that code.
    void initTestCase()
    {
        QString why;
        QVERIFY2(env_.start(now_at, fixtures, &why), qPrintable(why));
        const QList<FieldDef> code_name = {field("code", FieldKind::Text, 20), field("name", FieldKind::Text, 30)};
        QString error;
        QVERIFY(write_cache_file(cache_file_path(QStringLiteral("stat")),
                                 rows_of(code_name, {{"TPE", "臺北中山站"}, {"KHH", "高雄站"}}), &error));
    }

    void cleanupTestCase() { env_.stop(); }

    // Runs before each test and before each row of a data table, so no case sees what another
    // uploaded, buffered or set aside.
    void init()
    {
        freeze_app_clock(now_at);
        ScanStation::login_clerk(QStringLiteral("2"));
        QString why;
        // The statement spares the three receiving rows of the fixtures by their RFFIX ids and
        // removes the rows that an earlier test uploaded.
        QVERIFY2(env_.reset(CompanyValues(), QStringLiteral("DELETE FROM pod WHERE mani_id NOT LIKE 'RFFIX%'"), &why),
                 qPrintable(why));
        // The rows set aside live in the local database and outlast a window, so they have to be
        // emptied here. Otherwise the exact counts on the notice would include those of earlier
        // tests.
        QVERIFY(local_exec(QStringLiteral("DELETE FROM pod_refused")));
        QVERIFY(env_.log_in());
    }

    // --- Every window that uploads -------------------------------------------

    // Each shows the rows of its status code set aside (the upload window
    // all of them), above its list, and lists them with their reasons.
    void every_window_shows_its_rows_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("stat_code");  // empty: every kind
        QTest::newRow("shipping") << "s_shipment_refdialog" << "DF";
        QTest::newRow("shipping with weighing") << "s_shipment_ref1dialog" << "DF";
        QTest::newRow("whole-bag shipping") << "s_shipment_bagout_dialog" << "BD";
        QTest::newRow("arrival") << "s_arrive_validdialog" << "AF";
        QTest::newRow("whole-bag arrival") << "s_arrive_bagin_dialog" << "BA";
        QTest::newRow("bagging") << "s_bagin_dialog" << "BI";
        QTest::newRow("delivery") << "s_senddialog" << "OD";
        QTest::newRow("receiving scan") << "s_address1_dialog" << "PU";
        QTest::newRow("receiving in batches") << "s_address_twodialog" << "PU";
        QTest::newRow("scan upload") << "s_podupload_form" << "";
    }

    void every_window_shows_its_rows()
    {
        QFETCH(QString, form);
        QFETCH(QString, stat_code);
        // DF stands twice, to show that the notice counts and that the order holds. OK belongs to
        // none of the scan windows listed, so only the upload window, which shows every kind, may
        // list it.
        const QStringList codes{"DF", "DF", "BD", "AF", "BA", "BI", "OD", "PU", "OK"};
        QStringList expected;
        for (int i = 0; i < codes.size(); ++i) {
            // Pads the index to five digits, so the nine rows become RX00000 to RX00008. For the
            // shipping window the expected list is then RX00001, RX00000.
            const QString jobno = QStringLiteral("RX%1").arg(i, 5, 10, QLatin1Char('0'));
            QVERIFY(set_aside({.jobno = jobno, .stat_code = codes.at(i)}));
            // Prepending turns insertion order into latest first. All the rows carry the same
            // refused_at, so that time cannot decide their order in the list.
            if (stat_code.isEmpty() || codes.at(i) == stat_code)
                expected.prepend(jobno);  // the latest first
        }
        ScriptedSeam seam;
        std::unique_ptr<QWidget> w(form_registry::create(form));
        QVERIFY(w);
        w->resize(1000, 700);
        show_mdi_child(w.get());
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));

        auto* bar = w->findChild<PodRefusedBar*>(QStringLiteral("Panel_refused"));
        QVERIFY(bar);
        // Polls instead of checking once, because the notice may appear only after the window has
        // been shown and has had time to process events.
        QTRY_VERIFY(bar->isVisible());
        QCOMPARE(bar->count(), int(expected.size()));
        QVERIFY(bar->Label_refused->text().contains(QString::number(expected.size())));
        QCOMPARE(bar->BitBtn_refused->text(), QStringLiteral("被拒收記錄"));

        QStringList listed;
        QStringList reasons;
        // Registered before the click, since the dialog opens and is answered while the click is
        // still being handled. The lambda fills the two lists by reference, and they are compared
        // once the click has returned.
        seam.on_dialog([&](QDialog* dialog) {
            auto* list = dialog->findChild<RecordSet*>(QStringLiteral("ADOQuery"));
            // A missing record set leaves both lists empty, so the comparison below fails with a
            // message instead of the test crashing on a null pointer.
            for (int r = 0; list && r < list->record_count(); ++r) {
                listed << list->value(r, QStringLiteral("jobno")).toString();
                reasons << list->value(r, QStringLiteral("reason")).toString();
            }
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(bar->BitBtn_refused, Qt::LeftButton);
        QCOMPARE(seam.dialogs(), QStringList{"s_podrefused_dialog"});
        QCOMPARE(listed, expected);
        QCOMPARE(reasons, QStringList(expected.size(), refused_reason));
    }

    // No rows set aside: no notice.
    void no_notice_without_rows()
    {
        // An arrival row is set aside on purpose: the shipping window has to filter by its own
        // status code, not merely find the table empty.
        QVERIFY(set_aside({.jobno = "RX00001", .stat_code = "AF"}));
        ScriptedSeam seam;
        auto d = open_shipping();
        QVERIFY(d);
        // isHidden asks about the panel itself, whereas isVisible would also be false if only a
        // parent were not showing.
        QVERIFY(d->Panel_refused->isHidden());
        QCOMPARE(d->Panel_refused->count(), 0);
    }

    // --- The upload ----------------------------------------------------------

    // The shipping window's upload: the refused row leaves the list and is
    // set aside; the clerk reads how many and where to see them, in Chinese,
    // and no success; the notice shows, and still shows in a window opened
    // again. The server's own words are kept apart, never shown.
    void upload_sets_a_row_aside()
    {
        ScriptedSeam seam;
        auto d = open_shipping();
        QVERIFY(d);
        scan(d.get(), QStringLiteral("RF00001"));
        scan(d.get(), QStringLiteral("RF00002"));
        QCOMPARE(env_.local_values(QStringLiteral("jobno"), QStringLiteral("DF")), (QStringList{"RF00001", "RF00002"}));
        // The clerk typed 9 pieces into the list for RF00002.
        QVERIFY(local_exec(QStringLiteral("UPDATE pod SET pcs = 9 WHERE jobno = 'RF00002'")));

        // Drops whatever opening and scanning have recorded, so the two texts counted below come
        // from the upload alone.
        seam.clear();
        d->BitBtn_save->click();

        QVERIFY2(!seam.texts().contains(QStringLiteral("保存服務器成功！！！")), qPrintable(seam.texts().join('|')));
        // One question about printing the list, then one report. A separate success message next
        // to the report would make it three.
        QCOMPARE(seam.texts().size(), 2);
        QCOMPARE(seam.texts().first(), QStringLiteral("數據即將上傳你要列印清單嗎？"));
        const ShownMessage told = seam.messages().last();
        QCOMPARE(told.title, QStringLiteral("警告"));
        QVERIFY2(told.text.contains(QStringLiteral("已上傳 1 條記錄；1 條記錄被拒收")), qPrintable(told.text));
        QVERIFY2(told.text.contains(QStringLiteral("RF00002（DF）：") + refused_reason), qPrintable(told.text));
        QVERIFY2(told.text.contains(upload_where_refused_text), qPrintable(told.text));
        // The report may name RF00002 and DF, but no English word from the server may slip into
        // it.
        QVERIFY2(reads_chinese(told.text), qPrintable(told.text));

        // The buffer ends up empty for two different reasons: RF00001 was uploaded, and RF00002
        // was moved to pod_refused.
        QCOMPARE(env_.local_values(QStringLiteral("jobno")), QStringList{});
        QCOMPARE(refused_rows(QStringLiteral("jobno || '|' || pcs || '|' || reason")),
                 QStringList{"RF00002|9|" + refused_reason});
        // Taking the first entry is sound because the comparison before it returns from the test
        // unless exactly one row is set aside.
        QVERIFY(refused_rows(QStringLiteral("detail")).first().contains(server_words));
        // The refusal of one row must not undo the other. Filtering on DF leaves out the PU rows
        // that the fixtures put on the server for the same numbers.
        QCOMPARE(env_.db->rows(QStringLiteral("SELECT jobno FROM pod WHERE stat_code = 'DF' ORDER BY jobno")),
                 QStringList{"RF00001"});
        QVERIFY(d->Panel_refused->isVisible());
        QCOMPARE(d->Panel_refused->count(), 1);

        // The first window is destroyed before the second opens, so the count shown again can come
        // only from the stored rows, not from a window still alive.
        d.reset();
        auto again = open_shipping();
        QVERIFY(again);
        QVERIFY(again->Panel_refused->isVisible());
        QCOMPARE(again->Panel_refused->count(), 1);
    }

    // A row the server answers "not taken" stays in the list: the clerk is
    // told so, not that all went well.
    void upload_keeps_a_row()
    {
        ScriptedSeam seam;
        auto d = open_shipping();
        QVERIFY(d);
        scan(d.get(), QStringLiteral("RF00001"));
        scan(d.get(), QStringLiteral("RF00003"));
        // Without a record id the server does not take a row.
        QVERIFY(local_exec(QStringLiteral("UPDATE pod SET mani_id = '' WHERE jobno = 'RF00003'")));
        seam.clear();
        d->BitBtn_save->click();
        // A row not taken differs from a refused one: it remains in the buffer for a later upload,
        // nothing goes to pod_refused, and the notice therefore stays hidden.
        QCOMPARE(seam.texts(), (QStringList{"數據即將上傳你要列印清單嗎？", upload_kept_text(1)}));
        QCOMPARE(seam.messages().last().title, QStringLiteral("警告"));
        QCOMPARE(env_.local_values(QStringLiteral("jobno")), QStringList{"RF00003"});
        QVERIFY(d->Panel_refused->isHidden());
    }

    // The scan upload window: the same, instead of "保存服務器成功！！！".
    void upload_window_sets_a_row_aside()
    {
        // One row on each side of the trigger's limit of five pieces: the first is accepted, the
        // second refused.
        buffer_row(QStringLiteral("RF00001"), 1);
        buffer_row(QStringLiteral("RF00002"), 9);
        ScriptedSeam seam;
        std::unique_ptr<QWidget> w(form_registry::create(QStringLiteral("s_podupload_form")));
        QVERIFY(w);
        w->resize(1200, 700);
        show_mdi_child(w.get());
        // Waits until both buffered rows are counted in the title, so the click on save does not
        // come before the list is loaded.
        QTRY_VERIFY(w->windowTitle().endsWith(QStringLiteral("2筆")));
        auto* bar = w->findChild<PodRefusedBar*>(QStringLiteral("Panel_refused"));
        QVERIFY(bar && bar->isHidden());
        // Has to be scripted before the click, because the question comes up while the click is
        // being handled.
        seam.answer(seam::Yes);
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("BitBtn_save")), Qt::LeftButton);
        QCOMPARE(seam.texts().size(), 2);
        QCOMPARE(seam.texts().first(), QStringLiteral("你真的要上傳數據嗎？"));
        QVERIFY2(seam.texts().last().contains(QStringLiteral("RF00002（DF）：") + refused_reason),
                 qPrintable(seam.texts().last()));
        QVERIFY(seam.texts().last().contains(upload_where_refused_text));
        QVERIFY(w->windowTitle().endsWith(QStringLiteral("0筆")));
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->count(), 1);
    }

    // --- Correct, send again, delete -----------------------------------------

    // The clerk corrects the pieces and sends the row again: the server has
    // it, nothing is left aside. Sent again as it was, it is refused again
    // and set aside with the reason. The edit shows the reason and the row.
    void correct_and_send_again_data()
    {
        QTest::addColumn<QString>("pieces");  // typed in the edit; empty: not edited
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<QStringList>("aside");   // jobno|pcs left in pod_refused
        QTest::addColumn<QStringList>("server");  // jobno|pcs of the DF rows on the server
        QTest::newRow("corrected") << "1" << QStringList{"重新上傳成功！！！"} << QStringList{}
                                   << QStringList{"RF00001|1"};
        // "warning" is a marker, not a text on screen. The test recognises it and checks the icon
        // and the reason instead of comparing the whole message.
        QTest::newRow("sent as it was") << "" << QStringList{"warning"} << QStringList{"RF00001|9"} << QStringList{};
    }

    void correct_and_send_again()
    {
        QFETCH(QString, pieces);
        QFETCH(QStringList, told);
        QFETCH(QStringList, aside);
        QFETCH(QStringList, server);
        QVERIFY(set_aside({.jobno = "RF00001"}));
        ScriptedSeam seam;
        auto d = open_shipping();
        QVERIFY(d);
        QVERIFY(d->Panel_refused->isVisible());
        seam.clear();

        QString shown_reason;
        QString shown_pieces;
        // The handlers are registered in the order in which the dialogs open. This one serves the
        // list; its click on BitBtn_edit opens the edit, whose handler runs to its end before the
        // resend is clicked.
        seam.on_dialog([&](QDialog* dialog) {
            auto* list = qobject_cast<Ts_podrefused_dialog*>(dialog);
            // An unexpected dialog is rejected instead of dereferenced, and the comparisons after
            // the click then report the failure.
            if (!list)
                return int(QDialog::Rejected);
            if (!pieces.isEmpty())
                QTest::mouseClick(list->BitBtn_edit, Qt::LeftButton);
            QTest::mouseClick(list->BitBtn_resend, Qt::LeftButton);
            return int(QDialog::Accepted);
        });
        // Registered only when the case edits, as otherwise no second dialog opens to use it up.
        if (!pieces.isEmpty()) {
            seam.on_dialog([&](QDialog* dialog) {
                auto* edit = qobject_cast<Ts_podrefused_editdialog*>(dialog);
                if (!edit)
                    return int(QDialog::Rejected);
                shown_reason = edit->Label_reason->text();
                shown_pieces = edit->Edit_pcs->text();
                edit->Edit_pcs->setText(pieces);
                QTest::mouseClick(edit->BitBtn_save, Qt::LeftButton);
                // Passes on the result that the save itself set, so a correction turned down is
                // not reported as accepted.
                return edit->result();
            });
        }
        QTest::mouseClick(d->Panel_refused->BitBtn_refused, Qt::LeftButton);

        if (!pieces.isEmpty()) {
            QCOMPARE(shown_reason, QStringLiteral("拒收原因：") + refused_reason);
            QCOMPARE(shown_pieces, QStringLiteral("9"));
        }
        if (told == QStringList{"warning"}) {
            QCOMPARE(seam.messages().size(), 1);
            QCOMPARE(seam.messages().first().icon, seam::Icon::Warning);
            QVERIFY(seam.texts().first().contains(QStringLiteral("RF00001（DF）：") + refused_reason));
        } else {
            QCOMPARE(seam.texts(), told);
        }
        QCOMPARE(refused_rows(QStringLiteral("jobno || '|' || pcs")), aside);
        QCOMPARE(env_.db->rows(QStringLiteral("SELECT jobno || '|' || pcs FROM pod WHERE stat_code = 'DF'")), server);
        // Whichever way it ends, the resent row must not be left in the scan buffer: it is either
        // on the server or back in pod_refused.
        QCOMPARE(env_.local_values(QStringLiteral("jobno")), QStringList{});
        // The notice has to follow the stored rows: gone after the corrected row was taken, still
        // there after the second refusal.
        QCOMPARE(d->Panel_refused->isVisible(), !aside.isEmpty());
    }

    // A correction the buffer could not send is refused in the edit, which
    // stays open, and nothing is stored.
    void a_wrong_correction_is_refused()
    {
        QVERIFY(set_aside({.jobno = "RF00001"}));
        ScriptedSeam seam;
        Ts_podrefused_dialog list(QStringLiteral("DF"));
        QCOMPARE(list.ADOQuery->record_count(), 1);
        bool stayed = false;
        seam.on_dialog([&](QDialog* dialog) {
            auto* edit = qobject_cast<Ts_podrefused_editdialog*>(dialog);
            if (!edit)
                return int(QDialog::Rejected);
            edit->Edit_pcs->setText(QStringLiteral("0"));
            QTest::mouseClick(edit->BitBtn_save, Qt::LeftButton);
            // Read inside the handler, before the Rejected below ends the dialog. A save that had
            // closed the edit would have set Accepted.
            stayed = edit->result() != QDialog::Accepted;
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(list.BitBtn_edit, Qt::LeftButton);
        QVERIFY(stayed);
        QCOMPARE(seam.texts(), QStringList{"件數必須是1到9999的整數！！！"});
        QCOMPARE(refused_rows(QStringLiteral("pcs")), QStringList{"9"});
    }

    // What keeps a correction from being stored, told in Chinese.
    void correction_checks_data()
    {
        QTest::addColumn<refused_pod::Correction>("row");
        QTest::addColumn<QString>("problem");
        // The sound baseline. Every other case alters a copy of it, so the problem reported can be
        // traced to the fields that case changes.
        const refused_pod::Correction good{.stat_code = "DF", .jobno = "RF00001", .pcs = "1", .n2 = "2.50",
                                           .date = "2024-05-10 08:30:00"};
        // Takes any callable that edits a Correction, applies it to a copy and returns that copy.
        // The baseline is const and is never altered.
        auto with = [&good](auto change) {
            refused_pod::Correction c = good;
            change(c);
            return c;
        };
        QTest::newRow("sound") << good << QString();
        QTest::newRow("a date alone, slashes") << with([](auto& c) { c.date = "2024/05/10"; }) << QString();
        // Pieces are optional for a sign-off (OK), and the next case shows the same for the number
        // of a whole-bag row (BD). The rules thus depend on stat_code.
        QTest::newRow("sign-off without pieces") << with([](auto& c) { c.stat_code = "OK"; c.pcs = ""; }) << QString();
        QTest::newRow("whole bag without a number") << with([](auto& c) { c.stat_code = "BD"; c.jobno = ""; })
                                                   << QString();
        // A single blank counts as empty, so it gets the message for a missing number and not the
        // one about length.
        QTest::newRow("no number") << with([](auto& c) { c.jobno = " "; }) << "運單號碼不能為空！！！";
        QTest::newRow("short number") << with([](auto& c) { c.jobno = "RF01"; })
                                      << "運單號碼必須是5到20位的字母、數字或「-」！！！";
        // 21 characters also break the rule of 5 to 20, yet the message expected is the one about
        // length: that check has to come first.
        QTest::newRow("number too long") << with([](auto& c) { c.jobno = QString(21, 'A'); }) << QStringLiteral("運單號碼超過20個字元：") + QString(21, QLatin1Char('A'));
        QTest::newRow("control character") << with([](auto& c) { c.ctrname = QStringLiteral("高\x01雄"); })
                                           << "來源/去向含有控制字元";
        QTest::newRow("no pieces") << with([](auto& c) { c.pcs = "0"; }) << "件數必須是1到9999的整數！！！";
        QTest::newRow("pieces not whole") << with([](auto& c) { c.pcs = "1.5"; }) << "件數必須是1到9999的整數！！！";
        QTest::newRow("three decimals") << with([](auto& c) { c.n2 = "1.234"; })
                                        << "重量必須是0到9999999.99的數字，最多兩位小數！！！";
        // The limit is 9999999.99, and 10000000 is the next whole number above it.
        QTest::newRow("weight too large") << with([](auto& c) { c.scale_weig = "10000000"; })
                                          << "复核重量必須是0到9999999.99的數字，最多兩位小數！！！";
        // 2024 is a leap year, but its February still ends on the 29th, so the text has the right
        // form and fails only as a calendar date.
        QTest::newRow("30 February") << with([](auto& c) { c.stat_date = "2024-02-30"; })
                                     << "掃描日期無效，請按「2024-05-10 08:30:00」的格式輸入！！！";
        QTest::newRow("no time") << with([](auto& c) { c.date = ""; }) << "掃描時間不能為空！！！";
    }

    void correction_checks()
    {
        QFETCH(refused_pod::Correction, row);
        QFETCH(QString, problem);
        // An empty string means that the row may be stored. Otherwise the text is exactly what the
        // clerk would read.
        QCOMPARE(refused_pod::problem(row), problem);
    }

    // 刪除 asks first, No the default: No keeps the row, Yes deletes it.
    void delete_asks_first()
    {
        QVERIFY(set_aside({.jobno = "RF00001"}));
        QVERIFY(set_aside({.jobno = "RF00002"}));
        ScriptedSeam seam;
        Ts_podrefused_dialog list(QStringLiteral("DF"));
        // The list stands on its latest row, so both clicks on delete below are aimed at RF00002.
        QCOMPARE(list.ADOQuery->field(QStringLiteral("jobno")).toString(), QStringLiteral("RF00002"));
        QTest::mouseClick(list.BitBtn_delete, Qt::LeftButton);
        QCOMPARE(seam.texts(), QStringList{"你真的要刪除這條記錄嗎？"});
        QCOMPARE(seam.messages().first().default_button, seam::No);
        // No answer was scripted for this question, so the first click takes the No branch and
        // both rows must survive it.
        QCOMPARE(seam.messages().first().answer, seam::No);
        QCOMPARE(refused_rows(QStringLiteral("jobno")), (QStringList{"RF00001", "RF00002"}));

        seam.answer(seam::Yes);
        QTest::mouseClick(list.BitBtn_delete, Qt::LeftButton);
        QCOMPARE(refused_rows(QStringLiteral("jobno")), QStringList{"RF00001"});
        QCOMPARE(list.ADOQuery->record_count(), 1);
        // Deleting only discards the row that was set aside. It must not reach the server on the
        // way out.
        QCOMPARE(env_.db->rows(QStringLiteral("SELECT count(*) FROM pod WHERE stat_code = 'DF'")), QStringList{"0"});
    }

private:
    // Returns null if the window does not become active, which is why callers verify the pointer
    // first. On success KHH is already chosen, so scan can be called straight away.
    std::unique_ptr<Ts_shipment_refdialog> open_shipping()
    {
        auto d = std::make_unique<Ts_shipment_refdialog>();
        d->show();
        if (!scanstation::activate(d.get()))
            return nullptr;
        scanstation::choose(d->dblookup_stano, QStringLiteral("KHH"));
        return d;
    }

    // Key events need the active window and the focused field, so both are set before Return is
    // sent. Return is what hands the number to the window.
    static void scan(Ts_shipment_refdialog* d, const QString& number)
    {
        scanstation::activate(d);
        d->Edit_jobno->setFocus();
        d->Edit_jobno->setText(number);
        QTest::keyClick(d->Edit_jobno, Qt::Key_Return);
    }

    bool local_exec(const QString& sql) const
    {
        QSqlQuery q(env_.local->ADOConnection_m());
        if (q.exec(sql))
            return true;
        qWarning() << sql << q.lastError().text();
        return false;
    }

    // A row of the clerk's, as an upload set it aside.
    bool set_aside(const SetAside& row) const
    {
        QSqlQuery q(env_.local->ADOConnection_m());
        q.prepare(QStringLiteral(
            "INSERT INTO pod_refused (mani_id, jobno, stat_code, stat_name, stat_date, stat_time, \"date\", loc_code, "
            "loc_name, ctrno, ctrname, pcs, n1, operator, manino, isserver, reason, detail, refused_at) "
            "VALUES (?, ?, ?, '離開臺北中山站', '2024-05-10 00:00:00', '0820', '2024-05-10 08:20:00', 'TPE', "
            "'臺北中山站', 'KHH', '高雄站', ?, 3, 'tpe01', 'ktw', '0', ?, ?, '2024-05-10 08:25:00')"));
        // The values bind by position: record id, number, status code, pieces, reason, detail.
        // Their order must follow the question marks in the statement.
        for (const QVariant& v : QVariantList{row.jobno + QStringLiteral("abcdefghij"), row.jobno, row.stat_code,
                                              row.pcs, row.reason, server_words})
            q.addBindValue(v);
        if (q.exec())
            return true;
        qWarning() << q.lastError().text();
        return false;
    }

    // A shipping row of the buffer, as the scan windows write it.
    void buffer_row(const QString& jobno, int pcs) const
    {
        QSqlQuery q(env_.local->ADOConnection_m());
        q.prepare(QStringLiteral("INSERT INTO pod (mani_id, jobno, stat_code, stat_name, stat_date, stat_time, \"date\", "
                                 "loc_code, loc_name, ctrno, ctrname, operator, manino, pcs, n1, isserver) "
                                 "VALUES (?, ?, 'DF', '離開臺北中山站', '2024-05-10 00:00:00', '0820', "
                                 "'2024-05-10 08:20:00', 'TPE', '臺北中山站', 'KHH', '高雄站', 'tpe01', 'ktw', ?, 3, '0')"));
        // The id must not be empty, because the server does not take a row without one. Building
        // it from the number keeps it distinct for each row.
        q.addBindValue(jobno + QStringLiteral("abcdefghij"));
        q.addBindValue(jobno);
        q.addBindValue(pcs);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }

    // One expression of the rows set aside, by id.
    QStringList refused_rows(const QString& expression) const
    {
        QSqlQuery q(env_.local->ADOConnection_m());
        QStringList out;
        if (!q.exec(QStringLiteral("SELECT %1 FROM pod_refused ORDER BY id").arg(expression)))
            return {QStringLiteral("ERROR ") + q.lastError().text()};
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // Shared by all tests of the class: started and stopped once, and put back to a known state by
    // init in between.
    ScanStation env_;
};

QTEST_MAIN(tst_podrefused)
#include "tst_podrefused.moc"
