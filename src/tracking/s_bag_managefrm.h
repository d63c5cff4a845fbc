#pragma once

// "整袋監控": whole bags shipped and never arrived, or arrived and never
// shipped, seen from the current station (出貨監控) or towards it (到件監控),
// over a period. Opened online only; the current station by the centre
// rule; the counterpart optional. The statements are bagmonitor.h's.
//
// Controls beyond the base's (objectNames):
//   DateTime1 time1 "掃描時間", datetime2 Time2 "終止時間"; "當前站"
//   buttonedit_station2; Label9 "下一站"/"上一站" ButtonEdit_station1;
//   bitbtn_server "查詢"; "共" Label_num "筆數據"
//   PageControl2: TabSheet3 "  出 貨 監 控  " (PageControl1: TabSheet5
//     "有發未到", TabSheet6 "有到未發"), TabSheet4 "  到 件 監 控  "
//     (PageControl3: TabSheet1 "有發未到", TabSheet2 "有到未發")

#include "bagmonitor.h"
#include "monitorparts.h"
#include "tabletoolfrm.h"

class QLabel;
class QTabWidget;
class TButtonEdit;

class Ts_bag_manageForm : public TtabletoolForm {
    Q_OBJECT
public:
    explicit Ts_bag_manageForm(QWidget* parent = nullptr);
    ~Ts_bag_manageForm() override;

    static inline const QString form_name = QStringLiteral("s_bag_manageForm");
    static inline const QString caption = QStringLiteral("整袋監控");
    static inline const QString text_query_failed = QStringLiteral("無法獲取到數據,請重新查詢！！！");

    void bitbtn_serverClick();
    void ButtonEdit_station1ButtonClick();
    void buttonedit_station2ButtonClick();

    // What the tabs shown choose.
    bagmonitor::Side side() const;
    bagmonitor::Kind kind() const;

protected:
    monitor::PeriodPickers period;
    TButtonEdit* buttonedit_station2 = nullptr;
    TButtonEdit* ButtonEdit_station1 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label_num = nullptr;
    TBitBtn* bitbtn_server = nullptr;
    QTabWidget* PageControl2 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QTabWidget* PageControl3 = nullptr;

    void FormShow() override;

private:
    // The counterpart's label and column title of the side shown.
    void show_side();
};
