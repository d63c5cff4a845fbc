#pragma once

// "報關導入": the declaration date of a customs push. "導入" accepts the
// dialog; the caller reads the date.
//
// Controls: DateTime_11 "報關日期" (yyyy-MM-dd, today), BitBtn_ok "導入",
// BitBtn_close "關閉".

#include "dialogfrm.h"

#include <QDate>

class QDateEdit;

class Tc_cocustom_inputdialog : public TdialogForm {
    Q_OBJECT
public:
    explicit Tc_cocustom_inputdialog(QWidget* parent = nullptr);
    ~Tc_cocustom_inputdialog() override;

    QDate date() const;

protected:
    QDateEdit* DateTime_11 = nullptr;
    QPushButton* BitBtn_ok = nullptr;
    QPushButton* BitBtn_close = nullptr;
};
