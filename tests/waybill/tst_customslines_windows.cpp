// The customs item line list and the line dialog, made through the form
// registry as the program makes them and driven by their objectNames in a
// program logged in online (clerk CLK of NA0): the keep boxes and their
// settings file, the value computation, the goods lookup, the save checks,
// document mode, the list's save with the server's refusals, another
// workstation's change, the delete, and the menu list's lines kept on this
// workstation.

#include "c_import_adddescrdlg.h"
#include "c_import_descrdlg.h"
#include "customs_lines.h"
#include "d_getdescr.h"
#include "datamodule_m.h"
#include "formregistry.h"
#include "loginvalues.h"
#include "numberrules.h"
#include "logindriver.h"
#include "recordset.h"
#include "scriptedseam.h"
#include "serverlink.h"
#include "teststation.h"
#include "testserver.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QTableView>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

// Looks a child up by objectName and by class together, so a control of that name but another
// class counts as missing too. The result is null then, after a warning with the name. Most
// callers use the pointer at once, so that warning is the hint when a form's control is renamed.
template <class W>
W* control(QWidget* d, const char* name)
{
    W* w = d->findChild<W*>(QString::fromLatin1(name));
    if (!w)
        qWarning("no control %s", name);
    return w;
}

// Finds line edits only. For a combo box such as combobox_unit it gives null, so those go through
// control<QComboBox>.
QLineEdit* edit(QWidget* d, const char* name)
{
    return control<QLineEdit>(d, name);
}

// Puts text in from code, trying a line edit first and then a combo box. Nothing is typed and the
// focus does not move, so rules that run on leaving a field wait for leave(). A name that fits
// neither kind is passed over without the warning control() gives, and shows up only in a later
// comparison.
void set(QWidget* d, const char* name, const QString& text)
{
    if (auto* e = d->findChild<QLineEdit*>(QString::fromLatin1(name)))
        e->setText(text);
    else if (auto* c = d->findChild<QComboBox*>(QString::fromLatin1(name)))
        c->setCurrentText(text);
}

// Leaves a field as a user does: focus in, then on to the save button.
void leave(QWidget* d, const char* name)
{
    // Looked up as a plain QWidget because both line edits and combo boxes are left this way, for
    // example Edit_descrno and combobox_unit.
    QWidget* w = d->findChild<QWidget*>(QString::fromLatin1(name));
    w->setFocus(Qt::TabFocusReason);
    // Work queued by the focus coming in is done before the focus moves on, so the field has
    // really been entered when it is left.
    QCoreApplication::processEvents();
    // The save button only takes the focus and is not clicked, so the field's leaving rule runs
    // and no line is saved.
    control<QPushButton>(d, "BitBtn_save")->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
}

// A full line of goods P2 under piece `piece`.
void fill_line(QWidget* d, const QString& piece, const QString& descrno = QStringLiteral("P2"))
{
    set(d, "Edit_flight_no", QStringLiteral("CI1234"));
    set(d, "Edit_manino", QStringLiteral("297-1"));
    set(d, "Edit_inoucode", QStringLiteral("IN1"));
    set(d, "edit_outcode", QStringLiteral("OC1"));
    set(d, "Edit_descrno", descrno);
    // The goods lookup runs when the code is left and fills in the goods name and the price.
    // Without this step the line would carry a code with no goods behind it.
    leave(d, "Edit_descrno");
    set(d, "Edit_gw", QStringLiteral("2.00"));
    set(d, "edit_pcs_num", piece);
}

// Shows the window and waits until it is the active one. QApplication::focusWidget() and the focus
// events the tests rely on need an active window. The answer is false when activation does not
// come within Qt's default wait.
bool activate(QWidget* w)
{
    w->show();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w);
}

}  // namespace

// One test database, one logged-in program and one scripted seam serve all tests of the class.
// init() empties the line table, the settings files and the recorded messages between them, so a
// test must not count on lines from an earlier one. The manifest table is not emptied, which is
// why rows go in there with ON CONFLICT DO NOTHING.
class tst_customslines_windows : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    // Takes the place of the user at message boxes and nested dialogs. A test queues replies with
    // answer() and steps with on_dialog() before the action that needs them, and reads what was
    // said from texts() or messages() afterwards.
    std::unique_ptr<ScriptedSeam> seam_;
    // The program as started and logged in; its station also gives the paths of the two settings
    // files.
    std::unique_ptr<ProgramSession> session_;
    // A connection of the test's own beside the program's, so that the checks read what the server
    // has stored and not what a dialog's list believes.
    std::unique_ptr<ServerLink> link_;

    // Gives one text per stored line in the order of the ids, such as "1|茶葉|即時" for piece 1. The
    // waybill number is pasted into the SQL, so it must be a plain literal without quotes, and it
    // is compared with regard to case.
    QStringList server_lines(const QString& jobno)
    {
        return rows(QStringLiteral("SELECT c.pcs_num || '|' || c.descr || '|' || c.remark FROM cocustom_subo c "
                                   "WHERE c.jobno = '%1' ORDER BY c.id").arg(jobno));
    }

    // Collects the first column of each row. A query that fails gives "<error>" instead of an
    // empty list, so a comparison with "no lines" cannot pass by mistake.
    QStringList rows(const QString& sql)
    {
        QStringList out;
        QSqlQuery q(link_->database());
        if (!q.exec(sql))
            return {QStringLiteral("<error>")};
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // Gives the caller's own record set the fields of a line list and hands back its address.
    // Nothing is allocated, so the record set has to outlive the dialog that works on it.
    RecordSet* make_list(RecordSet& list)
    {
        list.define(customs_lines::list_fields());
        return &list;
    }

    // Opens the line dialog through the registry: mode 1 adds, mode 2 changes the current record
    // of `list`. With post_only the dialog writes to the list alone; without it a change goes to
    // the server as well. In mode 1 an empty `jobno` leaves the number field open for typing. The
    // caller owns the dialog, while the list stays the test's.
    std::unique_ptr<Tc_import_adddescrdialog> line_dialog(int mode, RecordSet* list, const QString& jobno,
                                                           bool post_only = true)
    {
        FormArgs args;
        args.mode = mode;
        args.texts = {jobno};
        args.numbers = {post_only ? 1 : 0};
        args.object = list;
        std::unique_ptr<Tc_import_adddescrdialog> d(
            qobject_cast<Tc_import_adddescrdialog*>(form_registry::create(QStringLiteral("c_import_adddescrdialog"), args)));
        // Being shown is not enough: the dialog reports through started() when its own set-up is
        // over. Fields set before that could be overwritten by the set-up, so the wait comes
        // before anything is typed.
        if (d && activate(d.get()))
            QTest::qWaitFor([&d] { return d->started(); }, 30000);
        return d;
    }

    // An empty number opens the menu's free list (menu_mode()), any other the list of that waybill
    // with its stored lines read in.
    std::unique_ptr<Tc_import_descrdialog> list_dialog(const QString& jobno)
    {
        FormArgs args;
        args.texts = {jobno};
        std::unique_ptr<Tc_import_descrdialog> d(
            qobject_cast<Tc_import_descrdialog*>(form_registry::create(QStringLiteral("c_import_descrdialog"), args)));
        if (d)
            activate(d.get());
        return d;
    }

    // The line dialog run from the list: one line of `piece` and goods
    // `descrno` added, then the dialog closed.
    void queue_added_line(const QString& piece, const QString& descrno = QStringLiteral("P2"))
    {
        // Must be called before the click that opens the dialog, since the steps only run when the
        // list brings the line dialog up. The texts are captured by value because this method has
        // returned by then.
        seam_->on_dialog([piece, descrno](QDialog* d) {
            QTest::qWaitFor([d] { auto* a = qobject_cast<Tc_import_adddescrdialog*>(d); return a && a->started(); }, 30000);
            fill_line(d, piece, descrno);
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("BitBtn_save")), Qt::LeftButton);
            // In add mode the dialog stays open after a save, ready for the next line, so it is
            // left by Rejected. The added line is already in the list and is not undone by that.
            return int(QDialog::Rejected);
        });
    }

    // setdescr.ini holds the keep boxes and cocustom.ini the [DOX] defaults for document lines.
    // Both lie with the session's station, so a test can write or remove them before it opens a
    // dialog.
    QString settings_path() const { return session_->station->file(QStringLiteral("setdescr.ini")); }
    QString cocustom_path() const { return session_->station->file(QStringLiteral("cocustom.ini")); }

    // The file closes when `f` goes out of scope, so the text is on disk before the next dialog
    // reads it. A failed QVERIFY leaves only this helper: the test is marked as failed, but its
    // next steps still run.
    void write_file(const QString& path, const QByteArray& text)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

private slots:
    void initTestCase()
    {
        QString why;
        // A missing server fails the run here and is not a skip, as every test of the class needs
        // it.
        QVERIFY2(testserver::available(&why), qPrintable(why));
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        // The clerk checks and keeps the waybills (提單系統) here.
        QVERIFY(db_->exec(QStringLiteral("UPDATE stagg_kestrova SET \"CLERK\" = true WHERE item_id ~ '^2'")));
        // The seam comes before the session because start() takes it, and the clerk's menu rights
        // were set above, before the log-in, so the program starts with them.
        seam_ = std::make_unique<ScriptedSeam>();
        session_ = std::make_unique<ProgramSession>();
        ProgramSession::Options options;
        options.with_window = false;
        QVERIFY(session_->start(*db_, *seam_, {"CLK", "clk1"}, options));
        // The connection has a name of its own, which keeps it apart from the connections the
        // program opens.
        link_ = std::make_unique<ServerLink>(QStringLiteral("test.customslines.check"));
        QVERIFY(db_->log_in(*link_, QStringLiteral("CLK")));
    }

    // Without the two files each test starts from the form's behaviour with no settings; a test
    // that wants others writes them itself.
    void init()
    {
        seam_->clear();
        QFile::remove(settings_path());
        QFile::remove(cocustom_path());
        QVERIFY(db_->exec(QStringLiteral("DELETE FROM cocustom_subo")));
        // This table is in the program's local database, not on the server. The lines kept by the
        // menu list are in that database too and are not emptied here, so
        // menu_list_keeps_its_lines() has to end with none.
        QSqlQuery q(TDataModule_m::instance()->ADOConnection_m());
        QVERIFY(q.exec(QStringLiteral("DELETE FROM descrno")));
    }


    // Without setdescr.ini every box starts ticked (文件報關 aside), so a
    // reset keeps every field; a saved file is read box by box, a value that
    // is no Boolean text stopping the reading (the boxes after it keep their
    // form defaults); 保存設置 writes every box as -1 or 0.
    void keep_boxes_and_settings_file()
    {
        RecordSet list;
        {
            // The dialog lives in an inner block so that it is gone before the settings file is
            // written and a second one reads it.
            auto d = line_dialog(1, make_list(list), QStringLiteral("W1"));
            QVERIFY(d);
            for (const QString& name : Tc_import_adddescrdialog::box_names())
                QVERIFY2(control<QCheckBox>(d.get(), name.toLatin1().constData())->isChecked(), qPrintable(name));
            // CheckBox_dox is not one of box_names(): the loop above has just found each of those
            // ticked.
            QVERIFY(!control<QCheckBox>(d.get(), "CheckBox_dox")->isChecked());
            QVERIFY(!edit(d.get(), "Edit_jobno")->isEnabled());
            QCOMPARE(edit(d.get(), "Edit_jobno")->text(), QStringLiteral("W1"));
            QCOMPARE(edit(d.get(), "edit_qan")->text(), QStringLiteral("1.0"));
            QCOMPARE(control<QComboBox>(d.get(), "ComboBox_cocustom_type")->currentText(), QStringLiteral("X2"));
            // Every field kept from one line to the next.
            fill_line(d.get(), QStringLiteral("1"));
            set(d.get(), "Edit_remark", QStringLiteral("易碎"));
            QTest::mouseClick(control<QPushButton>(d.get(), "BitBtn_save"), Qt::LeftButton);
            // No text recorded means that no check stopped the save and no question was asked.
            QCOMPARE(seam_->texts(), QStringList());
            QCOMPARE(list.record_count(), 1);
            QCOMPARE(edit(d.get(), "Edit_flight_no")->text(), QStringLiteral("CI1234"));
            QCOMPARE(edit(d.get(), "Edit_descrno")->text(), QStringLiteral("P2"));
            QCOMPARE(edit(d.get(), "Edit_gw")->text(), QStringLiteral("2.00"));
            QCOMPARE(edit(d.get(), "Edit_remark")->text(), QStringLiteral("易碎"));
            // With every box ticked the fields stay as they were, and the item number moves on
            // from 1 to 2 for the next line.
            QCOMPARE(edit(d.get(), "Edit_item")->text(), QStringLiteral("2"));
        }
        // Here -1 means ticked and 0 unticked, while "yes" is neither and ends the reading. So
        // CheckBox_inoucode stays ticked although the file says 0, and CheckBox_gw stays unticked
        // although the file says -1. The form's own default is thus not the same as having no
        // file, where every box is ticked.
        write_file(settings_path(), "[DESCR]\nCheckBox_flight_no=0\nCheckBox_remark=0\nCheckBox_bagno=yes\n"
                                    "CheckBox_inoucode=0\nCheckBox_gw=-1\n");
        {
            auto d = line_dialog(1, make_list(list), QStringLiteral("W1"));
            QVERIFY(!control<QCheckBox>(d.get(), "CheckBox_flight_no")->isChecked());
            QVERIFY(control<QCheckBox>(d.get(), "CheckBox_manino")->isChecked());   // missing: ticked
            QVERIFY(control<QCheckBox>(d.get(), "CheckBox_bagno")->isChecked());    // read stopped: default
            QVERIFY(control<QCheckBox>(d.get(), "CheckBox_inoucode")->isChecked()); // not read: default
            QVERIFY(!control<QCheckBox>(d.get(), "CheckBox_gw")->isChecked());      // not read: default off
            QVERIFY(control<QCheckBox>(d.get(), "CheckBox_remark")->isChecked() == false);
            fill_line(d.get(), QStringLiteral("2"));
            QTest::mouseClick(control<QPushButton>(d.get(), "BitBtn_save"), Qt::LeftButton);
            QCOMPARE(seam_->texts(), QStringList());
            // After the save an unticked box resets its field and a ticked one keeps it: the
            // flight is emptied, the master number stays, and the weight and the piece number go
            // back to zero in their own formats, "0.00" and "0".
            QCOMPARE(edit(d.get(), "Edit_flight_no")->text(), QString());
            QCOMPARE(edit(d.get(), "Edit_manino")->text(), QStringLiteral("297-1"));
            QCOMPARE(edit(d.get(), "Edit_gw")->text(), QStringLiteral("0.00"));
            QCOMPARE(edit(d.get(), "edit_pcs_num")->text(), QStringLiteral("0"));

            // 保存設置 writes every box.
            d->findChild<QPushButton*>(QStringLiteral("BitBtn_set"))->setEnabled(true);
            // The key goes to whichever widget has the focus and still opens the settings panel,
            // so this only works while the dialog is the active window.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
            QVERIFY(control<QFrame>(d.get(), "Panel_set")->isVisible());
            control<QCheckBox>(d.get(), "CheckBox_qan")->setChecked(true);
            QTest::mouseClick(control<QPushButton>(d.get(), "BitBtn_saveset"), Qt::LeftButton);
            QVERIFY(!control<QFrame>(d.get(), "Panel_set")->isVisible());
        }
        const QMap<QString, bool> saved =
            customs_lines::read_box_settings(settings_path(), Tc_import_adddescrdialog::box_names());
        // As many entries as there are boxes shows that each box was written, also those the
        // earlier file did not name.
        QCOMPARE(saved.size(), Tc_import_adddescrdialog::box_names().size());
        QCOMPARE(saved.value(QStringLiteral("CheckBox_qan")), true);
        QCOMPARE(saved.value(QStringLiteral("CheckBox_flight_no")), false);
        // The file is read raw as well, because read_box_settings() hands back Booleans and would
        // hide how they are spelled on disk.
        QFile f(settings_path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY(text.contains("CheckBox_qan=-1"));
        QVERIFY(text.contains("CheckBox_flight_no=0"));
    }

    // "是否核算總價值": Enter in the gross weight computes from the weight and
    // shows the values as computed; a quantity of 0 computes nothing.
    void value_computed_from_weight_data()
    {
        QTest::addColumn<QString>("qan");
        QTest::addColumn<QString>("gw");
        QTest::addColumn<QString>("price");  // "" : not computed
        QTest::addColumn<QString>("amount");
        // Both computed rows come to three times the weight, spread over the quantity: 12.50 × 3 =
        // 37.50, and 37.50 / 5 = 7.50. In the next row 1.00 × 3 = 3.00, and 3.00 / 3 = 1.00.
        QTest::newRow("12.50 over 5") << "5.0" << "12.50" << "7.50" << "37.50";
        QTest::newRow("rounded") << "3.0" << "1.00" << "1.00" << "3.00";
        // By the same sum the amount would be 2999999.97 and the price, over 0.1, 29999999.70. The
        // fields keep what they had instead of showing a cut value.
        QTest::newRow("largest weight") << "0.1" << "999999.99" << "" << "";  // above the column: not made up
        QTest::newRow("quantity 0") << "0.0" << "12.50" << "" << "";
        QTest::newRow("quantity blank") << "" << "12.50" << "" << "";
    }

    // The price and amount are filled with 1.11 and 2.22 first, values no row computes, so that
    // fields left alone can be told from computed ones.
    void value_computed_from_weight()
    {
        QFETCH(QString, qan);
        QFETCH(QString, gw);
        QFETCH(QString, price);
        QFETCH(QString, amount);
        RecordSet list;
        auto d = line_dialog(1, make_list(list), QStringLiteral("W1"));
        set(d.get(), "edit_price", QStringLiteral("1.11"));
        set(d.get(), "edit_amount", QStringLiteral("2.22"));
        set(d.get(), "edit_qan", qan);
        set(d.get(), "Edit_gw", gw);
        edit(d.get(), "Edit_gw")->setFocus();
        // Enter in the weight field starts the computation; setting the text alone does not.
        QTest::keyClick(edit(d.get(), "Edit_gw"), Qt::Key_Return);
        if (price.isEmpty()) {
            QCOMPARE(edit(d.get(), "edit_price")->text(), QStringLiteral("1.11"));
            QCOMPARE(edit(d.get(), "edit_amount")->text(), QStringLiteral("2.22"));
            QVERIFY(!control<QLabel>(d.get(), "Label_computed")->isVisible());
            // A refused computation is said exactly once. The wording is left open, since the rows
            // fail for different reasons.
            QCOMPARE(seam_->messages().size(), 1);
            return;
        }
        QCOMPARE(edit(d.get(), "edit_price")->text(), price);
        QCOMPARE(edit(d.get(), "edit_amount")->text(), amount);
        QVERIFY(control<QLabel>(d.get(), "Label_computed")->isVisible());
        // The net weight follows the gross weight when the value is computed.
        QCOMPARE(edit(d.get(), "edit_nw")->text(), edit(d.get(), "Edit_gw")->text());
        // Typed over by the user: no longer marked as computed.
        edit(d.get(), "edit_amount")->setFocus();
        // Selecting all makes the key replace the amount, and a real key press is used because the
        // mark is meant to go when the user types, not when code sets the text.
        edit(d.get(), "edit_amount")->selectAll();
        QTest::keyClick(edit(d.get(), "edit_amount"), Qt::Key_1);
        QVERIFY(!control<QLabel>(d.get(), "Label_computed")->isVisible());
    }

    // The goods code finds the product by its code, Chinese or English name
    // without regard to case; an unknown one clears the goods and the price.
    void goods_code_found_by_name_data()
    {
        // "code" is what the field shows after it is left: a product found by name is replaced by
        // its code, and "p2" becomes "P2".
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("descr");
        QTest::addColumn<QString>("price");
        QTest::newRow("code") << "p2" << "P2" << "茶葉" << "12.50";
        QTest::newRow("english name") << "tea" << "P2" << "茶葉" << "12.50";
        QTest::newRow("chinese name") << "文件" << "P1" << "文件" << "0.00";
        // An unknown code stays as typed. Its price of 0.00 is the same as that of P1, so it is
        // the empty goods name that tells it from a product that was found.
        QTest::newRow("unknown") << "NOPE" << "NOPE" << "" << "0.00";
    }

    // The price starts at 9.99, which no product has, so each row shows that leaving the field
    // replaced it, for an unknown code as well.
    void goods_code_found_by_name()
    {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QFETCH(QString, descr);
        QFETCH(QString, price);
        RecordSet list;
        auto d = line_dialog(1, make_list(list), QStringLiteral("W1"));
        set(d.get(), "edit_price", QStringLiteral("9.99"));
        set(d.get(), "Edit_descrno", typed);
        leave(d.get(), "Edit_descrno");
        QCOMPARE(edit(d.get(), "Edit_descrno")->text(), code);
        QCOMPARE(edit(d.get(), "Edit_descr")->text(), descr);
        QCOMPARE(edit(d.get(), "edit_price")->text(), price);
    }

    // The save's checks in order, each with its message and nothing added;
    // the same piece and English name again refused once; a unit that is
    // no code becomes PCE.
    void save_checks()
    {
        RecordSet list;
        // With no waybill number handed in, the number field is open and empty, which lets the
        // first check fail.
        auto d = line_dialog(1, make_list(list), QString());
        QVERIFY(edit(d.get(), "Edit_jobno")->isEnabled());
        // Not looked up in the waybills here (a question of its own).
        control<QCheckBox>(d.get(), "CheckBox_isjobno")->setChecked(false);
        // Gives the first message of this save alone, as earlier ones are cleared. value(0) is an
        // empty text when nothing was said, so comparing with QString() means that the save went
        // through.
        auto save = [&] {
            seam_->clear();
            QTest::mouseClick(control<QPushButton>(d.get(), "BitBtn_save"), Qt::LeftButton);
            return seam_->texts().value(0);
        };
        set(d.get(), "Edit_flight_no", QString());
        set(d.get(), "Edit_manino", QString());
        set(d.get(), "Edit_inoucode", QString());
        // A save stops at its first failing check. Several fields are empty here and are filled
        // one at a time, so the message that comes next proves the order of the checks.
        QCOMPARE(save(), QStringLiteral("提單號碼不能為空！！！"));
        set(d.get(), "Edit_jobno", QStringLiteral(" W9 "));
        QCOMPARE(save(), QStringLiteral("航班班次不能為空！！！"));
        // The failed check also puts the focus into the field that needs the correction.
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Edit_flight_no"));
        set(d.get(), "Edit_flight_no", QStringLiteral("CI1234"));
        QCOMPARE(save(), QStringLiteral("提單主號不能為空！！！"));
        set(d.get(), "Edit_manino", QStringLiteral("M1"));
        QCOMPARE(save(), QStringLiteral("清關袋號不能為空！！！"));
        set(d.get(), "Edit_inoucode", QStringLiteral("I1"));
        QCOMPARE(save(), QStringLiteral("品名代號不能為空！！！"));
        set(d.get(), "Edit_descrno", QStringLiteral("tea"));
        leave(d.get(), "Edit_descrno");
        set(d.get(), "combobox_unit", QStringLiteral("xyz"));
        // The unit is put right when the field is left, before any save: "xyz" becomes "PCE".
        leave(d.get(), "combobox_unit");
        QCOMPARE(control<QComboBox>(d.get(), "combobox_unit")->currentText(), QStringLiteral("PCE"));
        set(d.get(), "Edit_gw", QStringLiteral("0"));
        QCOMPARE(save(), QStringLiteral("毛重不能為0！！！"));
        // None of the refused saves may have left a record behind, not even a half-filled one.
        QCOMPARE(list.record_count(), 0);
        set(d.get(), "Edit_gw", QStringLiteral("1.5"));
        set(d.get(), "edit_pcs_num", QStringLiteral("3"));
        QCOMPARE(save(), QString());
        QCOMPARE(list.record_count(), 1);
        // The number was typed as " W9 " and is stored without the blanks.
        QCOMPARE(list.field(QStringLiteral("jobno")).toString(), QStringLiteral("W9"));
        // idnum 1 marks a line that is added and not yet on the server; 0 is a stored line and 2 a
        // changed one.
        QCOMPARE(list.field(QStringLiteral("idnum")).toInt(), 1);
        QCOMPARE(list.field(QStringLiteral("gw")).value<Decimal>().to_string(), QStringLiteral("1.50"));
        QCOMPARE(list.field(QStringLiteral("descren")).toString(), QStringLiteral("TEA"));
        // The same piece and English name again: refused once.
        set(d.get(), "edit_pcs_num", QStringLiteral("3"));
        // The piece number is set again before this save, so the piece and the English name TEA
        // are those of the line just added, and that pair is what is refused.
        QCOMPARE(save(), QStringLiteral("此件序號已保存，請重新輸入件序號！！！"));
        QCOMPARE(list.record_count(), 1);
        // Another goods name under the same piece: the dialog takes it.
        set(d.get(), "Edit_descrno", QStringLiteral("P1"));
        leave(d.get(), "Edit_descrno");
        // The piece is still 3, but P1 has another English name, so the pair is new.
        QCOMPARE(save(), QString());
        QCOMPARE(list.record_count(), 2);
    }

    // 自動保留 ticks 文件報關 too: without cocustom.ini that is said; with it
    // the [DOX] values fill the line; unticked, 文件報關 goes off as well.
    void document_mode()
    {
        RecordSet list;
        {
            auto d = line_dialog(1, make_list(list), QStringLiteral("W1"));
            auto* all = control<QCheckBox>(d.get(), "CheckBox_all");
            // Unticked from code first, so that the click is sure to turn it on. The click is
            // needed because setChecked() does not send the clicked signal.
            all->setChecked(false);
            QTest::mouseClick(all, Qt::LeftButton);
            QVERIFY(control<QCheckBox>(d.get(), "CheckBox_dox")->isChecked());
            // The box stays ticked although the file is missing; only the message tells that no
            // defaults were filled in.
            QCOMPARE(seam_->texts(), QStringList{QStringLiteral("默認參數文件不存在！！！")});
            QTest::mouseClick(all, Qt::LeftButton);
            QVERIFY(!control<QCheckBox>(d.get(), "CheckBox_dox")->isChecked());
        }
        // The values are written unevenly on purpose of the comparisons below: " P1 " has to lose
        // its blanks, and 2, 0.5 and 2 have to appear as "2.0", "0.50" and "2.00" in the quantity,
        // weight and amount fields.
        write_file(cocustom_path(), "[DOX]\nDESCRNO= P1 \nDESCR=文件\nDESCREN=DOCUMENTS\nCOUNTRY=臺灣\nCLASS=文件\n"
                                    "TAX_WAY=免稅\nQAN=2\nUNIT=PCE\nGW=0.5\nNW=0.5\nPRICE=1\nAMOUNT=2\nCUR=USD\nPCS=1\n"
                                    "PCS_NUM=4\n[COCUSTOM]\nSERVER=x\n");
        {
            seam_->clear();
            auto d = line_dialog(1, make_list(list), QStringLiteral("W1"));
            auto* all = control<QCheckBox>(d.get(), "CheckBox_all");
            all->setChecked(false);
            QTest::mouseClick(all, Qt::LeftButton);
            QCOMPARE(seam_->texts(), QStringList());
            // The file names no customs type. X1 comes from document mode itself, as a new line
            // otherwise starts with X2.
            QCOMPARE(control<QComboBox>(d.get(), "ComboBox_cocustom_type")->currentText(), QStringLiteral("X1"));
            QCOMPARE(edit(d.get(), "Edit_descrno")->text(), QStringLiteral("P1"));
            QCOMPARE(edit(d.get(), "Edit_descren")->text(), QStringLiteral("DOCUMENTS"));
            QCOMPARE(edit(d.get(), "edit_qan")->text(), QStringLiteral("2.0"));
            QCOMPARE(edit(d.get(), "Edit_gw")->text(), QStringLiteral("0.50"));
            QCOMPARE(edit(d.get(), "edit_amount")->text(), QStringLiteral("2.00"));
            QCOMPARE(edit(d.get(), "edit_pcs_num")->text(), QStringLiteral("4"));
        }
        // One value that is no number, "two" as the quantity, is enough for the message that the
        // defaults cannot be had, though all the other numbers are good.
        write_file(cocustom_path(), "[DOX]\nQAN=two\nPCS=1\nPCS_NUM=1\nGW=1\nNW=1\nPRICE=1\nAMOUNT=1\n");
        {
            seam_->clear();
            auto d = line_dialog(1, make_list(list), QStringLiteral("W1"));
            control<QCheckBox>(d.get(), "CheckBox_all")->setChecked(false);
            QTest::mouseClick(control<QCheckBox>(d.get(), "CheckBox_all"), Qt::LeftButton);
            QCOMPARE(seam_->texts(), QStringList{QStringLiteral("無法獲取默認參數！！！")});
        }
    }

    // Change mode: the line's values in the fields; a stored line becomes
    // changed (2), an unsaved addition stays added (1); the dialog closes.
    void change_mode_marks_the_line_data()
    {
        // The mark decides what the list later asks of the server. An added line has no row there
        // yet, so after a change it must remain an addition (1); as a change (2) it would look for
        // a row that does not exist.
        QTest::addColumn<int>("idnum");
        QTest::addColumn<int>("after");
        QTest::newRow("stored") << 0 << 2;
        QTest::newRow("added") << 1 << 1;
        QTest::newRow("changed") << 2 << 2;
    }

    void change_mode_marks_the_line()
    {
        QFETCH(int, idnum);
        QFETCH(int, after);
        RecordSet list;
        make_list(list);
        QVERIFY(list.append());
        list.set_field(QStringLiteral("jobno"), QStringLiteral("W1"));
        list.set_field(QStringLiteral("idnum"), idnum);
        list.set_field(QStringLiteral("item"), 4);
        list.set_field(QStringLiteral("flight_no"), QStringLiteral("CI1"));
        list.set_field(QStringLiteral("manino"), QStringLiteral("M1"));
        list.set_field(QStringLiteral("inoucode"), QStringLiteral("I1"));
        list.set_field(QStringLiteral("descrno"), QStringLiteral("P2"));
        list.set_field(QStringLiteral("unit"), QStringLiteral("PCE"));
        list.set_field(QStringLiteral("cocustom_type"), QStringLiteral("X1"));
        // Decimal takes the digits and the scale: 350 with 2 places is 3.50, and 20 with 1 place
        // is 2.0.
        list.set_field(QStringLiteral("gw"), QVariant::fromValue(Decimal(350, 2)));
        list.set_field(QStringLiteral("qan"), QVariant::fromValue(Decimal(20, 1)));
        QVERIFY(list.post());
        auto d = line_dialog(2, &list, QStringLiteral("W1"));
        QCOMPARE(edit(d.get(), "Edit_gw")->text(), QStringLiteral("3.50"));
        QCOMPARE(edit(d.get(), "edit_qan")->text(), QStringLiteral("2.0"));
        // The record was given no piece number, and the dialog shows 1 for it.
        QCOMPARE(edit(d.get(), "edit_pcs_num")->text(), QStringLiteral("1"));
        QCOMPARE(control<QComboBox>(d.get(), "ComboBox_cocustom_type")->currentText(), QStringLiteral("X1"));
        set(d.get(), "Edit_remark", QStringLiteral("改"));
        QTest::mouseClick(control<QPushButton>(d.get(), "BitBtn_save"), Qt::LeftButton);
        QCOMPARE(seam_->texts(), QStringList());
        // Unlike add mode, a saved change closes the dialog, with Accepted.
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(list.record_count(), 1);
        QCOMPARE(list.field(QStringLiteral("idnum")).toInt(), after);
        QCOMPARE(list.field(QStringLiteral("remark")).toString(), QStringLiteral("改"));
        // A change keeps the line's item number and does not take the next free one.
        QCOMPARE(list.field(QStringLiteral("item")).toInt(), 4);
    }

    // Leaving a field asks where its rule fails: a flight the format rules
    // refuse, a waybill number that no waybill has (with "是否驗證明細");
    // No keeps the focus in the field, Yes goes on.
    void leaving_asks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("question");  // "" : none
        QTest::addColumn<QString>("network");
        // Typed in small letters, the flight still fits the rule, and the end of the test finds it
        // in capitals.
        QTest::newRow("flight by the rule") << "Edit_flight_no" << "ci1234" << "" << "na";
        QTest::newRow("flight against the rule") << "Edit_flight_no" << "AB12" << "航班班次非法，是否繼續？" << "na";
        QTest::newRow("customs bag by the rule") << "Edit_inoucode" << "in0001" << "" << "na";
        QTest::newRow("customs bag against the rule") << "Edit_inoucode" << "ZZ0001" << "清關袋號非法，是否繼續？"
                                                      << "na";
        // The same bag number that is questioned under "na" passes under "zjk", where the bag rule
        // is not applied.
        QTest::newRow("customs bag in zjk") << "Edit_inoucode" << "ZZ0001" << "" << "zjk";
        // The waybill is stored as KTWX0001, so the lookup has to disregard case.
        QTest::newRow("waybill that exists") << "Edit_jobno" << "ktwx0001" << "" << "na";
        QTest::newRow("waybill nobody has") << "Edit_jobno" << "NONE0001" << "提單不存在，是否斷續？" << "na";
    }

    void leaving_asks()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, question);
        QFETCH(QString, network);
        // The test runs once for each data row and this table is not emptied between them, so the
        // waybill may already be there.
        QVERIFY(db_->exec(QStringLiteral("INSERT INTO manifest (jobno) VALUES ('KTWX0001') ON CONFLICT DO NOTHING")));
        // The customs bag rule of the fixture is off: on here, "IN" and six.
        RecordSet& rules = TDataModule_m::instance()->ADOQuery_valid_str;
        // The rules must be loaded before one is edited here, as there would be no record to find
        // otherwise.
        check_format_rule(QStringLiteral("INOUCODE"), QStringLiteral("x"));  // loads the rules
        // A filter left on the rules could hide the one looked for, so it goes before locate().
        QVERIFY(rules.clear_filter());
        QVERIFY(rules.locate(QStringLiteral("type"), QStringLiteral("INOUCODE")));
        QVERIFY(rules.edit());
        // With this rule "in0001" passes, being six characters that begin with IN, while "ZZ0001"
        // has the length but not the beginning.
        rules.set_field(QStringLiteral("isvalid"), true);
        rules.set_field(QStringLiteral("fix_str"), QStringLiteral("IN"));
        rules.set_field(QStringLiteral("length"), 6);
        QVERIFY(rules.post());
        const QString network_before = login().login_network;
        login().login_network = network;
        // A failing check returns from the test at once, so the network is put back by a guard and
        // later tests do not run under "zjk".
        auto restore = qScopeGuard([&] { login().login_network = network_before; });
        RecordSet list;
        auto d = line_dialog(1, make_list(list), QString());
        const QByteArray name = field.toLatin1();
        QLineEdit* e = edit(d.get(), name.constData());
        // No comes first, since it leaves the focus in the field; the second round then enters the
        // same text again and goes on with Yes.
        for (seam::Button answer : {seam::No, seam::Yes}) {
            seam_->clear();
            // A reply is queued only where a question is expected, so a question that should not
            // come shows up in texts().
            if (!question.isEmpty())
                seam_->answer(answer);
            e->setFocus();
            QCoreApplication::processEvents();
            e->setText(text);
            edit(d.get(), "Edit_remark")->setFocus(Qt::TabFocusReason);
            // The question and the return of the focus may follow the focus event instead of being
            // part of it, so the event loop gets a moment before anything is compared.
            QTest::qWait(50);
            if (question.isEmpty()) {
                QCOMPARE(seam_->texts(), QStringList());
                QCOMPARE(QApplication::focusWidget(), edit(d.get(), "Edit_remark"));
                // Without a question there is no reply to vary, so one round is enough.
                break;
            }
            // Joined into one text, a second message would show up as an extra part after the bar.
            QCOMPARE(seam_->texts().join(u'|'), question);
            QCOMPARE(QApplication::focusWidget(), answer == seam::No ? static_cast<QWidget*>(e)
                                                                      : edit(d.get(), "Edit_remark"));
        }
        if (field != QLatin1String("Edit_jobno"))
            QCOMPARE(e->text(), text.toUpper());
    }

    // Opened not post-only (as the customs detail list will), a change is
    // written to the server at once; one another workstation made first is
    // not overwritten and the dialog stays open.
    void change_written_at_once()
    {
        QVERIFY(db_->exec(QStringLiteral("INSERT INTO cocustom_subo (jobno, item, pcs_num, outcode, descr, descrno, "
                                         "flight_no, manino, inoucode, unit, gw, cocustom_type) VALUES "
                                         "('W3', 1, '1', 'OC1', '茶葉', 'P2', 'CI1234', 'M1', 'I1', 'PCE', 1, 'X2')")));
        // The waybill has to exist, or the dialog's check for a number that no waybill has could
        // ask a question in the middle of the save.
        QVERIFY(db_->exec(QStringLiteral("INSERT INTO manifest (jobno) VALUES ('W3') ON CONFLICT DO NOTHING")));
        Tgetdescr reader;
        reader.jobno = QStringLiteral("W3");
        RecordSet list;
        QVERIFY(reader.read_lines(nullptr, &list));
        QCOMPARE(list.record_count(), 1);
        {
            // The last argument turns post-only off, so this save goes through to the server.
            auto d = line_dialog(2, &list, QString(), false);
            set(d.get(), "Edit_remark", QStringLiteral("即時"));
            QTest::mouseClick(control<QPushButton>(d.get(), "BitBtn_save"), Qt::LeftButton);
            QCOMPARE(seam_->texts().join(u'|'), QString());
            QCOMPARE(d->result(), int(QDialog::Accepted));
        }
        QCOMPARE(server_lines(QStringLiteral("W3")), QStringList{QStringLiteral("1|茶葉|即時")});
        QCOMPARE(list.field(QStringLiteral("idnum")).toInt(), 0);
        // The record takes over the version the server answered with, 2 after the first change,
        // and its mark is back to 0. With the old version the next change from this list would be
        // refused as stale.
        QCOMPARE(list.field(QStringLiteral("row_version")).toInt(), 2);

        // This write raises the version on the server, while the list still holds 2, so the save
        // below starts from an outdated line.
        QVERIFY(db_->exec(QStringLiteral("UPDATE cocustom_subo SET remark = '別處' WHERE jobno = 'W3'")));
        auto d = line_dialog(2, &list, QString(), false);
        set(d.get(), "Edit_remark", QStringLiteral("又改"));
        QTest::mouseClick(control<QPushButton>(d.get(), "BitBtn_save"), Qt::LeftButton);
        QCOMPARE(seam_->texts(),
                 QStringList{QStringLiteral("此明細已被其他工作站修改或刪除，請重新打開明細後再修改！！！")});
        QVERIFY(d->isVisible());
        QCOMPARE(server_lines(QStringLiteral("W3")), QStringList{QStringLiteral("1|茶葉|別處")});
        // The refused change stays in the list marked as changed (2), and the server keeps the
        // other workstation's remark.
        QCOMPARE(list.field(QStringLiteral("idnum")).toInt(), 2);
    }

    // The waybill's list: stored lines read; two lines added, one of which
    // the server refuses (its goods are under the piece already): the
    // two-reason message, the refused line stays marked, the other is
    // stored; saving again with nothing marked is said.
    void waybill_list_saved_with_a_refusal()
    {
        QVERIFY(db_->exec(QStringLiteral("INSERT INTO cocustom_subo (jobno, item, pcs_num, outcode, descr, descren) "
                                         "VALUES ('W1', 1, '1', 'OC1', '茶葉', 'TEA')")));
        auto d = list_dialog(QStringLiteral("W1"));
        QVERIFY(d);
        QCOMPARE(d->list()->record_count(), 1);
        QVERIFY(control<QLabel>(d.get(), "Label_jobno")->isVisible());
        QCOMPARE(QApplication::focusWidget(), d->findChild<QWidget*>(QStringLiteral("BitBtn_add")));

        // The dialog takes this line because it compares only with the lines it can see as
        // conflicting; it is the server that refuses it when the list is saved.
        queue_added_line(QStringLiteral("1"));  // 茶葉 under piece 1 again
        QTest::mouseClick(control<QPushButton>(d.get(), "BitBtn_add"), Qt::LeftButton);
        queue_added_line(QStringLiteral("2"));
        QTest::mouseClick(control<QPushButton>(d.get(), "BitBtn_add"), Qt::LeftButton);
        QCOMPARE(d->list()->record_count(), 3);

        seam_->clear();
        // True although one of the two lines was refused: the save as a whole ran. It is false
        // when nothing is marked or when the call itself fails.
        QVERIFY(d->save_marked_lines());
        QCOMPARE(seam_->texts().size(), 1);
        QVERIFY(seam_->texts().at(0).startsWith(QStringLiteral("部分數據未保存，原因以下兩點:\r1、")));
        // The piece 1 shown is the line stored at the start; of the two additions only the one
        // under piece 2 has arrived.
        QCOMPARE(server_lines(QStringLiteral("W1")), (QStringList{QStringLiteral("1|茶葉|"), QStringLiteral("2|茶葉|")}));
        RecordSet* list = d->list();
        QCOMPARE(list->field(QStringLiteral("idnum")).toInt(), 1);  // the last row after the sort
        QCOMPARE(list->field(QStringLiteral("pcs_num")).toString(), QStringLiteral("1"));

        // Corrected to piece 3 in the line dialog, saved: counted and stored.
        seam_->on_dialog([](QDialog* dlg) {
            QTest::qWaitFor([dlg] { auto* a = qobject_cast<Tc_import_adddescrdialog*>(dlg); return a && a->started(); }, 30000);
            dlg->findChild<QLineEdit*>(QStringLiteral("edit_pcs_num"))->setText(QStringLiteral("3"));
            QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("BitBtn_save")), Qt::LeftButton);
            // In change mode the dialog closes itself on saving, so its own result is handed back
            // and not a fixed Rejected as for additions.
            return dlg->result();
        });
        QTest::mouseClick(control<QPushButton>(d.get(), "BitBtn_update"), Qt::LeftButton);
        seam_->clear();
        QVERIFY(d->save_marked_lines());
        // Only the corrected line is counted. The one stored by the save before is no longer
        // marked and is not sent again.
        QCOMPARE(seam_->texts(), QStringList{QStringLiteral("成功保存1筆明細！！！")});
        QCOMPARE(server_lines(QStringLiteral("W1")).size(), 3);
        seam_->clear();
        QVERIFY(!d->save_marked_lines());
        QCOMPARE(seam_->texts(), QStringList{QStringLiteral("沒有要保存的資料！！！")});
    }

    // A line another workstation changed after the list read it: the save
    // of its change is refused and said, the other's change stays, the line
    // stays marked; its delete is refused too. An unsaved addition is
    // deleted without a server call.
    void line_changed_elsewhere()
    {
        QVERIFY(db_->exec(QStringLiteral("INSERT INTO cocustom_subo (jobno, item, pcs_num, outcode, descr, remark) "
                                         "VALUES ('W2', 1, '1', 'OC1', '茶葉', '原')")));
        auto d = list_dialog(QStringLiteral("W2"));
        QCOMPARE(d->list()->record_count(), 1);
        // The write comes after the list has read the line, so the version in the list is now
        // behind the one on the server.
        QVERIFY(db_->exec(QStringLiteral("UPDATE cocustom_subo SET remark = '別處' WHERE jobno = 'W2'")));
        RecordSet* list = d->list();
        QVERIFY(list->edit());
        list->set_field(QStringLiteral("remark"), QStringLiteral("這裡"));
        // Marked by hand as the line dialog would mark a changed line, so that the list's save
        // picks it up.
        list->set_field(QStringLiteral("idnum"), 2);
        QVERIFY(list->post());
        seam_->clear();
        QVERIFY(d->save_marked_lines());
        QCOMPARE(seam_->texts(), QStringList{QStringLiteral(
                                     "部分明細已被其他工作站修改或刪除，未保存，請重新打開明細後再修改！！！")});
        QCOMPARE(server_lines(QStringLiteral("W2")), QStringList{QStringLiteral("1|茶葉|別處")});
        QCOMPARE(list->field(QStringLiteral("idnum")).toInt(), 2);

        seam_->clear();
        seam_->answer(seam::Yes);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        // The question is answered with Yes, and only then does the server refuse the outdated
        // version, so both texts appear in this order.
        QCOMPARE(seam_->texts(), (QStringList{QStringLiteral("你真的要刪除這條明細嗎？"),
                                              QStringLiteral("此明細已被其他工作站修改，請重新打開明細後再刪除！！！")}));
        QCOMPARE(list->record_count(), 1);
        QCOMPARE(server_lines(QStringLiteral("W2")).size(), 1);

        // An addition never saved: only the list loses it.
        queue_added_line(QStringLiteral("5"));
        QTest::mouseClick(control<QPushButton>(d.get(), "BitBtn_add"), Qt::LeftButton);
        QCOMPARE(list->record_count(), 2);
        // The delete button works on the current record, so the new line is made current first;
        // otherwise the stored one would be deleted.
        QVERIFY(list->locate(QStringLiteral("pcs_num"), QStringLiteral("5")));
        // A call would fail now, and say so.
        QVERIFY(db_->exec(QStringLiteral(
            "REVOKE EXECUTE ON FUNCTION st_kestrova_savedeser20060629 FROM PUBLIC, kestrova_station")));
        seam_->clear();
        seam_->answer(seam::Yes);
        QTest::mouseClick(control<QPushButton>(d.get(), "BitBtn_del"), Qt::LeftButton);
        // The question alone and no error: with the right to the procedure taken away, a call to
        // the server would have added a message.
        QCOMPARE(seam_->texts(), QStringList{QStringLiteral("你真的要刪除這條明細嗎？")});
        QCOMPARE(list->record_count(), 1);
        // A save that fails stores nothing and keeps every mark.
        seam_->clear();
        // Now the save does need the procedure. It fails as a whole and gives false, and the line
        // keeps its mark for another try.
        QVERIFY(!d->save_marked_lines());
        QCOMPARE(seam_->texts(), QStringList{QStringLiteral("保存報關明細出現錯誤，請嘗試重新保存！！！")});
        QCOMPARE(list->field(QStringLiteral("idnum")).toInt(), 2);
        // The database is shared by the whole class, so the right is given back for the tests that
        // follow.
        QVERIFY(db_->exec(QStringLiteral("GRANT EXECUTE ON FUNCTION st_kestrova_savedeser20060629 TO PUBLIC, kestrova_station")));

        // Closing with marked lines asks; Cancel keeps the window.
        seam_->clear();
        seam_->answer(seam::Cancel);
        // close() answers false when the window refuses to close, which is what Cancel must bring
        // about. With No below it closes and the marked change is dropped.
        QVERIFY(!d->close());
        QCOMPARE(seam_->messages().at(0).buttons, seam::Yes | seam::No | seam::Cancel);
        seam_->answer(seam::No);
        QVERIFY(d->close());
    }

    // The menu's free list: a marked line is kept on this workstation as
    // soon as it is marked (a crash loses nothing); closed with No it is
    // still there when the list opens again, coloured; closed after a
    // successful Yes, nothing is kept.
    void menu_list_keeps_its_lines()
    {
        // Kept lines are counted in the program's local database, where the list puts them, and
        // not over the server link.
        QSqlDatabase local = TDataModule_m::instance()->ADOConnection_m();
        {
            auto d = list_dialog(QString());
            QVERIFY(d->menu_mode());
            QVERIFY(!control<QLabel>(d.get(), "Label_jobno")->isVisible());
            // Written out instead of using queue_added_line(), since the free list has no waybill
            // of its own: the number must be typed, and the check that the waybill exists is
            // switched off because M1 is in no manifest.
            seam_->on_dialog([](QDialog* dlg) {
                QTest::qWaitFor([dlg] { auto* a = qobject_cast<Tc_import_adddescrdialog*>(dlg); return a && a->started(); }, 30000);
                dlg->findChild<QCheckBox*>(QStringLiteral("CheckBox_isjobno"))->setChecked(false);
                dlg->findChild<QLineEdit*>(QStringLiteral("Edit_jobno"))->setText(QStringLiteral("M1"));
                fill_line(dlg, QStringLiteral("1"));
                // Set after fill_line() so that nothing there replaces it. The large quantity and
                // the remark with a quote, Simplified characters and an emoji have to come through
                // the local store unchanged.
                dlg->findChild<QLineEdit*>(QStringLiteral("edit_qan"))->setText(QStringLiteral("99999999.9"));
                dlg->findChild<QLineEdit*>(QStringLiteral("Edit_remark"))->setText(QStringLiteral("O'Neil 软件 😀"));
                QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("BitBtn_save")), Qt::LeftButton);
                return int(QDialog::Rejected);
            });
            QTest::mouseClick(control<QPushButton>(d.get(), "BitBtn_add"), Qt::LeftButton);
            QCOMPARE(d->list()->record_count(), 1);
            QCOMPARE(customs_lines::kept_line_count(local), 1);  // kept before any close
            seam_->clear();
            seam_->answer(seam::No);
            QVERIFY(d->close());
        }
        // Counted again after the dialog is destroyed: No declines the save to the server but does
        // not throw the kept line away.
        QCOMPARE(customs_lines::kept_line_count(local), 1);
        {
            auto d = list_dialog(QString());
            RecordSet* list = d->list();
            QCOMPARE(list->record_count(), 1);
            // The mark is kept with the line, so the reopened list still knows it as an addition
            // to be sent.
            QCOMPARE(list->field(QStringLiteral("idnum")).toInt(), 1);
            QCOMPARE(list->field(QStringLiteral("jobno")).toString(), QStringLiteral("M1"));
            QCOMPARE(list->field(QStringLiteral("qan")).value<Decimal>().to_string(), QStringLiteral("99999999.90"));
            QCOMPARE(list->field(QStringLiteral("remark")).toString(), QStringLiteral("O'Neil 软件 😀"));
            // Painted as marked.
            auto* grid = d->findChild<QTableView*>(QStringLiteral("DBEh"));
            QCOMPARE(grid->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0xEC, 0xBF, 0xEB));
            seam_->clear();
            seam_->answer(seam::Yes);
            QVERIFY(d->close());
            // Only the last message is compared, because the question about saving comes before
            // it.
            QCOMPARE(seam_->texts().last(), QStringLiteral("成功保存1筆明細！！！"));
        }
        // Once the server has the line its local copy must go, or the next opening would offer it
        // again as an addition.
        QCOMPARE(customs_lines::kept_line_count(local), 0);
        QCOMPARE(server_lines(QStringLiteral("M1")), QStringList{QStringLiteral("1|茶葉|O'Neil 软件 😀")});
    }

    // Taken down against the order of set-up: the connections and the program that uses the seam
    // go first, then the seam, and last the database they all worked on.
    void cleanupTestCase()
    {
        link_.reset();
        session_.reset();
        seam_.reset();
        db_.reset();
    }
};

// Makes the QApplication that the widgets need and runs the private slots as tests. The moc file
// is included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(tst_customslines_windows)
#include "tst_customslines_windows.moc"
