#pragma once

// A free-text combo box, 127 pixels wide with an 11-pixel font, that accepts
// only its own items: leaving it runs the list-only check (listonly.h), as
// TComboBox_new does, but it has no focus colour. Typed text is never added
// to the items.
//
// entered() and exited(): the form's enter and exit handlers (focuscolour.h
// says when); exited() comes before the check and sees the text as typed.

#include <QComboBox>

class TComboboxdrop : public QComboBox {
    Q_OBJECT
public:
    static constexpr int default_width = 127;

    explicit TComboboxdrop(QWidget* parent = nullptr);

    // True when the last character key the box received was Enter.
    bool last_key_enter() const { return last_key_enter_; }

    QSize sizeHint() const override;

signals:
    void entered();
    void exited();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool last_key_enter_ = false;
};
