/*
 * Presents a live record set to Qt views as rows and columns, reading each value on demand. Row,
 * field and state signals pass through follow(), which either lets the handler report that one
 * change or replaces it with full_reset(). The members rows_, edit_row_ and stale_ hold what the
 * views were last told, so handlers compare them with the record set before emitting. data() finds
 * the field through columns_ and, while an insert or remove is being announced, translates the row
 * number with pending_row_ and pending_shift_.
 */
#include "recordsetmodel.h"

#include "decimal.h"
#include "recordset.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

RecordSetModel::RecordSetModel(QObject* parent) : QAbstractTableModel(parent) {}

RecordSetModel::~RecordSetModel() = default;

void RecordSetModel::set_record_set(RecordSet* record_set)
{
    // Attaching the same record set twice would double its connections, and each insert would then
    // be handled twice.
    if (record_set_ == record_set)
        return;
    // The lambdas were connected with this model as their context, so this one call drops them
    // along with the member slots.
    if (record_set_)
        disconnect(record_set_, nullptr, this, nullptr);
    record_set_ = record_set;
    connect_record_set();
    full_reset();
}

RecordSet* RecordSetModel::record_set() const
{
    return record_set_;
}

void RecordSetModel::connect_record_set()
{
    RecordSet* rs = record_set_;
    if (!rs)
        return;
    connect(rs, &RecordSet::reset, this, &RecordSetModel::on_reset);
    connect(rs, &RecordSet::row_changed, this, &RecordSetModel::on_row_changed);
    connect(rs, &RecordSet::row_inserted, this, &RecordSetModel::on_row_inserted);
    connect(rs, &RecordSet::row_removed, this, &RecordSetModel::on_row_removed);
    connect(rs, &RecordSet::field_edited, this, &RecordSetModel::on_field_edited);
    connect(rs, &RecordSet::state_changed, this, &RecordSetModel::on_state_changed);
    // The first signal after the controls are enabled again brings a stale
    // model up to date, whichever signal it is.
    connect(rs, &RecordSet::current_changed, this, [this] { follow(); });
    // Only the QObject part is left when this signal comes, so the pointer is cleared before
    // full_reset() could call into the record set. Columns named by set_columns() stay with index
    // -1; columns taken from the record set vanish.
    connect(rs, &QObject::destroyed, this, [this] {
        record_set_ = nullptr;
        full_reset();
    });
}

void RecordSetModel::set_columns(const QStringList& fields, const QStringList& titles)
{
    fields_ = fields;
    titles_ = titles;
    // An empty field list switches back to the record set's own fields, and resolve_columns() then
    // does not look at titles_.
    explicit_columns_ = !fields.isEmpty();
    full_reset();
}

QString RecordSetModel::column_field(int column) const
{
    return column >= 0 && column < columns_.size() ? columns_.at(column).field : QString();
}

QString RecordSetModel::title(int column) const
{
    return column >= 0 && column < columns_.size() ? columns_.at(column).title : QString();
}

void RecordSetModel::set_title(int column, const QString& title)
{
    if (column < 0 || column >= columns_.size())
        return;
    columns_[column].title = title.isEmpty() ? columns_[column].field : title;
    // columns_ is rebuilt at every full_reset(), so a title for a named column must also go into
    // titles_ to last. Without named columns it holds until the next reset.
    if (explicit_columns_) {
        // Pads the list up to the column: with one stored title and column 3, three empty entries
        // are added. Empty entries fall back to the field name in resolve_columns().
        while (titles_.size() <= column)
            titles_.append(QString());
        titles_[column] = title;
    }
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int RecordSetModel::field_index(int column) const
{
    return column >= 0 && column < columns_.size() ? columns_.at(column).index : -1;
}

void RecordSetModel::resolve_columns()
{
    columns_.clear();
    RecordSet* rs = record_set_;
    if (!explicit_columns_) {
        if (!rs)
            return;
        const QList<FieldDef>& defs = rs->fields();
        columns_.reserve(defs.size());
        // Here view column and field index are the same number.
        for (int i = 0; i < defs.size(); ++i)
            columns_.append({defs.at(i).name, defs.at(i).name, i, defs.at(i)});
        return;
    }
    columns_.reserve(fields_.size());
    for (int i = 0; i < fields_.size(); ++i) {
        Column c;
        c.field = fields_.at(i);
        c.title = i < titles_.size() && !titles_.at(i).isEmpty() ? titles_.at(i) : c.field;
        if (rs) {
            // A negative index marks a column without a field; it keeps its header, while data()
            // returns nothing for its cells.
            c.index = rs->field_index(c.field);
            if (c.index >= 0)
                c.def = rs->fields().at(c.index);
        }
        columns_.append(c);
    }
}

void RecordSetModel::full_reset()
{
    // Columns, row count and edited row change together inside the reset, so views never combine
    // old columns with new rows.
    beginResetModel();
    resolve_columns();
    RecordSet* rs = record_set_;
    // A record set that is not active counts as zero rows, whatever its columns are.
    rows_ = rs && rs->is_active() ? rs->record_count() : 0;
    edit_row_ = rs && rs->state() == RecordSet::State::Edit ? rs->current() : -1;
    stale_ = false;
    endResetModel();
}

bool RecordSetModel::follow()
{
    RecordSet* rs = record_set_;
    if (!rs)
        return false;
    // Tested before stale_, so that a model already marked stale waits until the controls are
    // enabled again.
    if (rs->controls_disabled()) {
        stale_ = true;
        return false;
    }
    if (stale_) {
        // The reset already reads the change the caller was told about. Returning false keeps the
        // caller from applying it again, for example counting an inserted row twice.
        full_reset();
        return false;
    }
    return true;
}

void RecordSetModel::on_reset()
{
    // Does not go through follow(), because a reset signal must rebuild the model even when no
    // earlier change was missed.
    if (record_set_ && record_set_->controls_disabled()) {
        stale_ = true;
        return;
    }
    full_reset();
}

void RecordSetModel::on_row_changed(int row)
{
    if (!follow())
        return;
    // Without columns there is no valid last index to end the range with.
    if (row < 0 || row >= rows_ || columns_.isEmpty())
        return;
    emit dataChanged(index(row, 0), index(row, int(columns_.size()) - 1));
}

void RecordSetModel::on_row_inserted(int row)
{
    if (!follow())
        return;
    // A row equal to rows_ is an append. The record set must be exactly one row ahead: with rows_
    // at 10 and a record count of 12, a single insert would leave the views one short, so
    // everything is reset.
    if (row < 0 || row > rows_ || rows_ + 1 != record_set_->record_count()) {
        full_reset();
        return;
    }
    // The record set has already changed: until the views are told, show
    // the rows as they were.
    pending_row_ = row;
    // After an insert at row 2, the old row 3 is found at 4 in the record set, so data() adds 1
    // from row 2 on.
    pending_shift_ = 1;
    beginInsertRows({}, row, row);
    // The translation ends before endInsertRows(), since from there on the views ask with the new
    // row numbers.
    pending_row_ = -1;
    ++rows_;
    // An edited row 4 becomes 5 after an insert at 2. The value -1 is never shifted, because row
    // is at least 0 here.
    if (edit_row_ >= row)
        ++edit_row_;
    endInsertRows();
}

void RecordSetModel::on_row_removed(int row)
{
    if (!follow())
        return;
    // Unlike an insert, row must be an existing one, and the record set must be exactly one row
    // behind.
    if (row < 0 || row >= rows_ || rows_ - 1 != record_set_->record_count()) {
        full_reset();
        return;
    }
    pending_row_ = row;
    // After row 2 is removed, the old row 3 is found at 2. The old row 2 has no values left, and
    // data() answers it with nothing.
    pending_shift_ = -1;
    beginRemoveRows({}, row, row);
    pending_row_ = -1;
    --rows_;
    // Removing the edited row ends the tracking; removing one above it moves the number up by one.
    if (edit_row_ == row)
        edit_row_ = -1;
    else if (edit_row_ > row)
        --edit_row_;
    endRemoveRows();
}

void RecordSetModel::on_field_edited(int field)
{
    if (!follow() || edit_row_ < 0 || edit_row_ >= rows_)
        return;
    // The same field may be shown in several columns, so the loop goes on after a match.
    for (int c = 0; c < columns_.size(); ++c)
        if (columns_.at(c).index == field)
            emit dataChanged(index(edit_row_, c), index(edit_row_, c));
}

void RecordSetModel::on_state_changed()
{
    if (!follow())
        return;
    const int before = edit_row_;
    edit_row_ = record_set_->state() == RecordSet::State::Edit ? record_set_->current() : -1;
    const int last = int(columns_.size()) - 1;
    if (last < 0)
        return;
    // Both rows are refreshed: the one that was edited may now show other values, and the new one
    // starts to show the edit buffer. A value of -1 is skipped.
    for (int row : {before, edit_row_})
        if (row >= 0 && row < rows_)
            emit dataChanged(index(row, 0), index(row, last));
}

int RecordSetModel::rowCount(const QModelIndex& parent) const
{
    // Cells of a table have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : rows_;
}

int RecordSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant RecordSetModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::TextAlignmentRole && role != Qt::CheckStateRole)
        return {};
    RecordSet* rs = record_set_;
    if (!rs || !index.isValid() || index.column() >= columns_.size())
        return {};
    const Column& c = columns_.at(index.column());
    if (c.index < 0)
        return {};
    const FieldKind kind = c.def.kind;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(is_numeric_kind(kind) ? Qt::AlignRight | Qt::AlignVCenter
                                                                  : Qt::AlignLeft | Qt::AlignVCenter));
    // Boolean columns answer only the check state and the others only the text. DisplayRole on a
    // Boolean compares false with true and returns nothing; CheckStateRole on a text column does
    // too, so no box is drawn there.
    if ((role == Qt::CheckStateRole) != (kind == FieldKind::Boolean))
        return {};
    int row = index.row();
    if (row >= rows_)
        return {};
    if (pending_row_ >= 0 && row >= pending_row_) {
        if (pending_shift_ < 0 && row == pending_row_)
            return {};  // the removed row is gone already
        row += pending_shift_;
    }
    // While controls are disabled the views may still ask for rows that the
    // record set no longer has.
    if (row < 0 || row >= rs->record_count())
        return {};
    // The current row's values are the edit buffer's while it is edited.
    const QVariant value = rs->value(row, c.index);
    if (role == Qt::CheckStateRole)
        return value.toBool() ? Qt::Checked : Qt::Unchecked;
    return cell_text(value, c.def);
}

QString RecordSetModel::cell_text(const QVariant& value, const FieldDef& def)
{
    return shown_text(value, def);
}

QString RecordSetModel::widest_sample_text(int column) const
{
    if (column < 0 || column >= columns_.size())
        return {};
    const FieldDef& def = columns_.at(column).def;
    // Two-digit parts at their widest; the format is whatever cell_text makes.
    const QDate day(2000, 12, 28);
    const QTime time(23, 58, 58);
    switch (def.kind) {
    case FieldKind::Date:
        return cell_text(day, def);
    case FieldKind::DateTime:
        return cell_text(QDateTime(day, time), def);
    case FieldKind::Time:
        return cell_text(time, def);
    default:
        return {};
    }
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return title(section);
}

Qt::ItemFlags RecordSetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Without Qt::ItemIsUserCheckable and Qt::ItemIsEditable the standard delegate neither toggles
    // the check marks nor opens an editor.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
