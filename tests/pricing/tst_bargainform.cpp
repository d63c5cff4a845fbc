// The quote contract window "報價合同制作" after a real login: the searches
// (by date and station, by numbers, by customers, with hostile text), the
// header dialog adding, changing, copying (bad rates included) and the
// delete with its questions, the audit dialog with its refusals, the
// effective customers, and writes that another workstation overtook.

#include "d_bargain.h"
#include "formdriver.h"
#include "datagrid.h"
#include "formregistry.h"
#include "logindriver.h"
#include "loginvalues.h"
#include "mainfrm.h"
#include "mainmenu.h"
#include "o_bargainfrm.h"
#include "recordset.h"
#include "scriptedseam.h"
#include "serverlink.h"
#include "testserver.h"
#include "trywait.h"
#include "typetext.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using namespace formdriver;

namespace {

// The session logs in with this account, so the rows the tests write are expected to carry
// operator CLK and station NA0.
const Attempt clerk{"CLK", "clk1"};  // NA0 of network na

// K1 (NA0, five days old) and K'1 (NA0, a code with a quote) not effective;
// K2 of the centre NA2; K3 of NA0 sixty days old; K4 effective for CA1 and
// for C'X, a code the customer file does not know; 合同一 in Chinese.
// The clerk makes quote contracts (報價合同制作, N54) here.
const char contract_rows[] = R"SQL(
UPDATE stagg_kestrova SET "CLERK" = true WHERE item_id IN ('5', '54');
INSERT INTO bargain (bargain_no, bargain_name, bargain_date, bargain_type, clno, chname, loc_code, operator,
                     isavail, avail_oper, date_start) VALUES
    ('K1', '甲合同', localtimestamp(0) - interval '5 days', 'AA', 'CA1', '甲客戶', 'NA0', 'CLK', false, NULL, NULL),
    ('K''1', '引號', localtimestamp(0) - interval '4 days', 'BB', '', '', 'NA0', 'CLK', false, NULL, NULL),
    ('K2', '中心', localtimestamp(0) - interval '3 days', 'BB', '', '', 'NA2', 'ADM', false, NULL, NULL),
    ('K3', '舊合同', localtimestamp(0) - interval '60 days', 'AA', '', '', 'NA0', 'CLK', false, NULL, NULL),
    ('K4', '已生效', localtimestamp(0) - interval '2 days', 'AA', 'CA1', '甲客戶', 'NA0', 'CLK', true, 'CLK',
     timestamp '2026-01-05'),
    ('合同一', '中文', localtimestamp(0) - interval '1 days', 'AA', '', '', 'NA0', 'CLK', false, NULL, NULL);
INSERT INTO bargain_audit (bargain_no, clno, loc_code, operator, date_start) VALUES
    ('K4', 'CA1', 'NA0', 'CLK', timestamp '2026-01-05'), ('K4', 'C''X', 'NA0', 'CLK', timestamp '2026-01-05');
)SQL";

// Null when the panel or the button is missing. Only the first test checks for that; the others
// pass the result straight to a click.
QPushButton* tool(QWidget* form, const char* name)
{
    // Only direct children count, so a Panel5 nested deeper in the window is not picked up by
    // mistake.
    QWidget* bar = form->findChild<QWidget*>(QStringLiteral("Panel5"), Qt::FindDirectChildrenOnly);
    return bar ? bar->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
}

// One text per record, in the record set's own order and with duplicates kept. A null record set
// gives an empty list, so a comparison fails instead of crashing.
QStringList column(const RecordSet* rows, const char* field)
{
    QStringList out;
    for (int i = 0; rows && i < rows->record_count(); ++i)
        out << rows->value(i, QString::fromLatin1(field)).toString();
    return out;
}

// Makes the contract current, so that the next toolbar click acts on it. Callers wrap it in
// QVERIFY: a number that is not listed ends the test before a delete or an audit could hit another
// row.
bool select_row(RecordSet* rows, const QString& number)
{
    return formdriver::select_row(rows, "bargain_no", number);
}

}  // namespace

// Qt Test runs the slots in the order they are declared, and they share one database that is not
// reset in between. The searches must come first: later tests add N1 and K1C, rename K1 and delete
// K3 and K4, which would change the expected lists.
class tst_bargainform : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    // Records the messages, hands out the queued answers and runs the dialog callbacks. It is
    // declared before session_ and form_, so it outlives both when the object is destroyed.
    ScriptedSeam seam_;
    std::unique_ptr<ProgramSession> session_;
    std::unique_ptr<To_bargainform> form_;

    // Talks to the test database directly, past the window, so it shows what was really stored and
    // can play the other workstation. Columns come back joined with '|'; a statement without a
    // result is expected to give an empty list.
    QStringList rows(const QString& sql) { return db_->rows(sql); }

    QWidget* form() const { return form_.get(); }

    // BitBtn3 serves all three search pages, so the page must be current before the click: it
    // decides which search runs.
    void search_date()
    {
        control<QTabWidget>(form(), "PageControl2")->setCurrentIndex(0);
        click(form(), "BitBtn3");
    }

    // The memo takes one number per line; setPlainText replaces whatever an earlier search left
    // there.
    void search_numbers(const QString& memo)
    {
        control<QTabWidget>(form(), "PageControl2")->setCurrentIndex(1);
        control<QPlainTextEdit>(form(), "Memo")->setPlainText(memo);
        click(form(), "BitBtn3");
    }

    // The customers have their own editor, Memo_clno; text in the numbers' memo plays no part
    // here.
    void search_customers(const QString& memo)
    {
        control<QTabWidget>(form(), "PageControl2")->setCurrentIndex(2);
        control<QPlainTextEdit>(form(), "Memo_clno")->setPlainText(memo);
        click(form(), "BitBtn3");
    }

private slots:
    // The order matters: the server must answer before a database is made on it, and the rows must
    // be in before the session logs in. A failed check here keeps Qt Test from running any of the
    // tests.
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        for (const char* name : {"QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS"})
            qunsetenv(name);
        db_ = std::make_unique<TestDatabase>();
        QString error;
        // The rows go in only if the database was made. The text is converted from UTF-8 because
        // it holds Chinese names and numbers.
        QVERIFY2(db_->ok() && db_->exec(QString::fromUtf8(contract_rows), &error), qPrintable(error));
        session_ = std::make_unique<ProgramSession>();
        ProgramSession::Options options;
        // The main window is needed by the menu test, which takes it from session_->window.
        options.with_window = true;
        QVERIFY(session_->start(*db_, seam_, clerk, options));
    }

    // The window goes before the session it works under, and both go before db_, which is released
    // with the test object.
    void cleanupTestCase()
    {
        form_.reset();
        session_.reset();
    }

    // Qt Test calls this before each test and before each data row, so every search starts in a
    // new window with no list open.
    void init()
    {
        form_.reset(qobject_cast<To_bargainform*>(form_registry::create(To_bargainform::form_name)));
        QVERIFY(form_);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        // Comes last, so that anything said while the window was built and shown does not count as
        // a message of the test.
        seam_.clear();
    }

    // Runs after a failed check too, so a test that stopped halfway does not leave its window to
    // the next one.
    void cleanup() { form_.reset(); }

    // N54 opens the window; its toolbar, its pages, the station fixed for a
    // station user, the period of the last thirty days.
    void the_window_opens_from_the_menu()
    {
        // Drops the window that init() made, so the one examined below is surely the one the menu
        // opened.
        form_.reset();
        Tmainform* w = session_->window.get();
        QVERIFY(w->menu->item_enabled(QStringLiteral("N54")));
        w->menu->item(QStringLiteral("N54"))->trigger();
        // Retried for a while, since the subwindow need not be there the moment trigger() returns.
        QTRY_COMPARE(w->MdiArea->subWindowList().size(), 1);
        QWidget* f = w->MdiArea->subWindowList().first()->widget();
        QVERIFY(qobject_cast<To_bargainform*>(f));
        QCOMPARE(f->objectName(), QStringLiteral("o_bargainform"));
        QCOMPARE(f->windowTitle(), QStringLiteral("報價合同制作"));
        auto* pages = control<QTabWidget>(f, "PageControl1");
        QCOMPARE(pages->tabText(0), QStringLiteral("合同編號"));
        QCOMPARE(pages->tabText(1), QStringLiteral("合同明細"));
        // A button that is missing or hidden is left out, so the count falls short of eight.
        // isVisibleTo(f) asks about visibility within the window, whatever the state of the main
        // window around it.
        QStringList shown;
        for (const char* name : {"BitBtn_add", "BitBtn_edit", "BitBtn_delete", "BitBtn_copy", "BitBtn_audit",
                                 "BitBtn_print", "BitBtn_excel", "BitBtn_close"})
            if (tool(f, name) && tool(f, name)->isVisibleTo(f))
                shown << QLatin1String(name);
        QCOMPARE(shown.size(), 8);
        QVERIFY(!control<QWidget>(f, "Edit_station1")->isEnabled());
        QVERIFY(!control<QWidget>(f, "BitBtn_station1")->isEnabled());
        // The field shows the station as 甲站, while the contract rows hold the code NA0.
        QCOMPARE(control<QLineEdit>(f, "Edit_station1")->text(), QStringLiteral("甲站"));
        const QDate today = QDate::currentDate();
        // Thirty days back takes in K1, five days old, and leaves out K3, sixty days old; the
        // "period" search below relies on this.
        QCOMPARE(control<QDateTimeEdit>(f, "DateTime_11")->date(), today.addDays(-30));
        QCOMPARE(control<QDateTimeEdit>(f, "DateTime_22")->date(), today);
        // The period ends with the day, not at its first minute, so today is covered as well.
        QCOMPARE(control<QDateTimeEdit>(f, "time_22")->time().toString(QStringLiteral("HH:mm")), QStringLiteral("23:59"));
        // The routes page without a contract goes back to the list.
        pages->setCurrentIndex(1);
        QCOMPARE(pages->currentIndex(), 0);
        w->MdiArea->closeAllSubWindows();
        // The main window lives on through all the tests, so the subwindow must be gone before the
        // next one starts; f must not be used after this.
        QTRY_COMPARE(w->MdiArea->subWindowList().size(), 0);
    }

    // The numbers are listed in the order QStringList::sort() gives, by character code: the quote
    // comes before the digits, so K'1 stands before K1, and 合同一 comes last. For a row with a
    // warning the numbers are not compared.
    void searches_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QString>("warning");
        // The station's contracts of the period: not K2 (NA2), not K3 (old).
        QTest::newRow("period") << 0 << "" << "" << QStringList{"K'1", "K1", "K4", "合同一"} << "";
        // The kind is found despite the blanks and the small letters. K2 is of kind BB too, but
        // belongs to NA2, so only K'1 remains.
        QTest::newRow("period, kind BB") << 0 << "" << " bb " << QStringList{"K'1"} << "";
        // K3 is found here although it is sixty days old: a search by numbers does not apply the
        // period.
        QTest::newRow("numbers without regard to case, blank lines skipped")
            << 1 << "k1\n\n   \n  K'1  \n合同一\nk3" << "" << QStringList{"K'1", "K1", "K3", "合同一"} << "";
        // Taken as a pattern, % would match every number and K_ would match K1 to K4; taken as
        // SQL, the quote in the third line would end the string. With the 300 letters added, the
        // search must still run quietly and find nothing.
        QTest::newRow("numbers: wildcards and quotes are text")
            << 1 << "%\nK_\n' OR '1'='1\n" + QString(300, QLatin1Char('x')) << "" << QStringList{} << "";
        QTest::newRow("numbers: only blank lines") << 1 << " \n\n\t" << "" << QStringList{}
                                                   << To_bargainform::text_no_numbers;
        // K4 has two audit rows, CA1 and C'X, so it is listed twice. K1 names CA1 in its header
        // but has no audit row and stays out: the search goes by the audited customers.
        QTest::newRow("customers: one row per audited customer")
            << 2 << "ca1\n c'x \n%" << "" << QStringList{"K4", "K4"} << "";
        QTest::newRow("customers: none typed") << 2 << "\n" << "" << QStringList{}
                                               << To_bargainform::text_no_customers;
    }

    // Runs one row of searches_data(): tab picks the page, and kind is used on the date page only.
    // An empty warning means that no message at all may appear.
    void searches()
    {
        QFETCH(int, tab);
        QFETCH(QString, memo);
        QFETCH(QString, kind);
        QFETCH(QStringList, numbers);
        QFETCH(QString, warning);
        if (tab == 0) {
            // setEditText puts in free text, so a kind can be tried in a form that the list does
            // not offer, such as " bb ".
            control<QComboBox>(form(), "ComboBox_type")->setEditText(kind);
            search_date();
        } else if (tab == 1) {
            search_numbers(memo);
        } else {
            search_customers(memo);
        }
        QCOMPARE(seam_.texts(), warning.isEmpty() ? QStringList() : QStringList{warning});
        if (!warning.isEmpty()) {
            // After the warning the focus is in the memo that has to be filled, and there is no
            // list to compare.
            QCOMPARE(focus_name(), QLatin1String(tab == 1 ? "Memo" : "Memo_clno"));
            return;
        }
        QStringList got = column(form_->ADOQuery1, "bargain_no");
        // The order of the list is not under test here, so both sides are compared sorted.
        got.sort();
        QCOMPARE(got, numbers);
    }

    // A centre user picks any station; with the station empty, no station
    // filter applies.
    void centre_station_searches_all_stations()
    {
        // This refers to the login values the whole program shares, so the station type is kept
        // and put back for the tests that follow.
        LoginValues& l = login();
        const QString type = l.login_station_type;
        l.login_station_type = QStringLiteral("2");
        // Called by hand to replace the window that was built with the clerk's own station type.
        // The old type returns right after, so the enabled field and the wide search below rest on
        // what this window took in while it was built.
        init();
        l.login_station_type = type;
        QVERIFY(control<QWidget>(form(), "Edit_station1")->isEnabled());
        QVERIFY(control<QWidget>(form(), "BitBtn_station1")->isEnabled());
        control<QLineEdit>(form(), "Edit_station1")->clear();
        search_date();
        QStringList got = column(form_->ADOQuery1, "bargain_no");
        got.sort();
        // K2 of NA2 joins the clerk's four contracts; K3 stays out, because the period still
        // applies.
        QCOMPARE(got, (QStringList{"K'1", "K1", "K2", "K4", "合同一"}));
    }

    // 新增 on a closed list: refusals in order, a customer code completed
    // from the cache, a number that exists, then a save that keeps the
    // dialog open and empty.
    void add_through_the_dialog()
    {
        QVERIFY(!form_->ADOQuery1->is_active());
        // The number and kind are typed; text is the message expected, empty for a quiet save;
        // focus is the field expected afterwards, empty where it is not checked.
        struct Step {
            QString number, kind;
            QString text;
            QString focus;
        };
        // The steps run in one dialog, one after the other. An unknown kind, CC, gets the same
        // refusal as an empty one. " k1 " counts as the existing K1, and the last step is stored
        // as N1 and BB, trimmed and in capitals.
        const QList<Step> steps{
            {"", "AA", QStringLiteral("合同編號不能為空！！！"), "Edit_bargain_no"},
            {"N1", "", QStringLiteral("批價類別不能為空！！！"), "ComboBox_bargain_type"},
            {"N1", "CC", QStringLiteral("批價類別不能為空！！！"), "ComboBox_bargain_type"},
            {" k1 ", "AA", To_bargainform::text_number_exists, ""},
            {" N1 ", "bb", QString(), "Edit_bargain_no"},
        };
        QStringList texts, focus;
        QString customer, after, caption;
        bool open_after = false;
        // The callback works the dialog while the click on the toolbar is still under way. It only
        // collects values, and the checks follow after the click: the test macros leave by a plain
        // return, which does not fit a lambda that returns a result.
        seam_.on_dialog([&](QDialog* d) {
            QApplication::setActiveWindow(d);
            caption = d->windowTitle() + QLatin1Char('|') + focus_name() + QLatin1Char('|')
                      + (control<QWidget>(d, "Panel_old")->isVisible() ? "old" : "no old");
            put(d, "edit_clno", QStringLiteral(" ca1"));
            // Moving the focus on makes the customer field lose it, and the pending events are
            // worked off before reading. By then " ca1" should have become CA1, with its name 甲客戶
            // beside it.
            control<QWidget>(d, "Edit_remark")->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            customer = control<QLineEdit>(d, "edit_clno")->text() + QLatin1Char('|')
                       + control<QLineEdit>(d, "Edit_chname")->text();
            for (const Step& s : steps) {
                // The number of messages before the save tells whether this step caused one.
                // Without it, a quiet save would report the refusal of the step before.
                const int before = seam_.messages().size();
                put(d, "Edit_bargain_no", s.number);
                put(d, "Edit_bargain_name", QStringLiteral("新合同'%"));
                put(d, "ComboBox_bargain_type", s.kind);
                click(d, "BitBtn_save");
                texts << (seam_.messages().size() > before ? seam_.messages().last().text : QString());
                focus << focus_name();
            }
            open_after = d->isVisible();
            // Read after the good save: number and customer are empty again and the kind is back
            // at AA, hence "||AA" below.
            after = control<QLineEdit>(d, "Edit_bargain_no")->text() + QLatin1Char('|')
                    + control<QLineEdit>(d, "edit_clno")->text() + QLatin1Char('|')
                    + control<QComboBox>(d, "ComboBox_bargain_type")->currentText();
            click(d, "BitBtn_close");
            return d->result();
        });
        QTest::mouseClick(tool(form(), "BitBtn_add"), Qt::LeftButton);
        QCOMPARE(caption, QStringLiteral("新增合同|Edit_bargain_no|no old"));
        QCOMPARE(customer, QStringLiteral("CA1|甲客戶"));
        for (int i = 0; i < steps.size(); ++i) {
            QCOMPARE(texts.value(i), steps.at(i).text);
            if (!steps.at(i).focus.isEmpty())
                QCOMPARE(focus.value(i), steps.at(i).focus);
        }
        QVERIFY(open_after);
        QCOMPARE(after, QStringLiteral("||AA"));
        QCOMPARE(rows(QStringLiteral("SELECT bargain_name, bargain_type, clno, chname, loc_code, operator, isavail "
                                     "FROM bargain WHERE bargain_no = 'N1'")),
                 QStringList{QStringLiteral("新合同'%|BB|CA1|甲客戶|NA0|CLK|false")});
        // The list was closed before the dialog; afterwards it is open and holds just the new
        // contract.
        QCOMPARE(column(form_->ADOQuery1, "bargain_no"), QStringList{QStringLiteral("N1")});
    }

    // 修改: number and kind fixed, the row's values shown; the save closes.
    // 复制: a bad rate, a kept number and a new number with the prices
    // doubled, the new row dated now.
    void change_and_copy_through_the_dialog()
    {
        // Gives K1 one route, H1, with one price row of 12.34 and 5000. The copy below is judged
        // by these two amounts.
        QCOMPARE(rows(QStringLiteral("INSERT INTO bargain_child (bargain_no, bargain_childno, bargain_childname, "
                                     "hub_area, bargain_type, loc_code, operator) VALUES "
                                     "('K1', 'H1', '路一', 'ZA', 'B', 'NA0', 'CLK'); "
                                     "INSERT INTO bargain_detail (bargain_no, bargain_childno, bargain_type, "
                                     "pptype, type, class, dest, wt_break1, wt_break2, igram, iunit, ngram, nunit) "
                                     "VALUES ('K1', 'H1', 'B', 'PP', 'SPX', 'MIN', 'Q1', 0, 10, 1, 12.34, 1, 5000)")),
                 QStringList());
        search_numbers(QStringLiteral("K1"));
        // With a single record K1 is the current row, so the change and the copy both act on it.
        QCOMPARE(form_->ADOQuery1->record_count(), 1);

        QString loaded;
        bool number_on = true, kind_on = true, open_after = true;
        seam_.on_dialog([&](QDialog* d) {
            QApplication::setActiveWindow(d);
            loaded = control<QLineEdit>(d, "Edit_bargain_no")->text() + QLatin1Char('|')
                     + control<QLineEdit>(d, "Edit_bargain_name")->text() + QLatin1Char('|')
                     + control<QLineEdit>(d, "edit_clno")->text() + QLatin1Char('|') + focus_name();
            number_on = control<QWidget>(d, "Edit_bargain_no")->isEnabled();
            kind_on = control<QWidget>(d, "ComboBox_bargain_type")->isEnabled();
            put(d, "Edit_bargain_name", QStringLiteral("改名"));
            click(d, "BitBtn_save");
            open_after = d->isVisible();
            // A good save has closed the dialog by itself. The click is there only so that a
            // refused save does not leave it open.
            if (open_after)
                click(d, "BitBtn_close");
            return d->result();
        });
        QTest::mouseClick(tool(form(), "BitBtn_edit"), Qt::LeftButton);
        QCOMPARE(loaded, QStringLiteral("K1|甲合同|CA1|Edit_bargain_name"));
        QVERIFY(!number_on);
        QVERIFY(!kind_on);
        QVERIFY(!open_after);
        QCOMPARE(seam_.texts(), QStringList());
        QCOMPARE(rows(QStringLiteral("SELECT bargain_name FROM bargain WHERE bargain_no = 'K1'")),
                 QStringList{QStringLiteral("改名")});
        // The list shows the new name without a second search.
        QCOMPARE(form_->ADOQuery1->field(QStringLiteral("bargain_name")).toString(), QStringLiteral("改名"));

        struct Step {
            QString number, rate, text;
        };
        // The comma, the third decimal and the minus sign fail as malformed numbers; 0 and 9999999
        // are well formed but out of range and get the other text. K1 then fails on the number
        // although the rate is good, and only the last step copies.
        const QList<Step> steps{
            {"K1C", "1,5", QStringLiteral("倍率必須是不小於0的數字，最多兩位小數，不能有逗號或空格！！！")},
            {"K1C", "1.555", QStringLiteral("倍率必須是不小於0的數字，最多兩位小數，不能有逗號或空格！！！")},
            {"K1C", "-1", QStringLiteral("倍率必須是不小於0的數字，最多兩位小數，不能有逗號或空格！！！")},
            {"K1C", "0", To_bargainform::text_bad_rate},
            {"K1C", "9999999", To_bargainform::text_bad_rate},
            {"K1", "2", To_bargainform::text_number_exists},
            {"K1C", "2", QString()},
        };
        QStringList texts;
        QString copy_loaded;
        seam_.on_dialog([&](QDialog* d) {
            QApplication::setActiveWindow(d);
            // The new number starts as a copy of the old one, so it has to be changed before a
            // save can succeed; the rate starts at 1.00 and has the focus.
            copy_loaded = control<QLineEdit>(d, "Edit_oldbargain_no")->text() + QLatin1Char('|')
                          + control<QLineEdit>(d, "Edit_bargain_no")->text() + QLatin1Char('|')
                          + control<QLineEdit>(d, "edit_percent")->text() + QLatin1Char('|') + focus_name();
            for (const Step& s : steps) {
                // A step that closed the dialog too early ends the loop. The list of texts is then
                // too short, and the size check catches that before at(i) is used.
                if (!d->isVisible())
                    break;
                const int before = seam_.messages().size();
                put(d, "Edit_bargain_no", s.number);
                // setText is not held back by a validator, so even a malformed rate reaches the
                // check made on saving.
                control<QLineEdit>(d, "edit_percent")->setText(s.rate);
                click(d, "BitBtn_save");
                texts << (seam_.messages().size() > before ? seam_.messages().last().text : QString());
            }
            open_after = d->isVisible();
            if (open_after)
                click(d, "BitBtn_close");
            return d->result();
        });
        // The two seconds leave room for a stored time without fractions, which could otherwise
        // seem earlier than this moment.
        const QDateTime before_copy = QDateTime::currentDateTime().addSecs(-2);
        QTest::mouseClick(tool(form(), "BitBtn_copy"), Qt::LeftButton);
        QCOMPARE(copy_loaded, QStringLiteral("K1|K1|1.00|edit_percent"));
        QCOMPARE(texts.size(), steps.size());
        for (int i = 0; i < steps.size(); ++i)
            QCOMPARE(texts.at(i), steps.at(i).text);
        QVERIFY(!open_after);
        // Both prices are multiplied by the rate: 12.34 × 2 = 24.68 and 5000 × 2 = 10000.00.
        QCOMPARE(rows(QStringLiteral("SELECT d.iunit || '|' || d.nunit FROM bargain_detail d WHERE d.bargain_no = 'K1C'")),
                 QStringList{QStringLiteral("24.68|10000.00")});
        QCOMPARE(column(form_->ADOQuery1, "bargain_no"), (QStringList{"K1", "K1C"}));
        // Row 1 is the copy, K1C. K1 is five days old, so a date taken over from it would fail
        // here.
        QVERIFY(form_->ADOQuery1->value(1, QStringLiteral("bargain_date")).toDateTime() >= before_copy);
    }

    // 刪除: an effective contract is refused before any question; No to
    // either question keeps it; Yes to both deletes it with its routes; a
    // contract another workstation made effective meanwhile is refused by
    // the server.
    void deletes()
    {
        search_numbers(QStringLiteral("K4\nK3\nK'1"));
        QVERIFY(select_row(form_->ADOQuery1, QStringLiteral("K4")));
        // No answer is queued, since the refusal must come without a question.
        QTest::mouseClick(tool(form(), "BitBtn_delete"), Qt::LeftButton);
        QCOMPARE(seam_.texts(), QStringList{To_bargainform::text_effective_no_delete});

        QVERIFY(select_row(form_->ADOQuery1, QStringLiteral("K3")));
        seam_.clear();
        // The answers are used up in the order they are queued: Yes to the first question, No to
        // the second.
        seam_.answer(seam::Yes);
        seam_.answer(seam::No);
        QTest::mouseClick(tool(form(), "BitBtn_delete"), Qt::LeftButton);
        QCOMPARE(seam_.texts(), (QStringList{To_bargainform::text_ask_delete, To_bargainform::text_ask_delete_rows}));
        QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM bargain WHERE bargain_no = 'K3'")), QStringList{"1"});

        seam_.clear();
        seam_.answer(seam::Yes);
        seam_.answer(seam::Yes);
        // K3 is still the current row after the No, so this click asks about the same contract.
        QTest::mouseClick(tool(form(), "BitBtn_delete"), Qt::LeftButton);
        QCOMPARE(seam_.texts(), (QStringList{To_bargainform::text_ask_delete, To_bargainform::text_ask_delete_rows}));
        QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM bargain WHERE bargain_no = 'K3'")), QStringList{"0"});
        QCOMPARE(column(form_->ADOQuery1, "bargain_no").contains(QStringLiteral("K3")), false);

        // Audited at another workstation after the list was read.
        QCOMPARE(rows(QStringLiteral("UPDATE bargain SET isavail = true WHERE bargain_no = 'K''1'")), QStringList());
        QVERIFY(select_row(form_->ADOQuery1, QStringLiteral("K'1")));
        seam_.clear();
        seam_.answer(seam::Yes);
        seam_.answer(seam::Yes);
        QTest::mouseClick(tool(form(), "BitBtn_delete"), Qt::LeftButton);
        // The list still has K'1 as not effective, so both questions are asked and the refusal
        // comes third. value(2) gives an empty text if it is missing, which fails the check
        // without a crash.
        QCOMPARE(seam_.texts().value(2), To_bargainform::text_effective_no_change);
        QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM bargain WHERE bargain_no = 'K''1'")), QStringList{"1"});
        QVERIFY(select_row(form_->ADOQuery1, QStringLiteral("K'1")));
        // Puts K'1 back to not effective, as it was at the start.
        QCOMPARE(rows(QStringLiteral("UPDATE bargain SET isavail = false WHERE bargain_no = 'K''1'")), QStringList());
    }

    // 生效: the first audit with the contract's customer and a blank line;
    // a customer effective already is warned and removed; a contract
    // deleted at another workstation stops the walk and keeps the lines.
    void audits()
    {
        search_numbers(QStringLiteral("合同一\nK4"));
        QVERIFY(select_row(form_->ADOQuery1, QStringLiteral("合同一")));
        QString shown;
        bool date_on = false;
        QString memo_after;
        // Meant for the question that comes before the dialog opens.
        seam_.answer(seam::Yes);
        seam_.on_dialog([&](QDialog* d) {
            QApplication::setActiveWindow(d);
            auto* memo = control<QPlainTextEdit>(d, "Memo_clno");
            // 合同一 has no customer of its own, so the memo starts out empty: nothing stands between
            // the two bars in the text expected below.
            shown = d->windowTitle() + QLatin1Char('|') + memo->toPlainText() + QLatin1Char('|') + focus_name();
            date_on = control<QWidget>(d, "DateTime_date_start")->isEnabled();
            control<QDateTimeEdit>(d, "DateTime_date_start")->setDate(QDate(2026, 3, 1));
            // Adds an empty line, a line of blanks and one code with blanks around it. Just one
            // audit row may result, with the code trimmed, its small letters kept and its quote
            // stored as text.
            memo->setPlainText(memo->toPlainText() + QStringLiteral("\n   \n ce9'x \n"));
            click(d, "BitBtn_save");
            memo_after = memo->toPlainText();
            click(d, "BitBtn_close");
            return d->result();
        });
        QTest::mouseClick(tool(form(), "BitBtn_audit"), Qt::LeftButton);
        QCOMPARE(shown, QStringLiteral("請輸入生效的客戶||DateTime_date_start"));
        QVERIFY(date_on);
        // An empty memo means that every line was dealt with.
        QCOMPARE(memo_after, QString());
        QCOMPARE(seam_.texts(), (QStringList{To_bargainform::text_ask_audit, QStringLiteral("成功生效！！！")}));
        QCOMPARE(rows(QStringLiteral("SELECT clno || '|' || date_start || '|' || operator FROM bargain_audit "
                                     "WHERE bargain_no = '合同一' ORDER BY clno")),
                 QStringList{QStringLiteral("ce9'x|2026-03-01 00:00:00|CLK")});
        QCOMPARE(rows(QStringLiteral("SELECT isavail || '|' || avail_oper FROM bargain WHERE bargain_no = '合同一'")),
                 QStringList{QStringLiteral("true|CLK")});
        QCOMPARE(form_->ADOQuery1->field(QStringLiteral("isavail")).toBool(), true);

        // An effective contract: its own date, fixed; CA1 effective already.
        QVERIFY(select_row(form_->ADOQuery1, QStringLiteral("K4")));
        QDate date_shown;
        seam_.clear();
        seam_.answer(seam::Yes);
        // An effective contract already has its date, so the field is off, it shows 2026-01-05 and
        // the focus starts in the memo.
        seam_.on_dialog([&](QDialog* d) {
            QApplication::setActiveWindow(d);
            auto* memo = control<QPlainTextEdit>(d, "Memo_clno");
            date_on = control<QWidget>(d, "DateTime_date_start")->isEnabled();
            date_shown = control<QDateTimeEdit>(d, "DateTime_date_start")->date();
            shown = focus_name();
            // ca1 matches the audited CA1 regardless of case, and the message quotes it as typed.
            // It is removed like the line that was saved, so the memo ends up empty.
            memo->setPlainText(QStringLiteral("CB7\nca1"));
            click(d, "BitBtn_save");
            memo_after = memo->toPlainText();
            click(d, "BitBtn_close");
            return d->result();
        });
        QTest::mouseClick(tool(form(), "BitBtn_audit"), Qt::LeftButton);
        QVERIFY(!date_on);
        QCOMPARE(date_shown, QDate(2026, 1, 5));
        QCOMPARE(shown, QStringLiteral("Memo_clno"));
        QCOMPARE(memo_after, QString());
        QCOMPARE(seam_.texts(), (QStringList{To_bargainform::text_ask_more_customers,
                                             QStringLiteral("合同編號K4已對ca1生效！！！"),
                                             QStringLiteral("成功生效！！！")}));
        // The added customer gets the date of the contract, 2026-01-05.
        QCOMPARE(rows(QStringLiteral("SELECT clno || '|' || date_start FROM bargain_audit "
                                     "WHERE bargain_no = 'K4' AND clno = 'CB7'")),
                 QStringList{QStringLiteral("CB7|2026-01-05 00:00:00")});

        // Deleted at another workstation after the list was read.
        QCOMPARE(rows(QStringLiteral("DELETE FROM bargain WHERE bargain_no = 'K4'")), QStringList());
        seam_.clear();
        // The list read earlier still shows K4 as effective, so the question is the one about more
        // customers, and the deletion comes to light only on saving.
        seam_.answer(seam::Yes);
        seam_.on_dialog([&](QDialog* d) {
            QApplication::setActiveWindow(d);
            auto* memo = control<QPlainTextEdit>(d, "Memo_clno");
            memo->setPlainText(QStringLiteral("CC1\nCC2\n"));
            click(d, "BitBtn_save");
            memo_after = memo->toPlainText();
            click(d, "BitBtn_close");
            return d->result();
        });
        QTest::mouseClick(tool(form(), "BitBtn_audit"), Qt::LeftButton);
        // The walk stops at CC1, so CC2 is not tried: both lines stay for another attempt and the
        // message appears once, not twice. The line break typed at the end is gone.
        QCOMPARE(memo_after, QStringLiteral("CC1\nCC2"));
        QCOMPARE(seam_.texts(),
                 (QStringList{To_bargainform::text_ask_more_customers, To_bargainform::text_contract_gone}));
    }

    // 已生效客戶資料: the customers with their names (none for a code the
    // customer file lacks); a contract not effective is told.
    void effective_customers()
    {
        // audits() deleted K4, so this test brings its own effective contract, with one customer
        // on file and one, C'X, that is not.
        QCOMPARE(rows(QStringLiteral("INSERT INTO bargain (bargain_no, bargain_type, loc_code, isavail, date_start, "
                                     "bargain_date) VALUES ('K5', 'AA', 'NA0', true, '2026-01-05', localtimestamp); "
                                     "INSERT INTO bargain_audit (bargain_no, clno) VALUES ('K5', 'CA1'), "
                                     "('K5', 'C''X')")),
                 QStringList());
        search_numbers(QStringLiteral("K5\nK1"));
        auto* n1 = form_->findChild<QAction*>(QStringLiteral("N1"));
        QVERIFY(n1);
        QVERIFY(select_row(form_->ADOQuery1, QStringLiteral("K1")));
        n1->trigger();
        QCOMPARE(seam_.texts(), QStringList{To_bargainform::text_not_effective});
        QVERIFY(!control<QWidget>(form(), "Panel_clno")->isVisible());
        QVERIFY(select_row(form_->ADOQuery1, QStringLiteral("K5")));
        n1->trigger();
        QVERIFY(control<QWidget>(form(), "Panel_clno")->isVisible());
        QCOMPARE(control<QLabel>(form(), "Label_clno")->text(), QStringLiteral("合同編號：K5"));
        QStringList listed;
        for (int i = 0; i < form_->customers_list()->record_count(); ++i)
            listed << form_->customers_list()->value(i, QStringLiteral("clno")).toString() + QLatin1Char('|')
                          + form_->customers_list()->value(i, QStringLiteral("cname")).toString();
        // C'X is listed although it has no name, so a customer missing from the file does not drop
        // out. The list is not sorted here, so this order is the window's own.
        QCOMPARE(listed, (QStringList{"C'X|", "CA1|甲客戶"}));
        click(form(), "BitBtn_closeclno");
        QVERIFY(!control<QWidget>(form(), "Panel_clno")->isVisible());
        // Closing the panel closes its record set as well, not just the view.
        QVERIFY(!form_->customers_list()->is_active());

        // The routes page holds the header buttons and the search off; the
        // list page gives them back.
        auto* pages = control<QTabWidget>(form(), "PageControl1");
        // Counts the five header buttons that are on, plus one for the search button: 6 when all
        // are on, 0 when all are off.
        const auto header_buttons_on = [&] {
            QStringList on;
            for (const char* name : {"BitBtn_add", "BitBtn_edit", "BitBtn_delete", "BitBtn_audit", "BitBtn_copy"})
                if (tool(form(), name)->isEnabled())
                    on << QLatin1String(name);
            return on.size() + (control<QWidget>(form(), "BitBtn3")->isEnabled() ? 1 : 0);
        };
        // The page stays open this time because K5 is the current contract; in the first test,
        // without a contract, it went back to the list.
        pages->setCurrentIndex(1);
        QCOMPARE(pages->currentIndex(), 1);
        QCOMPARE(header_buttons_on(), 0);
        pages->setCurrentIndex(0);
        QCOMPARE(header_buttons_on(), 6);
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_bargainform)
#include "tst_bargainform.moc"
