// The latest station messages after login against a test database: when the
// list is shown, which notes it lists and in which order, marking a problem
// shipment read from it, moving through the list in the message detail, and
// a query that cannot run.

#include "appclock.h"
#include "company.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "l_newleavedlg.h"
#include "modules.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "mycommon.h"
#include "recordset.h"
#include "scriptedseam.h"
#include "testserver.h"
#include "trywait.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

// The name of the staff member's station, written to stat and staff by init() and also set as the
// login station. Tests that leave the login alone therefore see notes addressed to this name or to
// all stations.
const QString own_station = QStringLiteral("臺北中山站");

// One note: "subject|ctrname|hours before now|isproblem" (isproblem "2"
// when left out). Every note's text is "內容" + its subject.
using Notes = QStringList;

// Makes an SQL literal by doubling each single quote and wrapping the result in quotes, so A'B
// becomes 'A''B'. The notes go to the database as complete statement text, not as bound values, so
// every text value has to pass through here.
QString sql_text(const QString& s)
{
    QString quoted = s;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Carries neither fractions nor a time zone. The base time has its milliseconds cut off in init(),
// so nothing is lost when a note's date is written this way.
QString stamp(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Reads the display text from the model in its current row order, so a sort made through the
// header shows up in the result, and rows scrolled out of sight are included.
QStringList grid_column(DataGrid* grid, int column)
{
    QStringList values;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        values << grid->model()->index(r, column).data().toString();
    return values;
}

// Aims at the middle of the section, away from the edges where a drag would resize the column. The
// position is in viewport coordinates and the event goes to the header's viewport, because that is
// the widget that receives mouse input in an item view.
void click_title(DataGrid* grid, int column)
{
    QHeaderView* header = grid->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// Searches the whole tree below the parent; both the object name and the type must match. The name
// is logged before null is returned because callers use the result at once.
template <typename T>
T* child(QObject* parent, const char* name)
{
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qWarning("no child %s", name);
    return found;
}

// What a detail dialog shows.
QStringList shown(QDialog* detail)
{
    // The order of this list is relied on: prior_next() takes the entry at 0 as the subject and
    // compares the remaining five, station, author, date, target stations and text, as one block.
    return {child<QLabel>(detail, "Label_subject")->text(), child<QLabel>(detail, "Label_lstation")->text(),
            child<QLabel>(detail, "Label_name")->text(), child<QLabel>(detail, "Label_datestr")->text(),
            child<QPlainTextEdit>(detail, "Memo_sstation")->toPlainText(),
            child<QPlainTextEdit>(detail, "Memo_dialog")->toPlainText()};
}

}  // namespace

// Runs show_latest_messages() against a fresh database for every test row. A test inserts notes,
// queues one handler per expected dialog in a ScriptedSeam, in the order the dialogs will open,
// and then makes the call; the handlers click the buttons and collect what is shown. The checks
// afterwards compare the opened dialogs, the message texts and the state on the server. Login
// values, company values, link state and the application clock are shared by the whole process, so
// init() sets them up before each test.
class tst_app_messages : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    // Owns the connection under test, which is separate from the one the test database uses for
    // its own statements. It is declared after the database so that it is also destroyed first
    // when the object goes away.
    std::unique_ptr<TDataModule1> module_;
    // The instant from which all note ages are counted; the application clock is frozen at the
    // same value.
    QDateTime now_;

    // Needs now_ to be set, so it can only be called after init(). The parts are taken by
    // position: subject, target, age and, optionally, kind.
    void insert(const Notes& notes)
    {
        for (const QString& note : notes) {
            const QStringList p = note.split(QLatin1Char('|'));
            const QString subject = p.at(0);
            // The age may be fractional or negative: 0.5 gives 1800 seconds back, 47.9 gives
            // 172440, and -1 puts the note one hour into the future.
            const QDateTime date = now_.addSecs(-qRound(p.at(2).toDouble() * 3600));
            // All seven values are passed in a single arg() call, which replaces the markers in
            // one pass. A percent sign inside a value, as in the target A%站;, is thus never taken
            // for a marker.
            const QString sql =
                QStringLiteral("INSERT INTO mark (isproblem, \"date\", subject, dialog, ctrname, name, loc_name)"
                               " VALUES (%1, %2, %3, %4, %5, %6, %7)")
                    .arg(sql_text(p.value(3, QStringLiteral("2"))), sql_text(stamp(date)), sql_text(subject),
                         sql_text(QStringLiteral("內容") + subject), sql_text(p.at(1)),
                         sql_text(QStringLiteral("作者") + subject), sql_text(QStringLiteral("站點") + subject));
            QString error;
            QVERIFY2(db_->exec(sql, &error), qPrintable(error));
        }
    }

    // "isread" of the note with that subject, as the server holds it.
    bool read_on_server(const QString& subject)
    {
        // Runs its own query on the application's connection instead of reading the dialog's
        // record set, so it sees what was stored and not merely what the list holds locally.
        QSqlQuery q(module_->ADOConnection.database());
        q.prepare(QStringLiteral("SELECT isread FROM mark WHERE subject = ?"));
        q.addBindValue(subject);
        // A failed query or a missing note also yields false; the warning tells that case apart
        // from a note that is really unread.
        if (!q.exec() || !q.next()) {
            qWarning("no note %s", qPrintable(subject));
            return false;
        }
        return q.value(0).toBool();
    }

    // Changes two fields in a copy of the current values and puts the whole set back, so the other
    // company settings stay as reset_company() left them.
    static void set_options(bool show, int days)
    {
        CompanyValues v = company();
        v.show_login_messages = show;
        v.message_days = days;
        set_company(v);
    }

private slots:
    // Runs once. A failed check here makes Qt Test skip all the test functions, so without a
    // server there is one clear failure carrying the reason.
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        register_modules();
    }

    // Runs before every data row, not just every function, so no note or read mark carries over to
    // the next row.
    void init()
    {
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        // The user of the own station: notes are marked read for the
        // station of his login session.
        QString error;
        // One arg() call fills both %1 places, since it replaces every occurrence of the
        // lowest-numbered marker. The station row and the staff row therefore hold the same name.
        QVERIFY2(db_->exec(QStringLiteral("INSERT INTO stat (stano, station, stattype) VALUES ('TPE', %1, '0');"
                                          "INSERT INTO staff (userid, name, ns_code, station, \"group\", level)"
                                          " VALUES ('tpe01', '陳怡君', 'TPE', %1, 'CLERK', true)")
                               .arg(sql_text(own_station)),
                           &error),
                 qPrintable(error));
        module_ = std::make_unique<TDataModule1>();
        // The login comes before the resets, and the station name and options are set after them;
        // in another order the resets would undo those settings.
        QVERIFY(db_->log_in(module_->ADOConnection, QStringLiteral("tpe01")));
        reset_login_values();
        reset_company();
        login().login_station_name = own_station;
        LinkState::instance().set_online(true);
        set_options(true, 2);
        // Whole seconds, as the server stores the demo's times.
        now_ = QDateTime::currentDateTime();
        now_.setTime(QTime(now_.time().hour(), now_.time().minute(), now_.time().second()));
        freeze_app_clock(now_);
    }

    void cleanup()
    {
        // Also runs after a failed test, so a frozen clock or changed shared values cannot leak
        // into the next one.
        unfreeze_app_clock();
        // The application's connection has to go before the database it is connected to.
        module_.reset();
        db_.reset();
        reset_login_values();
        reset_company();
    }

    // ------------------------------------------------ which notes are listed

    void listed_data()
    {
        QTest::addColumn<QString>("station");
        QTest::addColumn<int>("days");
        QTest::addColumn<Notes>("notes");
        QTest::addColumn<QStringList>("subjects");  // the grid's rows; none: no dialog

        // The login station appears nowhere in the note, so only the all-stations target can bring
        // it into the list.
        QTest::newRow("all stations, for any station")
            << QStringLiteral("花蓮順達代理") << 2 << Notes{"全體|所有站點|1"} << QStringList{"全體"};
        QTest::newRow("a list of stations: listed where the name is in it")
            << own_station << 2 << Notes{"有我|高雄前鎮站;臺北中山站;|1", "無我|高雄前鎮站;桃園分撥中心;|2"}
            << QStringList{"有我"};
        // Whole entries of the list: a longer name that contains the
        // user's is another station.
        QTest::newRow("a longer station name containing the user's")
            << QStringLiteral("中山站") << 2 << Notes{"長名|臺北中山站;|1"} << QStringList{};
        // The first entry ends with the user's station name but is another station; the match has
        // to come from the second, complete entry.
        QTest::newRow("the short name as its own entry beside the longer one")
            << QStringLiteral("中山站") << 2 << Notes{"兩站|臺北中山站;中山站;|1", "長名|臺北中山站;|2"}
            << QStringList{"兩站"};
        // Here the target is a bare name without the closing semicolon. A match on the mere ending
        // would wrongly list the second note as well.
        QTest::newRow("a problem shipment's plain station name")
            << QStringLiteral("中山站") << 2 << Notes{"問題|中山站|1|1", "別站問題|臺北中山站|2|1"}
            << QStringList{"問題"};
        // The target ";" splits into empty entries, which must not count as equal to the empty
        // station name.
        QTest::newRow("a station without a name gets only messages to all stations")
            << QString() << 2 << Notes{"全體|所有站點|1", "空目標|;|1", "別站|高雄前鎮站;|1"}
            << QStringList{"全體"};
        // As a LIKE pattern, A%站 would match all three targets, because % stands for any run of
        // characters, including none. Only the literal name may be found.
        QTest::newRow("% in the station name is no wildcard")
            << QStringLiteral("A%站") << 2 << Notes{"字面|A%站;|1", "別站|AB站;|1", "別站二|A站;|1"}
            << QStringList{"字面"};
        // In a LIKE pattern _ stands for exactly one character, so AB站 is the target that would
        // slip in.
        QTest::newRow("_ in the station name is no wildcard")
            << QStringLiteral("A_站") << 2 << Notes{"字面|A_站;|1", "別站|AB站;|1"} << QStringList{"字面"};
        // Two days are 172800 seconds. The note aged 47.9 hours lies 360 seconds inside that
        // limit, while the one aged 72 hours is a full day beyond it.
        QTest::newRow("two days: three days back is not listed")
            << own_station << 2 << Notes{"三天前|所有站點|72", "將近兩天|所有站點|47.9"}
            << QStringList{"將近兩天"};
        // 71.9 hours are 258840 seconds, just under the 259200 of three days, so the larger
        // setting must let the note in.
        QTest::newRow("three days: three days back is listed")
            << own_station << 3 << Notes{"三天前|所有站點|71.9"} << QStringList{"三天前"};
        QTest::newRow("dated after now is not listed")
            << own_station << 2 << Notes{"未來|所有站點|-1"} << QStringList{};
        // The notes are inserted in the order 30, 0.5 and 6 hours old, which is not the expected
        // order, so a list that merely kept insertion order would fail. The kinds 9 and 3 are
        // recent enough and correctly addressed, and are left out by kind alone.
        QTest::newRow("messages and problem shipments, newest first; no drafts, no contact log")
            << own_station << 2
            << Notes{"舊|所有站點|30|2", "新|臺北中山站;|0.5|1", "草稿|所有站點|5|9", "通聯|臺北中山站;|2|3",
                     "中|臺北中山站;|6|2"}
            << QStringList{"新", "中", "舊"};
        QTest::newRow("nothing found: no dialog")
            << own_station << 2 << Notes{"別站|高雄前鎮站;|1"} << QStringList{};
    }

    void listed()
    {
        QFETCH(QString, station);
        QFETCH(int, days);
        QFETCH(Notes, notes);
        QFETCH(QStringList, subjects);
        insert(notes);
        // Replaces the station set by init(). It has to happen before the call below, which picks
        // the notes for the login station.
        login().login_station_name = station;
        set_options(true, days);

        ScriptedSeam seam;
        QStringList seen;
        QString caption;
        // Runs only if a dialog opens. Otherwise the collected subjects stay empty, which is what
        // the rows without expected subjects compare against.
        seam.on_dialog([&](QDialog* d) {
            caption = d->windowTitle();
            seen = grid_column(child<DataGrid>(d, "DBEh"), 2);
            QTest::mouseClick(child<QPushButton>(d, "BitBtn_close"), Qt::LeftButton);
            return d->result();
        });
        // Finding no notes still counts as success; false is reserved for a query that could not
        // run.
        QVERIFY(show_latest_messages(nullptr));
        QCOMPARE(seam.dialogs(), subjects.isEmpty() ? QStringList{} : QStringList{"l_newleave_dialog"});
        QCOMPARE(seen, subjects);
        if (!subjects.isEmpty())
            QCOMPARE(caption, QStringLiteral("最新留言板"));
        QCOMPARE(seam.texts(), QStringList{});
    }

    // Each row turns off just one of the two conditions, so each is shown to be enough to suppress
    // the list.
    void not_shown_data()
    {
        QTest::addColumn<bool>("option");
        QTest::addColumn<bool>("online");
        QTest::newRow("company option off") << false << true;
        QTest::newRow("offline") << true << false;
    }

    void not_shown()
    {
        QFETCH(bool, option);
        QFETCH(bool, online);
        // This note would be listed under normal settings, so the missing dialog can only come
        // from the option or the link state.
        insert({"全體|所有站點|1"});
        set_options(option, 2);
        LinkState::instance().set_online(online);
        ScriptedSeam seam;
        QVERIFY(show_latest_messages(nullptr));
        QCOMPARE(seam.dialogs(), QStringList{});
        QCOMPARE(seam.texts(), QStringList{});
    }

    // At start-up there is no main window to reconnect from: whatever the
    // failure, the login ends without a message or a question; a lost or
    // busy link leaves the program offline.
    void query_failure_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("online");
        QTest::newRow("no such table") << "DROP TABLE mark" << true;
        QTest::newRow("link lost") << "" << false;
        // A view takes over the table's name and raises the error code of a real statement
        // time-out, so the failure comes at once without waiting. The inserted row is needed
        // because the function is evaluated per row: over an empty table it would not be called
        // and the query would succeed.
        QTest::newRow("statement time-out")
            << "INSERT INTO mark (isproblem, \"date\", subject, dialog, ctrname)"
               " VALUES ('2', localtimestamp - interval '1 hour', '全體', '內容', '所有站點');"
               " ALTER TABLE mark RENAME TO mark_rows;"
               " CREATE FUNCTION mark_timeout() RETURNS boolean LANGUAGE plpgsql AS $$ BEGIN"
               " RAISE EXCEPTION 'canceling statement due to statement timeout' USING ERRCODE = 'query_canceled';"
               " END $$;"
               " CREATE VIEW mark AS SELECT * FROM mark_rows WHERE mark_timeout()"
            << false;
    }

    void query_failure()
    {
        QFETCH(QString, sql);
        QFETCH(bool, online);
        QString error;
        if (sql.isEmpty()) {
            // The window's connection is open and then cut, as a server
            // restart would.
            QVERIFY(module_->ADOConnection.database().isOpen());
            // Ends every other session on this database but spares the one running the statement,
            // so the test database stays usable. The application's side still believes it is
            // connected until its next query.
            QVERIFY(db_->exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                             "WHERE datname = current_database() AND pid <> pg_backend_pid()")));
        } else {
            QVERIFY2(db_->exec(sql, &error), qPrintable(error));
        }
        ScriptedSeam seam;
        QVERIFY(!show_latest_messages(nullptr));
        QCOMPARE(seam.dialogs(), QStringList{});
        QCOMPARE(seam.texts(), QStringList{});
        // Tells the kinds of failure apart: a missing table is an SQL error on a working link and
        // leaves the login online, while a cut link or a time-out switches it offline.
        QCOMPARE(login().login_online.load(), online);
    }

    // ------------------------------------------------------------ the dialog

    void details_mark_read_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("marked");
        QTest::newRow("problem shipment") << "1" << true;
        QTest::newRow("published message") << "2" << false;
    }

    void details_mark_read()
    {
        QFETCH(QString, kind);
        QFETCH(bool, marked);
        // The newest is current when the list opens; the other stays unread.
        insert({QStringLiteral("打開|臺北中山站;|1|") + kind, QStringLiteral("其他|臺北中山站;|2|") + kind});

        ScriptedSeam seam;
        QStringList detail_shows;
        QString detail_caption;
        bool print_enabled = true;
        bool read_while_detail = false;
        // Clicking the detail button opens the second dialog inside this handler, so the next
        // handler runs to its end before the close button is clicked. The handlers are queued in
        // that opening order.
        seam.on_dialog([&](QDialog* d) {
            QTest::mouseClick(child<QPushButton>(d, "BitBtn_detail"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(d, "BitBtn_close"), Qt::LeftButton);
            return d->result();
        });
        seam.on_dialog([&](QDialog* d) {
            detail_shows = shown(d);
            detail_caption = d->windowTitle();
            print_enabled = child<QPushButton>(d, "BitBtn_print")->isEnabled();
            // Asks the server while the detail is still open; a mark written only on closing would
            // be read as false here.
            read_while_detail = read_on_server(QStringLiteral("打開"));
            return int(QDialog::Rejected);
        });
        QVERIFY(show_latest_messages(nullptr));
        QCOMPARE(seam.dialogs(), (QStringList{"l_newleave_dialog", "l_particular_leavedialog"}));
        QCOMPARE(detail_caption, QStringLiteral("詳細留言"));
        QVERIFY(print_enabled);
        // The opened note is one hour old, hence the 3600 seconds. The date is formatted with the
        // program's own function, so the comparison follows its format.
        QCOMPARE(detail_shows, (QStringList{"打開", "站點打開", "作者打開", date_time_text(now_.addSecs(-3600)),
                                            "臺北中山站;", "內容打開"}));
        // Written before the detail opened, and only that row.
        QCOMPARE(read_while_detail, marked);
        QCOMPARE(read_on_server(QStringLiteral("打開")), marked);
        QVERIFY(!read_on_server(QStringLiteral("其他")));
        QCOMPARE(seam.texts(), QStringList{});
    }

    // Presses the detail button twice on the same row, first with the server refusing the update
    // and then with it accepting. The failure must be reported once, must not block the note from
    // opening, and must leave the row open to another attempt.
    void mark_read_fails()
    {
        insert({"問題件|臺北中山站;|1|1"});
        // The trigger fires on updates only, so the list can still be read and just the write of
        // the read mark fails.
        QVERIFY(db_->exec(QStringLiteral(
            "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RAISE EXCEPTION 'refused'; END$$;"
            "CREATE TRIGGER refuse BEFORE UPDATE ON mark FOR EACH ROW EXECUTE FUNCTION refuse()")));

        ScriptedSeam seam;
        // Starts as true so that the final check fails if the handler never gets to record the
        // real value.
        bool local_read_after_failure = true;
        seam.on_dialog([&](QDialog* d) {
            auto* detail = child<QPushButton>(d, "BitBtn_detail");
            QTest::mouseClick(detail, Qt::LeftButton);
            // Looks at the list's own copy of the row. If it were set to read despite the refusal,
            // it would disagree with the server.
            local_read_after_failure = child<RecordSet>(d, "ADOQuery")->field(QStringLiteral("isread")).toBool();
            // Once the server takes it, the next 詳細留言 marks the row.
            db_->exec(QStringLiteral("DROP TRIGGER refuse ON mark"));
            QTest::mouseClick(detail, Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(d, "BitBtn_close"), Qt::LeftButton);
            return d->result();
        });
        // The note opens in both cases.
        seam.on_dialog([](QDialog*) { return int(QDialog::Rejected); });
        // One handler is used up per opened dialog, so the second click on the detail button needs
        // its own.
        seam.on_dialog([](QDialog*) { return int(QDialog::Rejected); });
        QVERIFY(show_latest_messages(nullptr));
        QCOMPARE(seam.dialogs(),
                 (QStringList{"l_newleave_dialog", "l_particular_leavedialog", "l_particular_leavedialog"}));
        QCOMPARE(seam.texts(), QStringList{"保存已讀狀態失敗！！！"});
        QCOMPARE(seam.messages().first().title, QStringLiteral("錯誤"));
        QVERIFY(!local_read_after_failure);
        QVERIFY(read_on_server(QStringLiteral("問題件")));
    }

    void prior_next_data()
    {
        QTest::addColumn<int>("title_clicks");  // on the subject column before 詳細留言
        QTest::addColumn<QStringList>("order");
        // Dates: B newest, then C, then A.
        QTest::newRow("newest first") << 0 << QStringList{"B", "C", "A"};
        // The three orders all differ, so each row proves that the detail walks the list as sorted
        // on screen and not as it was loaded.
        QTest::newRow("subject title clicked: ascending") << 1 << QStringList{"A", "B", "C"};
        QTest::newRow("clicked twice: descending") << 2 << QStringList{"C", "B", "A"};
    }

    void prior_next()
    {
        QFETCH(int, title_clicks);
        QFETCH(QStringList, order);
        insert({"A|所有站點|3", "B|所有站點|1", "C|所有站點|2"});

        ScriptedSeam seam;
        QStringList grid_order;
        QStringList steps;
        // Filled by the first handler and used by the second. The pointer is valid there because
        // the detail opens while the list dialog still exists.
        RecordSet* list = nullptr;
        seam.on_dialog([&](QDialog* d) {
            auto* grid = child<DataGrid>(d, "DBEh");
            list = child<RecordSet>(d, "ADOQuery");
            for (int i = 0; i < title_clicks; ++i)
                click_title(grid, 2);
            grid_order = grid_column(grid, 2);
            QTest::mouseClick(child<QPushButton>(d, "BitBtn_detail"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(d, "BitBtn_close"), Qt::LeftButton);
            return d->result();
        });
        seam.on_dialog([&](QDialog* d) {
            auto step = [&](const char* button) {
                QTest::mouseClick(child<QPushButton>(d, button), Qt::LeftButton);
                const QStringList s = shown(d);
                // The subject shown, and the list's current row with it.
                steps << s.at(0) + QLatin1Char('@') + QString::number(list->record_number());
                // The rest of that row, its date in the program's format.
                const int hours = QStringLiteral("BCA").indexOf(s.at(0)) + 1;
                QCOMPARE(s.mid(1), (QStringList{"站點" + s.at(0), "作者" + s.at(0),
                                                date_time_text(now_.addSecs(-hours * 3600)), "所有站點",
                                                "內容" + s.at(0)}));
            };
            // Starts on the first row, so this step has to stay there. The three steps forward
            // then reach rows 2 and 3 and stay on 3, and the last one returns to 2.
            step("BitBtn_prior");
            step("BitBtn_next");
            step("BitBtn_next");
            step("BitBtn_next");
            step("BitBtn_prior");
            return int(QDialog::Rejected);
        });
        QVERIFY(show_latest_messages(nullptr));
        QCOMPARE(grid_order, order);
        // For the order B, C, A the steps read B@1, C@2, A@3, A@3, C@2: both ends hold without
        // wrapping, and the list's current row moves along with the detail.
        QCOMPARE(steps, (QStringList{order.at(0) + "@1", order.at(1) + "@2", order.at(2) + "@3",
                                     order.at(2) + "@3", order.at(1) + "@2"}));
    }

    void hint_follows_current_row()
    {
        insert({"新|所有站點|1", "舊|所有站點|2"});
        ScriptedSeam seam;
        // The checks sit in a lambda of their own because a failing QTRY_COMPARE executes a plain
        // return, which would not compile in a handler that returns an int. After a failure the
        // handler still goes on to close the dialog.
        const auto check = [](QDialog* d) {
            auto* grid = child<DataGrid>(d, "DBEh");
            // Retries while events are processed, so the hint may be updated with a delay after
            // the row changes.
            QTRY_COMPARE(grid->toolTip(), QStringLiteral("內容新"));
            // Rows count from 0 here, so this selects the second, older note; record_number() in
            // prior_next() counts from 1.
            child<RecordSet>(d, "ADOQuery")->set_current(1);
            QTRY_COMPARE(grid->toolTip(), QStringLiteral("內容舊"));
        };
        seam.on_dialog([&](QDialog* d) {
            check(d);
            QTest::mouseClick(child<QPushButton>(d, "BitBtn_close"), Qt::LeftButton);
            return d->result();
        });
        QVERIFY(show_latest_messages(nullptr));
        QVERIFY(!QTest::currentTestFailed());
    }
};

// Supplies main() with an application object and runs the private slots. The moc file has to be
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(tst_app_messages)
#include "tst_app_messages.moc"
