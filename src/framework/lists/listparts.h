#pragma once

// What the list window (tabletoolfrm.h) and the list dialog (tabletooldlg.h)
// are made of alike: the list in a grid, the row count on the toolbar, the
// search bar under the grid, and what the two do with them; and the two
// column dialogs a list opens.

#include <QList>
#include <QString>
#include <QStringList>

class DataGrid;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QRadioButton;
class QTimer;
class QWidget;
class RecordSet;
class SearchGroup;
class ServerLink;
class TBitBtn;

// The Excel column dialog and the column chooser over a list grid, keyed by
// the window's caption, run modally and released. The Excel dialog opens
// only for a list that is open and has rows; the chooser opens always.
void run_excel_format_dialog(DataGrid* grid, const QString& caption, QWidget* owner);
void run_field_dialog(DataGrid* grid, const QString& caption, QWidget* owner);

// The static search helpers the list windows offer their heirs.
struct HistorySearch {
    // True when no item of the box equals the text (gridsearch.h).
    static bool not_in_history(const QString& text, const QComboBox* combo);
    // The history search (gridsearch.h).
    static bool find_in_grid(QComboBox* combo, DataGrid* grid, const QString& field);
};

// The list of a list window or dialog: the window builds the parts in its
// own layout (make_list(), make_count_labels(), make_search_bar()) and binds
// its toolbar's EXCEL and 選擇 to the handlers.
class ListParts : public HistorySearch {
public:
    // The list. A record set holds rows, not a connection, so the link is
    // kept beside it: the window's FormShow() points ADOQuery_link at the
    // server link of TDataModule1 (nullptr while there is no data module);
    // an heir may point it elsewhere afterwards.
    RecordSet* ADOQuery = nullptr;
    ServerLink* ADOQuery_link = nullptr;
    // 500 ms, stopped, no handler in the base: heirs that export through a
    // timer bind it.
    QTimer* Timer_excel = nullptr;

    // One field name per radio button, item 0 for Radio_1; the heir fills
    // it in its FormShow() and hides the radio buttons beyond it.
    QStringList search_fields;

    QList<QRadioButton*> radios() const;
    // The field of the checked radio button; empty without one.
    QString search_field() const;

protected:
    explicit ListParts(QWidget* window);
    virtual ~ListParts();

    // Read-only, whole rows highlighted; a title click sorts by the column.
    DataGrid* DBEh = nullptr;

    // The search bar: GroupBox1 "查詢" with Radio_1 (checked) to the last
    // radio button, ComboBox_search (the text; its items are the history)
    // and BitBtn_search "查詢". 查詢 and Enter in the box run
    // BitBtn_searchClick().
    SearchGroup* GroupBox1 = nullptr;
    QRadioButton* Radio_1 = nullptr;
    QRadioButton* Radio_2 = nullptr;
    QRadioButton* Radio_3 = nullptr;
    QRadioButton* Radio_4 = nullptr;
    QComboBox* ComboBox_search = nullptr;
    TBitBtn* BitBtn_search = nullptr;

    // On the toolbar, hidden: "共          筆數據" and the row count (red,
    // bold, "0"); heirs that show a count show both.
    QLabel* Label106 = nullptr;
    QLabel* Label_count = nullptr;
    // On the toolbar: "選擇" opens the column chooser; "刷新" has no handler
    // in the base (heirs bind their reload).
    TBitBtn* BitBtn_select = nullptr;
    TBitBtn* BitBtn_refresh = nullptr;

    // ADOQuery, and DBEh over it on `parent`.
    void make_list(QWidget* parent);
    // Label106 and Label_count, at the end of the toolbar's row.
    void make_count_labels(QWidget* toolbar, QHBoxLayout* row);
    // The search bar on a panel named `name`, with `radios` radio buttons;
    // the panel.
    QFrame* make_search_bar(QWidget* parent, const char* name, int radios);
    // F3 without modifiers, while the search bar is shown and the box
    // enabled: the focus into the box. True when taken.
    bool f3_to_search_box(const QKeyEvent& key, bool bar_shown) const;

    // 查詢 and Enter in the search box: the history search over DBEh.
    virtual void BitBtn_searchClick();
    // When the list is open: toggle_column_sort (gridcolumns.h).
    virtual void DBEhTitleClick(int column);
    // When the list is open and has rows: the Excel column dialog over DBEh,
    // keyed by the window's caption.
    virtual void BitBtn_excelClick();
    // The column chooser over DBEh, keyed by the window's caption.
    virtual void BitBtn_selectClick();

private:
    QWidget* window_;
};
