// Module windows in the main window after a real login of ADM: they open
// at a size that shows their columns, close the same way (Esc, 關閉, the
// menu's 全部最小化), and bear the program's icon.

#include "datagrid.h"
#include "formregistry.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "mainfrm.h"
#include "mainmenu.h"
#include "programicon.h"
#include "rawsqlite.h"
#include "recordsetmodel.h"
#include "teststation.h"
#include "testserver.h"
#include "trywait.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include <memory>

namespace {

// Logs in once against a test database, then opens module windows through the form registry as MDI
// children and checks their column widths, closing, minimising and icons. The session and the
// scripted seam are shared by all the tests: initTestCase puts the exchange rate into the server
// database before the login and the scan rows into the local buffer after it. open() places a form
// in the MDI area, and cleanup() closes whatever is left after each test or data row, so each
// starts without child windows. Closed windows count as gone only after their deferred deletion
// has been carried out.
struct Session : ProgramSession {
    TestDatabase db;
};

// A rate with both of its dates, and one scan row of every scan window's
// status code in the station's buffer, so that values are measured too.
const char exch_rows[] = R"SQL(
INSERT INTO exch (kind, loc_code, loc_name, cu_no, standard_cur, exch, date_start, operator, update_date)
VALUES ('2', 'NA0', '甲站', 'USD', 'HKD', 7.8000, '2026-12-28', 'ADM', '2026-12-28 23:58:58');
)SQL";

// The number n makes the ids distinct, and it fills every %2: with 3 the row gets W3, J20261228003
// and R20261228003. The values go into the SQL text unescaped, so stat_code must not contain a
// quote.
QString pod_row(const QString& stat_code, int n)
{
    return QStringLiteral("INSERT INTO pod (mani_id, jobno, stat_code, stat_name, stat_date, stat_time, \"date\", "
                          "loc_code, loc_name, ctrno, ctrname, pcs, refno, isserver) VALUES ('W%2', 'J2026122800%2', "
                          "'%1', '正常', '2026-12-28 23:58:58', '2358', '2026-12-28 23:58:58', 'NA0', '甲站', 'K01', "
                          "'外務員甲', 12, 'R2026122800%2', '0')")
        .arg(stat_code)
        .arg(n);
}

// Fields other than the mode and the numbers keep the defaults of FormArgs.
FormArgs args_of(const QList<int>& numbers, int mode = 0)
{
    FormArgs a;
    a.mode = mode;
    a.numbers = numbers;
    return a;
}

// An MDI sub-window is the direct parent of the widget it shows. The result is null for a null
// widget and for a window that stands outside the MDI area, so callers check it.
QMdiSubWindow* sub_window_of(const QWidget* w)
{
    return w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr;
}

}  // namespace

class tst_app_windows : public QObject {
    Q_OBJECT

    std::unique_ptr<Session> session_;
    // The session's start() is given a reference to this seam. Declared after the session, it
    // would also be destroyed before it, the order that cleanupTestCase uses.
    std::unique_ptr<ScriptedSeam> seam_;

    // Borrowed from the session, so the pointer holds only between the start in initTestCase and
    // the reset in cleanupTestCase.
    Tmainform* main_window() const { return session_->window.get(); }

    // Returns null for a form the registry cannot create. The main window takes the form in, so
    // tests that close it hold it in a QPointer and do not delete it themselves.
    QWidget* open(const QString& form, const FormArgs& args = {})
    {
        QWidget* w = form_registry::create(form, args);
        if (!w)
            return nullptr;
        main_window()->add_child(w);
        // A window that is not exposed in time brings only a warning; the checks of the calling
        // test decide.
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("%s not exposed", qPrintable(form));
        return w;
    }

    void close_all()
    {
        main_window()->MdiArea->closeAllSubWindows();
        // Closing may only schedule a deletion, and processEvents() does not carry out deferred
        // deletions. Sending them here makes the windows really go before the next test counts or
        // opens any.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Columns fit when the grid shows them all, or when the window took all
    // the room the MDI area gives it.
    static void check_grid(const QWidget* window, const DataGrid* grid)
    {
        const QHeaderView* header = grid->horizontalHeader();
        // Titles are drawn in the header's font and values in the grid's, so each is measured with
        // its own metrics.
        const QFontMetrics fm = header->fontMetrics();
        int sum = 0;
        for (int i = 0; i < grid->column_count(); ++i) {
            // Hidden columns neither need to fit nor add to the sum.
            if (grid->isColumnHidden(i))
                continue;
            const QString title = grid->column(i).title;
            const int section = header->sectionSize(i);
            sum += section;
            // A failed check returns from this helper only, so the caller has to ask whether the
            // test has failed.
            QVERIFY2(section >= fm.horizontalAdvance(title),
                     qPrintable(QStringLiteral("%1: title %2 cut (%3)").arg(window->objectName(), title).arg(section)));
            // A date or time shows whole, rows or not.
            const QString date = grid->record_model()->widest_sample_text(i);
            QVERIFY2(section >= grid->fontMetrics().horizontalAdvance(date),
                     qPrintable(QStringLiteral("%1: date %2 cut").arg(window->objectName(), title)));
            // Only the first 20 rows are measured, which bounds the time spent on a long list.
            for (int row = 0; row < grid->record_model()->rowCount() && row < 20; ++row) {
                const QString value = grid->record_model()->index(row, i).data().toString();
                QVERIFY2(section >= grid->fontMetrics().horizontalAdvance(value),
                         qPrintable(QStringLiteral("%1: value %2 of %3 cut").arg(window->objectName(), value, title)));
            }
        }
        const QWidget* area = window->window()->findChild<QMdiArea*>()->viewport();
        const QMdiSubWindow* sub = sub_window_of(window);
        const bool all_in_sight = sum <= grid->viewport()->width();
        // Two pixels of slack are allowed: in an area 1280 wide, a sub-window of 1278 has taken
        // the room. Columns 1500 wide in a grid of 1270 therefore pass only if the window is
        // maximised or at least 1278 wide.
        const bool took_the_room = sub && (sub->isMaximized() || sub->width() >= area->width() - 2);
        QVERIFY2(all_in_sight || took_the_room,
                 qPrintable(QStringLiteral("%1: columns %2 wide, grid %3, window %4 of %5")
                                .arg(window->objectName())
                                .arg(sum)
                                .arg(grid->viewport()->width())
                                .arg(sub ? sub->width() : -1)
                                .arg(area->width())));
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        // The login state is shared by the whole process, so it is cleared before the session logs
        // in.
        reset_login_state();
        session_ = std::make_unique<Session>();
        QVERIFY2(session_->db.ok(), qPrintable(session_->db.error()));
        QString error;
        // The rate must be on the server before a window reads it; without a row, the exchange
        // list would have only its titles to measure.
        QVERIFY2(session_->db.exec(QString::fromUtf8(exch_rows), &error), qPrintable(error));
        seam_ = std::make_unique<ScriptedSeam>();
        QVERIFY(session_->start(session_->db, *seam_, {"ADM", "adm1"}));
        // A login can succeed without the server, so the online flag is checked separately.
        QVERIFY(login().login_online);
        const QString buffer = session_->station->file(QStringLiteral("datas/kestrova.db"));
        int n = 0;
        // Each of the five status codes gets one row, numbered 1 to 5 by the increment inside the
        // call.
        for (const char* code : {"PU", "BA", "BI", "OD", "DF"})
            QVERIFY(raw_exec(buffer, pod_row(QString::fromLatin1(code), ++n)));
        // The offscreen screen is small: a real one gives more room.
        main_window()->resize(1280, 800);
        // The keyboard focus tests need an active window; without one, QApplication::focusWidget()
        // stays null.
        QApplication::setActiveWindow(main_window());
        QVERIFY(QTest::qWaitForWindowActive(main_window()));
    }

    void cleanup()
    {
        // Scan windows with rows ask whether to save: No.
        close_all();
        // Cleared after the windows are closed, so that questions asked while closing do not carry
        // over into the next test.
        seam_->clear();
    }

    void cleanupTestCase()
    {
        // The seam goes first, then the session with its main window.
        seam_.reset();
        session_.reset();
    }

    void opens_showing_its_columns_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<int>("mode");
        // Scan windows, as MDI children of their own size.
        QTest::newRow("收件") << "s_address1_dialog" << QList<int>{} << 0;
        QTest::newRow("到件裝袋") << "s_arrive_bagin_dialog" << QList<int>{} << 0;
        QTest::newRow("裝袋") << "s_bagin_dialog" << QList<int>{} << 0;
        QTest::newRow("派件") << "s_senddialog" << QList<int>{} << 0;
        QTest::newRow("出貨") << "s_shipment_refdialog" << QList<int>{} << 0;
        // 報關品名 of the menu: every waybill's lines.
        QTest::newRow("報關品名") << "c_import_descrdialog" << QList<int>{} << 0;
        // Lists that fill the MDI area.
        QTest::newRow("匯率資料") << "jb_base_exchform" << QList<int>{} << 0;
        QTest::newRow("車輛管理") << "c_vehiclemanageForm" << QList<int>{} << 0;
        QTest::newRow("問題件管理") << "s_problem_manageForm" << QList<int>{} << 0;
        QTest::newRow("網絡流量表") << "s_runoff_Form" << QList<int>{} << 0;
        QTest::newRow("子單監控") << "yw_oper_onemani_manageform" << QList<int>{1, 0, 0} << 0;
    }

    void opens_showing_its_columns()
    {
        QFETCH(QString, form);
        QFETCH(QList<int>, numbers);
        QFETCH(int, mode);
        QPointer<QWidget> w = open(form, args_of(numbers, mode));
        QVERIFY(w);
        // Lets pending layout and resize events run, so that the widths measured below are the
        // final ones.
        QCoreApplication::processEvents();
        const QList<DataGrid*> grids = w->findChildren<DataGrid*>();
        // Without this, a window that has no grid would pass through an empty loop.
        QVERIFY(!grids.isEmpty());
        for (const DataGrid* grid : grids) {
            // Grids on a page that is not showing have no final layout to measure.
            if (!grid->isVisibleTo(w))
                continue;
            check_grid(w, grid);
            if (QTest::currentTestFailed())
                return;
        }
        // Within the MDI area, whatever its columns ask for.
        const QMdiSubWindow* sub = sub_window_of(w);
        QVERIFY(sub);
        // The sub-windows are children of this viewport, so their geometry and its rectangle share
        // one coordinate system. A child that fits exactly still counts as inside.
        const QRect room = main_window()->MdiArea->viewport()->rect();
        QVERIFY2(room.contains(sub->geometry()) || sub->isMaximized(), qPrintable(form));
    }

    // 匯率資料 is opened without the duplicate check, as a child of the
    // main window like every list.
    void exchange_rates_open_in_the_mdi_area()
    {
        QAction* item = main_window()->menu->item(QStringLiteral("N117"));
        // Triggering a disabled action does nothing, so the item has to be enabled for the steps
        // below to mean anything.
        QVERIFY(item && item->isEnabled());
        item->trigger();
        QVERIFY(main_window()->child_is_open(QStringLiteral("jb_base_exchform")));
        item->trigger();
        int open = 0;
        // Matched by prefix, so that a second copy still counts if its object name carries a
        // suffix.
        for (QWidget* w : main_window()->children_forms())
            open += w->objectName().startsWith(QStringLiteral("jb_base_exchform")) ? 1 : 0;
        QCOMPARE(open, 2);
        // An MDI child is not a top-level widget, so a visible match in this list would be a
        // window opened outside the main window.
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible() || !w->objectName().startsWith(QStringLiteral("jb_base_exchform")),
                     "a window of its own");
    }

    // Esc closes a list or monitor window wherever the focus is in it.
    void escape_closes_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QString>("focus");  // empty: where the window put it
        const QList<int> none;
        for (const char* name : {"yw_oper_onemani_manageform", "c_import_simpForm", "s_runoff_Form", "jb_base_exchform",
                                 "c_notcheckForm", "c_vehiclemanageForm", "s_problem_manageForm"}) {
            const QString form = QString::fromLatin1(name);
            const QList<int> numbers = form.startsWith(QLatin1String("yw_")) ? QList<int>{1, 0, 0} : none;
            // The seven forms give two rows each, 14 in all: one with the focus as the window left
            // it, one with the focus moved into the grid.
            QTest::newRow(qPrintable(form + " opened")) << form << numbers << QString();
            QTest::newRow(qPrintable(form + " in the grid")) << form << numbers << QStringLiteral("DBEh");
        }
    }

    void escape_closes()
    {
        QFETCH(QString, form);
        QFETCH(QList<int>, numbers);
        QFETCH(QString, focus);
        QPointer<QWidget> w = open(form, args_of(numbers));
        QVERIFY(w);
        if (!focus.isEmpty()) {
            auto* target = w->findChild<QWidget*>(focus);
            QVERIFY(target);
            target->setFocus();
        }
        // Focus can arrive some time after the window is shown. The null test comes first because
        // there may be no focus widget yet.
        QTRY_VERIFY(QApplication::focusWidget() && w->isAncestorOf(QApplication::focusWidget()));
        // The key goes to the widget that has the focus, not to the window, so a grid or editor
        // that swallows Esc makes the row fail.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The QPointer turns null only when the window is destroyed; one that is merely hidden
        // still fails here.
        QVERIFY2(!w, qPrintable(QStringLiteral("still open, focus in %1").arg(
                         QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "")));
        QVERIFY(!main_window()->child_is_open(form));
    }

    // 網絡流量表 fills the MDI area without a frame: 關閉 closes it.
    void runoff_closes_with_its_button()
    {
        QPointer<QWidget> w = open(QStringLiteral("s_runoff_Form"));
        QVERIFY(w);
        auto* close = w->findChild<QPushButton*>(QStringLiteral("BitBtn_close"));
        QVERIFY(close);
        // Checked before the click because the button is the way to close that a user can see in a
        // window without a frame.
        QVERIFY(close->isVisible());
        QCOMPARE(close->text(), QStringLiteral("關閉"));
        QTest::mouseClick(close, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
    }

    // 全部最小化 minimises every child, full-size ones too.
    void minimise_all_includes_full_size_children()
    {
        QVERIFY(open(QStringLiteral("s_runoff_Form")));
        QVERIFY(open(QStringLiteral("s_senddialog")));
        QVERIFY(open(QStringLiteral("jb_base_exchform")));
        // The list is in order of creation by default: 0 and 2 are the two lists, 1 is the scan
        // window. The checks below rely on these positions.
        const QList<QMdiSubWindow*> subs = main_window()->MdiArea->subWindowList();
        QCOMPARE(subs.size(), 3);
        // Opening further children can change which one is at full size, so either of the two
        // lists will do.
        QVERIFY(subs.at(0)->isMaximized() || subs.at(2)->isMaximized());
        main_window()->minimise_all();
        // The state may change only after events have run, hence a retrying check for each child.
        for (QMdiSubWindow* sub : subs)
            QTRY_VERIFY2(sub->isMinimized(), qPrintable(sub->widget()->objectName()));
        // A minimised full-size child keeps a title to bring it back by.
        for (QMdiSubWindow* sub : subs) {
            QVERIFY(sub->isVisible());
            QVERIFY2(sub->height() > 0, qPrintable(sub->widget()->objectName()));
        }
        // Brought back, a list fills the area again.
        QMdiSubWindow* list = subs.at(0);
        list->showMaximized();
        QTRY_VERIFY(list->isMaximized());
        QCOMPARE(list->size(), main_window()->MdiArea->viewport()->size());
    }

    // Every window shows the program's icon, not the toolkit's.
    void windows_bear_the_program_icon()
    {
        const QIcon icon = program_icon();
        QVERIFY(!icon.isNull());
        // QIcon has no comparison operator, so the icons are compared by their pixels at one fixed
        // size.
        const QImage expected = icon.pixmap(32, 32).toImage();
        QCOMPARE(QApplication::windowIcon().pixmap(32, 32).toImage(), expected);
        QCOMPARE(main_window()->windowIcon().pixmap(32, 32).toImage(), expected);
        for (const char* form : {"s_runoff_Form", "s_senddialog"}) {
            QWidget* w = open(QString::fromLatin1(form));
            QVERIFY(w);
            QVERIFY(!w->windowIcon().isNull());
            QCOMPARE(w->windowIcon().pixmap(32, 32).toImage(), expected);
            // The sub-window has a window icon of its own, separate from that of the form inside
            // it.
            QCOMPARE(sub_window_of(w)->windowIcon().pixmap(32, 32).toImage(), expected);
        }
    }
};

// Supplies main() with a QApplication, which the widgets need. The class is declared in a source
// file, so the moc output is included below it.
QTEST_MAIN(tst_app_windows)
#include "tst_app_windows.moc"
