// The base dialogs, shown without a modal loop (modal runs go through the
// scripted seam) and driven with keys and clicks through their objectNames.

#include "combobox_new.h"
#include "comboboxdrop.h"
#include "comboboxlist.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "datetimepicker_new.h"
#include "dbcontrols.h"
#include "dialogfrm.h"
#include "edit_new.h"
#include "formcontrols.h"
#include "maskedit_new.h"
#include "mdihost.h"
#include "numberedit.h"
#include "process_dlg.h"
#include "recordset.h"
#include "s_dlg.h"
#include "scriptedseam.h"
#include "smalldlg.h"
#include "trywait.h"
#include "typetext.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QSpontaneKeyEvent>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

#include "testrows.h"

namespace {

// Heirs that count their show handler, as heirs call the base's first.
class CountingDialog : public TdialogForm {
public:
    using TdialogForm::TdialogForm;
    // Goes up by one on each FormShow, so a test can tell a handler that ran twice from one that
    // ran once.
    int shows = 0;

protected:
    void FormShow() override
    {
        // The base handler runs first and the count follows, so a count of 1 means the base's own
        // show work is already done.
        TdialogForm::FormShow();
        ++shows;
    }
};

class CountingScan : public Ts_dialog {
public:
    using Ts_dialog::Ts_dialog;
    int shows = 0;

protected:
    void FormShow() override
    {
        Ts_dialog::FormShow();
        ++shows;
    }
};

// Hands back a dialog without a parent, so the caller owns it. The kind is also the objectName
// that form_settings expects, so a new kind needs both its branch here and a matching object name.
TdialogForm* make_dialog(const QString& kind)
{
    if (kind == "dialogForm")
        return new TdialogForm;
    if (kind == "smalldialog")
        return new Tsmalldialog;
    if (kind == "process_dialog")
        return new Tprocess_dialog;
    if (kind == "s_dialog")
        return new Ts_dialog;
    // Callers use the result without a null check, so a test row may only name one of the four
    // kinds above.
    return nullptr;
}

// The client area a heir fills: Panel2 for a scan window, Panel1 otherwise.
QWidget* client_area(TdialogForm* dialog)
{
    // The scan window has to be asked for first: it is a TdialogForm too and has a Panel1 of its
    // own, so without this cast its field would land in the outer panel.
    if (auto* scan = qobject_cast<Ts_dialog*>(dialog))
        return child<QFrame>(scan, "Panel2");
    return child<QFrame>(dialog, "Panel1");
}

// Puts one control of the wanted kind into the client area and returns it; the area is its parent
// and deletes it. The kind must be "edit", "combo", "date" or "grid".
QWidget* add_field(TdialogForm* dialog, const QString& kind)
{
    QWidget* area = client_area(dialog);
    QWidget* field = nullptr;
    // The first three kinds create a control. "grid" returns the existing DBEh at once, so its
    // object name and place stay untouched; it suits only a dialog that has such a grid, here the
    // scan window.
    if (kind == "edit")
        field = new TEdit_new(area);
    else if (kind == "combo")
        field = new TComboBox_new(area);
    else if (kind == "date")
        field = new tdateTimePicker_new(area);
    else if (kind == "grid")
        return child<DataGrid>(dialog, "DBEh");
    field->setObjectName("field");
    field->setGeometry(10, 10, 120, 24);
    return field;
}

// Focus and shortcuts work only in the active window, so the key tests call this after show() and
// before setFocus(). It gives false when the window does not become active in Qt's default time.
bool activate(QWidget* window)
{
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// One pass handles what is already queued; the 20 ms after it cover what those events queue in
// turn, deferred deletes included. Tests call it before they check that something did not happen.
void settle()
{
    QCoreApplication::processEvents();
    QTest::qWait(20);
}

// The close box or Alt+F4: a close that comes from the window system.
void close_from_the_frame(QWidget* window)
{
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    // The event goes to the native window and not to the widget, so it takes the route of a real
    // frame close instead of that of a close() call. The window must have been shown, as
    // windowHandle() is null before.
    QApplication::sendEvent(window->windowHandle(), &close);
}

// Waits for the one-shot reset of a shown dialog.
bool wait_for_reset(TdialogForm* dialog)
{
    // A stopped timer is taken to mean that the reset ran. Call it only after show(): before that
    // the timer is idle as well and the wait would end at once. The timer needs one second; 30 s
    // is just the limit for a slow machine.
    return QTest::qWaitFor([&] { return !dialog->Timer_ime->isActive(); }, 30000);
}

}  // namespace

// Each private slot is a test run by Qt Test, and a slot ending in _data supplies the rows for the
// slot of the same name. A failed check returns from its slot at once, so lines after it, deletes
// included, do not run.
class tst_dialogs : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test and every row, also after a failed one. It drops the host set by
    // scan_window_as_mdi_child, whose lambda refers to a local QMdiArea that is gone by then.
    void cleanup() { set_mdi_child_host({}); }

    // ---------------------------------------------------------- the frame

    void form_settings_data()
    {
        // The names and types here must match the QFETCH lines of form_settings, and each row must
        // stream its values in this column order.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("user_can_close");
        QTest::newRow("dialogForm") << "dialogForm" << "dialogForm" << true;
        QTest::newRow("smalldialog") << "smalldialog" << "較小的窗口" << true;
        QTest::newRow("process_dialog") << "process_dialog" << "進度條" << false;
        QTest::newRow("s_dialog") << "s_dialog" << "運務類" << true;
    }

    void form_settings()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(bool, user_can_close);
        // Sole ownership works even for the scan window, which deletes itself on closing, because
        // this test never closes the dialog.
        std::unique_ptr<TdialogForm> dialog(make_dialog(kind));
        auto* Panel5 = child<QFrame>(dialog.get(), "Panel5");
        auto* Panel6 = child<QFrame>(dialog.get(), "Panel6");
        auto* Panel1 = child<QFrame>(dialog.get(), "Panel1");
        auto* BitBtn1 = child<QPushButton>(dialog.get(), "BitBtn1");
        QCOMPARE(dialog->objectName(), kind);
        QCOMPARE(dialog->windowTitle(), title);
        const Qt::WindowFlags flags = dialog->windowFlags();
        QCOMPARE(flags.testFlag(Qt::WindowSystemMenuHint), user_can_close);
        QCOMPARE(flags.testFlag(Qt::WindowCloseButtonHint), user_can_close);
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        // Reads as "if the dialog deletes itself on closing, it is the scan window". It does not
        // demand the attribute there; esc_closes checks that the scan window really goes.
        QVERIFY(!dialog->testAttribute(Qt::WA_DeleteOnClose) || kind == "s_dialog");

        dialog->resize(320, 240);
        // The panel positions below are read only once the window is exposed, when its layout has
        // been applied.
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        for (const char* name : {"Panel1", "Panel5", "Panel6", "BitBtn1"})
            QVERIFY2(dialog->findChild<QWidget*>(name), name);
        QCOMPARE(Panel5->height(), 2);
        QCOMPARE(Panel6->height(), 2);
        // geometry() is relative to the parent, so these two comparisons hold only while the three
        // panels share one. The thin Panel5 must start above Panel1 and Panel6 below its last row.
        QVERIFY(Panel5->geometry().top() < Panel1->geometry().top());
        QVERIFY(Panel6->geometry().top() > Panel1->geometry().bottom());
        // Invisible to the user and never reached with Tab.
        QCOMPARE(BitBtn1->width(), 0);
        QCOMPARE(BitBtn1->focusPolicy(), Qt::NoFocus);
        // A push button in a QDialog is autoDefault unless told otherwise, and Enter in a field
        // would then press it. enter_in_a_field_presses_no_button checks the effect of this
        // setting.
        QVERIFY(!BitBtn1->autoDefault());
    }

    void dialog_is_centred_on_the_screen()
    {
        TdialogForm dialog;
        dialog.resize(300, 200);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QPoint centre = dialog.screen()->availableGeometry().center();
        // The distance is the sum of both axes, which leaves room for rounding: one pixel off in x
        // and one in y gives 2 and passes, two and one give 3 and fail. The message prints the
        // centre that was found.
        QVERIFY2((dialog.frameGeometry().center() - centre).manhattanLength() <= 2,
                 qPrintable(QString("%1,%2").arg(dialog.frameGeometry().center().x()).arg(dialog.frameGeometry().center().y())));

        // An heir that places its dialog itself keeps its place.
        TdialogForm placed;
        placed.resize(300, 200);
        // The move comes before the first show, which is how the dialog can tell that a place was
        // chosen. The comparison below uses pos(), which counts from the frame's corner just as
        // move() does.
        placed.move(17, 23);
        placed.show();
        QVERIFY(QTest::qWaitForWindowExposed(&placed));
        QCOMPARE(placed.pos(), QPoint(17, 23));
    }

    // ------------------------------------------------------------------ keys

    void esc_closes_data()
    {
        // Combo boxes and date fields handle keys of their own, so the rows check that Esc gets
        // through from different kinds of focus and not just from a plain edit.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("focus");  // the kind of control holding the focus
        QTest::addColumn<bool>("closes");
        QTest::newRow("dialogForm, edit") << "dialogForm" << "edit" << true;
        QTest::newRow("dialogForm, combo box") << "dialogForm" << "combo" << true;
        QTest::newRow("dialogForm, date") << "dialogForm" << "date" << true;
        QTest::newRow("smalldialog, edit") << "smalldialog" << "edit" << true;
        QTest::newRow("s_dialog, edit") << "s_dialog" << "edit" << true;
        QTest::newRow("s_dialog, grid") << "s_dialog" << "grid" << true;
        QTest::newRow("process_dialog, edit") << "process_dialog" << "edit" << false;
    }

    // No visible button carries the Cancel role; Esc closes all the same,
    // except the progress dialog.
    void esc_closes()
    {
        QFETCH(QString, kind);
        QFETCH(QString, focus);
        QFETCH(bool, closes);
        // A QPointer turns null when its object is deleted, so the test can watch the scan window
        // delete itself and the other kinds can still be deleted by hand.
        QPointer<TdialogForm> dialog = make_dialog(kind);
        QWidget* field = add_field(dialog, focus);
        dialog->resize(400, 300);
        dialog->show();
        QVERIFY(activate(dialog));
        field->setFocus(Qt::OtherFocusReason);
        // Without this check, an Esc that did nothing could not be told from a field that never
        // had the focus.
        QVERIFY(field->hasFocus());

        QTest::keyClick(field, Qt::Key_Escape);
        settle();
        // The progress dialog is the one kind that must survive Esc. It is still open here, so the
        // test deletes it itself.
        if (!closes) {
            QVERIFY(dialog->isVisible());
            delete dialog;
            return;
        }
        if (kind == "s_dialog") {
            // Nobody waits on a scan window: it goes when it closes.
            QTRY_VERIFY(dialog.isNull());
            return;
        }
        QVERIFY(!dialog->isVisible());
        // The result is readable because these kinds outlive their close. Accepted would mean that
        // Esc had been taken as a confirmation.
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        delete dialog;
    }

    // An heir that disables the Cancel button turns Esc off.
    void esc_does_nothing_while_the_cancel_button_is_disabled()
    {
        TdialogForm dialog;
        auto* BitBtn1 = child<QPushButton>(&dialog, "BitBtn1");
        QWidget* field = add_field(&dialog, "edit");
        // The focus is in the field and not on the button, so what is tested is that Esc depends
        // on BitBtn1 being enabled, wherever the key is pressed.
        BitBtn1->setEnabled(false);
        dialog.resize(300, 200);
        dialog.show();
        QVERIFY(activate(&dialog));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Escape);
        settle();
        QVERIFY(dialog.isVisible());
    }

    // Enter in a field presses no button: the base's buttons are not
    // default buttons.
    void enter_in_a_field_presses_no_button_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("dialogForm") << "dialogForm";
        QTest::newRow("smalldialog") << "smalldialog";
    }

    void enter_in_a_field_presses_no_button()
    {
        QFETCH(QString, kind);
        std::unique_ptr<TdialogForm> dialog(make_dialog(kind));
        auto* BitBtn1 = child<QPushButton>(dialog.get(), "BitBtn1");
        QWidget* field = add_field(dialog.get(), "edit");
        QSignalSpy cancel(BitBtn1, &QPushButton::clicked);
        // Stays null for a dialog without an OK button, and the last check is skipped then.
        std::unique_ptr<QSignalSpy> ok;
        if (auto* small = qobject_cast<Tsmalldialog*>(dialog.get()))
            ok = std::make_unique<QSignalSpy>(child<QPushButton>(small, "BitBtn_ok"), &QPushButton::clicked);
        dialog->resize(300, 200);
        dialog->show();
        QVERIFY(activate(dialog.get()));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        settle();
        // Covers a close by any route; the two click counts below cover a button that was pressed
        // without closing anything.
        QVERIFY(dialog->isVisible());
        QCOMPARE(cancel.count(), 0);
        if (ok)
            QCOMPARE(ok->count(), 0);
    }

    // ------------------------------------------------------- the small dialog

    void small_dialog_buttons()
    {
        Tsmalldialog dialog;
        auto* BitBtn_ok = child<QPushButton>(&dialog, "BitBtn_ok");
        auto* BitBtn_close = child<QPushButton>(&dialog, "BitBtn_close");
        QCOMPARE(BitBtn_ok->text(), QString("確定"));
        QCOMPARE(BitBtn_close->text(), QString("關閉"));
        dialog.show();
        QVERIFY(activate(&dialog));
        // OK has to be clicked first: after the close button the dialog is hidden and could no
        // longer show that OK leaves it open.
        QTest::mouseClick(BitBtn_ok, Qt::LeftButton);
        settle();
        QVERIFY(dialog.isVisible());  // heirs bind it
        QTest::mouseClick(BitBtn_close, Qt::LeftButton);
        settle();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void small_dialog_show_binds_its_query()
    {
        {
            // Runs in a block of its own, so this dialog is gone before the data module exists.
            // Showing without a module must work and leave the link null.
            Tsmalldialog without_module;
            without_module.show();
            QVERIFY(QTest::qWaitForWindowExposed(&without_module));
            QCOMPARE(without_module.ADOQuery_link, nullptr);
        }
        // Declared before the dialog and so destroyed after it, which keeps the connection alive
        // as long as the dialog points to it. Nothing passes the module to the dialog; it finds it
        // by itself.
        TDataModule1 module;
        Tsmalldialog dialog;
        QVERIFY(dialog.ADOQuery);
        // Null until the show, although the module already exists: the binding belongs to the show
        // handler and not to the constructor.
        QCOMPARE(dialog.ADOQuery_link, nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.ADOQuery_link, &module.ADOConnection);
    }

    // A modal dialog is run by its caller, who reads it after it closed and
    // then releases it.
    void modal_dialog_outlives_its_close()
    {
        ScriptedSeam seam;
        QPointer<TdialogForm> dialog = new TdialogForm;
        auto* field = qobject_cast<TEdit_new*>(add_field(dialog, "edit"));
        dialog->resize(300, 200);
        // The script acts as the user while run_dialog runs. It returns an int, so QVERIFY, which
        // returns nothing, cannot be used inside; -1 marks a failed step and differs from
        // Rejected, which is 0.
        seam.on_dialog([&](QDialog* shown) {
            if (!activate(shown))
                return -1;
            field->setFocus();
            type_text(field, "陳大文");
            QTest::keyClick(field, Qt::Key_Escape);
            return shown->isVisible() ? -1 : shown->result();
        });
        QCOMPARE(seam::run_dialog(dialog), int(QDialog::Rejected));
        QCOMPARE(seam.dialogs(), QStringList{"dialogForm"});
        // Gives a deferred delete the time to happen, so the check that the dialog still exists
        // means something.
        settle();
        QVERIFY(!dialog.isNull());
        QCOMPARE(field->text(), QString("陳大文"));
        dialog->deleteLater();
        QTRY_VERIFY(dialog.isNull());
    }

    // ----------------------------------------------------- the input method

    // Every control that takes text has its input method reset one second
    // after the show, derived classes (the program's own controls, the
    // field-bound ones) included; others keep theirs. A password field keeps
    // its privacy hints.
    void input_method_reset_covers_text_controls()
    {
        TdialogForm dialog;
        QWidget* area = child<QFrame>(&dialog, "Panel1");
        auto* layout = new QVBoxLayout(area);
        // Pairs a control with the expected outcome: true if the reset must clear its hints and
        // its input method name, false if both must stay.
        struct Control {
            QWidget* widget;
            bool reset;
        };
        QList<Control> controls;
        const auto add = [&](QWidget* w, bool reset) {
            layout->addWidget(w);
            controls.append({w, reset});
        };
        add(new QLineEdit(area), true);
        add(new QComboBox(area), true);
        add(new QTextEdit(area), true);
        add(new QPlainTextEdit(area), true);
        add(new QDateTimeEdit(area), true);
        add(new QListWidget(area), true);
        add(new QTableWidget(area), true);
        add(new DataGrid(area), true);
        add(new TEdit_new(area), true);
        add(new tmaskEdit_new(area), true);
        add(new tnumberEdit(area), true);
        add(new tdateTimePicker_new(area), true);
        add(new TComboBox_new(area), true);
        add(new TComboboxdrop(area), true);
        add(new TComboboxlist(area), true);
        add(new DbEdit(area), true);
        add(new DbComboBox(area), true);
        add(new DbNumberEdit(area), true);
        add(new DbDateEdit(area), true);
        // The false entries mark the border. A spin box is left out although QDateTimeEdit shares
        // its base class, and a tree although lists and tables are item views too, so takes_text
        // cannot simply test for those common bases.
        add(new QSpinBox(area), false);
        add(new QCheckBox(area), false);
        add(new DbCheckBox(area), false);
        add(new QTreeWidget(area), false);
        add(new QPushButton(area), false);
        // Set after construction, so every control starts from the same known hints, whatever its
        // constructor chose. Both flags differ from ImhNone, which makes a reset visible.
        const Qt::InputMethodHints designed = Qt::ImhPreferNumbers | Qt::ImhPreferLowercase;
        for (const Control& c : controls) {
            c.widget->setInputMethodHints(designed);
            c.widget->setProperty(TdialogForm::ime_name_property, QString("中文 (繁體) - 注音"));
        }
        // Kept out of the list because its expected outcome is neither of the two there: the name
        // is cleared, but the hints go back to the privacy set and not to ImhNone.
        auto* password = new QLineEdit(area);
        password->setEchoMode(QLineEdit::Password);
        password->setProperty(TdialogForm::ime_name_property, QString("中文 (繁體) - 注音"));
        layout->addWidget(password);
        // Read after setEchoMode, as that call is what adds the privacy hints to a QLineEdit.
        const Qt::InputMethodHints privacy = password->inputMethodHints();
        QVERIFY(privacy.testFlag(Qt::ImhHiddenText));
        // Adds one hint that is not about privacy, so the reset has something to remove. Otherwise
        // a reset that skipped password fields would leave the same hints.
        password->setInputMethodHints(privacy | Qt::ImhPreferNumbers);

        dialog.show();
        QVERIFY(wait_for_reset(&dialog));

        for (const Control& c : controls) {
            const char* name = c.widget->metaObject()->className();
            QVERIFY2(TdialogForm::takes_text(c.widget) == c.reset, name);
            QVERIFY2(c.widget->inputMethodHints() == (c.reset ? Qt::ImhNone : designed), name);
            // Both sides are compared as booleans: the name must be empty where a reset is
            // expected and still there where it is not.
            QVERIFY2(c.widget->property(TdialogForm::ime_name_property).toString().isEmpty() == c.reset, name);
        }
        QCOMPARE(password->inputMethodHints(), privacy);
        QCOMPARE(password->property(TdialogForm::ime_name_property).toString(), QString());
    }

    // The reset runs once, a second after each show; a control made before it
    // ran is reset, one made after is not.
    void input_method_reset_runs_once_after_each_show()
    {
        CountingDialog dialog;
        auto* Panel1 = child<QFrame>(&dialog, "Panel1");
        // Makes a field with a hint and an input method name to lose. It calls show() itself
        // because a child added to a parent that is already visible stays hidden.
        const auto make_field = [&](const char* name) {
            auto* field = new TEdit_new(Panel1);
            field->setObjectName(name);
            field->setInputMethodHints(Qt::ImhPreferNumbers);
            field->setProperty(TdialogForm::ime_name_property, QString("注音"));
            field->show();
            return field;
        };
        const auto is_reset = [](QWidget* w) { return w->inputMethodHints() == Qt::ImhNone; };
        QVERIFY(!dialog.Timer_ime->isActive());

        dialog.show();
        QCOMPARE(dialog.shows, 1);
        QVERIFY(dialog.Timer_ime->isActive());
        QVERIFY(dialog.Timer_ime->isSingleShot());
        QCOMPARE(dialog.Timer_ime->interval(), 1000);
        // Made after the show but before the timer fires, so it is reset only if the controls are
        // gathered when the timer fires and not when the dialog is shown.
        TEdit_new* before_reset = make_field("Edit_before_reset");
        settle();
        QVERIFY(!is_reset(before_reset));

        QVERIFY(wait_for_reset(&dialog));
        QVERIFY(is_reset(before_reset));
        TEdit_new* after_reset = make_field("Edit_after_reset");
        // Longer than the interval of 1000 ms, so a timer that repeated would have fired again and
        // reset the new field.
        QTest::qWait(1200);
        QVERIFY(!dialog.Timer_ime->isActive());
        QVERIFY(!is_reset(after_reset));
        QCOMPARE(after_reset->property(TdialogForm::ime_name_property).toString(), QString("注音"));

        // Shown again, it runs again.
        dialog.hide();
        dialog.show();
        QCOMPARE(dialog.shows, 2);
        QVERIFY(wait_for_reset(&dialog));
        // The field that the first run missed is caught by the second, so each run looks at the
        // controls present at that moment.
        QVERIFY(is_reset(after_reset));
    }

    // --------------------------------------------------- the progress dialog

    // Its creator shows it, updates it as the worker reports and closes it;
    // the user can close it neither with Esc nor from the window frame.
    void progress_dialog_closes_only_by_its_creator()
    {
        ScriptedSeam seam;
        // The shared process_dialog pointer is used here and not a local one, which is why the
        // script below captures nothing. It must be null again when the test ends.
        process_dialog = new Tprocess_dialog;
        process_dialog->resize(300, 100);
        QCOMPARE(process_dialog->Label1->text(), QString("准備制作"));
        QVERIFY(process_dialog->Label1->font().underline());
        QCOMPARE(process_dialog->Label1->palette().color(QPalette::WindowText), QColor(Qt::red));

        // Each negative value names the step that failed: -1 the window did not become active, -2
        // Esc closed it, -3 the frame closed it, -4 the creator's close did not.
        seam.on_dialog([](QDialog* shown) {
            if (!activate(shown))
                return -1;
            QTest::keyClick(shown, Qt::Key_Escape);
            settle();
            if (!shown->isVisible())
                return -2;
            close_from_the_frame(shown);
            settle();
            if (!shown->isVisible())
                return -3;
            // The creator's updates, then its close.
            process_dialog->ProgressBar1->setRange(0, 3);
            process_dialog->ProgressBar1->setValue(2);
            process_dialog->Label1->setText("2/3");
            // The same dialog that just refused Esc and the frame must accept close() from code,
            // so the refusal has to depend on where the close comes from.
            process_dialog->close();
            return shown->isVisible() ? -4 : shown->result();
        });
        QCOMPARE(seam::run_dialog(process_dialog), int(QDialog::Rejected));
        QVERIFY(!process_dialog.isNull());
        // The value set inside the script is still readable, so closing neither deletes the dialog
        // nor resets its bar.
        QCOMPARE(process_dialog->ProgressBar1->value(), 2);
        process_dialog->deleteLater();
        QTRY_VERIFY(process_dialog.isNull());
    }

    // The close of an ordinary dialog from the window frame is the user's.
    void frame_close_closes_an_ordinary_dialog()
    {
        TdialogForm dialog;
        dialog.resize(300, 200);
        dialog.show();
        QVERIFY(activate(&dialog));
        // Also backs the progress dialog test: it shows that the helper's event really closes a
        // dialog that does not refuse it.
        close_from_the_frame(&dialog);
        settle();
        QVERIFY(!dialog.isVisible());
    }

    // ------------------------------------------------------ the scan window

    void scan_window_layout()
    {
        Ts_dialog* scan = new Ts_dialog;
        auto* Panel2 = child<QFrame>(scan, "Panel2");
        auto* Panel3 = child<QFrame>(scan, "Panel3");
        auto* DBEh = child<DataGrid>(scan, "DBEh");
        auto* StatusBar2 = child<QStatusBar>(scan, "StatusBar2");
        // Follows the scan window so that the delete at the end does nothing harmful if the window
        // is already gone.
        QPointer<Ts_dialog> guard = scan;
        scan->resize(900, 500);
        scan->show();
        QVERIFY(QTest::qWaitForWindowExposed(scan));
        QCOMPARE(Panel2->height(), 134);
        QVERIFY(Panel2->geometry().bottom() < Panel3->geometry().top());
        QCOMPARE(DBEh->parentWidget(), Panel3);
        QCOMPARE(StatusBar2->parentWidget(), Panel3);
        // Grid and ADOQuery share one record set, which is why enter_in_the_scan_grid_moves_on can
        // read the grid's row from the query.
        QCOMPARE(DBEh->record_set(), scan->ADOQuery);
        for (const char* name : {"ADOQuery", "ADOQuery1", "ADOQuery2", "ADOQuery3"})
            QVERIFY2(scan->findChild<RecordSet*>(name), name);

        // Captions and counts alternate: index 0 is a caption and index 1 its count, which starts
        // at "0". The list has to be as long as status_panel_count, as at(i) does not allow an
        // index past the end.
        const QStringList texts{"票數", "0", "件數", "0", "复核件數", "0"};
        for (int i = 0; i < Ts_dialog::status_panel_count; ++i) {
            QLabel* panel = scan->status_panel(i);
            QVERIFY(panel);
            QCOMPARE(panel->text(), texts.at(i));
            QCOMPARE(panel->width(), 80);
        }
        // One past the last index, 5, must give a null pointer and not an invalid read.
        QCOMPARE(scan->status_panel(6), nullptr);

        struct Expected {
            const char* field;
            const char* title;  // nullptr: hidden
            int width;          // -1: any
        };
        const QList<Expected> columns{
            {"MANI_ID", nullptr, -1}, {"JOBNO", "運單號碼", -1},    {"LOC_CODE", nullptr, -1},
            {"LOC_NAME", nullptr, -1}, {"STAT_CODE", "問題件代號", 72}, {"STAT_NAME", "原因", 106},
            {"STAT_DATE", "日期", 100}, {"STAT_TIME", "時間", 57},      {"REMARK", nullptr, -1},
            {"CTRNO", "代號", 70},     {"CTRNAME", "名稱", 107},       {"PCS", "件數", 80},
            {"OPERATOR", nullptr, -1}, {"N1", nullptr, -1},           {"ISSERVER", nullptr, -1},
            {"REFNO", "轉單號碼", -1},
        };
        // Checked before the loop, so that a missing column shows up as a wrong count and not as
        // an invalid index. The order of the list is the order of the columns.
        QCOMPARE(DBEh->column_count(), columns.size());
        for (int i = 0; i < columns.size(); ++i) {
            const GridColumn c = DBEh->column(i);
            const Expected& e = columns.at(i);
            QCOMPARE(c.field, QString(e.field));
            // Visibility is checked twice, in the grid's own column record and in the view,
            // because the two could drift apart.
            QCOMPARE(c.visible, e.title != nullptr);
            QCOMPARE(DBEh->isColumnHidden(i), e.title == nullptr);
            if (e.title)
                QCOMPARE(c.title, QString(e.title));
            // A declared width is the least; the title decides beyond it.
            if (e.width >= 0)
                QVERIFY(DBEh->columnWidth(i) >= e.width);
        }
        QVERIFY(DBEh->editTriggers() == QAbstractItemView::NoEditTriggers);
        QCOMPARE(DBEh->selectionBehavior(), QAbstractItemView::SelectRows);
        delete guard;
    }

    // Enter in the grid moves to the next control as Tab does; the arrows
    // still move the row.
    void enter_in_the_scan_grid_moves_on()
    {
        QPointer<Ts_dialog> scan = new Ts_dialog;
        auto* DBEh = child<DataGrid>(scan, "DBEh");
        QWidget* edit = add_field(scan, "edit");
        // Three rows leave one below the row that Down reaches, so an Enter that moved the row
        // would be noticed.
        scan->ADOQuery->load(rows_of({field("JOBNO", FieldKind::Text, 20), field("PCS", FieldKind::Integer)},
                                     {{"J001", 1}, {"J002", 2}, {"J003", 3}}));
        scan->resize(900, 500);
        scan->show();
        QVERIFY(activate(scan));
        DBEh->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(DBEh, Qt::Key_Down);
        // Rows count from zero: Down goes from J001 at 0 to J002 at 1.
        QCOMPARE(scan->ADOQuery->current(), 1);

        QTest::keyClick(DBEh, Qt::Key_Return);
        settle();
        QVERIFY(edit->hasFocus());
        // Still 1, so Enter moved the focus and left the row alone.
        QCOMPARE(scan->ADOQuery->current(), 1);
        delete scan;
    }

    // The scan window is an MDI child of the window that registered as host;
    // its show handler runs once, not again when its sub-window is restored,
    // and it is gone once closed.
    void scan_window_as_mdi_child()
    {
        QMdiArea area;
        area.resize(1000, 700);
        area.show();
        QVERIFY(activate(&area));
        // The host receives the bare window, and addSubWindow wraps it in a QMdiSubWindow. The
        // lambda holds the area by reference, so it may be called only while this test runs.
        set_mdi_child_host([&](QWidget* child) { area.addSubWindow(child)->show(); });

        QPointer<CountingScan> scan = new CountingScan;
        QWidget* field = add_field(scan, "edit");
        show_mdi_child(scan);
        QCOMPARE(area.subWindowList().size(), 1);
        QMdiSubWindow* sub = area.subWindowList().first();
        QCOMPARE(sub->widget(), scan.data());
        QVERIFY(scan->isVisible());
        QCOMPARE(scan->shows, 1);
        QVERIFY(scan->Timer_ime->isActive());

        // Minimizing and restoring hides and shows the inner window again, which would count as a
        // second show if the handler followed every show event.
        sub->showMinimized();
        settle();
        sub->showNormal();
        settle();
        QCOMPARE(scan->shows, 1);

        field->setFocus(Qt::OtherFocusReason);
        QVERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_Escape);
        QTRY_VERIFY(scan.isNull());
        // The wrapping sub-window has to go as well, or an empty frame would stay in the area
        // after its content was deleted.
        QTRY_VERIFY(area.subWindowList().isEmpty());
    }

    // Without the local database the scan records cannot be opened: the
    // message names the table, the query is left closed.
    void open_pod_without_a_local_database()
    {
        ScriptedSeam seam;
        // Can live on the stack because it is never closed here; closing would make it delete
        // itself.
        Ts_dialog scan;
        // The query is given a row first, so the check that it ends up closed is not made on one
        // that was never filled.
        scan.ADOQuery->load(rows_of({field("JOBNO", FieldKind::Text, 20)}, {{"J001"}}));
        QVERIFY(!scan.open_pod(&scan, scan.ADOQuery, " where stat_code='DF' "));
        QVERIFY(!scan.ADOQuery->is_active());
        // Exactly one message: the failure must be neither silent nor reported twice.
        QCOMPARE(seam.messages().size(), 1);
        QCOMPARE(seam.messages().first().text, QString("打開數據表失敗！！！(pod)"));
        QCOMPARE(seam.messages().first().title, QString("錯誤"));
    }
};

// Supplies main() with a QApplication, which widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_dialogs)
#include "tst_dialogs.moc"
