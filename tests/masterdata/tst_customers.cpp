// The customer file against the test network after a real login: the
// window from the menu in both modes, the standard and the temporary file,
// the search with every choice (restricted users, hostile texts), the editor
// adding, changing, copying and converting customers, deleting, and what two
// workstations at once do to each other; the save procedures called as a
// station calls them.
//
// Fixture customers (besides CA1 of NA0, NA3 the agent station's own account
// and CB1 of NB0): Q'1, P%1, U_1, B\1 of NA0, U_2 (agent) and ZH1 of NA2;
// B\1 and ZH1 are public customers. The temporary file holds T1 (NA0), T2
// (NA2, agent) and CA1 (a code the standard file has).

#include "custfile.h"
#include "d_insertcust.h"
#include "datagrid.h"
#include "formregistry.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "mainfrm.h"
#include "mainmenu.h"
#include "o_addcust_newdlg.h"
#include "o_custfrm.h"
#include "apppath.h"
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
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Title of the boxes that refuse a save, and also of those that report a finished copy or
// conversion, so a title alone does not tell success from refusal. Server errors are compared with
// 錯誤 instead.
const QString title_warning = QStringLiteral("警告");
// Matched with contains(), not for equality, because the message around it may carry more text.
const QString stale_text = QStringLiteral("記錄已被其他用戶修改或刪除");

const Attempt admin{"ADM", "adm1"};   // ADMIN at NA2 (type 2): every station
const Attempt clerk{"CLK", "clk1"};   // CLERK at NA0 (type 0): NA0 only
const Attempt agent{"AGT", "agt1"};   // AGENT at NA3, whose own account is NA3

// The rows of a statement run as the superuser, each row's values joined by
// "|" (NULL as "<null>"); an error as its one row.
QStringList rows_of_sql(const TestDatabase& db, const QString& sql, const QVariantList& values = {})
{
    // Gives each call a connection name of its own. addDatabase() with a name already in use would
    // replace that connection, so the counter must keep rising for the life of the process.
    static int counter = 0;
    const QString name = QStringLiteral("tst_customers.superuser.%1").arg(++counter);
    QStringList out;
    {
        // The connection and the query live in this inner block so that both are destroyed before
        // removeDatabase() below. Qt complains of a connection still in use when a QSqlDatabase or
        // QSqlQuery on it is alive at that moment.
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        // A failed connection becomes a row of text instead of an empty list, so a comparison
        // fails with the reason in view and is not mistaken for "no such row".
        if (!ServerLink::open(c, db.superuser_spec(), nullptr)) {
            out << QStringLiteral("ERROR cannot connect");
        } else {
            QSqlQuery q(c);
            q.prepare(sql);
            for (const QVariant& v : values)
                q.addBindValue(v);
            if (!q.exec())
                out << QStringLiteral("ERROR ") + q.lastError().text();
            // After a failed exec() the query is not active and next() gives false at once, so the
            // error stays the one row returned.
            while (q.next()) {
                QStringList row;
                // isNull() is asked first because toString() turns both NULL and an empty text
                // into "". The tests depend on the difference: a customer saved with a short name
                // alone reads back as S1|短|<null>|false|0.00.
                for (int i = 0; i < q.record().count(); ++i)
                    row << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
                out << row.join(QLatin1Char('|'));
            }
        }
        c.close();
    }
    // Frees the name and the server connection. Callers run many small statements in one test, and
    // each would otherwise leave a connection behind.
    QSqlDatabase::removeDatabase(name);
    return out;
}

// Columns of one customer of a file, joined by "|"; empty when it is not
// there.
QString stored(const TestDatabase& db, const QString& table, const QString& clno, const QString& columns)
{
    // Table and columns are pasted in because names cannot be bound; the code is bound, so Q'1
    // needs no doubling of its quote. The alias t lets a caller ask for t::text, the whole row as
    // one text, to prove that nothing in it changed.
    return rows_of_sql(db, QStringLiteral("SELECT %1 FROM %2 t WHERE t.clno = ?").arg(columns, table), {clno})
        .join(QLatin1Char('\n'));
}

int count_of(const TestDatabase& db, const QString& table)
{
    // An error row such as "ERROR ..." is no number and toInt() makes it 0, so a statement that
    // fails reads as an empty table here.
    return rows_of_sql(db, QStringLiteral("SELECT count(*) FROM %1").arg(table)).value(0).toInt();
}

bool add_fixture_customers(const TestDatabase& db)
{
    // The codes and short names carry a quote, %, _ and a backslash on purpose, and AxB exists
    // beside A_B so that the _ wildcard has a second name to hit. Never put .arg() on this text:
    // the customer code P%1 would be taken for a placeholder. With the three customers a new test
    // database has, the standard file then holds nine. The second insert runs only when the first
    // succeeded.
    return db.exec(QStringLiteral(
               "INSERT INTO cust (clno, cname, chname, caddr, phone, ctc_sale, loc_code, isagent, iscommon, "
               "susp_date, agree_date) VALUES "
               "('Q''1', 'O''K行', 'O''K行有限公司', '臺北市丁路1號', '02-2000-0001', '丁先生', 'NA0', false, false, "
               "'2100-01-01', '2024-01-01'), "
               "('P%1', '100%純', '百分百有限公司', '臺北市戊路2號', '02-2000-0002', '戊小姐', 'NA0', false, false, "
               "'2100-01-01', '2024-01-01'), "
               "('U_1', 'A_B', 'AB商行', '臺北市己路3號', '02-2000-0003', '己先生', 'NA0', false, false, "
               "'2100-01-01', '2024-01-01'), "
               "('U_2', 'AxB', 'AxB商行', '臺中市庚路4號', '04-2000-0004', '庚小姐', 'NA2', true, false, "
               "'2100-01-01', '2024-01-01'), "
               "('B\\1', 'C:\\x', '反斜線商行', '臺北市辛路6號', '02-2000-0006', '辛小姐', 'NA0', false, true, "
               "'2100-01-01', '2024-01-01'), "
               "('ZH1', '乙丙', '乙丙有限公司', '高雄市乙路5號', '07-5555-0005', '王先生', 'NA2', false, true, "
               "'2100-01-01', '2024-01-01')"))
        && db.exec(QStringLiteral(
               "INSERT INTO cust_temp (clno, cname, chname, caddr, phone, ctc_sale, loc_code, isagent, remark5, "
               "cname1, balance1, susp_date, agree_date) VALUES "
               "('T1', '臨一', '臨時客戶一', '臺北市臨路1號', '02-9000-0001', '臨先生', 'NA0', false, '請走後門', "
               "'舊名', 12.50, '2100-01-01', '2024-02-01'), "
               "('T2', '臨二', '臨時客戶二', '臺中市臨路2號', '04-9000-0002', '臨小姐', 'NA2', true, NULL, NULL, 0, "
               "'2100-01-01', '2024-02-02'), "
               "('CA1', '重號', '重號客戶', '臺北市重路3號', '02-9000-0003', '重先生', 'NA0', false, NULL, NULL, 0, "
               "'2100-01-01', '2024-02-03')"));
}

QStringList all_standard()
{
    // Written in the order that sort() gives, because QCOMPARE on lists compares position by
    // position. A customer added to the fixture must be added here too, and the fixed totals in
    // the tests (9 standard, 12 in both files) move with it.
    return {"B\\1", "CA1", "CB1", "NA3", "P%1", "Q'1", "U_1", "U_2", "ZH1"};
}

QStringList sorted(QStringList list)
{
    // The list came by value, so the sort works on a copy and the caller's list keeps its order.
    list.sort();
    return list;
}

bool activate(QWidget* window)
{
    // Focus can be read and keys land as for a user only in the active window: without one,
    // QApplication::focusWidget() is null and focus_name() would give an empty name. The result is
    // false when the window does not become active in time.
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

template <class W>
W* control(QWidget* d, const QString& name)
{
    // Searches at any depth and by exact, case-sensitive name; W = QWidget accepts whatever kind
    // of control bears it. A missing one is named in the log and comes back as null, so callers
    // that go on using it check first.
    W* w = d->findChild<W*>(name);
    if (!w)
        qWarning("no control %s", qPrintable(name));
    return w;
}

// A toolbar button of the customer window.
QPushButton* tool(QWidget* form, const char* name)
{
    // Looks for the panel among the window's own children only, so a panel of the same name deeper
    // inside is not taken. The button itself may lie at any depth in the panel.
    QWidget* bar = form->findChild<QWidget*>(QStringLiteral("Panel5"), Qt::FindDirectChildrenOnly);
    return bar ? bar->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
}

QString focus_name()
{
    QWidget* f = QApplication::focusWidget();
    // In an editable combo box it is the inner line edit that holds the focus, and the tests know
    // the combo box by its name. So a focus widget whose parent is a combo box is reported as that
    // combo box.
    if (f && f->parentWidget() && qobject_cast<QComboBox*>(f->parentWidget()))
        f = f->parentWidget();
    return f ? f->objectName() : QString();
}

// Into the box as the user gets there (Tab), its text replaced by typing;
// a check box is ticked ("1") or not ("0").
void type_into(QWidget* field, const QString& text)
{
    // A click toggles, so the box is clicked only when its state differs from the one wanted.
    // Asking for "1" on a ticked box leaves it ticked.
    if (auto* box = qobject_cast<QCheckBox*>(field)) {
        if (box->isChecked() != (text == QLatin1String("1")))
            QTest::mouseClick(box, Qt::LeftButton);
        return;
    }
    field->setFocus(Qt::TabFocusReason);
    auto* edit = qobject_cast<QLineEdit*>(field);
    // Keys go to the combo box's own line edit. A combo box that cannot be edited has none, and
    // the check below then fails. A failed QVERIFY leaves only this helper: the test is marked
    // failed but its caller runs on.
    if (auto* combo = qobject_cast<QComboBox*>(field))
        edit = combo->lineEdit();
    QVERIFY(edit);
    edit->selectAll();
    // Backspace is sent for an empty text as well, so {"Edit_balance", ""} means "clear this box"
    // and not "leave it alone".
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Whatever the box still holds after Backspace, such as the fixed characters of an input mask,
    // is selected again, so the first typed character replaces it instead of joining it.
    edit->selectAll();
    if (!text.isEmpty())
        type_text(edit, text);
}

using Typing = QList<std::pair<QString, QString>>;

void fill(QWidget* d, const Typing& typing)
{
    // The boxes are typed in list order and a name may occur twice, the later text winning.
    // save_refusals_data() builds on that: R1 is typed into Edit_clno first and then overwritten
    // by the three blanks of the row under test. Moving on to the next box also makes the previous
    // one lose the focus, which runs its own checks.
    for (const auto& [name, text] : typing) {
        QWidget* field = control<QWidget>(d, name);
        QVERIFY2(field, qPrintable(name));
        type_into(field, text);
    }
}

void click(QWidget* d, const char* button)
{
    QPushButton* b = control<QPushButton>(d, QLatin1String(button));
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
    // Lets events that the click queued run before the caller reads visibility, focus or box
    // texts.
    QCoreApplication::processEvents();
}

QStringList codes(const RecordSet* rows)
{
    QStringList out;
    // is_active() is asked before record_count(), so a closed list gives no codes and its rows are
    // not touched. The codes come in the order of the list; callers that compare sets sort them.
    for (int i = 0; rows->is_active() && i < rows->record_count(); ++i)
        out << rows->value(i, QStringLiteral("clno")).toString();
    return out;
}

QString count_label(QWidget* form)
{
    return control<QLabel>(form, QStringLiteral("Label_num"))->text();
}

// A logged-in user; the main window only when asked for.
struct Session : ProgramSession {
    // A reference, not a copy: the database object must outlive the session. The tests declare the
    // database first, then the seam, the session and the window, and C++ destroys them in the
    // reverse order.
    const TestDatabase& db;
    explicit Session(const TestDatabase& database) : db(database) {}
    bool start(ScriptedSeam& seam, const Attempt& who, bool with_window = false)
    {
        // Without the main window a test drives the customer window alone. The menu test asks for
        // it, because it needs the menu and the MDI area.
        Options options;
        options.with_window = with_window;
        return ProgramSession::start(db, seam, who, options);
    }
};

// The customer window as the menu makes it (a window of its own here).
std::unique_ptr<To_custForm> open_form(int mode)
{
    // The window comes from the same registry by form name, so a form that is not registered under
    // that name, or is of another class, ends as null. Mode 1 gives the management window (its
    // caption is caption_manage), and the tests that need a window without editing pass 2.
    std::unique_ptr<To_custForm> form(
        qobject_cast<To_custForm*>(form_registry::create(To_custForm::form_name, FormArgs{mode, {}, {}, nullptr})));
    if (!form)
        return form;
    form->show();
    // A window that never shows up on the screen is destroyed and null returned, so the caller's
    // QVERIFY(form) stops the test before any click is sent to it.
    if (!QTest::qWaitForWindowExposed(form.get()))
        form.reset();
    return form;
}

// Half of it is filled inside the dialog (shown, focus) and half after the dialog has ended
// (codes, count, texts, list_active). When the dialog never opened, shown stays false while the
// second half still describes the list as it stands.
struct SearchRun {
    bool shown = false;
    QStringList codes;  // sorted
    QString count;
    QStringList texts;
    QString focus;
    bool list_active = false;
};

// 查找: the radio button clicked, the boxes typed, 查找 clicked.
SearchRun search(ScriptedSeam& seam, To_custForm* form, const QString& radio, const Typing& boxes = {})
{
    SearchRun run;
    // Drops messages of earlier steps, so texts holds what this search said and nothing else.
    seam.clear();
    // Registered before the button is clicked, because it has to act while the dialog that the
    // click opens is up. It writes to locals by reference, which works since the click below ends
    // before this function does.
    seam.on_dialog([&](QDialog* d) {
        run.shown = true;
        activate(d);
        auto* r = control<QRadioButton>(d, radio);
        // A restricted user has some choices switched off. The click is then left out and the
        // dialog searches with the choice it already had.
        if (r && r->isEnabled())
            QTest::mouseClick(r, Qt::LeftButton);
        // The boxes come after the radio button because choosing one moves the focus to its box.
        // Typing first and choosing afterwards would put the focus somewhere else than a user has
        // it when he clicks 查找.
        fill(d, boxes);
        click(d, "BitBtn_save");
        // Taken after the click, so it shows where a refused search sent the user.
        // search_with_an_empty_box() compares it with the box that was left empty.
        run.focus = focus_name();
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(tool(form, "BitBtn_find"), Qt::LeftButton);
    // Read from the window's list, not from the dialog, and sorted, so the expected codes do not
    // depend on the order in which the server returns rows.
    run.codes = sorted(codes(form->ADOQuery));
    run.count = count_label(form);
    run.texts = seam.texts();
    run.list_active = form->ADOQuery->is_active();
    return run;
}

// What a run of the editor left behind.
struct EditorRun {
    // Starts out false and empty, so a run whose dialog never opened or never loaded fails on
    // shown, on the caption or on the loaded texts, not on stale values of an earlier run.
    bool shown = false;
    QString caption;
    QString focus_at_load;
    bool clno_enabled = false;
    bool station_enabled = false;
    QMap<QString, QString> loaded;  // box texts when loaded
    bool open_after = false;
    // Empty when the focus is not inside the dialog, which is the normal case once a successful
    // save has closed it.
    QString focus_after;
    QMap<QString, QString> after;  // box texts after the last save
    QStringList texts;
    QStringList titles;
};

// The names must match the controls letter for letter, mixed case included. A box that is not
// listed here is missing from the maps, and value() then gives an empty text that equals an
// expected "". Add a box here before a test checks it.
const QStringList shown_boxes{"Edit_clno",       "Edit_cname",  "edit_stat",      "Edit_chname",
                              "edit_sector",     "datetime_ok", "time_ok",        "edit_account",
                              "ComboBox_BILL_CYCLE", "Edit_PAYTERM", "Edit_DISCNT", "Edit_discnt_out",
                              "Edit_balance",    "Combobox_pickuparea", "Edit_INVADDR", "Edit_remark"};

QString box_text(QWidget* d, const QString& name)
{
    QWidget* w = control<QWidget>(d, name);
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText();
    // For a box with an input mask text() leaves the blanks out, so displayText() is read to get
    // what the user sees, for example 00:00. A box without a mask gives its plain text, padding
    // included: a payment term of 0 reads as fifteen blanks and a 0.
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->inputMask().isEmpty() ? edit->text() : edit->displayText();
    // The same "1" and "0" that type_into() accepts, so what is read from a check box can be typed
    // back.
    if (auto* check = qobject_cast<QCheckBox*>(w))
        return check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    return {};
}

QMap<QString, QString> box_texts(QWidget* d)
{
    QMap<QString, QString> texts;
    for (const QString& name : shown_boxes)
        texts[name] = box_text(d, name);
    return texts;
}

// Opens the editor with `button`, waits for its boxes, types `typing` and
// clicks 保存, then for each of `more` (while the dialog is open) types it
// and saves again, and closes the dialog with 取消 when it is still open.
EditorRun run_editor(ScriptedSeam& seam, To_custForm* form, const char* button, const Typing& typing,
                     const std::function<void(QDialog*)>& before_save = {}, const QList<Typing>& more = {})
{
    EditorRun run;
    // The messages of earlier runs are dropped, so a test may call the editor several times and
    // compare the texts of each run by themselves.
    seam.clear();
    seam.on_dialog([&](QDialog* d) {
        run.shown = true;
        activate(d);
        auto* editor = qobject_cast<To_addcust_newdialog*>(d);
        // The boxes get their values after the dialog is already on the screen. Reading or typing
        // before boxes_loaded() is true would meet empty boxes, and the load could then overwrite
        // what was typed. After thirty seconds the run is given up with a warning and the
        // remaining members keep their defaults.
        if (!editor || !QTest::qWaitFor([&] { return editor->boxes_loaded(); }, 30000)) {
            qWarning("the editor did not load its boxes");
            return int(QDialog::Rejected);
        }
        run.caption = d->windowTitle();
        run.focus_at_load = focus_name();
        run.clno_enabled = control<QWidget>(d, "Edit_clno")->isEnabled();
        run.station_enabled = control<QWidget>(d, "edit_stat")->isEnabled();
        // Taken before the first key, so it shows the values the dialog offered and not the ones
        // the test typed.
        run.loaded = box_texts(d);
        fill(d, typing);
        // The place for another workstation to act: the editor has read its row and the user has
        // typed, but nothing has been saved. The tests of stale rows and of the race for one code
        // hang on this exact moment.
        if (before_save)
            before_save(d);
        click(d, "BitBtn_save");
        // Further saves go into the same open dialog. add_customers() enters a second customer
        // this way, and copy_a_customer() corrects a refused code. When a save closed the dialog
        // the rest is skipped, since there is nothing left to type into.
        for (const Typing& next : more) {
            if (!d->isVisible())
                break;
            fill(d, next);
            click(d, "BitBtn_save");
        }
        // Must be read before the cancel click below, which would make every run look closed.
        run.open_after = d->isVisible();
        QWidget* focus = QApplication::focusWidget();
        // After the dialog has closed the focus may be in the customer window, whose control names
        // would be misleading here. Only a control inside the dialog counts.
        run.focus_after = focus && d->isAncestorOf(focus) ? focus_name() : QString();
        run.after = box_texts(d);
        if (d->isVisible())
            click(d, "BitBtn_close");
        return d->result();
    });
    QTest::mouseClick(tool(form, button), Qt::LeftButton);
    // Read after the dialog has ended, so a message shown on or after its closing is included.
    // texts and titles have one entry for each message, in the same order.
    run.texts = seam.texts();
    for (const ShownMessage& m : seam.messages())
        run.titles << m.title;
    return run;
}

Typing complete_customer(const QString& clno)
{
    // A value for nearly each box, several in a form that the editor must turn into another: "12 4
    // 6 " is stored as 1-2- -4- -6- , "0930" as 09:30, "pp" as PP and "5000" as 5000.00. The
    // station is left out on purpose, so the stored one shows what the editor offered. The credit
    // tick comes with a limit above 0, because a limit of 0 would be refused.
    return {{"Edit_clno", clno},
            {"Edit_cname", "新客"},
            {"Edit_chname", "新客有限公司"},
            {"Edit_ENAME1", "New Client"},
            {"Edit_CADDR", "臺北市新路1號"},
            {"edit_sector", "SA1"},
            {"datetime_ok", "12 4 6 "},
            {"time_ok", "0930"},
            {"Edit_phone", "02-3000-0001"},
            {"Edit_CTC_SALE", "新先生"},
            {"edit_account", "SA2"},
            {"Edit_INVTITLE", "新客有限公司"},
            {"Edit_INVNO", "12345678"},
            {"ComboBox_BILL_CYCLE", "pp"},
            {"Edit_PAYTERM", "30"},
            {"Edit_DISCNT", "1001"},
            {"CheckBox_QUOTYPE", "1"},
            {"Edit_balance", "5000"},
            {"Combobox_pickuparea", "PA1"},
            {"Edit_PayDate", "每月25日"},
            {"CheckBox_isagent", "1"},
            {"CheckBox_isinvoice", "1"},
            {"Edit_remark", "備注"}};
}

// The expected rows in add_customers() list their values in this order; a column added or moved
// here shifts them all. balance is cast to text so that the two decimals show, as in 5000.00.
const QString row_columns = QStringLiteral(
    "t.clno, t.cname, t.chname, t.ename1, t.caddr, t.loc_code, t.sector, t.dayofweek, t.redytime, t.phone, "
    "t.ctc_sale, t.account, t.invtitle, t.invno, t.bill_cycle, t.payterm, t.discnt, t.quotype, t.balance::text, "
    "t.pickuparea, t.paydate, t.isagent, t.iscommon, t.isinvoice, t.remark, t.discnt_out, t.lano, t.ename2");

// Another workstation storing customer `clno` at the same moment: its insert
// is made but not committed when the editor saves, and commits once the
// editor's own insert waits for it.
std::unique_ptr<RivalTransaction> rival_insert(const TestDatabase& db, const QString& clno)
{
    // The statement is handed over as finished text, so a quote in the code has to be doubled: Q'1
    // becomes Q''1. The short name 對手 marks the row as the rival's, which lets a test see who won.
    QString quoted = clno;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return std::make_unique<RivalTransaction>(
        db, QStringLiteral("INSERT INTO cust (clno, cname, loc_code) VALUES ('%1', '對手', 'NA0')").arg(quoted));
}


// The window on the temporary file with every row of it listed.
void list_temporary_file(ScriptedSeam& seam, To_custForm* form)
{
    // The button toggles between the files, so the window must be on the standard file when this
    // is called; the next check catches the opposite. The three codes exist only after
    // add_fixture_customers().
    QTest::mouseClick(tool(form, "BitBtn_temp"), Qt::LeftButton);
    QVERIFY(!form->standard_file);
    const SearchRun run = search(seam, form, "Radio_5");
    QCOMPARE(run.codes, (QStringList{"CA1", "T1", "T2"}));
}

}  // namespace

// QTest::addColumn() and QFETCH need the type to be known to Qt's meta type system. The macro
// specialises a Qt template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Typing)

class tst_customers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        // When this check fails in initTestCase(), Qt Test runs none of the test functions. A
        // missing server is thus reported once, with its reason, and not by each test.
        QVERIFY2(testserver::available(&why), qPrintable(why));
        for (const char* name : {"QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS"})
            qunsetenv(name);
    }

    // Runs before each test function and each data row. The login state is global to the program,
    // so without this the offline flag that offline_add_opens_nothing() sets would reach whatever
    // runs next.
    void init() { reset_login_state(); }

    // 客戶資料管理 and 客戶資料查詢 open the window by its form name and
    // mode, on the standard file, empty, with the toolbar of the file and
    // the mode; the button rights (none delivered) change nothing.
    void menu_opens_the_window_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("enabled");
        // What both modes allow. BitBtn_convert is in neither row, because converting makes sense
        // only from the temporary file and the window opens on the standard one. The rows are not
        // in sorted order; the comparison sorts them.
        const QStringList always{"BitBtn_find", "BitBtn_custch", "BitBtn_info", "BitBtn_select", "BitBtn_close"};
        QTest::newRow("management") << "N121" << "客戶資料管理"
                                    << (QStringList{"BitBtn_add", "BitBtn_edit", "BitBtn_copy", "BitBtn_delete",
                                                    "BitBtn_excel", "BitBtn_temp"}
                                        + always);
        QTest::newRow("query") << "N122" << "客戶資料查詢" << always;
    }

    void menu_opens_the_window()
    {
        QFETCH(QString, item);
        QFETCH(QString, caption);
        QFETCH(QStringList, enabled);
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, admin, true));
        Tmainform* w = s.window.get();
        // Triggering a disabled action does nothing, so a missing right would show up below as a
        // window that never came. Asking here names the real cause.
        QVERIFY(w->menu->item_enabled(item));
        w->menu->item(item)->trigger();
        // Polls until the sub-window is there, since it need not exist yet when trigger() returns.
        QTRY_COMPARE(w->MdiArea->subWindowList().size(), 1);
        auto* form = qobject_cast<To_custForm*>(w->MdiArea->subWindowList().first()->widget());
        QVERIFY(form);
        QCOMPARE(form->objectName(), QStringLiteral("o_custForm"));
        QCOMPARE(form->windowTitle(), caption);
        QVERIFY(form->standard_file);
        // Opening the window runs no search: the list is closed and the count is 0 until the user
        // searches.
        QVERIFY(!form->ADOQuery->is_active());
        QCOMPARE(count_label(form), QStringLiteral("0"));
        QCOMPARE(seam.texts(), QStringList());

        const auto toolbar = [&] {
            QStringList shown;
            QStringList on;
            QWidget* bar = form->findChild<QWidget*>(QStringLiteral("Panel5"), Qt::FindDirectChildrenOnly);
            QList<QPushButton*> buttons = bar->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
            // findChildren() follows the order of the object tree. Sorting by x gives the buttons
            // as the user sees them from left to right, which is what the expected order
            // describes.
            std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
            for (QPushButton* b : buttons) {
                // isVisibleTo() asks whether the button would show when the form does, so the
                // answer does not depend on the state of the form or of the windows around it.
                if (!b->isVisibleTo(form))
                    continue;
                shown << b->objectName() + QLatin1Char('=') + b->text();
                if (b->isEnabled())
                    on << b->objectName();
            }
            on.sort();
            return std::make_pair(shown, on);
        };
        const QStringList order{"BitBtn_add=新增",    "BitBtn_edit=修改",   "BitBtn_copy=复制",
                                "BitBtn_delete=刪除", "BitBtn_excel=EXCEL", "BitBtn_find=查找",
                                "BitBtn_custch=取貨地", "BitBtn_info=信息", "BitBtn_convert=轉檔",
                                "BitBtn_temp=臨時檔", "BitBtn_select=選擇", "BitBtn_close=關閉"};
        // The same full row is expected in both modes: a button that the mode does not allow is
        // greyed, not hidden. The enabled ones are compared separately.
        QCOMPARE(toolbar().first, order);
        QCOMPARE(toolbar().second, sorted(enabled));
        // The button rights are applied by a timer after the window has opened. The enabled set is
        // checked before and again after the timer stops, so a right that switched a button on or
        // off would be seen.
        QVERIFY(QTest::qWaitFor([&] { return !form->Timer_stagg_control->isActive(); }, 30000));
        QCOMPARE(toolbar().second, sorted(enabled));

        auto* grid = form->findChild<DataGrid*>(QStringLiteral("DBEh"));
        QStringList shown;
        for (int i = 0; i < grid->column_count(); ++i)
            if (grid->column(i).visible)
                shown << grid->column(i).title;
        QCOMPARE(shown, (QStringList{"客戶代號", "簡稱", "中文全稱", "代理", "公共客戶", "是否開發票", "所屬站點",
                                     "調派外務員", "周叫件日", "可收件時間", "中文地址", "電話", "業務部聯絡人",
                                     "付款期限", "出賬日期", "報價檔號", "啟用信用額度", "信用額度", "余額",
                                     "暫停日期", "簽約時間", "備注"}));
        QStringList radios;
        for (QRadioButton* r : form->radios())
            if (r->isVisibleTo(form))
                radios << r->text();
        QCOMPARE(radios, (QStringList{"客戶代號", "簡    稱", "地    址", "聯 絡 人", "電    話"}));
        // Stands in the same order as the radio captions just compared, from 客戶代號 with clno to 電
        // 話 with phone. The first list holds captions and the second field names, so a change of
        // one needs the other changed in step.
        QCOMPARE(form->search_fields, (QStringList{"clno", "cname", "caddr", "ctc_sale", "phone"}));

        // A second window of the same item is not opened.
        w->menu->item(item)->trigger();
        // Gives a second window the chance to appear before the count is taken; without it a
        // window created late would go unnoticed.
        QCoreApplication::processEvents();
        QCOMPARE(w->MdiArea->subWindowList().size(), 1);
    }

    // The window opens with the columns saved under the standard file's
    // caption, whatever caption its mode then gives it.
    void saved_columns_of_the_standard_file()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, admin));
        // Must be written before the window is opened, as the window takes its columns from it
        // then. Opening for writing alone empties the file first, so earlier contents do not mix
        // in.
        QFile ini(app_dir() + QStringLiteral("/fieldtype.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Two sections with different columns show which caption was used as the key. Under the
        // standard file's caption three columns are saved, under the management caption just 備注.
        // The blanks around 簡稱 check that names are trimmed.
        ini.write(QStringLiteral("[客戶資料(標準檔)]\n客戶資料(標準檔)=客戶代號; 簡稱 ;余額\n"
                                 "[客戶資料管理]\n客戶資料管理=備注\n")
                      .toUtf8());
        ini.close();
        auto form = open_form(1);
        QVERIFY(form);
        auto* grid = form->findChild<DataGrid*>(QStringLiteral("DBEh"));
        QStringList shown;
        for (int i = 0; i < grid->column_count(); ++i)
            if (grid->column(i).visible)
                shown << grid->column(i).field;
        // 余額 in the file is the title of the column balance1, not of the credit limit, so titles
        // are turned into the right fields.
        QCOMPARE(shown, (QStringList{"clno", "cname", "balance1"}));
        QCOMPARE(form->windowTitle(), To_custForm::caption_manage);
    }

    // 臨時檔 / 標準檔 turn the window to the other file: the list empties,
    // the caption, the button's caption, 新增, 复制 and 轉檔 follow; a search
    // then lists the file shown.
    void switching_files()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        QVERIFY(add_fixture_customers(db));
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, admin));
        auto form = open_form(1);
        QVERIFY(form);
        // Fills the list first. On a list that was never opened the emptying by the switch could
        // not be told from doing nothing.
        QCOMPARE(search(seam, form.get(), "Radio_5").codes, all_standard());

        // The caption, the switch button's own text, whether 新增, 复制 and 轉檔 are enabled, and
        // whether the list is open, in that order; the flags come as "1" and "0". One comparison
        // then shows all that must change together.
        const auto state = [&] {
            return QStringList{form->windowTitle(), tool(form.get(), "BitBtn_temp")->text(),
                               QString::number(tool(form.get(), "BitBtn_add")->isEnabled()),
                               QString::number(tool(form.get(), "BitBtn_copy")->isEnabled()),
                               QString::number(tool(form.get(), "BitBtn_convert")->isEnabled()),
                               QString::number(form->ADOQuery->is_active())};
        };
        QTest::mouseClick(tool(form.get(), "BitBtn_temp"), Qt::LeftButton);
        // The button names the file it would lead to, so it reads 標準檔 while the temporary file is
        // shown. Adding and copying are off there, and converting is on.
        QCOMPARE(state(), (QStringList{"客戶資料(臨時檔)", "標準檔", "0", "0", "1", "0"}));
        QVERIFY(!form->standard_file);
        const SearchRun temp = search(seam, form.get(), "Radio_5");
        QCOMPARE(temp.codes, (QStringList{"CA1", "T1", "T2"}));
        QCOMPARE(temp.count, QStringLiteral("3"));
        // The temporary file is written in its own table.
        QVERIFY(form->ADOQuery->is_bound());
        QCOMPARE(form->ADOQuery->binding().table, QStringLiteral("cust_temp"));

        QTest::mouseClick(tool(form.get(), "BitBtn_temp"), Qt::LeftButton);
        // Coming back gives the caption of the standard file and not the one the window had on
        // opening. The list is closed again, so rows of the temporary file cannot be edited as
        // standard ones.
        QCOMPARE(state(), (QStringList{"客戶資料(標準檔)", "臨時檔", "1", "1", "0", "0"}));
        QVERIFY(form->standard_file);
        QCOMPARE(search(seam, form.get(), "Radio_5").codes, all_standard());
        QCOMPARE(form->ADOQuery->binding().table, QStringLiteral("cust"));
    }

    // The buttons that need a row do nothing on a list no search filled.
    void buttons_need_a_row()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, admin));
        auto form = open_form(1);
        QVERIFY(form);
        seam.clear();
        for (const char* b : {"BitBtn_edit", "BitBtn_copy", "BitBtn_delete", "BitBtn_custch", "BitBtn_info",
                              "BitBtn_excel"})
            QTest::mouseClick(tool(form.get(), b), Qt::LeftButton);
        // 轉檔 is enabled on the temporary file alone, so the window has to change files before a
        // click on it means anything.
        QTest::mouseClick(tool(form.get(), "BitBtn_temp"), Qt::LeftButton);
        QTest::mouseClick(tool(form.get(), "BitBtn_convert"), Qt::LeftButton);
        QCOMPARE(seam.dialogs(), QStringList());
        QCOMPARE(seam.texts(), QStringList());
    }

    // Every choice of the search, for a user who sees every station and for
    // one restricted to his own, with texts that a query built by pasting
    // would take for its own syntax.
    void search_choices_data()
    {
        QTest::addColumn<Attempt>("login");
        QTest::addColumn<bool>("standard");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<Typing>("boxes");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("all") << admin << true << "Radio_5" << Typing{} << all_standard();
        QTest::newRow("all of the temporary file") << admin << false << "Radio_5" << Typing{}
                                                   << QStringList{"CA1", "T1", "T2"};
        // Codes and stations are compared trimmed and without regard to case: " na0 " finds the
        // five customers of NA0.
        QTest::newRow("station, any case, blanks")
            << admin << true << "Radio_1" << Typing{{"Edit_stano", " na0 "}}
            << QStringList{"B\\1", "CA1", "P%1", "Q'1", "U_1"};
        QTest::newRow("code, any case, blanks") << admin << true << "Radio_2" << Typing{{"Edit_clno", " ca1 "}}
                                                << QStringList{"CA1"};
        QTest::newRow("code with a quote") << admin << true << "Radio_2" << Typing{{"Edit_clno", "q'1"}}
                                           << QStringList{"Q'1"};
        // A code is compared as a whole, so % matches no code although P%1 contains it, and C_1
        // does not stand for CA1 or CB1. The short name further down is a pattern, and there the
        // same signs do act as wildcards.
        QTest::newRow("code %, no pattern") << admin << true << "Radio_2" << Typing{{"Edit_clno", "%"}}
                                            << QStringList{};
        QTest::newRow("code C_1, no pattern") << admin << true << "Radio_2" << Typing{{"Edit_clno", "C_1"}}
                                              << QStringList{};
        QTest::newRow("code with a backslash") << admin << true << "Radio_2" << Typing{{"Edit_clno", "b\\1"}}
                                               << QStringList{"B\\1"};
        QTest::newRow("short name contains") << admin << true << "Radio_3" << Typing{{"Edit_unifyno", "客戶"}}
                                             << QStringList{"CA1", "CB1"};
        QTest::newRow("short name with a quote") << admin << true << "Radio_3" << Typing{{"Edit_unifyno", "o'k"}}
                                                 << QStringList{"Q'1"};
        QTest::newRow("short name, % a wildcard") << admin << true << "Radio_3" << Typing{{"Edit_unifyno", "%"}}
                                                  << all_standard();
        // A_B finds both A_B and AxB. Had the underscore been taken literally, U_2 would be
        // missing.
        QTest::newRow("short name, _ a wildcard") << admin << true << "Radio_3" << Typing{{"Edit_unifyno", "A_B"}}
                                                  << QStringList{"U_1", "U_2"};
        QTest::newRow("short name with a backslash")
            << admin << true << "Radio_3" << Typing{{"Edit_unifyno", "C:\\x"}} << QStringList{"B\\1"};
        // The whole text is searched for as a name and found nowhere. That it did not run as a
        // statement is proved by the row count at the end of the test.
        QTest::newRow("short name that is SQL")
            << admin << true << "Radio_3" << Typing{{"Edit_unifyno", "'; DELETE FROM cust; --"}} << QStringList{};
        QTest::newRow("agents") << admin << true << "Radio_6" << Typing{} << QStringList{"NA3", "U_2"};
        QTest::newRow("agents of the temporary file") << admin << false << "Radio_6" << Typing{}
                                                      << QStringList{"T2"};
        QTest::newRow("public customers") << admin << true << "Radio_7" << Typing{} << QStringList{"B\\1", "ZH1"};
        QTest::newRow("combined, phone only") << admin << true << "Radio_4" << Typing{{"Edit_tel", "5555"}}
                                              << QStringList{"ZH1"};
        // Filled boxes must all match. ZH1 also has 有限公司 in its full name, but its address is in
        // 高雄, so the address box removes it.
        QTest::newRow("combined, name and address")
            << admin << true << "Radio_4" << Typing{{"Edit_consinee", "有限公司"}, {"Edit_cnaddr", "臺北"}}
            << QStringList{"CA1", "P%1", "Q'1"};
        QTest::newRow("combined, contact") << admin << true << "Radio_4" << Typing{{"Edit_consin", " 先生 "}}
                                           << QStringList{"CA1", "NA3", "Q'1", "U_1", "ZH1"};
        // The clerk types nothing and still gets the rows of NA0, because the box of a restricted
        // user already holds his own station.
        QTest::newRow("restricted: station, whatever is typed")
            << clerk << true << "Radio_1" << Typing{} << QStringList{"B\\1", "CA1", "P%1", "Q'1", "U_1"};
        // ZH1 is a public customer of NA2, yet the clerk of NA0 does not find it: the public mark
        // does not lift the restriction to his station.
        QTest::newRow("restricted: code of another station") << clerk << true << "Radio_2"
                                                             << Typing{{"Edit_clno", "ZH1"}} << QStringList{};
        QTest::newRow("restricted: own code") << clerk << true << "Radio_2" << Typing{{"Edit_clno", "CA1"}}
                                              << QStringList{"CA1"};
        // The wildcard that gives an unrestricted user all nine gives the clerk the five of his
        // station, so the station condition is added to the pattern and cannot be widened by it.
        QTest::newRow("restricted: short name %") << clerk << true << "Radio_3" << Typing{{"Edit_unifyno", "%"}}
                                                  << QStringList{"B\\1", "CA1", "P%1", "Q'1", "U_1"};
        QTest::newRow("restricted: combined") << clerk << true << "Radio_4"
                                              << Typing{{"Edit_consinee", "有限公司"}}
                                              << QStringList{"CA1", "P%1", "Q'1"};
        // T2 matches the text as well, but it belongs to NA2: the restriction holds in the
        // temporary file too.
        QTest::newRow("restricted: temporary file") << clerk << false << "Radio_3" << Typing{{"Edit_unifyno", "臨"}}
                                                    << QStringList{"T1"};
    }

    void search_choices()
    {
        QFETCH(Attempt, login);
        QFETCH(bool, standard);
        QFETCH(QString, radio);
        QFETCH(Typing, boxes);
        QFETCH(QStringList, found);
        TestDatabase db;
        QVERIFY(db.ok());
        QVERIFY(add_fixture_customers(db));
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, login));
        auto form = open_form(1);
        QVERIFY(form);
        // The window opens on the standard file, so a click is needed only for the rows about the
        // temporary one.
        if (!standard)
            QTest::mouseClick(tool(form.get(), "BitBtn_temp"), Qt::LeftButton);
        const SearchRun run = search(seam, form.get(), radio, boxes);
        QVERIFY(run.shown);
        QCOMPARE(run.texts, QStringList());
        // An empty result is still an open list. Together with the missing messages this separates
        // "nothing found" from a search that failed or was never sent.
        QVERIFY(run.list_active);
        QCOMPARE(run.codes, sorted(found));
        QCOMPARE(run.count, QString::number(found.size()));
        // Three customers of the new database and six of the fixture. No search, whatever its
        // text, may change this number.
        QCOMPARE(count_of(db, "cust"), 9);
    }

    // What the dialog offers a restricted user and one who is not.
    void search_dialog_by_user_data()
    {
        QTest::addColumn<Attempt>("login");
        QTest::addColumn<bool>("restricted");
        QTest::newRow("type 2, ADMIN") << admin << false;
        QTest::newRow("type 2, CENTER") << Attempt{"CEN", "cen1"} << false;
        QTest::newRow("type 0, CLERK") << clerk << true;
    }

    void search_dialog_by_user()
    {
        QFETCH(Attempt, login);
        QFETCH(bool, restricted);
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, login));
        auto form = open_form(2);
        QVERIFY(form);
        // Collects the answers in one list, so a single comparison covers the dialog: title,
        // button text, chosen radio, focus, read-only flag, station, four enabled flags, and then
        // the focus after each of three actions.
        QStringList seen;
        seam.on_dialog([&](QDialog* d) {
            activate(d);
            auto* stano = control<QLineEdit>(d, "Edit_stano");
            seen << d->windowTitle() << control<QPushButton>(d, "BitBtn_save")->text()
                 << QString::number(control<QRadioButton>(d, "Radio_2")->isChecked()) << focus_name()
                 << QString::number(stano->isReadOnly()) << stano->text();
            // The first three are off for a restricted user. Radio_1, the station, stays on for
            // him, since it can only give his own.
            for (const char* r : {"Radio_5", "Radio_6", "Radio_7", "Radio_1"})
                seen << QString::number(control<QRadioButton>(d, r)->isEnabled());
            // Each radio button sends the focus to its box.
            QTest::mouseClick(control<QRadioButton>(d, "Radio_4"), Qt::LeftButton);
            seen << focus_name();
            // For a restricted user this button is disabled, so the click does nothing and the
            // focus stays in Edit_consinee from the step before. An unrestricted user lands in
            // Edit_unifyno.
            QTest::mouseClick(control<QRadioButton>(d, "Radio_7"), Qt::LeftButton);
            seen << focus_name();
            // Enter moves from this box to the next, Edit_tel, and does not start the search.
            QTest::keyClick(control<QLineEdit>(d, "Edit_consinee"), Qt::Key_Return);
            seen << focus_name();
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(tool(form.get(), "BitBtn_find"), Qt::LeftButton);
        const QString on = restricted ? "0" : "1";
        QCOMPARE(seen, (QStringList{"查找客戶資料", "查找", "1", "Edit_clno", restricted ? "1" : "0",
                                    restricted ? "NA0" : "", on, on, on, "1", "Edit_consinee",
                                    restricted ? "Edit_consinee" : "Edit_unifyno", "Edit_tel"}));
    }

    // An empty box of the chosen condition searches nothing: the list keeps
    // what it showed, the focus goes to the box (not for 站點代號).
    void search_with_an_empty_box_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("focus");
        QTest::newRow("code") << "Radio_2" << "Edit_clno";
        QTest::newRow("short name") << "Radio_3" << "Edit_unifyno";
        QTest::newRow("combined") << "Radio_4" << "Edit_consinee";
        // An empty name here means that the focus is not compared; the list and count are checked
        // all the same.
        QTest::newRow("station") << "Radio_1" << "";
    }

    void search_with_an_empty_box()
    {
        QFETCH(QString, radio);
        QFETCH(QString, focus);
        TestDatabase db;
        QVERIFY(db.ok());
        QVERIFY(add_fixture_customers(db));
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, admin));
        auto form = open_form(1);
        QVERIFY(form);
        // Leaves a known list of two rows behind, so "the list keeps what it showed" can be told
        // from a list that was emptied or filled anew.
        QCOMPARE(search(seam, form.get(), "Radio_6").codes, (QStringList{"NA3", "U_2"}));
        // Blanks alone count as empty. Three boxes are filled with them, but the chosen radio
        // button decides which box is judged. For the combined search its boxes are left
        // untouched.
        const SearchRun run =
            search(seam, form.get(), radio, {{"Edit_stano", "  "}, {"Edit_clno", " "}, {"Edit_unifyno", "  "}});
        QCOMPARE(run.texts, QStringList());
        QCOMPARE(run.codes, (QStringList{"NA3", "U_2"}));
        QCOMPARE(run.count, QStringLiteral("2"));
        if (!focus.isEmpty())
            QCOMPARE(run.focus, focus);
    }

    // A search the server refuses: "無法獲取數據！！！", the list closed, the
    // count 0.
    void search_that_fails()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, admin));
        auto form = open_form(1);
        QVERIFY(form);
        // Without the fixture the standard file has three customers. This search also proves that
        // the right to read was there before it is taken away.
        QCOMPARE(search(seam, form.get(), "Radio_5").count, QStringLiteral("3"));
        // Takes the right to read the table from the stations' role while the session is open. The
        // window is left as it was and the next query fails on the server, not in the program.
        QVERIFY(db.exec(QStringLiteral("REVOKE SELECT ON cust FROM kestrova_station")));
        const SearchRun run = search(seam, form.get(), "Radio_5");
        QCOMPARE(run.texts, QStringList{custfile::text_no_data});
        QCOMPARE(seam.messages().value(0).title, QStringLiteral("錯誤"));
        // The first search had filled the list. Had the old rows stayed, the user could take them
        // for the result of the search that failed.
        QVERIFY(!run.list_active);
        QCOMPARE(run.count, QStringLiteral("0"));
    }

    // 新增: the user's station, the boxes of a new customer; the customer is
    // stored as typed, and the dialog stays open for the next one, which
    // keeps the station, the pickup area, 代理或同行 and 是否開發票.
    void add_customers()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, admin));
        auto form = open_form(1);
        QVERIFY(form);
        const QDate today = QDate::currentDate();
        // Names a code and a short name only, so whatever else N002 stores was either carried over
        // from N001 or is the default of a new customer.
        const Typing second{{"Edit_clno", "N002"}, {"Edit_cname", "二號"}};
        const EditorRun run = run_editor(seam, form.get(), "BitBtn_add", complete_customer("N001"), {}, {second});
        QVERIFY(run.shown);
        QCOMPARE(run.texts, QStringList());
        QCOMPARE(run.caption, QStringLiteral("新增客戶資料"));
        QCOMPARE(run.focus_at_load, QStringLiteral("Edit_clno"));
        QVERIFY(run.clno_enabled);
        QVERIFY(run.station_enabled);
        // The administrator's own station, offered and not forced: edit_stat is enabled for him.
        QCOMPARE(run.loaded.value("edit_stat"), QStringLiteral("NA2"));
        QCOMPARE(run.loaded.value("time_ok"), QStringLiteral("00:00"));
        QCOMPARE(run.loaded.value("ComboBox_BILL_CYCLE"), QStringLiteral("CA"));
        // Numbers are padded with blanks on the left to the width of the box: fifteen blanks and
        // the 0 make 16 characters here, twelve and the 0 make 13 for the credit limit. The quote
        // number starts out empty instead, and an empty one is stored as NULL.
        QCOMPARE(run.loaded.value("Edit_PAYTERM"), QString(15, QLatin1Char(' ')) + QLatin1Char('0'));
        QCOMPARE(run.loaded.value("Edit_balance"), QString(12, QLatin1Char(' ')) + QLatin1Char('0'));
        QCOMPARE(run.loaded.value("Edit_DISCNT"), QString());
        // Ready for the next: cleared, but the station and pickup area kept.
        QVERIFY(run.open_after);
        QCOMPARE(run.focus_after, QStringLiteral("Edit_clno"));
        QCOMPARE(run.after.value("Edit_clno"), QString());
        QCOMPARE(run.after.value("edit_stat"), QStringLiteral("NA2"));
        QCOMPARE(run.after.value("Combobox_pickuparea"), QStringLiteral("PA1"));

        // Shows the typed forms turned into the stored ones, the administrator's station NA2
        // although none was typed, and at the end a change counter of 0 and the user who saved.
        // The second quote number was not typed and is NULL, not 0.
        QCOMPARE(stored(db, "cust", "N001", row_columns),
                 QStringLiteral("N001|新客|新客有限公司|New Client|臺北市新路1號|NA2|SA1|1-2- -4- -6- |09:30|"
                                "02-3000-0001|新先生|SA2|新客有限公司|12345678|PP|30|1001|true|5000.00|PA1|每月25日|"
                                "true|false|true|備注|<null>|0|ADM"));
        // PA1 and the ticks for agent and invoice come from N001. The credit tick is off again and
        // the limit is 0, and courier, account and remark are NULL, so those boxes were cleared
        // after the first save.
        QCOMPARE(stored(db, "cust", "N002", row_columns),
                 QStringLiteral("N002|二號|<null>|<null>|<null>|NA2|<null>|<null>|00:00|<null>|<null>|<null>|<null>|"
                                "<null>|CA|0|<null>|false|0.00|PA1|<null>|true|false|true|<null>|<null>|0|ADM"));
        // A new customer is agreed today and suspended 30000 days from today, far enough to mean
        // "not suspended" while the column still has a date.
        QCOMPARE(stored(db, "cust", "N002", "t.susp_date::date, t.agree_date::date"),
                 today.addDays(30000).toString(Qt::ISODate) + QLatin1Char('|') + today.toString(Qt::ISODate));
        // The list is not changed by an add.
        QVERIFY(!codes(form->ADOQuery).contains(QStringLiteral("N001")));
    }

    // A user of another station type cannot choose the station: a new
    // customer is his station's.
    void station_of_a_clerk()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, clerk));
        auto form = open_form(1);
        QVERIFY(form);
        const EditorRun run = run_editor(seam, form.get(), "BitBtn_add", {{"Edit_clno", "K1"}, {"Edit_cname", "店"}});
        // The box is disabled, so the station shown in it is what will be stored; nothing in this
        // run types one.
        QVERIFY(!run.station_enabled);
        QCOMPARE(run.loaded.value("edit_stat"), QStringLiteral("NA0"));
        QCOMPARE(run.texts, QStringList());
        QCOMPARE(stored(db, "cust", "K1", "t.loc_code"), QStringLiteral("NA0"));
    }

    // Each check of 保存, in its order, with the focus back in its box;
    // nothing reaches the server.
    void save_refusals_data()
    {
        QTest::addColumn<Typing>("typing");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");
        const Typing base{{"Edit_clno", "R1"}, {"Edit_cname", "甲"}, {"Edit_chname", "甲公司"}};
        // Appends to a customer that would be accepted, so exactly one thing is wrong in each row.
        // The later entry for the same box wins, as fill() types them in order.
        const auto with = [&](const Typing& more) { return base + more; };
        QTest::newRow("no code") << with({{"Edit_clno", "   "}}) << custfile::text_no_code << "Edit_clno";
        QTest::newRow("no names") << with({{"Edit_cname", " "}, {"Edit_chname", ""}}) << custfile::text_no_name
                                  << "Edit_cname";
        QTest::newRow("no station") << with({{"edit_stat", " "}}) << custfile::text_no_station << "edit_stat";
        // The server's refusal: a customer of no station no clerk would see.
        QTest::newRow("a station that is no station")
            << with({{"edit_stat", "NOSUCH"}}) << custfile::text_no_such_station << "edit_stat";
        // A limit of 0 is refused only together with the credit tick; save_passes_data() has the
        // case without it.
        QTest::newRow("credit limit 0") << with({{"CheckBox_QUOTYPE", "1"}, {"Edit_balance", "0"}})
                                        << custfile::text_no_credit_limit << "Edit_balance";
        QTest::newRow("code taken") << with({{"Edit_clno", "CA1"}}) << custfile::text_code_taken << "Edit_clno";
        // The code is trimmed and compared without regard to case before it is judged, so " ca1 "
        // is the existing CA1.
        QTest::newRow("code taken, other case and blanks")
            << with({{"Edit_clno", " ca1 "}}) << custfile::text_code_taken << "Edit_clno";
    }

    void save_refusals()
    {
        QFETCH(Typing, typing);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, admin));
        auto form = open_form(1);
        QVERIFY(form);
        // Whole rows as text, in a fixed order, compared again at the end. That shows not only
        // that no row was added but that no existing one was changed.
        const QStringList before = rows_of_sql(db, QStringLiteral("SELECT t::text FROM cust t ORDER BY t.clno"));
        const EditorRun run = run_editor(seam, form.get(), "BitBtn_add", typing);
        // One message and no more: the first check that fails ends the save, and the later ones
        // are not reported along with it.
        QCOMPARE(run.texts, QStringList{text});
        QCOMPARE(run.titles, QStringList{title_warning});
        QVERIFY(run.open_after);
        QCOMPARE(run.focus_after, focus);
        QCOMPARE(rows_of_sql(db, QStringLiteral("SELECT t::text FROM cust t ORDER BY t.clno")), before);
    }

    // One of the two names is enough; without the credit tick a limit of 0
    // is saved.
    void save_passes_data()
    {
        QTest::addColumn<Typing>("typing");
        QTest::addColumn<QString>("row");
        QTest::newRow("short name only") << Typing{{"Edit_clno", "S1"}, {"Edit_cname", "短"}} << "S1|短|<null>|false|0.00";
        QTest::newRow("full name only") << Typing{{"Edit_clno", "S2"}, {"Edit_chname", "全名公司"}}
                                        << "S2|<null>|全名公司|false|0.00";
        // The limit box is cleared. On leaving it becomes 0 and is stored as 0.00, not as NULL.
        QTest::newRow("no credit tick, limit 0")
            << Typing{{"Edit_clno", "S3"}, {"Edit_cname", "短"}, {"Edit_balance", ""}} << "S3|短|<null>|false|0.00";
    }

    void save_passes()
    {
        QFETCH(Typing, typing);
        QFETCH(QString, row);
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, admin));
        auto form = open_form(1);
        QVERIFY(form);
        const EditorRun run = run_editor(seam, form.get(), "BitBtn_add", typing);
        QCOMPARE(run.texts, QStringList());
        // The expected row begins with the code, so it doubles as the key to look the customer up
        // by.
        const QString clno = row.section(QLatin1Char('|'), 0, 0);
        QCOMPARE(stored(db, "cust", clno, "t.clno, t.cname, t.chname, t.quotype, t.balance::text"), row);
    }

    // Text that a statement built by pasting would take for its own syntax,
    // Chinese, and text longer than the box: stored as typed (trimmed, cut
    // to the column by the box).
    void hostile_text_is_stored_exactly_data()
    {
        QTest::addColumn<Typing>("typing");
        QTest::addColumn<QString>("row");  // clno|cname|chname|caddr|remark
        // Seventy Chinese characters are longer than both name columns. The short name keeps 20
        // and the full name 60, counted in characters and not in bytes. The code of 25 letters
        // likewise ends after its twentieth, T.
        const QString long_name = QString(70, QChar(0x9673));
        QTest::newRow("quotes") << Typing{{"Edit_clno", "O'K\""}, {"Edit_cname", "O'Brien \"甲\""},
                                          {"Edit_CADDR", "'; DROP TABLE cust; --"}}
                                << "O'K\"|O'Brien \"甲\"|<null>|'; DROP TABLE cust; --|<null>";
        QTest::newRow("wildcards") << Typing{{"Edit_clno", "A%_"}, {"Edit_cname", "100%_off"}, {"Edit_remark", "_%"}}
                                   << "A%_|100%_off|<null>|<null>|_%";
        QTest::newRow("backslashes") << Typing{{"Edit_clno", "A\\B"}, {"Edit_cname", "C:\\x"}, {"Edit_remark", "\\"}}
                                     << "A\\B|C:\\x|<null>|<null>|\\";
        QTest::newRow("Chinese") << Typing{{"Edit_clno", "甲乙丙"}, {"Edit_cname", "陳記"}, {"Edit_chname", "陳記商行"}}
                                 << "甲乙丙|陳記|陳記商行|<null>|<null>";
        QTest::newRow("over-long") << Typing{{"Edit_clno", "ABCDEFGHIJKLMNOPQRSTUVWXY"}, {"Edit_cname", long_name},
                                             {"Edit_chname", long_name}}
                                   << "ABCDEFGHIJKLMNOPQRST|" + long_name.left(20) + "|" + long_name.left(60)
                                          + "|<null>|<null>";
        // Blanks are taken off at both ends and kept inside: " A B " becomes A B and stays a code
        // with a blank in it.
        QTest::newRow("blanks") << Typing{{"Edit_clno", " A B "}, {"Edit_cname", "  陳 大 "}, {"Edit_remark", "  x  "}}
                                << "A B|陳 大|<null>|<null>|x";
    }

    void hostile_text_is_stored_exactly()
    {
        QFETCH(Typing, typing);
        QFETCH(QString, row);
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, admin));
        auto form = open_form(1);
        QVERIFY(form);
        const EditorRun run = run_editor(seam, form.get(), "BitBtn_add", typing);
        QCOMPARE(run.texts, QStringList());
        const QString clno = row.section(QLatin1Char('|'), 0, 0);
        QCOMPARE(stored(db, "cust", clno, "t.clno, t.cname, t.chname, t.caddr, t.remark"), row);
        // The three customers of the new database and the one just added. The address that reads
        // like DROP TABLE was stored as text, and the table is still there.
        QCOMPARE(count_of(db, "cust"), 4);
        // Found again by the search, as typed.
        const SearchRun found = search(seam, form.get(), "Radio_2", {{"Edit_clno", clno}});
        // The code search compares literally, so even A%_ and A\B find exactly the customer that
        // was stored under them.
        QCOMPARE(found.codes, QStringList{clno});
    }

    // The boxes on leaving: numbers right-aligned (0 when left empty, the
    // quote numbers may stay empty), the ready time and the payment checked.
    void boxes_on_leaving_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("payment term") << "Edit_PAYTERM" << "12" << QString(14, QLatin1Char(' ')) + "12";
        // A blank inside a number is dropped: "1 2" becomes 12 and is then padded with fourteen
        // blanks to the 16 characters of the box.
        QTest::newRow("payment term with a blank") << "Edit_PAYTERM" << "1 2" << QString(14, QLatin1Char(' ')) + "12";
        QTest::newRow("payment term left empty") << "Edit_PAYTERM" << "" << QString(15, QLatin1Char(' ')) + "0";
        QTest::newRow("credit limit left empty") << "Edit_balance" << "" << QString(12, QLatin1Char(' ')) + "0";
        QTest::newRow("quote number") << "Edit_DISCNT" << "1001" << QString(12, QLatin1Char(' ')) + "1001";
        QTest::newRow("quote number left empty") << "Edit_discnt_out" << "" << "";
        QTest::newRow("ready time") << "time_ok" << "0930" << "09:30";
        // An hour of 25 does not exist. The box falls back to 00:00 and gives no message; a
        // half-typed or empty time ends the same way.
        QTest::newRow("ready time past the day") << "time_ok" << "2500" << "00:00";
        QTest::newRow("ready time half typed") << "time_ok" << "9" << "00:00";
        QTest::newRow("ready time left empty") << "time_ok" << "" << "00:00";
        // The text is trimmed and put in upper case before it is looked for among the payments
        // offered. " pp " becomes PP, while XX in the next row is not offered and falls back to
        // CA.
        QTest::newRow("payment in lower case") << "ComboBox_BILL_CYCLE" << " pp " << "PP";
        QTest::newRow("payment not offered") << "ComboBox_BILL_CYCLE" << "XX" << "CA";
    }

    void boxes_on_leaving()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, admin));
        auto form = open_form(1);
        QVERIFY(form);
        QString seen;
        seam.on_dialog([&](QDialog* d) {
            activate(d);
            auto* editor = qobject_cast<To_addcust_newdialog*>(d);
            if (!QTest::qWaitFor([&] { return editor->boxes_loaded(); }, 30000))
                return int(QDialog::Rejected);
            QWidget* field = control<QWidget>(d, box);
            type_into(field, typed);
            // The checks run when the box loses the focus, so it has to be left before its text is
            // read. The key goes to the widget that has the focus because in a combo box that is
            // the inner line edit.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCoreApplication::processEvents();
            // Read while the dialog is still open; it is rejected right afterwards, so nothing is
            // saved.
            seen = box_text(d, box);
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(tool(form.get(), "BitBtn_add"), Qt::LeftButton);
        QCOMPARE(seen, shown);
    }

    // Enter moves on and Up back; in add mode Enter in 簡稱 fills 中文全稱
    // and in 中文地址 fills 發票地址, in change mode not.
    void enter_and_up_data()
    {
        QTest::addColumn<bool>("add");
        QTest::newRow("add") << true;
        QTest::newRow("change") << false;
    }

    void enter_and_up()
    {
        QFETCH(bool, add);
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, clerk));
        auto form = open_form(1);
        QVERIFY(form);
        // Changing needs a current row in the list. Adding does not, but both cases run the same
        // steps.
        QVERIFY(search(seam, form.get(), "Radio_2", {{"Edit_clno", "CA1"}}).list_active);
        QStringList seen;
        seam.on_dialog([&](QDialog* d) {
            activate(d);
            auto* editor = qobject_cast<To_addcust_newdialog*>(d);
            if (!QTest::qWaitFor([&] { return editor->boxes_loaded(); }, 30000))
                return int(QDialog::Rejected);
            auto* cname = control<QLineEdit>(d, "Edit_cname");
            type_into(cname, QStringLiteral("新名"));
            QTest::keyClick(cname, Qt::Key_Return);
            // The station is off for a clerk: the full name is next.
            seen << focus_name() << control<QLineEdit>(d, "Edit_chname")->text();
            // Pressed in the full name, so it leads back to the short name. The disabled station
            // between the two is passed over in this direction as well.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
            seen << focus_name();
            auto* caddr = control<QLineEdit>(d, "Edit_CADDR");
            type_into(caddr, QStringLiteral("新址"));
            // Enter on the number pad is another key to Qt than Return, and its events carry the
            // keypad modifier. The editor has to accept both.
            QTest::keyClick(caddr, Qt::Key_Enter, Qt::KeypadModifier);
            seen << focus_name() << control<QLineEdit>(d, "Edit_INVADDR")->text();
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(tool(form.get(), add ? "BitBtn_add" : "BitBtn_edit"), Qt::LeftButton);
        // In add mode the two texts are copied into the full name and the invoice address. In
        // change mode the stored full name stays and the invoice address stays empty, so moving
        // through the boxes with Enter does not overwrite a customer's data.
        if (add)
            QCOMPARE(seen, (QStringList{"Edit_chname", "新名", "Edit_cname", "edit_sector", "新址"}));
        else
            QCOMPARE(seen, (QStringList{"Edit_chname", "甲客戶有限公司", "Edit_cname", "edit_sector", ""}));
    }

    // 修改: the row's values, the code locked; the change is written through
    // the list, counted in lano and signed in ename2; an empty quote number
    // is stored empty, one left at 0 as 0; the dialog closes and the list
    // shows the change.
    void change_a_customer()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        // Prepares three special values: a quote number that can be emptied, a courier that the
        // program's cached list does not have, and a ready time that consists of the separator
        // alone.
        QVERIFY(db.exec(QStringLiteral("UPDATE cust SET discnt = 1001, sector = 'SX9', redytime = ':' "
                                       "WHERE clno = 'CA1'")));
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, clerk));
        auto form = open_form(1);
        QVERIFY(form);
        QVERIFY(search(seam, form.get(), "Radio_2", {{"Edit_clno", "CA1"}}).list_active);
        // Another customer's whole row, compared after the save, shows that the update touched
        // just the one that was edited.
        const QString before_other = stored(db, "cust", "NA3", "t::text");
        const EditorRun run = run_editor(seam, form.get(), "BitBtn_edit",
                                         {{"Edit_cname", " 甲'改 "}, {"Edit_DISCNT", ""}, {"Edit_remark", "改%"},
                                          {"CheckBox_iscommon", "1"}});
        QCOMPARE(run.texts, QStringList());
        QCOMPARE(run.caption, QStringLiteral("修改客戶資料"));
        QVERIFY(!run.clno_enabled);
        QCOMPARE(run.focus_at_load, QStringLiteral("Edit_cname"));
        QCOMPARE(run.loaded.value("Edit_clno"), QStringLiteral("CA1"));
        QCOMPARE(run.loaded.value("edit_stat"), QStringLiteral("NA0"));
        // A courier the cache lacks is shown as stored.
        QCOMPARE(run.loaded.value("edit_sector"), QStringLiteral("SX9"));
        // The lone colon is shown as 00:00, and since that is not a range worth keeping, 00:00 is
        // also what the save writes.
        QCOMPARE(run.loaded.value("time_ok"), QStringLiteral("00:00"));
        QCOMPARE(run.loaded.value("ComboBox_BILL_CYCLE"), QStringLiteral("PP"));
        QCOMPARE(run.loaded.value("Edit_PAYTERM"), QString(14, QLatin1Char(' ')) + "30");
        QCOMPARE(run.loaded.value("Edit_DISCNT"), QString(12, QLatin1Char(' ')) + "1001");
        QCOMPARE(run.loaded.value("Edit_discnt_out"), QString(15, QLatin1Char(' ')) + "0");
        QVERIFY(!run.open_after);

        // discnt was cleared and is NULL, discnt_out showed 0 and stays 0: the two must not be
        // confused. lano rose from 0 to 1 and ename2 has the clerk's login. The courier unknown to
        // the cache survives the change.
        QCOMPARE(stored(db, "cust", "CA1",
                        "t.cname, t.chname, t.sector, t.redytime, t.discnt, t.discnt_out, t.remark, t.iscommon, "
                        "t.isinvoice, t.bill_cycle, t.payterm, t.lano, t.ename2"),
                 QStringLiteral("甲'改|甲客戶有限公司|SX9|00:00|<null>|0|改%|true|true|PP|30|1|CLK"));
        QCOMPARE(stored(db, "cust", "NA3", "t::text"), before_other);
        // The list has left its edit state and its row shows the new values without another
        // search, the change counter included.
        QCOMPARE(form->ADOQuery->state(), RecordSet::State::Browse);
        QCOMPARE(form->ADOQuery->field(QStringLiteral("cname")).toString(), QStringLiteral("甲'改"));
        QCOMPARE(form->ADOQuery->field(QStringLiteral("lano")).toInt(), 1);

        // A second change counts again.
        const EditorRun again = run_editor(seam, form.get(), "BitBtn_edit", {{"Edit_cname", "再改"}});
        QCOMPARE(again.texts, QStringList());
        // This second change used the same list without a new search. It passes only because the
        // list took over the counter of the first save; with the old one the row would look
        // changed by somebody else.
        QCOMPARE(stored(db, "cust", "CA1", "t.cname, t.lano"), QStringLiteral("再改|2"));
    }

    // A pickup area's ready range ("09:00,18:00") is more than the box
    // shows: a change that leaves the box alone keeps it, one that types a
    // time replaces it.
    void change_keeps_a_pickup_range()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        QVERIFY(db.exec(QStringLiteral("UPDATE cust SET redytime = '09:00,18:00' WHERE clno = 'CA1'")));
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, clerk));
        auto form = open_form(1);
        QVERIFY(form);
        QVERIFY(search(seam, form.get(), "Radio_2", {{"Edit_clno", "CA1"}}).list_active);
        // The time box is not touched in this run. Rebuilding the value from what the box shows
        // would cut 09:00,18:00 down to one time.
        const EditorRun run = run_editor(seam, form.get(), "BitBtn_edit", {{"Edit_cname", "改名"}});
        QCOMPARE(run.texts, QStringList());
        QCOMPARE(stored(db, "cust", "CA1", "t.cname, t.redytime"), QStringLiteral("改名|09:00,18:00"));
        const EditorRun typed = run_editor(seam, form.get(), "BitBtn_edit", {{"time_ok", "1030"}});
        QCOMPARE(typed.texts, QStringList());
        QCOMPARE(stored(db, "cust", "CA1", "t.redytime"), QStringLiteral("10:30"));
    }

    // Another workstation deleted or changed the customer while the editor
    // was open: the save says so, stores nothing, overwrites nothing, and
    // the dialog stays open.
    void stale_change_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("row_after");
        // An empty text is what stored() gives for a row that is not there.
        QTest::newRow("deleted") << "DELETE FROM cust WHERE clno = 'CA1'" << "";
        QTest::newRow("changed") << "UPDATE cust SET cname = '他站改', lano = lano + 1 WHERE clno = 'CA1'"
                                 << "他站改|1|<null>";
        // The other station changed the phone and this user the short name. The save is refused
        // all the same: any change to the row since it was read counts, not just one in the same
        // column.
        QTest::newRow("changed in another column")
            << "UPDATE cust SET phone = '09-0000', lano = lano + 1 WHERE clno = 'CA1'" << "甲客戶|1|<null>";
    }

    void stale_change()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, row_after);
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, admin));
        auto form = open_form(1);
        QVERIFY(form);
        QVERIFY(search(seam, form.get(), "Radio_2", {{"Edit_clno", "CA1"}}).list_active);
        const EditorRun run =
            run_editor(seam, form.get(), "BitBtn_edit", {{"Edit_cname", "我改"}},
                       [&](QDialog*) { QVERIFY(db.exec(meanwhile)); });
        // Checked before first() is called on the list, which must not be empty for that.
        QCOMPARE(run.texts.size(), 1);
        QVERIFY2(run.texts.first().contains(stale_text), qPrintable(run.texts.first()));
        // Titled as an error and not as a warning: this comes from the failed write, not from one
        // of the editor's own checks.
        QCOMPARE(run.titles, QStringList{QStringLiteral("錯誤")});
        QVERIFY(run.open_after);
        QCOMPARE(stored(db, "cust", "CA1", "t.cname, t.lano, t.ename2"), row_after);
        // The edit was given up. The list is back in browse state with the values it had read,
        // 甲客戶, and shows neither the user's text nor the other station's.
        QCOMPARE(form->ADOQuery->state(), RecordSet::State::Browse);
        QCOMPARE(form->ADOQuery->field(QStringLiteral("cname")).toString(), QStringLiteral("甲客戶"));
    }

    // 修改 of the station: to a station (in any case) it is stored; to a
    // code that is no station the server refuses it, the editor says so and
    // nothing changes. A customer stored with no station before keeps it
    // through a change of something else.
    void change_of_the_station_data()
    {
        QTest::addColumn<QString>("clno");
        QTest::addColumn<Typing>("typing");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("row_after");  // cname|loc_code|lano
        QTest::newRow("to another station") << "CA1" << Typing{{"edit_stat", "NA2"}} << QStringList{}
                                            << "甲客戶|NA2|1";
        // A good change of the name is typed along with the bad station. The save is all or
        // nothing, so the name stays 甲客戶 and the counter 0.
        QTest::newRow("to no station") << "CA1" << Typing{{"edit_stat", "NOSUCH"}, {"Edit_cname", "改名"}}
                                       << QStringList{custfile::text_no_such_station} << "甲客戶|NA0|0";
        // The station is judged when it changes. NOSUCH was there before and stays, so the rest of
        // the customer can still be kept up; the next row changes it to another bad code and is
        // refused.
        QTest::newRow("an old customer of no station, renamed")
            << "BAD1" << Typing{{"Edit_cname", "改名"}} << QStringList{} << "改名|NOSUCH|1";
        QTest::newRow("an old customer of no station, still none")
            << "BAD1" << Typing{{"edit_stat", "NOSUCH2"}} << QStringList{custfile::text_no_such_station}
            << "孤兒|NOSUCH|0";
    }

    void change_of_the_station()
    {
        QFETCH(QString, clno);
        QFETCH(Typing, typing);
        QFETCH(QStringList, texts);
        QFETCH(QString, row_after);
        TestDatabase db;
        QVERIFY(db.ok());
        // Put in directly, past the save procedure, because the procedure refuses a customer of a
        // station that does not exist.
        QVERIFY(db.exec(QStringLiteral("INSERT INTO cust (clno, cname, loc_code, lano) VALUES ('BAD1', '孤兒', 'NOSUCH', 0)")));
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, admin));
        auto form = open_form(1);
        QVERIFY(form);
        QVERIFY(search(seam, form.get(), "Radio_2", {{"Edit_clno", clno}}).list_active);
        const EditorRun run = run_editor(seam, form.get(), "BitBtn_edit", typing);
        QCOMPARE(run.texts, texts);
        // As many warnings as expected texts: with no text the list is empty, with one it holds
        // one title.
        QCOMPARE(run.titles, QStringList(texts.size(), title_warning));
        QCOMPARE(run.open_after, !texts.isEmpty());
        if (!texts.isEmpty())
            QCOMPARE(run.focus_after, QStringLiteral("edit_stat"));
        QCOMPARE(stored(db, "cust", clno, "t.cname, t.loc_code, t.lano"), row_after);
        QCOMPARE(form->ADOQuery->state(), RecordSet::State::Browse);
        // The second part of the expected row is the station. After a refusal the list must show
        // the old one again, not what was typed.
        QCOMPARE(form->ADOQuery->field(QStringLiteral("loc_code")).toString(), row_after.section(QLatin1Char('|'), 1, 1));
    }

    // 复制: the row's values under a code the user types; the same code is
    // refused; the copy is stored, the original and the list unchanged.
    void copy_a_customer()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, admin));
        auto form = open_form(1);
        QVERIFY(form);
        QVERIFY(search(seam, form.get(), "Radio_2", {{"Edit_clno", "CA1"}}).list_active);
        const QString original = stored(db, "cust", "CA1", "t::text");
        // The first save types nothing and so tries to store the copy under CA1 itself, which is
        // refused. The second one, in the dialog that is still open, gives the new code CA2.
        const EditorRun run = run_editor(seam, form.get(), "BitBtn_copy", Typing{}, {}, QList<Typing>{Typing{{"Edit_clno", "CA2"}}});
        QCOMPARE(run.caption, QStringLiteral("復制客戶資料"));
        QVERIFY(run.clno_enabled);
        QCOMPARE(run.focus_at_load, QStringLiteral("Edit_clno"));
        QCOMPARE(run.loaded.value("Edit_clno"), QStringLiteral("CA1"));
        // The refusal and then the report of success, both from one opening of the dialog.
        QCOMPARE(run.texts, (QStringList{custfile::text_code_taken, custfile::text_copied}));
        QCOMPARE(run.titles, (QStringList{title_warning, title_warning}));
        QVERIFY(!run.open_after);
        const QString columns = QStringLiteral("t.cname, t.chname, t.caddr, t.phone, t.ctc_sale, t.loc_code, "
                                               "t.bill_cycle, t.payterm, t.isinvoice, t.susp_date, t.agree_date");
        // The suspension and agreement dates are copied as well; they are not set anew as for an
        // added customer.
        QCOMPARE(stored(db, "cust", "CA2", columns), stored(db, "cust", "CA1", columns));
        // The history is not copied: the counter starts at 0 and the name is that of the user who
        // made the copy.
        QCOMPARE(stored(db, "cust", "CA2", "t.lano, t.ename2"), QStringLiteral("0|ADM"));
        QCOMPARE(stored(db, "cust", "CA1", "t::text"), original);
        // The copy is not put into the list. The user sees it after his next search.
        QCOMPARE(codes(form->ADOQuery), QStringList{"CA1"});
    }

    // 轉檔 takes a temporary customer into the standard file in one server
    // transaction: the row then stands in cust only, or - the code taken, or
    // the row gone meanwhile - nothing changes.
    void convert_a_customer_data()
    {
        QTest::addColumn<QString>("temp_code");
        QTest::addColumn<Typing>("typing");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("in_cust");       // clno|cname|remark5|cname1|balance1 of the new code
        QTest::addColumn<bool>("still_temporary");  // the temporary row after
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<int>("customers");  // rows of both files after
        // The remark, the old name and the balance 12.50 are not typed by the test; they come over
        // from the temporary row. Both files together keep 12 customers, as one row moves from one
        // to the other.
        QTest::newRow("converted") << "T1" << Typing{{"Edit_cname", "轉正"}} << ""
                                   << QStringList{custfile::text_converted}
                                   << "T1|轉正|請走後門|舊名|12.50" << false << QStringList{"CA1", "T2"} << 12;
        // CA1 exists in both files, so it can be converted only under another code. The temporary
        // row that goes is CA1, the standard one that comes is CA9.
        QTest::newRow("converted under a new code")
            << "CA1" << Typing{{"Edit_clno", "CA9"}} << "" << QStringList{custfile::text_converted}
            << "CA9|重號|<null>|<null>|0.00" << false << QStringList{"T1", "T2"} << 12;
        QTest::newRow("code taken") << "CA1" << Typing{} << "" << QStringList{custfile::text_code_taken} << ""
                                    << true << QStringList{"CA1", "T1", "T2"} << 12;
        // The total falls to 11 because the other workstation removed the row and the conversion
        // added none. The row also leaves the list, since there is nothing left to convert.
        QTest::newRow("gone meanwhile") << "T2" << Typing{} << "DELETE FROM cust_temp WHERE clno = 'T2'"
                                        << QStringList{custfile::text_temp_gone} << "" << false
                                        << QStringList{"CA1", "T1"} << 11;
        QTest::newRow("a station that is no station")
            << "T1" << Typing{{"edit_stat", "NOSUCH"}} << "" << QStringList{custfile::text_no_such_station} << ""
            << true << QStringList{"CA1", "T1", "T2"} << 12;
    }

    void convert_a_customer()
    {
        QFETCH(QString, temp_code);
        QFETCH(Typing, typing);
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, texts);
        QFETCH(QString, in_cust);
        QFETCH(bool, still_temporary);
        QFETCH(QStringList, listed);
        QFETCH(int, customers);
        TestDatabase db;
        QVERIFY(db.ok());
        QVERIFY(add_fixture_customers(db));
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, admin));
        auto form = open_form(1);
        QVERIFY(form);
        list_temporary_file(seam, form.get());
        // Makes this customer the current row, which is the one that 轉檔 works on.
        QVERIFY(form->ADOQuery->locate(QStringLiteral("clno"), temp_code));
        // The standard file's own CA1. Converting the temporary customer of the same code must not
        // overwrite it.
        const QString ca1 = stored(db, "cust", "CA1", "t::text");
        const EditorRun run = run_editor(seam, form.get(), "BitBtn_convert", typing, [&](QDialog*) {
            if (!meanwhile.isEmpty())
                QVERIFY(db.exec(meanwhile));
        });
        QCOMPARE(run.caption, QStringLiteral("轉換為標準客戶資料"));
        QVERIFY(run.clno_enabled);
        QCOMPARE(run.loaded.value("Edit_clno"), temp_code);
        QCOMPARE(run.texts, texts);
        QCOMPARE(run.titles, QStringList(texts.size(), title_warning));
        // The dialog stays open exactly in the cases where the temporary row remains, that is
        // where the user can correct something and save again.
        QCOMPARE(run.open_after, still_temporary);
        // Empty where no customer is expected to arrive; the total of both files at the end then
        // shows that none did.
        const QString new_code = in_cust.section(QLatin1Char('|'), 0, 0);
        if (!new_code.isEmpty())
            QCOMPARE(stored(db, "cust", new_code, "t.clno, t.cname, t.remark5, t.cname1, t.balance1::text"), in_cust);
        QCOMPARE(stored(db, "cust_temp", temp_code, "t.clno").isEmpty(), !still_temporary);
        QCOMPARE(stored(db, "cust", "CA1", "t::text"), ca1);
        QCOMPARE(sorted(codes(form->ADOQuery)), listed);
        QCOMPARE(count_of(db, "cust") + count_of(db, "cust_temp"), customers);
    }

    // 刪除 asks first and deletes on Yes from the file shown; the user's own
    // station row is never deleted and nothing is asked; a row another
    // workstation deleted meanwhile is said to be gone and stays listed.
    void delete_a_customer_data()
    {
        QTest::addColumn<Attempt>("login");
        QTest::addColumn<bool>("standard");
        QTest::addColumn<QString>("clno");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("texts");  // messages shown
        QTest::addColumn<bool>("listed_after");
        QTest::addColumn<bool>("stored_after");
        // The number of messages tells the course of events: 0 when nothing was even asked, 1 for
        // the question alone, 2 when a failure followed it.
        QTest::newRow("yes") << admin << true << "Q'1" << int(seam::Yes) << "" << 1 << false << false;
        QTest::newRow("no") << admin << true << "Q'1" << int(seam::No) << "" << 1 << true << true;
        QTest::newRow("temporary file") << admin << false << "CA1" << int(seam::Yes) << "" << 1 << false << false;
        QTest::newRow("the own station's row") << agent << true << "NA3" << int(seam::Yes) << "" << 0 << true << true;
        QTest::newRow("another row of the agent") << agent << true << "Q'1" << int(seam::Yes) << "" << 1 << false
                                                  << false;
        // Listed but no longer stored: the refused delete leaves the list as it was read.
        QTest::newRow("deleted meanwhile") << admin << true << "Q'1" << int(seam::Yes)
                                           << "DELETE FROM cust WHERE clno = 'Q''1'" << 2 << true << false;
    }

    void delete_a_customer()
    {
        QFETCH(Attempt, login);
        QFETCH(bool, standard);
        QFETCH(QString, clno);
        QFETCH(int, answer);
        QFETCH(QString, meanwhile);
        QFETCH(int, texts);
        QFETCH(bool, listed_after);
        QFETCH(bool, stored_after);
        TestDatabase db;
        QVERIFY(db.ok());
        QVERIFY(add_fixture_customers(db));
        // A customer of the agent's station besides its own account; the
        // agents may keep the customer file (客戶資料管理).
        QVERIFY(db.exec(QStringLiteral("UPDATE cust SET loc_code = 'NA3' WHERE clno = 'Q''1'")));
        QVERIFY(db.exec(QStringLiteral("UPDATE stagg_kestrova SET \"AGENT\" = true WHERE item_id IN ('1', '12', '121')")));
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, login));
        auto form = open_form(1);
        QVERIFY(form);
        if (!standard)
            QTest::mouseClick(tool(form.get(), "BitBtn_temp"), Qt::LeftButton);
        // The pattern % lists whatever the user may see and works for each login here. The choice
        // of all customers, Radio_5, would not do, as it is off for restricted users.
        QVERIFY(search(seam, form.get(), "Radio_3", {{"Edit_unifyno", "%"}}).list_active);
        QVERIFY(form->ADOQuery->locate(QStringLiteral("clno"), clno));
        // After the search, so the list still has the row that the server no longer has.
        if (!meanwhile.isEmpty())
            QVERIFY(db.exec(meanwhile));
        const QString table = standard ? QStringLiteral("cust") : QStringLiteral("cust_temp");
        // The rows of this table apart from the chosen one. When the other workstation has already
        // deleted it there is nothing to subtract.
        const int others = count_of(db, table) - (stored(db, table, clno, "t.clno").isEmpty() ? 0 : 1);
        const int customers = count_of(db, "cust") + count_of(db, "cust_temp");
        seam.clear();
        // The answer has to be laid ready before the click, because the question comes up and is
        // answered within it.
        seam.answer(seam::Button(answer));
        QTest::mouseClick(tool(form.get(), "BitBtn_delete"), Qt::LeftButton);
        QCOMPARE(seam.texts().size(), texts);
        if (texts > 0) {
            QCOMPARE(seam.texts().first(), custfile::text_ask_delete);
            // With No as the default, Enter pressed without reading keeps the customer.
            QCOMPARE(seam.messages().first().default_button, seam::No);
        }
        if (texts > 1)
            QVERIFY2(seam.texts().at(1).contains(stale_text), qPrintable(seam.texts().at(1)));
        QCOMPARE(codes(form->ADOQuery).contains(clno), listed_after);
        QCOMPARE(!stored(db, table, clno, "t.clno").isEmpty(), stored_after);
        QCOMPARE(count_of(db, table) - (stored_after ? 1 : 0), others);
        // True when this window did the deleting: the question was the one message and the row is
        // gone. "No" leaves the row stored, and "deleted meanwhile" has two messages, so neither
        // counts.
        const bool deleted_here = texts == 1 && !stored_after;
        // Taken over both files, because CA1 stands in each of them. Deleting the temporary one
        // must cost one row in all and leave the standard CA1 alone.
        QCOMPARE(count_of(db, "cust") + count_of(db, "cust_temp"), customers - (deleted_here ? 1 : 0));
    }

    // Two workstations add the same code at once: the server's unique key
    // decides; the second is told the code exists and stores nothing.
    void same_code_from_two_workstations()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, admin));
        auto form = open_form(1);
        QVERIFY(form);
        // Declared outside the callback, since the other transaction has to stay alive while the
        // editor saves and is asked about afterwards.
        std::unique_ptr<RivalTransaction> rival;
        const EditorRun run = run_editor(seam, form.get(), "BitBtn_add", complete_customer("race"), [&](QDialog*) {
            rival = rival_insert(db, QStringLiteral("RACE"));
            // Holds the editor back until the rival's insert has been made. If the save came
            // first, the rival would be the one to fail.
            QVERIFY(rival->wait_started());
        });
        // Null when the callback never ran, for instance because the editor did not load; checked
        // before it is used.
        QVERIFY(rival);
        rival->join();
        // Proves that the two really met, with the editor's insert waiting for the uncommitted
        // one. Without this the test would also pass when the rival had simply finished earlier,
        // which is the plain case of a taken code.
        QVERIFY(rival->waited_on());
        QCOMPARE(run.texts, QStringList{custfile::text_code_taken});
        QVERIFY(run.open_after);
        QCOMPARE(run.focus_after, QStringLiteral("Edit_clno"));
        // Looks without regard to case, because the editor was given "race" and the rival stored
        // RACE. One row is found, and its short name shows that it is the rival's.
        QCOMPARE(rows_of_sql(db, QStringLiteral("SELECT t.clno, t.cname FROM cust t WHERE upper(t.clno) = 'RACE'")),
                 QStringList{"RACE|對手"});
    }

    // 取貨地 and 信息 open the other part's windows by form name with the
    // customer's code and their flag, modally; unregistered, nothing opens.
    void pickup_places_and_notes_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("form_name");
        QTest::addColumn<int>("flag");
        QTest::newRow("取貨地") << "BitBtn_custch" << To_custForm::custch_form << 0;
        QTest::newRow("信息") << "BitBtn_info" << To_custForm::info_form << 1;
    }

    void pickup_places_and_notes()
    {
        QFETCH(QString, button);
        QFETCH(QString, form_name);
        QFETCH(int, flag);
        TestDatabase db;
        QVERIFY(db.ok());
        QVERIFY(add_fixture_customers(db));
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, clerk));
        auto form = open_form(2);
        QVERIFY(form);
        // Typed in lower case. The code handed to the other window is the stored Q'1, so it is
        // taken from the row and not from the search box.
        QVERIFY(search(seam, form.get(), "Radio_2", {{"Edit_clno", "q'1"}}).list_active);
        // The other part's own window, when the program has it.
        if (form_registry::has(form_name, 0)) {
            seam.clear();
            QTest::mouseClick(tool(form.get(), qPrintable(button)), Qt::LeftButton);
            QCOMPARE(seam.dialogs(), QStringList{form_name});
        }
        FormArgs given;
        int made = 0;
        // Replaces the real window by a plain dialog and notes what it was called with. The
        // function refers to locals of this test, so it must not stay registered after the test;
        // the removal below sees to that.
        form_registry::add(form_name, 0, [&](const FormArgs& args) -> QWidget* {
            given = args;
            ++made;
            auto* d = new QDialog;
            d->setObjectName(QStringLiteral("stand_in"));
            return d;
        });
        seam.clear();
        seam.on_dialog([](QDialog*) { return int(QDialog::Accepted); });
        QTest::mouseClick(tool(form.get(), qPrintable(button)), Qt::LeftButton);
        // Exactly one window for one click, with the code as its one text and the flag as its one
        // number.
        QCOMPARE(made, 1);
        QCOMPARE(seam.dialogs(), QStringList{"stand_in"});
        QCOMPARE(given.texts, QStringList{"Q'1"});
        QCOMPARE(given.numbers, QList<int>{flag});
        QVERIFY(!given.object);

        // Unregistered (in every mode): nothing opens.
        form_registry::remove(form_name, 0);
        form_registry::remove(form_name, -1);
        seam.clear();
        QTest::mouseClick(tool(form.get(), qPrintable(button)), Qt::LeftButton);
        QCOMPARE(seam.dialogs(), QStringList());
        QCOMPARE(made, 1);
    }

    // Offline, 新增 only offers to reconnect and opens nothing.
    void offline_add_opens_nothing()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, admin));
        auto form = open_form(1);
        QVERIFY(form);
        // Just the program's own flag is turned; the server is still there. The button looks at
        // the flag before it opens anything.
        login().login_online = false;
        seam.clear();
        // The answer to the offer to reconnect. With Yes the program would try a connection, which
        // is not wanted here.
        seam.answer(seam::No);
        QTest::mouseClick(tool(form.get(), "BitBtn_add"), Qt::LeftButton);
        QCOMPARE(seam.texts(), QStringList{QStringLiteral("服務器已中斷連接，是否重新連接？")});
        QCOMPARE(seam.dialogs(), QStringList());
    }

    // The save procedure as a station calls it: what it stores, the code
    // compared without regard to case, and texts past the columns cut, never
    // an error.
    void insert_procedure()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        ServerLink link(QStringLiteral("test.customers"));
        // Logs in under a station user and without any window, so what is tested is the procedure
        // and the rights of that user, not the checks of the editor.
        QVERIFY(db.log_in(link, QStringLiteral("CLK")));
        Tinsertcust save;
        QCOMPARE(save.prepare_proc(link), QStringLiteral("1"));
        custfile::Customer c;
        // The blanks show that the procedure trims the code itself, for callers that do not.
        c.clno = QStringLiteral(" P1 ");
        // Five characters more than the column takes. The boxes of the editor would have cut it,
        // so only a direct call reaches the cutting in the procedure; pickuparea below, 30 letters
        // cut to 20, does the same.
        c.cname = QString(25, QChar(0x540D));
        c.chname = QStringLiteral("程序客戶");
        c.loc_code = QStringLiteral("NA0");
        c.dayofweek = QStringLiteral(" - -3- - - - ");
        c.redytime = QStringLiteral("08:00");
        c.bill_cycle = QStringLiteral("CC");
        c.pickuparea = QString(30, QLatin1Char('A'));
        c.discnt_out = Decimal::from_int(1003);
        c.iscommon = true;
        c.susp_date = QDateTime(QDate(2099, 1, 2), QTime(0, 0));
        c.agree_date = QDateTime(QDate(2024, 5, 6), QTime(0, 0));
        save.take(c, QStringLiteral("na"), QStringLiteral("CLK"));
        DbError error;
        // run() gives no value when the call itself failed. value_or(-1) turns that into an answer
        // that differs from saved, so the comparison fails instead of reading an empty optional.
        QCOMPARE(save.run(&error).value_or(-1), int(Tinsertcust::saved));
        QCOMPARE(stored(db, "cust", "P1",
                        "t.cname, t.dayofweek, t.redytime, t.bill_cycle, t.pickuparea, t.discnt, t.discnt_out, "
                        "t.iscommon, t.lano, t.ename2, t.susp_date, t.agree_date"),
                 QString(20, QChar(0x540D)) + QStringLiteral("| - -3- - - - |08:00|CC|") + QString(20, QLatin1Char('A'))
                     + QStringLiteral("|<null>|1003|true|0|CLK|2099-01-02T00:00:00.000|2024-05-06T00:00:00.000"));
        // The same code in lower case. The editor is not involved, so the refusal comes from the
        // server.
        c.clno = QStringLiteral("p1");
        save.take(c, QStringLiteral("na"), QStringLiteral("CLK"));
        QCOMPARE(save.run(&error).value_or(-1), int(Tinsertcust::code_taken));
        QCOMPARE(rows_of_sql(db, QStringLiteral("SELECT count(*) FROM cust t WHERE upper(t.clno) = 'P1'")),
                 QStringList{"1"});

        // The customer's station: one that is no station (or none) stores
        // nothing; one in another case is stored in the station's spelling.
        const QList<std::pair<QString, int>> stations = {{QStringLiteral("NOSUCH"), Tinsertcust::no_such_station},
                                                         {QString(), Tinsertcust::no_such_station},
                                                         {QStringLiteral(" na2 "), Tinsertcust::saved}};
        for (const auto& [station, answer] : stations) {
            // The same code in each round. The first two rounds store nothing, which the third
            // proves: had either left a row, the answer would be code_taken and not saved.
            c.clno = QStringLiteral("P2");
            c.loc_code = station;
            save.take(c, QStringLiteral("na"), QStringLiteral("CLK"));
            QCOMPARE(save.run(&error).value_or(-1), answer);
        }
        QCOMPARE(stored(db, "cust", "P2", "t.loc_code"), QStringLiteral("NA2"));
    }

    // The convert is one transaction: when removing the temporary row fails,
    // the customer is not left in the standard file either.
    void convert_procedure_is_one_transaction()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        QVERIFY(add_fixture_customers(db));
        // Raises an error on each delete from the temporary file. The procedure thus gets past
        // storing the customer and fails at its last step, which a test cannot bring about through
        // the window.
        QVERIFY(db.exec(QStringLiteral(
            "CREATE FUNCTION tst_refuse_delete() RETURNS trigger LANGUAGE plpgsql AS $$ "
            "BEGIN RAISE EXCEPTION 'refused'; END $$")));
        QVERIFY(db.exec(QStringLiteral("CREATE TRIGGER tst_refuse_delete BEFORE DELETE ON cust_temp "
                                       "FOR EACH ROW EXECUTE FUNCTION tst_refuse_delete()")));
        ServerLink link(QStringLiteral("test.customers"));
        QVERIFY(db.log_in(link, QStringLiteral("ADM")));
        Tcust_convert convert;
        QCOMPARE(convert.prepare_proc(link), QStringLiteral("1"));
        custfile::Customer c;
        c.clno = QStringLiteral("T1");
        c.cname = QStringLiteral("轉");
        c.loc_code = QStringLiteral("NA0");
        convert.take(c, QStringLiteral("na"), QStringLiteral("ADM"));
        // The row to remove is named apart from the code to store, because a customer may be
        // converted under a new code. Here both are T1.
        convert.clno_temp = QStringLiteral("T1");
        DbError error;
        // No answer and an error set: a failure of this kind is not one of the procedure's own
        // answers such as code_taken.
        QVERIFY(!convert.run(&error));
        QVERIFY(error.is_error());
        // The insert was undone along with the failed delete, so the customer is in one file and
        // not in both.
        QCOMPARE(stored(db, "cust", "T1", "t.clno"), QString());
        QCOMPARE(stored(db, "cust_temp", "T1", "t.clno"), QStringLiteral("T1"));

        QVERIFY(db.exec(QStringLiteral("DROP TRIGGER tst_refuse_delete ON cust_temp")));
        // The same object with the same values is run again and now succeeds, so a failed run
        // leaves neither the prepared call nor the connection unusable.
        QCOMPARE(convert.run(&error).value_or(-1), int(Tinsertcust::saved));
        QCOMPARE(stored(db, "cust", "T1", "t.clno, t.cname"), QStringLiteral("T1|轉"));
        QCOMPARE(stored(db, "cust_temp", "T1", "t.clno"), QString());
        // By now T1 is missing from the temporary file and also taken in the standard one. The
        // answer is temp_gone, so the missing row is what gets reported and not the taken code.
        QCOMPARE(convert.run(&error).value_or(-1), int(Tcust_convert::temp_gone));
    }
};

QTEST_MAIN(tst_customers)
#include "tst_customers.moc"
