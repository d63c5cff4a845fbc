/*
 * Keeps the key, the current list row and the shown text in step. Changes come from a pick
 * (pick_row()), from the bound field (refresh(), then set_key_value()) or from the list, where
 * remember_text() and keep_after_list_change() run around each model change. Only pick_row() and
 * clear_key() write to the bound field. following_ is set while the box moves its own row and
 * text, so that the list-change handlers stay out.
 */
#include "dblookupcomboboxeh.h"

#include "focuscolour.h"
#include "recordset.h"
#include "recordsetmodel.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

namespace {

bool is_null(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

// Keys of different types compare by their text, so the number 7 matches the string "7"; keys of
// one type compare by value.
bool same_key(const QVariant& a, const QVariant& b)
{
    if (a.metaType() == b.metaType())
        return a == b;
    return a.toString() == b.toString();
}

// An editable combo box takes its texts from the edit role.
class ListModel : public RecordSetModel {
public:
    using RecordSetModel::RecordSetModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        return RecordSetModel::data(index, role == Qt::EditRole ? int(Qt::DisplayRole) : role);
    }
};

}  // namespace

TDBLookupComboboxEh::TDBLookupComboboxEh(QWidget* parent)
    : QComboBox(parent), link_([this] { refresh(); })
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Has to follow setEditable(true): the line edit made there brings its own completer, and
    // without a line edit none can be set.
    setCompleter(nullptr);
    model_ = new ListModel(this);
    setModel(model_);
    setModelColumn(0);
    // QComboBox answers a change of its model by picking the first row and
    // emptying the text; the box keeps its key and text instead.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, &TDBLookupComboboxEh::remember_text);
    connect(model_, &QAbstractItemModel::rowsAboutToBeInserted, this, &TDBLookupComboboxEh::remember_text);
    connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, &TDBLookupComboboxEh::remember_text);
    // Connected after setModel(): slots run in connection order, so QComboBox has already changed
    // the row and text when the box puts them back.
    connect(model_, &QAbstractItemModel::modelReset, this, &TDBLookupComboboxEh::keep_after_list_change);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &TDBLookupComboboxEh::keep_after_list_change);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &TDBLookupComboboxEh::keep_after_list_change);
    // activated() comes from user picks only, so the setCurrentIndex() inside pick_row() does not
    // lead back here.
    connect(this, &QComboBox::activated, this, [this](int row) { pick_row(row); });
    setCurrentIndex(-1);
}

TDBLookupComboboxEh::~TDBLookupComboboxEh() = default;

// The key survives a change of source, as rebuild_model() looks it up in the new rows. rows_
// becomes null by itself when the record set is destroyed.
void TDBLookupComboboxEh::set_list_source(RecordSet* rows)
{
    rows_ = rows;
    rebuild_model();
}

RecordSet* TDBLookupComboboxEh::list_source() const
{
    return rows_;
}

void TDBLookupComboboxEh::set_key_field(const QString& field)
{
    key_field_ = field;
    rebuild_model();
}

void TDBLookupComboboxEh::set_list_field(const QString& field)
{
    list_field_ = field;
    rebuild_model();
}

QString TDBLookupComboboxEh::list_field() const
{
    return list_field_.isEmpty() ? key_field_ : list_field_;
}

// Calls the remember and keep steps itself, so the row and text are brought up to date even if
// neither model call sends a reset.
void TDBLookupComboboxEh::rebuild_model()
{
    remember_text();
    model_->set_record_set(rows_);
    model_->set_columns({list_field()});
    keep_after_list_change();
}

bool TDBLookupComboboxEh::has_list() const
{
    return rows_ && rows_->is_active() && !key_field_.isEmpty() && rows_->field_index(key_field_) >= 0;
}

bool TDBLookupComboboxEh::list_open() const
{
    return view() && view()->isVisible();
}

// Row and field are both range-checked, so -1, which key_row() gives for no match, yields an empty
// text.
QString TDBLookupComboboxEh::row_text(int row, const QString& field) const
{
    if (!rows_)
        return {};
    const int index = rows_->field_index(field);
    if (index < 0 || row < 0 || row >= rows_->record_count())
        return {};
    return shown_text(rows_->value(row, index), rows_->fields().at(index));
}

// Searches from the top, so the first of several rows with the same key wins.
int TDBLookupComboboxEh::key_row() const
{
    if (is_null(key_) || !has_list())
        return -1;
    const int index = rows_->field_index(key_field_);
    for (int row = 0; row < rows_->record_count(); ++row) {
        if (same_key(rows_->value(row, index), key_))
            return row;
    }
    return -1;
}

void TDBLookupComboboxEh::remember_text()
{
    if (!following_)
        text_before_change_ = currentText();
}

// If key 7 moves from row 2 to row 5 in a reload, row 5 becomes current. If its row is gone, the
// row is -1 and the text empties unless the user is in the box; key_ stays, so a later reload that
// brings the row back shows it again.
void TDBLookupComboboxEh::keep_after_list_change()
{
    if (following_)
        return;
    following_ = true;
    const int row = key_row();
    // Goes before setEditText(), because changing the current row also replaces the text.
    setCurrentIndex(row);
    // While the user works in the box, or when no key is picked, the text is
    // the user's; otherwise it shows the picked row as the list has it now.
    if (hasFocus() || is_null(key_))
        setEditText(text_before_change_);
    else
        setEditText(row_text(row, list_field()));
    following_ = false;
}

// key_ takes the value even when no row has it, so a list filled later can still find its row.
void TDBLookupComboboxEh::set_key_value(const QVariant& value)
{
    key_ = is_null(value) ? QVariant() : value;
    following_ = true;
    const int row = key_row();
    setCurrentIndex(row);
    setEditText(row_text(row, list_field()));
    following_ = false;
}

void TDBLookupComboboxEh::pick_row(int row)
{
    // A row past the end, or any row of a list that is closed or lacks the key field, counts as
    // picking none.
    if (!has_list() || row >= rows_->record_count())
        row = -1;
    following_ = true;
    setCurrentIndex(row);
    setEditText(row_text(row, list_field()));
    following_ = false;
    key_ = row < 0 ? QVariant() : rows_->value(row, key_field_);
    // When write() returns false, refresh() shows the field's own value again in place of the
    // pick.
    if (link_.record_set() && !link_.write(key_))
        refresh();
}

void TDBLookupComboboxEh::clear_key()
{
    // Saved first, since setCurrentIndex(-1) empties the line edit.
    const QString text = currentText();
    following_ = true;
    setCurrentIndex(-1);
    setEditText(text);
    following_ = false;
    // Without a key before, nothing is written, so repeated failed checks do not set the field
    // again.
    const bool had_key = !is_null(key_);
    key_ = QVariant();
    if (had_key && link_.record_set() && !link_.write(QVariant()))
        refresh();
}

void TDBLookupComboboxEh::bind(RecordSet* record_set, const QString& field)
{
    link_.bind(record_set, field);
}

bool TDBLookupComboboxEh::read_only_now() const
{
    return link_.record_set() && !link_.can_modify();
}

// An unbound box keeps its key and text here and is simply made writable.
void TDBLookupComboboxEh::refresh()
{
    lineEdit()->setReadOnly(read_only_now());
    if (link_.record_set())
        set_key_value(link_.value());
}

void TDBLookupComboboxEh::showPopup()
{
    if (!read_only_now())
        QComboBox::showPopup();
}

void TDBLookupComboboxEh::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    if (!is_field_entry(this, event))
        return;
    // Runs before the selection, so a text set by the enter handler does not undo it.
    field_entered();
    select_on_entry(this, event);
}

void TDBLookupComboboxEh::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    leave_field(this, event, [this] { field_exited(); });
}

void TDBLookupComboboxEh::field_entered()
{
    emit entered();
}

// Heirs choose the order: tdblookupcomboboxeh_code replaces this and emits exited() after its
// check, while TDBLookupComboboxEhDrop calls it before checking.
void TDBLookupComboboxEh::field_exited()
{
    emit exited();
}

void TDBLookupComboboxEh::keyPressEvent(QKeyEvent* event)
{
    // The arrow and page keys pick rows, which a read-only box must not.
    if (is_combo_pick_key(event) && read_only_now()) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TDBLookupComboboxEh::wheelEvent(QWheelEvent* event)
{
    if (read_only_now()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}
