// The rights window "權限管理": the menu tree it offers (the main menu's
// first ten top menus), the governed items read from a small rights table,
// ticking and saving them in one round trip, undo, the matrix of groups and
// its cells written on the server, users the server refuses, a table that
// cannot be read, and the menu item that opens the window.

#include "administration_module.h"
#include "checktreeview.h"
#include "datamodule1.h"
#include "editgrid.h"
#include "formregistry.h"
#include "inifile.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "mainfrm.h"
#include "mainmenu.h"
#include "menuoutline.h"
#include "modules.h"
#include "pgcall.h"
#include "recordset.h"
#include "scriptedseam.h"
#include "serverlink.h"
#include "teststation.h"
#include "testserver.h"
#include "trywait.h"
#include "u_addgroupdlg.h"
#include "u_groupfrm.h"
#include "user_managefrm.h"
#include "user_managerights.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace {

const QString title_error = QStringLiteral("錯誤");
const QString title_info = QStringLiteral("提示");

// A rights table of a few rows: 提單系統 with two levels below it, 關于系統,
// and item 1 (基本資料設定), whose number the menu entry t1 would give too.
const QString small_table = QStringLiteral(
    "DELETE FROM stagg_kestrova;"
    "INSERT INTO stagg_kestrova (item_id, item_name, item_num, \"CLERK\") VALUES"
    " ('1', '基本資料設定', 1, true), ('2', '提單系統', 1, false), ('21', '提單檢核', 2, true),"
    " ('211', '國內提單檢核', 3, false), ('9', '關于系統', 1, false)");

QStringList outline_nodes(const QList<item_rights::MenuNode>& nodes)
{
    QStringList out;
    for (const item_rights::MenuNode& n : nodes)
        out << QStringLiteral("%1 %2 %3").arg(n.level).arg(n.component, n.caption);
    return out;
}

// Each node as its level and text, in the tree's order.
QStringList tree_nodes(TCheckTreeView* tree)
{
    QStringList out;
    for (int i = 0; i < tree->node_count(); ++i) {
        int level = 1;
        for (QTreeWidgetItem* up = tree->node(i)->parent(); up; up = up->parent())
            ++level;
        out << QStringLiteral("%1 %2").arg(level).arg(tree->node(i)->text(0));
    }
    return out;
}

}  // namespace

class tst_usermanage : public QObject {
    Q_OBJECT

    std::unique_ptr<TDataModule1> module_;
    std::unique_ptr<TestDatabase> db_;

    QStringList server_items() const
    {
        return db_->rows(QStringLiteral("SELECT s.item_id || ' ' || s.item_name || ' ' || s.item_num "
                                        "FROM stagg_kestrova s ORDER BY s.item_id"));
    }

    std::unique_ptr<Tuser_manageForm> open_form()
    {
        std::unique_ptr<Tuser_manageForm> form(
            qobject_cast<Tuser_manageForm*>(form_registry::create(QStringLiteral("user_manageForm"))));
        if (form)
            form->show();
        return form;
    }

    TCheckTreeView* menu_tree(QWidget* form) { return form->findChild<TCheckTreeView*>("treeview_all"); }

    // The node of a menu item in the window's menu tree.
    int node_of(const QString& component)
    {
        const QList<item_rights::MenuNode> nodes = item_rights::menu_tree(menu_outline::entries());
        for (int i = 0; i < nodes.size(); ++i) {
            if (nodes.at(i).component == component)
                return i;
        }
        return -1;
    }

    // The components of the ticked nodes.
    QStringList ticked(QWidget* form)
    {
        const QList<item_rights::MenuNode> nodes = item_rights::menu_tree(menu_outline::entries());
        QStringList out;
        for (int i = 0; i < nodes.size(); ++i) {
            if (menu_tree(form)->get_checked(i))
                out << nodes.at(i).component;
        }
        return out;
    }

    void click_box(QWidget* form, const QString& component)
    {
        TCheckTreeView* tree = menu_tree(form);
        QTreeWidgetItem* node = tree->node(node_of(component));
        QVERIFY2(node, qPrintable(component));
        tree->scrollToItem(node);
        const QRect box = tree->check_box_rect(node);
        QVERIFY(!box.isEmpty());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    }

    void click(QWidget* form, const char* button)
    {
        auto* b = form->findChild<QPushButton*>(QLatin1String(button));
        QVERIFY2(b, button);
        QTest::mouseClick(b, Qt::LeftButton);
    }

    void act_as(const QString& user)
    {
        if (user.isEmpty())
            module_->ADOConnection.end_session();
        else
            QVERIFY(db_->log_in(module_->ADOConnection, user));
        login().login_userid = user;
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        register_modules();
    }

    void init()
    {
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        module_ = std::make_unique<TDataModule1>();
        QVERIFY(db_->log_in(module_->ADOConnection, QStringLiteral("ADM")));
        reset_login_values();
        login().login_userid = QStringLiteral("ADM");
        login().login_group = QStringLiteral("ADMIN");
        login().login_online = true;
        QString error;
        QVERIFY2(db_->exec(small_table, &error), qPrintable(error));
    }

    void cleanup()
    {
        module_.reset();
        db_.reset();
        reset_login_values();
    }

    // The tree of a menu: the first ten top menus, four levels, no
    // separators at any level, the menu's own order.
    void menu_tree_rules_data()
    {
        QTest::addColumn<int>("tops");
        QTest::addColumn<QStringList>("expected");
        const QStringList first{"1 A1 甲", "2 A11 甲一", "3 A111 甲一一", "4 A1111 甲一一一", "3 A112 甲一二", "2 A12 甲二"};
        QTest::newRow("ten of eleven, four levels")
            << 10 << first + QStringList{"1 A2 乙", "1 A3 丙", "1 A4 丁", "1 A5 戊", "1 A6 己", "1 A7 庚", "1 A8 辛",
                                          "1 A9 壬", "1 A10 癸"};
        QTest::newRow("two tops") << 2 << first + QStringList{"1 A2 乙"};
    }

    void menu_tree_rules()
    {
        QFETCH(int, tops);
        QFETCH(QStringList, expected);
        QList<MenuOutlineEntry> menu{{"A1", "", "甲"},          {"A11", "A1", "甲一"},
                                     {"S1", "A1", "-"},         {"A111", "A11", "甲一一"},
                                     {"S2", "A11", "-"},        {"A1111", "A111", "甲一一一"},
                                     {"A11111", "A1111", "第五層"}, {"A12", "A1", "甲二"}};
        const QStringList captions{"乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸", "設置"};
        for (int i = 2; i <= 11; ++i)
            menu.append({QStringLiteral("A%1").arg(i), QString(), captions.at(i - 2)});
        menu.append({"A112", "A11", "甲一二"});  // listed late, still in its menu's place
        QCOMPARE(outline_nodes(item_rights::menu_tree(menu, tops)), expected);
    }

    // The main menu's tree: its first ten top menus in menu order, never
    // 軟件設置 or its items.
    void main_menu_tree_leaves_out_the_settings_menu()
    {
        const QList<item_rights::MenuNode> nodes = item_rights::menu_tree(menu_outline::entries());
        QStringList tops;
        for (const item_rights::MenuNode& n : nodes) {
            QVERIFY(n.level >= 1 && n.level <= 4);
            QVERIFY(n.caption != QLatin1String("-"));
            if (n.level == 1)
                tops << n.caption;
        }
        QCOMPARE(tops, (QStringList{"調派系統", "提單系統", "運務系統", "追蹤查詢", "報價系統", "財務系統", "出納系統",
                                    "基本資料設定", "窗口", "關于系統"}));
        for (const char* item : {"N990", "N997", "N998", "N999"})
            QCOMPARE(node_of(QString::fromLatin1(item)), -1);
        QVERIFY(node_of("N211") > node_of("N21"));
        QVERIFY(node_of("N2021") > 0);  // level 3
    }

    void item_numbers_data()
    {
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("number");
        QTest::newRow("N31") << "N31" << "31";
        QTest::newRow("lower case n") << "n31" << "31";
        QTest::newRow("t1 is no item") << "t1" << "";
        QTest::newRow("N alone") << "N" << "";
        QTest::newRow("letters after N") << "N8x" << "";
    }

    void item_numbers()
    {
        QFETCH(QString, component);
        QFETCH(QString, number);
        QCOMPARE(item_rights::item_number(component), number);
    }

    // Opened through the registry: both trees from the table, the menu
    // ticked where an item has a row; t1 (提單檢核A) cannot be ticked.
    void both_trees_from_the_table()
    {
        ScriptedSeam seam;
        auto form = open_form();
        QVERIFY(form);
        QCOMPARE(form->objectName(), QStringLiteral("user_manageForm"));
        QCOMPARE(form->windowTitle(), QStringLiteral("權限管理"));
        QCOMPARE(form->toolTip(), QStringLiteral("權限管理"));
        auto* pages = form->findChild<QTabWidget*>("PageControl1");
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("TabSheet1"));
        QCOMPARE(pages->tabText(0), QStringLiteral("開放軟件權限"));
        QCOMPARE(pages->tabText(1), QStringLiteral("用戶權限設置"));
        QCOMPARE(form->findChild<QGroupBox*>("GroupBox1")->title(), QStringLiteral("所有權限"));
        QCOMPARE(form->findChild<QGroupBox*>("GroupBox2")->title(), QStringLiteral("系統已有權限"));
        QCOMPARE(form->findChild<QGroupBox*>("GroupBox3")->title(), QStringLiteral("所有用戶組"));
        QCOMPARE(form->findChild<QPushButton*>("BitBtn1")->text(), QStringLiteral("保存修改"));
        QCOMPARE(form->findChild<QPushButton*>("BitBtn2")->text(), QStringLiteral("還原修改"));
        QCOMPARE(form->findChild<QPushButton*>("BitBtn3")->text(), QStringLiteral("關閉"));

        auto* rows = form->findChild<TCheckTreeView*>("TreeView1");
        QVERIFY(!rows->CheckBoxes());
        QCOMPARE(tree_nodes(rows), (QStringList{"1 基本資料設定(1)", "1 提單系統(2)", "2 提單檢核(21)",
                                                "3 國內提單檢核(211)", "1 關于系統(9)"}));
        QVERIFY(rows->node(2)->parent()->isExpanded());

        TCheckTreeView* menu = menu_tree(form.get());
        QVERIFY(menu->CheckBoxes());
        QCOMPARE(menu->node_count(), item_rights::menu_tree(menu_outline::entries()).size());
        QCOMPARE(ticked(form.get()), (QStringList{"N2", "N21", "N211", "N1", "N9"}));
        QVERIFY(menu->node(node_of("N211"))->parent()->isExpanded());
        QCOMPARE(menu->node(node_of("t1"))->text(0), QStringLiteral("提單檢核A"));
        click_box(form.get(), "t1");
        QVERIFY(!menu->get_checked(node_of("t1")));
        menu->set_checked(node_of("t1"), true);
        QVERIFY(!menu->get_checked(node_of("t1")));
        QCOMPARE(seam.texts(), QStringList());
    }

    // 保存修改 adds the ticked items without a row and removes the unticked
    // ones with a row, all in one round trip; item 1 stays although t1 is
    // unticked. A node unticked after a save is removed by the next save.
    void save_in_one_round_trip()
    {
        ScriptedSeam seam;
        auto form = open_form();
        for (const char* item : {"N3", "N31", "N21", "N8097777"})
            click_box(form.get(), QString::fromLatin1(item));
        const pgcall::Tally before = pgcall::tally();
        click(form.get(), "BitBtn1");
        const pgcall::Tally asked = pgcall::tally() - before;
        QCOMPARE(seam.texts(), QStringList{Tuser_manageForm::text_saved});
        QCOMPARE(seam.messages().at(0).title, title_info);
        QCOMPARE(asked.exchanges, 1);
        QCOMPARE(server_items(), (QStringList{"1 基本資料設定 1", "2 提單系統 1", "211 國內提單檢核 3", "3 運務系統 1",
                                              "31 電子稱收件入庫 2", "8097777 窗口 1", "9 關于系統 1"}));
        // The rows tree stays as it was read.
        QCOMPARE(form->findChild<TCheckTreeView*>("TreeView1")->node_count(), 5);

        click_box(form.get(), "N31");
        click(form.get(), "BitBtn1");
        QCOMPARE(seam.texts().size(), 2);
        QCOMPARE(server_items(), (QStringList{"1 基本資料設定 1", "2 提單系統 1", "211 國內提單檢核 3", "3 運務系統 1",
                                              "8097777 窗口 1", "9 關于系統 1"}));
    }

    // Two windows opened before either saves: the second adds an item the
    // first added already and removes one it removed already; both are told
    // of success and each item keeps one row.
    void two_windows_at_once()
    {
        ScriptedSeam seam;
        auto first = open_form();
        auto second = open_form();
        for (QWidget* form : {static_cast<QWidget*>(first.get()), static_cast<QWidget*>(second.get())}) {
            click_box(form, "N3");
            click_box(form, "N21");
            click(form, "BitBtn1");
        }
        QCOMPARE(seam.texts(), (QStringList{Tuser_manageForm::text_saved, Tuser_manageForm::text_saved}));
        QCOMPARE(server_items(), (QStringList{"1 基本資料設定 1", "2 提單系統 1", "211 國內提單檢核 3", "3 運務系統 1",
                                              "9 關于系統 1"}));
    }

    // 還原修改 ticks again what had a row; what was ticked since stays.
    void undo()
    {
        ScriptedSeam seam;
        auto form = open_form();
        click_box(form.get(), "N21");
        click_box(form.get(), "N9");
        click_box(form.get(), "N3");
        QCOMPARE(ticked(form.get()), (QStringList{"N2", "N211", "N3", "N1"}));
        click(form.get(), "BitBtn2");
        QCOMPARE(ticked(form.get()), (QStringList{"N2", "N21", "N211", "N3", "N1", "N9"}));
        QCOMPARE(seam.texts(), QStringList());
    }

    // The server lets only an enabled administrator change items or cells;
    // the refusal is told and nothing changes.
    void refused_users_data()
    {
        QTest::addColumn<QString>("user");
        QTest::newRow("a clerk") << "CLK";
        QTest::newRow("no login session") << "";
    }

    void refused_users()
    {
        QFETCH(QString, user);
        const QStringList before = db_->rows(QStringLiteral("SELECT t::text FROM stagg_kestrova t ORDER BY t.item_id"));
        ScriptedSeam seam;
        auto form = open_form();
        QVERIFY(ticked(form.get()).contains("N9"));
        auto* pages = form->findChild<QTabWidget*>("PageControl1");
        pages->setCurrentIndex(1);
        act_as(user);
        click_box(form.get(), "N3");
        click_box(form.get(), "N9");
        pages->setCurrentIndex(0);
        click(form.get(), "BitBtn1");
        auto* grid = form->findChild<EditGrid*>("DBEh");
        grid->edit_cell(1, QStringLiteral("CLERK"), true);
        QCOMPARE(seam.texts(), (QStringList{Tuser_manageForm::text_no_right, QStringLiteral("你沒有修改用戶組的權限！！！")}));
        QCOMPARE(db_->rows(QStringLiteral("SELECT t::text FROM stagg_kestrova t ORDER BY t.item_id")), before);
        QCOMPARE(grid->record_set()->value(1, QStringLiteral("CLERK")).toBool(), false);
    }

    // The matrix: every group column under its name (more than 38 too),
    // the item columns read-only; a ticked cell is that group's right on
    // the server, and a cell changed meanwhile by someone else is refused.
    void matrix()
    {
        QString error;
        QString more;
        for (int i = 1; i <= 40; ++i)
            more += QStringLiteral("ALTER TABLE stagg_kestrova ADD COLUMN \"G%1\" boolean NOT NULL DEFAULT false;").arg(i);
        QVERIFY2(db_->exec(more, &error), qPrintable(error));
        ScriptedSeam seam;
        auto form = open_form();
        auto* pages = form->findChild<QTabWidget*>("PageControl1");
        pages->setCurrentIndex(1);
        auto* grid = form->findChild<EditGrid*>("DBEh");
        QCOMPARE(grid->column_count(), 3 + 5 + 40);
        QVERIFY(!grid->column(0).visible);
        QCOMPARE(grid->column(1).title, QStringLiteral("菜單組級"));
        QCOMPARE(grid->column(2).title, QStringLiteral("系統所有權限"));
        QCOMPARE(grid->column(5).title, QStringLiteral("CLERK"));
        QCOMPARE(grid->column(47).title, QStringLiteral("G40"));
        QVERIFY(!grid->isColumnHidden(47));
        QAbstractItemModel* m = grid->model();
        QVERIFY(!(m->flags(m->index(0, 2)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)));
        QVERIFY(!grid->edit_cell(0, QStringLiteral("item_name"), QStringLiteral("改名")));
        QVERIFY(m->flags(m->index(0, 5)) & Qt::ItemIsUserCheckable);

        // Row 1 is item 2.
        QVERIFY(m->setData(m->index(1, 5), Qt::Checked, Qt::CheckStateRole));
        QVERIFY(m->setData(m->index(1, 47), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(db_->rows(QStringLiteral("SELECT s.item_name || \"CLERK\" || \"G40\" FROM stagg_kestrova s WHERE s.item_id = '2'")),
                 QStringList{"提單系統truetrue"});

        QVERIFY(db_->exec(QStringLiteral("UPDATE stagg_kestrova SET \"CLERK\" = false WHERE item_id = '1'")));
        m->setData(m->index(0, 5), Qt::Unchecked, Qt::CheckStateRole);
        QCOMPARE(seam.texts(), QStringList{Tuser_manageForm::text_changed_meanwhile.arg("CLERK")});
        QCOMPARE(db_->rows(QStringLiteral("SELECT s.\"CLERK\" FROM stagg_kestrova s WHERE s.item_id = '1'")),
                 QStringList{"false"});
        // Reread: the cell shows what the server holds.
        QTRY_COMPARE_WITH_TIMEOUT(grid->record_set()->value(0, QStringLiteral("CLERK")).toBool(), false, 30000);
        QCOMPARE(grid->record_set()->value(1, QStringLiteral("CLERK")).toBool(), true);
    }

    // 軟件設置 → 權限設置 opens the window as an MDI child for a user of the
    // installation's settings menu.
    void the_menu_opens_it()
    {
        module_.reset();  // the program makes its own
        ScriptedSeam seam;
        ProgramSession program;
        ProgramSession::Options options;
        options.update = false;
        QVERIFY(program.start(*db_, seam, {QStringLiteral("ADM"), QStringLiteral("adm1")}, options));
        QVERIFY(IniFile(program.station->file(QStringLiteral("kestrova.ini")), IniFile::Access::OwnerOnly)
                    .write_string(QStringLiteral("MENU"), QStringLiteral("SETTINGS_USERS"), QStringLiteral("ADM")));
        Tmainform* window = program.window.get();
        QVERIFY(window->menu->apply_permissions());
        QVERIFY(window->menu->item_visible(QStringLiteral("N997")));
        QVERIFY(window->menu->item_enabled(QStringLiteral("N997")));
        window->menu->item(QStringLiteral("N997"))->trigger();
        auto* form = window->findChild<Tuser_manageForm*>(QStringLiteral("user_manageForm"));
        QVERIFY(form);
        QVERIFY(form->parentWidget()->inherits("QMdiSubWindow"));
        QTRY_VERIFY_WITH_TIMEOUT(menu_tree(form)->node_count() > 0, 30000);
    }

    // The table cannot be read: the message, neither tree is built and
    // nothing can be saved; the matrix page stays silent.
    void table_unreadable()
    {
        QVERIFY(db_->exec(QStringLiteral("ALTER TABLE stagg_kestrova RENAME TO stagg_gone")));
        ScriptedSeam seam;
        auto form = open_form();
        QCOMPARE(seam.texts(), QStringList{QStringLiteral("打開數據表（stagg_kestrova）失敗！！！")});
        QCOMPARE(seam.messages().at(0).title, title_error);
        QCOMPARE(menu_tree(form.get())->node_count(), 0);
        QCOMPARE(form->findChild<TCheckTreeView*>("TreeView1")->node_count(), 0);
        QVERIFY(!form->findChild<QPushButton*>("BitBtn1")->isEnabled());
        QVERIFY(!form->findChild<QPushButton*>("BitBtn2")->isEnabled());
        form->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(1);
        QCOMPARE(seam.texts().size(), 1);
    }
};

QTEST_MAIN(tst_usermanage)
#include "tst_usermanage.moc"
