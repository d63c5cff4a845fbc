#pragma once

// The bare module window: an MDI child of the main window, maximised and
// without a border of its own, that Esc closes and that frees itself when it
// closes. The creator hands a new window to show_mdi_child() (mdihost.h)
// right after creating it; the heir's FormShow() runs at that first show,
// after the heir is built, which the base constructor cannot do.
//
// The window is a QVBoxLayout (form_layout()) holding Panel3, a strip along
// the top; heirs add their panels below it. Button1 is a zero-size button
// outside the layout.
//
// Keys: Esc that no control of the window takes presses Button1; a child
// that comes forward with none of its controls focused takes the focus
// itself, so Esc reaches it wherever the focus was. Every key
// press inside the window is offered to FormShortCut() first, before the
// control that has the focus sees it (the window's shortcut hook).

#include <QWidget>

class QFrame;
class QKeyEvent;
class QPushButton;
class QVBoxLayout;

class TcommonForm : public QWidget {
    Q_OBJECT
public:
    explicit TcommonForm(QWidget* parent = nullptr);
    ~TcommonForm() override;

    // The input-method reset of the dialogs (imereset.h) over this window's
    // controls. The base never runs it by itself; the toolbar windows run it
    // a second after they are shown.
    void reset_input_method();

protected:
    // Zero-size and not a tab stop; Esc presses it; its click closes the
    // window.
    QPushButton* Button1 = nullptr;
    // A strip along the top in the colour of an active window's border.
    QFrame* Panel3 = nullptr;

    // Runs when the creator shows the window: as an MDI child once, at the
    // first show (later shows are its sub-window's, restored or brought back
    // into view); as a window of its own at each show. Heirs call the base's
    // first.
    virtual void FormShow();
    // The window is closing: the base accepts, and the window is freed.
    // Heirs with their own close handling call it; one that must keep the
    // window open ignores the event afterwards.
    virtual void FormClose(QCloseEvent* event);
    // A key press inside the window, before the control with the focus gets
    // it. True when the window handled the key (the control then does not
    // see it as a shortcut of its own). The base acts on no key.
    virtual bool FormShortCut(const QKeyEvent& key);
    // Closes the window (as an MDI child: its sub-window).
    void Button1Click();

    QVBoxLayout* form_layout() const { return form_layout_; }

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Inside a sub-window: the sub-window loses its frame, fills the MDI area
    // and goes with the window.
    void fit_sub_window();

    QVBoxLayout* form_layout_ = nullptr;
    bool shown_as_child_ = false;
};
