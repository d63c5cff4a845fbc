#pragma once

// The network flow "網絡流量表": per station the distinct waybills scanned
// there in a period, and the distinct waybills of the whole network. Opens
// in any state, without a station choice.
//
// Controls (objectNames): Label1 "時間" DateTime1 Time1, Label2 "至" DateTime2
// Time2, BitBtn1 "查詢", BitBtn_close "關閉"; DBEh over ADOQuery (loc_code, station, cou); the
// footer Label3 "網絡流量總計：", Label4 (the total, "0" at first), Label5 "票".

#include "commonfrm.h"
#include "monitorparts.h"

class DataGrid;
class QLabel;
class RecordSet;
class TBitBtn;

class Ts_runoff_Form : public TcommonForm {
    Q_OBJECT
public:
    explicit Ts_runoff_Form(QWidget* parent = nullptr);
    ~Ts_runoff_Form() override;

    static inline const QString form_name = QStringLiteral("s_runoff_Form");
    static inline const QString caption = QStringLiteral("網絡流量表");
    static inline const QString text_failed = QStringLiteral("流量統計失敗！！！");
    // A month over the network is the most one count reads in a few seconds.
    static constexpr int longest_days = 31;
    static inline const QString text_too_long = QStringLiteral("統計時間範圍不能超過31天，請縮小時間範圍！！！");

    monitor::PeriodPickers period;

    void BitBtn1Click();

protected:
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    TBitBtn* BitBtn1 = nullptr;
    // A full-size child has no frame to close it by.
    TBitBtn* BitBtn_close = nullptr;
    RecordSet* ADOQuery = nullptr;
    RecordSet* ADOQuery_all = nullptr;
    DataGrid* DBEh = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;

    void FormShow() override;
};
