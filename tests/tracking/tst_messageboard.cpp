// The station message board after a real login against the test network:
// the board's checks and saves, changing, deleting and publishing drafts,
// closing with drafts, drafts kept apart between two users of one name, the
// station picker over the station cache, the message list with its
// visibility choices, colours, detail and the administrators' delete, the
// server procedures' refusals, and messages to several stations reaching
// exactly those stations' latest-messages lists.

#include "checktreeview.h"
#include "datagrid.h"
#include "formregistry.h"
#include "l_newleavedlg.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "logindriver.h"
#include "mycommon.h"
#include "notes.h"
#include "recordset.h"
#include "scriptedseam.h"
#include "serverlink.h"
#include "testserver.h"
#include "trywait.h"
#include "typetext.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <memory>

namespace {

// The windows are opened by form name and worked through their controls, and the outcome is read
// twice: from the controls and, over a separate connection, from the table mark. A ScriptedSeam in
// the test answers the questions and records the messages. One database and one login session
// serve the whole class, while mark is emptied before each test and each data row. The session
// belongs to the clerk until the last test logs in as admin and leaves it so; a test added after
// that one would run as ADM.
const Attempt clerk{"CLK", "clk1"};  // NA0 甲站, type 0, group CLERK
const Attempt admin{"ADM", "adm1"};  // NA2 甲中心, group ADMIN

// The rows of a statement on the test database (as the superuser, or as the
// stations' role with `as_station`, in a login session of `session_user`
// when given), each row's values joined by "|" (NULL as "<null>"); an error
// as its one row "ERROR <sqlstate>".
QStringList rows_of(const TestDatabase& db, const QString& sql, const QVariantList& values = {},
                    bool as_station = false, const QString& session_user = QString())
{
    // One fixed connection name serves all calls, so it has to be free again when the function
    // returns.
    const QString name = QStringLiteral("tst_messageboard.direct");
    QStringList out;
    {
        // The braces end the life of c and of the query before removeDatabase below. Qt warns that
        // a connection is still in use, and leaves its queries unusable, when it is removed while
        // such objects exist.
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        ConnectionSpec spec = as_station ? db.spec() : db.superuser_spec();
        // Without a session user the stations' role connects with no login session at all, the
        // state that the "save: no session" case needs.
        if (as_station && !session_user.isEmpty())
            spec.session_key = db.open_session(session_user);
        // A failed connection becomes a row of its own, so the caller's comparison shows it
        // instead of an empty list that could pass for "no rows".
        if (!ServerLink::open(c, spec, nullptr)) {
            out << QStringLiteral("ERROR cannot connect");
        } else {
            QSqlQuery q(c);
            q.prepare(sql);
            // Values are bound in list order to the question marks of the statement.
            for (const QVariant& v : values)
                q.addBindValue(v);
            if (!q.exec()) {
                // For PostgreSQL the native code is the SQLSTATE, for instance 42501 for a missing
                // privilege, which does not depend on the language of the server's messages.
                out << QStringLiteral("ERROR ") + q.lastError().nativeErrorCode();
            } else {
                // A statement that returns no rows, such as a successful INSERT, ends with an
                // empty list.
                while (q.next()) {
                    QStringList row;
                    // A NULL would turn into an empty text by toString(), so it is told apart
                    // first.
                    for (int i = 0; i < q.record().count(); ++i)
                        row << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
                    out << row.join(QLatin1Char('|'));
                }
            }
        }
        c.close();
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// Looks through the whole tree of children for this object name and this widget class; a control
// of another class under the same name is not found. Most callers use the result unchecked, so the
// warning tells which name was wrong.
template <class W>
W* control(QWidget* d, const char* name)
{
    W* w = d->findChild<W*>(QLatin1String(name));
    if (!w)
        qWarning("no control %s", name);
    return w;
}

// Sends a real mouse click, to which a disabled button does not react, as with a user. Pending
// events are then handled, so the caller can check the outcome straight away. When the click opens
// a dialog, the seam's answer or handler must be set beforehand, since the click returns after the
// dialog has ended.
void click(QWidget* d, const char* button)
{
    QPushButton* b = control<QPushButton>(d, button);
    if (!b)
        return;
    QTest::mouseClick(b, Qt::LeftButton);
    QCoreApplication::processEvents();
}

// Reads the display text from the model, in the order the grid has at the moment, so sorting shows
// too. Columns count from 0; in both windows column 1 holds the subject.
QStringList grid_column(DataGrid* grid, int column)
{
    QStringList values;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        values << grid->model()->index(r, column).data().toString();
    return values;
}

// Gives the caller ownership of a shown window, or null when the name is unknown or the window
// does not appear in time; the tests check for null before they go on.
std::unique_ptr<QWidget> open_form(const QString& name)
{
    std::unique_ptr<QWidget> form(form_registry::create(name));
    if (!form)
        return form;
    // The unique_ptr deletes the window. Were it also deleted on closing, it would be freed twice.
    // Destroying a widget sends it no close event, so a board dropped at the end of a test with
    // drafts left does not ask whether to publish them.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->show();
    // Clicks and focus need a window that is really on the screen.
    if (!QTest::qWaitForWindowExposed(form.get()))
        form.reset();
    return form;
}

// Subject, targets ("" with 所有) and text as the user gives them on the
// board; the subject is typed, the text put in whole (a typed text of
// thousands of characters would only be slow).
struct Draft {
    QString subject;
    QString targets;  // "所有" for all stations
    QString text;
};

// Fills the three parts whatever the board held before, for instance the fields of a draft opened
// for change. Saving is left to the caller, who clicks BitBtn_add afterwards.
void fill(QWidget* board, const Draft& d)
{
    auto* subject = control<QLineEdit>(board, "Edit_subject");
    subject->setFocus();
    subject->clear();
    if (!d.subject.isEmpty())
        type_text(subject, d.subject);
    if (d.targets == QStringLiteral("所有")) {
        control<QRadioButton>(board, "Radio_2")->click();
    } else {
        // The radio comes before the text, because switching to all stations empties Edit_stat.
        // The edit is read-only to the user, but setText still works and stands in for the picker.
        control<QRadioButton>(board, "Radio_1")->click();
        control<QLineEdit>(board, "Edit_stat")->setText(d.targets);
    }
    control<QPlainTextEdit>(board, "Memo")->setPlainText(d.text);
    // Leaves the focus in a known place. A test that then finds it in Edit_subject knows that the
    // board moved it there.
    control<QPlainTextEdit>(board, "Memo")->setFocus();
}

// This character takes two bytes in Big5, so chinese(15) measures 30 bytes and chinese(16) 32.
QString chinese(int n)
{
    return QString(n, QChar(0x4E2D));  // 中
}

}  // namespace

class tst_messageboard : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    // Declared after db_ and therefore destroyed before it, since the session works on that
    // database.
    std::unique_ptr<ProgramSession> session_;

    // Replaces the running session by a login of who; false when the login fails. The old session
    // ends before the new one is made, so two never exist side by side. The seam lives for the
    // login alone: messages raised later are met by the seam of the test concerned.
    bool start(const Attempt& who)
    {
        session_.reset();
        ScriptedSeam seam;
        session_ = std::make_unique<ProgramSession>();
        ProgramSession::Options options;
        options.with_window = false;
        return session_->start(*db_, seam, who, options);
    }

    // The notes of kind 9 and 2, "isproblem|subject|userid|name|ctrname",
    // by key.
    QStringList messages()
    {
        // A draft is stored as kind 9 and turns into kind 2 when published, so the first field
        // tells the two apart. Ordering by key keeps the order of saving, and a changed draft
        // keeps its place.
        return rows_of(*db_,
                       "SELECT isproblem, subject, userid, name, ctrname FROM mark"
                       " WHERE isproblem IN ('2', '9') ORDER BY id");
    }

    // A failing QVERIFY returns from this helper alone, but the failure counts for init, which
    // calls it, and QtTest then skips the test.
    void clear_messages() { QVERIFY(db_->exec(QStringLiteral("DELETE FROM mark"))); }

    // A draft saved through the procedure as that user, as the board of
    // another workstation would; its key.
    QString draft_of(const QString& userid, const QString& subject, const QString& targets = "甲站;")
    {
        // The 0 in the place of the key asks for a new draft. The user is given twice, as the
        // argument and as the owner of the session, because the procedure refuses a call where the
        // two differ. The name is 收件員 for either user, which is what
        // same_name_users_keep_their_drafts relies on.
        const QStringList r = rows_of(*db_,
                                      "SELECT return_value, id FROM kestrova_message_save(?, 0, ?, ?, ?, 'na',"
                                      " '收件員', 'NA0', '甲站')",
                                      {userid, subject, QStringLiteral("內容") + subject, targets}, true, userid);
        // A saved draft answers "0|key". Anything else brings a warning, and the test goes on to
        // fail at its own comparison.
        if (r.size() != 1 || !r.first().startsWith(QLatin1String("0|")))
            qWarning("draft not saved: %s", qPrintable(r.join(QLatin1Char(','))));
        // Takes what follows the first bar: "0|17" gives "17", and an empty answer gives an empty
        // key.
        return r.value(0).section(QLatin1Char('|'), 1);
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        for (const char* name : {"QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS"})
            qunsetenv(name);
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        // The 30 new stations have isnetwork set, so they belong to the clerk's station list
        // although he works at NA0. The first statement gives the group CLERK its right to the
        // board; without it the saves would be refused like that of AGT in
        // procedures_check_the_acting_user.
        QString error;
        // Enough stations for the picker's limit, one of them a longer name
        // that contains 甲站; and a second user named like CLK. The clerks
        // write on the board (留言板, N101) here.
        QVERIFY2(db_->exec(QStringLiteral(
                               "UPDATE stagg_kestrova SET \"CLERK\" = true WHERE item_id = '101';"
                               "INSERT INTO stat (stano, station, balance, stattype, isnetwork)"
                               " SELECT 'T' || lpad(g::text, 2, '0'), '測試站' || lpad(g::text, 2, '0'), 'na', '0', true"
                               "   FROM generate_series(1, 30) g;"
                               "INSERT INTO stat (stano, station, balance, stattype, isnetwork)"
                               " VALUES ('NA5', '大甲站', 'na', '0', true);"
                               "INSERT INTO staff (userid, name, ns_code, station, dept, \"group\", group1, level)"
                               " VALUES ('CL2', '收件員', 'NA5', '大甲站', 'SELF', 'CLERK', 'na', true)"),
                           &error),
                 qPrintable(error));
        // Logged in last, so that the session begins with the added stations, the second user and
        // the right to the board in place.
        QVERIFY(start(clerk));
    }

    void cleanupTestCase()
    {
        // The session works on the database and has to end first.
        session_.reset();
        db_.reset();
    }

    // Also runs before each data row, which lets the tests read mark without a condition and
    // expect just their own rows.
    void init() { clear_messages(); }

    // ------------------------------------------------------------- the board

    void board_opens_from_its_form_name()
    {
        auto board = open_form(QStringLiteral("leave_wordForm"));
        QVERIFY(board);
        QCOMPARE(board->windowTitle(), QStringLiteral("留言板"));
        QVERIFY(!(board->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(control<QRadioButton>(board.get(), "Radio_1")->isChecked());
        // Targets come from the picker or from the choice of all stations, not from typing.
        QVERIFY(control<QLineEdit>(board.get(), "Edit_stat")->isReadOnly());
        QCOMPARE(control<QPushButton>(board.get(), "BitBtn_add")->text(), QStringLiteral("添加"));
        // The list stays closed until the first save.
        QVERIFY(!control<RecordSet>(board.get(), "ADOQuery")->is_active());
        QVERIFY(form_registry::has(QStringLiteral("l_seeForm")));
    }

    // A row with a warning expects nothing stored; a row without one expects the draft of stored.
    // The subject limit is 30 bytes as in Big5: 15 Chinese characters make 30 and pass, 16 make 32
    // and fail, and 14 with an emoji make 28 + 2 = 30. An empty focus means that the focus is not
    // checked.
    void save_checks_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("targets");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("warning");  // empty: saved
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("stored");   // subject|ctrname when saved

        const QString ok_text = QStringLiteral("明天停班");
        QTest::newRow("empty subject") << "" << "甲站;" << ok_text << "主題不能為空！！！" << "Edit_subject" << "";
        // Three blanks count as an empty subject.
        QTest::newRow("blank subject") << "   " << "甲站;" << ok_text << "主題不能為空！！！" << "Edit_subject" << "";
        QTest::newRow("15 Chinese characters: 30 bytes")
            << chinese(15) << "甲站;" << ok_text << "" << "" << chinese(15) + "|甲站;";
        QTest::newRow("16 Chinese characters") << chinese(16) << "甲站;" << ok_text << "主題不能超過30個字！！！"
                                               << "" << "";
        QTest::newRow("30 ASCII characters")
            << QString(30, 'a') << "甲站;" << ok_text << "" << "" << QString(30, 'a') + "|甲站;";
        // An emoji has no Big5 form: it counts two bytes and is stored as
        // typed.
        QTest::newRow("14 Chinese and an emoji: 30 bytes")
            << chinese(14) + "😀" << "甲站;" << ok_text << "" << "" << chinese(14) + "😀|甲站;";
        QTest::newRow("15 Chinese and an emoji") << chinese(15) + "😀" << "甲站;" << ok_text
                                                 << "主題不能超過30個字！！！" << "" << "";
        QTest::newRow("empty text") << "通知" << "甲站;" << "" << "內容不能為空！！！" << "Memo" << "";
        // 400 Chinese characters are exactly at the limit and 401 just past it. The row of 4000
        // Latin letters shows that a long ASCII text is refused too, but not where its limit lies.
        QTest::newRow("400 Chinese characters")
            << "長文" << "甲站;" << chinese(400) << "" << "" << "長文|甲站;";
        QTest::newRow("401 Chinese characters")
            << "長文" << "甲站;" << chinese(401) << "內容長度不能超過400個字！！！" << "" << "";
        QTest::newRow("4000 characters")
            << "長文" << "甲站;" << QString(4000, 'x') << "內容長度不能超過400個字！！！" << "" << "";
        QTest::newRow("no station chosen") << "通知" << "" << ok_text << "請選擇站點！！！" << "Memo" << "";
        // The choice of all stations is stored as the one text 所有站點, without the semicolon that
        // ends each station name.
        QTest::newRow("all stations") << "通知" << "所有" << ok_text << "" << "" << "通知|所有站點";
        // Subject and text carry both kinds of quotes and a piece of SQL. They have to arrive in
        // mark letter by letter, which works as long as they are passed as values.
        QTest::newRow("quotes") << "O'Neil \"說\"" << "甲站;甲代理;" << "'; DROP TABLE mark; --"
                                << "" << "" << "O'Neil \"說\"|甲站;甲代理;";
    }

    void save_checks()
    {
        QFETCH(QString, subject);
        QFETCH(QString, targets);
        QFETCH(QString, text);
        QFETCH(QString, warning);
        QFETCH(QString, focus);
        QFETCH(QString, stored);
        auto board = open_form(QStringLiteral("leave_wordForm"));
        QVERIFY(board);
        // QApplication::focusWidget() is null while no window of the program is active, and the
        // focus check below would then fail for the wrong reason.
        QApplication::setActiveWindow(board.get());
        ScriptedSeam seam;
        fill(board.get(), {subject, targets, text});
        click(board.get(), "BitBtn_add");
        if (warning.isEmpty()) {
            // A successful save is silent; the user sees it by the emptied fields and the new row
            // in the list.
            QCOMPARE(seam.texts(), QStringList{});
            // stored is split at its first bar: "通知|所有站點" gives the subject 通知 and the targets
            // 所有站點, with kind, user and name put in between.
            QCOMPARE(messages(), QStringList{"9|" + stored.section('|', 0, 0) + "|CLK|收件員|"
                                             + stored.section('|', 1)});
            // Exactly as given: quotes, emoji and all.
            QCOMPARE(rows_of(*db_, "SELECT dialog, loc_code, loc_name, ctrno FROM mark"),
                     QStringList{text + "|NA0|甲站|na"});
            // Saved: the fields empty, the list open on the new draft.
            QCOMPARE(control<QLineEdit>(board.get(), "Edit_subject")->text(), QString());
            QCOMPARE(control<QPlainTextEdit>(board.get(), "Memo")->toPlainText(), QString());
            QCOMPARE(grid_column(control<DataGrid>(board.get(), "DBEh"), 1), QStringList{stored.section('|', 0, 0)});
        } else {
            QCOMPARE(seam.texts(), QStringList{warning});
            QCOMPARE(seam.messages().first().title, QStringLiteral("警告"));
            // The refusal comes before anything is written: mark is still empty and the list still
            // closed.
            QCOMPARE(messages(), QStringList{});
            if (!focus.isEmpty())
                QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
            QVERIFY(!control<RecordSet>(board.get(), "ADOQuery")->is_active());
        }
    }

    void targets_choice()
    {
        auto board = open_form(QStringLiteral("leave_wordForm"));
        QVERIFY(board);
        auto* stat = control<QLineEdit>(board.get(), "Edit_stat");
        auto* oper = control<QPushButton>(board.get(), "BitBtn_oper");
        stat->setText(QStringLiteral("甲站;"));
        // Choosing all stations drops the stations picked so far and locks the picker; going back
        // to Radio_1 unlocks it.
        control<QRadioButton>(board.get(), "Radio_2")->click();
        QCOMPARE(stat->text(), QString());
        QVERIFY(!oper->isEnabled());
        control<QRadioButton>(board.get(), "Radio_1")->click();
        QVERIFY(oper->isEnabled());
        // 清空 empties the targets only, 全部清空 everything.
        fill(board.get(), {"主題", "甲站;", "內容"});
        click(board.get(), "BitBtn3");
        QCOMPARE(stat->text(), QString());
        QCOMPARE(control<QLineEdit>(board.get(), "Edit_subject")->text(), QStringLiteral("主題"));
        fill(board.get(), {"主題", "甲站;", "內容"});
        click(board.get(), "BitBtn2");
        // The three texts are joined, so one comparison shows that none of them kept anything.
        QCOMPARE(stat->text() + control<QLineEdit>(board.get(), "Edit_subject")->text()
                     + control<QPlainTextEdit>(board.get(), "Memo")->toPlainText(),
                 QString());
    }

    // Drafts saved before the board opened show once the first save opens
    // the list, and are published with the others.
    void earlier_drafts_listed_and_published()
    {
        // Saved over another connection before the board exists, so the board can learn of it from
        // the database alone.
        draft_of(QStringLiteral("CLK"), QStringLiteral("早先"));
        auto board = open_form(QStringLiteral("leave_wordForm"));
        QVERIFY(board);
        auto* list = control<RecordSet>(board.get(), "ADOQuery");
        QVERIFY(!list->is_active());
        ScriptedSeam seam;
        fill(board.get(), {"新的", "所有", "內容"});
        click(board.get(), "BitBtn_add");
        // The earlier draft comes first, as the list keeps the order of saving.
        QCOMPARE(grid_column(control<DataGrid>(board.get(), "DBEh"), 1), (QStringList{"早先", "新的"}));
        // BitBtn5 publishes the user's drafts together, not just the current row, and closes the
        // list.
        click(board.get(), "BitBtn5");
        QCOMPARE(seam.texts(), QStringList{"發布成功！！！"});
        QVERIFY(!list->is_active());
        QCOMPARE(messages(), (QStringList{"2|早先|CLK|收件員|甲站;", "2|新的|CLK|收件員|所有站點"}));
    }

    void change_and_delete()
    {
        auto board = open_form(QStringLiteral("leave_wordForm"));
        QVERIFY(board);
        ScriptedSeam seam;
        fill(board.get(), {"一", "甲站;", "內容一"});
        click(board.get(), "BitBtn_add");
        fill(board.get(), {"二", "所有", "內容二"});
        click(board.get(), "BitBtn_add");
        auto* list = control<RecordSet>(board.get(), "ADOQuery");
        auto* group = control<QGroupBox>(board.get(), "GroupBox_list");
        auto* add = control<QPushButton>(board.get(), "BitBtn_add");

        // 修改 on "二": its fields, 所有 chosen with the picker off.
        QVERIFY(list->locate(QStringLiteral("subject"), QStringLiteral("二")));
        // BitBtn_edit works on the list's current row, which locate() has just set.
        click(board.get(), "BitBtn_edit");
        QCOMPARE(control<QLineEdit>(board.get(), "Edit_subject")->text(), QStringLiteral("二"));
        QCOMPARE(control<QPlainTextEdit>(board.get(), "Memo")->toPlainText(), QStringLiteral("內容二"));
        QVERIFY(control<QRadioButton>(board.get(), "Radio_2")->isChecked());
        QVERIFY(!control<QPushButton>(board.get(), "BitBtn_oper")->isEnabled());
        // With the list locked, the user can neither move to another row nor delete the one being
        // changed.
        QVERIFY(!group->isEnabled());
        // The same button adds a draft or saves a change; its caption shows which of the two the
        // next click does.
        QCOMPARE(add->text(), QStringLiteral("保存修改"));

        // No to 是否保存修改？: dropped, nothing changed.
        control<QPlainTextEdit>(board.get(), "Memo")->setPlainText(QStringLiteral("不要"));
        // The answer has to be ready before the click, because the question is asked within it.
        seam.answer(seam::No);
        click(board.get(), "BitBtn_add");
        QCOMPARE(seam.texts(), QStringList{"是否保存修改？"});
        QCOMPARE(seam.messages().first().title, QStringLiteral("提示"));
        // No is the default, so a careless Enter does not overwrite the draft.
        QCOMPARE(seam.messages().first().default_button, seam::No);
        QCOMPARE(add->text(), QStringLiteral("添加"));
        QVERIFY(group->isEnabled());
        QCOMPARE(control<QLineEdit>(board.get(), "Edit_subject")->text(), QString());
        // Read from the database, not from the list: the text typed before the No must not have
        // reached it.
        QCOMPARE(rows_of(*db_, "SELECT dialog FROM mark WHERE subject = '二'"), QStringList{"內容二"});

        // Yes: the same row changed, to stations this time.
        QVERIFY(list->locate(QStringLiteral("subject"), QStringLiteral("二")));
        click(board.get(), "BitBtn_edit");
        // The draft was for all stations; fill switches to Radio_1 first, so the change covers the
        // kind of target as well.
        fill(board.get(), {"二改", "甲代理;", "改過"});
        seam.clear();
        seam.answer(seam::Yes);
        click(board.get(), "BitBtn_add");
        QCOMPARE(seam.texts(), QStringList{"是否保存修改？"});
        // Still two rows, with 二改 in second place by key: the change updated the row and did not
        // add a new one.
        QCOMPARE(messages(), (QStringList{"9|一|CLK|收件員|甲站;", "9|二改|CLK|收件員|甲代理;"}));
        QCOMPARE(add->text(), QStringLiteral("添加"));

        // 刪除: No keeps it, Yes deletes it.
        QVERIFY(list->locate(QStringLiteral("subject"), QStringLiteral("一")));
        seam.clear();
        seam.answer(seam::No);
        click(board.get(), "BitBtn_del");
        QCOMPARE(seam.texts(), QStringList{"你真的要刪除這條記錄嘛！！！"});
        QCOMPARE(seam.messages().first().default_button, seam::No);
        QCOMPARE(messages().size(), 2);
        seam.answer(seam::Yes);
        // No new locate() is needed: after the No the current row is still 一.
        click(board.get(), "BitBtn_del");
        QCOMPARE(messages(), (QStringList{"9|二改|CLK|收件員|甲代理;"}));
        QCOMPARE(grid_column(control<DataGrid>(board.get(), "DBEh"), 1), QStringList{"二改"});
    }

    // A change of a draft that another workstation published meanwhile
    // saves nothing and says so.
    void change_after_publish_elsewhere()
    {
        auto board = open_form(QStringLiteral("leave_wordForm"));
        QVERIFY(board);
        ScriptedSeam seam;
        fill(board.get(), {"原文", "甲站;", "內容"});
        click(board.get(), "BitBtn_add");
        // The single draft in the list is the current row. The board now holds its key and its old
        // fields.
        click(board.get(), "BitBtn_edit");
        // Publishes on a second connection while the board has the draft open for change. The
        // answer is 1 with one draft published, so it must not be read like the 0 with which a
        // save reports success.
        QCOMPARE(rows_of(*db_, "SELECT return_value FROM kestrova_message_publish('CLK')", {}, true, "CLK"),
                 QStringList{"1"});
        fill(board.get(), {"改文", "甲站;", "內容"});
        seam.answer(seam::Yes);
        click(board.get(), "BitBtn_add");
        // The question comes first and the refusal after it: the board finds out at the attempt to
        // save that the row is no longer a draft.
        QCOMPARE(seam.texts(), (QStringList{"是否保存修改？", "該留言已發布或已被刪除！！！"}));
        QCOMPARE(messages(), QStringList{"2|原文|CLK|收件員|甲站;"});
        // The list has been read again and is empty, as the clerk has no drafts left.
        QCOMPARE(grid_column(control<DataGrid>(board.get(), "DBEh"), 1), QStringList{});
    }

    // Two users of one name: each sees, changes, deletes and publishes only
    // the drafts of his own id.
    void same_name_users_keep_their_drafts()
    {
        // CL2 is called 收件員 just like CLK, so a list filtered by name instead of user id would
        // show this draft too.
        const QString other = draft_of(QStringLiteral("CL2"), QStringLiteral("別人的"));
        auto board = open_form(QStringLiteral("leave_wordForm"));
        QVERIFY(board);
        ScriptedSeam seam;
        fill(board.get(), {"我的", "甲站;", "內容"});
        click(board.get(), "BitBtn_add");
        QCOMPARE(grid_column(control<DataGrid>(board.get(), "DBEh"), 1), QStringList{"我的"});
        // CLK may neither change nor delete CL2's draft, even by its key.
        QCOMPARE(rows_of(*db_,
                         "SELECT return_value FROM kestrova_message_save('CLK', ?, 'x', 'y', '甲站;', 'na', '收件員',"
                         " 'NA0', '甲站')",
                         {other}, true, "CLK"),
                 QStringList{"1"});
        // An answer of 1 means that nothing was deleted. A draft of another user is treated as one
        // that is not there, not as an error.
        QCOMPARE(rows_of(*db_, "SELECT return_value FROM kestrova_message_delete('CLK', ?)", {other}, true, "CLK"),
                 QStringList{"1"});
        click(board.get(), "BitBtn5");
        QCOMPARE(seam.texts(), QStringList{"發布成功！！！"});
        // Publishing moved the clerk's draft to kind 2 and left that of CL2 at 9.
        QCOMPARE(messages(), (QStringList{"9|別人的|CL2|收件員|甲站;", "2|我的|CLK|收件員|甲站;"}));
    }

    // The user is the login session's: a call naming anyone else, made in a
    // disabled user's session or in none, or by a group that may not use the
    // board, is refused.
    void procedures_check_the_acting_user_data()
    {
        QTest::addColumn<QString>("session");  // whose login session; none when empty
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("answer");
        // %1 takes the user as an SQL expression with its own quotes, so that NULL can be put in
        // as well.
        const QString save =
            "SELECT return_value FROM kestrova_message_save(%1, 0, '主題', '內容', '甲站;', 'na', '某人', 'NA0', "
            "'甲站')";
        // 42501 is PostgreSQL's code for insufficient privilege. The cases below reach it in
        // different ways: by the named user, by the state of the session's user, by a missing
        // session and by the group's rights.
        QTest::newRow("save: no such user") << "CLK" << save.arg("'NOBODY'") << "ERROR 42501";
        QTest::newRow("save: another user") << "CLK" << save.arg("'CL2'") << "ERROR 42501";
        QTest::newRow("save: a disabled user") << "OFF" << save.arg("'OFF'") << "ERROR 42501";
        QTest::newRow("save: no session") << "" << save.arg("'CLK'") << "ERROR 42501";
        QTest::newRow("save: a group without 留言板") << "AGT" << save.arg("'AGT'") << "ERROR 42501";
        // The name is trimmed and compared without regard to case; the test then checks that the
        // draft is stored under CLK as the staff list writes it.
        QTest::newRow("save: the id in another case, padded") << "CLK" << save.arg("' clk '") << "0";
        QTest::newRow("save: no user named, the session's") << "CLK" << save.arg("NULL") << "0";
        // Two blanks count as no station, and the code is that of an invalid parameter value, not
        // of a privilege.
        QTest::newRow("save: no stations")
            << "CLK"
            << "SELECT return_value FROM kestrova_message_save('CLK', 0, '主題', '內容', '  ', 'na', 'x', 'NA0', "
               "'甲站')"
            << "ERROR 22023";
        // 31 letters are one past the limit that the board checks too; the procedure keeps it for
        // callers that do not go through the board.
        QTest::newRow("save: a subject past the limit")
            << "CLK"
            << "SELECT return_value FROM kestrova_message_save('CLK', 0, repeat('a', 31), '內容', '甲站;', 'na', "
               "'x', 'NA0', '甲站')"
            << "ERROR 22001";
        QTest::newRow("publish: no such user")
            << "CLK" << "SELECT * FROM kestrova_message_publish('NOBODY')" << "ERROR 42501";
        QTest::newRow("delete: no such user")
            << "CLK" << "SELECT * FROM kestrova_message_delete('NOBODY', 1)" << "ERROR 42501";
        QTest::newRow("delete published: not ADMIN")
            << "CLK" << "SELECT * FROM kestrova_message_delete_published('CLK', 1)" << "ERROR 42501";
        // ADM would have the right, but the session is the clerk's, and the session decides.
        QTest::newRow("delete published: a clerk naming ADMIN")
            << "CLK" << "SELECT * FROM kestrova_message_delete_published('ADM', 1)" << "ERROR 42501";
        // Here the right is there, even with the name in small letters. The answer 1 says that no
        // such message was found, since init has emptied mark.
        QTest::newRow("delete published: ADMIN, nothing there")
            << "ADM" << "SELECT * FROM kestrova_message_delete_published('adm', 1)" << "1";
    }

    void procedures_check_the_acting_user()
    {
        QFETCH(QString, session);
        QFETCH(QString, sql);
        QFETCH(QString, answer);
        QCOMPARE(rows_of(*db_, sql, {}, true, session), QStringList{answer});
        // Just the successful saves leave a row. It bears the session's user, whether the call
        // wrote ' clk ' or NULL.
        if (answer == QLatin1String("0"))
            QCOMPARE(rows_of(*db_, "SELECT userid FROM mark"), QStringList{"CLK"});
    }

    // Only procedures write the notes: the stations' role may not.
    void stations_do_not_write_mark_directly()
    {
        // No session is given, so this refusal comes from the rights on the table itself and not
        // from a procedure's check of the user.
        QCOMPARE(rows_of(*db_, "INSERT INTO mark (isproblem, subject) VALUES ('2', 'x')", {}, true),
                 QStringList{"ERROR 42501"});
        draft_of(QStringLiteral("CLK"), QStringLiteral("草稿"));
        QCOMPARE(rows_of(*db_, "UPDATE mark SET isproblem = '2'", {}, true), QStringList{"ERROR 42501"});
    }

    // Closing with drafts asks to publish them (No by default): No closes
    // and keeps them, Yes publishes and closes; a failed publish keeps the
    // board open, and so does one offline, with the same message and no
    // question to reconnect.
    void closing_the_board_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("kind");
        QTest::newRow("No") << int(seam::No) << false << false << QStringList{"是否發布留言？"} << false << "9";
        QTest::newRow("Yes") << int(seam::Yes) << false << false << QStringList{"是否發布留言？", "發布成功！！！"}
                             << false << "2";
        // The refusal is real: a trigger raises an error at the update, so it is the database that
        // fails the publish.
        QTest::newRow("Yes, the server refuses") << int(seam::Yes) << true << false
                                                 << QStringList{"是否發布留言？", "發布失敗，請重新發布！！！"} << true
                                                 << "9";
        QTest::newRow("Yes, offline") << int(seam::Yes) << false << true
                                      << QStringList{"是否發布留言？", "發布失敗，請重新發布！！！"} << true << "9";
        QTest::newRow("No, offline") << int(seam::No) << false << true << QStringList{"是否發布留言？"} << false
                                     << "9";
    }

    void closing_the_board()
    {
        QFETCH(int, answer);
        QFETCH(bool, refused);
        QFETCH(bool, offline);
        QFETCH(QStringList, texts);
        QFETCH(bool, open);
        QFETCH(QString, kind);
        // Not made by open_form, which would turn off deletion on closing. The board keeps its own
        // behaviour, and alive tells afterwards whether it still exists.
        QWidget* board = form_registry::create(QStringLiteral("leave_wordForm"));
        QVERIFY(board);
        QPointer<QWidget> alive(board);
        board->show();
        ScriptedSeam seam;
        fill(board, {"將發布", "甲站;", "內容"});
        click(board, "BitBtn_add");
        // Set up after the draft is saved. The trigger stops updates of mark, which is what
        // publishing does to it; until it is dropped, no note can be published.
        if (refused)
            QVERIFY(db_->exec(QStringLiteral(
                "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RAISE EXCEPTION 'refused'; "
                "END$$; CREATE TRIGGER refuse BEFORE UPDATE ON mark FOR EACH ROW EXECUTE FUNCTION refuse()")));
        // Also after the save, which needed the link.
        if (offline)
            LinkState::instance().set_online(false);
        seam.answer(seam::Button(answer));
        board->close();
        // A deletion put off to the event loop is not carried out by a plain round of event
        // handling here, so it is asked for by its type. Without this line alive could still point
        // to a closed board.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The link and the trigger are put back before the comparisons: a failing one leaves the
        // function at once, and later tests would start offline or with publishing blocked.
        LinkState::instance().set_online(true);
        if (refused)
            QVERIFY(db_->exec(QStringLiteral("DROP TRIGGER refuse ON mark; DROP FUNCTION refuse()")));
        QCOMPARE(seam.texts(), texts);
        QCOMPARE(seam.messages().first().default_button, seam::No);
        if (texts.size() > 1)
            QCOMPARE(seam.messages().at(1).title, (refused || offline) ? QStringLiteral("錯誤") : QStringLiteral("提示"));
        // alive is null once the board is deleted, so it is tested before isVisible().
        QCOMPARE(bool(alive) && alive->isVisible(), open);
        QCOMPARE(rows_of(*db_, "SELECT isproblem FROM mark"), QStringList{kind});
        // Removes a board that stayed open after a failed publish; for one already deleted the
        // pointer is null and this does nothing.
        delete alive.data();
    }

    // ------------------------------------------------------------ the picker

    void picker_data()
    {
        // 0 and 30 are the two ends of what the picker accepts, and 31 is the first number it
        // refuses.
        QTest::addColumn<int>("ticked");  // the first n stations of the tree
        QTest::addColumn<bool>("taken");
        QTest::newRow("none") << 0 << true;
        QTest::newRow("30") << 30 << true;
        QTest::newRow("31") << 31 << false;
    }

    void picker()
    {
        QFETCH(int, ticked);
        QFETCH(bool, taken);
        auto board = open_form(QStringLiteral("leave_wordForm"));
        QVERIFY(board);
        auto* stat = control<QLineEdit>(board.get(), "Edit_stat");
        // An old text shows the difference between the outcomes: a refused choice leaves it, an
        // accepted one replaces it, even with nothing ticked.
        stat->setText(QStringLiteral("舊的;"));
        ScriptedSeam seam;
        QStringList tree;
        QString caption;
        QString chosen;
        bool open_after_ok = false;
        // Plays the user while the picker is open: notes the names, ticks the first ones and
        // clicks OK. The checks wait until the click on BitBtn_oper has returned, because a
        // failing QCOMPARE inside would return from the handler and not from the test.
        seam.on_dialog([&](QDialog* d) {
            caption = d->windowTitle();
            auto* view = control<TCheckTreeView>(d, "TreeView");
            for (int i = 0; i < view->node_count(); ++i)
                tree << view->node(i)->text(0);
            for (int i = 0; i < ticked; ++i)
                view->set_checked(i, true);
            // Builds the text expected in Edit_stat: the names in tree order, each ended by a
            // semicolon.
            for (int i = 0; i < ticked; ++i)
                chosen += tree.at(i) + QLatin1Char(';');
            click(d, "BitBtn_ok");
            // With 31 ticked, OK shows the warning and the picker stays open; it then has to be
            // closed by its own button so that the test can go on.
            open_after_ok = d->isVisible() && d->result() != QDialog::Accepted;
            if (open_after_ok)
                click(d, "BitBtn_close");
            return d->result();
        });
        click(board.get(), "BitBtn_oper");
        QCOMPARE(caption, QStringLiteral("選擇站點"));
        // Every station of the user's cache (the network stations and those
        // of the own network), 大甲站 and the 30 test stations among them.
        QCOMPARE(QString::number(tree.size()),
                 rows_of(*db_, "SELECT count(*) FROM stat WHERE isnetwork OR balance = 'na'").value(0));
        // At least 32 stations, so the case of 31 really ticks 31 different ones.
        QVERIFY(tree.size() > 31);
        QVERIFY(tree.contains(QStringLiteral("甲站")));
        QVERIFY(tree.contains(QStringLiteral("大甲站")));
        QCOMPARE(open_after_ok, !taken);
        QCOMPARE(seam.texts(), taken ? QStringList{} : QStringList{"站點數量不能超過30個！！！"});
        QCOMPARE(stat->text(), taken ? chosen : QStringLiteral("舊的;"));
        // An accepted empty choice is not an error in the picker; the check for a target belongs
        // to the save.
        if (ticked == 0) {
            // Nothing ticked leaves no target: the save then asks for one.
            fill(board.get(), {"主題", "", "內容"});
            stat->clear();
            seam.clear();
            click(board.get(), "BitBtn_add");
            QCOMPARE(seam.texts(), QStringList{"請選擇站點！！！"});
        }
    }

    // -------------------------------------------- the exact-targets rule

    // A message to several stations reaches the latest messages of exactly
    // those stations: not a station whose name is part of a target's.
    void several_stations_reach_exactly_those()
    {
        auto board = open_form(QStringLiteral("leave_wordForm"));
        QVERIFY(board);
        ScriptedSeam seam;
        seam.on_dialog([&](QDialog* d) {
            auto* view = control<TCheckTreeView>(d, "TreeView");
            for (int i = 0; i < view->node_count(); ++i) {
                const QString name = view->node(i)->text(0);
                // 大甲站 contains 甲站 in its name, and 甲站 itself is left unticked. A comparison by
                // part of the text would wrongly deliver the message to it.
                if (name == QStringLiteral("大甲站") || name == QStringLiteral("甲代理"))
                    view->set_checked(i, true);
            }
            click(d, "BitBtn_ok");
            return d->result();
        });
        click(board.get(), "BitBtn_oper");
        const QString targets = control<QLineEdit>(board.get(), "Edit_stat")->text();
        // Both orders are accepted, as the order of the tree is not what is tested here.
        QVERIFY2(targets == QStringLiteral("甲代理;大甲站;") || targets == QStringLiteral("大甲站;甲代理;"),
                 qPrintable(targets));
        // The fields are set one by one and not by fill, which would overwrite the stations just
        // picked.
        control<QLineEdit>(board.get(), "Edit_subject")->setText(QStringLiteral("兩站"));
        control<QPlainTextEdit>(board.get(), "Memo")->setPlainText(QStringLiteral("內容"));
        click(board.get(), "BitBtn_add");
        // A second message for all stations gives the lists below a common entry: a station left
        // out of the first message must show this one alone, which also proves that its query
        // works.
        fill(board.get(), {"全體", "所有", "內容"});
        click(board.get(), "BitBtn_add");
        click(board.get(), "BitBtn5");
        QCOMPARE(seam.texts(), QStringList{"發布成功！！！"});

        const QDateTime now = QDateTime::currentDateTime();
        // Returns the subjects of the latest messages for a station name. An error comes back as a
        // list entry, so the comparison shows its text.
        const auto latest = [&](const QString& station) {
            RecordSet notes;
            DbError error;
            if (!open_latest_notes(&notes, station, now.addDays(-1), now.addSecs(3600), &error))
                return QStringList{"ERROR " + error.text};
            QStringList subjects;
            for (int i = 0; i < notes.record_count(); ++i)
                subjects << notes.value(i, QStringLiteral("subject")).toString();
            // Sorted by code point, so the result does not depend on the order of the query: 全 is
            // U+5168 and stands before 兩, U+5169.
            subjects.sort();
            return subjects;
        };
        QCOMPARE(latest(QStringLiteral("大甲站")), (QStringList{"全體", "兩站"}));
        QCOMPARE(latest(QStringLiteral("甲代理")), (QStringList{"全體", "兩站"}));
        QCOMPARE(latest(QStringLiteral("甲站")), QStringList{"全體"});
        QCOMPARE(latest(QStringLiteral("甲中心")), QStringList{"全體"});
        // 站 is part of both target names and the name of no station; it and the empty name must
        // get just the message for all.
        QCOMPARE(latest(QStringLiteral("站")), QStringList{"全體"});
        QCOMPARE(latest(QString()), QStringList{"全體"});
    }

    // ------------------------------------------------------ the message list

    void message_list()
    {
        // Published messages of today and yesterday, from and for various
        // stations and networks.
        QVERIFY(db_->exec(QStringLiteral(
            "INSERT INTO mark (isproblem, \"date\", subject, dialog, name, loc_code, loc_name, ctrno, ctrname)"
            " VALUES ('2', localtimestamp(0) - interval '3 minutes', '本站發', '甲的話', 'C', 'NA0', '甲站', 'na',"
            "         '乙站;'),"
            "        ('2', localtimestamp(0) - interval '2 minutes', '給本站', '給甲', 'B', 'NB0', '乙站', 'nb',"
            "         '乙中心;甲站;'),"
            "        ('2', localtimestamp(0) - interval '1 minutes', '給大甲', '給大甲', '丙', 'NA5', '大甲站',"
            "         'na', '大甲站;'),"
            "        ('2', localtimestamp(0), '給全體', '全體', 'A', 'NB0', '乙站', 'nb', '所有站點'),"
            "        ('9', localtimestamp(0), '草稿', '草稿', '戊', 'NA0', '甲站', 'na', '甲站;'),"
            "        ('2', localtimestamp(0) - interval '1 day', '昨天', '昨天', '己', 'NA0', '甲站', 'na',"
            "         '所有站點')")));
        auto list = open_form(QStringLiteral("l_seeForm"));
        QVERIFY(list);
        QCOMPARE(list->windowTitle(), QStringLiteral("查看留言"));
        // A station of type 0: its own station's messages only.
        QVERIFY(control<QRadioButton>(list.get(), "Radio_2")->isChecked());
        QVERIFY(!control<QRadioButton>(list.get(), "Radio_3")->isEnabled());
        QVERIFY(!control<QRadioButton>(list.get(), "Radio_4")->isEnabled());
        QVERIFY(control<QPushButton>(list.get(), "BitBtn_del")->isHidden());

        ScriptedSeam seam;
        click(list.get(), "BitBtn_query");
        QCOMPARE(seam.texts(), QStringList{});
        auto* grid = control<DataGrid>(list.get(), "DBEh");
        // Three of the six notes remain. 給大甲 is for 大甲站, whose name merely contains 甲站; 草稿 is
        // unpublished; 昨天 lies before the period that the window starts with.
        QCOMPARE(grid_column(grid, 1), (QStringList{"本站發", "給本站", "給全體"}));
        // Own station's in light blue, addressed to it in light violet.
        const auto colour = [grid](int row) { return grid->model()->index(row, 0).data(Qt::BackgroundRole); };
        QCOMPARE(colour(0).value<QColor>(), QColor(203, 231, 245));
        QCOMPARE(colour(1).value<QColor>(), QColor(236, 191, 235));
        // A message for all stations counts as addressed to this one and gets the same colour.
        QCOMPARE(colour(2).value<QColor>(), QColor(236, 191, 235));

        // A title click sorts, a second reverses.
        QHeaderView* header = grid->horizontalHeader();
        // Clicks the middle of a column title, in the coordinates of the header's viewport, where
        // the header expects its mouse events.
        const auto click_title = [&](int column) {
            const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        };
        // The names are the letters C, B and A by time, so sorting turns the list round whatever
        // the collation.
        click_title(2);
        QCOMPARE(grid_column(grid, 2), (QStringList{"A", "B", "C"}));
        click_title(2);
        QCOMPARE(grid_column(grid, 2), (QStringList{"C", "B", "A"}));

        // 查看 on the current row, and 下一條 through the list.
        auto* rows = control<RecordSet>(list.get(), "ADOQuery");
        // After the second sort the order is C, B, A again, so the first row is 本站發 and the next
        // one 給本站.
        rows->first();
        QStringList shown;
        seam.on_dialog([&](QDialog* d) {
            shown << d->windowTitle() << control<QLabel>(d, "Label_subject")->text()
                  << control<QLabel>(d, "Label_lstation")->text()
                  << control<QPlainTextEdit>(d, "Memo_sstation")->toPlainText()
                  << control<QPlainTextEdit>(d, "Memo_dialog")->toPlainText();
            // The subject is read again after the click, which shows that 下一條 fills the same
            // dialog with the next record.
            click(d, "BitBtn_next");
            shown << control<QLabel>(d, "Label_subject")->text();
            return int(QDialog::Rejected);
        });
        click(list.get(), "BitBtn_see");
        QCOMPARE(shown, (QStringList{"詳細留言", "本站發", "甲站", "乙站;", "甲的話", "給本站"}));
        // The hint follows the current row.
        QTRY_COMPARE(grid->toolTip(), QStringLiteral("給甲"));

        // A period without today: nothing.
        control<QDateTimeEdit>(list.get(), "datetime2")->setDate(QDate::currentDate().addDays(-1));
        // setDate keeps the time of day, so the period has the same hours as before, one day
        // earlier.
        control<QDateTimeEdit>(list.get(), "DateTime1")->setDate(QDate::currentDate().addDays(-1));
        click(list.get(), "BitBtn_query");
        QCOMPARE(grid_column(grid, 1), QStringList{"昨天"});
    }

    void list_query_fails()
    {
        auto list = open_form(QStringLiteral("l_seeForm"));
        QVERIFY(list);
        // Without the column the query fails on the server while the link stays up. The name is
        // put back before the comparisons, since the later test needs the table whole.
        QVERIFY(db_->exec(QStringLiteral("ALTER TABLE mark RENAME COLUMN ctrno TO ctrno_gone")));
        ScriptedSeam seam;
        click(list.get(), "BitBtn_query");
        QVERIFY(db_->exec(QStringLiteral("ALTER TABLE mark RENAME COLUMN ctrno_gone TO ctrno")));
        QCOMPARE(seam.texts(), QStringList{"查詢留言失敗！！！"});
        QCOMPARE(seam.messages().first().title, QStringLiteral("錯誤"));
    }

    // An administrator at a network-centre station: every visibility
    // choice, and the delete of a published message.
    void administrator_list_and_delete()
    {
        // The station's type is changed before the login below, so that the new session starts
        // with it. The two messages come from different networks, na and nb, and neither names
        // 甲中心, the administrator's station.
        QVERIFY(db_->exec(QStringLiteral(
            "UPDATE stat SET stattype = '4' WHERE stano = 'NA2';"
            "INSERT INTO mark (isproblem, \"date\", subject, dialog, name, loc_code, loc_name, ctrno, ctrname)"
            " VALUES ('2', localtimestamp(0) - interval '2 minutes', '甲網', '甲網', '甲', 'NA0', '甲站', 'na',"
            "         '甲站;'),"
            "        ('2', localtimestamp(0) - interval '1 minutes', '乙網', '乙網', '乙', 'NB0', '乙站', 'nb',"
            "         '乙中心;')")));
        // Takes the clerk's place for the rest of the run; init does not log him in again.
        QVERIFY(start(admin));
        auto list = open_form(QStringLiteral("l_seeForm"));
        QVERIFY(list);
        for (const char* radio : {"Radio_2", "Radio_3", "Radio_4"})
            QVERIFY(control<QRadioButton>(list.get(), radio)->isEnabled());
        QVERIFY(!control<QPushButton>(list.get(), "BitBtn_del")->isHidden());
        auto* grid = control<DataGrid>(list.get(), "DBEh");
        ScriptedSeam seam;
        // Chooses a visibility, runs the query and returns the subjects shown.
        const auto query = [&](const char* radio) {
            control<QRadioButton>(list.get(), radio)->click();
            click(list.get(), "BitBtn_query");
            return grid_column(grid, 1);
        };
        // The choices widen step by step: the own station has no message, the own network na has
        // 甲網, and the last choice adds 乙網 from network nb.
        QCOMPARE(query("Radio_2"), QStringList{});
        QCOMPARE(query("Radio_3"), QStringList{"甲網"});
        QCOMPARE(query("Radio_4"), (QStringList{"甲網", "乙網"}));

        auto* rows = control<RecordSet>(list.get(), "ADOQuery");
        // The message of the other network is taken, so the delete is shown to reach beyond the
        // administrator's own.
        QVERIFY(rows->locate(QStringLiteral("subject"), QStringLiteral("乙網")));
        seam.answer(seam::No);
        click(list.get(), "BitBtn_del");
        QCOMPARE(seam.texts(), QStringList{"你真的要刪除這條記錄嘛！！！"});
        // Both messages are still there after the No.
        QCOMPARE(rows_of(*db_, "SELECT count(*) FROM mark"), QStringList{"2"});
        seam.answer(seam::Yes);
        click(list.get(), "BitBtn_del");
        QCOMPARE(rows_of(*db_, "SELECT subject FROM mark"), QStringList{"甲網"});
        QCOMPARE(grid_column(grid, 1), QStringList{"甲網"});
        // The two questions and nothing else: a successful delete brings no message of its own.
        QCOMPARE(seam.texts().size(), 2);
    }
};

QTEST_MAIN(tst_messageboard)
#include "tst_messageboard.moc"
