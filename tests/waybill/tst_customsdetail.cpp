// The customs detail list "報關明細" made through the form registry and
// driven by its objectNames in a program logged in online (clerk CLK): the
// query pages and their order, the station rule of centre and other
// stations, F12, delete (no, yes, changed elsewhere, failing), the batch
// change (flight only; a failure part way; a line changed elsewhere), the
// declaration report read back from the workbook, and the push to a real
// customs database with the progress window answering the worker.

#include "c_cocustom_staticfrm.h"
#include "c_import_adddescrdlg.h"
#include "chineseconv.h"
#include "customs_push.h"
#include "customsdb.h"
#include "formregistry.h"
#include "inifile.h"
#include "loginvalues.h"
#include "logindriver.h"
#include "process_dlg.h"
#include "recordset.h"
#include "scriptedseam.h"
#include "teststation.h"
#include "testserver.h"
#include "trywait.h"
#include "xlsxreader.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include <xlsxwriter.h>

#include <memory>

namespace {

template <class W>
W* control(QWidget* w, const char* name)
{
    W* c = w->findChild<W*>(QString::fromLatin1(name));
    if (!c)
        qWarning("no control %s", name);
    return c;
}

void click(QWidget* w, const char* name)
{
    QTest::mouseClick(control<QPushButton>(w, name), Qt::LeftButton);
}

bool activate(QWidget* w)
{
    w->show();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w);
}

// A modal window handed to a test handler: waits until the program closes it.
int wait_closed(QDialog* d, int ms = 30000)
{
    const bool closed = QTest::qWaitFor([d] { return !d->isVisible(); }, ms);
    if (!closed)
        qWarning("%s did not close", qPrintable(d->objectName()));
    return d->result();
}

}  // namespace

class tst_customsdetail : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<ScriptedSeam> seam_;
    std::unique_ptr<ProgramSession> session_;
    QString station_;       // the login station
    QString station_name_;
    QString user_;

    // A customs line; its id. `at` is the time of day of today's entry.
    int add_line(const QString& jobno, const QString& manino, const QString& inoucode, const QString& bagno,
                 const QString& at, const QString& loc = {}, const QString& flight = QStringLiteral("CI123"),
                 const QString& pcs_num = QStringLiteral("0"))
    {
        const QStringList id = db_->rows(
            QStringLiteral("INSERT INTO cocustom_subo (jobno, item, cocustom_type, flight_no, manino, bagno, "
                           "inoucode, outcode, descrno, descr, descren, country, qan, unit, price, amount, cur, pcs, "
                           "pcs_num, gw, nw, loc_code, update_date) VALUES ('%1', 1, 'X2', '%7', '%2', '%4', '%3', "
                           "'OC' || '%1' || '%8', 'P2', '茶葉' || '%8', 'TEA', 'TW', 2.5, '个', 1.25, 3.13, 'HKD', 2, "
                           "'%8', 4.50, 4.00, '%6', current_date + time '%5') RETURNING id")
                .arg(jobno, manino, inoucode, bagno, at, loc.isEmpty() ? station_ : loc, flight, pcs_num));
        return id.value(0).toInt();
    }

    QStringList server(const QString& sql) { return db_->rows(sql); }

    std::unique_ptr<Tc_cocustom_staticform> open_form()
    {
        std::unique_ptr<Tc_cocustom_staticform> form(
            qobject_cast<Tc_cocustom_staticform*>(form_registry::create(Tc_cocustom_staticform::form_name)));
        if (form && !activate(form.get()))
            form.reset();
        return form;
    }

    // 查詢 on page `page` with the memo text (memo pages).
    void query(Tc_cocustom_staticform* form, int page, const QString& memo = {})
    {
        control<QTabWidget>(form, "PageControl1")->setCurrentIndex(page);
        static const char* const memos[] = {nullptr, "Memo_manino", "Memo", "Memo_jobno"};
        if (memos[page])
            control<QPlainTextEdit>(form, memos[page])->setPlainText(memo);
        click(form, "BitBtn3");
    }

    static QStringList column(const Tc_cocustom_staticform* form, const char* field)
    {
        QStringList out;
        const RecordSet* list = form->list();
        if (!list->is_active())
            return {QStringLiteral("<closed>")};
        for (int r = 0; r < list->record_count(); ++r)
            out << list->value(r, QString::fromLatin1(field)).toString();
        return out;
    }

    static QString count(QWidget* form) { return control<QLabel>(form, "Label_num")->text(); }

    void write_customs_ini(const QString& database)
    {
        const QString path = session_->station->file(QStringLiteral("cocustom.ini"));
        QFile::remove(path);
        const ConnectionSpec su = testserver::superuser_spec(database);
        QVERIFY(customs_push::write_server_settings(path, testserver::socket_servername(), database, su.user,
                                                    QString()));
        IniFile ini(path, IniFile::Access::OwnerOnly);
        ini.write_string(QStringLiteral("COCUSTOM"), QStringLiteral("BOX_NO"), QStringLiteral("B12"));
        ini.write_string(QStringLiteral("COCUSTOM"), QStringLiteral("HEADER_USER_ID"), QStringLiteral("HEADUSER"));
        ini.write_string(QStringLiteral("COCUSTOM"), QStringLiteral("HOUSE_USER_ID"), QStringLiteral("HOUSEUSER"));
    }

    // The push of the listed lines from 導入報關, declared on 2026-12-17;
    // the progress label at each box.
    QStringList push(Tc_cocustom_staticform* form, bool* closed)
    {
        QStringList labels;
        seam_->on_message([&labels](const ShownMessage&) {
            labels << (process_dialog ? process_dialog->Label1->text() : QStringLiteral("<none>"));
        });
        seam_->on_dialog([](QDialog* d) {
            d->findChild<QDateEdit*>(QStringLiteral("DateTime_11"))->setDate(QDate(2026, 12, 17));
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("BitBtn_ok")), Qt::LeftButton);
            return d->result();
        });
        seam_->answer(seam::Yes);
        *closed = false;
        seam_->on_dialog([closed](QDialog* d) {
            wait_closed(d);
            *closed = !d->isVisible();
            return d->result();
        });
        click(form, "BitBtn_input");
        seam_->on_message({});
        return labels;
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        // The clerk checks and keeps the waybills (提單系統) here.
        QVERIFY(db_->exec(QStringLiteral("UPDATE stagg_kestrova SET \"CLERK\" = true WHERE item_id ~ '^2'")));
        seam_ = std::make_unique<ScriptedSeam>();
        session_ = std::make_unique<ProgramSession>();
        ProgramSession::Options options;
        options.with_window = false;
        QVERIFY(session_->start(*db_, *seam_, {"CLK", "clk1"}, options));
        station_ = login().login_station_code;
        station_name_ = login().login_station_name;
        user_ = login().login_userid;
        QVERIFY(!station_.isEmpty());
        QVERIFY(db_->exec(QStringLiteral(
            "INSERT INTO manifest (jobno, consin, consinee, cnaddr, unifyno, enaddr2, tel) VALUES "
            "('KD001', '', '張三', '台北市中山路1號', 'U1', 'TPE', '02-1'), "
            "('KD002', '匯豐公司', '李四', '高雄市', 'U2', 'KHH', '07-2'), "
            "('KD003', 'X', 'Y', 'Z', 'U3', 'TPE', ''), ('KD004', 'X', 'Y', 'Z', 'U4', 'TPE', ''), "
            "('KD005', 'X', 'Y', 'Z', 'U5', 'TPE', '')")));
    }

    void init()
    {
        seam_->clear();
        login().login_online = true;
        login().login_station_type = QStringLiteral("0");
        login().login_userid = user_;
        QVERIFY(db_->exec(QStringLiteral("DELETE FROM cocustom_subo")));
    }

    // The pages: master waybill numbers (a blank line among them) by entry
    // time, bag codes by bag number, waybill numbers; a memo without a value
    // runs no query; the columns in their order; the joined consignee.
    void pages_and_order()
    {
        const int a = add_line(QStringLiteral("KD001"), QStringLiteral("297-1"), QStringLiteral("IN2"),
                               QStringLiteral("B3"), QStringLiteral("10:00"));
        const int b = add_line(QStringLiteral("KD002"), QStringLiteral("297-2"), QStringLiteral("IN1"),
                               QStringLiteral("B1"), QStringLiteral("08:00"));
        const int c = add_line(QStringLiteral("KD003"), QStringLiteral("297-1"), QStringLiteral("IN1"),
                               QStringLiteral("B2"), QStringLiteral("09:00"));
        add_line(QStringLiteral("KD004"), QStringLiteral("297-9"), QStringLiteral("IN9"), QStringLiteral("B9"),
                 QStringLiteral("07:00"));
        auto form = open_form();
        QVERIFY(form);
        QTabWidget* pages = control<QTabWidget>(form.get(), "PageControl1");
        QCOMPARE(pages->currentIndex(), 0);
        QStringList captions;
        for (int i = 0; i < pages->count(); ++i)
            captions << pages->tabText(i);
        QCOMPARE(captions, (QStringList{QStringLiteral("按錄入時間查詢"), QStringLiteral("按提單主號查詢"),
                                        QStringLiteral("按清關袋號查詢"), QStringLiteral("按運單號碼查詢")}));

        query(form.get(), 1, QStringLiteral("297-1\n\n  297-2 \n"));
        QCOMPARE(column(form.get(), "id"), (QStringList{QString::number(b), QString::number(c), QString::number(a)}));
        QCOMPARE(count(form.get()), QStringLiteral("3"));
        // The consignee company, or the person when the company is empty.
        QCOMPARE(column(form.get(), "consin"),
                 (QStringList{QStringLiteral("匯豐公司"), QStringLiteral("X"), QStringLiteral("張三")}));

        query(form.get(), 2, QStringLiteral("in1\nIN2"));
        QCOMPARE(column(form.get(), "bagno"), (QStringList{"B1", "B2", "B3"}));

        // Waybill numbers: by entry time too.
        query(form.get(), 3, QStringLiteral("KD002\nkd004"));
        QCOMPARE(column(form.get(), "jobno"), (QStringList{"KD004", "KD002"}));

        // No value: no query, the focus in the memo, the list as it was.
        query(form.get(), 1, QStringLiteral(" \n\n"));
        QTRY_VERIFY(control<QPlainTextEdit>(form.get(), "Memo_manino")->hasFocus());
        QCOMPARE(column(form.get(), "jobno"), (QStringList{"KD004", "KD002"}));

        // Entry time (today), ordered by bag code; the flight field filters.
        query(form.get(), 0);
        QCOMPARE(column(form.get(), "inoucode"), (QStringList{"IN1", "IN1", "IN2", "IN9"}));
        control<QLineEdit>(form.get(), "Edit_flight_no")->setText(QStringLiteral(" ci999 "));
        query(form.get(), 0);
        QCOMPARE(count(form.get()), QStringLiteral("0"));

        const QAbstractItemModel* model = control<QTableView>(form.get(), "DBEh")->model();
        QStringList titles;
        for (int i = 0; i < model->columnCount(); ++i)
            titles << model->headerData(i, Qt::Horizontal).toString();
        QCOMPARE(titles.join(QLatin1Char(',')),
                 QStringLiteral("錄入時間,航班班次,提單主號,袋序號,清關袋號,運單號碼,件序號,件數,單位,實重,毛重,中文品名,"
                                "英文品名,單價,數量,總價值,目的地,收件人代號,收件公司,英文公司,收件人,電話,收件地址,"
                                "英文地址,備注,報關類型,生產國別,幣別,類別,報關條碼"));
        for (const char* hidden : {"BitBtn_add", "BitBtn_save", "BitBtn_print", "BitBtn_descr"})
            QVERIFY2(!control<QPushButton>(form.get(), hidden)->isVisible(), hidden);
    }

    // A station other than a centre sees its own station, fixed; a centre
    // chooses any or none; F12 shows 收集品名 to a centre only.
    void station_rule_and_f12()
    {
        add_line(QStringLiteral("KD001"), QStringLiteral("297-1"), QStringLiteral("IN1"), QStringLiteral("B1"),
                 QStringLiteral("08:00"));
        add_line(QStringLiteral("KD002"), QStringLiteral("297-1"), QStringLiteral("IN1"), QStringLiteral("B2"),
                 QStringLiteral("09:00"), QStringLiteral("ZZ9"));
        {
            auto form = open_form();
            QVERIFY(form);
            QLineEdit* station = control<QLineEdit>(form.get(), "Edit_station1");
            QCOMPARE(station->text(), station_name_);
            QVERIFY(!station->isEnabled());
            QVERIFY(!control<QPushButton>(form.get(), "BitBtn_station1")->isEnabled());
            query(form.get(), 0);
            QCOMPARE(column(form.get(), "jobno"), QStringList{"KD001"});
            // The master waybill page is not bound to the station.
            query(form.get(), 1, QStringLiteral("297-1"));
            QCOMPARE(count(form.get()), QStringLiteral("2"));

            QLineEdit* flight = control<QLineEdit>(form.get(), "Edit_flight_no");
            flight->setFocus();
            QTest::keyClick(flight, Qt::Key_F12);
            QVERIFY(!control<QPushButton>(form.get(), "BitBtn_descr")->isVisible());
        }
        login().login_station_type = QStringLiteral("2");
        {
            auto form = open_form();
            QVERIFY(form);
            QLineEdit* station = control<QLineEdit>(form.get(), "Edit_station1");
            QVERIFY(station->isEnabled());
            QCOMPARE(station->text(), QString());
            query(form.get(), 0);
            QCOMPARE(column(form.get(), "jobno"), (QStringList{"KD001", "KD002"}));

            // F4 in the field opens the station lookup.
            seam_->clear();
            station->setFocus();
            QTest::keyClick(station, Qt::Key_F4);
            QCOMPARE(seam_->dialogs(), QStringList{"search_basicdialog"});

            // A typed text that is no chosen station keeps the focus.
            QLineEdit* flight = control<QLineEdit>(form.get(), "Edit_flight_no");
            station->setFocus();
            station->setText(QStringLiteral(" 某站 "));
            flight->setFocus();
            QTRY_VERIFY(station->hasFocus());
            QCOMPARE(station->text(), QStringLiteral("某站"));
            station->clear();
            flight->setFocus();
            QTRY_VERIFY(flight->hasFocus());
            QCOMPARE(form->station_code(), QString());

            QPushButton* descr = control<QPushButton>(form.get(), "BitBtn_descr");
            QTest::keyClick(flight, Qt::Key_F12);
            QVERIFY(descr->isVisible());
            QVERIFY(descr->isEnabled());
            QTest::keyClick(flight, Qt::Key_F12);
            QVERIFY(!descr->isVisible());
        }
    }

    // Delete: No keeps the line; a line changed on another workstation since
    // it was listed is refused; a failing call keeps the line; Yes removes it
    // from the server and the list.
    void delete_line()
    {
        const int a = add_line(QStringLiteral("KD001"), QStringLiteral("297-1"), QStringLiteral("IN1"),
                               QStringLiteral("B1"), QStringLiteral("08:00"));
        const int b = add_line(QStringLiteral("KD002"), QStringLiteral("297-1"), QStringLiteral("IN1"),
                               QStringLiteral("B2"), QStringLiteral("09:00"));
        auto form = open_form();
        QVERIFY(form);
        query(form.get(), 1, QStringLiteral("297-1"));
        QCOMPARE(count(form.get()), QStringLiteral("2"));
        const auto on_server = [&] {
            return server(QStringLiteral("SELECT id FROM cocustom_subo ORDER BY update_date"));
        };

        seam_->answer(seam::No);
        click(form.get(), "BitBtn_delete");
        QCOMPARE(seam_->messages().at(0).text, Tc_cocustom_staticform::text_ask_delete);
        QCOMPARE(seam_->messages().at(0).default_button, seam::No);
        QCOMPARE(on_server(), (QStringList{QString::number(a), QString::number(b)}));

        // Changed elsewhere.
        QVERIFY(db_->exec(QStringLiteral("UPDATE cocustom_subo SET remark = 'x' WHERE id = %1").arg(a)));
        seam_->clear();
        seam_->answer(seam::Yes);
        click(form.get(), "BitBtn_delete");
        QCOMPARE(seam_->texts().last(), Tc_cocustom_staticform::text_delete_changed);
        QCOMPARE(on_server().size(), 2);
        QCOMPARE(count(form.get()), QStringLiteral("2"));

        // A failing call (no such user) keeps the line.
        form->list()->set_current(1);
        login().login_userid = QStringLiteral("NOBODY");
        seam_->clear();
        seam_->answer(seam::Yes);
        click(form.get(), "BitBtn_delete");
        login().login_userid = user_;
        QCOMPARE(seam_->texts().last(), Tc_cocustom_staticform::text_delete_failed);
        QCOMPARE(on_server().size(), 2);
        QCOMPARE(column(form.get(), "id"), (QStringList{QString::number(a), QString::number(b)}));

        seam_->clear();
        seam_->answer(seam::Yes);
        click(form.get(), "BitBtn_delete");
        QCOMPARE(seam_->texts().last(), Tc_cocustom_staticform::text_deleted);
        QCOMPARE(seam_->messages().last().title, seam::title_info);
        QCOMPARE(on_server(), QStringList{QString::number(a)});
        QCOMPARE(column(form.get(), "id"), QStringList{QString::number(a)});
        QCOMPARE(count(form.get()), QStringLiteral("1"));
    }

    // The batch dialog's own checks, then a change of the flight number
    // only: every listed line takes it, the master waybill numbers stay, on
    // the server and in the list. A line changed elsewhere meanwhile takes
    // the flight too, and the list keeps its old version: a delete from the
    // list is refused afterwards. A line deleted elsewhere leaves the list.
    void batch_change_flight_only()
    {
        QList<int> ids;
        for (int i = 1; i <= 4; ++i)
            ids << add_line(QStringLiteral("KD00%1").arg(i), QStringLiteral("297-%1").arg(i), QStringLiteral("IN1"),
                            QStringLiteral("B%1").arg(i), QStringLiteral("0%1:00").arg(i));
        auto form = open_form();
        QVERIFY(form);
        query(form.get(), 2, QStringLiteral("IN1"));
        QCOMPARE(count(form.get()), QStringLiteral("4"));
        QVERIFY(db_->exec(QStringLiteral("UPDATE cocustom_subo SET remark = 'elsewhere' WHERE id = %1").arg(ids[1])));
        // Deleted elsewhere: not counted, and it leaves the list.
        QVERIFY(db_->exec(QStringLiteral("DELETE FROM cocustom_subo WHERE id = %1").arg(ids[3])));

        bool progress_closed = false;
        QStringList dialog_texts;
        seam_->on_dialog([&](QDialog* d) {
            activate(d);
            auto* flight = d->findChild<QCheckBox*>(QStringLiteral("CheckBox_flightno"));
            auto* flight_edit = d->findChild<QLineEdit*>(QStringLiteral("Edit_flight_no"));
            auto* manino_box = d->findChild<QCheckBox*>(QStringLiteral("CheckBox_flight_manino"));
            auto* update = d->findChild<QPushButton*>(QStringLiteral("BitBtn_update"));
            QTest::mouseClick(update, Qt::LeftButton);  // nothing ticked
            flight->setChecked(true);
            dialog_texts << QString::number(flight_edit->isEnabled()) << QString::number(flight_edit->hasFocus());
            // Against the FLIGHT_NO rule: said, emptied.
            flight_edit->setText(QStringLiteral("ab12"));
            manino_box->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            dialog_texts << flight_edit->text();
            QTest::mouseClick(update, Qt::LeftButton);  // ticked, empty
            flight_edit->setText(QStringLiteral("CI8888"));
            seam_->answer(seam::Yes);
            seam_->on_dialog([&](QDialog* p) {
                wait_closed(p);
                progress_closed = !p->isVisible();
                return p->result();
            });
            QTest::mouseClick(update, Qt::LeftButton);
            dialog_texts << QString::number(d->isVisible());
            return int(QDialog::Rejected);
        });
        click(form.get(), "BitBtn1");
        QCOMPARE(dialog_texts, (QStringList{"1", "1", "", "1"}));
        QVERIFY(progress_closed);
        QCOMPARE(seam_->texts(),
                 (QStringList{QStringLiteral("沒有要修改的內容！！！"), QStringLiteral("航班班次非法？"),
                              QStringLiteral("請填寫要修改的航班號！！！"), Tc_cocustom_staticform::text_ask_batch,
                              QStringLiteral("成功修改報關資料共3筆！！！")}));
        QCOMPARE(seam_->messages().at(3).default_button, seam::No);
        QCOMPARE(seam_->messages().at(4).title, seam::title_info);

        QCOMPARE(server(QStringLiteral("SELECT flight_no || '|' || manino FROM cocustom_subo ORDER BY bagno")),
                 (QStringList{"CI8888|297-1", "CI8888|297-2", "CI8888|297-3"}));
        QCOMPARE(column(form.get(), "flight_no"), (QStringList{"CI8888", "CI8888", "CI8888"}));
        QCOMPARE(column(form.get(), "manino"), (QStringList{"297-1", "297-2", "297-3"}));
        QCOMPARE(count(form.get()), QStringLiteral("3"));

        // The list knew the first line as it is now: it goes; the second one
        // changed elsewhere before the batch: refused.
        seam_->clear();
        form->list()->set_current(0);
        seam_->answer(seam::Yes);
        click(form.get(), "BitBtn_delete");
        QCOMPARE(seam_->texts().last(), Tc_cocustom_staticform::text_deleted);
        seam_->clear();
        form->list()->set_current(0);
        QCOMPARE(form->list()->field(QStringLiteral("id")).toInt(), ids[1]);
        seam_->answer(seam::Yes);
        click(form.get(), "BitBtn_delete");
        QCOMPARE(seam_->texts().last(), Tc_cocustom_staticform::text_delete_changed);
    }

    // Batches of two, the second failing at the server: the first batch's
    // lines keep their change on the server and in the list, the rest stay
    // as they were; the window says so and closes the progress window.
    void batch_change_fails_part_way()
    {
        QList<int> ids;
        for (int i = 1; i <= 5; ++i)
            ids << add_line(QStringLiteral("KD00%1").arg(i), QStringLiteral("297-1"), QStringLiteral("IN1"),
                            QStringLiteral("B%1").arg(i), QStringLiteral("0%1:00").arg(i));
        QVERIFY(db_->exec(QStringLiteral(
            "CREATE FUNCTION t_refuse_line() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "IF NEW.id = %1 THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$; "
            "CREATE TRIGGER t_refuse_line BEFORE UPDATE ON cocustom_subo FOR EACH ROW EXECUTE FUNCTION t_refuse_line()")
                              .arg(ids[3])));
        auto drop = qScopeGuard([this] {
            db_->exec(QStringLiteral("DROP TRIGGER t_refuse_line ON cocustom_subo; DROP FUNCTION t_refuse_line()"));
        });
        auto form = open_form();
        QVERIFY(form);
        form->batch_size = 2;
        query(form.get(), 1, QStringLiteral("297-1"));
        QCOMPARE(count(form.get()), QStringLiteral("5"));

        QStringList labels;
        seam_->on_message([&labels](const ShownMessage&) {
            labels << (process_dialog ? process_dialog->Label1->text() : QString());
        });
        bool closed = false;
        seam_->answer(seam::Yes);
        seam_->on_dialog([&](QDialog* p) {
            wait_closed(p);
            closed = !p->isVisible();
            return p->result();
        });
        form->batch_change(QString(), QStringLiteral("297-NEW"));
        seam_->on_message({});
        QVERIFY(closed);
        QCOMPARE(seam_->texts(), (QStringList{Tc_cocustom_staticform::text_ask_batch,
                                              QStringLiteral("修改過程中出現錯誤！！！")}));
        QCOMPARE(labels.last(), QStringLiteral("修改過程中出現錯誤"));
        QCOMPARE(server(QStringLiteral("SELECT manino FROM cocustom_subo ORDER BY bagno")),
                 (QStringList{"297-NEW", "297-NEW", "297-1", "297-1", "297-1"}));
        QCOMPARE(column(form.get(), "manino"), (QStringList{"297-NEW", "297-NEW", "297-1", "297-1", "297-1"}));
        QCOMPARE(column(form.get(), "flight_no"), (QStringList{"CI123", "CI123", "CI123", "CI123", "CI123"}));
    }

    // 修改: the line dialog in change mode on the current line writes to the
    // server; the list then shows the line as the server holds it (its new
    // entry time and version too). A save refused because another
    // workstation changed the line leaves the list showing that change.
    void change_line()
    {
        add_line(QStringLiteral("KD001"), QStringLiteral("297-1"), QStringLiteral("IN1"), QStringLiteral("B1"),
                 QStringLiteral("08:00"));
        const int b = add_line(QStringLiteral("KD002"), QStringLiteral("297-1"), QStringLiteral("IN1"),
                               QStringLiteral("B2"), QStringLiteral("09:00"));
        auto form = open_form();
        QVERIFY(form);
        query(form.get(), 1, QStringLiteral("297-1"));
        form->list()->set_current(1);
        const auto change_remark = [this](const QString& remark) {
            seam_->on_dialog([remark](QDialog* d) {
                QTest::qWaitFor([d] { auto* a = qobject_cast<Tc_import_adddescrdialog*>(d); return a && a->started(); }, 30000);  // the dialog's start
                d->findChild<QLineEdit*>(QStringLiteral("Edit_remark"))->setText(remark);
                QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("BitBtn_save")), Qt::LeftButton);
                return d->result();
            });
        };
        change_remark(QStringLiteral("已改"));
        click(form.get(), "BitBtn_edit");
        QCOMPARE(seam_->dialogs(), QStringList{"c_import_adddescrdialog"});
        QCOMPARE(seam_->texts(), QStringList());
        const auto server_line = [&] {
            return server(QStringLiteral("SELECT remark || '|' || row_version || '|' || "
                                         "to_char(update_date, 'YYYY/MM/DD HH24:MI:SS') FROM cocustom_subo WHERE id = %1")
                              .arg(b));
        };
        const auto list_line = [&] {
            RecordSet* l = form->list();
            return QStringList{l->field(QStringLiteral("remark")).toString() + QLatin1Char('|')
                               + l->field(QStringLiteral("row_version")).toString() + QLatin1Char('|')
                               + l->field(QStringLiteral("update_date")).toDateTime().toString(
                                   QStringLiteral("yyyy/MM/dd HH:mm:ss"))};
        };
        QVERIFY(server_line().value(0).startsWith(QStringLiteral("已改|2|")));
        QCOMPARE(form->list()->field(QStringLiteral("id")).toInt(), b);
        QCOMPARE(list_line(), server_line());
        QCOMPARE(form->list()->field(QStringLiteral("consin")).toString(), QStringLiteral("匯豐公司"));

        QVERIFY(db_->exec(QStringLiteral("UPDATE cocustom_subo SET remark = '別處' WHERE id = %1").arg(b)));
        seam_->clear();
        change_remark(QStringLiteral("又改"));
        click(form.get(), "BitBtn_edit");
        QCOMPARE(seam_->texts(),
                 QStringList{QStringLiteral("此明細已被其他工作站修改或刪除，請重新打開明細後再修改！！！")});
        QVERIFY(server_line().value(0).startsWith(QStringLiteral("別處|3|")));
        QCOMPARE(list_line(), server_line());
        QCOMPARE(count(form.get()), QStringLiteral("2"));
    }

    // EXCEL and 設置 open their dialogs; offline, the query and the
    // push stop after the reconnect offer.
    void export_settings_offline()
    {
        add_line(QStringLiteral("KD001"), QStringLiteral("297-1"), QStringLiteral("IN1"), QStringLiteral("B1"),
                 QStringLiteral("08:00"));
        auto form = open_form();
        QVERIFY(form);
        query(form.get(), 1, QStringLiteral("297-1"));
        click(form.get(), "BitBtn_excel");
        click(form.get(), "BitBtn_all");
        QCOMPARE(seam_->dialogs(), (QStringList{"excel_big5_setformatdialog", "c_cocustom_serverdialog"}));

        login().login_online = false;
        seam_->clear();
        click(form.get(), "BitBtn_input");
        query(form.get(), 3, QStringLiteral("KD001\nKD002"));
        login().login_online = true;
        QCOMPARE(seam_->texts(), (QStringList{QStringLiteral("服務器已中斷連接，是否重新連接？"),
                                              QStringLiteral("服務器已中斷連接，是否重新連接？")}));
        QCOMPARE(seam_->dialogs(), QStringList());
        QCOMPARE(column(form.get(), "jobno"), QStringList{"KD001"});
    }

    // " 報關報表": without the template it says so; with it, the workbook
    // has the title line of the current line at row 2 and the lines below
    // the template's heading.
    void declaration_report()
    {
        add_line(QStringLiteral("KD001"), QStringLiteral("297-1"), QStringLiteral("IN1"), QStringLiteral("B1"),
                 QStringLiteral("08:00"));
        add_line(QStringLiteral("KD002"), QStringLiteral("297-1"), QStringLiteral("IN1"), QStringLiteral("B2"),
                 QStringLiteral("09:30:15"), {}, QStringLiteral("CI123"), QStringLiteral("2"));
        auto form = open_form();
        QVERIFY(form);
        query(form.get(), 1, QStringLiteral("297-1"));
        form->list()->set_current(1);

        const QString templet = session_->station->file(QStringLiteral("templet/type2.xlsx"));
        QFile::remove(templet);
        click(form.get(), "BitBtn2");
        QCOMPARE(seam_->texts(), QStringList{QStringLiteral("模板文件") + templet + QStringLiteral("不存在")});

        QVERIFY(QDir().mkpath(QFileInfo(templet).path()));
        lxw_workbook* wb = workbook_new(QFile::encodeName(templet).constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, "報關");
        worksheet_write_string(ws, 0, 0, "報關清單", nullptr);
        worksheet_write_string(ws, 3, 0, "袋序號", nullptr);
        worksheet_write_string(ws, 3, 3, "運單號碼", nullptr);
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);

        const QString out = session_->station->file(QStringLiteral("excel/report_%1.xlsx").arg(QDateTime::currentMSecsSinceEpoch()));
        seam_->clear();
        seam_->choose_file(out);
        seam_->on_dialog([](QDialog* d) { return wait_closed(d); });
        click(form.get(), "BitBtn2");
        QTRY_VERIFY(QFile::exists(out));

        WorkbookReader book;
        QVERIFY2(book.open(out), qPrintable(book.error_text()));
        const QString day = QDate::fromString(server(QStringLiteral("SELECT current_date")).value(0), Qt::ISODate)
                                .toString(QStringLiteral("yyyy/MM/dd"));
        QCOMPARE(book.cell_text(2, 1), QStringLiteral("日期：%1 09:30:15航班：CI123-297-1").arg(day));
        QCOMPARE(book.cell_text(1, 1), QStringLiteral("報關清單"));
        QCOMPARE(book.cell_text(4, 4), QStringLiteral("運單號碼"));
        QCOMPARE(book.cell_text(5, 1), QStringLiteral("B1"));
        QCOMPARE(book.cell_text(5, 4), QStringLiteral("KD001"));
        QCOMPARE(book.cell_text(6, 4), QStringLiteral("KD002"));
        QCOMPARE(book.cell_text(5, 11), QStringLiteral("張三"));
    }

    // 導入報關 against a real customs database: the date asked, the
    // question, the progress window following the worker to its end; a
    // second push adds nothing at the broker; a missing settings file and a
    // missing converter are said and the progress window closes.
    void push_from_window()
    {
        CustomsDatabase customs;
        QVERIFY2(customs.ok(), qPrintable(customs.error()));
        const int a = add_line(QStringLiteral("KD001"), QStringLiteral("297-1"), QStringLiteral("IN1"),
                               QStringLiteral("B1"), QStringLiteral("08:00"));
        const int b = add_line(QStringLiteral("KD002"), QStringLiteral("297-1"), QStringLiteral("IN1"),
                               QStringLiteral("B2"), QStringLiteral("09:00"), {}, QStringLiteral("CI123"),
                               QStringLiteral("2"));
        write_customs_ini(customs.name());
        auto form = open_form();
        QVERIFY(form);
        query(form.get(), 1, QStringLiteral("297-1"));

        bool closed = false;
        QStringList labels = push(form.get(), &closed);
        QVERIFY(closed);
        QCOMPARE(seam_->dialogs(), (QStringList{"c_cocustom_inputdialog", "process_dialog"}));
        QCOMPARE(seam_->texts(), (QStringList{Tc_cocustom_staticform::text_ask_push,
                                              QStringLiteral("成功導入報關資料共2筆！！！")}));
        QCOMPARE(seam_->messages().at(0).default_button, seam::No);
        QCOMPARE(seam_->messages().at(1).title, seam::title_info);
        QCOMPARE(labels.last(), QStringLiteral("成功導入報關資料"));
        QCOMPARE(form->decl_date, QDate(2026, 12, 17));
        QCOMPARE(customs.rows(QStringLiteral("SELECT hawb_no || '|' || decl_date::date FROM eidecli ORDER BY hawb_no")),
                 (QStringList{"2KD002|2026-12-17", "KD001|2026-12-17"}));
        QCOMPARE(server(QStringLiteral("SELECT subo_id FROM cocustom_declared ORDER BY subo_id")),
                 (QStringList{QString::number(qMin(a, b)), QString::number(qMax(a, b))}));

        // Again: nothing new at the broker.
        seam_->clear();
        push(form.get(), &closed);
        QVERIFY(closed);
        QCOMPARE(seam_->texts().last(), QStringLiteral("成功導入報關資料共0筆！！！"));
        QCOMPARE(customs.rows(QStringLiteral("SELECT count(*) FROM eidecli")), QStringList{"2"});

        // No settings file.
        QFile::remove(session_->station->file(QStringLiteral("cocustom.ini")));
        seam_->clear();
        labels = push(form.get(), &closed);
        QVERIFY(closed);
        QCOMPARE(seam_->texts().last(), QStringLiteral("報關服務器參數不存在！！！"));
        QCOMPARE(seam_->messages().last().title, seam::title_warning);
        QCOMPARE(labels.last(), QStringLiteral("報關服務器參數不存在"));

        // No converter: the worker ends without its closing code, the
        // progress window closes all the same.
        write_customs_ini(customs.name());
        QTemporaryDir dir;
        chinese_conv::set_config_override(chinese_conv::Direction::to_traditional,
                                          dir.filePath(QStringLiteral("no_such_s2t.json")));
        seam_->clear();
        push(form.get(), &closed);
        chinese_conv::set_config_override(chinese_conv::Direction::to_traditional, QString());
        QVERIFY(closed);
        QCOMPARE(seam_->texts().last(), QStringLiteral("沒有安裝繁簡體轉換控件！！！"));

        // Declined at the question: nothing starts.
        seam_->clear();
        seam_->on_dialog([](QDialog* d) { return int(QDialog::Accepted) + 0 * d->result(); });
        seam_->answer(seam::No);
        click(form.get(), "BitBtn_input");
        QCOMPARE(seam_->dialogs(), QStringList{"c_cocustom_inputdialog"});
    }

    // 收集品名 at a centre: the question, the progress window following the
    // download to its end; the broker's names become products in
    // Simplified characters. Declined: nothing starts.
    void goods_download_from_window()
    {
        CustomsDatabase customs;
        QVERIFY2(customs.ok(), qPrintable(customs.error()));
        QVERIFY(customs.exec(QStringLiteral("INSERT INTO plmgtcc (goods_code, ch_name, goods_name) VALUES "
                                            "('WD01', ' 電腦 ', 'COMPUTER'), ('WD02', '書籍', 'BOOKS')")));
        write_customs_ini(customs.name());
        login().login_station_type = QStringLiteral("2");
        auto form = open_form();
        QVERIFY(form);
        QLineEdit* flight = control<QLineEdit>(form.get(), "Edit_flight_no");
        flight->setFocus();
        QTest::keyClick(flight, Qt::Key_F12);
        QVERIFY(control<QPushButton>(form.get(), "BitBtn_descr")->isVisible());

        seam_->clear();
        seam_->answer(seam::No);
        click(form.get(), "BitBtn_descr");
        QCOMPARE(seam_->dialogs(), QStringList());
        QCOMPARE(server(QStringLiteral("SELECT count(*) FROM product WHERE no IN ('WD01', 'WD02')")),
                 QStringList{"0"});

        seam_->clear();
        QStringList labels;
        seam_->on_message([&labels](const ShownMessage&) {
            labels << (process_dialog ? process_dialog->Label1->text() : QStringLiteral("<none>"));
        });
        seam_->answer(seam::Yes);
        bool closed = false;
        seam_->on_dialog([&closed](QDialog* d) {
            wait_closed(d);
            closed = !d->isVisible();
            return d->result();
        });
        click(form.get(), "BitBtn_descr");
        seam_->on_message({});
        QVERIFY(closed);
        QCOMPARE(seam_->texts(), (QStringList{Tc_cocustom_staticform::text_ask_download,
                                              QStringLiteral("成功下載品名資料共2筆！！！")}));
        QCOMPARE(labels.last(), QStringLiteral("成功下載品名資料"));
        QCOMPARE(server(QStringLiteral("SELECT no || '|' || descr || '|' || inv_en FROM product "
                                       "WHERE no IN ('WD01', 'WD02') ORDER BY no")),
                 (QStringList{"WD01|电脑|COMPUTER", "WD02|书籍|BOOKS"}));
    }

    void cleanupTestCase()
    {
        session_.reset();
        seam_.reset();
    }
};

QTEST_MAIN(tst_customsdetail)
#include "tst_customsdetail.moc"
