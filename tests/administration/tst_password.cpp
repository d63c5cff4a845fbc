// The password change, the about box and the operating notes against the
// test network, after a real login of the clerk CLK: the dialog's checks,
// the server's check of the old password and the stored form of the new
// one, user ids compared by equality, the server's own refusals, and the
// whole way through the menu - changed there, the old password no longer
// logs in and the new one does.

#include "about1frm.h"
#include "aboutdlg.h"
#include "company.h"
#include "d_getuser.h"
#include "d_passwd_change.h"
#include "datamodule1.h"
#include "formregistry.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "mainfrm.h"
#include "mainmenu.h"
#include "mycommon.h"
#include "recordset.h"
#include "testserver.h"
#include "teststation.h"
#include "trywait.h"
#include "typetext.h"
#include "version.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

// The login dialog's refusal message, compared in full at the end of the walk through the menu,
// where one refused attempt must give this text once.
const QString text_wrong_login = QStringLiteral("用戶或密碼驗證失敗！！！");

// Finds a widget at any depth below the parent by type and object name. A null parent counts as
// not found. The warning prints the name looked for, so a renamed or retyped widget shows up in
// the test log.
template <class T>
T* child(const QObject* parent, const QString& name)
{
    T* found = parent ? parent->findChild<T*>(name) : nullptr;
    if (!found)
        qWarning("no %s", qPrintable(name));
    return found;
}

// Asks for the window to become active and waits until it is. Tests that compare
// QApplication::focusWidget() need this first, because Qt reports no focus widget while none of
// the program's windows is active.
bool activate(QWidget* w)
{
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w);
}

// A logged-in program: start-up with a login, then the main window shown.
// The test's own database, dropped after the program that used it.
struct OwnDatabase {
    TestDatabase db;
};

// The database is a base class and not a member because of the order of destruction: bases go in
// reverse order of declaration, after all members. So ProgramSession ends first and OwnDatabase
// drops the database last. As a member, or as the second base, the database would go while the
// program was still using it.
struct Session : OwnDatabase, ProgramSession {
    bool start(ScriptedSeam& seam, const Attempt& attempt) { return ProgramSession::start(db, seam, attempt); }
};

// A dialog made as the menu makes it; released at the end of the test.
struct Dialog {
    // A QPointer turns null if the dialog is deleted elsewhere, for instance on closing, and
    // deleting null does nothing. The destructor therefore cannot delete a dialog twice. It is
    // also null if the form made is not a QDialog, which some tests check before going on.
    QPointer<QDialog> d;
    explicit Dialog(const QString& form) : d(qobject_cast<QDialog*>(form_registry::create(form))) {}
    ~Dialog() { delete d.data(); }
    QDialog* operator->() const { return d; }
    // Lets a Dialog be passed straight to child(), activate() and fill_in(), which take plain
    // pointers; ownership stays here.
    operator QDialog*() const { return d; }
};

// The three texts as a user types them, not scrambled. Callers fill the struct by position, so the
// order old, new, confirmation must stay.
struct Typed {
    QString old_password;
    QString new_password;
    QString confirmation;
};

// Puts the three texts into the password dialog without pressing any button. Each field is cleared
// first, so text left from an earlier attempt is not added to.
void fill_in(QDialog* d, const Typed& typed)
{
    const QList<std::pair<const char*, QString>> fields = {{"Edit_oldpasswd", typed.old_password},
                                                           {"Edit_newpasswd", typed.new_password},
                                                           {"Edit_confirm", typed.confirmation}};
    for (const auto& [name, text] : fields) {
        auto* edit = child<QLineEdit>(d, name);
        edit->clear();
        type_text(edit, text);
    }
}

}  // namespace

// All tests share one logged-in program and one database, held in session_. QtTest runs
// initTestCase once, then init before every test function and every data row, so a test may change
// passwords, the session's user or the login state without putting them back. Anything else it
// alters, such as server functions or triggers, it must restore itself.
class tst_password : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Without a test server nothing below can run, so the reason is reported here and the
        // whole class stops.
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        reset_login_state();
        // The database has to exist and hold the extra users before the program starts on it. The
        // login state is global to the process and is reset before that, so the login below starts
        // from a known state.
        session_ = std::make_unique<Session>();
        QVERIFY2(session_->db.ok(), qPrintable(session_->db.error()));
        // Two users whose ids differ only where a LIKE pattern would not
        // look, with one password; and one without a password.
        QVERIFY(exec(QStringLiteral(
            "INSERT INTO staff (userid, name, passwd, ns_code, station, dept, \"group\", group1, level) VALUES "
            "('C_K', '底線員', '%1', 'NA0', '甲站', 'SELF', 'CLERK', 'na', true),"
            "('CXK', '叉員', '%1', 'NA0', '甲站', 'SELF', 'CLERK', 'na', true),"
            "('NOPW', '無密員', NULL, 'NA0', '甲站', 'SELF', 'CLERK', 'na', true)")
                         .arg(scramble_login_password(QStringLiteral("ck1")))));
        ScriptedSeam seam;
        QVERIFY(session_->start(seam, {"CLK", "clk1"}));
        // Both flags are needed: the tests compare the program's behaviour with what the server
        // has stored, so the login must have gone through the server.
        QVERIFY(login().login_ok && login().login_online);
    }

    void cleanupTestCase() { session_.reset(); }

    // CLK logged in, with his own password again.
    void init()
    {
        // Some tests switch the connection to another user's session. The server judges a change
        // by that session, so it goes back to CLK before the next test or data row.
        QVERIFY(session_->db.log_in(TDataModule1::instance()->ADOConnection, QStringLiteral("CLK")));
        // The passwords are written straight into the table, since the last test may have left any
        // password there and the dialog's way would need to know the old one. NOPW is not reset:
        // its password must stay NULL throughout.
        QVERIFY(set_password(QStringLiteral("CLK"), QStringLiteral("clk1")));
        QVERIFY(set_password(QStringLiteral("C_K"), QStringLiteral("ck1")));
        QVERIFY(set_password(QStringLiteral("CXK"), QStringLiteral("ck1")));
        // The id the dialog works with is kept apart from the database session, so it has to be
        // restored separately.
        login().login_userid = QStringLiteral("CLK");
    }

    void dialog_as_shown()
    {
        ScriptedSeam seam;
        Dialog d(QStringLiteral("u_passworddialog"));
        QVERIFY(d.d);
        d->show();
        QVERIFY(activate(d));
        QCOMPARE(d->objectName(), QStringLiteral("u_passworddialog"));
        QCOMPARE(d->windowTitle(), QStringLiteral("修改密碼"));
        QCOMPARE(child<QLabel>(d, "Label1")->text(), QStringLiteral("舊密碼："));
        QCOMPARE(child<QLabel>(d, "Label2")->text(), QStringLiteral("新密碼："));
        QCOMPARE(child<QLabel>(d, "Label3")->text(), QStringLiteral("確認密碼："));
        QCOMPARE(child<QPushButton>(d, "BitBtn_ok")->text(), QStringLiteral("確定"));
        QCOMPARE(child<QPushButton>(d, "BitBtn_close")->text(), QStringLiteral("關閉"));

        // Each field shows "*" for each character, and Enter moves on.
        auto* old_password = child<QLineEdit>(d, "Edit_oldpasswd");
        // The first field must get the focus by itself when the dialog opens. The QTRY form polls,
        // as focus arrives through the event loop.
        QTRY_COMPARE(QApplication::focusWidget(), old_password);
        const QStringList order = {"Edit_oldpasswd", "Edit_newpasswd", "Edit_confirm"};
        for (int i = 0; i < order.size(); ++i) {
            auto* edit = child<QLineEdit>(d, order.at(i));
            QTRY_COMPARE(QApplication::focusWidget(), edit);
            // Three characters, one of them Chinese, must show as three stars: one for each
            // character and not for each byte. The text itself is kept unchanged.
            type_text(edit, QStringLiteral("密a1"));
            QCOMPARE(edit->displayText(), QStringLiteral("***"));
            QCOMPARE(edit->text(), QStringLiteral("密a1"));
            // Enter is pressed in the first two fields only. The checks after the loop then show
            // that it moved the focus without sending the form: no message came and the dialog is
            // still open.
            if (i + 1 < order.size())
                QTest::keyClick(edit, Qt::Key_Return);
        }
        QVERIFY(seam.texts().isEmpty());
        QVERIFY(d->isVisible());

        // Esc closes, and changes nothing.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!d->isVisible());
        QVERIFY(seam.texts().isEmpty());
        QVERIFY(logs_in(QStringLiteral("CLK"), QStringLiteral("clk1")));
    }

    // A refusal clears just what has to be typed again. If the new password is at fault, the old
    // one stays and both new fields are emptied; if the old one is wrong, it alone is emptied. The
    // focus goes to the first emptied field.
    void change_data()
    {
        QTest::addColumn<QString>("old_password");
        QTest::addColumn<QString>("new_password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QStringList>("fields_after");  // old, new, confirmation
        QTest::addColumn<QString>("focus");             // after a refusal

        QTest::newRow("changed") << "clk1" << "n3w" << "n3w" << "密碼修改成功！！！" << "提示" << true
                                 << QStringList{} << "";
        // 3 characters repeated 40 times make 120 characters, or 360 bytes in UTF-8. bcrypt by
        // itself reads no more than 72 bytes, so this row, with the changed last character tried
        // in change(), shows that the end of a long password counts too.
        QTest::newRow("changed to a long Chinese password")
            << "clk1" << QStringLiteral("新密碼").repeated(40) << QStringLiteral("新密碼").repeated(40)
            << "密碼修改成功！！！" << "提示" << true << QStringList{} << "";
        QTest::newRow("the confirmation differs")
            << "clk1" << "n3w" << "n3x" << "確認密碼錯誤！！！" << "提示" << false << QStringList{"clk1", "", ""}
            << "Edit_newpasswd";
        // The same letters in another case count as different, so the confirmation is compared
        // exactly.
        QTest::newRow("the confirmation differs in case only")
            << "clk1" << "N3W" << "n3w" << "確認密碼錯誤！！！" << "提示" << false << QStringList{"clk1", "", ""}
            << "Edit_newpasswd";
        // Not the confirmation message: the two are equal.
        QTest::newRow("both empty") << "clk1" << "" << "" << "密碼不能為空！！！" << "提示" << false
                                    << QStringList{"clk1", "", ""} << "Edit_newpasswd";
        QTest::newRow("a wrong old password")
            << "clk2" << "n3w" << "n3w" << "舊密碼錯誤！！！" << "警告" << false << QStringList{"", "n3w", "n3w"}
            << "Edit_oldpasswd";
        QTest::newRow("the old password in another case")
            << "CLK1" << "n3w" << "n3w" << "舊密碼錯誤！！！" << "警告" << false << QStringList{"", "n3w", "n3w"}
            << "Edit_oldpasswd";
        // An empty old password has no message of its own: it gets the same answer as a wrong one,
        // under the title 警告 and not 提示.
        QTest::newRow("no old password") << "" << "n3w" << "n3w" << "舊密碼錯誤！！！" << "警告" << false
                                         << QStringList{"", "n3w", "n3w"} << "Edit_oldpasswd";
    }

    // 確定: changed, the new password logs in and the old one no longer
    // does, and the server keeps a hash of it as it keeps every password;
    // refused, the stored password stays and the dialog stays open.
    void change()
    {
        QFETCH(QString, old_password);
        QFETCH(QString, new_password);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(bool, changed);
        QFETCH(QStringList, fields_after);
        QFETCH(QString, focus);
        ScriptedSeam seam;
        Dialog d(QStringLiteral("u_passworddialog"));
        d->show();
        QVERIFY(activate(d));
        fill_in(d, {old_password, new_password, confirmation});
        QTest::mouseClick(child<QPushButton>(d, "BitBtn_ok"), Qt::LeftButton);
        // Comparing the whole list proves that exactly one message appeared. It also guarantees
        // that first() on the next line has an entry, since a failed QCOMPARE leaves the function.
        QCOMPARE(seam.texts(), QStringList{message});
        QCOMPARE(seam.messages().first().title, title);

        if (changed) {
            QTRY_VERIFY(!d->isVisible());
            QCOMPARE(d->result(), int(QDialog::Accepted));
            QVERIFY(logs_in(QStringLiteral("CLK"), new_password));
            QVERIFY(!logs_in(QStringLiteral("CLK"), QStringLiteral("clk1")));
            // The stored text must begin with the sha256: label followed by $2, the usual start of
            // a bcrypt hash. This would catch a password stored merely scrambled.
            QVERIFY(stored_hash(QStringLiteral("CLK")).startsWith(QStringLiteral("sha256:$2")));
            // Every character counts, the last of a long one as well.
            QVERIFY(!logs_in(QStringLiteral("CLK"), new_password.chopped(1) + QStringLiteral("X")));
            // The remaining checks are for refusals, where the dialog must still be open with its
            // fields and focus as the data row says.
            return;
        }
        QVERIFY(d->isVisible());
        QCOMPARE(child<QLineEdit>(d, "Edit_oldpasswd")->text(), fields_after.at(0));
        QCOMPARE(child<QLineEdit>(d, "Edit_newpasswd")->text(), fields_after.at(1));
        QCOMPARE(child<QLineEdit>(d, "Edit_confirm")->text(), fields_after.at(2));
        QTRY_COMPARE(QApplication::focusWidget(), child<QWidget>(d, focus));
        QVERIFY(logs_in(QStringLiteral("CLK"), QStringLiteral("clk1")));
        // In the row with both fields empty there is no new password to try, so this check is left
        // out.
        if (!new_password.isEmpty())
            QVERIFY(!logs_in(QStringLiteral("CLK"), new_password));
    }

    // The server changes the password of the login session's user only, the
    // id compared by equality: an id that names anyone else (a pattern that a
    // LIKE would match included) is refused, and nothing changes.
    void user_ids_compared_by_equality_data()
    {
        // Two identities are set apart here: session is the user the database connection is logged
        // in as, login_userid is what the program believes. Take session CLK with login_userid
        // C_K: as a LIKE pattern C_K matches CLK, so a pattern comparison would let the change
        // through, while equality refuses it.
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("login_userid");
        QTest::addColumn<QString>("old_password");
        QTest::addColumn<QString>("changed_user");  // empty: nobody's (the call is refused)
        QTest::newRow("a pattern of every id") << "CLK" << "%" << "clk1" << "";
        QTest::newRow("a pattern of CLK") << "CLK" << "C_K" << "clk1" << "";
        QTest::newRow("a prefix with %") << "CLK" << "CL%" << "clk1" << "";
        // The password given is the right one for CXK, so the refusal can come only from the id
        // not being the session's own.
        QTest::newRow("another user with his own password") << "CLK" << "CXK" << "ck1" << "";
        // C_K and CXK share a password: only C_K's changes.
        QTest::newRow("an id with _") << "C_K" << "C_K" << "ck1" << "C_K";
        // This one succeeds: blanks around the id and its case do not count, so " clk " is still
        // the session's user CLK.
        QTest::newRow("the id in another case, with blanks") << "CLK" << " clk " << "clk1" << "CLK";
    }

    void user_ids_compared_by_equality()
    {
        QFETCH(QString, session);
        QFETCH(QString, login_userid);
        QFETCH(QString, old_password);
        QFETCH(QString, changed_user);
        // Replaces the CLK session that init() made. Both identities must be in place before the
        // button is clicked.
        QVERIFY(session_->db.log_in(TDataModule1::instance()->ADOConnection, session));
        login().login_userid = login_userid;
        ScriptedSeam seam;
        Dialog d(QStringLiteral("u_passworddialog"));
        d->show();
        fill_in(d, {old_password, QStringLiteral("n3w"), QStringLiteral("n3w")});
        QTest::mouseClick(child<QPushButton>(d, "BitBtn_ok"), Qt::LeftButton);
        QCOMPARE(seam.texts(), QStringList{changed_user.isEmpty() ? QStringLiteral("修改密碼失敗！！！")
                                                                   : QStringLiteral("密碼修改成功！！！")});
        // The passwords init() has just set, so they hold for every data row.
        const QList<std::pair<QString, QString>> users = {{"CLK", "clk1"}, {"C_K", "ck1"}, {"CXK", "ck1"}};
        for (const auto& [user, password] : users) {
            // Checks all three users both ways. In the C_K row, C_K must log in with n3w and no
            // longer with ck1, while CXK must still log in with ck1 and not with n3w. An empty
            // changed_user equals no id, so then everyone must have kept the old password.
            const bool is_changed = user == changed_user;
            QVERIFY2(logs_in(user, is_changed ? QStringLiteral("n3w") : password) , qPrintable(user));
            QVERIFY2(!logs_in(user, is_changed ? password : QStringLiteral("n3w")), qPrintable(user));
        }
    }

    void server_refusals_data()
    {
        // The negative answers are marks of this test and not results of the call, so the codes of
        // Tpasswd_change used here must not be negative. The new password goes in as sent, past
        // the scrambling, which lets a row send values the dialog would not.
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("userid");
        QTest::addColumn<QString>("old_password");
        QTest::addColumn<QString>("new_scrambled");  // as sent
        QTest::addColumn<int>("answer");              // -1: the call fails; -2: refused (42501)
        QTest::newRow("an empty new password")
            << "CLK" << "CLK" << "clk1" << "" << int(Tpasswd_change::new_password_empty);
        // Text that already looks like a bcrypt hash must not be accepted as a password, or it
        // could be stored as it stands. The row asks only that the call fails, not with which
        // error.
        QTest::newRow("a stored hash sent back") << "CLK" << "CLK" << "clk1" << "$2a$10$abcdefghijklmnopqrstuu" << -1;
        // The session is NOPW's own, so the id passes and the password check decides. An empty old
        // password must not match a stored NULL.
        QTest::newRow("a user without a password")
            << "NOPW" << "NOPW" << "" << "6E3377" << int(Tpasswd_change::old_password_wrong);
        // An id that does not exist and one that belongs to somebody else get the same refusal,
        // 42501, PostgreSQL's code for insufficient privilege.
        QTest::newRow("an unknown user") << "CLK" << "NOBODY" << "clk1" << "6E3377" << -2;
        QTest::newRow("another user, with his password") << "CLK" << "CXK" << "ck1" << "6E3377" << -2;
    }

    // What the dialog never sends, the server refuses by itself, and
    // nothing changes.
    void server_refusals()
    {
        QFETCH(QString, session);
        QFETCH(QString, userid);
        QFETCH(QString, old_password);
        QFETCH(QString, new_scrambled);
        QFETCH(int, answer);
        QVERIFY(session_->db.log_in(TDataModule1::instance()->ADOConnection, session));
        // The hashes themselves are compared later, which is stricter than a login: bcrypt salts
        // each hash, so even storing the same password again would change the text.
        const QString before = stored_hash(QStringLiteral("CLK"));
        const QString before_cxk = stored_hash(QStringLiteral("CXK"));
        Tpasswd_change change(&TDataModule1::instance()->ADOConnection);
        change.userid = userid;
        change.oldpasswd = scramble_login_password(old_password);
        change.newpasswd = new_scrambled;
        DbError error;
        // No value means the call itself failed, with the details in error; a value is the
        // server's answer, including a refusal such as old_password_wrong.
        const std::optional<int> got = change.run(&error);
        if (answer < 0)
            QVERIFY(!got);
        else
            QCOMPARE(got, std::optional<int>(answer));
        if (answer == -2)
            QCOMPARE(error.sqlstate, QStringLiteral("42501"));
        QCOMPARE(stored_hash(QStringLiteral("CLK")), before);
        QCOMPARE(stored_hash(QStringLiteral("CXK")), before_cxk);
        // A stored NULL reads as an empty string. A failed read gives "?" instead, so it cannot
        // pass for an unchanged NULL.
        QCOMPARE(stored_hash(QStringLiteral("NOPW")), QString());
        QVERIFY(logs_in(QStringLiteral("CLK"), QStringLiteral("clk1")));
    }

    // Once changed, the old password changes nothing: a second station that
    // still knows it cannot overwrite the change.
    void the_old_password_is_spent()
    {
        // Both calls are prepared with clk1 before either runs, as two stations would do. The
        // first finds clk1 and stores its own password; the second then compares clk1 with the new
        // hash and is refused, so the order of the two runs matters.
        Tpasswd_change first(&TDataModule1::instance()->ADOConnection);
        Tpasswd_change second(&TDataModule1::instance()->ADOConnection);
        for (Tpasswd_change* c : {&first, &second}) {
            c->userid = QStringLiteral("CLK");
            c->oldpasswd = scramble_login_password(QStringLiteral("clk1"));
        }
        first.newpasswd = scramble_login_password(QStringLiteral("first"));
        second.newpasswd = scramble_login_password(QStringLiteral("second"));
        DbError error;
        QCOMPARE(first.run(&error), std::optional<int>(Tpasswd_change::changed));
        QCOMPARE(second.run(&error), std::optional<int>(Tpasswd_change::old_password_wrong));
        QVERIFY(logs_in(QStringLiteral("CLK"), QStringLiteral("first")));
        QVERIFY(!logs_in(QStringLiteral("CLK"), QStringLiteral("second")));
    }

    // The old password cannot be checked: "修改密碼失敗！！！"; checked, the
    // new one cannot be stored: "密碼修改失敗！！！". Either way the dialog
    // stays open and nothing changed.
    void failures_data()
    {
        QTest::addColumn<QString>("break_sql");
        QTest::addColumn<QString>("mend_sql");
        QTest::addColumn<QString>("message");
        // Renaming the function takes it away from its callers without losing its definition, so
        // the second rename restores it completely.
        QTest::newRow("the check fails")
            << "ALTER FUNCTION kestrova_passwd_matches(varchar, varchar) RENAME TO kpm_away"
            << "ALTER FUNCTION kpm_away(varchar, varchar) RENAME TO kestrova_passwd_matches"
            << "修改密碼失敗！！！";
        // The trigger fires only on an update of a staff row. Checking the old password therefore
        // still works, and the failure comes at the moment of storing, which gives the other
        // message.
        QTest::newRow("the store fails")
            << "CREATE FUNCTION tst_refuse_staff() RETURNS trigger LANGUAGE plpgsql AS "
               "$$BEGIN RAISE EXCEPTION 'refused'; END$$;"
               "CREATE TRIGGER tst_refuse_staff BEFORE UPDATE ON staff "
               "FOR EACH ROW EXECUTE FUNCTION tst_refuse_staff()"
            << "DROP TRIGGER tst_refuse_staff ON staff; DROP FUNCTION tst_refuse_staff()"
            << "密碼修改失敗！！！";
    }

    void failures()
    {
        QFETCH(QString, break_sql);
        QFETCH(QString, mend_sql);
        QFETCH(QString, message);
        ScriptedSeam seam;
        Dialog d(QStringLiteral("u_passworddialog"));
        d->show();
        fill_in(d, {QStringLiteral("clk1"), QStringLiteral("n3w"), QStringLiteral("n3w")});
        // The server is broken only around the click. It must be mended before any comparison: a
        // failed one leaves the function at once and would leave the server broken for later
        // tests. Besides, logs_in() needs the password check, and init() needs to update staff.
        QVERIFY(exec(break_sql));
        QTest::mouseClick(child<QPushButton>(d, "BitBtn_ok"), Qt::LeftButton);
        QVERIFY(exec(mend_sql));
        QCOMPARE(seam.texts(), QStringList{message});
        QCOMPARE(seam.messages().first().title, QStringLiteral("錯誤"));
        QVERIFY(d->isVisible());
        QVERIFY(logs_in(QStringLiteral("CLK"), QStringLiteral("clk1")));
        QVERIFY(!logs_in(QStringLiteral("CLK"), QStringLiteral("n3w")));
    }

    // The whole way: 密碼修改 from the menu, a wrong old password first;
    // then, logged off, the old password is refused and the new one logs
    // in. The logged-out menu's 關于系統 shows the program's version.
    void change_through_the_menu_and_log_in_again()
    {
        ScriptedSeam seam;
        // The window belongs to the session; this is just a borrowed pointer.
        Tmainform* main = session_->window.get();
        for (const char* item : {"N95", "N97"}) {
            QVERIFY2(main->menu->item_visible(QString::fromLatin1(item)), item);
            QVERIFY2(main->menu->item_enabled(QString::fromLatin1(item)), item);
        }
        // 操作事宜 starts hidden and no right shows it; its window exists.
        QVERIFY(!main->menu->item_visible(QStringLiteral("N96")));
        QVERIFY(form_registry::has(QStringLiteral("about1Form")));

        // The handler acts as the user while the menu's dialog is open, so it has to be set before
        // the item is triggered. A dialog other than the expected one is rejected, and the list of
        // dialogs compared below would show it.
        seam.on_dialog([](QDialog* d) {
            if (d->objectName() != QLatin1String("u_passworddialog"))
                return int(QDialog::Rejected);
            fill_in(d, {QStringLiteral("wrong"), QStringLiteral("新的pw"), QStringLiteral("新的pw")});
            QTest::mouseClick(child<QPushButton>(d, "BitBtn_ok"), Qt::LeftButton);
            // After the first refusal the new password and its confirmation are still in their
            // fields, so only the old password is typed again.
            child<QLineEdit>(d, "Edit_oldpasswd")->clear();
            type_text(child<QLineEdit>(d, "Edit_oldpasswd"), QStringLiteral("clk1"));
            QTest::mouseClick(child<QPushButton>(d, "BitBtn_ok"), Qt::LeftButton);
            return d->result();
        });
        main->menu->item(QStringLiteral("N95"))->trigger();
        QCOMPARE(seam.dialogs(), QStringList{"u_passworddialog"});
        QCOMPARE(seam.texts(), (QStringList{"舊密碼錯誤！！！", "密碼修改成功！！！"}));

        // Logged off; the new login is cancelled at first.
        LoginOptions options;
        options.update = false;
        LoginRun cancelled;
        // Logging off brings up the login dialog again, so its handler must be ready first. The
        // empty list of attempts makes the driver cancel it, which leaves the program logged out.
        seam.on_dialog([&](QDialog* dialog) {
            drive_login_dialog(dialog, {}, options, cancelled);
            return dialog->result();
        });
        main->log_off();
        // A check that fails inside the handler leaves only that helper and not this test, so the
        // failure has to be asked for here.
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(!main->menu->full_menu_shown());
        QVERIFY(main->menu->item_enabled(MainMenu::logged_out_about_name));
        QString version_shown;
        // The label is read while the box is open. If it is not found, version_shown stays empty
        // and the comparison below fails.
        seam.on_dialog([&](QDialog* d) {
            if (auto* label = d->findChild<QLabel*>(QStringLiteral("Label_version")))
                version_shown = label->text();
            QTest::mouseClick(child<QPushButton>(d, "BitBtn_close"), Qt::LeftButton);
            return int(QDialog::Rejected);
        });
        main->menu->item(MainMenu::logged_out_about_name)->trigger();
        // The list still holds the earlier password and login dialogs, so only its last entry is
        // compared.
        QCOMPARE(seam.dialogs().last(), QStringLiteral("aboutdialog"));
        QCOMPARE(version_shown, program_version() + QStringLiteral("版"));

        // The old password is refused online, the new one logs in.
        seam.clear();
        LoginRun again;
        seam.on_dialog([&](QDialog* dialog) {
            // Both attempts are made in the same login dialog: clk1 is refused with one message,
            // then the new password is accepted without any. Hence two attempts and a single text
            // below.
            drive_login_dialog(dialog, {{"CLK", "clk1"}, {"CLK", QStringLiteral("新的pw")}}, options, again);
            return dialog->result();
        });
        main->log_in();
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(again.attempts_made, 2);
        QCOMPARE(seam.texts(), QStringList{text_wrong_login});
        QVERIFY(login().login_ok);
        QVERIFY(login().login_online);
        QCOMPARE(login().login_userid, QStringLiteral("CLK"));
    }

    // The about box: the program's four-part version followed by "版" (a
    // file without version information shows only "版"), the product's
    // details, and Esc or 關閉 closes it.
    void about_box()
    {
        // Checked first because the label is later compared with program_version() itself: an
        // empty version on both sides would agree there.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(program_version()).hasMatch());
        QCOMPARE(Taboutdialog::version_caption(QStringLiteral("/bin/sh")), QStringLiteral("版"));

        ScriptedSeam seam;
        Dialog d(QStringLiteral("aboutdialog"));
        QVERIFY(d.d);
        d->show();
        QVERIFY(activate(d));
        QCOMPARE(d->windowTitle(), QStringLiteral("關于系統"));
        const QStringList captions = {"軟件名稱：", "版本：", "版權：", "開發公司：", "Email：", "電話："};
        // The captions belong to Label1 to Label6 in this order; i starts at 0, hence the + 1.
        for (int i = 0; i < captions.size(); ++i)
            QCOMPARE(child<QLabel>(d, QStringLiteral("Label%1").arg(i + 1))->text(), captions.at(i));
        QCOMPARE(child<QLabel>(d, "Label_version")->text(), program_version() + QStringLiteral("版"));
        for (const char* value : {"Label_name", "Label_copyright", "Label_company"})
            QVERIFY2(!child<QLabel>(d, value)->text().isEmpty(), value);
        QCOMPARE(child<QLabel>(d, "Label_email")->text(), company().company_email);
        QCOMPARE(child<QLabel>(d, "Label_tel")->text(), company().company_tel);
        QTest::keyClick(d, Qt::Key_Escape);
        QTRY_VERIFY(!d->isVisible());

        // The same dialog is shown a second time, so closing it with Esc must hide it and not
        // delete it. This allows both ways of closing to be tried on one object.
        d->show();
        QVERIFY(d->isVisible());
        QTest::mouseClick(child<QPushButton>(d, "BitBtn_close"), Qt::LeftButton);
        QTRY_VERIFY(!d->isVisible());
        QVERIFY(seam.texts().isEmpty());
    }

    void operating_notes_data()
    {
        QTest::addColumn<QString>("file");  // below the application folder
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("shown");
        // The byte order mark must not appear in the memo, and each CR LF pair becomes a single
        // line end.
        QTest::newRow("UTF-8 with a mark, Windows lines")
            << "file/oper.txt" << QByteArray("\xEF\xBB\xBF") + QStringLiteral("一、開機\r\n二、登陸\r\n").toUtf8()
            << "一、開機\n二、登陸\n";
        // These four bytes are 開機 in Big5. They carry no mark, and B6 cannot begin a character in
        // UTF-8. The capitals in the path also require the file to be found whatever its case,
        // even on a case-sensitive file system.
        QTest::newRow("Big5, the folder spelt otherwise")
            << "File/OPER.TXT" << QByteArray("\xB6\x7D\xBE\xF7") << "開機";
        QTest::newRow("no file") << "" << QByteArray() << "";
    }

    // The installation's notes file in a read-only memo; without it the
    // memo stays empty.
    void operating_notes()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, shown);
        const QDir dir(session_->station->path());
        // All rows use the same station folder, so both spellings are removed first; otherwise the
        // row without a file would show the notes of the row before. QDir ignores case in name
        // filters unless CaseSensitive is given.
        for (const QString& folder : dir.entryList({QStringLiteral("file")}, QDir::Dirs | QDir::CaseSensitive))
            QDir(dir.filePath(folder)).removeRecursively();
        for (const QString& folder : dir.entryList({QStringLiteral("File")}, QDir::Dirs | QDir::CaseSensitive))
            QDir(dir.filePath(folder)).removeRecursively();
        if (!file.isEmpty()) {
            QVERIFY(dir.mkpath(QFileInfo(dir.filePath(file)).path()));
            // The file is closed, and its content written out, when this block ends, before the
            // dialog that reads it is made.
            QFile out(dir.filePath(file));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
        ScriptedSeam seam;
        Dialog d(QStringLiteral("about1Form"));
        QVERIFY(d.d);
        d->show();
        QCOMPARE(d->windowTitle(), QStringLiteral("操作事宜"));
        auto* memo = child<QPlainTextEdit>(d, "Memo1");
        QCOMPARE(memo->toPlainText(), shown);
        QVERIFY(memo->isReadOnly());
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QTest::mouseClick(child<QPushButton>(d, "BitBtn_close"), Qt::LeftButton);
        QTRY_VERIFY(!d->isVisible());
        QVERIFY(seam.texts().isEmpty());
    }

private:
    // Runs SQL on the test database directly and prints the server's error, since the QVERIFY
    // around the call would report no more than false.
    bool exec(const QString& sql)
    {
        QString error;
        if (session_->db.exec(sql, &error))
            return true;
        qWarning("%s", qPrintable(error));
        return false;
    }

    // As the user list stores a password: the scrambled text, hashed by the
    // server.
    bool set_password(const QString& userid, const QString& plain)
    {
        return exec(QStringLiteral("UPDATE staff SET passwd = '%1' WHERE userid = '%2'")
                        .arg(scramble_login_password(plain), userid));
    }

    // The online login's check.
    bool logs_in(const QString& userid, const QString& plain)
    {
        // Asks the server for the user with this id and scrambled password; exactly one row means
        // the login would succeed. A failed call counts as no login, and its error is printed.
        Tgetuser getuser(&TDataModule1::instance()->ADOConnection);
        getuser.userid = userid;
        getuser.passwd = scramble_login_password(plain);
        DbError error;
        const std::optional<RowSet> row = getuser.fetch(&error);
        if (!row)
            qWarning("%s", qPrintable(error.text));
        return row && row->row_count() == 1;
    }

    // Returns the password column as stored, empty for NULL. If the query fails or does not find
    // exactly one user, the result is "?", which is neither a hash nor empty.
    QString stored_hash(const QString& userid)
    {
        DbError error;
        RecordSet rows;
        if (!rows.open_query(TDataModule1::instance()->ADOConnection.database(&error),
                             QStringLiteral("SELECT passwd FROM staff WHERE userid = ?"), {userid}, &error)
            || rows.record_count() != 1) {
            qWarning("%s", qPrintable(error.text));
            return QStringLiteral("?");
        }
        return rows.value(0, 0).toString();
    }

    // Made in initTestCase and released in cleanupTestCase; the tests in between, and the helpers
    // above, rely on it being set.
    std::unique_ptr<Session> session_;
};

// Supplies main() with a QApplication, which the widgets need, and runs the slots in the order
// they are declared. The moc output is included after it because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_MAIN(tst_password)
#include "tst_password.moc"
