/*
 * Shows a RecordSet through a RecordSetModel and keeps the column settings in columns_, because
 * the header loses its own at a model reset. Each reset saves the shown widths, rebuilds automatic
 * columns, puts the settings back on the header and measures the widths anew. The current row
 * travels both ways between record set and view, with syncing_ stopping one direction from
 * triggering the other. Code that changes the columns must keep columns_ in the model's column
 * order, since both are addressed by the same index.
 */
#include "datagrid.h"

#include "recordset.h"
#include "recordsetmodel.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

DataGrid::DataGrid(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setWordWrap(false);
    // One row height for every row, set once: the view then places rows by
    // arithmetic and never measures their contents.
    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    rows->hide();
    QHeaderView* titles = horizontalHeader();
    titles->setSectionsClickable(true);
    titles->setSectionsMovable(false);
    titles->setHighlightSections(false);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    connect(titles, &QHeaderView::sectionResized, this, [this] { updateGeometry(); });
    connect(titles, &QHeaderView::sectionClicked, this, [this](int column) {
        emit title_clicked(column);
        // A click flips the header's own indicator; the markers decide it.
        apply_sort_indicator();
    });
    model_ = new RecordSetModel(this);
    attach_model();
}

DataGrid::~DataGrid() = default;

// Runs for the first model and again for each one put in by use_model, because the connections
// belong to the model object and its selection model. It ends with the same three steps as a
// reset, so a model that already holds data is shown at once.
void DataGrid::attach_model()
{
    QItemSelectionModel* old_selection = selectionModel();
    setModel(model_);
    // setModel creates a new selection model but does not delete the former one, which would
    // otherwise stay until the grid is destroyed.
    if (old_selection && old_selection != selectionModel())
        old_selection->deleteLater();
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &DataGrid::on_view_current_changed);
    // The header forgets widths and hidden sections at a reset; keep what
    // the user made of them.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (replacing_columns_)
            return;
        // A hidden column reports a width of 0, so it is passed over and keeps its stored width
        // for when it is shown again.
        for (int i = 0; i < columns_.size() && i < horizontalHeader()->count(); ++i)
            if (!isColumnHidden(i))
                columns_[i].width = columnWidth(i);
    });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        // The column list must match the model's fields before settings are applied by index; the
        // current row comes last because it needs to know which columns are hidden.
        sync_auto_columns();
        apply_columns();
        show_current();
    });
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        fit_columns(first, last, false);
        show_current();
    });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &DataGrid::show_current);
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) { fit_columns(from.row(), to.row(), false); });
    sync_auto_columns();
    apply_columns();
    show_current();
}

void DataGrid::set_record_set(RecordSet* record_set)
{
    RecordSet* old = model_->record_set();
    if (old == record_set)
        return;
    // Without this the former record set would go on moving the selection of a grid that no longer
    // shows it.
    if (old)
        disconnect(old, nullptr, this, nullptr);
    if (record_set)
        connect(record_set, &RecordSet::current_changed, this, &DataGrid::show_current);
    model_->set_record_set(record_set);
}

RecordSet* DataGrid::record_set() const
{
    return model_->record_set();
}

void DataGrid::use_model(RecordSetModel* model)
{
    if (!model || model == model_)
        return;
    RecordSetModel* old = model_;
    model->setParent(this);
    // Record set and columns are handed over before attach_model, whose first measure then sees
    // the finished model. With automatic columns no list is passed; attach_model rebuilds it from
    // the new model.
    model->set_record_set(old->record_set());
    if (!auto_columns_) {
        QStringList fields, titles;
        for (const GridColumn& c : std::as_const(columns_)) {
            fields.append(c.field);
            titles.append(c.title);
        }
        model->set_columns(fields, titles);
    }
    model_ = model;
    attach_model();
    // Deleted last, when the view and its selection already work on the new model.
    delete old;
}

void DataGrid::set_columns(const QList<GridColumn>& columns)
{
    auto_columns_ = columns.isEmpty();
    columns_ = columns;
    QStringList fields, titles;
    for (GridColumn& c : columns_) {
        if (c.title.isEmpty())
            c.title = c.field;
        fields.append(c.field);
        titles.append(c.title);
    }
    // The reset that follows must not take the old widths into the new
    // columns.
    replacing_columns_ = true;
    model_->set_columns(fields, titles);
    replacing_columns_ = false;
}

// Rebuilds the list in the model's order and carries settings over by field name, ignoring case.
// If A and B were shown and the fields are now b and C, the first column takes over B's settings,
// C starts with defaults and A's settings are dropped.
void DataGrid::sync_auto_columns()
{
    if (!auto_columns_)
        return;
    QList<GridColumn> rebuilt;
    const int n = model_->columnCount();
    rebuilt.reserve(n);
    for (int i = 0; i < n; ++i) {
        const QString field = model_->column_field(i);
        GridColumn c;
        c.field = field;
        c.title = field;
        for (const GridColumn& old : std::as_const(columns_))
            if (old.field.compare(field, Qt::CaseInsensitive) == 0) {
                c = old;
                break;
            }
        rebuilt.append(c);
    }
    columns_ = rebuilt;
}

void DataGrid::apply_columns()
{
    for (int i = 0; i < columns_.size() && i < model_->columnCount(); ++i) {
        const GridColumn& c = columns_.at(i);
        // A model that shows every field names its columns after them anew.
        if (model_->title(i) != c.title)
            model_->set_title(i, c.title);
        // Declared widths go on before fit_columns, which only widens: with a need of 80 pixels, a
        // declared 50 ends at 80 and a declared 120 stays. A negative width leaves the header's
        // own.
        if (c.width >= 0)
            setColumnWidth(i, c.width);
        setColumnHidden(i, !c.visible);
    }
    apply_sort_indicator();
    fit_columns(0, model_->rowCount() - 1, true);
}

int DataGrid::text_width(const QString& text) const
{
    // A list repeats its values (stations, states, dates): each is shaped
    // once for as long as the font stays.
    if (const auto it = text_widths_.constFind(text); it != text_widths_.cend())
        return it.value();
    // The item view's text margin on either side, and the grid line.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // With a style margin of 2, margin is 3, so a text of 40 pixels needs 40 + 6 + 1 = 47 when the
    // grid lines are shown.
    const int width = fontMetrics().horizontalAdvance(text) + 2 * margin + (showGrid() ? 1 : 0);
    // Bounds the memory taken by long lists of distinct values; emptying the cache only costs
    // measuring again.
    if (text_widths_.size() >= 4096)
        text_widths_.clear();
    text_widths_.insert(text, width);
    return width;
}

int DataGrid::title_width(int i) const
{
    const QHeaderView* header = horizontalHeader();
    int width = header->sectionSizeHint(i);
    // A click on a title shows the sort marker beside it later.
    if (!header->isSortIndicatorShown())
        width += header->sizeHint().height() + style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    return width;
}

// Keeps a running maximum per column, so rows added later can widen a column but never narrow it.
// Only a measure from scratch lets the needed width shrink.
void DataGrid::fit_columns(int first, int last, bool from_scratch)
{
    const int columns = std::min(int(columns_.size()), model_->columnCount());
    // A changed number of columns also forces a fresh start, as the per-column lists would no
    // longer line up with the columns.
    if (from_scratch || fitted_.size() != columns) {
        fitted_.fill(0, columns);
        title_widths_.fill(-1, columns);
        text_widths_.clear();
        for (int i = 0; i < columns; ++i) {
            const QString sample = model_->widest_sample_text(i);
            if (!sample.isEmpty())
                fitted_[i] = text_width(sample);
        }
    }
    // Only rows a screen holds are read: a list of any length costs the same.
    const int on_screen = viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()) + 1;
    first = std::max(first, 0);
    // A viewport of 400 pixels with rows of 20 gives on_screen 21, so a request for rows 0 to 999
    // reads rows 0 to 20. With no rows last becomes -1 and the value loop does not run, leaving
    // title and sample to set the width.
    last = std::min({last, model_->rowCount() - 1, first + std::min(on_screen, measured_rows) - 1});
    for (int i = 0; i < columns; ++i) {
        // A hidden section has no size hint: its title is measured once shown.
        if (isColumnHidden(i))
            continue;
        int values = 0;
        for (int row = first; row <= last; ++row)
            values = std::max(values, text_width(model_->index(row, i).data().toString()));
        // Titles change only with a new measure from scratch; measuring one
        // costs more than the values of a row.
        if (title_widths_.at(i) < 0)
            title_widths_[i] = title_width(i);
        // The cap applies to values only: a value of 400 pixels counts as 320, while a title or
        // sample of 400 counts in full.
        fitted_[i] = std::max({fitted_[i], title_widths_.at(i), std::min(values, widest_value_width)});
        if (columnWidth(i) < fitted_[i])
            setColumnWidth(i, fitted_[i]);
    }
}

// An index not measured yet gives 0, which lets set_column_width take the asked width as it is.
int DataGrid::fitting_width(int i) const
{
    return i >= 0 && i < fitted_.size() ? fitted_.at(i) : 0;
}

QSize DataGrid::sizeHint() const
{
    QSize hint = QTableView::sizeHint();
    int width = 2 * frameWidth();
    // Room for the scroll bar is reserved even while it is not showing, so its later appearance
    // does not cover part of the last column.
    if (verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        width += verticalScrollBar()->sizeHint().width();
    if (!verticalHeader()->isHidden())
        width += verticalHeader()->sizeHint().width();
    for (int i = 0; i < horizontalHeader()->count(); ++i)
        if (!isColumnHidden(i))
            width += columnWidth(i);
    hint.setWidth(std::max(hint.width(), width));
    return hint;
}

void DataGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    // Cached text and title widths hold only for the font and style they were measured with, so
    // everything is measured again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fit_columns(0, model_->rowCount() - 1, true);
}

// Makes the header follow the markers in columns_: the first marked column gets the indicator, and
// with none marked it is hidden and its section reset to -1.
void DataGrid::apply_sort_indicator()
{
    QHeaderView* header = horizontalHeader();
    for (int i = 0; i < columns_.size(); ++i) {
        if (columns_.at(i).marker == SortMarker::None)
            continue;
        header->setSortIndicatorShown(true);
        header->setSortIndicator(i, columns_.at(i).marker == SortMarker::Up ? Qt::AscendingOrder
                                                                            : Qt::DescendingOrder);
        return;
    }
    header->setSortIndicatorShown(false);
    header->setSortIndicator(-1, Qt::AscendingOrder);
}

int DataGrid::column_count() const
{
    return int(columns_.size());
}

GridColumn DataGrid::column(int i) const
{
    if (i < 0 || i >= columns_.size())
        return {};
    GridColumn c = columns_.at(i);
    // A hidden column would report 0, so its stored width is returned instead.
    if (!isColumnHidden(i) && i < model_->columnCount())
        c.width = columnWidth(i);
    return c;
}

void DataGrid::set_column_visible(int i, bool visible)
{
    if (i < 0 || i >= columns_.size())
        return;
    columns_[i].visible = visible;
    // The column must be unhidden before fit_columns runs, which skips hidden ones.
    setColumnHidden(i, !visible);
    if (visible)
        fit_columns(0, model_->rowCount() - 1, false);
}

void DataGrid::set_column_title(int i, const QString& title)
{
    if (i < 0 || i >= columns_.size())
        return;
    columns_[i].title = title.isEmpty() ? columns_[i].field : title;
    model_->set_title(i, title);
    fit_columns(0, model_->rowCount() - 1, true);
}

void DataGrid::set_column_width(int i, int width)
{
    if (i < 0 || i >= columns_.size())
        return;
    columns_[i].width = width;
    // The width needed for title and values is the lower limit: asking for 50 where 80 is needed
    // shows 80.
    if (width >= 0)
        setColumnWidth(i, std::max(width, fitting_width(i)));
}

void DataGrid::set_sort_marker(int i, SortMarker marker)
{
    if (i < 0 || i >= columns_.size())
        return;
    // Setting None touches just this column, so removing one column's marker leaves another's in
    // place.
    if (marker != SortMarker::None)
        for (GridColumn& c : columns_)
            c.marker = SortMarker::None;
    columns_[i].marker = marker;
    apply_sort_indicator();
}

SortMarker DataGrid::sort_marker(int i) const
{
    return i >= 0 && i < columns_.size() ? columns_.at(i).marker : SortMarker::None;
}

void DataGrid::show_current()
{
    RecordSet* rs = model_->record_set();
    // While the record set has its controls disabled the view is left alone. The syncing_ check
    // ends the round trip when the record set reports a move that the view itself started.
    if (syncing_ || !rs || rs->controls_disabled() || !selectionModel())
        return;
    const int row = rs->current();
    syncing_ = true;
    // A record set without a current row, or one whose row the model does not hold, leaves the
    // view with no selection and no current cell.
    if (row < 0 || row >= model_->rowCount()) {
        selectionModel()->clear();
    } else {
        // The user's column is kept while the row moves; if it is hidden, the first shown column
        // takes its place.
        int column = currentIndex().isValid() ? currentIndex().column() : 0;
        if (isColumnHidden(column))
            for (int i = 0; i < model_->columnCount(); ++i)
                if (!isColumnHidden(i)) {
                    column = i;
                    break;
                }
        const QModelIndex index = model_->index(row, column);
        // The selection is checked as well as the index, because the current cell can be right
        // while its row is not selected.
        if (index != currentIndex() || !selectionModel()->isRowSelected(row, {}))
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    }
    syncing_ = false;
}

void DataGrid::on_view_current_changed(const QModelIndex& current, const QModelIndex&)
{
    RecordSet* rs = model_->record_set();
    if (syncing_ || !rs || !current.isValid() || current.row() == rs->current())
        return;
    // set_current can emit current_changed, which would call show_current in the middle of the
    // move; the flag holds that back until the outcome is known.
    syncing_ = true;
    const bool moved = rs->set_current(current.row());
    syncing_ = false;
    // A row that could not be left (a failed post) stays current.
    if (!moved || rs->current() != current.row())
        show_current();
}
