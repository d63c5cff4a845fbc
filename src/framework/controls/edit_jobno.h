#pragma once

// The edit box that waybill numbers are typed or scanned into. It checks
// nothing by itself: the form calls validate_jobno() from its Enter key or
// exit handler and acts on the answer (typically a sound and the focus put
// back). It has no focus colour.
//
// entered() and exited() are the form's enter and exit handlers, emitted as
// TEdit_new emits them: only when the focus moves between the controls of
// the form.

#include "fieldfocus.h"

#include <QLineEdit>

class TEdit_jobno : public FieldFocus<QLineEdit, TEdit_jobno> {
    Q_OBJECT
    // 0 stands for the defaults, 5 and 20; the first check stores them.
    Q_PROPERTY(int Min READ Min WRITE SetMin)
    Q_PROPERTY(int Max READ Max WRITE SetMax)
    // True silences the two length messages.
    Q_PROPERTY(bool isshowmessgee READ isshowmessgee WRITE set_isshowmessgee)

public:
    explicit TEdit_jobno(QWidget* parent = nullptr);

    int Min() const { return min_; }
    void SetMin(int n) { min_ = n; }
    int Max() const { return max_; }
    void SetMax(int n) { max_ = n; }
    bool isshowmessgee() const { return isshowmessgee_; }
    void set_isshowmessgee(bool silent) { isshowmessgee_ = silent; }

    // Cleans the text in place and tells whether it is an acceptable number:
    // trimmed and upper-cased (a-z); an "A" at both ends is removed (both,
    // only when the text has one at each end); then it must be Min to Max
    // bytes long in the program's code page and hold only 0-9, A-Z and "-".
    // A refused number leaves the box empty. A length out of bounds shows
    // "運單號碼長度不能小於<Min>！" or "運單號碼長度不能大於<Max>！" in a
    // plain box unless isshowmessgee is set; no other case shows anything.
    bool validate_jobno();

signals:
    void entered();
    void exited();

private:
    int min_ = 0;
    int max_ = 0;
    bool isshowmessgee_ = false;
};
