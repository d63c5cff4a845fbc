#pragma once

// Pieces the date-range and statistics windows share: the period pickers and
// panels, Enter as Tab in the fields of a query panel, the result tabs with
// their search groups, status bars of equal panels, the Excel file question
// and a footer row of sums under a grid.
//
// A window keeps the parts under its own member names: it holds the fields
// of a panel (PeriodFields, WaybillFields) as a base, which the builder
// fills, or takes a result tab's parts in one assignment,
//     std::tie(TabSheet1, DBEh1, ADOQuery1, StatusBar1, GroupBox1, ComboBox11, BitBtn11) = t1.parts();

#include "searchgroup.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <tuple>

class DataGrid;
class QComboBox;
class QDateTimeEdit;
class QFrame;
class QGridLayout;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QStatusBar;
class QTabWidget;
class RecordSet;
class TBitBtn;
class TEdit_new;
class tdateTimePicker_new;

namespace statform {

// A date picker ("yyyy/MM/dd", drop-down calendar) and an up-down time
// picker ("HH:mm:ss"); Tab leaves either for the next field.
tdateTimePicker_new* date_picker(QWidget* parent, const char* name);
tdateTimePicker_new* time_picker(QWidget* parent, const char* name);
// The date of one picker with the time of the other.
QDateTime period_value(const QDateTimeEdit* date, const QDateTimeEdit* time);
void set_period_value(QDateTimeEdit* date, QDateTimeEdit* time, const QDate& day, const QTime& at);

// Enter (or the keypad's Enter) in the control sends it a Tab, so the focus
// moves on to the next field.
void enter_moves_on(QWidget* control);

// A status bar of `count` panels of `width` pixels, each "0", named
// "<name>_panel<i>"; panel() finds one (nullptr out of range).
QStatusBar* status_bar(QWidget* parent, const QString& name, int count, int width);
QLabel* panel(const QStatusBar* bar, int index);

// The file an Excel export of a result tab goes to: asked in the "excel"
// folder of the application folder (created when missing). Empty when the
// user cancels.
QString ask_excel_file(QWidget* owner);
// The first step of a tab's export: for a query that is open and has rows,
// the file is asked (ask_excel_file) into `file`. True when one was chosen;
// `file` is left alone otherwise.
bool ask_tab_excel_file(QWidget* owner, const RecordSet* query, QString& file);

// The period panel of the statistics windows: "時間" DateTime1 Time1 "至"
// DateTime2 time2, "站點" Edit_station with BitBtn_stano "..." (the heir
// binds its lookup) and the query button BitBtn1. Enter in the pickers and
// the station edit moves on.
struct PeriodFields {
    QLabel* Label1 = nullptr;
    tdateTimePicker_new* DateTime1 = nullptr;
    tdateTimePicker_new* Time1 = nullptr;
    QLabel* Label2 = nullptr;
    tdateTimePicker_new* DateTime2 = nullptr;
    tdateTimePicker_new* time2 = nullptr;
    QLabel* Label3 = nullptr;
    TEdit_new* Edit_station = nullptr;
    TBitBtn* BitBtn_stano = nullptr;
    TBitBtn* BitBtn1 = nullptr;
};
// The panel named `name`, its query button captioned `button_caption`.
QFrame* period_panel(QWidget* parent, const char* name, const QString& button_caption, PeriodFields& fields);

// The query pages of the waybill windows on PageControl1: "按運單時間查詢"
// (TabSheet1: on a grid, "起始時間" DateTime_11 time_11 in the first row and
// "終止時間" DateTime_22 time_22 in the second) and "按運單號碼查詢"
// (TabSheet2: Memo, the numbers one a line), in a row of the window's panel
// that ends with the button BitBtn3 "查詢".
struct WaybillFields {
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QLabel* Label1 = nullptr;
    tdateTimePicker_new* DateTime_11 = nullptr;
    tdateTimePicker_new* time_11 = nullptr;
    QLabel* Label2 = nullptr;
    tdateTimePicker_new* DateTime_22 = nullptr;
    tdateTimePicker_new* time_22 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QPlainTextEdit* Memo = nullptr;
    TBitBtn* BitBtn3 = nullptr;
};
// The first page; its grid, to which a window may add fields of its own
// before the second page and the button come with finish_waybill_pages()
// (the tab order follows).
QGridLayout* waybill_pages(QFrame* panel, WaybillFields& fields);
void finish_waybill_pages(QFrame* panel, WaybillFields& fields);

// A result tab of a page control: a read-only grid over its own record set,
// a status bar of `panels` panels of 70 pixels and the search group, with
// the objectNames given.
struct ResultTabNames {
    QString page, grid, query, status, group;
    QStringList radios;
    QString combo, button;
};
struct ResultTab {
    QWidget* page = nullptr;
    DataGrid* grid = nullptr;
    RecordSet* query = nullptr;
    QStatusBar* status = nullptr;
    SearchGroup* search = nullptr;

    // In the order above, then the search group's box and button.
    auto parts() const { return std::tuple(page, grid, query, status, search, search->combo, search->button); }
};
ResultTab result_tab(QObject* owner, QTabWidget* pages, const QString& caption, const ResultTabNames& names,
                     int panels);
// The names of tab n: Radio_n1 … Radio_n7 (the seventh of the first tab is
// spelt radio_17), ComboBoxn1, BitBtnn1.
QStringList tab_radio_names(int tab);
// The names of result tab n on page `page` (TabSheet<page>) with its grid
// named `grid`: ADOQueryn, StatusBarn, GroupBoxn and the names above.
ResultTabNames numbered_tab_names(int page, int n, const QString& grid);

// The result tabs of a window on its page control, in order: a click on a
// column title sorts that grid (toggle_column_sort), and F3 puts the focus
// into the search box of the tab shown.
class ResultPages {
public:
    // The tabs go on `pages`; `window` owns their record sets.
    ResultPages(QWidget* window, QTabWidget* pages);

    // Result tab n (numbered_tab_names) of `panels` status panels.
    const ResultTab& add(const QString& caption, int page, int n, const QString& grid, int panels);
    const ResultTab& at(int tab) const { return tabs_.at(tab); }
    // The tab shown; -1 for none (or for a page the window added itself).
    int shown() const;

    // The tab search (gridsearch.h) of tab `tab` in the field of its checked
    // radio button.
    void tab_search(int tab, const QStringList& fields, bool sort) const;

    // F3 without modifiers: the focus into the search box of the tab shown,
    // when it and its group are visible. True when taken.
    bool focus_search(const QKeyEvent& key) const;

private:
    QWidget* window_;
    QTabWidget* pages_;
    QList<ResultTab> tabs_;
};

// One row under a grid, its cells under the grid's columns: per field a
// fixed text, the number of rows in view, or the sum of the field over the
// rows in view (with a number of decimals; -1: the field's scale). The row
// follows the record set, the column widths and the horizontal scrolling.
class GridFooter : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Text, Count, Sum };

    explicit GridFooter(DataGrid* grid, QWidget* parent = nullptr);

    void set_text(const QString& field, const QString& text);
    void set_count(const QString& field);
    void set_sum(const QString& field, int decimals = -1);
    void clear_cells();

    // What the cell under the column of that field shows; empty without one.
    QString text_of(const QString& field) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Cell {
        QString field;
        Kind kind = Kind::Text;
        QString text;
        int decimals = -1;
    };
    void set_cell(const Cell& cell);
    void recompute();
    QString compute(const Cell& cell) const;

    DataGrid* grid_ = nullptr;
    QList<Cell> cells_;
    QStringList shown_;  // per cell
};

}  // namespace statform
