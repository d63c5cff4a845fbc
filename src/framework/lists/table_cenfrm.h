#pragma once

// The three-tab statistics window "統分明細表": a period panel (DateTime1 +
// Time1 to DateTime2 + time2, today 00:00 to 23:59 when shown), a station
// filter and 查詢 on top; the tabs 統計, 分類明細 and 全部明細 below, each a
// read-only grid over its own server query with a status bar and a search
// group.
//
// The heir writes the three queries and fills tab1_fields … tab3_fields. Its
// 查詢 calls BitBtn1Click() first (which keeps the period in date1/date2
// and shows 統計) and then loads the summary; showing 分類明細 or 全部明細
// starts Timer21 or Timer31, whose handler (the heir's, calling the base's
// first) loads that tab half a second later. The station lookup is the
// heir's: it puts the name into Edit_station and into station, the code
// into stano.
//
// Per tab: the search (case-sensitive, sorting by the searched column unless
// it is marked ascending already; gridsearch.h), a title click sorts, and a
// toolbar button exports the tab - 統計 (BitBtn_excel) the first,
// 分類明細 (BitBtn2) the second, 全部明細 (BitBtn3) the third, each enabled
// only while its tab is shown: the file is asked in the "excel" folder and,
// half a second later, the Excel column dialog writes the tab's grid there.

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
class Ttable_cenForm : public TtoolcommonForm, protected statform::PeriodFields {
    Q_OBJECT
public:
    explicit Ttable_cenForm(QWidget* parent = nullptr);
    ~Ttable_cenForm() override;

    static constexpr int excel_delay_ms = 500;
    static constexpr int load_delay_ms = 500;

    RecordSet* ADOQuery1 = nullptr;
    RecordSet* ADOQuery2 = nullptr;
    RecordSet* ADOQuery3 = nullptr;
    // The server link the three queries run on, set by FormShow() (nullptr
    // while there is no data module).
    ServerLink* ADOQuery1_link = nullptr;
    ServerLink* ADOQuery2_link = nullptr;
    ServerLink* ADOQuery3_link = nullptr;

    // Excel of tabs 1 to 3, and loading of tabs 2 and 3: 500 ms, one-shot,
    // stopped.
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* Timer3 = nullptr;
    QTimer* Timer21 = nullptr;
    QTimer* Timer31 = nullptr;

    // The station chosen through the heir's lookup; an empty stano is no
    // station filter.
    QString stano;
    QString station;
    // The period of the last 查詢; invalid before the first press.
    QDateTime date1;
    QDateTime date2;
    // One field per radio button of each tab, item 0 for the first.
    QStringList tab1_fields;
    QStringList tab2_fields;
    QStringList tab3_fields;
    // The file the running Excel export of a tab writes.
    QString excel_file;

    QString tab1_search_field(const QStringList& fields) const { return GroupBox1->field(fields); }
    QString tab2_search_field(const QStringList& fields) const { return GroupBox2->field(fields); }
    QString tab3_search_field(const QStringList& fields) const { return GroupBox3->field(fields); }

    // Enter in the field moves on to the next field; heirs bind it to fields
    // of their own.
    void DateTime1KeyPress(QWidget* field) { statform::enter_moves_on(field); }

protected:
    // Toolbar: BitBtn_excel (captioned "統計"), BitBtn2 "分類明細", BitBtn3
    // "全部明細" and BitBtn_close; the other standard buttons are hidden.
    TBitBtn* BitBtn2 = nullptr;
    TBitBtn* BitBtn3 = nullptr;

    // The period panel, its query button BitBtn1 "查詢".
    QFrame* Panel_search1 = nullptr;

    // Each tab: its page, its grid over its query, a status bar of four
    // panels of 70 pixels and its search group.
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    DataGrid* DBEh1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    SearchGroup* GroupBox1 = nullptr;
    QComboBox* ComboBox11 = nullptr;
    TBitBtn* BitBtn11 = nullptr;
    QWidget* TabSheet2 = nullptr;
    DataGrid* DBeh2 = nullptr;
    QStatusBar* StatusBar2 = nullptr;
    SearchGroup* GroupBox2 = nullptr;
    QComboBox* ComboBox21 = nullptr;
    TBitBtn* BitBtn21 = nullptr;
    QWidget* TabSheet3 = nullptr;
    DataGrid* DBEh3 = nullptr;
    QStatusBar* StatusBar3 = nullptr;
    SearchGroup* GroupBox3 = nullptr;
    QComboBox* ComboBox31 = nullptr;
    TBitBtn* BitBtn31 = nullptr;

    // Hidden, for the heir.
    QFrame* Panel_other = nullptr;

    // TtoolcommonForm::FormShow(); the queries on the server link; today
    // 00:00 to 23:59; the focus into DateTime1; the first tab.
    void FormShow() override;
    // F3: the focus into the search box of the tab shown, when it and its
    // group are visible.
    bool FormShortCut(const QKeyEvent& key) override;
    // 查詢: keeps the period in date1/date2 and shows 統計. Heirs call it
    // first, then load the summary.
    virtual void BitBtn1Click();
    // Stop their timer; heirs call them first and then load the tab.
    virtual void Timer21Timer();
    virtual void Timer31Timer();
    // Leaving the station edit: trimmed; empty drops the station filter;
    // anything but the chosen station's name is refused with "不存在！！！"
    // and the focus goes back.
    virtual void Edit_stationExit();
    // A tab shown: 統計 enables only BitBtn_excel; 分類明細 only BitBtn2
    // and starts Timer21; 全部明細 only BitBtn3 and starts Timer31.
    virtual void PageControl1Change(int index);

private:
    QTimer* excel_timer_of(int tab) const;
    void search_tab(int tab);
    void excel_click(int tab);
    void excel_timer(int tab);

    std::unique_ptr<statform::ResultPages> results_;
};
