// The international check dialog against the test network after a real
// login, driven by its objectNames: both modes and the menu rows that open
// them, the refusals of each mode, the fields it lacks compared with check
// dialog A, a save read back (the fields it lacks keep what the row holds),
// a stale save, the server's refusals and its own procedure called directly.

#include "checkdialogkit.h"
#include "c_import_inter_checkdlg.h"
#include "d_import_inter_checkd.h"
#include "d_insertmani_inter.h"
#include "appclock.h"
#include "formregistry.h"
#include "linkstate.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "mainfrm.h"
#include "mainmenu.h"
#include "mycommon.h"
#include "rivaltransaction.h"
#include "scriptedseam.h"
#include "serverlink.h"
#include "testserver.h"
#include "trywait.h"
#include "typetext.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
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

// Nearly all cases log in as the clerk. The administrator is used for the save in modify mode and
// for the menu rows, so those cases replace the running session.
const Attempt clerk{"CLK", "clk1"};  // NA0, group CLERK, network na
const Attempt admin{"ADM", "adm1"};  // NA2, group ADMIN

// Waybills of the test network; each carries values in the fields the
// international dialog lacks (postcode, country, quantity, declared value,
// English address 1), which its saves must leave alone.
const QString seed_waybills = QStringLiteral(
    "INSERT INTO manifest (jobno, iskm, manino, \"date\", datem, clno, shipp, custno, shipp1, dest, enaddr2, hub, "
    "loc_code, cc, pcs, weig, actual, product, tran_code, tran_name, cnaddr, tel, remark, operator, "
    "rezip, recountry1, n5, declare_value, enaddr1, sdaddr1, enaddr3, mani_id) "
    "SELECT j, k, '', '2026-01-02', '2026-01-03 10:20:30', 'CA1', '甲客戶有限公司', 'NA0', '甲站', 'D1', '甲地', "
    "'H1', 'NA0', 'PP', 2, 1.50, 1.20, 'SPX', 'NA1', '甲分撥', '臺北市', '02-1', 'old', 'CLK', "
    "'10001', 'US', 3.25, 99.90, '1 Main St', '寄件地址', 'English 3', 'MANI-1' "
    "FROM (VALUES ('I-OPEN', false), ('I-OPEN2', false), ('I-OPEN3', false), ('I-STALE', false), "
    "('I-CHK', true), ('I-CHK2', true), ('I-NULL', NULL), ('I-PR1', false), ('I-PR2', false)) v(j, k)");

// CA2 pays 12.34 a waybill (quote file 901, kept at NA0).
const QString seed_quote_file = QStringLiteral(
    "INSERT INTO quoteno (quoteno, quotename, quotetype, price, quote_area, loc_code) VALUES "
    "(901, '每票', 'B', 12.34, '', 'NA0');"
    "CREATE TEMP TABLE c2 AS SELECT * FROM cust WHERE clno = 'CA1';"
    "UPDATE c2 SET clno = 'CA2', chname = '乙二客戶', discnt = 901;"
    "INSERT INTO cust SELECT * FROM c2");

}  // namespace

// The cases share one database and, as long as user and window setting stay the same, one
// logged-in session. A typical case calls login_as, opens a fresh dialog, reads a waybill, types
// or sets values, saves by F2 or check_and_save, then compares the messages in seam_ and the
// stored row. Qt Test runs the slots in declaration order and the rows carry over, so a case that
// saves I-OPEN2 has to leave it as later cases expect: iskm false and, for some of them, recountry
// empty.
class TestInterCheck : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    // Declared after the database and before the session, because the session is started with
    // both. Members are destroyed in reverse order, so the session goes first.
    std::unique_ptr<ScriptedSeam> seam_;
    std::unique_ptr<ProgramSession> session_;
    // This and with_window_ describe the login that session_ holds. login_as compares them to
    // decide whether the session can be kept.
    QString user_;
    bool with_window_ = false;

    // Makes sure the wanted user is logged in. A running session is kept when both user and window
    // setting match; otherwise a new one is started. Returns false when the login fails, with the
    // messages shown written to the log.
    bool login_as(const Attempt& who, bool with_window = false)
    {
        if (session_ && user_ == who.userid && with_window_ == with_window) {
            // A kept session may still carry messages or an offline state from the case before, so
            // both are put back. Cases compare the whole message list and would otherwise see old
            // entries.
            seam_->clear();
            LinkState::instance().set_online(true);
            return true;
        }
        // The old session is destroyed before the login state is reset and the next one built.
        // Assigning the new object straight over the old would construct it while the old one was
        // still alive.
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
        with_window_ = with_window;
        // Drops whatever the login itself showed, so that a case finds its own messages alone.
        seam_->clear();
        return true;
    }

    // Opens the dialog through the form registry, as mode 1 for checking or 0 for modifying, and
    // hands ownership to the caller. Returns null when the form cannot be created, has another
    // type or does not appear in time, so callers test the pointer before using it.
    std::unique_ptr<Tc_import_inter_checkdialog> open(bool check_mode)
    {
        FormArgs args;
        args.mode = check_mode ? 1 : 0;
        std::unique_ptr<Tc_import_inter_checkdialog> d(qobject_cast<Tc_import_inter_checkdialog*>(
            form_registry::create(Tc_import_inter_checkdialog::form_name, args)));
        if (!d)
            return d;
        // The unique_ptr owns the dialog. If closing it deleted it as well, the pointer would be
        // left dangling and the object deleted twice.
        d->setAttribute(Qt::WA_DeleteOnClose, false);
        d->show();
        if (!QTest::qWaitForWindowExposed(d.get()))
            d.reset();
        else {
            // The cases send keys and ask which control has the focus, and both need an active
            // window. The events are processed so that the activation has taken effect before the
            // caller goes on.
            QApplication::setActiveWindow(d.get());
            QCoreApplication::processEvents();
        }
        return d;
    }

    // Reads the row through the test's own database object, not through the dialog. Columns come
    // back joined by '|' and a null as <null>; a missing row gives an empty string. The column
    // list is pasted into the SQL, while the number is bound. The alias m lets a caller ask for
    // m::text, the whole row as one text, to prove that nothing in it changed.
    QString stored(const QString& jobno, const QString& columns)
    {
        return rows_of_sql(*db_, QStringLiteral("SELECT %1 FROM manifest m WHERE m.jobno = ?").arg(columns), {jobno})
            .join(QLatin1Char('\n'));
    }

    // The columns the dialog lacks, as seeded.
    static QString untouched() { return QStringLiteral("10001|US|3.25|99.90|1 Main St|寄件地址|English 3|MANI-1"); }
    // The order must match the values in untouched(). The numbers are cast to text so that their
    // decimals are compared too, such as 99.90 and not 99.9.
    static QString lacking_columns()
    {
        return QStringLiteral("m.rezip, m.recountry1, m.n5::text, m.declare_value::text, m.enaddr1, m.sdaddr1, "
                              "m.enaddr3, m.mani_id");
    }

    // A save through the procedure itself, as the dialog fills it.
    static void fill_direct(Tinsertmani_inter& s, const QString& jobno, bool check, int row_version)
    {
        // The codes go in as given, without the dialog's own clean-up: the lower-case ca1 is found
        // later in the new row exactly so.
        s.jobno = jobno;
        s.hub = QStringLiteral("H1");
        s.bagno = QStringLiteral("na");
        s.loc_code = QStringLiteral("NA0");
        s.operator_ = QStringLiteral("CLK");
        s.date = QDateTime(QDate(2026, 2, 1), QTime(0, 0));
        s.datem = QDateTime(QDate(2026, 2, 2), QTime(3, 4, 5));
        s.cc = QStringLiteral("PP");
        s.clno = QStringLiteral("ca1");
        s.custno = QStringLiteral("NA0");
        s.dest = QStringLiteral("D1");
        s.product = QStringLiteral("SPX");
        s.pcs = 1;
        s.weig = *Decimal::parse(u"1.25");
        s.actual = *Decimal::parse(u"1.00");
        s.remark = QStringLiteral("direct");
        // The mode travels in forno: true asks for a check, false for a modification. The acting
        // user is in operator_ and the checker in recountry.
        s.forno = check;
        s.recountry = QStringLiteral("CLK");
        // The version the caller claims to have read. 0 stands for a waybill that did not exist
        // when it was read.
        s.row_version = row_version;
    }

    // Gives 0 for a waybill that does not exist, because the empty text from stored() converts to
    // 0.
    int version_of(const QString& jobno)
    {
        return stored(jobno, QStringLiteral("m.row_version")).toInt();
    }

private slots:
    // Builds the database, the seeds and the first login. Rights, waybills and customers are all
    // in place before the login, so the session starts with them. Each step is verified, and a
    // failure here keeps the cases from running.
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        for (const char* name : {"QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS"})
            qunsetenv(name);
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        // The clerk checks and keeps the waybills (提單系統) here.
        QVERIFY(db_->exec(QStringLiteral("UPDATE stagg_kestrova SET \"CLERK\" = true WHERE item_id ~ '^2'")));
        QString error;
        QVERIFY2(db_->exec(seed_waybills, &error), qPrintable(error));
        // Must run before the update of CA1 below. CA2 is copied from CA1 here, so it does not get
        // the contact and phone that CA1 is given next.
        QVERIFY2(db_->exec(seed_quote_file, &error), qPrintable(error));
        QVERIFY2(db_->exec(QStringLiteral("UPDATE cust SET ctc_sale = '張寄件', phone = '02-555' WHERE clno = 'CA1'"),
                           &error),
                 qPrintable(error));
        seam_ = std::make_unique<ScriptedSeam>();
        QVERIFY(login_as(clerk));
    }

    // Takes things down in the reverse order of their use: the session works with the seam and the
    // database, so it has to be gone before they are.
    void cleanupTestCase()
    {
        session_.reset();
        seam_.reset();
        db_.reset();
        reset_login_state();
    }

    // Runs before each case and each data row. A case that ended offline or with messages left
    // over must not influence the next one.
    void init()
    {
        if (session_)
            seam_->clear();
        LinkState::instance().set_online(true);
    }

    // Both modes, and what the window has and lacks compared with check
    // dialog A.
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
        QVERIFY(form_registry::has(QStringLiteral("c_import_inter_checkdialog"), 1));
        auto d = open(check);
        QVERIFY(d);
        QCOMPARE(d->objectName(), QStringLiteral("c_import_inter_checkdialog"));
        QCOMPARE(d->windowTitle(), check ? QStringLiteral("提單檢核") : QStringLiteral("提單修改"));
        QCOMPARE(d->check_mode(), check);
        // The F5 box mirrors the mode. Deleting and changing dbEdit_custno are open in modify mode
        // alone.
        QCOMPARE(control<QCheckBox>(d.get(), "CheckBox_F5")->isChecked(), check);
        QCOMPARE(control<QPushButton>(d.get(), "BitBtn_del")->isEnabled(), !check);
        QCOMPARE(control(d.get(), "dbEdit_custno")->isEnabled(), !check);
        for (const char* shown : {"dbedit_manino", "Edit_jobno", "dbedit_refno", "ComboBox_hub", "dbedit_clno",
                                  "dbedit_shipp", "DBEdit_UNIFYNO", "dbedit_consinee", "dbedit_tel", "dbEdit_consin",
                                  "dbedit_cnaddr", "dbEdit_ctrno", "dbEdit_custno", "dbedit_deli_code", "dbedit_dest",
                                  "dbcombobox_product", "dbedit_prodno", "dbedit_descr", "Edit_pcs", "Edit_actual",
                                  "edit_weig", "dbcombobox_cc", "Edit_sdaddr2", "edit_charge", "edit_cc", "edit_cod",
                                  "edit_pro_charge", "edit_cust_charge", "edit_ins", "edit_other", "edit_oth_charge",
                                  "edit_total_charge", "edit_cost", "dbedit_remark", "BitBtn_save", "BitBtn_consin"})
            QVERIFY2(control(d.get(), shown) && control(d.get(), shown)->isVisible(), shown);
        // Hidden but kept: the sender, the English company, city and state.
        for (const char* hidden : {"dbedit_sdname", "dbEdit_sdtel", "dbedit_enconsin1", "dbedit_recity",
                                   "dbedit_restate"})
            QVERIFY2(control(d.get(), hidden) && !control(d.get(), hidden)->isVisible(), hidden);
        // What A has and this window lacks: not shown, captions included.
        for (const char* lacking : {"Edit_N5", "Edit_Declare_Value", "Edit_Recountry1", "Edit_Rezip", "Edit_consinee",
                                    "dbedit_enaddr1", "GroupBox_descr"})
            QVERIFY2(!control(d.get(), lacking)->isVisible(), lacking);
        // Labels are searched by their text, since a caption left on the window would not show up
        // in the checks of the edits above. The blanks inside the captions count, because whole
        // strings are compared.
        QStringList captions;
        for (QLabel* l : d->findChildren<QLabel*>())
            if (l->isVisible())
                captions << l->text();
        for (const char* gone : {"數         量", "貨品價值", "國          家", "郵政專號", "聯   絡   人"})
            QVERIFY2(!captions.contains(QString::fromUtf8(gone)), gone);
        // Its own captions of the fields it shares with A.
        const auto caption_of = [&d](const char* field) {
            // Finds a caption through the label's buddy, the control the label belongs to. Without
            // such a label it returns an empty string, and the comparison that uses it fails.
            QWidget* w = control(d.get(), field);
            for (QLabel* l : d->findChildren<QLabel*>())
                if (w && l->buddy() == w)
                    return l->text();
            return QString();
        };
        QCOMPARE(caption_of("dbedit_cnaddr"), QStringLiteral("收件人地址"));
        // The control names are crossed here: DBEdit_UNIFYNO is the phone and dbedit_tel the 統編.
        // The field table in a_save_is_read_back follows the same crossing, with DBEdit_UNIFYNO
        // stored in tel and dbedit_tel in unifyno.
        QCOMPARE(caption_of("DBEdit_UNIFYNO"), QStringLiteral("收件人電話"));
        QCOMPARE(caption_of("dbedit_tel"), QStringLiteral("統    編"));
        QCOMPARE(caption_of("dbedit_clno"), QStringLiteral("(*)寄件客戶"));
        QCOMPARE(seam_->texts(), QStringList());
    }

    // The flag iskm decides: true is refused in check mode, false in modify mode. A null counts as
    // not checked, so I-NULL is refused like I-OPEN when modifying.
    void each_mode_refuses_the_other_state_data()
    {
        QTest::addColumn<bool>("check");
        QTest::addColumn<QString>("jobno");
        QTest::addColumn<QString>("message");
        QTest::newRow("check, checked") << true << "I-CHK" << "此提單已檢核！！！";
        QTest::newRow("modify, unchecked") << false << "I-OPEN" << "此提單未檢核！！！";
        QTest::newRow("modify, empty flag") << false << "I-NULL" << "此提單未檢核！！！";
        QTest::newRow("check, missing") << true << "I-NONE" << "此提單不存在！！！";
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
        QCOMPARE(seam_->texts(), QStringList{message});
        // A refused read loads nothing, empties the number and returns the focus to it, ready for
        // the next waybill.
        QVERIFY(!d->is_loaded());
        QCOMPARE(text_of(d.get(), "Edit_jobno"), QString());
        QCOMPARE(focus_name(), QStringLiteral("Edit_jobno"));
    }

    // Check mode saves what the window shows with the checker, and leaves
    // the fields it lacks as the row holds them, whatever A's hidden
    // controls hold.
    void a_save_is_read_back()
    {
        QVERIFY(login_as(clerk));
        auto d = open(true);
        QVERIFY(d);
        // Typed in lower case on purpose; the waybill is stored as I-OPEN and must still be found.
        read_waybill(d.get(), QStringLiteral("i-open"));
        QCOMPARE(seam_->texts(), QStringList());
        QVERIFY(d->is_loaded());
        QCOMPARE(text_of(d.get(), "dbedit_clno"), QStringLiteral("CA1"));
        QCOMPARE(text_of(d.get(), "edit_weig"), QStringLiteral("1.50"));
        // Pairs of edit and column. Two pairs are crossed against their names: dbedit_tel goes to
        // unifyno and DBEdit_UNIFYNO to tel.
        const QList<std::pair<const char*, const char*>> texts{
            {"dbedit_refno", "refno"},     {"dbedit_shipp", "shipp"},     {"dbedit_sdname", "sdname"},
            {"dbEdit_sdtel", "sdtel"},     {"dbedit_consinee", "consinee"}, {"dbedit_enconsin1", "enconsin1"},
            {"dbedit_recity", "recity"},   {"dbedit_restate", "restate"}, {"dbedit_tel", "unifyno"},
            {"dbEdit_consin", "consin"},   {"dbedit_cnaddr", "cnaddr"},   {"DBEdit_UNIFYNO", "tel"},
            {"dbedit_descr", "descr"},     {"Edit_enconsin2", "enconsin2"}, {"dbedit_remark", "remark"},
        };
        QStringList columns, expected;
        for (int i = 0; i < texts.size(); ++i) {
            // Each value holds a quote, a percent sign and a character that takes two UTF-16
            // units, so faulty quoting, formatting or conversion would show. The index at the end
            // makes the values differ, so two swapped columns are noticed as well.
            const QString value = QStringLiteral("'%𠀀臺") + QString::number(i);
            control<QLineEdit>(d.get(), texts[i].first)->setText(value);
            // Columns and expected values grow in step, so the joined lists can be compared with
            // one SELECT.
            columns << QStringLiteral("m.") + QLatin1String(texts[i].second);
            expected << value;
        }
        // A's controls of the lacking fields, typed into behind the user's back.
        control<QLineEdit>(d.get(), "Edit_N5")->setText(QStringLiteral("7.77"));
        control<QLineEdit>(d.get(), "Edit_Declare_Value")->setText(QStringLiteral("8.88"));
        control<QLineEdit>(d.get(), "Edit_Rezip")->setText(QStringLiteral("changed"));
        control<QLineEdit>(d.get(), "dbedit_enaddr1")->setText(QStringLiteral("changed"));
        // The total to expect is 10.10 + 0.25 + 0.30 = 10.65. The fees are set by code and no edit
        // is left by the user, so recompute_total is called explicitly below.
        control<QLineEdit>(d.get(), "edit_charge")->setText(QStringLiteral("10.10"));
        control<QLineEdit>(d.get(), "edit_pro_charge")->setText(QStringLiteral("0.25"));
        control<QLineEdit>(d.get(), "edit_oth_charge")->setText(QStringLiteral("0.30"));
        control<QLineEdit>(d.get(), "Edit_pcs")->setText(QStringLiteral("4"));
        d->recompute_total();
        QCOMPARE(text_of(d.get(), "edit_total_charge"), QStringLiteral("10.65"));
        control(d.get(), "dbedit_remark")->setFocus();
        key(Qt::Key_F2);
        QVERIFY2(seam_->texts().isEmpty(), qPrintable(seam_->texts().join('|')));
        QCOMPARE(stored(QStringLiteral("I-OPEN"), columns.join(QStringLiteral(", "))), expected.join('|'));
        // A save in check mode records the checker in recountry and fills checkdate, while iskm
        // stays false. That is why a row saved here can be opened in check mode again. The amounts
        // are read as text to compare them to the last decimal.
        QCOMPARE(stored(QStringLiteral("I-OPEN"),
                        QStringLiteral("m.iskm, m.recountry, m.operator, m.checkdate IS NOT NULL, m.charge::text, "
                                       "m.pro_charge::text, m.oth_charge::text, m.total_charge::text, m.pcs, "
                                       "m.loc_code, m.bagno")),
                 QStringLiteral("false|CLK|CLK|true|10.10|0.25|0.30|10.65|4|NA0|na"));
        // The row still holds the seeded 3.25 and 99.90, not the 7.77 and 8.88 put into the hidden
        // edits.
        QCOMPARE(stored(QStringLiteral("I-OPEN"), lacking_columns()), untouched());
        // After a successful save the form is empty again and waits for the next number, unlike
        // after a refused one.
        QVERIFY(!d->is_loaded());
        QCOMPARE(text_of(d.get(), "Edit_jobno"), QString());
        QCOMPARE(focus_name(), QStringLiteral("Edit_jobno"));
    }

    // With "(F8)運費批價" ticked a save prices what was never priced, as in
    // check dialog A; a refused price saves nothing.
    void a_save_prices_what_was_not_priced_data()
    {
        // CA2 has quote file 901 at 12.34 a waybill, so its charge becomes 12.34 and checkdate is
        // filled. CA1 has no quote file: the save stops with the message, the charge stays null,
        // read as none, and checkdate stays empty.
        QTest::addColumn<QString>("jobno");
        QTest::addColumn<QString>("clno");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("stored_as");
        QTest::newRow("priced") << "I-PR1" << "CA2" << QString() << "12.34|true";
        QTest::newRow("no quote file") << "I-PR2" << "CA1" << "此客戶沒有設置批價檔！！！" << "none|false";
    }
    void a_save_prices_what_was_not_priced()
    {
        QFETCH(QString, jobno);
        QFETCH(QString, clno);
        QFETCH(QString, told);
        QFETCH(QString, stored_as);
        QVERIFY(login_as(clerk));
        auto d = open(true);
        QVERIFY(d);
        read_waybill(d.get(), jobno);
        QVERIFY(d->is_loaded());
        key(Qt::Key_F8);
        QVERIFY(control<QCheckBox>(d.get(), "CheckBox_F8")->isChecked());
        // Replaces the customer after the read, so the price must come from the code in the edit
        // and not from the CA1 the waybill was seeded with.
        control<QLineEdit>(d.get(), "dbedit_clno")->setText(clno);
        control(d.get(), "dbedit_remark")->setFocus();
        key(Qt::Key_F2);
        QCOMPARE(seam_->texts(), told.isEmpty() ? QStringList() : QStringList{told});
        // The form stays loaded exactly when the save was refused.
        QCOMPARE(d->is_loaded(), !told.isEmpty());
        QCOMPARE(stored(jobno, QStringLiteral("coalesce(m.charge::text, 'none'), m.checkdate IS NOT NULL")), stored_as);
    }

    // Leaving any of the six fee edits recomputes the total.
    void the_total_follows_each_fee_data()
    {
        // One data row for each fee, and each opens its own dialog. The waybill has no other fee,
        // so typing 3.5 has to give 3.50 both in the edit and in the total. Nothing is saved,
        // which leaves I-OPEN2 as it was.
        QTest::addColumn<QString>("fee");
        for (const char* fee : {"edit_charge", "edit_ins", "edit_other", "edit_pro_charge", "edit_cust_charge",
                                "edit_oth_charge"})
            QTest::newRow(fee) << QString::fromLatin1(fee);
    }
    void the_total_follows_each_fee()
    {
        QFETCH(QString, fee);
        QVERIFY(login_as(clerk));
        auto d = open(true);
        QVERIFY(d);
        read_waybill(d.get(), QStringLiteral("I-OPEN2"));
        QVERIFY(d->is_loaded());
        type_into(d.get(), qPrintable(fee), QStringLiteral("3.5"));
        key(Qt::Key_Tab);
        QCOMPARE(text_of(d.get(), qPrintable(fee)), QStringLiteral("3.50"));
        QCOMPARE(text_of(d.get(), "edit_total_charge"), QStringLiteral("3.50"));
        QCOMPARE(seam_->texts(), QStringList());
    }

    // A customer found fills the hidden sender and its phone; an unknown
    // or empty code clears the shipper name and keeps the focus at once.
    void the_customer_code_fills_the_hidden_sender()
    {
        QVERIFY(login_as(clerk));
        auto d = open(true);
        QVERIFY(d);
        read_waybill(d.get(), QStringLiteral("I-OPEN2"));
        QVERIFY(d->is_loaded());
        // The blanks and the lower case are deliberate: the code is trimmed and put into capitals
        // before the lookup. Contact and phone are the ones initTestCase gave to CA1.
        type_into(d.get(), "dbedit_clno", QStringLiteral(" ca1 "));
        key(Qt::Key_Return);
        QCOMPARE(text_of(d.get(), "dbedit_clno"), QStringLiteral("CA1"));
        QCOMPARE(text_of(d.get(), "dbedit_shipp"), QStringLiteral("甲客戶有限公司"));
        QCOMPARE(text_of(d.get(), "dbedit_sdname"), QStringLiteral("張寄件"));
        QCOMPARE(text_of(d.get(), "dbEdit_sdtel"), QStringLiteral("02-555"));
        QVERIFY(focus_name() != QLatin1String("dbedit_clno"));
        // Both codes fail the same way: the shipper name is emptied and the focus stays in the
        // code, with no message shown. The empty one is tried while the shipper is already blank
        // from the unknown one.
        for (const QString& code : {QStringLiteral("NOPE"), QString()}) {
            type_into(d.get(), "dbedit_clno", code);
            key(Qt::Key_Return);
            QCOMPARE(text_of(d.get(), "dbedit_shipp"), QString());
            QCOMPARE(focus_name(), QStringLiteral("dbedit_clno"));
        }
        QCOMPARE(seam_->texts(), QStringList());
    }

    // Enter in the phone looks the consignee up; found, it also fills the
    // English company and the city. Enter in the consignee looks up nothing.
    void the_phone_looks_up_the_consignee()
    {
        QVERIFY(db_->exec(QStringLiteral("UPDATE consin SET enconsin1 = 'Receiver One Ltd', city = 'Taipei' "
                                         "WHERE tel = '02-3333-0001'")));
        QVERIFY(login_as(clerk));
        auto d = open(true);
        QVERIFY(d);
        read_waybill(d.get(), QStringLiteral("I-OPEN3"));
        QVERIFY(d->is_loaded());
        control<QCheckBox>(d.get(), "CheckBox_F6")->setChecked(true);
        // A phone that can be found is in place before Enter is pressed in the consignee. If that
        // key started a lookup, the name would be replaced; that "typed" survives shows it did
        // not.
        control<QLineEdit>(d.get(), "DBEdit_UNIFYNO")->setText(QStringLiteral("02-3333-0001"));
        type_into(d.get(), "dbedit_consinee", QStringLiteral("typed"));
        key(Qt::Key_Return);
        QCOMPARE(text_of(d.get(), "dbedit_consinee"), QStringLiteral("typed"));
        // The blanks around the number must not keep it from being found.
        type_into(d.get(), "DBEdit_UNIFYNO", QStringLiteral(" 02-3333-0001 "));
        key(Qt::Key_Return);
        QCOMPARE(seam_->texts(), QStringList());
        QCOMPARE(text_of(d.get(), "dbedit_consinee"), QStringLiteral("收件人一"));
        QCOMPARE(text_of(d.get(), "dbEdit_consin"), QStringLiteral("收件公司一"));
        QCOMPARE(text_of(d.get(), "dbedit_enconsin1"), QStringLiteral("Receiver One Ltd"));
        QCOMPARE(text_of(d.get(), "dbedit_recity"), QStringLiteral("Taipei"));
        QVERIFY(focus_name() != QLatin1String("DBEdit_UNIFYNO"));
    }

    // Up-arrow in a closed combo box goes back a field.
    void up_arrow_in_a_closed_combo_goes_back()
    {
        QVERIFY(login_as(clerk));
        auto d = open(true);
        QVERIFY(d);
        control(d.get(), "dbcombobox_cc")->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        // A closed combo box normally changes its selection on this key. The text is compared
        // afterwards to show that the key moved the focus and left the choice alone.
        const QString before = text_of(d.get(), "dbcombobox_cc");
        key(Qt::Key_Up);
        QVERIFY(focus_name() != QLatin1String("dbcombobox_cc"));
        QCOMPARE(text_of(d.get(), "dbcombobox_cc"), before);
    }

    // A waybill that is already checked can be corrected in modify mode: the remark and the
    // operator change, from CLK to ADM, while iskm stays true. The fields the dialog lacks survive
    // in this mode too.
    void modify_mode_saves_a_checked_waybill()
    {
        QVERIFY(login_as(admin));
        auto d = open(false);
        QVERIFY(d);
        read_waybill(d.get(), QStringLiteral("I-CHK2"));
        QVERIFY(d->is_loaded());
        control<QLineEdit>(d.get(), "dbedit_remark")->setText(QStringLiteral("corrected"));
        key(Qt::Key_F2);
        QVERIFY2(seam_->texts().isEmpty(), qPrintable(seam_->texts().join('|')));
        QCOMPARE(stored(QStringLiteral("I-CHK2"), QStringLiteral("m.remark, m.iskm, m.operator")),
                 QStringLiteral("corrected|true|ADM"));
        QCOMPARE(stored(QStringLiteral("I-CHK2"), lacking_columns()), untouched());
    }

    // Another workstation changed the waybill after it was read here.
    void a_stale_save_is_refused_and_keeps_the_input()
    {
        QVERIFY(login_as(clerk));
        auto d = open(true);
        QVERIFY(d);
        read_waybill(d.get(), QStringLiteral("I-STALE"));
        QVERIFY(d->is_loaded());
        control<QLineEdit>(d.get(), "dbedit_remark")->setText(QStringLiteral("mine"));
        // The statement does not mention row_version, yet the save must find the row changed.
        // Running it after the read is what makes the dialog's copy stale.
        QVERIFY(db_->exec(QStringLiteral("UPDATE manifest SET remark = 'rival' WHERE jobno = 'I-STALE'")));
        key(Qt::Key_F2);
        QCOMPARE(seam_->texts(), QStringList{"此提單已被其他工作站修改，請重新讀取後再保存！！！"});
        QVERIFY(d->is_loaded());
        QCOMPARE(text_of(d.get(), "dbedit_remark"), QStringLiteral("mine"));
        // The other change is kept and no checker is recorded, so the refused save left no part of
        // itself behind.
        QCOMPARE(stored(QStringLiteral("I-STALE"), QStringLiteral("m.remark, m.recountry")),
                 QStringLiteral("rival|<null>"));
    }

    // A save at the same moment as another workstation's: ours waits for the
    // row, then finds it changed.
    void a_save_at_the_same_moment_waits_and_is_told()
    {
        QVERIFY(login_as(clerk));
        auto d = open(true);
        QVERIFY(d);
        read_waybill(d.get(), QStringLiteral("I-OPEN3"));
        QVERIFY(d->is_loaded());
        control<QLineEdit>(d.get(), "dbedit_remark")->setText(QStringLiteral("mine"));
        // The other transaction must hold the row before our save starts, hence the wait below.
        // Otherwise our save could go first and succeed.
        RivalTransaction rival(*db_, QStringLiteral("UPDATE manifest SET remark = 'rival' WHERE jobno = 'I-OPEN3'"));
        QTRY_VERIFY(rival.wait_started());
        // Called directly for its result. It returns once the other transaction has ended;
        // waited_on then confirms that it really waited, as a plain stale save would give the same
        // message.
        QVERIFY(!d->check_and_save());
        rival.join();
        QVERIFY(rival.waited_on());
        QCOMPARE(seam_->texts(), QStringList{"此提單已被其他工作站修改，請重新讀取後再保存！！！"});
        QCOMPARE(stored(QStringLiteral("I-OPEN3"), QStringLiteral("m.remark")), QStringLiteral("rival"));
        QCOMPARE(text_of(d.get(), "dbedit_remark"), QStringLiteral("mine"));
    }

    // The checks before a save send nothing; a lost link during the save is
    // told by the link handler alone and keeps the input.
    void a_refused_or_failed_save_keeps_the_input()
    {
        QVERIFY(login_as(clerk));
        auto d = open(true);
        QVERIFY(d);
        read_waybill(d.get(), QStringLiteral("I-OPEN2"));
        QVERIFY(d->is_loaded());
        // The whole row as one text, compared again at the end to show that neither failed save
        // altered any column.
        const QString before = stored(QStringLiteral("I-OPEN2"), QStringLiteral("m::text"));
        control<QLineEdit>(d.get(), "dbedit_remark")->setText(QStringLiteral("typed"));
        control<QLineEdit>(d.get(), "Edit_actual")->setText(QStringLiteral("0"));
        key(Qt::Key_F2);
        QCOMPARE(seam_->texts(), QStringList{"實重不能為0！！！"});
        QCOMPARE(focus_name(), QStringLiteral("Edit_actual"));
        // The weight is made valid again so that the next save gets past this check and reaches
        // the server.
        control<QLineEdit>(d.get(), "Edit_actual")->setText(QStringLiteral("1.00"));
        seam_->clear();
        // Ends the station user's connections to this database from the server side and spares the
        // one that runs the statement. The dialog notices nothing until it saves.
        QVERIFY(db_->exec(QStringLiteral("SELECT pg_terminate_backend(a.pid) FROM pg_stat_activity a "
                                         "WHERE a.datname = current_database() AND a.pid <> pg_backend_pid() "
                                         "AND a.usename = '%1'")
                              .arg(testserver::station_user)));
        // The answer has to be queued before the save, because the question about reconnecting
        // comes up while check_and_save is running.
        seam_->answer(seam::No);
        QVERIFY(!d->check_and_save());
        // A link problem: the shared handler asks to reconnect and the
        // program goes offline instead of the save warning.
        QCOMPARE(seam_->texts(), QStringList{"伺服器已中斷連接，是否重新連接？"});
        QVERIFY(d->is_loaded());
        QCOMPARE(text_of(d.get(), "dbedit_remark"), QStringLiteral("typed"));
        QCOMPARE(stored(QStringLiteral("I-OPEN2"), QStringLiteral("m::text")), before);
        // The connections of this session are gone, but login_as would keep it, as user and window
        // still match. Dropping it here forces a real login for the cases that follow.
        session_.reset();
        user_.clear();
        QVERIFY(login_as(clerk));
    }

    // Over-long text is cut to the procedure's sizes by characters, never
    // inside one (remark 60, sending station name 40), then trimmed.
    void over_long_text_is_cut_data()
    {
        // The third text has 61 characters but 122 UTF-16 units: 60 characters are kept, where a
        // cut at 60 units would keep 30. The last is 26 characters three times, 78 in all. Its
        // cuts at 60 and 40 both fall just behind a blank, so trimming leaves 59 and 39.
        QTest::addColumn<QString>("typed");
        QTest::newRow("latin") << QString(70, QLatin1Char('x'));
        QTest::newRow("Chinese") << QString(65, QChar(0x9577));
        QTest::newRow("outside Big5") << QString(QStringLiteral("𠀀")).repeated(61);
        QTest::newRow("quotes") << QStringLiteral("'; DROP TABLE manifest; --").repeated(3);
    }
    void over_long_text_is_cut()
    {
        QFETCH(QString, typed);
        QVERIFY(login_as(clerk));
        // Every data row saves the same waybill and so records a checker; this takes the previous
        // one away.
        QVERIFY(db_->exec(QStringLiteral("UPDATE manifest SET recountry = NULL WHERE jobno = 'I-OPEN2'")));
        auto d = open(true);
        QVERIFY(d);
        read_waybill(d.get(), QStringLiteral("I-OPEN2"));
        QVERIFY(d->is_loaded());
        control<QLineEdit>(d.get(), "dbedit_remark")->setText(typed);
        control<QLineEdit>(d.get(), "dbedit_shipp1")->setText(typed);
        QVERIFY(d->check_and_save());
        QCOMPARE(seam_->texts(), QStringList());
        // Cut in code points, so that a character of two UTF-16 units counts once and is not
        // split.
        const QList<uint> chars = typed.toUcs4();
        const auto cut = [&](qsizetype n) {
            return QString::fromUcs4(chars.constData(), std::min<qsizetype>(chars.size(), n));
        };
        QCOMPARE(stored(QStringLiteral("I-OPEN2"), QStringLiteral("m.remark, m.shipp1")),
                 cut(60).trimmed() + '|' + cut(40).trimmed());
    }

    // Amounts reach their columns exactly; one too large to be held is
    // refused before it is sent (it would go out as 0).
    void large_amounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");  // empty: refused
        // The largest value has 16 digits before the point and two after it. The refused one has a
        // single digit more.
        QTest::newRow("largest the column holds") << "9999999999999999.99" << "9999999999999999.99";
        QTest::newRow("too large") << "99999999999999999.99" << "";
    }
    void large_amounts()
    {
        QFETCH(QString, typed);
        // This local hides the member function of the same name, which is why the row is read
        // through this->stored below.
        QFETCH(QString, stored);
        QVERIFY(login_as(clerk));
        QVERIFY(db_->exec(QStringLiteral("UPDATE manifest SET iskm = false, charge = 1 WHERE jobno = 'I-OPEN2'")));
        auto d = open(true);
        QVERIFY(d);
        read_waybill(d.get(), QStringLiteral("I-OPEN2"));
        QVERIFY(d->is_loaded());
        control<QLineEdit>(d.get(), "edit_cost")->setText(typed);
        const bool saved = d->check_and_save();
        QCOMPARE(saved, !stored.isEmpty());
        QCOMPARE(seam_->texts(), stored.isEmpty() ? QStringList{"數值超出範圍！！！"} : QStringList());
        // For the refused amount 0.00 and an empty checker are expected. Both come from the update
        // that ends this case, run after the data row before.
        QCOMPARE(this->stored(QStringLiteral("I-OPEN2"), QStringLiteral("m.cost::text, m.recountry")),
                 stored.isEmpty() ? QStringLiteral("0.00|<null>") : stored + QStringLiteral("|CLK"));
        // Back to unchecked for the cases after.
        QVERIFY(db_->exec(QStringLiteral("UPDATE manifest SET recountry = NULL, cost = 0 WHERE jobno = 'I-OPEN2'")));
        // A refused amount stays in its edit with the focus on it, so the user can correct it.
        if (!saved) {
            QCOMPARE(text_of(d.get(), "edit_cost"), typed);
            QCOMPARE(focus_name(), QStringLiteral("edit_cost"));
        }
    }

    // The server refuses an unknown customer; the focus goes to the box at fault.
    void an_unknown_customer_keeps_the_form_data()
    {
        // Edit_sdaddr2 holds the customer who pays on collection, so its refusal has a message of
        // its own and must put the focus there.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("message");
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
        read_waybill(d.get(), QStringLiteral("I-OPEN2"));
        QVERIFY(d->is_loaded());
        control<QLineEdit>(d.get(), qPrintable(box))->setText(QStringLiteral("ZZ9"));
        control<QLineEdit>(d.get(), "dbedit_remark")->setText(QStringLiteral("kept"));
        key(Qt::Key_F2);
        QCOMPARE(seam_->texts(), QStringList{message});
        QCOMPARE(focus_name(), box);
        QVERIFY(d->is_loaded());
        QCOMPARE(text_of(d.get(), "dbedit_remark"), QStringLiteral("kept"));
        // The row keeps CA1 and no checker. The empty recountry relies on large_amounts having
        // cleared it.
        QCOMPARE(stored(QStringLiteral("I-OPEN2"), QStringLiteral("m.clno, m.recountry")), QStringLiteral("CA1|<null>"));
    }

    // The procedure's own answers, called as the dialog calls it: the check
    // state and the row version are judged on the server, the acting user is
    // checked, a new waybill gets empty lacking fields.
    void the_procedure_judges_on_the_server_data()
    {
        QTest::addColumn<QString>("jobno");
        QTest::addColumn<bool>("check");
        // Worked through: -1 on an existing row sends an outdated version. I-GONE has no row, so
        // its version reads as 0, and 0 + 5 claims a row that was once there. Sending 0 claims
        // there was none: with I-OPEN2 present that means added meanwhile, with I-NEW it means
        // insert.
        QTest::addColumn<int>("version_delta");  // added to the row's version; -1000 sends 0
        QTest::addColumn<int>("answer");
        QTest::newRow("check, checked") << "I-CHK" << true << 0 << int(Timport_inter_checkd::already_checked);
        QTest::newRow("modify, unchecked") << "I-OPEN2" << false << 0 << int(Timport_inter_checkd::not_checked);
        // With no row to modify, the answer is the same as for a waybill not yet checked.
        QTest::newRow("modify, missing") << "I-GONE" << false << -1000 << int(Timport_inter_checkd::not_checked);
        QTest::newRow("stale version") << "I-OPEN2" << true << -1 << int(Timport_inter_checkd::changed_elsewhere);
        QTest::newRow("added meanwhile") << "I-OPEN2" << true << -1000 << int(Timport_inter_checkd::changed_elsewhere);
        QTest::newRow("deleted meanwhile") << "I-GONE" << true << 5 << int(Timport_inter_checkd::deleted_elsewhere);
        QTest::newRow("new waybill") << "I-NEW" << true << -1000 << int(Timport_inter_checkd::saved);
    }
    void the_procedure_judges_on_the_server()
    {
        QFETCH(QString, jobno);
        QFETCH(bool, check);
        QFETCH(int, version_delta);
        QFETCH(int, answer);
        QVERIFY(login_as(clerk));
        const QString before = stored(jobno, QStringLiteral("m::text"));
        // The current version is read just before the call, so each difference the procedure finds
        // is the one the data row asked for.
        const int version = version_delta == -1000 ? 0 : version_of(jobno) + version_delta;
        Tinsertmani_inter s;
        fill_direct(s, jobno, check, version);
        DbError error;
        QCOMPARE(s.save_waybill(&error), answer);
        if (answer != Timport_inter_checkd::saved) {
            // For a missing waybill both texts are empty, which also shows that a refused call did
            // not insert one.
            QCOMPARE(stored(jobno, QStringLiteral("m::text")), before);
            return;
        }
        // The procedure hands the new version back, so a second save from the same object would
        // start from the current row.
        QCOMPARE(s.row_version, version_of(jobno));
        // The lacking fields of an inserted waybill become an empty text and zeros, not nulls; a
        // null would read as <null> here.
        QCOMPARE(stored(jobno, QStringLiteral("m.clno, m.remark, m.iskm, m.recountry, m.weig::text, m.datem::text, "
                                              "m.rezip, m.n5::text, m.declare_value::text")),
                 QStringLiteral("ca1|direct|false|CLK|1.25|2026-02-02 03:04:05||0.00|0.00"));
    }

    // Waybill, mode and version are all acceptable, so the unknown operator is the one reason left
    // for the refusal. It comes back as run_failed, and the row stays as it was.
    void an_operator_who_is_no_user_is_refused()
    {
        QVERIFY(login_as(clerk));
        const QString before = stored(QStringLiteral("I-OPEN2"), QStringLiteral("m::text"));
        Tinsertmani_inter s;
        fill_direct(s, QStringLiteral("I-OPEN2"), true, version_of(QStringLiteral("I-OPEN2")));
        s.operator_ = QStringLiteral("NOBODY");
        DbError error;
        QCOMPARE(s.save_waybill(&error), int(Timport_inter_checkd::run_failed));
        QCOMPARE(stored(QStringLiteral("I-OPEN2"), QStringLiteral("m::text")), before);
    }

    // The menu rows "提單檢核" (N214) and "提單修改" (N29) open the window in
    // their modes.
    void the_menu_opens_each_mode_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("check");
        QTest::newRow("N214") << "N214" << true;
        QTest::newRow("N29") << "N29" << false;
    }
    void the_menu_opens_each_mode()
    {
        QFETCH(QString, item);
        QFETCH(bool, check);
        // Asks for the main window, which the other cases run without, so the first data row
        // starts a new session and the second keeps it.
        QVERIFY(login_as(admin, true));
        Tmainform* w = session_->window.get();
        QVERIFY(w->menu->item_enabled(item));
        w->menu->item(item)->trigger();
        // Waits for the window instead of expecting it at once. The count of exactly one also
        // relies on the previous data row having closed its own.
        QTRY_COMPARE(w->MdiArea->subWindowList().size(), 1);
        QMdiSubWindow* sub = w->MdiArea->subWindowList().first();
        auto* d = qobject_cast<Tc_import_inter_checkdialog*>(sub->widget());
        QVERIFY(d);
        QCOMPARE(d->check_mode(), check);
        QCOMPARE(d->windowTitle(), check ? QStringLiteral("提單檢核") : QStringLiteral("提單修改"));
        // Here the window owns itself, unlike a dialog from open(). The QPointer turns null when
        // the dialog is destroyed, so the wait below shows that closing really deletes it.
        QPointer<Tc_import_inter_checkdialog> alive(d);
        sub->close();
        QTRY_VERIFY(!alive);
        QTRY_COMPARE(w->MdiArea->subWindowList().size(), 0);
    }
};

// The test class is declared in a .cpp file, so the code moc generates for it has to be included
// here, after the class, for its slots to be found.
QTEST_MAIN(TestInterCheck)
#include "tst_intercheck.moc"
