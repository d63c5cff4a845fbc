// The edit controls of the forms, driven as a user drives them: the focus
// moves with Tab, Enter and clicks between a field before the control, the
// control and a field after it; text is typed as key presses.

#include "appclock.h"
#include "combobox_new.h"
#include "comboboxdrop.h"
#include "comboboxlist.h"
#include "datetimepicker_new.h"
#include "edit_new.h"
#include "edithelpers.h"
#include "focuscolour.h"
#include "maskedit_new.h"
#include "mycommon.h"
#include "numberedit.h"
#include "recordset.h"
#include "trywait.h"
#include "typetext.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {

const QStringList coloured_kinds{"TEdit_new", "tmaskEdit_new", "tnumberEdit", "tdateTimePicker_new", "TComboBox_new"};
const QStringList free_text_combos{"TComboBox_new", "TComboboxdrop"};

QWidget* make_control(const QString& kind, QWidget* parent)
{
    QWidget* w = nullptr;
    if (kind == "TEdit_new")
        w = new TEdit_new(parent);
    else if (kind == "tmaskEdit_new")
        w = new tmaskEdit_new(parent);
    else if (kind == "tnumberEdit")
        w = new tnumberEdit(parent);
    else if (kind == "tdateTimePicker_new")
        w = new tdateTimePicker_new(parent);
    else if (kind == "TComboBox_new")
        w = new TComboBox_new(parent);
    else if (kind == "TComboboxdrop")
        w = new TComboboxdrop(parent);
    else if (kind == "TComboboxlist")
        w = new TComboboxlist(parent);
    if (w)
        w->setObjectName("control");
    return w;
}

// The background the user sees: a combo box or a date edit shows its text in
// an inner line edit.
QColor shown_colour(QWidget* w)
{
    QWidget* face = w;
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
        face = combo->lineEdit();
    else if (qobject_cast<QAbstractSpinBox*>(w))
        face = w->findChild<QLineEdit*>();
    return face->palette().color(QPalette::Base);
}

// Turns Enter into a move to the next field the way the add/edit dialogs do:
// the control sees the Enter, then a Tab arrives.
class EnterMovesOn : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                QCoreApplication::postEvent(watched, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
        }
        return false;
    }
};

// A window with a field before the control, the control and a field after it.
struct Form {
    QWidget window;
    QLineEdit* before;
    QWidget* control;
    TEdit_new* next;

    explicit Form(const QString& kind)
    {
        auto* layout = new QVBoxLayout(&window);
        before = new QLineEdit(&window);
        before->setObjectName("Edit_before");
        control = make_control(kind, &window);
        next = new TEdit_new(&window);
        next->setObjectName("Edit_next");
        layout->addWidget(before);
        layout->addWidget(control);
        layout->addWidget(next);
        window.resize(300, 150);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    bool ready() { return QTest::qWaitForWindowActive(&window); }

    // Into the control with Tab from the field before it.
    void enter_control()
    {
        before->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
    }
};

// Types a script: "{enter}", "{left}" and "{bs}" are keys, the rest is text.
void press(QWidget* w, const QString& script)
{
    static const QRegularExpression token(QStringLiteral("\\{(\\w+)\\}"));
    qsizetype at = 0;
    auto it = token.globalMatch(script);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() > at)
            type_text(w, script.mid(at, m.capturedStart() - at));
        const QString key = m.captured(1);
        if (key == "enter")
            QTest::keyClick(w, Qt::Key_Return);
        else if (key == "left")
            QTest::keyClick(w, Qt::Key_Left);
        else if (key == "bs")
            QTest::keyClick(w, Qt::Key_Backspace);
        at = m.capturedEnd();
    }
    if (at < script.size())
        type_text(w, script.mid(at));
}

// Lets queued focus changes run.
void settle()
{
    QCoreApplication::processEvents();
    QTest::qWait(20);
}

}  // namespace

// A form's enter and exit handlers on any control of the family.
class Handlers : public QObject {
    Q_OBJECT
public:
    explicit Handlers(QWidget* control)
    {
        connect(control, SIGNAL(entered()), this, SLOT(on_enter()));
        connect(control, SIGNAL(exited()), this, SLOT(on_exit()));
    }
    std::function<void()> enter;
    std::function<void()> exit;

private slots:
    void on_enter()
    {
        if (enter)
            enter();
    }
    void on_exit()
    {
        if (exit)
            exit();
    }
};

class tst_editcontrols : public QObject {
    Q_OBJECT

private slots:
    // ------------------------------------------------------------ focus colour

    void colour_follows_the_handlers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("coloured");
        for (const QString& kind : coloured_kinds)
            QTest::newRow(qPrintable(kind)) << kind << true;
        QTest::newRow("TComboboxdrop") << "TComboboxdrop" << false;
        QTest::newRow("TComboboxlist") << "TComboboxlist" << false;
    }

    // The form's enter handler runs before the focus colour is painted, so a
    // colour it sets is overridden; its exit handler still sees the focus
    // colour, and the window colour comes back after it.
    void colour_follows_the_handlers()
    {
        QFETCH(QString, kind);
        QFETCH(bool, coloured);
        Form form(kind);
        QVERIFY(form.ready());
        QWidget* control = form.control;
        const QColor window = window_colour(control);
        QCOMPARE(shown_colour(control), window);

        QList<QColor> seen_on_enter, seen_on_exit;
        QSignalSpy entered(control, SIGNAL(entered()));
        QSignalSpy exited(control, SIGNAL(exited()));
        Handlers handlers(control);
        // A form's handler that paints the field its own way.
        handlers.enter = [&] {
            seen_on_enter << shown_colour(control);
            QPalette p = control->palette();
            p.setColor(QPalette::Base, Qt::red);
            control->setPalette(p);
        };
        handlers.exit = [&] { seen_on_exit << shown_colour(control); };

        form.enter_control();
        QVERIFY(control->hasFocus());
        QCOMPARE(entered.count(), 1);
        QCOMPARE(seen_on_enter, QList<QColor>{window});
        QCOMPARE(shown_colour(control), coloured ? focus_colour : QColor(Qt::red));

        QTest::keyClick(control, Qt::Key_Tab);
        settle();
        QVERIFY(form.next->hasFocus());
        QCOMPARE(exited.count(), 1);
        QCOMPARE(seen_on_exit, QList<QColor>{coloured ? focus_colour : QColor(Qt::red)});
        QCOMPARE(shown_colour(control), coloured ? window : QColor(Qt::red));
    }

    void leaving_with_the_window_is_no_exit_data()
    {
        QTest::addColumn<QString>("kind");
        for (const QString& kind : coloured_kinds)
            QTest::newRow(qPrintable(kind)) << kind;
        QTest::newRow("TComboboxdrop") << "TComboboxdrop";
    }

    // Another window taking the focus (a message box, another form) is no
    // move between fields: no handler runs, the colour stays and a free-text
    // box keeps what is typed.
    void leaving_with_the_window_is_no_exit()
    {
        QFETCH(QString, kind);
        Form form(kind);
        QVERIFY(form.ready());
        QWidget* control = form.control;
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
            combo->addItems({"Ab", "CD"});
            combo->setCurrentIndex(-1);
        }
        form.enter_control();
        if (qobject_cast<QComboBox*>(control))
            type_text(control, "x");
        const QColor colour = shown_colour(control);
        QSignalSpy entered(control, SIGNAL(entered()));
        QSignalSpy exited(control, SIGNAL(exited()));

        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QApplication::setActiveWindow(&form.window);
        QVERIFY(QTest::qWaitForWindowActive(&form.window));
        settle();

        QVERIFY(control->hasFocus());
        QCOMPARE(entered.count(), 0);
        QCOMPARE(exited.count(), 0);
        QCOMPARE(shown_colour(control), colour);
        if (auto* combo = qobject_cast<QComboBox*>(control))
            QCOMPARE(combo->currentText(), QString("x"));
    }

    // ------------------------------------------------------- list-only check

    void list_only_check_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("enter_moves_on");
        QTest::addColumn<QString>("leave");  // "tab", "click" or "" (Enter moved on)
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("keeps_focus");

        const QStringList abcd{"Ab", "CD"};
        for (const QString& kind : free_text_combos) {
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(kind + ": " + name)) << kind;
            };
            row("blanks around an item, Tab") << abcd << " ab " << false << "tab" << "Ab" << 0 << false;
            row("no match, Enter moves on") << abcd << "x{enter}" << true << "" << "" << -1 << true;
            row("no match, Tab") << abcd << "x" << false << "tab" << "" << -1 << false;
            row("no match, click") << abcd << "x" << false << "click" << "" << -1 << false;
            row("no match, Enter, then click") << abcd << "x{enter}" << false << "click" << "" << -1 << true;
            row("a key without character keeps the Enter") << abcd << "x{enter}{left}" << false << "click" << ""
                                                            << -1 << true;
            row("a character after Enter") << abcd << "x{enter}y" << false << "click" << "" << -1 << false;
            row("Backspace after Enter") << abcd << "xy{enter}{bs}" << false << "click" << "" << -1 << false;
            row("a match, Enter moves on") << abcd << "cd{enter}" << true << "" << "CD" << 1 << false;
            row("blanks only, Enter moves on") << abcd << "   {enter}" << true << "" << "" << -1 << false;
            row("two items differ in case: the last wins")
                << QStringList{"Ab", "CD", "aB"} << "AB" << false << "tab" << "aB" << 2 << false;
            row("an item with blanks keeps its own text")
                << QStringList{" Ef ", "CD"} << "ef" << false << "tab" << " Ef " << 0 << false;
            row("Chinese item") << QStringList{"台北", "高雄"} << "高雄 " << false << "tab" << "高雄" << 1 << false;
            row("Chinese, no match, Enter moves on")
                << QStringList{"台北", "高雄"} << "台中{enter}" << true << "" << "" << -1 << true;
        }
    }

    void list_only_check()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, items);
        QFETCH(QString, keys);
        QFETCH(bool, enter_moves_on);
        QFETCH(QString, leave);
        QFETCH(QString, text);
        QFETCH(int, index);
        QFETCH(bool, keeps_focus);

        Form form(kind);
        QVERIFY(form.ready());
        auto* combo = qobject_cast<QComboBox*>(form.control);
        combo->addItems(items);
        combo->setCurrentIndex(-1);
        EnterMovesOn mover;
        if (enter_moves_on)
            combo->installEventFilter(&mover);
        form.enter_control();
        QVERIFY(combo->hasFocus());

        press(combo, keys);
        if (leave == "tab")
            QTest::keyClick(combo, Qt::Key_Tab);
        else if (leave == "click")
            QTest::mouseClick(form.next, Qt::LeftButton);
        if (keeps_focus) {
            QTRY_VERIFY(combo->hasFocus());
        } else {
            QTRY_VERIFY(form.next->hasFocus());
        }
        settle();

        QCOMPARE(QApplication::focusWidget(), keeps_focus ? combo : static_cast<QWidget*>(form.next));
        QCOMPARE(combo->currentText(), text);
        QCOMPARE(combo->currentIndex(), index);
        QCOMPARE(combo->count(), items.size());  // typed text is never added
        if (kind == "TComboBox_new")
            QCOMPARE(shown_colour(combo), keeps_focus ? focus_colour : window_colour(combo));
        else
            QCOMPARE(shown_colour(combo), window_colour(combo));
    }

    void exit_handler_sees_the_text_as_typed_data()
    {
        QTest::addColumn<QString>("kind");
        for (const QString& kind : free_text_combos)
            QTest::newRow(qPrintable(kind)) << kind;
    }

    // The box's exit handler reads what the user typed; the next field's
    // enter handler already finds the item's text.
    void exit_handler_sees_the_text_as_typed()
    {
        QFETCH(QString, kind);
        Form form(kind);
        QVERIFY(form.ready());
        auto* combo = qobject_cast<QComboBox*>(form.control);
        combo->addItems({"Ab", "CD"});
        combo->setCurrentIndex(-1);
        QString on_exit, on_next_enter;
        Handlers handlers(combo);
        handlers.exit = [&] { on_exit = combo->currentText(); };
        connect(form.next, &TEdit_new::entered, this, [&] { on_next_enter = combo->currentText(); });

        form.enter_control();
        type_text(combo, " cd ");
        QTest::keyClick(combo, Qt::Key_Tab);
        settle();
        QCOMPARE(on_exit, QString(" cd "));
        QCOMPARE(on_next_enter, QString("CD"));
    }

    // An empty box is left alone: no item is picked, nothing is written.
    void leaving_an_empty_box_changes_only_the_colour()
    {
        Form form("TComboBox_new");
        QVERIFY(form.ready());
        auto* combo = qobject_cast<QComboBox*>(form.control);
        combo->addItems({"Ab", "CD"});
        combo->setCurrentIndex(-1);
        form.enter_control();
        QCOMPARE(shown_colour(combo), focus_colour);
        QSignalSpy index_changes(combo, &QComboBox::currentIndexChanged);
        QSignalSpy text_changes(combo, &QComboBox::editTextChanged);

        QTest::keyClick(combo, Qt::Key_Tab);
        settle();
        QVERIFY(form.next->hasFocus());
        QCOMPARE(index_changes.count(), 0);
        QCOMPARE(text_changes.count(), 0);
        QCOMPARE(combo->currentText(), QString());
        QCOMPARE(shown_colour(combo), window_colour(combo));
    }

    // Its style allows only items: with two items that differ only in case,
    // the check would swap the first for the last; the pick-only box keeps
    // what the user picked.
    void pick_only_box_is_never_checked()
    {
        Form form("TComboboxlist");
        QVERIFY(form.ready());
        auto* combo = qobject_cast<QComboBox*>(form.control);
        QVERIFY(!combo->isEditable());
        combo->addItems({"Ab", "CD", "aB"});
        combo->setCurrentIndex(0);
        form.enter_control();
        QTest::keyClick(combo, Qt::Key_Return);
        QTest::keyClick(combo, Qt::Key_Tab);
        settle();
        QVERIFY(form.next->hasFocus());
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(combo->currentText(), QString("Ab"));
    }

    // Opening the box's own list is no exit: the typed text stays.
    void own_list_is_no_exit()
    {
        Form form("TComboBox_new");
        QVERIFY(form.ready());
        auto* combo = qobject_cast<TComboBox_new*>(form.control);
        combo->addItems({"Ab", "CD"});
        combo->setCurrentIndex(-1);
        form.enter_control();
        type_text(combo, "x");
        QSignalSpy exited(combo, &TComboBox_new::exited);
        combo->showPopup();
        QTRY_VERIFY(combo->view()->isVisible());
        combo->hidePopup();
        QTRY_VERIFY(!combo->view()->isVisible());
        settle();
        QCOMPARE(exited.count(), 0);
        QCOMPARE(combo->currentText(), QString("x"));
        QCOMPARE(shown_colour(combo), focus_colour);
    }

    // ----------------------------------------------------- creation settings

    void creation_settings_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("width");       // the width a layout is offered; -1: not fixed
        QTest::addColumn<int>("font_pixels");  // -1: the form's
        QTest::addColumn<bool>("editable");
        QTest::newRow("tnumberEdit") << "tnumberEdit" << 140 << -1 << true;
        QTest::newRow("TComboBox_new") << "TComboBox_new" << -1 << -1 << true;
        QTest::newRow("TComboboxdrop") << "TComboboxdrop" << 127 << 11 << true;
        QTest::newRow("TComboboxlist") << "TComboboxlist" << 127 << 11 << false;
    }

    void creation_settings()
    {
        QFETCH(QString, kind);
        QFETCH(int, width);
        QFETCH(int, font_pixels);
        QFETCH(bool, editable);
        QWidget parent;
        QWidget* w = make_control(kind, &parent);
        if (width >= 0) {
            QCOMPARE(w->sizeHint().width(), width);
            QCOMPARE(w->width(), width);
        }
        if (font_pixels >= 0)
            QCOMPARE(w->font().pixelSize(), font_pixels);
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            QCOMPARE(combo->isEditable(), editable);
            if (editable)
                QCOMPARE(combo->insertPolicy(), QComboBox::NoInsert);
        }
    }

    // A number edit reads and shows Decimal values at its decimals, aligned
    // to the right.
    void number_edit_values()
    {
        Form form("tnumberEdit");
        QVERIFY(form.ready());
        auto* edit = qobject_cast<tnumberEdit*>(form.control);
        QVERIFY(edit->alignment() & Qt::AlignRight);
        QVERIFY(!edit->value());
        form.enter_control();
        type_text(edit, "-12.5");
        QCOMPARE(edit->value(), Decimal::parse(u"-12.5"));
        type_text(edit, "67");  // a third decimal is refused
        QCOMPARE(edit->text(), QString("-12.56"));
        edit->set_value(Decimal::parse(u"3"));
        QCOMPARE(edit->text(), QString("3.00"));
        edit->set_value(std::nullopt);
        QCOMPARE(edit->text(), QString());
    }

    // An edit limited to a list column takes as many characters as the
    // server's column holds, a character outside the basic plane counting
    // one: typing and pasting stop at the width, a stored value at full
    // width is shown whole (never cut inside a character).
    void limit_to_column_counts_characters_data()
    {
        QTest::addColumn<QString>("stored");  // set by the program first
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shown");
        QTest::newRow("typing stops at the width") << "" << "ABCDE" << "" << "ABC";
        QTest::newRow("outside the basic plane counts one") << "" << "a𩸽bc" << "" << "a𩸽b";
        QTest::newRow("stored value at full width shown whole") << "江𩸽𩸽" << "" << "" << "江𩸽𩸽";
        QTest::newRow("a full edit takes nothing more") << "江𩸽𩸽" << "x" << "" << "江𩸽𩸽";
        QTest::newRow("pasting keeps what fits") << "" << "" << "1𩸽345" << "1𩸽3";
    }

    void limit_to_column_counts_characters()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        RecordSet list;
        FieldDef name;
        name.name = QStringLiteral("name");
        name.kind = FieldKind::Text;
        name.size = 3;
        list.define({name});
        QLineEdit edit;
        limit_to_column(&edit, &list, QStringLiteral("NAME"));
        QCOMPARE(text_limit(&edit), 3);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        if (!stored.isEmpty())
            edit.setText(stored);
        edit.end(false);
        type_text(&edit, typed);
        if (!pasted.isEmpty())
            edit.insert(pasted);
        QCOMPARE(edit.text(), shown);
        QVERIFY(edit.text().isValidUtf16());
    }

    // Without a width nothing changes; an edit that checks its text with a
    // validator of its own keeps it and is limited by maxLength.
    void limit_to_column_without_width_or_with_a_validator()
    {
        RecordSet list;
        FieldDef sized;
        sized.name = QStringLiteral("code");
        sized.kind = FieldKind::Text;
        sized.size = 4;
        FieldDef unsized = sized;
        unsized.name = QStringLiteral("memo");
        unsized.size = -1;
        list.define({sized, unsized});

        QLineEdit free_text;
        limit_to_column(&free_text, &list, QStringLiteral("memo"));
        limit_to_column(&free_text, &list, QStringLiteral("missing"));
        QCOMPARE(free_text.validator(), nullptr);
        QCOMPARE(text_limit(&free_text), 0);

        QLineEdit digits;
        auto* own = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), &digits);
        digits.setValidator(own);
        limit_to_column(&digits, &list, QStringLiteral("code"));
        QCOMPARE(digits.validator(), own);
        QCOMPARE(digits.maxLength(), 4);
        QCOMPARE(text_limit(&digits), 4);
        limit_to_column(nullptr, &list, QStringLiteral("code"));
    }

    // The mask helpers pad to the mask's width.
    void mask_width_feeds_the_mask_helpers()
    {
        tmaskEdit_new edit;
        edit.setInputMask("#####.##");
        QCOMPARE(edit.maxLength(), 8);
        set_mask_number(&edit, 2, *Decimal::parse(u"12.5"));
        QCOMPARE(edit.displayText(), QString("   12.50"));
    }

    void date_picker_starts_at_the_program_clock()
    {
        freeze_app_clock(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
        tdateTimePicker_new picker;
        unfreeze_app_clock();
        QCOMPARE(picker.dateTime(), QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
        QCOMPARE(picker.displayFormat(), QString("yyyy/MM/dd"));
        QVERIFY(picker.calendarPopup());
    }
};

QTEST_MAIN(tst_editcontrols)
#include "tst_editcontrols.moc"
