// The user groups "用戶組管理" and their rights dialog against a database of
// the test network, connected as a workstation is (the station login, which
// may not alter the rights table itself): the groups each administrator
// sees, adding a group with rights ticked in the tree, changing and deleting
// groups, names that must be refused or stored exactly, hostile names sent
// straight to the procedures, two administrators at once, and saves that
// fail part-way.

#include "administration_module.h"
#include "checktreeview.h"
#include "datamodule1.h"
#include "formregistry.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "scriptedseam.h"
#include "serverlink.h"
#include "testserver.h"
#include "typetext.h"
#include "u_addgroupdlg.h"
#include "u_groupfrm.h"
#include "u_grouprights.h"
#include "usergroups.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <functional>
#include <memory>
#include <thread>

namespace {

const QString group_form = QStringLiteral("u_groupform");
const QString title_error = QStringLiteral("錯誤");
const QString title_info = QStringLiteral("提示");
const QString title_warning = QStringLiteral("警告");
const QString lost_link_question = QStringLiteral("服務器已中斷連接，是否重新連接？");
// The groups of the test network, in table order.
const QStringList network_groups{"ADMIN", "ADMIN_AREA", "CLERK", "CENTER", "AGENT"};

// A connection of the test's own as the superuser, to look at the table and
// to set up what a test needs.
class Peek {
public:
    explicit Peek(const TestDatabase& db, const QString& name = QStringLiteral("tst_groups.peek")) : name_(name)
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        ok_ = ServerLink::open(c, db.superuser_spec(), nullptr);
    }
    ~Peek()
    {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    bool ok() const { return ok_; }

    // Each row's values joined by "|"; an error as its one row.
    QStringList rows(const QString& sql, const QVariantList& values = {}) const
    {
        QSqlQuery q(QSqlDatabase::database(name_, false));
        QStringList out;
        if (!q.prepare(sql)) {
            out << QStringLiteral("ERROR ") + q.lastError().text();
            return out;
        }
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec())
            out << QStringLiteral("ERROR ") + q.lastError().text();
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i).toString();
            out << row.join(QLatin1Char('|'));
        }
        return out;
    }
    bool exec(const QString& sql) const
    {
        QSqlQuery q(QSqlDatabase::database(name_, false));
        if (q.exec(sql))
            return true;
        qWarning("%s", qPrintable(q.lastError().text()));
        return false;
    }

    QStringList columns() const
    {
        return rows(QStringLiteral("SELECT a.attname FROM pg_attribute a WHERE a.attrelid = 'stagg_kestrova'::regclass "
                                   "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"));
    }
    QStringList groups() const { return columns().mid(group_rights::item_columns); }
    // Item ids in the order of the rights tree.
    QStringList items() const { return rows(QStringLiteral("SELECT s.item_id FROM stagg_kestrova s ORDER BY s.item_id")); }
    // The items the group may use; the group's name travels as a value.
    QStringList allowed(const QString& group) const
    {
        return rows(QStringLiteral("SELECT s.item_id FROM stagg_kestrova s WHERE (to_jsonb(s) ->> ?)::boolean "
                                   "ORDER BY s.item_id"),
                    {group});
    }
    // The whole table and the user table, to tell that nothing changed.
    QStringList everything() const
    {
        return columns() + rows(QStringLiteral("SELECT t::text FROM stagg_kestrova t ORDER BY t.item_id"))
            + rows(QStringLiteral("SELECT t::text FROM staff t ORDER BY t.userid"));
    }

private:
    QString name_;
    bool ok_ = false;
};

void log_in_as(const QString& group)
{
    reset_login_values();
    login().login_userid = QStringLiteral("ADM");
    login().login_group = group;
    login().login_online = true;
}

std::unique_ptr<QDialog> open_group_form()
{
    std::unique_ptr<QDialog> form(qobject_cast<QDialog*>(form_registry::create(group_form)));
    if (form)
        form->show();
    return form;
}

QStringList listed(QWidget* form)
{
    QStringList out;
    auto* list = form->findChild<QListWidget*>("ListBox1");
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

void select_group(QWidget* form, const QString& group)
{
    auto* list = form->findChild<QListWidget*>("ListBox1");
    const QList<QListWidgetItem*> found = list->findItems(group, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(group));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(found.first()).center());
    QVERIFY(found.first()->isSelected());
}

void click(QWidget* form, const char* button)
{
    auto* b = form->findChild<QPushButton*>(QLatin1String(button));
    QVERIFY2(b, button);
    QTest::mouseClick(b, Qt::LeftButton);
}

TCheckTreeView* tree_of(QDialog* dialog)
{
    return dialog->findChild<TCheckTreeView*>("TreeView1");
}

// Clicks the box of the node of the item (node i is row i of the table).
void click_box(QDialog* dialog, const QStringList& items, const QString& item)
{
    TCheckTreeView* tree = tree_of(dialog);
    const int index = items.indexOf(item);
    QVERIFY2(index >= 0, qPrintable(item));
    QTreeWidgetItem* node = tree->node(index);
    tree->scrollToItem(node);
    const QRect box = tree->check_box_rect(node);
    QVERIFY(!box.isEmpty());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
}

// The item ids whose nodes are ticked.
QStringList ticked(QDialog* dialog, const QStringList& items)
{
    TCheckTreeView* tree = tree_of(dialog);
    QStringList out;
    for (int i = 0; i < tree->node_count(); ++i) {
        if (tree->get_checked(i))
            out << items.value(i);
    }
    out.sort();
    return out;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Types a name into the add dialog and clicks 保存, with the focus in the
// tree before, to see where the save leaves it.
void type_and_save(QDialog* dialog, const QString& name)
{
    auto* edit = dialog->findChild<QLineEdit*>("Edit_usergroup");
    edit->clear();
    type_text(edit, name);
    tree_of(dialog)->setFocus();
    click(dialog, "BitBtn_save");
}

// Runs the dialog that `button` of the form opens through `handler`.
void with_dialog(ScriptedSeam& seam, QWidget* form, const char* button, std::function<void(QDialog*)> handler)
{
    bool ran = false;
    seam.on_dialog([&](QDialog* dialog) {
        ran = true;
        dialog->activateWindow();
        if (!QTest::qWaitForWindowActive(dialog))
            qWarning("the dialog did not become active");
        handler(dialog);
        return dialog->result();
    });
    click(form, button);
    QVERIFY2(ran, button);
}

QString repeat(const QString& piece, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Makes the third row a save changes fail: the statement fails there
// ("error"), or waits there ("wait") until the test lets go of an advisory
// lock or the server drops the connection.
bool break_third_row(const Peek& peek, const QString& how)
{
    return peek.exec(QStringLiteral(
               "CREATE FUNCTION test_third_row() RETURNS trigger LANGUAGE plpgsql AS $$\n"
               "DECLARE n integer := coalesce(nullif(current_setting('test.rows', true), ''), '0')::integer + 1;\n"
               "BEGIN\n"
               "    PERFORM set_config('test.rows', n::text, true);\n"
               "    IF n = 3 THEN\n"
               "        IF TG_ARGV[0] = 'wait' THEN PERFORM pg_advisory_xact_lock_shared(1817);\n"
               "        ELSE RAISE EXCEPTION 'the third row fails'; END IF;\n"
               "    END IF;\n"
               "    RETURN NEW;\n"
               "END $$"))
        && peek.exec(QStringLiteral("CREATE TRIGGER test_third_row BEFORE UPDATE ON stagg_kestrova FOR EACH ROW "
                                    "EXECUTE FUNCTION test_third_row('%1')")
                         .arg(how));
}

// Waits, in a thread of its own, for a statement of the database to wait on
// the advisory lock, and then ends that statement's connection as a lost
// server would.
std::thread cut_the_waiting_connection(const QString& database, bool* cut)
{
    return std::thread([database, cut] {
        *cut = testserver::run_sql(database, QStringLiteral(
            "DO $$\n"
            "DECLARE victim integer;\n"
            "BEGIN\n"
            "    FOR i IN 1..800 LOOP\n"
            "        PERFORM pg_stat_clear_snapshot();\n"
            "        SELECT a.pid INTO victim FROM pg_stat_activity a\n"
            "         WHERE a.datname = current_database() AND a.wait_event_type = 'Lock'\n"
            "           AND a.wait_event = 'advisory';\n"
            "        EXIT WHEN victim IS NOT NULL;\n"
            "        PERFORM pg_sleep(0.025);\n"
            "    END LOOP;\n"
            "    IF victim IS NULL THEN RAISE EXCEPTION 'nobody waited'; END IF;\n"
            "    PERFORM pg_terminate_backend(victim);\n"
            "END $$"));
    });
}

}  // namespace

class tst_groups : public QObject {
    Q_OBJECT

    // The data module's connections carry a login session of `user` from now
    // on; none when empty.
    void act_as(const QString& user)
    {
        if (user.isEmpty())
            module_->ADOConnection.end_session();
        else
            QVERIFY(db_->log_in(module_->ADOConnection, user));
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        module_ = std::make_unique<TDataModule1>();
        register_group_windows();
    }

    void cleanupTestCase()
    {
        module_.reset();
        form_registry::clear();
    }

    void init()
    {
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        QVERIFY(db_->log_in(module_->ADOConnection, QStringLiteral("ADM")));
        peek_ = std::make_unique<Peek>(*db_);
        QVERIFY(peek_->ok());
        log_in_as(QStringLiteral("ADMIN"));
    }

    void cleanup()
    {
        peek_.reset();
        module_->ADOConnection.close();
        db_.reset();
        reset_login_values();
    }

    void registered_for_the_menu() { QVERIFY(form_registry::has(group_form, 0)); }

    // Groups beginning with ADMIN (in any case) are listed only to the
    // group ADMIN, on show and after 刷新, which also shows a group added
    // meanwhile.
    void groups_listed_data()
    {
        QTest::addColumn<QString>("login_group");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("ADMIN sees every group")
            << "ADMIN" << QStringList{"ADMIN", "ADMIN_AREA", "CLERK", "CENTER", "AGENT", "admin_x", "客服"};
        QTest::newRow("ADMIN_AREA sees no ADMIN group") << "ADMIN_AREA" << QStringList{"CLERK", "CENTER", "AGENT", "客服"};
        QTest::newRow("admin is not ADMIN") << "admin" << QStringList{"CLERK", "CENTER", "AGENT", "客服"};
    }

    void groups_listed()
    {
        QFETCH(QString, login_group);
        QFETCH(QStringList, shown);
        QVERIFY(peek_->exec(QStringLiteral("ALTER TABLE stagg_kestrova ADD COLUMN admin_x boolean NOT NULL DEFAULT false")));
        log_in_as(login_group);
        ScriptedSeam seam;
        auto form = open_group_form();
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QStringLiteral("用戶組管理"));
        QCOMPARE(form->findChild<QLabel*>("Label1")->text(), QStringLiteral("當前用戶組："));
        QCOMPARE(listed(form.get()), shown.mid(0, shown.size() - 1));
        QVERIFY(peek_->exec(QStringLiteral("ALTER TABLE stagg_kestrova ADD COLUMN \"客服\" boolean NOT NULL DEFAULT false")));
        click(form.get(), "BitBtn_refresh");
        QCOMPARE(listed(form.get()), shown);
        QCOMPARE(seam.texts(), QStringList());
    }

    // The table cannot be read: the message of the show, or of 刷新, and an
    // empty list.
    void table_unreadable()
    {
        ScriptedSeam seam;
        auto form = open_group_form();
        QCOMPARE(listed(form.get()).size(), network_groups.size());
        QVERIFY(peek_->exec(QStringLiteral("ALTER TABLE stagg_kestrova RENAME TO stagg_gone")));
        click(form.get(), "BitBtn_refresh");
        QCOMPARE(listed(form.get()), QStringList());
        auto again = open_group_form();
        QCOMPARE(listed(again.get()), QStringList());
        QCOMPARE(seam.texts(), (QStringList{"打開數據表（stagg）失敗！！！", "打開數據表（stagg_kestrova）失敗！！！"}));
        QCOMPARE(seam.messages().at(0).title, title_error);
        QCOMPARE(seam.messages().at(1).title, title_error);
    }

    // An administrator adds a group, ticking its rights in the tree; the
    // dialog stays open for the next one, whose rights are all ticked. The
    // rights are what the menu then reads for the group.
    void add_groups_with_their_rights()
    {
        const QStringList items = peek_->items();
        const QStringList before = peek_->everything();
        ScriptedSeam seam;
        auto form = open_group_form();
        bool stayed_open = false;
        with_dialog(seam, form.get(), "BitBtn_add", [&](QDialog* d) {
            QCOMPARE(d->objectName(), QStringLiteral("u_addgroupdialog"));
            QCOMPARE(d->windowTitle(), QStringLiteral("添加用戶組"));
            QCOMPARE(d->findChild<QLabel*>("Label1")->text(), QStringLiteral("添加用戶組："));
            QVERIFY(d->findChild<QLineEdit*>("Edit_usergroup")->isVisible());
            TCheckTreeView* tree = tree_of(d);
            QVERIFY(tree->CheckBoxes());
            QCOMPARE(tree->node_count(), items.size());
            QCOMPARE(ticked(d, items), QStringList());
            // Node i is row i: its caption and its level in the tree.
            for (int i = 0; i < items.size(); ++i) {
                const QStringList row = peek_->rows(
                    QStringLiteral("SELECT s.item_name, s.item_num FROM stagg_kestrova s WHERE s.item_id = ?"),
                    {items.at(i)});
                int level = 1;
                for (QTreeWidgetItem* up = tree->node(i)->parent(); up; up = up->parent())
                    ++level;
                QCOMPARE(tree->node(i)->text(0) + "|" + QString::number(level), row.value(0));
            }
            QTreeWidgetItem* node31 = tree->node(items.indexOf("31"));
            QCOMPARE(node31->parent(), tree->node(items.indexOf("3")));
            QVERIFY(node31->parent()->isExpanded());

            for (const QString& item : QStringList{"3", "31", "4", "41"})
                click_box(d, items, item);
            click_box(d, items, "41");  // and off again
            type_and_save(d, "sales");
            QCOMPARE(seam.texts(), QStringList());
            auto* edit = d->findChild<QLineEdit*>("Edit_usergroup");
            QCOMPARE(edit->text(), QString());
            QVERIFY(edit->hasFocus());
            QVERIFY(edit->isEnabled());
            QVERIFY(d->findChild<QPushButton*>("BitBtn_save")->isEnabled());
            QCOMPARE(listed(form.get()).last(), QStringLiteral("SALES"));

            click(d, "BitBtn_yes");
            type_and_save(d, "客服部");
            click(d, "BitBtn_no");
            QCOMPARE(ticked(d, items), QStringList());
            stayed_open = d->isVisible();
            click(d, "BitBtn_close");
        });
        QVERIFY(stayed_open);
        QCOMPARE(seam.texts(), QStringList());
        QCOMPARE(listed(form.get()), (network_groups + QStringList{"SALES", "客服部"}));
        QCOMPARE(peek_->groups(), (network_groups + QStringList{"SALES", "客服部"}));
        QCOMPARE(peek_->allowed("SALES"), sorted({"3", "31", "4"}));
        QCOMPARE(peek_->allowed("客服部"), items);
        // Nothing else changed.
        QVERIFY(peek_->exec(QStringLiteral("ALTER TABLE stagg_kestrova DROP COLUMN \"SALES\", DROP COLUMN \"客服部\"")));
        QCOMPARE(peek_->everything(), before);
    }

    void the_menu_reads_a_new_group()
    {
        ScriptedSeam seam;
        auto form = open_group_form();
        const QStringList items = peek_->items();
        with_dialog(seam, form.get(), "BitBtn_add", [&](QDialog* d) {
            for (const QString& item : QStringList{"1", "10", "4", "42"})
                click_box(d, items, item);
            type_and_save(d, "Sales_2");
        });
        QCOMPARE(seam.texts(), QStringList());
        const std::optional<GroupMenuRights> rights = read_menu_rights(QStringLiteral("sales_2"));
        QVERIFY(rights && rights->group_found);
        QStringList allowed;
        for (const MenuRight& right : rights->rights) {
            if (right.allowed)
                allowed << QString::number(right.item);
        }
        QCOMPARE(sorted(allowed), sorted({"1", "10", "4", "42"}));
    }

    // Names refused before anything reaches the server: the message, the
    // focus back in the name, the dialog open and the table unchanged.
    void names_refused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        const QString empty = QStringLiteral("用戶組名不能為空！！！");
        const QString digit = QStringLiteral("用戶名非法，不能以數字開頭！！！");
        const QString duplicate = QStringLiteral("用戶組名重復！！！");
        const QString failed = QStringLiteral("添加用戶組失敗！！！");
        const QString too_long = QStringLiteral("用戶組名過長，最多30個字符（漢字最多21個）！！！");
        QTest::newRow("empty") << "" << empty << title_error;
        QTest::newRow("a digit first") << "1ABC" << digit << title_info;
        QTest::newRow("a full stop first") << ".ABC" << digit << title_info;
        QTest::newRow("an existing group, other case") << "clerk" << duplicate << title_error;
        QTest::newRow("a group the user is not shown") << "Admin_Area" << duplicate << title_error;
        QTest::newRow("an item column") << "item_id" << duplicate << title_error;
        QTest::newRow("a blank") << "NEW GROUP" << failed << title_error;
        QTest::newRow("a blank at the end") << "NEW " << failed << title_error;
        QTest::newRow("a double quote") << "X\" boolean; DROP TABLE staff; --" << failed << title_error;
        QTest::newRow("a single quote") << "O'NEIL" << failed << title_error;
        QTest::newRow("a bracket") << "[X]" << failed << title_error;
        QTest::newRow("a percent sign") << "A%" << failed << title_error;
        QTest::newRow("a full-width letter") << "ＡＢ" << failed << title_error;
        QTest::newRow("an accented letter") << "ÉQUIPE" << failed << title_error;
        QTest::newRow("31 letters") << repeat("A", 31) << too_long << title_error;
        QTest::newRow("22 Chinese characters") << repeat("客", 22) << too_long << title_error;
        QTest::newRow("200 characters") << repeat("組", 200) << too_long << title_error;
    }

    void names_refused()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, title);
        const QStringList before = peek_->everything();
        ScriptedSeam seam;
        auto form = open_group_form();
        with_dialog(seam, form.get(), "BitBtn_add", [&](QDialog* d) {
            type_and_save(d, name);
            QVERIFY(d->isVisible());
            QVERIFY(d->findChild<QLineEdit*>("Edit_usergroup")->hasFocus());
        });
        QCOMPARE(seam.texts(), QStringList{message});
        QCOMPARE(seam.messages().first().title, title);
        QCOMPARE(listed(form.get()), network_groups);
        QCOMPARE(peek_->everything(), before);
    }

    // Names taken exactly as typed, upper-cased: "_" is a character like
    // any other (no pattern), and the longest names fit.
    void names_taken_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("existing");  // a group made before
        QTest::newRow("underscore beside a look-alike") << "a_b" << "A_B" << "AXB";
        QTest::newRow("underscore first") << "_x" << "_X" << "";
        QTest::newRow("Chinese") << "客服部" << "客服部" << "";
        QTest::newRow("Chinese and Latin") << "華南Hub_2" << "華南HUB_2" << "";
        QTest::newRow("30 letters") << repeat("b", 30) << repeat("B", 30) << "";
        QTest::newRow("21 Chinese characters") << repeat("組", 21) << repeat("組", 21) << "";
        QTest::newRow("a name SQL knows") << "select" << "SELECT" << "";
    }

    void names_taken()
    {
        QFETCH(QString, typed);
        QFETCH(QString, column);
        QFETCH(QString, existing);
        if (!existing.isEmpty())
            QVERIFY(peek_->exec(QStringLiteral("ALTER TABLE stagg_kestrova ADD COLUMN \"%1\" boolean NOT NULL DEFAULT false").arg(existing)));
        const QStringList groups = peek_->groups();
        const QStringList items = peek_->items();
        ScriptedSeam seam;
        auto form = open_group_form();
        with_dialog(seam, form.get(), "BitBtn_add", [&](QDialog* d) {
            click_box(d, items, "12");
            type_and_save(d, typed);
        });
        QCOMPARE(seam.texts(), QStringList());
        QCOMPARE(peek_->groups(), (groups + QStringList{column}));
        QCOMPARE(peek_->allowed(column), QStringList{"12"});
        QCOMPARE(listed(form.get()).last(), column);
    }

    // The procedures refuse what the dialog would refuse, for a client that
    // sends anything: a name is a value, never a piece of a statement.
    void procedures_take_names_as_values_data()
    {
        QTest::addColumn<QString>("procedure");  // add, rights, drop
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("answer");
        QTest::newRow("add: a statement in the name") << "add" << "X\" boolean; DROP TABLE staff; --" << 1;
        QTest::newRow("add: a quote") << "add" << "a\"b" << 1;
        QTest::newRow("add: a blank") << "add" << "名 稱" << 1;
        QTest::newRow("add: a percent sign") << "add" << "A%" << 1;
        QTest::newRow("add: empty") << "add" << "" << 1;
        QTest::newRow("add: a digit first") << "add" << "1X" << 1;
        QTest::newRow("add: a newline at the end") << "add" << "X\n" << 1;
        QTest::newRow("add: 31 letters") << "add" << repeat("A", 31) << 3;
        QTest::newRow("add: 22 Chinese characters") << "add" << repeat("客", 22) << 3;
        QTest::newRow("add: 250 letters, longer than the parameter") << "add" << repeat("A", 250) << 3;
        QTest::newRow("add: an existing group, other case") << "add" << "clerk" << 2;
        QTest::newRow("add: an item column") << "add" << "ITEM_NAME" << 2;
        QTest::newRow("rights: a statement in the name") << "rights" << "CLERK\" = true, \"CENTER" << 2;
        QTest::newRow("rights: other case") << "rights" << "clerk" << 2;
        QTest::newRow("rights: an item column") << "rights" << "item_num" << 2;
        QTest::newRow("drop: a statement in the name") << "drop" << "CLERK\", DROP COLUMN \"CENTER" << 2;
        QTest::newRow("drop: a protected group, other case") << "drop" << "admin_area" << 1;
        QTest::newRow("drop: ADMIN") << "drop" << "ADMIN" << 1;
        QTest::newRow("drop: an item column") << "drop" << "item_id" << 2;
        QTest::newRow("drop: other case") << "drop" << "Clerk" << 2;
    }

    void procedures_take_names_as_values()
    {
        QFETCH(QString, procedure);
        QFETCH(QString, name);
        QFETCH(int, answer);
        const QStringList before = peek_->everything();
        DbError error;
        std::optional<int> got;
        if (procedure == "add") {
            Tgroup_add add;
            add.group_name = name;
            add.rights = {{"1", true}, {"3", true}};
            got = add.run(&error);
        } else if (procedure == "rights") {
            Tgroup_rights save;
            save.group_name = name;
            save.rights = {{"1", false, true}, {"3", false, true}};
            got = save.run(&error);
        } else {
            Tgroup_drop drop;
            drop.group_name = name;
            got = drop.run(&error);
        }
        QVERIFY2(got, qPrintable(error.text));
        QCOMPARE(*got, answer);
        QCOMPARE(peek_->everything(), before);
    }

    // The server asks who acts, through the login session: only an enabled
    // user of a group beginning with "ADMIN" changes groups, and only the
    // group ADMIN those whose name begins with "ADMIN" (the group window lists
    // them to it alone). A call naming another user than the session's, or
    // made without a session, is refused (-1: 42501), whatever the station
    // sends.
    void only_administrators_change_groups_data()
    {
        QTest::addColumn<QString>("procedure");  // add, rights, drop
        QTest::addColumn<QString>("session");    // whose login session; none when empty
        QTest::addColumn<QString>("named");      // the user the call names
        QTest::addColumn<QString>("group");      // empty: NEWGROUP, CLERK, CENTER
        QTest::addColumn<int>("answer");
        for (const char* procedure : {"add", "rights", "drop"}) {
            const QString p = QString::fromLatin1(procedure);
            QTest::addRow("%s: a clerk", procedure) << p << "CLK" << "CLK" << "" << 5;
            QTest::addRow("%s: a clerk naming the administrator", procedure) << p << "CLK" << "ADM" << "" << -1;
            QTest::addRow("%s: a disabled administrator", procedure) << p << "OFFADM" << "OFFADM" << "" << -1;
            QTest::addRow("%s: no session", procedure) << p << "" << "" << "" << -1;
            QTest::addRow("%s: no session, naming the administrator", procedure) << p << "" << "ADM" << "" << -1;
            QTest::addRow("%s: ADMIN_AREA", procedure) << p << "AREA" << "AREA" << "" << 0;
            QTest::addRow("%s: the administrator in small letters", procedure) << p << "ADM" << "adm" << "" << 0;
            QTest::addRow("%s: the administrator naming nobody", procedure) << p << "ADM" << "" << "" << 0;
        }
        QTest::newRow("rights: ADMIN_AREA changes its own group") << "rights" << "AREA" << "AREA" << "ADMIN_AREA" << 5;
        QTest::newRow("rights: ADMIN changes ADMIN_AREA") << "rights" << "ADM" << "ADM" << "ADMIN_AREA" << 0;
        QTest::newRow("drop: ADMIN_AREA drops ADMINX") << "drop" << "AREA" << "AREA" << "ADMINX" << 5;
        QTest::newRow("drop: ADMIN drops ADMINX") << "drop" << "ADM" << "ADM" << "ADMINX" << 0;
    }

    void only_administrators_change_groups()
    {
        QFETCH(QString, procedure);
        QFETCH(QString, session);
        QFETCH(QString, named);
        QFETCH(QString, group);
        QFETCH(int, answer);
        QString sql_error;
        QVERIFY2(db_->exec(QStringLiteral("INSERT INTO staff (userid, name, ns_code, \"group\", group1, level) VALUES "
                                          "('OFFADM', '停用管理員', 'NA2', 'ADMIN', 'na', false), "
                                          "('AREA', '區域管理員', 'NA2', 'ADMIN_AREA', 'na', true);"
                                          "ALTER TABLE stagg_kestrova ADD COLUMN \"ADMINX\" boolean NOT NULL DEFAULT false"),
                           &sql_error),
                 qPrintable(sql_error));
        act_as(session);
        login().login_userid = named;
        const QStringList before = peek_->everything();
        DbError error;
        std::optional<int> got;
        if (procedure == "add") {
            Tgroup_add add;
            add.group_name = group.isEmpty() ? QStringLiteral("NEWGROUP") : group;
            add.rights = {{"1", true}};
            got = add.run(&error);
        } else if (procedure == "rights") {
            Tgroup_rights save;
            save.group_name = group.isEmpty() ? QStringLiteral("CLERK") : group;
            save.rights = {{"7", false, true}};
            got = save.run(&error);
        } else {
            Tgroup_drop drop;
            drop.group_name = group.isEmpty() ? QStringLiteral("CENTER") : group;
            got = drop.run(&error);
        }
        if (answer < 0) {
            QVERIFY(!got);
            QCOMPARE(error.sqlstate, QStringLiteral("42501"));
        } else {
            QVERIFY2(got, qPrintable(error.text));
            QCOMPARE(*got, answer);
        }
        if (answer != 0)
            QCOMPARE(peek_->everything(), before);
        else
            QVERIFY(peek_->everything() != before);
    }

    // A refusal reaches the user as the menu's own words.
    void a_refused_drop_says_so()
    {
        act_as(QStringLiteral("CLK"));
        login().login_userid = QStringLiteral("CLK");
        const QStringList before = peek_->everything();
        ScriptedSeam seam;
        auto form = open_group_form();
        select_group(form.get(), "CENTER");
        seam.answer(seam::Ok);
        click(form.get(), "BitBtn_del");
        QCOMPARE(seam.texts(), (QStringList{QStringLiteral("你要刪除用戶組-CENTER嗎？"),
                                            QStringLiteral("你沒有修改用戶組的權限！！！")}));
        QCOMPARE(peek_->everything(), before);
        QVERIFY(!form->findChild<QListWidget*>("ListBox1")->findItems("CENTER", Qt::MatchExactly).isEmpty());
    }

    // 修改: the tree shows the group's rights; the save writes the changed
    // ticks and closes the dialog.
    void change_rights()
    {
        const QStringList items = peek_->items();
        const QStringList clerk = peek_->allowed("CLERK");
        const QStringList center = peek_->allowed("CENTER");
        QVERIFY(clerk.contains("31") && !clerk.contains("7"));
        ScriptedSeam seam;
        auto form = open_group_form();
        select_group(form.get(), "CLERK");
        bool closed = false;
        with_dialog(seam, form.get(), "BitBtn_update", [&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("修改用戶組"));
            QCOMPARE(d->findChild<QLabel*>("Label1")->text(), QStringLiteral("你正在修改的用戶組是：CLERK"));
            QVERIFY(!d->findChild<QLineEdit*>("Edit_usergroup")->isVisible());
            QCOMPARE(ticked(d, items), clerk);
            click_box(d, items, "31");
            click_box(d, items, "7");
            click(d, "BitBtn_save");
            closed = !d->isVisible() && d->result() == QDialog::Accepted;
        });
        QVERIFY(closed);
        QCOMPARE(seam.texts(), QStringList());
        QStringList expected = clerk;
        expected.removeAll("31");
        expected << "7";
        QCOMPARE(peek_->allowed("CLERK"), sorted(expected));
        QCOMPARE(peek_->allowed("CENTER"), center);
    }

    // The hints: the group window's, and the dialog's short and long parts
    // ("添加用戶組|添加用戶組", "修改用戶組|修改用戶組") by its mode.
    void hints_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("hint");
        QTest::newRow("add") << "BitBtn_add" << "添加用戶組";
        QTest::newRow("change") << "BitBtn_update" << "修改用戶組";
    }

    void hints()
    {
        QFETCH(QString, button);
        QFETCH(QString, hint);
        ScriptedSeam seam;
        auto form = open_group_form();
        QCOMPARE(form->toolTip(), QStringLiteral("用戶組管理"));
        select_group(form.get(), "CLERK");
        QString shown;
        with_dialog(seam, form.get(), qPrintable(button), [&](QDialog* d) {
            shown = d->toolTip() + QLatin1Char('|') + d->statusTip();
            d->reject();
        });
        QCOMPARE(shown, hint + QLatin1Char('|') + hint);
    }

    void change_without_selection()
    {
        ScriptedSeam seam;
        auto form = open_group_form();
        click(form.get(), "BitBtn_update");
        click(form.get(), "BitBtn_del");
        QCOMPARE(seam.texts(), (QStringList{"沒有選中用戶組！！！", "沒有選中用戶組！！！"}));
        QCOMPARE(seam.messages().first().title, title_info);
        QCOMPARE(seam.dialogs(), QStringList());
    }

    // Two administrators change one group's rights at once: the one who
    // saves second is told and saves nothing, whatever he changed; a group
    // deleted meanwhile is reported too.
    void two_administrators_data()
    {
        QTest::addColumn<QString>("other");  // what the other administrator does
        QTest::addColumn<QString>("message");
        QTest::newRow("saves the same item")
            << "same" << "用戶組（CLERK）的權限已被其他用戶修改，本次修改沒有保存！請關閉後重新打開再修改。";
        QTest::newRow("saves another item")
            << "other" << "用戶組（CLERK）的權限已被其他用戶修改，本次修改沒有保存！請關閉後重新打開再修改。";
        QTest::newRow("deletes the group") << "delete" << "用戶組（CLERK）已不存在！！！";
    }

    void two_administrators()
    {
        QFETCH(QString, other);
        QFETCH(QString, message);
        const QStringList items = peek_->items();
        const QStringList clerk = peek_->allowed("CLERK");
        ScriptedSeam seam;
        auto first = open_group_form();
        auto second = open_group_form();
        select_group(first.get(), "CLERK");
        select_group(second.get(), "CLERK");
        bool first_still_open = false;
        with_dialog(seam, first.get(), "BitBtn_update", [&](QDialog* mine) {
            // The other administrator acts while this dialog is open.
            if (other == "delete") {
                seam.answer(seam::Ok);
                click(second.get(), "BitBtn_del");
            } else {
                with_dialog(seam, second.get(), "BitBtn_update", [&](QDialog* theirs) {
                    click_box(theirs, items, other == "same" ? "8" : "7");
                    click(theirs, "BitBtn_save");
                });
            }
            click_box(mine, items, "8");
            click(mine, "BitBtn_save");
            first_still_open = mine->isVisible();
            click(mine, "BitBtn_close");
        });
        QVERIFY(first_still_open);
        QCOMPARE(seam.texts().last(), message);
        QCOMPARE(seam.messages().last().title, title_warning);
        if (other == "delete") {
            QVERIFY(!peek_->groups().contains("CLERK"));
            QVERIFY(!listed(second.get()).contains("CLERK"));
            return;
        }
        // The other one's save stands, nothing of this one's.
        QStringList expected = clerk;
        expected << (other == "same" ? "8" : "7");
        QCOMPARE(peek_->allowed("CLERK"), sorted(expected));
    }

    // Two administrators add one name at once: the second finds the first
    // one's group on the server, though his own window had not seen it.
    void the_same_name_added_twice()
    {
        ScriptedSeam seam;
        auto first = open_group_form();
        auto second = open_group_form();
        with_dialog(seam, first.get(), "BitBtn_add", [&](QDialog* mine) {
            with_dialog(seam, second.get(), "BitBtn_add", [&](QDialog* theirs) { type_and_save(theirs, "SALES"); });
            mine->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(mine));
            type_and_save(mine, "Sales");
            QVERIFY(mine->findChild<QLineEdit*>("Edit_usergroup")->hasFocus());
        });
        QCOMPARE(seam.texts(), QStringList{"用戶組名重復！！！"});
        QCOMPARE(peek_->groups(), (network_groups + QStringList{"SALES"}));
        QCOMPARE(listed(first.get()), network_groups);
    }

    // 刪除 asks first (Cancel is the default) and drops the group's column;
    // ADMIN and ADMIN_AREA, in any case, are never deleted.
    void delete_group_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("confirmed") << "AGENT" << int(seam::Ok) << QStringList{"你要刪除用戶組-AGENT嗎？"} << true;
        QTest::newRow("cancelled") << "AGENT" << int(seam::Cancel) << QStringList{"你要刪除用戶組-AGENT嗎？"} << false;
        QTest::newRow("lower-case group") << "guest" << int(seam::Ok) << QStringList{"你要刪除用戶組-GUEST嗎？"} << true;
        QTest::newRow("ADMIN") << "ADMIN" << int(seam::Ok) << QStringList{"超級用戶，不能刪除！"} << false;
        QTest::newRow("admin_area in lower case")
            << "admin_area" << int(seam::Ok) << QStringList{"超級用戶，不能刪除！"} << false;
    }

    void delete_group()
    {
        QFETCH(QString, group);
        QFETCH(int, answer);
        QFETCH(QStringList, messages);
        QFETCH(bool, dropped);
        for (const QString& extra : QStringList{"guest", "admin_area"})
            QVERIFY(peek_->exec(QStringLiteral("ALTER TABLE stagg_kestrova ADD COLUMN %1 boolean NOT NULL DEFAULT false").arg(extra)));
        const QStringList groups = peek_->groups();
        ScriptedSeam seam;
        auto form = open_group_form();
        select_group(form.get(), group);
        seam.answer(seam::Button(answer));
        click(form.get(), "BitBtn_del");
        QCOMPARE(seam.texts(), messages);
        QCOMPARE(seam.messages().first().title, title_info);
        if (messages.first().startsWith("你要")) {
            QVERIFY(seam.messages().first().buttons == (seam::Ok | seam::Cancel));
            QCOMPARE(seam.messages().first().default_button, seam::Cancel);
        }
        QStringList expected = groups;
        if (dropped)
            expected.removeAll(group);
        QCOMPARE(peek_->groups(), expected);
        QCOMPARE(listed(form.get()).contains(group), !dropped);
    }

    // A save that fails part-way, after two rows of rights (and, adding, the
    // new column) were written: by an error, or by the server going away.
    // Nothing of it stays; the dialog stays open with what the user ticked.
    void failed_save_leaves_nothing_data()
    {
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("add, error") << true << false << QStringList{"添加用戶組失敗！！！"};
        QTest::newRow("add, server lost") << true << true << QStringList{lost_link_question};
        QTest::newRow("change, error") << false << false << QStringList{"修改用戶組權限失敗！！！"};
        QTest::newRow("change, server lost") << false << true << QStringList{lost_link_question};
    }

    void failed_save_leaves_nothing()
    {
        QFETCH(bool, add);
        QFETCH(bool, lost);
        QFETCH(QStringList, messages);
        const QStringList items = peek_->items();
        const QStringList before = peek_->everything();
        ScriptedSeam seam;
        auto form = open_group_form();
        if (!add)
            select_group(form.get(), "CENTER");
        QVERIFY(break_third_row(*peek_, lost ? "wait" : "error"));
        QVERIFY(peek_->exec("SELECT pg_advisory_lock(1817)"));
        bool cut = false;
        std::thread cutter;
        bool still_open = false;
        with_dialog(seam, form.get(), add ? "BitBtn_add" : "BitBtn_update", [&](QDialog* d) {
            for (const QString& item : QStringList{"1", "12", "3", "4", "5"})
                click_box(d, items, item);
            if (lost)
                cutter = cut_the_waiting_connection(db_->name(), &cut);
            if (add)
                type_and_save(d, "SALES");
            else
                click(d, "BitBtn_save");
            still_open = d->isVisible();
            QCOMPARE(ticked(d, items).size(), add ? 5 : peek_->allowed("CENTER").size() + 5);
        });
        if (cutter.joinable())
            cutter.join();
        QVERIFY(peek_->exec("SELECT pg_advisory_unlock(1817)"));
        QVERIFY(!lost || cut);
        QVERIFY(still_open);
        QCOMPARE(seam.texts(), messages);
        QVERIFY(peek_->exec("DROP TRIGGER test_third_row ON stagg_kestrova"));
        QCOMPARE(peek_->everything(), before);
        QCOMPARE(login().login_online.load(), !lost);
        QCOMPARE(listed(form.get()), network_groups);
    }

private:
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<TDataModule1> module_;
    std::unique_ptr<Peek> peek_;
};

QTEST_MAIN(tst_groups)
#include "tst_groups.moc"
