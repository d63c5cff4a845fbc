#pragma once

// 請輸入回單號碼: the return slip's number for a waybill that needs one; 確定
// records the sign-off with it through the sign-off window. Closed without
// 確定, nothing is recorded.

#include "addbasicdlg.h"

#include <QPointer>

class TEdit_jobno;
class Ts_okdialog;

class Ts_returndialog : public Taddbasicdialog {
    Q_OBJECT
public:
    // `signoff` is the window whose entry the number completes.
    explicit Ts_returndialog(Ts_okdialog* signoff, QWidget* parent = nullptr);

    TEdit_jobno* Edit_jobno = nullptr;

    void BitBtn_saveClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void FormShow() override;

private:
    QPointer<Ts_okdialog> signoff_;
};
