#pragma once

// The in-out monitor "進出監控": at one station, the waybills that came in
// (received or arrived) in a period and never went out there (shipped or out
// for delivery), or the reverse; printed as "s_outin.frf". Opened after the
// reconnect check; the station by the group rule.
//
// Controls beyond the base's (objectNames):
//   PageControl1: TabSheet1 "有進無出", TabSheet2 "有出無進"
//   Label_start "時間：" DateTime1 time1, Label_end "至" datetime2 Time2,
//   Label_stano "當前站" Edit_stano BitBtn_stano, bitbtn_server "服務器查詢"
//   toolbar: EXCEL, 打印 (BitBtn_print), 關閉; no search bar

#include "inoutmonitor.h"
#include "monitorparts.h"
#include "tabletoolfrm.h"

class QLabel;
class QTabWidget;

class Ts_inout_manageForm : public TtabletoolForm {
    Q_OBJECT
public:
    explicit Ts_inout_manageForm(QWidget* parent = nullptr);
    ~Ts_inout_manageForm() override;

    static inline const QString form_name = QStringLiteral("s_inout_manageForm");
    static inline const QString caption = QStringLiteral("進出監控");
    static inline const QString report_file = QStringLiteral("s_outin.frf");
    static inline const QString text_no_report = QStringLiteral("s_outin.frf文件不存在！！！");
    static const QStringList& report_memos();

    monitor::PeriodPickers period;
    monitor::LookupField* station = nullptr;

    inoutmonitor::Page page() const;

    void bitbtn_serverClick();
    void BitBtn_printClick();

protected:
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QLabel* Label_start = nullptr;
    QLabel* Label_end = nullptr;
    QLabel* Label_stano = nullptr;
    TEdit_new* Edit_stano = nullptr;
    TBitBtn* BitBtn_stano = nullptr;
    TBitBtn* bitbtn_server = nullptr;

    void FormShow() override;
    // This list is not sorted by title clicks.
    void DBEhTitleClick(int column) override;

private:
    void show_page_titles();

    // What the printout states of the last query.
    QString printed_from_;
    QString printed_to_;
    inoutmonitor::Page printed_page_ = inoutmonitor::Page::InWithoutOut;
};
