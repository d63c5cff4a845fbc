#pragma once

// The waybill query window: the list window (tabletoolfrm.h) with a query
// panel on top - the page "按運單時間查詢" with the period DateTime_11 +
// time_11 to DateTime_22 + time_22 (today 00:00:00 to 23:59:59 when shown)
// and the page "按運單號碼查詢" with a memo of waybill numbers, one a line -
// the button 查詢, and a status bar of ten panels for the heir's totals.
//
// 查詢 runs BitBtn3Click(): the base keeps the period in date1 and date2;
// the heir calls it first and then queries by the page shown.

#include "statformparts.h"
#include "tabletoolfrm.h"

#include <QDateTime>

class QStatusBar;

// The query pages' controls (statform::WaybillFields) are the heir's.
class Ttablemaniform : public TtabletoolForm, protected statform::WaybillFields {
    Q_OBJECT
public:
    explicit Ttablemaniform(QWidget* parent = nullptr);
    ~Ttablemaniform() override;

    static constexpr int status_panels = 10;

    // The period of the last 查詢; invalid before the first press.
    QDateTime date1;
    QDateTime date2;

    // Enter in the field moves on to the next field; heirs bind it to fields
    // of their own.
    void DateTime_11KeyPress(QWidget* field) { statform::enter_moves_on(field); }

protected:
    // Holds the query pages and 查詢.
    QFrame* Panel8 = nullptr;
    // Ten panels of 70 pixels, each "0" (statform::panel()).
    QStatusBar* StatusBar1 = nullptr;

    // TtabletoolForm::FormShow(); today 00:00:00 to today 23:59:59 by the
    // program clock.
    void FormShow() override;
    // 查詢: keeps the period in date1 and date2. Heirs call it first.
    virtual void BitBtn3Click();
};
