// The courier file "外務員資料" and its editor against the test network,
// after a real login: what each user sees, adding, changing and deleting
// couriers through the windows' objectNames, the editor's checks and the
// server's refusals, hostile text stored exactly, two workstations saving
// the same code or name at once, a courier that customers still name, and a
// saved courier reaching another workstation's caches and lookups at its
// next download.

#include "couriers_areas_kit.h"
#include "trywait.h"

#include "d_jb_base_insertsector.h"
#include "datagrid.h"
#include "formregistry.h"
#include "jb_base_addsectordlg.h"
#include "jb_base_sectorfrm.h"
#include "link_masterdata.h"
#include "linkstate.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "lookuplaunch.h"
#include "mainfrm.h"
#include "mainmenu.h"
#include "mycommon.h"
#include "pgcall.h"
#include "recordset.h"
#include "serverlink.h"
#include "startup.h"
#include "teststation.h"
#include "testserver.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

using namespace kit;

namespace {

// User name and password as typed at the login window. The data rows rest on who logs in: this
// clerk has the station NA0 and so works on SA1 and SA2, while the finance-centre user works on
// couriers of any station.
const Attempt clerk{"CLK", "clk1"};   // NA0, station type 0
const Attempt admin{"ADM", "adm1"};   // NA2, finance centre
const Attempt nb_clerk{"NBU", "nbu1"};  // NB0 of the network nb
const QString warning_title = QStringLiteral("警告");

// The courier's row as stored: member, name, station, type, phone, quote
// files, area, pickup area, network, operator.
QString stored_courier(const TestDatabase& db, const QString& member)
{
    // The code is matched exactly, letter case included, so after adding " sa7 " a test must ask
    // for "sa7" and not "SA7". A courier that is not there gives an empty string, which the delete
    // and F2 tests use as their sign of absence; a NULL column reads "<null>".
    return rows_of_sql(db,
                       QStringLiteral("SELECT s.member, s.name, s.loc_code, s.\"group\", s.phone, s.inp_iunit, "
                                      "s.inp_nunit, s.area, s.pickuparea, s.network, s.operator "
                                      "FROM sector s WHERE s.member = ?"),
                       {member})
        .join(QLatin1Char('\n'));
}

QStringList all_couriers(const TestDatabase& db)
{
    // The cast turns the whole row into text, so comparing two snapshots catches a change in any
    // column, including those stored_courier leaves out. The fixed order lets two lists be
    // compared directly when the set of couriers should be the same.
    return rows_of_sql(db, QStringLiteral("SELECT t::text FROM sector t ORDER BY t.member"));
}

// A user QTU at the station Q'T (a quote in its code), whose courier SQ1 is
// stored with the station code in small letters.
QString quoted_station_sql()
{
    // The doubled quotes are SQL for one quote, so the station is Q'T and the courier's is q't.
    // The password is scrambled before it is hashed, because the typed password "qtu1" must match
    // the stored hash after going through the same scrambling at login.
    return QStringLiteral(
               "INSERT INTO stat (stano, station, balance, stattype, dest, isnetwork, c2, c3) "
               "VALUES ('Q''T', '引號站', 'na', '0', 'D1', true, 'NA2', 'AR1');"
               "INSERT INTO staff (userid, name, passwd, ns_code, station, dept, \"group\", group1, level) "
               "VALUES ('QTU', '引號員', crypt(%1, gen_salt('bf')), 'Q''T', '引號站', 'SELF', 'CLERK', 'na', true);"
               "INSERT INTO sector (member, name, loc_code, \"group\", network) "
               "VALUES ('SQ1', '引號外務', 'q''t', '外務', 'na')")
        .arg(sql_text(scramble_login_password(QStringLiteral("qtu1"))));
}

// The clerks keep the couriers (外務員資料, N11) here: the server checks the
// menu right of the login session's user.
bool clerks_keep_the_couriers(const TestDatabase& db)
{
    // Without this right the server procedure would turn the clerk away, and the tests would see
    // that refusal instead of the one they look for. Session::start and server_refusals both grant
    // it before the login.
    return db.exec(QStringLiteral("UPDATE stagg_kestrova SET \"CLERK\" = true WHERE item_id = '11'"));
}

// A logged-in program on the given test database. It keeps a reference, so the database must be
// declared before the session and outlive it. Ending the scope ends the session, which
// courier_reaches_other_workstations uses to play several workstations in turn.
struct Session : ProgramSession {
    const TestDatabase& db;
    explicit Session(const TestDatabase& database) : db(database) {}
    bool start(ScriptedSeam& seam, const Attempt& who, bool with_window = false, bool update = true)
    {
        // The main window is left out unless a test asks for it; the tests that need just the list
        // build that form with open_list. If granting the right fails, the && stops before the
        // login and the caller's QVERIFY reports it.
        Options options;
        options.with_window = with_window;
        options.update = update;
        return clerks_keep_the_couriers(db) && ProgramSession::start(db, seam, who, options);
    }
};

// Creates the list by its registered name, as the program would, and shows it. The caller owns the
// form and must check for null, which comes back when the registry gives no such form or the
// window does not appear in time.
std::unique_ptr<Tjb_base_sectorform> open_list()
{
    std::unique_ptr<Tjb_base_sectorform> form(
        qobject_cast<Tjb_base_sectorform*>(form_registry::create(Tjb_base_sectorform::form_name)));
    if (!form)
        return form;
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        form.reset();
    return form;
}

// What the user types into the editor, in tab order; nullopt leaves a
// field alone.
struct CourierInput {
    // An empty string is not the same as nullopt: it clears the field. In change_courier the phone
    // is set to QString(), and 0911-000-001 is stored as NULL afterwards, while the area, left at
    // nullopt, keeps 甲一區.
    std::optional<QString> member;
    std::optional<QString> name;
    std::optional<QString> station;
    std::optional<QString> group;
    std::optional<QString> phone;
    std::optional<QString> iunit;
    std::optional<QString> nunit;
    std::optional<QString> area;
    std::optional<QString> pickuparea;
};

// The least a save needs: code, name and type. The station is left out because the editor already
// shows the user's own, and for anyone outside the finance centre that box is disabled.
CourierInput complete_courier(const QString& member, const QString& name)
{
    CourierInput in;
    in.member = member;
    in.name = name;
    in.group = QStringLiteral("外務");
    return in;
}

void fill(QWidget* d, const CourierInput& in)
{
    // Widgets are found by objectName, so renaming one in the editor breaks the lookup here. Text
    // goes in through type_into, so the editor sees typing rather than a value set from code.
    const auto put = [d](const std::optional<QString>& value, const char* name) {
        if (value)
            type_into(control<QWidget>(d, name), *value);
    };
    put(in.member, "Edit_member");
    put(in.name, "Edit_name");
    put(in.station, "DBLookup_loc_code");
    put(in.group, "ComboBox_group");
    put(in.phone, "Edit_phone");
    put(in.iunit, "Edit_inp_iunit");
    put(in.nunit, "Edit_inp_nunit");
    put(in.area, "Memo_area");
    put(in.pickuparea, "DBLookup_pickuparea");
}

// The editor's fields in tab order, "|"-joined.
QString editor_fields(QWidget* d)
{
    // The widgets are read by kind: five line edits, then three combo boxes, then the memo. The
    // station is therefore sixth here but third in stored_courier, so the two kinds of expected
    // string cannot be swapped. SA1 reads "SA1|甲外務|0911-000-001|1|2|NA0|外務|PA1|甲一區" here.
    QStringList out;
    for (const char* name : {"Edit_member", "Edit_name", "Edit_phone", "Edit_inp_iunit", "Edit_inp_nunit"})
        out << control<QLineEdit>(d, name)->text();
    for (const char* name : {"DBLookup_loc_code", "ComboBox_group", "DBLookup_pickuparea"})
        out << control<QComboBox>(d, name)->currentText();
    out << control<QPlainTextEdit>(d, "Memo_area")->toPlainText();
    // member|name|phone|iunit|nunit|station|type|pickup area|area
    return out.join(QLatin1Char('|'));
}

// What one visit to the editor showed, at two moments: on opening, before anything is typed, and
// after the last save but before 取消. If the editor does not open, shown stays false and the rest
// keep their empty defaults, so a test that expects text fails rather than passing by chance.
struct EditorRun {
    bool shown = false;
    QString caption;
    QString focus_at_show;
    QString fields_at_show;
    bool station_enabled = false;
    bool member_enabled = false;
    bool open_after = false;
    QString focus_after;
    QString fields_after;
    QStringList texts;
    QStringList titles;
};

// Opens the editor with 新增 (or 修改), types `input`, saves with 保存, then
// types and saves each of `more` while the editor is open, and closes it
// with 取消 when it is still open.
EditorRun run_editor(ScriptedSeam& seam, QWidget* form, bool add, const CourierInput& input,
                     const QList<CourierInput>& more = {}, const std::function<void(QDialog*)>& before_save = {})
{
    EditorRun run;
    // Drops the messages gathered so far, so that texts and titles hold just those of this run.
    // The test of a list that failed to load depends on it: its load warning must not turn up
    // among the editor's messages.
    seam.clear();
    // The handler works on the open editor while the button click further down is still in
    // progress, and it fills this function's locals by reference. It must therefore run before
    // run_editor returns; a test that opens the editor again installs its own handler.
    seam.on_dialog([&](QDialog* d) {
        run.shown = true;
        if (!activate(d))
            qWarning("the editor did not become active");
        run.caption = d->windowTitle();
        // Focus, fields and enabled states are read before fill, because typing moves the focus
        // and overwrites what the editor loaded.
        run.focus_at_show = focus_name();
        run.fields_at_show = editor_fields(d);
        run.station_enabled = control<QWidget>(d, "DBLookup_loc_code")->isEnabled();
        run.member_enabled = control<QWidget>(d, "Edit_member")->isEnabled();
        fill(d, input);
        // The hook runs once, with the first input already typed and its save not yet clicked.
        // That is the gap in which a test can start a rival transaction or repair the server.
        if (before_save)
            before_save(d);
        click(d, "BitBtn_save");
        for (const CourierInput& next : more) {
            // An editor that closed itself after a save, as 修改 does, takes no more input. The
            // remaining entries are then dropped in silence, so a test that passes several should
            // also check open_after or the stored rows.
            if (!d->isVisible())
                break;
            fill(d, next);
            click(d, "BitBtn_save");
        }
        // Read before the closing click below, otherwise it would tell nothing about what the save
        // itself did.
        run.open_after = d->isVisible();
        QWidget* focus = QApplication::focusWidget();
        // A focus outside the editor counts as none. Without the ancestor check, an editor that
        // had closed could report a widget of the list behind it.
        run.focus_after = focus && d->isAncestorOf(focus) ? focus->objectName() : QString();
        run.fields_after = editor_fields(d);
        if (d->isVisible())
            click(d, "BitBtn_close");
        // The dialog's own result is handed back instead of a fixed one, since the editor may have
        // been closed by its save or by 取消 at this point.
        return d->result();
    });
    QTest::mouseClick(tool(form, add ? "BitBtn_add" : "BitBtn_edit"), Qt::LeftButton);
    // Gathered once the click has returned, so warnings raised during any of the saves are
    // included, in the order shown.
    run.texts = seam.texts();
    for (const ShownMessage& m : seam.messages())
        run.titles << m.title;
    return run;
}

// A list row's values as the list shows them.
QString listed(const RecordSet* rows, const QString& member)
{
    // The row is found by the code in exactly the stored letter case, and a missing one gives an
    // empty string. The fields follow the order of stored_courier, so the two strings can be
    // compared; they differ in that a NULL is empty here and "<null>" there.
    const int row = column(rows, QStringLiteral("member")).indexOf(member);
    if (row < 0)
        return QString();
    QStringList out;
    for (const char* f : {"member", "name", "loc_code", "group", "phone", "inp_iunit", "inp_nunit", "area",
                          "pickuparea", "network", "operator"})
        out << rows->value(row, QString::fromLatin1(f)).toString();
    return out.join(QLatin1Char('|'));
}

// The courier procedure called as a station calls it, without a window.
struct CourierCall {
    // The defaults make an acceptable new courier at the clerk's station once a code is set, so a
    // test row needs to name just the value it is about. The type is not part of the call;
    // server_refusals sets 外務 for all rows.
    int operation = DataClass::op_add;
    QString member;
    QString name = QStringLiteral("新外務");
    QString station = QStringLiteral("NA0");
    QString pickuparea;
};

}  // namespace

// Qt needs these declarations to carry the two structs through addColumn and QFETCH. They must
// stand at global scope, which is why they follow the end of the unnamed namespace.
Q_DECLARE_METATYPE(CourierInput)
Q_DECLARE_METATYPE(CourierCall)

class tst_couriers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // When this check fails, Qt Test runs none of the test functions, so a missing server
        // gives one clear reason instead of a failure in each test.
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        for (const char* name : {"QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS"})
            qunsetenv(name);
    }

    // Qt Test calls this before each test function and again before each data row, so one row's
    // login does not carry over into the next.
    void init() { reset_login_state(); }

    // 外務員資料 opens from its menu item with its columns, search fields and
    // toolbar; a finance-centre user sees every courier, counted.
    void list_opens_from_the_menu()
    {
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        ScriptedSeam seam;
        Session s(db);
        // The main window is asked for here because the menu is part of it; the item must be both
        // visible and enabled before it is triggered.
        QVERIFY(s.start(seam, admin, true));
        Tmainform* w = s.window.get();
        QVERIFY(w->menu->item_visible(QStringLiteral("N11")));
        QVERIFY(w->menu->item_enabled(QStringLiteral("N11")));
        w->menu->item(QStringLiteral("N11"))->trigger();
        // The wait lets the window arrive through the event loop. Exactly one is expected, so an
        // item that opened the list twice would fail too.
        QTRY_COMPARE(w->MdiArea->subWindowList().size(), 1);
        auto* form = qobject_cast<Tjb_base_sectorform*>(w->MdiArea->subWindowList().first()->widget());
        QVERIFY(form);
        QCOMPARE(form->objectName(), QStringLiteral("jb_base_sectorform"));
        QCOMPARE(form->windowTitle(), QStringLiteral("外務員資料"));
        QCOMPARE(seam.texts(), QStringList());
        QCOMPARE(column(form->ADOQuery, QStringLiteral("member")), (QStringList{"SA1", "SA2", "SA3", "SA4", "SB1"}));
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("Label_count"))->text(), QStringLiteral("5"));
        QVERIFY(form->findChild<QLabel*>(QStringLiteral("Label106"))->isVisibleTo(form));
        // Each entry is "field=title" in display order, so a moved or renamed column fails as well
        // as a missing one. The pickup area and network are in the record set, where listed reads
        // them, but are not shown as columns.
        QCOMPARE(shown_columns(form->findChild<DataGrid*>(QStringLiteral("DBEh"))),
                 (QStringList{"member=代號", "name=姓名", "loc_code=所屬站點", "group=類型", "phone=電話",
                              "inp_iunit=收件報價檔", "inp_nunit=派件報價檔", "area=收件區域",
                              "update_date=上次修改時間", "operator=上次修改人"}));
        QCOMPARE(form->search_fields, (QStringList{"member", "name", "phone"}));
        QStringList radios;
        // isVisibleTo asks whether the button would show inside this form, whatever the state of
        // the windows around it. Hidden radio buttons are passed over, and the three left match
        // the three search fields in order.
        for (QRadioButton* r : form->radios())
            if (r->isVisibleTo(form))
                radios << r->text();
        QCOMPARE(radios, (QStringList{"外務代號", "姓名", "電話"}));
        QStringList buttons;
        // BitBtn_save and BitBtn_print are asked for as well, although the expected list lacks
        // them: that is how the test shows they stay hidden.
        for (const char* name : {"BitBtn_add", "BitBtn_edit", "BitBtn_delete", "BitBtn_refresh", "BitBtn_select",
                                 "BitBtn_excel", "BitBtn_close", "BitBtn_save", "BitBtn_print"})
            if (tool(form, name)->isVisibleTo(form))
                buttons << QLatin1String(name);
        QCOMPARE(buttons, (QStringList{"BitBtn_add", "BitBtn_edit", "BitBtn_delete", "BitBtn_refresh",
                                       "BitBtn_select", "BitBtn_excel", "BitBtn_close"}));
    }

    // Anyone but a finance-centre user sees the couriers of his own station
    // (its code compared without regard to case, and bound: a quote in it
    // is a character) and the editor keeps the station fixed to his own.
    void each_user_sees_his_couriers_data()
    {
        QTest::addColumn<Attempt>("who");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<bool>("station_enabled");
        QTest::addColumn<QString>("station");
        // SQ1 is in this list because quoted_station_sql adds it to the five couriers of the test
        // data. The row of QTU is the telling one: his station is Q'T and the courier's is q't, so
        // he sees SQ1 only if letter case is ignored and the quote does not end the SQL text.
        QTest::newRow("finance centre") << admin << QStringList{"SA1", "SA2", "SA3", "SA4", "SB1", "SQ1"} << true
                                        << "NA2";
        QTest::newRow("own station") << clerk << QStringList{"SA1", "SA2"} << false << "NA0";
        QTest::newRow("station of nb") << nb_clerk << QStringList{"SB1"} << false << "NB0";
        QTest::newRow("station code with a quote") << Attempt{"QTU", "qtu1"} << QStringList{"SQ1"} << false << "Q'T";
    }

    void each_user_sees_his_couriers()
    {
        QFETCH(Attempt, who);
        QFETCH(QStringList, members);
        QFETCH(bool, station_enabled);
        QFETCH(QString, station);
        TestDatabase db;
        QVERIFY(db.ok());
        QString error;
        // Must run before the login, since the QTU row logs in as the user created here.
        QVERIFY2(db.exec(quoted_station_sql(), &error), qPrintable(error));
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, who));
        auto form = open_list();
        QVERIFY(form);
        QCOMPARE(seam.texts(), QStringList());
        QCOMPARE(column(form->ADOQuery, QStringLiteral("member")), members);
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("Label_count"))->text(), QString::number(members.size()));

        // Starts as the opposite of what is expected, and shown starts empty, so an editor that
        // did not open would fail the comparisons below.
        bool enabled = !station_enabled;
        QString shown;
        seam.on_dialog([&](QDialog* d) {
            auto* box = control<QComboBox>(d, "DBLookup_loc_code");
            enabled = box->isEnabled();
            shown = box->currentText();
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(tool(form.get(), "BitBtn_add"), Qt::LeftButton);
        QCOMPARE(enabled, station_enabled);
        QCOMPARE(shown, station);
        // Leaving the editor without a save must leave no half-made row in the list.
        QCOMPARE(column(form->ADOQuery, QStringLiteral("member")), members);
    }

    // A new courier is stored trimmed, with the station and pickup area as
    // their tables spell them, the user and his network; the list mirrors
    // it and the editor stays open for the next one, keeping station, type,
    // quote files and pickup area.
    void add_couriers()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, clerk));
        auto form = open_list();
        QVERIFY(form);
        CourierInput first;
        // Blanks at the ends go but the letter case of the code stays: " sa7 " is stored as "sa7".
        // The pickup area "pa1" typed below behaves differently and comes out as "PA1", the
        // spelling of its table.
        first.member = QStringLiteral(" sa7 ");
        first.name = QStringLiteral(" 新外務 ");
        first.group = QStringLiteral(" 外務");
        first.phone = QStringLiteral(" 0912 ");
        first.iunit = QStringLiteral("5");
        first.area = QStringLiteral("甲二區、甲三區");
        first.pickuparea = QStringLiteral("pa1");
        // Just a code and a name are typed here, so the type, quote file 5 and pickup area in the
        // stored SA8 prove that the editor kept them from the first courier.
        CourierInput second;
        second.member = QStringLiteral("SA8");
        second.name = QStringLiteral("第二外務");
        const EditorRun run = run_editor(seam, form.get(), true, first, {second});
        QVERIFY(run.shown);
        QCOMPARE(run.texts, QStringList());
        QCOMPARE(run.caption, QStringLiteral("新增外務員資料"));
        QCOMPARE(run.focus_at_show, QStringLiteral("Edit_member"));
        QVERIFY(!run.station_enabled);
        // Five empty line edits, then the station in sixth place, then type, pickup area and area
        // empty: a new courier starts with nothing but the clerk's own station.
        QCOMPARE(run.fields_at_show, QStringLiteral("|||||NA0|||"));
        QVERIFY(run.open_after);
        QCOMPARE(run.focus_after, QStringLiteral("Edit_member"));
        // After the second save the code, name, phone and area are empty again. The quote file for
        // 派件, which nobody typed, now reads 0, the value that was stored for it.
        QCOMPARE(run.fields_after, QStringLiteral("|||5|0|NA0|外務|PA1|"));

        QCOMPARE(stored_courier(db, "sa7"), QStringLiteral("sa7|新外務|NA0|外務|0912|5|0|甲二區、甲三區|PA1|na|CLK"));
        // Phone and area were emptied after the first save, so they are NULL here and do not
        // repeat 0912 or the first courier's areas.
        QCOMPARE(stored_courier(db, "SA8"), QStringLiteral("SA8|第二外務|NA0|外務|<null>|5|0|<null>|PA1|na|CLK"));
        QCOMPARE(listed(form->ADOQuery, "sa7"), QStringLiteral("sa7|新外務|NA0|外務|0912|5|0|甲二區、甲三區|PA1|na|CLK"));
        QVERIFY(!listed(form->ADOQuery, "SA8").isEmpty());
        // The list has not been refreshed, so a valid time here shows that the new row also
        // received its time of change.
        QVERIFY(form->ADOQuery->value(column(form->ADOQuery, "member").indexOf("sa7"), "update_date").toDateTime().isValid());
        // The clerk began with SA1 and SA2, and the two saves make four.
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("Label_count"))->text(), QStringLiteral("4"));
    }

    // Each check of 保存 and each refusal of the server: its warning, the
    // editor open, nothing stored.
    void save_refuses_data()
    {
        QTest::addColumn<Attempt>("who");
        QTest::addColumn<CourierInput>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");  // empty: not checked
        // Starts from a courier that could be saved and spoils one field, so the warning can come
        // only from that field. With two faults in one row, the order of the checks would decide
        // which text appears.
        const auto with = [](const std::function<void(CourierInput&)>& change) {
            CourierInput in = complete_courier(QStringLiteral("SA7"), QStringLiteral("新外務"));
            change(in);
            return in;
        };
        using D = Tjb_base_addsectordialog;
        using F = Tjb_base_sectorform;
        // The texts of D belong to checks the editor makes on its own fields, so these rows also
        // name the field that must get the focus. The texts of F come from the list form, and
        // there the focus is left open.
        QTest::newRow("no code") << clerk << with([](CourierInput& c) { c.member = QStringLiteral("   "); })
                                 << D::text_no_member << "Edit_member";
        QTest::newRow("no name") << clerk << with([](CourierInput& c) { c.name = QStringLiteral(" "); })
                                 << D::text_no_name << "Edit_name";
        QTest::newRow("no type") << clerk << with([](CourierInput& c) { c.group = QString(); }) << D::text_no_group
                                 << "ComboBox_group";
        QTest::newRow("type that is no item") << clerk << with([](CourierInput& c) { c.group = QStringLiteral("快遞"); })
                                              << D::text_no_group << "ComboBox_group";
        // The two station rows need the finance-centre user, because the clerk's station box is
        // disabled and could not be emptied or changed.
        QTest::newRow("no station") << admin << with([](CourierInput& c) { c.station = QString(); })
                                    << D::text_no_station << "DBLookup_loc_code";
        QTest::newRow("station that is no station")
            << admin << with([](CourierInput& c) { c.station = QStringLiteral("NZ9"); }) << D::text_no_station
            << "DBLookup_loc_code";
        QTest::newRow("code exists") << clerk << with([](CourierInput& c) { c.member = QStringLiteral("SA1"); })
                                     << F::text_code_exists << "";
        QTest::newRow("code exists, other case and blanks")
            << clerk << with([](CourierInput& c) { c.member = QStringLiteral(" sa1 "); }) << F::text_code_exists << "";
        // SB1 belongs to NB0 and is not in the clerk's list, yet its code is refused: codes are
        // unique over all stations, so looking through the visible list would not be enough.
        QTest::newRow("code of another station's courier")
            << clerk << with([](CourierInput& c) { c.member = QStringLiteral("sb1"); }) << F::text_code_exists << "";
        // SA1 at NA0 already has this name, and the blanks around the typed one do not make it
        // different. The same rule lets the name of another station's courier through, as
        // hostile_text_is_stored_exactly shows with SA7.
        QTest::newRow("name of a courier of the station")
            << clerk << with([](CourierInput& c) { c.name = QStringLiteral(" 甲外務 "); }) << F::text_name_exists << "";
    }

    void save_refuses()
    {
        QFETCH(Attempt, who);
        QFETCH(CourierInput, input);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, who));
        auto form = open_list();
        QVERIFY(form);
        // Both the table and the list are noted before the save, since a refused courier could
        // also be left behind as a row in the list alone.
        const QStringList before = all_couriers(db);
        const QStringList listed_before = column(form->ADOQuery, QStringLiteral("member"));
        const EditorRun run = run_editor(seam, form.get(), true, input);
        // Comparing the whole list of messages means exactly one warning: a second one after the
        // first would fail as well.
        QCOMPARE(run.texts, QStringList{text});
        QCOMPARE(run.titles, QStringList{warning_title});
        QVERIFY(run.open_after);
        if (!focus.isEmpty())
            QCOMPARE(run.focus_after, focus);
        QCOMPARE(all_couriers(db), before);
        QCOMPARE(column(form->ADOQuery, QStringLiteral("member")), listed_before);
    }

    // Text that pasted SQL or a LIKE would take for syntax, Chinese codes,
    // and text longer than its column: stored as typed (trimmed at the
    // ends, cut to the column), and nothing else changes.
    void hostile_text_is_stored_exactly_data()
    {
        QTest::addColumn<CourierInput>("input");
        QTest::addColumn<QString>("row");  // as stored
        const auto courier = [](const QString& member, const QString& name, const QString& phone, const QString& area) {
            CourierInput in = complete_courier(member, name);
            in.phone = phone;
            in.area = area;
            return in;
        };
        // The expected row is written as stored_courier returns it. Phone holds a whole SQL
        // statement, so pasting it into the command would show up as a lost table or a syntax
        // error instead of the plain text.
        QTest::newRow("quotes") << courier("O'K\"", "O'Brien \"甲\"", "'; DROP TABLE sector; --", "a'b\"c")
                                << "O'K\"|O'Brien \"甲\"|NA0|外務|'; DROP TABLE sector; --|0|0|a'b\"c|<null>|na|CLK";
        QTest::newRow("wildcards") << courier("S%_", "100%_off", "%", "_%")
                                   << "S%_|100%_off|NA0|外務|%|0|0|_%|<null>|na|CLK";
        // Under LIKE the code S_1 would match the existing SA1 and be refused as a duplicate. It
        // has to be accepted as a code of its own.
        QTest::newRow("an underscore where SA1 is") << courier("S_1", "S_1", "", "")
                                                    << "S_1|S_1|NA0|外務|<null>|0|0|<null>|<null>|na|CLK";
        QTest::newRow("Chinese code") << courier("甲乙丙", "陳大文", "電話", "臺北市")
                                      << "甲乙丙|陳大文|NA0|外務|電話|0|0|臺北市|<null>|na|CLK";
        // The C++ literals double each backslash: the phone is one backslash and the area two, and
        // both must come back in the same number.
        QTest::newRow("backslashes") << courier("A\\B", "C:\\x", "\\", "\\\\")
                                     << "A\\B|C:\\x|NA0|外務|\\|0|0|\\\\|<null>|na|CLK";
        // The code goes from 15 characters to the first 10, the name from 40 to 30 and the phone
        // from 35 to 30. The cut is made without a warning, since the test expects no messages.
        QTest::newRow("over-long") << courier("ABCDEFGHIJKLMNO", QString(40, QChar(0x9673)), QString(35, QLatin1Char('9')),
                                              "")
                                   << "ABCDEFGHIJ|" + QString(30, QChar(0x9673)) + "|NA0|外務|" + QString(30, QLatin1Char('9'))
                                          + "|0|0|<null>|<null>|na|CLK";
        // Blanks at the ends are taken off but those inside stay, so " A B " becomes "A B" and the
        // name keeps its single inner blank.
        QTest::newRow("inner blanks kept") << courier(" A B ", "  陳 大 ", " 02 1 ", "  x  ")
                                           << "A B|陳 大|NA0|外務|02 1|0|0|x|<null>|na|CLK";
        // Names are unique within a station only.
        QTest::newRow("name of another station's courier") << courier("SA7", "代外務", "", "")
                                                           << "SA7|代外務|NA0|外務|<null>|0|0|<null>|<null>|na|CLK";
    }

    void hostile_text_is_stored_exactly()
    {
        QFETCH(CourierInput, input);
        QFETCH(QString, row);
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, clerk));
        auto form = open_list();
        QVERIFY(form);
        const QStringList before = all_couriers(db);
        const EditorRun run = run_editor(seam, form.get(), true, input);
        QCOMPARE(run.texts, QStringList());
        // The code is taken from the expected row and not from the input, because what was typed
        // may have been trimmed or cut: "ABCDEFGHIJKLMNO" is found as "ABCDEFGHIJ".
        const QString member = row.section(QLatin1Char('|'), 0, 0);
        QCOMPARE(stored_courier(db, member), row);
        // The list shows what was stored, an empty text for NULL.
        QCOMPARE(listed(form->ADOQuery, member), QString(row).replace(QStringLiteral("<null>"), QString()));
        // One row more, and each earlier row still there letter for letter, together mean that the
        // insert touched nothing else. The lists are not compared by position because the new code
        // may sort anywhere.
        QStringList after = all_couriers(db);
        QCOMPARE(after.size(), before.size() + 1);
        for (const QString& old : before)
            QVERIFY(after.contains(old));
    }

    // 修改: the code shown and locked, the focus in 姓名, every field from
    // the row; the editor closes after the save, the list shows the change,
    // and opening it again without 刷新 shows the new pickup area.
    void change_courier()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        // A second pickup area at the clerk's own station, added before the login, gives the
        // change something to move to. The editor is later given "pa2" and the table's spelling
        // PA2 must be stored.
        QVERIFY(db.exec(QStringLiteral("INSERT INTO pickuparea (pickupareano, pickupareaname, loc_code) "
                                       "VALUES ('PA2', '甲二區', 'NA0')")));
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, clerk));
        auto form = open_list();
        QVERIFY(form);
        // A snapshot of the other couriers, whole rows, so that an update reaching past SA1 is
        // noticed.
        const QStringList others = rows_of_sql(db, QStringLiteral("SELECT t::text FROM sector t WHERE t.member <> 'SA1' "
                                                                  "ORDER BY t.member"));
        // 修改 works on the list's current row, so this line decides which courier is edited.
        QVERIFY(form->ADOQuery->locate(QStringLiteral("member"), QStringLiteral("SA1")));
        CourierInput in;
        in.name = QStringLiteral("甲外務'改");
        in.group = QStringLiteral("業務");
        in.phone = QString();
        in.nunit = QStringLiteral("7");
        in.pickuparea = QStringLiteral("pa2");
        const EditorRun run = run_editor(seam, form.get(), false, in);
        QCOMPARE(run.texts, QStringList());
        QCOMPARE(run.caption, QStringLiteral("修改外務員資料"));
        QCOMPARE(run.focus_at_show, QStringLiteral("Edit_name"));
        QVERIFY(!run.member_enabled);
        QCOMPARE(run.fields_at_show, QStringLiteral("SA1|甲外務|0911-000-001|1|2|NA0|外務|PA1|甲一區"));
        QVERIFY(!run.open_after);
        // Name, type, phone, 派件 quote file and pickup area follow the input; station, the other
        // quote file and area were not touched and keep their values. The quote inside the name
        // must survive an update just as it does an insert.
        QCOMPARE(stored_courier(db, "SA1"), QStringLiteral("SA1|甲外務'改|NA0|業務|<null>|1|7|甲一區|PA2|na|CLK"));
        QCOMPARE(rows_of_sql(db, QStringLiteral("SELECT t::text FROM sector t WHERE t.member <> 'SA1' ORDER BY t.member")),
                 others);
        QCOMPARE(listed(form->ADOQuery, "SA1"), QStringLiteral("SA1|甲外務'改|NA0|業務||1|7|甲一區|PA2|na|CLK"));
        // The list's row must be posted and not still in editing, or the next move or edit in the
        // list would start from an unfinished change.
        QCOMPARE(form->ADOQuery->state(), RecordSet::State::Browse);

        QString shown_again;
        seam.on_dialog([&](QDialog* d) {
            shown_again = editor_fields(d);
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(tool(form.get(), "BitBtn_edit"), Qt::LeftButton);
        QCOMPARE(shown_again, QStringLiteral("SA1|甲外務'改||1|7|NA0|業務|PA2|甲一區"));
    }

    // 刪除 asks first; No keeps the courier. A courier whom customers still
    // name as pickup courier or sales representative (in any case, waiting
    // customers too) is refused and stays; one deleted meanwhile leaves the
    // list without a word.
    void delete_courier_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("stays");
        const QString ask = Tjb_base_sectorform::text_ask_delete;
        const QString used = Tjb_base_sectorform::text_still_used;
        // The answer is the button pressed in the question, texts is the complete run of messages,
        // and stays says whether SA2 is still in the list at the end. A refusal adds a second
        // message after the question.
        QTest::newRow("yes") << "" << int(seam::Yes) << QStringList{ask} << false;
        QTest::newRow("no") << "" << int(seam::No) << QStringList{ask} << true;
        // The customer names the courier as "sa2" while the table has SA2; an exact comparison
        // would miss it and delete the courier.
        QTest::newRow("a customer's pickup courier")
            << "UPDATE cust SET sector = 'sa2' WHERE clno = 'CA1'" << int(seam::Yes) << QStringList{ask, used} << true;
        QTest::newRow("a customer's sales representative")
            << "UPDATE cust SET account = 'SA2' WHERE clno = 'CB1'" << int(seam::Yes) << QStringList{ask, used} << true;
        QTest::newRow("a waiting customer's courier")
            << "INSERT INTO cust_temp (clno, loc_code, sector) VALUES ('T1', 'NA0', 'SA2')" << int(seam::Yes)
            << QStringList{ask, used} << true;
        // The row is taken from the table while the list still shows it. The procedure treats
        // deleting an absent courier as done, so after the question the row just leaves the list.
        QTest::newRow("deleted meanwhile") << "DELETE FROM sector WHERE member = 'SA2'" << int(seam::Yes)
                                           << QStringList{ask} << false;
    }

    void delete_courier()
    {
        QFETCH(QString, setup);
        QFETCH(int, answer);
        QFETCH(QStringList, texts);
        QFETCH(bool, stays);
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, clerk));
        auto form = open_list();
        QVERIFY(form);
        const QStringList others = rows_of_sql(db, QStringLiteral("SELECT t::text FROM sector t WHERE t.member <> 'SA2' "
                                                                  "ORDER BY t.member"));
        QVERIFY(form->ADOQuery->locate(QStringLiteral("member"), QStringLiteral("SA2")));
        // Runs after the list has loaded and SA2 is the current row, so the window does not know
        // of the change and the server has to find it.
        if (!setup.isEmpty())
            QVERIFY(db.exec(setup));
        const bool stored_before = !stored_courier(db, "SA2").isEmpty();
        seam.clear();
        // The answer is set before the click because the question comes up and is answered while
        // the click is being handled.
        seam.answer(seam::Button(answer));
        QTest::mouseClick(tool(form.get(), "BitBtn_delete"), Qt::LeftButton);
        QCOMPARE(seam.texts(), texts);
        // No is the default, so pressing Enter without reading does not delete a courier.
        QCOMPARE(seam.messages().first().default_button, seam::No);
        QCOMPARE(seam.messages().first().title, QStringLiteral("提示"));
        QCOMPARE(column(form->ADOQuery, QStringLiteral("member")).contains(QStringLiteral("SA2")), stays);
        QCOMPARE(!stored_courier(db, "SA2").isEmpty(), stays && stored_before);
        QCOMPARE(rows_of_sql(db, QStringLiteral("SELECT t::text FROM sector t WHERE t.member <> 'SA2' ORDER BY t.member")),
                 others);
        // The clerk's list starts with two couriers, and the count must follow the row: 2 if SA2
        // stays, 1 if it goes.
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("Label_count"))->text(), stays ? QStringLiteral("2")
                                                                                         : QStringLiteral("1"));
    }

    // Another workstation saves the same code, or a courier of the same
    // name at the same station, between the editor's checks and its insert:
    // the unique key answers, the warning carries its duplicate-key text,
    // the editor keeps the unsaved courier.
    void two_workstations_save_at_once_data()
    {
        QTest::addColumn<QString>("rival");
        QTest::addColumn<QString>("stored");
        QTest::newRow("same code") << "INSERT INTO sector (member, name, loc_code, \"group\") VALUES ('SA6', '對手', 'NA0', '外務')"
                                   << "SA6|對手";
        // The code differs, so only the name can clash. The rival writes the station as "na0", so
        // the key must treat it as the same station as NA0 to catch this one.
        QTest::newRow("same name")
            << "INSERT INTO sector (member, name, loc_code, \"group\") VALUES ('SR1', '同名外務', 'na0', '外務')"
            << "SR1|同名外務";
    }

    void two_workstations_save_at_once()
    {
        QFETCH(QString, rival);
        QFETCH(QString, stored);
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, clerk));
        auto form = open_list();
        QVERIFY(form);
        std::unique_ptr<Rival> other;
        const EditorRun run =
            run_editor(seam, form.get(), true, complete_courier(QStringLiteral("sa6"), QStringLiteral("同名外務")), {},
                       [&](QDialog*) {
                           other = std::make_unique<Rival>(db, rival);
                           // The rival must have begun before the editor saves, or the two would
                           // not overlap. A failing QVERIFY in here leaves just the lambda: the
                           // save still goes ahead, and the test is marked as failed.
                           QVERIFY(other->wait_started());
                       });
        QVERIFY(other);
        other->join();
        // Shows that the editor's save really ran into the rival's unfinished transaction. Had the
        // rival finished first, the ordinary check would have answered and the test would prove
        // nothing about the key.
        QVERIFY(other->waited_on());
        QCOMPARE(run.texts.size(), 1);
        // This is the text for a save that failed, not text_code_exists or text_name_exists: the
        // checks passed and the insert itself was turned down. Just its start is compared, because
        // the server's own words follow it.
        QVERIFY2(run.texts.first().startsWith(Tjb_base_sectorform::text_save_failed), qPrintable(run.texts.first()));
        QVERIFY2(run.texts.first().contains(QStringLiteral("記錄重複")), qPrintable(run.texts.first()));
        QVERIFY(run.open_after);
        QCOMPARE(run.fields_after.section(QLatin1Char('|'), 0, 1), QStringLiteral("sa6|同名外務"));
        // Looks for both codes in any letter case, so one row in the result means that the rival's
        // courier is stored and the editor's "sa6" is not.
        QCOMPARE(rows_of_sql(db, QStringLiteral("SELECT s.member, s.name FROM sector s WHERE upper(s.member) IN ('SA6', 'SR1')")),
                 QStringList{stored});
        QCOMPARE(column(form->ADOQuery, QStringLiteral("member")), (QStringList{"SA1", "SA2"}));
    }

    // A courier saved at one workstation is in another workstation's caches
    // after its next download, where the lookups of the forms framework find
    // it; a change arrives the same way, and a deleted courier goes.
    void courier_reaches_other_workstations()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        // Tries the two ways a form finds a courier: picking the code from the lookup window, and
        // getting the name for a known code. The return value says whether the window listed the
        // code at all; picked_name stays empty unless exactly that code was chosen.
        const auto lookups = [](const QString& member, QString* picked_name, QString* cust_sector_name) {
            bool listed = false;
            ScriptedSeam seam;
            seam.on_dialog(choose_in_lookup(member, &listed));
            QString code, name;
            const bool chosen = pick_code_name(code, name, 3);
            *picked_name = chosen && code == member ? name : QString();
            RecordSet* source = nullptr;
            Tlink_masterdata link;
            link.lookup_name(member, *cust_sector_name, false, QStringLiteral("station"), QStringLiteral("stano"), 8,
                             source);
            return listed;
        };
        {
            // Each of these blocks is one workstation: it logs in, which downloads the caches,
            // does its work and ends. The lookups come before the list is opened, so what they
            // find comes from that download and not from the list.
            ScriptedSeam seam;
            Session s(db);
            QVERIFY(s.start(seam, clerk));
            QString picked, by_type;
            QVERIFY(!lookups(QStringLiteral("SA7"), &picked, &by_type));
            auto form = open_list();
            QVERIFY(form);
            const EditorRun run =
                run_editor(seam, form.get(), true, complete_courier(QStringLiteral("SA7"), QStringLiteral("新外務")));
            QCOMPARE(run.texts, QStringList());
        }
        {
            // A fresh login stands for the other workstation. Both ways must now give the name
            // saved in the block before, and this session then renames the courier for the next
            // one.
            ScriptedSeam seam;
            Session s(db);
            QVERIFY(s.start(seam, clerk));
            QString picked, by_type;
            QVERIFY(lookups(QStringLiteral("SA7"), &picked, &by_type));
            QCOMPARE(picked, QStringLiteral("新外務"));
            QCOMPARE(by_type, QStringLiteral("新外務"));
            auto form = open_list();
            QVERIFY(form);
            QVERIFY(form->ADOQuery->locate(QStringLiteral("member"), QStringLiteral("SA7")));
            CourierInput in;
            in.name = QStringLiteral("改名外務");
            QCOMPARE(run_editor(seam, form.get(), false, in).texts, QStringList());
        }
        {
            // The new name must have replaced the old one in the caches, not merely been added
            // beside it: both ways have to return 改名外務.
            ScriptedSeam seam;
            Session s(db);
            QVERIFY(s.start(seam, clerk));
            QString picked, by_type;
            QVERIFY(lookups(QStringLiteral("SA7"), &picked, &by_type));
            QCOMPARE(picked, QStringLiteral("改名外務"));
            QCOMPARE(by_type, QStringLiteral("改名外務"));
            auto form = open_list();
            QVERIFY(form);
            QVERIFY(form->ADOQuery->locate(QStringLiteral("member"), QStringLiteral("SA7")));
            seam.answer(seam::Yes);
            QTest::mouseClick(tool(form.get(), "BitBtn_delete"), Qt::LeftButton);
            QCOMPARE(seam.texts(), QStringList{Tjb_base_sectorform::text_ask_delete});
        }
        {
            ScriptedSeam seam;
            Session s(db);
            QVERIFY(s.start(seam, clerk));
            QString picked, by_type;
            QVERIFY(!lookups(QStringLiteral("SA7"), &picked, &by_type));
            QCOMPARE(by_type, QString());
            // SA1 is still found, so the missing SA7 above is a real removal and not the effect of
            // empty caches or a lookup that does not work.
            QVERIFY(lookups(QStringLiteral("SA1"), &picked, &by_type));
        }
    }

    // The procedure as a station calls it: what it refuses (the result the
    // window maps) and what it then leaves untouched.
    void server_refusals_data()
    {
        QTest::addColumn<CourierCall>("call");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("stored");  // the courier afterwards, as stored_courier gives it (first 4 values)
        // Gives the same defaults as CourierCall, so a row that leaves out name or station means
        // 新外務 at NA0. This matters for SA3 below, where the station left out is the point of the
        // case.
        const auto call = [](int op, const QString& member, const QString& name = QStringLiteral("新外務"),
                             const QString& station = QStringLiteral("NA0"), const QString& pickup = QString()) {
            CourierCall c;
            c.operation = op;
            c.member = member;
            c.name = name;
            c.station = station;
            c.pickuparea = pickup;
            return c;
        };
        using D = DataClass;
        using S = Tjb_base_sector;
        // An empty third value skips the look at the courier itself; for a refusal, the comparison
        // of the whole table still shows that nothing was stored.
        QTest::newRow("station that is none") << call(D::op_add, "SA7", "新外務", "NZ9") << S::result_no_station << "";
        QTest::newRow("pickup area that is none")
            << call(D::op_add, "SA7", "新外務", "NA0", "PZ9") << S::result_no_pickuparea << "";
        // "1" is the procedure's success. The station and pickup area go in as "na0" and "pa1" and
        // are stored as NA0 and PA1.
        QTest::newRow("station and pickup area in small letters")
            << call(D::op_add, "SA7", "新外務", "na0", "pa1") << "1" << "SA7|新外務|NA0|外務|PA1";
        QTest::newRow("code in small letters") << call(D::op_add, "sb1") << S::result_code_exists << "";
        QTest::newRow("name in other letter case") << call(D::op_add, "SA7", "AMY LIN") << S::result_name_exists << "";
        QTest::newRow("change to another courier's name")
            << call(D::op_change, "SA1", "甲業務") << S::result_name_exists << "SA1|甲外務|NA0|外務|PA1";
        // The courier's own row must not count as a clash of names, or no change that keeps the
        // name could be saved. The call also finds SA1 by "sa1" and leaves the stored code in
        // capitals.
        QTest::newRow("change keeping its own name")
            << call(D::op_change, "sa1", "甲外務", "NA0", "PA1") << "1" << "SA1|甲外務|NA0|外務|PA1";
        // SA3 is at NA3 and the call moves it to the default NA0, where SA1 already has that name.
        // The name must therefore be checked against the new station, not the old one.
        QTest::newRow("change moving to a station of the name")
            << call(D::op_change, "SA3", "甲外務") << S::result_name_exists << "SA3|代外務|NA3|外務|<null>";
        QTest::newRow("change of a courier that is gone") << call(D::op_change, "SZ1") << S::result_gone << "";
        // As a LIKE pattern SA_ would match SA1 to SA4 and change couriers nobody named.
        QTest::newRow("change matching a code only by LIKE") << call(D::op_change, "SA_") << S::result_gone << "";
        // Deleting an absent courier counts as success, unlike changing one. The window relies on
        // this to drop the row without a message.
        QTest::newRow("delete of a courier that is gone") << call(D::op_delete, "SZ1") << "1" << "";
        QTest::newRow("delete of a sales representative in small letters")
            << call(D::op_delete, "SA4") << S::result_still_used << "SA4|心業務|NA2|業務|<null>";
    }

    void server_refusals()
    {
        QFETCH(CourierCall, call);
        QFETCH(QString, result);
        QFETCH(QString, stored);
        TestDatabase db;
        QVERIFY(db.ok());
        // Sets up two cases of the data: SA5 has a name that differs from the typed one just in
        // letter case, and a customer names his representative as "sa4" while the code is SA4. It
        // comes before the snapshot, so it does not count as a change.
        QVERIFY(db.exec(QStringLiteral("INSERT INTO sector (member, name, loc_code, \"group\") VALUES "
                                       "('SA5', 'Amy Lin', 'NA0', '外務');"
                                       "UPDATE cust SET account = 'sa4' WHERE clno = 'CA1'")));
        const QStringList before = all_couriers(db);
        QVERIFY(clerks_keep_the_couriers(db));
        ServerLink link(QStringLiteral("test.couriers"));
        QVERIFY(db.log_in(link, QStringLiteral("CLK")));
        Tjb_base_sector save;
        // The procedure has to be prepared on the logged-in link before save is called. This class
        // is used without a window here, so the test sees the plain result that the list form
        // would turn into a message.
        QCOMPARE(save.prepare_proc(link), QStringLiteral("1"));
        save.member = call.member;
        save.name = call.name;
        save.loc_code = call.station;
        save.group = QStringLiteral("外務");
        save.pickuparea = call.pickuparea;
        save.operator_ = QStringLiteral("CLK");
        save.network = QStringLiteral("NA");
        QCOMPARE(save.save(call.operation, nullptr), result);
        // The calls use either letter case but the expected rows have their codes in capitals, so
        // the search compares capitals on both sides.
        const QString member = call.member.toUpper();
        if (!stored.isEmpty()) {
            const QStringList row = rows_of_sql(db, QStringLiteral("SELECT s.member, s.name, s.loc_code, s.\"group\", "
                                                                   "s.pickuparea FROM sector s WHERE upper(s.member) = ?"),
                                                {member});
            QCOMPARE(row, QStringList{stored});
        }
        // Whole rows are compared only after a refusal, since a call that succeeds may alter the
        // row it names.
        if (result != QLatin1String("1"))
            QCOMPARE(all_couriers(db), before);
    }

    // A customer saved at the same moment as the courier he names is
    // deleted: the delete waits for it and refuses, and no customer is
    // left naming nobody.
    void delete_waits_for_a_customer_saved_at_once()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        ServerLink link(QStringLiteral("test.couriers.race"));
        QVERIFY(db.log_in(link, QStringLiteral("ADM")));
        Tjb_base_sector remove;
        // Everything is prepared before the rival starts, so the delete itself is the one step
        // that competes with it.
        QCOMPARE(remove.prepare_proc(link), QStringLiteral("1"));
        remove.member = QStringLiteral("SA2");
        remove.operator_ = QStringLiteral("ADM");
        Rival rival(db, QStringLiteral("UPDATE cust SET sector = 'SA2' WHERE clno = 'CA1'"));
        QVERIFY(rival.wait_started());
        // At this point the rival's update of the customer is not yet finished. The call comes
        // back only after it ends, and must then take the new customer into account; checking the
        // customers without waiting would miss him and delete SA2.
        QCOMPARE(remove.save(DataClass::op_delete, nullptr), Tjb_base_sector::result_still_used);
        rival.join();
        // Confirms that the delete did wait. Without it the same refusal could come from a rival
        // that had finished beforehand.
        QVERIFY(rival.waited_on());
        QCOMPARE(stored_courier(db, "SA2").section(QLatin1Char('|'), 0, 1), QStringLiteral("SA2|甲業務"));
    }

    void stations_cannot_write_sector_directly_data()
    {
        QTest::addColumn<QString>("sql");
        // One statement for each kind of write, because rights on a table are granted separately
        // for each.
        QTest::newRow("insert") << "INSERT INTO sector (member, name, \"group\") VALUES ('X1', 'x', '外務')";
        QTest::newRow("update") << "UPDATE sector SET name = 'x' WHERE member = 'SA1'";
        QTest::newRow("delete") << "DELETE FROM sector WHERE member = 'SA2'";
    }

    void stations_cannot_write_sector_directly()
    {
        QFETCH(QString, sql);
        TestDatabase db;
        QVERIFY(db.ok());
        const QStringList before = all_couriers(db);
        ServerLink link(QStringLiteral("test.couriers.direct"));
        link.configure(db.spec());
        DbError error;
        const QSqlDatabase c = link.database(&error);
        QVERIFY2(!error.is_error(), qPrintable(error.text));
        QVERIFY(!pgcall::exec(c, sql, {}, nullptr, &error));
        // 42501 is PostgreSQL's code for insufficient privilege, so the refusal comes from the
        // table's rights and not from a key, a check or faulty SQL.
        QCOMPARE(error.sqlstate, QStringLiteral("42501"));
        QCOMPARE(all_couriers(db), before);
    }

    // 類型 takes its items apart from blanks; any other text is emptied on
    // leaving. Enter moves on (not out of 收件區域), Up moves back, F2 saves.
    void editor_keys_and_type_box()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, clerk));
        auto form = open_list();
        QVERIFY(form);
        QStringList seen;
        seam.on_dialog([&](QDialog* d) {
            // Key presses need an active window. If it does not become active, the handler gives
            // up, seen stays empty and the comparison at the end fails.
            if (!activate(d))
                return int(QDialog::Rejected);
            auto* group = control<QComboBox>(d, "ComboBox_group");
            type_into(group, QStringLiteral(" 業務 "));
            QTest::keyClick(group, Qt::Key_Tab);
            // Lets work queued by leaving the box finish before its text and the focus are read.
            QCoreApplication::processEvents();
            seen << group->currentText() << focus_name();
            type_into(group, QStringLiteral("快遞"));
            QTest::keyClick(group, Qt::Key_Tab);
            QCoreApplication::processEvents();
            seen << group->currentText();

            type_into(control<QLineEdit>(d, "Edit_member"), QStringLiteral("SA9"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            seen << focus_name();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
            seen << focus_name();
            auto* memo = control<QPlainTextEdit>(d, "Memo_area");
            type_into(memo, QStringLiteral("甲"));
            QTest::keyClick(memo, Qt::Key_Return);
            seen << focus_name() << memo->toPlainText();
            type_into(control<QLineEdit>(d, "Edit_name"), QStringLiteral("按鍵外務"));
            // The type has to be entered again because the attempt with 快遞 left the box empty, and
            // F2 would then warn about the missing type instead of saving.
            type_into(group, QStringLiteral("外務"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            // Looks at the table until the courier appears or the time runs out. Running out gives
            // just a warning here; the comparison of the stored row below fails the test.
            if (!QTest::qWaitFor([&] { return !stored_courier(db, "SA9").isEmpty(); }))
                qWarning("F2 saved nothing");
            seen << control<QLineEdit>(d, "Edit_member")->text();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            seen << (d->isVisible() ? "open" : "closed");
            return d->result();
        });
        QTest::mouseClick(tool(form.get(), "BitBtn_add"), Qt::LeftButton);
        // In order: trimmed type and the focus after Tab, the emptied type, the focus after Enter
        // and after Up, then the memo, which keeps both focus and text, so Enter adds no line to
        // it. Last come the code box, empty after the F2 save, and the editor closed by Escape.
        QCOMPARE(seen, (QStringList{"業務", "Edit_phone", "", "Edit_name", "Edit_member", "Memo_area", "甲", "",
                                    "closed"}));
        QCOMPARE(seam.texts(), QStringList());
        QCOMPARE(stored_courier(db, "SA9"), QStringLiteral("SA9|按鍵外務|NA0|外務|<null>|0|0|甲|<null>|na|CLK"));
    }

    // Offline, 新增, 修改 and 刪除 only offer to reconnect.
    void buttons_need_the_link_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("新增") << "BitBtn_add";
        QTest::newRow("修改") << "BitBtn_edit";
        QTest::newRow("刪除") << "BitBtn_delete";
    }

    void buttons_need_the_link()
    {
        QFETCH(QString, button);
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, clerk));
        auto form = open_list();
        QVERIFY(form);
        const QStringList before = all_couriers(db);
        // Changes just the program's view of the link. The test's own connection still works and
        // can read the table below.
        LinkState::instance().set_online(false);
        seam.clear();
        // Declines to reconnect, so the button must stop there. The empty list of dialogs then
        // shows that no editor opened behind the question.
        seam.answer(seam::No);
        QTest::mouseClick(tool(form.get(), qPrintable(button)), Qt::LeftButton);
        QCOMPARE(seam.texts(), QStringList{QStringLiteral("服務器已中斷連接，是否重新連接？")});
        QCOMPARE(seam.dialogs(), QStringList());
        QCOMPARE(all_couriers(db), before);
        QCOMPARE(form->ADOQuery->record_count(), 2);
    }

    // A list that could not be loaded: the count 0 and the warning; 新增
    // then opens an empty list of the table's columns and the editor, and
    // the new courier is its one row.
    void add_to_a_list_that_failed_to_load()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, clerk));
        // The table is moved away after the login, so the session starts normally and just the
        // list's query fails. It is back under its name before the editor is used, because the
        // save needs it.
        QVERIFY(db.exec(QStringLiteral("ALTER TABLE sector RENAME TO sector_away")));
        auto form = open_list();
        QVERIFY(db.exec(QStringLiteral("ALTER TABLE sector_away RENAME TO sector")));
        QVERIFY(form);
        QCOMPARE(seam.texts(), QStringList{Tjb_base_sectorform::text_load_failed});
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("Label_count"))->text(), QStringLiteral("0"));
        // The list has no open result at all here, which is different from an open list without
        // rows; 新增 must build one before it can add.
        QVERIFY(!form->ADOQuery->is_active());
        const EditorRun run =
            run_editor(seam, form.get(), true, complete_courier(QStringLiteral("SA7"), QStringLiteral("新外務")));
        QVERIFY(run.shown);
        QCOMPARE(run.texts, QStringList());
        // SA1 and SA2 are in the table but not here: adding does not load the list again.
        QCOMPARE(column(form->ADOQuery, QStringLiteral("member")), QStringList{"SA7"});
        // This column is not among those the list shows or the editor fills, so finding it means
        // the empty list took its columns from the table.
        QVERIFY(form->ADOQuery->field_index(QStringLiteral("recetype")) >= 0);
        QCOMPARE(stored_courier(db, "SA7").section(QLatin1Char('|'), 0, 1), QStringLiteral("SA7|新外務"));
    }

    // A procedure that cannot be prepared ends the save without a word; the
    // next save prepares it again.
    void save_prepares_again_after_a_failure()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        // Gone before the login, so the link does not know it either.
        QVERIFY(db.exec(QStringLiteral("ALTER FUNCTION st_kestrova_jb_base_insertsector20060923 RENAME TO courier_away")));
        const QString back = QStringLiteral("ALTER FUNCTION courier_away RENAME TO st_kestrova_jb_base_insertsector20060923");
        ScriptedSeam seam;
        Session s(db);
        QVERIFY(s.start(seam, clerk));
        auto form = open_list();
        QVERIFY(form);
        QStringList stored_between;
        const EditorRun run =
            run_editor(seam, form.get(), true, complete_courier(QStringLiteral("SA7"), QStringLiteral("新外務")), {},
                       [&](QDialog* d) {
                           // The hook clicks 保存 itself while the procedure is missing and then
                           // restores its name. The click that run_editor makes afterwards is
                           // therefore the second save of the same typed courier.
                           click(d, "BitBtn_save");
                           stored_between << stored_courier(db, "SA7") << seam.texts().join(QLatin1Char(';'))
                                          << (d->isVisible() ? "open" : "closed");
                           QVERIFY(db.exec(back));
                       });
        // After the first save: no stored row, no message, and the editor still open with its
        // input, which the second save needs.
        QCOMPARE(stored_between, (QStringList{"", "", "open"}));
        QCOMPARE(run.texts, QStringList());
        QCOMPARE(stored_courier(db, "SA7").section(QLatin1Char('|'), 0, 1), QStringLiteral("SA7|新外務"));
    }
};

// Supplies main with a QApplication, which the widgets need. The class with Q_OBJECT is defined in
// this .cpp, so its moc output has to be included below it.
QTEST_MAIN(tst_couriers)
#include "tst_couriers.moc"
