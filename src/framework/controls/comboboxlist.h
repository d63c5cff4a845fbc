#pragma once

// A pick-only combo box (its style allows only its items, so there is no
// list check), 127 pixels wide with an 11-pixel font, without focus colour.
//
// entered() and exited(): the form's enter and exit handlers (focuscolour.h
// says when).

#include "fieldfocus.h"

#include <QComboBox>

class TComboboxlist : public FieldFocus<QComboBox, TComboboxlist> {
    Q_OBJECT
public:
    static constexpr int default_width = 127;

    explicit TComboboxlist(QWidget* parent = nullptr);

    QSize sizeHint() const override;

signals:
    void entered();
    void exited();
};
