#pragma once

// The sign-off monitor "簽收監控": the scans of one kind at a station with
// their sign-off scans and those without one (簽收明細), and per
// counterpart the share signed off (簽收比例). Opened after the reconnect
// check; the current station by the group rule.
//
// Controls beyond the base's (objectNames):
//   Label_start "起始時間" DateTime1 time1, Label_end "終止時間" datetime2
//   Time2, Label_custno "當前站點" Edit_custno BitBtn_custno, Label_code
//   "掃描類型" ComboBox_code, GroupBox_ctr "來源/去向": Edit_sector
//   "交貨方：" BitBtn_sector, Edit_prev "上一站：" BitBtn_prev, Edit_next
//   "下一站：" BitBtn_next, Edit_sector1 "派件員：" BitBtn_sector1;
//   bitbtn_server "查詢"; PageControl1: TabSheet1 "簽收明細" (GroupBox_all
//   "全部運單" DBGridEh1 over ADOQuery_all, GroupBox_no "未簽收運單" DBEh_no
//   over ADOQuery_no), TabSheet2 "簽收比例" (DBEh over ADOQuery, StatusBar2)
//   toolbar: BitBtn_all "全部", BitBtn_no "未簽收", BitBtn_excel "簽收比例",
//   BitBtn_od "派件員", BitBtn_close; Timer_all, Timer_excel1 (500 ms)

#include "monitorparts.h"
#include "okmonitor.h"
#include "tabletoolfrm.h"

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QStatusBar;
class QTabWidget;
class QTimer;
class Tokmanage_od;

class Ts_ok_manageForm : public TtabletoolForm {
    Q_OBJECT
public:
    explicit Ts_ok_manageForm(QWidget* parent = nullptr);
    ~Ts_ok_manageForm() override;

    static inline const QString form_name = QStringLiteral("s_ok_manageForm");
    static inline const QString caption = QStringLiteral("簽收監控");
    static inline const QString text_query_failed = QStringLiteral("查詢數據失敗！！！");
    static inline const QString text_no_forecast_ratio = QStringLiteral("不能統計到件預報的簽收比例！！！");
    static inline const QString text_od_failed = QStringLiteral("查詢派件員失敗！！！");
    static inline const QString text_not_delivered = QStringLiteral("此件還未派件！！！");

    monitor::PeriodPickers period;
    monitor::LookupField* station = nullptr;  // Edit_custno
    monitor::LookupField* sector = nullptr;   // Edit_sector, 交貨方
    monitor::LookupField* prev = nullptr;     // Edit_prev
    monitor::LookupField* next = nullptr;     // Edit_next
    monitor::LookupField* sector1 = nullptr;  // Edit_sector1, 派件員

    RecordSet* ADOQuery_all = nullptr;
    RecordSet* ADOQuery_no = nullptr;

    // Enables the counterpart edit of the kind, clears and disables the
    // other three, and sets the counterpart titles.
    void apply_operation_kind(okmonitor::Kind kind);
    okmonitor::Kind operation_kind() const { return kind_; }
    // The counterpart edit of a kind.
    monitor::LookupField* counterpart(okmonitor::Kind kind) const;
    // The totals of the ratio list into StatusBar2.
    void show_ratio_totals();

    void bitbtn_serverClick();
    void BitBtn_allClick();
    void BitBtn_noClick();
    void BitBtn_odClick();

protected:
    QLabel* Label_start = nullptr;
    QLabel* Label_end = nullptr;
    QLabel* Label_custno = nullptr;
    TEdit_new* Edit_custno = nullptr;
    TBitBtn* BitBtn_custno = nullptr;
    QLabel* Label_code = nullptr;
    QComboBox* ComboBox_code = nullptr;
    QGroupBox* GroupBox_ctr = nullptr;
    TEdit_new* Edit_sector = nullptr;
    TBitBtn* BitBtn_sector = nullptr;
    TEdit_new* Edit_prev = nullptr;
    TBitBtn* BitBtn_prev = nullptr;
    TEdit_new* Edit_next = nullptr;
    TBitBtn* BitBtn_next = nullptr;
    TEdit_new* Edit_sector1 = nullptr;
    TBitBtn* BitBtn_sector1 = nullptr;
    TBitBtn* bitbtn_server = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* Panel_details = nullptr;
    QGroupBox* GroupBox_all = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    QGroupBox* GroupBox_no = nullptr;
    DataGrid* DBEh_no = nullptr;
    QStatusBar* StatusBar2 = nullptr;
    TBitBtn* BitBtn_all = nullptr;
    TBitBtn* BitBtn_no = nullptr;
    TBitBtn* BitBtn_od = nullptr;
    QTimer* Timer_all = nullptr;
    QTimer* Timer_excel1 = nullptr;

    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TabSheet1Show();
    void TabSheet2Show();
    void ComboBox_codeChange();
    // False when the text is no kind (the focus goes back, text selected).
    bool ComboBox_codeExit();
    void query_details(const okmonitor::Criteria& criteria);
    void query_ratio(const okmonitor::Criteria& criteria);
    void export_details(RecordSet* rows, QTimer* timer);
    void run_import_dialog(DataGrid* grid);

    okmonitor::Kind kind_ = okmonitor::Kind::Receiving;
    QString excel_file_;
    std::unique_ptr<Tokmanage_od> od_;
};
