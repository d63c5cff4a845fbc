// The simple code tables - payment terms, goods names, routes, fee names,
// currencies and the bank list - through their one list dialog and one
// editor, after a real login, against the test network: what each list
// shows, adding and changing rows typed into the editor, the checks in
// their order, the goods-code check on leaving the field, isserver, keys,
// cancelling, deleting and reading again, hostile and over-long text, two
// stations adding the same code at once, and a saved row reaching the
// caches at the next base-data download.

#include "bitbtn.h"
#include "codetabledlg.h"
#include "datagrid.h"
#include "decimal.h"
#include "formregistry.h"
#include "link_masterdata.h"
#include "logindriver.h"
#include "mainfrm.h"
#include "mainmenu.h"
#include "recordset.h"
#include "rivaltransaction.h"
#include "serverlink.h"
#include "teststation.h"
#include "testserver.h"
#include "trywait.h"
#include "typetext.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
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

// The rows of a statement run as the superuser, each row's values joined by
// "|" (NULL as "<null>"); an error as its one row.
QStringList rows_of_sql(const TestDatabase& db, const QString& sql, const QVariantList& values = {})
{
    // One fixed connection name is enough because every call removes the connection again before
    // it returns. Qt's registry is keyed by this name, so a call nested in another, or one from a
    // second thread, would replace a connection still in use.
    const QString name = QStringLiteral("tst_codetables.superuser");
    // Declared outside the inner block, so the rows outlive the connection handle and the query.
    // Both of those must be gone when removeDatabase() runs, or Qt warns that the connection is
    // still in use.
    QStringList out;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        // A failed connect becomes a row of text, so a comparison with expected rows fails and
        // shows the reason instead of an empty list.
        if (!ServerLink::open(c, db.superuser_spec(), nullptr)) {
            out << QStringLiteral("ERROR cannot connect");
        } else {
            QSqlQuery q(c);
            q.prepare(sql);
            for (const QVariant& v : values)
                q.addBindValue(v);
            // After a failed statement the query has no result to step through, so the loop below
            // adds nothing and the error text stays the single row.
            if (!q.exec())
                out << QStringLiteral("ERROR ") + q.lastError().text();
            while (q.next()) {
                QStringList row;
                // NULL and an empty string stay apart here: a goods name added without a unit
                // reads back with "<null>" in that place, an emptied text with nothing between the
                // bars.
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

// What the tests read back of each table: its name, its key and the
// columns the editor writes.
struct TableSpec {
    // The three strings are pasted into SQL as identifiers, while codes are bound as values. The
    // columns must be separated by a comma and one blank, since as_text() splits on exactly that.
    QString table;
    QString key;
    QString columns;
};

// Looks a table up by the object name of its list form, which is also what run_editor() takes from
// an open list. An unknown form gives a spec of three empty strings, and the SQL built from it
// then fails in rows_of_sql().
TableSpec spec_of(const QString& form)
{
    static const QHash<QString, TableSpec> specs{
        {"ccbasicdialog", {"cc", "ccno", "ccno, remark, isserver"}},
        {"productbasicdialog",
         {"product", "no", "no, descr, inv_en, price, unit, class, tax_way, country"}},
        {"hubbasicdialog", {"hub", "hub", "hub, station, loc_code, isserver"}},
        {"c_feelist_dialog", {"feelist", "feeno", "feeno, feename, way, remark"}},
        {"currbasicdialog", {"currency", "cu_no", "cu_no, cu_name, exch, isserver"}},
        {"c_banks_dialog", {"banks", "bank_no", "bank_no, bank_nam, bank_acc, balance"}},
    };
    return specs.value(form);
}

// The columns as the server writes them out (numbers with their scale).
QString as_text(const QString& columns)
{
    // Puts the cast behind every name by splitting and joining: "hub, station" becomes "hub::text,
    // station::text". The server then formats the numbers itself, so a rate reads 7.1000; fetched
    // as a number, the driver could hand it over as a double and the trailing zeros would be lost.
    return columns.split(QStringLiteral(", ")).join(QStringLiteral("::text, ")) + QStringLiteral("::text");
}

// The row of a code (compared as stored).
QString stored_row(const TestDatabase& db, const QString& form, const QString& code)
{
    // Yields an empty string when no row has the code, and lines joined by a line break when
    // several have. A single expected line therefore also proves that the code is there once. The
    // comparison is exact, so "p1" does not find a stored "P1".
    const TableSpec s = spec_of(form);
    return rows_of_sql(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(as_text(s.columns), s.table, s.key),
                       {code})
        .join(QLatin1Char('\n'));
}

// The whole table, to tell that nothing changed.
QStringList whole_table(const TestDatabase& db, const QString& form)
{
    // Casting the whole row to text covers every column, also those the editor does not write.
    // Sorting by that text keeps two readings comparable after rows were updated, whatever order
    // the server scans them in. The add test also uses the list's size as the row count.
    const TableSpec s = spec_of(form);
    return rows_of_sql(db, QStringLiteral("SELECT t::text FROM %1 t ORDER BY 1").arg(s.table));
}

// Payment terms the fixture network lacks; one kept by another program.
bool seed(const TestDatabase& db)
{
    // Tests rely on both rows: the list test expects exactly CA and PP, the refusals type "ca" as
    // a taken code, and the change test needs one row with isserver 1 and one with 3 to see the
    // first stay 1 and the second become 2.
    return db.exec(QStringLiteral("INSERT INTO cc (ccno, remark, isserver) VALUES "
                                  "('CA', '現付', '1'), ('PP', '月結', '3')"));
}

// A program logged in as the fixed user ADM. Two switches vary the start: `update` is set for the
// second login of saved_rows_reach_the_caches(), which needs the base data downloaded, and
// `with_window` for the menu test, which needs the main window.
struct Session : ProgramSession {
    bool start(const TestDatabase& db, ScriptedSeam& seam, bool update = false, bool with_window = false)
    {
        Options options;
        options.update = update;
        options.with_window = with_window;
        return ProgramSession::start(db, seam, {"ADM", "adm1"}, options);
    }
};

// Focus and typed keys go to the active window, so the tests read focus_name() or type only after
// this. It waits for the activation and returns false when that does not come within Qt's time
// limit.
bool activate(QWidget* window)
{
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// A list dialog as the menu makes it (edit mode, caller 0), shown without
// a modal loop.
std::unique_ptr<Tcodetablebasicdialog> open_list(const QString& form)
{
    FormArgs args;
    args.numbers = {1, 0};
    std::unique_ptr<Tcodetablebasicdialog> list(
        qobject_cast<Tcodetablebasicdialog*>(form_registry::create(form, args)));
    if (!list)
        return list;
    // Shown with show(), not exec(), so control returns to the test while the list stays open and
    // the test can click its buttons itself.
    list->show();
    // A window that never becomes active is dropped, so a null result means either that the form
    // is of another type or that it got no focus. Callers check the pointer with QVERIFY before
    // they use it.
    if (!activate(list.get()))
        list.reset();
    return list;
}

// Finds a child by type and object name at any depth. A missing one gives null and a warning with
// its name, which makes a renamed control easy to find in the test's log.
template <class W>
W* control(QWidget* d, const QString& name)
{
    W* w = d->findChild<W*>(name);
    if (!w)
        qWarning("no control %s", qPrintable(name));
    return w;
}

// The editors name their controls after the database field, with one prefix for edits and another
// for check boxes. This turns a field such as "way" into its DBCheckBox_way, so that the tests can
// speak of fields alone; null when neither exists.
QWidget* field_widget(QWidget* d, const QString& field)
{
    if (auto* w = d->findChild<QWidget*>(QStringLiteral("DBEdit_") + field))
        return w;
    return d->findChild<QWidget*>(QStringLiteral("DBCheckBox_") + field);
}

// Asks for the focus of the whole application, so the name can belong to the list as well as the
// editor, and is empty when no widget has it. EditorRun::focus_after is narrower and accepts a
// widget of the editor only.
QString focus_name()
{
    QWidget* f = QApplication::focusWidget();
    return f ? f->objectName() : QString();
}

// Into the field as the user gets there, its text replaced by typing; a
// check box is toggled by "x".
void type_into(QWidget* d, const QString& field, const QString& text)
{
    QWidget* w = field_widget(d, field);
    QVERIFY2(w, qPrintable(field));
    // Moving the focus here takes it from the field before, whose leave rule then runs. That is
    // how filling several fields in turn also exercises the checks on leaving them.
    w->setFocus(Qt::TabFocusReason);
    // Lets whatever the focus change queued run before the first key, so it cannot alter the text
    // or the selection in the middle of typing.
    QCoreApplication::processEvents();
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        // The space key toggles, it does not set: "x" ticks a clear box and would clear a ticked
        // one. Any other text just moves the focus to the box.
        if (text == QLatin1String("x"))
            QTest::keyClick(box, Qt::Key_Space);
        return;
    }
    auto* edit = qobject_cast<QLineEdit*>(w);
    QVERIFY(edit);
    // Selecting everything makes the typed text replace the old one. An empty text has no key to
    // type, so Backspace removes the selection instead; without it "exch=" would leave the old
    // rate standing and the test for a missing rate would save.
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        type_text(edit, text);
}

// "field=text" items, typed in order.
void fill(QWidget* d, const QStringList& inputs)
{
    for (const QString& item : inputs) {
        // Splits at the first "=", so the text may contain further ones, and keeps blanks as they
        // are: "no= p9 " types " p9 " into the field no. The tests for trimming depend on these
        // blanks.
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        type_into(d, item.left(eq), item.mid(eq + 1));
    }
}

// Clicks with the mouse as a user would and then runs the queued events, so texts, focus and
// visibility have settled when the caller reads them. A missing button fails the test here, but
// the QVERIFY leaves just this helper, not its caller.
void click(QWidget* d, const char* button)
{
    auto* b = control<QPushButton>(d, QLatin1String(button));
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
    QCoreApplication::processEvents();
}

// Searches inside Panel4 alone, because names such as BitBtn_close are used in the editor too and
// a search through the whole window could meet the wrong button. Null when the panel or the button
// is missing.
QPushButton* list_button(QWidget* list, const char* name)
{
    QWidget* panel = list->findChild<QWidget*>(QStringLiteral("Panel4"));
    return panel ? panel->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
}

// Reads one field of every row by index, in the order the list currently shows them. The set is
// const here, so the list's current row is not moved, and order checks can compare the result
// directly.
QStringList column(const RecordSet* rows, const QString& field)
{
    QStringList out;
    for (int i = 0; i < rows->record_count(); ++i)
        out << rows->value(i, field).toString();
    return out;
}

// What a run of the editor left behind.
struct EditorRun {
    // Stays false when the button opened no dialog; the other members then keep their defaults, so
    // tests that compare an empty message list should look at this or another member too.
    bool shown = false;
    QString name;
    QString caption;
    QString focus_at_show;
    bool code_enabled = false;
    // Whether the editor was still visible when `drive` had finished, noted before run_editor()
    // closes it itself. It tells a save that keeps the editor open, or a refusal, from a save that
    // closed it.
    bool open_after = false;
    // Empty when the focus is outside the editor, as after the editor has closed and the list has
    // it back.
    QString focus_after;
    QStringList texts;
    QStringList titles;
    QList<seam::Icon> icons;
};

// Opens the editor with 新建 (or 修改), lets `drive` work in it, notes what
// it shows, and closes it with 取消 when it is still open.
EditorRun run_editor(ScriptedSeam& seam, Tcodetablebasicdialog* list, bool add,
                     const std::function<void(QDialog*)>& drive)
{
    EditorRun run;
    // Drops what earlier steps showed, so the messages copied at the end belong to this run alone.
    seam.clear();
    // The handler takes the place of the dialog's own modal loop. The click at the end of this
    // function makes the list open its editor, the seam passes it here, and all of this runs
    // inside that click. Capturing the local `run` by reference works because the click returns
    // after the handler has finished.
    seam.on_dialog([&](QDialog* d) {
        run.shown = true;
        if (!activate(d))
            qWarning("the editor did not become active");
        run.name = d->objectName();
        run.caption = d->windowTitle();
        // Read after activate(), since a window that is not yet active has no focus widget to
        // name, and before `drive` moves the focus.
        run.focus_at_show = focus_name();
        const QString key = spec_of(list->objectName()).key;
        if (QWidget* code = field_widget(d, key))
            run.code_enabled = code->isEnabled();
        drive(d);
        // These two must be read before the close below, which would hide the editor and move the
        // focus.
        run.open_after = d->isVisible();
        QWidget* focus = QApplication::focusWidget();
        run.focus_after = focus && d->isAncestorOf(focus) ? focus->objectName() : QString();
        // Closing with the editor's own button lets the list go through its normal cancel, which
        // drops the row still in insert. Tests that find the list back in Browse afterwards depend
        // on this step.
        if (d->isVisible())
            click(d, "BitBtn_close");
        // Hands back the editor's real result, so the list goes on as it would after the user had
        // closed the dialog.
        return d->result();
    });
    QTest::mouseClick(list_button(list, add ? "BitBtn_add" : "BitBtn_update"), Qt::LeftButton);
    // Copied after the click has returned, so messages shown while the editor was closing count as
    // well, not just those seen while `drive` ran.
    for (const ShownMessage& m : seam.messages()) {
        run.texts << m.text;
        run.titles << m.title;
        run.icons << m.icon;
    }
    return run;
}


// The titles also decide which icon a test expects: in refusals() the hint title goes with
// Information and the others with Warning, in two_stations_add_one_code() the error title goes
// with Critical.
const QString warning_title = QStringLiteral("警告");
const QString info_title = QStringLiteral("提示");
const QString error_title = QStringLiteral("錯誤");

}  // namespace

// Test functions get their program in two ways. Those whose rows stay out of each other's way call
// shared() and keep one login for all their rows; change(), procedure_lists_show_the_server() and
// saved_rows_reach_the_caches() call end_shared() and build their own. The two must not overlap,
// because the login state that reset_login_state() clears exists once per process, not per
// session.
class tst_codetables : public QObject {
    Q_OBJECT

    // One database and one logged-in program serve every row of a test
    // function whose rows touch different rows or tables; they are made at
    // its first row and ended when another function begins.
    struct Shared {
        // Name of the test function the other members were made for; empty when there is none.
        QString function;
        std::unique_ptr<TestDatabase> db;
        std::unique_ptr<ScriptedSeam> seam;
        std::unique_ptr<Session> session;
    };
    Shared shared_;

    void end_shared()
    {
        // Taken down in the reverse order of their making: the session was started with the seam
        // and the database and may still use both while it ends. The login state is reset last,
        // when no session is left that could need it. With nothing made yet the resets do nothing,
        // so this may be called at any time.
        shared_.session.reset();
        shared_.seam.reset();
        shared_.db.reset();
        shared_.function.clear();
        reset_login_state();
    }

    // `prepare` runs on the new database before the login.
    bool shared(bool with_window = false, const QString& prepare = {})
    {
        // Qt reports the same function name for every data row of a test, so the name alone tells
        // whether the running program can be kept.
        const QString function = QString::fromLatin1(QTest::currentTestFunction());
        // On this path `prepare` is not run again: it belongs to the making of the database, and a
        // function must pass the same one for each of its rows. The messages of the row before are
        // cleared so they cannot be taken for this row's.
        if (shared_.function == function && shared_.session) {
            shared_.seam->clear();
            return true;
        }
        end_shared();
        shared_.db = std::make_unique<TestDatabase>();
        // The order counts: the seed needs a working database, and a test's own statement comes
        // after the seed and may build on it. On failure the function name is still empty, so the
        // next row starts over with a new database.
        if (!shared_.db->ok() || !seed(*shared_.db) || (!prepare.isEmpty() && !shared_.db->exec(prepare)))
            return false;
        shared_.seam = std::make_unique<ScriptedSeam>();
        shared_.session = std::make_unique<Session>();
        if (!shared_.session->start(*shared_.db, *shared_.seam, false, with_window)) {
            end_shared();
            return false;
        }
        // Noted last, after the login has succeeded. Set earlier, a failed start could be taken by
        // the next row for a program ready to use.
        shared_.function = function;
        return true;
    }

private slots:
    void initTestCase()
    {
        QString why;
        // A failure here makes Qt skip the test functions, so a machine without the test server
        // gives one clear reason instead of a failure for every row.
        QVERIFY2(testserver::available(&why), qPrintable(why));
        for (const char* name : {"QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS"})
            qunsetenv(name);
    }

    void init()
    {
        // Qt calls this before every data row. While a shared program is running its login state
        // must stay, or the second row would find itself logged out; without one, the row starts
        // from a clean state.
        if (!shared_.session)
            reset_login_state();
    }

    void cleanupTestCase() { end_shared(); }

    // Each list opens from its menu item in edit mode with its caption, its
    // columns, search choices, buttons and rows in their first order.
    void lists_open_from_the_menu_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("caption");
        // "field=title" of each visible grid column, from left to right.
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("radios");
        QTest::addColumn<bool>("excel");
        // The expected codes in their first order; an empty list means that the order is not
        // checked, and the test asks just for two rows.
        QTest::addColumn<QStringList>("codes");

        QTest::newRow("payment terms") << "N18" << "ccbasicdialog" << "付款方式資料"
                                       << QStringList{"ccno=代號", "remark=付款方式", "isserver=isserver"}
                                       << QStringList{"代號", "付款方式"} << false << QStringList{"CA", "PP"};
        QTest::newRow("goods names") << "N16" << "productbasicdialog" << "產品基本資料"
                                     << QStringList{"no=品名代號", "descr=中文品名", "inv_en=英文品名", "price=價格",
                                                    "unit=單位", "class=類別", "tax_way=納稅方法", "country=生產國"}
                                     << QStringList{"品名代號", "中文品名"} << true << QStringList{"P1", "P2"};
        QTest::newRow("routes") << "N104" << "hubbasicdialog" << "路線資料"
                                << QStringList{"hub=路線代號", "station=路線", "loc_code=客戶代號", "isserver=isserver"}
                                << QStringList{"路線代號", "路線"} << true << QStringList{"H1"};
        QTest::newRow("fee names") << "N107" << "c_feelist_dialog" << "費用列表"
                                   << QStringList{"feeno=代號", "feename=費用", "way=方向", "remark=備注"}
                                   << QStringList{"代號", "費用"} << false << QStringList{};
        QTest::newRow("currencies") << "N15" << "currbasicdialog" << "幣種資料"
                                    << QStringList{"cu_no=幣別", "cu_name=名稱", "exch=匯率", "isserver=isserver"}
                                    << QStringList{"幣別", "名稱"} << false << QStringList{"RMB", "USD"};
        QTest::newRow("banks") << "N116" << "c_banks_dialog" << "銀行資料"
                               << QStringList{"bank_no=代號", "bank_nam=銀行名稱", "bank_acc=銀行帳號",
                                              "balance=帳戶餘額"}
                               << QStringList{"代號", "銀行名稱"} << true << QStringList{"BK1", "BK2"};
    }

    void lists_open_from_the_menu()
    {
        QFETCH(QString, item);
        QFETCH(QString, form);
        QFETCH(QString, caption);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, radios);
        QFETCH(bool, excel);
        QFETCH(QStringList, codes);

        // The window is needed because this test goes through the menu; the other tests make their
        // lists with open_list().
        QVERIFY(shared(true));
        ScriptedSeam& seam = *shared_.seam;
        Tmainform* w = shared_.session->window.get();
        QVERIFY(w->menu->item_enabled(item));

        bool shown = false;
        seam.on_dialog([&](QDialog* d) {
            shown = true;
            auto* list = qobject_cast<Tcodetablebasicdialog*>(d);
            // QVERIFY and QCOMPARE leave the enclosing function with a plain return, which a
            // handler that returns an int cannot have. The inner lambda gives them something to
            // leave, and the handler still reaches its own return and closes the list.
            [&] {
                QVERIFY(list);
                QCOMPARE(list->objectName(), form);
                QCOMPARE(list->windowTitle(), caption);
                QVERIFY(list->edit_mode);
                QVERIFY(list->ADOQuery->is_active());
                QStringList shown_columns;
                auto* grid = control<DataGrid>(list, QStringLiteral("DBEh"));
                for (int i = 0; i < grid->column_count(); ++i)
                    if (grid->column(i).visible)
                        shown_columns << grid->column(i).field + QLatin1Char('=') + grid->column(i).title;
                QCOMPARE(shown_columns, columns);
                QStringList shown_radios;
                // isVisibleTo() asks whether the button was hidden anywhere below the list,
                // whether or not the list itself is on the screen at this moment. Unused search
                // choices are skipped that way.
                for (QRadioButton* r : list->radios())
                    if (r->isVisibleTo(list))
                        shown_radios << r->text();
                QCOMPARE(shown_radios, radios);
                QVERIFY(list->radios().first()->isChecked());
                QCOMPARE(list_button(list, "BitBtn_excel")->isVisibleTo(list), excel);
                for (const char* b : {"BitBtn_add", "BitBtn_update", "BitBtn_del", "BitBtn_refresh", "BitBtn_close"})
                    QVERIFY2(list_button(list, b)->isVisibleTo(list), b);
                const QString key = spec_of(form).key;
                // The fee list keeps the server's order; the others sort by
                // their first column.
                if (!codes.isEmpty())
                    QCOMPARE(column(list->ADOQuery, key), codes);
                else
                    QCOMPARE(column(list->ADOQuery, key).size(), 2);
                if (form != QLatin1String("c_feelist_dialog"))
                    QCOMPARE(list->ADOQuery->sort(), key);
                else
                    QCOMPARE(list->ADOQuery->sort(), QString());
                // The caption was compared above without any count; the number of rows is added to
                // it later. QTRY_VERIFY keeps the events running and looks again until the suffix
                // is there or its time is up.
                QTRY_VERIFY(list->windowTitle().endsWith(Tbasicdialog::count_suffix(list->ADOQuery->record_count())));
            }();
            return int(QDialog::Rejected);
        });
        // Triggering the menu item runs the list's whole opening before it returns, so `shown` and
        // the seam's record can be checked right after.
        w->menu->item(item)->trigger();
        QVERIFY(shown);
        QCOMPARE(seam.dialogs().value(0), form);
        QCOMPARE(seam.texts(), QStringList());
    }

    // Adding through the editor: the add caption, the code focused, each
    // field's leave rule, every text trimmed and cut to its column, quotes,
    // wildcards and Chinese stored as typed, isserver "1" where the table
    // keeps it. The editor stays open on a fresh row with the code focused;
    // 取消 then leaves no empty row anywhere.
    void add_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("stored");
        // The new row the editor starts after the save: field=value shown.
        QTest::addColumn<QStringList>("fresh");

        // Traced: " ab " is trimmed and put in capitals as AB, the remark loses its outer blanks
        // but keeps quote, percent and underscore, and the last value is the isserver 1 that
        // nobody typed.
        QTest::newRow("payment term, small letters, quotes")
            << "ccbasicdialog" << QStringList{"ccno= ab ", "remark= 甲'乙\"%_ "} << "addccdialog" << "新增付款方式資料"
            << "AB" << "AB|甲'乙\"%_|1" << QStringList{"ccno="};
        QTest::newRow("goods name, small letters kept, price 0.00 on the next row")
            << "productbasicdialog"
            << QStringList{"no= p9 ", "descr= 烏龍茶 ", "inv_en= OOLONG ", "price=12.5", "unit=斤", "class=食品",
                           "tax_way=應稅", "country= 臺灣 "}
            << "addproductdialog" << "添加品名資料" << "p9" << "p9|烏龍茶|OOLONG|12.50|斤|食品|應稅|臺灣"
            << QStringList{"no=", "price=0.00"};
        // Read as a search pattern, "P_" would match the P1 and P2 already there. The row is
        // stored under its own code, so the check on leaving the field takes the underscore
        // literally. The price nobody typed comes out as 0.00, the other skipped fields as NULL.
        QTest::newRow("goods name with a wildcard of its own")
            << "productbasicdialog"
            << QStringList{"no=P_", "descr=文件%", "inv_en=DOC", "country=臺灣"} << "addproductdialog"
            << "添加品名資料" << "P_" << "P_|文件%|DOC|0.00|<null>|<null>|<null>|臺灣" << QStringList{"no="};
        // Route codes are not put in capitals: "sea2" is stored as typed. The taken-code check
        // ignores case all the same, as the refusal of "h1" beside H1 shows in refusals_data().
        QTest::newRow("route, code as typed")
            << "hubbasicdialog" << QStringList{"hub=sea2", "station=海運", "loc_code=CA1"} << "addhubdialog"
            << "新增路線資料" << "sea2" << "sea2|海運|CA1|1" << QStringList{"hub="};
        // "way=x" ticks the box for the saved row, while the fresh row must show it clear, so a
        // tick is not carried over from one row to the next.
        QTest::newRow("fee name, blanks and small letters, 方向 ticked")
            << "c_feelist_dialog" << QStringList{"feeno= f9 ", "feename=報關費", "way=x", "remark=O'Brien"}
            << "c_addfeelist_dialog" << "新增費用資料" << "F9" << "F9|報關費|true|O'Brien"
            << QStringList{"feeno=", "feename=", "remark=", "way=false"};
        // The leading blank counts towards the limit: the field keeps the first 10 characters, "
        // jpyabcdef", and trimming then leaves the 9 letters of JPYABCDEF.
        QTest::newRow("currency, over-long code cut to its 10 characters")
            << "currbasicdialog" << QStringList{"cu_no= jpyabcdefghijk", "cu_name=日圓", "exch=0.2150"}
            << "addcurrdialog" << "新增幣種資料" << "JPYABCDEF" << "JPYABCDEF|日圓|0.2150|1" << QStringList{"cu_no="};
        QTest::newRow("currency whose code holds a wildcard of a taken one")
            << "currbasicdialog" << QStringList{"cu_no=U_D", "exch=1"} << "addcurrdialog" << "新增幣種資料" << "U_D"
            << "U_D|<null>|1.0000|1" << QStringList{"cu_no="};
        QTest::newRow("bank, code and name upper-cased and trimmed, balance from the server")
            << "c_banks_dialog" << QStringList{"bank_no= bk9 ", "bank_nam= abc銀行 ", "bank_acc=9-9"}
            << "c_addbanks_dialog" << "新增銀行資料" << "BK9" << "BK9|ABC銀行|9-9|0.00" << QStringList{"bank_no="};
    }

    void add()
    {
        QFETCH(QString, form);
        QFETCH(QStringList, inputs);
        QFETCH(QString, editor);
        QFETCH(QString, caption);
        QFETCH(QString, code);
        QFETCH(QString, stored);
        QFETCH(QStringList, fresh);

        QVERIFY(shared());
        const TestDatabase& db = *shared_.db;
        ScriptedSeam& seam = *shared_.seam;
        auto list = open_list(form);
        QVERIFY(list);
        // Counted anew for each row, since the rows share one database and those added before are
        // still in it. The list and the server are counted apart, so that a row missing on either
        // side is noticed.
        const int before = list->ADOQuery->record_count();
        const int rows_before = whole_table(db, form).size();
        const QString key = spec_of(form).key;

        QStringList fresh_shown;
        const EditorRun run = run_editor(seam, list.get(), true, [&](QDialog* d) {
            fill(d, inputs);
            click(d, "BitBtn_save");
            // Read inside the handler, while the editor is still open on the row that follows the
            // save; afterwards run_editor() cancels that row and its values are gone.
            for (const QString& f : fresh) {
                const QString field = f.left(f.indexOf(QLatin1Char('=')));
                QWidget* w = field_widget(d, field);
                if (auto* box = qobject_cast<QCheckBox*>(w))
                    fresh_shown << field + QLatin1Char('=') + (box->isChecked() ? "true" : "false");
                else if (auto* edit = qobject_cast<QLineEdit*>(w))
                    fresh_shown << field + QLatin1Char('=') + edit->text();
            }
        });
        QVERIFY(run.shown);
        QCOMPARE(run.texts, QStringList());
        QCOMPARE(run.name, editor);
        QCOMPARE(run.caption, caption);
        QCOMPARE(run.focus_at_show, QStringLiteral("DBEdit_") + key);
        QVERIFY(run.code_enabled);
        QVERIFY(run.open_after);
        QCOMPARE(run.focus_after, QStringLiteral("DBEdit_") + key);
        QCOMPARE(fresh_shown, fresh);

        QCOMPARE(stored_row(db, form, code), stored);
        // One row more on the server and in the list, none left in insert.
        QCOMPARE(whole_table(db, form).size(), rows_before + 1);
        QCOMPARE(list->ADOQuery->record_count(), before + 1);
        QCOMPARE(list->ADOQuery->state(), RecordSet::State::Browse);
        // The list was not refreshed, so the code it shows came from the save itself: after typing
        // "ab" it must hold AB, the form the server stores.
        QVERIFY(column(list->ADOQuery, key).contains(code));
        QCOMPARE(list->focusWidget() ? list->focusWidget()->objectName() : QString(), QStringLiteral("DBEh"));
    }

    // The checks of a save, in their order, each alone: its text, title and
    // icon, the focus back in its field, nothing stored and the editor open.
    void refusals_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("focus");

        QTest::newRow("payment term without code")
            << "ccbasicdialog" << QStringList{"remark=現付"} << "代號不能為空！！！" << warning_title << "DBEdit_ccno";
        QTest::newRow("payment term taken, in small letters")
            << "ccbasicdialog" << QStringList{"ccno= ca", "remark=x"} << "代號已經存在！！！" << warning_title
            << "DBEdit_ccno";
        // Nothing is filled in, so every check would fail; the single message expected shows which
        // one comes first and that the save stops there.
        QTest::newRow("goods name, nothing typed: the code first")
            << "productbasicdialog" << QStringList{} << "品名代號不能為空！！！" << info_title << "DBEdit_no";
        // Three blanks count as no name, so the check looks at the trimmed text.
        QTest::newRow("goods name of blanks only")
            << "productbasicdialog" << QStringList{"no=P7", "descr=   ", "inv_en=X", "country=Y"} << "中文品名不能為空！！！"
            << info_title << "DBEdit_descr";
        QTest::newRow("goods name without English name")
            << "productbasicdialog" << QStringList{"no=P7", "descr=茶"} << "英文品名不能為空！！！" << info_title
            << "DBEdit_inv_en";
        QTest::newRow("goods name without country")
            << "productbasicdialog" << QStringList{"no=P7", "descr=茶", "inv_en=TEA", "price=3"}
            << "生產國別不能為空！！！" << info_title << "DBEdit_country";
        QTest::newRow("route without code") << "hubbasicdialog" << QStringList{"station=x", "loc_code=CA1"}
                                            << "路線代號不能為空" << warning_title << "DBEdit_hub";
        QTest::newRow("new route without customer")
            << "hubbasicdialog" << QStringList{"hub=H9", "station=x"} << "客戶代號不能為空" << warning_title
            << "DBEdit_loc_code";
        // The existing route is H1. "h1" would be another code if compared as stored, so the
        // refusal shows that this check disregards case.
        QTest::newRow("route taken, in small letters")
            << "hubbasicdialog" << QStringList{"hub=h1", "loc_code=CA1"} << "路線代號已經存在！！！" << warning_title
            << "DBEdit_hub";
        QTest::newRow("fee without code") << "c_feelist_dialog" << QStringList{"feename=x"} << "代號不能為空！！！"
                                          << warning_title << "DBEdit_feeno";
        QTest::newRow("fee without name") << "c_feelist_dialog" << QStringList{"feeno=F9"} << "費用不能為空！！！"
                                          << warning_title << "DBEdit_feename";
        QTest::newRow("fee taken, blanks and small letters")
            << "c_feelist_dialog" << QStringList{"feeno= f1 ", "feename=x"} << "代號已經存在！！！" << warning_title
            << "DBEdit_feeno";
        QTest::newRow("currency without code") << "currbasicdialog" << QStringList{"exch=1"} << "幣別不能為空！！！"
                                               << warning_title << "DBEdit_cu_no";
        QTest::newRow("currency without rate, name given")
            << "currbasicdialog" << QStringList{"cu_no=JPY", "cu_name=日圓"} << "彙率不能為空！！！" << warning_title
            << "DBEdit_exch";
        QTest::newRow("currency taken, in small letters")
            << "currbasicdialog" << QStringList{"cu_no=usd", "exch=7"} << "此幣別對本位幣已經存在！！！"
            << warning_title << "DBEdit_cu_no";
        QTest::newRow("bank without name") << "c_banks_dialog" << QStringList{"bank_no=BK9"}
                                           << "銀行名稱不能為空！！！" << warning_title << "DBEdit_bank_nam";
        QTest::newRow("bank taken") << "c_banks_dialog" << QStringList{"bank_no=bk1", "bank_nam=甲"}
                                    << "代號已經存在！！！" << warning_title << "DBEdit_bank_no";
    }

    void refusals()
    {
        QFETCH(QString, form);
        QFETCH(QStringList, inputs);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(QString, focus);

        QVERIFY(shared());
        const TestDatabase& db = *shared_.db;
        ScriptedSeam& seam = *shared_.seam;
        auto list = open_list(form);
        QVERIFY(list);
        const QStringList table = whole_table(db, form);
        const int before = list->ADOQuery->record_count();

        const EditorRun run = run_editor(seam, list.get(), true, [&](QDialog* d) {
            fill(d, inputs);
            click(d, "BitBtn_save");
        });
        // Comparing the whole list proves that exactly one message was shown: a save that went on
        // after its first failing check would add a second.
        QCOMPARE(run.texts, QStringList{text});
        QCOMPARE(run.titles, QStringList{title});
        QCOMPARE(run.icons.value(0), title == info_title ? seam::Icon::Information : seam::Icon::Warning);
        QVERIFY(run.open_after);
        QCOMPARE(run.focus_after, focus);
        QCOMPARE(whole_table(db, form), table);
        // run_editor() has closed the refused editor by now, so the row begun for it must be gone
        // and the list out of insert.
        QCOMPARE(list->ADOQuery->record_count(), before);
        QCOMPARE(list->ADOQuery->state(), RecordSet::State::Browse);
    }

    // Changing the current row: the change caption, the code read-only and
    // the next field focused; the row stored, isserver "2" for a row that
    // held "2" or "3" and "1" otherwise; the editor closes. A route may lose
    // its customer and a currency its name, never its rate.
    void change_data()
    {
        QTest::addColumn<QString>("form");
        // A statement run before the login, for rows that need a certain state; empty for none.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("stored");
        // The messages expected. An empty list stands for a save that succeeds, and change()
        // derives from it whether the editor must have closed.
        QTest::addColumn<QStringList>("texts");

        QTest::newRow("payment term kept elsewhere (3)")
            << "ccbasicdialog" << "" << "PP" << QStringList{"remark=月結客戶"} << "修改付款方式資料" << "DBEdit_remark"
            << "PP|月結客戶|2" << QStringList{};
        QTest::newRow("payment term of this system (1)")
            << "ccbasicdialog" << "" << "CA" << QStringList{"remark= 現金 "} << "修改付款方式資料" << "DBEdit_remark"
            << "CA|現金|1" << QStringList{};
        // The customer is emptied and NULL in isserver becomes 1. The update needs no condition
        // because H1 is the sole route in the fixture network.
        QTest::newRow("route without isserver, customer emptied")
            << "hubbasicdialog" << "UPDATE hub SET isserver = NULL" << "H1" << QStringList{"loc_code="}
            << "修改路線資料" << "DBEdit_station" << "H1|陸運||1" << QStringList{};
        QTest::newRow("route kept elsewhere (2)")
            << "hubbasicdialog" << "UPDATE hub SET isserver = '2'" << "H1" << QStringList{"station=空運"}
            << "修改路線資料" << "DBEdit_station" << "H1|空運|CA1|2" << QStringList{};
        // Two rules in one row: the emptied name is accepted, and an isserver of 3 comes back as
        // 2, as it does for payment terms.
        QTest::newRow("currency without name")
            << "currbasicdialog" << "UPDATE currency SET isserver = '3' WHERE cu_no = 'USD'" << "USD"
            << QStringList{"cu_name=", "exch=7.25"} << "修改幣種資料" << "DBEdit_cu_name" << "USD||7.2500|2"
            << QStringList{};
        // The refused save leaves the old row whole: the name, the rate 7.1000 and isserver 1 are
        // as before.
        QTest::newRow("currency without rate is refused")
            << "currbasicdialog" << "" << "USD" << QStringList{"exch="} << "修改幣種資料" << "DBEdit_cu_name"
            << "USD|美元|7.1000|1" << QStringList{"彙率不能為空！！！"};
        // The balance set beforehand is not among the fields typed and must come through the save
        // unchanged, while the name is trimmed and put in capitals.
        QTest::newRow("bank renamed, its balance kept")
            << "c_banks_dialog" << "UPDATE banks SET balance = 1234.50 WHERE bank_no = 'BK1'" << "BK1"
            << QStringList{"bank_nam= new name ", "bank_acc= 1-2 "} << "修改銀行資料" << "DBEdit_bank_nam"
            << "BK1|NEW NAME|1-2|1234.50" << QStringList{};
        QTest::newRow("fee name") << "c_feelist_dialog" << "" << "F2" << QStringList{"feename=油資費", "way=x"}
                                  << "修改費用資料" << "DBEdit_feename" << "F2|油資費|true|" << QStringList{};
        QTest::newRow("goods name") << "productbasicdialog" << "" << "P2" << QStringList{"price=13", "country=中國"}
                                    << "修改品名資料" << "DBEdit_descr" << "P2|茶葉|TEA|13.00|斤|食品|應稅|中國"
                                    << QStringList{};
    }

    void change()
    {
        QFETCH(QString, form);
        QFETCH(QString, setup);
        QFETCH(QString, code);
        QFETCH(QStringList, inputs);
        QFETCH(QString, caption);
        QFETCH(QString, focus);
        QFETCH(QString, stored);
        QFETCH(QStringList, texts);

        // Rows change the same rows: a database of its own each.
        end_shared();
        // Declared in the order database, seam, session, list, so they are destroyed the other way
        // round: the list goes first and the database last, after everything that uses its
        // connection.
        TestDatabase db;
        QVERIFY(db.ok());
        QVERIFY(seed(db));
        if (!setup.isEmpty())
            QVERIFY(db.exec(setup));
        ScriptedSeam seam;
        Session s;
        QVERIFY(s.start(db, seam));
        auto list = open_list(form);
        QVERIFY(list);
        const QString key = spec_of(form).key;
        // 修改 opens the editor on the list's current row, so the row has to be chosen before the
        // click.
        QVERIFY(list->ADOQuery->locate(key, code));

        const EditorRun run = run_editor(seam, list.get(), false, [&](QDialog* d) {
            fill(d, inputs);
            click(d, "BitBtn_save");
        });
        QVERIFY(run.shown);
        QCOMPARE(run.caption, caption);
        QVERIFY(!run.code_enabled);
        QCOMPARE(run.focus_at_show, focus);
        QCOMPARE(run.texts, texts);
        // Saved: closed; refused: still open then.
        QCOMPARE(run.open_after, !texts.isEmpty());
        // With "<null>" replaced by nothing, the expected rows do not say whether an emptied field
        // was stored as NULL or as an empty string: "H1|陸運||1" accepts both for the customer.
        QCOMPARE(stored_row(db, form, code).replace(QStringLiteral("<null>"), QString()), stored);
        QCOMPARE(list->ADOQuery->state(), RecordSet::State::Browse);
        QCOMPARE(list->ADOQuery->field(key).toString(), code);
    }

    // Leaving the goods code in add mode: a code the server has (compared
    // without regard to case) empties the field and takes the focus back,
    // without a message; "%" and "_" match only themselves. A save then asks
    // for the code. F2 in a taken code runs the check and saves nothing.
    void goods_code_check_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("emptied");

        QTest::newRow("taken") << "P1" << true;
        QTest::newRow("taken, small letters") << "p2" << true;
        QTest::newRow("taken, blanks around") << " P1 " << true;
        // As a search pattern "P%" would match P1 and P2 and the field would be emptied; it must
        // keep its text.
        QTest::newRow("percent matches itself only") << "P%" << false;
        QTest::newRow("underscore matches itself only") << "P_" << false;
        // Matches the row A%B that goods_code_check() puts into the database, in the other case. A
        // percent sign thus neither widens the comparison nor keeps an equal code from being
        // found.
        QTest::newRow("a code holding a percent that exists") << "a%b" << true;
        // The text typed is P\1. In a LIKE pattern the backslash would escape the "1" and the
        // whole would match P1, so this row notices a check that passes the code on unescaped.
        QTest::newRow("a backslash") << "P\\1" << false;
        QTest::newRow("new") << "P3" << false;
    }

    void goods_code_check()
    {
        QFETCH(QString, typed);
        QFETCH(bool, emptied);

        QVERIFY(shared(false, QStringLiteral("INSERT INTO product (no, descr) VALUES ('A%B', '百分')")));
        const TestDatabase& db = *shared_.db;
        ScriptedSeam& seam = *shared_.seam;
        auto list = open_list(QStringLiteral("productbasicdialog"));
        QVERIFY(list);
        const QStringList table = whole_table(db, QStringLiteral("productbasicdialog"));

        QString after_leaving;
        QString focus_after_leaving;
        QStringList texts_after_leaving;
        QStringList texts_after_f2;
        QString focus_after_f2;
        const EditorRun run = run_editor(seam, list.get(), true, [&](QDialog* d) {
            fill(d, {QStringLiteral("no=") + typed});
            // Tab leaves the field as a user does and sets off the check. The text, the focus and
            // the messages are noted at once, before the second half of the test types over them.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCoreApplication::processEvents();
            after_leaving = control<QLineEdit>(d, QStringLiteral("DBEdit_no"))->text();
            focus_after_leaving = focus_name();
            texts_after_leaving = seam.texts();
            // F2 from the code field with a taken code: nothing saved.
            fill(d, {QStringLiteral("descr=茶"), QStringLiteral("inv_en=TEA"), QStringLiteral("country=臺灣"),
                     QStringLiteral("no=P1")});
            // The code was typed last, so the focus is still in its field and the check on leaving
            // has not yet seen this P1. The other required fields are filled, so nothing but the
            // code can hold back the save.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            // Gives anything F2 has queued time to run, so that a late message or save would show
            // up in the checks below.
            QTest::qWait(50);
            texts_after_f2 = seam.texts();
            focus_after_f2 = focus_name();
        });
        QCOMPARE(after_leaving, emptied ? QString() : typed);
        QCOMPARE(focus_after_leaving, emptied ? QStringLiteral("DBEdit_no") : QStringLiteral("DBEdit_descr"));
        QCOMPARE(texts_after_leaving, QStringList());
        QCOMPARE(texts_after_f2, QStringList());
        QCOMPARE(focus_after_f2, QStringLiteral("DBEdit_no"));
        QVERIFY(run.open_after);
        QCOMPARE(whole_table(db, QStringLiteral("productbasicdialog")), table);
    }

    // A save with the emptied code asks for the code.
    void emptied_goods_code_is_asked_for()
    {
        QVERIFY(shared());
        const TestDatabase& db = *shared_.db;
        ScriptedSeam& seam = *shared_.seam;
        auto list = open_list(QStringLiteral("productbasicdialog"));
        QVERIFY(list);
        const EditorRun run = run_editor(seam, list.get(), true, [&](QDialog* d) {
            // The check already runs inside this call: going on from no to descr leaves the code
            // field, P1 exists, and "p1" is emptied. The rest is typed with the code missing, and
            // the save meets an empty field.
            fill(d, {"no=p1", "descr=茶", "inv_en=TEA", "country=臺灣"});
            click(d, "BitBtn_save");
        });
        QCOMPARE(run.texts, QStringList{"品名代號不能為空！！！"});
        QCOMPARE(run.focus_after, QStringLiteral("DBEdit_no"));
        QCOMPARE(stored_row(db, "productbasicdialog", "p1"), QString());
    }

    // Enter moves from field to field and from the last one to 保存(F2); F2
    // there saves.
    void keys_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("inputs");
        // The controls in the order Enter must reach them, from the code field to the save button.
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("code");

        QTest::newRow("payment term") << "ccbasicdialog" << QStringList{"ccno=zz", "remark=z"}
                                      << QStringList{"DBEdit_ccno", "DBEdit_remark", "BitBtn_save"} << "ZZ";
        QTest::newRow("goods name")
            << "productbasicdialog" << QStringList{"no=Z1", "descr=z", "inv_en=z", "country=z"}
            << QStringList{"DBEdit_no",    "DBEdit_descr",   "DBEdit_inv_en", "DBEdit_price", "DBEdit_unit",
                           "DBEdit_class", "DBEdit_tax_way", "DBEdit_country", "BitBtn_save"}
            << "Z1";
        QTest::newRow("route") << "hubbasicdialog" << QStringList{"hub=Z1", "loc_code=z"}
                               << QStringList{"DBEdit_hub", "DBEdit_station", "DBEdit_loc_code", "BitBtn_save"} << "Z1";
        QTest::newRow("fee name") << "c_feelist_dialog" << QStringList{"feeno=z1", "feename=z"}
                                  << QStringList{"DBEdit_feeno", "DBEdit_feename", "DBCheckBox_way", "DBEdit_remark",
                                                 "BitBtn_save"}
                                  << "Z1";
        QTest::newRow("currency") << "currbasicdialog" << QStringList{"cu_no=zz", "exch=2"}
                                  << QStringList{"DBEdit_cu_no", "DBEdit_cu_name", "DBEdit_exch", "BitBtn_save"}
                                  << "ZZ";
    }

    void keys()
    {
        QFETCH(QString, form);
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, path);
        QFETCH(QString, code);

        QVERIFY(shared());
        const TestDatabase& db = *shared_.db;
        ScriptedSeam& seam = *shared_.seam;
        auto list = open_list(form);
        QVERIFY(list);
        QStringList walked;
        const EditorRun run = run_editor(seam, list.get(), true, [&](QDialog* d) {
            fill(d, inputs);
            // Filling ended in the last field typed, so the focus is put back on the code to walk
            // the whole path from its start.
            field_widget(d, spec_of(form).key)->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            walked << focus_name();
            // Starts at 1 because the first stop has just been noted; each Enter goes to whichever
            // widget has the focus now, so a wrong step shows in every later entry too.
            for (int i = 1; i < path.size(); ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QCoreApplication::processEvents();
                walked << focus_name();
            }
            // The focus is on the save button here, so this shows that F2 works there as well as
            // in a field. The wait lets the save finish before the row is looked up.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            QTest::qWait(50);
        });
        QCOMPARE(walked, path);
        QCOMPARE(run.texts, QStringList());
        QVERIFY(run.open_after);
        QCOMPARE(rows_of_sql(db, QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?")
                                     .arg(spec_of(form).table, spec_of(form).key),
                             {code}),
                 QStringList{"1"});
    }

    // Cancelling, by 取消 or Esc, after typing: an added row is gone from
    // the list and was never on the server; a changed row shows its old
    // values and the server kept them.
    void cancel_leaves_nothing_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<QStringList>("inputs");

        QTest::newRow("payment term added, Esc") << "ccbasicdialog" << true << true << QStringList{"ccno=QQ"};
        QTest::newRow("goods name added, 取消")
            << "productbasicdialog" << true << false << QStringList{"no=Q1", "descr=q"};
        QTest::newRow("route changed, Esc") << "hubbasicdialog" << false << true << QStringList{"station=q"};
        QTest::newRow("fee added, 取消") << "c_feelist_dialog" << true << false << QStringList{"feeno=Q1", "way=x"};
        QTest::newRow("currency changed, 取消") << "currbasicdialog" << false << false << QStringList{"exch=9"};
    }

    void cancel_leaves_nothing()
    {
        QFETCH(QString, form);
        QFETCH(bool, add);
        QFETCH(bool, escape);
        QFETCH(QStringList, inputs);

        QVERIFY(shared());
        const TestDatabase& db = *shared_.db;
        ScriptedSeam& seam = *shared_.seam;
        auto list = open_list(form);
        QVERIFY(list);
        const QStringList table = whole_table(db, form);
        // Taken before the editor opens, to compare every value afterwards; the number of rows
        // alone would not reveal a changed row that kept its typed values in the list.
        const RowSet rows_before = list->ADOQuery->snapshot();
        bool closed = false;
        const EditorRun run = run_editor(seam, list.get(), add, [&](QDialog* d) {
            fill(d, inputs);
            if (escape)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else
                click(d, "BitBtn_close");
            QCoreApplication::processEvents();
            // Noted inside the handler, because run_editor() closes an editor that is still open
            // and the difference could not be seen later.
            closed = !d->isVisible();
        });
        QVERIFY(run.shown);
        QVERIFY(closed);
        QCOMPARE(run.texts, QStringList());
        QCOMPARE(list->ADOQuery->state(), RecordSet::State::Browse);
        const RowSet rows_after = list->ADOQuery->snapshot();
        QCOMPARE(rows_after.row_count(), rows_before.row_count());
        for (int r = 0; r < rows_after.row_count(); ++r)
            for (int f = 0; f < rows_after.fields().size(); ++f)
                QCOMPARE(rows_after.value(r, f), rows_before.value(r, f));
        QCOMPARE(whole_table(db, form), table);
        QCOMPARE(list->focusWidget() ? list->focusWidget()->objectName() : QString(), QStringLiteral("DBEh"));
    }

    // Two stations add the same code at once: both checks find it free; the
    // unique key lets the first insert stand and refuses the second: with
    // the duplicate-key text where the list writes the table, with the
    // taken-code warning (focus in the code) where the procedure writes it.
    // The rival's row stays as it was, and the editor keeps the refused row
    // for another try.
    void two_stations_add_one_code_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("rival");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");

        // The rival stores P5 and the editor sends p5, which the server still refuses as a
        // duplicate, so the unique key disregards case. The message names the code as this station
        // typed it.
        QTest::newRow("goods name: its own text")
            << "productbasicdialog" << QStringList{"no=p5", "descr=甲", "inv_en=A", "country=臺灣"}
            << "INSERT INTO product (no, descr) VALUES ('P5', '對手')" << "P5"
            << "P5|對手|<null>|0.00|<null>|<null>|<null>|<null>" << "品名代號---p5-重復" << error_title;
        QTest::newRow("currency: the taken code")
            << "currbasicdialog" << QStringList{"cu_no=eur", "exch=35"}
            << "INSERT INTO currency (cu_no, exch) VALUES ('EUR', 34)" << "EUR" << "EUR|<null>|34.0000|<null>"
            << "此幣別對本位幣已經存在！！！" << warning_title;
        QTest::newRow("bank: the taken code")
            << "c_banks_dialog" << QStringList{"bank_no=bk7", "bank_nam=甲"}
            << "INSERT INTO banks (bank_no, bank_nam) VALUES ('BK7', '對手')" << "BK7" << "BK7|對手|<null>|0.00"
            << "代號已經存在！！！" << warning_title;
        // For this table the message is the server's own, so the test looks just for the words 重復鍵
        // in it; the other rows compare the whole text.
        QTest::newRow("payment term: the server's text")
            << "ccbasicdialog" << QStringList{"ccno=dp", "remark=甲"}
            << "INSERT INTO cc (ccno, remark) VALUES ('DP', '對手')" << "DP" << "DP|對手|<null>" << "重復鍵"
            << error_title;
    }

    void two_stations_add_one_code()
    {
        QFETCH(QString, form);
        QFETCH(QStringList, inputs);
        QFETCH(QString, rival);
        QFETCH(QString, code);
        QFETCH(QString, stored);
        QFETCH(QString, text);
        QFETCH(QString, title);

        QVERIFY(shared());
        const TestDatabase& db = *shared_.db;
        ScriptedSeam& seam = *shared_.seam;
        auto list = open_list(form);
        QVERIFY(list);
        const int before = list->ADOQuery->record_count();

        // Lives outside the handler, so that waited_on() can still be asked once the editor is
        // closed.
        std::unique_ptr<RivalTransaction> other;
        // A value no refused save leaves behind: if the handler stops before its last line, the
        // check for Insert below fails.
        RecordSet::State state_after = RecordSet::State::Inactive;
        const EditorRun run = run_editor(seam, list.get(), true, [&](QDialog* d) {
            fill(d, inputs);
            // Started after the typing, so the check on leaving the code field has already found
            // the code free. The rival's insert is not yet committed, so the save's own check
            // cannot see it either, and just the unique key is left to decide.
            other = std::make_unique<RivalTransaction>(db, rival);
            QVERIFY(other->wait_started());
            // This click does not return until the server has decided: the insert waits for the
            // rival's open transaction and fails once that commits.
            click(d, "BitBtn_save");
            other->join();
            // Read before run_editor() cancels: the set still being in Insert is what lets the
            // user correct the code and save again.
            state_after = list->ADOQuery->state();
        });
        // Proves that the save really had to wait for the rival. Otherwise the warning could have
        // come from the ordinary taken-code check, and the two would never have met.
        QVERIFY(other && other->waited_on());
        QCOMPARE(run.texts.size(), 1);
        if (text.contains(QStringLiteral("重復鍵")))
            QVERIFY2(run.texts.first().contains(text), qPrintable(run.texts.first()));
        else
            QCOMPARE(run.texts.first(), text);
        QCOMPARE(run.titles, QStringList{title});
        QCOMPARE(run.icons.value(0), title == error_title ? seam::Icon::Critical : seam::Icon::Warning);
        QVERIFY(run.open_after);
        if (title == warning_title)
            QCOMPARE(run.focus_after, QStringLiteral("DBEdit_") + spec_of(form).key);
        QCOMPARE(state_after, RecordSet::State::Insert);
        // Searched in capitals, so a second row "p5" beside P5 would be found too; the single
        // expected row shows that nothing but the rival's insert was stored.
        QCOMPARE(rows_of_sql(db, QStringLiteral("SELECT %1 FROM %2 WHERE upper(%3) = ?")
                                     .arg(as_text(spec_of(form).columns), spec_of(form).table, spec_of(form).key),
                             {code}),
                 QStringList{stored});
        // The refused row was dropped with the editor.
        QCOMPARE(list->ADOQuery->record_count(), before);
    }

    // 刪除 deletes the current row on the server after the question; No
    // keeps it. 刷新 reads what another station stored meanwhile.
    void delete_and_refresh_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("code");
        // What the other station stores between the two looks at the list, run directly on the
        // database.
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("other_code");

        QTest::newRow("payment term") << "ccbasicdialog" << "PP"
                                      << "INSERT INTO cc (ccno, remark) VALUES ('NEW', 'x')" << "NEW";
        QTest::newRow("goods name") << "productbasicdialog" << "P2"
                                    << "INSERT INTO product (no, descr) VALUES ('NEW', 'x')" << "NEW";
        QTest::newRow("route") << "hubbasicdialog" << "H1" << "INSERT INTO hub (hub) VALUES ('NEW')" << "NEW";
        QTest::newRow("fee name") << "c_feelist_dialog" << "F2"
                                  << "INSERT INTO feelist (feeno, feename) VALUES ('NEW', 'x')" << "NEW";
        QTest::newRow("currency") << "currbasicdialog" << "USD"
                                  << "INSERT INTO currency (cu_no, exch) VALUES ('NEW', 1)" << "NEW";
        QTest::newRow("bank") << "c_banks_dialog" << "BK2"
                              << "INSERT INTO banks (bank_no, bank_nam) VALUES ('NEW', 'x')" << "NEW";
    }

    void delete_and_refresh()
    {
        QFETCH(QString, form);
        QFETCH(QString, code);
        QFETCH(QString, other);
        QFETCH(QString, other_code);

        QVERIFY(shared());
        const TestDatabase& db = *shared_.db;
        ScriptedSeam& seam = *shared_.seam;
        auto list = open_list(form);
        QVERIFY(list);
        const QString key = spec_of(form).key;
        const QString count_sql =
            QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(spec_of(form).table, key);

        // 刪除 works on the current row, so the row is chosen first; it stays current after the No
        // and the second click needs no new search.
        QVERIFY(list->ADOQuery->locate(key, code));
        seam.answer(seam::No);
        QTest::mouseClick(list_button(list.get(), "BitBtn_del"), Qt::LeftButton);
        QCOMPARE(seam.texts(), QStringList{"你真的要刪除這條記錄嘛！！！"});
        QCOMPARE(rows_of_sql(db, count_sql, {code}), QStringList{"1"});

        // Cleared so that the next comparison sees one question, not the one already answered with
        // No as well.
        seam.clear();
        seam.answer(seam::Yes);
        QTest::mouseClick(list_button(list.get(), "BitBtn_del"), Qt::LeftButton);
        QCOMPARE(seam.texts(), QStringList{"你真的要刪除這條記錄嘛！！！"});
        QCOMPARE(rows_of_sql(db, count_sql, {code}), QStringList{"0"});
        QVERIFY(!column(list->ADOQuery, key).contains(code));

        QVERIFY(db.exec(other));
        // The list works on the rows it has read: the new row must be missing here, so that its
        // appearance below is due to 刷新 alone.
        QVERIFY(!column(list->ADOQuery, key).contains(other_code));
        seam.clear();
        QTest::mouseClick(list_button(list.get(), "BitBtn_refresh"), Qt::LeftButton);
        QCOMPARE(seam.texts(), QStringList());
        QVERIFY(column(list->ADOQuery, key).contains(other_code));
        // Read again, the list still writes its table.
        QVERIFY(list->ADOQuery->locate(key, other_code));
        seam.answer(seam::Yes);
        QTest::mouseClick(list_button(list.get(), "BitBtn_del"), Qt::LeftButton);
        QCOMPARE(rows_of_sql(db, count_sql, {other_code}), QStringList{"0"});
    }

    // The bank and currency lists write nothing themselves: their lists
    // show what the procedures decided (a new bank's balance 0.00, a
    // changed bank's balance as the server holds it, a currency's isserver),
    // and a row another station deleted meanwhile is refused with its
    // message on a change, and leaves the list on 刪除.
    void procedure_lists_show_the_server()
    {
        end_shared();
        TestDatabase db;
        QVERIFY(db.ok());
        QVERIFY(db.exec(QStringLiteral("UPDATE currency SET isserver = '3' WHERE cu_no = 'USD'")));
        ScriptedSeam seam;
        Session s;
        QVERIFY(s.start(db, seam));
        const auto amount = [](const QVariant& v) {
            const std::optional<Decimal> d = Decimal::from_variant(v);
            return d ? d->to_string() : QStringLiteral("<none>");
        };
        const QString gone = QStringLiteral("此記錄已不存在，請重新刷新！！！");

        auto banks = open_list(QStringLiteral("c_banks_dialog"));
        QVERIFY(banks);
        // The set is not bound to its table, so it cannot write the table itself; saving and
        // deleting have to go through the procedures.
        QVERIFY(!banks->ADOQuery->is_bound());
        EditorRun run = run_editor(seam, banks.get(), true, [&](QDialog* d) {
            fill(d, {QStringLiteral("bank_no=bk9"), QStringLiteral("bank_nam=丙銀行")});
            click(d, "BitBtn_save");
        });
        QCOMPARE(run.texts, QStringList());
        // Found as BK9 though "bk9" was typed, without a refresh: the list has taken over the code
        // as the procedure stored it.
        QVERIFY(banks->ADOQuery->locate(QStringLiteral("bank_no"), QStringLiteral("BK9")));
        QCOMPARE(amount(banks->ADOQuery->field(QStringLiteral("balance"))), QStringLiteral("0.00"));

        // The cashier moved money meanwhile: the change shows the new balance.
        QVERIFY(db.exec(QStringLiteral("UPDATE banks SET balance = 1234.50 WHERE bank_no = 'BK1'")));
        QVERIFY(banks->ADOQuery->locate(QStringLiteral("bank_no"), QStringLiteral("BK1")));
        run = run_editor(seam, banks.get(), false, [&](QDialog* d) {
            fill(d, {QStringLiteral("bank_nam=新名")});
            click(d, "BitBtn_save");
        });
        QCOMPARE(run.texts, QStringList());
        QCOMPARE(amount(banks->ADOQuery->field(QStringLiteral("balance"))), QStringLiteral("1234.50"));
        QCOMPARE(stored_row(db, QStringLiteral("c_banks_dialog"), QStringLiteral("BK1")),
                 QStringLiteral("BK1|新名|111-222-333|1234.50"));

        // Another station deleted BK2.
        QVERIFY(db.exec(QStringLiteral("DELETE FROM banks WHERE bank_no = 'BK2'")));
        // The list has not been read again, so it still holds the row that is gone from the
        // server, and the editor can open on it.
        QVERIFY(banks->ADOQuery->locate(QStringLiteral("bank_no"), QStringLiteral("BK2")));
        run = run_editor(seam, banks.get(), false, [&](QDialog* d) {
            fill(d, {QStringLiteral("bank_nam=x")});
            click(d, "BitBtn_save");
        });
        QCOMPARE(run.texts, QStringList{gone});
        QVERIFY(run.open_after);
        QCOMPARE(stored_row(db, QStringLiteral("c_banks_dialog"), QStringLiteral("BK2")), QString());
        // The refused change leaves the row in the list, which the next step needs: 刪除 must find
        // it there, show the question and then the message, and only then drop it.
        QVERIFY(banks->ADOQuery->locate(QStringLiteral("bank_no"), QStringLiteral("BK2")));
        seam.clear();
        seam.answer(seam::Yes);
        QTest::mouseClick(list_button(banks.get(), "BitBtn_del"), Qt::LeftButton);
        QCOMPARE(seam.texts(), (QStringList{"你真的要刪除這條記錄嘛！！！", gone}));
        QVERIFY(!column(banks->ADOQuery, QStringLiteral("bank_no")).contains(QStringLiteral("BK2")));
        banks.reset();

        auto currencies = open_list(QStringLiteral("currbasicdialog"));
        QVERIFY(currencies);
        QVERIFY(!currencies->ADOQuery->is_bound());
        QVERIFY(currencies->ADOQuery->locate(QStringLiteral("cu_no"), QStringLiteral("USD")));
        run = run_editor(seam, currencies.get(), false, [&](QDialog* d) {
            fill(d, {QStringLiteral("exch=7.5")});
            click(d, "BitBtn_save");
        });
        QCOMPARE(run.texts, QStringList());
        // The row held 3 when the program started; the list shows the 2 the procedure decided, not
        // the value it had read.
        QCOMPARE(currencies->ADOQuery->field(QStringLiteral("isserver")).toString(), QStringLiteral("2"));
        run = run_editor(seam, currencies.get(), true, [&](QDialog* d) {
            fill(d, {QStringLiteral("cu_no=jpy"), QStringLiteral("exch=0.2")});
            click(d, "BitBtn_save");
        });
        QCOMPARE(run.texts, QStringList());
        QVERIFY(currencies->ADOQuery->locate(QStringLiteral("cu_no"), QStringLiteral("JPY")));
        QCOMPARE(currencies->ADOQuery->field(QStringLiteral("isserver")).toString(), QStringLiteral("1"));
        QCOMPARE(stored_row(db, QStringLiteral("currbasicdialog"), QStringLiteral("USD")),
                 QStringLiteral("USD|美元|7.5000|2"));
    }

    // A goods name, route, currency and fee name saved in the editors reach
    // the caches of the next base-data download, and the lookups find them
    // by a code typed in small letters.
    void saved_rows_reach_the_caches()
    {
        end_shared();
        TestDatabase db;
        QVERIFY(db.ok());
        struct Saved {
            QString form;
            QStringList inputs;
            // Number handed to lookup_name() to choose among the caches; it has to fit the form on
            // the same line.
            int type;
            QString key;
            QString name_field;
            // The code in small letters, as a user would type it at the lookup, and the name that
            // must come back for it.
            QString lookup;
            QString name;
        };
        const QList<Saved> saved{
            {"productbasicdialog", {"no=PX1", "descr=高山茶", "inv_en=TEA", "country=臺灣"}, 11, "no", "descr", "px1",
             "高山茶"},
            {"hubbasicdialog", {"hub=RX1", "station=快線", "loc_code=CA1"}, 16, "hub", "station", "rx1", "快線"},
            {"currbasicdialog", {"cu_no=jpy", "cu_name=日圓", "exch=0.2"}, 13, "cu_no", "cu_name", "jpy", "日圓"},
            {"c_feelist_dialog", {"feeno=fx1", "feename=倉租"}, 21, "feeno", "feename", "fx1", "倉租"},
        };
        {
            // The first program lives in this block only. Its end closes the session before the
            // second login, so the lookups below cannot be served by anything the first one kept
            // in its lists.
            ScriptedSeam seam;
            Session s;
            QVERIFY(s.start(db, seam));
            for (const Saved& one : saved) {
                auto list = open_list(one.form);
                QVERIFY(list);
                const EditorRun run = run_editor(seam, list.get(), true, [&](QDialog* d) {
                    fill(d, one.inputs);
                    click(d, "BitBtn_save");
                });
                QCOMPARE(run.texts, QStringList());
            }
        }
        reset_login_state();
        ScriptedSeam seam;
        Session s;
        // This start passes true for `update`, the one place that does, so the base data is
        // downloaded after the rows were saved and the caches are filled from the server.
        QVERIFY(s.start(db, seam, true));
        for (const Saved& one : saved) {
            Tlink_masterdata link;
            RecordSet* source = nullptr;
            QString result;
            link.lookup_name(one.lookup, result, false, one.name_field, one.key, one.type, source);
            // Checked before the name: a null source means that no cached set answered, which is a
            // different failure from a row missing in the set.
            QVERIFY2(source, qPrintable(one.form));
            QCOMPARE(result, one.name);
        }
    }
};

// Creates a QApplication, which the dialogs, the focus and the simulated keys and clicks need.
QTEST_MAIN(tst_codetables)
#include "tst_codetables.moc"
