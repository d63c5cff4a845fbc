// The contact log of a waybill and its search, driven through their
// controls against a test database: the log as it opens, notes saved
// through st_kestrova_mark20051031 with hostile, blank and over-long text,
// a save the server refuses (the note stays for another try), the status
// box, the print read back; the search by time, status and handler as a
// table of cases, the open inquiries that leave out waybills once
// finished, the search by waybill numbers, the handler locked for
// non-ADMIN users and a failed query. The program clock stands at
// 2031-03-10 15:00.

#include "../operations/scanstation.h"
#include "trywait.h"

#include "c_mark_searchfrm.h"
#include "datagrid.h"
#include "formregistry.h"
#include "lookupreturn.h"
#include "mdihost.h"
#include "pdftext.h"
#include "recordset.h"
#include "s_mark_dlg.h"
#include "tracking_module.h"
#include "typetext.h"
#include "xlsxreader.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Saved notes are stamped with this time, and the search opens on its day. CL006's note at
// 23:59:30 lies after it and is still found, because the period runs to the end of the day, not to
// the present moment.
const QDateTime now_at(QDate(2031, 3, 10), QTime(15, 0));

// tpe01 and cs01 take the calls; off01 is disabled. Notes of kind 3 on 2031-03-10 unless said otherwise. CL002 was finished
// at 10:00 and asked about again at 11:00; CL004 was finished the day
// before. CL001 is also a problem shipment, and a published message falls
// in the period; neither is a contact-log note. CL006's note was taken in
// the period's last minute.
const char* const fixtures = R"(
INSERT INTO staff (userid, name, ns_code, station, "group", group1, level) VALUES
 ('tpe01', '陳怡君', 'TPE', '臺北中山站', 'STATION', 'ktw', true),
 ('cs01', '蔡佩珊', 'TPE', '臺北中山站', '客服', 'ktw', true),
 ('off01', '停用者', 'TPE', '臺北中山站', 'STATION', 'ktw', false);
INSERT INTO mark (isproblem, jobno, "date", name, clno, dialog, answer, status, remark, userid) VALUES
 ('3', 'CL003', '2031-03-10 08:00:00', '蔡佩珊', '客三', '問三', '答三', '未處理', '', 'cs01'),
 ('3', 'CL001', '2031-03-10 09:00:00', '陳怡君', '客一', '問一', '答一', '處理中', '備一', 'tpe01'),
 ('3', 'CL002', '2031-03-10 09:30:00', '陳怡君', '客二', '問二甲', '答二甲', '處理中', '', 'tpe01'),
 ('3', 'CL002', '2031-03-10 10:00:00', '蔡佩珊', '客二', '問二乙', '答二乙', '處理完畢', '', 'cs01'),
 ('3', 'CL002', '2031-03-10 11:00:00', '陳怡君', '客二', '問二丙', '答二丙', '處理中', '', 'tpe01'),
 ('3', 'CL004', '2031-03-09 10:00:00', '陳怡君', '客四', '問四甲', '答四甲', '處理完畢', '', 'tpe01'),
 ('3', 'CL004', '2031-03-10 12:00:00', '陳怡君', '客四', '問四乙', '答四乙', '處理中', '', 'tpe01'),
 ('3', 'CL9''%', '2031-03-10 13:00:00', '陳怡君', '客''%', '問''%', '答''%', '未處理', '', 'tpe01'),
 ('3', 'CL006', '2031-03-10 23:59:30', '陳怡君', '客六', '問六', '答六', '未處理', '', 'tpe01');
INSERT INTO mark (isproblem, jobno, "date", name, dialog, answer, status) VALUES
 ('1', 'CL001', '2031-03-10 10:30:00', '蔡宗翰', '破損', '', '未處理');
INSERT INTO mark (isproblem, "date", name, subject, dialog, ctrname) VALUES
 ('2', '2031-03-10 09:15:00', '林志明', '通知', '內容', '所有站點');
)";

// Run before each test. It removes just the notes that tests have saved, so a test that saves must
// use a waybill beginning with NEW; the fixture rows stay as they were for the whole run.
const QString keep_fixtures = QStringLiteral("DELETE FROM mark WHERE jobno LIKE 'NEW%'");

// A null parent is allowed and is treated like a missing control: a warning with the name, then
// null.
template <class T>
T* child(const QObject* parent, const QString& name)
{
    T* found = parent ? parent->findChild<T*>(name) : nullptr;
    if (!found)
        qWarning("no %s", qPrintable(name));
    return found;
}

// Sends a mouse click to the button instead of calling its slot, so a disabled button does not
// react. non_admin_sees_own_notes() depends on that.
void click(QWidget* w, const char* button)
{
    QTest::mouseClick(child<QPushButton>(w, QLatin1String(button)), Qt::LeftButton);
}

// The box is cleared first, so the typed text replaces what the window had put there and is not
// added to it.
void set_text(QWidget* w, const char* name, const QString& text)
{
    auto* edit = child<QLineEdit>(w, QLatin1String(name));
    edit->clear();
    type_text(edit, text);
}

// The log's rows, each its cells joined by "|".
QStringList log_rows(QWidget* w)
{
    // A cell without an item reads as empty, the same as one with empty text. The empty row of six
    // columns therefore comes out as five bars, "|||||".
    auto* grid = child<QTableWidget>(w, "StringGrid1");
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// The list's rows as "jobno@HH:mm".
QStringList listed(const RecordSet* rows)
{
    // The rows keep the order of the list, so comparing them checks the sorting too. Seconds are
    // dropped: a note of 23:59:30 reads as "CL006@23:59". A null or unopened list gives no rows.
    QStringList out;
    for (int r = 0; rows && rows->is_active() && r < rows->record_count(); ++r)
        out << rows->value(r, QStringLiteral("jobno")).toString() + QLatin1Char('@')
                   + rows->value(r, QStringLiteral("date")).toDateTime().toString(QStringLiteral("HH:mm"));
    return out;
}

// Owns a window for the length of a test and deletes it on the way out, also when a failed check
// returns early. If the window has already been deleted, the QPointer is null and the delete does
// nothing. The conversion to QWidget* lets it be passed to the helpers above.
struct Window {
    QPointer<QWidget> w;
    ~Window() { delete w.data(); }
    QWidget* operator->() const { return w; }
    operator QWidget*() const { return w; }
};

}  // namespace

// The database is filled once in initTestCase() and shared by all tests. Those that save use NEW
// waybills, which init() clears away, and those that rename the mark table must put the name back
// before they check anything.
class tst_contactlog : public QObject {
    Q_OBJECT

    ScanStation s_;

    // Starts from the values of login_clerk() and replaces the id, name and group. A test that
    // needs another user calls this again before it opens its window, since the handler box is
    // locked or opened according to the group.
    static void login_as(const QString& userid, const QString& name, const QString& group)
    {
        LoginValues& l = ScanStation::login_clerk();
        l.login_userid = userid;
        l.login_username = name;
        l.login_group = group;
    }

    // Creates the dialog by its registered name, with the waybill first and the customer second
    // among the text arguments. The result is null if the registry creates nothing; otherwise the
    // caller owns it through Window.
    QWidget* open_log(const QString& jobno, const QString& clno)
    {
        QWidget* w = form_registry::create(QStringLiteral("s_mark_dialog"), FormArgs{0, {jobno, clno}, {}, {}});
        if (!w)
            return nullptr;
        w->show();
        // Focus and key events need a window that is on the screen. A window that is not exposed
        // in time gives just a warning, so the test's own checks decide.
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("dialog not exposed");
        return w;
    }

    // Creates the search form by its registered name and shows it as an MDI child, with a size set
    // beforehand. As with open_log(), the result may be null.
    QWidget* open_search()
    {
        QWidget* w = form_registry::create(QStringLiteral("c_mark_searchform"));
        if (!w)
            return nullptr;
        w->resize(1100, 600);
        show_mdi_child(w);
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("window not exposed");
        return w;
    }

    // The cast is unchecked, so the widget must be one that open_search() returned.
    static RecordSet* list_of(QWidget* w) { return static_cast<Tc_mark_searchform*>(w)->ADOQuery; }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(s_.start(now_at, fixtures, &why), qPrintable(why));
        // The tests ask for both windows by name, so the registration has to come before the first
        // of them opens.
        register_tracking();
    }

    void cleanupTestCase() { s_.stop(); }

    void init()
    {
        // The default user is in the STATION group and is therefore not ADMIN. The search tests
        // that need the whole list log in again themselves.
        login_as(QStringLiteral("tpe01"), QStringLiteral("陳怡君"), QStringLiteral("STATION"));
        QString why;
        QVERIFY2(s_.reset({}, keep_fixtures, &why), qPrintable(why));
        QVERIFY(s_.log_in());
    }

    // ------------------------------------------------------------ the log

    void log_opens_with_the_waybills_notes()
    {
        ScriptedSeam seam;
        Window w{open_log(QStringLiteral("CL002"), QStringLiteral("永和企業"))};
        // Fails both when the registry returned nothing and when it returned a window of another
        // class.
        QVERIFY(qobject_cast<Ts_mark_dialog*>(w.w));
        QCOMPARE(w->windowTitle(), QStringLiteral("通聯日志"));
        auto* jobno = child<QLineEdit>(w, "Edit_JOBNO");
        QCOMPARE(jobno->text(), QStringLiteral("CL002"));
        QVERIFY(!jobno->isEnabled());
        QCOMPARE(child<QLineEdit>(w, "Edit_CLNO")->text(), QStringLiteral("永和企業"));
        // The focus arrives through the event loop, so it is waited for and not read once.
        QTRY_VERIFY(child<QLineEdit>(w, "Edit_CLNO")->hasFocus());
        // Oldest first, the problem shipment of another waybill nowhere; one
        // empty row at the end, selected.
        QCOMPARE(log_rows(w), (QStringList{"2031/03/10 09:30:00|問二甲|答二甲|處理中|陳怡君|",
                                           "2031/03/10 10:00:00|問二乙|答二乙|處理完畢|蔡佩珊|",
                                           "2031/03/10 11:00:00|問二丙|答二丙|處理中|陳怡君|", "|||||"}));
        auto* grid = child<QTableWidget>(w, "StringGrid1");
        // The three notes of CL002 take rows 0 to 2, which puts the empty row at 3.
        QCOMPARE(grid->currentRow(), 3);
        QStringList titles;
        for (int c = 0; c < grid->columnCount(); ++c)
            titles << grid->horizontalHeaderItem(c)->text();
        QCOMPARE(titles, Ts_mark_dialog::log_titles());
        QVERIFY(grid->horizontalHeader()->sectionsMovable());
        // Shown, its panel was sized: the resized widths.
        QList<int> widths;
        // Read after the window was exposed, because the widths checked here are the ones set on
        // resizing.
        for (int c = 0; c < grid->columnCount(); ++c)
            widths << grid->columnWidth(c);
        QCOMPARE(widths, Ts_mark_dialog::resized_log_widths());
        // A waybill with notes proposes 處理中. The next test shows 未處理 for a log without rows.
        QCOMPARE(child<QComboBox>(w, "ComboBox_status")->currentText(), QStringLiteral("處理中"));
        QVERIFY(seam.texts().isEmpty());
    }

    // A log that cannot be read opens empty, without a message; the status
    // proposed stays 未處理.
    void log_that_cannot_be_read_opens_empty()
    {
        // Renaming the table makes the dialog's own query fail while the connection stays up.
        QVERIFY(s_.db->exec(QStringLiteral("ALTER TABLE mark RENAME TO mark_away")));
        ScriptedSeam seam;
        Window w{open_log(QStringLiteral("CL002"), QStringLiteral("永和企業"))};
        // The name is put back before the first check. A failed check leaves the test at once, and
        // the tests after it would then find no mark table.
        QVERIFY(s_.db->exec(QStringLiteral("ALTER TABLE mark_away RENAME TO mark")));
        QCOMPARE(log_rows(w), QStringList{"|||||"});
        QCOMPARE(child<QComboBox>(w, "ComboBox_status")->currentText(), QStringLiteral("未處理"));
        QVERIFY(seam.texts().isEmpty());
    }

    void save_data()
    {
        QTest::addColumn<QString>("clno");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("remark");
        // What the server stores and the log shows: trimmed, as typed.
        QTest::addColumn<QString>("stored");
        // The stored column joins customer, status, question, answer and remark with bars, in that
        // order. save() splits it again at the bars, so no text in this table may contain one.
        QTest::newRow("Chinese") << "大同電子" << "處理中" << "客戶詢問何時送達" << "已聯絡派件員" << "明早再查"
                                 << "大同電子|處理中|客戶詢問何時送達|已聯絡派件員|明早再查";
        // Each quote would end an SQL string if the text were pasted into the statement, and the
        // rest of the question would then be read as SQL. Stored unchanged, it shows that the
        // texts are passed as values.
        QTest::newRow("quotes and %") << "O'Neil %" << "處理完畢" << "it's 100% lost'; --" << "50%" << "\"q\""
                                      << "O'Neil %|處理完畢|it's 100% lost'; --|50%|\"q\"";
        // The remark is three blanks and is stored as an empty text. Trimming applies to the
        // stored note; the customer box still shows its blanks after the save.
        QTest::newRow("blanks around") << "  大同  " << "未處理" << "   問   " << "  答 " << "   "
                                       << "大同|未處理|問|答|";
        // Empty question and answer are a note all the same.
        QTest::newRow("empty question and answer") << "" << "處理中" << "" << "" << "" << "|處理中|||";
        // The longest texts accepted: 20 for the customer, 300 each for question and answer, 100
        // for the remark. The Chinese ones show that characters are counted, not bytes: 300 of
        // them take 900 bytes in UTF-8. One character more is refused in
        // over_long_text_is_refused().
        QTest::newRow("widths in full") << QString(20, QChar(0x5BA2)) << "處理中" << QString(300, QChar(0x554F))
                                        << QString(300, QLatin1Char('a')) << QString(100, QLatin1Char('r'))
                                        << QString(20, QChar(0x5BA2)) + "|處理中|" + QString(300, QChar(0x554F)) + "|"
                                               + QString(300, QLatin1Char('a')) + "|" + QString(100, QLatin1Char('r'));
    }

    void save()
    {
        QFETCH(QString, clno);
        QFETCH(QString, status);
        QFETCH(QString, dialog);
        QFETCH(QString, answer);
        QFETCH(QString, remark);
        QFETCH(QString, stored);
        ScriptedSeam seam;
        Window w{open_log(QStringLiteral("NEW1"), QStringLiteral("x"))};
        // No note exists for NEW1 yet, so whatever the log shows later comes from this save.
        QCOMPARE(log_rows(w), QStringList{"|||||"});
        set_text(w, "Edit_CLNO", clno);
        child<QComboBox>(w, "ComboBox_status")->setCurrentText(status);
        set_text(w, "Edit_dialog", dialog);
        set_text(w, "Edit_answer", answer);
        set_text(w, "Edit_REMARK", remark);
        click(w, "BitBtn_save");
        QVERIFY2(seam.texts().isEmpty(), qPrintable(seam.texts().join(',')));

        // In SQL, joining with a null gives null. The comparison therefore also shows that boxes
        // left empty are stored as empty texts, not as nulls.
        QCOMPARE(s_.db->rows(QStringLiteral(
                     "SELECT clno || '|' || status || '|' || dialog || '|' || answer || '|' || remark FROM mark"
                     " WHERE jobno = 'NEW1'")),
                 QStringList{stored});
        // The kind is 3, the time is the program clock's, and the name and user id are those of
        // the user that init() logged in.
        QCOMPARE(s_.db->rows(QStringLiteral("SELECT isproblem || '|' || name || '|' || userid || '|' || \"date\""
                                            " FROM mark WHERE jobno = 'NEW1'")),
                 QStringList{"3|陳怡君|tpe01|2031-03-10 15:00:00"});
        // The log shows the note before the empty row, which is selected.
        const QStringList parts = stored.split(QLatin1Char('|'));
        // The log has its own column order: time, question, answer, status, handler, remark. From
        // the split text these are parts 2, 3, 1 and 4 around the time and the handler. Part 0,
        // the customer, is not shown in the log.
        QCOMPARE(log_rows(w), (QStringList{QStringList{"2031/03/10 15:00:00", parts.at(2), parts.at(3), parts.at(1),
                                                       "陳怡君", parts.at(4)}
                                               .join(QLatin1Char('|')),
                                           "|||||"}));
        QCOMPARE(child<QTableWidget>(w, "StringGrid1")->currentRow(), 1);
        // Ready for the next note: the customer kept, the rest emptied.
        QCOMPARE(child<QLineEdit>(w, "Edit_CLNO")->text(), clno);
        QVERIFY(child<QLineEdit>(w, "Edit_dialog")->text().isEmpty());
        QVERIFY(child<QLineEdit>(w, "Edit_answer")->text().isEmpty());
        QVERIFY(child<QLineEdit>(w, "Edit_REMARK")->text().isEmpty());
        // The status goes back to 未處理 whichever one was just saved; it does not follow the last
        // note.
        QCOMPARE(child<QComboBox>(w, "ComboBox_status")->currentText(), QStringLiteral("未處理"));
        QTRY_VERIFY(child<QLineEdit>(w, "Edit_CLNO")->hasFocus());
    }

    // F2 saves too; each save adds a row and changes none.
    void f2_adds_another_note()
    {
        ScriptedSeam seam;
        Window w{open_log(QStringLiteral("NEW2"), QStringLiteral("客"))};
        set_text(w, "Edit_dialog", QStringLiteral("第一次"));
        click(w, "BitBtn_save");
        set_text(w, "Edit_dialog", QStringLiteral("第二次"));
        // The key goes to the question box, not to the button, so the window must react to F2
        // while a text box has the focus.
        QTest::keyClick(child<QLineEdit>(w, "Edit_dialog"), Qt::Key_F2);
        QVERIFY(seam.texts().isEmpty());
        // Ordered by id because the clock stands still: both notes carry 15:00:00, and the time
        // could not tell them apart.
        QCOMPARE(s_.db->rows(QStringLiteral("SELECT dialog FROM mark WHERE jobno = 'NEW2' ORDER BY id")),
                 (QStringList{"第一次", "第二次"}));
        // Two notes and the empty row.
        QCOMPARE(log_rows(w).size(), 3);
    }

    void over_long_text_is_refused_data()
    {
        // Each length is one above the limit, against the same limits that save() fills exactly.
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("message");
        QTest::newRow("question 301") << "Edit_dialog" << 301 << "問題內容不能超過300個字！！！";
        QTest::newRow("answer 301") << "Edit_answer" << 301 << "處理說明不能超過300個字！！！";
        QTest::newRow("remark 101") << "Edit_REMARK" << 101 << "備注不能超過100個字！！！";
        QTest::newRow("customer 21") << "Edit_CLNO" << 21 << "客戶名稱不能超過20個字！！！";
    }

    // Nothing is cut: the note is refused, the text stays and the focus
    // goes to the box that is too long.
    void over_long_text_is_refused()
    {
        QFETCH(QString, box);
        QFETCH(int, length);
        QFETCH(QString, message);
        ScriptedSeam seam;
        Window w{open_log(QStringLiteral("NEW3"), QStringLiteral("客"))};
        const QString text(length, QChar(0x5B57));
        auto* edit = child<QLineEdit>(w, box);
        // The whole text is set at once. A maximum length on the box would cut it here, and the
        // later comparison with the full text would fail.
        edit->setText(text);
        click(w, "BitBtn_save");
        QCOMPARE(seam.texts(), QStringList{message});
        QCOMPARE(seam.messages().first().title, QStringLiteral("警告"));
        QCOMPARE(edit->text(), text);
        QTRY_VERIFY(edit->hasFocus());
        // The refusal comes before anything is stored, so neither the table nor the log has a new
        // row.
        QCOMPARE(s_.db->rows(QStringLiteral("SELECT count(*) FROM mark WHERE jobno = 'NEW3'")), QStringList{"0"});
        QCOMPARE(log_rows(w), QStringList{"|||||"});
    }

    // The server refuses a user that is not one: the failure is shown and
    // the note stays in the boxes; a second press with a real user saves it.
    void failed_save_keeps_the_note()
    {
        ScriptedSeam seam;
        Window w{open_log(QStringLiteral("NEW4"), QStringLiteral("客"))};
        set_text(w, "Edit_CLNO", QStringLiteral("大同"));
        set_text(w, "Edit_dialog", QStringLiteral("問'%"));
        set_text(w, "Edit_answer", QStringLiteral("答"));
        set_text(w, "Edit_REMARK", QStringLiteral("備"));
        child<QComboBox>(w, "ComboBox_status")->setCurrentText(QStringLiteral("處理完畢"));
        // The user is changed after the dialog has opened. The save then fails, so the id is taken
        // from the login at the moment of saving and not kept from the opening. The quote in the
        // id must not break the statement either.
        login().login_userid = QStringLiteral("nobody'");
        click(w, "BitBtn_save");
        QCOMPARE(seam.texts(), QStringList{Ts_mark_dialog::text_save_failed});
        QCOMPARE(seam.messages().first().title, QStringLiteral("錯誤"));
        QCOMPARE(child<QLineEdit>(w, "Edit_CLNO")->text(), QStringLiteral("大同"));
        QCOMPARE(child<QLineEdit>(w, "Edit_dialog")->text(), QStringLiteral("問'%"));
        QCOMPARE(child<QLineEdit>(w, "Edit_answer")->text(), QStringLiteral("答"));
        QCOMPARE(child<QLineEdit>(w, "Edit_REMARK")->text(), QStringLiteral("備"));
        // After a successful save the status returns to 未處理. Here it must stay as chosen, or the
        // second press would save another status.
        QCOMPARE(child<QComboBox>(w, "ComboBox_status")->currentText(), QStringLiteral("處理完畢"));
        QCOMPARE(log_rows(w), QStringList{"|||||"});
        QCOMPARE(s_.db->rows(QStringLiteral("SELECT count(*) FROM mark WHERE jobno = 'NEW4'")), QStringList{"0"});

        seam.clear();
        // Nothing is typed again: the second press works with what the failed one left in the
        // boxes.
        login().login_userid = QStringLiteral("tpe01");
        click(w, "BitBtn_save");
        QVERIFY(seam.texts().isEmpty());
        // A single row comes back, so the failed attempt left nothing behind.
        QCOMPARE(s_.db->rows(QStringLiteral("SELECT dialog || status FROM mark WHERE jobno = 'NEW4'")),
                 QStringList{"問'%處理完畢"});
    }

    // Offline, nothing is sent: the reconnect question, and the note stays.
    void offline_save_asks_to_reconnect()
    {
        ScriptedSeam seam;
        Window w{open_log(QStringLiteral("NEW5"), QStringLiteral("客"))};
        set_text(w, "Edit_dialog", QStringLiteral("離線"));
        // Set after the dialog is open, so that just the save meets the broken connection.
        login().login_online = false;
        // The answer is prepared before the click, because the question is asked while the click
        // is still being handled.
        seam.answer(seam::No);
        click(w, "BitBtn_save");
        QCOMPARE(seam.texts(), QStringList{"服務器已中斷連接，是否重新連接？"});
        QCOMPARE(child<QLineEdit>(w, "Edit_dialog")->text(), QStringLiteral("離線"));
        QCOMPARE(s_.db->rows(QStringLiteral("SELECT count(*) FROM mark WHERE jobno = 'NEW5'")), QStringList{"0"});
    }

    void status_box_on_leaving_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::newRow("an item") << "處理完畢" << "處理完畢";
        QTest::newRow("an item with blanks") << "  未處理 " << "未處理";
        // A text that is no item becomes 處理中, not 未處理, although 未處理 is what this dialog proposes
        // for a new waybill.
        QTest::newRow("not an item") << "已結案" << "處理中";
        QTest::newRow("empty") << "" << "處理中";
    }

    void status_box_on_leaving()
    {
        QFETCH(QString, typed);
        QFETCH(QString, after);
        ScriptedSeam seam;
        Window w{open_log(QStringLiteral("NEW6"), QStringLiteral("客"))};
        auto* status = child<QComboBox>(w, "ComboBox_status");
        // The dialog opens with the focus on the customer box, so the status box must be given it
        // first; otherwise there would be no leaving to test.
        status->setFocus();
        QTRY_VERIFY(status->hasFocus());
        // On an editable combo box this sets the text even when it is no item of the list, which
        // is how 已結案 gets in.
        status->setCurrentText(typed);
        // Enter moves on to the question, leaving the box.
        QTest::keyClick(status, Qt::Key_Return);
        // The status is corrected when the box loses the focus, so the move to the question is
        // waited for before the text is read.
        QTRY_VERIFY(child<QLineEdit>(w, "Edit_dialog")->hasFocus());
        QCOMPARE(status->currentText(), after);
        // The up arrow goes back.
        QTest::keyClick(child<QLineEdit>(w, "Edit_dialog"), Qt::Key_Up);
        QTRY_VERIFY(status->hasFocus());
    }

    void print_reads_back()
    {
        ScriptedSeam seam;
        Window w{open_log(QStringLiteral("CL002"), QStringLiteral("永和企業"))};
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("log.pdf"));
        // Called with the dialog that printing opens, in place of a user. It names the target file
        // before it triggers the action, because the action asks for the file at once. Returning
        // Rejected then closes the dialog without printing.
        seam.on_dialog([&seam, pdf](QDialog* d) {
            if (auto* save = d->findChild<QAction*>(QStringLiteral("action_save_pdf"))) {
                seam.choose_file(pdf);
                save->trigger();
            }
            return int(QDialog::Rejected);
        });
        click(w, "BitBtn_print");
        // If no file was written, the messages shown meanwhile are printed as the reason.
        QVERIFY2(QFile::exists(pdf), qPrintable(seam.texts().join(',')));
        const QString text = pdf_text(pdf);
        // The fragments cover the heading, the person printing, the notes and the waybill. They
        // are looked for anywhere in the text, as the layout of a PDF does not promise where a
        // line ends.
        for (const QString& expected : {QStringLiteral("凱斯卓快遞"), QStringLiteral("制表人：陳怡君"),
                                        QStringLiteral("列印時間："), QStringLiteral("問二甲"), QStringLiteral("答二乙"),
                                        QStringLiteral("問二丙"), QStringLiteral("處理完畢"), QStringLiteral("CL002")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in ") + text));
        // 破損 is the problem shipment of CL001 in the fixture, which must not get into the log of
        // CL002.
        QVERIFY(!text.contains(QStringLiteral("破損")));
    }

    // EXCEL writes the hidden grid: the notes under their print names.
    void excel_reads_back()
    {
        ScriptedSeam seam;
        Window w{open_log(QStringLiteral("CL002"), QStringLiteral("永和企業"))};
        const QString folder = app_path(QStringLiteral("excel"));
        // The folder is removed first, so that its existence afterwards proves the export made it,
        // and an old file cannot be taken for the new one.
        QDir(folder).removeRecursively();
        const QString chosen = QDir(folder).filePath(QStringLiteral("通聯.xlsx"));
        seam.choose_file(chosen);
        // Presses the dialog's BitBtn2 for the user. The file was chosen beforehand, since the
        // click may ask for it.
        seam.on_dialog([](QDialog* d) {
            if (auto* go = d->findChild<QPushButton*>(QStringLiteral("BitBtn2")))
                go->click();
            return int(QDialog::Accepted);
        });
        click(w, "BitBtn_excel");
        QVERIFY(QDir(folder).exists());
        // Waited for, as the message may come after the click has returned.
        QTRY_COMPARE(seam.texts(), QStringList{"導出清單成功！！！"});
        WorkbookReader book;
        QVERIFY2(book.open(chosen), qPrintable(book.error_text()));
        QStringList all;
        // The reader counts rows and columns from 1, so the last of each is included.
        for (int r = 1; r <= book.row_count(); ++r)
            for (int c = 1; c <= book.column_count(); ++c)
                all << book.cell_text(r, c);
        // These are compared with whole cells, not with parts of a text as in the PDF test, so a
        // heading or note with anything added would not be found.
        for (const QString& expected : {QStringLiteral("咨詢內容"), QStringLiteral("處理說明"), QStringLiteral("問二甲"),
                                        QStringLiteral("答二乙"), QStringLiteral("問二丙"), QStringLiteral("處理完畢")})
            QVERIFY2(all.contains(expected), qPrintable(expected + QStringLiteral(" not in ") + all.join(',')));
        QVERIFY(!all.contains(QStringLiteral("破損")));
    }

    void print_failure_is_shown()
    {
        ScriptedSeam seam;
        Window w{open_log(QStringLiteral("CL002"), QStringLiteral("永和企業"))};
        // The table goes away after the log has been loaded. Both buttons still fail, so they read
        // the notes afresh and do not use the rows on the screen.
        QVERIFY(s_.db->exec(QStringLiteral("ALTER TABLE mark RENAME TO mark_away")));
        click(w, "BitBtn_print");
        click(w, "BitBtn_excel");
        QVERIFY(s_.db->exec(QStringLiteral("ALTER TABLE mark_away RENAME TO mark")));
        QCOMPARE(seam.texts(), (QStringList{Ts_mark_dialog::text_load_failed, Ts_mark_dialog::text_load_failed}));
        // The failure comes before any dialog: no print preview and no export window without data.
        QVERIFY(seam.dialogs().isEmpty());
    }

    // The procedure itself refuses what the window never sends: a user that
    // is none, a text wider than its parameter, a note without waybill.
    void procedure_refuses_data()
    {
        QTest::addColumn<QString>("call");
        // The nine parameters are waybill, time, question, answer, status, remark, handler name,
        // customer and user id, in that order.
        const QString f = QStringLiteral("SELECT * FROM st_kestrova_mark20051031(%1)");
        QTest::newRow("no such user") << f.arg("'NEW7', localtimestamp, '', '', '', '', '陳', '', 'nobody'");
        // off01 is in the staff table, but its level is false. Being known is not enough; the user
        // must be enabled.
        QTest::newRow("a disabled user") << f.arg("'NEW7', localtimestamp, '', '', '', '', '陳', '', 'off01'");
        QTest::newRow("question 301")
            << f.arg("'NEW7', localtimestamp, repeat('問', 301), '', '', '', '陳', '', 'tpe01'");
        QTest::newRow("status 101") << f.arg("'NEW7', localtimestamp, '', '', repeat('s', 101), '', '陳', '', 'tpe01'");
        // Two blanks count as no waybill, so the number is judged after trimming.
        QTest::newRow("no waybill") << f.arg("'  ', localtimestamp, '', '', '', '', '陳', '', 'tpe01'");
    }

    void procedure_refuses()
    {
        QFETCH(QString, call);
        QString error;
        // The call is made directly on the database, past the length checks of the dialog, and has
        // to fail there on its own.
        QVERIFY(!s_.db->exec(call, &error));
        QCOMPARE(s_.db->rows(QStringLiteral("SELECT count(*) FROM mark WHERE jobno LIKE 'NEW7%'")), QStringList{"0"});
    }

    // The user id is stamped in the staff's own spelling, whatever case the
    // station sent.
    void procedure_stamps_the_user()
    {
        // Each text has a blank on both sides, and the user id is in capitals. The stored row has
        // tpe01 as the staff table spells it, and the kind 3, which the caller does not pass.
        QVERIFY(s_.db->exec(QStringLiteral("SELECT * FROM st_kestrova_mark20051031("
                                           "' NEW8 ', localtimestamp, ' q ', ' a ', ' 處理中 ', ' r ', ' 陳怡君 ',"
                                           " ' c ', ' TPE01 ')")));
        QCOMPARE(s_.db->rows(QStringLiteral("SELECT jobno || '|' || dialog || '|' || answer || '|' || status || '|'"
                                            " || remark || '|' || name || '|' || clno || '|' || userid || '|'"
                                            " || isproblem FROM mark WHERE jobno = 'NEW8'")),
                 QStringList{"NEW8|q|a|處理中|r|陳怡君|c|tpe01|3"});
    }

    // ------------------------------------------------------------ the search

    void search_opens()
    {
        // Replaces the user that init() logged in. It has to happen before the window opens,
        // because the handler box is set up then.
        login_as(QStringLiteral("admin"), QStringLiteral("林志明"), QStringLiteral("ADMIN"));
        ScriptedSeam seam;
        Window w{open_search()};
        QCOMPARE(w->windowTitle(), QStringLiteral(" 追蹤通聯"));
        QCOMPARE(child<QTabWidget>(w, "PageControl1")->currentIndex(), 0);
        QCOMPARE(child<QTabWidget>(w, "PageControl1")->tabText(0), QStringLiteral("按查件時間查詢"));
        QCOMPARE(child<QTabWidget>(w, "PageControl1")->tabText(1), QStringLiteral("按運單號碼查詢"));
        auto* form = static_cast<Tc_mark_searchform*>(w.w.data());
        QCOMPARE(form->period_start(), QDateTime(QDate(2031, 3, 10), QTime(0, 0)));
        // The time box shows 23:59, but the period ends with the last millisecond of that minute.
        // Ending at 23:59:00 would lose CL006's note of 23:59:30.
        QCOMPARE(form->period_end(), QDateTime(QDate(2031, 3, 10), QTime(23, 59, 59, 999)));
        QCOMPARE(child<QDateTimeEdit>(w, "time_22")->text(), QStringLiteral("23:59"));
        QCOMPARE(child<QDateTimeEdit>(w, "DateTime_11")->text(), QStringLiteral("2031/03/10"));
        QStringList items;
        auto* type = child<QComboBox>(w, "ComboBox_type");
        for (int i = 0; i < type->count(); ++i)
            items << type->itemText(i);
        // The empty first item stands for any status.
        QCOMPARE(items, (QStringList{"", "未處理", "處理中", "處理完畢"}));
        // An ADMIN user may choose any handler.
        QVERIFY(child<QLineEdit>(w, "Edit_station1")->isEnabled());
        QVERIFY(child<QPushButton>(w, "BitBtn_station1")->isEnabled());
        QVERIFY(child<QLineEdit>(w, "Edit_station1")->text().isEmpty());
        QCOMPARE(child<QLabel>(w, "Label_num")->text(), QStringLiteral("0"));
    }

    void search_data()
    {
        // Page 0 searches by time, page 1 by waybill numbers. days_back moves the period into the
        // past: 1 is the day before the clock's.
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("days_back");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QStringList>("rows");
        // Every note of the day by time: no problem shipment, no message;
        // the note of the last minute is in.
        QTest::newRow("today, every note")
            << 0 << 0 << "" << "" << ""
            << QStringList{"CL003@08:00", "CL001@09:00", "CL002@09:30", "CL002@10:00",
                           "CL002@11:00", "CL004@12:00", "CL9'%@13:00", "CL006@23:59"};
        // Open inquiries leave out CL002 (finished at 10:00, asked again
        // later) and CL004 (finished the day before, outside the period).
        QTest::newRow("today, in hand") << 0 << 0 << "處理中" << "" << "" << QStringList{"CL001@09:00"};
        // The order differs from that of the full list. CL006 of 23:59 comes before CL9'% of
        // 13:00, so these rows are sorted by waybill and not by time.
        QTest::newRow("today, not handled, by waybill")
            << 0 << 0 << "未處理" << "" << "" << QStringList{"CL003@08:00", "CL006@23:59", "CL9'%@13:00"};
        // The rule that leaves out finished waybills does not apply when finished notes are asked
        // for, or CL002 would be missing here.
        QTest::newRow("today, finished") << 0 << 0 << "處理完畢" << "" << "" << QStringList{"CL002@10:00"};
        QTest::newRow("yesterday, finished") << 0 << 1 << "處理完畢" << "" << "" << QStringList{"CL004@10:00"};
        QTest::newRow("one handler") << 0 << 0 << "" << "蔡佩珊" << "" << QStringList{"CL003@08:00", "CL002@10:00"};
        // 陳怡君 also has notes in hand for CL002 and CL004. CL002 was finished by 蔡佩珊, so a note by
        // another handler is enough to leave a waybill out.
        QTest::newRow("one handler, in hand") << 0 << 0 << "處理中" << "陳怡君" << "" << QStringList{"CL001@09:00"};
        // The quote must not end the string, and the % must not match other names: no handler has
        // this name, so nothing is found.
        QTest::newRow("a handler with quote and %") << 0 << 0 << "" << "王'%" << "" << QStringList{};
        // By waybill: every kind, by waybill then time; blanks and empty
        // lines do not count.
        QTest::newRow("waybills")
            << 1 << 0 << "" << "" << "CL001\n  CL002  \n\nCL9'%\n"
            << QStringList{"CL001@09:00", "CL001@10:30", "CL002@09:30", "CL002@10:00", "CL002@11:00", "CL9'%@13:00"};
        // The second line is a lone %. Used as a pattern it would match all waybills; as a number
        // it matches none.
        QTest::newRow("a hostile number") << 1 << 0 << "" << "" << "'; DROP TABLE mark; --\n%" << QStringList{};
    }

    void search()
    {
        QFETCH(int, page);
        QFETCH(int, days_back);
        QFETCH(QString, status);
        QFETCH(QString, handler);
        QFETCH(QString, memo);
        QFETCH(QStringList, rows);
        login_as(QStringLiteral("admin"), QStringLiteral("林志明"), QStringLiteral("ADMIN"));
        ScriptedSeam seam;
        Window w{open_search()};
        auto* form = static_cast<Tc_mark_searchform*>(w.w.data());
        child<QTabWidget>(w, "PageControl1")->setCurrentIndex(page);
        if (days_back) {
            const QDate day = now_at.date().addDays(-days_back);
            // Both ends are moved to the same day while their times stay, so the period is again
            // one full day. With days_back 1 it covers 2031-03-09.
            child<QDateTimeEdit>(w, "DateTime_11")->setDate(day);
            child<QDateTimeEdit>(w, "DateTime_22")->setDate(day);
        }
        child<QComboBox>(w, "ComboBox_type")->setCurrentText(status);
        // The handler comes through the lookup, because a name that was merely typed is not
        // searched for. The id u1 belongs to nobody in the staff table, yet the notes are found,
        // so the search goes by the name.
        if (!handler.isEmpty())
            QVERIFY(lookup_return::deliver(Tc_mark_searchform::handler_caller_code,
                                           lookup_return::Choice(QStringLiteral("u1"), handler)));
        QCOMPARE(child<QLineEdit>(w, "Edit_station1")->text(), handler);
        child<QPlainTextEdit>(w, "Memo")->setPlainText(memo);
        click(w, "BitBtn3");
        QVERIFY2(seam.texts().isEmpty(), qPrintable(seam.texts().join(',')));
        QCOMPARE(listed(list_of(form)), rows);
        // The label must agree with the rows listed, also when there are none.
        QCOMPARE(child<QLabel>(w, "Label_num")->text(), QString::number(rows.size()));
        // Nine notes, one problem shipment and one published message make 11. The hostile inputs
        // have neither removed nor added a row.
        QCOMPARE(s_.db->rows(QStringLiteral("SELECT count(*) FROM mark")), QStringList{"11"});
    }

    // The lookup's choice goes to the window that asked for it: its name
    // into the box, its id and name kept; emptying the box forgets it.
    void handler_choice_and_forgetting()
    {
        login_as(QStringLiteral("admin"), QStringLiteral("林志明"), QStringLiteral("ADMIN"));
        ScriptedSeam seam;
        Window w{open_search()};
        auto* form = static_cast<Tc_mark_searchform*>(w.w.data());
        // The caller's code is written out as a number here, while search() uses the form's
        // constant. The delivery succeeds only if an open window takes choices for it.
        QVERIFY(lookup_return::deliver(1011, lookup_return::Choice(QStringLiteral("cs01"), QStringLiteral("蔡佩珊"))));
        QCOMPARE(form->handler_id, QStringLiteral("cs01"));
        QCOMPARE(form->handler_name, QStringLiteral("蔡佩珊"));
        auto* box = child<QLineEdit>(w, "Edit_station1");
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        // Blanks alone count as empty, so leaving the box must clear the text and forget the id
        // and name kept from the lookup.
        box->setText(QStringLiteral("  "));
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_VERIFY(!box->hasFocus());
        QVERIFY(box->text().isEmpty());
        QVERIFY(form->handler_id.isEmpty());
        QVERIFY(form->handler_name.isEmpty());
        // A name typed and never chosen takes the focus back and is not
        // searched for.
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        // This is the name of a real member of staff, but without a choice from the lookup the
        // form has no id for it, so it is not accepted.
        box->setText(QStringLiteral("陳怡君"));
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_VERIFY(box->hasFocus());
        click(w, "BitBtn3");
        // The list is not even open: the search was refused, which is different from having found
        // nothing.
        QVERIFY(!list_of(form)->is_active());
    }

    // A user whose group is not ADMIN sees only his or her own notes: the
    // handler box holds the name and is locked with its button.
    void non_admin_sees_own_notes()
    {
        login_as(QStringLiteral("cs01"), QStringLiteral("蔡佩珊"), QStringLiteral("客服"));
        ScriptedSeam seam;
        Window w{open_search()};
        auto* form = static_cast<Tc_mark_searchform*>(w.w.data());
        QCOMPARE(child<QLineEdit>(w, "Edit_station1")->text(), QStringLiteral("蔡佩珊"));
        QVERIFY(!child<QLineEdit>(w, "Edit_station1")->isEnabled());
        QVERIFY(!child<QPushButton>(w, "BitBtn_station1")->isEnabled());
        QCOMPARE(form->handler_id, QStringLiteral("cs01"));
        // The button is disabled, so the click must not open the lookup, where another handler
        // could be chosen.
        click(w, "BitBtn_station1");
        QVERIFY(seam.dialogs().isEmpty());
        click(w, "BitBtn3");
        // The fixture has two notes by 蔡佩珊 on this day, and no handler had to be chosen to narrow
        // the list to them.
        QCOMPARE(listed(list_of(form)), (QStringList{"CL003@08:00", "CL002@10:00"}));
        // A group that begins with admin in any case is ADMIN.
        login_as(QStringLiteral("admin"), QStringLiteral("林志明"), QStringLiteral("admin_north"));
        // The first window is still open. The second one follows the new login, while the first
        // was set up for the old one.
        Window w2{open_search()};
        QVERIFY(child<QLineEdit>(w2, "Edit_station1")->isEnabled());
        QVERIFY(child<QLineEdit>(w2, "Edit_station1")->text().isEmpty());
    }

    void search_without_numbers_searches_nothing()
    {
        login_as(QStringLiteral("admin"), QStringLiteral("林志明"), QStringLiteral("ADMIN"));
        ScriptedSeam seam;
        Window w{open_search()};
        child<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
        // Three lines, each of blanks or nothing, leave no number to search for.
        child<QPlainTextEdit>(w, "Memo")->setPlainText(QStringLiteral(" \n \n"));
        click(w, "BitBtn3");
        QVERIFY(seam.texts().isEmpty());
        // An inactive list shows that no query was run. An open list without rows would mean a
        // search that found nothing.
        QVERIFY(!list_of(static_cast<Tc_mark_searchform*>(w.w.data()))->is_active());
        QTRY_VERIFY(child<QPlainTextEdit>(w, "Memo")->hasFocus());
    }

    void search_failure()
    {
        login_as(QStringLiteral("admin"), QStringLiteral("林志明"), QStringLiteral("ADMIN"));
        ScriptedSeam seam;
        Window w{open_search()};
        click(w, "BitBtn3");
        // A search that works comes first, so that the 0 at the end is a change and not the value
        // from opening. Of the nine notes, CL004's of the day before lies outside the period,
        // which leaves 8.
        QCOMPARE(child<QLabel>(w, "Label_num")->text(), QStringLiteral("8"));
        QVERIFY(s_.db->exec(QStringLiteral("ALTER TABLE mark RENAME TO mark_away")));
        click(w, "BitBtn3");
        // The name is put back before the checks, for the same reason as in the log tests: a
        // failed check would leave the table away.
        QVERIFY(s_.db->exec(QStringLiteral("ALTER TABLE mark_away RENAME TO mark")));
        QCOMPARE(seam.texts(), QStringList{Tc_mark_searchform::text_load_failed});
        QCOMPARE(seam.messages().first().title, QStringLiteral("警告"));
        // The count of the earlier search must not stay beside the failure message.
        QCOMPARE(child<QLabel>(w, "Label_num")->text(), QStringLiteral("0"));
    }
};

QTEST_MAIN(tst_contactlog)
#include "tst_contactlog.moc"
