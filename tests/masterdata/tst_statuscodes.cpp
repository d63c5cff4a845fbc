// The status and problem codes "狀態信息資料" and their editor against the
// test network, after a real login: the list of the network's own codes
// opened from its menu item, adding, changing and deleting codes through
// the windows' objectNames, the editor's checks and the server's refusals,
// shared codes that cannot be changed here, hostile and over-long text, two
// workstations saving one code or one text at once, and the acting user
// that the server checks.

#include "couriers_areas_kit.h"
#include "trywait.h"

#include "d_jb_base_prob.h"
#include "datagrid.h"
#include "formregistry.h"
#include "jb_base_insertprobdlg.h"
#include "jb_base_probfrm.h"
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
#include <QComboBox>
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

// A code stored as: id, reason, ereason, status, iscommon, operator.
QString stored_code(const TestDatabase& db, const QString& id)
{
    return rows_of_sql(db,
                       QStringLiteral("SELECT p.id, p.reason, p.ereason, p.status, p.iscommon, p.operator "
                                      "FROM prob p WHERE p.id = ?"),
                       {id})
        .join(QLatin1Char('\n'));
}

QStringList all_codes(const TestDatabase& db)
{
    return rows_of_sql(db, QStringLiteral("SELECT t::text FROM prob t ORDER BY t.id"));
}

// PR1 as the fixture network has it, put back before a case that changes it.
const QString reset_pr1 = QStringLiteral(
    "DELETE FROM prob WHERE id = 'PR1';"
    "INSERT INTO prob (id, reason, ereason, status, iscommon, operator) "
    "VALUES ('PR1', '地址不詳', 'BAD ADDRESS', '問題狀態', false, 'ADM')");

// An own code with a Latin text, for comparisons without regard to case.
const QString seed_px1 = QStringLiteral(
    "INSERT INTO prob (id, reason, ereason, status, iscommon, operator) "
    "VALUES ('PX1', 'Lost Parcel', 'LOST', '問題狀態', false, 'ADM')");

struct Session : ProgramSession {
    bool start(const TestDatabase& db, ScriptedSeam& seam, bool with_window)
    {
        Options options;
        options.update = false;
        options.with_window = with_window;
        return ProgramSession::start(db, seam, admin, options);
    }
};

std::unique_ptr<Tjb_base_probform> open_list()
{
    std::unique_ptr<Tjb_base_probform> form(
        qobject_cast<Tjb_base_probform*>(form_registry::create(Tjb_base_probform::form_name)));
    if (!form)
        return form;
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        form.reset();
    return form;
}

// What the user types into the editor, in tab order; nullopt leaves a
// field alone.
struct CodeInput {
    std::optional<QString> id;
    std::optional<QString> reason;
    std::optional<QString> ereason;
    std::optional<QString> status;
};

CodeInput complete_code(const QString& id, const QString& reason)
{
    CodeInput in;
    in.id = id;
    in.reason = reason;
    in.ereason = QString();
    in.status = QStringLiteral("問題狀態");
    return in;
}

void fill(QWidget* d, const CodeInput& in)
{
    const auto put = [d](const std::optional<QString>& value, const char* name) {
        if (value)
            type_into(control<QWidget>(d, name), *value);
    };
    put(in.id, "Edit_id");
    put(in.reason, "Edit_reason");
    put(in.ereason, "Edit_ereason");
    put(in.status, "ComboBox_status");
}

// id|reason|ereason|category as the editor shows them.
QString editor_fields(QWidget* d)
{
    QStringList out;
    for (const char* name : {"Edit_id", "Edit_reason", "Edit_ereason"})
        out << control<QLineEdit>(d, name)->text();
    out << control<QComboBox>(d, "ComboBox_status")->currentText();
    return out.join(QLatin1Char('|'));
}

struct EditorRun {
    bool shown = false;
    QString caption;
    QString focus_at_show;
    QString fields_at_show;
    bool id_enabled = false;
    QStringList items;
    bool open_after = false;
    QString focus_after;
    QString fields_after;
    QStringList texts;
    QStringList titles;
};

// Opens the editor with 新增 (or 修改), types `input`, saves with 保存, then
// types and saves each of `more` while the editor is open, and closes it
// with 取消 when it is still open.
EditorRun run_editor(ScriptedSeam& seam, QWidget* form, bool add, const CodeInput& input,
                     const QList<CodeInput>& more = {}, const std::function<void(QDialog*)>& before_save = {})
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
        run.id_enabled = control<QWidget>(d, "Edit_id")->isEnabled();
        auto* box = control<QComboBox>(d, "ComboBox_status");
        for (int i = 0; i < box->count(); ++i)
            run.items << box->itemText(i);
        fill(d, input);
        if (before_save)
            before_save(d);
        click(d, "BitBtn_save");
        for (const CodeInput& next : more) {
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

// A list row as the list shows it: id|reason|ereason|status|operator.
QString listed(const RecordSet* rows, const QString& id)
{
    const int row = column(rows, QStringLiteral("id")).indexOf(id);
    if (row < 0)
        return QString();
    QStringList out;
    for (const char* f : {"id", "reason", "ereason", "status", "operator"})
        out << rows->value(row, QString::fromLatin1(f)).toString();
    return out.join(QLatin1Char('|'));
}

QString count_of(QWidget* form)
{
    return form->findChild<QLabel*>(QStringLiteral("Label_count"))->text();
}

// The status procedure called as a station calls it, without a window.
struct ProcCall {
    int operation = DataClass::op_add;
    QString id;
    QString reason = QStringLiteral("新狀態");
    QString operator_ = QStringLiteral("ADM");
};

}  // namespace

Q_DECLARE_METATYPE(CodeInput)
Q_DECLARE_METATYPE(ProcCall)

class tst_statuscodes : public QObject {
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

    // 狀態資料 opens the list of the network's own codes with its columns,
    // toolbar and count, no search bar; the menu item again brings the same
    // window forward.
    void list_opens_from_the_menu()
    {
        QVERIFY(shared(true));
        Tmainform* w = shared_.session->window.get();
        QVERIFY(w->menu->item_visible(QStringLiteral("N17")));
        QVERIFY(w->menu->item_enabled(QStringLiteral("N17")));
        w->menu->item(QStringLiteral("N17"))->trigger();
        QTRY_COMPARE(w->MdiArea->subWindowList().size(), 1);
        auto* form = qobject_cast<Tjb_base_probform*>(w->MdiArea->subWindowList().first()->widget());
        QVERIFY(form);
        QCOMPARE(form->objectName(), QStringLiteral("jb_base_probform"));
        QCOMPARE(form->windowTitle(), QStringLiteral("狀態信息資料"));
        QCOMPARE(seam().texts(), QStringList());
        // PU is a shared code: not listed.
        QCOMPARE(column(form->ADOQuery, QStringLiteral("id")), QStringList{"PR1"});
        QCOMPARE(count_of(form), QStringLiteral("1"));
        QVERIFY(form->findChild<QLabel*>(QStringLiteral("Label106"))->isVisibleTo(form));
        QCOMPARE(shown_columns(form->findChild<DataGrid*>(QStringLiteral("DBEh"))),
                 (QStringList{"id=狀態代號", "reason=中文備注", "ereason=英文備注", "status=狀態類別",
                              "operator=上次修改人", "update_date=上次修改時間"}));
        QStringList buttons;
        for (const char* name : {"BitBtn_add", "BitBtn_edit", "BitBtn_delete", "BitBtn_refresh", "BitBtn_select",
                                 "BitBtn_excel", "BitBtn_close", "BitBtn_save", "BitBtn_print"})
            if (tool(form, name)->isVisibleTo(form))
                buttons << QLatin1String(name);
        QCOMPARE(buttons, (QStringList{"BitBtn_add", "BitBtn_edit", "BitBtn_delete", "BitBtn_refresh",
                                       "BitBtn_excel", "BitBtn_close"}));
        QVERIFY(!form->findChild<QWidget*>(QStringLiteral("Panel2"))->isVisibleTo(form));

        w->menu->item(QStringLiteral("N17"))->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(w->MdiArea->subWindowList().size(), 1);
        QCOMPARE(w->MdiArea->subWindowList().first()->widget(), form);

        // 刷新 reads what the server has now.
        QVERIFY(db().exec(seed_px1));
        QTest::mouseClick(tool(form, "BitBtn_refresh"), Qt::LeftButton);
        QCOMPARE(column(form->ADOQuery, QStringLiteral("id")), (QStringList{"PR1", "PX1"}));
        QCOMPARE(count_of(form), QStringLiteral("2"));
    }

    // A new code is stored in capitals with its texts trimmed, the user and
    // the network's own mark; the list mirrors it and counts it, and the
    // editor stays open for the next code with the category kept.
    void add_codes()
    {
        QVERIFY(shared());
        auto form = open_list();
        QVERIFY(form);
        CodeInput first;
        first.id = QStringLiteral(" pr7 ");
        first.reason = QStringLiteral(" 收件人搬遷 ");
        first.ereason = QStringLiteral(" Moved ");
        first.status = QStringLiteral("派件狀態");
        CodeInput second;
        second.id = QStringLiteral("PR8");
        second.reason = QStringLiteral("第二狀態");
        const EditorRun run = run_editor(seam(), form.get(), true, first, {second});
        QVERIFY(run.shown);
        QCOMPARE(run.texts, QStringList());
        QCOMPARE(run.caption, QStringLiteral("新增狀態信息資料"));
        QCOMPARE(run.focus_at_show, QStringLiteral("Edit_id"));
        QVERIFY(run.id_enabled);
        QCOMPARE(run.fields_at_show, QStringLiteral("|||"));
        QCOMPARE(run.items, Tjb_base_prob::status_kind_items());
        QCOMPARE(run.items, (QStringList{"問題狀態", "掃描狀態", "取件狀態", "預約狀態", "派件狀態", "簽收狀態"}));
        QVERIFY(run.open_after);
        QCOMPARE(run.focus_after, QStringLiteral("Edit_id"));
        QCOMPARE(run.fields_after, QStringLiteral("|||派件狀態"));

        QCOMPARE(stored_code(db(), "PR7"), QStringLiteral("PR7|收件人搬遷|Moved|派件狀態|false|ADM"));
        QCOMPARE(stored_code(db(), "PR8"), QStringLiteral("PR8|第二狀態|<null>|派件狀態|false|ADM"));
        QCOMPARE(listed(form->ADOQuery, "PR7"), QStringLiteral("PR7|收件人搬遷|Moved|派件狀態|ADM"));
        QCOMPARE(listed(form->ADOQuery, "PR8"), QStringLiteral("PR8|第二狀態||派件狀態|ADM"));
        const int row = column(form->ADOQuery, QStringLiteral("id")).indexOf(QStringLiteral("PR7"));
        QVERIFY(form->ADOQuery->value(row, QStringLiteral("update_date")).toDateTime().isValid());
        QCOMPARE(count_of(form.get()), QStringLiteral("3"));
    }

    // Each check of 保存 and each refusal of the server: its warning, the
    // editor open, nothing stored, the list as it was.
    void save_refuses_data()
    {
        QTest::addColumn<CodeInput>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");  // empty: not checked
        const auto with = [](const std::function<void(CodeInput&)>& change) {
            CodeInput in = complete_code(QStringLiteral("PR7"), QStringLiteral("新狀態"));
            change(in);
            return in;
        };
        using D = Tjb_base_insertprobdialog;
        using P = Tjb_base_prob;
        QTest::newRow("no code") << with([](CodeInput& c) { c.id = QStringLiteral("   "); }) << D::text_no_id
                                 << "Edit_id";
        QTest::newRow("no Chinese text") << with([](CodeInput& c) { c.reason = QStringLiteral(" "); })
                                         << D::text_no_reason << "Edit_reason";
        QTest::newRow("no category") << with([](CodeInput& c) { c.status = QString(); }) << D::text_no_status
                                     << "ComboBox_status";
        QTest::newRow("category that is none") << with([](CodeInput& c) { c.status = QStringLiteral("快遞狀態"); })
                                               << D::text_no_status << "ComboBox_status";
        QTest::newRow("code exists") << with([](CodeInput& c) { c.id = QStringLiteral("PR1"); })
                                     << P::text_code_exists << "";
        QTest::newRow("code exists, small letters and blanks")
            << with([](CodeInput& c) { c.id = QStringLiteral(" pr1 "); }) << P::text_code_exists << "";
        QTest::newRow("code of a shared code") << with([](CodeInput& c) { c.id = QStringLiteral("pu"); })
                                               << P::text_code_exists << "";
        QTest::newRow("text of another code") << with([](CodeInput& c) { c.reason = QStringLiteral("地址不詳"); })
                                              << P::text_reason_exists << "";
        QTest::newRow("text of another code, other case and blanks")
            << with([](CodeInput& c) { c.reason = QStringLiteral("  LOST parcel "); }) << P::text_reason_exists << "";
        QTest::newRow("text of a shared code") << with([](CodeInput& c) { c.reason = QStringLiteral("收件入庫"); })
                                               << P::text_reason_exists << "";
    }

    void save_refuses()
    {
        QFETCH(CodeInput, input);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        QVERIFY(shared(false, seed_px1));
        auto form = open_list();
        QVERIFY(form);
        const QStringList before = all_codes(db());
        const QStringList listed_before = column(form->ADOQuery, QStringLiteral("id"));
        const EditorRun run = run_editor(seam(), form.get(), true, input);
        QCOMPARE(run.texts, QStringList{text});
        QCOMPARE(run.titles, QStringList{warning_title});
        QVERIFY(run.open_after);
        if (!focus.isEmpty())
            QCOMPARE(run.focus_after, focus);
        QCOMPARE(all_codes(db()), before);
        QCOMPARE(column(form->ADOQuery, QStringLiteral("id")), listed_before);
        QCOMPARE(count_of(form.get()), QString::number(listed_before.size()));
    }

    // Text that SQL or a LIKE would take for syntax, Chinese codes, small
    // letters and text longer than its column: stored as typed (trimmed at
    // the ends, the code in capitals, cut to the column), nothing else
    // changes, and the list shows what was stored.
    void hostile_text_is_stored_exactly_data()
    {
        QTest::addColumn<CodeInput>("input");
        QTest::addColumn<QString>("row");  // as stored
        const auto code = [](const QString& id, const QString& reason, const QString& ereason) {
            CodeInput in = complete_code(id, reason);
            in.ereason = ereason;
            return in;
        };
        QTest::newRow("quotes") << code("O'K\"", "O'Brien \"甲\"", "'; DROP TABLE prob; --")
                                << "O'K\"|O'Brien \"甲\"|'; DROP TABLE prob; --|問題狀態|false|ADM";
        QTest::newRow("wildcards") << code("P%_", "100%_off", "%") << "P%_|100%_off|%|問題狀態|false|ADM";
        QTest::newRow("an underscore where PR1 is") << code("PR_", "PR_", "") << "PR_|PR_|<null>|問題狀態|false|ADM";
        QTest::newRow("Chinese code") << code("甲乙丙", "陳舊地址", "舊") << "甲乙丙|陳舊地址|舊|問題狀態|false|ADM";
        QTest::newRow("small letters") << code("abc", "小寫", "abc") << "ABC|小寫|abc|問題狀態|false|ADM";
        QTest::newRow("backslashes") << code("A\\B", "C:\\x", "\\\\") << "A\\B|C:\\x|\\\\|問題狀態|false|ADM";
        QTest::newRow("over-long") << code("ABCDEFGHIJKLMNO", QString(70, QChar(0x9673)), QString(120, QLatin1Char('e')))
                                   << "ABCDEFGHIJ|" + QString(60, QChar(0x9673)) + "|" + QString(100, QLatin1Char('e'))
                                          + "|問題狀態|false|ADM";
        QTest::newRow("inner blanks kept") << code(" a b ", "  陳 大 ", " x  y ") << "A B|陳 大|x  y|問題狀態|false|ADM";
    }

    void hostile_text_is_stored_exactly()
    {
        QFETCH(CodeInput, input);
        QFETCH(QString, row);
        QVERIFY(shared());
        auto form = open_list();
        QVERIFY(form);
        const QStringList before = all_codes(db());
        const EditorRun run = run_editor(seam(), form.get(), true, input);
        QCOMPARE(run.texts, QStringList());
        const QString id = row.section(QLatin1Char('|'), 0, 0);
        QCOMPARE(stored_code(db(), id), row);
        QCOMPARE(listed(form->ADOQuery, id),
                 QString(row).remove(QStringLiteral("|false")).replace(QStringLiteral("<null>"), QString()));
        const QStringList after = all_codes(db());
        QCOMPARE(after.size(), before.size() + 1);
        for (const QString& old : before)
            QVERIFY(after.contains(old));
    }

    // 修改: the code shown and locked, the focus in the Chinese text, the
    // fields from the row. A saved change closes the editor and shows in
    // the list; a refusal keeps the editor open and changes nothing.
    void change_code_data()
    {
        QTest::addColumn<QString>("meanwhile");  // run after the list was read
        QTest::addColumn<CodeInput>("input");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("stored");  // PR1 afterwards
        using P = Tjb_base_prob;
        const QString unchanged = QStringLiteral("PR1|地址不詳|BAD ADDRESS|問題狀態|false|ADM");
        const auto input = [](const QString& reason, const QString& ereason, const QString& status) {
            CodeInput in;
            in.reason = reason;
            in.ereason = ereason;
            in.status = status;
            return in;
        };
        QTest::newRow("texts and category") << "" << input("地址錯誤", "WRONG ADDRESS", "派件狀態") << QStringList()
                                            << "PR1|地址錯誤|WRONG ADDRESS|派件狀態|false|ADM";
        QTest::newRow("keeping its own text") << "" << input(" 地址不詳 ", "", "問題狀態") << QStringList()
                                              << "PR1|地址不詳|<null>|問題狀態|false|ADM";
        QTest::newRow("the text of another code") << "" << input("lost PARCEL", "X", "問題狀態")
                                                  << QStringList{P::text_reason_exists} << unchanged;
        QTest::newRow("a code gone meanwhile") << "DELETE FROM prob WHERE id = 'PR1'" << input("改", "X", "問題狀態")
                                               << QStringList{P::text_code_missing} << "";
        QTest::newRow("a code shared meanwhile")
            << "UPDATE prob SET iscommon = true WHERE id = 'PR1'" << input("改", "X", "問題狀態")
            << QStringList{P::text_code_missing} << "PR1|地址不詳|BAD ADDRESS|問題狀態|true|ADM";
    }

    void change_code()
    {
        QFETCH(QString, meanwhile);
        QFETCH(CodeInput, input);
        QFETCH(QStringList, texts);
        QFETCH(QString, stored);
        QVERIFY(shared(false, seed_px1));
        QVERIFY(db().exec(reset_pr1));
        auto form = open_list();
        QVERIFY(form);
        const QStringList others = rows_of_sql(db(), QStringLiteral("SELECT t::text FROM prob t WHERE t.id <> 'PR1' "
                                                                    "ORDER BY t.id"));
        QVERIFY(form->ADOQuery->locate(QStringLiteral("id"), QStringLiteral("PR1")));
        const QString listed_before = listed(form->ADOQuery, "PR1");
        if (!meanwhile.isEmpty())
            QVERIFY(db().exec(meanwhile));
        const EditorRun run = run_editor(seam(), form.get(), false, input);
        QCOMPARE(run.caption, QStringLiteral("修改狀態信息資料"));
        QCOMPARE(run.focus_at_show, QStringLiteral("Edit_reason"));
        QVERIFY(!run.id_enabled);
        QCOMPARE(run.fields_at_show, QStringLiteral("PR1|地址不詳|BAD ADDRESS|問題狀態"));
        QCOMPARE(run.texts, texts);
        QCOMPARE(run.open_after, !texts.isEmpty());
        QCOMPARE(stored_code(db(), "PR1"), stored);
        QCOMPARE(rows_of_sql(db(), QStringLiteral("SELECT t::text FROM prob t WHERE t.id <> 'PR1' ORDER BY t.id")),
                 others);
        if (texts.isEmpty())
            QCOMPARE(listed(form->ADOQuery, "PR1"),
                     QString(stored).remove(QStringLiteral("|false")).replace(QStringLiteral("<null>"), QString()));
        else
            QCOMPARE(listed(form->ADOQuery, "PR1"), listed_before);
        QCOMPARE(form->ADOQuery->state(), RecordSet::State::Browse);
    }

    // 刪除 asks first (default No); No keeps the code. A code the server no
    // longer has as the network's own - gone, or shared meanwhile - is told
    // with "此狀態代號不存在！！！" and leaves the list; a shared one stays on
    // the server untouched.
    void delete_code_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("stored");
        const QString ask = Tjb_base_probform::text_ask_delete;
        const QString row = QStringLiteral("PR1|地址不詳|BAD ADDRESS|問題狀態|false|ADM");
        QTest::newRow("yes") << "" << int(seam::Yes) << QStringList{ask} << false << "";
        QTest::newRow("no") << "" << int(seam::No) << QStringList{ask} << true << row;
        QTest::newRow("gone meanwhile") << "DELETE FROM prob WHERE id = 'PR1'" << int(seam::Yes)
                                        << QStringList{ask, Tjb_base_prob::text_code_missing} << false << "";
        QTest::newRow("shared meanwhile") << "UPDATE prob SET iscommon = true WHERE id = 'PR1'" << int(seam::Yes)
                                          << QStringList{ask, Tjb_base_prob::text_code_missing} << false
                                          << QString(row).replace(QStringLiteral("false"), QStringLiteral("true"));
    }

    void delete_code()
    {
        QFETCH(QString, meanwhile);
        QFETCH(int, answer);
        QFETCH(QStringList, texts);
        QFETCH(bool, listed);
        QFETCH(QString, stored);
        QVERIFY(shared(false, seed_px1));
        QVERIFY(db().exec(reset_pr1));
        auto form = open_list();
        QVERIFY(form);
        QCOMPARE(count_of(form.get()), QStringLiteral("2"));
        const QStringList others = rows_of_sql(db(), QStringLiteral("SELECT t::text FROM prob t WHERE t.id <> 'PR1' "
                                                                    "ORDER BY t.id"));
        QVERIFY(form->ADOQuery->locate(QStringLiteral("id"), QStringLiteral("PR1")));
        if (!meanwhile.isEmpty())
            QVERIFY(db().exec(meanwhile));
        seam().clear();
        seam().answer(seam::Button(answer));
        QTest::mouseClick(tool(form.get(), "BitBtn_delete"), Qt::LeftButton);
        QCOMPARE(seam().texts(), texts);
        QCOMPARE(seam().messages().first().title, QStringLiteral("提示"));
        QCOMPARE(seam().messages().first().default_button, seam::No);
        if (texts.size() > 1)
            QCOMPARE(seam().messages().at(1).title, warning_title);
        QCOMPARE(column(form->ADOQuery, QStringLiteral("id")).contains(QStringLiteral("PR1")), listed);
        QCOMPARE(count_of(form.get()), listed ? QStringLiteral("2") : QStringLiteral("1"));
        QCOMPARE(stored_code(db(), "PR1"), stored);
        QCOMPARE(rows_of_sql(db(), QStringLiteral("SELECT t::text FROM prob t WHERE t.id <> 'PR1' ORDER BY t.id")),
                 others);
    }

    // Another workstation stores the same code, or a code of the same
    // Chinese text, between the editor's checks and its insert: ours waits
    // for it, then the server's keys refuse ours with the editor's own
    // warning; the editor keeps the unsaved code.
    void two_workstations_save_at_once_data()
    {
        QTest::addColumn<QString>("rival");
        QTest::addColumn<CodeInput>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");  // the rival's row, alone
        using P = Tjb_base_prob;
        QTest::newRow("same code") << "INSERT INTO prob (id, reason, status) VALUES ('PR6', '對手狀態', '問題狀態')"
                                   << complete_code("pr6", "同時狀態") << P::text_code_exists << "PR6|對手狀態";
        QTest::newRow("same text") << "INSERT INTO prob (id, reason, status) VALUES ('PR9', '同時備注', '問題狀態')"
                                   << complete_code("PR5", "同時備注") << P::text_reason_exists << "PR9|同時備注";
        QTest::newRow("same text, other case")
            << "INSERT INTO prob (id, reason, status) VALUES ('PR4', 'Same Time', '問題狀態')"
            << complete_code("PR3", "same TIME") << P::text_reason_exists << "PR4|Same Time";
    }

    void two_workstations_save_at_once()
    {
        QFETCH(QString, rival);
        QFETCH(CodeInput, input);
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QVERIFY(shared());
        auto form = open_list();
        QVERIFY(form);
        const QStringList listed_before = column(form->ADOQuery, QStringLiteral("id"));
        const QString ours = input.id->trimmed().toUpper();
        const QString rival_id = stored.section(QLatin1Char('|'), 0, 0);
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
        QCOMPARE(run.fields_after.section(QLatin1Char('|'), 0, 1), ours + QLatin1Char('|') + *input.reason);
        QCOMPARE(rows_of_sql(db(), QStringLiteral("SELECT p.id, p.reason FROM prob p WHERE p.id IN (?, ?)"),
                             {ours, rival_id}),
                 QStringList{stored});
        QCOMPARE(column(form->ADOQuery, QStringLiteral("id")), listed_before);
    }

    // The procedure as a station calls it: the acting user must be an
    // enabled user, shared codes are out of reach, and what it refuses
    // changes nothing.
    void procedure_as_a_station_calls_it_data()
    {
        QTest::addColumn<ProcCall>("call");
        QTest::addColumn<QString>("result");  // "error": an error text
        QTest::addColumn<QString>("stored");  // the code afterwards ("" none)
        // Each add with a text of its own: the rows share one database.
        const auto call = [](int op, const QString& id, const QString& who = QStringLiteral("ADM")) {
            ProcCall c;
            c.operation = op;
            c.id = id;
            c.operator_ = who;
            c.reason = QStringLiteral("新狀態") + id.trimmed().toUpper();
            return c;
        };
        using D = DataClass;
        const QString pu = QStringLiteral("PU|收件入庫|RECEIVED|掃描狀態|true|ADM");
        const QString pr1 = QStringLiteral("PR1|地址不詳|BAD ADDRESS|問題狀態|false|ADM");
        QTest::newRow("change of a shared code") << call(D::op_change, "pu") << "3" << pu;
        QTest::newRow("delete of a shared code") << call(D::op_delete, "PU") << "3" << pu;
        QTest::newRow("delete of a code that is gone") << call(D::op_delete, "ZZ9") << "3" << "";
        QTest::newRow("change matching a code only by LIKE") << call(D::op_change, "PR_") << "3" << "";
        QTest::newRow("add in small letters") << call(D::op_add, "zq1") << "1" << "ZQ1|新狀態ZQ1|<null>|問題狀態|false|ADM";
        QTest::newRow("user in small letters, blanks")
            << call(D::op_add, "ZQ2", " adm ") << "1" << "ZQ2|新狀態ZQ2|<null>|問題狀態|false|ADM";
        QTest::newRow("user who is nobody") << call(D::op_add, "ZQ3", "NOBODY") << "error" << "";
        QTest::newRow("disabled user") << call(D::op_add, "ZQ4", "OFF") << "error" << "";
        QTest::newRow("no user") << call(D::op_add, "ZQ5", "") << "error" << "";
        QTest::newRow("delete by nobody") << call(D::op_delete, "PR1", "NOBODY") << "error" << pr1;
        QTest::newRow("change by nobody") << call(D::op_change, "PR1", "O'; --") << "error" << pr1;
    }

    void procedure_as_a_station_calls_it()
    {
        QFETCH(ProcCall, call);
        QFETCH(QString, result);
        QFETCH(QString, stored);
        if (!shared_.db || shared_.function != QString::fromLatin1(QTest::currentTestFunction())) {
            end_shared();
            shared_.db = std::make_unique<TestDatabase>();
            QVERIFY(shared_.db->ok());
            shared_.function = QString::fromLatin1(QTest::currentTestFunction());
        }
        const QStringList before = all_codes(db());
        // The call in a login session of the user it names (none for no
        // user; the administrator's for a name no user has), as after his
        // login: the server stamps the session's user as the user table
        // spells him and refuses any other.
        ServerLink link(QStringLiteral("test.statuscodes"));
        if (call.operator_.trimmed().isEmpty())
            link.configure(db().spec());
        else if (!db().log_in(link, call.operator_.trimmed()))
            QVERIFY(db().log_in(link, QStringLiteral("ADM")));
        Tjb_base_prob save;
        QCOMPARE(save.prepare_proc(link), QStringLiteral("1"));
        save.id = call.id;
        save.reason = call.reason;
        save.status = QStringLiteral("問題狀態");
        save.operator_ = call.operator_;
        const QString answer = save.save(nullptr, call.operation, false, nullptr);
        if (result == QLatin1String("error")) {
            QVERIFY2(answer.contains(QStringLiteral("login session")), qPrintable(answer));
        } else {
            QCOMPARE(answer, result);
        }
        const QString id = call.id.trimmed().toUpper();
        QCOMPARE(stored_code(db(), id), stored);
        if (result != QLatin1String("1"))
            QCOMPARE(all_codes(db()), before);
    }

    // A user disabled after he logged in saves nothing: the server refuses
    // him, and the window says the save failed.
    void a_disabled_user_saves_nothing()
    {
        QVERIFY(shared());
        auto form = open_list();
        QVERIFY(form);
        const QStringList before = all_codes(db());
        QVERIFY(db().exec(QStringLiteral("UPDATE staff SET level = false WHERE userid = 'ADM'")));
        const EditorRun run = run_editor(seam(), form.get(), true, complete_code("PR7", "停用員的狀態"));
        QVERIFY(db().exec(QStringLiteral("UPDATE staff SET level = true WHERE userid = 'ADM'")));
        QCOMPARE(run.texts, QStringList{Tjb_base_prob::text_save_failed});
        QCOMPARE(run.titles, QStringList{warning_title});
        QVERIFY(run.open_after);
        QCOMPARE(all_codes(db()), before);
        QCOMPARE(column(form->ADOQuery, QStringLiteral("id")), QStringList{"PR1"});
    }

    // 狀態分類 takes its items apart from blanks; any other text is emptied
    // on leaving. Enter moves on, Up moves back, F2 saves, Esc closes.
    void editor_keys_and_category_box()
    {
        QVERIFY(shared());
        auto form = open_list();
        QVERIFY(form);
        QStringList seen;
        seam().clear();
        seam().on_dialog([&](QDialog* d) {
            if (!activate(d))
                return int(QDialog::Rejected);
            auto* box = control<QComboBox>(d, "ComboBox_status");
            type_into(box, QStringLiteral(" 簽收狀態 "));
            QTest::keyClick(box, Qt::Key_Tab);
            QCoreApplication::processEvents();
            seen << box->currentText();
            type_into(box, QStringLiteral("快遞"));
            QTest::keyClick(box, Qt::Key_Tab);
            QCoreApplication::processEvents();
            seen << box->currentText();

            type_into(control<QLineEdit>(d, "Edit_id"), QStringLiteral("k9"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            seen << focus_name();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
            seen << focus_name();
            type_into(control<QLineEdit>(d, "Edit_reason"), QStringLiteral("按鍵狀態"));
            type_into(box, QStringLiteral("取件狀態"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            if (!QTest::qWaitFor([&] { return !stored_code(db(), "K9").isEmpty(); }))
                qWarning("F2 saved nothing");
            seen << control<QLineEdit>(d, "Edit_id")->text() << box->currentText();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            seen << (d->isVisible() ? "open" : "closed");
            return d->result();
        });
        QTest::mouseClick(tool(form.get(), "BitBtn_add"), Qt::LeftButton);
        QCOMPARE(seen, (QStringList{"簽收狀態", "", "Edit_reason", "Edit_id", "", "取件狀態", "closed"}));
        QCOMPARE(seam().texts(), QStringList());
        QCOMPARE(stored_code(db(), "K9"), QStringLiteral("K9|按鍵狀態|<null>|取件狀態|false|ADM"));
    }

    // Offline, 新增, 修改 and 刪除 do not ask to reconnect first.
    void buttons_do_not_ask_to_reconnect_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("dialogs");
        QTest::newRow("新增") << "BitBtn_add" << QStringList() << QStringList{"jb_base_insertprobdialog"};
        QTest::newRow("修改") << "BitBtn_edit" << QStringList() << QStringList{"jb_base_insertprobdialog"};
        QTest::newRow("刪除") << "BitBtn_delete" << QStringList{Tjb_base_probform::text_ask_delete} << QStringList();
    }

    void buttons_do_not_ask_to_reconnect()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, dialogs);
        QVERIFY(shared());
        auto form = open_list();
        QVERIFY(form);
        const QStringList before = all_codes(db());
        LinkState::instance().set_online(false);
        seam().clear();
        seam().answer(seam::No);
        QTest::mouseClick(tool(form.get(), qPrintable(button)), Qt::LeftButton);
        LinkState::instance().set_online(true);
        QCOMPARE(seam().texts(), texts);
        QCOMPARE(seam().dialogs(), dialogs);
        QCOMPARE(all_codes(db()), before);
    }

    // A list that could not be read: its warning and the count 0; 新增 and
    // 修改 then open nothing.
    void list_that_failed_to_load()
    {
        QVERIFY(shared());
        QVERIFY(db().exec(QStringLiteral("ALTER TABLE prob RENAME TO prob_away")));
        auto form = open_list();
        QVERIFY(db().exec(QStringLiteral("ALTER TABLE prob_away RENAME TO prob")));
        QVERIFY(form);
        QCOMPARE(seam().texts(), QStringList{Tjb_base_probform::text_load_failed});
        QCOMPARE(count_of(form.get()), QStringLiteral("0"));
        seam().clear();
        QTest::mouseClick(tool(form.get(), "BitBtn_add"), Qt::LeftButton);
        QTest::mouseClick(tool(form.get(), "BitBtn_edit"), Qt::LeftButton);
        QTest::mouseClick(tool(form.get(), "BitBtn_delete"), Qt::LeftButton);
        QCOMPARE(seam().dialogs(), QStringList());
        QCOMPARE(seam().texts(), QStringList());
        QTest::mouseClick(tool(form.get(), "BitBtn_refresh"), Qt::LeftButton);
        QCOMPARE(count_of(form.get()), QStringLiteral("1"));
    }

    // A procedure that cannot be prepared warns and saves nothing; the next
    // save prepares it again.
    void save_prepares_again_after_a_failure()
    {
        // Gone before the login, so the link does not know it either.
        QVERIFY(shared(false, QStringLiteral("ALTER FUNCTION st_kestrova_jb_base_insertprob20070103 RENAME TO prob_away")));
        auto form = open_list();
        QVERIFY(form);
        QStringList between;
        const EditorRun run = run_editor(seam(), form.get(), true, complete_code("PR7", "再試狀態"), {}, [&](QDialog* d) {
            click(d, "BitBtn_save");
            between << stored_code(db(), "PR7") << seam().texts().join(QLatin1Char(';'))
                    << (d->isVisible() ? "open" : "closed");
            seam().clear();
            QVERIFY(db().exec(QStringLiteral("ALTER FUNCTION prob_away RENAME TO st_kestrova_jb_base_insertprob20070103")));
        });
        QCOMPARE(between, (QStringList{"", QStringLiteral("無法刷新參數，可能服務器已中斷！！！"), "open"}));
        QCOMPARE(run.texts, QStringList());
        QCOMPARE(stored_code(db(), "PR7"), QStringLiteral("PR7|再試狀態|<null>|問題狀態|false|ADM"));
        QVERIFY(!listed(form->ADOQuery, "PR7").isEmpty());
    }
};

QTEST_MAIN(tst_statuscodes)
#include "tst_statuscodes.moc"
