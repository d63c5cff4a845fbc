#pragma once

// The two-tab statistics window that queries by period or by waybill
// numbers: on top the pages "按運單時間查詢" (DateTime_11 + time_11 to
// DateTime_22 + time_22, today 00:00:00 to 23:59:59 when shown; two station
// button edits; the type choice) and "按運單號碼查詢" (a memo of numbers)
// with 查詢; under a splitter the tabs 統計 and 明細, each a read-only grid
// over its own query with a footer row of sums, a status bar of ten panels
// and a search group.
//
// The heir writes the queries and fills tab1_fields and tab2_fields (and
// extra_fields for its own use) after calling FormShow(). 查詢 calls
// BitBtn3Click() first (統計 shown). Showing 明細 starts Timer22, whose
// handler closes the detail list; the heir, calling it first, reloads it.
// Per tab: the history search (case-insensitive, with a history;
// gridsearch.h), a title click sorts, and EXCEL opens the Excel column
// dialog over the grid of the tab shown, keyed by the window's caption.

#include "listparts.h"
#include "statformparts.h"
#include "toolcommonfrm.h"

#include <QStringList>

#include <memory>

class DataGrid;
class QComboBox;
class QSplitter;
class QStatusBar;
class QTabWidget;
class ServerLink;
class TButtonEdit;
class TComboboxlist;

// The query pages' controls (statform::WaybillFields) are the heir's.
class Ttable_cen2Form : public TtoolcommonForm, public HistorySearch, protected statform::WaybillFields {
    Q_OBJECT
public:
    explicit Ttable_cen2Form(QWidget* parent = nullptr);
    ~Ttable_cen2Form() override;

    static constexpr int status_panels = 10;
    static constexpr int detail_delay_ms = 300;

    RecordSet* ADOQuery1 = nullptr;
    RecordSet* ADOQuery2 = nullptr;
    // Set by FormShow() (nullptr while there is no data module).
    ServerLink* ADOQuery1_link = nullptr;
    ServerLink* ADOQuery2_link = nullptr;

    // 300 ms, one-shot, stopped.
    QTimer* Timer22 = nullptr;

    QStringList tab1_fields;
    QStringList tab2_fields;
    QStringList extra_fields;

    // The item of `fields` for the checked radio button of tab 0 (統計) or
    // 1 (明細); empty when none is checked.
    QString search_field(int tab, const QStringList& fields) const;

protected:
    // Holds the query pages and 查詢; the first page also has the two
    // station button edits and the type choice.
    QFrame* Panel8 = nullptr;
    TButtonEdit* ButtonEdit_station1 = nullptr;
    TButtonEdit* ButtonEdit_station2 = nullptr;
    TComboboxlist* Combobox_type1 = nullptr;
    QSplitter* Splitter1 = nullptr;

    // Each tab: its page, its grid over its query with the footer row under
    // it, a status bar of ten panels and its search group.
    QTabWidget* PageControl2 = nullptr;
    QWidget* TabSheet3 = nullptr;  // " 統   計 "
    DataGrid* DBEh1 = nullptr;
    statform::GridFooter* DBEh1_footer = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    SearchGroup* GroupBox1 = nullptr;
    QComboBox* ComboBox11 = nullptr;
    TBitBtn* BitBtn11 = nullptr;
    QWidget* TabSheet4 = nullptr;  // " 明   細 "
    DataGrid* DBeh2 = nullptr;
    statform::GridFooter* DBeh2_footer = nullptr;
    QStatusBar* StatusBar2 = nullptr;
    SearchGroup* GroupBox2 = nullptr;
    QComboBox* ComboBox21 = nullptr;
    TBitBtn* BitBtn21 = nullptr;

    // TtoolcommonForm::FormShow(); the queries on the server link; the first
    // page of both page controls; today 00:00:00 to 23:59:59; the focus into
    // DateTime_11 when it can take it.
    void FormShow() override;
    // F3: the focus into the search box of the result tab shown, when it and
    // its group are visible.
    bool FormShortCut(const QKeyEvent& key) override;
    // 查詢: shows 統計. Heirs call it first.
    virtual void BitBtn3Click();
    // Stops Timer22 and closes the detail list; heirs call it first and
    // reload it.
    virtual void Timer22Timer();
    // When the grid of the tab shown has rows: the Excel column dialog.
    virtual void BitBtn_excelClick();

private:
    std::unique_ptr<statform::ResultPages> results_;
};
