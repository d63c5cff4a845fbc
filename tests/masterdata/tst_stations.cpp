// The station file "站點資料" against the test network: the list as the menu
// opens it, the editor's fields, checks and keys, adding, changing and
// deleting through the station procedure with every answer it gives, text
// that a pasted query would misread, two workstations at once, and a saved
// station reaching another workstation's caches and lookups at its next
// download.

#include "addstation_newdlg.h"
#include "d_jb_base_insertstat.h"
#include "datagrid.h"
#include "datamodule_m.h"
#include "formregistry.h"
#include "link_masterdata.h"
#include "linkstate.h"
#include "logindriver.h"
#include "lookuplaunch.h"
#include "loginvalues.h"
#include "mainfrm.h"
#include "mainmenu.h"
#include "recordset.h"
#include "rivaltransaction.h"
#include "search_basicdlg.h"
#include "serverlink.h"
#include "station_newdata.h"
#include "station_newfrm.h"
#include "teststation.h"
#include "testserver.h"
#include "trywait.h"
#include "typetext.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextCursor>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace {

using Row = QMap<QString, QString>;

// Deletes depend on which station a user belongs to. ADM sits at NA2, so deleting "na2" as ADM
// answers 5 (own station), while CLK deleting the same NA2 gets 6 (finance centre of others).
// Moving either user to another station changes those expected answers.
const Attempt admin{"ADM", "adm1"};  // ADMIN at the finance centre NA2 of "na"
const Attempt clerk{"CLK", "clk1"};  // at the own station NA0

// A station nothing names yet, of network "na" under the centre NA2.
QString free_station_sql(const QString& code)
{
    // The code goes in twice, as key and as the end of the name, because two stations may not
    // share a name: ZD1 becomes '測試站ZD1'. The statement ends in a semicolon so that callers can
    // append further SQL, as the reference rows of procedure_answers_data do. The code is pasted
    // unescaped, so pass only plain letters and digits.
    return QStringLiteral("INSERT INTO stat (stano, station, balance, stattype, dest, c2, c3, cur1) "
                          "VALUES ('%1', '測試站%1', 'na', '0', 'D1', 'NA2', 'AR1', 'RMB');")
        .arg(code);
}
// Stored as code ZZ1 with the name 測試站ZZ1; change_a_station_gone_meanwhile compares against
// exactly that name. Tests that insert it before opening the list count nine stations instead of
// eight.
const QString free_station = free_station_sql(QStringLiteral("ZZ1"));

// The rows of a statement run as the superuser, each row's values joined by
// "|" (NULL as "<null>"); an error as its one row.
QStringList rows_of_sql(const TestDatabase& db, const QString& sql, const QVariantList& values = {})
{
    // One fixed connection name is enough because each call opens the connection, reads everything
    // and removes it again before returning. Nothing of the connection outlives the call, so a
    // TestDatabase can be dropped right after.
    const QString name = QStringLiteral("tst_stations.superuser");
    QStringList out;
    {
        // The inner block makes the query and the connection handle go out of scope before
        // removeDatabase below. Qt complains that the connection is still in use if a QSqlDatabase
        // or QSqlQuery on it is alive at that point.
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        // A failed connection is returned as a row of text, not as an empty list, so a comparison
        // fails with a readable reason instead of looking like a table without rows.
        if (!ServerLink::open(c, db.superuser_spec(), nullptr)) {
            out << QStringLiteral("ERROR cannot connect");
        } else {
            QSqlQuery q(c);
            q.prepare(sql);
            for (const QVariant& v : values)
                q.addBindValue(v);
            // After a failed exec the loop below adds nothing, because next() on an inactive query
            // returns false. The error text therefore stays the single row.
            if (!q.exec())
                out << QStringLiteral("ERROR ") + q.lastError().text();
            while (q.next()) {
                QStringList row;
                // NULL gets a marker of its own because toString() on a null value gives an empty
                // text. stored_values needs the difference: an empty 主管 must be stored as NULL,
                // not as ''.
                for (int i = 0; i < q.record().count(); ++i)
                    row << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
                // Values are not escaped, so one that contains "|" would be cut in two by
                // stored_station and shift the columns after it. Test data read back through that
                // function must not contain the character.
                out << row.join(QLatin1Char('|'));
            }
        }
        c.close();
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// The station of exactly this code, column by column; empty when there is
// none.
Row stored_station(const TestDatabase& db, const QString& code)
{
    // The order of this list is the order of the selected values, and names and values are paired
    // by position below. A column added here also appears in the compared row of add_a_station, so
    // its expected values need the same addition.
    static const QStringList columns{"stano",    "station",  "balance",       "stattype",     "dest",
                                     "isnetwork", "c2",      "c3",            "n1",           "n2",
                                     "send_director", "send_director_hand", "c1", "send_tel",  "send_fax",
                                     "send_time", "iswww",   "isreturn",      "istoday",      "iscc",
                                     "iscod",    "ccc_charge", "ccod_charge", "remark",       "list",
                                     "send_area", "send_area_no", "cur1",     "operator"};
    // The join puts "::text" behind each name and "t." before it, giving "SELECT t.stano::text,
    // t.station::text, ... t.operator::text". With the cast the server does the formatting, so
    // booleans arrive as "true" or "false" and amounts keep their decimals, as in "1500.50".
    const QStringList rows = rows_of_sql(
        db, QStringLiteral("SELECT t.%1::text FROM stat t WHERE t.stano = ?").arg(columns.join(QStringLiteral("::text, t."))),
        {code});
    Row row;
    // No row means no such station. A failed query also gives one row, its ERROR text, which then
    // lands under stano with the other columns missing. The result is thus not empty, and a delete
    // test can't mistake an error for a deleted station.
    if (rows.size() != 1)
        return row;
    const QStringList values = rows.first().split(QLatin1Char('|'));
    for (int i = 0; i < columns.size() && i < values.size(); ++i)
        row.insert(columns.at(i), values.at(i));
    return row;
}

// Every station as a line, to tell that a refused save changed nothing.
QStringList every_station(const TestDatabase& db)
{
    // Casting the whole row covers every column of the table, also those stored_station leaves
    // out. The ordering makes two snapshots comparable with ==, as rows would otherwise come back
    // in no fixed order.
    return rows_of_sql(db, QStringLiteral("SELECT t::text FROM stat t ORDER BY t.stano"));
}

// A null record set gives an empty list, so a comparison fails with its values shown instead of
// crashing. The values come in the order of the record set, which list_opens_from_the_menu relies
// on when it checks the sorting by code.
QStringList column(const RecordSet* rows, const QString& field)
{
    QStringList out;
    for (int i = 0; rows && i < rows->record_count(); ++i)
        out << rows->value(i, field).toString();
    return out;
}

// Focus and key handling need an active window, and a window manager may not activate a new window
// by itself. The call asks for activation and then waits for it; false means it did not happen
// within Qt's default timeout.
bool activate(QWidget* window)
{
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// Polls a condition while keeping the event loop running, so timers and queued calls of the
// program can bring it about. The condition is tested before the first wait, so one that already
// holds costs no time; false means that more than ms milliseconds went by.
bool wait_until(const std::function<bool()>& done, int ms = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        // qWait processes events. A plain sleep would block the very timer that run_editor waits
        // for.
        QTest::qWait(10);
    }
    return true;
}

// Searches all descendants for the object name and the given type, so a control of the right name
// but another class counts as missing. The warning names it, because most callers use the pointer
// at once.
template <class W>
W* control(QWidget* parent, const char* name)
{
    W* w = parent->findChild<W*>(QLatin1String(name));
    if (!w)
        qWarning("no control %s", name);
    return w;
}

// A toolbar button of the list (the editor has buttons of the same names).
QPushButton* tool(QWidget* form, const char* name)
{
    // The search starts at the Panel5 that is a direct child of the form, so buttons of a dialog
    // parented to the form are not found by accident. Without such a panel, or without the button
    // in it, the result is null.
    QWidget* bar = form->findChild<QWidget*>(QStringLiteral("Panel5"), Qt::FindDirectChildrenOnly);
    return bar ? bar->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
}

// Creates the list through the form registry under its registered name and hands it over as owner.
// The pointer is null when the registry gives no such form or the window is not exposed in time,
// so callers check it before use.
std::unique_ptr<Tstation_newform> open_list()
{
    std::unique_ptr<Tstation_newform> form(
        qobject_cast<Tstation_newform*>(form_registry::create(Tstation_newform::form_name)));
    if (!form)
        return form;
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        form.reset();
    return form;
}

// Returns the label's text, not the number of rows, so that tests can compare it with
// record_count() and notice a label that was not brought up to date after an add or a delete.
QString count_shown(QWidget* form)
{
    return control<QLabel>(form, "Label_count")->text();
}

// What a field shows: a line edit's or combo box's text, a memo's text, a
// check box as "1"/"0".
QString shown(QWidget* d, const char* name)
{
    // Looked up as a plain QWidget, since the kind of field is told by the casts below. A missing
    // control is null, fails each cast and ends as "<no field>", which no expected value equals.
    QWidget* w = control<QWidget>(d, name);
    if (auto* box = qobject_cast<QCheckBox*>(w))
        return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
        return memo->toPlainText();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    return QStringLiteral("<no field>");
}

// When the focus lies in a child of a combo box, such as its line edit, the name of the box is
// returned. Tests can then compare with ComboBox_area whichever part has the focus. Without a
// focus widget the name is empty.
QString focus_name()
{
    QWidget* focus = QApplication::focusWidget();
    if (focus && qobject_cast<QComboBox*>(focus->parentWidget()))
        focus = focus->parentWidget();
    return focus ? focus->objectName() : QString();
}

// Into the field as the user gets there, its text replaced by typing.
void type_into(QWidget* field, const QString& text)
{
    // Taking the focus first lets the field left behind run its leaving checks, and processing
    // events completes them before the first key arrives. This is how a wrong destination gets its
    // message when the next control is entered.
    field->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    // A memo has no line edit, so it is handled apart: select everything, then type over the
    // selection, or press Delete when the new text is empty.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(field)) {
        memo->selectAll();
        if (text.isEmpty())
            QTest::keyClick(memo, Qt::Key_Delete);
        else
            type_text(memo, text);
        return;
    }
    // From here the field must be a line edit or an editable combo box. The box's inner line edit
    // does the selecting, while the keys go to the field itself, so that the box's own key
    // handling takes part as it does for a user.
    auto* edit = qobject_cast<QLineEdit*>(field);
    if (auto* box = qobject_cast<QComboBox*>(field))
        edit = box->lineEdit();
    edit->selectAll();
    // Typing nothing would leave the old text standing, so an empty text is made by deleting the
    // selection. In a cost-file box this ends as "     0" once the box is left.
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        type_text(field, text);
}

// Moves the focus to the box even if its state is already right, as a user passing through would.
// Space toggles, so it is pressed only when the state differs; pressing it regardless would untick
// a box that should stay ticked.
void tick(QWidget* d, const char* name, bool on)
{
    auto* box = control<QCheckBox>(d, name);
    box->setFocus(Qt::TabFocusReason);
    if (box->isChecked() != on)
        QTest::keyClick(box, Qt::Key_Space);
}

// The click runs the button's handler before it returns, and the events processed afterwards let
// queued work, such as a focus change, finish before the caller looks at the result.
void click(QWidget* d, const char* name)
{
    QTest::mouseClick(control<QPushButton>(d, name), Qt::LeftButton);
    QCoreApplication::processEvents();
}

// What the user types into the editor; fields left nullopt are not touched.
struct StationInput {
    // An empty text and nullopt are different orders: QString() empties the field, nullopt leaves
    // what the editor put there. In change_a_station n2 is set to QString() and is stored as 0,
    // while n1 is left alone and keeps its 7.
    std::optional<QString> code, name, type, area, finance, dest, n1, n2;
    std::optional<bool> isnetwork;
    std::optional<QString> director, director_tel, clerk, fax, tel, send_time;
    std::optional<bool> iswww, istoday, isreturn, iscc, iscod;
    std::optional<QString> cc_limit, cod_limit, cur, remark, send_area, send_area_no, list;
};

// A station of network "na" with every field typed.
StationInput complete_station(const QString& code, const QString& name)
{
    // Several values are chosen because they are stored differently from how they are typed: "
    // 陳主管 " loses its blanks, "1500.5" becomes 1500.50, the empty cod_limit becomes 0.00, and the
    // long texts get exactly two blanks in front. The expected row in add_a_station repeats the
    // results, so change both together.
    StationInput in;
    in.code = code;
    in.name = name;
    in.type = QStringLiteral("1");
    in.area = QStringLiteral("AR1");
    in.finance = QStringLiteral("NA2");
    in.dest = QStringLiteral("D2");
    in.n1 = QStringLiteral("12");
    in.n2 = QStringLiteral("345678");
    // The editor opens for a new station with this box ticked, so false proves that the untick
    // reaches the database.
    in.isnetwork = false;
    in.director = QStringLiteral("  陳主管 ");
    in.director_tel = QStringLiteral("0912-000-111");
    in.clerk = QStringLiteral("李小姐");
    in.fax = QStringLiteral("02-1111-2223");
    in.tel = QStringLiteral("02-1111-2222");
    in.send_time = QStringLiteral("即日件");
    in.iswww = true;
    in.istoday = true;
    in.isreturn = false;
    in.iscc = true;
    in.iscod = false;
    in.cc_limit = QStringLiteral("1500.5");
    in.cod_limit = QString();
    in.cur = QStringLiteral("USD");
    in.remark = QStringLiteral("新站");
    in.send_area = QStringLiteral("  甲一區、甲三區  ");
    in.send_area_no = QString();
    in.list = QStringLiteral("乙區");
    return in;
}

// Fields are filled in the order of the calls below, and each is left when the next one takes the
// focus. Whatever an editor field does on leaving therefore runs before the save. When changing a
// station, code must stay nullopt, because that field is disabled there.
void fill(QWidget* d, const StationInput& in)
{
    // Both helpers test whether a value is present, not whether it is empty or false, so an empty
    // text and an unticked box are carried out too.
    const auto text = [d](const char* name, const std::optional<QString>& value) {
        if (value)
            type_into(control<QWidget>(d, name), *value);
    };
    const auto flag = [d](const char* name, const std::optional<bool>& value) {
        if (value)
            tick(d, name, *value);
    };
    text("Edit_stano", in.code);
    text("Edit_station", in.name);
    text("ComboBox_stattype", in.type);
    text("ComboBox_area", in.area);
    text("ComboBox_c2", in.finance);
    text("DBLookup_dest", in.dest);
    text("MaskEdit_n1", in.n1);
    text("MaskEdit_n2", in.n2);
    flag("CheckBox_isnetwork", in.isnetwork);
    text("Edit_send_director", in.director);
    text("Edit_send_director_hand", in.director_tel);
    text("Edit_c1", in.clerk);
    text("Edit_send_fax", in.fax);
    text("Edit_send_tel", in.tel);
    text("ComboBox_send_time", in.send_time);
    flag("CheckBox_iswww", in.iswww);
    flag("CheckBox_istoday", in.istoday);
    flag("CheckBox_isreturn", in.isreturn);
    flag("CheckBox_iscc", in.iscc);
    flag("CheckBox_iscod", in.iscod);
    text("Edit_cc_charge", in.cc_limit);
    text("Edit_cod_charge", in.cod_limit);
    text("ComboBox_cur", in.cur);
    text("Edit_remark", in.remark);
    text("Memo_send_area", in.send_area);
    text("Memo_send_area_no", in.send_area_no);
    text("Memo_list", in.list);
}

// Every field of the editor as it shows it.
Row editor_fields(QWidget* d)
{
    // The names are those that fill() types into, read with shown(). Comparing the whole map at
    // once makes a field that kept an old value fail, which separate checks could overlook. A
    // field added to the editor belongs here, in fill() and in the cleared row of add_a_station.
    Row row;
    for (const char* name :
         {"Edit_stano", "Edit_station", "ComboBox_stattype", "ComboBox_area", "ComboBox_c2", "DBLookup_dest",
          "MaskEdit_n1", "MaskEdit_n2", "CheckBox_isnetwork", "Edit_send_director", "Edit_send_director_hand",
          "Edit_c1", "Edit_send_fax", "Edit_send_tel", "ComboBox_send_time", "CheckBox_iswww", "CheckBox_istoday",
          "CheckBox_isreturn", "CheckBox_iscc", "CheckBox_iscod", "Edit_cc_charge", "Edit_cod_charge",
          "ComboBox_cur", "Edit_remark", "Memo_send_area", "Memo_send_area_no", "Memo_list"})
        row.insert(QLatin1String(name), shown(d, name));
    return row;
}

// What a run of the editor left behind.
struct EditorRun {
    // Stays false when the click on 新增 or 修改 opened no dialog; the other members then keep their
    // defaults. code_enabled starts as true, so a test that expects the code locked cannot pass
    // without a dialog.
    bool shown = false;
    bool ready = false;  // the 200 ms preparation ran
    QString caption;
    QString focus_at_ready;
    Row fields_at_ready;
    bool code_enabled = true;
    // The messages of the whole run, including those that closing the editor brings up. A test
    // that wants just those of the save has to copy them inside its action, as editor_refusals
    // does.
    QStringList texts;
    QStringList titles;
    bool open_after = false;
    QString focus_after;
    Row fields_after;
};

using EditorAction = std::function<void(QDialog*)>;

// Opens the editor with 新增 or 修改, waits for its preparation, runs
// `act` (typing, saving ...), and closes it with 取消 when it is still open.
EditorRun run_editor(ScriptedSeam& seam, Tstation_newform* form, bool add, const EditorAction& act)
{
    // The work happens in the callback handed to the seam, which runs while the toolbar click
    // further down is still being handled. The order inside is fixed: wait for the preparation,
    // record the fresh state, act, record the outcome, then close.
    EditorRun run;
    // Clears messages and prepared answers of earlier runs. Answers needed during this run must
    // therefore be queued inside the action, as offline_only_asks_to_reconnect does.
    seam.clear();
    seam.on_dialog([&](QDialog* d) {
        run.shown = true;
        if (!activate(d))
            qWarning("the editor did not become active");
        run.caption = d->windowTitle();
        // The editor fills its fields and sets the focus from this timer, after the dialog is
        // shown. Reading or typing earlier would meet an unprepared editor, and the preparation
        // would then overwrite what was typed. Without the timer, ready stays false.
        auto* timer = d->findChild<QTimer*>(QStringLiteral("Timer1"));
        run.ready = timer && wait_until([timer] { return !timer->isActive(); });
        QCoreApplication::processEvents();
        // Taken before the action runs, since typing moves the focus and changes the fields.
        run.focus_at_ready = focus_name();
        run.fields_at_ready = editor_fields(d);
        run.code_enabled = control<QWidget>(d, "Edit_stano")->isEnabled();
        if (act)
            act(d);
        run.open_after = d->isVisible();
        QWidget* focus = QApplication::focusWidget();
        // Left empty when the focus is outside the editor, for example after a save that closed
        // it, so that a control of the list is not reported as a field of the editor.
        run.focus_after = focus && d->isAncestorOf(focus) ? focus_name() : QString();
        run.fields_after = editor_fields(d);
        // A save of a change or Esc may have closed the dialog already. Only one that is still
        // visible is closed through its button, after its fields were recorded.
        if (d->isVisible())
            click(d, "BitBtn_close");
        return d->result();
    });
    // The messages are read straight after this line, which works because the click does not
    // return until the dialog has been run and closed.
    QTest::mouseClick(tool(form, add ? "BitBtn_add" : "BitBtn_edit"), Qt::LeftButton);
    run.texts = seam.texts();
    for (const ShownMessage& m : seam.messages())
        run.titles << m.title;
    return run;
}

EditorAction type_and_save(const StationInput& in)
{
    // The input is captured by value: the returned action runs later, inside run_editor, when a
    // temporary such as complete_station(...) passed by the caller may be gone.
    return [in](QDialog* d) {
        fill(d, in);
        click(d, "BitBtn_save");
    };
}

// More than a test: locate moves the list's current row to the station. Tests call it before 修改 or
// 刪除 to choose what the button acts on, and before reading ADOQuery->field(). False means that the
// list has no such row.
bool current_row_is(Tstation_newform* form, const QString& code)
{
    return form->ADOQuery->locate(QStringLiteral("stano"), code);
}

// Another workstation's transaction: runs `sql` as the superuser and keeps
// its transaction open until some statement of the database waits for one
// of its locks (or a few seconds passed), then commits.
class Rival : public RivalTransaction {
public:
    // Five seconds is how long the transaction is held if nobody waits for it. A test then goes on
    // instead of hanging, and waited_on() tells that the two never met.
    Rival(const TestDatabase& db, const QString& sql) : RivalTransaction(db, sql, std::chrono::seconds(5)) {}
};


// A call of the station procedure as a workstation makes it, without a
// window.
struct Call {
    // With the defaults the call is an add that the procedure accepts with "1". Each test changes
    // just what it is about, so a refusal can be traced to that one value. The operator is also
    // the user whose login session makes the call.
    int operation = DataClass::op_add;
    QString code = QStringLiteral("ZZ9");
    QString name = QStringLiteral("新測試站");
    QString type = QStringLiteral("0");
    QString area = QStringLiteral("AR1");
    QString finance = QStringLiteral("NA2");
    QString dest = QStringLiteral("D1");
    QString cur = QStringLiteral("RMB");
    QString operator_ = QStringLiteral("ADM");
    QString network = QStringLiteral("na");
};

// The clerks keep the stations (站點資料, N13) here too: the server checks the
// menu right of the login session's user.
bool clerks_keep_the_stations(const TestDatabase& db)
{
    // The tests that delete as CLK need this right. They are about the reasons that lie behind it,
    // such as answer 6 for a finance centre of others, and must get past the check of the right
    // first.
    return db.exec(QStringLiteral("UPDATE stagg_kestrova SET \"CLERK\" = true WHERE item_id = '13'"));
}

// Turns the short Call into the values the editor would send. 網絡站點 and 派件區域 are the same for every
// call; stored_values checks the latter as "  甲區". Fields not set here are sent with the defaults
// of StationValues, which is how the empty 主管 gets tested.
void fill_call(Tjb_base_stat& stat, const Call& call)
{
    stations::StationValues v;
    v.code = call.code;
    v.name = call.name;
    v.type = call.type;
    v.area = call.area;
    v.finance_centre = call.finance;
    v.dest = call.dest;
    v.cur = call.cur;
    v.isnetwork = true;
    v.send_area = stations::long_text(QStringLiteral("甲區"));
    stations::fill(stat, v, call.operator_, call.network);
}

}  // namespace

// Needed so that these types can be columns of the test tables through addColumn and QFETCH. The
// macro specialises a Qt template and has to stand at global scope, hence after the unnamed
// namespace is closed and before the class that uses the types.
Q_DECLARE_METATYPE(StationInput)
Q_DECLARE_METATYPE(Call)

class tst_stations : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    // Declared after db_ so that it is destroyed first: the link is connected to that database.
    // The explicit resets in fresh_database, init and cleanupTestCase keep the same order.
    std::unique_ptr<ServerLink> link_;
    QString db_for_;  // the test function whose rows share db_

    // A logged-in administrator with the list open, shared by the rows of
    // one test function whose rows leave the database as they found it.
    struct SharedWindow {
        // The order of the members matters. They are destroyed from the bottom up: the list first,
        // then the session it works in, then the seam that receives messages, and the database
        // last.
        TestDatabase db;
        ScriptedSeam seam;
        ProgramSession session;
        std::unique_ptr<Tstation_newform> form;
    };
    std::unique_ptr<SharedWindow> shared_;
    QString shared_for_;

    // Qt gives the same name for every row of a data-driven test, also inside init(). That makes
    // it a usable key for telling whether a database or window still belongs to the running
    // function.
    static QString current_function() { return QString::fromLatin1(QTest::currentTestFunction()); }

    // A fresh database and a link to it as a workstation logs in.
    bool fresh_database()
    {
        // The old link goes before the database it is connected to is replaced. The new database
        // gets the clerks' menu right before anybody logs in, and the link ends up logged in as
        // ADM; call_procedure switches the user later.
        link_.reset();
        db_ = std::make_unique<TestDatabase>();
        db_for_ = current_function();
        if (!db_->ok() || !clerks_keep_the_stations(*db_))
            return false;
        link_ = std::make_unique<ServerLink>(QStringLiteral("test.stations"));
        return db_->log_in(*link_, QStringLiteral("ADM"));
    }

    // The database of the current test function, made at its first row.
    bool function_database()
    {
        // Rows after the first reuse the database and see what earlier rows stored. A database
        // that is not ok, or that belongs to another function, leads to a fresh one through the
        // right-hand side.
        return (db_ && db_->ok() && db_for_ == current_function()) || fresh_database();
    }

    // The first row of a function pays for the database, the login and the list; later rows get
    // the same window. A failed start is not kept, so null is returned and the next row tries
    // again.
    SharedWindow* shared_window()
    {
        if (shared_ && shared_for_ == current_function())
            return shared_.get();
        // The old window and its session must end before the login state is reset, and both before
        // a new session starts, because the login state is global to the program.
        shared_.reset();
        reset_login_state();
        auto made = std::make_unique<SharedWindow>();
        if (!made->db.ok() || !made->session.start(made->db, made->seam, admin, {true, false, true}))
            return nullptr;
        made->form = open_list();
        if (!made->form)
            return nullptr;
        // Stored only once everything has succeeded, so shared_ never holds a window without its
        // list.
        shared_ = std::move(made);
        shared_for_ = current_function();
        return shared_.get();
    }

    // The call in a login session of its operator.
    QString call_procedure(const Call& call, RecordSet* list = nullptr)
    {
        // The procedure checks the rights and the own station of the session's user, so the link
        // is logged in as the operator of this call each time. Naming another operator in the
        // parameters alone would test the wrong user.
        if (!db_->log_in(*link_, call.operator_))
            return QStringLiteral("no session of ") + call.operator_;
        Tjb_base_stat stat;
        const QString prepared = stat.prepare_proc(*link_);
        // Failures before the call come back as words, not numbers. They match no expected answer,
        // and the failed comparison shows the cause.
        if (prepared != QLatin1String("1"))
            return QStringLiteral("prepare: ") + prepared;
        fill_call(stat, call);
        QString result;
        stat.save(nullptr, call.operation, result, false, list);
        return result;
    }

private slots:
    void initTestCase()
    {
        QString why;
        // When this fails Qt runs none of the test functions, so a missing test server gives one
        // clear reason instead of a failure in each test.
        QVERIFY2(testserver::available(&why), qPrintable(why));
        for (const char* name : {"QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS"})
            qunsetenv(name);
    }

    void init()
    {
        // Runs before each row. Within one function the database stays; when the function changes
        // it is dropped, link first. Tests that make their own TestDatabase never set db_for_, so
        // for them this branch finds nothing to free.
        if (db_for_ != current_function()) {
            link_.reset();
            db_.reset();
            db_for_.clear();
        }
        // For a test that does not use shared_window() the remembered name is empty and never
        // equals the current function. The login state is therefore reset before each of its rows,
        // while rows sharing a window keep their login.
        if (shared_for_ != current_function()) {
            shared_.reset();
            shared_for_.clear();
            reset_login_state();
        }
    }

    // The online state is global, and offline_only_asks_to_reconnect switches it off. Restoring it
    // here instead of in that test covers the case where a failed check leaves the test early.
    void cleanup() { LinkState::instance().set_online(true); }

    void cleanupTestCase()
    {
        shared_.reset();
        link_.reset();
        db_.reset();
    }

    // ------------------------------------------------------------ rules

    // The long texts as they are stored, and the numbers of the cost-file
    // boxes, whatever blanks surround them.
    void editor_texts_become_stored_values()
    {
        // Blanks and tabs at the end go, and those in front are replaced by exactly two blanks. "
        // x " becomes "  x", and running that through again gives "  x", so a station saved many
        // times does not grow.
        QCOMPARE(stations::long_text(QStringLiteral("  甲區、乙區 \t")), QStringLiteral("  甲區、乙區"));
        QCOMPARE(stations::long_text(QStringLiteral("  甲區")), QStringLiteral("  甲區"));
        // Saved again unchanged, it stays the same.
        QCOMPARE(stations::long_text(stations::long_text(QStringLiteral(" x "))), QStringLiteral("  x"));
        // A text of nothing but blanks, or none at all, still becomes two blanks. It is therefore
        // not empty and is not turned into NULL as other empty texts are.
        QCOMPARE(stations::long_text(QStringLiteral("   ")), QStringLiteral("  "));
        QCOMPARE(stations::long_text(QString()), QStringLiteral("  "));
        // The limit is for what the user may type: a column of 4000 characters has to hold the two
        // blanks as well, which leaves 3998.
        QCOMPARE(stations::long_text_limit(4000), 3998);
        // The boxes are six characters wide and padded with blanks, so "    12", "12    " and even
        // "1 2" all mean 12. Six blanks mean 0, and 999999 is the largest number that fits.
        QCOMPARE(stations::cost_file_number(QStringLiteral("    12")), 12);
        QCOMPARE(stations::cost_file_number(QStringLiteral("12    ")), 12);
        QCOMPARE(stations::cost_file_number(QStringLiteral("1 2")), 12);
        QCOMPARE(stations::cost_file_number(QStringLiteral("      ")), 0);
        QCOMPARE(stations::cost_file_number(QStringLiteral("999999")), 999999);
    }

    // The checks of 保存 in their order; a finance centre without one
    // settles with itself.
    void save_checks_data()
    {
        // The rows must list their values in the order of these columns. Rows that fail early
        // leave the later fields empty too, so they prove which check speaks first: "no name" also
        // lacks type, area and destination, yet only the name is reported.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("finance");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("finance_after");
        QTest::newRow("complete") << "A1" << "甲" << "0" << "AR1" << "NA2" << "D1" << "" << "NA2";
        QTest::newRow("nothing at all") << "" << "" << "" << "" << "" << "" << "站點代號不能為空！！！" << "";
        QTest::newRow("no name") << "A1" << "" << "" << "" << "" << "" << "站點名稱不能為空！！！" << "";
        QTest::newRow("no type") << "A1" << "甲" << "" << "" << "" << "" << "站點類型不能為空！！！" << "";
        QTest::newRow("no area") << "A1" << "甲" << "0" << "" << "" << "" << "區域不能為空！！！" << "";
        QTest::newRow("no finance centre, own station")
            << "A1" << "甲" << "0" << "AR1" << "" << "D1" << "財務中心不能為空！！！" << "";
        // Type 2 is a finance centre. Its missing centre is filled with its own code, A1, whereas
        // the same gap for type 0 in the row above is refused.
        QTest::newRow("no finance centre, a centre") << "A1" << "甲" << "2" << "AR1" << "" << "D1" << "" << "A1";
        // The finance centre is settled before the destination is asked for.
        QTest::newRow("a centre without destination")
            << "A1" << "甲" << "2" << "AR1" << "" << "" << "目的地不能為空！！！" << "A1";
        QTest::newRow("no destination") << "A1" << "甲" << "3" << "AR1" << "NA2" << "" << "目的地不能為空！！！"
                                        << "NA2";
    }

    void save_checks()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, area);
        QFETCH(QString, finance);
        QFETCH(QString, dest);
        QFETCH(QString, text);
        QFETCH(QString, finance_after);
        stations::StationValues v;
        v.code = code;
        v.name = name;
        v.type = type;
        v.area = area;
        v.finance_centre = finance;
        v.dest = dest;
        // The check may change what it is given: for a finance centre it writes the station's own
        // code into finance_centre. That is why v is compared again below, also when the save is
        // refused.
        const std::optional<stations::Refusal> refused = stations::check_for_save(v);
        QCOMPARE(refused ? refused->text : QString(), text);
        QCOMPARE(v.finance_centre, finance_after);
    }

    // ------------------------------------------------------- the procedure

    // Every answer of the procedure, called as a workstation calls it: what
    // it refuses changes no station, and what names a station keeps it.
    // References compare without regard to case.
    void procedure_answers_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("left");  // stations of the call's code afterwards
        // Each helper starts from an acceptable Call and sets just the operation, code and name,
        // so a row needs to state only what is unusual about it.
        const auto add = [](const QString& code, const QString& name) {
            Call c;
            c.code = code;
            c.name = name;
            return c;
        };
        const auto change = [](const QString& code, const QString& name) {
            Call c;
            c.operation = DataClass::op_change;
            c.code = code;
            c.name = name;
            return c;
        };
        // A delete needs the code and the operator. The other fields are emptied to show that the
        // procedure does not apply the checks of an add, such as an unknown area, to a delete.
        const auto remove = [](const QString& code, const QString& who = QStringLiteral("ADM")) {
            Call c;
            c.operation = DataClass::op_delete;
            c.code = code;
            c.name.clear();
            c.type.clear();
            c.area.clear();
            c.finance.clear();
            c.dest.clear();
            c.cur.clear();
            c.operator_ = who;
            return c;
        };
        // Takes the Call by value and returns the altered copy, so a single field can be changed
        // within the expression that builds the row.
        const auto with = [](Call c, const std::function<void(Call&)>& change_it) {
            change_it(c);
            return c;
        };

        // The rows share one database: each uses codes of its own.
        QTest::newRow("add") << "" << add("ZA1", "新測試站一") << "1" << 1;
        // The count ignores case like the procedure does, so the one station left is the existing
        // NA0. Had "na0" been stored beside it, the count would be 2.
        QTest::newRow("add, code of another in small letters") << "" << add("na0", "新測試站二") << "2" << 1;
        QTest::newRow("add, name of another") << "" << add("ZA2", "甲站") << "3" << 0;
        QTest::newRow("add, Latin name in other case")
            << "INSERT INTO stat (stano, station, balance) VALUES ('ZB1', 'Alpha Hub', 'na');" << add("ZA3", "ALPHA hub")
            << "3" << 0;
        QTest::newRow("add, unknown area") << "" << with(add("ZA4", "新測試站四"), [](Call& c) { c.area = "AR9"; })
                                           << "13" << 0;
        QTest::newRow("add, unknown finance centre")
            << "" << with(add("ZA5", "新測試站五"), [](Call& c) { c.finance = "NB9"; }) << "14" << 0;
        // The centre "za6" does not exist before this add, yet it is accepted because it is the
        // new station itself, written in other letters. Looking only in the stored stations would
        // answer 14.
        QTest::newRow("add, finance centre is the new station itself")
            << "" << with(add("ZA6", "新測試站六"), [](Call& c) { c.finance = "za6"; }) << "1" << 1;
        QTest::newRow("add, unknown destination")
            << "" << with(add("ZA7", "新測試站七"), [](Call& c) { c.dest = "D9"; }) << "15" << 0;
        QTest::newRow("add, unknown currency")
            << "" << with(add("ZA8", "新測試站八"), [](Call& c) { c.cur = "XXX"; }) << "16" << 0;
        QTest::newRow("add, type 7") << "" << with(add("ZA9", "新測試站九"), [](Call& c) { c.type = "7"; }) << "17"
                                     << 0;
        QTest::newRow("change, no such station") << "" << change("ZC1", "某站") << "4" << 0;
        QTest::newRow("change, name of another") << "" << change("NA1", "甲站") << "3" << 1;
        // The comparison of names has to leave out the station being changed. Otherwise BETA HUB
        // would clash with the station's own Beta Hub and a mere change of letters would be
        // refused with 3.
        QTest::newRow("change, own name in other case")
            << "INSERT INTO stat (stano, station, balance, c2, c3, dest) VALUES ('ZC2', 'Beta Hub', 'na', 'NA2', "
               "'AR1', 'D1');"
            << change("zc2", "BETA HUB") << "1" << 1;
        QTest::newRow("delete, no such station") << "" << remove("ZD0") << "4" << 0;
        // NA2 is also the finance centre of others, as the next row shows with 6. ADM nevertheless
        // gets 5, so the own station is checked before the references.
        QTest::newRow("delete the operator's own station") << "" << remove("na2") << "5" << 1;
        QTest::newRow("delete a finance centre of others") << "" << remove("NA2", "CLK") << "6" << 1;
        QTest::newRow("delete a station with users") << "" << remove("NB0") << "7" << 1;
        QTest::newRow("delete a free station") << free_station_sql("ZD1") << remove("ZD1") << "1" << 0;
        // The station names itself as its centre, in small letters. Only other stations settling
        // with it count as a reason to refuse, so the delete must succeed.
        QTest::newRow("delete a centre that settles only with itself")
            << free_station_sql("ZD2") + "UPDATE stat SET stattype = '2', c2 = 'zd2' WHERE stano = 'ZD2';"
            << remove("ZD2") << "1" << 0;
        // %1 is the station's code in small letters, %2 as stored.
        const QList<std::pair<const char*, QString>> references{
            {"finance centre of another station",
             "INSERT INTO stat (stano, station, balance, c2) VALUES ('ZE1', '依附站', 'na', '%1');"},
            {"a user", "INSERT INTO staff (userid, name, ns_code, group1) VALUES ('UZ1', '某人', '%1', 'na');"},
            {"a customer", "INSERT INTO cust (clno, cname, loc_code) VALUES ('CZ1', '某客戶', '%1');"},
            {"a waiting customer", "INSERT INTO cust_temp (clno, cname, loc_code) VALUES ('CZ2', '暫存客戶', '%2');"},
            {"a courier", "INSERT INTO sector (member, name, loc_code, \"group\") VALUES ('SZ1', '某外務', '%1', '外務');"},
            {"a destination", "INSERT INTO dest (ename, cname, stat) VALUES ('DZ1', '某地', '%1');"},
            {"a pickup area", "INSERT INTO pickuparea (pickupareano, pickupareaname, loc_code) VALUES ('PZ1', '某區', '%2');"},
            {"a consignee", "INSERT INTO consin (id, consinee, tel, enaddr2) VALUES ('CA1', '某人', '09', '%1');"},
            {"a quote file",
             "INSERT INTO quoteno (quoteno, quotename, quotetype, price, quote_area, loc_code) "
             "VALUES (901, '某報價', 'A', 0, 'ZA', '%2');"},
            {"a zone scheme", "INSERT INTO quote_area (quoteno, quotename, loc_code) VALUES ('ZZQ', '某分區', '%2');"},
            {"a contract", "INSERT INTO bargain (bargain_no, loc_code) VALUES ('HZ1', '%1');"},
            {"a company's network centre", "UPDATE company SET c3 = '%2' WHERE network = 'nb';"},
            {"a waybill", "INSERT INTO manifest (jobno, loc_code) VALUES ('JZ1', '%1');"},
            {"a scan record", "INSERT INTO pod (mani_id, jobno, stat_code, loc_code) VALUES ('MZ1', 'JZ1', 'RC', '%1');"},
            {"a scan record without status",
             "INSERT INTO pod (mani_id, jobno, stat_code, loc_code) VALUES ('MZ2', 'JZ2', NULL, '%2');"},
        };
        // Paired with the list above by position, fifteen entries each. The two kinds of customer
        // share 8, the last three, waybills and scans, share 12. A reference inserted in the
        // middle needs its answer at the same place here.
        const QStringList results{"6", "7", "8", "8", "9", "10", "11", "11", "11", "11", "11", "11", "12", "12", "12"};
        for (int i = 0; i < references.size(); ++i) {
            // Two digits with a leading zero: the first entry gets ZR01, the last ZR15. With a
            // station of its own per reference, a refusal can't come from the reference that an
            // earlier row left in the shared database.
            const QString code = QStringLiteral("ZR%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            QTest::addRow("delete a station named by %s", references.at(i).first)
                << free_station_sql(code) + references.at(i).second.arg(code.toLower(), code) << remove(code)
                << results.at(i) << 1;
        }
        // Scans of other stations, under other status codes or of a code it
        // begins, are no reason.
        QTest::newRow("delete a free station among scans of others")
            << free_station_sql("ZD3")
                   + "INSERT INTO pod (mani_id, jobno, stat_code, loc_code) VALUES "
                     "('M1', 'J1', 'AA', 'NA0'), ('M2', 'J2', 'RC', 'NA1'), ('M3', 'J3', 'ZZ', 'ZD30'), "
                     "('M4', 'J4', NULL, 'NA0');"
            << remove("ZD3") << "1" << 0;
    }

    void procedure_answers()
    {
        QFETCH(QString, setup);
        QFETCH(Call, call);
        QFETCH(QString, result);
        QFETCH(int, left);
        QVERIFY(function_database());
        QString error;
        if (!setup.isEmpty())
            QVERIFY2(db_->exec(setup, &error), qPrintable(error));
        // Taken after the row's setup, so the stations the setup inserts are not counted as a
        // change made by the call.
        const QStringList before = every_station(*db_);
        QCOMPARE(call_procedure(call), result);
        // For a refusal the whole table is compared, not just the station of the call, so a side
        // effect on another station shows as well. is_refusal must also know the answer, as
        // otherwise the editor would not treat it as one.
        if (result != QLatin1String("1")) {
            QVERIFY(Tjb_base_stat::is_refusal(result));
            QCOMPARE(every_station(*db_), before);
        }
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT count(*) FROM stat t WHERE upper(t.stano) = upper(?)"),
                             {call.code.trimmed()}),
                 QStringList{QString::number(left)});
    }

    // What an add and a change store: texts trimmed, empty ones NULL, the
    // long texts as sent, references in the spelling of their tables, the
    // network of the saving user on add only; a new name reaches the users
    // of the station.
    void stored_values()
    {
        QVERIFY(fresh_database());
        // Every reference is sent in the wrong case and the code with blanks around it. The code
        // is stored trimmed but in its own letters, "zz9", while area, centre, destination and
        // currency take the spelling of their tables: "ar1" becomes AR1. The network "NA" ends as
        // "na".
        Call call;
        call.code = QStringLiteral(" zz9 ");
        call.area = QStringLiteral("ar1");
        call.finance = QStringLiteral("na2");
        call.dest = QStringLiteral("d1");
        call.cur = QStringLiteral("rmb");
        call.network = QStringLiteral("NA");
        QCOMPARE(call_procedure(call), QStringLiteral("1"));
        Row row = stored_station(*db_, QStringLiteral("zz9"));
        QCOMPARE(row.value("c3"), QStringLiteral("AR1"));
        QCOMPARE(row.value("c2"), QStringLiteral("NA2"));
        QCOMPARE(row.value("dest"), QStringLiteral("D1"));
        QCOMPARE(row.value("cur1"), QStringLiteral("RMB"));
        QCOMPARE(row.value("balance"), QStringLiteral("na"));
        QCOMPARE(row.value("send_area"), QStringLiteral("  甲區"));
        // fill_call sets no 主管, so this is the empty text turned into NULL; the marker comes from
        // rows_of_sql.
        QCOMPARE(row.value("send_director"), QStringLiteral("<null>"));
        QCOMPARE(row.value("operator"), QStringLiteral("ADM"));

        // An administrator of "na" changes a station of "nb": it stays in
        // "nb", and its users, who log in with its network, keep logging in
        // with the right one and see its new name.
        Call nb;
        // The call still carries the default network "na", since it is not set here. The balance
        // checked below stays "nb", which shows that a change ignores the network it is sent.
        nb.operation = DataClass::op_change;
        nb.code = QStringLiteral("NB0");
        nb.name = QStringLiteral("乙新站");
        nb.finance = QStringLiteral("NB2");
        nb.area = QStringLiteral("AR2");
        nb.dest = QStringLiteral("D3");
        QCOMPARE(call_procedure(nb), QStringLiteral("1"));
        row = stored_station(*db_, QStringLiteral("NB0"));
        QCOMPARE(row.value("balance"), QStringLiteral("nb"));
        QCOMPARE(row.value("station"), QStringLiteral("乙新站"));
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT s.station FROM staff s WHERE s.userid = 'NBU'")),
                 QStringList{"乙新站"});
        reset_login_state();
        ScriptedSeam seam;
        // Only the login values are of interest, so the session is started without the download
        // and without the main window.
        ProgramSession::Options options;
        options.update = false;
        options.with_window = false;
        ProgramSession session;
        QVERIFY(session.start(*db_, seam, {"NBU", "nbu1"}, options));
        QCOMPARE(login().login_network, QStringLiteral("nb"));
        QCOMPARE(login().login_station_name, QStringLiteral("乙新站"));
    }

    // Two workstations saving the same code, or the same name, at the same
    // moment: the second is refused by the unique key with the editor's
    // message, not stored twice and not failed.
    void two_workstations_at_once_data()
    {
        QTest::addColumn<QString>("rival");
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("result");
        // Only the code clashes here, "zz9" against ZZ9, as the names differ. In the second case
        // it is the other way round: ZZ8 and ZZ7 differ and the name is the same. Each answer can
        // thus come from one unique key alone.
        Call same;
        same.code = QStringLiteral("zz9");
        QTest::newRow("same code") << "INSERT INTO stat (stano, station, balance) VALUES ('ZZ9', '對手站', 'na')"
                                   << same << "2";
        Call same_name;
        same_name.code = QStringLiteral("ZZ8");
        same_name.name = QStringLiteral("對手站");
        QTest::newRow("same name") << "INSERT INTO stat (stano, station, balance) VALUES ('ZZ7', '對手站', 'na')"
                                   << same_name << "3";
    }

    void two_workstations_at_once()
    {
        QFETCH(QString, rival);
        QFETCH(Call, call);
        QFETCH(QString, result);
        // Each row needs its own database. The rival's station stays after the first row, and the
        // second row's rival, which uses the same name, could not be inserted beside it.
        QVERIFY(fresh_database());
        Tjb_base_stat stat;
        // Preparing and filling happen before the rival starts, so that the save itself is the
        // statement that runs into the rival's lock.
        QCOMPARE(stat.prepare_proc(*link_), QStringLiteral("1"));
        fill_call(stat, call);
        // The rival has inserted its station but not committed. The save below cannot decide about
        // the duplicate key and waits; that waiting makes the rival commit, and the save then sees
        // the duplicate. wait_started ensures that the rival's insert comes first.
        Rival other(*db_, rival);
        QVERIFY(other.wait_started());
        QString answer;
        ScriptedSeam seam;
        stat.save(nullptr, DataClass::op_add, answer, true, nullptr);
        other.join();
        // Without this check the test could pass although the two never met, for example when the
        // rival had committed before the save began. The answer would then come from an ordinary
        // look at the table.
        QVERIFY(other.waited_on());
        QCOMPARE(answer, result);
        QCOMPARE(seam.texts(), QStringList{Tjb_base_stat::refusal_text(result)});
        // For answer 2 the single station found is the rival's ZZ9, matched without regard to
        // case. For answer 3 the code ZZ8 must not exist at all.
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT count(*) FROM stat t WHERE upper(t.stano) = upper(?)"),
                             {call.code}),
                 QStringList{result == "2" ? "1" : "0"});
    }

    // A customer added for a station while it is being deleted: the delete
    // waits for it, sees it and refuses; neither is left without the other.
    void delete_meets_a_new_customer()
    {
        QVERIFY(fresh_database());
        QVERIFY(db_->exec(free_station));
        // The customer is inserted but not yet visible to others when the delete starts. A delete
        // that just looked for customers would find none and remove the station, leaving the
        // customer with a code that no longer exists.
        Rival other(*db_, QStringLiteral("INSERT INTO cust (clno, cname, loc_code) VALUES ('CZ1', '新客戶', 'ZZ1')"));
        QVERIFY(other.wait_started());
        Call call;
        call.operation = DataClass::op_delete;
        call.code = QStringLiteral("ZZ1");
        const QString answer = call_procedure(call);
        other.join();
        QVERIFY(other.waited_on());
        // 8 is the answer for a station named by a customer, the same as in
        // procedure_answers_data. The delete can give it only if it looked again after waiting.
        QCOMPARE(answer, QStringLiteral("8"));
        // The join gives a row only when both the customer and its station are there, so one query
        // checks both sides.
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT c.clno, t.stano FROM cust c JOIN stat t ON "
                                                  "upper(t.stano) = upper(c.loc_code) WHERE c.clno = 'CZ1'")),
                 QStringList{"CZ1|ZZ1"});
    }

    // ----------------------------------------------------------- the list

    // The menu item 站點資料 opens the list for an administrator: every
    // station, with the columns, captions, search fields, toolbar and count.
    void list_opens_from_the_menu()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        ProgramSession s;
        QVERIFY(s.start(db, seam, admin));
        Tmainform* w = s.window.get();
        QVERIFY(w->menu->item_visible(QStringLiteral("N13")));
        QVERIFY(w->menu->item_enabled(QStringLiteral("N13")));
        w->menu->item(QStringLiteral("N13"))->trigger();
        // The window is retried for, not checked once, because the menu item may open it only
        // after the event loop has run.
        QTRY_COMPARE(w->MdiArea->subWindowList().size(), 1);
        auto* form = qobject_cast<Tstation_newform*>(w->MdiArea->subWindowList().first()->widget());
        QVERIFY(form);
        QCOMPARE(form->objectName(), QStringLiteral("station_newform"));
        QCOMPARE(form->windowTitle(), QStringLiteral("站點資料"));
        QCOMPARE(seam.texts(), QStringList());
        // Stations of the networks na and nb are both listed for this user of "na", in the order
        // of their codes. The eight codes are the stations of the test network, and the counts 8
        // and 9 in other tests build on them.
        QCOMPARE(column(form->ADOQuery, QStringLiteral("stano")),
                 (QStringList{"NA0", "NA1", "NA2", "NA3", "NA4", "NB0", "NB2", "NX0"}));
        QCOMPARE(count_shown(form), QStringLiteral("8"));
        QVERIFY(control<QLabel>(form, "Label106")->isVisibleTo(form));
        QCOMPARE(form->search_fields, (QStringList{"stano", "station"}));

        auto* grid = control<DataGrid>(form, "DBEh");
        QStringList columns;
        // Hidden columns are skipped, and the order counts as well: it is the order in which the
        // user sees them. Each entry joins the field name and its caption, so a caption moved to
        // the wrong field is noticed.
        for (int i = 0; i < grid->column_count(); ++i)
            if (grid->column(i).visible)
                columns << grid->column(i).field + QLatin1Char('=') + grid->column(i).title;
        QCOMPARE(columns,
                 (QStringList{"stano=站點代號", "station=名稱", "balance=公司代號", "stattype=類型", "dest=目的地",
                              "isnetwork=網絡站點", "c2=所屬財務", "c3=所屬區域", "n1=收件成本檔", "n2=派件成本檔",
                              "send_director=主管", "send_director_hand=主管電話", "c1=查詢小姐", "send_tel=電話",
                              "send_fax=傳真", "send_time=派件時效", "iswww=網站公布", "isreturn=做返回單",
                              "istoday=做當天件", "iscc=做到付款", "iscod=做代收款", "ccc_charge=到付限額",
                              "ccod_charge=代收限額", "remark=備注", "list=非當天件區域", "send_area=派件區域",
                              "send_area_no=不派件區域"}));
        QStringList radios;
        // isVisibleTo asks whether the button would be seen if the form were shown, so the result
        // does not depend on the state of the main window. The texts must come in the same order
        // as search_fields above: code first, then name.
        for (QRadioButton* r : form->radios())
            if (r->isVisibleTo(form))
                radios << r->text();
        QCOMPARE(radios, (QStringList{"站點代號", "站點名稱"}));
        QStringList buttons;
        // BitBtn_save and BitBtn_print are asked for too, though the expected list lacks them:
        // this list must keep them hidden.
        for (const char* name : {"BitBtn_add", "BitBtn_edit", "BitBtn_delete", "BitBtn_refresh", "BitBtn_select",
                                 "BitBtn_excel", "BitBtn_close", "BitBtn_save", "BitBtn_print"})
            if (tool(form, name)->isVisibleTo(form))
                buttons << QLatin1String(name);
        QCOMPARE(buttons, (QStringList{"BitBtn_add", "BitBtn_edit", "BitBtn_delete", "BitBtn_refresh",
                                       "BitBtn_select", "BitBtn_excel", "BitBtn_close"}));

        // 刷新 reads what another workstation saved meanwhile.
        QVERIFY(db.exec(free_station));
        // The station was inserted behind the program's back, so only reading from the server
        // again can raise the count from 8 to 9.
        QTest::mouseClick(tool(form, "BitBtn_refresh"), Qt::LeftButton);
        QCOMPARE(count_shown(form), QStringLiteral("9"));
        QVERIFY(column(form->ADOQuery, QStringLiteral("stano")).contains(QStringLiteral("ZZ1")));
    }

    // ------------------------------------------------------------ the editor

    // 新增 opens the editor cleared for a new station; a station typed in
    // full is stored as typed (trimmed, the long texts with two blanks in
    // front), appears in the list, and the editor stays open for the next
    // one with the area and the home currency kept.
    void add_a_station()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        ProgramSession s;
        QVERIFY(s.start(db, seam, admin, {true, false, true}));
        auto form = open_list();
        QVERIFY(form);
        const EditorRun run = run_editor(seam, form.get(), true, type_and_save(complete_station("NA5", "甲新站")));
        QVERIFY(run.shown);
        QVERIFY(run.ready);
        QCOMPARE(run.texts, QStringList());
        QCOMPARE(run.caption, QStringLiteral("新增站點資料"));
        QCOMPARE(run.focus_at_ready, QStringLiteral("Edit_stano"));
        QVERIFY(run.code_enabled);
        // Not all fields start empty: the type is 0, the finance centre NA2, 網絡站點 is ticked and
        // the numbers are 0, the cost-file boxes padded to six characters. The same row serves
        // again below for the state after the save.
        const Row cleared{{"Edit_stano", ""},
                          {"Edit_station", ""},
                          {"ComboBox_stattype", "0"},
                          {"ComboBox_area", ""},
                          {"ComboBox_c2", "NA2"},
                          {"DBLookup_dest", ""},
                          {"MaskEdit_n1", "     0"},
                          {"MaskEdit_n2", "     0"},
                          {"CheckBox_isnetwork", "1"},
                          {"Edit_send_director", ""},
                          {"Edit_send_director_hand", ""},
                          {"Edit_c1", ""},
                          {"Edit_send_fax", ""},
                          {"Edit_send_tel", ""},
                          {"ComboBox_send_time", ""},
                          {"CheckBox_iswww", "0"},
                          {"CheckBox_istoday", "0"},
                          {"CheckBox_isreturn", "0"},
                          {"CheckBox_iscc", "0"},
                          {"CheckBox_iscod", "0"},
                          {"Edit_cc_charge", "0"},
                          {"Edit_cod_charge", "0"},
                          {"ComboBox_cur", ""},
                          {"Edit_remark", ""},
                          {"Memo_send_area", ""},
                          {"Memo_send_area_no", ""},
                          {"Memo_list", ""}};
        QCOMPARE(run.fields_at_ready, cleared);

        const Row row = stored_station(db, QStringLiteral("NA5"));
        // Written out in full and compared as a whole, so a value that ends in the wrong column
        // fails even if both columns hold something. c2 is NA2 as typed, and balance, which the
        // editor has no field for, is the network of ADM.
        const Row expected{{"stano", "NA5"},
                           {"station", "甲新站"},
                           {"balance", "na"},
                           {"stattype", "1"},
                           {"dest", "D2"},
                           {"isnetwork", "false"},
                           {"c2", "NA2"},
                           {"c3", "AR1"},
                           {"n1", "12"},
                           {"n2", "345678"},
                           {"send_director", "陳主管"},
                           {"send_director_hand", "0912-000-111"},
                           {"c1", "李小姐"},
                           {"send_tel", "02-1111-2222"},
                           {"send_fax", "02-1111-2223"},
                           {"send_time", "即日件"},
                           {"iswww", "true"},
                           {"isreturn", "false"},
                           {"istoday", "true"},
                           {"iscc", "true"},
                           {"iscod", "false"},
                           {"ccc_charge", "1500.50"},
                           {"ccod_charge", "0.00"},
                           {"remark", "新站"},
                           {"list", "  乙區"},
                           {"send_area", "  甲一區、甲三區"},
                           // Left empty: the two blanks alone.
                           {"send_area_no", "  "},
                           {"cur1", "USD"},
                           {"operator", "ADM"}};
        QCOMPARE(row, expected);

        // The list shows it, counted.
        QCOMPARE(form->ADOQuery->record_count(), 9);
        // The list was not refreshed by the test, so the ninth row and the new count come from the
        // save itself.
        QCOMPARE(count_shown(form.get()), QStringLiteral("9"));
        QVERIFY(current_row_is(form.get(), QStringLiteral("NA5")));
        QCOMPARE(form->ADOQuery->field(QStringLiteral("station")).toString(), QStringLiteral("甲新站"));
        QCOMPARE(form->ADOQuery->field(QStringLiteral("balance")).toString(), QStringLiteral("na"));
        QCOMPARE(form->ADOQuery->field(QStringLiteral("cur1")).toString(), QStringLiteral("USD"));
        QCOMPARE(form->ADOQuery->field(QStringLiteral("send_area")).toString(), QStringLiteral("  甲一區、甲三區"));
        QCOMPARE(form->ADOQuery->field(QStringLiteral("send_area_no")).toString(), QStringLiteral("  "));
        // The time cannot be known in advance, so the test asks only that the row shown has one.
        QVERIFY(form->ADOQuery->field(QStringLiteral("update_date")).toDateTime().isValid());

        // Ready for the next: cleared, the area and the currency kept.
        QVERIFY(run.open_after);
        QCOMPARE(run.focus_after, QStringLiteral("Edit_stano"));
        // Starts from the cleared state and puts back the two fields that are kept, so each of the
        // other fields must be empty or at its default again. The values were recorded before
        // run_editor closed the dialog.
        Row next = cleared;
        next["ComboBox_area"] = QStringLiteral("AR1");
        next["ComboBox_cur"] = QStringLiteral("USD");
        QCOMPARE(run.fields_after, next);
    }

    // Each check of 保存 with its message and the field that gets the focus
    // back, then the server's refusals (no field named: the focus stays);
    // nothing is stored and the list keeps its rows.
    void editor_refusals_data()
    {
        QTest::addColumn<StationInput>("input");
        QTest::addColumn<QString>("late_dest");  // typed last, right before 保存
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("focus");  // empty: not checked
        // Complete and acceptable, so a row that spoils one field can be refused for that field
        // only.
        const StationInput in = complete_station(QStringLiteral("NA5"), QStringLiteral("甲新站"));
        const auto with = [&](const std::function<void(StationInput&)>& change) {
            StationInput changed = in;
            change(changed);
            return changed;
        };
        QTest::newRow("no code") << with([](StationInput& s) { s.code = QStringLiteral("   "); }) << ""
                                 << QStringList{"站點代號不能為空！！！"} << "Edit_stano";
        QTest::newRow("no name") << with([](StationInput& s) { s.name = QString(); }) << ""
                                 << QStringList{"站點名稱不能為空！！！"} << "Edit_station";
        // The same type 7 sent straight to the procedure is answered with 17. Here the editor
        // stops it first: a text that is not among the box's choices counts as no type.
        QTest::newRow("a type the box does not offer")
            << with([](StationInput& s) { s.type = QStringLiteral("7"); }) << "" << QStringList{"站點類型不能為空！！！"}
            << "ComboBox_stattype";
        QTest::newRow("no area") << with([](StationInput& s) { s.area = QString(); }) << ""
                                 << QStringList{"區域不能為空！！！"} << "ComboBox_area";
        QTest::newRow("no finance centre") << with([](StationInput& s) { s.finance = QString(); }) << ""
                                           << QStringList{"財務中心不能為空！！！"} << "ComboBox_c2";
        QTest::newRow("no destination") << with([](StationInput& s) { s.dest = QString(); }) << ""
                                        << QStringList{"目的地不能為空！！！"} << "DBLookup_dest";
        // Two messages come from one mistake. Leaving the field with D9 reports that there is no
        // such destination, and the save then finds no destination and reports that too. The field
        // is left out of the normal filling so that D9 is typed last.
        QTest::newRow("a destination that is none")
            << with([](StationInput& s) { s.dest.reset(); }) << "D9"
            << QStringList{"目的地不存在！", "目的地不能為空！！！"} << "DBLookup_dest";
        QTest::newRow("the code of another in small letters")
            << with([](StationInput& s) { s.code = QStringLiteral("na0"); }) << ""
            << QStringList{"站點代號已存在！！！"} << "";
        QTest::newRow("the name of another") << with([](StationInput& s) { s.name = QStringLiteral("甲站"); }) << ""
                                             << QStringList{"站點名稱已存在！！！"} << "";
        // An area text that does not exist passes the editor, which checks only that there is one,
        // and is refused by the server. The same holds for the currency in the next row.
        QTest::newRow("an area nobody has") << with([](StationInput& s) { s.area = QStringLiteral("AR7"); }) << ""
                                            << QStringList{"區域不存在！！！"} << "";
        QTest::newRow("a currency nobody has") << with([](StationInput& s) { s.cur = QStringLiteral("XXX"); }) << ""
                                               << QStringList{"本位幣不存在！！！"} << "";
    }

    void editor_refusals()
    {
        QFETCH(StationInput, input);
        QFETCH(QString, late_dest);
        QFETCH(QStringList, texts);
        QFETCH(QString, focus);
        // Sharing one window is possible because each row is refused and so leaves the eight
        // stations as they were.
        SharedWindow* w = shared_window();
        QVERIFY(w);
        const TestDatabase& db = w->db;
        ScriptedSeam& seam = w->seam;
        Tstation_newform* form = w->form.get();
        const QStringList before = every_station(db);
        // What the save showed (leaving a refused destination for 取消 shows
        // its message once more).
        QStringList shown_by_save;
        QString last_title;
        const EditorRun run = run_editor(seam, form, true, [&](QDialog* d) {
            fill(d, input);
            // Typed after everything else, so the field still has the focus when 保存 is clicked and
            // its check on leaving runs as part of that click.
            if (!late_dest.isEmpty())
                type_into(control<QWidget>(d, "DBLookup_dest"), late_dest);
            click(d, "BitBtn_save");
            // Gives queued work, such as setting the focus back, time to run. The messages are
            // copied right after, before closing the editor can add another.
            QTest::qWait(50);
            shown_by_save = seam.texts();
            last_title = seam.messages().isEmpty() ? QString() : seam.messages().last().title;
        });
        QCOMPARE(shown_by_save, texts);
        QCOMPARE(last_title, QStringLiteral("警告"));
        QVERIFY(run.open_after);
        if (!focus.isEmpty())
            QCOMPARE(run.focus_after, focus);
        QCOMPARE(every_station(db), before);
        QCOMPARE(form->ADOQuery->record_count(), 8);
    }

    // A finance centre saved without a finance centre settles with itself.
    void a_new_finance_centre_settles_with_itself()
    {
        // Uses a database of its own because, unlike the refusals, this station is really stored.
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        ProgramSession s;
        QVERIFY(s.start(db, seam, admin, {true, false, true}));
        auto form = open_list();
        QVERIFY(form);
        StationInput in = complete_station(QStringLiteral("NA7"), QStringLiteral("甲新中心"));
        in.type = QStringLiteral("2");
        in.finance = QString();
        const EditorRun run = run_editor(seam, form.get(), true, type_and_save(in));
        QCOMPARE(run.texts, QStringList());
        // The centre box was emptied, yet the server has NA7. The list's row is checked as well,
        // since it must show the centre that was filled in during the save, not the empty box.
        QCOMPARE(stored_station(db, QStringLiteral("NA7")).value("c2"), QStringLiteral("NA7"));
        QVERIFY(current_row_is(form.get(), QStringLiteral("NA7")));
        QCOMPARE(form->ADOQuery->field(QStringLiteral("c2")).toString(), QStringLiteral("NA7"));
    }

    // Text that a query built by pasting would take for its own syntax is
    // stored exactly; an over-long text is cut to its column by the box;
    // codes that only LIKE would match stay apart from the existing ones.
    void hostile_text_is_stored_exactly_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("stored_code");
        QTest::addColumn<QString>("stored_name");
        QTest::addColumn<QString>("stored_remark");
        QTest::newRow("quotes") << "O'K\"" << "O'Brien \"甲\"" << "'; DROP TABLE stat; --" << "O'K\""
                                << "O'Brien \"甲\"" << "'; DROP TABLE stat; --";
        // As a LIKE pattern N_0 matches NA0. If the check for duplicates used LIKE the station
        // would be refused as existing, and if the delete did, it would take NA0 and others along.
        QTest::newRow("wildcards like NA0") << "N_0" << "100%_站" << "%" << "N_0" << "100%_站" << "%";
        QTest::newRow("wildcard alone") << "%" << "%" << "_" << "%" << "%" << "_";
        // Blanks at both ends go, those inside stay, also two in a row: "  甲  乙  " is stored as "甲
        // 乙".
        QTest::newRow("blanks inside and around") << "  A B  " << "  甲  乙  " << "  x  " << "A B" << "甲  乙" << "x";
        QTest::newRow("Chinese and small letters") << "甲乙na" << "陳記" << "中文" << "甲乙na" << "陳記" << "中文";
        QTest::newRow("backslashes") << "A\\B" << "C:\\x" << "\\" << "A\\B" << "C:\\x" << "\\";
        // Forty characters for a name box that takes thirty. In the same row the code is cut from
        // 25 to 20 and the remark from 250 to 200, so the server never sees a text too long for
        // its column.
        const QString long_name = QString(40, QChar(0x9673));
        QTest::newRow("over-long") << "ABCDEFGHIJKLMNOPQRSTUVWXY" << long_name << QString(250, QLatin1Char('r'))
                                   << "ABCDEFGHIJKLMNOPQRST" << long_name.left(30) << QString(200, QLatin1Char('r'));
    }

    void hostile_text_is_stored_exactly()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, remark);
        QFETCH(QString, stored_code);
        QFETCH(QString, stored_name);
        QFETCH(QString, stored_remark);
        SharedWindow* w = shared_window();
        QVERIFY(w);
        const TestDatabase& db = w->db;
        ScriptedSeam& seam = w->seam;
        Tstation_newform* form = w->form.get();
        const QStringList before = every_station(db);
        StationInput in = complete_station(code, name);
        in.remark = remark;
        const EditorRun run = run_editor(seam, form, true, type_and_save(in));
        QCOMPARE(run.texts, QStringList());
        const Row row = stored_station(db, stored_code);
        QCOMPARE(row.value("stano"), stored_code);
        QCOMPARE(row.value("station"), stored_name);
        QCOMPARE(row.value("remark"), stored_remark);
        // Nothing else changed; the list shows it as stored.
        QStringList after = every_station(db);
        // One more station, and each earlier line is still there unchanged: together these show
        // that the add touched nothing else.
        QCOMPARE(after.size(), before.size() + 1);
        for (const QString& line : before)
            QVERIFY(after.contains(line));
        // Also makes the new station the current row, which the delete below acts on. For the code
        // "%" a search by pattern would stop at the first row instead.
        QVERIFY(current_row_is(form, stored_code));
        QCOMPARE(form->ADOQuery->field(QStringLiteral("station")).toString(), stored_name);

        // Deleting it deletes it alone.
        seam.clear();
        // A name before :: is looked up among namespaces and types only, so seam::Yes finds the
        // namespace although a local variable has the same name.
        seam.answer(seam::Yes);
        QTest::mouseClick(tool(form, "BitBtn_delete"), Qt::LeftButton);
        QCOMPARE(seam.texts(), QStringList{Tstation_newform::text_delete_question});
        // Comparing with the state before the add proves two things: the station is gone, and
        // nothing else went with it. It also leaves the shared database as the next row expects
        // it.
        QCOMPARE(every_station(db), before);
        QVERIFY(!column(form->ADOQuery, QStringLiteral("stano")).contains(stored_code));
    }

    // 修改 on a station: its values in the fields, the code locked; a save
    // stores the change (the station's network kept), mirrors it into the
    // row and closes; opened again before a refresh it shows the change.
    void change_a_station()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        // Gives NB0 values that differ from the defaults in fields the test will not touch, so
        // that losing them in the save would show: the 7, the 12.50 and the 丙區 must still be there
        // afterwards.
        QVERIFY(db.exec(QStringLiteral("UPDATE stat SET n1 = 7, ccc_charge = 12.5, send_time = '當天件', "
                                       "send_area_no = '  丙區' WHERE stano = 'NB0'")));
        ScriptedSeam seam;
        ProgramSession s;
        QVERIFY(s.start(db, seam, admin, {true, false, true}));
        auto form = open_list();
        QVERIFY(form);
        QVERIFY(current_row_is(form.get(), QStringLiteral("NB0")));

        // Only the fields named here are typed into; all others must be sent back as the editor
        // loaded them.
        StationInput in;
        in.name = QStringLiteral("乙新站");
        in.n2 = QString();
        in.cur = QStringLiteral("RMB");
        in.send_area = QStringLiteral("乙一區 ");
        in.iscod = true;
        const EditorRun run = run_editor(seam, form.get(), false, type_and_save(in));
        QCOMPARE(run.texts, QStringList());
        QCOMPARE(run.caption, QStringLiteral("修改站點資料"));
        QVERIFY(!run.code_enabled);
        QCOMPARE(run.focus_at_ready, QStringLiteral("Edit_station"));
        const Row at_ready = run.fields_at_ready;
        QCOMPARE(at_ready.value("Edit_stano"), QStringLiteral("NB0"));
        QCOMPARE(at_ready.value("Edit_station"), QStringLiteral("乙站"));
        QCOMPARE(at_ready.value("ComboBox_stattype"), QStringLiteral("0"));
        QCOMPARE(at_ready.value("ComboBox_c2"), QStringLiteral("NB2"));
        QCOMPARE(at_ready.value("ComboBox_area"), QStringLiteral("AR2"));
        // The box shows the destination's name, while the station stores the code. D3 is checked
        // again after the save, so the name must lead back to its code even though nobody touched
        // the field.
        QCOMPARE(at_ready.value("DBLookup_dest"), QStringLiteral("丙地"));
        QCOMPARE(at_ready.value("MaskEdit_n1"), QStringLiteral("     7"));
        QCOMPARE(at_ready.value("Edit_cc_charge"), QStringLiteral("12.50"));
        QCOMPARE(at_ready.value("ComboBox_send_time"), QStringLiteral("當天件"));
        QCOMPARE(at_ready.value("Memo_send_area_no"), QStringLiteral("  丙區"));
        QCOMPARE(at_ready.value("ComboBox_cur"), QStringLiteral("USD"));
        // A change closes the editor after saving, while an add keeps it open for the next
        // station.
        QVERIFY(!run.open_after);

        const Row row = stored_station(db, QStringLiteral("NB0"));
        QCOMPARE(row.value("station"), QStringLiteral("乙新站"));
        QCOMPARE(row.value("balance"), QStringLiteral("nb"));
        QCOMPARE(row.value("n1"), QStringLiteral("7"));
        QCOMPARE(row.value("n2"), QStringLiteral("0"));
        QCOMPARE(row.value("iscod"), QStringLiteral("true"));
        QCOMPARE(row.value("cur1"), QStringLiteral("RMB"));
        QCOMPARE(row.value("send_area"), QStringLiteral("  乙一區"));
        // Saved again unchanged: the same text.
        QCOMPARE(row.value("send_area_no"), QStringLiteral("  丙區"));
        QCOMPARE(row.value("dest"), QStringLiteral("D3"));
        QCOMPARE(row.value("ccc_charge"), QStringLiteral("12.50"));
        QCOMPARE(row.value("operator"), QStringLiteral("ADM"));

        QVERIFY(current_row_is(form.get(), QStringLiteral("NB0")));
        QCOMPARE(form->ADOQuery->field(QStringLiteral("station")).toString(), QStringLiteral("乙新站"));
        QCOMPARE(form->ADOQuery->field(QStringLiteral("balance")).toString(), QStringLiteral("nb"));
        QCOMPARE(count_shown(form.get()), QStringLiteral("8"));

        // An empty action: the editor is opened, recorded and closed again. The list has not been
        // refreshed in between, so the new values can come only from the row that the save
        // updated.
        const EditorRun again = run_editor(seam, form.get(), false, {});
        QCOMPARE(again.fields_at_ready.value("Edit_station"), QStringLiteral("乙新站"));
        QCOMPARE(again.fields_at_ready.value("ComboBox_cur"), QStringLiteral("RMB"));
        QCOMPARE(again.fields_at_ready.value("CheckBox_iscod"), QStringLiteral("1"));
        QCOMPARE(again.fields_at_ready.value("MaskEdit_n2"), QStringLiteral("     0"));
        QCOMPARE(again.fields_at_ready.value("Memo_send_area"), QStringLiteral("  乙一區"));
        // Closed without saving: nothing changes.
        QCOMPARE(stored_station(db, QStringLiteral("NB0")), row);
    }

    // Another workstation deleted the station meanwhile: the change is
    // refused, the editor stays open, the row is not rewritten.
    void change_a_station_gone_meanwhile()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        QVERIFY(db.exec(free_station));
        ScriptedSeam seam;
        ProgramSession s;
        QVERIFY(s.start(db, seam, admin, {true, false, true}));
        auto form = open_list();
        QVERIFY(form);
        QVERIFY(current_row_is(form.get(), QStringLiteral("ZZ1")));
        StationInput in;
        in.name = QStringLiteral("改名站");
        // The delete happens when the editor is already filled and before the save, which fixes
        // the order of the two workstations without any timing.
        const EditorRun run = run_editor(seam, form.get(), false, [&](QDialog* d) {
            QVERIFY(db.exec(QStringLiteral("DELETE FROM stat WHERE stano = 'ZZ1'")));
            type_and_save(in)(d);
        });
        QCOMPARE(run.texts, QStringList{Tjb_base_stat::text_gone});
        QCOMPARE(run.titles, QStringList{"警告"});
        QVERIFY(run.open_after);
        QVERIFY(current_row_is(form.get(), QStringLiteral("ZZ1")));
        // The refused name 改名站 must not appear in the list. The row itself stays until a refresh,
        // though the server no longer has the station.
        QCOMPARE(form->ADOQuery->field(QStringLiteral("station")).toString(), QStringLiteral("測試站ZZ1"));
    }

    // The keys of the editor: Enter moves on (from 網絡站點 to 主管), but
    // is a line break in the memos; Up moves back from anywhere, memos
    // included; Alt turns both off.
    void editor_keys_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("focus");
        QTest::newRow("Enter in the code") << "Edit_stano" << int(Qt::Key_Return) << 0 << "Edit_station";
        QTest::newRow("Enter in the type") << "ComboBox_stattype" << int(Qt::Key_Return) << 0 << "ComboBox_area";
        QTest::newRow("Enter in the destination") << "DBLookup_dest" << int(Qt::Key_Enter) << 0 << "MaskEdit_n1";
        QTest::newRow("Enter on 網絡站點") << "CheckBox_isnetwork" << int(Qt::Key_Return) << 0
                                         << "Edit_send_director";
        QTest::newRow("Enter in a memo") << "Memo_send_area" << int(Qt::Key_Return) << 0 << "Memo_send_area";
        QTest::newRow("Alt+Enter") << "Edit_stano" << int(Qt::Key_Return) << int(Qt::AltModifier) << "Edit_stano";
        QTest::newRow("Up in the name") << "Edit_station" << int(Qt::Key_Up) << 0 << "Edit_stano";
        QTest::newRow("Up in a memo") << "Memo_send_area_no" << int(Qt::Key_Up) << 0 << "Memo_send_area";
        // Up in a combo box normally chooses the previous entry. Here it must leave the box
        // instead, so that moving through the fields does not change a value unnoticed.
        QTest::newRow("Up in a combo box") << "ComboBox_area" << int(Qt::Key_Up) << 0 << "ComboBox_stattype";
        QTest::newRow("Alt+Up") << "Edit_station" << int(Qt::Key_Up) << int(Qt::AltModifier) << "Edit_station";
    }

    void editor_keys()
    {
        QFETCH(QString, start);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, focus);
        SharedWindow* w = shared_window();
        QVERIFY(w);
        ScriptedSeam& seam = w->seam;
        Tstation_newform* form = w->form.get();
        QString memo_text;
        QString after;
        run_editor(seam, form, true, [&](QDialog* d) {
            QWidget* field = control<QWidget>(d, start.toLatin1().constData());
            field->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            auto* memo = qobject_cast<QPlainTextEdit*>(field);
            if (memo) {
                // One character with the cursor behind it: the line break then has to come at the
                // end, giving "甲\n". The same check would fail if Enter were swallowed or moved
                // the cursor.
                memo->setPlainText(QStringLiteral("甲"));
                memo->moveCursor(QTextCursor::End);
            }
            // Sent to the widget that really has the focus, which may be a part inside the field,
            // as a key from the keyboard would be.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            QCoreApplication::processEvents();
            after = focus_name();
            if (memo)
                memo_text = memo->toPlainText();
        });
        QCOMPARE(after, focus);
        // Applies to the row that presses Enter. The other memo row starts in Memo_send_area_no
        // and is about the focus alone.
        if (start == QLatin1String("Memo_send_area"))
            QCOMPARE(memo_text, QStringLiteral("甲\n"));
        QCOMPARE(seam.texts(), QStringList());
    }

    // A cost-file box left empty is 0, typed digits are right-aligned; the
    // boxes take no more than their columns; F2 saves (its checks speak);
    // Esc closes.
    void editor_cost_files_f2_and_esc()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        ProgramSession s;
        QVERIFY(s.start(db, seam, admin, {true, false, true}));
        auto form = open_list();
        QVERIFY(form);
        QString n1_after_typing;
        QString n2_after_emptying;
        int limits_before = 0;
        const EditorRun run = run_editor(seam, form.get(), true, [&](QDialog* d) {
            // The name is typed after both boxes, so each of them has been left before it is read;
            // "42" must then show as "    42" and the emptied box as "     0".
            type_into(control<QWidget>(d, "MaskEdit_n1"), QStringLiteral("42"));
            type_into(control<QWidget>(d, "MaskEdit_n2"), QString());
            type_into(control<QWidget>(d, "Edit_station"), QStringLiteral("乙"));
            n1_after_typing = shown(d, "MaskEdit_n1");
            n2_after_emptying = shown(d, "MaskEdit_n2");
            limits_before = control<QLineEdit>(d, "Edit_stano")->maxLength();
            // The memos take at most their column's size less the two blanks.
            auto* memo = control<QPlainTextEdit>(d, "Memo_list");
            // Set in one go, not typed, so the limit must also hold for text that arrives as a
            // whole, as pasting does. 4100 characters are cut to 4000 less 2.
            memo->setPlainText(QString(4100, QLatin1Char('x')));
            QCOMPARE(int(memo->toPlainText().size()), 3998);
            // F2 saves: the checks speak.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            // The code was never typed, so the first check of the save speaks. The test retries
            // because the key may be handled a little later.
            QTRY_COMPARE(seam.texts(), QStringList{stations::text_no_code});
            // Closes the dialog from inside the action, so run_editor finds it hidden and does not
            // press 取消. The message list at the end must still hold just the one text: Esc asks
            // nothing.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QCoreApplication::processEvents();
        });
        QCOMPARE(n1_after_typing, QStringLiteral("    42"));
        QCOMPARE(n2_after_emptying, QStringLiteral("     0"));
        QCOMPARE(limits_before, 20);
        QVERIFY(!run.open_after);
        QCOMPARE(run.texts, QStringList{stations::text_no_code});
    }

    // ------------------------------------------------------------- delete

    // 刪除: the question; No keeps everything; Yes deletes a free station on
    // the server and from the list; a station in use is refused with the
    // reason and stays in both; the user's own station is never deleted.
    void delete_from_the_list_data()
    {
        QTest::addColumn<Attempt>("who");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("deleted");
        // Each row's messages begin with this question, since it is asked before the server is.
        // With No it stays the only one.
        const QString question = Tstation_newform::text_delete_question;
        QTest::newRow("No") << admin << "ZZ1" << int(seam::No) << QStringList{question} << false;
        QTest::newRow("a free station") << admin << "ZZ1" << int(seam::Yes) << QStringList{question} << true;
        QTest::newRow("a station with users")
            << admin << "NB0" << int(seam::Yes) << QStringList{question, Tjb_base_stat::text_has_users} << false;
        // Needs the clerk: ADM belongs to NA2, so for that user NA0 would not be the own station.
        QTest::newRow("the user's own station")
            << clerk << "NA0" << int(seam::Yes) << QStringList{question, Tjb_base_stat::text_own_station} << false;
        QTest::newRow("the finance centre of others")
            << clerk << "NA2" << int(seam::Yes) << QStringList{question, Tjb_base_stat::text_finance_centre}
            << false;
    }

    void delete_from_the_list()
    {
        QFETCH(Attempt, who);
        QFETCH(QString, code);
        QFETCH(int, answer);
        QFETCH(QStringList, texts);
        QFETCH(bool, deleted);
        TestDatabase db;
        QVERIFY(db.ok());
        // Inserted for every row before the list opens, so the list starts with nine stations even
        // where ZZ1 is not the one being deleted.
        QVERIFY(db.exec(free_station));
        QVERIFY(clerks_keep_the_stations(db));
        ScriptedSeam seam;
        ProgramSession s;
        QVERIFY(s.start(db, seam, who, {true, false, true}));
        auto form = open_list();
        QVERIFY(form);
        QVERIFY(current_row_is(form.get(), code));
        const QStringList before = every_station(db);
        seam.clear();
        // Queued before the click, because the question is asked while the click is being handled.
        // The column holds an int, hence the cast back to the button.
        seam.answer(seam::Button(answer));
        QTest::mouseClick(tool(form.get(), "BitBtn_delete"), Qt::LeftButton);
        QCOMPARE(seam.texts(), texts);
        QCOMPARE(seam.messages().first().title, QStringLiteral("提示"));
        // No is the preselected button, so a hasty Enter keeps the station.
        QCOMPARE(seam.messages().first().default_button, seam::No);
        for (int i = 1; i < seam.messages().size(); ++i)
            QCOMPARE(seam.messages().at(i).title, QStringLiteral("警告"));
        // Server, list and count are checked separately, because a delete could succeed in one and
        // be missed in another. Nine stations become eight only when the delete went through.
        QCOMPARE(stored_station(db, code).isEmpty(), deleted);
        QCOMPARE(column(form->ADOQuery, QStringLiteral("stano")).contains(code), !deleted);
        QCOMPARE(count_shown(form.get()), QString::number(deleted ? 8 : 9));
        if (!deleted)
            QCOMPARE(every_station(db), before);
    }

    // Offline, 刪除 and 保存 only offer to reconnect.
    void offline_only_asks_to_reconnect()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        QVERIFY(db.exec(free_station));
        ScriptedSeam seam;
        ProgramSession s;
        QVERIFY(s.start(db, seam, admin, {true, false, true}));
        auto form = open_list();
        QVERIFY(form);
        QVERIFY(current_row_is(form.get(), QStringLiteral("ZZ1")));
        const QStringList before = every_station(db);
        // Switched off only now, as opening the list and finding the row need the server.
        // cleanup() switches it on again.
        LinkState::instance().set_online(false);
        seam.clear();
        seam.answer(seam::No);
        QTest::mouseClick(tool(form.get(), "BitBtn_delete"), Qt::LeftButton);
        QCOMPARE(seam.texts(), QStringList{"服務器已中斷連接，是否重新連接？"});

        const EditorRun run = run_editor(seam, form.get(), true, [&](QDialog* d) {
            // Queued here, not before run_editor, because run_editor clears the seam when it
            // starts.
            seam.answer(seam::No);
            type_and_save(complete_station("NA5", "甲新站"))(d);
        });
        QCOMPARE(run.texts, QStringList{"服務器已中斷連接，是否重新連接？"});
        QVERIFY(run.open_after);
        QCOMPARE(every_station(db), before);
        // Nine, the eight stations and ZZ1: neither the refused delete nor the unsaved NA5 changed
        // the list.
        QCOMPARE(form->ADOQuery->record_count(), 9);
    }

    // ------------------------------------------ caches of other workstations

    // A station saved here reaches another workstation at its next login
    // download: its cache files, the lookup of stations and its finance
    // centre's list of own stations show it.
    void a_saved_station_reaches_the_next_download()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        {
            // The block ends the first workstation, with its list and its session, before the
            // second one logs in. Only what is on the server, or downloaded from it, can then
            // carry the new station over.
            ScriptedSeam seam;
            ProgramSession s;
            QVERIFY(s.start(db, seam, admin, {true, false, true}));
            auto form = open_list();
            QVERIFY(form);
            // The code is stored in small letters so that the lookup of " NA6 " below has to
            // ignore case. Type 0 makes it an own station, which the last check needs.
            StationInput in = complete_station(QStringLiteral("na6"), QStringLiteral("甲六站"));
            in.type = QStringLiteral("0");
            const EditorRun run = run_editor(seam, form.get(), true, type_and_save(in));
            QCOMPARE(run.texts, QStringList());
        }
        reset_login_state();

        ScriptedSeam seam;
        ProgramSession other;
        QVERIFY(other.start(db, seam, admin, {true, false, true}));
        TDataModule_m* m = TDataModule_m::instance();
        QVERIFY(m);
        QVERIFY(!m->ADOQuery_stat1.is_active());

        // The code/name lookup of the forms, without regard to case.
        Tlink_masterdata link;
        RecordSet* source = nullptr;
        // Type 1 stands for the stations. bind sets the pointer it is given, and the lookup below
        // needs that record set.
        QVERIFY(link.bind(source, 1));
        QString name;
        link.lookup_name(QStringLiteral(" NA6 "), name, false, QStringLiteral("station"), QStringLiteral("stano"), 1,
                         source);
        QCOMPARE(name, QStringLiteral("甲六站"));

        // The station lookup dialog offers it and hands it back.
        seam.on_dialog([&](QDialog* d) {
            auto* lookup = qobject_cast<Tsearch_basicdialog*>(d);
            // If the dialog is of another kind, or does not list the station, it is rejected.
            // pick_code_name then returns false and the check below fails, so a missing station
            // can't go unnoticed inside the callback.
            if (!lookup || !lookup->list() || !lookup->list()->locate(QStringLiteral("stano"), QStringLiteral("na6")))
                return int(QDialog::Rejected);
            lookup->return_choice();
            return int(QDialog::Accepted);
        });
        QString code;
        QString picked;
        QVERIFY(pick_code_name(code, picked, 1));
        QCOMPARE(code, QStringLiteral("na6"));
        QCOMPARE(picked, QStringLiteral("甲六站"));

        // Own stations settling with the user's centre NA2 (type 14).
        RecordSet* own = nullptr;
        QVERIFY(link.bind(own, 14));
        QVERIFY(column(own, QStringLiteral("stano")).contains(QStringLiteral("na6")));
    }
};

// Creates the QApplication that the widgets need and runs the private slots as tests. The moc
// output is included after it because a class with Q_OBJECT defined in a .cpp file has its
// generated code compiled in that same file.
QTEST_MAIN(tst_stations)
#include "tst_stations.moc"
