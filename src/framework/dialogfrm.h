#pragma once

// The root of the program's dialogs: the frame, Esc to close, and the
// one-shot reset of the input method one second after the dialog is shown.
// A dialog is not deleted when it closes: its caller runs it, reads its
// fields and then releases it.

#include <QDialog>

class QPushButton;
class QTimer;

class TdialogForm : public QDialog {
    Q_OBJECT
public:
    explicit TdialogForm(QWidget* parent = nullptr);
    ~TdialogForm() override;

    // Heirs put their controls on Panel1.
    QWidget* Panel1 = nullptr;
    // Invisible; Esc presses it; its click closes the dialog.
    QPushButton* BitBtn1 = nullptr;
    QWidget* Panel5 = nullptr;
    QWidget* Panel6 = nullptr;
    QTimer* Timer_ime = nullptr;

    // Walks the dialog's controls and resets the input method of every one
    // that takes text.
    void reset_input_method();

protected:
    // Runs each time the dialog is shown; heirs that add their own call this
    // first.
    virtual void FormShow();
    void BitBtn1Click();

    void showEvent(QShowEvent* event) override;

private:
    void Timer_imeTimer();
};
