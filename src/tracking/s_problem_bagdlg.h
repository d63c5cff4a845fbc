#pragma once

// "問題原因": the reason for the bag problems of a bag-problem window. ">>"
// asks once more and has the window write the records; the dialog closes
// when every bag was done and stays open otherwise.
//
// Controls (objectNames): ComboBox_bp (free text), BitBtn2 ">>".

#include "dialogfrm.h"

#include <QPointer>

class QComboBox;
class TBitBtn;
class Ts_problem_bagmanageform;

class Ts_problem_bagdialog : public TdialogForm {
    Q_OBJECT
public:
    explicit Ts_problem_bagdialog(Ts_problem_bagmanageform* form);
    ~Ts_problem_bagdialog() override;

    void BitBtn2Click();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QComboBox* ComboBox_bp = nullptr;
    TBitBtn* BitBtn2 = nullptr;

private:
    QPointer<Ts_problem_bagmanageform> form_;
};
