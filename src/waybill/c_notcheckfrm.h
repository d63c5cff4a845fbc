#pragma once

// "未檢核運單": the waybills not yet submitted whose waybill time lies in
// the period (運單時間, two date and time pairs, yesterday 08:00 to today
// 08:00 when shown), of one sending station (寄件站點, chosen with F4 or
// "..." from the station list) or, without one, of the direct stations
// (page 直屬站統計) or the agents (page 代理統計); 查詢 reads them
// (check_queries.h) with their totals in the status bar; EXCEL, 關閉.
//
// Search: 運單號碼, 客戶代號, 客戶名稱, 目的代號, 派件站, 收件員.

#include "tablestaticfrm.h"

#include <QPointer>

class QTabWidget;

class Tc_notcheckForm : public TtablestaticForm {
    Q_OBJECT
public:
    explicit Tc_notcheckForm(QWidget* parent = nullptr);
    ~Tc_notcheckForm() override;

    static inline const QString form_name = QStringLiteral("c_notcheckForm");
    static inline const QString caption = QStringLiteral("未檢核運單");
    static constexpr int station_list_kind = 1;
    static constexpr int station_caller_code = 251;

    static inline const QString text_load_failed = QStringLiteral("獲取檢核資料失敗！！！");
    static inline const QString text_no_station = QStringLiteral("此站點不存在！！！");

    // The station chosen from the list; empty: none.
    QString stano;
    QString station;

    // The lookup's choice (caller code 251).
    void choose_station(const QString& code, const QString& name);
    // F4 or "...".
    void BitBtn_stanoClick();
    // 查詢.
    void BitBtn_searchClick() override;

protected:
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;

    void FormShow() override;
    bool FormShortCut(const QKeyEvent& key) override;

private:
    void Edit_stationExit();
};

// The window the station lookup writes into: the last one that asked.
extern QPointer<Tc_notcheckForm> c_notcheckForm;
