#pragma once

// The root of the program's dialogs: the frame, Esc to close, and the
// one-shot reset of the input method one second after the dialog is shown.
// A dialog is not deleted when it closes: its caller runs it, reads its
// fields and then releases it.
//
// The dialog is a QVBoxLayout of Panel5 (top strip), Panel1 (the client
// area, without a layout: heirs give it theirs) and Panel6 (bottom strip).
// BitBtn1 is a zero-size button outside the layout.
//
// At its first show the dialog grows to what its controls and its grids'
// columns need, within the screen or the MDI area (fit_to_contents).
//
// Keys: Esc that no control of the dialog takes presses BitBtn1 (while it is
// enabled and not hidden; an heir that disables it turns Esc off). Enter is
// left to Qt: it presses the dialog's default push button. The base's own
// buttons are never auto-default, so Enter in a field closes nothing unless
// an heir makes one of its buttons the default.

#include "imereset.h"

#include <QDialog>

class QFrame;
class QPushButton;
class QTimer;
class QVBoxLayout;

class TdialogForm : public QDialog {
    Q_OBJECT
public:
    explicit TdialogForm(QWidget* parent = nullptr);
    ~TdialogForm() override;

    // The delay between the show and the input-method reset.
    static constexpr int ime_reset_delay_ms = 1000;
    // The dynamic property in which a form names the input method it wants
    // in a field; Qt cannot switch to a named input method, so the name is
    // kept for the form's own use and cleared by reset_input_method().
    static constexpr const char* ime_name_property = ime_name_property_name;

    // One-shot, started by FormShow().
    QTimer* Timer_ime = nullptr;

    // Walks every control the dialog owns (its QObject descendants, in
    // ownership order) and, for each one that takes text - a QLineEdit,
    // QComboBox, QTextEdit, QPlainTextEdit, QDateTimeEdit, QListView
    // (QListWidget) or QTableView (the data grids), or any class derived from
    // one of them, which includes the program's own edit controls and the
    // field-bound controls -
    //  - sets its input method hints to Qt::ImhNone (no preference: the
    //    platform's input method decides), except that the privacy hints of a
    //    password field (hidden text, sensitive data, no prediction, no
    //    auto-uppercase) are kept, so an input method never learns a password;
    //  - clears its "ime_name" property (sets it to an empty text) when the
    //    control has one.
    // Then it resets the platform's input context once
    // (QInputMethod::reset(): a composition in progress is dropped). Other
    // controls keep their hints and their "ime_name".
    void reset_input_method();

    // True for the controls reset_input_method() resets.
    static bool takes_text(const QWidget* widget);

protected:
    // Heirs put their controls on Panel1.
    QFrame* Panel1 = nullptr;
    // Zero-size and not a tab stop; Esc presses it; its click closes the
    // dialog.
    QPushButton* BitBtn1 = nullptr;
    // Two-pixel sky-blue strips along the top and the bottom.
    QFrame* Panel5 = nullptr;
    QFrame* Panel6 = nullptr;

    // Runs each time the dialog is shown by its caller (not when the window
    // system shows it again after it was minimised); heirs that add their own
    // call this first. Starts Timer_ime. As an MDI child it runs once, at the
    // first show: later shows are its sub-window's (restored, or brought back
    // into view), not its creator's.
    virtual void FormShow();
    // Closes the dialog (as an MDI child: its sub-window). Heirs bind their
    // own close buttons to it as well.
    void BitBtn1Click();

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // The dialog's own layout: Panel5, Panel1, Panel6.
    QVBoxLayout* form_layout() const { return form_layout_; }
    // A row of the heir's buttons under Panel1, above Panel6: at the right,
    // or in the middle when `centred`.
    void add_button_row(const QList<QWidget*>& buttons, bool centred);

private:
    void Timer_imeTimer();
    // Centres the dialog on its screen.
    void centre_on_screen();

    QVBoxLayout* form_layout_ = nullptr;
    bool shown_as_child_ = false;
    // Sized to its contents at the first show; the user's size stays after.
    bool fitted_ = false;
};
