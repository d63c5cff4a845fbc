// Check dialog A's customs item lines against the test server after a real
// login, driven by objectNames: the line set read after a number, F9, the
// line dialog's checks and item numbers, lines held until the waybill is
// saved, the server's two refusals, lines changed or deleted on another
// workstation, the delete of a line, and hostile goods names.

#include "checkdialogkit.h"
#include "c_import_adddescrdlg1.h"
#include "c_import_inter_checkdlg1.h"
#include "datagrid.h"
#include "decimal.h"
#include "formregistry.h"
#include "heldtable.h"
#include "linkstate.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "numberedit.h"
#include "qbuttonedit.h"
#include "recordset.h"
#include "scriptedseam.h"
#include "serverlink.h"
#include "testserver.h"
#include "typetext.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

using namespace checkkit;

namespace {

const Attempt clerk{"CLK", "clk1"};

// Unchecked waybills of NA0, one per case.
const QString seed_waybills = QStringLiteral(
    "INSERT INTO manifest (jobno, iskm, manino, \"date\", datem, clno, shipp, custno, shipp1, dest, enaddr2, hub, "
    "loc_code, cc, pcs, weig, actual, product, tran_code, tran_name, cnaddr, tel, remark, operator) "
    "SELECT j, false, '', '2026-01-02', '2026-01-03 10:20:30', 'CA1', '甲客戶有限公司', 'NA0', '甲站', 'D1', '甲地', "
    "'H1', 'NA0', 'PP', 2, 1.50, 1.20, 'SPX', 'NA1', '甲分撥', '', '02-1', '', 'CLK' "
    "FROM (VALUES ('L-READ'), ('L-DLG'), ('L-SAVE'), ('L-BAR'), ('L-RIVAL'), ('L-DEL'), ('L-NAME'), ('L-LOST')) v(j);"
    "INSERT INTO cocustom_subo (jobno, item, bagno, inoucode, descrno, descr, class, qan, gw, nw) VALUES "
    "('L-READ', 1, 'B1', 'IC1', 'P1', '茶葉', 'A', 2, 1.50, 1.60),"
    "('L-READ', 3, 'B1', 'IC1', 'P3', '咖啡', 'A', 1, 0.50, 0.50),"
    "('L-SAVE', 1, 'B1', 'IC1', 'P1', '茶葉', 'A', 2, 1.50, 1.60),"
    "('L-RIVAL', 1, 'B1', 'IC1', 'P1', '茶葉', 'A', 2, 1.50, 1.60),"
    "('L-RIVAL', 2, 'B1', 'IC1', 'P2', '咖啡', 'A', 2, 1.50, 1.60),"
    "('L-DEL', 1, 'B1', 'IC1', 'P1', '茶葉', 'A', 2, 1.50, 1.60);"
    // A piece of L-BAR under a customs barcode already: a line of the
    // dialog (no barcode) cannot join it.
    "INSERT INTO cocustom_subo (jobno, pcs_num, outcode, descr) VALUES ('L-BAR', '', 'OC1', '外部');"
    "INSERT INTO product (no, descr, cndescr) VALUES ('G1', 'TEA', '綠茶'), ('G2', 'CUP', '杯子')");

// The window's lines as "item|descrno|descr|qan|gw|nw", in view order.
QStringList window_lines(const RecordSet* lines)
{
    QStringList out;
    for (int r = 0; lines && r < lines->record_count(); ++r) {
        QStringList row;
        for (const char* f : {"item", "descrno", "descr"})
            row << lines->value(r, QString::fromLatin1(f)).toString();
        for (const char* f : {"qan", "gw", "nw"}) {
            const auto v = Decimal::from_variant(lines->value(r, QString::fromLatin1(f)));
            row << (v ? v->to_string(2) : QStringLiteral("<none>"));
        }
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

Decimal dec(const char* text)
{
    return *Decimal::parse(QString::fromLatin1(text));
}

}  // namespace

class TestCheckDialogALines : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<ScriptedSeam> seam_;
    std::unique_ptr<ProgramSession> session_;

    std::unique_ptr<Tc_import_inter_checkdialog1> open()
    {
        FormArgs args;
        args.mode = 1;
        std::unique_ptr<Tc_import_inter_checkdialog1> d(qobject_cast<Tc_import_inter_checkdialog1*>(
            form_registry::create(Tc_import_inter_checkdialog1::form_name, args)));
        if (!d)
            return d;
        d->setAttribute(Qt::WA_DeleteOnClose, false);
        d->show();
        if (!QTest::qWaitForWindowExposed(d.get()))
            d.reset();
        else {
            QApplication::setActiveWindow(d.get());
            QCoreApplication::processEvents();
        }
        return d;
    }

    // Types the number, leaves the field, waits for the line set.
    bool read(Tc_import_inter_checkdialog1* d, const QString& jobno)
    {
        auto* edit = control<QLineEdit>(d, "Edit_jobno");
        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        type_text(edit, jobno);
        key(Qt::Key_Return);
        if (!d->is_loaded())
            return false;
        return QTest::qWaitFor([d] { return d->item_lines()->is_active(); }, 30000);
    }

    void tick_f9(Tc_import_inter_checkdialog1* d)
    {
        if (control<QCheckBox>(d, "CheckBox_F9")->isChecked())
            return;
        control(d, "dbedit_remark")->setFocus();
        key(Qt::Key_F9);
    }

    // The fields a waybill save needs, then F2.
    void save_waybill(Tc_import_inter_checkdialog1* d)
    {
        control<QLineEdit>(d, "dbedit_clno")->setText(QStringLiteral("CA1"));
        control<QLineEdit>(d, "dbEdit_custno")->setText(QStringLiteral("NA0"));
        control<QLineEdit>(d, "dbedit_dest")->setText(QStringLiteral("D1"));
        control<QComboBox>(d, "ComboBox_hub")->setEditText(QStringLiteral("H1"));
        control<QLineEdit>(d, "edit_weig")->setText(QStringLiteral("2.00"));
        control<QLineEdit>(d, "Edit_actual")->setText(QStringLiteral("1.00"));
        control(d, "dbedit_remark")->setFocus();
        key(Qt::Key_F2);
    }

    QStringList server_lines(const QString& jobno)
    {
        return rows_of_sql(*db_,
                           QStringLiteral("SELECT c.item, c.descrno, c.descr, c.qan::text, c.gw::text, c.nw::text, c.operator "
                                          "FROM cocustom_subo c WHERE c.jobno = ? ORDER BY c.item, c.id"),
                           {jobno});
    }

    // Runs the line dialog as the button opens it; `fill` types into it.
    void run_line_dialog(QPushButton* button, std::function<void(TC_Import_AddDescrdialog1*)> fill)
    {
        seam_->on_dialog([fill](QDialog* dialog) {
            auto* line = qobject_cast<TC_Import_AddDescrdialog1*>(dialog);
            if (!line)
                return 0;
            line->show();
            QApplication::setActiveWindow(line);
            QCoreApplication::processEvents();
            fill(line);
            line->hide();
            return line->result();
        });
        button->click();
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        QString error;
        QVERIFY2(db_->exec(seed_waybills, &error), qPrintable(error));
        seam_ = std::make_unique<ScriptedSeam>();
        reset_login_state();
        session_ = std::make_unique<ProgramSession>();
        QVERIFY2(session_->start(*db_, *seam_, clerk, {}), qPrintable(seam_->texts().join(QLatin1Char('\n'))));
        seam_->clear();
    }

    void cleanupTestCase()
    {
        session_.reset();
        seam_.reset();
        db_.reset();
        reset_login_state();
    }

    void init()
    {
        seam_->clear();
        LinkState::instance().set_online(true);
    }

    void lines_follow_the_number_and_f9()
    {
        auto d = open();
        QVERIFY(d);
        // Unticked at start: buttons and grid off, F1's button no Tab stop.
        for (const char* name : {"BitBtn_add", "BitBtn_edit", "BitBtn_delete", "DBEh_descr"})
            QVERIFY2(!control(d.get(), name)->isEnabled(), name);
        QCOMPARE(control(d.get(), "BitBtn_descr")->focusPolicy(), Qt::NoFocus);
        QVERIFY(!d->item_lines()->is_active());

        QVERIFY(read(d.get(), QStringLiteral("L-READ")));
        QCOMPARE(window_lines(d->item_lines()),
                 (QStringList{"1|P1|茶葉|2.00|1.50|1.60", "3|P3|咖啡|1.00|0.50|0.50"}));
        QCOMPARE(control<QLabel>(d.get(), "Label_descr_sum")->text(),
                 QStringLiteral("票數：2  件數：3  清關重：2.00  客戶重：2.10"));
        tick_f9(d.get());
        for (const char* name : {"BitBtn_add", "BitBtn_edit", "BitBtn_delete", "DBEh_descr"})
            QVERIFY2(control(d.get(), name)->isEnabled(), name);
        QCOMPARE(control(d.get(), "BitBtn_descr")->focusPolicy(), Qt::StrongFocus);

        // A title click sorts by that column, a second one the other way.
        auto* grid = control<DataGrid>(d.get(), "DBEh_descr");
        emit grid->title_clicked(1);
        QCOMPARE(d->item_lines()->value(0, QStringLiteral("item")).toInt(), 1);
        emit grid->title_clicked(1);
        QCOMPARE(d->item_lines()->value(0, QStringLiteral("item")).toInt(), 3);

        // Enter in the grid changes the current line; F1 opens the customs
        // item list of the number, then the focus is on the save button.
        seam_->clear();
        control(d.get(), "DBEh_descr")->setFocus();
        key(Qt::Key_Return);
        control(d.get(), "dbedit_remark")->setFocus();
        key(Qt::Key_F1);
        QCOMPARE(seam_->dialogs(), (QStringList{"C_Import_AddDescrdialog1", "c_import_descrdialog"}));
        QCOMPARE(QApplication::focusWidget(), control(d.get(), "BitBtn_save"));

        // The next waybill closes the lines.
        control<QPushButton>(d.get(), "BitBtn_next")->click();
        QVERIFY(!d->item_lines()->is_active());
        QCOMPARE(seam_->texts(), QStringList());
    }

    void line_dialog_checks_and_numbers()
    {
        auto d = open();
        QVERIFY(d);
        QVERIFY(read(d.get(), QStringLiteral("L-READ")));
        tick_f9(d.get());
        QStringList shown;
        // Add mode: the checks in their order, then two lines in one
        // session of the dialog (lines 1 and 3 on the server: next is 4).
        run_line_dialog(control<QPushButton>(d.get(), "BitBtn_add"), [&](TC_Import_AddDescrdialog1* line) {
            QCOMPARE(line->windowTitle(), QStringLiteral("新增品名"));
            QCOMPARE(line->Edit_jobno->text(), QStringLiteral("L-READ"));
            QCOMPARE(line->edit_Qan->text(), QStringLiteral("1"));
            QCOMPARE(line->Edit_Gw->text(), QStringLiteral("0.00"));
            QCOMPARE(line->ButtonEdit_descr->maxLength(), 60);
            line->BitBtn_saveClick();
            line->Edit_InouCode->setText(QStringLiteral(" IC9 "));
            line->BitBtn_saveClick();
            // A typed name that is not the list's is emptied on leaving.
            line->ButtonEdit_descr->setFocus();
            line->ButtonEdit_descr->setText(QStringLiteral("自己打的"));
            line->Edit_Class->setFocus();
            QCoreApplication::processEvents();
            QCOMPARE(line->ButtonEdit_descr->text(), QString());
            line->BitBtn_saveClick();
            // The list button picks from the goods list.
            seam_->on_dialog([](QDialog* list) {
                auto* grid = list->findChild<DataGrid*>(QStringLiteral("DBEh"));
                RecordSet* rows = grid ? grid->record_set() : nullptr;
                if (!rows || !rows->locate(QStringLiteral("no"), QStringLiteral("G1")))
                    return 0;
                grid->setFocus();
                QTest::keyClick(grid, Qt::Key_Return);
                return list->result();
            });
            line->ButtonEdit_descr->setFocus();
            line->ButtonEdit_descr->button_click();
            QCoreApplication::processEvents();
            QVERIFY(!line->ButtonEdit_descr->text().isEmpty());
            line->Edit_Gw->set_value(dec("0"));
            line->BitBtn_saveClick();
            line->Edit_Gw->set_value(dec("2.5"));
            line->BitBtn_saveClick();
            line->Edit_Nw->set_value(dec("2.6"));
            line->edit_Qan->set_value(dec("0"));
            line->BitBtn_saveClick();
            // Stays open, emptied, for the next line.
            QCOMPARE(line->ButtonEdit_descr->text(), QString());
            QCOMPARE(line->edit_Qan->text(), QStringLiteral("1"));
            // The same goods code as a line of the grid.
            line->Edit_InouCode->setText(QStringLiteral("IC9"));
            line->choose_goods(QStringLiteral("p1"), QStringLiteral("茶"));
            line->Edit_Gw->set_value(dec("1"));
            line->Edit_Nw->set_value(dec("1"));
            line->BitBtn_saveClick();
            // Negative and over-large numbers are said here.
            line->choose_goods(QStringLiteral("G9"), QStringLiteral("其他"));
            line->edit_Qan->set_value(dec("-1"));
            line->BitBtn_saveClick();
            line->edit_Qan->set_value(dec("1"));
            line->Edit_Gw->set_value(dec("10000000"));
            line->BitBtn_saveClick();
            line->Edit_Gw->set_value(dec("9999999.99"));
            line->BitBtn_saveClick();
        });
        shown = seam_->texts();
        QCOMPARE(shown, (QStringList{"清關袋號不能為空！！！", "中文品名不能為空！！！", "中文品名不能為空！！！",
                                     "實重不能為零！！！", "毛重不能為零！！！", "品名不能重复！！！",
                                     "數量不能為負數！！！", "數值過大！！！"}));
        const QStringList lines = window_lines(d->item_lines());
        QCOMPARE(lines.size(), 4);
        QVERIFY2(lines.at(2).startsWith(QLatin1String("4|G1|")), qPrintable(lines.at(2)));
        QVERIFY2(lines.at(2).endsWith(QLatin1String("|0.00|2.50|2.60")), qPrintable(lines.at(2)));
        QCOMPARE(lines.at(3), QStringLiteral("5|G9|其他|1.00|9999999.99|1.00"));
        QCOMPARE(d->item_lines()->value(2, QStringLiteral("inoucode")).toString(), QStringLiteral("IC9"));

        // Change mode on line 1 keeping its own goods code: only line 1
        // changes, its number kept; the dialog closes.
        seam_->clear();
        d->item_lines()->set_current(0);
        run_line_dialog(control<QPushButton>(d.get(), "BitBtn_edit"), [](TC_Import_AddDescrdialog1* line) {
            QCOMPARE(line->windowTitle(), QStringLiteral("修改品名"));
            QCOMPARE(line->ButtonEdit_descr->text(), QStringLiteral("茶葉"));
            QCOMPARE(line->Edit_Gw->text(), QStringLiteral("1.50"));
            line->edit_Qan->set_value(dec("7"));
            line->BitBtn_saveClick();
            QCOMPARE(line->result(), int(QDialog::Accepted));
        });
        QCOMPARE(seam_->texts(), QStringList());
        QCOMPARE(window_lines(d->item_lines()).mid(0, 2),
                 (QStringList{"1|P1|茶葉|7.00|1.50|1.60", "3|P3|咖啡|1.00|0.50|0.50"}));
        // Nothing reached the server yet.
        QCOMPARE(server_lines(QStringLiteral("L-READ")).size(), 2);
        QVERIFY(server_lines(QStringLiteral("L-READ")).at(0).startsWith(QStringLiteral("1|P1|茶葉|2.00|")));
        control<QPushButton>(d.get(), "BitBtn_next")->click();
    }

    void save_sends_lines_and_keeps_refused_ones()
    {
        auto d = open();
        QVERIFY(d);
        QVERIFY(read(d.get(), QStringLiteral("L-SAVE")));
        // The server line (changed), a new line, and a new line whose goods
        // name is the server line's: the server refuses that one (11).
        QCOMPARE(d->apply_item_line(2, QStringLiteral("B2"), dec("1.70"), dec("1.60"), dec("3"), QStringLiteral("A"),
                                    QStringLiteral("P1"), QStringLiteral("茶葉"), QStringLiteral("IC1"), 1),
                 1);
        d->apply_item_line(1, QStringLiteral("B2"), dec("1"), dec("1"), dec("1"), QStringLiteral("B"),
                           QStringLiteral("P5"), QStringLiteral("書"), QStringLiteral("IC1"), 2);
        d->apply_item_line(1, QStringLiteral("B2"), dec("1"), dec("1"), dec("1"), QStringLiteral("B"),
                           QStringLiteral("P6"), QStringLiteral("茶葉"), QStringLiteral("IC1"), 3);
        save_waybill(d.get());
        QCOMPARE(seam_->texts(), QStringList{"以下1保存失敗，請繼續！！！"});
        // The refused line stays with its waybill on the screen.
        QVERIFY(d->is_loaded());
        QCOMPARE(window_lines(d->item_lines()), QStringList{"3|P6|茶葉|1.00|1.00|1.00"});
        QCOMPARE(server_lines(QStringLiteral("L-SAVE")),
                 (QStringList{"1|P1|茶葉|3.00|1.60|1.70|CLK", "2|P5|書|1.00|1.00|1.00|CLK"}));
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT recountry FROM manifest WHERE jobno = 'L-SAVE'")),
                 QStringList{"CLK"});

        // Mended, a second save stores the waybill at its new version and
        // the line; the grid is then empty.
        seam_->clear();
        d->item_lines()->first();
        d->item_lines()->edit();
        d->item_lines()->set_field(QStringLiteral("descr"), QStringLiteral("紅茶"));
        d->item_lines()->post();
        save_waybill(d.get());
        QCOMPARE(seam_->texts(), QStringList{"保存到數據庫成功"});
        QVERIFY(!d->is_loaded());
        QCOMPARE(server_lines(QStringLiteral("L-SAVE")).size(), 3);
    }

    void piece_under_another_barcode_is_refused()
    {
        auto d = open();
        QVERIFY(d);
        QVERIFY(read(d.get(), QStringLiteral("L-BAR")));
        // The externally written line is in the grid too; its resend is a
        // change of nothing the dialog keeps.
        const int before = d->item_lines()->record_count();
        d->apply_item_line(1, QString(), dec("1"), dec("1"), dec("1"), QString(), QStringLiteral("P1"),
                           QStringLiteral("茶葉"), QStringLiteral("IC1"), 9);
        save_waybill(d.get());
        QVERIFY(seam_->texts().contains(QStringLiteral("以下1保存失敗，請繼續！！！")));
        QCOMPARE(d->item_lines()->record_count(), 1);
        QCOMPARE(d->item_lines()->field(QStringLiteral("descr")).toString(), QStringLiteral("茶葉"));
        QCOMPARE(before, 1);
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT count(*) FROM cocustom_subo WHERE jobno = 'L-BAR'")),
                 QStringList{"1"});
        control<QPushButton>(d.get(), "BitBtn_next")->click();
    }

    void lines_changed_elsewhere_are_not_overwritten()
    {
        auto d = open();
        QVERIFY(d);
        QVERIFY(read(d.get(), QStringLiteral("L-RIVAL")));
        tick_f9(d.get());
        // Another workstation changes line 1 and deletes line 2.
        QString error;
        QVERIFY2(db_->exec(QStringLiteral("UPDATE cocustom_subo SET descr = '別處' WHERE jobno = 'L-RIVAL' AND item = 1;"
                                          "DELETE FROM cocustom_subo WHERE jobno = 'L-RIVAL' AND item = 2"),
                           &error),
                 qPrintable(error));
        // Deleting line 1 here is refused and said; the line stays.
        d->item_lines()->first();
        seam_->answer(seam::Yes);
        control<QPushButton>(d.get(), "BitBtn_delete")->click();
        QCOMPARE(seam_->texts().size(), 2);
        QVERIFY(seam_->texts().at(1).startsWith(QStringLiteral("品名資料已被其他工作站修改")));
        QCOMPARE(d->item_lines()->record_count(), 2);

        seam_->clear();
        d->apply_item_line(2, QStringLiteral("B9"), dec("1"), dec("1"), dec("9"), QStringLiteral("A"),
                           QStringLiteral("P1"), QStringLiteral("茶葉"), QStringLiteral("IC1"), 1);
        save_waybill(d.get());
        const QStringList shown = seam_->texts();
        QCOMPARE(shown.size(), 3);
        QVERIFY(shown.at(0).startsWith(QStringLiteral("品名資料已被其他工作站修改")));
        QVERIFY(shown.at(1).startsWith(QStringLiteral("品名資料已被其他工作站刪除")));
        QCOMPARE(shown.at(2), QStringLiteral("以下2保存失敗，請繼續！！！"));
        QCOMPARE(d->item_lines()->record_count(), 2);
        QCOMPARE(window_lines(d->item_lines()).at(0), QStringLiteral("1|P1|茶葉|9.00|1.00|1.00"));
        // The other workstation's change stands; nothing came back.
        QCOMPARE(server_lines(QStringLiteral("L-RIVAL")), QStringList{"1|P1|別處|2.00|1.50|1.60|"});
        control<QPushButton>(d.get(), "BitBtn_next")->click();
    }

    void delete_removes_server_lines_at_once()
    {
        auto d = open();
        QVERIFY(d);
        QVERIFY(read(d.get(), QStringLiteral("L-DEL")));
        tick_f9(d.get());
        d->apply_item_line(1, QString(), dec("1"), dec("1"), dec("1"), QString(), QStringLiteral("P2"),
                           QStringLiteral("新"), QStringLiteral("IC1"), 2);
        // Answered No: nothing happens.
        d->item_lines()->last();
        control<QPushButton>(d.get(), "BitBtn_delete")->click();
        QCOMPARE(seam_->texts(), QStringList{"你真的要刪除提單品名嗎？？？"});
        QCOMPARE(d->item_lines()->record_count(), 2);
        // The unsent line: removed here only.
        seam_->clear();
        seam_->answer(seam::Yes);
        control<QPushButton>(d.get(), "BitBtn_delete")->click();
        QCOMPARE(seam_->texts(), (QStringList{"你真的要刪除提單品名嗎？？？", "刪除成功。"}));
        QCOMPARE(window_lines(d->item_lines()), QStringList{"1|P1|茶葉|2.00|1.50|1.60"});
        QCOMPARE(server_lines(QStringLiteral("L-DEL")).size(), 1);
        // The server line: gone from the server at once, before any save.
        seam_->clear();
        seam_->answer(seam::Yes);
        control<QPushButton>(d.get(), "BitBtn_delete")->click();
        QCOMPARE(seam_->texts(), (QStringList{"你真的要刪除提單品名嗎？？？", "刪除成功。"}));
        QCOMPARE(d->item_lines()->record_count(), 0);
        QCOMPARE(server_lines(QStringLiteral("L-DEL")), QStringList());
        control<QPushButton>(d.get(), "BitBtn_next")->click();
    }

    void hostile_goods_names_are_stored_as_typed()
    {
        auto d = open();
        QVERIFY(d);
        QVERIFY(read(d.get(), QStringLiteral("L-NAME")));
        const QString long_name = QString(70, QChar(0x8336));  // 茶 × 70
        const QStringList names{QStringLiteral("O'Brien \"x\"); DROP TABLE cocustom_subo; --"), QStringLiteral("简体字说明"),
                                QStringLiteral("𠮷野家 ☃"), long_name};
        int item = 1;
        for (const QString& name : names)
            d->apply_item_line(1, QString(), dec("1"), dec("1"), dec("1"), QString(),
                               QStringLiteral("N%1").arg(item), name, QStringLiteral("IC1"), item), ++item;
        save_waybill(d.get());
        QCOMPARE(seam_->texts(), QStringList{"保存到數據庫成功"});
        const QStringList stored =
            rows_of_sql(*db_, QStringLiteral("SELECT descr FROM cocustom_subo WHERE jobno = 'L-NAME' ORDER BY item"));
        QCOMPARE(stored, (QStringList{names.at(0), names.at(1), names.at(2), long_name.left(60)}));
    }

    // The link lost under the first line: the sending stops there with
    // "保存品名資料異常！！！" instead of trying every line, and each line stays
    // with its waybill on the screen. Runs last: the session is offline
    // afterwards and is started again.
    void a_link_lost_under_the_lines_stops_them()
    {
        auto d = open();
        QVERIFY(d);
        QVERIFY(read(d.get(), QStringLiteral("L-LOST")));
        d->apply_item_line(1, QStringLiteral("B2"), dec("1"), dec("1"), dec("1"), QStringLiteral("B"),
                           QStringLiteral("P5"), QStringLiteral("書"), QStringLiteral("IC1"), 1);
        d->apply_item_line(1, QStringLiteral("B2"), dec("1"), dec("1"), dec("1"), QStringLiteral("B"),
                           QStringLiteral("P6"), QStringLiteral("筆"), QStringLiteral("IC1"), 2);

        // The lines' table held; whatever waits for it loses its connection.
        auto held = std::make_unique<HeldTable>(*db_, QStringLiteral("cocustom_subo"));
        QVERIFY(held->ok());
        std::atomic<int> cut{0};
        const ConnectionSpec spec = db_->superuser_spec();
        std::thread cutter([&cut, spec] {
            const QString name = QStringLiteral("tst.cutter");
            {
                QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
                if (ServerLink::open(c, spec, nullptr)) {
                    QDeadlineTimer deadline(60000);
                    while (cut == 0 && !deadline.hasExpired()) {
                        QSqlQuery q(c);
                        if (q.exec(QStringLiteral("SELECT count(pg_terminate_backend(a.pid)) FROM pg_stat_activity a "
                                                  "WHERE a.datname = current_database() AND a.wait_event_type = 'Lock' "
                                                  "AND a.pid <> pg_backend_pid()"))
                            && q.next())
                            cut = q.value(0).toInt();
                        if (cut == 0)
                            QThread::msleep(20);
                    }
                }
                c.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
        seam_->answer(seam::No);  // no reconnect
        save_waybill(d.get());
        cutter.join();
        held.reset();
        QCOMPARE(cut.load(), 1);

        // Told once, after the lost link's own question, and no line is
        // counted as refused.
        const QStringList texts = seam_->texts();
        const qsizetype told = texts.indexOf(QStringLiteral("保存品名資料異常！！！"));
        QVERIFY2(told > 0 && texts.count(texts.at(told)) == 1, qPrintable(texts.join('/')));
        QCOMPARE(texts.at(told - 1), QStringLiteral("伺服器已中斷連接，是否重新連接？"));
        QCOMPARE(seam_->messages().at(told).title, QStringLiteral("警告"));
        QCOMPARE(texts.filter(QStringLiteral("保存失敗")), QStringList());
        QVERIFY(d->is_loaded());
        QCOMPARE(window_lines(d->item_lines()),
                 (QStringList{"1|P5|書|1.00|1.00|1.00", "2|P6|筆|1.00|1.00|1.00"}));
        QCOMPARE(server_lines(QStringLiteral("L-LOST")), QStringList());

        d.reset();
        session_.reset();
        reset_login_state();
        session_ = std::make_unique<ProgramSession>();
        QVERIFY(session_->start(*db_, *seam_, clerk, {}));
    }
};

QTEST_MAIN(TestCheckDialogALines)
#include "tst_checkdialoga_lines.moc"
