// The shipment monitor against a test database: the four queries of its
// tabs with and without a counterpart station, the names shown, the
// wording of the two sides, the station rule, the lookup edits' rules and
// the refusals (offline, no station, a reversed period, a failed query).
// The program clock stands at 2024-05-10 07:00, so the period opens as
// 2024-05-09 07:00 to 2024-05-10 07:00.

#include "../operations/scanstation.h"
#include "trywait.h"

#include "datagrid.h"
#include "edit_new.h"
#include "formregistry.h"
#include "localcache.h"
#include "mdihost.h"
#include "monitorparts.h"
#include "recordset.h"
#include "s_shipment_managefrm.h"
#include "search_basicdlg.h"
#include "testrows.h"
#include "tracking_module.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {

// findChild searches the whole tree below the parent and matches both object name and type, so an
// object of that name but another class counts as missing. A null parent is accepted and ends the
// same way: a warning with the name, and null returned.
template <class T>
T* child(const QObject* parent, const QString& name)
{
    T* found = parent ? parent->findChild<T*>(name) : nullptr;
    if (!found)
        qWarning("no %s", qPrintable(name));
    return found;
}

// The fixture's edge rows are placed against this moment. J05, at 06:59:59 the day before, falls
// one second outside the period; J15, at exactly 07:00 today, falls on its closing edge and is
// still listed. Moving the clock means moving the fixture's times with it.
const QDateTime now_at(QDate(2024, 5, 10), QTime(7, 0));

// The user's station NA0 甲站 ships to NA1 甲分撥 and NB0 乙站 and
// receives from them; "站'1" is a station whose code holds a quote and a
// Chinese letter.
const char* const fixture = R"(
INSERT INTO pod (mani_id, jobno, stat_code, loc_code, loc_name, ctrno, ctrname, "date", pcs, n2, operator) VALUES
 ('a1',  'J01', 'DF', 'NA0', '甲站', 'NA1', '甲分撥', '2024-05-09 09:00', 1, 1.50, 'CLK'),
 ('a2',  'J01', 'AF', 'NA1', '甲分撥', 'NA0', '甲站', '2024-05-09 12:00', 1, 1.50, 'NA1U'),
 ('a3',  'J02', 'DF', 'NA0', '甲站', 'NA1', '甲分撥', '2024-05-09 10:00', 2, 2.00, 'CLK'),
 ('a4',  'J03', 'DF', 'NA0', '甲站', 'NB0', '乙站', '2024-05-09 10:30', 1, 1.00, 'CLK'),
 ('a5',  'J03', 'AF', 'NB0', '乙站', 'NA1', '甲分撥', '2024-05-09 15:00', 1, 1.00, 'NBU'),
 ('a6',  'J04', 'DF', 'NA0', '甲站', 'NA1', '甲分撥', '2024-05-09 11:00', 1, 1.00, 'CLK'),
 ('a7',  'J04', 'DF', 'NA0', '甲站', 'NA1', '甲分撥', '2024-05-09 11:00', 1, 1.00, 'CLK'),
 ('a8',  'J04', 'DF', 'NA0', '甲站', 'NA1', '甲分撥', '2024-05-09 11:30', 1, 1.00, 'CLK'),
 ('a9',  'J05', 'DF', 'NA0', '甲站', 'NA1', '甲分撥', '2024-05-09 06:59:59', 1, 1.00, 'CLK'),
 ('a10', 'J15', 'DF', 'NA0', '甲站', 'NB0', '乙站', '2024-05-10 07:00', 1, 1.00, 'CLK'),
 ('a11', 'J07', 'AF', 'NA1', '甲分撥', 'NA0', '甲站', '2024-05-09 13:00', 1, 1.00, 'NA1U'),
 ('a12', 'J08', 'DF', 'NA0', '甲站', 'NA1', '甲分撥', '2024-05-09 08:00', 1, 1.00, 'CLK'),
 ('a13', 'J08', 'AF', 'NB0', '乙站', 'NA0', '甲站', '2024-05-09 13:30', 1, 1.00, 'NBU'),
 ('a14', 'J09', 'DF', 'NB0', '乙站', 'NA0', '甲站', '2024-05-09 14:00', 1, 1.00, 'NBU'),
 ('a15', 'J09', 'AF', 'NA0', '甲站', 'NB0', '乙站', '2024-05-09 15:00', 1, 1.00, 'CLK'),
 ('a16', 'J10', 'DF', 'NB0', '乙站', 'NA0', '甲站', '2024-05-09 14:30', 1, 1.00, 'NBU'),
 ('a17', 'J11', 'DF', 'NA1', '甲分撥', 'NA0', '甲站', '2024-05-09 16:00', 1, 1.00, 'NA1U'),
 ('a18', 'J12', 'AF', 'NA0', '甲站', 'NB0', '乙站', '2024-05-09 17:00', 1, 1.00, 'CLK'),
 ('a19', 'J13', 'DF', 'NB0', '乙站', 'NA0', '甲站', '2024-05-09 12:00', 1, 1.00, 'NBU'),
 ('a20', 'J13', 'AF', 'NA0', '甲站', 'NA1', '甲分撥', '2024-05-09 17:30', 1, 1.00, 'CLK'),
 ('a21', 'J14', 'DF', 'na0', '甲站', 'na1', '甲分撥', '2024-05-09 09:30', 1, 1.00, 'CLK'),
 ('a22', 'J14', 'AF', 'NA1', '甲分撥', 'NA0', '甲站', '2024-05-09 12:30', 1, 1.00, 'NA1U'),
 ('a23', 'Q''中1', 'DF', '站''1', '引號站', 'NA0', '甲站', '2024-05-09 09:00', 1, 1.00, 'QU');
)";

// A null pointer, a set that was never opened and a set without rows all give an empty list, so
// tests that care about the difference check is_active() as well. A null value becomes an empty
// string, which lets the callers compare plain texts.
QStringList column_values(const RecordSet* rows, const QString& name)
{
    QStringList out;
    for (int row = 0; rows && rows->is_active() && row < rows->record_count(); ++row) {
        const QVariant v = rows->value(row, name);
        out << (v.isNull() ? QString() : v.toString());
    }
    return out;
}

// Field names are compared without regard to case. A missing column gives an empty title, which
// fails a comparison with the expected wording.
QString column_title(const DataGrid* grid, const QString& field)
{
    for (int i = 0; i < grid->column_count(); ++i)
        if (grid->column(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return grid->column(i).title;
    return {};
}

// Owns the window for the length of one test. The QPointer turns null if the widget is destroyed
// elsewhere, and deleting null does nothing, so there is no double delete. Tests declare it after
// their ScriptedSeam, so the window is destroyed first, while the seam still exists.
struct Window {
    QPointer<QWidget> w;
    ~Window() { delete w.data(); }
    QWidget* operator->() const { return w; }
    operator QWidget*() const { return w; }
    // Null when no window was created or when it is of another class; opens_as_registered() checks
    // this before it goes on.
    Ts_shipment_manageForm* form() const { return qobject_cast<Ts_shipment_manageForm*>(w); }
};

// Chooses the row of `code` in the station lookup the next "..." opens.
void choose_in_lookup(ScriptedSeam& seam, const QString& code)
{
    // The handler runs later, when the dialog opens, so it must be installed before the key press.
    // It captures the code by value because this function has returned by then.
    seam.on_dialog([code](QDialog* d) {
        auto* lookup = qobject_cast<Tsearch_basicdialog*>(d);
        // The order of these tests matters: each one guards the next, and locate() comes last
        // because it needs the list. Any mismatch rejects the dialog, so the edit never receives
        // the name and the calling test fails at its text comparison.
        if (!lookup || !lookup->list() || lookup->list_kind != 1
            || !lookup->list()->locate(QStringLiteral("stano"), code))
            return int(QDialog::Rejected);
        lookup->return_choice();
        return int(QDialog::Accepted);
    });
}

}  // namespace

// Qt Test runs the slots in order of declaration. The database environment is started once and
// shared, while each test builds its own seam and window. The tests only read the fixture's scans,
// so their expected lists do not depend on one another; whatever a test changes in the login
// values or in the database rights has to be put back, by init() or by the test itself.
class tst_shipmonitor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(env_.start(now_at, fixture, &why), qPrintable(why));
        // Has to precede open_window(), which creates the window by its registered name.
        register_tracking();
        const QList<FieldDef> code_name = {field("stano", FieldKind::Text, 20), field("station", FieldKind::Text, 40)};
        // The cached station list holds NA0, NA1 and NB0. The codes 站'1 and ZZ9 are not in it, so
        // tests that need them call choose() directly and do not go through the lookup.
        QVERIFY2(write_cache_file(cache_file_path(QStringLiteral("stat")),
                                  rows_of(code_name, {{"NA0", "甲站"}, {"NA1", "甲分撥"}, {"NB0", "乙站"}}), &why),
                 qPrintable(why));
    }

    void cleanupTestCase()
    {
        env_.stop();
    }

    // Runs before every test function and every data row, and so undoes an ADMIN group or an
    // offline login left by the test before. A test that needs another group sets it after this
    // and before open_window().
    void init()
    {
        reset_login_values();
        LoginValues& l = login();
        l.login_userid = QStringLiteral("CLK");
        l.login_group = QStringLiteral("CLERK");
        l.login_station_code = QStringLiteral("NA0");
        l.login_station_name = QStringLiteral("甲站");
        l.login_station_type = QStringLiteral("3");
        l.login_online = true;
    }

    void opens_as_registered()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        QVERIFY(w.form());
        QCOMPARE(w->objectName(), QStringLiteral("s_shipment_manageForm"));
        QCOMPARE(w->windowTitle(), QStringLiteral("出貨監控"));
        auto* outer = child<QTabWidget>(w, "PageControl2");
        QCOMPARE(outer->tabText(0), QStringLiteral("  出 貨 監 控  "));
        QCOMPARE(outer->tabText(1), QStringLiteral("  到 件 監 控  "));
        // Both sides carry the same two inner captions; only the outer tab tells which side a
        // query is for.
        for (const char* inner : {"PageControl1", "PageControl3"}) {
            auto* pages = child<QTabWidget>(w, inner);
            QCOMPARE(pages->tabText(0), QStringLiteral("有發未到"));
            QCOMPARE(pages->tabText(1), QStringLiteral("有到未發"));
            QCOMPARE(pages->currentIndex(), 0);
        }
        QCOMPARE(outer->currentIndex(), 0);
        QCOMPARE(w.form()->period.from(), now_at.addDays(-1));
        QCOMPARE(w.form()->period.to(), now_at);
        QCOMPARE(child<QLineEdit>(w, "Edit_stano")->text(), QStringLiteral("甲站"));
        QCOMPARE(w.form()->station->code(), QStringLiteral("NA0"));
        QCOMPARE(child<QLabel>(w, "Label9")->text(), QStringLiteral("下一站"));
        // isHidden() is true for a widget that was itself hidden, whatever its parent's state.
        // isVisible() also needs every ancestor to be shown, so the check of the other buttons
        // relies on open_window() having shown the window.
        for (const char* hidden : {"BitBtn_add", "BitBtn_save", "BitBtn_edit", "BitBtn_delete", "BitBtn_print"})
            QVERIFY2(child<QWidget>(w, hidden)->isHidden(), hidden);
        for (const char* shown : {"BitBtn_excel", "BitBtn_close", "bitbtn_server"})
            QVERIFY2(child<QWidget>(w, shown)->isVisible(), shown);
        // Focus arrives through the event loop, so the check is retried until it holds.
        QTRY_COMPARE(QApplication::focusWidget(), child<QWidget>(w, "DateTime1"));
        auto* grid = child<DataGrid>(w, "DBEh");
        QStringList fields;
        for (int i = 0; i < grid->column_count(); ++i)
            fields << grid->column(i).field;
        QCOMPARE(fields, (QStringList{"jobno", "date", "loc_name", "ctrno", "ctrname", "pcs", "n2", "operator"}));
    }

    // Each pair of tabs, with and without a counterpart: the scans listed,
    // in order of counterpart code and time, and the caption.
    void queries_data()
    {
        // "side" is the index of the outer tab (0 shipping, 1 arrival) and "gap" that of the inner
        // one (0 shipped but not arrived, 1 arrived but not shipped). An empty counterpart means
        // no condition.
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("gap");
        QTest::addColumn<QString>("counterpart");
        QTest::addColumn<QStringList>("jobnos");
        QTest::addColumn<QString>("title");
        // J04 twice at 11:00 is one row, at 11:30 another; J05 lies before
        // the period and J15 at its end; J03 arrived from another station
        // than NA0; J08 arrived at another station than NA1; J14's codes
        // are lower-case.
        QTest::newRow("ship not arrived") << 0 << 0 << "" << QStringList{"J08", "J02", "J04", "J04", "J03", "J15"}
                                          << "出貨監控中有發未到";
        // J03 stays listed although NB0 scanned it in, because that arrival names NA1 as its
        // origin. J15 shows that the end of the period is included.
        QTest::newRow("ship not arrived, next NB0") << 0 << 0 << "NB0" << QStringList{"J03", "J15"}
                                                    << "出貨監控中有發未到";
        // J08 arrived at NB0 but was shipped to NA1.
        QTest::newRow("ship not shipped") << 0 << 1 << "" << QStringList{"J07", "J08"} << "出貨監控中有到未發";
        // J08's arrival was scanned at NB0, so choosing NA1 leaves only J07.
        QTest::newRow("ship not shipped, next NA1") << 0 << 1 << "NA1" << QStringList{"J07"} << "出貨監控中有到未發";
        // The rows come by time: 09:00, 14:30, 16:00. J09 is absent because NA0 scanned it in at
        // 15:00. J13 is absent too: NA0 scanned it in at 17:30, even though that scan names NA1
        // and the shipment came from NB0.
        QTest::newRow("arrival not arrived") << 1 << 0 << "" << QStringList{"Q'中1", "J10", "J11"} << "到件監控中有發未到";
        // Of the three rows above, only J11 was shipped by NA1.
        QTest::newRow("arrival not arrived, prev NA1") << 1 << 0 << "NA1" << QStringList{"J11"}
                                                       << "到件監控中有發未到";
        // J13 came from NA1, but NB0 shipped it towards NA0: any shipping
        // scan towards the station counts, unless the previous station is
        // chosen.
        QTest::newRow("arrival not shipped") << 1 << 1 << "" << QStringList{"J12"} << "到件監控中有到未發";
        // With NA1 chosen, NB0's shipping scan no longer answers J13's arrival, so the waybill
        // appears here and not in the row before. J12 drops out because its arrival names NB0.
        QTest::newRow("arrival not shipped, prev NA1") << 1 << 1 << "NA1" << QStringList{"J13"}
                                                       << "到件監控中有到未發";
        // A code without scans is an ordinary empty result: no message, and a caption that counts
        // 0.
        QTest::newRow("unknown counterpart") << 0 << 0 << "ZZ9" << QStringList{} << "出貨監控中有發未到";
    }

    void queries()
    {
        QFETCH(int, side);
        QFETCH(int, gap);
        QFETCH(QString, counterpart);
        QFETCH(QStringList, jobnos);
        QFETCH(QString, title);
        ScriptedSeam seam;
        Window w{open_window()};
        child<QTabWidget>(w, "PageControl2")->setCurrentIndex(side);
        // Each side has an inner tab widget of its own, so the gap must be set on the one
        // belonging to the chosen side.
        child<QTabWidget>(w, side == 0 ? "PageControl1" : "PageControl3")->setCurrentIndex(gap);
        // The code serves as the name too. With an empty counterpart the edit is left as the
        // window opened it.
        if (!counterpart.isEmpty())
            w.form()->next->choose(counterpart, counterpart);
        click(w, "bitbtn_server");
        // Checked first, so that a refusal or query error is reported with its text and not as a
        // puzzling difference in the rows.
        QVERIFY2(seam.texts().isEmpty(), qPrintable(seam.texts().join('|')));
        QCOMPARE(column_values(w.form()->ADOQuery, "jobno"), jobnos);
        // The count in the caption must agree with the rows listed; the first case, for example,
        // ends in "共查到記錄6筆".
        QCOMPARE(w->windowTitle(), QStringLiteral("%1  共查到記錄%2筆").arg(title).arg(jobnos.size()));
        // A listed scan is one whose matching scan was not found, so the column for the match must
        // be empty in each row.
        for (const QString& empty : column_values(w.form()->ADOQuery, "jobno_p2"))
            QVERIFY(empty.isEmpty());
    }

    // 有到未發 on the shipping side and 有發未到 on the arrival side show the
    // other station of the pair in the name column; the code stays p1's.
    void names_of_the_pair_data()
    {
        // Each case describes the first row of its list, so the expected names depend on the order
        // of the query as well as on the fixture.
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("gap");
        QTest::addColumn<QString>("ctrno");
        QTest::addColumn<QString>("ctrname");
        QTest::addColumn<QString>("loc_name");
        QTest::newRow("ship not arrived") << 0 << 0 << "NA1" << "甲分撥" << "甲站";
        // The first row is J07, scanned at NA1 with NA0 as its counterpart. The two names change
        // places, so 甲分撥 stands in the counterpart column, while ctrno still holds the scan's own
        // NA0.
        QTest::newRow("ship not shipped") << 0 << 1 << "NA0" << "甲分撥" << "甲站";
        // The first row is Q'中1, the earliest scan, shipped by 站'1 to NA0. Its names are exchanged
        // in the same way and the code stays NA0.
        QTest::newRow("arrival not arrived") << 1 << 0 << "NA0" << "引號站" << "甲站";
        // The first row is J12, scanned at NA0 itself, so code and name both belong to NB0 and
        // nothing is exchanged.
        QTest::newRow("arrival not shipped") << 1 << 1 << "NB0" << "乙站" << "甲站";
    }

    void names_of_the_pair()
    {
        QFETCH(int, side);
        QFETCH(int, gap);
        QFETCH(QString, ctrno);
        QFETCH(QString, ctrname);
        QFETCH(QString, loc_name);
        ScriptedSeam seam;
        Window w{open_window()};
        child<QTabWidget>(w, "PageControl2")->setCurrentIndex(side);
        child<QTabWidget>(w, side == 0 ? "PageControl1" : "PageControl3")->setCurrentIndex(gap);
        click(w, "bitbtn_server");
        const RecordSet* rows = w.form()->ADOQuery;
        // Row 0 is read next, so an empty list has to stop the test here.
        QVERIFY(rows->record_count() > 0);
        QCOMPARE(rows->value(0, QStringLiteral("ctrno")).toString(), ctrno);
        QCOMPARE(rows->value(0, QStringLiteral("ctrname")).toString(), ctrname);
        QCOMPARE(rows->value(0, QStringLiteral("loc_name")).toString(), loc_name);
    }

    // The label and the counterpart titles follow the outer tab; the list
    // keeps its rows until the next run.
    void wording_follows_side()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        auto* grid = child<DataGrid>(w, "DBEh");
        QCOMPARE(column_title(grid, "ctrno"), QStringLiteral("下一站代號"));
        QCOMPARE(column_title(grid, "ctrname"), QStringLiteral("下一站"));
        click(w, "bitbtn_server");
        // The count is taken before the tab changes, to show that switching sides alters the
        // wording only and neither clears nor reruns the list.
        const int listed = w.form()->ADOQuery->record_count();
        child<QTabWidget>(w, "PageControl2")->setCurrentIndex(1);
        QCOMPARE(child<QLabel>(w, "Label9")->text(), QStringLiteral("上一站"));
        QCOMPARE(column_title(grid, "ctrno"), QStringLiteral("上一站代號"));
        QCOMPARE(column_title(grid, "ctrname"), QStringLiteral("上一站"));
        QCOMPARE(w.form()->ADOQuery->record_count(), listed);
        // Going back checks that the wording is set in both directions and not just on the first
        // change.
        child<QTabWidget>(w, "PageControl2")->setCurrentIndex(0);
        QCOMPARE(child<QLabel>(w, "Label9")->text(), QStringLiteral("下一站"));
        QCOMPARE(column_title(grid, "ctrname"), QStringLiteral("下一站"));
    }

    void station_rule_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("may_choose");
        // The lower-case admin_x may choose a station; ADMI, one letter short of ADMIN, may not.
        QTest::newRow("admin_x") << "admin_x" << true;
        QTest::newRow("ADMI") << "ADMI" << false;
        QTest::newRow("CLERK") << "CLERK" << false;
    }

    void station_rule()
    {
        QFETCH(QString, group);
        QFETCH(bool, may_choose);
        // Replaces the CLERK group that init() has just set. It must happen before the window
        // opens, since the edits are checked straight after that.
        login().login_group = group;
        ScriptedSeam seam;
        Window w{open_window()};
        QCOMPARE(child<QWidget>(w, "Edit_stano")->isEnabled(), may_choose);
        QCOMPARE(child<QWidget>(w, "BitBtn_stano")->isEnabled(), may_choose);
        // The counterpart stays open to every group tested; the rule restricts the user's own
        // station only.
        QVERIFY(child<QWidget>(w, "Edit_next")->isEnabled());
    }

    // The counterpart from the lookup (F4), and emptied again: no condition.
    void counterpart_by_lookup()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        // QApplication::focusWidget() reports a widget only while its window is active, so the
        // focus checks below depend on this.
        QVERIFY(scanstation::activate(w));
        auto* e = child<QLineEdit>(w, "Edit_next");
        e->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), e);
        choose_in_lookup(seam, QStringLiteral("NB0"));
        // The dialog opens, is answered by the handler and closes within this call, so the name,
        // the code and the focus can be compared at once.
        QTest::keyClick(e, Qt::Key_F4);
        QCOMPARE(e->text(), QStringLiteral("乙站"));
        QCOMPARE(w.form()->next->code(), QStringLiteral("NB0"));
        QCOMPARE(QApplication::focusWidget(), e);
        click(w, "bitbtn_server");
        QCOMPARE(column_values(w.form()->ADOQuery, "jobno"), (QStringList{"J03", "J15"}));
        // Emptying the text alone must lift the condition, although a code had been chosen: the
        // next run lists all six rows again, not just J03 and J15.
        e->clear();
        click(w, "bitbtn_server");
        QCOMPARE(column_values(w.form()->ADOQuery, "jobno"), (QStringList{"J08", "J02", "J04", "J04", "J03", "J15"}));
        QVERIFY(seam.texts().isEmpty());
    }

    // A name typed by hand: the focus goes back without a message and the
    // query keeps the chosen code.
    void typed_station_not_looked_up()
    {
        // Under init()'s CLERK group the station edit is disabled and could not take the focus.
        login().login_group = QStringLiteral("ADMIN");
        ScriptedSeam seam;
        Window w{open_window()};
        QVERIFY(scanstation::activate(w));
        auto* e = child<QLineEdit>(w, "Edit_stano");
        e->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), e);
        // The leading space is deliberate: the edit must hold the name without it after the Tab.
        e->setText(QStringLiteral(" 乙站"));
        QTest::keyClick(e, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), e);
        QCOMPARE(e->text(), QStringLiteral("乙站"));
        QVERIFY(seam.texts().isEmpty());
        // Only the text has changed. The code is still the one from the login, so a typed name
        // cannot redirect the query.
        QCOMPARE(w.form()->station->code(), QStringLiteral("NA0"));
        // F4 in the station edit moves on; it opens no lookup.
        e->setText(QStringLiteral("甲站"));
        // The text is the chosen station's name again, so this time the focus is free to leave.
        QTest::keyClick(e, Qt::Key_F4);
        QVERIFY(seam.dialogs().isEmpty());
        QTRY_VERIFY(QApplication::focusWidget() != e);
    }

    // The current station is required; nothing is queried.
    void station_required()
    {
        login().login_group = QStringLiteral("ADMIN");
        ScriptedSeam seam;
        Window w{open_window()};
        // Two spaces count as empty; a text that merely has some length does not satisfy the rule.
        child<QLineEdit>(w, "Edit_stano")->setText(QStringLiteral("  "));
        click(w, "bitbtn_server");
        QCOMPARE(seam.texts(), QStringList{"當前站點不能為空！！！"});
        QCOMPARE(seam.messages().first().title, QStringLiteral("警告"));
        // No query has run in this window before, so an inactive set proves that the click stopped
        // at the warning.
        QVERIFY(!w.form()->ADOQuery->is_active());
    }

    void reversed_period()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        // Only the date changes and the time of day stays, so the period would run from 2024-05-09
        // 07:00 to 2024-05-08 07:00.
        child<QDateTimeEdit>(w, "datetime2")->setDate(now_at.date().addDays(-2));
        click(w, "bitbtn_server");
        QCOMPARE(seam.texts(), QStringList{monitor::text_period_reversed});
        QCOMPARE(seam.messages().first().title, QStringLiteral("警告"));
        QVERIFY(!w.form()->ADOQuery->is_active());
        // The caption is still the opening one, without a count, because the refusal comes before
        // the caption is rewritten.
        QCOMPARE(w->windowTitle(), QStringLiteral("出貨監控"));
    }

    // Offline: the warning, and the list as it was.
    void offline()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        // A first run while online fills the list, so that there is something to keep when the
        // second run is refused.
        click(w, "bitbtn_server");
        const int listed = w.form()->ADOQuery->record_count();
        // Changed while the window is open: the connection state is looked at on each click and
        // not just when the window is created. init() sets it back for the next test.
        login().login_online = false;
        click(w, "bitbtn_server");
        QCOMPARE(seam.texts(), QStringList{"服務器已經中斷，請重新連接！！！"});
        QCOMPARE(seam.messages().first().title, QStringLiteral("警告"));
        QVERIFY(w.form()->ADOQuery->is_active());
        QCOMPARE(w.form()->ADOQuery->record_count(), listed);
    }

    // A query the server refuses: the caption with zero rows and the error.
    void failed_query()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        QString error;
        QVERIFY2(env_.db->exec(QStringLiteral("REVOKE SELECT ON pod FROM kestrova_station"), &error), qPrintable(error));
        click(w, "bitbtn_server");
        // Restored before the results are compared. A failing QCOMPARE leaves the function at
        // once, and the tests after it would then find pod unreadable.
        QVERIFY(env_.db->exec(QStringLiteral("GRANT SELECT ON pod TO kestrova_station")));
        QCOMPARE(seam.texts(), QStringList{"查詢失敗！！！"});
        QCOMPARE(seam.messages().first().title, QStringLiteral("錯誤"));
        QCOMPARE(w->windowTitle(), QStringLiteral("出貨監控中有發未到  共查到記錄0筆"));
        // The failed run leaves no open set behind, which tells it apart from a query that found
        // nothing.
        QVERIFY(!w.form()->ADOQuery->is_active());
        // The same window must recover by itself once the right is back, with the usual six rows.
        click(w, "bitbtn_server");
        QCOMPARE(w->windowTitle(), QStringLiteral("出貨監控中有發未到  共查到記錄6筆"));
    }

    // A station code with a quote and a Chinese letter is a value like any
    // other.
    void quoted_station_code()
    {
        login().login_group = QStringLiteral("ADMIN");
        ScriptedSeam seam;
        Window w{open_window()};
        // Both the station code and the waybill number hold a quote. A code pasted into the SQL
        // text would end its literal at that quote, so this run succeeds only if the code is
        // passed properly as a value.
        w.form()->station->choose(QStringLiteral("站'1"), QStringLiteral("引號站"));
        click(w, "bitbtn_server");
        QVERIFY2(seam.texts().isEmpty(), qPrintable(seam.texts().join('|')));
        QCOMPARE(column_values(w.form()->ADOQuery, "jobno"), QStringList{"Q'中1"});
    }

    // EXCEL opens the column dialog only over a list with rows.
    void excel_export()
    {
        ScriptedSeam seam;
        Window w{open_window()};
        // The list has not been opened yet, so the button must do nothing.
        click(w, "BitBtn_excel");
        QVERIFY(seam.dialogs().isEmpty());
        click(w, "bitbtn_server");
        click(w, "BitBtn_excel");
        // The seam has recorded both clicks, so a single entry shows that only the second one
        // opened the dialog.
        QCOMPARE(seam.dialogs(), QStringList{"excel_setformatdialog"});
    }

private:
    // The mouse events are delivered directly, so the button's handler has finished when this
    // returns and the tests can read the results without waiting.
    static void click(QWidget* w, const char* button)
    {
        QTest::mouseClick(child<QPushButton>(w, QLatin1String(button)), Qt::LeftButton);
    }

    // Creates the window through the registry, by name, as the program's own windows are
    // registered. The caller takes ownership by putting the result into a Window. An unregistered
    // name gives null.
    QWidget* open_window()
    {
        QWidget* w = form_registry::create(QStringLiteral("s_shipment_manageForm"));
        if (!w)
            return nullptr;
        w->resize(1200, 700);
        show_mdi_child(w);
        // Visibility and focus can be tested only once the window is on screen. A timeout merely
        // warns, and the test's own checks then decide.
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("window not exposed");
        return w;
    }

    // One environment for the whole run, started by initTestCase() and stopped by
    // cleanupTestCase(); its db connection also changes the rights in failed_query().
    ScanStation env_;
};

// Supplies the main function with the QApplication that the widgets need. The moc output is
// included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(tst_shipmonitor)
#include "tst_shipmonitor.moc"
