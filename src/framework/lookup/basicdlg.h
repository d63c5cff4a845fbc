#pragma once

// The modal list dialog behind the small master-data dialogs and the
// code/name lookup: one table in a read-only grid (DBEh over ADOQuery), a
// search over up to five fields, a title click that sorts, the row count in
// the caption and an Excel export of the visible columns.
//
// It works in one of two modes, chosen when it is created:
//  - edit mode (true, 0): the maintenance window of a table, opened from the
//    menu; Panel4 with 新建, 修改, 刪除, 刷新 (and EXCEL when the heir shows
//    it) and 關閉 is shown, Panel7 hidden;
//  - pick mode (false, caller code): another form opens it to choose one
//    row; Panel7 is shown instead of Panel4. A double click or Enter in the
//    grid sets `chosen`; the heir writes the row into the calling form it
//    recognises by `caller` and closes the dialog.
//
// The heir, in its FormShow(): calls Tbasicdialog::FormShow(), opens its
// list (open_table() or a record set of its own that it points DBEh at),
// fills search_fields, sets the radio captions (hiding the radios it does
// not use) and calls sort_by_column(0). It binds 新建 and 修改 to its add/edit
// dialog and 刷新 to open_table() again; the base gives them no handler.
//
// The caller runs the dialog through seam::run_dialog(), reads `chosen` (and
// whatever the heir wrote), then releases it with deleteLater().

#include "dialogfrm.h"

#include <QList>
#include <QStringList>

class DataGrid;
class QComboBox;
class QKeyEvent;
class QRadioButton;
class RecordSet;
class SearchGroup;
class ServerLink;
class TBitBtn;

class Tbasicdialog : public TdialogForm {
    Q_OBJECT
public:
    // Binds ADOQuery_link to TDataModule1's server link (nullptr while there
    // is no data module) and shows Panel4 or Panel7 by the mode.
    Tbasicdialog(bool edit_mode, int caller, QWidget* parent = nullptr);
    ~Tbasicdialog() override;

    static constexpr int radio_count = 5;
    // Timer_num's period.
    static constexpr int count_interval_ms = 1000;

    RecordSet* ADOQuery = nullptr;
    // Where open_table() reads (the grid's query is bound to it).
    ServerLink* ADOQuery_link = nullptr;

    // Running from creation until it has seen the grid's list open once.
    QTimer* Timer_num = nullptr;

    const bool edit_mode;
    const int caller;
    // False at creation; a double click or Enter in the grid sets it.
    bool chosen = false;
    // Item 0 for Radio_11 … item 4 for Radio_15; filled by the heir.
    QStringList search_fields;

    QList<QRadioButton*> radios() const;

    // Closes `query`, reads "select * from <table>" into it on ADOQuery_link
    // and binds it to that table by its primary key (every column when the
    // table has none), so 刪除 and the heir's edits write the table. On a
    // failure "打開數據表失敗！！！(<table>)" (title "錯誤") is shown on
    // `window` and the query stays closed. The table name comes from the
    // program, never from input.
    bool open_table(QWidget* window, RecordSet* query, const QString& table);
    // Unless the column already carries the ascending marker: marks it and
    // sorts the grid's list ascending by its field.
    void sort_by_column(int column);
    // The item of `list` that belongs to the checked radio ("" when none).
    QString search_field(const QStringList& list) const;
    // True when no item of ComboBox_search equals the text.
    bool not_in_history(const QString& text) const;

    // The caption's row-count suffix: " ---當前記錄數:<n>筆".
    static QString count_suffix(int count);

protected:
    // GroupBox1 "查詢": Radio_11 (checked) … Radio_15, ComboBox_search
    // (editable; its items are the search history) and BitBtn_search "查找".
    // A radio button puts the focus into the box.
    SearchGroup* GroupBox1 = nullptr;
    QRadioButton* Radio_11 = nullptr;
    QRadioButton* Radio_12 = nullptr;
    QRadioButton* Radio_13 = nullptr;
    QRadioButton* Radio_14 = nullptr;
    QRadioButton* Radio_15 = nullptr;
    QComboBox* ComboBox_search = nullptr;
    TBitBtn* BitBtn_search = nullptr;

    // The list: read-only, whole rows highlighted.
    DataGrid* DBEh = nullptr;

    // The buttons of edit mode: 新建, 修改, 刪除, 刷新, EXCEL (hidden), 關閉.
    QFrame* Panel4 = nullptr;
    TBitBtn* BitBtn_add = nullptr;
    TBitBtn* BitBtn_update = nullptr;
    TBitBtn* BitBtn_del = nullptr;
    TBitBtn* BitBtn_refresh = nullptr;
    TBitBtn* BitBtn_excel = nullptr;
    TBitBtn* BitBtn_close = nullptr;
    // The thin strip shown in pick mode instead of Panel4.
    QFrame* Panel7 = nullptr;

    // TdialogForm::FormShow(); the focus to BitBtn_add in edit mode, to the
    // grid in pick mode; Radio_11 checked.
    void FormShow() override;
    // F3 focuses ComboBox_search and lets the key go on. Offered every key
    // press inside the dialog before the control with the focus; true when
    // the key is taken.
    virtual bool FormShortCut(const QKeyEvent& key);

    // A double click anywhere in the grid's rows area: chosen := true.
    virtual void DBEhDblClick();
    // A key that carries a character (Enter included) going to the grid.
    // Enter sets chosen; in edit mode every such key also moves the focus
    // to BitBtn_update. True when the key is taken (not passed to the grid).
    virtual bool DBEhKeyPress(QKeyEvent* key);
    // toggle_column_sort: ascending → descending, anything else → ascending.
    virtual void DBEhTitleClick(int column);
    // A character key (Enter included) in the search box. Enter: with text
    // the search runs, without it the key is swallowed. True when taken.
    virtual bool ComboBox_searchKeyPress(QKeyEvent* key);
    // Up or Down in the search box while its list is closed: the grid takes
    // the focus and the current row moves one step (not past either end).
    // True when taken.
    virtual bool ComboBox_searchKeyDown(QKeyEvent* key);
    // 查找: the history search below.
    virtual void BitBtn_searchClick();
    // 刪除: the confirmed delete of ADOQuery's current row.
    virtual void BitBtn_del1Click();
    // 關閉.
    void BitBtn_close1Click();
    // EXCEL: the visible columns of the grid through the export engine.
    virtual void BitBtn_excelClick();
    // The row count in the caption, once the grid's list is open.
    void Timer_numTimer();

    // The search of 查找: in the field of the checked radio, the first row
    // (from the top, after sorting by that column) whose value contains the
    // text without regard to case. Found: the text joins the history (once),
    // the box is emptied and the grid takes the focus. Not found: the row at
    // the former record number, the text selected in the box. A field that
    // is no grid column changes nothing. True when a row was found.
    bool run_search();

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
