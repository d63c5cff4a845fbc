#pragma once

// The waybill query window: the list window (tabletoolfrm.h) with a query
// panel on top - the page "按運單時間查詢" with the period DateTime_11 +
// time_11 to DateTime_22 + time_22 (today 00:00:00 to 23:59:59 when shown)
// and the page "按運單號碼查詢" with a memo of waybill numbers, one a line -
// the button 查詢, and a status bar of ten panels for the heir's totals.
//
// 查詢 runs BitBtn3Click(): the base keeps the period in date1 and date2;
// the heir calls it first and then queries by the page shown.

#include "tabletoolfrm.h"

#include <QDateTime>

class QLabel;
class QPlainTextEdit;
class QStatusBar;
class QTabWidget;
class tdateTimePicker_new;

class Ttablemaniform : public TtabletoolForm {
    Q_OBJECT
public:
    explicit Ttablemaniform(QWidget* parent = nullptr);
    ~Ttablemaniform() override;

    static constexpr int status_panels = 10;

    QFrame* Panel8 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;  // "按運單時間查詢"
    QLabel* Label1 = nullptr;      // "起始時間"
    tdateTimePicker_new* DateTime_11 = nullptr;
    tdateTimePicker_new* time_11 = nullptr;
    QLabel* Label2 = nullptr;  // "終止時間"
    tdateTimePicker_new* DateTime_22 = nullptr;
    tdateTimePicker_new* time_22 = nullptr;
    QWidget* TabSheet2 = nullptr;  // "按運單號碼查詢"
    QPlainTextEdit* Memo = nullptr;
    TBitBtn* BitBtn3 = nullptr;  // "查詢"
    // Ten panels of 70 pixels, each "0" (statform::panel()).
    QStatusBar* StatusBar1 = nullptr;

    // The period of the last 查詢; invalid before the first press.
    QDateTime date1;
    QDateTime date2;

    // Enter in the field moves on to the next field; heirs bind it to fields
    // of their own.
    void DateTime_11KeyPress(QWidget* field);

protected:
    // TtabletoolForm::FormShow(); today 00:00:00 to today 23:59:59 by the
    // program clock.
    void FormShow() override;
    // 查詢: keeps the period in date1 and date2. Heirs call it first.
    virtual void BitBtn3Click();
};
