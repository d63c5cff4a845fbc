#pragma once

// Pieces the date-range and statistics windows share: the period pickers,
// Enter as Tab in the fields of a query panel, the search group of a result
// tab, status bars of equal panels, the Excel file question and a footer row
// of sums under a grid.

#include <QDateTime>
#include <QGroupBox>
#include <QList>
#include <QStringList>
#include <QWidget>

class DataGrid;
class QComboBox;
class QTabWidget;
class RecordSet;
class TEdit_new;
class QDateTimeEdit;
class QLabel;
class QRadioButton;
class QStatusBar;
class TBitBtn;
class tdateTimePicker_new;

namespace statform {

// A date picker ("yyyy/MM/dd", drop-down calendar) and an up-down time
// picker ("HH:mm:ss"); Tab leaves either for the next field.
tdateTimePicker_new* date_picker(QWidget* parent, const QString& name);
tdateTimePicker_new* time_picker(QWidget* parent, const QString& name);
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

// The period panel of the statistics windows: "時間" DateTime1 Time1 "至"
// DateTime2 time2, "站點" Edit_station with BitBtn_stano "..." and the query
// button BitBtn1 with the given caption. Enter in the pickers and the station
// edit moves on.
struct PeriodPanel {
    QFrame* panel = nullptr;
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
PeriodPanel period_panel(QWidget* parent, const QString& name, const QString& button_caption);

// A result tab's search group "查詢": seven radio buttons (the first
// checked), the search box (editable; its items are the history) and the
// search button. A click on a radio button puts the focus into the box; the
// button and Enter in the box emit search_requested().
class SearchGroup : public QGroupBox {
    Q_OBJECT
public:
    static constexpr int radio_count = 7;

    SearchGroup(const QString& name, const QStringList& radio_names, const QString& combo_name,
                const QString& button_name, QWidget* parent);

    QList<QRadioButton*> radios;
    QComboBox* combo = nullptr;
    TBitBtn* button = nullptr;

    // The item of `fields` that belongs to the checked radio button (item 0
    // for the first); empty when none is checked or the list is shorter.
    QString field(const QStringList& fields) const;
    // Shown when the group and its box are: the box takes the focus.
    bool focus_box(const QWidget* window) const;

signals:
    void search_requested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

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
};
ResultTab result_tab(QObject* owner, QTabWidget* pages, const QString& caption, const ResultTabNames& names,
                     int panels);
// The names of tab n: Radio_n1 … Radio_n7 (the seventh of the first tab is
// spelt radio_17), ComboBoxn1, BitBtnn1.
QStringList tab_radio_names(int tab);
// The names of result tab n on page `page` (TabSheet<page>) with its grid
// named `grid`: ADOQueryn, StatusBarn, GroupBoxn and the names above.
ResultTabNames numbered_tab_names(int page, int n, const QString& grid);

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
