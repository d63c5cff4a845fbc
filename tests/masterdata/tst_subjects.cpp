// The receivable and payable subjects "應收應付科目" and their editor against
// the test network, after a real login: the one window both menu items
// open, adding, changing and deleting subjects through the windows'
// objectNames with their direction, the editor's checks and the server's
// refusals, hostile and over-long text, what a delete sends, two
// workstations saving one code or name at once, the buttons offline, a
// procedure that cannot be prepared and the acting user that the server
// checks.

#include "couriers_areas_kit.h"
#include "trywait.h"

#include "d_jb_base_arded.h"
#include "datagrid.h"
#include "formregistry.h"
#include "jb_base_addardeddlg.h"
#include "jb_base_ardedfrm.h"
#include "linkstate.h"
#include "logindriver.h"
#include "mainfrm.h"
#include "mainmenu.h"
#include "recordset.h"
#include "serverlink.h"
#include "sharedlogin.h"
#include "teststation.h"
#include "testserver.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

using namespace kit;

namespace {

const Attempt admin{"ADM", "adm1"};
const QString warning_title = QStringLiteral("警告");

// A subject as stored: no, name, way, type, remark, operator.
QString stored_subject(const TestDatabase& db, const QString& no)
{
    return rows_of_sql(db,
                       QStringLiteral("SELECT a.no, a.name, a.way, a.type, a.remark, a.operator "
                                      "FROM arded a WHERE a.no = ?"),
                       {no})
        .join(QLatin1Char('\n'));
}

QStringList all_subjects(const TestDatabase& db)
{
    return rows_of_sql(db, QStringLiteral("SELECT t::text FROM arded t ORDER BY t.no"));
}

// S1 as the fixture network has it, put back before a case that changes it.
const QString reset_s1 = QStringLiteral(
    "DELETE FROM arded WHERE no = 'S1';"
    "INSERT INTO arded (no, name, way, type, remark, operator) "
    "VALUES ('S1', '運費折讓', false, '衝運費餘額', '', 'CEN')");

// A subject with a Latin name, for comparisons without regard to case.
const QString seed_s4 = QStringLiteral("INSERT INTO arded (no, name, way, remark, operator) "
                                       "VALUES ('S4', 'Freight Bonus', true, 'x', 'CEN')");

struct Session : ProgramSession {
    bool start(const TestDatabase& db, ScriptedSeam& seam, bool with_window)
    {
        Options options;
        options.update = false;
        options.with_window = with_window;
        return ProgramSession::start(db, seam, admin, options);
    }
};

std::unique_ptr<Tjb_base_ardedform> open_list()
{
    std::unique_ptr<Tjb_base_ardedform> form(
        qobject_cast<Tjb_base_ardedform*>(form_registry::create(Tjb_base_ardedform::form_name)));
    if (!form)
        return form;
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        form.reset();
    return form;
}

// What the user does in the editor, in tab order; nullopt leaves a field
// alone.
struct SubjectInput {
    std::optional<QString> no;
    std::optional<QString> name;
    std::optional<bool> way;  // clicks the box when it shows the other state
    std::optional<QString> remark;
};

SubjectInput complete_subject(const QString& no, const QString& name)
{
    SubjectInput in;
    in.no = no;
    in.name = name;
    return in;
}

void fill(QWidget* d, const SubjectInput& in)
{
    if (in.no)
        type_into(control<QWidget>(d, "Edit_no"), *in.no);
    if (in.name)
        type_into(control<QWidget>(d, "Edit_name"), *in.name);
    auto* way = control<QCheckBox>(d, "CheckBox_way");
    if (in.way && way->isChecked() != *in.way) {
        QTest::mouseClick(way, Qt::LeftButton, {}, QPoint(4, way->height() / 2));
        QCoreApplication::processEvents();
    }
    if (in.remark)
        type_into(control<QWidget>(d, "Edit_remark"), *in.remark);
}

// no|name|way|remark as the editor shows them.
QString editor_fields(QWidget* d)
{
    QStringList out;
    out << control<QLineEdit>(d, "Edit_no")->text() << control<QLineEdit>(d, "Edit_name")->text();
    out << (control<QCheckBox>(d, "CheckBox_way")->isChecked() ? "true" : "false");
    out << control<QLineEdit>(d, "Edit_remark")->text();
    return out.join(QLatin1Char('|'));
}

struct EditorRun {
    bool shown = false;
    QString caption;
    QString focus_at_show;
    QString fields_at_show;
    bool no_enabled = false;
    QString note;
    bool open_after = false;
    QString focus_after;
    QString fields_after;
    QStringList texts;
    QStringList titles;
};

// Opens the editor with 新增 (or 修改), fills in `input`, saves with 保存,
// then fills in and saves each of `more` while the editor is open, and
// closes it with 取消 when it is still open.
EditorRun run_editor(ScriptedSeam& seam, QWidget* form, bool add, const SubjectInput& input,
                     const QList<SubjectInput>& more = {}, const std::function<void(QDialog*)>& before_save = {})
{
    EditorRun run;
    seam.clear();
    seam.on_dialog([&](QDialog* d) {
        run.shown = true;
        if (!activate(d))
            qWarning("the editor did not become active");
        run.caption = d->windowTitle();
        run.focus_at_show = focus_name();
        run.fields_at_show = editor_fields(d);
        run.no_enabled = control<QWidget>(d, "Edit_no")->isEnabled();
        run.note = control<QLabel>(d, "Label_way")->text();
        fill(d, input);
        if (before_save)
            before_save(d);
        click(d, "BitBtn_save");
        for (const SubjectInput& next : more) {
            if (!d->isVisible())
                break;
            fill(d, next);
            click(d, "BitBtn_save");
        }
        run.open_after = d->isVisible();
        QWidget* focus = QApplication::focusWidget();
        run.focus_after = focus && d->isAncestorOf(focus) ? focus->objectName() : QString();
        run.fields_after = editor_fields(d);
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

// A list row as the list holds it: no|name|way|remark|operator.
QString listed(const RecordSet* rows, const QString& no)
{
    const int row = column(rows, QStringLiteral("no")).indexOf(no);
    if (row < 0)
        return QString();
    QStringList out;
    out << rows->value(row, QStringLiteral("no")).toString() << rows->value(row, QStringLiteral("name")).toString()
        << (rows->value(row, QStringLiteral("way")).toBool() ? "true" : "false")
        << rows->value(row, QStringLiteral("remark")).toString()
        << rows->value(row, QStringLiteral("operator")).toString();
    return out.join(QLatin1Char('|'));
}

// The stored row as the list shows it (no type, NULL as empty).
QString as_listed(const QString& stored)
{
    QStringList parts = stored.split(QLatin1Char('|'));
    parts.removeAt(3);
    return parts.join(QLatin1Char('|')).replace(QStringLiteral("<null>"), QString());
}

QString count_of(QWidget* form)
{
    return form->findChild<QLabel*>(QStringLiteral("Label_count"))->text();
}

}  // namespace

Q_DECLARE_METATYPE(SubjectInput)

class tst_subjects : public QObject {
    Q_OBJECT

    // One database and one logged-in program serve every row of a test
    // function; they are made at its first row and ended when another
    // function begins. Rows put back what they change.
    SharedLogin<Session> shared_;

    void end_shared() { shared_.end(); }

    // `prepare` runs on the new database before the login.
    bool shared(bool with_window = false, const QString& prepare = {}) { return shared_.get(with_window, prepare); }

    const TestDatabase& db() const { return *shared_.db; }
    ScriptedSeam& seam() { return *shared_.seam; }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        for (const char* name : {"QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS"})
            qunsetenv(name);
    }

    void init()
    {
        if (!shared_.session)
            reset_login_state();
    }

    void cleanupTestCase() { end_shared(); }

    // "應收應付科目" and "會計科目" open one and the same window, whichever
    // comes first, with its columns, toolbar and count and no search bar.
    void both_menu_items_open_one_window_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("應收應付科目 first") << "N124" << "N127";
        QTest::newRow("會計科目 first") << "N127" << "N124";
    }

    void both_menu_items_open_one_window()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QVERIFY(shared(true));
        Tmainform* w = shared_.session->window.get();
        for (QMdiSubWindow* sub : w->MdiArea->subWindowList())
            sub->close();
        QTRY_COMPARE(w->MdiArea->subWindowList().size(), 0);
        QVERIFY(w->menu->item_enabled(first));
        QVERIFY(w->menu->item_enabled(second));
        w->menu->item(first)->trigger();
        QTRY_COMPARE(w->MdiArea->subWindowList().size(), 1);
        auto* form = qobject_cast<Tjb_base_ardedform*>(w->MdiArea->subWindowList().first()->widget());
        QVERIFY(form);
        QCOMPARE(form->objectName(), QStringLiteral("jb_base_ardedform"));
        QCOMPARE(form->windowTitle(), QStringLiteral("應收應付科目"));
        QCOMPARE(seam().texts(), QStringList());
        QCOMPARE(column(form->ADOQuery, QStringLiteral("no")), (QStringList{"S1", "S2", "S3"}));
        QCOMPARE(count_of(form), QStringLiteral("3"));
        QVERIFY(form->findChild<QLabel*>(QStringLiteral("Label106"))->isVisibleTo(form));
        QCOMPARE(shown_columns(form->findChild<DataGrid*>(QStringLiteral("DBEh"))),
                 (QStringList{"no=代號", "name=名稱", "way=方向", "remark=備注", "operator=上次修改人",
                              "update_date=上次修改時間"}));
        QStringList buttons;
        for (const char* name : {"BitBtn_add", "BitBtn_edit", "BitBtn_delete", "BitBtn_refresh", "BitBtn_select",
                                 "BitBtn_excel", "BitBtn_close", "BitBtn_save", "BitBtn_print"})
            if (tool(form, name)->isVisibleTo(form))
                buttons << QLatin1String(name);
        QCOMPARE(buttons, (QStringList{"BitBtn_add", "BitBtn_edit", "BitBtn_delete", "BitBtn_refresh",
                                       "BitBtn_excel", "BitBtn_close"}));
        QVERIFY(!form->findChild<QWidget*>(QStringLiteral("Panel2"))->isVisibleTo(form));

        w->menu->item(second)->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(w->MdiArea->subWindowList().size(), 1);
        QCOMPARE(w->MdiArea->subWindowList().first()->widget(), form);
    }

    // A new subject is a debit subject unless 方向 is unticked; it is stored
    // trimmed with the user, mirrored and counted in the list, and the
    // editor stays open for the next one with 方向 ticked again.
    void add_subjects()
    {
        QVERIFY(shared());
        auto form = open_list();
        QVERIFY(form);
        SubjectInput first = complete_subject(QStringLiteral(" r9 "), QStringLiteral(" 應收雜費 "));
        first.remark = QStringLiteral(" 備 注 ");
        SubjectInput second = complete_subject(QStringLiteral("P9"), QStringLiteral("應付雜費"));
        second.way = false;
        const EditorRun run = run_editor(seam(), form.get(), true, first, {second});
        QVERIFY(run.shown);
        QCOMPARE(run.texts, QStringList());
        QCOMPARE(run.caption, QStringLiteral("新增應收應付科目"));
        QCOMPARE(run.focus_at_show, QStringLiteral("Edit_no"));
        QVERIFY(run.no_enabled);
        QCOMPARE(run.fields_at_show, QStringLiteral("||true|"));
        QCOMPARE(run.note, QStringLiteral("打勾為借方，沒勾為貸方"));
        QVERIFY(run.open_after);
        QCOMPARE(run.focus_after, QStringLiteral("Edit_no"));
        QCOMPARE(run.fields_after, QStringLiteral("||true|"));

        QCOMPARE(stored_subject(db(), "r9"), QStringLiteral("r9|應收雜費|true|<null>|備 注|ADM"));
        QCOMPARE(stored_subject(db(), "P9"), QStringLiteral("P9|應付雜費|false|<null>|<null>|ADM"));
        QCOMPARE(listed(form->ADOQuery, "r9"), QStringLiteral("r9|應收雜費|true|備 注|ADM"));
        QCOMPARE(listed(form->ADOQuery, "P9"), QStringLiteral("P9|應付雜費|false||ADM"));
        const int row = column(form->ADOQuery, QStringLiteral("no")).indexOf(QStringLiteral("P9"));
        QVERIFY(form->ADOQuery->value(row, QStringLiteral("update_date")).toDateTime().isValid());
        QCOMPARE(count_of(form.get()), QStringLiteral("5"));
    }

    // Each check of 保存 and each refusal of the server: its warning, the
    // editor open, nothing stored, the list as it was.
    void save_refuses_data()
    {
        QTest::addColumn<SubjectInput>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");  // empty: not checked
        const auto with = [](const std::function<void(SubjectInput&)>& change) {
            SubjectInput in = complete_subject(QStringLiteral("S7"), QStringLiteral("新科目"));
            change(in);
            return in;
        };
        using D = Tjb_base_addardeddialog;
        using A = Tjb_base_arded;
        QTest::newRow("no code") << with([](SubjectInput& c) { c.no = QStringLiteral("  "); }) << D::text_no_no
                                 << "Edit_no";
        QTest::newRow("no name") << with([](SubjectInput& c) { c.name = QStringLiteral(" "); }) << D::text_no_name
                                 << "Edit_name";
        QTest::newRow("code exists") << with([](SubjectInput& c) { c.no = QStringLiteral("S1"); })
                                     << A::text_code_exists << "";
        QTest::newRow("code exists, small letters and blanks")
            << with([](SubjectInput& c) { c.no = QStringLiteral(" s1 "); }) << A::text_code_exists << "";
        QTest::newRow("name exists") << with([](SubjectInput& c) { c.name = QStringLiteral("運費折讓"); })
                                     << A::text_name_exists << "";
        QTest::newRow("name exists, other case and blanks")
            << with([](SubjectInput& c) { c.name = QStringLiteral(" FREIGHT bonus "); }) << A::text_name_exists << "";
    }

    void save_refuses()
    {
        QFETCH(SubjectInput, input);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        QVERIFY(shared(false, seed_s4));
        auto form = open_list();
        QVERIFY(form);
        const QStringList before = all_subjects(db());
        const QStringList listed_before = column(form->ADOQuery, QStringLiteral("no"));
        const EditorRun run = run_editor(seam(), form.get(), true, input);
        QCOMPARE(run.texts, QStringList{text});
        QCOMPARE(run.titles, QStringList{warning_title});
        QVERIFY(run.open_after);
        if (!focus.isEmpty())
            QCOMPARE(run.focus_after, focus);
        QCOMPARE(all_subjects(db()), before);
        QCOMPARE(column(form->ADOQuery, QStringLiteral("no")), listed_before);
        QCOMPARE(count_of(form.get()), QStringLiteral("4"));
    }

    // Text that SQL or a LIKE would take for syntax, Chinese codes and text
    // longer than its column: stored as typed (trimmed at the ends, cut to
    // the column), nothing else changes, and the list shows what was stored.
    void hostile_text_is_stored_exactly_data()
    {
        QTest::addColumn<SubjectInput>("input");
        QTest::addColumn<QString>("row");  // as stored
        const auto subject = [](const QString& no, const QString& name, const QString& remark) {
            SubjectInput in = complete_subject(no, name);
            in.remark = remark;
            return in;
        };
        QTest::newRow("quotes") << subject("O'K\"", "O'Brien \"甲\"", "'; DROP TABLE arded; --")
                                << "O'K\"|O'Brien \"甲\"|true|<null>|'; DROP TABLE arded; --|ADM";
        QTest::newRow("wildcards") << subject("S%_", "100%_off", "%") << "S%_|100%_off|true|<null>|%|ADM";
        QTest::newRow("an underscore where S1 is") << subject("S_", "S_", "") << "S_|S_|true|<null>|<null>|ADM";
        QTest::newRow("Chinese code") << subject("甲乙丙", "雜項收入", "臺北") << "甲乙丙|雜項收入|true|<null>|臺北|ADM";
        QTest::newRow("small letters kept") << subject("abc", "小寫科目", "") << "abc|小寫科目|true|<null>|<null>|ADM";
        QTest::newRow("backslashes") << subject("A\\B", "C:\\x", "\\\\") << "A\\B|C:\\x|true|<null>|\\\\|ADM";
        QTest::newRow("over-long") << subject(QString(25, QLatin1Char('N')), QString(60, QChar(0x9673)),
                                              QString(210, QLatin1Char('r')))
                                   << QString(20, QLatin1Char('N')) + "|" + QString(50, QChar(0x9673)) + "|true|<null>|"
                                          + QString(200, QLatin1Char('r')) + "|ADM";
        QTest::newRow("inner blanks kept") << subject(" a b ", "  雜 項 ", " x  y ") << "a b|雜 項|true|<null>|x  y|ADM";
    }

    void hostile_text_is_stored_exactly()
    {
        QFETCH(SubjectInput, input);
        QFETCH(QString, row);
        QVERIFY(shared());
        auto form = open_list();
        QVERIFY(form);
        const QStringList before = all_subjects(db());
        const EditorRun run = run_editor(seam(), form.get(), true, input);
        QCOMPARE(run.texts, QStringList());
        const QString no = row.section(QLatin1Char('|'), 0, 0);
        QCOMPARE(stored_subject(db(), no), row);
        QCOMPARE(listed(form->ADOQuery, no), as_listed(row));
        const QStringList after = all_subjects(db());
        QCOMPARE(after.size(), before.size() + 1);
        for (const QString& old : before)
            QVERIFY(after.contains(old));
    }

    // 修改: the code shown and locked, the focus in 名稱, the fields and the
    // direction from the row. A saved change closes the editor, keeps the
    // subject's type and shows in the list; a refusal keeps the editor open
    // and changes nothing.
    void change_subject_data()
    {
        QTest::addColumn<QString>("meanwhile");  // run after the list was read
        QTest::addColumn<SubjectInput>("input");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("stored");  // S1 afterwards
        using A = Tjb_base_arded;
        const auto input = [](const QString& name, bool way, const QString& remark) {
            SubjectInput in;
            in.name = name;
            in.way = way;
            in.remark = remark;
            return in;
        };
        QTest::newRow("name, direction and remark") << "" << input("運費折讓二", true, " 改 ") << QStringList()
                                                    << "S1|運費折讓二|true|衝運費餘額|改|ADM";
        QTest::newRow("keeping its own name") << "" << input("運費折讓", false, "") << QStringList()
                                              << "S1|運費折讓|false|衝運費餘額|<null>|ADM";
        QTest::newRow("another subject's name") << "" << input("運費補收", false, "")
                                                << QStringList{A::text_name_exists}
                                                << "S1|運費折讓|false|衝運費餘額||CEN";
        QTest::newRow("a subject gone meanwhile") << "DELETE FROM arded WHERE no = 'S1'" << input("改名", true, "")
                                                  << QStringList{A::text_gone} << "";
    }

    void change_subject()
    {
        QFETCH(QString, meanwhile);
        QFETCH(SubjectInput, input);
        QFETCH(QStringList, texts);
        QFETCH(QString, stored);
        QVERIFY(shared());
        QVERIFY(db().exec(reset_s1));
        auto form = open_list();
        QVERIFY(form);
        const QStringList others = rows_of_sql(db(), QStringLiteral("SELECT t::text FROM arded t WHERE t.no <> 'S1' "
                                                                    "ORDER BY t.no"));
        QVERIFY(form->ADOQuery->locate(QStringLiteral("no"), QStringLiteral("S1")));
        const QString listed_before = listed(form->ADOQuery, "S1");
        if (!meanwhile.isEmpty())
            QVERIFY(db().exec(meanwhile));
        const EditorRun run = run_editor(seam(), form.get(), false, input);
        QCOMPARE(run.caption, QStringLiteral("修改應收應付科目"));
        QCOMPARE(run.focus_at_show, QStringLiteral("Edit_name"));
        QVERIFY(!run.no_enabled);
        QCOMPARE(run.fields_at_show, QStringLiteral("S1|運費折讓|false|"));
        QCOMPARE(run.texts, texts);
        QCOMPARE(run.titles.size(), texts.size());
        QCOMPARE(run.open_after, !texts.isEmpty());
        QCOMPARE(stored_subject(db(), "S1"), stored);
        QCOMPARE(rows_of_sql(db(), QStringLiteral("SELECT t::text FROM arded t WHERE t.no <> 'S1' ORDER BY t.no")),
                 others);
        QCOMPARE(listed(form->ADOQuery, "S1"), texts.isEmpty() ? as_listed(stored) : listed_before);
        QCOMPARE(form->ADOQuery->state(), RecordSet::State::Browse);
    }

    // 刪除 asks first (default No); No keeps the subject; a subject that
    // another workstation deleted first leaves the list without a word.
    void delete_subject_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("stays");
        QTest::newRow("yes") << "" << int(seam::Yes) << false;
        QTest::newRow("no") << "" << int(seam::No) << true;
        QTest::newRow("gone meanwhile") << "DELETE FROM arded WHERE no = 'S3'" << int(seam::Yes) << false;
    }

    void delete_subject()
    {
        QFETCH(QString, meanwhile);
        QFETCH(int, answer);
        QFETCH(bool, stays);
        QVERIFY(shared());
        QVERIFY(db().exec(QStringLiteral("DELETE FROM arded WHERE no = 'S3';"
                                         "INSERT INTO arded (no, name, way, type, remark, operator) "
                                         "VALUES ('S3', '應收運費', true, '應收', '', 'CEN')")));
        auto form = open_list();
        QVERIFY(form);
        const QStringList others = rows_of_sql(db(), QStringLiteral("SELECT t::text FROM arded t WHERE t.no <> 'S3' "
                                                                    "ORDER BY t.no"));
        QVERIFY(form->ADOQuery->locate(QStringLiteral("no"), QStringLiteral("S3")));
        if (!meanwhile.isEmpty())
            QVERIFY(db().exec(meanwhile));
        seam().clear();
        seam().answer(seam::Button(answer));
        QTest::mouseClick(tool(form.get(), "BitBtn_delete"), Qt::LeftButton);
        QCOMPARE(seam().texts(), QStringList{Tjb_base_ardedform::text_ask_delete});
        QCOMPARE(seam().messages().first().title, QStringLiteral("提示"));
        QCOMPARE(seam().messages().first().default_button, seam::No);
        QCOMPARE(column(form->ADOQuery, QStringLiteral("no")).contains(QStringLiteral("S3")), stays);
        QCOMPARE(count_of(form.get()), stays ? QStringLiteral("3") : QStringLiteral("2"));
        QCOMPARE(stored_subject(db(), "S3").isEmpty(), !stays);
        QCOMPARE(rows_of_sql(db(), QStringLiteral("SELECT t::text FROM arded t WHERE t.no <> 'S3' ORDER BY t.no")),
                 others);
    }

    // What the procedure receives: a change sends the row's code with the
    // new values; a delete sends the code and the user alone (the direction
    // false, the texts empty).
    void what_a_save_sends()
    {
        QVERIFY(shared());
        // The procedure replaced by one that records its arguments.
        QVERIFY(db().exec(QStringLiteral(
            "CREATE TABLE arded_calls (n serial, args text);"
            "GRANT ALL ON arded_calls, arded_calls_n_seq TO PUBLIC;"
            "CREATE OR REPLACE FUNCTION st_kestrova_jb_base_insertarded20061215(OUT return_value integer, "
            "IN addorupdate integer, IN operator varchar, IN no varchar, IN name varchar, IN way boolean, "
            "IN remark varchar) LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$ "
            "BEGIN INSERT INTO arded_calls (args) VALUES (concat_ws('|', "
            "st_kestrova_jb_base_insertarded20061215.addorupdate, st_kestrova_jb_base_insertarded20061215.operator, "
            "st_kestrova_jb_base_insertarded20061215.no, st_kestrova_jb_base_insertarded20061215.name, "
            "st_kestrova_jb_base_insertarded20061215.way, st_kestrova_jb_base_insertarded20061215.remark)); "
            "return_value := 0; END $$")));
        auto form = open_list();
        QVERIFY(form);
        QVERIFY(form->ADOQuery->locate(QStringLiteral("no"), QStringLiteral("S2")));
        SubjectInput change;
        change.name = QStringLiteral("運費補收二");
        change.remark = QStringLiteral("改");
        const EditorRun run = run_editor(seam(), form.get(), false, change);
        QCOMPARE(run.texts, QStringList());
        QVERIFY(form->ADOQuery->locate(QStringLiteral("no"), QStringLiteral("S3")));
        seam().clear();
        seam().answer(seam::Yes);
        QTest::mouseClick(tool(form.get(), "BitBtn_delete"), Qt::LeftButton);
        QCOMPARE(rows_of_sql(db(), QStringLiteral("SELECT c.args FROM arded_calls c ORDER BY c.n")),
                 (QStringList{"2|ADM|S2|運費補收二|t|改", "3|ADM|S3||f|"}));
    }

    // Another workstation stores the same code or name between the editor's
    // checks and its insert: ours waits for it, then the server's keys
    // refuse ours with the editor's own warning; the editor keeps the
    // unsaved subject.
    void two_workstations_save_at_once_data()
    {
        QTest::addColumn<QString>("rival");
        QTest::addColumn<SubjectInput>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");  // the rival's row, alone
        using A = Tjb_base_arded;
        QTest::newRow("same code") << "INSERT INTO arded (no, name) VALUES ('S6', '對手科目')"
                                   << complete_subject("s6", "同時科目") << A::text_code_exists << "S6|對手科目";
        QTest::newRow("same name") << "INSERT INTO arded (no, name) VALUES ('S8', '同名科目')"
                                   << complete_subject("S5", "同名科目") << A::text_name_exists << "S8|同名科目";
        QTest::newRow("same name, other case") << "INSERT INTO arded (no, name) VALUES ('SB', 'Same Time')"
                                               << complete_subject("SA", "same TIME") << A::text_name_exists
                                               << "SB|Same Time";
    }

    void two_workstations_save_at_once()
    {
        QFETCH(QString, rival);
        QFETCH(SubjectInput, input);
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QVERIFY(shared());
        auto form = open_list();
        QVERIFY(form);
        const QStringList listed_before = column(form->ADOQuery, QStringLiteral("no"));
        const QString ours = input.no->trimmed();
        const QString rival_no = stored.section(QLatin1Char('|'), 0, 0);
        std::unique_ptr<Rival> other;
        const EditorRun run = run_editor(seam(), form.get(), true, input, {}, [&](QDialog*) {
            other = std::make_unique<Rival>(db(), rival);
            QVERIFY(other->wait_started());
        });
        QVERIFY(other);
        other->join();
        QVERIFY(other->waited_on());
        QCOMPARE(run.texts, QStringList{text});
        QVERIFY(run.open_after);
        QCOMPARE(run.fields_after.section(QLatin1Char('|'), 0, 1), ours + QLatin1Char('|') + *input.name);
        QCOMPARE(rows_of_sql(db(), QStringLiteral("SELECT a.no, a.name FROM arded a WHERE upper(a.no) IN (upper(?), ?)"),
                             {ours, rival_no}),
                 QStringList{stored});
        QCOMPARE(column(form->ADOQuery, QStringLiteral("no")), listed_before);
    }

    // Offline, 新增 and 修改 open the editor without a question; 刪除 only
    // offers to reconnect.
    void buttons_offline_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("dialogs");
        QTest::newRow("新增") << "BitBtn_add" << QStringList() << QStringList{"jb_base_addardeddialog"};
        QTest::newRow("修改") << "BitBtn_edit" << QStringList() << QStringList{"jb_base_addardeddialog"};
        QTest::newRow("刪除") << "BitBtn_delete" << QStringList{QStringLiteral("服務器已中斷連接，是否重新連接？")}
                            << QStringList();
    }

    void buttons_offline()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, dialogs);
        QVERIFY(shared());
        auto form = open_list();
        QVERIFY(form);
        const QStringList before = all_subjects(db());
        LinkState::instance().set_online(false);
        seam().clear();
        seam().answer(seam::No);
        QTest::mouseClick(tool(form.get(), qPrintable(button)), Qt::LeftButton);
        LinkState::instance().set_online(true);
        QCOMPARE(seam().texts(), texts);
        QCOMPARE(seam().dialogs(), dialogs);
        QCOMPARE(all_subjects(db()), before);
        QCOMPARE(count_of(form.get()), QStringLiteral("3"));
    }

    // A user disabled after he logged in saves nothing: the server refuses
    // him, and the window says the save failed.
    void a_disabled_user_saves_nothing()
    {
        QVERIFY(shared());
        auto form = open_list();
        QVERIFY(form);
        const QStringList before = all_subjects(db());
        QVERIFY(db().exec(QStringLiteral("UPDATE staff SET level = false WHERE userid = 'ADM'")));
        const EditorRun run = run_editor(seam(), form.get(), true, complete_subject("S7", "停用員的科目"));
        QVERIFY(db().exec(QStringLiteral("UPDATE staff SET level = true WHERE userid = 'ADM'")));
        QCOMPARE(run.texts, QStringList{Tjb_base_ardedform::text_save_failed});
        QCOMPARE(run.titles, QStringList{warning_title});
        QVERIFY(run.open_after);
        QCOMPARE(all_subjects(db()), before);
        QCOMPARE(column(form->ADOQuery, QStringLiteral("no")), (QStringList{"S1", "S2", "S3"}));
    }

    // A list that could not be read: its warning and the count 0. 新增 still
    // opens the editor, and what it saves is on the server (the list stays
    // closed until 刷新).
    void list_that_failed_to_load()
    {
        QVERIFY(shared());
        QVERIFY(db().exec(QStringLiteral("ALTER TABLE arded RENAME TO arded_away")));
        auto form = open_list();
        QVERIFY(db().exec(QStringLiteral("ALTER TABLE arded_away RENAME TO arded")));
        QVERIFY(form);
        QCOMPARE(seam().texts(), QStringList{Tjb_base_ardedform::text_load_failed});
        QCOMPARE(seam().messages().first().title, warning_title);
        QCOMPARE(count_of(form.get()), QStringLiteral("0"));
        const EditorRun run = run_editor(seam(), form.get(), true, complete_subject("S7", "新科目"));
        QVERIFY(run.shown);
        QCOMPARE(run.texts, QStringList());
        QCOMPARE(stored_subject(db(), "S7"), QStringLiteral("S7|新科目|true|<null>|<null>|ADM"));
        QVERIFY(!form->ADOQuery->is_active());
        QTest::mouseClick(tool(form.get(), "BitBtn_refresh"), Qt::LeftButton);
        QCOMPARE(count_of(form.get()), QStringLiteral("4"));
    }

    // A procedure that cannot be prepared ends the save without a word; the
    // next save prepares it again.
    void save_prepares_again_after_a_failure()
    {
        // Gone before the login, so the link does not know it either.
        QVERIFY(shared(false, QStringLiteral("ALTER FUNCTION st_kestrova_jb_base_insertarded20061215 RENAME TO "
                                             "arded_away")));
        auto form = open_list();
        QVERIFY(form);
        QStringList between;
        const EditorRun run = run_editor(seam(), form.get(), true, complete_subject("S7", "再試科目"), {},
                                         [&](QDialog* d) {
                                             click(d, "BitBtn_save");
                                             between << stored_subject(db(), "S7")
                                                     << seam().texts().join(QLatin1Char(';'))
                                                     << (d->isVisible() ? "open" : "closed");
                                             QVERIFY(db().exec(QStringLiteral(
                                                 "ALTER FUNCTION arded_away RENAME TO "
                                                 "st_kestrova_jb_base_insertarded20061215")));
                                         });
        QCOMPARE(between, (QStringList{"", "", "open"}));
        QCOMPARE(run.texts, QStringList());
        QCOMPARE(stored_subject(db(), "S7"), QStringLiteral("S7|再試科目|true|<null>|<null>|ADM"));
        QVERIFY(!listed(form->ADOQuery, "S7").isEmpty());
    }

    // The procedure as a station calls it: the acting user is the enabled
    // user of the login session, for a delete too; a call naming anyone
    // else, or made without a session, is refused.
    void procedure_checks_the_acting_user_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("result");  // "error": an error text
        QTest::newRow("add by nobody") << int(DataClass::op_add) << "NOBODY" << "error";
        QTest::newRow("add by a disabled user") << int(DataClass::op_add) << "OFF" << "error";
        QTest::newRow("add without a session") << int(DataClass::op_add) << "" << "error";
        QTest::newRow("change by a quote") << int(DataClass::op_change) << "O'; --" << "error";
        QTest::newRow("delete by nobody") << int(DataClass::op_delete) << "NOBODY" << "error";
        QTest::newRow("change by a user in small letters") << int(DataClass::op_change) << " cen " << "1";
    }

    void procedure_checks_the_acting_user()
    {
        QFETCH(int, operation);
        QFETCH(QString, who);
        QFETCH(QString, result);
        TestDatabase database;
        QVERIFY(database.ok());
        // The centre's users keep the subjects (應收應付科目, N124) here.
        QVERIFY(database.exec(QStringLiteral("UPDATE stagg_kestrova SET \"CENTER\" = true WHERE item_id = '124'")));
        const QStringList before = all_subjects(database);
        // In a login session of the user named (none for no user; the
        // administrator's for a name no user has).
        ServerLink link(QStringLiteral("test.subjects"));
        if (who.trimmed().isEmpty())
            link.configure(database.spec());
        else if (!database.log_in(link, who.trimmed()))
            QVERIFY(database.log_in(link, QStringLiteral("ADM")));
        Tjb_base_arded save;
        QCOMPARE(save.prepare_proc(link), QStringLiteral("1"));
        save.no = operation == DataClass::op_add ? QStringLiteral("S7") : QStringLiteral("S1");
        save.name = QStringLiteral("運費折讓");
        save.way = false;
        save.operator_ = who;
        const QString answer = save.save(nullptr, operation, false, nullptr);
        if (result == QLatin1String("error")) {
            QVERIFY2(answer.contains(QStringLiteral("login session")), qPrintable(answer));
            QCOMPARE(all_subjects(database), before);
        } else {
            QCOMPARE(answer, result);
            QCOMPARE(stored_subject(database, "S1"), QStringLiteral("S1|運費折讓|false|衝運費餘額|<null>|CEN"));
        }
    }
};

QTEST_MAIN(tst_subjects)
#include "tst_subjects.moc"
