#pragma once

// The shipment monitor "出貨監控": shipping scans without an arrival scan
// at the next station and arrival scans without a shipping scan, seen from
// the shipping side or the arrival side of the current station. Opened after
// the reconnect check; the current station by the group rule.
//
// Controls beyond the base's (objectNames):
//   PageControl2: TabSheet1 "  出 貨 監 控  " (PageControl1: TabSheet3
//     "有發未到", TabSheet4 "有到未發"), TabSheet2 "  到 件 監 控  "
//     (PageControl3: TabSheet5 "有發未到", TabSheet6 "有到未發")
//   Label_start "起始時間" DateTime1 time1, Label_end "終止時間" datetime2
//   Time2, Label9 "下一站"/"上一站" Edit_next BitBtn_next, Label_stano
//   "當前站" Edit_stano BitBtn_stano, bitbtn_server "服務器查詢"

#include "monitorparts.h"
#include "shipmonitor.h"
#include "tabletoolfrm.h"

class QLabel;
class QTabWidget;

class Ts_shipment_manageForm : public TtabletoolForm {
    Q_OBJECT
public:
    explicit Ts_shipment_manageForm(QWidget* parent = nullptr);
    ~Ts_shipment_manageForm() override;

    static inline const QString form_name = QStringLiteral("s_shipment_manageForm");
    static inline const QString caption = QStringLiteral("出貨監控");

    monitor::PeriodPickers period;
    // Edit_stano (required) and Edit_next (optional counterpart).
    monitor::LookupField* station = nullptr;
    monitor::LookupField* next = nullptr;

    shipmonitor::Side side() const;
    shipmonitor::Gap gap() const;

    void bitbtn_serverClick();

protected:
    QTabWidget* PageControl2 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QWidget* TabSheet4 = nullptr;
    QTabWidget* PageControl3 = nullptr;
    QWidget* TabSheet5 = nullptr;
    QWidget* TabSheet6 = nullptr;
    QLabel* Label_start = nullptr;
    QLabel* Label_end = nullptr;
    QLabel* Label9 = nullptr;
    TEdit_new* Edit_next = nullptr;
    TBitBtn* BitBtn_next = nullptr;
    QLabel* Label_stano = nullptr;
    TEdit_new* Edit_stano = nullptr;
    TBitBtn* BitBtn_stano = nullptr;
    TBitBtn* bitbtn_server = nullptr;

    void FormShow() override;
    // This list is not sorted by title clicks.
    void DBEhTitleClick(int column) override;

private:
    // Label9 and the counterpart column titles follow the outer tab.
    void show_side_wording();
};
