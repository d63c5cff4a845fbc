#pragma once

// "目的地資料": the picker of destinations for an area of a pricing-zone
// scheme (o_hub_areafrm.h). It shows the window's list of destinations no
// area of the scheme holds (stano 目的代號, station 目的地, state 省份);
// several rows may be selected. 確定, a double click or Enter in the grid
// puts the selected rows, in list order, into the area through the
// window's save_area_dest(): each one stored leaves the list; the first one
// refused stops there with the dialog open. Without a selection the current
// row is put and the dialog closes either way. 取消 closes.
//
// Search: Radio_11 目的代號, Radio_12 目 的 地, Radio_13 省    份; Enter in
// the search box searches as the base dialog does.
// Buttons (objectNames): BitBtn_ok 確定, BitBtn_cancel 取消.

#include "basicdlg.h"

#include <QPointer>

class QKeyEvent;
class RecordSet;
class TBitBtn;
class To_hub_areaform;

class Tsearch_basic_threedialog : public Tbasicdialog {
    Q_OBJECT
public:
    static inline const QString caption = QStringLiteral("目的地資料");

    Tsearch_basic_threedialog(To_hub_areaform* form, RecordSet* list, const QString& scheme, const QString& area);
    ~Tsearch_basic_threedialog() override;

    const QString scheme;
    const QString area;

    // 確定.
    void BitBtn_okClick();

protected:
    TBitBtn* BitBtn_ok = nullptr;
    TBitBtn* BitBtn_cancel = nullptr;

    void FormShow() override;
    void DBEhDblClick() override;
    bool DBEhKeyPress(QKeyEvent* key) override;

private:
    // Puts the current row into the area; true when stored (the row is gone
    // from the list then).
    bool put_current();

    QPointer<To_hub_areaform> form_;
    RecordSet* list_;
};
