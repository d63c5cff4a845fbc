// The sub-numbers of a multi-piece waybill: the rules on their own, and the
// dialog driven through its objectNames with the CHILDJOBNO rule of a real
// local rule file ("K" then 7 characters).

#include "apppath.h"
#include "childjobno.h"
#include "datamodule_m.h"
#include "localcache.h"
#include "s_address_childdlg.h"
#include "scriptedseam.h"
#include "testrows.h"
#include "trywait.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The order of the columns matters: initTestCase fills its row by position, so moving a field here
// would put the values under the wrong names.
QList<FieldDef> rule_fields()
{
    return {field("type", FieldKind::Text, 20),    field("isvalid", FieldKind::Boolean),
            field("fix_start", FieldKind::Integer), field("length", FieldKind::Integer),
            field("fix_str", FieldKind::Text, 20), field("first_add", FieldKind::Text, 20)};
}

// Both the class and the objectName must match. On a miss the warning names the control before the
// caller gets null, which tells a renamed control from a wrong value.
template <class W>
W* control(QWidget* d, const char* name)
{
    W* w = d->findChild<W*>(QLatin1String(name));
    if (!w)
        qWarning("no control %s", name);
    return w;
}

// The dialog tests send keys and read QApplication::focusWidget(), which is null while no window
// of the program is active. The result is false when the window does not become active within Qt's
// default wait.
bool activate(QWidget* window)
{
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// Typed into the sub-number field and entered.
void enter_number(QDialog* d, const QString& number)
{
    auto* edit = control<QLineEdit>(d, "edit_childjobno");
    edit->setFocus();
    // Handlers of the focus change run before the first key, so they cannot disturb the typed
    // text.
    QCoreApplication::processEvents();
    // Text left over from an earlier step would otherwise stand in front of the new number.
    edit->clear();
    QTest::keyClicks(edit, number);
    QTest::keyClick(edit, Qt::Key_Return);
    // The number may have saved and closed the dialog; pending events are worked off so that the
    // caller reads the final state.
    QCoreApplication::processEvents();
}

void set_pieces(QDialog* d, const QString& text)
{
    auto* pcs = control<QLineEdit>(d, "edit_pcs");
    pcs->setFocus();
    QCoreApplication::processEvents();
    // The typed count replaces the old one: with 3 in the field, typing 2 gives 2 and not 32.
    pcs->selectAll();
    QTest::keyClicks(pcs, text);
    // Leaving it, as the clerk does.
    control<QLineEdit>(d, "edit_childjobno")->setFocus(Qt::TabFocusReason);
    // The field corrects its text when it is left, so a caller may read the corrected count right
    // after this: a typed 0 reads back as 1.
    QCoreApplication::processEvents();
}

// The numbers from top to bottom as the list shows them. An empty list gives an empty QStringList,
// which the tests would join to an empty string.
QStringList listed(QDialog* d)
{
    auto* list = control<QListWidget>(d, "memo_child");
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QString count_label(QDialog* d)
{
    return control<QLabel>(d, "Label_childnum")->text();
}

// What create_for_waybill returned and wrote through its two pointers. The starting values match
// no successful save: -1 is no piece count, and a saved list holds at least ";".
struct Outcome {
    bool saved = false;
    QString connote;
    int pcs = -1;
};

}  // namespace

// The rule file and the data module serve the whole run, while the seam is new for each test
// function and each data row. Members are destroyed in reverse order, so the temporary directory
// goes last, after the module that works on it.
class tst_childjobno : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<TDataModule_m> module_;
    std::unique_ptr<ScriptedSeam> seam_;

    // Runs the dialog as scale receiving does, `drive` acting in it while it
    // is shown.
    Outcome run(const QString& connote, int pcs, const std::function<void(QDialog*)>& drive)
    {
        // The handler must be set before create_for_waybill is called, because the outcome is
        // complete as soon as that call returns.
        seam_->on_dialog([&](QDialog* d) {
            // Without an active window the keys and focus checks would mean nothing, so the dialog
            // is rejected undriven and the test fails on its own comparisons.
            if (!activate(d)) {
                qWarning("dialog not active");
                return int(QDialog::Rejected);
            }
            drive(d);
            // The result is the one the driven controls left in the dialog; the handler does not
            // decide between saving and closing.
            return d->result();
        });
        Outcome out;
        out.saved = Ts_address_childdialog::create_for_waybill(nullptr, connote, pcs, QStringLiteral("K9000001"),
                                                             &out.connote, &out.pcs);
        return out;
    }

private slots:
    // The steps build on each other: the directory, the application path pointing to it, the rule
    // file inside it, and last the module, which thus finds the rule whenever it looks for it.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QDir(dir_.path()).mkdir(QStringLiteral("datas"));
        set_app_dir(dir_.path());
        // The rule is valid, starts at position 1, has length 8 and the fixed text "K". K0000001
        // fits it; K000002 has only 7 characters and does not.
        QVERIFY(write_cache_file(dir_.path() + QStringLiteral("/datas/valid_str.cache"),
                                 rows_of(rule_fields(), {{"CHILDJOBNO", true, 1, 8, "K", ""}})));
        module_ = std::make_unique<TDataModule_m>();
    }

    // QtTest calls this before every test function and every data row, so messages of one row
    // never count in the exact comparisons of the next.
    void init() { seam_ = std::make_unique<ScriptedSeam>(); }
    void cleanup() { seam_.reset(); }

    // ------------------------------------------------------------ the rules

    void connote_split_data()
    {
        QTest::addColumn<QString>("connote");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("none stored") << ";" << QStringList{};
        QTest::newRow("two") << ";A1;A2;" << QStringList{"A1", "A2"};
        // Cut at ";" this gives " ", " a1 ", "", "  " and "A2". The blank parts are dropped, the
        // others trimmed, and the case of a1 is kept.
        QTest::newRow("blanks and empty parts") << " ; a1 ;;  ;A2" << QStringList{"a1", "A2"};
    }
    // The second comparison is of the lists, not of the text: the untidy " ; a1 ;;  ;A2" would be
    // stored again as ";a1;A2;".
    void connote_split()
    {
        QFETCH(QString, connote);
        QFETCH(QStringList, numbers);
        QCOMPARE(childjobno::split_connote(connote), numbers);
        // Stored again, the list reads back the same.
        QCOMPARE(childjobno::split_connote(childjobno::join_connote(numbers)), numbers);
    }

    // The separator stands before the first number and after each one, so an empty list is a
    // single ";" and not an empty string.
    void connote_join()
    {
        QCOMPARE(childjobno::join_connote({}), QStringLiteral(";"));
        QCOMPARE(childjobno::join_connote({"A1", "A2"}), QStringLiteral(";A1;A2;"));
    }

    // Text that gives no positive number counts as one piece, the smallest count, instead of being
    // refused.
    void piece_count_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("pieces");
        QTest::newRow("empty") << "" << 1;
        QTest::newRow("zero") << "0" << 1;
        QTest::newRow("negative") << "-3" << 1;
        QTest::newRow("not a number") << "x" << 1;
        QTest::newRow("blanks around") << " 4 " << 4;
    }
    void piece_count()
    {
        QFETCH(QString, typed);
        QFETCH(int, pieces);
        QCOMPARE(childjobno::piece_count(typed), pieces);
    }

    // A waybill of N pieces takes N - 1 sub-numbers, and the expected entries follow from that
    // limit. The enum is passed as int, so the data table needs no meta type for it.
    void entry_rules_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("pieces");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QStringList>("after");
        using E = childjobno::Entry;
        const QStringList one{"K0000001"};
        QTest::newRow("blank") << one << "  " << 3 << int(E::Empty) << one;
        QTest::newRow("not the rule") << one << "X0000002" << 3 << int(E::NotTheRule) << one;
        QTest::newRow("too short for the rule") << one << "K000002" << 3 << int(E::NotTheRule) << one;
        // Eight characters beginning with K, so start and length fit. It is still refused, because
        // the ";" would split it into two numbers when the stored list is read back.
        QTest::newRow("separator inside") << QStringList{} << "K000;002" << 3 << int(E::NotTheRule) << QStringList{};
        // Four pieces allow three numbers, so the limit plays no part here; the number is refused
        // for differing from a listed one only in case.
        QTest::newRow("duplicate in other case") << QStringList{"K00000A1"} << "k00000a1" << 4
                                                 << int(E::Duplicate) << QStringList{"K00000A1"};
        // The blanks around the number are trimmed before it is listed. Four pieces need three
        // numbers, so after this one two are still missing.
        QTest::newRow("more needed") << QStringList{} << " K0000001 " << 4 << int(E::Added) << one;
        // Three pieces need two numbers: one is listed and this is the second, so the entry also
        // reports the list as complete.
        QTest::newRow("the last one") << one << "K0000002" << 3 << int(E::AddedLast)
                                      << QStringList{"K0000001", "K0000002"};
        // Two pieces take one number, which is already there; the new one fits the rule but is not
        // added.
        QTest::newRow("list full") << one << "K0000002" << 2 << int(E::TooMany) << one;
        QTest::newRow("one piece needs none") << QStringList{} << "K0000002" << 1 << int(E::TooMany)
                                              << QStringList{};
    }
    void entry_rules()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, typed);
        QFETCH(int, pieces);
        QFETCH(int, entry);
        QFETCH(QStringList, after);
        // enter() changes the list it is given, so it works on a copy and the list is compared
        // only after the call.
        QStringList numbers = before;
        QCOMPARE(int(childjobno::enter(numbers, typed, pieces)), entry);
        QCOMPARE(numbers, after);
    }

    // ------------------------------------------------------------ the dialog

    // Three pieces: the first number is listed, the second saves at once; a
    // number typed again in other case is refused in between.
    void three_pieces_save_with_the_second()
    {
        // States are collected while the dialog is shown and compared after run() returns: a
        // failing QCOMPARE inside the lambda would leave only the lambda, not the test.
        QStringList seen;
        const Outcome out = run(QString(), 3, [&](QDialog* d) {
            seen << d->windowTitle() << QApplication::focusWidget()->objectName();
            enter_number(d, QStringLiteral("K0000001"));
            seen << listed(d).join(QLatin1Char(',')) << count_label(d)
                 << control<QLineEdit>(d, "edit_childjobno")->text();
            enter_number(d, QStringLiteral("k0000001"));
            seen << listed(d).join(QLatin1Char(',')) << control<QLineEdit>(d, "edit_childjobno")->text();
            // The second number completes the list for three pieces, so the dialog closes without
            // a click on the save button.
            enter_number(d, QStringLiteral("K0000002"));
            seen << (d->isVisible() ? "open" : "closed");
        });
        QCOMPARE(seen, (QStringList{"一票多件子單", "edit_childjobno", "K0000001", "共1件", "", "K0000001", "",
                                    "closed"}));
        QCOMPARE(seam_->texts(), QStringList{"k0000001 重复！！！"});
        QCOMPARE(seam_->messages().first().title, QStringLiteral("警告"));
        QVERIFY(out.saved);
        QCOMPARE(out.connote, QStringLiteral(";K0000001;K0000002;"));
        // The count includes the waybill itself: three pieces with two sub-numbers.
        QCOMPARE(out.pcs, 3);
    }

    // The piece count lowered to 1 (typed as 0): an empty list saves ";".
    void one_piece_saves_the_separator()
    {
        const Outcome out = run(QString(), 2, [&](QDialog* d) {
            // The 0 becomes 1 when the field is left, and one piece needs no sub-numbers, so the
            // save below passes with an empty list.
            set_pieces(d, QStringLiteral("0"));
            QCOMPARE(control<QLineEdit>(d, "edit_pcs")->text(), QStringLiteral("1"));
            QTest::mouseClick(control<QPushButton>(d, "BitBtn_save"), Qt::LeftButton);
        });
        QVERIFY(seam_->texts().isEmpty());
        QVERIFY(out.saved);
        QCOMPARE(out.connote, QStringLiteral(";"));
        QCOMPARE(out.pcs, 1);
    }

    // Four pieces leave room for two more numbers, so the first three rows can fail only on the
    // number itself; in the last row the one place is taken. The messages show the typed number
    // without its leading blank.
    void refusals_of_entry_data()
    {
        QTest::addColumn<QString>("connote");
        QTest::addColumn<int>("pcs");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("not the rule") << ";K0000001;" << 4 << "A1" << "A1不是指定規則的子單號碼";
        QTest::newRow("separator inside") << ";K0000001;" << 4 << "K00;0002" << "K00;0002不是指定規則的子單號碼";
        QTest::newRow("duplicate") << ";K0000001;" << 4 << " k0000001" << "k0000001 重复！！！";
        QTest::newRow("list full") << ";K0000001;" << 2 << "K0000002" << "子單個數超出";
    }
    // Each refusal is a warning, empties the field and keeps the list.
    void refusals_of_entry()
    {
        QFETCH(QString, connote);
        QFETCH(int, pcs);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QStringList seen;
        const Outcome out = run(connote, pcs, [&](QDialog* d) {
            enter_number(d, typed);
            seen << listed(d).join(QLatin1Char(',')) << control<QLineEdit>(d, "edit_childjobno")->text()
                 << (d->isVisible() ? "open" : "closed");
            // A refusal leaves the dialog open, so the test has to end it.
            d->close();
        });
        QCOMPARE(seen, (QStringList{"K0000001", "", "open"}));
        QCOMPARE(seam_->texts(), QStringList{message});
        QCOMPARE(seam_->messages().first().title, QStringLiteral("警告"));
        // The row had sub-numbers: closing saved nothing.
        QVERIFY(!out.saved);
    }

    // Lowering the pieces below the listed count refuses the save and leaves
    // the row as it was; too few is refused too.
    void save_checks_the_count()
    {
        QStringList seen;
        Outcome out = run(QStringLiteral(";K0000001;K0000002;"), 3, [&](QDialog* d) {
            seen << listed(d).join(QLatin1Char(',')) << count_label(d);
            // Three pieces fit the two listed numbers; two pieces allow only one, so the save is
            // refused.
            set_pieces(d, QStringLiteral("2"));
            QTest::mouseClick(control<QPushButton>(d, "BitBtn_save"), Qt::LeftButton);
            // After the refusal the focus is in the list, where a surplus number can be deleted.
            seen << (d->isVisible() ? "open" : "closed") << QApplication::focusWidget()->objectName();
            QTest::mouseClick(control<QPushButton>(d, "BitBtn_close"), Qt::LeftButton);
            seen << (d->isVisible() ? "open" : "closed");
        });
        QCOMPARE(seen, (QStringList{"K0000001,K0000002", "共2件", "open", "memo_child", "closed"}));
        // One message only: closing a row that came with sub-numbers does not try the save again.
        QCOMPARE(seam_->texts(), QStringList{"子單數超出"});
        QVERIFY(!out.saved);

        // The seam keeps its messages between two runs in one test, and the comparison below is
        // exact.
        seam_->clear();
        // Three pieces need two numbers and only one is listed.
        out = run(QStringLiteral(";K0000001;"), 3, [&](QDialog* d) {
            QTest::mouseClick(control<QPushButton>(d, "BitBtn_save"), Qt::LeftButton);
            seen << (d->isVisible() ? "open" : "closed");
            d->close();
        });
        QCOMPARE(seen.last(), QStringLiteral("open"));
        QCOMPARE(seam_->texts(), QStringList{"子單數不夠，請繼續找子單號"});
        QVERIFY(!out.saved);
    }

    // A row without sub-numbers is saved on closing: the checks and their
    // messages run, and a refused save still closes without changing it.
    void closing_saves_a_row_without_numbers()
    {
        // One piece needs no numbers, so the save made on closing succeeds and stores ";".
        Outcome out = run(QString(), 1, [&](QDialog*) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        QVERIFY(seam_->texts().isEmpty());
        QVERIFY(out.saved);
        QCOMPARE(out.connote, QStringLiteral(";"));
        QCOMPARE(out.pcs, 1);

        seam_->clear();
        // Starts as true so that the check below fails if the dialog was never driven.
        bool open_after = true;
        out = run(QString(), 3, [&](QDialog* d) {
            enter_number(d, QStringLiteral("K0000001"));
            QTest::mouseClick(control<QPushButton>(d, "BitBtn_close"), Qt::LeftButton);
            open_after = d->isVisible();
        });
        QVERIFY(!open_after);
        QCOMPARE(seam_->texts(), QStringList{"子單數不夠，請繼續找子單號"});
        QVERIFY(!out.saved);
    }

    // Delete (the key or the button) removes the selected number; the count
    // follows; in the field the key deletes characters.
    void delete_removes_the_selected()
    {
        QStringList seen;
        const Outcome out = run(QStringLiteral(";K0000001;K0000002;K0000003;"), 4, [&](QDialog* d) {
            auto* list = control<QListWidget>(d, "memo_child");
            list->setFocus();
            // Rows count from 0, so this selects K0000002.
            list->setCurrentRow(1);
            QTest::keyClick(list, Qt::Key_Delete);
            seen << listed(d).join(QLatin1Char(',')) << count_label(d);
            auto* edit = control<QLineEdit>(d, "edit_childjobno");
            edit->setFocus();
            QTest::keyClicks(edit, QStringLiteral("K0000009"));
            // With the cursor before the K, the key removes that letter and leaves 0000009; the
            // list must stay as it is, although a row in it may still be selected.
            edit->setCursorPosition(0);
            QTest::keyClick(edit, Qt::Key_Delete);
            seen << edit->text() << listed(d).join(QLatin1Char(','));
            list->setCurrentRow(0);
            QTest::mouseClick(control<QPushButton>(d, "BitBtn_delete"), Qt::LeftButton);
            seen << listed(d).join(QLatin1Char(',')) << count_label(d);
            // enter_number clears the leftover 0000009 first. Four pieces need three numbers:
            // K0000003 is still listed, so K0000005 is the third and saves the row.
            enter_number(d, QStringLiteral("K0000004"));
            enter_number(d, QStringLiteral("K0000005"));
        });
        QCOMPARE(seen, (QStringList{"K0000001,K0000003", "共2件", "0000009", "K0000001,K0000003", "K0000003",
                                    "共1件"}));
        QVERIFY(out.saved);
        QCOMPARE(out.connote, QStringLiteral(";K0000003;K0000004;K0000005;"));
        QCOMPARE(out.pcs, 4);
    }

    // F2 saves from the sub-number field.
    void f2_saves()
    {
        // The list is already complete for two pieces, but only entering a number saves by itself;
        // here the key has to do it.
        const Outcome out = run(QStringLiteral(";K0000001;"), 2, [&](QDialog* d) {
            QTest::keyClick(control<QLineEdit>(d, "edit_childjobno"), Qt::Key_F2);
            // Polls until the dialog is gone, so the test does not depend on its closing within
            // the key event.
            QTRY_VERIFY(!d->isVisible());
        });
        QVERIFY(out.saved);
        QCOMPARE(out.connote, QStringLiteral(";K0000001;"));
        QCOMPARE(out.pcs, 2);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_childjobno)
#include "tst_childjobno.moc"
