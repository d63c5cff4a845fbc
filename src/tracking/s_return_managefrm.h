#pragma once

// The return-slip monitor "回單監控": the waybills that need a return slip,
// by sending station and waybill date or by delivering station and delivery
// scan, all of them and those whose slip has not come back; 確認返回 marks
// the slip of the current not-returned row as come back on the server.
// Opens in any state; the station by the group rule.
//
// Controls beyond the base's (objectNames): PageControl1: TabSheet1
// "寄件站回單統計", TabSheet2 "派件站回單統計"; Label_start "起始時間"
// DateTime1 time1, Label_end "終止時間" datetime2 Time2, Label_station
// Edit_custno BitBtn_custno, bitbtn_server "服務器查詢"; GroupBox_all
// "全部需回單運單" with DBEh_all over ADOQuery_all, GroupBox_only "未返回運單"
// with DBEh_only over ADOQuery_only; toolbar BitBtn_all "全部", BitBtn_only
// "未返回", BitBtn1 "確認返回", 關閉.

#include "monitorparts.h"
#include "returnmonitor.h"
#include "tabletoolfrm.h"

class QGroupBox;
class QLabel;
class QTabWidget;

class Ts_return_manageForm : public TtabletoolForm {
    Q_OBJECT
public:
    explicit Ts_return_manageForm(QWidget* parent = nullptr);
    ~Ts_return_manageForm() override;

    static inline const QString form_name = QStringLiteral("s_return_manageForm");
    static inline const QString caption = QStringLiteral("回單監控");
    static inline const QString text_failed = QStringLiteral("查詢數據失敗！！！");
    static inline const QString text_ask_confirm = QStringLiteral("你真的要確認此票貨單返回？");
    static inline const QColor returned_colour = QColor(Qt::yellow);

    monitor::PeriodPickers period;
    monitor::LookupField* station = nullptr;

    returnmonitor::Page page() const;

    void bitbtn_serverClick();
    void BitBtn1Click();

protected:
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QLabel* Label_start = nullptr;
    QLabel* Label_end = nullptr;
    QLabel* Label_station = nullptr;
    TEdit_new* Edit_custno = nullptr;
    TBitBtn* BitBtn_custno = nullptr;
    TBitBtn* bitbtn_server = nullptr;
    QGroupBox* GroupBox_all = nullptr;
    QGroupBox* GroupBox_only = nullptr;
    RecordSet* ADOQuery_all = nullptr;
    RecordSet* ADOQuery_only = nullptr;
    DataGrid* DBEh_all = nullptr;
    DataGrid* DBEh_only = nullptr;
    TBitBtn* BitBtn_all = nullptr;
    TBitBtn* BitBtn_only = nullptr;
    TBitBtn* BitBtn1 = nullptr;

    void FormShow() override;

private:
    void show_page_columns();
    bool open_lists();
};
