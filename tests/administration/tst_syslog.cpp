// The system log monitor against the test network, after a real login of
// the administrator ADM (finance centre NA2): the menu item, the window as
// shown, the station and user fixed by the login's station type and group,
// the two queries with their bound values, the lookups, the leave checks of
// the fields, Enter, and failures of the server. The program clock stands at
// 2024-05-10 07:00, so the period shown is 2024-05-09 07:00 to 2024-05-10
// 07:00.

#include "administration_module.h"
#include "appclock.h"
#include "bsystem_managefrm.h"
#include "datagrid.h"
#include "datetimepicker_new.h"
#include "formregistry.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "lookupreturn.h"
#include "mainfrm.h"
#include "mainmenu.h"
#include "mdihost.h"
#include "recordset.h"
#include "search_basicdlg.h"
#include "statformparts.h"
#include "testserver.h"
#include "teststation.h"
#include "trywait.h"
#include "typetext.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Looks a widget or data object up by its object name anywhere below the parent, not just among
// its direct children. The type must fit as well: a widget of that name but another class counts
// as not found.
template <class T>
T* child(const QObject* parent, const QString& name)
{
    T* found = parent ? parent->findChild<T*>(name) : nullptr;
    // A null parent ends here too, as when open_window() gave nothing. Most callers use the result
    // unchecked, so this line in the test log is what names the widget concerned.
    if (!found)
        qWarning("no %s", qPrintable(name));
    return found;
}

// The log rows and the expected period are laid around this moment to the second. Moving it means
// moving the times in log_rows and the dates in window_as_shown() as well.
const QDateTime now_at(QDate(2024, 5, 10), QTime(7, 0));

// The log: L1 and L5 are the period's first and last second, L6 and L7 a
// second outside it; L5 spells its user and station in lower case; L8 has
// quotes, "%" and "_" in its kind, user and waybill.
const char* const log_rows = R"(
INSERT INTO sysname (name) VALUES ('改單'), ('刪單'), ('引號''%_');
INSERT INTO log (datetm, name, userid, jobno, loc_code, descriptio, network) VALUES
 ('2024-05-09 07:00:00', '改單', 'CLK', 'J001', 'NA0', 'L1', 'na'),
 ('2024-05-09 12:00:00', '刪單', 'CLK', 'J002', 'NA0', 'L2', 'na'),
 ('2024-05-09 13:00:00', '改單', 'ADM', 'J003', 'NA2', 'L3', 'na'),
 ('2024-05-09 14:00:00', '折讓', 'CEN', 'J001', 'NA2', 'L4', 'na'),
 ('2024-05-10 07:00:00', '改單', 'clk', 'J004', 'na0', 'L5', 'na'),
 ('2024-05-09 06:59:59', '改單', 'CLK', 'J005', 'NA0', 'L6', 'na'),
 ('2024-05-10 07:00:01', '改單', 'CLK', 'J006', 'NA0', 'L7', 'na'),
 ('2024-05-09 15:00:00', '引號''%_', 'A_M', 'J''007', 'NA0', 'L8', 'na'),
 ('2024-05-09 16:00:00', '改單', 'ADM', 'J008', 'NA0', 'L9', 'na'))";

// The rows of the list by their description (L1 …), in the list's order.
QStringList found(const QWidget* w)
{
    // An inactive record set gives an empty list, the same as a query without rows. Tests that
    // must tell the two apart need another check, such as the text of Label_count or the messages.
    QStringList out;
    const RecordSet* rows = child<RecordSet>(w, "ADOQuery");
    for (int row = 0; rows && rows->is_active() && row < rows->record_count(); ++row)
        out << rows->value(row, QStringLiteral("descriptio")).toString();
    return out;
}

// Takes the list by value, so the caller's own list keeps its order. It serves the comparisons in
// which the order of the rows or items is not part of the test.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Focus checks need this first: QApplication::focusWidget() reports a widget only while a window
// of the program is active. The window activated is the top-level one around the given widget.
bool activate(QWidget* w)
{
    QApplication::setActiveWindow(w->window());
    return QTest::qWaitForWindowActive(w->window());
}

// A logged-in program: start-up with a login, then the main window shown.
// The test's own database, dropped after the program that used it.
struct OwnDatabase {
    TestDatabase db;
};

// The order of the bases matters. Bases are destroyed from last to first, so the program goes
// before its database. As a member of Session the database would go first, since members are
// destroyed before bases, and the program would still be running on it.
struct Session : OwnDatabase, ProgramSession {
    // Hides the base's start() and passes in the database of this same object, so a session cannot
    // be started on another one by this call.
    bool start(ScriptedSeam& seam, const Attempt& attempt) { return ProgramSession::start(db, seam, attempt); }
};

// Owns a window a test opens; it closes as the program closes it.
struct Window {
    // The pointer clears itself when the widget is deleted elsewhere. That lets the destructor
    // tell a window which is already gone from one it still has to close.
    QPointer<QWidget> w;
    ~Window()
    {
        if (w)
            w->close();
        // A window that deletes itself on closing only posts that deletion. Sending the deferred
        // deletes here carries it out now, so no window is left over for the next test to meet.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // After a deletion above the pointer is null and this does nothing. A window that was only
        // hidden by close(), or refused to close, is deleted here.
        delete w.data();
    }
    QWidget* operator->() const { return w; }
    operator QWidget*() const { return w; }
};

}  // namespace

// One program and one database serve all the tests, which Qt Test runs in the order of their
// declaration. init() puts back only the login values, so a test that changes the database must
// undo it itself. A slot ending in _data supplies the rows for the slot of the same name, which
// then runs once for each row with init() before it. The usual path is: set the login, open a
// window, deliver choices, query, and compare the list and its count.
class tst_syslog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        // Clears the login state before the real login, so that the flags checked below tell of
        // this login.
        reset_login_state();
        session_ = std::make_unique<Session>();
        QVERIFY2(session_->db.ok(), qPrintable(session_->db.error()));
        QString error;
        // The rows go in before the program starts, and as UTF-8, because the kinds are Chinese
        // text. Three kinds are added to sysname here; the other three expected in
        // window_as_shown() have to be in the test database already.
        QVERIFY2(session_->db.exec(QString::fromUtf8(log_rows), &error), qPrintable(error));
        ScriptedSeam seam;
        QVERIFY(session_->start(seam, {"ADM", "adm1"}));
        QVERIFY(login().login_ok && login().login_online);
        // Taken right after the login and by value, because the tests overwrite the shared login
        // values in place. init() goes back to this copy.
        admin_ = copy_of(login());
        // The clock is stopped only after the login, so the login itself runs on the real time and
        // the windows opened later read now_at.
        freeze_app_clock(now_at);
    }

    void cleanupTestCase()
    {
        // The program ends while the clock still stands, and its database is dropped with it.
        session_.reset();
        unfreeze_app_clock();
    }

    // Every test starts as the administrator who logged in.
    void init()
    {
        // A reference to the program's own login values, not a copy: these assignments are what
        // the next window opened will read. They also undo what a test left behind when a failed
        // check made it return early.
        LoginValues& l = login();
        l.login_userid = admin_.userid;
        l.login_username = admin_.username;
        l.login_group = admin_.group;
        l.login_station_code = admin_.station_code;
        l.login_station_name = admin_.station_name;
        l.login_station_type = admin_.station_type;
    }

    // 系統監控 is enabled for the administrator and opens the monitor as a
    // window of the main window.
    void menu_opens_the_monitor()
    {
        // Declared before the window here and in the other tests, so it is destroyed after it.
        // Whatever the window asks or reports while closing still reaches the seam.
        ScriptedSeam seam;
        Tmainform* main = session_->window.get();
        QVERIFY(main->menu->item_visible(QStringLiteral("N106")));
        QVERIFY(main->menu->item_enabled(QStringLiteral("N106")));
        main->menu->item(QStringLiteral("N106"))->trigger();
        QMdiSubWindow* sub = main->MdiArea->activeSubWindow();
        QVERIFY(sub && sub->widget());
        // Takes the inner widget, not the subwindow around it. From here on the window is closed
        // at the end of the test even if one of the checks below fails.
        Window w{sub->widget()};
        QCOMPARE(w->objectName(), QStringLiteral("bsystem_manageform"));
        QCOMPARE(w->windowTitle(), QStringLiteral("系統監控"));
        QVERIFY(seam.texts().isEmpty());
    }

    void window_as_shown()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        QVERIFY(w.w);
        auto* pages = child<QTabWidget>(w, "PageControl1");
        QCOMPARE(pages->currentIndex(), 0);
        QCOMPARE(pages->tabText(0), QStringLiteral("按操作時間查詢"));
        QCOMPARE(pages->tabText(1), QStringLiteral("按運單號碼查詢"));
        QCOMPARE(child<QPushButton>(w, "BitBtn1")->text(), QStringLiteral("查詢"));

        // Yesterday to today, both at the time now.
        auto* date1 = child<tdateTimePicker_new>(w, "DateTime1");
        // Date and time stand in two pickers. period_value() joins them: 2024-05-09 from the first
        // and 07:00 from the second give the start of the period.
        auto* time1 = child<tdateTimePicker_new>(w, "Time1");
        QCOMPARE(date1->displayFormat(), QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(time1->displayFormat(), QStringLiteral("HH:mm"));
        QCOMPARE(statform::period_value(date1, time1), QDateTime(QDate(2024, 5, 9), QTime(7, 0)));
        QCOMPARE(statform::period_value(child<tdateTimePicker_new>(w, "DateTime2"),
                                        child<tdateTimePicker_new>(w, "Time2")),
                 now_at);

        // An empty kind first, then every kind the server knows.
        auto* kinds = child<QComboBox>(w, "ComboBox_type");
        QStringList items;
        for (int i = 0; i < kinds->count(); ++i)
            items << kinds->itemText(i);
        QVERIFY(!items.isEmpty());
        // takeFirst() also removes the empty item, so the comparison below covers the kinds from
        // the server alone. They are sorted on both sides, which leaves the order in the box open.
        QCOMPARE(items.takeFirst(), QString());
        // Sees the kind with quote, "%" and "_" as plain text: the doubled quote in log_rows is
        // SQL spelling and stands for a single one.
        QCOMPARE(sorted(items), sorted({"改單", "刪單", "引號'%_", "折讓", "提單刪除", "收件入庫刪除"}));
        QCOMPARE(kinds->currentText(), QString());

        // The grid's columns in order, with their titles.
        auto* grid = child<DataGrid>(w, "DBEh");
        const QStringList fields = {"DATETM", "NAME", "USERID", "JOBNO", "loc_code", "DESCRIPTIO", "network"};
        const QStringList titles = {"操作時間", "類型", "用戶ID", "運單號碼", "站點", "備注", "網絡代號"};
        // Compared before the loop, since the loop reads the columns by index up to the number
        // expected. The field names are compared with their case, so "DATETM" and "datetm" would
        // differ.
        QCOMPARE(grid->column_count(), fields.size());
        for (int i = 0; i < fields.size(); ++i) {
            QCOMPARE(grid->column(i).field, fields.at(i));
            QCOMPARE(grid->column(i).title, titles.at(i));
        }

        // The list window's EXCEL and 關閉, its search over the waybill
        // number, and the count.
        for (const char* b : {"BitBtn_add", "BitBtn_save", "BitBtn_edit", "BitBtn_delete", "BitBtn_print"})
            QVERIFY2(child<QPushButton>(w, b)->isHidden(), b);
        for (const char* b : {"BitBtn_excel", "BitBtn_close"})
            QVERIFY2(!child<QPushButton>(w, b)->isHidden(), b);
        QCOMPARE(child<QRadioButton>(w, "Radio_1")->text(), QStringLiteral("運單號碼"));
        QVERIFY(!child<QRadioButton>(w, "Radio_1")->isHidden());
        for (int i = 2; i <= 7; ++i)
            QVERIFY(child<QRadioButton>(w, QStringLiteral("Radio_%1").arg(i))->isHidden());
        QCOMPARE(child<QLabel>(w, "Label106")->text(), QStringLiteral("共查到      筆數據"));
        QVERIFY(!child<QLabel>(w, "Label_count")->isHidden());
        QVERIFY(seam.texts().isEmpty());
    }

    void fixed_fields_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("station_free");
        QTest::addColumn<bool>("user_free");
        // The rows vary the two inputs separately. Types 2 and 4 free the station, while 0, 1 and
        // 3 fix it. A group frees the user when it begins with "admin" in any case: admin01 and
        // Admin_area do, ADMI is too short and XADMIN has a letter before it.
        QTest::newRow("ADMIN at a finance centre") << "ADMIN" << "2" << true << true;
        QTest::newRow("admin01 at a network centre") << "admin01" << "4" << true << true;
        QTest::newRow("Admin_area at an own station") << "Admin_area" << "0" << false << true;
        QTest::newRow("ADMI at a finance centre") << "ADMI" << "2" << true << false;
        QTest::newRow("XADMIN at a hub") << "XADMIN" << "1" << false << false;
        QTest::newRow("CLERK at an agent") << "CLERK" << "3" << false << false;
        // The station type is compared without its surrounding blanks, so " 2 " frees the station
        // just as "2" does.
        QTest::newRow("type with blanks") << "CLERK" << " 2 " << true << false;
    }

    // Only the centres' users may choose a station, only the administrator
    // groups a user; a fixed field shows the login's own and is disabled.
    void fixed_fields()
    {
        QFETCH(QString, group);
        QFETCH(QString, type);
        QFETCH(bool, station_free);
        QFETCH(bool, user_free);
        LoginValues& l = login();
        // Set before open_window(), because the window takes over the login's station and user
        // while it opens.
        l.login_group = group;
        l.login_station_type = type;
        ScriptedSeam seam;
        Window w{open_window()};
        auto* form = qobject_cast<Tbsystem_manageform*>(w.w);
        QVERIFY(form);
        QCOMPARE(child<QLineEdit>(w, "Edit_stano")->isEnabled(), station_free);
        QCOMPARE(child<QPushButton>(w, "BitBtn_stano")->isEnabled(), station_free);
        QCOMPARE(child<QLineEdit>(w, "Edit_userid")->isEnabled(), user_free);
        QCOMPARE(child<QPushButton>(w, "BitBtn_userid")->isEnabled(), user_free);
        // The edit shows the name while form->stano holds the code, and the queries restrict by
        // the code. With a fixed station the two are 甲中心 and NA2, both from the login that init()
        // restored.
        QCOMPARE(child<QLineEdit>(w, "Edit_stano")->text(), station_free ? QString() : QStringLiteral("甲中心"));
        QCOMPARE(form->stano, station_free ? QString() : QStringLiteral("NA2"));
        QCOMPARE(child<QLineEdit>(w, "Edit_userid")->text(), user_free ? QString() : QStringLiteral("管理員"));
        QCOMPARE(form->userid, user_free ? QString() : QStringLiteral("ADM"));
    }

    void query_by_time_data()
    {
        QTest::addColumn<QString>("userid");  // the login's, with its group and station
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("chosen_station");  // code, name
        QTest::addColumn<QStringList>("chosen_user");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("rows");

        // An empty list means that nothing is delivered to the field, which then stays as the
        // login set it up: empty when free, the login's own when fixed.
        const QStringList none;
        // Both ends of the period included, in time order.
        QTest::newRow("administrator, everything")
            << "ADM" << "ADMIN" << "NA2" << "2" << none << none << ""
            << QStringList{"L1", "L2", "L3", "L4", "L8", "L9", "L5"};
        QTest::newRow("one station, without regard to case")
            << "ADM" << "ADMIN" << "NA2" << "2" << QStringList{"NA0", "甲站"} << none << ""
            << QStringList{"L1", "L2", "L8", "L9", "L5"};
        QTest::newRow("one user, without regard to case")
            << "ADM" << "ADMIN" << "NA2" << "2" << none << QStringList{"CLK", "收件員"} << ""
            << QStringList{"L1", "L2", "L5"};
        // Equality: "_" is no wildcard, so A_M is not ADM and ADM not A_M.
        QTest::newRow("a user id with _") << "ADM" << "ADMIN" << "NA2" << "2" << none << QStringList{"A_M", "甲"}
                                          << "" << QStringList{"L8"};
        QTest::newRow("a user id like it") << "ADM" << "ADMIN" << "NA2" << "2" << none << QStringList{"ADM", "管理員"}
                                           << "" << QStringList{"L3", "L9"};
        // Five rows outside or inside the period besides these have another kind or another time:
        // L6 and L7 are 改單 too, but the period drops them.
        QTest::newRow("one kind") << "ADM" << "ADMIN" << "NA2" << "2" << none << none << "改單"
                                  << QStringList{"L1", "L3", "L9", "L5"};
        QTest::newRow("a kind with quotes, % and _")
            << "ADM" << "ADMIN" << "NA2" << "2" << none << none << "引號'%_" << QStringList{"L8"};
        QTest::newRow("station, user and kind")
            << "ADM" << "ADMIN" << "NA2" << "2" << QStringList{"NA0", "甲站"} << QStringList{"CLK", "收件員"}
            << "刪單" << QStringList{"L2"};
        // The login fixes the station and the user.
        QTest::newRow("a clerk sees his own entries at his station")
            << "CLK" << "CLERK" << "NA0" << "0" << none << none << "" << QStringList{"L1", "L2", "L5"};
        // The only entry of CEN is L4, and that is at NA2. With NA0 chosen the list is therefore
        // empty, which shows that the user stays fixed while the station changes.
        QTest::newRow("a centre's user chooses the station, not the user")
            << "CEN" << "CENTER" << "NA2" << "2" << QStringList{"NA0", "甲站"} << none << "" << QStringList{};
        QTest::newRow("a centre's user at his own centre")
            << "CEN" << "CENTER" << "NA2" << "2" << QStringList{"NA2", "甲中心"} << none << ""
            << QStringList{"L4"};
        // The reverse case: the station is fixed to NA0 by type 0 and the group leaves the user
        // free to choose.
        QTest::newRow("an administrator of an own station")
            << "ADM" << "ADMIN" << "NA0" << "0" << none << QStringList{"CLK", "收件員"} << ""
            << QStringList{"L1", "L2", "L5"};
    }

    void query_by_time()
    {
        QFETCH(QString, userid);
        QFETCH(QString, group);
        QFETCH(QString, station);
        QFETCH(QString, type);
        QFETCH(QStringList, chosen_station);
        QFETCH(QStringList, chosen_user);
        QFETCH(QString, kind);
        QFETCH(QStringList, rows);
        LoginValues& l = login();
        l.login_userid = userid;
        // The shown names are made up from the codes, as "CLK名", and match nothing in the log. A
        // query that used the name in the edit instead of the code would find no rows for the
        // clerk.
        l.login_username = userid + QStringLiteral("名");
        l.login_group = group;
        l.login_station_code = station;
        l.login_station_name = station + QStringLiteral("名");
        l.login_station_type = type;
        ScriptedSeam seam;
        Window w{open_window()};
        // Hands over code and name as the lookup's return would, without opening the dialog. The
        // window must be open by then to receive them; 941 is its code for the station, 942 for
        // the user.
        if (!chosen_station.isEmpty())
            QVERIFY(lookup_return::deliver(941, {chosen_station.at(0), chosen_station.at(1)}));
        if (!chosen_user.isEmpty())
            QVERIFY(lookup_return::deliver(942, {chosen_user.at(0), chosen_user.at(1)}));
        // Sets the text of the box without choosing an item, so the query has to work from the
        // text.
        child<QComboBox>(w, "ComboBox_type")->setEditText(kind);
        QTest::mouseClick(child<QPushButton>(w, "BitBtn1"), Qt::LeftButton);
        QCOMPARE(found(w), rows);
        QCOMPARE(child<QLabel>(w, "Label_count")->text(), QString::number(rows.size()));
        QVERIFY(seam.texts().isEmpty());
    }

    // A field chosen and then emptied no longer restricts; a text typed
    // over the chosen name restricts by the chosen code, never by the text.
    void emptied_and_typed_fields()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        QVERIFY(activate(w));
        auto* form = qobject_cast<Tbsystem_manageform*>(w.w);
        QVERIFY(lookup_return::deliver(942, {QStringLiteral("CLK"), QStringLiteral("收件員")}));
        auto* user = child<QLineEdit>(w, "Edit_userid");
        user->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), user);
        // Setting the text alone leaves the remembered code in place. The Tab that follows makes
        // the field check itself on leaving, and that is where form->userid is emptied.
        user->setText(QStringLiteral("  "));
        QTest::keyClick(user, Qt::Key_Tab);
        QTRY_VERIFY(QApplication::focusWidget() != user);
        QCOMPARE(form->userid, QString());
        form->BitBtn1Click();
        // Seven of the nine log rows lie in the period; L6 and L7 do not. Other tests count on the
        // same number.
        QCOMPARE(found(w).size(), 7);

        QVERIFY(lookup_return::deliver(942, {QStringLiteral("CEN"), QStringLiteral("會計員")}));
        // The text is now the name of CLK while the remembered code is CEN. The query is called
        // directly and the field is not left, so no leave check steps in. L4 is the one row of
        // CEN; going by the text would not give it.
        user->setText(QStringLiteral("收件員"));
        form->BitBtn1Click();
        QCOMPARE(found(w), QStringList{"L4"});
    }

    void query_by_waybills_data()
    {
        QTest::addColumn<QString>("userid");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QStringList>("rows");  // sorted
        // Any time: J005 lies before the period. Lines are trimmed, blank
        // ones skipped, repeated ones asked once.
        QTest::newRow("several numbers")
            << "ADM" << "ADMIN" << "2" << "J001\n\n  J003 \r\nJ005\nJ001\n" << QStringList{"L1", "L3", "L4", "L6"};
        QTest::newRow("a number with a quote") << "ADM" << "ADMIN" << "2" << "J'007" << QStringList{"L8"};
        // Read as patterns, "J00%" and "J00_" would each match the eight numbers J001 to J008 that
        // the log holds without a quote. Compared for equality they match none.
        QTest::newRow("a pattern is no number") << "ADM" << "ADMIN" << "2" << "J00%\nJ00_" << QStringList{};
        // The login's fixed station and user hold for this page too.
        QTest::newRow("a clerk sees only his own") << "CLK" << "CLERK" << "0" << "J001\nJ003\nJ002"
                                                   << QStringList{"L1", "L2"};
        QTest::newRow("a centre's user sees only his own")
            << "CEN" << "CENTER" << "2" << "J001\nJ003" << QStringList{"L4"};
    }

    void query_by_waybills()
    {
        QFETCH(QString, userid);
        QFETCH(QString, group);
        QFETCH(QString, type);
        QFETCH(QString, memo);
        QFETCH(QStringList, rows);
        LoginValues& l = login();
        l.login_userid = userid;
        l.login_group = group;
        l.login_station_type = type;
        // The station has to fit the user: CLK has his entries at NA0, and with station type 0 the
        // login's station restricts the query.
        l.login_station_code = userid == QLatin1String("CLK") ? QStringLiteral("NA0") : QStringLiteral("NA2");
        ScriptedSeam seam;
        Window w{open_window()};
        // The page in front decides which of the two queries 查詢 runs, so it is changed before the
        // click.
        child<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
        child<QPlainTextEdit>(w, "Memo")->setPlainText(memo);
        QTest::mouseClick(child<QPushButton>(w, "BitBtn1"), Qt::LeftButton);
        // Sorted because this page's test fixes which rows are found and not their order.
        QCOMPARE(sorted(found(w)), rows);
        QCOMPARE(child<QLabel>(w, "Label_count")->text(), QString::number(rows.size()));
        QVERIFY(seam.texts().isEmpty());
    }

    // A memo without a number asks nothing: the focus goes into it.
    void blank_memo_queries_nothing()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        QVERIFY(activate(w));
        auto* form = qobject_cast<Tbsystem_manageform*>(w.w);
        // A first query fills the list, so that the checks at the end can tell "nothing was asked"
        // from "asked and found nothing": the 7 rows and their count must still stand.
        form->BitBtn1Click();
        QCOMPARE(found(w).size(), 7);
        child<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
        auto* memo = child<QPlainTextEdit>(w, "Memo");
        memo->setPlainText(QStringLiteral("  \n\n \t \n"));
        // Moves the focus away from the memo first. Otherwise the check below could pass without
        // the query having put it there.
        child<QPushButton>(w, "BitBtn1")->setFocus();
        form->BitBtn1Click();
        QTRY_COMPARE(QApplication::focusWidget(), memo);
        QCOMPARE(found(w).size(), 7);
        QCOMPARE(child<QLabel>(w, "Label_count")->text(), QStringLiteral("7"));
        QVERIFY(seam.texts().isEmpty());
    }

    // The log unreadable: 0 rows, the grid emptied, and the message.
    void query_failure()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        auto* form = qobject_cast<Tbsystem_manageform*>(w.w);
        form->BitBtn1Click();
        QCOMPARE(child<QLabel>(w, "Label_count")->text(), QStringLiteral("7"));
        QString error;
        QVERIFY2(session_->db.exec(QStringLiteral("ALTER TABLE log RENAME TO log_away"), &error), qPrintable(error));
        form->BitBtn1Click();
        // The table gets its name back before the checks. A failed check returns from the test at
        // once, and the later tests would then find no log table.
        QVERIFY2(session_->db.exec(QStringLiteral("ALTER TABLE log_away RENAME TO log"), &error), qPrintable(error));
        QCOMPARE(seam.texts(), QStringList{"無法獲取數據！！！"});
        QCOMPARE(seam.messages().first().title, QStringLiteral("錯誤"));
        QCOMPARE(child<QLabel>(w, "Label_count")->text(), QStringLiteral("0"));
        // Holds for a closed record set as well as for an open one without rows.
        QVERIFY(found(w).isEmpty());
    }

    // Without the kinds the box keeps only its empty item, which can be
    // left.
    void kinds_unreadable()
    {
        QString error;
        // Renamed before the window opens, because the kinds are read while it opens. The name is
        // restored straight afterwards, ahead of the checks, so a failure here does not reach
        // other tests.
        QVERIFY2(session_->db.exec(QStringLiteral("ALTER TABLE sysname RENAME TO sysname_away"), &error),
                 qPrintable(error));
        ScriptedSeam seam;
        Window w{open_window()};
        QVERIFY2(session_->db.exec(QStringLiteral("ALTER TABLE sysname_away RENAME TO sysname"), &error),
                 qPrintable(error));
        QVERIFY(w.w);
        QCOMPARE(seam.texts(), QStringList{"無法獲取sysname的資料！！！"});
        auto* kinds = child<QComboBox>(w, "ComboBox_type");
        QCOMPARE(kinds->count(), 1);
        QCOMPARE(kinds->itemText(0), QString());
        QVERIFY(activate(w));
        kinds->setFocus();
        // In an editable combo box the focus may be reported for the box or for its inner line
        // edit. Both are accepted here and in the other tests of this box.
        QTRY_VERIFY(kinds->hasFocus() || kinds->lineEdit()->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(QApplication::focusWidget() != kinds && QApplication::focusWidget() != kinds->lineEdit());
    }

    void leave_checks_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("caller_code");
        QTest::addColumn<QString>("message");
        QTest::newRow("station") << "Edit_stano" << 941 << "站點不存在！！！";
        QTest::newRow("user") << "Edit_userid" << 942 << "用戶不存在！！！";
    }

    // A name typed without the lookup is refused on leaving the field and
    // the focus stays; the chosen name passes, trimmed; an emptied field
    // forgets the chosen code.
    void leave_checks()
    {
        QFETCH(QString, edit);
        QFETCH(int, caller_code);
        QFETCH(QString, message);
        ScriptedSeam seam;
        Window w{open_window()};
        QVERIFY(activate(w));
        auto* form = qobject_cast<Tbsystem_manageform*>(w.w);
        // Reads the form's value anew at each call, so the same lambda serves before and after the
        // code changes.
        const auto code = [&] { return edit == QLatin1String("Edit_stano") ? form->stano : form->userid; };
        auto* e = child<QLineEdit>(w, edit);
        e->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), e);
        // 甲站 is the real name of station NA0, yet it is refused: typing a name sets no code, and
        // the field goes by that.
        type_text(e, QStringLiteral("甲站"));
        QTest::keyClick(e, Qt::Key_Tab);
        QTRY_COMPARE(seam.texts(), QStringList{message});
        QCOMPARE(seam.messages().first().title, QStringLiteral("警告"));
        QTRY_COMPARE(QApplication::focusWidget(), e);

        // C1 is deliberately not the code NA0 that the lookup gives for 甲站. Finding C1 further
        // down shows that the code delivered is kept and not looked up again from the name.
        QVERIFY(lookup_return::deliver(caller_code, {QStringLiteral("C1"), QStringLiteral("甲站")}));
        e->setText(QStringLiteral(" 甲站 "));
        // Drops the warning from the first part, so that the empty check below speaks of this Tab
        // alone.
        seam.clear();
        QTest::keyClick(e, Qt::Key_Tab);
        QTRY_VERIFY(QApplication::focusWidget() != e);
        QVERIFY(seam.texts().isEmpty());
        QCOMPARE(e->text(), QStringLiteral("甲站"));
        QCOMPARE(code(), QStringLiteral("C1"));

        e->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), e);
        e->setText(QStringLiteral("  "));
        QTest::keyClick(e, Qt::Key_Tab);
        QTRY_VERIFY(QApplication::focusWidget() != e);
        QVERIFY(seam.texts().isEmpty());
        QCOMPARE(code(), QString());
    }

    void kind_must_be_an_item_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("may_leave");
        QTest::addColumn<QString>("after");
        QTest::newRow("an item") << "刪單" << true << "刪單";
        QTest::newRow("an item with blanks") << " 改單 " << true << "改單";
        QTest::newRow("empty") << "" << true << "";
        // "改" is the beginning of the item 改單 but not an item, so a partial match must not count.
        // The text is kept as typed.
        QTest::newRow("not an item") << "改" << false << "改";
    }

    void kind_must_be_an_item()
    {
        QFETCH(QString, typed);
        QFETCH(bool, may_leave);
        QFETCH(QString, after);
        ScriptedSeam seam;
        Window w{open_window()};
        QVERIFY(activate(w));
        auto* kinds = child<QComboBox>(w, "ComboBox_type");
        kinds->setFocus();
        QTRY_VERIFY(kinds->lineEdit()->hasFocus() || kinds->hasFocus());
        kinds->setEditText(typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (may_leave) {
            QTRY_VERIFY(QApplication::focusWidget() != kinds && QApplication::focusWidget() != kinds->lineEdit());
        } else {
            // The focus is in the box before the Tab as well, so the check below could pass too
            // early. The pause gives a late change of focus time to happen.
            QTest::qWait(50);
            QTRY_VERIFY(QApplication::focusWidget() == kinds || QApplication::focusWidget() == kinds->lineEdit());
        }
        QCOMPARE(kinds->currentText(), after);
        // Covers the refused case too: unlike the station and user fields, the kind box holds the
        // focus without a message.
        QVERIFY(seam.texts().isEmpty());
    }

    void lookups_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("by_key");  // F4, else "..."
        QTest::addColumn<int>("list_kind");
        QTest::addColumn<int>("caller_code");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("station by F4") << "Edit_stano" << true << 1 << 941 << "NA0" << "甲站";
        QTest::newRow("station by ...") << "Edit_stano" << false << 1 << 941 << "NA1" << "甲分撥";
        // The user list is the login station's.
        QTest::newRow("user by F4") << "Edit_userid" << true << 2 << 942 << "CEN" << "會計員";
        QTest::newRow("user by ...") << "Edit_userid" << false << 2 << 942 << "ADM" << "管理員";
    }

    // The lookup of the field's list for this window's caller code; the row
    // chosen comes back into the edit and the remembered values, and the
    // focus back into the edit.
    void lookups()
    {
        QFETCH(QString, edit);
        QFETCH(bool, by_key);
        QFETCH(int, list_kind);
        QFETCH(int, caller_code);
        QFETCH(QString, code);
        QFETCH(QString, name);
        ScriptedSeam seam;
        Window w{open_window()};
        QVERIFY(activate(w));
        auto* form = qobject_cast<Tbsystem_manageform*>(w.w);
        auto* e = child<QLineEdit>(w, edit);
        e->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), e);
        // Carried out of the handler because the dialog is there only while the handler runs, and
        // a Qt Test check cannot stand in a lambda that returns a value. A -1 left over means that
        // no lookup with a list came up.
        int seen_kind = -1;
        int seen_code = -1;
        seam.on_dialog([&](QDialog* d) {
            auto* lookup = qobject_cast<Tsearch_basicdialog*>(d);
            if (!lookup || !lookup->list())
                return int(QDialog::Rejected);
            seen_kind = lookup->list_kind;
            seen_code = lookup->caller_code;
            // The column is called stano in both lists: in the user list it holds the user's code,
            // such as CEN. A code that is not in the list rejects the dialog, and the comparisons
            // after it then fail.
            if (!lookup->list()->locate(QStringLiteral("stano"), code))
                return int(QDialog::Rejected);
            lookup->return_choice();
            return int(QDialog::Accepted);
        });
        // The two ways differ in where the focus is: F4 leaves it in the edit, while a click may
        // take it to the button. In both cases it has to end up in the edit.
        if (by_key)
            QTest::keyClick(e, Qt::Key_F4);
        else
            QTest::mouseClick(child<QPushButton>(w, edit == QLatin1String("Edit_stano") ? "BitBtn_stano"
                                                                                      : "BitBtn_userid"),
                              Qt::LeftButton);
        QCOMPARE(seam.dialogs().size(), 1);
        QCOMPARE(seen_kind, list_kind);
        QCOMPARE(seen_code, caller_code);
        QCOMPARE(e->text(), name);
        const bool station_field = edit == QLatin1String("Edit_stano");
        QCOMPARE(station_field ? form->stano : form->userid, code);
        QCOMPARE(station_field ? form->station : form->username, name);
        QTRY_COMPARE(QApplication::focusWidget(), e);
        QVERIFY(seam.texts().isEmpty());
    }

    // With two monitors open the choice goes to the one that asked; a fixed
    // field's lookup opens nothing.
    void lookup_goes_to_the_asking_window()
    {
        ScriptedSeam seam;
        Window first{open_window()};
        Window second{open_window()};
        seam.on_dialog([](QDialog* d) {
            auto* lookup = qobject_cast<Tsearch_basicdialog*>(d);
            if (!lookup || !lookup->list() || !lookup->list()->locate(QStringLiteral("stano"), QStringLiteral("NA0")))
                return int(QDialog::Rejected);
            lookup->return_choice();
            return int(QDialog::Accepted);
        });
        // The window opened first does the asking. If the choice simply went to the newest window,
        // it would land in the second one and both checks below would fail.
        qobject_cast<Tbsystem_manageform*>(first.w)->BitBtn_stanoClick();
        QCOMPARE(child<QLineEdit>(first, "Edit_stano")->text(), QStringLiteral("甲站"));
        QCOMPARE(child<QLineEdit>(second, "Edit_stano")->text(), QString());

        // Changed only now, after the first two windows were opened with a free station, so that
        // the third opens with both fields fixed. init() restores the values for the next test.
        login().login_station_type = QStringLiteral("0");
        login().login_group = QStringLiteral("CLERK");
        Window fixed{open_window()};
        auto* form = qobject_cast<Tbsystem_manageform*>(fixed.w);
        // Called directly, since a disabled button takes no mouse click. The handler itself has to
        // refuse.
        form->BitBtn_stanoClick();
        form->BitBtn_useridClick();
        QTest::keyClick(child<QWidget>(fixed, "Edit_stano"), Qt::Key_F4);
        // The one dialog is that of the first window above; the two calls and the F4 have added
        // none.
        QCOMPARE(seam.dialogs().size(), 1);
        QCOMPARE(form->stano, QStringLiteral("NA2"));
    }

    // Enter moves through the period and the edits; in the kind box it goes
    // to 查詢; in the memo it starts a new line after a number and goes to
    // 查詢 from an empty line. Each page puts the focus on its first field.
    void enter_and_pages()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        QVERIFY(activate(w));
        // The two edits can be part of the chain because the administrator's login leaves both
        // enabled. Disabled ones could not take the focus.
        const QStringList chain = {"DateTime1", "Time1", "DateTime2", "Time2", "Edit_stano", "Edit_userid"};
        QTRY_VERIFY(QApplication::focusWidget()
                    && QApplication::focusWidget()->objectName() == QLatin1String("DateTime1"));
        // Five Enters lead from DateTime1 to Edit_userid, each checked against the next name. The
        // last step, into the kind box, is done apart because the focus may be reported for its
        // line edit.
        for (int i = 0; i + 1 < chain.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_COMPARE(QApplication::focusWidget()->objectName(), chain.at(i + 1));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        auto* kinds = child<QComboBox>(w, "ComboBox_type");
        QTRY_VERIFY(QApplication::focusWidget() == kinds || QApplication::focusWidget() == kinds->lineEdit());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), child<QWidget>(w, "BitBtn1"));

        auto* pages = child<QTabWidget>(w, "PageControl1");
        pages->setCurrentIndex(1);
        auto* memo = child<QPlainTextEdit>(w, "Memo");
        QTRY_COMPARE(QApplication::focusWidget(), memo);
        type_text(memo, QStringLiteral("J001"));
        QTest::keyClick(memo, Qt::Key_Return);
        type_text(memo, QStringLiteral("J003"));
        QTest::keyClick(memo, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), memo);
        QCOMPARE(memo->toPlainText(), QStringLiteral("J001\nJ003\n"));
        // The cursor now stands on the empty third line, so this Enter leaves the memo. The text
        // compared afterwards shows that it added no further line.
        QTest::keyClick(memo, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), child<QWidget>(w, "BitBtn1"));
        QCOMPARE(memo->toPlainText(), QStringLiteral("J001\nJ003\n"));

        pages->setCurrentIndex(0);
        QTRY_COMPARE(QApplication::focusWidget(), child<QWidget>(w, "DateTime1"));
        QVERIFY(seam.texts().isEmpty());
    }

    // The search under the grid looks in the waybill number.
    void search_by_waybill_number()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        qobject_cast<Tbsystem_manageform*>(w.w)->BitBtn1Click();
        auto* box = child<QComboBox>(w, "ComboBox_search");
        // J008 belongs to L9 alone, which is sixth in the list after L1, L2, L3, L4 and L8.
        // Finding it as the current row means that the search moved there.
        box->setEditText(QStringLiteral("J008"));
        QTest::mouseClick(child<QPushButton>(w, "BitBtn_search"), Qt::LeftButton);
        const RecordSet* rows = child<RecordSet>(w, "ADOQuery");
        QCOMPARE(rows->value(rows->current(), QStringLiteral("descriptio")).toString(), QStringLiteral("L9"));
    }

private:
    // The login values the monitor reads.
    struct Who {
        QString userid, username, group, station_code, station_name, station_type;
    };

    static Who copy_of(const LoginValues& l)
    {
        // The values must stand in the order of the members of Who. All six are strings, so the
        // compiler would accept two of them exchanged.
        return {l.login_userid,       l.login_username,     l.login_group,
                l.login_station_code, l.login_station_name, l.login_station_type};
    }

    // Opens the monitor by its registered name, without the menu, and shows it as a child of the
    // main window. The caller has to put the result into a Window, which closes it, and gets null
    // if the form could not be created.
    QWidget* open_window()
    {
        QWidget* w = form_registry::create(QStringLiteral("bsystem_manageform"));
        if (!w)
            return nullptr;
        show_mdi_child(w);
        // A window not exposed in time is only noted in the log and still returned; tests that
        // depend on the focus check activation for themselves.
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("window not exposed");
        return w;
    }

    // Lives from initTestCase() to cleanupTestCase(), so that the login is done once.
    std::unique_ptr<Session> session_;
    Who admin_;
};

// Supplies main() with a QApplication, which the widgets need. The class with Q_OBJECT is defined
// in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(tst_syslog)
#include "tst_syslog.moc"
