#pragma once

// A free-text combo box, 127 pixels wide with an 11-pixel font, that accepts
// only its own items: leaving it runs the list-only check (listonly.h), as
// TComboBox_new does, but it has no focus colour. Typed text is never added
// to the items.
//
// entered() and exited(): the form's enter and exit handlers (focuscolour.h
// says when); exited() comes before the check and sees the text as typed.

#include "listonlycombo.h"

class TComboboxdrop : public ListOnlyCombo<TComboboxdrop, FocusPaint::none> {
    Q_OBJECT
public:
    static constexpr int default_width = 127;

    explicit TComboboxdrop(QWidget* parent = nullptr);

    QSize sizeHint() const override;

signals:
    void entered();
    void exited();
};
