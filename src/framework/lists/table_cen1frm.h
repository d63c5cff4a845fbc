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

#include "toolcommonfrm.h"

#include <QDateTime>
#include <QStringList>

class DataGrid;
class QComboBox;
class QStatusBar;
class QTabWidget;
class ServerLink;
class TEdit_new;
class tdateTimePicker_new;
namespace statform {
class SearchGroup;
}

class Ttable_cen1Form : public TtoolcommonForm {
    Q_OBJECT
public:
    explicit Ttable_cen1Form(QWidget* parent = nullptr);
    ~Ttable_cen1Form() override;

    static constexpr int excel_delay_ms = 500;

    QFrame* Panel_search1 = nullptr;
    tdateTimePicker_new* DateTime1 = nullptr;
    tdateTimePicker_new* Time1 = nullptr;
    tdateTimePicker_new* DateTime2 = nullptr;
    tdateTimePicker_new* time2 = nullptr;
    TEdit_new* Edit_station = nullptr;
    TBitBtn* BitBtn_stano = nullptr;  // "..."; the heir binds its lookup
    TBitBtn* BitBtn1 = nullptr;       // "查詢"

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;  // " 統   計 "
    DataGrid* DBEh1 = nullptr;
    RecordSet* ADOQuery1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;  // four panels of 70 pixels
    statform::SearchGroup* GroupBox1 = nullptr;
    QComboBox* ComboBox11 = nullptr;
    TBitBtn* BitBtn11 = nullptr;
    QWidget* TabSheet2 = nullptr;  // " 明   細 "
    DataGrid* DBeh2 = nullptr;
    RecordSet* ADOQuery2 = nullptr;
    QStatusBar* StatusBar2 = nullptr;
    statform::SearchGroup* GroupBox2 = nullptr;
    QComboBox* ComboBox21 = nullptr;
    TBitBtn* BitBtn21 = nullptr;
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

    QString tab1_search_field(const QStringList& fields) const;
    QString tab2_search_field(const QStringList& fields) const;

    // Enter in the field moves on to the next field; heirs bind it to fields
    // of their own.
    void DateTime1KeyPress(QWidget* field);

protected:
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
    DataGrid* grid_of(int tab) const;
    RecordSet* query_of(int tab) const;
    statform::SearchGroup* group_of(int tab) const;
    QTimer* excel_timer_of(int tab) const;
    void search_tab(int tab);
    void excel_timer(int tab);
};
