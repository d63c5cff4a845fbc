// The pickup-area form " 調度區域資料", its area dialog and its customer and
// courier panels against the test network, after a real login: what each
// user sees, adding, changing and deleting areas through the windows'
// objectNames, the dialog's checks and the server's refusal, EXCEL reading
// the list again, the panels of the current area with their counts,
// sorting and closing, area codes that SQL would misread, the procedure's
// own rules and two workstations acting at once.
//
// One database and one login serve the class; the tests that need another
// user log in again, last.

#include "couriers_areas_kit.h"
#include "trywait.h"

#include "d_jb_base_pickuparea.h"
#include "datagrid.h"
#include "formregistry.h"
#include "jb_base_pickuparea_altersectordlg.h"
#include "jb_base_pickuparea_insertcustdlg.h"
#include "jb_base_pickuparea_insertcustdlg2.h"
#include "jb_base_pickuparea_insertemployeenewdlg.h"
#include "jb_base_pickupareafrm.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "mainfrm.h"
#include "mainmenu.h"
#include "recordset.h"
#include "serverlink.h"
#include "testserver.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QtTest>

#include <memory>
#include <optional>

using namespace kit;

namespace {

// The user ids come back in the expected rows: an area saved under this login is stored and listed
// with ADM as its operator, and login_as compares the id to see whether the session can be kept.
const Attempt admin{"ADM", "adm1"};     // NA2, finance centre
const Attempt clerk{"CLK", "clk1"};     // NA0, station type 0
const Attempt nb_clerk{"NBU", "nbu1"};  // NB0 of the network nb
// Title of the refusals and failed reads. The save question carries 提示 instead, which save_refuses
// uses to tell the two kinds of message apart.
const QString warning_title = QStringLiteral("警告");
using Form = Tjb_base_PickupAreaform;

// code|name|range|station|cut-off|remark|operator as stored.
QString stored_area(const TestDatabase& db, const QString& code)
{
    // Gives one line with the columns joined by a bar and a NULL written as <null>, for example
    // PA8|甲八區|<null>|NA0|17:45|<null>|ADM. A code without a row gives an empty string, because
    // there is nothing to join.
    return rows_of_sql(db,
                       QStringLiteral("SELECT p.pickupareano, p.pickupareaname, p.pickupareaaddress, p.loc_code, "
                                      "to_char(p.dateend, 'HH24:MI'), p.remark, p.operator "
                                      "FROM pickuparea p WHERE p.pickupareano = ?"),
                       {code})
        .join(QLatin1Char('\n'));
}

// The filter is pasted into the statement as it is, so it has to be a whole WHERE clause that uses
// the alias p. The rows come in code order, the order in which a freshly read list is expected
// too.
QStringList area_codes(const TestDatabase& db, const QString& where = {})
{
    return rows_of_sql(db, QStringLiteral("SELECT p.pickupareano FROM pickuparea p %1 ORDER BY p.pickupareano").arg(where));
}

// Turns each whole row into text, so a snapshot taken before an action and one taken after it
// differ when any column changed, the change time included. The refusal tests use this to show
// that nothing was stored.
QStringList whole_area_table(const TestDatabase& db)
{
    return rows_of_sql(db, QStringLiteral("SELECT t::text FROM pickuparea t ORDER BY t.pickupareano"));
}

// A missing label gives a marker text instead of a null pointer access, so a wrong name shows up
// as a failed comparison that can be read in the log.
QString label_text(QWidget* form, const char* name)
{
    auto* label = form->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<no label>");
}

// A name without a widget counts as not shown.
bool shown(QWidget* form, const char* name)
{
    auto* w = form->findChild<QWidget*>(QLatin1String(name));
    // isVisibleTo asks whether the widget would be visible once the form is, so the answer depends
    // on the panels between the two and not on the state of the form's own window.
    return w && w->isVisibleTo(form);
}

// What the user types into the dialog, in tab order; nullopt leaves a field
// alone. `answer` answers the save question; without one no question is
// expected.
struct AreaInput {
    // An empty string is a value and not a skip: change_area sets the remark to an empty QString
    // and expects the old remark to be gone, while a field left at nullopt keeps what the dialog
    // shows.
    std::optional<QString> code;
    std::optional<QString> name;
    std::optional<QTime> end;
    std::optional<QString> station;
    std::optional<QString> range;
    std::optional<QString> remark;
    // Yes is the default because a valid input gets as far as the question. Inputs that a check
    // stops earlier must reset it, so that no answer is queued for a question that does not come.
    std::optional<seam::Button> answer = seam::Yes;
};

// Sets the code and the name only. The cut-off, station, range and remark stay as the dialog shows
// them, which lets a test see the dialog's own defaults reach the table.
AreaInput area(const QString& code, const QString& name)
{
    AreaInput in;
    in.code = code;
    in.name = name;
    return in;
}

void fill(QWidget* d, const AreaInput& in)
{
    // Skips a field without a value before it looks up the control, so a locked field such as the
    // code in 修改 is not touched unless a test gives it a value.
    const auto put = [d](const std::optional<QString>& value, const char* name) {
        if (value)
            type_into(control<QWidget>(d, name), *value);
    };
    put(in.code, "Edit_PickUpAreaNo");
    put(in.name, "Edit_PickUpAreaName");
    // Sets the time part directly instead of typing it; the date part of the editor stays as the
    // dialog set it.
    if (in.end)
        control<QDateTimeEdit>(d, "Time_DateEnd")->setTime(*in.end);
    put(in.station, "ComboBox_Loc_Code");
    put(in.range, "Memo_PickUpAreaAddress");
    put(in.remark, "Edit_Remark");
}

// The dialog's fields in tab order: code|name|cut-off|station|range|remark.
QString dialog_fields(QWidget* d)
{
    // The order differs from stored_area and listed, where range and station come before the
    // cut-off, so the strings cannot be compared with each other. Empty fields leave nothing
    // between the bars: a new dialog for ADM reads ||20:00|NA2||.
    return QStringList{control<QLineEdit>(d, "Edit_PickUpAreaNo")->text(),
                       control<QLineEdit>(d, "Edit_PickUpAreaName")->text(),
                       control<QDateTimeEdit>(d, "Time_DateEnd")->time().toString(QStringLiteral("HH:mm")),
                       control<QComboBox>(d, "ComboBox_Loc_Code")->currentText(),
                       control<QPlainTextEdit>(d, "Memo_PickUpAreaAddress")->toPlainText(),
                       control<QLineEdit>(d, "Edit_Remark")->text()}
        .join(QLatin1Char('|'));
}

// What a test wants to know about a dialog, copied while it is open, because the click that opens
// it returns after it has closed. The at_show values are taken before the first input, the after
// values following the last save and before 取消. If no dialog came up, shown stays false and the
// rest keeps its defaults.
struct DialogRun {
    bool shown = false;
    QString caption;
    QString focus_at_show;
    QString fields_at_show;
    bool station_enabled = false;
    bool code_enabled = false;
    bool open_after = false;
    QString focus_after;
    QString fields_after;
    QStringList texts;
    QStringList titles;
};

// Opens the dialog with 新增 (or 修改), types and saves each input while it
// is open, and closes it with 取消 when it is still open.
DialogRun run_dialog(ScriptedSeam& seam, QWidget* form, bool add, const QList<AreaInput>& inputs)
{
    DialogRun run;
    // Starts with an empty record, so that the texts and titles collected at the end belong to
    // this run and not to the opening of the form or an earlier step.
    seam.clear();
    // The function runs inside the mouse click further down, while that click is still waiting for
    // the dialog. Its references to run and inputs are therefore valid for as long as it can be
    // called.
    seam.on_dialog([&](QDialog* d) {
        run.shown = true;
        // A warning rather than QVERIFY, because QVERIFY leaves its function with a plain return
        // and this one has to return the dialog's result. The focus read below is meaningful in an
        // active window.
        if (!activate(d))
            qWarning("the dialog did not become active");
        run.caption = d->windowTitle();
        run.focus_at_show = focus_name();
        run.fields_at_show = dialog_fields(d);
        run.station_enabled = control<QWidget>(d, "ComboBox_Loc_Code")->isEnabled();
        run.code_enabled = control<QWidget>(d, "Edit_PickUpAreaNo")->isEnabled();
        // All inputs go into the same open dialog, one save after another. This works for 新增,
        // which stays open; a successful 修改 closes the dialog, and any inputs left over are then
        // dropped.
        for (const AreaInput& in : inputs) {
            if (!d->isVisible())
                break;
            fill(d, in);
            // The answer has to be queued before the click, because the question is asked while
            // the click on save is being handled.
            if (in.answer)
                seam.answer(*in.answer);
            click(d, "BitBtn_save");
        }
        run.open_after = d->isVisible();
        // The focus may be nowhere or in another window; then focus_after is empty, and a test
        // that expects a field name fails instead of reading a foreign widget's name.
        QWidget* focus = QApplication::focusWidget();
        run.focus_after = focus && d->isAncestorOf(focus) ? focus->objectName() : QString();
        run.fields_after = dialog_fields(d);
        // A dialog that is still open has to be closed here, otherwise the click that opened it
        // would not return. One that a save has closed is left alone.
        if (d->isVisible())
            click(d, "BitBtn_close");
        return d->result();
    });
    // Blocks until the dialog has been handled, so the messages read next are complete.
    QTest::mouseClick(tool(form, add ? "BitBtn_add" : "BitBtn_edit"), Qt::LeftButton);
    run.texts = seam.texts();
    // The titles are in the order of the texts, so the entry at one position in both lists belongs
    // to the same message.
    for (const ShownMessage& m : seam.messages())
        run.titles << m.title;
    return run;
}

// A list row as the list holds it: code|name|range|station|cut-off|remark|operator.
QString listed(const RecordSet* rows, const QString& code)
{
    // The search is exact, with case and blanks counting. A code the list does not hold gives an
    // empty string.
    const int row = column(rows, QStringLiteral("pickupareano")).indexOf(code);
    if (row < 0)
        return QString();
    // A NULL is empty here but <null> in stored_area, so the same area needs two expected strings:
    // PA8|甲八區||NA0|17:45||ADM in the list and PA8|甲八區|<null>|NA0|17:45|<null>|ADM in the table.
    return QStringList{rows->value(row, QStringLiteral("pickupareano")).toString(),
                       rows->value(row, QStringLiteral("pickupareaname")).toString(),
                       rows->value(row, QStringLiteral("pickupareaaddress")).toString(),
                       rows->value(row, QStringLiteral("loc_code")).toString(),
                       rows->value(row, QStringLiteral("dateend")).toDateTime().toString(QStringLiteral("HH:mm")),
                       rows->value(row, QStringLiteral("remark")).toString(),
                       rows->value(row, QStringLiteral("operator")).toString()}
        .join(QLatin1Char('|'));
}

// What the grid shows in a column of a row.
QString grid_text(DataGrid* grid, int row, const QString& field)
{
    // Finds the column by its field, so the order of the columns does not matter, and reads the
    // display text of the model. That makes it a check of the grid's own formatting, while listed
    // formats the cut-off itself.
    for (int c = 0; c < grid->column_count(); ++c)
        if (grid->column(c).field == field)
            return grid->model()->index(row, c).data().toString();
    return QStringLiteral("<no column>");
}

// Clicks the middle of the title with the mouse, so that the header's own handling is tested. With
// a section that starts at 80 and is 100 wide, the click lands at x 130.
void click_title(DataGrid* grid, int column)
{
    QHeaderView* header = grid->horizontalHeader();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

// Moves the list to the area that 修改, 刪除, 客戶 and 外務員 will then work on. Tests check the result,
// since a failed search would let them act on some other row.
bool make_current(Form* form, const QString& code)
{
    return form->ADOQuery->locate(QStringLiteral("pickupareano"), code, LocateOptions{false, false});
}

// The clerks keep the pickup areas (調度區域資料, N125) here: the server
// checks the menu right of the login session's user.
bool clerks_keep_the_areas(const TestDatabase& db)
{
    // The column name is quoted because PostgreSQL folds unquoted names to lower case. The setting
    // lives in the database, so a test that creates its own TestDatabase has to call this again.
    return db.exec(QStringLiteral("UPDATE stagg_kestrova SET \"CLERK\" = true WHERE item_id = '125'"));
}

}  // namespace

// QtTest keeps the values of a data column as QVariant, so addColumn and QFETCH need the type
// registered. The macro has to stand at global scope, after the unnamed namespace has ended.
Q_DECLARE_METATYPE(AreaInput)

class tst_pickupareas : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    // The session is started with references to the database and to this object. Members are
    // destroyed in reverse order, so declaring them ahead of session_ makes them outlive it.
    std::unique_ptr<ScriptedSeam> seam_;
    std::unique_ptr<ProgramSession> session_;
    // The user id of the running session; it counts only while session_ is set, which is why
    // login_as tests the pointer first.
    QString user_;

    // Logged in as `who` (again only when another user is logged in).
    bool login_as(const Attempt& who)
    {
        // Keeps the session when the user is the same, so tests of one user share one login and
        // the main window that came with it.
        if (session_ && user_ == who.userid)
            return true;
        // The old session has to end before the login state is reset, and the reset has to come
        // before the new session starts, so that nothing of the former user is carried over.
        session_.reset();
        reset_login_state();
        session_ = std::make_unique<ProgramSession>();
        ProgramSession::Options options;
        // The menu test reads session_->window, so the session is started with its main window.
        options.with_window = true;
        // On a failed login the pointer is emptied again, so the next call tries a new login
        // instead of taking the broken session for a running one.
        if (!session_->start(*db_, *seam_, who, options)) {
            session_.reset();
            return false;
        }
        user_ = who.userid;
        return true;
    }

    // Gives the caller a new form that it owns. The list is read while the form opens, so rows a
    // test inserts with SQL must be stored before this call if the form is to list them.
    std::unique_ptr<Form> open_form()
    {
        // Creates the form by its registered name, as well as testing that the registry knows it:
        // an unknown name or another class ends as a null pointer, which the callers catch with
        // QVERIFY.
        std::unique_ptr<Form> form(qobject_cast<Form*>(form_registry::create(Form::form_name)));
        if (!form)
            return form;
        form->show();
        // The tests click with the mouse and read the focus, so the window has to be on the screen
        // first. If it does not appear in time the form is destroyed and the caller gets null.
        if (!QTest::qWaitForWindowExposed(form.get()))
            form.reset();
        return form;
    }

    // Runs SQL on the test database past the program and prints the server's error, so a failed
    // QVERIFY around it has its reason in the log.
    bool exec(const QString& sql)
    {
        QString error;
        const bool done = db_->exec(sql, &error);
        if (!done)
            qWarning("%s", qPrintable(error));
        return done;
    }

private slots:
    void initTestCase()
    {
        QString why;
        // When a check in initTestCase fails, QtTest runs none of the test functions, so a machine
        // without a test server gives this one failure with its reason.
        QVERIFY2(testserver::available(&why), qPrintable(why));
        for (const char* name : {"QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS"})
            qunsetenv(name);
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        // Set once for the whole class and before the first login. The tests that log in as CLK
        // and NBU at the end depend on it, because they add areas too.
        QVERIFY(clerks_keep_the_areas(*db_));
        seam_ = std::make_unique<ScriptedSeam>();
        QVERIFY(login_as(admin));
    }

    void cleanupTestCase()
    {
        // The same order as in login_as: first the session, then the login state. Resetting an
        // empty pointer does nothing, so this also works when the login had failed.
        session_.reset();
        reset_login_state();
    }

    // QtTest calls this before each test function and each data row, so messages of one do not
    // count in the next. Messages shown while a form opens come later and are still recorded when
    // the test looks at them.
    void init()
    {
        if (seam_)
            seam_->clear();
    }

    // " 調度區域資料" opens from its menu item as the child
    // jb_base_PickUpAreaForm with its columns and toolbar; a finance-centre
    // user sees every area, counted, the cut-off as hours and minutes.
    void form_opens_from_the_menu()
    {
        // Goes through the main window and its menu, unlike the other tests, which take the form
        // from the registry.
        QVERIFY(login_as(admin));
        Tmainform* w = session_->window.get();
        QVERIFY(w->menu->item_visible(QStringLiteral("N125")));
        QVERIFY(w->menu->item_enabled(QStringLiteral("N125")));
        w->menu->item(QStringLiteral("N125"))->trigger();
        // Waits for the child window, because it need not be there the moment the menu action
        // returns.
        QTRY_COMPARE(w->MdiArea->subWindowList().size(), 1);
        auto* form = qobject_cast<Form*>(w->MdiArea->subWindowList().first()->widget());
        QVERIFY(form);
        QCOMPARE(form->objectName(), QStringLiteral("jb_base_PickUpAreaForm"));
        QCOMPARE(form->windowTitle(), QStringLiteral(" 調度區域資料"));
        QCOMPARE(seam_->texts(), QStringList());
        QCOMPARE(column(form->ADOQuery, QStringLiteral("pickupareano")), area_codes(*db_));
        // The exact pair holds only while no test has stored another area, so this test has to run
        // before those that add some. QtTest runs the functions in the order of their declaration.
        QCOMPARE(column(form->ADOQuery, QStringLiteral("pickupareano")), (QStringList{"PA1", "PB1"}));
        QCOMPARE(label_text(form, "Label_count"), QStringLiteral("2"));
        QCOMPARE(label_text(form, "Label106"), QStringLiteral("共          筆數據"));
        QVERIFY(shown(form, "Label106"));
        auto* grid = form->findChild<DataGrid*>(QStringLiteral("DBEh"));
        QCOMPARE(shown_columns(grid),
                 (QStringList{"pickupareano=區域代號", "pickupareaname=區域名稱", "dateend=截止時間",
                              "loc_code=所屬站點", "pickupareaaddress=區域范圍", "remark=備注",
                              "updatedate=修改時間 ", "operator=修改人"}));
        // The field holds a full timestamp; the cell must show hours and minutes without the date.
        QCOMPARE(grid_text(grid, 0, QStringLiteral("dateend")), QStringLiteral("18:00"));
        QCOMPARE(grid_text(grid, 1, QStringLiteral("dateend")), QStringLiteral("17:00"));

        // Walks through all names and keeps those that are visible. BitBtn_select, BitBtn_save and
        // BitBtn_print are asked for but missing from the expected list, which is how the test
        // shows that they are hidden.
        QStringList buttons;
        for (const char* name : {"BitBtn_add", "BitBtn_edit", "BitBtn_delete", "BitBtn_stat", "BitBtn9",
                                 "BitBtn_refresh", "BitBtn_select", "BitBtn_excel", "BitBtn_close", "BitBtn_save",
                                 "BitBtn_print"})
            if (tool(form, name)->isVisibleTo(form))
                buttons << QLatin1String(name) + QLatin1Char('=') + tool(form, name)->text();
        QCOMPARE(buttons, (QStringList{"BitBtn_add=新增", "BitBtn_edit=修改", "BitBtn_delete=刪除", "BitBtn_stat=客戶",
                                       "BitBtn9=外務員", "BitBtn_refresh=刷新", "BitBtn_excel=EXCEL",
                                       "BitBtn_close=關閉"}));
        // 刷新 shows but does nothing, so it cannot be pressed.
        QVERIFY(!tool(form, "BitBtn_refresh")->isEnabled());
        // Neither the waybill query pages of the base nor a search bar.
        QVERIFY(!shown(form, "Panel8"));
        QVERIFY(!shown(form, "Panel2"));
        // The panels wait for 客戶 or 外務員.
        for (const char* name : {"Panel_clientsector", "Panel_pickuparea", "Panel_sector"})
            QVERIFY2(!shown(form, name), name);
        // The child is closed and its removal awaited, so that this form is gone before later
        // tests open their own.
        w->MdiArea->subWindowList().first()->close();
        QTRY_COMPARE(w->MdiArea->subWindowList().size(), 0);
    }

    // 新增: the dialog in mode 1 with the user's station, 20:00 and the focus
    // in the code; each area is stored trimmed, with the station as stat
    // spells it, the cut-off, the user and the time; the list mirrors it and
    // the dialog stays open, cleared, for the next one.
    void add_areas()
    {
        QVERIFY(login_as(admin));
        auto form = open_form();
        QVERIFY(form);
        // The blanks around the values are there to be trimmed: typed as " PA7 " the code has to
        // be stored as PA7, and the same goes for the name, range, station and remark.
        AreaInput first = area(QStringLiteral(" PA7 "), QStringLiteral(" 甲七區 "));
        first.end = QTime(17, 45);
        first.station = QStringLiteral(" NA0 ");
        first.range = QStringLiteral(" 甲路100至199號 ");
        first.remark = QStringLiteral(" 午休不收 ");
        // Has neither cut-off nor station. After the first save the dialog keeps 17:45 and NA0, so
        // this area is expected with these two values although they were typed for PA7.
        AreaInput second = area(QStringLiteral("PA8"), QStringLiteral("甲八區"));
        // The two seconds of slack are needed because the stored time is read back in whole
        // seconds. An area stamped at 10:00:05.9 reads as 10:00:05 and would otherwise lie before
        // a start taken at 10:00:05.7.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        const DialogRun run = run_dialog(*seam_, form.get(), true, {first, second});
        QVERIFY(run.shown);
        QCOMPARE(run.caption, QStringLiteral("新增調度區域"));
        QCOMPARE(run.focus_at_show, QStringLiteral("Edit_PickUpAreaNo"));
        // Code, name, range and remark are empty; NA2 is the station of the user logged in.
        QCOMPARE(run.fields_at_show, QStringLiteral("||20:00|NA2||"));
        QVERIFY(run.station_enabled);
        QVERIFY(run.code_enabled);
        QCOMPARE(run.texts, (QStringList{"你真的要保存這筆記錄嗎？", "你真的要保存這筆記錄嗎？"}));
        QVERIFY(run.open_after);
        QCOMPARE(run.focus_after, QStringLiteral("Edit_PickUpAreaNo"));
        // After a save the code, name, range and remark are empty again, while the cut-off and the
        // station keep their last values for the next area.
        QCOMPARE(run.fields_after, QStringLiteral("||17:45|NA0||"));

        QCOMPARE(stored_area(*db_, "PA7"), QStringLiteral("PA7|甲七區|甲路100至199號|NA0|17:45|午休不收|ADM"));
        QCOMPARE(stored_area(*db_, "PA8"), QStringLiteral("PA8|甲八區|<null>|NA0|17:45|<null>|ADM"));
        const QDateTime stamped = QDateTime::fromString(
            rows_of_sql(*db_, QStringLiteral("SELECT to_char(p.updatedate, 'YYYY-MM-DD HH24:MI:SS') FROM pickuparea p "
                                             "WHERE p.pickupareano = 'PA7'"))
                .value(0),
            QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // Compares with both ends of the time the save took, so an old stamp fails as well as one
        // in the future.
        QVERIFY2(stamped >= before && stamped <= QDateTime::currentDateTime().addSecs(2), qPrintable(stamped.toString()));

        QCOMPARE(listed(form->ADOQuery, "PA7"), QStringLiteral("PA7|甲七區|甲路100至199號|NA0|17:45|午休不收|ADM"));
        QCOMPARE(listed(form->ADOQuery, "PA8"), QStringLiteral("PA8|甲八區||NA0|17:45||ADM"));
        // Two steps: the label must agree with the list, and the list with the table. Together
        // they show that the new rows were added once each.
        QCOMPARE(label_text(form.get(), "Label_count"), QString::number(form->ADOQuery->record_count()));
        QCOMPARE(form->ADOQuery->record_count(), area_codes(*db_).size());
    }

    // Each check of 保存 in its order, and the server's refusal of a code
    // that exists in any case: its warning, the dialog open with the input,
    // nothing stored; a No to the question saves nothing either.
    void save_refuses_data()
    {
        QTest::addColumn<AreaInput>("input");
        QTest::addColumn<QStringList>("texts");
        // Rows that end with the question or with the server's answer leave this empty, as they
        // make no statement about where the focus goes.
        QTest::addColumn<QString>("focus");  // empty: not checked
        const QString ask = QStringLiteral("你真的要保存這筆記錄嗎？");
        // Starts from an input that would be accepted and lets the row spoil it, so the expected
        // message can be traced to what the row changed.
        const auto with = [](const std::function<void(AreaInput&)>& change) {
            AreaInput in = area(QStringLiteral("PA9"), QStringLiteral("甲九區"));
            change(in);
            return in;
        };
        // The answer is taken away because this check stops the save before the question.
        QTest::newRow("no code") << with([](AreaInput& a) { a.code = QStringLiteral("   "); a.answer.reset(); })
                                 << QStringList{"區域代號不能為空！！！"} << "Edit_PickUpAreaNo";
        // Both fields are missing and one warning is expected, the one for the code. This fixes
        // the order of the checks: the name is not looked at until the code is there.
        QTest::newRow("no code and no name")
            << with([](AreaInput& a) { a.code = QString(); a.name = QString(); a.answer.reset(); })
            << QStringList{"區域代號不能為空！！！"} << "Edit_PickUpAreaNo";
        QTest::newRow("no name") << with([](AreaInput& a) { a.name = QStringLiteral(" "); a.answer.reset(); })
                                 << QStringList{"區域名稱不能為空！！！"} << "Edit_PickUpAreaName";
        QTest::newRow("no station") << with([](AreaInput& a) { a.station = QStringLiteral("  "); a.answer.reset(); })
                                    << QStringList{"銷售區域所屬站點不能為空！！！"} << "ComboBox_Loc_Code";
        // Passes the dialog's own checks, so the question comes first and the refusal second. That
        // is why this row keeps its answer and expects two texts.
        QTest::newRow("code exists") << with([](AreaInput& a) { a.code = QStringLiteral("PA1"); })
                                     << QStringList{ask, "區域代號已經已存在！！！"} << "";
        // After trimming and without regard to case this is PB1, which exists. The dialog leaves
        // it to the server to find that out, so the question is asked here as well.
        QTest::newRow("code exists, other case and blanks")
            << with([](AreaInput& a) { a.code = QStringLiteral(" pb1 "); }) << QStringList{ask, "區域代號已經已存在！！！"}
            << "";
        QTest::newRow("no to the question") << with([](AreaInput& a) { a.answer = seam::No; }) << QStringList{ask}
                                            << "";
    }

    void save_refuses()
    {
        QFETCH(AreaInput, input);
        QFETCH(QStringList, texts);
        QFETCH(QString, focus);
        QVERIFY(login_as(admin));
        auto form = open_form();
        QVERIFY(form);
        // Both the table and the list are remembered, since a refused save could leave a row in
        // either of them.
        const QStringList before = whole_area_table(*db_);
        const QStringList listed_before = column(form->ADOQuery, QStringLiteral("pickupareano"));
        const DialogRun run = run_dialog(*seam_, form.get(), true, {input});
        QCOMPARE(run.texts, texts);
        // The last title tells how far the save went. A single text with an answer given is the
        // question itself, so No ends with 提示. A single text without an answer is a check's
        // warning, and two texts end with the server's refusal; both carry 警告.
        QCOMPARE(run.titles.last(), texts.size() == 1 && input.answer ? QStringLiteral("提示") : warning_title);
        QVERIFY(run.open_after);
        if (!focus.isEmpty())
            QCOMPARE(run.focus_after, focus);
        // The input stays as typed (trimmed) for another try.
        QCOMPARE(run.fields_after.section(QLatin1Char('|'), 0, 0), input.code->trimmed());
        // Compares complete rows, so even a touched change time or operator of an existing area
        // would show.
        QCOMPARE(whole_area_table(*db_), before);
        QCOMPARE(column(form->ADOQuery, QStringLiteral("pickupareano")), listed_before);
    }

    // 修改: the fields from the current row, the code locked, the focus in
    // the name; the change is stored and mirrored, and the dialog closes.
    void change_area()
    {
        QVERIFY(login_as(admin));
        // Stored before the form opens, so that the list holds it. The operator is CLK on purpose:
        // the ADM expected later then proves that the change stamped the acting user.
        QVERIFY(exec(QStringLiteral("INSERT INTO pickuparea (pickupareano, pickupareaname, pickupareaaddress, loc_code, "
                                    "dateend, remark, operator) VALUES ('PC1', '改前', '甲路', 'NA0', "
                                    "'1899-12-30 16:15:00', '舊注', 'CLK')")));
        auto form = open_form();
        QVERIFY(form);
        QVERIFY(make_current(form.get(), QStringLiteral("PC1")));
        // The code is left unset, because the dialog locks that field when an area is changed.
        AreaInput change;
        change.name = QStringLiteral(" 改後 ");
        change.end = QTime(19, 5);
        change.station = QStringLiteral("NA2");
        change.range = QStringLiteral("乙路");
        // Empty text, not an unset field: the old remark has to be cleared and end as NULL in the
        // table.
        change.remark = QString();
        const DialogRun run = run_dialog(*seam_, form.get(), false, {change});
        QVERIFY(run.shown);
        QCOMPARE(run.caption, QStringLiteral("修改調度區域"));
        QCOMPARE(run.fields_at_show, QStringLiteral("PC1|改前|16:15|NA0|甲路|舊注"));
        QVERIFY(!run.code_enabled);
        QCOMPARE(run.focus_at_show, QStringLiteral("Edit_PickUpAreaName"));
        QCOMPARE(run.texts, QStringList{"你真的要保存這筆記錄嗎？"});
        // The opposite of 新增: after a successful change the dialog has closed by itself, and
        // run_dialog found nothing left to close.
        QVERIFY(!run.open_after);
        QCOMPARE(stored_area(*db_, "PC1"), QStringLiteral("PC1|改後|乙路|NA2|19:05|<null>|ADM"));
        QCOMPARE(listed(form->ADOQuery, "PC1"), QStringLiteral("PC1|改後|乙路|NA2|19:05||ADM"));
        // Mirroring the change must not move the list; the changed area is still the current one.
        QCOMPARE(form->ADOQuery->field(QStringLiteral("pickupareano")).toString(), QStringLiteral("PC1"));
    }

    // 刪除 asks first (No: nothing happens); Yes deletes the current area
    // with the user, the current time as cut-off and change time and every
    // other value empty, takes its customers and couriers off it, and the
    // row leaves the list.
    void delete_area()
    {
        QVERIFY(login_as(admin));
        // What the form sends, recorded on the way to the procedure: a
        // function of the same name in the schema the station login finds
        // first.
        const auto restore = qScopeGuard([this] {
            // Runs however the test ends, also when a QVERIFY returns early, so that later tests
            // reach the public procedure directly again. IF EXISTS covers a setup that failed
            // halfway, and CASCADE takes the function away with its schema.
            exec(QStringLiteral("SET client_min_messages = warning; DROP SCHEMA IF EXISTS kestrova_test_station CASCADE; DROP TABLE IF EXISTS pickuparea_calls"));
        });
        // The recording function notes its parameters and hands them on to the public procedure,
        // so the delete really happens and returns its own result. SECURITY DEFINER lets the
        // station login fill a table it has no rights on. One customer, one temporary customer and
        // one courier are bound to the area; the customer as pd1, so unbinding has to ignore case,
        // and with days and times that must survive.
        QVERIFY(exec(QStringLiteral(
            "CREATE TABLE pickuparea_calls (addorupdate integer, pickupareano varchar, pickupareaname varchar, "
            "pickupareaaddress varchar, dateend timestamp, loc_code varchar, remark varchar, updatedate timestamp, "
            "operator varchar);"
            "CREATE SCHEMA kestrova_test_station;"
            "GRANT USAGE ON SCHEMA kestrova_test_station TO kestrova_test_station;"
            "CREATE FUNCTION kestrova_test_station.st_kestrova_jb_base_pickuparea20071023(OUT return_value integer, "
            "IN addorupdate integer, IN pickupareano varchar, IN pickupareaname varchar, IN pickupareaaddress varchar, "
            "IN dateend timestamp, IN loc_code varchar, IN remark varchar, IN updatedate timestamp, IN operator varchar) "
            "LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$ BEGIN "
            "INSERT INTO pickuparea_calls VALUES (addorupdate, pickupareano, pickupareaname, pickupareaaddress, "
            "dateend, loc_code, remark, updatedate, operator); "
            "return_value := public.st_kestrova_jb_base_pickuparea20071023(addorupdate, pickupareano, pickupareaname, "
            "pickupareaaddress, dateend, loc_code, remark, updatedate, operator); END $$;"
            "GRANT EXECUTE ON FUNCTION kestrova_test_station.st_kestrova_jb_base_pickuparea20071023 "
            "TO kestrova_test_station;"
            "INSERT INTO pickuparea (pickupareano, pickupareaname, loc_code, dateend) "
            "VALUES ('PD1', '刪區', 'NA0', '1899-12-30 18:00:00');"
            "UPDATE cust SET pickuparea = 'pd1', dayofweek = '1-1-1-1-1-0-0', redytime = '09:00,18:00' "
            "WHERE clno = 'CA1';"
            "INSERT INTO cust_temp (clno, cname, loc_code, pickuparea) VALUES ('PDT1', '暫客', 'NA0', 'PD1');"
            "UPDATE sector SET pickuparea = 'PD1' WHERE member = 'SA1'")));
        auto form = open_form();
        QVERIFY(form);
        QVERIFY(make_current(form.get(), QStringLiteral("PD1")));
        const int rows = form->ADOQuery->record_count();

        seam_->clear();
        seam_->answer(seam::No);
        QTest::mouseClick(tool(form.get(), "BitBtn_delete"), Qt::LeftButton);
        QCOMPARE(seam_->texts(), QStringList{Form::text_ask_delete});
        // No is the default, so pressing Enter without reading does not delete an area.
        QCOMPARE(seam_->messages().first().default_button, seam::No);
        QVERIFY(seam_->messages().first().buttons == (seam::Yes | seam::No));
        QCOMPARE(area_codes(*db_, QStringLiteral("WHERE p.pickupareano = 'PD1'")), QStringList{"PD1"});
        QCOMPARE(form->ADOQuery->record_count(), rows);

        // Forgets the first question, so that exactly one text is expected again after the second
        // click.
        seam_->clear();
        seam_->answer(seam::Yes);
        // The start and end taken around the click bound the times the form sends; the slack
        // covers values that are read back in whole seconds.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        QTest::mouseClick(tool(form.get(), "BitBtn_delete"), Qt::LeftButton);
        const QDateTime after = QDateTime::currentDateTime().addSecs(2);
        QCOMPARE(seam_->texts(), QStringList{Form::text_ask_delete});
        QCOMPARE(area_codes(*db_, QStringLiteral("WHERE p.pickupareano = 'PD1'")), QStringList());
        // The row has to leave the open list as well, without the form being opened again.
        QCOMPARE(column(form->ADOQuery, QStringLiteral("pickupareano")).indexOf("PD1"), -1);
        QCOMPARE(form->ADOQuery->record_count(), rows - 1);
        QCOMPARE(label_text(form.get(), "Label_count"), QString::number(rows - 1));
        // Unbound, stamped with the user; the pickup days and times stay.
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT c.pickuparea, c.dayofweek, c.redytime, c.ename2 FROM cust c "
                                                  "WHERE c.clno = 'CA1'")),
                 QStringList{"<null>|1-1-1-1-1-0-0|09:00,18:00|ADM"});
        // UNION ALL keeps both rows although they come out identical; a plain UNION would merge
        // them into one and the comparison would fail. The true in the second half is a constant,
        // so only the courier's change time is checked.
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT s.pickuparea, s.operator, s.update_date > localtimestamp - "
                                                  "interval '1 minute' FROM sector s WHERE s.member = 'SA1' UNION ALL "
                                                  "SELECT c.pickuparea, c.ename2, true FROM cust_temp c "
                                                  "WHERE c.clno = 'PDT1'")),
                 (QStringList{"<null>|ADM|true", "<null>|ADM|true"}));

        // The empty values are folded together with coalesce, so the check does not depend on
        // whether the form sends NULL or an empty text for them.
        const QStringList calls = rows_of_sql(
            *db_, QStringLiteral("SELECT c.addorupdate, c.pickupareano, coalesce(c.pickupareaname, ''), "
                                 "coalesce(c.pickupareaaddress, ''), coalesce(c.loc_code, ''), coalesce(c.remark, ''), "
                                 "c.operator, to_char(c.dateend, 'YYYY-MM-DD HH24:MI:SS'), "
                                 "to_char(c.updatedate, 'YYYY-MM-DD HH24:MI:SS') FROM pickuparea_calls c"));
        // Exactly one call: the click answered with No must not have reached the procedure.
        QCOMPARE(calls.size(), 1);
        // The first seven parts are the operation 3, the code, then name, range, station and
        // remark, all empty, and the user. Four empty parts between PD1 and ADM make the five bars
        // in a row.
        QCOMPARE(calls.first().section(QLatin1Char('|'), 0, 6), QStringLiteral("3|PD1|||||ADM"));
        // Parts 7 and 8 are the cut-off and the change time; for a delete both must be the moment
        // of the click, not the 18:00 stored with the area.
        for (int at : {7, 8}) {
            const QDateTime sent =
                QDateTime::fromString(calls.first().section(QLatin1Char('|'), at, at), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            QVERIFY2(sent >= before && sent <= after, qPrintable(calls.first()));
        }
    }

    // EXCEL exports through the column dialog of the base and then reads the
    // list again: an area stored meanwhile is listed and the first area is
    // current.
    void excel_reads_the_list_again()
    {
        QVERIFY(login_as(admin));
        auto form = open_form();
        QVERIFY(form);
        // Moves off the first row, since otherwise the check for row 0 at the end would hold
        // without anything having been read again.
        QVERIFY(form->ADOQuery->last());
        QVERIFY(form->ADOQuery->current() > 0);
        // Stored behind the open form's back, so the list can learn of it only by reading again.
        QVERIFY(exec(QStringLiteral("INSERT INTO pickuparea (pickupareano, pickupareaname, loc_code) "
                                    "VALUES ('PX1', '匯出後', 'NA0')")));
        seam_->clear();
        QTest::mouseClick(tool(form.get(), "BitBtn_excel"), Qt::LeftButton);
        QCOMPARE(seam_->dialogs(), QStringList{"excel_setformatdialog"});
        // The list must match the table in content and order, which a row merely appended at the
        // end would not assure.
        QCOMPARE(column(form->ADOQuery, QStringLiteral("pickupareano")), area_codes(*db_));
        QVERIFY(column(form->ADOQuery, QStringLiteral("pickupareano")).contains(QStringLiteral("PX1")));
        QCOMPARE(form->ADOQuery->current(), 0);
        QCOMPARE(label_text(form.get(), "Label_count"), QString::number(area_codes(*db_).size()));
    }

    // 客戶 and 外務員 show the customers and couriers of the current area in
    // the right-hand panel, one panel at a time, with the area's code and
    // the count; 關閉 hides the panel and the right side and closes its
    // list; a column title sorts the panel's grid.
    void panels_show_the_current_area()
    {
        QVERIFY(login_as(admin));
        // PPC2 is inserted ahead of PPC1, so the expected order shows that the list is sorted by
        // code, and PPC1 is bound as pp1 to show that case does not matter. PPC3 and PPS2 belong
        // to PA1: they must stay out of this area's panels and appear once PA1 is current.
        QVERIFY(exec(QStringLiteral(
            "INSERT INTO pickuparea (pickupareano, pickupareaname, loc_code) VALUES ('PP1', '面板區', 'NA0');"
            "INSERT INTO cust (clno, cname, chname, loc_code, pickuparea, dayofweek, redytime, remark5) VALUES "
            "('PPC2', '乙', '面板乙公司', 'NA0', 'PP1', '1-0-1-0-1-0-0', '09:00,18:00', '走後門'),"
            "('PPC1', '甲', '面板甲公司', 'NA0', 'pp1', '1-1-1-1-1-0-0', '13:30,17:00', NULL),"
            "('PPC3', '丙', '別區公司', 'NA0', 'PA1', NULL, NULL, NULL);"
            "INSERT INTO sector (member, name, loc_code, \"group\", phone, pickuparea, recetype, network) VALUES "
            "('PPS1', '面板外務', 'NA0', '外務', '0912', 'PP1', 'SMS', 'na'),"
            "('PPS2', '面板二外務', 'NA0', '外務', NULL, 'PA1', NULL, 'na')")));
        auto form = open_form();
        QVERIFY(form);
        QVERIFY(make_current(form.get(), QStringLiteral("PP1")));

        seam_->clear();
        QTest::mouseClick(tool(form.get(), "BitBtn_stat"), Qt::LeftButton);
        QCOMPARE(seam_->texts(), QStringList());
        QVERIFY(shown(form.get(), "Panel_clientsector"));
        QVERIFY(shown(form.get(), "Panel_pickuparea"));
        QVERIFY(!shown(form.get(), "Panel_sector"));
        QCOMPARE(label_text(form.get(), "Panel_pickuparea_heading"), QStringLiteral("調度區域："));
        QCOMPARE(label_text(form.get(), "Label_PickupAreaNO"), QStringLiteral("PP1"));
        QCOMPARE(label_text(form.get(), "Label_PickupAreaNO_count"), QStringLiteral("2筆"));
        QCOMPARE(form->findChild<QGroupBox*>(QStringLiteral("Panel_pickuparea_group"))->title(), QStringLiteral("客戶資料"));
        auto* customers = form->findChild<DataGrid*>(QStringLiteral("DBeh2"));
        QCOMPARE(shown_columns(customers),
                 (QStringList{"pickuparea=調度區域", "clno=客戶代號", "chname=客戶名稱", "dayofweek=周叫件日",
                              "redytime=可取件時間", "remark5=重要說明"}));
        QCOMPARE(column(form->ADOQuery2, QStringLiteral("clno")), (QStringList{"PPC1", "PPC2"}));
        // Row 1 is PPC2, whose ready time and remark differ from those of PPC1, so a wrong row
        // order would be noticed here too.
        QCOMPARE(grid_text(customers, 1, QStringLiteral("redytime")), QStringLiteral("09:00,18:00"));
        QCOMPARE(grid_text(customers, 1, QStringLiteral("remark5")), QStringLiteral("走後門"));
        QStringList panel_buttons;
        for (const char* name : {"BitBtn1", "BitBtn2", "BitBtn5"})
            panel_buttons << form->findChild<QPushButton*>(QLatin1String(name))->text();
        QCOMPARE(panel_buttons, (QStringList{"新增", "修改", "關閉"}));

        // A title click sorts by the column, a second one the other way.
        click_title(customers, 1);
        // Column 1 is the customer code, as the panel's first column, number 0, holds the area.
        QCOMPARE(form->ADOQuery2->sort(), QStringLiteral("clno"));
        click_title(customers, 1);
        QCOMPARE(form->ADOQuery2->sort(), QStringLiteral("clno DESC"));
        // The rows themselves must have turned round, not just the sort text.
        QCOMPARE(column(form->ADOQuery2, QStringLiteral("clno")), (QStringList{"PPC2", "PPC1"}));

        // The courier panel takes the place of the customer panel; the
        // customers stay as they were read.
        QTest::mouseClick(tool(form.get(), "BitBtn9"), Qt::LeftButton);
        QCOMPARE(seam_->texts(), QStringList());
        QVERIFY(shown(form.get(), "Panel_clientsector"));
        QVERIFY(!shown(form.get(), "Panel_pickuparea"));
        QVERIFY(shown(form.get(), "Panel_sector"));
        QCOMPARE(label_text(form.get(), "Label_PickUpareaNo1"), QStringLiteral("PP1"));
        QCOMPARE(label_text(form.get(), "Label_pickUpareano_count1"), QStringLiteral("1筆"));
        QCOMPARE(form->findChild<QGroupBox*>(QStringLiteral("Panel_sector_group"))->title(), QStringLiteral("外務員資料"));
        auto* couriers = form->findChild<DataGrid*>(QStringLiteral("DBEh1"));
        QCOMPARE(shown_columns(couriers), (QStringList{"pickuparea=調度區域", "member=外務代號", "name=外務名稱",
                                                       "phone=電話", "recetype=信息接受模式"}));
        // Two cells joined into one text: member PPS1 followed by receive type SMS.
        QCOMPARE(grid_text(couriers, 0, QStringLiteral("member")) + grid_text(couriers, 0, QStringLiteral("recetype")),
                 QStringLiteral("PPS1SMS"));
        panel_buttons.clear();
        for (const char* name : {"BitBtn6", "BitBtn7", "BitBtn4"})
            panel_buttons << form->findChild<QPushButton*>(QLatin1String(name))->text();
        QCOMPARE(panel_buttons, (QStringList{"新增", "修改", "關閉"}));

        // Another current area: the panel shows the area it was opened for
        // until 外務員 is pressed again.
        QVERIFY(make_current(form.get(), QStringLiteral("PA1")));
        // Moving to another area does not touch an open panel; its heading still names the area
        // whose couriers it lists.
        QCOMPARE(label_text(form.get(), "Label_PickUpareaNo1"), QStringLiteral("PP1"));
        QTest::mouseClick(tool(form.get(), "BitBtn9"), Qt::LeftButton);
        QCOMPARE(label_text(form.get(), "Label_PickUpareaNo1"), QStringLiteral("PA1"));
        // Expects PPS2 as the sole courier of PA1. panel_buttons_open_the_binding_dialogs binds
        // another one to PA1, so it has to run after this test.
        QCOMPARE(column(form->ADOQuery_sector, QStringLiteral("member")), QStringList{"PPS2"});

        // 關閉 of the courier panel hides the right side (the customer panel
        // is hidden already) and closes the couriers.
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("BitBtn4")), Qt::LeftButton);
        QVERIFY(!shown(form.get(), "Panel_sector"));
        QVERIFY(!shown(form.get(), "Panel_clientsector"));
        QVERIFY(!form->ADOQuery_sector->is_active());
        // A title click on a closed list does nothing.
        form->findChild<DataGrid*>(QStringLiteral("DBEh1"))->title_clicked(1);
        // The title signal was sent directly above because the hidden panel takes no mouse click.
        // The sort must stay empty, as there are no rows to sort.
        QCOMPARE(form->ADOQuery_sector->sort(), QString());

        QTest::mouseClick(tool(form.get(), "BitBtn_stat"), Qt::LeftButton);
        // PA1 is still the current area, so the customer panel, opened again, now lists the
        // customer bound to it instead of those of PP1.
        QCOMPARE(column(form->ADOQuery2, QStringLiteral("clno")), QStringList{"PPC3"});
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("BitBtn5")), Qt::LeftButton);
        QVERIFY(!shown(form.get(), "Panel_pickuparea"));
        QVERIFY(!shown(form.get(), "Panel_clientsector"));
        QVERIFY(!form->ADOQuery2->is_active());
        QCOMPARE(seam_->texts(), QStringList());
    }

    // The area code reaches the server as a value: quotes, SQL's wildcards,
    // backslashes and Chinese find exactly the area's own customers and
    // couriers (codes compared without regard to case), never those of a
    // code the wildcard would match.
    void panels_bind_the_area_code_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("customers");  // clno, ","-joined
        QTest::addColumn<QString>("couriers");
        // The area Q'1x with customer QC8 exists as well, so a comparison that looked at the
        // beginning of the code alone would find one customer too many.
        QTest::newRow("quote") << "Q'1" << "QC1" << "QS1";
        // Used as a pattern this would match every code that starts with Q, and QC9 is bound to a
        // code with two percent signs. The courier is bound as q%, which must still be found.
        QTest::newRow("percent") << "Q%" << "QC2" << "QS2";
        // As a pattern the underscore matches any one character, so QA1 and its customer QC7 would
        // be found too if the code were not compared as a plain value.
        QTest::newRow("underscore") << "Q_1" << "QC3" << "";
        // The C++ literal holds a single backslash, and so does the code in the INSERT below,
        // because PostgreSQL takes a backslash in an ordinary string literally.
        QTest::newRow("backslash") << "Q\\1" << "QC4" << "";
        // One customer is bound with a small a and one with a capital A; both belong to the area,
        // so case is ignored next to Chinese characters too.
        QTest::newRow("Chinese, other case bound") << "甲區a" << "QC5,QC6" << "QS3";
        QTest::newRow("code nobody is bound to") << "QZ" << "" << "";
    }

    void panels_bind_the_area_code()
    {
        QFETCH(QString, code);
        QFETCH(QString, customers);
        QFETCH(QString, couriers);
        QVERIFY(login_as(admin));
        // The data is shared by all rows of this test and inserted by whichever runs first. The
        // area QZ serves as the sign that this has happened; a second insert would add the same
        // codes again.
        if (area_codes(*db_, QStringLiteral("WHERE p.pickupareano = 'QZ'")).isEmpty()) {
            QVERIFY(exec(QStringLiteral(
                "INSERT INTO pickuparea (pickupareano, pickupareaname, loc_code) VALUES "
                "('Q''1', '引號', 'NA0'), ('Q%', '百分', 'NA0'), ('Q_1', '底線', 'NA0'), ('Q\\1', '斜線', 'NA0'),"
                "('甲區a', '中文', 'NA0'), ('QZ', '空區', 'NA0'), ('QA1', '像', 'NA0'), ('Q''1x', '長', 'NA0');"
                "INSERT INTO cust (clno, cname, loc_code, pickuparea) VALUES "
                "('QC1', 'a', 'NA0', 'Q''1'), ('QC2', 'b', 'NA0', 'Q%'), ('QC3', 'c', 'NA0', 'Q_1'),"
                "('QC4', 'd', 'NA0', 'Q\\1'), ('QC5', 'e', 'NA0', '甲區a'), ('QC6', 'f', 'NA0', '甲區A'),"
                "('QC7', 'g', 'NA0', 'QA1'), ('QC8', 'h', 'NA0', 'Q''1x'), ('QC9', 'i', 'NA0', 'Q%%');"
                "INSERT INTO sector (member, name, loc_code, \"group\", pickuparea) VALUES "
                "('QS1', '引號外務', 'NA0', '外務', 'Q''1'), ('QS2', '百分外務', 'NA0', '外務', 'q%'),"
                "('QS3', '中文外務', 'NA0', '外務', '甲區A'), ('QS4', '像外務', 'NA0', '外務', 'QA1')")));
        }
        auto form = open_form();
        QVERIFY(form);
        QVERIFY(make_current(form.get(), code));
        seam_->clear();
        QTest::mouseClick(tool(form.get(), "BitBtn_stat"), Qt::LeftButton);
        // Splitting an empty text gives a list with one empty entry, not an empty list, so the
        // case without customers is handled apart.
        const QStringList want_customers = customers.isEmpty() ? QStringList() : customers.split(QLatin1Char(','));
        QCOMPARE(column(form->ADOQuery2, QStringLiteral("clno")), want_customers);
        QCOMPARE(label_text(form.get(), "Label_PickupAreaNO"), code);
        // An area without customers still gets a count with its unit, 0筆. The bare 0 is kept for a
        // failed read, as failed_reads shows.
        QCOMPARE(label_text(form.get(), "Label_PickupAreaNO_count"), QString::number(want_customers.size()) + "筆");
        QTest::mouseClick(tool(form.get(), "BitBtn9"), Qt::LeftButton);
        const QStringList want_couriers = couriers.isEmpty() ? QStringList() : couriers.split(QLatin1Char(','));
        QCOMPARE(column(form->ADOQuery_sector, QStringLiteral("member")), want_couriers);
        QCOMPARE(label_text(form.get(), "Label_pickUpareano_count1"), QString::number(want_couriers.size()) + "筆");
        QCOMPARE(seam_->texts(), QStringList());
    }

    // The panels' buttons open the binding dialogs: customers are added to
    // the area of the panel's heading and changed on the panel's list, both
    // saved through the form with the acting user; couriers are added to
    // the area of the list's current row even when the panel shows another
    // one, and every binding carries the acting user.
    void panel_buttons_open_the_binding_dialogs()
    {
        QVERIFY(login_as(admin));
        // One customer and one courier are bound to PB2, and one of each is free to be added. All
        // carry CLK as their last user, so the ADM expected below can only come from the dialogs.
        QVERIFY(exec(QStringLiteral(
            "INSERT INTO pickuparea (pickupareano, pickupareaname, loc_code) VALUES ('PB2', '綁定區', 'NA0');"
            "INSERT INTO cust (clno, cname, chname, loc_code, pickuparea, dayofweek, redytime, ename2) VALUES "
            "('PBC1', '綁一', '綁定一公司', 'NA0', 'PB2', '1-1-1-1-1-0-0', '09:00,18:00', 'CLK'),"
            "('PBC2', '綁二', '綁定二公司', 'NA0', NULL, NULL, NULL, 'CLK');"
            "INSERT INTO sector (member, name, loc_code, \"group\", phone, pickuparea, recetype, network, operator) VALUES "
            "('PBS1', '綁定外務一', 'NA0', '外務', '0911', 'PB2', 'GPRS', 'na', 'CLK'),"
            "('PBS2', '綁定外務二', 'NA0', '外務', '0922', NULL, NULL, 'na', 'CLK')")));
        auto form = open_form();
        QVERIFY(form);
        QVERIFY(make_current(form.get(), QStringLiteral("PB2")));
        QTest::mouseClick(tool(form.get(), "BitBtn_stat"), Qt::LeftButton);
        QCOMPARE(label_text(form.get(), "Label_PickupAreaNO_count"), QStringLiteral("1筆"));

        // 新增 of the customer panel.
        QString area_given;
        QString caption;
        seam_->clear();
        seam_->on_dialog([&](QDialog* d) {
            // Any other dialog is rejected at once. The noted area then stays empty and the
            // comparison after the click fails, which tells that the button opened the wrong one.
            auto* dialog = qobject_cast<Tjb_base_pickuparea_insertcustdialog2*>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            area_given = dialog->area();
            caption = d->windowTitle();
            type_into(control<QWidget>(d, "Memo_clno"), QStringLiteral("PBC2"));
            seam_->answer(seam::Yes);
            click(d, "BitBtn_save");
            // A dialog that stays open after saving is closed, or the click on the panel's button
            // would not return.
            if (d->isVisible())
                click(d, "BitBtn_close");
            return d->result();
        });
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        QCOMPARE(area_given, QStringLiteral("PB2"));
        QCOMPARE(caption, QStringLiteral("新增區域客戶資料"));
        // The first text is the question, the second the result with the number of customers
        // added.
        QCOMPARE(seam_->texts().value(0), Tjb_base_pickuparea_insertcustdialog2::text_ask_add);
        QCOMPARE(seam_->texts().value(1), Tjb_base_pickuparea_insertcustdialog2::text_added(1));
        // The panel must list the new customer without 客戶 being pressed again, and its count must
        // follow.
        QCOMPARE(column(form->ADOQuery2, QStringLiteral("clno")), (QStringList{"PBC1", "PBC2"}));
        QCOMPARE(label_text(form.get(), "Label_PickupAreaNO_count"), QStringLiteral("2筆"));
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT c.pickuparea, c.ename2 FROM cust c WHERE c.clno = 'PBC2'")),
                 QStringList{"PB2|ADM"});

        // 修改 of the customer panel: the current customer keeps its area.
        QVERIFY(form->ADOQuery2->first());
        seam_->clear();
        // Nothing is typed here: saving the dialog as it opens has to keep the area, days and
        // times and change just the user from CLK to ADM. Losing any of them would mean the dialog
        // did not load them.
        seam_->on_dialog([&](QDialog* d) {
            if (!qobject_cast<Tjb_base_pickuparea_insertcustdialog*>(d))
                return int(QDialog::Rejected);
            seam_->answer(seam::Yes);
            click(d, "BitBtn_save");
            if (d->isVisible())
                click(d, "BitBtn_close");
            return d->result();
        });
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("BitBtn2")), Qt::LeftButton);
        QCOMPARE(seam_->dialogs().size(), 1);
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT c.pickuparea, c.dayofweek, c.redytime, c.ename2 FROM cust c "
                                                  "WHERE c.clno = 'PBC1'")),
                 QStringList{"PB2|1-1-1-1-1-0-0|09:00,18:00|ADM"});

        // 新增 of the courier panel, opened for PB2, with PA1 current.
        QTest::mouseClick(tool(form.get(), "BitBtn9"), Qt::LeftButton);
        QCOMPARE(label_text(form.get(), "Label_PickUpareaNo1"), QStringLiteral("PB2"));
        // The panel keeps showing PB2 while the area list moves to PA1. This splits the two
        // possible targets, so the area the dialog is given shows which one the button uses.
        QVERIFY(make_current(form.get(), QStringLiteral("PA1")));
        // Emptied, so that the PB2 noted by the customer dialog cannot be taken for an answer of
        // this one.
        area_given.clear();
        seam_->clear();
        seam_->on_dialog([&](QDialog* d) {
            auto* dialog = qobject_cast<Tjb_base_pickuparea_insertemployeenewdialog*>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            area_given = dialog->area();
            type_into(control<QWidget>(d, "Memo_Sector"), QStringLiteral("PBS2"));
            seam_->answer(seam::Yes);
            click(d, "BitBtn_save");
            if (d->isVisible())
                click(d, "BitBtn_close");
            return d->result();
        });
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("BitBtn6")), Qt::LeftButton);
        QCOMPARE(area_given, QStringLiteral("PA1"));
        QCOMPARE(seam_->texts().value(1), Tjb_base_pickuparea_insertemployeenewdialog::text_added(1));
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT s.pickuparea, s.operator FROM sector s WHERE s.member = 'PBS2'")),
                 QStringList{"PA1|ADM"});
        // Compares the label with whatever the list now holds and not with a fixed number; the
        // point is that both agree after the dialog.
        QCOMPARE(label_text(form.get(), "Label_pickUpareano_count1"),
                 QString::number(form->ADOQuery_sector->record_count()) + QStringLiteral("筆"));

        // 修改 of the courier panel on its current courier.
        QVERIFY(form->ADOQuery_sector->locate(QStringLiteral("member"), QStringLiteral("PBS1")));
        seam_->clear();
        seam_->on_dialog([&](QDialog* d) {
            if (!qobject_cast<Tjb_base_pickupArea_AlterSectordialog*>(d))
                return int(QDialog::Rejected);
            // Only the phone is changed. The courier has to keep its area PB2 even though PA1 is
            // the current row of the area list.
            type_into(control<QWidget>(d, "Edit_Phone"), QStringLiteral("0933"));
            seam_->answer(seam::Yes);
            click(d, "BitBtn_save");
            if (d->isVisible())
                click(d, "BitBtn_close");
            return d->result();
        });
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("BitBtn7")), Qt::LeftButton);
        QCOMPARE(seam_->texts().value(1), Tjb_base_pickupArea_AlterSectordialog::text_saved);
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT s.pickuparea, s.phone, s.operator FROM sector s "
                                                  "WHERE s.member = 'PBS1'")),
                 QStringList{"PB2|0933|ADM"});
    }

    // The panels work on an open list with rows only.
    void panels_need_an_area()
    {
        QVERIFY(login_as(admin));
        QVERIFY(exec(QStringLiteral("REVOKE SELECT ON pickuparea FROM kestrova_station")));
        auto form = open_form();
        // Given back right after the form has opened and before any check that could leave the
        // test, so a failure here does not take the right away from the tests that follow. The
        // result is kept and verified below.
        const bool granted = exec(QStringLiteral("GRANT SELECT ON pickuparea TO kestrova_station"));
        QVERIFY(form);
        QVERIFY(granted);
        // This message was shown while the form opened and is still in the record, because nothing
        // has been cleared since the test began.
        QCOMPARE(seam_->texts(), QStringList{Form::text_load_failed});
        seam_->clear();
        // Without an open list there is no current area, so none of these buttons may show a
        // message, open a dialog or bring up a panel. 新增 is left out because it does work in this
        // state.
        for (const char* button : {"BitBtn_stat", "BitBtn9", "BitBtn_edit", "BitBtn_delete", "BitBtn_excel"})
            QTest::mouseClick(tool(form.get(), button), Qt::LeftButton);
        QCOMPARE(seam_->texts(), QStringList());
        QCOMPARE(seam_->dialogs(), QStringList());
        QVERIFY(!shown(form.get(), "Panel_clientsector"));
    }

    // A failed read: the list closed, the count "0" and the Part's warning;
    // 新增 still opens the dialog, which opens the list empty without a
    // message, and the new area is listed.
    void failed_reads()
    {
        // The right to read is taken away just for the opening of the form; the login session
        // itself goes on.
        QVERIFY(login_as(admin));
        QVERIFY(exec(QStringLiteral("REVOKE SELECT ON pickuparea FROM kestrova_station")));
        auto form = open_form();
        const bool granted = exec(QStringLiteral("GRANT SELECT ON pickuparea TO kestrova_station"));
        QVERIFY(form);
        QVERIFY(granted);
        QCOMPARE(seam_->texts(), QStringList{Form::text_load_failed});
        QCOMPARE(seam_->messages().first().title, warning_title);
        QVERIFY(!form->ADOQuery->is_active());
        QCOMPARE(label_text(form.get(), "Label_count"), QStringLiteral("0"));

        const DialogRun run = run_dialog(*seam_, form.get(), true, {area(QStringLiteral("PF1"), QStringLiteral("讀不到"))});
        QVERIFY(run.shown);
        QCOMPARE(run.texts, QStringList{"你真的要保存這筆記錄嗎？"});
        // The list holds the new area alone although the table has many more: it was opened empty
        // and not read again, so the count is 1.
        QCOMPARE(column(form->ADOQuery, QStringLiteral("pickupareano")), QStringList{"PF1"});
        QCOMPARE(label_text(form.get(), "Label_count"), QStringLiteral("1"));
        // Only the code and the name were typed, so NA2 and 20:00 are the dialog's own defaults.
        QCOMPARE(stored_area(*db_, "PF1"), QStringLiteral("PF1|讀不到|<null>|NA2|20:00|<null>|ADM"));

        // The panels' reads: their warning and "0".
        seam_->clear();
        // Both tables are closed for the two clicks and opened again before the first comparison,
        // so that a failing comparison cannot leave them closed for later tests.
        QVERIFY(exec(QStringLiteral("REVOKE SELECT ON cust, sector FROM kestrova_station")));
        QTest::mouseClick(tool(form.get(), "BitBtn_stat"), Qt::LeftButton);
        QTest::mouseClick(tool(form.get(), "BitBtn9"), Qt::LeftButton);
        QVERIFY(exec(QStringLiteral("GRANT SELECT ON cust, sector TO kestrova_station")));
        // One warning from each click, in the order of the clicks.
        QCOMPARE(seam_->texts(), (QStringList{Form::text_customers_failed, Form::text_couriers_failed}));
        QCOMPARE(label_text(form.get(), "Label_PickupAreaNO_count"), QStringLiteral("0"));
        QCOMPARE(label_text(form.get(), "Label_pickUpareano_count1"), QStringLiteral("0"));
        QVERIFY(!form->ADOQuery2->is_active());
        QVERIFY(!form->ADOQuery_sector->is_active());
        // A failed read still brings up the panel, with its list closed and 0 as the count.
        QVERIFY(shown(form.get(), "Panel_sector"));
    }

    // The dialog's fields take no more characters than the list's columns
    // hold, the range memo too.
    void fields_are_limited_to_their_columns()
    {
        QVERIFY(login_as(admin));
        auto form = open_form();
        QVERIFY(form);
        // Each value is longer than its field takes: 25 for 20, 35 for 30, 210 for 200 and 105 for
        // 100. The name consists of Chinese characters to show that the limit counts characters
        // and not bytes, as 30 of them are 90 bytes in UTF-8.
        AreaInput in = area(QString(25, QLatin1Char('L')), QString(35, QChar(0x9673)));
        in.range = QString(210, QLatin1Char('r'));
        in.remark = QString(105, QLatin1Char('m'));
        QString fields;
        seam_->on_dialog([&](QDialog* d) {
            fill(d, in);
            fields = dialog_fields(d);
            // Leaves without saving, so the long values are read from the fields and nothing is
            // stored.
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(tool(form.get(), "BitBtn_add"), Qt::LeftButton);
        QCOMPARE(fields, QString(20, QLatin1Char('L')) + "|" + QString(30, QChar(0x9673)) + "|20:00|NA2|"
                             + QString(200, QLatin1Char('r')) + "|" + QString(100, QLatin1Char('m')));
    }

    // The procedure as a station calls it: codes without regard to case,
    // the station as stat spells it, the acting user checked, texts trimmed.
    void procedure_rules_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("operator_id");
        QTest::addColumn<QString>("result");  // "1", "2", or a part of the error
        QTest::addColumn<QString>("row");     // the code's row afterwards (code|name|station|operator)
        // The code is trimmed, the station comes back as NA0 although na0 was sent, and the blanks
        // the test puts around the name are gone.
        QTest::newRow("add") << 1 << " PR1 " << "na0" << "CLK" << "1" << "PR1|名|NA0|CLK";
        // 2 is the procedure's answer for a code that exists; it is a result and not an error, and
        // the dialog turns it into its own warning.
        QTest::newRow("add, code in another case") << 1 << "pa1" << "NA0" << "CLK" << "2" << "";
        QTest::newRow("add, unknown station") << 1 << "PR2" << "NZ9" << "CLK" << "no station" << "";
        // The user is the login session's (none for "no user"; the clerk's for
        // a name no user has), stamped as the user table spells him.
        QTest::newRow("add, disabled user") << 1 << "PR3" << "NA0" << "OFF" << "no login session" << "";
        QTest::newRow("add, no user") << 1 << "PR4" << "NA0" << "" << "no login session" << "";
        // The text contains a quote and a comment sign, so it would break a statement built by
        // joining strings. Here it must arrive as an ordinary, wrong user name.
        QTest::newRow("add, unknown user") << 1 << "PR5" << "NA0" << "'; --" << "not the user of this login session"
                                           << "";
        QTest::newRow("add, no code") << 1 << "  " << "NA0" << "CLK" << "needs a code" << "";
        // Changing an area that is gone is an error, while deleting one that is gone counts as
        // done and answers 1, as the row for PR7 shows.
        QTest::newRow("change, area gone") << 2 << "PR6" << "NA0" << "CLK" << "no pickup area" << "";
        // Code, station and user are all sent in small letters; the row must keep its code PB1 and
        // store the station and user as NB0 and NBU.
        QTest::newRow("change, other case") << 2 << "pb1" << "nb0" << "nbu" << "1" << "PB1|名|NB0|NBU";
        QTest::newRow("delete, area gone") << 3 << "PR7" << "" << "CLK" << "1" << "";
        QTest::newRow("delete, disabled user") << 3 << "PA1" << "" << "OFF" << "no login session" << "";
    }

    void procedure_rules()
    {
        QFETCH(int, operation);
        QFETCH(QString, code);
        QFETCH(QString, station);
        QFETCH(QString, operator_id);
        QFETCH(QString, result);
        QFETCH(QString, row);
        // Every row works with a TestDatabase of its own and not with db_, which is why the clerks
        // need their right set again here.
        TestDatabase db;
        QVERIFY(db.ok());
        QVERIFY(clerks_keep_the_areas(db));
        const QStringList before = whole_area_table(db);
        ServerLink link(QStringLiteral("test.pickupareas.rules"));
        // Three kinds of connection: without a user the link is set up but not logged in;
        // otherwise it logs in as the given user; and if that fails it logs in as CLK, so that the
        // name sent with the call is not the session's own.
        if (operator_id.isEmpty())
            link.configure(db.spec());
        else if (!db.log_in(link, operator_id))
            QVERIFY(db.log_in(link, QStringLiteral("CLK")));
        Tjb_Base_PickUpArea record;
        QCOMPARE(record.prepare_proc(link), QStringLiteral("1"));
        record.PickUpAreaNo = code;
        // The blanks are there to be trimmed by the procedure, as no dialog stands in between that
        // could have done it.
        record.PickUpAreaName = QStringLiteral(" 名 ");
        record.Loc_Code = station;
        record.Operator = operator_id;
        record.DateEnd = QDateTime(QDate(1899, 12, 30), QTime(18, 0));
        record.UpdateDate = QDateTime::currentDateTime();
        const QString answer = record.save(operation, nullptr);
        // Result codes must match exactly. Errors are searched for a part of their text, because
        // the server's message may carry more than the words given in the row.
        if (result == QLatin1String("1") || result == QLatin1String("2")) {
            QCOMPARE(answer, result);
        } else {
            QVERIFY2(answer.contains(result), qPrintable(answer));
        }
        // No expected row means the whole table must be as before. That includes the delete of a
        // missing area, which answers 1 without changing anything.
        if (row.isEmpty()) {
            QCOMPARE(whole_area_table(db), before);
        } else {
            // The code is trimmed and compared without case, as the test sends forms like " PR1 "
            // and pb1 that are stored differently.
            QCOMPARE(rows_of_sql(db, QStringLiteral("SELECT p.pickupareano, p.pickupareaname, p.loc_code, p.operator "
                                                    "FROM pickuparea p WHERE upper(p.pickupareano) = upper(btrim(?))"),
                                 {code}),
                     QStringList{row});
        }
    }

    // Two workstations adding the same code at once: the second waits for
    // the first and is refused with the code-exists message.
    void same_code_at_once()
    {
        QVERIFY(login_as(admin));
        auto form = open_form();
        QVERIFY(form);
        // Declared outside the function below, because the rival has to live on after the dialog
        // has closed, until it is joined.
        std::unique_ptr<Rival> other;
        seam_->clear();
        seam_->on_dialog([&](QDialog* d) {
            // The fields are filled before the rival starts, so that little more than the click on
            // save happens while its insert is pending.
            fill(d, area(QStringLiteral("PR9"), QStringLiteral("我的")));
            other = std::make_unique<Rival>(*db_, QStringLiteral("INSERT INTO pickuparea (pickupareano, pickupareaname, "
                                                                 "loc_code) VALUES ('pr9', '別人的', 'NA0')"));
            // The save may start only once the rival has inserted its row; the other way round
            // this dialog would win. QVERIFY cannot be used in a function that returns a value, so
            // a late rival is reported as a warning.
            if (!other->wait_started())
                qWarning("the rival did not insert");
            seam_->answer(seam::Yes);
            click(d, "BitBtn_save");
            const bool open = d->isVisible();
            click(d, "BitBtn_close");
            return open ? 1 : 0;
        });
        QTest::mouseClick(tool(form.get(), "BitBtn_add"), Qt::LeftButton);
        QVERIFY(other);
        // The rival has to be finished before its result and the table are read.
        other->join();
        // Proves that the two really met. If the rival had been done before the save, the same
        // refusal would come without any waiting, and the test would show nothing about acting at
        // once.
        QVERIFY(other->waited_on());
        QCOMPARE(seam_->texts(), (QStringList{"你真的要保存這筆記錄嗎？", "區域代號已經已存在！！！"}));
        // One row is left, the rival's, with its own spelling pr9 and its own name: the refused
        // save neither added a second row nor changed this one.
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT p.pickupareano, p.pickupareaname FROM pickuparea p "
                                                  "WHERE upper(p.pickupareano) = 'PR9'")),
                 QStringList{"pr9|別人的"});
        QCOMPARE(column(form->ADOQuery, QStringLiteral("pickupareano")).indexOf(QStringLiteral("PR9")), -1);
    }

    // A customer bound to the area at the moment it is deleted: the delete
    // waits for that workstation and then takes the new binding off too.
    void binding_while_deleting()
    {
        // Works on the procedure directly, with a link of its own and no form, so it needs no
        // login of the program.
        QVERIFY(exec(QStringLiteral("INSERT INTO pickuparea (pickupareano, pickupareaname, loc_code) "
                                    "VALUES ('PW1', '競區', 'NA0')")));
        ServerLink link(QStringLiteral("test.pickupareas.race"));
        QVERIFY(db_->log_in(link, QStringLiteral("ADM")));
        Tjb_Base_PickUpArea record;
        QCOMPARE(record.prepare_proc(link), QStringLiteral("1"));
        record.PickUpAreaNo = QStringLiteral("PW1");
        // Must be the user the link is logged in as, because the procedure refuses a call that
        // names someone else.
        record.Operator = QStringLiteral("ADM");
        Rival rival(*db_, QStringLiteral("UPDATE cust SET pickuparea = 'PW1' WHERE clno = 'CA1'"));
        // The binding has to be under way before the delete is called, or there would be nothing
        // to wait for.
        QVERIFY(rival.wait_started());
        QCOMPARE(record.save(DataClass::op_delete, nullptr), QStringLiteral("1"));
        rival.join();
        // Without this check the test could pass for the wrong reason: an unbound customer looks
        // the same whether the delete took the binding off or the rival never set it.
        QVERIFY(rival.waited_on());
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT coalesce(c.pickuparea, '-') FROM cust c WHERE c.clno = 'CA1'")),
                 QStringList{"-"});
        QCOMPARE(area_codes(*db_, QStringLiteral("WHERE p.pickupareano = 'PW1'")), QStringList());
    }

    // A ready time "HH:mm,HH:mm" is 11 characters; the customer tables and
    // their download hold it.
    void ready_time_fits()
    {
        // 5 characters, a comma and 5 more make 11. The query finds the tables by the column name,
        // so a new public table with a redytime column has to be added to the expected list.
        QCOMPARE(rows_of_sql(*db_, QStringLiteral("SELECT c.table_name, c.character_maximum_length "
                                                  "FROM information_schema.columns c WHERE c.column_name = 'redytime' "
                                                  "AND c.table_schema = 'public' ORDER BY c.table_name")),
                 (QStringList{"cust|11", "cust_temp|11", "kestrova_cust_cache|11"}));
    }

    // Anyone but a finance-centre user sees the areas of his own station
    // (its code compared without regard to case) and adds areas to it only.
    void each_user_sees_his_areas_data()
    {
        QTest::addColumn<Attempt>("who");
        // A filter for area_codes that states the expected view independently of the form. It uses
        // upper because some of the areas are stored with the station in small letters.
        QTest::addColumn<QString>("where");  // the areas he sees
        QTest::addColumn<QString>("station");
        QTest::newRow("own station") << clerk << "WHERE upper(p.loc_code) = 'NA0'" << "NA0";
        QTest::newRow("station of nb") << nb_clerk << "WHERE upper(p.loc_code) = 'NB0'" << "NB0";
    }

    void each_user_sees_his_areas()
    {
        QFETCH(Attempt, who);
        QFETCH(QString, where);
        QFETCH(QString, station);
        // For NA0 this stores the area PLNA0 with the station na0. ON CONFLICT DO NOTHING lets the
        // statement be repeated without an error when the area is already there.
        QVERIFY(exec(QStringLiteral("INSERT INTO pickuparea (pickupareano, pickupareaname, loc_code) "
                                    "VALUES ('PL%1', '小寫站', lower(%2)) ON CONFLICT DO NOTHING")
                         .arg(station, sql_text(station))));
        // Ends the session of the user before and starts a new one. This is why the test comes
        // last: the others would otherwise have to log in as ADM again.
        QVERIFY(login_as(who));
        auto form = open_form();
        QVERIFY(form);
        QCOMPARE(seam_->texts(), QStringList());
        const QStringList seen = area_codes(*db_, where);
        // Makes sure that the area with the station in small letters is among the expected ones;
        // without it the comparison below would say nothing about case.
        QVERIFY(seen.contains(QStringLiteral("PL") + station));
        QCOMPARE(column(form->ADOQuery, QStringLiteral("pickupareano")), seen);
        QCOMPARE(label_text(form.get(), "Label_count"), QString::number(seen.size()));

        const QString code = QStringLiteral("PN") + station;
        const DialogRun run = run_dialog(*seam_, form.get(), true, {area(code, QStringLiteral("本站區"))});
        // The station is filled in and locked, so the area can go to no other station than the
        // user's own.
        QVERIFY(!run.station_enabled);
        QCOMPARE(run.fields_at_show, QStringLiteral("||20:00|%1||").arg(station));
        QCOMPARE(run.texts, QStringList{"你真的要保存這筆記錄嗎？"});
        QCOMPARE(stored_area(*db_, code), QStringLiteral("%1|本站區|<null>|%2|20:00|<null>|%3").arg(code, station, who.userid));
        // The new row at the end, where the list appends it.
        QStringList listed_now = column(form->ADOQuery, QStringLiteral("pickupareano"));
        // Has to be checked before the sorting below, which destroys the order of the list.
        QCOMPARE(listed_now.last(), code);
        QStringList after = area_codes(*db_, where);
        // The list appends the new area while the query sorts by code, so both are sorted before
        // they are compared. For NA0 the new PNNA0 is last in the list but comes before PX1 in the
        // query.
        listed_now.sort();
        after.sort();
        QCOMPARE(listed_now, after);
    }
};

// Supplies main with the application object that the widgets need. The moc file has to be included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_pickupareas)
#include "tst_pickupareas.moc"
