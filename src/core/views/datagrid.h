#pragma once

// The program's data grid: a read-only table view of a RecordSet with named
// columns (field, title, visibility, width, sort marker). The grid's current
// row is the record set's current row, both ways. Rows have one fixed height,
// so a list of any length scrolls at the cost of the rows on screen.
//
// A shown column is never narrower than its title (with room for the sort
// marker), a date or time whole, and the values of the rows a screen holds
// (at most `measured_rows`) at a reset and of rows added or changed later (a value's share
// at most `widest_value_width` pixels); a declared width only widens it.
// The grid's size hint is as wide as its shown columns, so a window laid out
// around it opens wide enough for them.
//
// The sort marker is only a mark on the column title: sorting the record set
// is the caller's business (the sort helpers of gridcolumns.h do both). One column at a
// time carries a marker, as the header has one sort indicator: marking a
// column clears the others.

#include <QHash>
#include <QList>
#include <QString>
#include <QTableView>

class RecordSet;
class RecordSetModel;

enum class SortMarker { None, Down, Up };  // Down: descending, Up: ascending

struct GridColumn {
    QString field;
    QString title;  // empty: the field name
    bool visible = true;
    int width = -1;  // pixels, at least; -1 keeps the header's default width
    SortMarker marker = SortMarker::None;
};

class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    static constexpr int measured_rows = 200;
    static constexpr int widest_value_width = 320;

    // The width column `i` needs for its title and the values measured.
    int fitting_width(int i) const;
    QSize sizeHint() const override;

    // Not owned. Without columns set, the grid shows every field of the
    // record set under its name (and follows its fields when they change).
    void set_record_set(RecordSet* record_set);
    RecordSet* record_set() const;

    // Replaces the columns; an empty list goes back to every field.
    void set_columns(const QList<GridColumn>& columns);
    int column_count() const;
    // The column as it stands now (width as shown); a default column when
    // `i` is out of range.
    GridColumn column(int i) const;
    void set_column_visible(int i, bool visible);
    void set_column_title(int i, const QString& title);
    void set_column_width(int i, int width);
    // Marks column `i`; a marker other than None clears every other column's.
    void set_sort_marker(int i, SortMarker marker);
    SortMarker sort_marker(int i) const;

    RecordSetModel* record_model() const { return model_; }
    // Puts another model (a subclass that adds or counts cells) in place of
    // the grid's own; the grid takes it over and keeps its record set and
    // columns.
    void use_model(RecordSetModel* model);

signals:
    // A click on a column title.
    void title_clicked(int column);

protected:
    void changeEvent(QEvent* event) override;

private:
    void attach_model();
    void apply_columns();
    // Widens the shown columns to what rows first..last (at most
    // measured_rows of them) need; with `from_scratch` the measure starts
    // again from the titles.
    void fit_columns(int first, int last, bool from_scratch);
    int title_width(int i) const;
    int text_width(const QString& text) const;
    void apply_sort_indicator();
    void sync_auto_columns();
    // Record set → view.
    void show_current();
    // View → record set.
    void on_view_current_changed(const QModelIndex& current, const QModelIndex& previous);

    RecordSetModel* model_ = nullptr;
    QList<GridColumn> columns_;
    // Per column: the widest of title, sample and measured values so far.
    QList<int> fitted_;
    // Per column: its title's width, -1 until measured (a hidden column's
    // once shown).
    QList<int> title_widths_;
    // Widths of value texts measured since the last measure from scratch.
    mutable QHash<QString, int> text_widths_;
    bool auto_columns_ = true;
    bool syncing_ = false;
    bool replacing_columns_ = false;
};
