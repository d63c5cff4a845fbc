// The main window's menus: the items and their initial states, the logged-out
// menu, the rights of the user's group from the test network, the items whose
// window does not exist, and what each kind of item opens and refuses.

#include "apppath.h"
#include "company.h"
#include "datamodule1.h"
#include "formregistry.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "mainmenu.h"
#include "menuhost.h"
#include "scriptedseam.h"
#include "testserver.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

namespace {

// What the main window would be asked to do, in order.
class FakeHost : public MenuHost {
public:
    // Releases the windows passed to add_child. An entry whose window was deleted earlier has
    // become null in its QPointer, and deleting null does nothing, so a window is not freed twice.
    ~FakeHost() override { qDeleteAll(children_); }

    QWidget* host_window() override { return &window_; }
    // The question is logged before it is answered, so a refused opening still leaves its entry in
    // calls and a test can tell "asked and refused" from "not asked at all".
    bool may_open_child(const QString& form_name) override
    {
        calls << QStringLiteral("may_open_child ") + form_name;
        return allow;
    }
    // Logs form name and caption separated by one blank, for example "may_open_child_caption
    // c_earning_insertForm 收入錄入". The caption matters because two items may open the same form
    // under different captions.
    bool may_open_child_caption(const QString& form_name, const QString& caption) override
    {
        calls << QStringLiteral("may_open_child_caption ") + form_name + QLatin1Char(' ') + caption;
        return allow;
    }
    // Logs the object name, which the probe windows set to the name they were registered under.
    // From here on the host owns the form.
    void add_child(QWidget* form) override
    {
        calls << QStringLiteral("add_child ") + form->objectName();
        children_ << form;
    }
    void log_off() override { calls << QStringLiteral("log_off"); }
    void log_in() override { calls << QStringLiteral("log_in"); }
    void exit_program() override { calls << QStringLiteral("exit_program"); }
    void reconnect() override { calls << QStringLiteral("reconnect"); }
    void upgrade() override { calls << QStringLiteral("upgrade"); }
    void minimise_all() override { calls << QStringLiteral("minimise_all"); }

    // Null when no window was added, and also when the last one has been deleted since. args_of
    // turns that null into "?", so the test reports a mismatch and does not crash.
    QWidget* last_child() const { return children_.isEmpty() ? nullptr : children_.last().data(); }

    // The answer to both may_open_child questions. A test sets it to false to play a host that
    // refuses.
    bool allow = true;
    // One text per call, oldest first. Tests compare the whole list, so a missing, extra or
    // reordered call fails them.
    QStringList calls;

private:
    QWidget window_;
    // QPointer and not a plain pointer, because a window may be deleted before the host is.
    QList<QPointer<QWidget>> children_;
};

// The module windows of the test: they keep what their constructor got.
class ProbeForm : public QWidget {
public:
    // The object name is how tests recognise the window later, in the host's log and among the
    // top-level widgets. The arguments are copied, so they can still be read after the click is
    // over.
    ProbeForm(const QString& name, const FormArgs& a) : args(a) { setObjectName(name); }
    FormArgs args;
};

// The same probe as a QDialog, for items that run their window modally. Neither probe has
// Q_OBJECT, so they are told apart with dynamic_cast.
class ProbeDialog : public QDialog {
public:
    ProbeDialog(const QString& name, const FormArgs& a) : args(a) { setObjectName(name); }
    FormArgs args;
};

// Counts the runs of the factories made by register_form. init() sets it back to 0 for each data
// row, so a test can require 0 to show that a refused click did not even construct a window.
int forms_created = 0;

// Registers a probe under a form name. With mode -1 the form serves items of different modes:
// open() gets c_earning_insertForm with mode 1 for N711 and mode 0 for N721 from such a
// registration. A specific mode serves that mode, which missing_windows() relies on.
void register_form(const QString& name, int mode = -1, bool dialog = false)
{
    // Name and dialog are captured by value because the registry runs this function long after
    // register_form has returned; captured references would dangle.
    form_registry::add(name, mode, [name, dialog](const FormArgs& args) -> QWidget* {
        ++forms_created;
        if (dialog)
            return new ProbeDialog(name, args);
        return new ProbeForm(name, args);
    });
}

// Every window the menu can open, so that only the states decide.
void register_every_form()
{
    for (const MenuItemDef& def : MainMenu::menu_items()) {
        // Items without a form, such as submenus and host commands, have nothing to register. The
        // way of the item decides the probe's type: a modal item needs a QDialog.
        if (!def.form.isEmpty())
            register_form(def.form, -1, def.way == MenuItemDef::Way::Modal);
    }
    // These two are added by name, whatever the table lists: N322 switches to
    // s_shipment_ref1dialog for some station types, and the logged-out menu opens aboutdialog.
    register_form(QStringLiteral("s_shipment_ref1dialog"));
    register_form(QStringLiteral("aboutdialog"), -1, true);
}

// Flattens the arguments to "mode|texts|numbers" so one string comparison covers them all. Mode 0
// with the texts U1 and ST1 and the number 1 gives "0|U1,ST1|1"; empty lists leave the bars in
// place, as in "0||".
QString args_text(const FormArgs& args)
{
    QStringList numbers;
    for (int n : args.numbers)
        numbers << QString::number(n);
    return QStringLiteral("%1|%2|%3").arg(args.mode).arg(args.texts.join(QLatin1Char(','))).arg(numbers.join(QLatin1Char(',')));
}

QString args_of(QWidget* w)
{
    // dynamic_cast of a null pointer gives null, so a null widget falls through both tests to the
    // "?" at the end.
    if (auto* form = dynamic_cast<ProbeForm*>(w))
        return args_text(form->args);
    if (auto* dialog = dynamic_cast<ProbeDialog*>(w))
        return args_text(dialog->args);
    return QStringLiteral("?");
}

// Counts an action and, when it opens a submenu, everything below it as well: a menu with three
// plain items gives 4. A separator is an action too and would raise the count.
int count_actions(const QList<QAction*>& actions)
{
    int n = 0;
    for (QAction* action : actions) {
        ++n;
        if (QMenu* sub = action->menu<QMenu*>())
            n += count_actions(sub->actions());
    }
    return n;
}

// Keeps the order of the actions, so comparing the result checks their order as well as their
// presence.
QStringList names(const QList<QAction*>& actions)
{
    QStringList out;
    for (QAction* a : actions)
        out << a->objectName();
    return out;
}

// Visible and enabled of every item (its own states: Qt reports a hidden
// action as disabled), to compare before and after.
QStringList snapshot(const MainMenu& menu)
{
    // One entry per table item: its name, then V or h for visible, then E or d for enabled. N305
    // before any rights is "N305Vd", N6 is "N6hE". The entries follow the table's order, so two
    // snapshots can be compared as lists.
    QStringList out;
    for (const MenuItemDef& def : MainMenu::menu_items()) {
        out << def.name + QLatin1Char(menu.item_visible(def.name) ? 'V' : 'h')
                   + QLatin1Char(menu.item_enabled(def.name) ? 'E' : 'd');
    }
    return out;
}

// Drops the entries of the given items. Cutting the two state letters leaves the full name, so
// "N1hE" matches "N1" while "N12VE" does not. The list is taken by value, so the caller's snapshot
// stays whole.
QStringList without(QStringList states, const QStringList& items)
{
    states.removeIf([&](const QString& state) { return items.contains(state.chopped(2)); });
    return states;
}

// Fills the global login values and touches no menu: a test that wants the group's rights must
// call apply_permissions() afterwards. The reset comes first so that nothing from an earlier login
// remains. Receiving is set to allowed here, so a test that needs it blocked must change it after
// this call.
void log_in_as(const QString& userid, const QString& group, bool online = true)
{
    reset_login_values();
    login().login_userid = userid;
    login().login_group = group;
    login().login_station_code = QStringLiteral("NA0");
    login().login_station_type = QStringLiteral("0");
    login().login_area = QStringLiteral("A1");
    login().receiving_allowed = true;
    login().login_online = online;
}

// The ADMIN group's rights, so that every governed item is shown; the
// login values stay as they are.
bool show_admin_rights(MainMenu& menu)
{
    // The group is swapped for the one call and put back whether or not the call succeeds. The
    // items then carry ADMIN's rights while a click still sees the test's own group, which
    // admin_check() depends on.
    const QString group = login().login_group;
    login().login_group = QStringLiteral("ADMIN");
    const bool applied = menu.apply_permissions();
    login().login_group = group;
    return applied;
}

}  // namespace

// Qt Test runs the private slots as tests. A slot ending in _data supplies the rows for the slot
// of the same name, and init() and cleanup() run around each row, so rows start from the same
// login, registry and ini state. The database and the data module are built once and shared by all
// tests.
class tst_app_menu : public QObject {
    Q_OBJECT

private slots:
    // Needs a reachable test server. The database must exist before the module's connection is
    // given its spec, and a failure here stops the test functions from running.
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        module_ = std::make_unique<TDataModule1>();
        module_->ADOConnection.configure(db_->spec());
        QVERIFY(ini_dir_.isValid());
        // The old directory is saved before it is replaced, so that cleanupTestCase() can restore
        // it. From here on the tests control kestrova.ini by writing it into the temporary
        // directory.
        previous_app_dir_ = app_dir();
        set_app_dir(ini_dir_.path());
    }

    void cleanupTestCase()
    {
        set_app_dir(previous_app_dir_);
        // The module goes first, because its connection points at the database that is released
        // after it.
        module_.reset();
        db_.reset();
    }

    void init()
    {
        // Starts each row with no window registered. Whether an item is enabled depends on the
        // registry, so a test must register what it needs itself.
        form_registry::clear();
        forms_created = 0;
        // The ini file outlives the test that wrote it, so it is removed here. When there is none,
        // remove() returns false and nothing else happens.
        QFile::remove(ini_dir_.filePath(QStringLiteral("kestrova.ini")));
        // The default login is a CLERK who is online, has area A1 and may receive. Tests that set
        // single login fields build on these values.
        log_in_as(QStringLiteral("CLK"), QStringLiteral("CLERK"));
        reset_company();
    }

    void cleanup()
    {
        // Windows opened on their own (no duplicate check) by a test.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // The fake host of the test is already gone with its children, so what is left are
            // probes that were opened without it, or left behind when a check failed early.
            // topLevelWidgets() returns a list of its own, so deleting while looping does not
            // disturb the loop.
            if (dynamic_cast<ProbeForm*>(w) || dynamic_cast<ProbeDialog*>(w))
                delete w;
        }
        form_registry::clear();
        // track_url() installs an opener that refers to its local variables. It has to be taken
        // out before another test could call it.
        MainMenu::install_url_opener({});
        reset_login_values();
    }

    // Representative items of every top menu: where they sit, their caption
    // and their initial state (every window registered, so only the state
    // decides; the two items without a command stay disabled).
    void items_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");  // "" for a top menu
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("enabled");
        // Visible and enabled are two separate states. A row with false and true is an item that
        // is hidden now but ready to use as soon as a right shows it.
        QTest::newRow("N6") << "N6" << "" << "調派系統" << false << true;
        QTest::newRow("N62") << "N62" << "N6" << "調派報表" << false << true;
        QTest::newRow("N2") << "N2" << "" << "提單系統" << false << true;
        QTest::newRow("N211") << "N211" << "N21" << "國內提單檢核" << false << true;
        QTest::newRow("t1") << "t1" << "N21" << "提單檢核A" << true << true;
        QTest::newRow("N238") << "N238" << "N23" << "倉單資料查詢" << true << true;
        QTest::newRow("N234") << "N234" << "N23" << "站點業績(目的地)統計" << false << true;
        QTest::newRow("N27") << "N27" << "N2" << "Invoice" << false << true;
        // Stays disabled although all windows are registered, because there is no command behind
        // it.
        QTest::newRow("N2021 no command") << "N2021" << "N202" << "客戶叫件" << false << false;
        QTest::newRow("N2033") << "N2033" << "N203" << "報關袋號" << false << true;
        QTest::newRow("N3") << "N3" << "" << "運務系統" << false << true;
        QTest::newRow("N31") << "N31" << "N3" << "電子稱收件入庫" << true << true;
        // The opposite case to N6: shown from the start, but greyed until a right enables it.
        QTest::newRow("N305 off") << "N305" << "N3" << "收件入庫刪除" << true << false;
        QTest::newRow("N32") << "N32" << "N3" << "掃描槍點貨" << true << true;
        QTest::newRow("N3202 off") << "N3202" << "N32" << "整袋到件" << true << false;
        QTest::newRow("N329") << "N329" << "N32" << "生成盤點機下載資料" << true << true;
        QTest::newRow("N38") << "N38" << "N3" << "問題件管理" << false << true;
        QTest::newRow("N303 off") << "N303" << "N3" << "網絡流量表" << true << false;
        QTest::newRow("N4") << "N4" << "" << "追蹤查詢" << true << true;
        QTest::newRow("N41 off") << "N41" << "N4" << "網上查詢" << true << false;
        QTest::newRow("N42 off") << "N42" << "N4" << "追蹤查詢" << true << false;
        QTest::newRow("N46") << "N46" << "N4" << "車輛管理" << false << true;
        QTest::newRow("N5") << "N5" << "" << "報價系統" << false << true;
        QTest::newRow("N53") << "N53" << "N5" << "區域分區設定" << false << true;
        QTest::newRow("N8") << "N8" << "" << "財務系統" << false << true;
        QTest::newRow("N816") << "N816" << "N81" << "出口轉帳單明細-代理" << false << true;
        QTest::newRow("N856") << "N856" << "N85" << "應收款管理" << false << true;
        QTest::newRow("N801") << "N801" << "N8" << "帳齡分析報表" << false << true;
        QTest::newRow("N7") << "N7" << "" << "出納系統" << false << true;
        QTest::newRow("N723") << "N723" << "N72" << "支出查詢" << false << true;
        QTest::newRow("N762") << "N762" << "N76" << "發票打印" << false << true;
        QTest::newRow("N1") << "N1" << "" << "基本資料設定" << false << true;
        QTest::newRow("N121") << "N121" << "N12" << "客戶資料管理" << true << true;
        // The blank in front belongs to the caption. The comparison is exact, so trimming it in
        // the menu would fail this row.
        QTest::newRow("N125 leading blank") << "N125" << "N1" << " 調度區域資料" << false << true;
        QTest::newRow("N127") << "N127" << "N1" << "會計科目" << false << true;
        QTest::newRow("N106") << "N106" << "N1" << "系統監控" << false << true;
        QTest::newRow("N8097777") << "N8097777" << "" << "窗口" << true << true;
        QTest::newRow("N813434") << "N813434" << "N8097777" << "全部最小化" << true << true;
        QTest::newRow("N9") << "N9" << "" << "關于系統" << true << true;
        QTest::newRow("N83") << "N83" << "N9" << "連接服務器" << true << true;
        QTest::newRow("N96") << "N96" << "N9" << "操作事宜" << false << true;
        QTest::newRow("N97") << "N97" << "N9" << "關于系統" << true << true;
        QTest::newRow("N990") << "N990" << "" << "軟件設置" << false << true;
        QTest::newRow("N999") << "N999" << "N990" << "升級設置" << false << true;
    }

    void items()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QString, caption);
        QFETCH(bool, visible);
        QFETCH(bool, enabled);
        // Must come before the menu is built, because the states are checked below without any
        // further refresh.
        register_every_form();
        QMenuBar bar;
        FakeHost host;
        MainMenu menu(&bar, host);
        QAction* action = menu.item(name);
        QVERIFY(action);
        QCOMPARE(action->objectName(), name);
        QCOMPARE(action->text(), caption);
        QCOMPARE(menu.item_visible(name), visible);
        QCOMPARE(menu.item_enabled(name), enabled);
        // QAction reports a hidden action as disabled, hence the combined check. For N6 the menu's
        // own state is enabled, but the action says false until it is shown.
        QCOMPARE(action->isVisible(), visible);
        QCOMPARE(action->isEnabled(), visible && enabled);
        if (parent.isEmpty()) {
            QVERIFY(bar.actions().contains(action));
        } else {
            // Searches the bar's descendants at any depth by object name. This works for nested
            // menus such as N21 because a submenu carries the same name as its action, which the
            // last check of this test confirms.
            QMenu* owner = bar.findChild<QMenu*>(parent);
            QVERIFY(owner);
            QVERIFY(owner->actions().contains(action));
        }
        if (QMenu* sub = action->menu<QMenu*>())
            QCOMPARE(sub->objectName(), name);
    }

    // All 182 items are reachable from the bar, each name once, the top
    // menus in their order.
    void whole_menu()
    {
        QMenuBar bar;
        FakeHost host;
        MainMenu menu(&bar, host);
        // Counts what is really on the bar, while the loop below counts the table. Both must reach
        // 182, so an item added to one and not the other is noticed.
        QCOMPARE(count_actions(bar.actions()), 182);
        QCOMPARE(names(bar.actions()), (QStringList{"N6", "N2", "N3", "N4", "N5", "N8", "N7", "N1", "N8097777",
                                                     "N9", "N990"}));
        QSet<QString> seen;
        for (const MenuItemDef& def : MainMenu::menu_items()) {
            QVERIFY2(!seen.contains(def.name), qPrintable(def.name));
            seen.insert(def.name);
            // A right in the table is the kind the rights rows give that number.
            if (def.right != MenuItemDef::Right::None)
                QCOMPARE(MainMenu::right_of_number(def.name.mid(1).toInt()), def.right);
        }
        QCOMPARE(seen.size(), 182);
    }

    void logged_out_menu()
    {
        // The seam collects the messages and dialogs the menu raises, and the test reads them back
        // from it.
        ScriptedSeam seam;
        QMenuBar bar;
        FakeHost host;
        MainMenu menu(&bar, host);
        menu.show_logged_out_menu();
        QVERIFY(!menu.full_menu_shown());
        // The bar must hold this one menu and nothing of the full menu.
        QCOMPARE(names(bar.actions()), QStringList{MainMenu::logged_out_menu_name});
        QCOMPARE(bar.actions().first()->text(), QString("關于系統"));
        QMenu* short_menu = menu.menu(MainMenu::logged_out_menu_name);
        QVERIFY(short_menu);
        QCOMPARE(names(short_menu->actions()), (QStringList{MainMenu::logged_out_login_name,
                                                            MainMenu::logged_out_about_name,
                                                            MainMenu::logged_out_exit_name}));
        QCOMPARE(menu.item(MainMenu::logged_out_login_name)->text(), QString("登陸"));
        QCOMPARE(menu.item(MainMenu::logged_out_about_name)->text(), QString("關于系統"));
        QCOMPARE(menu.item(MainMenu::logged_out_exit_name)->text(), QString("退出"));

        // The about box does not exist yet: its item is off.
        QVERIFY(!menu.item(MainMenu::logged_out_about_name)->isEnabled());
        // These two items go straight to the host and need no registered window, so they work
        // while the registry is still empty.
        menu.item(MainMenu::logged_out_login_name)->trigger();
        menu.item(MainMenu::logged_out_exit_name)->trigger();
        QCOMPARE(host.calls, (QStringList{"log_in", "exit_program"}));

        register_form(QStringLiteral("aboutdialog"), -1, true);
        // Registering a window does not change an item by itself. update_states() reads the
        // registry again and leaves the short menu in place.
        menu.update_states();
        menu.item(MainMenu::logged_out_about_name)->trigger();
        QCOMPARE(seam.dialogs(), QStringList{"aboutdialog"});

        menu.show_full_menu();
        QVERIFY(menu.full_menu_shown());
        QCOMPARE(bar.actions().size(), 11);
        // The short menu has left the bar, yet its action can still be looked up by name.
        QVERIFY(!bar.actions().contains(menu.item(MainMenu::logged_out_menu_name)));
    }

    // The test network's groups (CLERK: 3, 4 and 1/12/122; CENTER: 7 and 8;
    // AGENT: 3 without 31; ADMIN: all) with every window registered.
    void rights_data()
    {
        // Each row lists just the items that make its point; an item left out of all four lists is
        // not checked.
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("disabled");
        // N305 and N41 are off at the start, so finding them enabled shows that the rights were
        // really applied.
        QTest::newRow("clerk: shows and enables its items")
            << "CLERK" << QStringList{"N3", "N1", "N12", "N122", "N43", "N4", "N305"}
            << QStringList{"N8", "N2", "N238", "N121", "N11", "N990"}
            << QStringList{"N305", "N41", "N42", "N3202", "N4", "N323"} << QStringList{};
        QTest::newRow("group compared without case")
            << "clerk" << QStringList{"N3", "N122"} << QStringList{"N8", "N238"} << QStringList{"N305", "N41"}
            << QStringList{};
        // There are two kinds of right. Without a showing right the item is hidden, like N238.
        // Without an enabling right it stays visible and turns grey, like N323, which is in both
        // the visible and the disabled list.
        QTest::newRow("centre: an enabling right off leaves the item shown")
            << "CENTER" << QStringList{"N8", "N7", "N323", "N324", "N4"} << QStringList{"N3", "N1", "N238"}
            << QStringList{"N816", "N711"} << QStringList{"N323", "N324", "N4", "N41"};
        // N38 appears under hidden and enabled at once: its right enables it but does not show it.
        // N127 keeps its initial hidden state because no row speaks about it.
        QTest::newRow("admin: N38 is only enabled, N127 has no row")
            << "ADMIN" << QStringList{"N1", "N2", "N3", "N124", "N6", "N8", "N7", "N5", "N238"}
            << QStringList{"N38", "N127", "N990", "N96"} << QStringList{"N38", "N305", "N41", "N4"}
            << QStringList{};
    }

    void rights()
    {
        QFETCH(QString, group);
        QFETCH(QStringList, visible);
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, disabled);
        log_in_as(QStringLiteral("X"), group);
        register_every_form();
        ScriptedSeam seam;
        QMenuBar bar;
        FakeHost host;
        MainMenu menu(&bar, host);
        // True means the rights were read and applied. The next check adds that this happens
        // without a message to the user.
        QVERIFY(menu.apply_permissions());
        QVERIFY(seam.messages().isEmpty());
        for (const QString& name : visible)
            QVERIFY2(menu.item_visible(name) && menu.item(name)->isVisible(), qPrintable(name));
        for (const QString& name : hidden)
            QVERIFY2(!menu.item_visible(name) && !menu.item(name)->isVisible(), qPrintable(name));
        // Asks the menu's own state and not the action, because a hidden item such as N38 would
        // report itself as disabled.
        for (const QString& name : enabled)
            QVERIFY2(menu.item_enabled(name), qPrintable(name));
        for (const QString& name : disabled)
            QVERIFY2(!menu.item_enabled(name) && !menu.item(name)->isEnabled(), qPrintable(name));
    }

    void group_without_column()
    {
        log_in_as(QStringLiteral("NOG"), QStringLiteral("GHOST"));
        register_every_form();
        // NOG is put on the settings list on purpose. If the failed call still handled the
        // settings menu, N990 would appear and the last comparison would notice.
        QFile ini(ini_dir_.filePath(QStringLiteral("kestrova.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[MENU]\nSETTINGS_USERS=NOG\n");
        // Closed by hand because the QFile lives to the end of the test, and the text must be on
        // disk before the menu reads it.
        ini.close();
        ScriptedSeam seam;
        QMenuBar bar;
        FakeHost host;
        MainMenu menu(&bar, host);
        const QStringList tops{"N1", "N2", "N3", "N4", "N5"};
        // The five menus start enabled, so finding them disabled later is a real change.
        for (const QString& name : tops)
            QVERIFY(menu.item_enabled(name));
        const QStringList before = snapshot(menu);
        // Changed after the snapshot. If the failed call went on to apply it, N31 would turn off
        // and differ from the snapshot.
        login().receiving_allowed = false;
        QVERIFY(!menu.apply_permissions());
        QCOMPARE(seam.texts(), QStringList{"無效用戶,非繫統用戶！！！"});
        QCOMPARE(seam.messages().first().title, QString("警告"));
        for (const QString& name : tops)
            QVERIFY2(!menu.item_enabled(name), qPrintable(name));
        // Nothing else changed: not the settings menu, not N31.
        QCOMPARE(without(snapshot(menu), tops), without(before, tops));
    }

    // The table cannot be read: the message, and the rights of the last
    // login stay as they were.
    void table_unreadable()
    {
        // A database of its own, because the test drops the rights table and the shared one is
        // needed by the other tests.
        TestDatabase own;
        QVERIFY2(own.ok(), qPrintable(own.error()));
        module_->ADOConnection.configure(own.spec());
        register_every_form();
        ScriptedSeam seam;
        QMenuBar bar;
        FakeHost host;
        MainMenu menu(&bar, host);
        // Applies the CLERK rights from init() while the table still exists. They are the state
        // that must survive the failure.
        QVERIFY(menu.apply_permissions());
        const QStringList clerk_rights = snapshot(menu);
        QString error;
        QVERIFY2(own.exec("DROP TABLE stagg_kestrova", &error), qPrintable(error));
        // ADMIN has far more rights than CLERK, so even a partly applied change would show up in
        // the snapshot.
        log_in_as(QStringLiteral("ADM"), QStringLiteral("ADMIN"));
        QVERIFY(!menu.apply_permissions());
        // Back to the shared database before the comparisons below, since a comparison that fails
        // leaves the function at once.
        module_->ADOConnection.configure(db_->spec());
        QCOMPARE(seam.texts(), QStringList{"獲取權限失敗！！！"});
        QCOMPARE(seam.messages().first().title, QString("錯誤"));
        QCOMPARE(snapshot(menu), clerk_rights);
    }

    // N31 follows receiving_allowed whatever its row says; the heartbeat
    // switches it later.
    void scale_receiving_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("row on, receiving blocked") << "ADMIN" << false;
        QTest::newRow("row off, receiving allowed") << "AGENT" << true;
    }

    void scale_receiving()
    {
        QFETCH(QString, group);
        QFETCH(bool, allowed);
        QString error;
        // The row says the opposite of receiving_allowed.
        QVERIFY2(db_->exec(QStringLiteral("UPDATE stagg_kestrova SET \"%1\" = %2 WHERE item_id = '31'")
                               .arg(group, allowed ? "false" : "true"),
                           &error),
                 qPrintable(error));
        // The update above stays in the shared database, so a later test that depends on row 31
        // must write it itself. The login follows the update so that the menu reads the changed
        // row.
        log_in_as(QStringLiteral("X"), group);
        login().receiving_allowed = allowed;
        register_every_form();
        QMenuBar bar;
        FakeHost host;
        MainMenu menu(&bar, host);
        QVERIFY(menu.apply_permissions());
        QCOMPARE(menu.item("N31")->isEnabled(), allowed);
        // Switches the item directly, without reading the rights again, and must work in both
        // directions: the two rows start from opposite values.
        menu.set_receiving_allowed(!allowed);
        QCOMPARE(menu.item("N31")->isEnabled(), !allowed);
    }

    void settings_menu_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("userid");
        QTest::addColumn<bool>("shown");
        // An empty byte array means that no file is written at all, which differs from the last
        // row, where the key exists without a value.
        QTest::newRow("no setting: nobody") << QByteArray() << "ADM" << false;
        // Section, key and user are matched without regard to case, and blanks around a name are
        // dropped: " adm " matches ADM.
        QTest::newRow("listed, other case") << QByteArray("[menu]\nsettings_users = boss, adm ,x\n") << "ADM" << true;
        // Names are compared whole, so ADMX does not let ADM in.
        QTest::newRow("not listed") << QByteArray("[MENU]\nSETTINGS_USERS=boss,ADMX\n") << "ADM" << false;
        QTest::newRow("empty list") << QByteArray("[MENU]\nSETTINGS_USERS=\n") << "ADM" << false;
    }

    void settings_menu()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, userid);
        QFETCH(bool, shown);
        if (!ini.isEmpty()) {
            QFile file(ini_dir_.filePath(QStringLiteral("kestrova.ini")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The file is flushed and closed when it goes out of scope at the end of this block,
            // before the menu looks at it.
            file.write(ini);
        }
        log_in_as(userid, QStringLiteral("ADMIN"));
        register_every_form();
        QMenuBar bar;
        FakeHost host;
        MainMenu menu(&bar, host);
        QVERIFY(menu.apply_permissions());
        for (const QString& name : QStringList{"N990", "N997", "N998", "N999"})
            QVERIFY2(menu.item(name)->isVisible() == shown, qPrintable(name));
    }

    // An item whose window is not in this build is off even when its right
    // enables it; a shows-right still shows it. Registering the window (for
    // the item's mode) turns it on at the next show of the menu.
    void missing_windows()
    {
        log_in_as(QStringLiteral("ADM"), QStringLiteral("ADMIN"));
        QMenuBar bar;
        FakeHost host;
        MainMenu menu(&bar, host);
        QVERIFY(menu.apply_permissions());
        // Nothing is registered yet, so these items are off. All are still visible, because a
        // missing window affects the enabled state alone.
        for (const QString& name : QStringList{"N305", "N61", "N211", "N97", "N2021"}) {
            QVERIFY2(!menu.item(name)->isEnabled(), qPrintable(name));
            QVERIFY2(menu.item(name)->isVisible(), qPrintable(name));
        }
        // A submenu and a host command open no window, so the empty registry does not switch them
        // off.
        QVERIFY(menu.item("N3")->isEnabled());
        QVERIFY(menu.item("N91")->isEnabled());

        register_form(QStringLiteral("s_address_deleteform"));
        register_form(QStringLiteral("c_import_checkdialog"), 0);  // N211 needs mode 1
        // Showing the menu is what makes it look at the registry again. N305 turns on, while N211
        // finds its form only for mode 0 and stays off.
        menu.show_full_menu();
        QVERIFY(menu.item("N305")->isEnabled());
        QVERIFY(!menu.item("N211")->isEnabled());
        QVERIFY(!menu.item("N61")->isEnabled());
        register_form(QStringLiteral("c_import_checkdialog"), 1);
        // Applying the rights refreshes the items as well, so no second show_full_menu() is needed
        // here.
        QVERIFY(menu.apply_permissions());
        QVERIFY(menu.item("N211")->isEnabled());
    }

    // What a click opens and how: the host's checks, the form and the
    // constructor's arguments (mode|texts|numbers).
    void open_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("station_type");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("args");
        QTest::newRow("child") << "N61" << "0"
                               << QStringList{"may_open_child dp_call_custcallform", "add_child dp_call_custcallform"}
                               << "0||";
        QTest::newRow("child with mode") << "N214" << "0"
                                         << QStringList{"may_open_child c_import_inter_checkdialog",
                                                        "add_child c_import_inter_checkdialog"}
                                         << "1||";
        // The income and expense entries share one form. Mode 1 against mode 0 and the caption
        // tell them apart, so the host is asked with the caption too.
        QTest::newRow("income entry")
            << "N711" << "0"
            << QStringList{"may_open_child_caption c_earning_insertForm 收入錄入", "add_child c_earning_insertForm"}
            << "1||";
        QTest::newRow("expense entry: same form, other caption")
            << "N721" << "0"
            << QStringList{"may_open_child_caption c_earning_insertForm 支出錄入", "add_child c_earning_insertForm"}
            << "0||";
        QTest::newRow("income statistics checks the query caption")
            << "N712" << "0"
            << QStringList{"may_open_child_caption c_earning_searchForm 收入查詢", "add_child c_earning_searchForm"}
            << "1||";
        QTest::newRow("constructor arguments")
            << "N60" << "0"
            << QStringList{"may_open_child yw_oper_onemani_manageform", "add_child yw_oper_onemani_manageform"}
            << "0||1,0,0";
        // The texts are the user and station that open() has logged in, and the 1 after them is a
        // number argument.
        QTest::newRow("user and station at the click")
            << "N80" << "0"
            << QStringList{"may_open_child cw_fina_account_titleform", "add_child cw_fina_account_titleform"}
            << "0|U1,ST1|1";
        // Types 1 and 4 lead to s_shipment_ref1dialog. Type 2 stands for the rest, which get
        // s_shipment_refdialog.
        QTest::newRow("shipment, station type 1")
            << "N322" << "1"
            << QStringList{"may_open_child s_shipment_ref1dialog", "add_child s_shipment_ref1dialog"} << "0||";
        QTest::newRow("shipment, station type 4")
            << "N322" << "4"
            << QStringList{"may_open_child s_shipment_ref1dialog", "add_child s_shipment_ref1dialog"} << "0||";
        QTest::newRow("shipment, other station type")
            << "N322" << "2"
            << QStringList{"may_open_child s_shipment_refdialog", "add_child s_shipment_refdialog"} << "0||";
    }

    void open()
    {
        QFETCH(QString, item);
        QFETCH(QString, station_type);
        QFETCH(QStringList, calls);
        QFETCH(QString, args);
        // Single fields are set over the login from init(), so the online flag and the area stay
        // filled and no refusal gets in the way.
        login().login_userid = QStringLiteral("U1");
        login().login_station_code = QStringLiteral("ST1");
        login().login_station_type = station_type;
        register_every_form();
        ScriptedSeam seam;
        QMenuBar bar;
        FakeHost host;
        MainMenu menu(&bar, host);
        QVERIFY(show_admin_rights(menu));
        // Checked before the click, so that an item that is switched off is reported as such and
        // not as an empty list of calls.
        QVERIFY(menu.item(item)->isEnabled());
        menu.item(item)->trigger();
        // The full list proves the order: the host is asked first, and gets the window afterwards,
        // once.
        QCOMPARE(host.calls, calls);
        QCOMPARE(args_of(host.last_child()), args);
        QVERIFY(seam.messages().isEmpty());
    }

    // The host refuses (the window is open already, or ten are): nothing is
    // created.
    void open_refused_by_host()
    {
        register_every_form();
        QMenuBar bar;
        FakeHost host;
        host.allow = false;
        MainMenu menu(&bar, host);
        QVERIFY(show_admin_rights(menu));
        menu.item("N61")->trigger();
        menu.item("N711")->trigger();
        // No add_child follows either question, and the count below shows that the refusal came
        // before the window was constructed.
        QCOMPARE(host.calls, (QStringList{"may_open_child dp_call_custcallform",
                                          "may_open_child_caption c_earning_insertForm 收入錄入"}));
        QCOMPARE(forms_created, 0);
    }

    // N322 is on when the variant of the station type exists.
    void shipment_variant_availability()
    {
        // Just one of the two variants exists. Type 1 needs the other one, so N322 must be off
        // although a shipment window is registered.
        register_form(QStringLiteral("s_shipment_refdialog"));
        QMenuBar bar;
        FakeHost host;
        login().login_station_type = QStringLiteral("1");
        MainMenu menu(&bar, host);
        QVERIFY(!menu.item("N322")->isEnabled());
        // Type 3 uses the registered variant, but the item changes only when the menu is shown
        // again.
        login().login_station_type = QStringLiteral("3");
        menu.show_full_menu();
        QVERIFY(menu.item("N322")->isEnabled());
    }

    void modal_and_window()
    {
        register_every_form();
        ScriptedSeam seam;
        QMenuBar bar;
        FakeHost host;
        MainMenu menu(&bar, host);
        QVERIFY(show_admin_rights(menu));
        QString seen_args;
        QPointer<QDialog> shown;
        // Called with the dialog in place of a user. The arguments are read here, while the dialog
        // certainly exists, and the return value is the result the menu receives.
        seam.on_dialog([&](QDialog* d) {
            shown = d;
            seen_args = args_of(d);
            return int(QDialog::Accepted);
        });
        menu.item("N751")->trigger();
        QCOMPARE(seam.dialogs(), QStringList{"c_earning_seldatedialog"});
        QCOMPARE(seen_args, QString("1|支票轉檔|"));
        // Still alive at this point, because its deletion is posted and not immediate. Without a
        // parent, nobody else would release it.
        QVERIFY(shown);
        QVERIFY(!shown->parent());
        // Released after it ran.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!shown);

        // N328 opens a free window that bypasses the host, so it has to be searched for among the
        // top-level widgets by its object name.
        menu.item("N328")->trigger();
        QWidget* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("s_mscomm_setdialog"))
                found = w;
        QVERIFY(found);
        QVERIFY(found->isVisible());
        // The attribute makes close() delete the window. The deletion is posted, so the event must
        // be sent by hand before the guard can become null.
        QVERIFY(found->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(host.calls.isEmpty());
        QPointer<QWidget> guard = found;
        found->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
    }

    void area_required_data()
    {
        QTest::addColumn<QString>("area");
        QTest::addColumn<bool>("opened");
        QTest::newRow("no area") << "" << false;
        // An area of blanks counts as no area.
        QTest::newRow("blank area") << "  " << false;
        QTest::newRow("area") << "A1" << true;
    }

    void area_required()
    {
        QFETCH(QString, area);
        QFETCH(bool, opened);
        login().login_area = area;
        register_every_form();
        ScriptedSeam seam;
        QMenuBar bar;
        FakeHost host;
        MainMenu menu(&bar, host);
        QVERIFY(show_admin_rights(menu));
        menu.item("N232")->trigger();
        // Any call to the host means the click got past the area check. A refusal must stop before
        // the host is even asked.
        QCOMPARE(!host.calls.isEmpty(), opened);
        QCOMPARE(seam.texts(), opened ? QStringList() : QStringList{"沒有定義區域，不能查看業績！！！"});
        if (!opened)
            QCOMPARE(seam.messages().first().title, QString("警告"));
    }

    void admin_check_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("refusal");  // "" when it opens
        // The two items apply the same group check but each has its own refusal text.
        const QString users = QStringLiteral("你沒有修改用戶的權限！！！");
        const QString groups = QStringLiteral("你沒有修改用戶組的權限！！！");
        QTest::newRow("users: ADMIN") << "N19" << "ADMIN" << "";
        // The group passes when it begins with ADMIN in any case: ADMINX and admin_area open the
        // window. ADMI is too short and XADMIN has the word in the wrong place.
        QTest::newRow("users: ADMINX") << "N19" << "ADMINX" << "";
        QTest::newRow("users: admin_area") << "N19" << "admin_area" << "";
        QTest::newRow("users: ADMI") << "N19" << "ADMI" << users;
        QTest::newRow("users: XADMIN") << "N19" << "XADMIN" << users;
        QTest::newRow("users: no group") << "N19" << "" << users;
        QTest::newRow("groups: Admin") << "N10" << "Admin" << "";
        QTest::newRow("groups: ADMI") << "N10" << "ADMI" << groups;
        QTest::newRow("groups: CLERK") << "N10" << "CLERK" << groups;
    }

    void admin_check()
    {
        QFETCH(QString, item);
        QFETCH(QString, group);
        QFETCH(QString, refusal);
        login().login_group = group;
        register_every_form();
        ScriptedSeam seam;
        QMenuBar bar;
        FakeHost host;
        MainMenu menu(&bar, host);
        // Makes N19 and N10 usable for each row and then restores the row's group, so the refusal
        // comes from the check at the click and not from a disabled item.
        QVERIFY(show_admin_rights(menu));
        menu.item(item)->trigger();
        if (refusal.isEmpty()) {
            QVERIFY(seam.messages().isEmpty());
            // Exactly one window was built, whichever way the item opens it.
            QCOMPARE(forms_created, 1);
        } else {
            QCOMPARE(seam.texts(), QStringList{refusal});
            QCOMPARE(seam.messages().first().title, QString("警告"));
            QCOMPARE(forms_created, 0);
        }
    }

    // Offline, an item that needs the server offers the reconnect and opens
    // nothing, whatever the answer; online it opens.
    void server_items_offline_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("answer");
        // The rows cover the different ways an item can open its window, as each of them has to
        // stop when offline. The answer travels as an int and is turned back into a button in the
        // test.
        QTest::newRow("child, no") << "N51" << int(seam::No);
        QTest::newRow("child, yes") << "N51" << int(seam::Yes);
        QTest::newRow("child with caption, yes") << "N121" << int(seam::Yes);
        QTest::newRow("modal, yes") << "N15" << int(seam::Yes);
        QTest::newRow("window, yes") << "N117" << int(seam::Yes);
    }

    void server_items_offline()
    {
        QFETCH(QString, item);
        QFETCH(int, answer);
        register_every_form();
        int reconnects = 0;
        // Counts the reconnects in place of starting one. It refers to a local variable, so it is
        // removed right after the click, before a failing comparison could leave the function.
        LinkState::instance().start_reconnect = [&] { ++reconnects; };
        login().login_online = false;
        ScriptedSeam seam;
        seam.answer(seam::Button(answer));
        QMenuBar bar;
        FakeHost host;
        MainMenu menu(&bar, host);
        QVERIFY(show_admin_rights(menu));
        menu.item(item)->trigger();
        LinkState::instance().start_reconnect = nullptr;
        QCOMPARE(seam.texts(), QStringList{"服務器已中斷連接，是否重新連接？"});
        // Yes starts one reconnect and No none. Even after Yes the click itself opens nothing; the
        // user has to click again.
        QCOMPARE(reconnects, answer == seam::Yes ? 1 : 0);
        QVERIFY(host.calls.isEmpty());
        QVERIFY(seam.dialogs().isEmpty());
        QCOMPARE(forms_created, 0);

        // Same menu, same rights, only the flag differs: the connection is looked at during the
        // click and not when the menu was built.
        login().login_online = true;
        menu.item(item)->trigger();
        QCOMPARE(forms_created, 1);
        // Still the single question from the offline click, so the second click asked nothing.
        QCOMPARE(seam.messages().size(), 1);
    }

    void track_url_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        // To be opened, an address needs the scheme http or https and a host. Blanks around it and
        // the case of the scheme do not matter.
        QTest::newRow("https") << "https://track.na.example/q?no=1" << true;
        QTest::newRow("http, blanks around") << "  http://track.na.example/  " << true;
        QTest::newRow("upper-case scheme") << "HTTPS://track.na.example/" << true;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("file on a host") << "file://fileserver/etc/passwd" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("no scheme") << "track.na.example" << false;
        // The scheme is allowed, but there is no host behind it.
        QTest::newRow("no host") << "http://" << false;
        QTest::newRow("other scheme") << "ftp://track.na.example/" << false;
        QTest::newRow("empty") << "" << false;
    }

    void track_url()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        CompanyValues values;
        values.company_track_url = url;
        set_company(values);
        QList<QUrl> launched;
        // Stands in for the browser: it collects the addresses and returns true, which means
        // started.
        MainMenu::install_url_opener([&](const QUrl& u) {
            launched << u;
            return true;
        });
        log_in_as(QStringLiteral("CLK"), QStringLiteral("CLERK"));
        ScriptedSeam seam;
        QMenuBar bar;
        FakeHost host;
        MainMenu menu(&bar, host);
        QVERIFY(menu.apply_permissions());
        // The item is enabled even for an address that will be refused, because the address is
        // judged at the click.
        QVERIFY(menu.item("N41")->isEnabled());
        menu.item("N41")->trigger();
        QCOMPARE(launched.size(), opened ? 1 : 0);
        if (opened) {
            // QUrl writes the scheme in lower case, so the HTTPS row compares equal after the same
            // conversion on both sides.
            QCOMPARE(launched.first(), QUrl(url.trimmed()));
            QVERIFY(seam.messages().isEmpty());
        } else {
            QCOMPARE(seam.messages().size(), 1);
            QCOMPARE(seam.messages().first().title, QString("警告"));
        }
    }

    // A browser that cannot be started is said so.
    void track_url_launch_fails()
    {
        CompanyValues values;
        values.company_track_url = QStringLiteral("https://track.na.example/");
        set_company(values);
        // The address itself is acceptable here, so the one message expected below can only come
        // from the opener returning false.
        MainMenu::install_url_opener([](const QUrl&) { return false; });
        ScriptedSeam seam;
        QMenuBar bar;
        FakeHost host;
        MainMenu menu(&bar, host);
        QVERIFY(menu.apply_permissions());
        menu.item("N41")->trigger();
        QCOMPARE(seam.messages().size(), 1);
    }

    void host_commands_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("call");
        QTest::newRow("log off") << "N91" << "log_off";
        QTest::newRow("exit") << "N92" << "exit_program";
        QTest::newRow("reconnect") << "N83" << "reconnect";
        QTest::newRow("upgrade") << "N94" << "upgrade";
        QTest::newRow("minimise all") << "N813434" << "minimise_all";
    }

    void host_commands()
    {
        QFETCH(QString, item);
        QFETCH(QString, call);
        // No window is registered and no rights are applied: these commands depend on neither.
        QMenuBar bar;
        FakeHost host;
        MainMenu menu(&bar, host);
        menu.item(item)->trigger();
        QCOMPARE(host.calls, QStringList{call});
    }

    // One user's rights never reach the next user: after a log-off the next
    // login (offline, so no rights are applied) sees the initial states.
    void log_off_resets_rights()
    {
        register_every_form();
        QFile ini(ini_dir_.filePath(QStringLiteral("kestrova.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[MENU]\nSETTINGS_USERS=ADM\n");
        ini.close();
        QMenuBar bar;
        FakeHost host;
        MainMenu menu(&bar, host);
        // Taken before any rights are applied; this is the state the next user has to find again.
        const QStringList initial = snapshot(menu);
        log_in_as(QStringLiteral("ADM"), QStringLiteral("ADMIN"));
        // With this, the login changes every kind of state at once: N1 by a showing right, N305 by
        // an enabling right, N990 by the settings list and N31 by the receiving flag.
        login().receiving_allowed = false;
        QVERIFY(menu.apply_permissions());
        QVERIFY(menu.item("N1")->isVisible());
        QVERIFY(menu.item("N990")->isVisible());
        QVERIFY(menu.item("N305")->isEnabled());
        QVERIFY(!menu.item("N31")->isEnabled());
        // Without a real difference here, the comparison after the log-off would prove nothing.
        QVERIFY(snapshot(menu) != initial);

        menu.show_logged_out_menu();
        // The new user is offline and apply_permissions() is not called, so nothing but the
        // log-off itself can have put the states back.
        log_in_as(QStringLiteral("CLK"), QStringLiteral("CLERK"), false);
        menu.show_full_menu();
        QCOMPARE(snapshot(menu), initial);
        QVERIFY(!menu.item("N1")->isVisible());
        QVERIFY(!menu.item("N305")->isEnabled());
        QVERIFY(menu.item("N4")->isVisible());
        QVERIFY(!menu.item("N41")->isEnabled());
    }

private:
    // Declared before the module, so that it is also destroyed after it: members go in reverse
    // order.
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<TDataModule1> module_;
    // Removes the directory and any ini file in it when the test object is destroyed.
    QTemporaryDir ini_dir_;
    QString previous_app_dir_;
};

// Supplies main() with the application object that the widgets need. The class uses Q_OBJECT
// inside a .cpp file, so the generated moc code has to be included below it.
QTEST_MAIN(tst_app_menu)
#include "tst_app_menu.moc"
