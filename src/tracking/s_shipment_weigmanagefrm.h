#pragma once

// The scan-weight monitor "掃描重量監控": a station's weighings of its
// shipping or arrival scans in a period beside the waybill's actual weight,
// optionally only those differing by at least an amount; totals in the
// status bar. Opens in any state; the station by the centre rule.
//
// Controls beyond the base's (objectNames): Label4 "下一站點"/"上一站點"
// Edit_next BitBtn_next; PageControl1: TabSheet4 "按到件掃描查詢",
// TabSheet6 "按出貨掃描查詢"; CheckBox_weig "重量差額", Button_11 (the
// direction), edit_weig; StatusBar2 panels 0-9 (StatusBar2_panelN).

#include "monitorparts.h"
#include "tablestaticfrm.h"
#include "weighmonitor.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;

class Ts_shipment_weigmanageForm : public TtablestaticForm {
    Q_OBJECT
public:
    explicit Ts_shipment_weigmanageForm(QWidget* parent = nullptr);
    ~Ts_shipment_weigmanageForm() override;

    static inline const QString form_name = QStringLiteral("s_shipment_weigmanageForm");
    static inline const QString caption = QStringLiteral("掃描重量監控");
    static inline const QString text_no_station = QStringLiteral("此站點不存在！！！");
    static inline const QString text_failed = QStringLiteral("暫時無法查詢到數據,請重新查詢！！！");

    monitor::LookupField* station = nullptr;
    monitor::LookupField* next = nullptr;
    // false: 核重>=實重+w; true: 實重>=核重+w.
    bool actual_over = false;

    weighmonitor::Page page() const;
    void show_weight_totals();

protected:
    QLabel* Label4 = nullptr;
    TEdit_new* Edit_next = nullptr;
    TBitBtn* BitBtn_next = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet4 = nullptr;
    QWidget* TabSheet6 = nullptr;
    QCheckBox* CheckBox_weig = nullptr;
    QPushButton* Button_11 = nullptr;
    TEdit_new* edit_weig = nullptr;

    void FormShow() override;
    void BitBtn_searchClick() override;

private:
    void show_page_wording();
    void show_panels(const QStringList& texts);
    void CheckBox_weigClick();
    void Edit_weigExit();
    void Button_11Click();
};
