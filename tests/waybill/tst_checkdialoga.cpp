// Check dialog A against the test network after a real login, driven by
// its objectNames: the two modes, reading a waybill and the refusals of
// each mode, saving with the checker recorded and iskm false, a new waybill
// through "(F7)新增提單", the save checks, the server's refusals, a waybill
// changed or deleted on another workstation, two dialogs saving one waybill,
// the link lost during a save, hostile and over-long text, the field rules
// and lookups, F8 pricing and the price a save asks first, the consignee
// book, closing, and the delete of an administrator.

#include "checkdialogkit.h"
#include "c_import_inter_checkdlg1.h"
#include "datagrid.h"
#include "recordset.h"
#include "rivaltransaction.h"
#include "formregistry.h"
#include "linkstate.h"
#include "logindriver.h"
#include "mainfrm.h"
#include "mainmenu.h"
#include "loginvalues.h"
#include "mycommon.h"
#include "appclock.h"
#include "scriptedseam.h"
#include "serverlink.h"
#include "testserver.h"
#include "trywait.h"
#include "typetext.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <memory>

using namespace checkkit;

namespace {

// Drives the waybill check dialog through its controls and compares what the form shows, what the
// message boxes said and what the server holds. A test logs in with login_as(), gets a dialog from
// open(), reads a waybill, acts on it by key, click or method call, then looks at seam_ for the
// messages and calls stored() for the row. One database, one message seam and, where the user
// allows it, one login session serve the whole class. Rows saved by one test are therefore seen by
// later ones, and several tests rely on the order in which they are declared.
const Attempt clerk{"CLK", "clk1"};  // NA0, group CLERK, network na
const Attempt admin{"ADM", "adm1"};  // NA2, group ADMIN
const Attempt agent{"AGT", "agt1"};  // NA3, an agent station (type 3)

// Waybills of the test network: W-OPEN.. unchecked of NA0, W-CHK checked,
// W-NULL with an empty flag, W-NB0 of the station NB0.
const QString seed_waybills = QStringLiteral(
    "INSERT INTO manifest (jobno, iskm, manino, \"date\", datem, clno, shipp, custno, shipp1, dest, enaddr2, hub, "
    "loc_code, cc, pcs, weig, actual, product, tran_code, tran_name, cnaddr, tel, remark, operator) "
    "SELECT j, k, '', '2026-01-02', '2026-01-03 10:20:30', 'CA1', '甲客戶有限公司', 'NA0', '甲站', 'D1', '甲地', "
    "'H1', l, 'PP', 2, 1.50, 1.20, 'SPX', 'NA1', '甲分撥', a, '02-1', '', 'CLK' "
    "FROM (VALUES ('W-OPEN', false, 'NA0', '臺北市'), ('W-OPEN2', false, 'NA0', ''), ('W-OPEN3', false, 'NA0', ''), "
    "('W-OPEN4', false, 'NA0', ''), ('W-OPEN5', false, 'NA0', ''), ('W-OPEN6', false, 'NA0', ''), "
    "('W-CHK', true, 'NA0', ''), ('W-NULL', NULL, 'NA0', ''), ('W-NB0', false, 'NB0', ''), "
    "('W-DEL', true, 'NA0', ''), ('W-CHK2', true, 'NA0', ''), ('W-PR1', false, 'NA0', ''), "
    "('W-PR2', false, 'NA0', ''), ('W-PR3', false, 'NA0', ''), ('W-PR4', false, 'NA0', ''), "
    "('W-PR5', false, 'NA0', ''), ('W-PR6', false, 'NA0', ''), ('W-PR7', false, 'NA0', ''), "
    "('W-PR8', false, 'NA0', ''), ('W-PR9', false, 'NA0', ''), ('W-PR10', false, 'NA0', ''), "
    "('W-PR11', false, 'NA0', '')) v(j, k, l, a)");

// Quote files: CA2 pays 12.34 a waybill (file 901), CA3 5.00 a piece (902),
// CA4 by weight on the route H1 to D1 (903: 10.00 for the first kg, 2.00
// for every started kg above), all kept at NA0; CA1 has none.
const QString seed_quote_files = QStringLiteral(
    "INSERT INTO quoteno (quoteno, quotename, quotetype, price, quote_area, loc_code) VALUES "
    "(901, '每票', 'B', 12.34, '', 'NA0'), (902, '每件', 'C', 5.00, '', 'NA0'), (903, '重量', 'A', 0, 'ZA', 'NA0');"
    "INSERT INTO area_dest (hub, area, ename, cname) VALUES ('ZA', 'Q1', 'D1', '甲地');"
    "INSERT INTO quote (quoteno, clno, type, dest, wt_break1, wt_break2, hub, igram, iunit, ngram, nunit, isseal, "
    "sealquote) VALUES (903, '', '', 'Q1', 0, 100, 'H1', 1, 10, 1, 2, false, 0);"
    "CREATE TEMP TABLE c2 AS SELECT * FROM cust WHERE clno = 'CA1';"
    "UPDATE c2 SET clno = 'CA2', chname = '乙二客戶', discnt = 901;"
    "INSERT INTO cust SELECT * FROM c2;"
    "UPDATE c2 SET clno = 'CA3', chname = '丙三客戶', discnt = 902;"
    "INSERT INTO cust SELECT * FROM c2;"
    "UPDATE c2 SET clno = 'CA4', chname = '丁四客戶', discnt = 903;"
    "INSERT INTO cust SELECT * FROM c2");

// The dialog active again after a modal list was answered.
void back_to(QWidget* d)
{
    // Focus checks and keys without a target go to the focus widget of the active window, so after
    // a modal list has closed the dialog must be made active before either is used.
    QApplication::setActiveWindow(d);
    QCoreApplication::processEvents();
}

// A modal list (the code/name lookup, the consignee list) answered by
// choosing the row whose `field` is `value` with Enter, or with Esc when no
// row is; what it listed in `field` goes to `listed`.
ScriptedSeam::DialogHandler choose_row(const QString& field, const QString& value, QStringList* listed)
{
    // The handler copies the field and the value, but holds `listed` as a bare pointer, so the
    // caller's list has to live until the dialog has been answered.
    return [field, value, listed](QDialog* d) {
        QApplication::setActiveWindow(d);
        QCoreApplication::processEvents();
        auto* grid = d->findChild<DataGrid*>(QStringLiteral("DBEh"));
        const RecordSet* rows = grid ? grid->record_set() : nullptr;
        int row = -1;
        // A missing grid or record set leaves the loop without a pass and the row at -1, which
        // leads to Esc below.
        for (int i = 0; rows && i < rows->record_count(); ++i) {
            const QString v = rows->value(i, field).toString();
            if (listed)
                *listed << v;
            // The first match is the one chosen, yet the loop runs on so that `listed` receives
            // every row.
            if (v == value && row < 0)
                row = i;
        }
        if (row < 0 || !grid) {
            // Esc goes to the grid when there is one, as it would from a user, and to the dialog
            // itself otherwise. Either way the modal loop ends and the test does not hang.
            QTest::keyClick(grid ? static_cast<QWidget*>(grid) : d, Qt::Key_Escape);
            return d->result();
        }
        grid->setFocus(Qt::OtherFocusReason);
        // Enter chooses the current row, so the current row must be set, and the resulting events
        // handled, before the key is sent. The cast is needed because `rows` was taken as a
        // pointer to const.
        const_cast<RecordSet*>(rows)->set_current(row);
        QCoreApplication::processEvents();
        QTest::keyClick(grid, Qt::Key_Return);
        return d->result();
    };
}

}  // namespace

// Holds what the tests have in common. W-OPEN2 serves as the scratch waybill: many tests fill in
// its form, but each save tried on it is refused, so it keeps its seeded state, including the
// blank Chinese address that the phone lookup needs. Waybills that do get saved mostly have a
// number of their own.
class TestCheckDialogA : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    // Answers the message boxes from a queue, answers modal dialogs through a handler and records
    // the texts shown. The session is started with a reference to it, so it has to outlive
    // session_.
    std::unique_ptr<ScriptedSeam> seam_;
    // The login that is running, kept from test to test as long as the same user with the same
    // kind of session is wanted.
    std::unique_ptr<ProgramSession> session_;
    // The user session_ was started for; login_as() compares it to decide whether the session can
    // be used again.
    QString user_;

    // Makes `who` the logged-in user, with or without the main window. A session that already fits
    // is kept, because a real login costs time; only its messages are cleared and the link is
    // marked as up. Otherwise the old session is ended first, the global login state is reset and
    // a new session started. Returns false, with the recorded messages written as a warning, when
    // the login fails.
    bool login_as(const Attempt& who, bool with_window = false)
    {
        if (session_ && user_ == who.userid && bool(session_->window) == with_window) {
            seam_->clear();
            LinkState::instance().set_online(true);
            return true;
        }
        // The old session must be gone before the login state is reset and the next one is built,
        // since both sessions would work on the same global state.
        session_.reset();
        reset_login_state();
        session_ = std::make_unique<ProgramSession>();
        ProgramSession::Options options;
        options.with_window = with_window;
        if (!session_->start(*db_, *seam_, who, options)) {
            qWarning() << "login failed:" << seam_->texts();
            return false;
        }
        user_ = who.userid;
        // Messages from the login itself are dropped, so a test can compare the whole list of
        // texts with what it caused.
        seam_->clear();
        return true;
    }

    // Creates the dialog through the form registry, as the program does, with mode 1 for checking
    // and 0 for modifying. Returns null when the form cannot be created or its window never
    // appears, so callers test the pointer before they use it.
    std::unique_ptr<Tc_import_inter_checkdialog1> open(bool check_mode)
    {
        FormArgs args;
        args.mode = check_mode ? 1 : 0;
        std::unique_ptr<Tc_import_inter_checkdialog1> d(qobject_cast<Tc_import_inter_checkdialog1*>(
            form_registry::create(Tc_import_inter_checkdialog1::form_name, args)));
        if (!d)
            return d;
        // The unique_ptr owns the dialog. If closing deleted it, the pointer would delete it a
        // second time, and the closing test could not ask whether it is still visible.
        d->setAttribute(Qt::WA_DeleteOnClose, false);
        d->show();
        if (!QTest::qWaitForWindowExposed(d.get()))
            d.reset();
        else {
            // The window has to be active for the focus to be inside it; key() and focus_name()
            // both depend on that.
            QApplication::setActiveWindow(d.get());
            QCoreApplication::processEvents();
        }
        return d;
    }

    // Reads the row as the superuser, outside the program's own connection. `columns` goes into
    // the statement as SQL, so it may hold casts and expressions on the alias m, while the number
    // is bound. Columns are joined with "|", NULL reads "<null>", and a waybill that does not
    // exist gives an empty string, which the delete tests compare against.
    QString stored(const QString& jobno, const QString& columns)
    {
        return rows_of_sql(*db_, QStringLiteral("SELECT %1 FROM manifest m WHERE m.jobno = ?").arg(columns), {jobno})
            .join(QLatin1Char('\n'));
    }

    // A loaded waybill's remaining required fields, so that F2 saves.
    void complete(QWidget* d)
    {
        // setText() replaces the values without any key press, so the form is filled in one go and
        // the focus stays where it was.
        control<QLineEdit>(d, "dbedit_clno")->setText(QStringLiteral("CA1"));
        control<QLineEdit>(d, "dbEdit_custno")->setText(QStringLiteral("NA0"));
        control<QLineEdit>(d, "dbedit_dest")->setText(QStringLiteral("D1"));
        control<QComboBox>(d, "ComboBox_hub")->setEditText(QStringLiteral("H1"));
        control<QLineEdit>(d, "edit_weig")->setText(QStringLiteral("2.00"));
        control<QLineEdit>(d, "Edit_actual")->setText(QStringLiteral("1.00"));
    }

private slots:
    void initTestCase()
    {
        QString why;
        // Everything here needs the test server. A failure in this function makes the test
        // framework skip all the test functions, so the cause is reported once.
        QVERIFY2(testserver::available(&why), qPrintable(why));
        for (const char* name : {"QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS"})
            qunsetenv(name);
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        QString error;
        // The waybills come before the quote files and both before the login, so the session
        // starts on a complete database.
        QVERIFY2(db_->exec(seed_waybills, &error), qPrintable(error));
        QVERIFY2(db_->exec(seed_quote_files, &error), qPrintable(error));
        seam_ = std::make_unique<ScriptedSeam>();
        QVERIFY(login_as(clerk));
    }

    void cleanupTestCase()
    {
        // The session uses the seam and the database, so it goes first and the database goes last.
        session_.reset();
        seam_.reset();
        db_.reset();
        reset_login_state();
    }

    // Runs before every test function and every data row. It clears recorded messages and marks
    // the link as up, so a test that lost the link or left texts behind does not disturb the next.
    void init()
    {
        if (session_)
            seam_->clear();
        LinkState::instance().set_online(true);
    }

    void opens_in_each_mode_data()
    {
        QTest::addColumn<bool>("check");
        QTest::newRow("check") << true;
        QTest::newRow("modify") << false;
    }
    void opens_in_each_mode()
    {
        QFETCH(bool, check);
        QVERIFY(login_as(clerk));
        // The dialog is registered under its own name with tag 1; open() finds it by that name.
        QVERIFY(form_registry::has(QStringLiteral("c_import_inter_checkdialog1"), 1));
        auto d = open(check);
        QVERIFY(d);
        QCOMPARE(d->objectName(), QStringLiteral("c_import_inter_checkdialog1"));
        QCOMPARE(d->windowTitle(), check ? QStringLiteral("提單檢核") : QStringLiteral("提單修改"));
        // F5 and F6 start ticked in check mode and unticked in modify mode.
        QCOMPARE(control<QCheckBox>(d.get(), "CheckBox_F5")->isChecked(), check);
        QCOMPARE(control<QCheckBox>(d.get(), "CheckBox_F6")->isChecked(), check);
        QVERIFY(!control<QCheckBox>(d.get(), "CheckBox_F7")->isChecked());
        QVERIFY(control<QCheckBox>(d.get(), "CheckBox_F8")->isVisible());
        QVERIFY(!control<QCheckBox>(d.get(), "CheckBox_F11")->isChecked());
        // Deleting belongs to modify mode and the station code is open to change only there, so
        // the two controls are enabled together.
        QCOMPARE(control<QPushButton>(d.get(), "BitBtn_del")->isEnabled(), !check);
        QCOMPARE(control(d.get(), "dbEdit_custno")->isEnabled(), !check);
        // Check mode proposes today's date as the manifest number; modify mode starts with an
        // empty one.
        QCOMPARE(text_of(d.get(), "dbedit_manino"), check ? date_yyyymmdd(app_now().date()) : QString());
        QCOMPARE(text_of(d.get(), "dbcombobox_cc"), QStringLiteral("PP"));
        QCOMPARE(text_of(d.get(), "dbcombobox_product"), QStringLiteral("DOX"));
        QCOMPARE(text_of(d.get(), "Edit_pcs"), QStringLiteral("1"));
        // Currency and collect amount stay disabled while the payment is "PP";
        // save_checks_send_nothing() shows "CC" enabling the amount.
        QVERIFY(!control(d.get(), "dbcombobox_cur")->isEnabled());
        QVERIFY(!control(d.get(), "edit_cc")->isEnabled());
        QCOMPARE(control<QComboBox>(d.get(), "ComboBox_hub")->findText(QStringLiteral("H1")), 0);
        // The customs item lines are not part of this build.
        QVERIFY(!control(d.get(), "BitBtn_add")->isEnabled());
        QVERIFY(!control(d.get(), "BitBtn_print")->isEnabled());
        QVERIFY(!d->is_loaded());
        // F-keys toggle their boxes from anywhere in the window.
        control(d.get(), "dbedit_remark")->setFocus();
        key(Qt::Key_F7);
        QVERIFY(control<QCheckBox>(d.get(), "CheckBox_F7")->isChecked());
        // F5 starts ticked in check mode and unticked in modify mode, so after one press it shows
        // the opposite of `check`.
        key(Qt::Key_F5);
        QCOMPARE(control<QCheckBox>(d.get(), "CheckBox_F5")->isChecked(), !check);
        QCOMPARE(seam_->texts(), QStringList());
    }

    void each_mode_refuses_the_other_state_data()
    {
        QTest::addColumn<bool>("check");
        QTest::addColumn<QString>("jobno");
        QTest::addColumn<QString>("message");
        // In check mode a waybill with iskm true is refused, in modify mode one with false or
        // NULL. NULL therefore counts as unchecked, and W-NULL is there to hold that rule.
        QTest::newRow("check, checked") << true << "W-CHK" << "此提單已檢核！！！";
        QTest::newRow("modify, unchecked") << false << "W-OPEN" << "此提單未檢核！！！";
        QTest::newRow("modify, empty flag") << false << "W-NULL" << "此提單未檢核！！！";
        QTest::newRow("check, missing") << true << "W-NONE" << "此提單不存在！！！";
        QTest::newRow("modify, missing") << false << "W-NONE" << "此提單不存在！！！";
    }
    void each_mode_refuses_the_other_state()
    {
        QFETCH(bool, check);
        QFETCH(QString, jobno);
        QFETCH(QString, message);
        QVERIFY(login_as(clerk));
        auto d = open(check);
        QVERIFY(d);
        read_waybill(d.get(), jobno);
        // Exactly one message may appear. The refusal must also leave nothing of the row behind:
        // the number is emptied and focused for the next try, and the customer stays blank.
        QCOMPARE(seam_->texts(), QStringList{message});
        QCOMPARE(seam_->messages().first().title, QStringLiteral("警告"));
        QVERIFY(!d->is_loaded());
        QCOMPARE(text_of(d.get(), "Edit_jobno"), QString());
        QCOMPARE(focus_name(), QStringLiteral("Edit_jobno"));
        QCOMPARE(text_of(d.get(), "dbedit_clno"), QString());
    }

    // Passing through the number of the waybill on the screen keeps what was
    // typed; another number reads that waybill.
    void passing_through_the_number_keeps_the_input()
    {
        // The number field reads a waybill when it is left, so without this rule a mere Tab
        // through it would load the row again and wipe out unsaved input.
        QVERIFY(login_as(clerk));
        auto d = open(true);
        QVERIFY(d);
        read_waybill(d.get(), QStringLiteral("W-OPEN2"));
        QVERIFY(d->is_loaded());
        control<QLineEdit>(d.get(), "dbedit_remark")->setText(QStringLiteral("typed"));
        // Here the number is not touched at all; the field only gains and loses the focus.
        control(d.get(), "Edit_jobno")->setFocus(Qt::TabFocusReason);
        key(Qt::Key_Tab);
        QCOMPARE(text_of(d.get(), "dbedit_remark"), QStringLiteral("typed"));
        // Here it is typed again in lower case. It names the waybill already loaded, so the
        // comparison must ignore case and the remark must survive.
        type_into(d.get(), "Edit_jobno", QStringLiteral("w-open2"));
        key(Qt::Key_Return);
        QCOMPARE(text_of(d.get(), "dbedit_remark"), QStringLiteral("typed"));
        // A different number does replace the form, and W-OPEN3's empty remark takes the place of
        // "typed".
        read_waybill(d.get(), QStringLiteral("W-OPEN3"));
        QCOMPARE(text_of(d.get(), "Edit_jobno"), QStringLiteral("W-OPEN3"));
        QVERIFY(text_of(d.get(), "dbedit_remark") != QLatin1String("typed"));
        QCOMPARE(seam_->texts(), QStringList());
    }

    void check_mode_reads_and_saves_with_the_checker()
    {
        QVERIFY(login_as(clerk));
        auto d = open(true);
        QVERIFY(d);
        // Typed in lower case, found, and then shown as the row spells it.
        read_waybill(d.get(), QStringLiteral("w-open"));
        QCOMPARE(seam_->texts(), QStringList());
        QVERIFY(d->is_loaded());
        QCOMPARE(text_of(d.get(), "Edit_jobno"), QStringLiteral("W-OPEN"));
        QCOMPARE(text_of(d.get(), "dbedit_clno"), QStringLiteral("CA1"));
        QCOMPARE(text_of(d.get(), "dbedit_shipp1"), QStringLiteral("甲站"));
        QCOMPARE(text_of(d.get(), "dbedit_deli_code"), QStringLiteral("NA1"));
        QCOMPARE(text_of(d.get(), "ComboBox_hub"), QStringLiteral("H1"));
        QCOMPARE(text_of(d.get(), "edit_weig"), QStringLiteral("1.50"));
        QCOMPARE(text_of(d.get(), "Edit_pcs"), QStringLiteral("2"));
        // A row without a manifest number keeps check mode's own.
        QCOMPARE(text_of(d.get(), "dbedit_manino"), date_yyyymmdd(app_now().date()));
        // The Chinese address is there: no consignee lookup by phone.
        QVERIFY(!control<QCheckBox>(d.get(), "CheckBox_F6")->isChecked());

        // The goods code is set here because it must still be in the form after the save, when the
        // customer is already blank.
        control<QLineEdit>(d.get(), "dbedit_prodno")->setText(QStringLiteral("P2"));
        control<QLineEdit>(d.get(), "edit_charge")->setText(QStringLiteral("10.10"));
        control<QLineEdit>(d.get(), "edit_ins")->setText(QStringLiteral("0.20"));
        control<QLineEdit>(d.get(), "edit_other")->setText(QStringLiteral("0.30"));
        // setText() does not stand for a user leaving the amount, so the total is asked for
        // explicitly: 10.10 + 0.20 + 0.30 = 10.60.
        d->recompute_total();
        QCOMPARE(text_of(d.get(), "edit_total_charge"), QStringLiteral("10.60"));
        control(d.get(), "dbedit_remark")->setFocus();
        key(Qt::Key_F2);
        QCOMPARE(seam_->texts(), QStringList());
        // iskm stays false after a save in check mode. What records the check is the user in
        // recountry and a filled checkdate, so the waybill can be read in check mode again, as
        // later tests do with W-OPEN. The seeded blank manino now holds the date that the form
        // proposed.
        QCOMPARE(stored(QStringLiteral("W-OPEN"),
                        QStringLiteral("m.iskm, m.recountry, m.operator, m.checkdate IS NOT NULL, m.charge::text, "
                                       "m.total_charge::text, m.prodno, m.loc_code, m.bagno, m.manino")),
                 QStringLiteral("false|CLK|CLK|true|10.10|10.60|P2|NA0|na|") + date_yyyymmdd(app_now().date()));
        // Ready for the next waybill: the route and the goods code stay.
        QVERIFY(!d->is_loaded());
        QCOMPARE(text_of(d.get(), "Edit_jobno"), QString());
        QCOMPARE(text_of(d.get(), "dbedit_clno"), QString());
        QCOMPARE(text_of(d.get(), "ComboBox_hub"), QStringLiteral("H1"));
        QCOMPARE(text_of(d.get(), "dbedit_prodno"), QStringLiteral("P2"));
        QCOMPARE(focus_name(), QStringLiteral("Edit_jobno"));
    }

    // An amount too large to be held is refused before anything is sent
    // (it would go out as 0 and be reported as saved); the input stays.
    void an_amount_too_large_is_refused()
    {
        QVERIFY(login_as(clerk));
        auto d = open(true);
        QVERIFY(d);
        read_waybill(d.get(), QStringLiteral("w-open"));
        QVERIFY(d->is_loaded());
        // The row version is noted along with the cost, so the comparison after the refusal covers
        // more than the amount itself.
        const QString before = stored(QStringLiteral("W-OPEN"), QStringLiteral("m.row_version, m.cost::text"));
        const QString typed = QStringLiteral("99999999999999999.99");
        control<QLineEdit>(d.get(), "edit_cost")->setText(typed);
        // Called directly, because the return value is part of what is tested: false means that
        // nothing was saved.
        QVERIFY(!d->check_and_save());
        QCOMPARE(seam_->texts(), QStringList{QStringLiteral("數值超出範圍！！！")});
        QCOMPARE(stored(QStringLiteral("W-OPEN"), QStringLiteral("m.row_version, m.cost::text")), before);
        // The text stays exactly as typed and has the focus, so the user can correct it instead of
        // finding a 0.
        QCOMPARE(text_of(d.get(), "edit_cost"), typed);
        QCOMPARE(focus_name(), QStringLiteral("edit_cost"));
        QVERIFY(d->is_loaded());
    }

    // A click on "保存(F2)" leaves the number first: the typed waybill is
    // read, then saved as read.
    void a_click_on_save_reads_the_typed_number_first()
    {
        QVERIFY(login_as(clerk));
        // The remark "as read" is the evidence. Had the save run before the number was read, the
        // form would have had no such remark to send, and the row could not come out with it and
        // the checker together.
        QVERIFY(db_->exec(QStringLiteral("INSERT INTO manifest (jobno, iskm, clno, custno, dest, hub, loc_code, cc, "
                                         "pcs, weig, actual, product, remark) VALUES ('W-CLICK', false, 'CA1', 'NA0', "
                                         "'D1', 'H1', 'NA0', 'PP', 1, 1, 1, 'SPX', 'as read')")));
        auto d = open(true);
        QVERIFY(d);
        // No Enter follows, so the waybill is not yet read when the button is clicked.
        type_into(d.get(), "Edit_jobno", QStringLiteral("W-CLICK"));
        QTest::mouseClick(control<QPushButton>(d.get(), "BitBtn_save"), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(seam_->texts(), QStringList());
        QCOMPARE(stored(QStringLiteral("W-CLICK"), QStringLiteral("m.remark, m.recountry, m.iskm")),
                 QStringLiteral("as read|CLK|false"));
        QVERIFY(!d->is_loaded());
    }

    void a_new_waybill_is_saved_with_the_users_station_data()
    {
        // The answer is carried as an int in the test data and turned back into a seam::Button
        // where it is queued.
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(seam::Yes);
        QTest::newRow("no") << int(seam::No);
    }
    void a_new_waybill_is_saved_with_the_users_station()
    {
        QFETCH(int, answer);
        QVERIFY(login_as(clerk));
        auto d = open(true);
        QVERIFY(d);
        // A waybill of another station read first.
        read_waybill(d.get(), QStringLiteral("W-NB0"));
        QVERIFY2(d->is_loaded(), qPrintable(seam_->texts().join(',')));
        // F3 drops the loaded waybill without a save, and F7 then ticks the box for new waybills,
        // which puts the user's own station in the form.
        key(Qt::Key_F3);
        QVERIFY(!d->is_loaded());
        key(Qt::Key_F7);
        QCOMPARE(text_of(d.get(), "dbEdit_custno"), QStringLiteral("NA0"));
        // The answer is queued before the number is read, because the question is raised while the
        // field is being left and the call does not return until it is answered.
        seam_->answer(seam::Button(answer));
        const QString jobno = answer == seam::Yes ? QStringLiteral("W-NEW") : QStringLiteral("W-NEW-NO");
        read_waybill(d.get(), jobno);
        QCOMPARE(seam_->texts(), QStringList{"提單不存在，是否新增？"});
        // The default button is No, so a mistyped number confirmed by a stray Enter creates
        // nothing.
        QCOMPARE(seam_->messages().first().default_button, seam::No);
        if (answer != seam::Yes) {
            QVERIFY(!d->is_loaded());
            QCOMPARE(text_of(d.get(), "Edit_jobno"), QString());
            return;
        }
        QVERIFY(d->is_loaded());
        QCOMPARE(focus_name(), QStringLiteral("dbedit_refno"));
        // A new waybill starts without the fields a save demands, so they are filled before F2.
        complete(d.get());
        seam_->clear();
        key(Qt::Key_F2);
        QCOMPARE(seam_->texts(), QStringList());
        QCOMPARE(stored(jobno, QStringLiteral("m.loc_code, m.custno, m.iskm, m.recountry")),
                 QStringLiteral("NA0|NA0|false|CLK"));
    }

    void save_checks_send_nothing()
    {
        QVERIFY(login_as(clerk));
        auto d = open(true);
        QVERIFY(d);
        read_waybill(d.get(), QStringLiteral("W-OPEN2"));
        QVERIFY(d->is_loaded());
        // The whole row as text, so a change to any column would show, not just to the ones this
        // test touches.
        const QString before = stored(QStringLiteral("W-OPEN2"), QStringLiteral("m::text"));
        // "CC" enables the collect amount; 0 is refused.
        type_into(d.get(), "dbcombobox_cc", QStringLiteral("cc"));
        key(Qt::Key_Tab);
        QCOMPARE(text_of(d.get(), "dbcombobox_cc"), QStringLiteral("CC"));
        QVERIFY(control(d.get(), "edit_cc")->isEnabled());
        QCOMPARE(text_of(d.get(), "dbcombobox_cur"), QStringLiteral("RMB"));
        key(Qt::Key_F2);
        QCOMPARE(seam_->texts(), QStringList{"到付款不能為0！！！"});
        QCOMPARE(focus_name(), QStringLiteral("edit_cc"));
        QCOMPARE(stored(QStringLiteral("W-OPEN2"), QStringLiteral("m::text")), before);
        QVERIFY(d->is_loaded());

        // Back to "PP": currency and collect amount emptied and disabled.
        type_into(d.get(), "dbcombobox_cc", QStringLiteral("PP"));
        key(Qt::Key_Tab);
        QVERIFY(!control(d.get(), "edit_cc")->isEnabled());
        QCOMPARE(text_of(d.get(), "dbcombobox_cur"), QString());
        QCOMPARE(text_of(d.get(), "edit_cc"), QStringLiteral("0.00"));

        seam_->clear();
        // The payment is "PP" again and its check passes, so the save gets as far as the actual
        // weight.
        control<QLineEdit>(d.get(), "Edit_actual")->setText(QStringLiteral("0"));
        key(Qt::Key_F2);
        QCOMPARE(seam_->texts(), QStringList{"實重不能為0！！！"});
        QCOMPARE(stored(QStringLiteral("W-OPEN2"), QStringLiteral("m::text")), before);
    }

    void an_unknown_customer_keeps_the_form_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("message");
        // Both the sender and the collect customer are looked up, and each has its own message.
        // Otherwise the two rows expect the same behaviour.
        QTest::newRow("customer") << "dbedit_clno" << "客戶代號不存在！！！";
        QTest::newRow("collect customer") << "Edit_sdaddr2" << "到付客戶不存在！！！";
    }
    void an_unknown_customer_keeps_the_form()
    {
        QFETCH(QString, box);
        QFETCH(QString, message);
        QVERIFY(login_as(clerk));
        auto d = open(true);
        QVERIFY(d);
        read_waybill(d.get(), QStringLiteral("W-OPEN3"));
        control<QLineEdit>(d.get(), qPrintable(box))->setText(QStringLiteral("ZZ9"));
        control<QLineEdit>(d.get(), "dbedit_remark")->setText(QStringLiteral("kept"));
        key(Qt::Key_F2);
        // Two messages in this order: the reason, then the general one that the waybill was not
        // saved.
        QCOMPARE(seam_->texts(), (QStringList{message, "無法保存提單，請重新保存！！！"}));
        QVERIFY(d->is_loaded());
        QCOMPARE(text_of(d.get(), "Edit_jobno"), QStringLiteral("W-OPEN3"));
        QCOMPARE(text_of(d.get(), "dbedit_remark"), QStringLiteral("kept"));
        // recountry is still NULL, so no check has been recorded. This holds only while no earlier
        // test has saved W-OPEN3; every_field_reaches_its_column() does so later.
        QCOMPARE(stored(QStringLiteral("W-OPEN3"), QStringLiteral("m.clno, m.recountry")), QStringLiteral("CA1|<null>"));
    }

    // Another workstation changed or deleted the waybill after it was read
    // here: the save is refused and the form keeps what was typed.
    void a_stale_save_is_refused_data()
    {
        QTest::addColumn<QString>("rival");
        QTest::addColumn<QString>("after");
        // The statement runs behind the dialog's back. In the "deleted" row `after` is empty
        // because stored() gives an empty string when there is no row.
        QTest::newRow("changed") << "UPDATE manifest SET remark = 'rival' WHERE jobno = 'W-OPEN4'" << "rival";
        QTest::newRow("deleted") << "DELETE FROM manifest WHERE jobno = 'W-OPEN4'" << "";
    }
    void a_stale_save_is_refused()
    {
        QFETCH(QString, rival);
        QFETCH(QString, after);
        QVERIFY(login_as(clerk));
        // The waybill is made afresh for each data row, since the first leaves it with the rival's
        // remark and the second removes it.
        QVERIFY(db_->exec(QStringLiteral("DELETE FROM manifest WHERE jobno = 'W-OPEN4';"
                                         "INSERT INTO manifest (jobno, iskm, clno, custno, dest, hub, loc_code, cc, "
                                         "pcs, weig, actual, product, remark) VALUES ('W-OPEN4', false, 'CA1', 'NA0', "
                                         "'D1', 'H1', 'NA0', 'PP', 1, 1, 1, 'SPX', 'old')")));
        auto d = open(true);
        QVERIFY(d);
        read_waybill(d.get(), QStringLiteral("W-OPEN4"));
        QVERIFY(d->is_loaded());
        control<QLineEdit>(d.get(), "dbedit_remark")->setText(QStringLiteral("mine"));
        // The order matters: the rival acts after the read and before F2, so the form holds a
        // state the server no longer has.
        QVERIFY(db_->exec(rival));
        key(Qt::Key_F2);
        // Only the number of messages and the last text are fixed; the first, with the reason, is
        // left open.
        QCOMPARE(seam_->texts().size(), 2);
        QCOMPARE(seam_->texts().last(), QStringLiteral("無法保存提單，請重新保存！！！"));
        QVERIFY(d->is_loaded());
        QCOMPARE(text_of(d.get(), "dbedit_remark"), QStringLiteral("mine"));
        // The rival's result stands: the remark is not overwritten, and a deleted waybill is not
        // brought back by the save.
        QCOMPARE(stored(QStringLiteral("W-OPEN4"), QStringLiteral("m.remark")), after);
    }

    void two_dialogs_save_one_waybill()
    {
        QVERIFY(login_as(clerk));
        // Both dialogs share one session. The refusal of the second save must therefore come from
        // comparing the row with what was read, and not from a difference between users or
        // connections.
        auto first = open(true);
        auto second = open(true);
        QVERIFY(first && second);
        // read_waybill() ends with Enter to the focused control, so the right dialog has to be
        // active before each read.
        QApplication::setActiveWindow(first.get());
        read_waybill(first.get(), QStringLiteral("W-OPEN5"));
        QApplication::setActiveWindow(second.get());
        read_waybill(second.get(), QStringLiteral("W-OPEN5"));
        QVERIFY(first->is_loaded() && second->is_loaded());
        control<QLineEdit>(first.get(), "dbedit_remark")->setText(QStringLiteral("first"));
        control<QLineEdit>(second.get(), "dbedit_remark")->setText(QStringLiteral("second"));
        // The first save changes the row, which makes the second dialog's copy stale although it
        // was current a moment before.
        QVERIFY(first->check_and_save());
        QCOMPARE(seam_->texts(), QStringList());
        QVERIFY(!second->check_and_save());
        QCOMPARE(seam_->texts().last(), QStringLiteral("無法保存提單，請重新保存！！！"));
        QCOMPARE(stored(QStringLiteral("W-OPEN5"), QStringLiteral("m.remark")), QStringLiteral("first"));
        QCOMPARE(text_of(second.get(), "dbedit_remark"), QStringLiteral("second"));
    }

    // Another workstation saves the waybill at the moment this one does: ours
    // waits for its lock, then finds the row changed and is refused.
    void a_save_at_the_same_moment_waits_and_is_told()
    {
        QVERIFY(login_as(clerk));
        QVERIFY(db_->exec(QStringLiteral("INSERT INTO manifest (jobno, iskm, clno, custno, dest, hub, loc_code, cc, "
                                         "pcs, weig, actual, product, remark) VALUES ('W-RACE', false, 'CA1', 'NA0', "
                                         "'D1', 'H1', 'NA0', 'PP', 1, 1, 1, 'SPX', 'old')")));
        auto d = open(true);
        QVERIFY(d);
        read_waybill(d.get(), QStringLiteral("W-RACE"));
        QVERIFY(d->is_loaded());
        control<QLineEdit>(d.get(), "dbedit_remark")->setText(QStringLiteral("mine"));
        RivalTransaction rival(*db_, QStringLiteral("UPDATE manifest SET remark = 'rival' WHERE jobno = 'W-RACE'"));
        // The save may start only once the rival has reached its waiting state; earlier, ours
        // could come first and the race would not be tested.
        QTRY_VERIFY(rival.wait_started());
        QVERIFY(!d->check_and_save());
        rival.join();
        // Without this check the test could pass although the rival had finished before our save.
        // It is asked after join(), when the rival is done.
        QVERIFY(rival.waited_on());
        QCOMPARE(seam_->texts().last(), QStringLiteral("無法保存提單，請重新保存！！！"));
        QCOMPARE(stored(QStringLiteral("W-RACE"), QStringLiteral("m.remark")), QStringLiteral("rival"));
        QCOMPARE(text_of(d.get(), "dbedit_remark"), QStringLiteral("mine"));
    }

    void the_link_lost_during_a_save_keeps_the_input()
    {
        QVERIFY(login_as(clerk));
        auto d = open(true);
        QVERIFY(d);
        read_waybill(d.get(), QStringLiteral("W-OPEN6"));
        QVERIFY(d->is_loaded());
        control<QLineEdit>(d.get(), "dbedit_remark")->setText(QStringLiteral("typed"));
        // Ends the server side of every connection of the station user to this database. The
        // dialog still believes in its link and notices the loss only when it sends the save. The
        // superuser's own connection is left out, otherwise the statement would cut itself off.
        QVERIFY(db_->exec(QStringLiteral("SELECT pg_terminate_backend(a.pid) FROM pg_stat_activity a "
                                         "WHERE a.datname = current_database() AND a.pid <> pg_backend_pid() "
                                         "AND a.usename = '%1'")
                              .arg(testserver::station_user)));
        // The answers are queued beforehand because the boxes appear inside check_and_save(),
        // which would otherwise have nobody to answer them.
        seam_->answer(seam::No);
        seam_->answer(seam::Ok);
        seam_->answer(seam::Ok);
        QVERIFY(!d->check_and_save());
        QVERIFY(seam_->texts().contains(QStringLiteral("無法保存提單，請重新保存！！！")));
        QVERIFY(d->is_loaded());
        QCOMPARE(text_of(d.get(), "dbedit_remark"), QStringLiteral("typed"));
        // The seeded remark is empty and recountry is NULL, hence "|<null>": nothing of the failed
        // save has reached the row.
        QCOMPARE(stored(QStringLiteral("W-OPEN6"), QStringLiteral("m.remark, m.recountry")), QStringLiteral("|<null>"));
        // Reconnected, the same form saves.
        session_.reset();
        // With the session gone and the name cleared, login_as() cannot take the old one for
        // usable and logs in again, so later tests do not run on the terminated connection.
        user_.clear();
        QVERIFY(login_as(clerk));
    }

    void hostile_and_long_text_is_stored_as_the_server_counts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // Text that fits must come back unchanged, quotes, percent sign and underscore included.
        QTest::newRow("quotes and percent") << "O'Brien \"50%\" _x" << "O'Brien \"50%\" _x";
        QTest::newRow("Chinese") << "臺北市信義路五段7號" << "臺北市信義路五段7號";
        QTest::newRow("outside Big5") << "𠀀𡃁 emoji 😀" << "𠀀𡃁 emoji 😀";
        // The remark column holds 200 characters.
        QTest::newRow("over-long") << QString(210, QLatin1Char('x')) << QString(200, QLatin1Char('x'));
        QTest::newRow("over-long Chinese") << QString(205, QChar(0x9577)) << QString(200, QChar(0x9577));
        // This character takes two UTF-16 units. 201 of them are 402 units and must be cut to 200
        // characters, that is 400 units. A limit counted in QString length would stop at 100
        // characters, and a cut at an odd unit would split a pair.
        QTest::newRow("over-long outside Big5")
            << QString(QStringLiteral("𠀀")).repeated(201) << QString(QStringLiteral("𠀀")).repeated(200);
    }
    void hostile_and_long_text_is_stored_as_the_server_counts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QVERIFY(login_as(clerk));
        // W-OPEN is used for every data row, so it is put back to unchecked first.
        QVERIFY(db_->exec(QStringLiteral("UPDATE manifest SET iskm = false, row_version = row_version + 1 "
                                         "WHERE jobno = 'W-OPEN'")));
        auto d = open(true);
        QVERIFY(d);
        read_waybill(d.get(), QStringLiteral("W-OPEN"));
        QVERIFY(d->is_loaded());
        // The remark is typed key by key and the shipper name set at once, so both ways of entry
        // are tried on the same text.
        type_into(d.get(), "dbedit_remark", typed);
        control<QLineEdit>(d.get(), "dbedit_shipp")->setText(typed);
        key(Qt::Key_F2);
        QCOMPARE(seam_->texts(), QStringList());
        // The shipper name holds 100 characters.
        const QList<uint> chars = typed.toUcs4();
        // The expected name is cut by code points, just as the column counts. For the 201
        // characters outside Big5 it holds 100 characters, or 200 UTF-16 units.
        const QString shipp = QString::fromUcs4(chars.constData(), std::min<qsizetype>(chars.size(), 100));
        QCOMPARE(stored(QStringLiteral("W-OPEN"), QStringLiteral("m.remark, m.shipp")), expected + '|' + shipp);
    }

    // Every text control reaches its own column (the save sends sixty values
    // by name), with quotes, a percent sign, Chinese and a character outside
    // Big5; every amount keeps its cents.
    void every_field_reaches_its_column()
    {
        QVERIFY(login_as(clerk));
        auto d = open(true);
        QVERIFY(d);
        read_waybill(d.get(), QStringLiteral("W-OPEN3"));
        QVERIFY(d->is_loaded());
        // Control names are no guide to the columns: dbedit_tel is stored in unifyno and
        // DBEdit_UNIFYNO in tel. The pairs state the real mapping, so a new text control needs its
        // entry here.
        const QList<std::pair<const char*, const char*>> texts{
            {"dbedit_manino", "manino"},   {"dbedit_refno", "refno"},      {"dbEdit_ctrno", "ctrno"},
            {"dbedit_shipp1", "shipp1"},   {"dbedit_shipp", "shipp"},      {"Edit_Sdtel", "sdtel"},
            {"Edit_Sdname", "sdname"},     {"dbedit_consinee", "consinee"}, {"dbedit_enconsin1", "enconsin1"},
            {"dbedit_enaddr2", "enaddr2"}, {"dbedit_enaddr1", "enaddr1"},  {"Edit_Recity", "recity"},
            {"Edit_Recountry1", "recountry1"}, {"Edit_Rezip", "rezip"},    {"dbedit_tel", "unifyno"},
            {"dbEdit_consin", "consin"},   {"dbedit_cnaddr", "cnaddr"},    {"DBEdit_UNIFYNO", "tel"},
            {"dbedit_restate", "restate"}, {"dbedit_prodno", "prodno"},    {"dbedit_descr", "descr"},
            {"Edit_enconsin2", "enconsin2"}, {"dbedit_remark", "remark"},
        };
        QStringList columns, expected;
        for (int i = 0; i < texts.size(); ++i) {
            // The index at the end makes each value different, so two columns swapped in the save
            // would show up. The same text everywhere would hide it.
            const QString value = QStringLiteral("'%𠀀臺") + QString::number(i);
            control<QLineEdit>(d.get(), texts[i].first)->setText(value);
            columns << QStringLiteral("m.") + QLatin1String(texts[i].second);
            expected << value;
        }
        // The amounts all differ for the same reason, and each has cents, so rounding to whole
        // units would also be seen.
        const QList<std::pair<const char*, const char*>> amounts{
            {"Edit_N5", "1.11"},        {"Edit_actual", "2.22"},   {"edit_weig", "3.33"},
            {"Edit_Declare_Value", "4.44"}, {"edit_charge", "5.55"}, {"edit_pro_charge", "6.66"},
            {"edit_ins", "7.77"},       {"edit_cust_charge", "8.88"}, {"edit_oth_charge", "9.99"},
            {"edit_other", "10.10"},    {"edit_cod", "11.11"},     {"edit_cost", "12.12"},
        };
        for (const auto& [name, value] : amounts)
            control<QLineEdit>(d.get(), name)->setText(QLatin1String(value));
        control<QLineEdit>(d.get(), "Edit_pcs")->setText(QStringLiteral("7"));
        control<QDateTimeEdit>(d.get(), "DBDateTime_datem")->setDate(QDate(2026, 5, 6));
        // Date and time of datem come from two controls and are joined in the save: 6 May 2026 and
        // 07:08:09 become "2026-05-06 07:08:09". The other date has no time control and is stored
        // at midnight.
        control<QDateTimeEdit>(d.get(), "time1")->setTime(QTime(7, 8, 9));
        control<QDateTimeEdit>(d.get(), "dbDateTime_date")->setDate(QDate(2026, 5, 1));
        d->recompute_total();
        // Six of the twelve amounts make up the total: 5.55 + 6.66 + 7.77 + 8.88 + 9.99 + 10.10 =
        // 48.95. The weights, the declared value, edit_cod and edit_cost do not count.
        QCOMPARE(text_of(d.get(), "edit_total_charge"), QStringLiteral("48.95"));
        key(Qt::Key_F2);
        QCOMPARE(seam_->texts(), QStringList());
        QCOMPARE(stored(QStringLiteral("W-OPEN3"), columns.join(QStringLiteral(", "))), expected.join('|'));
        // The expected text ends with "PP||0.00": a prepaid waybill is stored with an empty
        // currency and no collect amount.
        QCOMPARE(stored(QStringLiteral("W-OPEN3"),
                        QStringLiteral("m.n5::text, m.actual::text, m.weig::text, m.declare_value::text, "
                                       "m.charge::text, m.pro_charge::text, m.insurance::text, m.cust_charge::text, "
                                       "m.oth_charge::text, m.otherfee::text, m.cod_charge::text, m.cost::text, "
                                       "m.total_charge::text, m.pcs, m.cc, m.cur, m.cc_charge::text")),
                 QStringLiteral("1.11|2.22|3.33|4.44|5.55|6.66|7.77|8.88|9.99|10.10|11.11|12.12|48.95|7|PP||0.00"));
        QCOMPARE(stored(QStringLiteral("W-OPEN3"), QStringLiteral("m.datem::text, m.\"date\"::text")),
                 QStringLiteral("2026-05-06 07:08:09|2026-05-01 00:00:00"));
    }

    // Walks through the rules that run when a field is left by Enter or Tab. Nothing is saved, and
    // no rule here raises a message: an unknown code is answered by clearing a field or by moving
    // the focus.
    void field_rules()
    {
        QVERIFY(login_as(clerk));
        auto d = open(true);
        QVERIFY(d);
        read_waybill(d.get(), QStringLiteral("W-OPEN2"));
        QVERIFY(d->is_loaded());
        // The courier takes the cached spelling; an unknown one is cleared.
        type_into(d.get(), "dbEdit_ctrno", QStringLiteral("sa1"));
        key(Qt::Key_Return);
        QCOMPARE(text_of(d.get(), "dbEdit_ctrno"), QStringLiteral("SA1"));
        type_into(d.get(), "dbEdit_ctrno", QStringLiteral("zz"));
        key(Qt::Key_Return);
        QCOMPARE(text_of(d.get(), "dbEdit_ctrno"), QString());
        // The customer fills the shipper name from the cache.
        type_into(d.get(), "dbedit_clno", QStringLiteral(" ca1 "));
        key(Qt::Key_Return);
        QCOMPARE(text_of(d.get(), "dbedit_clno"), QStringLiteral("CA1"));
        QCOMPARE(text_of(d.get(), "dbedit_shipp"), QStringLiteral("甲客戶有限公司"));
        // An unknown customer: the name cleared, the focus back on the code.
        type_into(d.get(), "dbedit_clno", QStringLiteral("NOPE"));
        key(Qt::Key_Return);
        QCOMPARE(text_of(d.get(), "dbedit_shipp"), QString());
        // Polled and not compared at once, because the focus may return to the code only after
        // further events have been handled.
        QTRY_COMPARE(focus_name(), QStringLiteral("dbedit_clno"));
        // The goods code typed as the name.
        control<QLineEdit>(d.get(), "dbedit_descr")->clear();
        type_into(d.get(), "dbedit_prodno", QStringLiteral("茶葉"));
        key(Qt::Key_Return);
        QCOMPARE(text_of(d.get(), "dbedit_prodno"), QStringLiteral("P2"));
        QCOMPARE(text_of(d.get(), "dbedit_descr"), QStringLiteral("茶葉"));
        // Documents fill the description.
        type_into(d.get(), "dbcombobox_product", QStringLiteral("DOX"));
        key(Qt::Key_Return);
        QCOMPARE(text_of(d.get(), "dbedit_descr"), QStringLiteral("DOCUMENT"));
        QCOMPARE(focus_name(), QStringLiteral("dbedit_descr"));
        // The destination's code is looked up on leaving.
        type_into(d.get(), "dbedit_dest", QStringLiteral("d2"));
        key(Qt::Key_Tab);
        QCOMPARE(text_of(d.get(), "dbedit_dest"), QStringLiteral("D2"));
        QCOMPARE(text_of(d.get(), "dbedit_enaddr2"), QStringLiteral("乙地"));
        // An unknown destination clears the name left by "D2" and keeps the focus on the code, so
        // an old name never stands beside a new code.
        type_into(d.get(), "dbedit_dest", QStringLiteral("XX"));
        key(Qt::Key_Tab);
        QCOMPARE(text_of(d.get(), "dbedit_enaddr2"), QString());
        QCOMPARE(focus_name(), QStringLiteral("dbedit_dest"));
        QCOMPARE(seam_->texts(), QStringList());
    }

    void freight_pricing()
    {
        QVERIFY(login_as(clerk));
        auto d = open(true);
        QVERIFY(d);
        read_waybill(d.get(), QStringLiteral("W-OPEN2"));
        key(Qt::Key_F8);
        // The box must be ticked before Enter in the weight asks a price; the end of this test
        // shows the same key doing nothing of the kind without it.
        QVERIFY(control<QCheckBox>(d.get(), "CheckBox_F8")->isChecked());
        control<QLineEdit>(d.get(), "dbedit_clno")->clear();
        type_into(d.get(), "edit_weig", QStringLiteral("3"));
        key(Qt::Key_Return);
        QCOMPARE(seam_->texts(), QStringList{"批價，客戶代號為空！！！"});
        QCOMPARE(focus_name(), QStringLiteral("dbedit_clno"));
        // CA1 has no quote file: only the price class's own message.
        seam_->clear();
        control<QLineEdit>(d.get(), "dbedit_clno")->setText(QStringLiteral("CA1"));
        // A freight is put in first, to show that a refused price leaves it alone and does not
        // overwrite it with 0.
        control<QLineEdit>(d.get(), "edit_charge")->setText(QStringLiteral("5.00"));
        type_into(d.get(), "edit_weig", QStringLiteral("3"));
        key(Qt::Key_Return);
        QCOMPARE(seam_->texts(), QStringList{"此客戶沒有設置批價檔！！！"});
        QCOMPARE(text_of(d.get(), "edit_charge"), QStringLiteral("5.00"));
        // Unticked, Enter in the weight only moves on.
        seam_->clear();
        key(Qt::Key_F8);
        type_into(d.get(), "edit_weig", QStringLiteral("3"));
        key(Qt::Key_Return);
        QCOMPARE(seam_->texts(), QStringList());
    }

    // F8 prices the sender, F12 the collect customer; the freight, the total
    // and (for F12) the currency follow the server's answer.
    void both_pricings_take_the_servers_charge()
    {
        QVERIFY(login_as(clerk));
        auto d = open(true);
        QVERIFY(d);
        read_waybill(d.get(), QStringLiteral("W-OPEN2"));
        QVERIFY(d->is_loaded());
        key(Qt::Key_F8);
        control<QLineEdit>(d.get(), "dbedit_clno")->setText(QStringLiteral("CA2"));
        // The insurance makes the total differ from the freight. File 901 charges 12.34 for the
        // waybill whatever its 4.5 kg, and 12.34 + 0.66 = 13.00.
        control<QLineEdit>(d.get(), "edit_ins")->setText(QStringLiteral("0.66"));
        type_into(d.get(), "edit_weig", QStringLiteral("4.5"));
        key(Qt::Key_Return);
        QCOMPARE(seam_->texts(), QStringList());
        QCOMPARE(text_of(d.get(), "edit_charge"), QStringLiteral("12.34"));
        QCOMPARE(text_of(d.get(), "edit_total_charge"), QStringLiteral("13.00"));
        QCOMPARE(focus_name(), QStringLiteral("dbcombobox_product"));

        // The collect customer: F12 ticked, Enter after it was found.
        key(Qt::Key_F8);
        key(Qt::Key_F12);
        QVERIFY(control<QCheckBox>(d.get(), "CheckBox_F12")->isChecked());
        control<QLineEdit>(d.get(), "Edit_pcs")->setText(QStringLiteral("3"));
        type_into(d.get(), "Edit_sdaddr2", QStringLiteral("ca3"));
        key(Qt::Key_Return);
        QCOMPARE(seam_->texts(), QStringList());
        QCOMPARE(text_of(d.get(), "Edit_sdaddr2"), QStringLiteral("CA3"));
        QCOMPARE(text_of(d.get(), "Edit_enconsin2"), QStringLiteral("丙三客戶"));
        // File 902 charges 5.00 a piece, and three pieces make 15.00. The pieces were set before
        // Enter, since the price is asked at that moment.
        QCOMPARE(text_of(d.get(), "edit_charge"), QStringLiteral("15.00"));
        QCOMPARE(text_of(d.get(), "dbcombobox_cur"), QStringLiteral("RMB"));

        // F12's checks: no destination.
        control<QLineEdit>(d.get(), "dbedit_dest")->clear();
        type_into(d.get(), "Edit_sdaddr2", QStringLiteral("CA3"));
        key(Qt::Key_Return);
        QCOMPARE(seam_->texts(), QStringList{"目的地不能為空！！！"});
        QCOMPARE(focus_name(), QStringLiteral("dbedit_dest"));
    }

    // The price request fails on the server (not a link problem): the
    // dialog's own warning follows and the freight stays.
    void a_failed_price_request_is_told()
    {
        QVERIFY(login_as(clerk));
        // Taking away the right to run the function makes the server refuse the call while the
        // connection stays good. That separates a failed request from a lost link.
        QVERIFY(db_->exec(QStringLiteral("REVOKE EXECUTE ON FUNCTION st_kestrova_quote_quote20070514 "
                                         "FROM PUBLIC, kestrova_station")));
        auto d = open(true);
        QVERIFY(d);
        read_waybill(d.get(), QStringLiteral("W-OPEN2"));
        key(Qt::Key_F8);
        control<QLineEdit>(d.get(), "dbedit_clno")->setText(QStringLiteral("CA2"));
        control<QLineEdit>(d.get(), "edit_charge")->setText(QStringLiteral("5.00"));
        type_into(d.get(), "edit_weig", QStringLiteral("3"));
        key(Qt::Key_Return);
        // The messages are copied and the right is given back before anything is compared. A
        // failing comparison leaves the function at once, and the later pricing tests would then
        // run without the right.
        const QStringList shown = seam_->texts();
        QVERIFY(db_->exec(QStringLiteral("GRANT EXECUTE ON FUNCTION st_kestrova_quote_quote20070514 "
                                         "TO PUBLIC, kestrova_station")));
        QCOMPARE(shown, QStringList{"無法批出價格，請重新批！！！"});
        QCOMPARE(text_of(d.get(), "edit_charge"), QStringLiteral("5.00"));
        // A refused call must not be taken for a lost connection, so the login still counts as
        // online.
        QVERIFY(login().login_online);
    }

    // With "(F8)運費批價" ticked a save sends the price of what it saves:
    // inputs typed without Enter in the weight, or changed after a price,
    // are priced first; the price follows into the total.
    void a_save_prices_what_was_not_priced_data()
    {
        QTest::addColumn<QString>("jobno");
        QTest::addColumn<bool>("enter_first");  // priced with Enter at 3 kg before the change
        QTest::addColumn<QString>("clno");
        QTest::addColumn<QString>("weig");
        QTest::addColumn<QString>("charge");
        // File 903 asks 10.00 for the first kilogram and 2.00 for each further one started: 3 kg
        // cost 10 + 2*2 = 14.00 and 5 kg cost 10 + 4*2 = 18.00.
        QTest::newRow("typed without Enter") << "W-PR1" << false << "CA4" << "3" << "14.00";
        QTest::newRow("weight changed after a price") << "W-PR2" << true << "CA4" << "5" << "18.00";
        // CA2 pays 12.34 a waybill, so an old price of 14.00 kept by mistake would show.
        QTest::newRow("customer changed after a price") << "W-PR3" << true << "CA2" << "3" << "12.34";
    }
    void a_save_prices_what_was_not_priced()
    {
        QFETCH(QString, jobno);
        QFETCH(bool, enter_first);
        QFETCH(QString, clno);
        QFETCH(QString, weig);
        QFETCH(QString, charge);
        QVERIFY(login_as(clerk));
        auto d = open(true);
        QVERIFY(d);
        read_waybill(d.get(), jobno);
        QVERIFY(d->is_loaded());
        key(Qt::Key_F8);
        QVERIFY(control<QCheckBox>(d.get(), "CheckBox_F8")->isChecked());
        control<QLineEdit>(d.get(), "dbedit_clno")->setText(QStringLiteral("CA4"));
        // The first price is what makes the later change matter: the form then shows a freight
        // that no longer fits its inputs.
        if (enter_first) {
            type_into(d.get(), "edit_weig", QStringLiteral("3"));
            key(Qt::Key_Return);
            QCOMPARE(text_of(d.get(), "edit_charge"), QStringLiteral("14.00"));
        }
        control<QLineEdit>(d.get(), "dbedit_clno")->setText(clno);
        // F2 follows without Enter in the weight, so the price in the row can only have been asked
        // by the save itself.
        type_into(d.get(), "edit_weig", weig);
        control<QLineEdit>(d.get(), "edit_ins")->setText(QStringLiteral("1.00"));
        key(Qt::Key_F2);
        QCOMPARE(seam_->texts(), QStringList());
        QVERIFY(!d->is_loaded());
        // Decimal(100, 2) is the 1.00 of insurance typed above. For a charge of 14.00 the row must
        // hold a total of 15.00, which shows that the total was computed after the price arrived
        // and not before.
        const QString total = (*Decimal::parse(charge) + Decimal(100, 2)).to_string();
        QCOMPARE(stored(jobno, QStringLiteral("m.charge::text, m.total_charge::text, m.clno, m.checkdate IS NOT NULL")),
                 QStringList({charge, total, clno, QStringLiteral("true")}).join(QLatin1Char('|')));
    }

    // A price for the collect customer (F12) changed since it was asked is
    // asked again for the collect customer, not for the sender.
    void a_save_prices_the_collect_customer_again()
    {
        QVERIFY(login_as(clerk));
        auto d = open(true);
        QVERIFY(d);
        read_waybill(d.get(), QStringLiteral("W-PR9"));
        QVERIFY(d->is_loaded());
        // Both boxes are ticked here, and the collect customer is still the one to be priced. The
        // sender CA1 has no quote file, so asking for the sender would raise a message and stop
        // the save.
        key(Qt::Key_F8);
        key(Qt::Key_F12);
        type_into(d.get(), "Edit_sdaddr2", QStringLiteral("CA3"));
        key(Qt::Key_Return);
        QCOMPARE(seam_->texts(), QStringList());
        // W-PR9 is seeded with 2 pieces, at 5.00 each. Raising them to 4 makes this price stale,
        // and the save has to store 20.00.
        QCOMPARE(text_of(d.get(), "edit_charge"), QStringLiteral("10.00"));
        control<QLineEdit>(d.get(), "Edit_pcs")->setText(QStringLiteral("4"));
        key(Qt::Key_F2);
        QCOMPARE(seam_->texts(), QStringList());
        QCOMPARE(stored(QStringLiteral("W-PR9"), QStringLiteral("m.charge::text, m.sdaddr2, m.pcs")),
                 QStringLiteral("20.00|CA3|4"));
    }

    // Nothing the price depends on changed since the last price: the save
    // asks no second price, and a freight typed over the price is saved as
    // typed.
    void a_save_after_a_price_of_the_same_inputs_asks_nothing()
    {
        QVERIFY(login_as(clerk));
        auto d = open(true);
        QVERIFY(d);
        read_waybill(d.get(), QStringLiteral("W-PR4"));
        key(Qt::Key_F8);
        control<QLineEdit>(d.get(), "dbedit_clno")->setText(QStringLiteral("CA4"));
        type_into(d.get(), "edit_weig", QStringLiteral("3"));
        key(Qt::Key_Return);
        QCOMPARE(text_of(d.get(), "edit_charge"), QStringLiteral("14.00"));
        // The weight as typed again, and fields that do not price.
        type_into(d.get(), "edit_weig", QStringLiteral("3.00"));
        type_into(d.get(), "Edit_actual", QStringLiteral("2.50"));
        control<QLineEdit>(d.get(), "dbedit_remark")->setText(QStringLiteral("已批價"));
        // A freight of 13.50 agreed by hand in place of the calculated 14.00; a second price would
        // overwrite it.
        control<QLineEdit>(d.get(), "edit_charge")->setText(QStringLiteral("13.50"));
        d->recompute_total();
        // The server's price changes meanwhile: a second request would show.
        QVERIFY(db_->exec(QStringLiteral("UPDATE quote SET iunit = 50 WHERE quoteno = 903")));
        key(Qt::Key_F2);
        QVERIFY(db_->exec(QStringLiteral("UPDATE quote SET iunit = 10 WHERE quoteno = 903")));
        QCOMPARE(seam_->texts(), QStringList());
        QCOMPARE(stored(QStringLiteral("W-PR4"), QStringLiteral("m.charge::text, m.total_charge::text, m.remark")),
                 QStringLiteral("13.50|13.50|已批價"));
    }

    // A price the server refuses, or a request that fails, is told and the
    // save stops: nothing is stored with a freight of 0, and the form keeps
    // the waybill for another try.
    void a_refused_price_saves_nothing_data()
    {
        QTest::addColumn<QString>("jobno");
        QTest::addColumn<QString>("clno");
        QTest::addColumn<QString>("hub");
        QTest::addColumn<bool>("request_fails");
        QTest::addColumn<QString>("message");
        // Three causes end the same way: the customer has no quote file, the file has no quote for
        // the hub H2, and the server refuses the call itself.
        QTest::newRow("no quote file") << "W-PR5" << "CA1" << "H1" << false << "此客戶沒有設置批價檔！！！";
        QTest::newRow("no quote for the route") << "W-PR6" << "CA4" << "H2" << false
                                                << "此目的地沒有設置批價批價區域！！！";
        QTest::newRow("request fails") << "W-PR7" << "CA4" << "H1" << true << "無法批出價格，請重新批！！！";
    }
    void a_refused_price_saves_nothing()
    {
        QFETCH(QString, jobno);
        QFETCH(QString, clno);
        QFETCH(QString, hub);
        QFETCH(bool, request_fails);
        QFETCH(QString, message);
        QVERIFY(login_as(clerk));
        auto d = open(true);
        QVERIFY(d);
        read_waybill(d.get(), jobno);
        QVERIFY(d->is_loaded());
        key(Qt::Key_F8);
        control<QLineEdit>(d.get(), "dbedit_clno")->setText(clno);
        control<QComboBox>(d.get(), "ComboBox_hub")->setEditText(hub);
        type_into(d.get(), "edit_weig", QStringLiteral("3"));
        // The right is taken away only after the waybill has been read, and given back straight
        // after F2 and before the comparisons, so a failure here cannot spoil the pricing of later
        // tests.
        if (request_fails)
            QVERIFY(db_->exec(QStringLiteral("REVOKE EXECUTE ON FUNCTION st_kestrova_quote_quote20070514 "
                                             "FROM PUBLIC, kestrova_station")));
        key(Qt::Key_F2);
        if (request_fails)
            QVERIFY(db_->exec(QStringLiteral("GRANT EXECUTE ON FUNCTION st_kestrova_quote_quote20070514 "
                                             "TO PUBLIC, kestrova_station")));
        // One message only: unlike other failed saves, a refused price is not followed by the
        // general text that the waybill was not saved.
        QCOMPARE(seam_->texts(), QStringList{message});
        // The row as seeded: no freight, the customer, never checked.
        QCOMPARE(stored(jobno, QStringLiteral("m.charge::text, m.clno, m.checkdate IS NULL")),
                 QStringLiteral("<null>|CA1|true"));
        QVERIFY(d->is_loaded());
        QCOMPARE(text_of(d.get(), "Edit_jobno"), jobno);
        QCOMPARE(text_of(d.get(), "dbedit_clno"), clno);
        // The focus goes to the freight, the field that could not be filled.
        QCOMPARE(focus_name(), QStringLiteral("edit_charge"));
        QVERIFY(login().login_online);
    }

    // A waybill read with a freight already held stands priced for what it
    // was read with: a save that changes nothing the price depends on keeps
    // that freight (typed over once, say); a change prices again.
    void a_held_freight_stands_until_its_inputs_change_data()
    {
        QTest::addColumn<QString>("jobno");
        QTest::addColumn<QString>("weig");
        QTest::addColumn<QString>("charge");
        // The quote would give 14.00 for 3 kg. The held 33.00 is deliberately something else, so a
        // needless new price would show at once.
        QTest::newRow("nothing that prices changed") << "W-PR10" << "3" << "33.00";
        QTest::newRow("weight changed") << "W-PR11" << "5" << "18.00";
    }
    void a_held_freight_stands_until_its_inputs_change()
    {
        QFETCH(QString, jobno);
        QFETCH(QString, weig);
        QFETCH(QString, charge);
        // The row is changed before the dialog reads it, since the inputs as read are what the
        // held freight is measured against.
        QVERIFY(db_->exec(QStringLiteral("UPDATE manifest SET clno = 'CA4', weig = 3, charge = 33, total_charge = 33 "
                                         "WHERE jobno = '%1'")
                              .arg(jobno)));
        QVERIFY(login_as(clerk));
        auto d = open(true);
        QVERIFY(d);
        read_waybill(d.get(), jobno);
        QVERIFY(d->is_loaded());
        QCOMPARE(text_of(d.get(), "edit_charge"), QStringLiteral("33.00"));
        key(Qt::Key_F8);
        control<QLineEdit>(d.get(), "dbedit_remark")->setText(QStringLiteral("已核"));
        // In the first data row this types the same weight again, so typing alone must not count
        // as a change; in the second, 5 kg replace the 33.00 by 18.00.
        type_into(d.get(), "edit_weig", weig);
        key(Qt::Key_F2);
        QCOMPARE(seam_->texts(), QStringList());
        QCOMPARE(stored(jobno, QStringLiteral("m.charge::text, m.remark")), charge + QStringLiteral("|已核"));
    }

    // "(F8)運費批價" unticked: the save asks no price and stores the freight
    // as typed.
    void without_f8_the_freight_is_saved_as_typed()
    {
        QVERIFY(login_as(clerk));
        auto d = open(true);
        QVERIFY(d);
        read_waybill(d.get(), QStringLiteral("W-PR8"));
        QVERIFY(!control<QCheckBox>(d.get(), "CheckBox_F8")->isChecked());
        control<QLineEdit>(d.get(), "dbedit_clno")->setText(QStringLiteral("CA4"));
        type_into(d.get(), "edit_weig", QStringLiteral("3"));
        // CA4 at 3 kg would be priced at 14.00, so the 7.00 in the row shows that no price was
        // asked.
        control<QLineEdit>(d.get(), "edit_charge")->setText(QStringLiteral("7.00"));
        d->recompute_total();
        key(Qt::Key_F2);
        QCOMPARE(seam_->texts(), QStringList());
        QCOMPARE(stored(QStringLiteral("W-PR8"), QStringLiteral("m.charge::text, m.weig::text, m.clno")),
                 QStringLiteral("7.00|3.00|CA4"));
    }

    void lookups_write_into_the_window()
    {
        QVERIFY(login_as(clerk));
        auto d = open(true);
        QVERIFY(d);
        read_waybill(d.get(), QStringLiteral("W-OPEN2"));
        QVERIFY(d->is_loaded());
        // The destination list from its "..." button.
        QStringList listed;
        // The handler is set before the click, because the list is modal and the click does not
        // return until it has been answered.
        seam_->on_dialog(choose_row(QStringLiteral("code"), QStringLiteral("D2"), &listed));
        QTest::mouseClick(control<QPushButton>(d.get(), "SpeedButton_dest"), Qt::LeftButton);
        QVERIFY2(listed.contains(QStringLiteral("D2")), qPrintable(listed.join(',')));
        QCOMPARE(text_of(d.get(), "dbedit_dest"), QStringLiteral("D2"));
        QCOMPARE(text_of(d.get(), "dbedit_enaddr2"), QStringLiteral("乙地"));
        // The goods list with F4 in the goods code.
        back_to(d.get());
        // The chosen code and its name are filled in and the focus is back on the code, which
        // back_to() makes readable.
        QCOMPARE(focus_name(), QStringLiteral("dbedit_dest"));
        seam_->on_dialog(choose_row(QStringLiteral("code"), QStringLiteral("P1"), nullptr));
        control(d.get(), "dbedit_prodno")->setFocus();
        key(Qt::Key_F4);
        QCOMPARE(text_of(d.get(), "dbedit_prodno"), QStringLiteral("P1"));
        QCOMPARE(text_of(d.get(), "dbedit_descr"), QStringLiteral("文件"));
        back_to(d.get());
        QCOMPARE(focus_name(), QStringLiteral("dbedit_descr"));
        // The customer's consignees from the consignee's "...".
        listed.clear();
        seam_->on_dialog(choose_row(QStringLiteral("unifyno"), QStringLiteral("U2"), &listed));
        QTest::mouseClick(control<QPushButton>(d.get(), "SpeedButton_consinee"), Qt::LeftButton);
        // The list holds the consignees of the waybill's customer CA1, these two and no others.
        QCOMPARE(listed, (QStringList{"U1", "U2"}));
        QCOMPARE(text_of(d.get(), "DBEdit_UNIFYNO"), QStringLiteral("02-3333-0002"));
        QCOMPARE(text_of(d.get(), "dbedit_consinee"), QStringLiteral("收件人二"));
        QCOMPARE(text_of(d.get(), "dbEdit_consin"), QStringLiteral("收件公司二"));
        // The number U2 goes to dbedit_tel and the phone to DBEdit_UNIFYNO, the same crossing of
        // names as in the save.
        QCOMPARE(text_of(d.get(), "dbedit_tel"), QStringLiteral("U2"));
        QCOMPARE(text_of(d.get(), "dbedit_restate"), QStringLiteral("TAIWAN"));
        back_to(d.get());
        QCOMPARE(focus_name(), QStringLiteral("dbedit_cnaddr"));
        QCOMPARE(seam_->texts(), QStringList());
    }

    void consignee_by_phone()
    {
        QVERIFY(login_as(clerk));
        auto d = open(true);
        QVERIFY(d);
        read_waybill(d.get(), QStringLiteral("W-OPEN2"));
        // The box stays ticked because W-OPEN2 has no Chinese address. With one, as for W-OPEN,
        // reading the waybill unticks it and this test would find no lookup.
        QVERIFY(control<QCheckBox>(d.get(), "CheckBox_F6")->isChecked());
        // Found on the server: the consignee fills in, the focus moves on.
        control<QLineEdit>(d.get(), "DBEdit_UNIFYNO")->setText(QStringLiteral(" 02-3333-0001 "));
        // The consignee is left empty and Enter is pressed there: the name field triggers the
        // lookup, by the phone entered beside it.
        type_into(d.get(), "dbedit_consinee", QString());
        key(Qt::Key_Return);
        QCOMPARE(seam_->texts(), QStringList());
        QCOMPARE(text_of(d.get(), "DBEdit_UNIFYNO"), QStringLiteral("02-3333-0001"));
        QCOMPARE(text_of(d.get(), "dbedit_consinee"), QStringLiteral("收件人一"));
        QCOMPARE(text_of(d.get(), "dbEdit_consin"), QStringLiteral("收件公司一"));
        QCOMPARE(text_of(d.get(), "dbedit_cnaddr"), QStringLiteral("臺北市收路1號"));
        QCOMPARE(text_of(d.get(), "dbedit_tel"), QStringLiteral("U1"));
        QVERIFY(focus_name() != QLatin1String("dbedit_consinee"));
        // Not found: the consignee list of that phone opens; closed without a
        // choice, the phone is selected.
        QStringList listed;
        bool shown = false;
        // Wraps choose_row() to record that a list opened at all. The value "none" matches no row,
        // so the list is closed with Esc.
        seam_->on_dialog([&](QDialog* dialog) {
            shown = true;
            return choose_row(QStringLiteral("unifyno"), QStringLiteral("none"), &listed)(dialog);
        });
        control<QLineEdit>(d.get(), "DBEdit_UNIFYNO")->setText(QStringLiteral("09-0000-0000"));
        type_into(d.get(), "Edit_consinee", QStringLiteral("x"));
        key(Qt::Key_Return);
        QVERIFY(shown);
        // The list did open but showed nothing, because it is limited to the phone that was not
        // found.
        QCOMPARE(listed, QStringList());
        back_to(d.get());
        QCOMPARE(focus_name(), QStringLiteral("DBEdit_UNIFYNO"));
        // "(F6)收件資料" unticked: no lookup at all.
        shown = false;
        key(Qt::Key_F6);
        type_into(d.get(), "dbedit_consinee", QStringLiteral("y"));
        key(Qt::Key_Return);
        QVERIFY(!shown);
        QCOMPARE(seam_->texts(), QStringList());
    }

    // A consignee call that fails on the server (not a link problem) is told
    // with the dialog's own warning.
    void failed_consignee_calls_are_told_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<bool>("book");
        QTest::addColumn<QString>("message");
        QTest::newRow("lookup by phone") << "st_kestrova_getunifyno20060117" << false << "無法獲取收件人資料！！！";
        QTest::newRow("consignee book") << "st_kestrova_yd_jobno_consin_save20060930" << true
                                        << "無法保存收件人資料，請重新保存！！！";
    }
    void failed_consignee_calls_are_told()
    {
        QFETCH(QString, function);
        QFETCH(bool, book);
        QFETCH(QString, message);
        QVERIFY(login_as(clerk));
        // Only the named function is barred, so reading the waybill still works and the failure
        // falls on the consignee call alone.
        QVERIFY(db_->exec(QStringLiteral("REVOKE EXECUTE ON FUNCTION %1 FROM PUBLIC, kestrova_station").arg(function)));
        auto d = open(true);
        QVERIFY(d);
        read_waybill(d.get(), QStringLiteral("W-OPEN2"));
        control<QLineEdit>(d.get(), "DBEdit_UNIFYNO")->setText(QStringLiteral("02-3333-0001"));
        if (book) {
            QTest::mouseClick(control<QPushButton>(d.get(), "BitBtn_consin"), Qt::LeftButton);
        } else {
            type_into(d.get(), "dbedit_consinee", QString());
            key(Qt::Key_Return);
        }
        // Copied before the right is restored, and compared only afterwards, so that a failed
        // comparison cannot leave the function barred for the following tests.
        const QStringList shown = seam_->texts();
        QVERIFY(db_->exec(QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO PUBLIC, kestrova_station").arg(function)));
        QCOMPARE(shown, QStringList{message});
        QVERIFY(login().login_online);
        // A failed lookup does not hold the user in the field: the focus moves on after the
        // warning.
        if (!book)
            QVERIFY(focus_name() != QLatin1String("dbedit_consinee"));
    }

    void consignee_book()
    {
        QVERIFY(login_as(clerk));
        auto d = open(true);
        QVERIFY(d);
        read_waybill(d.get(), QStringLiteral("W-OPEN2"));
        // Blanks alone count as an empty phone. The refusal puts the focus there, since the phone
        // is what an entry is looked up by.
        control<QLineEdit>(d.get(), "DBEdit_UNIFYNO")->setText(QStringLiteral("  "));
        QTest::mouseClick(control<QPushButton>(d.get(), "BitBtn_consin"), Qt::LeftButton);
        QCOMPARE(seam_->texts(), QStringList{"收件人電話不能為空！！！"});
        QCOMPARE(focus_name(), QStringLiteral("DBEdit_UNIFYNO"));
        seam_->clear();
        control<QLineEdit>(d.get(), "DBEdit_UNIFYNO")->setText(QStringLiteral(" 02-7777-0001 "));
        // The quote and the percent sign check that the names reach the book as plain values.
        control<QLineEdit>(d.get(), "dbedit_consinee")->setText(QStringLiteral("王'小明"));
        control<QLineEdit>(d.get(), "dbEdit_consin")->setText(QStringLiteral("收件%公司"));
        control<QLineEdit>(d.get(), "dbedit_cnaddr")->setText(QStringLiteral("臺北市"));
        QTest::mouseClick(control<QPushButton>(d.get(), "BitBtn_consin"), Qt::LeftButton);
        QCOMPARE(seam_->texts(), QStringList{"收件人資料保存成功！！！"});
        QCOMPARE(text_of(d.get(), "DBEdit_UNIFYNO"), QStringLiteral("02-7777-0001"));
        // The entry is found under the trimmed phone and carries the waybill's customer CA1 as its
        // id, so the book is kept per customer.
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT c.id, c.consinee, c.consin FROM consin c WHERE c.tel = ?"),
                             {QStringLiteral("02-7777-0001")}),
                 QStringList{"CA1|王'小明|收件%公司"});
    }

    void closing_a_loaded_waybill_asks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("no") << int(seam::No) << true;
        // "Yes" means save and then close. The emptied destination makes the save fail, so the
        // dialog has to stay open, otherwise the input would be lost after the user asked to keep
        // it.
        QTest::newRow("yes, checks fail") << int(seam::Yes) << false;
    }
    void closing_a_loaded_waybill_asks()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QVERIFY(login_as(clerk));
        auto d = open(true);
        QVERIFY(d);
        read_waybill(d.get(), QStringLiteral("W-OPEN2"));
        QVERIFY(d->is_loaded());
        control<QLineEdit>(d.get(), "dbedit_dest")->clear();
        seam_->clear();
        seam_->answer(seam::Button(answer));
        d->close();
        QCoreApplication::processEvents();
        QCOMPARE(seam_->messages().first().text, QStringLiteral("是否要保存修改？"));
        QCOMPARE(seam_->messages().first().title, QStringLiteral("警告"));
        // The default is No, which closes without saving.
        QCOMPARE(seam_->messages().first().default_button, seam::No);
        QCOMPARE(d->isVisible(), !closes);
        if (!closes)
            QCOMPARE(seam_->texts().last(), QStringLiteral("目的地號不能為空！！！"));
    }

    // The customer list of the pick-list part (opened by its form name).
    void customer_list_writes_the_sender_and_the_collect_customer()
    {
        // The list belongs to another part of the program and is found by name and tag, so the
        // test is skipped where that form is not registered.
        if (!form_registry::has(QStringLiteral("o_clientdialog"), 6))
            QSKIP("the customer pick list is not in this build");
        QVERIFY(login_as(clerk));
        auto d = open(true);
        QVERIFY(d);
        // Nothing is loaded: the button does nothing.
        bool shown = false;
        // The same handler waits through the first click, which must open nothing, and answers the
        // list of the second one after a waybill was read.
        seam_->on_dialog([&](QDialog* dialog) {
            shown = true;
            return choose_row(QStringLiteral("clno"), QStringLiteral("CA2"), nullptr)(dialog);
        });
        QTest::mouseClick(control<QPushButton>(d.get(), "SpeedButton_clno"), Qt::LeftButton);
        QVERIFY(!shown);
        read_waybill(d.get(), QStringLiteral("W-OPEN2"));
        QTest::mouseClick(control<QPushButton>(d.get(), "SpeedButton_clno"), Qt::LeftButton);
        QVERIFY(shown);
        back_to(d.get());
        QCOMPARE(text_of(d.get(), "dbedit_clno"), QStringLiteral("CA2"));
        QCOMPARE(text_of(d.get(), "dbedit_shipp"), QStringLiteral("乙二客戶"));
        QCOMPARE(focus_name(), QStringLiteral("dbedit_shipp"));
        // F4 in the collect customer.
        seam_->on_dialog(choose_row(QStringLiteral("clno"), QStringLiteral("CA3"), nullptr));
        control(d.get(), "Edit_sdaddr2")->setFocus();
        key(Qt::Key_F4);
        back_to(d.get());
        QCOMPARE(text_of(d.get(), "Edit_sdaddr2"), QStringLiteral("CA3"));
        QCOMPARE(text_of(d.get(), "Edit_enconsin2"), QStringLiteral("丙三客戶"));
        QCOMPARE(focus_name(), QStringLiteral("Edit_sdaddr2"));
        // Closed without a choice: the code stays and is selected.
        seam_->on_dialog(choose_row(QStringLiteral("clno"), QStringLiteral("none"), nullptr));
        QTest::mouseClick(control<QPushButton>(d.get(), "SpeedButton_clno"), Qt::LeftButton);
        back_to(d.get());
        QCOMPARE(text_of(d.get(), "dbedit_clno"), QStringLiteral("CA2"));
        QCOMPARE(focus_name(), QStringLiteral("dbedit_clno"));
        QCOMPARE(seam_->texts(), QStringList());
    }

    // The menu's "提單檢核A" opens one non-modal child in check mode; closing
    // its sub-window with a waybill loaded asks first.
    void the_menu_opens_one_child_window()
    {
        // This test needs the main window, so login_as() replaces a session without one even
        // though the user is the same.
        QVERIFY(login_as(clerk, true));
        Tmainform* w = session_->window.get();
        QVERIFY(w->menu->item_enabled(QStringLiteral("t1")));
        w->menu->item(QStringLiteral("t1"))->trigger();
        QTRY_COMPARE(w->MdiArea->subWindowList().size(), 1);
        QMdiSubWindow* sub = w->MdiArea->subWindowList().first();
        auto* d = qobject_cast<Tc_import_inter_checkdialog1*>(sub->widget());
        QVERIFY(d);
        QVERIFY(d->check_mode());
        QVERIFY(!d->isModal());
        QCOMPARE(d->windowTitle(), QStringLiteral("提單檢核"));
        // A second choice of the menu item must bring back the child that is open, not add
        // another.
        w->menu->item(QStringLiteral("t1"))->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(w->MdiArea->subWindowList().size(), 1);

        // The sub-window owns this dialog, so no unique_ptr may hold it. The QPointer turns null
        // when the dialog is deleted, which is how its end is observed.
        QPointer<Tc_import_inter_checkdialog1> alive(d);
        w->MdiArea->setActiveSubWindow(sub);
        QApplication::setActiveWindow(w);
        QCoreApplication::processEvents();
        read_waybill(d, QStringLiteral("W-OPEN2"));
        QVERIFY(d->is_loaded());
        control<QLineEdit>(d, "dbedit_dest")->clear();
        seam_->clear();
        // The first attempt answers Yes with the destination empty, so the save fails and both the
        // dialog and its sub-window have to survive the close.
        seam_->answer(seam::Yes);
        sub->close();
        QCoreApplication::processEvents();
        QCOMPARE(seam_->texts(), (QStringList{"是否要保存修改？", "目的地號不能為空！！！"}));
        QVERIFY(alive);
        QCOMPARE(w->MdiArea->subWindowList().size(), 1);
        seam_->clear();
        seam_->answer(seam::No);
        sub->close();
        // Polled, because the deletion may come only with later events and not inside close().
        QTRY_VERIFY(!alive);
        QTRY_COMPARE(w->MdiArea->subWindowList().size(), 0);
        QCOMPARE(seam_->texts(), QStringList{"是否要保存修改？"});
    }

    void only_an_administrator_deletes_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("deletes");
        // The clerk comes first, while W-DEL still exists. The administrator's row removes it for
        // good.
        QTest::newRow("clerk") << "CLK" << false;
        QTest::newRow("admin") << "ADM" << true;
    }
    void only_an_administrator_deletes()
    {
        QFETCH(QString, user);
        QFETCH(bool, deletes);
        QVERIFY(login_as(user == QLatin1String("ADM") ? admin : clerk));
        auto d = open(false);
        QVERIFY(d);
        read_waybill(d.get(), QStringLiteral("W-DEL"));
        QVERIFY(d->is_loaded());
        // The answer is queued for the clerk too, so a question that wrongly appeared would be
        // answered Yes and the missing row would give it away.
        seam_->answer(seam::Yes);
        key(Qt::Key_Delete);
        if (!deletes) {
            QCOMPARE(seam_->texts(), QStringList());
            QCOMPARE(stored(QStringLiteral("W-DEL"), QStringLiteral("m.jobno")), QStringLiteral("W-DEL"));
            return;
        }
        QCOMPARE(seam_->texts(), (QStringList{"你真的要刪除此筆提單嗎？？？", "刪除成功！！！"}));
        QCOMPARE(stored(QStringLiteral("W-DEL"), QStringLiteral("m.jobno")), QString());
        QVERIFY(!d->is_loaded());
        QCOMPARE(text_of(d.get(), "Edit_jobno"), QString());
        // Deleting it again: no such waybill.
        seam_->clear();
        // The number is set without being read and the handler is called directly. That reaches
        // the server with a waybill that is gone, where reading it would already have been
        // refused.
        control<QLineEdit>(d.get(), "Edit_jobno")->setText(QStringLiteral("W-DEL"));
        seam_->answer(seam::Yes);
        d->BitBtn_delClick();
        QCOMPARE(seam_->texts().last(), QStringLiteral("此提單不存在！！！"));
    }

    // Changed on another workstation after it was read: not deleted.
    void a_changed_waybill_is_not_deleted()
    {
        QVERIFY(login_as(admin));
        auto d = open(false);
        QVERIFY(d);
        read_waybill(d.get(), QStringLiteral("W-CHK"));
        QVERIFY(d->is_loaded());
        // The rival's change comes after the read, so the administrator would be deleting a row
        // different from the one on the screen.
        QVERIFY(db_->exec(QStringLiteral("UPDATE manifest SET remark = 'rival' WHERE jobno = 'W-CHK'")));
        seam_->answer(seam::Yes);
        key(Qt::Key_Delete);
        // The question is asked before the server compares the row, which is why both texts
        // appear.
        QCOMPARE(seam_->texts(),
                 (QStringList{"你真的要刪除此筆提單嗎？？？", "此提單已被其他工作站修改，請重新讀取後再刪除！！！"}));
        QCOMPARE(stored(QStringLiteral("W-CHK"), QStringLiteral("m.remark")), QStringLiteral("rival"));
        QVERIFY(d->is_loaded());
    }

    void modify_mode_saves_a_checked_waybill()
    {
        QVERIFY(login_as(admin));
        auto d = open(false);
        QVERIFY(d);
        read_waybill(d.get(), QStringLiteral("W-CHK2"));
        QVERIFY(d->is_loaded());
        // Modify mode takes the row's blank manifest number and needs none.
        QCOMPARE(text_of(d.get(), "dbedit_manino"), QString());
        control<QLineEdit>(d.get(), "dbedit_remark")->setText(QStringLiteral("corrected"));
        // F2 saves with an empty manifest number, which check mode would have filled with the
        // date.
        key(Qt::Key_F2);
        QCOMPARE(seam_->texts(), QStringList());
        // A correction leaves the check as it was (the server's rule).
        QCOMPARE(stored(QStringLiteral("W-CHK2"), QStringLiteral("m.remark, m.iskm, m.operator")),
                 QStringLiteral("corrected|true|ADM"));
    }
    // An agent station prices nothing: no "(F8)運費批價", and F8 does nothing.
    void an_agent_station_has_no_freight_pricing()
    {
        QVERIFY(login_as(agent));
        auto d = open(true);
        QVERIFY(d);
        auto* f8 = control<QCheckBox>(d.get(), "CheckBox_F8");
        // The box is both hidden and disabled, and the key is tried as well, because a shortcut
        // could still toggle a box that merely cannot be seen.
        QVERIFY(!f8->isVisible());
        QVERIFY(!f8->isEnabled());
        control(d.get(), "dbedit_remark")->setFocus();
        key(Qt::Key_F8);
        QVERIFY(!f8->isChecked());
        // Pricing the collect customer with F12 remains available to an agent station.
        QVERIFY(control<QCheckBox>(d.get(), "CheckBox_F12")->isVisible());
    }
};

QTEST_MAIN(TestCheckDialogA)
#include "tst_checkdialoga.moc"
