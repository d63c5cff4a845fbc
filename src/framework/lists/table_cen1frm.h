#pragma once

// The two-tab statistics window "明細分類表": the period panel of the
// three-tab window (today 00:00 to 23:59 when shown; the station edit has no
// check of its own here) and the tabs 統計 and 明細, each a read-only grid
// over its own server query with a status bar and a search group.
//
// The heir writes the queries and fills tab1_fields and tab2_fields; its
// 查詢 calls BitBtn1Click() first (period into date1/date2, 統計 shown).
// Per tab: the search (case-sensitive, without sorting; gridsearch.h) and a
// title click sorts. EXCEL exports the tab shown: the file is asked in the
// "excel" folder and, half a second later, the grid is written there as it
// shows (export_grid_xls). 打印 has no handler in the base.

#include "statformparts.h"
#include "toolcommonfrm.h"

#include <QDateTime>
#include <QStringList>

#include <memory>

class DataGrid;
class QComboBox;
class QStatusBar;
class QTabWidget;
class ServerLink;

// The period panel's controls (statform::PeriodFields) are the heir's.
class Ttable_cen1Form : public TtoolcommonForm, protected statform::PeriodFields {
    Q_OBJECT
public:
    explicit Ttable_cen1Form(QWidget* parent = nullptr);
    ~Ttable_cen1Form() override;

    static constexpr int excel_delay_ms = 500;

    RecordSet* ADOQuery1 = nullptr;
    RecordSet* ADOQuery2 = nullptr;
    // Set by FormShow() (nullptr while there is no data module).
    ServerLink* ADOQuery1_link = nullptr;
    ServerLink* ADOQuery2_link = nullptr;

    // Excel of tabs 1 and 2: 500 ms, one-shot, stopped.
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;

    QDateTime date1;
    QDateTime date2;
    QStringList tab1_fields;
    QStringList tab2_fields;
    QString excel_file;

    QString tab1_search_field(const QStringList& fields) const { return GroupBox1->field(fields); }
    QString tab2_search_field(const QStringList& fields) const { return GroupBox2->field(fields); }

    // Enter in the field moves on to the next field; heirs bind it to fields
    // of their own.
    void DateTime1KeyPress(QWidget* field) { statform::enter_moves_on(field); }

protected:
    // The period panel, its query button BitBtn1 "查詢".
    QFrame* Panel_search1 = nullptr;

    // Each tab: its page, its grid over its query, a status bar of four
    // panels of 70 pixels and its search group.
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;  // " 統   計 "
    DataGrid* DBEh1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    SearchGroup* GroupBox1 = nullptr;
    QComboBox* ComboBox11 = nullptr;
    TBitBtn* BitBtn11 = nullptr;
    QWidget* TabSheet2 = nullptr;  // " 明   細 "
    DataGrid* DBeh2 = nullptr;
    QStatusBar* StatusBar2 = nullptr;
    SearchGroup* GroupBox2 = nullptr;
    QComboBox* ComboBox21 = nullptr;
    TBitBtn* BitBtn21 = nullptr;

    // TtoolcommonForm::FormShow(); the queries on the server link; today
    // 00:00 to 23:59; the first tab.
    void FormShow() override;
    // F3: the focus into the search box of the tab shown, when it and its
    // group are visible.
    bool FormShortCut(const QKeyEvent& key) override;
    // 查詢: keeps the period and shows 統計. Heirs call it first.
    virtual void BitBtn1Click();
    // EXCEL: the tab shown, when its query is open and has rows.
    virtual void BitBtn_excelClick();

private:
    QTimer* excel_timer_of(int tab) const;

    std::unique_ptr<statform::ResultPages> results_;
};
