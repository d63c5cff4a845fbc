#pragma once

// A mask edit: a line edit with Qt's input mask (setInputMask()), painted in
// the focus colour while it holds the focus. With a mask, maxLength() is the
// mask's width, which the mask helpers of mycommon pad and align to.
//
// entered() and exited(): as in TEdit_new.

#include "fieldfocus.h"

#include <QLineEdit>

class tmaskEdit_new : public FieldFocus<QLineEdit, tmaskEdit_new, FocusPaint::colour> {
    Q_OBJECT
public:
    explicit tmaskEdit_new(QWidget* parent = nullptr);

signals:
    void entered();
    void exited();
};
