// The user list "用戶管理" and its dialog against the test network, after a
// real login of an administrator: what each administrator sees, adding,
// changing and deleting users through the windows' objectNames, the
// refusals, the stored password that the new user then logs in with, hostile
// text stored exactly, the duplicate id of two administrators at once, and
// the rights the server's user procedure checks by itself.

#include "datagrid.h"
#include "dblookupcomboboxeh.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "mainfrm.h"
#include "mainmenu.h"
#include "mycommon.h"
#include "pgcall.h"
#include "recordset.h"
#include "rivaltransaction.h"
#include "serverlink.h"
#include "teststation.h"
#include "testserver.h"
#include "trywait.h"
#include "typetext.h"
#include "u_useradddlg.h"
#include "u_userdata.h"
#include "u_userfrm.h"
#include "formregistry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Title of the dialog's warnings. The refusal test compares it with the title of each message, so
// a refusal shown as an error or as information would fail there even with the right text.
const QString text_warning_title = QStringLiteral("警告");

// Makes an SQL literal for statements that go to the server as plain text, where values cannot be
// bound. Each single quote is doubled and the whole is put in quotes: O'K becomes 'O''K'. No other
// character is changed.
QString sql_text(QString text)
{
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// The rows of a statement run as the superuser, each row's values joined by
// "|" (NULL as "<null>"); an error as its one row.
QStringList rows_of_sql(const TestDatabase& db, const QString& sql, const QVariantList& values = {})
{
    // Qt keeps connections in one registry for the whole process, so this fixed name serves one
    // call at a time. The name is given back at the end of each call, and the next call registers
    // it again.
    const QString name = QStringLiteral("tst_users.superuser");
    QStringList out;
    {
        // The connection and its query live in this inner block so that both are destroyed before
        // removeDatabase runs. Qt warns that a connection is still in use, and its queries stop
        // working, when it is removed while a copy of it exists.
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        if (!ServerLink::open(c, db.superuser_spec(), nullptr)) {
            // The failure is returned as a row, not as an empty list, because an empty list is a
            // valid result here (no such user). A test that compares rows then prints this text in
            // its failure message.
            out << QStringLiteral("ERROR cannot connect");
        } else {
            QSqlQuery q(c);
            q.prepare(sql);
            // The values are bound in order, one for each ? of the statement, so quotes and
            // wildcards in a user id reach the server as data.
            for (const QVariant& v : values)
                q.addBindValue(v);
            if (!q.exec())
                out << QStringLiteral("ERROR ") + q.lastError().text();
            // After a failed exec the query is not active and next() returns false at once, so the
            // error row stays the only one.
            while (q.next()) {
                QStringList row;
                // The NULL test comes first because a NULL and an empty text both turn into an
                // empty string. Booleans come out as "true" or "false", which the expected rows of
                // the tests spell out.
                for (int i = 0; i < q.record().count(); ++i)
                    row << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
                out << row.join(QLatin1Char('|'));
            }
        }
        c.close();
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// The user's row as the list shows it.
QString stored_user(const TestDatabase& db, const QString& userid)
{
    // The result is one line of nine values, such as "NEWU|新用戶|NA0|甲站|SELF|CLERK|na|true|備注". An
    // id without a row gives an empty string, which the deletion test uses to tell that the user
    // is gone. The id is compared exactly, so case matters.
    return rows_of_sql(db,
                       QStringLiteral("SELECT s.userid, s.name, s.ns_code, s.station, s.dept, s.\"group\", s.group1, "
                                      "s.level, s.remark FROM staff s WHERE s.userid = ?"),
                       {userid})
        .join(QLatin1Char('\n'));
}

// Whether `password` is the user's password, checked the way the login
// checks it.
bool password_is(const TestDatabase& db, const QString& userid, const QString& password)
{
    // The typed password is scrambled here first, since the server function compares scrambled
    // text with the stored hash. Only a single row "true" counts: a user who does not exist, a
    // NULL or an SQL error all give false, so a negative check should stand beside a positive one
    // for the same user.
    return rows_of_sql(db, QStringLiteral("SELECT kestrova_passwd_matches(?, s.passwd) FROM staff s WHERE s.userid = ?"),
                       {scramble_login_password(password), userid})
        == QStringList{QStringLiteral("true")};
}

// Everything of the rights table and of every user but those of `except`,
// to tell that a save changed nothing else.
QStringList everything_else(const TestDatabase& db, const QStringList& except)
{
    // Casting the whole row to text takes in every column, the password hash too, so a change to a
    // column that no test names still shows. The excepted ids travel as one bound value, joined by
    // character 1 and split again by the server, which keeps quotes and commas in an id harmless.
    // The sort order makes two snapshots comparable line by line.
    return rows_of_sql(db,
                       QStringLiteral("SELECT t::text FROM staff t WHERE t.userid <> ALL (string_to_array(?, chr(1))) "
                                      "ORDER BY t.userid"),
                       {except.join(QChar(1))})
        + rows_of_sql(db, QStringLiteral("SELECT t::text FROM stagg_kestrova t ORDER BY t.item_id"));
}

// A user as the fixtures write one: the password hashed as a plain bcrypt
// of its scrambled text.
QString add_user_sql(const QString& userid, const QString& group, const QString& network, const QString& password)
{
    // The four values go into one arg() call, which fills all places in a single pass. With
    // chained calls a "%1" inside an earlier value would be taken for a place to fill. The user is
    // written as enabled, so a test that needs a disabled one has to update the row afterwards.
    return QStringLiteral("INSERT INTO staff (userid, name, passwd, ns_code, station, dept, \"group\", group1, level) "
                          "VALUES (%1, '管理員乙', crypt(%2, gen_salt('bf')), 'NA2', '甲中心', 'SELF', %3, %4, true)")
        .arg(sql_text(userid), sql_text(scramble_login_password(password)), sql_text(group), sql_text(network));
}

// A logged-in administrator: start-up and the login dialog as the program
// runs them, optionally the main window.
struct Session : ProgramSession {
    // Held by reference, so the database must outlive the session. The tests declare the database
    // first, then the seam, the session and the list window; C++ destroys them in reverse, so the
    // window goes before the session it works in.
    const TestDatabase& db;

    explicit Session(const TestDatabase& database) : db(database) {}

    // Hides the start of the base class and passes it the stored database. Most tests leave the
    // main window out and open the list by open_list(); the menu test asks for it because it
    // triggers a menu item.
    bool start(ScriptedSeam& seam, const Attempt& attempt, bool with_window = false)
    {
        Options options;
        options.with_window = with_window;
        return ProgramSession::start(db, seam, attempt, options);
    }
};

// Qt reports a focus widget only for an active window, and setFocus in an inactive one is merely
// remembered. The focus checks and the typing helpers therefore need this to have succeeded first.
bool activate(QWidget* window)
{
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// The user list as the menu opens it (as a window of its own here).
std::unique_ptr<Tu_userForm> open_list()
{
    // The list is made through the registry by its form name. An unregistered name or a form of
    // another class ends as a null pointer, which the callers check before they go on.
    std::unique_ptr<Tu_userForm> form(qobject_cast<Tu_userForm*>(form_registry::create(Tu_userForm::form_name)));
    if (!form)
        return form;
    form->show();
    // A window that does not get onto the screen in time is dropped, so callers have one sign of
    // failure to check: the null pointer.
    if (!QTest::qWaitForWindowExposed(form.get()))
        form.reset();
    return form;
}

// A toolbar button of the list (the dialog has buttons of the same names).
QPushButton* tool(QWidget* form, const char* name)
{
    QWidget* bar = form->findChild<QWidget*>(QStringLiteral("Panel5"), Qt::FindDirectChildrenOnly);
    return bar ? bar->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
}

// Reads one field of all loaded rows in the order of the record set, without moving its current
// row. Comparing the result with a list of ids therefore checks the order as well as the members.
QStringList column(const RecordSet* rows, const QString& field)
{
    QStringList out;
    for (int i = 0; i < rows->record_count(); ++i)
        out << rows->value(i, field).toString();
    return out;
}

// What the user types into the dialog. A field left as nullopt is not
// touched.
struct UserInput {
    // An absent value and an empty text mean different things in all these fields. For the
    // password, nullopt leaves the ****** of the dialog alone, while QString() deletes it; both
    // are tested as separate ways of giving no password.
    std::optional<QString> userid;
    std::optional<QString> name;
    std::optional<QString> station;  // a station code picked from the list
    std::optional<QString> dept;
    std::optional<bool> level;
    std::optional<QString> password;
    std::optional<QString> group;
    std::optional<QString> remark;
};

// Input that passes every check of the dialog when the id is free. The refusal tests start from it
// and spoil one field at a time. The level is left alone, so the stored value shows what the
// dialog itself sets for a new user.
UserInput complete_user(const QString& userid)
{
    // The values follow the order of the members of UserInput. Most are of one type, so a member
    // moved or inserted there would shift the values here without a compile error.
    return {userid, QStringLiteral("新用戶"), QStringLiteral("NA0"), QStringLiteral("SELF"), std::nullopt,
            QStringLiteral("pw1"), QStringLiteral("CLERK"), QStringLiteral("備注")};
}

// Finds a control by type and object name together, so a control that exists under the name but
// with another class counts as missing. The warning records which name was asked for, which a null
// pointer alone does not tell.
template <class W>
W* control(QWidget* d, const char* name)
{
    W* w = d->findChild<W*>(QLatin1String(name));
    if (!w)
        qWarning("no control %s", name);
    return w;
}

// Into the field as the user gets there (Tab from the field before), its
// text replaced by typing.
void type_into(QWidget* field, const QString& text)
{
    field->setFocus(Qt::TabFocusReason);
    auto* edit = qobject_cast<QLineEdit*>(field);
    // For an editable combo box the text and its selection belong to the inner line edit, so that
    // one is selected. The keys still go to the box, which passes them on.
    if (auto* box = qobject_cast<QComboBox*>(field))
        edit = box->lineEdit();
    edit->selectAll();
    // With the whole text selected, typing replaces it and a single Backspace clears it. The empty
    // case needs its own key because typing nothing would leave the old text in place.
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        type_text(field, text);
}

// Picks the station with the arrow keys, as the list offers it.
void pick_station(TDBLookupComboboxEh* box, const QString& code)
{
    box->setFocus(Qt::TabFocusReason);
    // The position of a station in the list source is used as its index in the box. The key value
    // is compared at the end, so a box that orders its items otherwise would be noticed.
    const RecordSet* rows = box->list_source();
    int target = -1;
    for (int i = 0; rows && i < rows->record_count(); ++i)
        if (rows->value(i, QStringLiteral("stano")).toString() == code)
            target = i;
    QVERIFY2(target >= 0, qPrintable(code));
    // Each round presses one key towards the target; from no selection (-1) to row 2 that is three
    // times Down. The limit of 50 keys ends the loop when the box does not react, and the
    // comparison below then fails instead of the test hanging.
    for (int guard = 0; box->currentIndex() != target && guard < 50; ++guard)
        QTest::keyClick(box, box->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(box->key_value().toString(), code);
}

// Fields are filled from first to last, and typing into one takes the focus from the one before,
// so the leave handling of each field runs as it would for a user. The field typed last still has
// the focus when this returns.
void fill(QWidget* d, const UserInput& in)
{
    if (in.userid)
        type_into(control<QLineEdit>(d, "DBEdit_ns_code"), *in.userid);
    if (in.name)
        type_into(control<QLineEdit>(d, "DBEdit_name"), *in.name);
    if (in.station)
        pick_station(control<TDBLookupComboboxEh>(d, "DBLookup_code"), *in.station);
    if (in.dept)
        type_into(control<QComboBox>(d, "DBComboBox_dept"), *in.dept);
    if (in.level) {
        auto* box = control<QCheckBox>(d, "DBCheckBoxEh1");
        box->setFocus(Qt::TabFocusReason);
        // Space flips the box, so it is pressed only when the state differs from the wanted one.
        // Without the comparison, asking for false on a box that is already off would switch it
        // on.
        if (box->isChecked() != *in.level)
            QTest::keyClick(box, Qt::Key_Space);
    }
    if (in.password)
        type_into(control<QLineEdit>(d, "Edit_password"), *in.password);
    if (in.group)
        type_into(control<QComboBox>(d, "DBComboBox_group"), *in.group);
    if (in.remark)
        type_into(control<QLineEdit>(d, "DBEdit_remark"), *in.remark);
}

// The events queued by the click are handled before it returns, so callers can read focus and
// visibility at once. QVERIFY in a helper only leaves the helper: the test is marked as failed,
// but the caller runs on.
void click(QWidget* d, const char* button)
{
    QPushButton* b = control<QPushButton>(d, button);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
    QCoreApplication::processEvents();
}

// What a run of the dialog left behind.
struct DialogRun {
    // Stays false when the button did not bring up a dialog, which tells that case from a dialog
    // whose fields were all empty. The other values are copied while the dialog is alive and can
    // be read after it is gone.
    bool shown = false;
    QString caption_at_show;
    QString focus_at_show;
    QString caption_after;
    bool open_after_save = false;
    QString focus_after_save;
    QStringList texts;
    QStringList titles;
    QString userid_after;
    QString password_after;
    QString network_after;
    bool level_after = false;
};

// Opens the dialog with 新增 (or 修改), types `input` and clicks 保存, then
// for each of `more` (while the dialog is open) types it and saves again,
// and closes the dialog with 取消 when it is still open.
DialogRun run_dialog(ScriptedSeam& seam, Tu_userForm* form, bool add, const UserInput& input,
                     const std::function<void(QDialog*)>& before_save = {}, const QList<UserInput>& more = {})
{
    DialogRun run;
    // Drops messages left from the login or an earlier run, so the texts returned are those of
    // this dialog alone.
    seam.clear();
    // This only registers what to do with the dialog; the click on the toolbar button further down
    // runs it. The captures by reference are valid because that click does not return before the
    // dialog is finished.
    seam.on_dialog([&](QDialog* d) {
        run.shown = true;
        if (!activate(d))
            qWarning("the dialog did not become active");
        run.caption_at_show = d->windowTitle();
        run.focus_at_show = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        fill(d, input);
        // The hook runs with all fields filled and nothing saved yet. The race test starts its
        // rival here, and the change test reads the state of the id field here.
        if (before_save)
            before_save(d);
        click(d, "BitBtn_save");
        for (const UserInput& next : more) {
            // A save that succeeded may have closed the dialog, as 修改 does. Typing into the hidden
            // dialog would prove nothing, so the remaining inputs are skipped.
            if (!d->isVisible())
                break;
            fill(d, next);
            click(d, "BitBtn_save");
        }
        run.open_after_save = d->isVisible();
        run.caption_after = d->windowTitle();
        QWidget* focus = QApplication::focusWidget();
        // A focus outside the dialog is reported as an empty name, so a control of the list window
        // with the same object name is not mistaken for one of the dialog.
        run.focus_after_save = focus && d->isAncestorOf(focus) ? focus->objectName() : QString();
        run.userid_after = control<QLineEdit>(d, "DBEdit_ns_code")->text();
        run.password_after = control<QLineEdit>(d, "Edit_password")->text();
        run.network_after = control<QLineEdit>(d, "DBEdit_network")->text();
        run.level_after = control<QCheckBox>(d, "DBCheckBoxEh1")->isChecked();
        // 取消 is clicked only on a dialog that is still open; after a successful 修改 it has closed
        // by itself. An unsaved new row is thereby given up before the caller looks at the list.
        if (d->isVisible())
            click(d, "BitBtn_close");
        return d->result();
    });
    QTest::mouseClick(tool(form, add ? "BitBtn_add" : "BitBtn_edit"), Qt::LeftButton);
    run.texts = seam.texts();
    for (const ShownMessage& m : seam.messages())
        run.titles << m.title;
    return run;
}

// Another administrator's station saving a user of the same id at the same
// moment: its insert is made but not committed when the dialog checks the
// id, and commits once the dialog's own insert waits for it.
std::unique_ptr<RivalTransaction> rival_insert(const TestDatabase& db, const QString& userid)
{
    // The rival's user carries the name 對手, which no dialog input uses, so the stored row tells
    // whose insert won.
    return std::make_unique<RivalTransaction>(
        db, QStringLiteral("INSERT INTO staff (userid, name, ns_code, \"group\", group1, level) "
                           "VALUES (%1, '對手', 'NA0', 'CLERK', 'na', true)")
                .arg(sql_text(userid)));
}


// The user procedure called as a station calls it, without a window:
// `session` is the user whose login session the connection carries (none
// when empty), `operator_` whom the call names.
struct UserCall {
    // The defaults describe a valid new clerk of network na, so a data row states only what
    // differs. Session and operator are separate fields because the tests let them disagree.
    int operation = DataClass::op_add;
    QString session;
    QString operator_;
    QString userid;
    QString group = QStringLiteral("CLERK");
    QString network = QStringLiteral("na");
    QString password = QStringLiteral("pw");
};

}  // namespace

// Qt Test stores column values in QVariant, so both structs must be registered before addColumn
// and QFETCH use them. The macro specialises a Qt template and has to stand at global scope,
// outside the unnamed namespace and the class.
Q_DECLARE_METATYPE(UserInput)
Q_DECLARE_METATYPE(UserCall)

class tst_users : public QObject {
    Q_OBJECT

private slots:
    // When a check fails here, Qt Test skips all test functions, so a machine without the test
    // server gives one clear reason instead of a failure for every test.
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        for (const char* name : {"QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS"})
            qunsetenv(name);
    }

    // Qt Test calls this before each test function and each data row. The login values are shared
    // by the whole process, and without the reset one row would start as the user of the row
    // before.
    void init() { reset_login_state(); }

    // The menu item 用戶管理 opens the list for an administrator: every user
    // for the group ADMIN, with the list's columns, search fields and
    // toolbar.
    void list_opens_from_the_menu()
    {
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, {"ADM", "adm1"}, true));
        Tmainform* w = s.window.get();
        QVERIFY(w->menu->item_visible(QStringLiteral("N19")));
        QVERIFY(w->menu->item_enabled(QStringLiteral("N19")));
        w->menu->item(QStringLiteral("N19"))->trigger();
        // The window may be added to the MDI area only after some events, so the count is polled
        // until it is right or the time is up.
        QTRY_COMPARE(w->MdiArea->subWindowList().size(), 1);
        auto* form = qobject_cast<Tu_userForm*>(w->MdiArea->subWindowList().first()->widget());
        QVERIFY(form);
        QCOMPARE(form->objectName(), QStringLiteral("u_userForm"));
        QCOMPARE(form->windowTitle(), QStringLiteral("用戶管理"));
        QCOMPARE(seam.texts(), QStringList());
        // These eight users are the fixture that the later counts rest on: a refused save leaves 8
        // rows in the list, one added user makes 9.
        QCOMPARE(column(form->ADOQuery, QStringLiteral("userid")),
                 (QStringList{"ADM", "AGT", "CEN", "CLK", "NBU", "NOG", "NON", "OFF"}));
        QCOMPARE(form->search_fields, (QStringList{"userid", "name", "ns_code", "group"}));

        auto* grid = form->findChild<DataGrid*>(QStringLiteral("DBEh"));
        QStringList shown;
        for (int i = 0; i < grid->column_count(); ++i)
            if (grid->column(i).visible)
                shown << grid->column(i).field + QLatin1Char('=') + grid->column(i).title;
        // The grid shows eight columns while the list loads nine: the network (group1) is in the
        // data, as the test of the added user shows, but has no visible column.
        QCOMPARE(shown, (QStringList{"userid=用戶ID", "name=使用者", "ns_code=站點代號", "station=站點", "dept=部門",
                                     "group=用戶組", "level=權限", "remark=備注"}));
        QStringList radios;
        for (QRadioButton* r : form->radios())
            if (r->isVisibleTo(form))
                radios << r->text();
        QCOMPARE(radios, (QStringList{"用戶ID", "使用者", "站點代號", "用戶組"}));
        QStringList buttons;
        for (const char* name : {"BitBtn_add", "BitBtn_edit", "BitBtn_delete", "BitBtn_close", "BitBtn_excel",
                                 "BitBtn_print", "BitBtn_save"})
            if (tool(form, name)->isVisibleTo(form))
                buttons << QLatin1String(name);
        // The toolbar also contains buttons for Excel, printing and saving, which must exist but
        // stay hidden. isVisibleTo asks whether a button would show with its form, so the state of
        // the windows around the form does not matter.
        QCOMPARE(buttons, (QStringList{"BitBtn_add", "BitBtn_edit", "BitBtn_delete", "BitBtn_close"}));
    }

    // An administrator of a group other than exactly ADMIN sees the users of
    // his network only, and his group list does not offer ADMIN.
    void each_administrator_sees_his_users_data()
    {
        QTest::addColumn<Attempt>("login");
        QTest::addColumn<QStringList>("users");
        QTest::addColumn<QStringList>("groups");
        QTest::newRow("ADMIN") << Attempt{"ADM", "adm1"}
                               << QStringList{"ADM", "AGT", "ARA", "CEN", "CLK", "NBU", "NOG", "NON", "OFF"}
                               << QStringList{"ADMIN", "ADMIN_AREA", "CLERK", "CENTER", "AGENT"};
        // Of the nine users the area administrator misses NBU and NON. He does see ADM, a user of
        // the group ADMIN, although the server refuses to let him change or delete that one.
        QTest::newRow("ADMIN_AREA of na") << Attempt{"ARA", "ara1"}
                                          << QStringList{"ADM", "AGT", "ARA", "CEN", "CLK", "NOG", "OFF"}
                                          << QStringList{"ADMIN_AREA", "CLERK", "CENTER", "AGENT"};
    }

    void each_administrator_sees_his_users()
    {
        QFETCH(Attempt, login);
        QFETCH(QStringList, users);
        QFETCH(QStringList, groups);
        TestDatabase db;
        QVERIFY(db.ok());
        // ARA is written before the login because one data row logs in as him. The row is added
        // for both, which is why he also appears in the list that ADM sees.
        QVERIFY(db.exec(add_user_sql("ARA", "ADMIN_AREA", "na", "ara1")));
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, login));
        auto form = open_list();
        QVERIFY(form);
        QCOMPARE(column(form->ADOQuery, QStringLiteral("userid")), users);

        QStringList offered;
        // The handler reads the offered groups and answers as 取消 would, without typing. Had no
        // dialog come up, the list would stay empty and the comparison below would fail.
        seam.on_dialog([&](QDialog* d) {
            auto* box = control<QComboBox>(d, "DBComboBox_group");
            for (int i = 0; i < box->count(); ++i)
                offered << box->itemText(i);
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(tool(form.get(), "BitBtn_add"), Qt::LeftButton);
        QCOMPARE(offered, groups);
        // The row the dialog did not save is gone.
        QCOMPARE(column(form->ADOQuery, QStringLiteral("userid")), users);
        // Back in Browse state, the record set holds no half-finished insert that a later action
        // could post.
        QCOMPARE(form->ADOQuery->state(), RecordSet::State::Browse);
    }

    // A user added in the dialog is stored as the server stores passwords,
    // shows in the list, and logs in online and, after a download, offline
    // with the password that was typed.
    void added_user_logs_in()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        // Blanks at both ends, a quote, both LIKE wildcards and a Chinese character. Each would
        // expose one way of damaging a password between typing and hashing: trimming, pasting into
        // SQL or a wrong encoding.
        const QString password = QStringLiteral(" p'w %_甲 ");
        {
            // The block closes the list and ends the administrator's session before the login
            // values are reset and the new user logs in.
            ScriptedSeam seam;
            Session s(db);
            QVERIFY(s.start(seam, {"ADM", "adm1"}));
            auto form = open_list();
            QVERIFY(form);
            UserInput in = complete_user(QStringLiteral("NEWU"));
            in.name = QStringLiteral("新用戶");
            in.password = password;
            const DialogRun run = run_dialog(seam, form.get(), true, in);
            QVERIFY(run.shown);
            QCOMPARE(run.texts, QStringList());
            QCOMPARE(run.caption_at_show, QStringLiteral("添加新用戶"));
            QCOMPARE(run.focus_at_show, QStringLiteral("DBEdit_ns_code"));
            // Ready for the next user: the id and the password as typed, the
            // network and the account switch set again.
            QVERIFY(run.open_after_save);
            QCOMPARE(run.focus_after_save, QStringLiteral("DBEdit_ns_code"));
            QCOMPARE(run.userid_after.trimmed(), QStringLiteral("NEWU"));
            QCOMPARE(run.password_after, password);
            QCOMPARE(run.network_after, QStringLiteral("na"));
            QVERIFY(run.level_after);

            // Of these values the station name 甲站, the network na and the enabled account were not
            // typed; the test picked only the code NA0.
            QCOMPARE(stored_user(db, "NEWU"), QStringLiteral("NEWU|新用戶|NA0|甲站|SELF|CLERK|na|true|備注"));
            const QStringList hash = rows_of_sql(db, QStringLiteral("SELECT s.passwd FROM staff s WHERE s.userid = 'NEWU'"));
            QCOMPARE(hash.size(), 1);
            // bcrypt hashes begin with $2, and the prefix before it marks the form in which the
            // server stores a new password. The fixtures write plain bcrypt without a prefix, so
            // this also shows that the server did the hashing.
            QVERIFY2(hash.first().startsWith(QStringLiteral("sha256:$2")), qPrintable(hash.first()));
            QVERIFY(password_is(db, "NEWU", password));
            // The same text without its outer blanks must fail; otherwise the check above would
            // also pass if both sides trimmed the password.
            QVERIFY(!password_is(db, "NEWU", password.trimmed()));
            const int row = column(form->ADOQuery, QStringLiteral("userid")).indexOf(QStringLiteral("NEWU"));
            QVERIFY(row >= 0);
            QStringList listed;
            for (const QString& f : userlist::list_columns())
                listed << form->ADOQuery->value(row, f).toString();
            QCOMPARE(listed.join(QLatin1Char('|')), QStringLiteral("NEWU|新用戶|NA0|甲站|SELF|CLERK|na|true|備注"));
            QCOMPARE(form->ADOQuery->record_count(), 9);
        }

        reset_login_state();
        {
            // A second station, now against the same database. The id is typed in small letters
            // and the login takes over the stored spelling NEWU.
            TestStation station(testserver::socket_servername(), db.name());
            QVERIFY(station.ok());
            ScriptedSeam seam;
            const LoginRun run = run_login(seam, {{QStringLiteral("newu"), password}});
            // A failed check inside run_login leaves only that helper, so the test asks explicitly
            // whether anything has failed before it trusts the result.
            QVERIFY(!QTest::currentTestFailed());
            QCOMPARE(run.texts, QStringList());
            QVERIFY(run.login_ok);
            QVERIFY(login().login_online);
            QCOMPARE(login().login_userid, QStringLiteral("NEWU"));
            QCOMPARE(login().login_group, QStringLiteral("CLERK"));
            QCOMPARE(login().login_station_code, QStringLiteral("NA0"));
        }

        reset_login_state();
        {
            // The server this station is set up with cannot be reached, so a login can succeed
            // only from the caches that were downloaded for it beforehand.
            TestStation station(QStringLiteral("127.0.0.1,1"), db.name());
            QVERIFY(station.ok());
            QVERIFY(download_network_caches(db, station, true));
            ScriptedSeam seam;
            // The answers are used in the order they are queued, so they must follow the order in
            // which the start-up asks.
            seam.answer(seam::Ok);  // the connection failure
            seam.answer(seam::Ok);  // local mode
            // The first attempt leaves out the outer blanks and has to be refused, the second is
            // exact. attempts_made is therefore 2, and the offline check proves as strict as the
            // one on the server.
            const LoginRun run = run_login(seam, {{QStringLiteral("NEWU"), password.trimmed()},
                                                  {QStringLiteral("NEWU"), password}});
            QVERIFY(!QTest::currentTestFailed());
            QVERIFY(run.login_ok);
            QVERIFY(!login().login_online);
            QCOMPARE(run.attempts_made, 2);
            QCOMPARE(login().login_userid, QStringLiteral("NEWU"));
        }
    }

    // Each check of 保存 in its order, with its field getting the focus
    // back; nothing reaches the server.
    void save_refuses_missing_fields_data()
    {
        QTest::addColumn<UserInput>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");
        UserInput in = complete_user(QStringLiteral("NEWU"));
        // Works on a copy of the complete user, so what one row spoils does not carry over to the
        // next row.
        const auto with = [&](const std::function<void(UserInput&)>& change) {
            UserInput changed = in;
            change(changed);
            return changed;
        };
        QTest::newRow("no id") << with([](UserInput& u) { u.userid = QStringLiteral("   "); })
                               << "用戶名不能為空！！！" << "DBEdit_ns_code";
        // Two fields are missing at once, and the message about the id must come. This is the row
        // that fixes the order of the checks; the others spoil a single field.
        QTest::newRow("no name, no id")
            << with([](UserInput& u) { u.userid = QString(), u.name = QStringLiteral("  "); })
            << "用戶名不能為空！！！" << "DBEdit_ns_code";
        QTest::newRow("no name") << with([](UserInput& u) { u.name = QStringLiteral(" "); })
                                 << "使用者不能為空！！！" << "DBEdit_name";
        QTest::newRow("no station") << with([](UserInput& u) { u.station.reset(); })
                                    << "站點不能為空！！！" << "DBLookup_code";
        QTest::newRow("no department") << with([](UserInput& u) { u.dept = QString(); })
                                       << "部門不能為空！！！" << "DBComboBox_dept";
        QTest::newRow("no group") << with([](UserInput& u) { u.group = QString(); })
                                  << "用戶組不能為空！！！" << "DBComboBox_group";
        // Here the password field is not touched and still shows ******. For a new user that must
        // count as no password, while the same text in 修改 means that the old one is kept.
        QTest::newRow("password left at ******") << with([](UserInput& u) { u.password.reset(); })
                                                 << "密碼不能為空！！！" << "Edit_password";
        QTest::newRow("password emptied") << with([](UserInput& u) { u.password = QString(); })
                                          << "密碼不能為空！！！" << "Edit_password";
        QTest::newRow("password of blanks") << with([](UserInput& u) { u.password = QStringLiteral("   "); })
                                            << "密碼不能為空！！！" << "Edit_password";
        QTest::newRow("id taken") << with([](UserInput& u) { u.userid = QStringLiteral("CLK"); })
                                  << "用戶ID已經存在！！！" << "DBEdit_ns_code";
        // The id is compared after removing all blanks and ignoring case: " c l k " stands for
        // CLK, which exists.
        QTest::newRow("id taken, other case and blanks")
            << with([](UserInput& u) { u.userid = QStringLiteral(" c l k "); }) << "用戶ID已經存在！！！"
            << "DBEdit_ns_code";
    }

    void save_refuses_missing_fields()
    {
        QFETCH(UserInput, input);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, {"ADM", "adm1"}));
        auto form = open_list();
        QVERIFY(form);
        const QStringList before = everything_else(db, {});
        const DialogRun run = run_dialog(seam, form.get(), true, input);
        QCOMPARE(run.texts, QStringList{text});
        QCOMPARE(run.titles, QStringList{text_warning_title});
        QVERIFY(run.open_after_save);
        QCOMPARE(run.focus_after_save, focus);
        QCOMPARE(everything_else(db, {}), before);
        // run_dialog has closed the dialog with 取消 by now, so the refused row is gone again and
        // the eight fixture users remain.
        QCOMPARE(form->ADOQuery->record_count(), 8);
    }

    // Text that a query built by pasting would take for its own syntax, and
    // text longer than its column, is stored as typed (trimmed, cut to the
    // column); the user's password is the one typed; nothing else changes.
    // Ids that only a LIKE would take for existing ones (ADM, CLK) are free.
    void hostile_text_is_stored_exactly_data()
    {
        QTest::addColumn<UserInput>("input");
        QTest::addColumn<QString>("userid");  // as stored
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("remark");
        // Both texts are longer than their columns: 40 characters for a name of 30, and 1 + 209 =
        // 210 for a remark of 200. Using Chinese characters shows that the cut counts characters
        // and not bytes, since 30 of these take 90 bytes in UTF-8.
        const QString long_name = QString(40, QChar(0x9673));
        const QString long_remark = QStringLiteral("備") + QString(209, QLatin1Char('x'));
        QTest::newRow("quotes") << UserInput{"O'K\"", "O'Brien \"甲\"", "NA0", "SELF", {}, "p'w\"", "CLERK",
                                             "'; DROP TABLE staff; --"}
                                << "O'K\"" << "O'Brien \"甲\"" << "'; DROP TABLE staff; --";
        QTest::newRow("wildcards") << UserInput{"A%_", "100%_off", "NA0", "SELF", {}, "%_%", "CLERK", "_%"}
                                   << "A%_" << "100%_off" << "_%";
        QTest::newRow("wildcard alone") << UserInput{"%", "%", "NA0", "SELF", {}, "%", "CLERK", "%"} << "%" << "%"
                                        << "%";
        // As a LIKE pattern C_K matches the existing CLK, so an inexact check would refuse it as
        // taken. The remark is not touched in this row and is stored as NULL, not as an empty
        // text.
        QTest::newRow("underscores like CLK") << UserInput{"C_K", "C_K", "NA0", "SELF", {}, "c_k", "CLERK", {}}
                                              << "C_K" << "C_K" << "<null>";
        QTest::newRow("Chinese") << UserInput{"甲乙丙", "陳大文", "NA0", "SELF", {}, "密碼甲", "CLERK", "中文備注"}
                                 << "甲乙丙" << "陳大文" << "中文備注";
        QTest::newRow("backslashes") << UserInput{"A\\B", "C:\\x", "NA0", "SELF", {}, "\\\\", "CLERK", "\\"}
                                     << "A\\B" << "C:\\x" << "\\";
        // The id has 25 letters and is cut after the 20th, T. The password of 300 characters is
        // not expected to be cut: the whole text as typed must match afterwards.
        QTest::newRow("over-long") << UserInput{"ABCDEFGHIJKLMNOPQRSTUVWXY", long_name, "NA0", "SELF", {},
                                                QString(300, QChar(0x5BC6)), "CLERK", long_remark}
                                   << "ABCDEFGHIJKLMNOPQRST" << long_name.left(30) << long_remark.left(200);
        // Blanks are treated differently by field: the id loses all of them (" A B " becomes AB),
        // while name and remark lose only those at the ends, so the one inside 陳 大 stays.
        QTest::newRow("blanks") << UserInput{" A B ", "  陳 大 ", "NA0", "SELF", {}, "a b", "CLERK", "  x  "}
                                << "AB" << "陳 大" << "x";
    }

    void hostile_text_is_stored_exactly()
    {
        QFETCH(UserInput, input);
        QFETCH(QString, userid);
        QFETCH(QString, name);
        QFETCH(QString, remark);
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, {"ADM", "adm1"}));
        auto form = open_list();
        QVERIFY(form);
        // The new user is left out by his stored id, not the typed one. For the input " A B " the
        // row is AB, and excluding the typed text would make the user himself look like a change
        // to other data.
        const QStringList before = everything_else(db, {userid});
        const DialogRun run = run_dialog(seam, form.get(), true, input);
        QCOMPARE(run.texts, QStringList());
        const QString row =
            QStringList{userid, name, "NA0", "甲站", "SELF", "CLERK", "na", "true", remark}.join(QLatin1Char('|'));
        QCOMPARE(stored_user(db, userid), row);
        QVERIFY(password_is(db, userid, *input.password));
        QCOMPARE(everything_else(db, {userid}), before);
        // Eight users plus the new one. The count also shows that the table is still there after
        // the remark that spells a DROP TABLE.
        QCOMPARE(rows_of_sql(db, QStringLiteral("SELECT count(*) FROM staff")), QStringList{"9"});
        const int at = column(form->ADOQuery, QStringLiteral("userid")).indexOf(userid);
        QVERIFY(at >= 0);
        QCOMPARE(form->ADOQuery->value(at, QStringLiteral("name")).toString(), name);
    }

    // Two users in a row without changing the id: the second is refused.
    void second_user_with_the_same_id_is_refused()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, {"ADM", "adm1"}));
        auto form = open_list();
        QVERIFY(form);
        // The next user gets his own name, station, department and group;
        // the id stays as it was.
        UserInput next = complete_user(QStringLiteral("TWICE"));
        // Id and password are not typed again, since the dialog keeps both after a save. The
        // second attempt thus passes the password check and is stopped by the taken id alone.
        next.userid.reset();
        next.password.reset();
        next.name = QStringLiteral("第二人");
        const DialogRun run = run_dialog(seam, form.get(), true, complete_user(QStringLiteral("TWICE")), {}, {next});
        QCOMPARE(run.texts, QStringList{Tu_adduserdialog::text_id_taken});
        QCOMPARE(run.focus_after_save, QStringLiteral("DBEdit_ns_code"));
        QCOMPARE(rows_of_sql(db, QStringLiteral("SELECT count(*) FROM staff s WHERE s.userid = 'TWICE'")),
                 QStringList{"1"});
        QCOMPARE(column(form->ADOQuery, QStringLiteral("userid")).count(QStringLiteral("TWICE")), 1);
    }

    // Another administrator stores the same id between the dialog's check
    // and its save: the server's unique key answers, and its duplicate-key
    // text is shown; the dialog keeps the unsaved user.
    void duplicate_id_of_two_administrators()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, {"ADM", "adm1"}));
        auto form = open_list();
        QVERIFY(form);
        // Declared outside the hook because the rival must still be running when the dialog saves,
        // after the hook has returned.
        std::unique_ptr<RivalTransaction> rival;
        const DialogRun run =
            run_dialog(seam, form.get(), true, complete_user(QStringLiteral("race")), [&](QDialog*) {
                rival = rival_insert(db, QStringLiteral("RACE"));
                // Waiting here puts the rival's insert before the click on 保存. Without it the
                // dialog might save first, and the rival would be the one to get the duplicate.
                QVERIFY(rival->wait_started());
            });
        QVERIFY(rival);
        // The rival has to finish before the table is read. waited_on then confirms that the
        // dialog's insert really blocked on the rival's; otherwise the test could pass through the
        // ordinary check for a taken id.
        rival->join();
        QVERIFY(rival->waited_on());
        QCOMPARE(run.texts.size(), 1);
        QVERIFY2(run.texts.first().contains(QStringLiteral("記錄重複")), qPrintable(run.texts.first()));
        QVERIFY(run.open_after_save);
        // The id was typed as race and the rival stored RACE; the search ignores case so that a
        // second row in either spelling would be found.
        QCOMPARE(rows_of_sql(db, QStringLiteral("SELECT s.userid, s.name FROM staff s WHERE upper(s.userid) = 'RACE'")),
                 QStringList{"RACE|對手"});
        QVERIFY(!column(form->ADOQuery, QStringLiteral("userid")).contains(QStringLiteral("race"), Qt::CaseInsensitive));
    }

    // 用戶組 and 部門 take their items in any case (the row gets the item);
    // a group that is not listed keeps the focus. Enter moves on, from 備注
    // to 保存.
    void combo_items_and_enter()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, {"ADM", "adm1"}));
        auto form = open_list();
        QVERIFY(form);
        // Collects ten observations in order, compared at the end: the first two after Tab from
        // the group, the third after the unknown group, four after Enter in the department, and
        // one for each of the last three Enter keys.
        QStringList seen;
        seam.on_dialog([&](QDialog* d) {
            if (!activate(d))
                return int(QDialog::Rejected);
            const auto focus = [] {
                return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            };
            auto* group = control<QComboBox>(d, "DBComboBox_group");
            auto* dept = control<QComboBox>(d, "DBComboBox_dept");
            auto* remark = control<QLineEdit>(d, "DBEdit_remark");
            type_into(group, QStringLiteral("admin"));
            QTest::keyClick(group, Qt::Key_Tab);
            QCoreApplication::processEvents();
            seen << group->currentText() << focus();
            // NOSUCH is not in the list, so when the remark is given the focus the box must take
            // it back. The events are processed first because the focus may return only through a
            // queued call.
            type_into(group, QStringLiteral("NOSUCH"));
            remark->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            seen << focus();
            type_into(group, QStringLiteral("clerk"));
            type_into(dept, QStringLiteral("self"));
            QTest::keyClick(dept, Qt::Key_Return);
            QCoreApplication::processEvents();
            // The text of the box and the field of the record set are both read: "self" must show
            // as SELF and also be in the row as SELF, since the row is what gets saved.
            seen << dept->currentText() << focus() << form->ADOQuery->field(QStringLiteral("group")).toString()
                 << form->ADOQuery->field(QStringLiteral("dept")).toString();
            type_into(control<QLineEdit>(d, "DBEdit_ns_code"), QStringLiteral("K1"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            seen << focus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            seen << focus();
            remark->setFocus(Qt::TabFocusReason);
            // The Enter key of the number pad has its own key code and modifier, so it is tried
            // separately from Return.
            QTest::keyClick(remark, Qt::Key_Enter, Qt::KeypadModifier);
            seen << focus();
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(tool(form.get(), "BitBtn_add"), Qt::LeftButton);
        QCOMPARE(seen, (QStringList{"ADMIN", "DBEdit_remark", "DBComboBox_group", "SELF", "DBCheckBoxEh1", "CLERK",
                                    "SELF", "DBEdit_name", "DBLookup_code", "BitBtn_save"}));
        QCOMPARE(seam.texts(), QStringList());
    }

    // 修改: the id shown and locked, the focus in 使用者; a password left at
    // ****** is kept, a new one replaces it; the dialog closes after the
    // save and the list shows the change.
    void change_user_data()
    {
        QTest::addColumn<bool>("change_password");
        QTest::addColumn<QString>("valid");    // the password afterwards
        QTest::addColumn<QString>("invalid");  // no longer a password
        QTest::newRow("password kept") << false << "clk1" << "";
        QTest::newRow("password changed") << true << "新'密%" << "clk1";
    }

    void change_user()
    {
        QFETCH(bool, change_password);
        QFETCH(QString, valid);
        QFETCH(QString, invalid);
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, {"ADM", "adm1"}));
        auto form = open_list();
        QVERIFY(form);
        const QStringList hash_before = rows_of_sql(db, QStringLiteral("SELECT s.passwd FROM staff s WHERE s.userid = 'CLK'"));
        const QStringList others = everything_else(db, {"CLK"});
        // The toolbar button works on the current row, so the cursor is put on CLK first.
        QVERIFY(form->ADOQuery->locate(QStringLiteral("userid"), QStringLiteral("CLK")));
        UserInput in;
        in.name = QStringLiteral("收件員'乙");
        in.remark = QStringLiteral("改過%");
        in.level = false;
        if (change_password)
            in.password = valid;
        bool id_locked = false;
        QString id_shown;
        // The hook sees the id as the dialog filled it in, because the input for a change contains
        // no user id.
        const DialogRun run = run_dialog(seam, form.get(), false, in, [&](QDialog* d) {
            auto* id = control<QLineEdit>(d, "DBEdit_ns_code");
            id_locked = !id->isEnabled();
            id_shown = id->text();
        });
        QCOMPARE(run.texts, QStringList());
        QCOMPARE(run.caption_at_show, QStringLiteral("修改用戶"));
        QCOMPARE(run.focus_at_show, QStringLiteral("DBEdit_name"));
        QVERIFY(id_locked);
        QCOMPARE(id_shown, QStringLiteral("CLK"));
        QVERIFY(!run.open_after_save);
        QCOMPARE(stored_user(db, "CLK"), QStringLiteral("CLK|收件員'乙|NA0|甲站|SELF|CLERK|na|false|改過%"));
        QVERIFY(password_is(db, "CLK", valid));
        // When the password is kept, the stored hash must be the same text as before. Hashing the
        // same password again would use a new salt and give another text, so this also catches a
        // needless rewrite that password_is would accept.
        if (!invalid.isEmpty())
            QVERIFY(!password_is(db, "CLK", invalid));
        else
            QCOMPARE(rows_of_sql(db, QStringLiteral("SELECT s.passwd FROM staff s WHERE s.userid = 'CLK'")), hash_before);
        QCOMPARE(everything_else(db, {"CLK"}), others);
        // field() reads the current row, so this shows too that the cursor is still on the changed
        // user after the save.
        QCOMPARE(form->ADOQuery->field(QStringLiteral("name")).toString(), QStringLiteral("收件員'乙"));
        QCOMPARE(form->ADOQuery->field(QStringLiteral("level")).toBool(), false);
        QCOMPARE(form->ADOQuery->state(), RecordSet::State::Browse);
    }

    // 刪除 asks first; No keeps the user. A user another administrator has
    // deleted meanwhile is said to be gone and leaves the list.
    void delete_user_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("gone_before");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("listed_after");
        QTest::addColumn<bool>("stored_after");
        const QString ask = QStringLiteral("你真的要刪除這條記錄嘛！！！");
        QTest::newRow("yes") << int(seam::Yes) << false << QStringList{ask} << false << false;
        QTest::newRow("no") << int(seam::No) << false << QStringList{ask} << true << true;
        // The confirmation comes first and the news that the user is gone second, since only the
        // attempt to delete finds out.
        QTest::newRow("deleted meanwhile") << int(seam::Yes) << true << QStringList{ask, userlist::text_user_gone}
                                           << false << false;
    }

    void delete_user()
    {
        QFETCH(int, answer);
        QFETCH(bool, gone_before);
        QFETCH(QStringList, texts);
        QFETCH(bool, listed_after);
        QFETCH(bool, stored_after);
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, {"ADM", "adm1"}));
        auto form = open_list();
        QVERIFY(form);
        const QStringList others = everything_else(db, {"CEN"});
        QVERIFY(form->ADOQuery->locate(QStringLiteral("userid"), QStringLiteral("CEN")));
        // The row is removed after the list was loaded, so the list still shows a user who no
        // longer exists.
        if (gone_before)
            QVERIFY(db.exec(QStringLiteral("DELETE FROM staff WHERE userid = 'CEN'")));
        seam.clear();
        // The answer is queued before the click because the question is asked while the click is
        // being handled.
        seam.answer(seam::Button(answer));
        QTest::mouseClick(tool(form.get(), "BitBtn_delete"), Qt::LeftButton);
        QCOMPARE(seam.texts(), texts);
        // No is the default button, so pressing Enter without reading keeps the user.
        QCOMPARE(seam.messages().first().default_button, seam::No);
        QCOMPARE(column(form->ADOQuery, QStringLiteral("userid")).contains(QStringLiteral("CEN")), listed_after);
        QCOMPARE(stored_user(db, "CEN").isEmpty(), !stored_after);
        QCOMPARE(everything_else(db, {"CEN"}), others);
    }

    // The user procedure checks the acting administrator by itself, so a
    // station that skips the windows gets no further; and stations cannot
    // write staff directly.
    // The server takes the administrator from the login session: a call
    // that names anyone else, or comes without a session, is refused (-1:
    // 42501) whatever it asks.
    void server_checks_the_operator_data()
    {
        // Expected answers as the rows use them: 0 done, 1 no right to do it, 2 no such user, 3 no
        // password, 4 no column for the group in the rights table. -1 is not an answer of the
        // procedure but the test's sign for an SQL error.
        QTest::addColumn<UserCall>("call");
        QTest::addColumn<int>("answer");
        // Builds the honest call, in which the session and the named operator are the same;
        // naming() then replaces the named one and leaves the session alone.
        const auto call = [](int op, const QString& who, const QString& userid) {
            UserCall c;
            c.operation = op;
            c.session = who;
            c.operator_ = who;
            c.userid = userid;
            return c;
        };
        const auto naming = [](UserCall c, const QString& named) {
            c.operator_ = named;
            return c;
        };
        using D = DataClass;
        QTest::newRow("ADMIN adds in another network")
            << [&] { UserCall c = call(D::op_add, "ADM", "N1"); c.network = "nb"; return c; }() << 0;
        QTest::newRow("ADMIN_AREA adds in his network") << call(D::op_add, "ARA", "N1") << 0;
        QTest::newRow("ADMIN_AREA adds in another network")
            << [&] { UserCall c = call(D::op_add, "ARA", "N1"); c.network = "nb"; return c; }() << 1;
        QTest::newRow("ADMIN_AREA makes an ADMIN")
            << [&] { UserCall c = call(D::op_add, "ARA", "N1"); c.group = "admin"; return c; }() << 1;
        QTest::newRow("ADMIN_AREA changes a user of nb") << call(D::op_change, "ARA", "NBU") << 1;
        QTest::newRow("ADMIN_AREA changes an ADMIN") << call(D::op_change, "ARA", "ADM") << 1;
        QTest::newRow("ADMIN_AREA deletes an ADMIN") << call(D::op_delete, "ARA", "ADM") << 1;
        QTest::newRow("ADMIN_AREA deletes a user of nb") << call(D::op_delete, "ARA", "NBU") << 1;
        QTest::newRow("ADMIN_AREA changes a user of na") << call(D::op_change, "ARA", "CLK") << 0;
        QTest::newRow("a clerk") << call(D::op_add, "CLK", "N1") << 1;
        QTest::newRow("a clerk naming the administrator") << naming(call(D::op_add, "CLK", "N1"), "ADM") << -1;
        // Naming nobody is not refused by itself: the session decides. The clerk is still told he
        // has no right (1), while the administrator in the next row succeeds (0).
        QTest::newRow("a clerk naming nobody") << naming(call(D::op_add, "CLK", "N1"), "") << 1;
        QTest::newRow("the administrator naming nobody") << naming(call(D::op_add, "ADM", "N1"), "") << 0;
        QTest::newRow("the administrator in small letters") << naming(call(D::op_add, "ADM", "N1"), "adm") << 0;
        // The test requires the login of OFFADM to succeed, so it is the call that is refused, not
        // the connection.
        QTest::newRow("a disabled administrator") << call(D::op_add, "OFFADM", "N1") << -1;
        QTest::newRow("no session") << call(D::op_delete, "", "CLK") << -1;
        QTest::newRow("no session, naming the administrator") << naming(call(D::op_delete, "", "CLK"), "ADM") << -1;
        QTest::newRow("operator id that a LIKE would match")
            << naming(call(D::op_delete, "CLK", "CLK"), "AD_") << -1;
        QTest::newRow("no password") << [&] { UserCall c = call(D::op_add, "ADM", "N1"); c.password = ""; return c; }()
                                     << 3;
        QTest::newRow("group without a column")
            << [&] { UserCall c = call(D::op_add, "ADM", "N1"); c.group = "GHOST"; return c; }() << 4;
        QTest::newRow("group that is a column of another case")
            << [&] { UserCall c = call(D::op_add, "ADM", "N1"); c.group = "clerk"; return c; }() << 0;
        QTest::newRow("change of a user that is gone") << call(D::op_change, "ADM", "NOBODY") << 2;
        // Ids of users to change or delete are matched exactly, so clk does not find CLK and C% is
        // no pattern. The operator's name is more lenient: adm passes for ADM.
        QTest::newRow("change matches the id exactly") << call(D::op_change, "ADM", "clk") << 2;
        QTest::newRow("delete of a user that is gone") << call(D::op_delete, "ADM", "C%") << 2;
    }

    void server_checks_the_operator()
    {
        QFETCH(UserCall, call);
        QFETCH(int, answer);
        TestDatabase db;
        QVERIFY(db.ok());
        QVERIFY(db.exec(add_user_sql("ARA", "ADMIN_AREA", "na", "ara1")));
        QVERIFY(db.exec(add_user_sql("OFFADM", "ADMIN", "na", "off1")));
        // add_user_sql writes every user as enabled, so the account is switched off in a second
        // step.
        QVERIFY(db.exec(QStringLiteral("UPDATE staff SET level = false WHERE userid = 'OFFADM'")));
        const QStringList before = everything_else(db, {});
        ServerLink link(QStringLiteral("test.users"));
        if (call.session.isEmpty())
            link.configure(db.spec());
        else
            QVERIFY(db.log_in(link, call.session));
        Tuser_save save;
        QCOMPARE(save.prepare_proc(link), QStringLiteral("1"));
        save.operator_ = call.operator_;
        save.userid = call.userid;
        save.name = QStringLiteral("名");
        // An empty password is handed over empty instead of being scrambled, so the procedure can
        // recognise it and answer 3.
        save.passwd = call.password.isEmpty() ? QString() : scramble_login_password(call.password);
        save.ns_code = QStringLiteral("NA0");
        save.station = QStringLiteral("甲站");
        save.dept = QStringLiteral("SELF");
        save.group = call.group;
        save.group1 = call.network;
        save.level = true;
        DbError error;
        const std::optional<int> got = save.run(DataClass::Operation(call.operation), &error);
        // run() returns no value when the server raises an error. 42501 is PostgreSQL's code for
        // insufficient privilege, so a lost connection or a faulty call does not pass for a
        // refusal.
        if (answer < 0) {
            QVERIFY(!got);
            QCOMPARE(error.sqlstate, QStringLiteral("42501"));
        } else {
            QVERIFY2(got, qPrintable(error.text));
            QCOMPARE(*got, answer);
        }
        // No row expects a permitted delete, so with answer 0 the last branch is a change.
        // section(1, 1) picks the second value of the row, the name, which every call sets to 名.
        if (answer != 0)
            QCOMPARE(everything_else(db, {}), before);
        else if (call.operation == DataClass::op_add)
            QVERIFY(password_is(db, call.userid, call.password));
        else
            QCOMPARE(stored_user(db, call.userid).section(QLatin1Char('|'), 1, 1), QStringLiteral("名"));
    }

    void stations_cannot_write_staff_directly_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("insert") << "INSERT INTO staff (userid, name) VALUES ('X1', 'x')";
        QTest::newRow("password") << "UPDATE staff SET passwd = 'x' WHERE userid = 'CLK'";
        QTest::newRow("group") << "UPDATE staff SET \"group\" = 'ADMIN' WHERE userid = 'CLK'";
        QTest::newRow("delete") << "DELETE FROM staff WHERE userid = 'CLK'";
    }

    void stations_cannot_write_staff_directly()
    {
        QFETCH(QString, sql);
        TestDatabase db;
        QVERIFY(db.ok());
        const QStringList before = everything_else(db, {});
        ServerLink link(QStringLiteral("test.users.direct"));
        // The link uses the ordinary station account without a login session, so the privileges of
        // that account on the table are what is tested.
        link.configure(db.spec());
        DbError error;
        const QSqlDatabase c = link.database(&error);
        // The connection itself must work, so that the failure expected next belongs to the
        // statement.
        QVERIFY2(!error.is_error(), qPrintable(error.text));
        QVERIFY(!pgcall::exec(c, sql, {}, nullptr, &error));
        QCOMPARE(error.sqlstate, QStringLiteral("42501"));
        QCOMPARE(everything_else(db, {}), before);
    }
};

// With widgets in use the macro creates a QApplication and runs the private slots as tests. The
// generated moc file is included after the class because Q_OBJECT stands in a source file here and
// not in a header.
QTEST_MAIN(tst_users)
#include "tst_users.moc"
