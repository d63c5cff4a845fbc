#pragma once

// The list window: a read-only grid (DBEh) over one server query (ADOQuery)
// under the toolbar, a search bar under the grid, sorting by a click on a
// column title, deletion of the current row, Excel export and the column
// chooser, and F3 to the search box.
//
// The heir writes the query, fills search_fields, sets the radio captions
// and binds 新增, 修改 and its other buttons. Its FormShow() calls this one
// first and then opens the list:
//     ADOQuery->open_query(ADOQuery_link->database(&error), sql, values, &error)
// The search: radio button n picks item n of search_fields; 查詢 or Enter in
// ComboBox_search runs the history search of gridsearch.h on DBEh.

#include "toolcommonfrm.h"

#include <QList>
#include <QStringList>

class DataGrid;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class ServerLink;

// The Excel column dialog and the column chooser over a list grid, keyed by
// the window's caption, run modally and released. The Excel dialog opens
// only for a list that is open and has rows; the chooser opens always.
void run_excel_format_dialog(DataGrid* grid, const QString& caption, QWidget* owner);
void run_field_dialog(DataGrid* grid, const QString& caption, QWidget* owner);

class TtabletoolForm : public TtoolcommonForm {
    Q_OBJECT
public:
    explicit TtabletoolForm(QWidget* parent = nullptr);
    ~TtabletoolForm() override;

    static constexpr int radio_count = 7;

    // Fills the window between the framing panels; read-only, whole rows
    // highlighted; a title click sorts by the column.
    DataGrid* DBEh = nullptr;
    // The list. A record set holds rows, not a connection, so the link is
    // kept beside it: FormShow() points ADOQuery_link at the server link of
    // TDataModule1 (nullptr while there is no data module); an heir may point
    // it elsewhere afterwards.
    RecordSet* ADOQuery = nullptr;
    ServerLink* ADOQuery_link = nullptr;

    // The search bar along the bottom: GroupBox1 "查詢" with Radio_1 (checked)
    // to Radio_7, ComboBox_search (the text; its items are the history) and
    // BitBtn_search "查詢". An heir that wants no search hides Panel2.
    QFrame* Panel2 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* Radio_1 = nullptr;
    QRadioButton* Radio_2 = nullptr;
    QRadioButton* Radio_3 = nullptr;
    QRadioButton* Radio_4 = nullptr;
    QRadioButton* Radio_5 = nullptr;
    QRadioButton* Radio_6 = nullptr;
    QRadioButton* Radio_7 = nullptr;
    QComboBox* ComboBox_search = nullptr;
    TBitBtn* BitBtn_search = nullptr;

    // On the toolbar, hidden: "共          筆數據" and the row count (red,
    // bold, "0"); heirs that show a count show both.
    QLabel* Label106 = nullptr;
    QLabel* Label_count = nullptr;
    // On the toolbar, hidden: "選擇" opens the column chooser; "刷新" has no
    // handler in the base (heirs bind their reload).
    TBitBtn* BitBtn_select = nullptr;
    TBitBtn* BitBtn_refresh = nullptr;
    // Thin framing panels left, bottom and right of the grid.
    QFrame* Panel4 = nullptr;
    QFrame* Panel6 = nullptr;
    QFrame* Panel7 = nullptr;
    // 500 ms, stopped, no handler in the base: heirs that export through a
    // timer bind it.
    QTimer* Timer_excel = nullptr;

    // One field name per radio button, item 0 for Radio_1; the heir fills
    // it in its FormShow() and hides the radio buttons beyond it.
    QStringList search_fields;

    QList<QRadioButton*> radios() const;
    // The field of the checked radio button; empty without one.
    QString search_field() const;
    static bool not_in_history(const QString& text, const QComboBox* combo);
    // The history search (gridsearch.h).
    static bool find_in_grid(QComboBox* combo, DataGrid* grid, const QString& field);

protected:
    // TtoolcommonForm::FormShow(), then binds ADOQuery to the server link.
    void FormShow() override;
    // TtoolcommonForm::FormShortCut(); then F3: when Panel2 is shown and
    // ComboBox_search enabled, the focus goes to ComboBox_search.
    bool FormShortCut(const QKeyEvent& key) override;

    // 查詢 and Enter in the search box.
    virtual void BitBtn_searchClick();
    void Radio_1Click();
    // When the list is open: toggle_column_sort (gridcolumns.h).
    virtual void DBEhTitleClick(int column);
    // When the list is open and has rows: asks "你真的要刪除這條記錄嘛！！！"
    // and deletes the current row on Yes (confirm_delete_row). Heirs that
    // delete through a server procedure replace it.
    virtual void BitBtn_deleteClick();
    // When the list is open and has rows: the Excel column dialog over DBEh,
    // keyed by the window's caption.
    virtual void BitBtn_excelClick();
    // The column chooser over DBEh, keyed by the window's caption.
    virtual void BitBtn_selectClick();

    bool eventFilter(QObject* watched, QEvent* event) override;
};
