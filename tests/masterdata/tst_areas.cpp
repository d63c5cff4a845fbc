// The area file "區域基本資料" and its editor against the test network,
// after a real login: the list from its menu item, adding and renaming
// areas through the windows' objectNames, the editor's checks and keys,
// hostile text stored exactly, two workstations saving the same code or
// name at once, deleting an area that stations or destinations still name
// (refused, also when they are saved at the same moment), and a saved area
// reaching another workstation's lookup at its next download.

#include "couriers_areas_kit.h"
#include "trywait.h"

#include "d_insertarea.h"
#include "datagrid.h"
#include "formregistry.h"
#include "jb_base_addareadlg.h"
#include "jb_base_areafrm.h"
#include "linkstate.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "lookuplaunch.h"
#include "mainfrm.h"
#include "mainmenu.h"
#include "pgcall.h"
#include "recordset.h"
#include "serverlink.h"
#include "startup.h"
#include "teststation.h"
#include "testserver.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using namespace kit;

namespace {

// Accounts handed to Session::start. The area windows are driven as the administrator; the clerk
// is the second workstation, which only looks an area up.
const Attempt clerk{"CLK", "clk1"};
const Attempt admin{"ADM", "adm1"};
const QString warning_title = QStringLiteral("警告");

// Reads the table over the superuser's own connection, so it shows what was committed and not what
// a window believes. COLLATE "C" sorts by bytes, which puts capitals before small letters: AR4
// comes before ar3. A failing query yields an ERROR row, so a comparison with expected areas fails
// instead of passing on an empty list.
QStringList all_areas(const TestDatabase& db)
{
    return rows_of_sql(db, QStringLiteral("SELECT a.areano || '|' || a.areaname FROM area a ORDER BY a.areano COLLATE \"C\""));
}

// Keeps only a reference to the database, so the TestDatabase must outlive it. The tests declare
// database, seam, session and form in that order, and C++ destroys them in reverse. The main
// window is asked for only by the test that goes through the menu.
struct Session : ProgramSession {
    const TestDatabase& db;
    explicit Session(const TestDatabase& database) : db(database) {}
    bool start(ScriptedSeam& seam, const Attempt& who, bool with_window = false)
    {
        Options options;
        options.with_window = with_window;
        return ProgramSession::start(db, seam, who, options);
    }
};

// Creates the list through the form registry by its name, without the main window. The caller owns
// the form. A name the registry does not know, another form type or a window that never gets
// exposed all come back as null, so one QVERIFY(form) covers them.
std::unique_ptr<Tjb_base_areaform> open_list()
{
    std::unique_ptr<Tjb_base_areaform> form(
        qobject_cast<Tjb_base_areaform*>(form_registry::create(Tjb_base_areaform::form_name)));
    if (!form)
        return form;
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        form.reset();
    return form;
}

QString count_of(QWidget* form)
{
    return form->findChild<QLabel*>(QStringLiteral("Label_count"))->text();
}

// One round of typing in the editor. An absent value leaves the field untouched, while an empty
// string clears it; change_area needs the difference because the code field is locked there and
// only the name may be typed.
struct AreaInput {
    std::optional<QString> code;
    std::optional<QString> name;
};

// What run_editor saw, copied into plain values so that the tests can check it after the editor
// has closed. The defaults describe an editor that never opened: `shown` stays false and the
// strings stay empty.
struct EditorRun {
    bool shown = false;
    QString caption;
    QString focus_at_show;
    QString fields_at_show;
    bool code_enabled = false;
    bool open_after = false;
    QString focus_after;
    QString fields_after;
    QStringList texts;
    QStringList titles;
};

// Both fields as "code|name". An emptied editor therefore reads "|", not an empty string.
QString editor_fields(QWidget* d)
{
    return control<QLineEdit>(d, "Edit_areano")->text() + QLatin1Char('|')
        + control<QLineEdit>(d, "Edit_areaname")->text();
}

// Opens the editor with 新增 (or 修改), types and saves each input while
// the editor is open, and closes it with 取消 when it is still open.
EditorRun run_editor(ScriptedSeam& seam, QWidget* form, bool add, const QList<AreaInput>& inputs,
                     const std::function<void(QDialog*)>& before_save = {})
{
    EditorRun run;
    // Drops the messages of earlier steps, so the texts and titles collected below belong to this
    // run alone.
    seam.clear();
    // The handler has to be in place before the toolbar button is clicked, because it runs inside
    // that click while the editor is open. Capturing the locals by reference works for the same
    // reason: they are still alive.
    seam.on_dialog([&](QDialog* d) {
        run.shown = true;
        // Focus is reported only for the active window. A failed activation just warns here; the
        // focus names recorded next would then not match what the tests expect.
        if (!activate(d))
            qWarning("the editor did not become active");
        run.caption = d->windowTitle();
        run.focus_at_show = focus_name();
        run.fields_at_show = editor_fields(d);
        run.code_enabled = control<QWidget>(d, "Edit_areano")->isEnabled();
        for (const AreaInput& in : inputs) {
            // A successful change closes the editor, so any further input would be typed into a
            // hidden window.
            if (!d->isVisible())
                break;
            if (in.code)
                type_into(control<QLineEdit>(d, "Edit_areano"), *in.code);
            if (in.name)
                type_into(control<QLineEdit>(d, "Edit_areaname"), *in.name);
            // The last moment before 保存, with the fields already filled in.
            // two_workstations_save_at_once starts its rival here.
            if (before_save)
                before_save(d);
            click(d, "BitBtn_save");
        }
        // Must be read before 取消 is clicked below, or each run would look as if the save had
        // closed the editor.
        run.open_after = d->isVisible();
        QWidget* focus = QApplication::focusWidget();
        // Once the editor is closed the focus may return to the list window. Counting only widgets
        // inside the dialog makes the name empty then, which is how change_area_data writes
        // "closed".
        run.focus_after = focus && d->isAncestorOf(focus) ? focus->objectName() : QString();
        run.fields_after = editor_fields(d);
        // An editor left open would keep the click on the toolbar button from returning.
        if (d->isVisible())
            click(d, "BitBtn_close");
        return d->result();
    });
    QTest::mouseClick(tool(form, add ? "BitBtn_add" : "BitBtn_edit"), Qt::LeftButton);
    // Read after the click has returned, so a message shown while closing is caught too.
    run.texts = seam.texts();
    for (const ShownMessage& m : seam.messages())
        run.titles << m.title;
    return run;
}

// The rows as the list holds them, in its own order and without sorting. This can differ from
// all_areas: after add_areas the list has ar3 before AR4, the table read has AR4 before ar3.
QStringList listed(const RecordSet* rows)
{
    QStringList out;
    for (int i = 0; i < rows->record_count(); ++i)
        out << rows->value(i, QStringLiteral("areano")).toString() + QLatin1Char('|')
                   + rows->value(i, QStringLiteral("areaname")).toString();
    return out;
}

}  // namespace

// Lets QtTest keep an AreaInput in a data column and QFETCH it. The macro specializes a Qt
// template, so it has to stand at global scope, after the complete type and before its first use
// in addColumn.
Q_DECLARE_METATYPE(AreaInput)

class tst_areas : public QObject {
    Q_OBJECT

private slots:
    // When this fails QtTest runs none of the test functions, so an unavailable server is reported
    // once, with its reason.
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        for (const char* name : {"QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS"})
            qunsetenv(name);
    }

    // QtTest calls this before each test function and again before each data row, so no row starts
    // with the login state its predecessor left behind.
    void init() { reset_login_state(); }

    // 區域資料 opens the area list with its columns, search fields, toolbar
    // and count.
    void list_opens_from_the_menu()
    {
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, admin, true));
        Tmainform* w = s.window.get();
        QVERIFY(w->menu->item_visible(QStringLiteral("N109")));
        QVERIFY(w->menu->item_enabled(QStringLiteral("N109")));
        w->menu->item(QStringLiteral("N109"))->trigger();
        // Polls until the window has appeared, since it need not be there the moment the menu
        // action returns.
        QTRY_COMPARE(w->MdiArea->subWindowList().size(), 1);
        auto* form = qobject_cast<Tjb_base_areaform*>(w->MdiArea->subWindowList().first()->widget());
        QVERIFY(form);
        QCOMPARE(form->objectName(), QStringLiteral("jb_base_areaform"));
        QCOMPARE(form->windowTitle(), QStringLiteral("區域基本資料"));
        QCOMPARE(seam.texts(), QStringList());
        QCOMPARE(listed(form->ADOQuery), (QStringList{"AR1|甲區域", "AR2|乙區域"}));
        QCOMPARE(count_of(form), QStringLiteral("2"));
        QCOMPARE(shown_columns(form->findChild<DataGrid*>(QStringLiteral("DBEh"))),
                 (QStringList{"areano=區域代號", "areaname=區域名稱"}));
        QCOMPARE(form->search_fields, (QStringList{"areano", "areaname"}));
        QStringList radios;
        // isVisibleTo asks whether the control would show if the form did, so the answer does not
        // depend on whether the main window is really on screen.
        for (QRadioButton* r : form->radios())
            if (r->isVisibleTo(form))
                radios << r->text();
        QCOMPARE(radios, (QStringList{"區域代號", "區域名稱"}));
        QStringList buttons;
        // The names include buttons that must exist but stay hidden here: BitBtn_select,
        // BitBtn_save and BitBtn_print are missing from the expected list below. A button that did
        // not exist at all would be a null pointer, not a hidden one.
        for (const char* name : {"BitBtn_add", "BitBtn_edit", "BitBtn_delete", "BitBtn_refresh", "BitBtn_select",
                                 "BitBtn_excel", "BitBtn_close", "BitBtn_save", "BitBtn_print"})
            if (tool(form, name)->isVisibleTo(form))
                buttons << QLatin1String(name);
        QCOMPARE(buttons, (QStringList{"BitBtn_add", "BitBtn_edit", "BitBtn_delete", "BitBtn_refresh", "BitBtn_excel",
                                       "BitBtn_close"}));

        // 刷新 shows what another workstation saved meanwhile.
        QVERIFY(db.exec(QStringLiteral("INSERT INTO area (areano, areaname) VALUES ('AR3', '丙區域')")));
        // The new row was written past the program, so only reading the table again can bring it
        // into the list and its count.
        QTest::mouseClick(tool(form, "BitBtn_refresh"), Qt::LeftButton);
        QCOMPARE(listed(form->ADOQuery), (QStringList{"AR1|甲區域", "AR2|乙區域", "AR3|丙區域"}));
        QCOMPARE(count_of(form), QStringLiteral("3"));
    }

    // Areas are stored trimmed; the list mirrors each, and the editor stays
    // open, emptied, for the next.
    void add_areas()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, admin));
        auto form = open_list();
        QVERIFY(form);
        // Both areas go through one opening of the editor, so the second can be stored only if the
        // first save left it open and usable. The first code also shows that trimming leaves the
        // letter case alone: " ar3 " is stored as ar3.
        const EditorRun run = run_editor(seam, form.get(), true,
                                         {{QStringLiteral(" ar3 "), QStringLiteral(" 丙區域 ")},
                                          {QStringLiteral("AR4"), QStringLiteral("丁區域")}});
        QVERIFY(run.shown);
        QCOMPARE(run.texts, QStringList());
        QCOMPARE(run.caption, QStringLiteral("新增區域資料"));
        QCOMPARE(run.focus_at_show, QStringLiteral("Edit_areano"));
        QCOMPARE(run.fields_at_show, QStringLiteral("|"));
        QVERIFY(run.open_after);
        QCOMPARE(run.focus_after, QStringLiteral("Edit_areano"));
        QCOMPARE(run.fields_after, QStringLiteral("|"));
        // The same four areas in two orders: by bytes from the table, where capitals come first,
        // and then as the list shows them.
        QCOMPARE(all_areas(db), (QStringList{"AR1|甲區域", "AR2|乙區域", "AR4|丁區域", "ar3|丙區域"}));
        QCOMPARE(listed(form->ADOQuery), (QStringList{"AR1|甲區域", "AR2|乙區域", "ar3|丙區域", "AR4|丁區域"}));
        QCOMPARE(count_of(form.get()), QStringLiteral("4"));
    }

    // Each check of 保存 and each refusal of the server: its warning, the
    // focus in its field with the typed text, nothing stored.
    void save_refuses_data()
    {
        QTest::addColumn<AreaInput>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("fields");  // the editor's fields afterwards
        using D = Tjb_base_addareadialog;
        // The expected fields show that the editor trims what it displays as well as what it
        // checks: two blanks in the code read back as an empty field, and " ar1 " further down
        // reads back as ar1.
        QTest::newRow("no code") << AreaInput{"  ", "丙區域"} << D::text_no_code << "Edit_areano" << "|丙區域";
        QTest::newRow("no name") << AreaInput{"AR3", " "} << D::text_no_name << "Edit_areaname" << "AR3|";
        // The network already has AR1, so ar1 collides only if the check ignores letter case.
        QTest::newRow("code exists, other case")
            << AreaInput{" ar1 ", "丙區域"} << D::text_code_exists << "Edit_areano" << "ar1|丙區域";
        QTest::newRow("name exists") << AreaInput{"AR3", "乙區域"} << D::text_name_exists << "Edit_areaname"
                                     << "AR3|乙區域";
        // Collides with the area AR9 "North" that save_refuses adds before it opens the list; its
        // code AR3 is free, so only the name can be at fault.
        QTest::newRow("name exists, other case")
            << AreaInput{"AR3", "NORTH"} << D::text_name_exists << "Edit_areaname" << "AR3|NORTH";
    }

    void save_refuses()
    {
        QFETCH(AreaInput, input);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        QFETCH(QString, fields);
        TestDatabase db;
        QVERIFY(db.ok());
        // With this row the list starts with three areas, the count that must still hold after the
        // refusal.
        QVERIFY(db.exec(QStringLiteral("INSERT INTO area (areano, areaname) VALUES ('AR9', 'North')")));
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, admin));
        auto form = open_list();
        QVERIFY(form);
        const QStringList before = all_areas(db);
        const EditorRun run = run_editor(seam, form.get(), true, {input});
        // Exactly one message: the first check that fails ends the save, and no second warning
        // follows.
        QCOMPARE(run.texts, QStringList{text});
        QCOMPARE(run.titles, QStringList{warning_title});
        QVERIFY(run.open_after);
        QCOMPARE(run.focus_after, focus);
        QCOMPARE(run.fields_after, fields);
        QCOMPARE(all_areas(db), before);
        QCOMPARE(form->ADOQuery->record_count(), 3);
    }

    // Text that pasted SQL or a LIKE would take for syntax, Chinese codes,
    // text longer than the columns: stored as typed (trimmed, cut to 30).
    void hostile_text_is_stored_exactly_data()
    {
        QTest::addColumn<AreaInput>("input");
        QTest::addColumn<QString>("row");
        QTest::newRow("quotes") << AreaInput{"O'K\"", "'; DROP TABLE area; --"} << "O'K\"|'; DROP TABLE area; --";
        QTest::newRow("wildcards") << AreaInput{"A%", "100%_區"} << "A%|100%_區";
        // Read as a LIKE pattern, AR_ would match AR1 and AR2 and the save would be refused as a
        // duplicate. Stored as a third area, it proves that codes are compared as plain text.
        QTest::newRow("an underscore where AR1 is") << AreaInput{"AR_", "_"} << "AR_|_";
        QTest::newRow("Chinese code") << AreaInput{"北區", "臺灣北部"} << "北區|臺灣北部";
        QTest::newRow("backslashes") << AreaInput{"A\\1", "C:\\區"} << "A\\1|C:\\區";
        // The limit counts characters, not bytes: of 40 Chinese characters 30 remain, although
        // these take 90 bytes in UTF-8.
        QTest::newRow("over-long") << AreaInput{QString(35, QLatin1Char('X')), QString(40, QChar(0x5340))}
                                   << QString(30, QLatin1Char('X')) + "|" + QString(30, QChar(0x5340));
        // Only the outer blanks go: " A 1 " becomes "A 1" with the inner one kept.
        QTest::newRow("inner blanks kept") << AreaInput{" A 1 ", "  丙 區 "} << "A 1|丙 區";
    }

    void hostile_text_is_stored_exactly()
    {
        QFETCH(AreaInput, input);
        QFETCH(QString, row);
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, admin));
        auto form = open_list();
        QVERIFY(form);
        const EditorRun run = run_editor(seam, form.get(), true, {input});
        QCOMPARE(run.texts, QStringList());
        QStringList expected{"AR1|甲區域", "AR2|乙區域", row};
        // Must order as all_areas does, so it compares the UTF-8 bytes of the code alone. A% sorts
        // before AR1 because the percent sign is a smaller byte than R, A\1 sorts after AR2
        // because the backslash is a larger one, and 北區 comes last.
        std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
            return a.section(QLatin1Char('|'), 0, 0).toUtf8() < b.section(QLatin1Char('|'), 0, 0).toUtf8();
        });
        QCOMPARE(all_areas(db), expected);
        QVERIFY(listed(form->ADOQuery).contains(row));
    }

    // 修改: the code shown and locked, the focus in the name; a new name is
    // stored and shown, the editor closes. A name another area has, or an
    // area deleted meanwhile, is refused and the editor stays open.
    void change_area_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("focus");  // after the save; empty: closed
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("renamed") << "" << " 甲區域'新 " << QStringList() << "" << QStringList{"AR1|甲區域'新", "AR2|乙區域"};
        // The area's own stored name differs from the typed one only in letter case. The duplicate
        // check has to leave out the area being changed, or this rename would be refused as a name
        // already taken.
        QTest::newRow("same name in other case")
            << "UPDATE area SET areaname = 'north' WHERE areano = 'AR1'" << "NORTH" << QStringList() << ""
            << QStringList{"AR1|NORTH", "AR2|乙區域"};
        QTest::newRow("another area's name") << "" << "乙區域" << QStringList{Tjb_base_addareadialog::text_name_exists}
                                             << "Edit_areaname" << QStringList{"AR1|甲區域", "AR2|乙區域"};
        // No field is to blame when the area is gone, so the focus stays on the button that was
        // clicked.
        QTest::newRow("deleted meanwhile") << "DELETE FROM area WHERE areano = 'AR1'" << "新名"
                                           << QStringList{Tjb_base_addareadialog::text_gone} << "BitBtn_save"
                                           << QStringList{"AR2|乙區域"};
    }

    void change_area()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, name);
        QFETCH(QStringList, texts);
        QFETCH(QString, focus);
        QFETCH(QStringList, stored);
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, admin));
        auto form = open_list();
        QVERIFY(form);
        // 修改 works on the list's current row, so AR1 has to be chosen before the editor is opened.
        QVERIFY(form->ADOQuery->locate(QStringLiteral("areano"), QStringLiteral("AR1")));
        // Runs after the list was read, so the list and the editor start from values the table no
        // longer has. That is why the fields at opening are AR1|甲區域 in each data row.
        if (!meanwhile.isEmpty())
            QVERIFY(db.exec(meanwhile));
        const EditorRun run = run_editor(seam, form.get(), false, {{std::nullopt, name}});
        QCOMPARE(run.caption, QStringLiteral("修改區域資料"));
        QCOMPARE(run.focus_at_show, QStringLiteral("Edit_areaname"));
        QVERIFY(!run.code_enabled);
        QCOMPARE(run.fields_at_show, QStringLiteral("AR1|甲區域"));
        QCOMPARE(run.texts, texts);
        QCOMPARE(run.open_after, !focus.isEmpty());
        QCOMPARE(run.focus_after, focus);
        QCOMPARE(all_areas(db), stored);
        // After a refusal the list keeps the row as it was read, even for an area that has since
        // been deleted; only a stored change may alter it.
        const QString shown = focus.isEmpty() ? stored.first() : QStringLiteral("AR1|甲區域");
        QCOMPARE(listed(form->ADOQuery).first(), shown);
        // Neither a save nor a refusal closed with 取消 may leave the record set in the middle of an
        // edit.
        QCOMPARE(form->ADOQuery->state(), RecordSet::State::Browse);
    }

    // 刪除 needs the link and a confirmation. An area that stations or
    // destinations still name (in any letter case) is refused with a
    // warning saying who, and stays; one nobody names goes, and one deleted
    // meanwhile leaves the list.
    void delete_area_data()
    {
        QTest::addColumn<QString>("before");     // before the list opens
        QTest::addColumn<QString>("meanwhile");  // after the row is chosen
        QTest::addColumn<QString>("area");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("stays");
        const QString ask = Tjb_base_areaform::text_ask_delete;
        // No station or destination of the test network names AR3, so rows that add it start with
        // an area that may be deleted.
        const QString add_ar3 = QStringLiteral("INSERT INTO area (areano, areaname) VALUES ('AR3', '丙區域')");
        QTest::newRow("nobody names it") << add_ar3 << "" << "AR3" << false << int(seam::Yes) << QStringList{ask}
                                         << false;
        QTest::newRow("no") << add_ar3 << "" << "AR3" << false << int(seam::No) << QStringList{ask} << true;
        // AR1 is named by stations from the start, so this row needs no preparation.
        QTest::newRow("stations name it") << "" << "" << "AR1" << false << int(seam::Yes)
                                          << QStringList{ask, Tjb_base_areaform::text_used_by_stations} << true;
        // Taking AR2 away from its stations leaves destinations as the only users, so the warning
        // must be the one about destinations.
        QTest::newRow("only destinations name it")
            << "UPDATE stat SET c3 = NULL WHERE c3 = 'AR2'" << "" << "AR2" << false << int(seam::Yes)
            << QStringList{ask, Tjb_base_areaform::text_used_by_destinations} << true;
        QTest::newRow("a station names it in small letters")
            << add_ar3 + QStringLiteral(";UPDATE stat SET c3 = 'ar3' WHERE stano = 'NA3'") << "" << "AR3" << false
            << int(seam::Yes) << QStringList{ask, Tjb_base_areaform::text_used_by_stations} << true;
        // The destination takes the area after the list was read. The refusal can come only from
        // looking at the tables at the moment of deletion.
        QTest::newRow("named since the list was read")
            << add_ar3 << "UPDATE dest SET areacode = 'AR3' WHERE ename = 'D3'" << "AR3" << false << int(seam::Yes)
            << QStringList{ask, Tjb_base_areaform::text_used_by_destinations} << true;
        // A row that is already gone counts as deleted: no warning follows the question, and the
        // list drops it.
        QTest::newRow("deleted meanwhile") << add_ar3 << "DELETE FROM area WHERE areano = 'AR3'" << "AR3" << false
                                           << int(seam::Yes) << QStringList{ask} << false;
        // The question about reconnecting comes in place of the one about deleting. Answered with
        // No, it ends the matter and the area stays.
        QTest::newRow("offline") << add_ar3 << "" << "AR3" << true << int(seam::No)
                                 << QStringList{QStringLiteral("服務器已中斷連接，是否重新連接？")} << true;
    }

    void delete_area()
    {
        QFETCH(QString, before);
        QFETCH(QString, meanwhile);
        QFETCH(QString, area);
        QFETCH(bool, offline);
        QFETCH(int, answer);
        QFETCH(QStringList, texts);
        QFETCH(bool, stays);
        TestDatabase db;
        QVERIFY(db.ok());
        if (!before.isEmpty())
            QVERIFY(db.exec(before));
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, admin));
        auto form = open_list();
        QVERIFY(form);
        const int rows = form->ADOQuery->record_count();
        QVERIFY(form->ADOQuery->locate(QStringLiteral("areano"), area));
        if (!meanwhile.isEmpty())
            QVERIFY(db.exec(meanwhile));
        // The other areas, and below them each station's and destination's area code, are noted
        // before the click. The comparisons at the end show that a delete takes one row at most
        // and never clears the codes that name it.
        const QStringList others =
            rows_of_sql(db, QStringLiteral("SELECT a.areano FROM area a WHERE a.areano <> ? ORDER BY 1"), {area});
        const QStringList users = rows_of_sql(db, QStringLiteral("SELECT t.stano, t.c3 FROM stat t ORDER BY 1"))
            + rows_of_sql(db, QStringLiteral("SELECT d.ename, d.areacode FROM dest d ORDER BY 1"));
        const bool stored_before =
            !rows_of_sql(db, QStringLiteral("SELECT 1 FROM area a WHERE a.areano = ?"), {area}).isEmpty();
        // Only now, because logging in and reading the list both need the link.
        if (offline)
            LinkState::instance().set_online(false);
        seam.clear();
        // The answer has to be waiting before the click, since the question is asked and answered
        // inside it.
        seam.answer(seam::Button(answer));
        QTest::mouseClick(tool(form.get(), "BitBtn_delete"), Qt::LeftButton);
        QCOMPARE(seam.texts(), texts);
        // A stray Enter must not delete anything. The first message is the delete question, or the
        // reconnect question when offline, and both have to default to No.
        QCOMPARE(seam.messages().first().default_button, seam::No);
        QCOMPARE(column(form->ADOQuery, QStringLiteral("areano")).contains(area), stays);
        QCOMPARE(form->ADOQuery->record_count(), stays ? rows : rows - 1);
        QCOMPARE(count_of(form.get()), QString::number(form->ADOQuery->record_count()));
        // The table must agree with the list: the area is stored exactly when the list keeps it
        // and it was there before the click. For "deleted meanwhile" both conditions are false.
        QCOMPARE(!rows_of_sql(db, QStringLiteral("SELECT 1 FROM area a WHERE a.areano = ?"), {area}).isEmpty(),
                 stays && stored_before);
        QCOMPARE(rows_of_sql(db, QStringLiteral("SELECT a.areano FROM area a WHERE a.areano <> ? ORDER BY 1"), {area}),
                 others);
        QCOMPARE(rows_of_sql(db, QStringLiteral("SELECT t.stano, t.c3 FROM stat t ORDER BY 1"))
                     + rows_of_sql(db, QStringLiteral("SELECT d.ename, d.areacode FROM dest d ORDER BY 1")),
                 users);
    }

    // A station or destination saved naming the area at the moment it is
    // deleted: the delete waits for it and refuses; nothing is left naming
    // an area that is gone.
    void delete_waits_for_a_user_saved_at_once_data()
    {
        QTest::addColumn<QString>("rival");
        QTest::addColumn<QString>("result");
        QTest::newRow("station") << "UPDATE stat SET c3 = 'AR3' WHERE stano = 'NA1'"
                                 << Tinsertarea::result_used_by_stations;
        // The destination writes ar3 while the delete names AR3, so the waiting and the refusal
        // must both ignore letter case.
        QTest::newRow("destination") << "UPDATE dest SET areacode = 'ar3' WHERE ename = 'D3'"
                                     << Tinsertarea::result_used_by_destinations;
    }

    void delete_waits_for_a_user_saved_at_once()
    {
        QFETCH(QString, rival);
        QFETCH(QString, result);
        TestDatabase db;
        QVERIFY(db.ok());
        QVERIFY(db.exec(QStringLiteral("INSERT INTO area (areano, areaname) VALUES ('AR3', '丙區域')")));
        // Calls the procedure's class over a link of its own, without windows, so no question or
        // list refresh comes between the rival's start and the delete.
        ServerLink link(QStringLiteral("test.areas.race"));
        QVERIFY(db.log_in(link, QStringLiteral("ADM")));
        Tinsertarea remove;
        QCOMPARE(remove.prepare_proc(link), QStringLiteral("1"));
        remove.areano = QStringLiteral("AR3");
        remove.operator_ = QStringLiteral("ADM");
        Rival other(db, rival);
        // The rival's statement must already hold its locks. If the delete were sent first, it
        // would find AR3 unused and remove it.
        QVERIFY(other.wait_started());
        // Blocks inside the server until the rival commits, and then has to see the area code just
        // committed.
        QCOMPARE(remove.save(DataClass::op_delete, nullptr), result);
        other.join();
        // Proves that the delete really waited. Without this check a rival that gave up after its
        // four seconds and committed first would give the same result.
        QVERIFY(other.waited_on());
        QCOMPARE(all_areas(db), (QStringList{"AR1|甲區域", "AR2|乙區域", "AR3|丙區域"}));
    }

    // Another workstation saves the same code, or an area of the same name,
    // between the editor's check and its insert: the unique key answers and
    // the warning carries its duplicate-key text; the editor keeps the
    // unsaved area.
    void two_workstations_save_at_once_data()
    {
        QTest::addColumn<QString>("rival");
        QTest::addColumn<QString>("stored");
        // The codes AR5 and ar5 differ only in letter case and the names differ altogether, so it
        // is the key on the code that must refuse. In the next row the codes differ and the name
        // alone collides.
        QTest::newRow("same code") << "INSERT INTO area (areano, areaname) VALUES ('AR5', '對手區')" << "AR5|對手區";
        QTest::newRow("same name") << "INSERT INTO area (areano, areaname) VALUES ('AR6', '同名區')" << "AR6|同名區";
    }

    void two_workstations_save_at_once()
    {
        QFETCH(QString, rival);
        QFETCH(QString, stored);
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, admin));
        auto form = open_list();
        QVERIFY(form);
        // Lives outside the callback because the rival must last through the editor's save and be
        // joined afterwards.
        std::unique_ptr<Rival> other;
        const EditorRun run = run_editor(seam, form.get(), true, {{QStringLiteral("ar5"), QStringLiteral("同名區")}},
                                         [&](QDialog*) {
                                             other = std::make_unique<Rival>(db, rival);
                                             // A failing QVERIFY leaves only this callback, but
                                             // QtTest still records the failure. Once the rival
                                             // has started, its row is uncommitted: the editor's
                                             // own check cannot see it and passes, and the insert
                                             // then waits on the unique key until the rival
                                             // commits.
                                             QVERIFY(other->wait_started());
                                         });
        // Null if the editor never opened, since the callback then did not run.
        QVERIFY(other);
        other->join();
        QVERIFY(other->waited_on());
        QCOMPARE(run.texts.size(), 1);
        QVERIFY2(run.texts.first().startsWith(Tjb_base_addareadialog::text_save_failed), qPrintable(run.texts.first()));
        QVERIFY2(run.texts.first().contains(QStringLiteral("記錄重複")), qPrintable(run.texts.first()));
        QVERIFY(run.open_after);
        QCOMPARE(run.fields_after, QStringLiteral("ar5|同名區"));
        QCOMPARE(all_areas(db), (QStringList{"AR1|甲區域", "AR2|乙區域", stored}));
        // Neither area appears in the list: the editor's own was not stored, and the rival's is
        // not fetched without a refresh.
        QCOMPARE(listed(form->ADOQuery), (QStringList{"AR1|甲區域", "AR2|乙區域"}));
    }

    // An area saved at one workstation is in the area lookup of another
    // after its next download.
    void area_reaches_other_workstations()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        {
            // The block ends the first workstation, with its form, session and seam, before the
            // second logs in. Only the database carries the new area across.
            ScriptedSeam seam;
            Session s(db);
            QVERIFY(s.start(seam, admin));
            auto form = open_list();
            QVERIFY(form);
            QCOMPARE(run_editor(seam, form.get(), true, {{QStringLiteral("AR3"), QStringLiteral("丙區域")}}).texts,
                     QStringList());
        }
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, clerk));
        bool listed_there = false;
        // Set before the lookup is opened, because pick_code_name runs the dialog and returns only
        // after it was answered. The handler reports through listed_there whether AR3 was among
        // the rows.
        seam.on_dialog(choose_in_lookup(QStringLiteral("AR3"), &listed_there));
        QString code, name;
        QVERIFY(pick_code_name(code, name, 18));
        QVERIFY(listed_there);
        QCOMPARE(code, QStringLiteral("AR3"));
        QCOMPARE(name, QStringLiteral("丙區域"));
    }

    // Enter moves from the code to the name and from the name to 保存; Up
    // moves back; F2 saves; Esc closes.
    void editor_keys()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, admin));
        auto form = open_list();
        QVERIFY(form);
        QStringList seen;
        seam.on_dialog([&](QDialog* d) {
            if (!activate(d))
                return int(QDialog::Rejected);
            type_into(control<QLineEdit>(d, "Edit_areano"), QStringLiteral("AR7"));
            // Keys go to whatever has the focus, not to a named field, so each step starts where
            // the one before really left it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            seen << focus_name();
            type_text(QApplication::focusWidget(), QStringLiteral("庚區"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
            seen << focus_name();
            // The first Enter goes from the code to the name, the second from the name to 保存. The
            // button is only reached, not pressed: the area is saved by F2 further down.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            seen << focus_name();
            // Puts the focus back into a field, so that F2 is shown to save from there and not by
            // way of the focused button.
            control<QLineEdit>(d, "Edit_areaname")->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            // Waits for the third area, next to the two of the test network. A timeout only warns;
            // the comparison of the stored areas at the end then fails.
            if (!QTest::qWaitFor([&] { return all_areas(db).size() == 3; }))
                qWarning("F2 saved nothing");
            // F2 must leave the editor as a click on 保存 does when adding: emptied, with the focus
            // in the code.
            seen << editor_fields(d) << focus_name();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            seen << (d->isVisible() ? QStringLiteral("open") : QStringLiteral("closed"));
            return d->result();
        });
        QTest::mouseClick(tool(form.get(), "BitBtn_add"), Qt::LeftButton);
        QCOMPARE(seen, (QStringList{"Edit_areaname", "Edit_areano", "BitBtn_save", "|", "Edit_areano", "closed"}));
        QCOMPARE(seam.texts(), QStringList());
        QCOMPARE(all_areas(db), (QStringList{"AR1|甲區域", "AR2|乙區域", "AR7|庚區"}));
    }

    void stations_cannot_write_area_directly_data()
    {
        QTest::addColumn<QString>("sql");
        // Each statement is valid and breaks no key, so nothing but missing rights can make it
        // fail.
        QTest::newRow("insert") << "INSERT INTO area (areano, areaname) VALUES ('X1', 'x')";
        QTest::newRow("update") << "UPDATE area SET areaname = 'x' WHERE areano = 'AR1'";
        QTest::newRow("delete") << "DELETE FROM area WHERE areano = 'AR2'";
    }

    void stations_cannot_write_area_directly()
    {
        QFETCH(QString, sql);
        TestDatabase db;
        QVERIFY(db.ok());
        // Even a logged-in administrator's station writes the table only
        // through its procedure.
        ServerLink link(QStringLiteral("test.areas.direct"));
        QVERIFY(db.log_in(link, QStringLiteral("ADM")));
        DbError error;
        // The station's own connection, with the rights of its login role. The superuser's
        // connection used by all_areas would be allowed to write.
        const QSqlDatabase c = link.database(&error);
        QVERIFY2(!error.is_error(), qPrintable(error.text));
        QVERIFY(!pgcall::exec(c, sql, {}, nullptr, &error));
        // PostgreSQL's code for insufficient privilege. Checking it tells a refusal of rights from
        // a statement that failed for some other reason.
        QCOMPARE(error.sqlstate, QStringLiteral("42501"));
        QCOMPARE(all_areas(db), (QStringList{"AR1|甲區域", "AR2|乙區域"}));
    }
};

QTEST_MAIN(tst_areas)
#include "tst_areas.moc"
