/*
 * Turns a typed, picked or checked cell value into one posted edit of the record set row behind
 * it. The model tells the view which cells open an editor or toggle, the delegate supplies the
 * editor, and both setData() and edit_cell() end in write_cell(). Model and delegate ask the grid
 * for its read-only state, row colours and pick lists at each call, so a changed setting holds
 * from the next call on. Enter and Down can ask for a new row, after which the grid follows the
 * record set's current row.
 */
#include "editgrid.h"

#include "recordset.h"
#include "recordsetmodel.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QStyledItemDelegate>

class EditGridModel : public RecordSetModel {
public:
    explicit EditGridModel(EditGrid* grid) : RecordSetModel(grid), grid_(grid) {}

    QVariant data(const QModelIndex& index, int role) const override
    {
        // An editor opens with the value the cell displays, because the edit role is answered with
        // the display role.
        if (role == Qt::EditRole)
            return RecordSetModel::data(index, Qt::DisplayRole);
        if (role == Qt::BackgroundRole) {
            RecordSet* rs = record_set();
            // The row is checked against the record count here because the colour function
            // receives it as a plain number.
            if (!grid_->row_colour_ || !rs || !index.isValid() || index.row() >= rs->record_count())
                return {};
            const QColor colour = grid_->row_colour_(*rs, index.row());
            return colour.isValid() ? QVariant(colour) : QVariant();
        }
        return RecordSetModel::data(index, role);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = RecordSetModel::flags(index);
        // A negative field index has to be ruled out before fields().at() below, which requires an
        // index in range.
        if (grid_->read_only_ || !index.isValid() || !record_set() || field_index(index.column()) < 0
            || grid_->is_field_read_only(column_field(index.column())))
            return f;
        // A Boolean cell becomes checkable instead of editable, so it toggles in place and no text
        // editor opens.
        const bool flag = record_set()->fields().at(field_index(index.column())).kind == FieldKind::Boolean;
        return f | (flag ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid())
            return false;
        // The check state arrives as a number; only Qt::Checked (2) writes true, while 0 and 1
        // write false.
        if (role == Qt::CheckStateRole)
            return grid_->write_cell(index.row(), index.column(),
                                     value.toInt() == Qt::Checked);
        if (role != Qt::EditRole)
            return false;
        return grid_->write_cell(index.row(), index.column(), value);
    }

private:
    EditGrid* grid_;
};

class EditGridDelegate : public QStyledItemDelegate {
public:
    explicit EditGridDelegate(EditGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QStringList items = items_of(index);
        if (items.isEmpty())
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        // Text typed and confirmed with Enter must not be added to the items of the drop-down.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(items);
        return box;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // In an editable combo box setCurrentText() shows the text even when it is not among the
        // items, so a stored value outside the pick list survives opening the editor.
        if (auto* box = qobject_cast<QComboBox*>(editor))
            box->setCurrentText(index.data(Qt::EditRole).toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // The text is taken, not the chosen item, so a freely typed value counts. Blanks at its
        // ends are dropped on this path only.
        if (auto* box = qobject_cast<QComboBox*>(editor))
            model->setData(index, box->currentText().trimmed(), Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    QStringList items_of(const QModelIndex& index) const
    {
        return grid_->pick_list(grid_->record_model()->column_field(index.column()));
    }

    EditGrid* grid_;
};

EditGrid::EditGrid(QWidget* parent) : DataGrid(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectItems);
    use_model(new EditGridModel(this));
    // A view does not own its delegate; the grid is also passed as the parent, which deletes it.
    setItemDelegate(new EditGridDelegate(this));
}

EditGrid::~EditGrid() = default;

void EditGrid::set_read_only(bool read_only)
{
    if (read_only_ == read_only)
        return;
    // An open editor is committed before read_only_ changes: the commit reaches write_cell()
    // through setData(), which would refuse the value once the grid is read-only.
    if (read_only && state() == QAbstractItemView::EditingState)
        if (QWidget* editor = indexWidget(currentIndex()))
            commitData(editor);
    read_only_ = read_only;
    setEditTriggers(read_only ? QAbstractItemView::NoEditTriggers
                              : QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                                    | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // The flags changed for every cell.
    viewport()->update();
}

void EditGrid::set_field_read_only(const QString& field, bool read_only)
{
    if (read_only)
        read_only_fields_.insert(field.toLower());
    else
        read_only_fields_.remove(field.toLower());
    viewport()->update();
}

void EditGrid::set_row_colour(std::function<QColor(const RecordSet&, int)> colour)
{
    row_colour_ = std::move(colour);
    viewport()->update();
}

void EditGrid::set_pick_list(const QString& field, const QStringList& items)
{
    // Keys are lower-cased here and in pick_list(), so the spelling of the field name does not
    // matter.
    if (items.isEmpty())
        pick_lists_.remove(field.toLower());
    else
        pick_lists_.insert(field.toLower(), items);
}

bool EditGrid::edit_cell(int row, const QString& field, const QVariant& value)
{
    for (int c = 0; c < record_model()->columnCount(); ++c)
        if (record_model()->column_field(c).compare(field, Qt::CaseInsensitive) == 0)
            return write_cell(row, c, value);
    return false;
}

// Every check is made again here because edit_cell() comes in without passing flags(). From edit()
// on, each way out either posts or cancels, so a refused value does not leave the row in edit.
bool EditGrid::write_cell(int row, int column, const QVariant& value)
{
    RecordSet* rs = record_set();
    const int field = record_model()->field_index(column);
    if (read_only_ || !rs || field < 0 || row < 0 || row >= rs->record_count()
        || is_field_read_only(record_model()->column_field(column)))
        return false;
    // An edit still open is settled first: posted, or dropped when the post is refused. Only then
    // may the current row change and a new edit begin.
    if (rs->state() != RecordSet::State::Browse && !rs->post())
        rs->cancel();
    if (rs->current() != row && !rs->set_current(row))
        return false;
    // Read before edit() so that the value held after set_field() can be compared with it.
    const QVariant before = rs->field(field);
    if (!rs->edit())
        return false;
    if (!rs->set_field(field, value)) {
        rs->cancel();
        return false;
    }
    // A cell left as it was is no change of the row.
    if (rs->field(field) == before && rs->field(field).isNull() == before.isNull()) {
        // The hook and the post are skipped, yet the result is true because the cell holds what
        // was asked for. Nullness is compared too, so going from null to an equal value that is
        // not null still posts.
        rs->cancel();
        return true;
    }
    // The row is still in edit, so other fields the hook sets go into the same post, or are
    // dropped with it.
    if (before_post_)
        before_post_(*rs);
    if (!rs->post()) {
        rs->cancel();
        return false;
    }
    return true;
}

// Passing -1 starts at column 0. With columns 0 to 2 and column 1 hidden, 0 gives 2 and 2 gives
// -1.
int EditGrid::next_visible_column(int after) const
{
    for (int c = after + 1; c < record_model()->columnCount(); ++c)
        if (!isColumnHidden(c))
            return c;
    return -1;
}

int EditGrid::current_row() const
{
    // The grid's own current cell comes first; the record set's row is used only while the grid
    // has none.
    if (currentIndex().isValid())
        return currentIndex().row();
    return record_set() ? record_set()->current() : -1;
}

void EditGrid::move_to_next_cell()
{
    RecordSetModel* m = record_model();
    const int row = current_row();
    if (row < 0)
        return;
    // Without a current cell the search starts before column 0, so the first move lands on the
    // first visible column.
    const int column = currentIndex().isValid() ? currentIndex().column() : -1;
    const int next = next_visible_column(column);
    if (next >= 0) {
        setCurrentIndex(m->index(row, next));
        return;
    }
    const int first = next_visible_column(-1);
    if (first < 0)
        return;
    if (row + 1 < m->rowCount()) {
        setCurrentIndex(m->index(row + 1, first));
        return;
    }
    if (read_only_)
        return;
    // The owner's slot must have added its row and made it current by the time emit returns, since
    // the record set is read right after. If no row was added, the cursor goes to the first
    // visible cell of the row that is current.
    emit append_wanted();
    if (record_set() && record_set()->current() >= 0 && record_set()->current() < m->rowCount())
        setCurrentIndex(m->index(record_set()->current(), first));
}

void EditGrid::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // While an editor is open Enter is not handled here; that case comes through closeEditor().
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && state() != QAbstractItemView::EditingState) {
        move_to_next_cell();
        event->accept();
        return;
    }
    // With no rows and no current row both sides are -1, so Down asks for a first row too, whereas
    // Enter does nothing there.
    if (key == Qt::Key_Down && !read_only_ && current_row() == record_model()->rowCount() - 1) {
        // The column is noted before the signal, because adding a row may move the current cell.
        // Down stays in this column; Enter goes to the first visible one.
        const int column = currentIndex().isValid() ? currentIndex().column() : next_visible_column(-1);
        emit append_wanted();
        if (record_set() && record_set()->current() >= 0 && column >= 0)
            setCurrentIndex(record_model()->index(record_set()->current(), column));
        event->accept();
        return;
    }
    DataGrid::keyPressEvent(event);
}

void EditGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Enter in an editor takes the value and moves on, as it does outside.
    if (hint == QAbstractItemDelegate::SubmitModelCache) {
        // NoHint closes the editor without the base acting on the hint itself, and the move
        // follows once the editor is closed.
        DataGrid::closeEditor(editor, QAbstractItemDelegate::NoHint);
        move_to_next_cell();
        return;
    }
    DataGrid::closeEditor(editor, hint);
}
