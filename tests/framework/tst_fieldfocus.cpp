// When the focus leaves and enters a field, across the windows of one main
// window: two MDI children in one MDI area, each a form with a field before
// the control, the control and a field after it. Switching to the other MDI
// child is no move between fields; coming back to another field of the form
// is. And entering an edit control by keyboard or by the program selects its
// text, so that typing replaces it.

#include "combobox_new.h"
#include "comboboxdrop.h"
#include "dblookupcomboboxeh_code.h"
#include "dblookupcomboboxehdrop.h"
#include "edit_jobno.h"
#include "edit_multi.h"
#include "edit_new.h"
#include "focuscolour.h"
#include "maskedit_new.h"
#include "numberedit.h"
#include "qbuttonedit.h"
#include "recordset.h"
#include "scriptedseam.h"
#include "testrows.h"
#include "trywait.h"
#include "typetext.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QStyle>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

RowSet code_rows()
{
    return rows_of({field("code", FieldKind::Text, 10), field("name", FieldKind::Text, 20)},
                   {{"A1", "台北"}, {"B2", "台中"}});
}

RowSet station_rows()
{
    return rows_of({field("stano", FieldKind::Text, 10), field("station", FieldKind::Text, 20)},
                   {{"NA0", "甲站"}, {"NA1", "甲分撥"}});
}

// A control of the kind, with its list where it has one. Every kind emits
// exited().
QWidget* make_field(const QString& kind, RecordSet* codes, RecordSet* stations)
{
    if (kind == "TEdit_new")
        return new TEdit_new;
    if (kind == "tmaskEdit_new")
        return new tmaskEdit_new;
    if (kind == "tmaskEdit_new, masked") {
        auto* edit = new tmaskEdit_new;
        edit->setInputMask("9999");
        return edit;
    }
    if (kind == "tnumberEdit")
        return new tnumberEdit;
    if (kind == "TEdit_jobno")
        return new TEdit_jobno;
    if (kind == "TEdit_Multi") {
        auto* edit = new TEdit_Multi;
        edit->setFieldRemark("站點");
        return edit;
    }
    if (kind == "TButtonEdit") {
        auto* edit = new TButtonEdit;
        edit->set_datasource(stations);
        return edit;
    }
    if (kind == "TComboBox_new" || kind == "TComboboxdrop") {
        QComboBox* combo = kind == "TComboBox_new" ? static_cast<QComboBox*>(new TComboBox_new)
                                                   : static_cast<QComboBox*>(new TComboboxdrop);
        combo->addItems({"Ab", "CD"});
        combo->setCurrentIndex(-1);
        return combo;
    }
    if (kind == "tdblookupcomboboxeh_code") {
        auto* box = new tdblookupcomboboxeh_code;
        box->set_list_source(codes);
        box->not_found_label = "外務員";
        return box;
    }
    if (kind == "TDBLookupComboboxEhDrop") {
        auto* box = new TDBLookupComboboxEhDrop;
        box->set_list_source(codes);
        box->set_key_field("code");
        return box;
    }
    qWarning("no kind %s", qPrintable(kind));
    return nullptr;
}

QString text_of(QWidget* w)
{
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText();
    return w->property("text").toString();
}

QLineEdit* line_edit_of(QWidget* w)
{
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->lineEdit();
    return qobject_cast<QLineEdit*>(w);
}

// Lets queued focus changes run.
void settle()
{
    QCoreApplication::processEvents();
    QTest::qWait(20);
}

// A main window whose MDI area holds two forms: form A with Edit_before,
// the control and Edit_next; form B with Edit_other.
struct MdiHost {
    QMainWindow window;
    QMdiArea* area;
    QWidget* form_a;
    QWidget* form_b;
    QMdiSubWindow* sub_a;
    QMdiSubWindow* sub_b;
    QLineEdit* before;
    QWidget* control;
    TEdit_new* next;
    QLineEdit* other;

    explicit MdiHost(QWidget* c) : control(c)
    {
        area = new QMdiArea(&window);
        window.setCentralWidget(area);
        form_a = new QWidget;
        form_a->setObjectName("form_a");
        auto* layout = new QVBoxLayout(form_a);
        before = new QLineEdit(form_a);
        before->setObjectName("Edit_before");
        control->setParent(form_a);
        control->setObjectName("control");
        next = new TEdit_new(form_a);
        next->setObjectName("Edit_next");
        layout->addWidget(before);
        layout->addWidget(control);
        layout->addWidget(next);
        form_b = new QWidget;
        form_b->setObjectName("form_b");
        auto* layout_b = new QVBoxLayout(form_b);
        other = new QLineEdit(form_b);
        other->setObjectName("Edit_other");
        layout_b->addWidget(other);
        sub_a = area->addSubWindow(form_a);
        sub_b = area->addSubWindow(form_b);
        window.resize(800, 500);
        sub_a->setGeometry(0, 0, 380, 200);
        sub_b->setGeometry(400, 0, 380, 200);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    bool ready()
    {
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        area->setActiveSubWindow(sub_a);
        return area->activeSubWindow() == sub_a;
    }

    // Into the control with Tab from the field before it.
    void enter_control()
    {
        before->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
    }

    // The other MDI child becomes the active one, as the user makes it.
    void switch_to_b(const QString& how)
    {
        if (how == "activate")
            area->setActiveSubWindow(sub_b);
        else if (how == "next window")
            area->activateNextSubWindow();
        else if (how == "click")
            QTest::mouseClick(other, Qt::LeftButton);
        settle();
    }
};

// What the control's exit check does to what the tests type into it.
struct Kind {
    QString name;
    QString typed;        // refused or rewritten by the exit check
    QString after_exit;   // the text once the check ran
    QString message;      // the check's message; empty: none
    bool takes_focus_back = false;
};

QList<Kind> kinds()
{
    return {
        {"TComboBox_new", "x", "", "", false},
        {"TComboboxdrop", "x", "", "", false},
        {"TDBLookupComboboxEhDrop", "x", "", "", false},
        {"tdblookupcomboboxeh_code", "x", "x", "外務員不存在！", true},
        {"TButtonEdit", "zz", "", "", false},
        {"TEdit_Multi", "a b", "a b", "站點非法，請重新輸入！！！", true},
        {"TEdit_new", "x", "x", "", false},
    };
}

}  // namespace

class tst_fieldfocus : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        codes_.load(code_rows());
        stations_.load(station_rows());
    }

    // ------------------------------------------------------ MDI children

    void switching_mdi_children_is_no_exit_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after_exit");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("takes_focus_back");
        QTest::addColumn<QString>("how");
        for (const Kind& k : kinds())
            for (const char* how : {"activate", "next window", "click"})
                QTest::addRow("%s, %s", qPrintable(k.name), how)
                    << k.name << k.typed << k.after_exit << k.message << k.takes_focus_back << QString(how);
    }

    // Another MDI child taking the focus is no move between fields: the
    // text typed stays (a button edit keeps its code), no check runs and no
    // message shows; back in the form, the control has the focus again
    // without an entry. Leaving it then for a field of its form runs the
    // exit as ever.
    void switching_mdi_children_is_no_exit()
    {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(QString, after_exit);
        QFETCH(QString, message);
        QFETCH(bool, takes_focus_back);
        QFETCH(QString, how);

        ScriptedSeam seam;
        QWidget* control = make_field(kind, &codes_, &stations_);
        MdiHost host(control);
        QVERIFY(host.ready());
        auto* button_edit = qobject_cast<TButtonEdit*>(control);
        if (button_edit) {
            button_edit->setText("甲站");
            button_edit->strcurrstano = "NA0";
            button_edit->strcurrstation = "甲站";
        }
        host.enter_control();
        QVERIFY(control->hasFocus());
        type_text(control, typed);
        QCOMPARE(text_of(control), typed);
        // The code list edit has no enter handler.
        const bool has_entry = control->metaObject()->indexOfSignal("entered()") >= 0;
        QSignalSpy entered(has_entry ? control : host.next, SIGNAL(entered()));
        QSignalSpy exited(control, SIGNAL(exited()));
        const QColor colour = control->palette().color(QPalette::Base);

        host.switch_to_b(how);
        QCOMPARE(host.area->activeSubWindow(), host.sub_b);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(host.other));
        QCOMPARE(exited.count(), 0);
        QCOMPARE(text_of(control), typed);
        if (button_edit) {
            QCOMPARE(button_edit->strcurrstano, QString("NA0"));
            QCOMPARE(button_edit->strcurrstation, QString("甲站"));
        }
        QCOMPARE(seam.texts(), QStringList());
        QCOMPARE(control->palette().color(QPalette::Base), colour);

        // Back to form A: its control has the focus again, untouched.
        host.area->setActiveSubWindow(host.sub_a);
        settle();
        QCOMPARE(QApplication::focusWidget(), control);
        QCOMPARE(entered.count(), 0);
        QCOMPARE(exited.count(), 0);
        QCOMPARE(text_of(control), typed);
        QCOMPARE(seam.texts(), QStringList());

        // A move within the form is a field change.
        QTest::keyClick(control, Qt::Key_Tab);
        settle();
        QCOMPARE(exited.count(), 1);
        QCOMPARE(text_of(control), after_exit);
        QCOMPARE(seam.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QTRY_COMPARE(QApplication::focusWidget(), takes_focus_back ? control : static_cast<QWidget*>(host.next));
        if (button_edit)
            QCOMPARE(button_edit->strcurrstano, QString());
    }

    void coming_back_to_another_field_runs_the_exit_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after_exit");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("takes_focus_back");
        for (const Kind& k : kinds())
            QTest::newRow(qPrintable(k.name)) << k.name << k.typed << k.after_exit << k.message << k.takes_focus_back;
    }

    // The user leaves the control for the other MDI child and comes back by
    // clicking another field of its form: that left the control after all,
    // so its exit check runs then, before the next field is entered.
    void coming_back_to_another_field_runs_the_exit()
    {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(QString, after_exit);
        QFETCH(QString, message);
        QFETCH(bool, takes_focus_back);

        ScriptedSeam seam;
        QWidget* control = make_field(kind, &codes_, &stations_);
        MdiHost host(control);
        QVERIFY(host.ready());
        host.enter_control();
        type_text(control, typed);
        QSignalSpy exited(control, SIGNAL(exited()));
        int exits_when_next_entered = -1;
        connect(host.next, &TEdit_new::entered, this, [&] {
            if (exits_when_next_entered < 0)
                exits_when_next_entered = exited.count();
        });
        host.switch_to_b("click");
        QCOMPARE(exited.count(), 0);

        QTest::mouseClick(host.next, Qt::LeftButton);
        settle();
        QCOMPARE(host.area->activeSubWindow(), host.sub_a);
        QCOMPARE(exited.count(), 1);
        QCOMPARE(exits_when_next_entered, 1);
        QCOMPARE(text_of(control), after_exit);
        QCOMPARE(seam.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QTRY_COMPARE(QApplication::focusWidget(), takes_focus_back ? control : static_cast<QWidget*>(host.next));
        if (kind == "TComboBox_new" && !takes_focus_back)
            QCOMPARE(control->palette().color(QPalette::Base), window_colour(control));
    }

    // Back through a control that has no exit handling of its own (a plain
    // edit): the exit owed still runs.
    void coming_back_through_a_plain_edit_runs_the_exit()
    {
        ScriptedSeam seam;
        QWidget* control = make_field("TComboBox_new", &codes_, &stations_);
        MdiHost host(control);
        QVERIFY(host.ready());
        host.enter_control();
        type_text(control, "x");
        host.switch_to_b("click");
        QCOMPARE(text_of(control), QString("x"));
        QTest::mouseClick(host.before, Qt::LeftButton);
        settle();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(host.before));
        QCOMPARE(text_of(control), QString());
    }

    void title_bar_click_is_no_exit_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        for (const Kind& k : kinds())
            QTest::newRow(qPrintable(k.name)) << k.name << k.typed;
    }

    // A click on the title bar of the form (to move it) passes the focus
    // through the MDI child's frame and back: no exit, no entry.
    void title_bar_click_is_no_exit()
    {
        QFETCH(QString, kind);
        QFETCH(QString, typed);

        ScriptedSeam seam;
        QWidget* control = make_field(kind, &codes_, &stations_);
        MdiHost host(control);
        QVERIFY(host.ready());
        host.enter_control();
        type_text(control, typed);
        QSignalSpy exited(control, SIGNAL(exited()));
        const int title = host.sub_a->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, host.sub_a);
        QTest::mouseClick(host.sub_a, Qt::LeftButton, {}, QPoint(host.sub_a->width() / 3, title / 2));
        settle();
        QCOMPARE(QApplication::focusWidget(), control);
        QCOMPARE(exited.count(), 0);
        QCOMPARE(text_of(control), typed);
        QCOMPARE(seam.texts(), QStringList());
    }

    // A form the program hid and shows again (a dialog used twice) owes
    // nothing from before.
    void hidden_form_owes_nothing()
    {
        ScriptedSeam seam;
        QWidget dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* control = make_field("tdblookupcomboboxeh_code", &codes_, &stations_);
        auto* next = new QLineEdit;
        layout->addWidget(control);
        layout->addWidget(next);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        control->setFocus(Qt::TabFocusReason);
        type_text(control, "x");
        QSignalSpy exited(control, SIGNAL(exited()));

        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        QVERIFY(QTest::qWaitForWindowActive(&other));
        dialog.hide();
        next->setFocus(Qt::OtherFocusReason);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        settle();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(next));
        QCOMPARE(exited.count(), 0);
        QCOMPARE(seam.texts(), QStringList());
    }

    // A code box whose match the form reads on exit: going to the other MDI
    // child and back keeps it (entering would empty it).
    void code_box_keeps_its_match_across_mdi_children()
    {
        ScriptedSeam seam;
        auto* box = static_cast<tdblookupcomboboxeh_code*>(make_field("tdblookupcomboboxeh_code", &codes_, &stations_));
        MdiHost host(box);
        QVERIFY(host.ready());
        host.enter_control();
        type_text(box, "b2");
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(box->matched_code, QString("B2"));
        host.switch_to_b("click");
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        settle();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box));
        QCOMPARE(box->matched_code, QString("B2"));
        QCOMPARE(box->currentText(), QString("台中"));
        QCOMPARE(seam.texts(), QStringList());
    }

    // ------------------------------------------------ selection on entry

    void entering_selects_the_text_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("how");  // "tab", "backtab", "program", "shortcut", "click"
        const QStringList kinds{"TEdit_new",     "tmaskEdit_new", "tmaskEdit_new, masked",
                                "tnumberEdit",   "TEdit_jobno",   "TEdit_Multi",
                                "TButtonEdit",   "TComboBox_new", "TComboboxdrop",
                                "tdblookupcomboboxeh_code", "TDBLookupComboboxEhDrop"};
        for (const QString& kind : kinds)
            for (const char* how : {"tab", "backtab", "program", "shortcut", "click"})
                QTest::addRow("%s, %s", qPrintable(kind), how) << kind << QString(how);
    }

    // Entering by keyboard or by the program selects the whole text, and
    // typing replaces it; a click places the caret and selects nothing.
    void entering_selects_the_text()
    {
        QFETCH(QString, kind);
        QFETCH(QString, how);

        QWidget* control = make_field(kind, &codes_, &stations_);
        MdiHost host(control);
        QVERIFY(host.ready());
        if (auto* combo = qobject_cast<QComboBox*>(control); combo && kind.startsWith("TCombo"))
            combo->setCurrentIndex(1);
        else if (auto* box = qobject_cast<TDBLookupComboboxEh*>(control))
            box->set_key_value("B2");
        else
            control->setProperty("text", "12");
        const QString text = text_of(control);
        QVERIFY(!text.isEmpty());
        QLineEdit* edit = line_edit_of(control);
        QVERIFY(edit);

        if (how == "tab") {
            host.enter_control();
        } else if (how == "backtab") {
            host.next->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(host.next, Qt::Key_Backtab);
        } else if (how == "program") {
            host.before->setFocus(Qt::OtherFocusReason);
            control->setFocus(Qt::OtherFocusReason);
        } else if (how == "shortcut") {
            host.before->setFocus(Qt::OtherFocusReason);
            control->setFocus(Qt::ShortcutFocusReason);
        } else {
            host.before->setFocus(Qt::OtherFocusReason);
            QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
        }
        settle();
        QCOMPARE(QApplication::focusWidget(), control);
        if (how == "click") {
            QCOMPARE(edit->selectedText(), QString());
            return;
        }
        // A mask edit selects its blanks too.
        QCOMPARE(edit->selectionStart(), 0);
        QCOMPARE(edit->selectedText().trimmed(), text);
        type_text(control, "7");
        QCOMPARE(text_of(control), QString("7"));
    }

    void refused_input_is_selected_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("leave");  // "tab" or "enter"
        QTest::addColumn<QString>("message");
        QTest::newRow("code box, Tab") << "tdblookupcomboboxeh_code" << "x" << "tab" << "外務員不存在！";
        QTest::newRow("code box, Enter") << "tdblookupcomboboxeh_code" << "x" << "enter" << "外務員不存在！";
        QTest::newRow("code list, Tab") << "TEdit_Multi" << "a b" << "tab" << "站點非法，請重新輸入！！！";
    }

    // A check that refuses the text puts the focus back with the text
    // selected - also when the focus never left (Enter): typing again
    // replaces the refused text instead of adding to it.
    void refused_input_is_selected()
    {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(QString, leave);
        QFETCH(QString, message);

        ScriptedSeam seam;
        QWidget* control = make_field(kind, &codes_, &stations_);
        MdiHost host(control);
        QVERIFY(host.ready());
        host.enter_control();
        type_text(control, typed);
        QTest::keyClick(control, leave == "tab" ? Qt::Key_Tab : Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), control);
        settle();
        QCOMPARE(seam.texts(), QStringList{message});
        QCOMPARE(line_edit_of(control)->selectedText(), typed);
        type_text(control, "b2");
        QCOMPARE(text_of(control), QString("b2"));
    }

    // The program's way to put the focus into a field selects the text also
    // when the field has the focus already.
    void focus_field_selects_in_a_field_that_has_the_focus()
    {
        QWidget* control = make_field("TEdit_jobno", &codes_, &stations_);
        MdiHost host(control);
        QVERIFY(host.ready());
        auto* edit = static_cast<QLineEdit*>(control);
        host.enter_control();
        type_text(edit, "AB12");
        QCOMPARE(edit->selectedText(), QString());
        focus_field(edit);
        QCOMPARE(edit->selectedText(), QString("AB12"));
        type_text(edit, "9");
        QCOMPARE(edit->text(), QString("9"));
    }

    // Coming back from another MDI child is no entry: the caret stays where
    // the user left it, nothing is selected.
    void coming_back_selects_nothing()
    {
        QWidget* control = make_field("TEdit_new", &codes_, &stations_);
        MdiHost host(control);
        QVERIFY(host.ready());
        auto* edit = static_cast<QLineEdit*>(control);
        host.enter_control();
        type_text(edit, "abc");
        QTest::keyClick(edit, Qt::Key_Left);
        host.switch_to_b("click");
        host.area->setActiveSubWindow(host.sub_a);
        settle();
        QCOMPARE(QApplication::focusWidget(), control);
        QCOMPARE(edit->selectedText(), QString());
        type_text(edit, "x");
        QCOMPARE(edit->text(), QString("abxc"));
    }

private:
    RecordSet codes_;
    RecordSet stations_;
};

QTEST_MAIN(tst_fieldfocus)
#include "tst_fieldfocus.moc"
