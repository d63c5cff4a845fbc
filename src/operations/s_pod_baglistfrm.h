#pragma once

// The whole-bag scan query "整袋掃描查詢": the whole-bag records of a
// station by period and kind (按時間查詢) or by bag numbers (按袋號查詢),
// with the waybills of the current bag (明細) or of every listed bag (全部明細).
// Opened in any state; queries go to the server without an online check.
//
// Controls beyond the base's (objectNames):
//   PageControl2: TabSheet3 "按時間查詢" (Panel_search1: Label1 "起止時間："
//     DateTime1 Time1, Label2 "終止時間：" DateTime2 time2, Label_code
//     "掃描類型：" ComboBox_code 出貨 到件, Label3 "當前站點：" Edit_station
//     BitBtn_stano, Label4 "下一站"/"上一站" Edit_nextstation
//     BitBtn_nextstation, BitBtn1 "查詢"), TabSheet4 "按袋號查詢"
//     (Panel_search2: Memo, BitBtn3 "查詢")
//   PageControl1: TabSheet1 " 統   計 " (DBEh1, StatusBar1 袋數/重量,
//     Radio_11 袋號, Radio_12 航班號), TabSheet2 " 明   細 " (DBeh2,
//     StatusBar2 票數/件數/實重, Radio_21..Radio_25), TabSheet5 "全部明細"
//     (DBEh3 with its footer Footer3, GroupBox3: RadioButton1..5,
//     ComboBox31, BitBtn31)
//   Timer21 (500 ms) loads 明細, Timer31 (1 s) loads 全部明細

#include "bagquery.h"
#include "table_cen1frm.h"

class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QTimer;

namespace statform {
class GridFooter;
}

class Ts_pod_baglist_form : public Ttable_cen1Form {
    Q_OBJECT
public:
    explicit Ts_pod_baglist_form(QWidget* parent = nullptr);
    ~Ts_pod_baglist_form() override;

    static inline const QString form_name = QStringLiteral("s_pod_baglist_form");
    static inline const QString caption = QStringLiteral("整袋掃描查詢");
    static inline const QString text_no_station = QStringLiteral("當前站點不能為空！！！");
    static inline const QString text_station_unknown = QStringLiteral("此操作站點不存在！！！");
    static inline const QString text_query_failed = QStringLiteral("無法獲取數據！！！");

    struct ChosenPair {
        QString code;
        QString name;
    };
    const ChosenPair& station() const { return station_; }
    const ChosenPair& next_station() const { return next_; }
    void choose_station(const QString& code, const QString& name);
    void choose_next_station(const QString& code, const QString& name);

    RecordSet* ADOQuery3 = nullptr;
    QTimer* Timer21 = nullptr;
    QTimer* Timer31 = nullptr;

    void BitBtn1Click() override;  // by time
    void BitBtn3Click();           // by bag numbers
    void BitBtn_stanoClick();
    void BitBtn_nextstationClick();
    void show_bag_totals();
    void show_detail_totals();
    // The loads of the two timers.
    void Timer21Timer();
    void Timer31Timer();

protected:
    QTabWidget* PageControl2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QWidget* TabSheet4 = nullptr;
    QFrame* Panel_search2 = nullptr;
    QPlainTextEdit* Memo = nullptr;
    TBitBtn* BitBtn3 = nullptr;
    QLabel* Label_code = nullptr;
    QComboBox* ComboBox_code = nullptr;
    QLabel* Label4 = nullptr;
    TEdit_new* Edit_nextstation = nullptr;
    TBitBtn* BitBtn_nextstation = nullptr;
    QWidget* TabSheet5 = nullptr;
    DataGrid* DBEh3 = nullptr;
    statform::GridFooter* Footer3 = nullptr;
    SearchGroup* GroupBox3 = nullptr;
    QComboBox* ComboBox31 = nullptr;
    TBitBtn* BitBtn31 = nullptr;

    void FormShow() override;
    void BitBtn_excelClick() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TabSheet3Show();
    void TabSheet4Show();
    void page_changed(int index);
    bool ComboBox_codeExit();
    void check_station_edit(TEdit_new* edit, ChosenPair& pair);
    void open_bags(const bagquery::Statement& statement);
    void set_detail_totals(const QString& rows, const QString& pieces, const QString& weight);

    ChosenPair station_;
    ChosenPair next_;
    int shown_page_ = 0;
};
