#pragma once

// The manifest scan monitor "貨單監控": on the page "有貨無單" the scans of
// one kind at a station without a waybill (with 短少: whose waybill has
// more pieces than the scan), on the page "有單無貨" the waybills of a
// period without a scan around it (with 短少: scanned with another piece
// count). Opened in any state; the query asks to reconnect when offline.
//
// Controls beyond the base's (objectNames):
//   TabSheet1 "有貨無單": ComboBox_code 收件 出貨 到件 派件 簽收, CheckBox_ds "短少"
//   TabSheet2 "有單無貨": Label_start2 "運單起始時間" DateTime3 time3,
//     Label_end2 "運單終止時間" DateTime4 time4, Label_station "寄件站點"
//     Edit_station BitBtn_station "...", Label_hub "路        線"
//     combobox_hub (routes of the cache hub; any text), CheckBox1 "模糊查詢",
//     CheckBox2 "短少"
//   under both pages: BitBtn1 "服務器查詢", BitBtn3 "導出", BitBtn4 "關閉"
//   (本地查詢, 打印 and the status bar hidden)
//   Timer_excel (500 ms): the export after the file was chosen

#include "s_podprintfrm.h"

class QCheckBox;
class QTimer;

class Ts_maniout_manageForm : public Ts_podprintForm {
    Q_OBJECT
public:
    explicit Ts_maniout_manageForm(QWidget* parent = nullptr);
    ~Ts_maniout_manageForm() override;

    static inline const QString form_name = QStringLiteral("s_maniout_manageForm");
    static inline const QString caption = QStringLiteral("貨單監控");
    static inline const QString text_choose_station = QStringLiteral("請選擇操作站點！！！");
    static inline const QString text_query_failed = QStringLiteral("無法查詢到數據,請重新查詢!!!");
    static inline const QString text_no_station = QStringLiteral("此站點不存在！！！");

    // The sender station of the page 有單無貨, as its lookup chose it.
    const ChosenPair& sender_station() const { return sender_; }
    void choose_sender_station(const QString& code, const QString& name);

    // The waybill period of the page 有單無貨.
    QDateTime waybill_start_time() const;
    QDateTime waybill_end_time() const;

    // 服務器查詢 (the page shown decides the query), 導出, "..." of 寄件站點.
    void BitBtn1Click();
    void BitBtn3Click();
    void BitBtn_stationClick();

protected:
    QCheckBox* CheckBox_ds = nullptr;
    QWidget* TabSheet2 = nullptr;
    QLabel* Label_start2 = nullptr;
    tdateTimePicker_new* DateTime3 = nullptr;
    tdateTimePicker_new* time3 = nullptr;
    QLabel* Label_end2 = nullptr;
    tdateTimePicker_new* DateTime4 = nullptr;
    tdateTimePicker_new* time4 = nullptr;
    QLabel* Label_station = nullptr;
    TEdit_new* Edit_station = nullptr;
    TBitBtn* BitBtn_station = nullptr;
    QLabel* Label_hub = nullptr;
    TComboBox_text* combobox_hub = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QTimer* Timer_excel = nullptr;

    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The grid shows the fields of one page's query and hides the others.
    void show_fields(const QStringList& fields);
    void Edit_stationExit();
    void Timer_excelTimer();

    ChosenPair sender_;
    QString excel_file_;
};
