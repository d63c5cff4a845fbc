// The button edit, the lookup combo boxes and the code-list edit, driven as a
// user drives them: the focus moves with Tab, Enter and clicks between a field
// before the control, the control and a field after it; text is typed as key
// presses. The code-list edit's conditions run against a database of the test
// cluster.

#include "dblookupcomboboxeh_code.h"
#include "dblookupcomboboxehdrop.h"
#include "edit_multi.h"
#include "qbuttonedit.h"
#include "recordset.h"
#include "scriptedseam.h"
#include "serverlink.h"
#include "testrows.h"
#include "testserver.h"
#include "trywait.h"
#include "typetext.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A window with a field before the control, the control and a field after it.
struct Form {
    // The window owns the three widgets below through Qt parenthood. A test creates its control
    // with a plain new and hands it to Form, which frees it together with the window.
    QWidget window;
    QLineEdit* before;
    QWidget* control;
    QLineEdit* next;

    // The control is reparented after "before" is created and ahead of "next". Qt's default Tab
    // order follows that sequence, so Tab runs before, control, next, and enter_control() and
    // leave() rely on it. Reordering these statements would change where Tab lands.
    explicit Form(QWidget* c) : control(c)
    {
        auto* layout = new QVBoxLayout(&window);
        before = new QLineEdit(&window);
        before->setObjectName("Edit_before");
        control->setParent(&window);
        control->setObjectName("control");
        next = new QLineEdit(&window);
        next->setObjectName("Edit_next");
        layout->addWidget(before);
        layout->addWidget(control);
        layout->addWidget(next);
        window.resize(300, 150);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    // Focus only works in an active window, so a test must see this return true before it sends
    // keys or compares focus.
    bool ready() { return QTest::qWaitForWindowActive(&window); }

    // Into the control with Tab from the field before it.
    void enter_control()
    {
        // Focus is first put on the neighbouring field, so the control is entered by a real Tab
        // key press and its focus-in handling runs as it would for a user.
        before->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
    }
};

// Lets queued focus changes run.
void settle()
{
    // The first call runs what is queued now; the 20 ms wait gives a turn to events and short
    // timers which those handlers start in their turn.
    QCoreApplication::processEvents();
    QTest::qWait(20);
}

// Sends the key or click that should end the visit, then lets the focus settle. "enter" and "tab"
// go to the control itself and "click" goes to the next field, so "enter" leaves only if the
// control moves the focus on. An unknown word sends nothing and merely settles.
void leave(Form& form, const QString& how)
{
    if (how == "enter")
        QTest::keyClick(form.control, Qt::Key_Return);
    else if (how == "tab")
        QTest::keyClick(form.control, Qt::Key_Tab);
    else if (how == "click")
        QTest::mouseClick(form.next, Qt::LeftButton);
    settle();
}

// Two Chinese names and one Latin name: only the Latin one can show that names are matched without
// regard to case.
RowSet code_rows()
{
    return rows_of({field("code", FieldKind::Text, 10), field("name", FieldKind::Text, 20)},
                   {{"A1", "台北"}, {"B2", "台中"}, {"C3", "Kaohsiung"}});
}

// The codes are in one column and the names in the other, so a test can type a name where a code
// is expected and see it refused.
RowSet station_rows()
{
    return rows_of({field("stano", FieldKind::Text, 10), field("station", FieldKind::Text, 20)},
                   {{"NA0", "甲站"}, {"NA1", "甲分撥"}});
}

// Collects one column as text, sorted in QString order, so a comparison does not depend on the
// order in which the server returns the rows. Expected lists must be sorted the same way: ""
// before "A01", "A01" before "A011", "A011" before "A02".
QStringList column(RecordSet* rs, const QString& name)
{
    QStringList out;
    for (int row = 0; row < rs->record_count(); ++row)
        out << rs->value(row, name).toString();
    out.sort();
    return out;
}

}  // namespace

class tst_lookupedits : public QObject {
    Q_OBJECT

private slots:
    // Builds the table that the server tests query. A failed check here makes Qt Test skip the
    // test functions, so they may take the database and the link as given.
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        QString error;
        QVERIFY2(db_->exec("CREATE TABLE multi_probe (code varchar(40))", &error), qPrintable(error));
        // Yields the 200 codes C000 to C199; lpad turns 7 into "007".
        QVERIFY2(db_->exec("INSERT INTO multi_probe SELECT 'C' || lpad(g::text, 3, '0') FROM generate_series(0, 199) g",
                           &error),
                 qPrintable(error));
        // Seven special codes bring the table to 207 rows. 'A%' would expose a wildcard
        // comparison, 'A011' sorts inside the range A01 to A02, 'O''1' is the code O'1 with a real
        // quote, and the empty code is what an empty list item must find.
        QVERIFY2(db_->exec("INSERT INTO multi_probe VALUES ('A01'), ('A02'), ('A03'), ('A%'), ('A011'), ('O''1'), ('')",
                           &error),
                 qPrintable(error));
        link_ = std::make_unique<ServerLink>("multi_probe");
        link_->configure(db_->spec());
    }

    void cleanupTestCase()
    {
        // The link is released before the database it is connected to.
        link_.reset();
        db_.reset();
    }

    // ------------------------------------------------------------ button edit

    void button_edit_exit_data()
    {
        // The first two columns are the choice kept in the edit before the visit; the last three
        // are the text, code and name expected after it.
        QTest::addColumn<QString>("code");     // chosen before
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");    // replaces the text
        QTest::addColumn<bool>("with_rows");   // datasource set and open
        QTest::addColumn<bool>("button");      // button visible
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("strcurrstano");
        QTest::addColumn<QString>("strcurrstation");

        QTest::newRow("the chosen name typed again") << "NA0" << "台北" << "台北" << false << true << "台北" << "NA0"
                                                     << "台北";
        // The comparison ignores case and outer blanks. The text keeps the typed case without the
        // blanks, while the kept name stays "Kaohsiung".
        QTest::newRow("the chosen name in other case, blanks")
            << "C3" << "Kaohsiung" << "  kaohsiung " << false << true << "kaohsiung" << "C3" << "Kaohsiung";
        QTest::newRow("another name is cleared") << "NA0" << "台北" << "台中" << false << true << "" << "" << "";
        QTest::newRow("emptied") << "NA0" << "台北" << "   " << false << true << "" << "" << "";
        // With rows attached the typed text is looked up as a code: " na1 " finds NA1, and the
        // text becomes that row's name. The next case types a name that is in the rows and still
        // loses everything, because names are not searched.
        QTest::newRow("a code of the rows") << "" << "" << " na1 " << true << true << "甲分撥" << "NA1" << "甲分撥";
        QTest::newRow("a name is no code of the rows") << "" << "" << "甲站" << true << true << "" << "" << "";
        // Hiding the button switches the exit check off, so the text and the kept choice may
        // disagree afterwards.
        QTest::newRow("button hidden: no check") << "NA0" << "台北" << "台中" << false << false << "台中" << "NA0"
                                                 << "台北";
    }

    // Sets up a kept choice, replaces the text by typing, leaves with Tab and compares the text
    // with the kept code and name. The focus must move on in each case, even where the text was
    // cleared.
    void button_edit_exit()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(bool, with_rows);
        QFETCH(bool, button);
        QFETCH(QString, text);
        QFETCH(QString, strcurrstano);
        QFETCH(QString, strcurrstation);

        auto* edit = new TButtonEdit;
        Form form(edit);
        QVERIFY(form.ready());
        RecordSet rows;
        rows.load(station_rows());
        // Makes row 1 current instead of the first row, which gives the check on current() at the
        // end a position worth keeping.
        rows.last();
        if (with_rows)
            edit->set_datasource(&rows);
        edit->setButtonVisible(button);
        edit->strcurrstano = code;
        edit->strcurrstation = name;
        edit->setText(name);
        QString seen_on_exit;
        // Copies the code at the moment the signal fires, so the comparison below sees what an
        // exit handler would see and not merely the final state.
        connect(edit, &TButtonEdit::exited, this, [&] { seen_on_exit = edit->strcurrstano; });

        form.enter_control();
        // The typed keys must replace the old name, not add to it; blanks typed over the selection
        // therefore leave only blanks.
        edit->selectAll();
        type_text(edit, typed);
        leave(form, "tab");

        QVERIFY(form.next->hasFocus());
        QCOMPARE(edit->text(), text);
        QCOMPARE(edit->strcurrstano, strcurrstano);
        QCOMPARE(edit->strcurrstation, strcurrstation);
        // The form's exit handler comes after the check.
        QCOMPARE(seen_on_exit, strcurrstano);
        // The rows are looked in, not moved or filtered.
        QCOMPARE(rows.current(), 1);
        QVERIFY(!rows.is_filtered());
    }

    void button_edit_f4_data()
    {
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("handler");
        QTest::addColumn<int>("fired");
        QTest::newRow("button visible") << true << true << 1;
        QTest::newRow("button hidden: nothing") << false << true << 0;
        QTest::newRow("no handler: the text is selected") << true << false << 0;
    }

    // F4 fires the button's event; the lookup window it opens takes the
    // focus, and the focus comes back with the whole text selected.
    void button_edit_f4()
    {
        QFETCH(bool, visible);
        QFETCH(bool, handler);
        QFETCH(int, fired);
        auto* edit = new TButtonEdit;
        Form form(edit);
        QVERIFY(form.ready());
        edit->setButtonVisible(visible);
        edit->setText("甲站");
        edit->strcurrstano = "NA0";
        edit->strcurrstation = "甲站";
        int clicks = 0;
        // The handler plays a lookup window: it takes the activation away, changes the edit while
        // the edit has no focus, then gives the activation back. The checks after the key click
        // rely on all of this having happened inside that call.
        if (handler) {
            connect(edit, &TButtonEdit::OnButtonClick, this, [&] {
                ++clicks;
                QWidget lookup;
                lookup.show();
                QApplication::setActiveWindow(&lookup);
                // A failing QVERIFY returns from the lambda only. The failure is recorded, but the
                // test function itself goes on.
                QVERIFY(QTest::qWaitForWindowActive(&lookup));
                edit->setText("乙站");
                edit->strcurrstano = "NB0";
                edit->strcurrstation = "乙站";
                lookup.close();
                QApplication::setActiveWindow(&form.window);
                QVERIFY(QTest::qWaitForWindowActive(&form.window));
            });
        }
        form.enter_control();
        // Entering with Tab selects the text of a line edit. Moving the cursor drops that
        // selection, so any text found selected later was selected by the F4 handling.
        edit->setCursorPosition(0);
        QTest::keyClick(edit, Qt::Key_F4);
        QCOMPARE(clicks, fired);
        QVERIFY(edit->hasFocus());
        const QString text = fired ? "乙站" : "甲站";
        QCOMPARE(edit->text(), text);
        // The selection depends on the button being visible and not on a handler: with no handler
        // the old text is selected, with a hidden button nothing is.
        QCOMPARE(edit->selectedText(), visible ? text : QString());
        QCOMPARE(edit->strcurrstano, QString(fired ? "NB0" : "NA0"));
    }

    // The button fires the event too; it is square at the right edge, the
    // text ends before it, and it goes with the edit's enabled state.
    void button_edit_button()
    {
        auto* edit = new TButtonEdit;
        Form form(edit);
        QVERIFY(form.ready());
        int clicks = 0;
        connect(edit, &TButtonEdit::OnButtonClick, this, [&] { ++clicks; });
        QTest::mouseClick(edit->button(), Qt::LeftButton);
        QCOMPARE(clicks, 1);

        edit->setFixedSize(200, 30);
        // In a 200 by 30 edit the button is 29 wide and starts at 200 - 29 = 171. The right text
        // margin is those 29 pixels plus 2, hence 31, and it falls back to 2 once the button is
        // hidden. The retry allows for a resize that is handled later.
        QTRY_COMPARE(edit->button()->geometry(), QRect(171, 0, 29, 30));
        QCOMPARE(edit->textMargins().right(), 31);
        edit->setButtonVisible(false);
        QVERIFY(!edit->button()->isVisible());
        QCOMPARE(edit->textMargins().right(), 2);
        edit->setButtonVisible(true);
        edit->setEnabled(false);
        QVERIFY(!edit->button()->isEnabled());
    }

    // ------------------------------------------------- code/name lookup box

    void code_box_check_data()
    {
        // "exits" counts the exited signals of a single visit, and "keeps_focus" tells whether the
        // box still has the focus at the end.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("how");  // "tab" or "enter"
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("keeps_focus");
        QTest::addColumn<int>("exits");

        QTest::newRow("a code in other case") << "a1" << "外務員" << "tab" << "台北" << "A1" << "台北"
                                              << QStringList{} << false << 1;
        QTest::newRow("a name") << " 台中 " << "外務員" << "tab" << "台中" << "B2" << "台中" << QStringList{}
                                << false << 1;
        QTest::newRow("a Latin name in other case") << "KAOHSIUNG" << "" << "tab" << "Kaohsiung" << "C3"
                                                    << "Kaohsiung" << QStringList{} << false << 1;
        // The message is the label followed by 不存在！. The box takes the focus back and keeps the
        // typed text, yet exited still fires once, with an empty code.
        QTest::newRow("not found") << "x" << "外務員" << "tab" << "x" << "" << "" << QStringList{"外務員不存在！"}
                                   << true << 1;
        // The label "1" suppresses the message only; the focus still returns to the box.
        QTest::newRow("not found, silenced") << "x" << "1" << "tab" << "x" << "" << "" << QStringList{} << true
                                             << 1;
        // Blanks count as empty: the text is cleared, the focus moves on and exited does not fire.
        QTest::newRow("empty: no exit handler") << "  " << "外務員" << "tab" << "" << "" << "" << QStringList{}
                                                << false << 0;
        // Enter runs the check and replaces the code by the name, but does not move the focus by
        // itself.
        QTest::newRow("Enter checks at once") << "b2" << "上一站" << "enter" << "台中" << "B2" << "台中"
                                              << QStringList{} << true << 1;
        QTest::newRow("Enter, not found") << "x" << "上一站" << "enter" << "x" << "" << ""
                                          << QStringList{"上一站不存在！"} << true << 1;
    }

    // Types into the box, leaves it and compares everything the check sets: text, matched code and
    // name, key value, messages, focus and the number of exited signals.
    void code_box_check()
    {
        QFETCH(QString, typed);
        QFETCH(QString, label);
        QFETCH(QString, how);
        QFETCH(QString, text);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QStringList, messages);
        QFETCH(bool, keeps_focus);
        QFETCH(int, exits);

        ScriptedSeam seam;
        // Declared before the form, so the record set outlives the box that lists it.
        RecordSet rows;
        rows.load(code_rows());
        auto* box = new tdblookupcomboboxeh_code;
        Form form(box);
        QVERIFY(form.ready());
        box->set_list_source(&rows);
        box->not_found_label = label;
        // The dash means "handler not called", which an empty code could not tell apart from a
        // visit without a match.
        QString code_on_exit = "-";
        connect(box, &TDBLookupComboboxEh::exited, this, [&] { code_on_exit = box->matched_code; });
        QSignalSpy exited(box, &TDBLookupComboboxEh::exited);

        form.enter_control();
        type_text(box, typed);
        leave(form, how);

        // The focus may come back only after queued events have run, hence the retrying
        // comparison. The cast gives both branches the type QWidget*, which is what focusWidget()
        // returns.
        QTRY_COMPARE(QApplication::focusWidget(), keeps_focus ? static_cast<QWidget*>(box) : form.next);
        QCOMPARE(box->currentText(), text);
        QCOMPARE(box->matched_code, code);
        QCOMPARE(box->matched_name, name);
        QCOMPARE(box->key_value().toString(), code);
        QCOMPARE(seam.texts(), messages);
        QCOMPARE(exited.count(), exits);
        if (exits)
            QCOMPARE(code_on_exit, code);  // the heir's handler reads the match
    }

    // Enter runs the check and the exit handler before the key goes on; the
    // check runs again when the focus then leaves. Entering again empties
    // the match of the visit before.
    void code_box_enter_then_leave()
    {
        ScriptedSeam seam;
        RecordSet rows;
        rows.load(code_rows());
        auto* box = new tdblookupcomboboxeh_code;
        Form form(box);
        QVERIFY(form.ready());
        box->set_list_source(&rows);
        QSignalSpy exited(box, &TDBLookupComboboxEh::exited);
        form.enter_control();
        type_text(box, "a1");
        // After this key the text is the name 台北 and no longer "a1". The second check, on leaving,
        // therefore finds A1 again through the name.
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(exited.count(), 1);
        QCOMPARE(box->matched_code, QString("A1"));
        QVERIFY(box->hasFocus());
        QTest::keyClick(box, Qt::Key_Tab);
        settle();
        QCOMPARE(exited.count(), 2);
        QCOMPARE(box->matched_code, QString("A1"));

        // Connected only now, so it records the second entry and not the first. The dash would
        // remain if entered did not fire.
        QString code_on_enter = "-";
        connect(box, &TDBLookupComboboxEh::entered, this, [&] { code_on_enter = box->matched_code; });
        QTest::keyClick(form.next, Qt::Key_Backtab);
        QVERIFY(box->hasFocus());
        // The match is already empty when the handler of entered runs, while the text of the
        // earlier visit is still shown.
        QCOMPARE(code_on_enter, QString());
        QCOMPARE(box->currentText(), QString("台北"));
    }

    // F4 drops the list; picking from it takes the row's code.
    void code_box_list()
    {
        RecordSet rows;
        rows.load(code_rows());
        auto* box = new tdblookupcomboboxeh_code;
        Form form(box);
        QVERIFY(form.ready());
        box->set_list_source(&rows);
        // One item for each row; the items show the name column, not the code.
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->itemText(1), QString("台中"));
        form.enter_control();
        QTest::keyClick(box, Qt::Key_F4);
        QTRY_VERIFY(box->list_open());
        QAbstractItemView* list = box->view();
        // Makes the third row current in the open list; Return sent to the list then picks it, as
        // a user would with the arrow keys.
        list->setCurrentIndex(list->model()->index(2, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!box->list_open());
        QCOMPARE(box->currentText(), QString("Kaohsiung"));
        QCOMPARE(box->key_value().toString(), QString("C3"));
    }

    // The list is the record set as it stands: a filter narrows it, and a
    // reload keeps the row picked (with its new name) or, while the user is
    // typing, the typed text.
    void lookup_list_follows_the_record_set()
    {
        RecordSet rows;
        rows.load(code_rows());
        auto* box = new tdblookupcomboboxeh_code;
        Form form(box);
        QVERIFY(form.ready());
        box->set_list_source(&rows);
        box->set_key_value("B2");
        QCOMPARE(box->currentText(), QString("台中"));

        // Without A1 the row B2 moves from index 1 to index 0. The box has to follow the key,
        // since keeping the old index would show Kaohsiung.
        QVERIFY(rows.set_filter_text("code <> 'A1'"));
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->currentText(), QString("台中"));
        QCOMPARE(box->currentIndex(), 0);

        rows.clear_filter();
        // The reload renames B2 and drops the other old rows. The text changes to the new name
        // while the key stays the same.
        rows.load(rows_of({field("code", FieldKind::Text, 10), field("name", FieldKind::Text, 20)},
                          {{"B2", "臺中"}, {"D4", "新竹"}}));
        QCOMPARE(box->currentText(), QString("臺中"));
        QCOMPARE(box->key_value().toString(), QString("B2"));

        form.enter_control();
        type_text(box, "新");
        // The reloaded rows contain B2 again, but the text being typed must not be overwritten
        // with its name.
        rows.load(code_rows());
        QCOMPARE(box->currentText(), QString("新"));
    }

    // Bound to a field, the box shows the row whose key the field holds and a
    // pick writes the key; it is read-only while the record set cannot be
    // changed.
    void lookup_box_bound_to_a_field()
    {
        RecordSet rows;
        rows.load(code_rows());
        RecordSet orders;
        // The second order has a null key, so moving to it must empty the box instead of leaving
        // the first order's name in it.
        orders.load(rows_of({field("jobno", FieldKind::Text, 10), field("ctrno", FieldKind::Text, 10)},
                            {{"J1", "C3"}, {"J2", QVariant()}}));
        auto* box = new tdblookupcomboboxeh_code;
        Form form(box);
        QVERIFY(form.ready());
        box->set_list_source(&rows);
        box->bind(&orders, "ctrno");
        QCOMPARE(box->currentText(), QString("Kaohsiung"));
        orders.next();
        QCOMPARE(box->currentText(), QString());

        form.enter_control();
        type_text(box, "b2");
        leave(form, "tab");
        // Leaving the box puts the record set into the Edit state and writes the code as it stands
        // in the list, "B2" for the typed "b2". Posting is left to the caller, as the next lines
        // do.
        QCOMPARE(orders.state(), RecordSet::State::Edit);
        QCOMPARE(orders.field("ctrno").toString(), QString("B2"));
        QVERIFY(orders.post());

        // A closed record set cannot take a key, so the box goes read-only and even a direct
        // showPopup() must not open the list.
        orders.close();
        QVERIFY(box->lineEdit()->isReadOnly());
        box->showPopup();
        QVERIFY(!box->list_open());
    }

    // ------------------------------------------------- drop-down key box

    void drop_box_check_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how");  // "tab", "enter" (the box sees Enter, then Tab), "click"
        QTest::addColumn<bool>("open");    // the list source is open
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("keeps_focus");

        QTest::newRow("a key with blanks, other case") << " cd " << "tab" << true << "CD" << "CD" << false;
        // "AB" equals both "Ab" and "aB" when case is ignored, and the later row is taken. An
        // exact match would find neither.
        QTest::newRow("two keys differ in case: the last wins") << "AB" << "tab" << true << "aB" << "aB" << false;
        // Without a match the text is cleared however the user leaves, but only Enter holds the
        // focus in the box; Tab and a click let it go.
        QTest::newRow("no match, Enter") << "x" << "enter" << true << "" << "" << true;
        QTest::newRow("no match, Tab") << "x" << "tab" << true << "" << "" << false;
        QTest::newRow("no match, click") << "x" << "click" << true << "" << "" << false;
        QTest::newRow("a match, Enter") << "cd" << "enter" << true << "CD" << "CD" << false;
        QTest::newRow("empty is left alone") << "" << "tab" << true << "" << "" << false;
        // With the list source closed there is nothing to compare with, so the typed text stays
        // and the key remains empty.
        QTest::newRow("closed list: no check") << "x" << "enter" << false << "x" << "" << false;
    }

    // The box shows and stores the same column, so after a match the text and the key are equal
    // and carry the spelling of the row.
    void drop_box_check()
    {
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(bool, open);
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(bool, keeps_focus);

        RecordSet rows;
        rows.load(rows_of({field("area", FieldKind::Text, 10)}, {{"Ab"}, {"CD"}, {"aB"}}));
        if (!open)
            rows.close();
        auto* box = new TDBLookupComboboxEhDrop;
        Form form(box);
        QVERIFY(form.ready());
        QCOMPARE(box->sizeHint().width(), TDBLookupComboboxEhDrop::default_width);
        box->set_list_source(&rows);
        box->set_key_field("area");
        form.enter_control();
        type_text(box, typed);
        // Return alone does not move the focus here, so Tab follows by hand. The flag is checked
        // between the two keys, while Enter is still the last one the box has seen.
        if (how == "enter") {
            QTest::keyClick(box, Qt::Key_Return);
            QVERIFY(box->last_key_enter());
            QTest::keyClick(box, Qt::Key_Tab);
            settle();
        } else {
            leave(form, how);
        }

        QTRY_COMPARE(QApplication::focusWidget(), keeps_focus ? static_cast<QWidget*>(box) : form.next);
        QCOMPARE(box->currentText(), text);
        QCOMPARE(box->key_value().toString(), key);
    }

    // F4 opens the list with one line for each row of the record set.
    void drop_box_f4()
    {
        RecordSet rows;
        rows.load(rows_of({field("area", FieldKind::Text, 10)}, {{"Ab"}, {"CD"}}));
        auto* box = new TDBLookupComboboxEhDrop;
        Form form(box);
        QVERIFY(form.ready());
        box->set_list_source(&rows);
        box->set_key_field("area");
        form.enter_control();
        QTest::keyClick(box, Qt::Key_F4);
        QTRY_VERIFY(box->list_open());
        QCOMPARE(box->view()->model()->rowCount(), 2);
    }

    // ------------------------------------------------- code-list edit

    void code_list_condition_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");

        // Each item adds one comparison and its values in reading order: A01 and A02 give one
        // value each, A05-A20 gives two, so three comparisons carry four values.
        QTest::newRow("codes and a range") << "A01,A02,A05-A20"
                                           << "((clno = ?) or (clno = ?) or (clno between ? and ?))"
                                           << QVariantList{"A01", "A02", "A05", "A20"};
        QTest::newRow("empty") << "" << "" << QVariantList{};
        QTest::newRow("blanks only") << "   " << "" << QVariantList{};
        // With no high end the item falls back to its low end, A05, and the dash is dropped.
        QTest::newRow("open range is an equality") << "A05-" << "((clno = ?))" << QVariantList{"A05"};
        // An empty item between commas is kept as a comparison with the empty string, whereas a
        // wholly empty or blank text gives no condition at all.
        QTest::newRow("an empty item between two") << "A01,,A02" << "((clno = ?) or (clno = ?) or (clno = ?))"
                                                   << QVariantList{"A01", "", "A02"};
        QTest::newRow("blanks around items and ends") << " A01 , B1 - B9 " << "((clno = ?) or (clno between ? and ?))"
                                                      << QVariantList{"A01", "B1", "B9"};
        QTest::newRow("the rest after the first dash is the high end")
            << "A-B-C" << "((clno between ? and ?))" << QVariantList{"A", "B-C"};
        // The comma is the only separator in this text. The quotes and brackets stay inside the
        // second value and leave no trace in the SQL.
        QTest::newRow("quotes stay values") << "O'1,x') or ('1'='1"
                                            << "((clno = ?) or (clno = ?))" << QVariantList{"O'1", "x') or ('1'='1"};
    }

    void code_list_condition()
    {
        QFETCH(QString, text);
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        // The condition is built from the text alone, so the edit needs neither a window nor focus
        // here.
        TEdit_Multi edit;
        edit.setFieldName("clno");
        edit.setText(text);
        QCOMPARE(edit.FieldSQL(), sql);
        QCOMPARE(edit.FieldValues(), values);
        // Each placeholder needs exactly one value, or the statement could not be bound.
        QCOMPARE(sql.count('?'), values.size());
    }

    void code_list_exit_check_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused");

        QTest::newRow("codes and ranges") << " A01,a02,A05-A20 " << "A01,a02,A05-A20" << false;
        QTest::newRow("Chinese codes") << "台北,高雄" << "台北,高雄" << false;
        QTest::newRow("a full-width comma is a Big5 character") << "A01，A02" << "A01，A02" << false;
        QTest::newRow("empty") << "  " << "" << false;
        QTest::newRow("a blank inside") << "A01 A02" << "A01 A02" << true;
        QTest::newRow("a quote") << "A01'" << "A01'" << true;
        QTest::newRow("a full stop") << "A.01" << "A.01" << true;
        QTest::newRow("a semicolon") << "A01;A02" << "A01;A02" << true;
        QTest::newRow("a bracket") << "(A01)" << "(A01)" << true;
        // Refused on leaving the field, although the condition itself would treat it as an
        // ordinary value. Text set by the program does not pass this exit check, which is how
        // code_list_on_the_server can use such items.
        QTest::newRow("a percent sign") << "A%" << "A%" << true;
        QTest::newRow("a character Big5 lacks") << QString::fromUtf8("A01,\xF0\x9F\x98\x80") << QString::fromUtf8("A01,\xF0\x9F\x98\x80")
                                                << true;
    }

    // Types a list, leaves with Tab and expects either a trimmed text with the focus in the next
    // field, or one warning with the focus back in the edit and the text kept for correction.
    void code_list_exit_check()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(bool, refused);
        ScriptedSeam seam;
        auto* edit = new TEdit_Multi;
        Form form(edit);
        QVERIFY(form.ready());
        edit->setFieldName("clno");
        // The remark is the field's name for the user; it goes into both the tooltip and the
        // warning text checked below.
        edit->setFieldRemark("客戶代號");
        QCOMPARE(edit->toolTip(), QString("請鍵入客戶代號或用逗號分隔的客戶代號範圍(例如：A01,A02,A05-A20)"));
        form.enter_control();
        type_text(edit, typed);
        leave(form, "tab");

        QTRY_COMPARE(QApplication::focusWidget(), refused ? static_cast<QWidget*>(edit) : form.next);
        QCOMPARE(edit->text(), text);
        if (refused) {
            QCOMPARE(seam.messages().size(), 1);
            QCOMPARE(seam.messages().first().text, QString("客戶代號非法，請重新輸入！！！"));
            QCOMPARE(seam.messages().first().title, QString("警告"));
        } else {
            QVERIFY(seam.messages().isEmpty());
        }
    }

    void code_list_on_the_server_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows");

        QStringList two_hundred;
        QStringList codes;
        for (int i = 0; i < 200; ++i) {
            // Pads to three digits, so 7 becomes C007 and the list matches the codes inserted in
            // initTestCase().
            two_hundred << QString("C%1").arg(i, 3, 10, QChar('0'));
            codes << two_hundred.last();
        }
        codes.sort();
        QTest::newRow("quotes are values") << "O'1,x') or ('1'='1" << QStringList{"O'1"};
        QTest::newRow("a quote in a range") << "O'0-O'5" << QStringList{"O'1"};
        QTest::newRow("a percent sign is no wildcard") << "A%" << QStringList{"A%"};
        QTest::newRow("an empty item matches only the empty code") << "A01,,A02" << QStringList{"", "A01", "A02"};
        // Splitting at the commas gives "A01", a line break and a line break with A02. Trimming
        // turns the second into an empty item, which finds the empty code.
        QTest::newRow("blank lines are empty items") << "A01,\n,\nA02" << QStringList{"", "A01", "A02"};
        // Repeated items only repeat a comparison on the same row, so the row is returned once.
        QTest::newRow("duplicates") << "A01,a01,A01,A01-A01" << QStringList{"A01"};
        // The range compares text, not numbers: A011 lies between A01 and A02 and is part of the
        // result.
        QTest::newRow("a range") << "A01-A03" << QStringList{"A01", "A011", "A02", "A03"};
        QTest::newRow("200 values") << two_hundred.join(',') << codes;
        // There is no comma, so this is a single item and the semicolon separates nothing. Split
        // at its first dash it is a range ending in "-", and no code lies in it.
        QTest::newRow("a semicolon and a comment") << "A01;DROP TABLE multi_probe--" << QStringList{};
    }

    // Every item reaches the server as a bound value: a quote, "%" or a
    // statement in an item only ever compares with the codes.
    void code_list_on_the_server()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        QVERIFY(db_);
        TEdit_Multi edit;
        edit.setFieldName("code");
        edit.setText(text);
        // The edit has to keep the text as given, line breaks included, or the blank-line case
        // would test a different list.
        QCOMPARE(edit.text(), text);
        RecordSet result;
        DbError error;
        const QSqlDatabase db = link_->database(&error);
        QVERIFY2(!error.is_error(), qPrintable(error.text));
        // The condition is appended after "where", so the text must not be empty in these cases;
        // an empty one would give an empty condition and a broken statement.
        QVERIFY2(result.open_query(db, "select code from multi_probe where " + edit.FieldSQL(), edit.FieldValues(),
                                   &error),
                 qPrintable(error.text));
        QCOMPARE(column(&result, "code"), rows);
        RecordSet count;
        QVERIFY(count.open_query(db, "select count(*) from multi_probe", {}, &error));
        // 200 numbered codes plus 7 special ones: the table is still there and has lost no row to
        // the statement in the last case.
        QCOMPARE(count.value(0, 0).toInt(), 207);
    }

private:
    // The link is declared after the database, so it is also destroyed first when
    // cleanupTestCase() has not reset the two.
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<ServerLink> link_;
};

QTEST_MAIN(tst_lookupedits)
#include "tst_lookupedits.moc"
