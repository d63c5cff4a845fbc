/*
 * Builds an edit form from a table description and carries one row of the list through editing,
 * checking and saving. The controls write straight into the record set's current row, so that
 * row's Insert or Edit state decides whether leaving a field, saving or closing may touch it. A
 * save tidies the texts, runs the checks and then takes one of two ways: through writer_ when the
 * table has one, otherwise by a direct post. A refusal on either way ends in a message and leaves
 * the row in edit. In add mode a successful save appends the next row, so one dialog can enter
 * many.
 */
#include "addcodetabledlg.h"

#include "d_codetable_save.h"
#include "datamodule1.h"
#include "focuscolour.h"
#include "linkstate.h"
#include "listonly.h"
#include "loginvalues.h"
#include "mycommon.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "recordsettools.h"
#include "seam.h"
#include "serverlink.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

// The keypad's Enter carries KeypadModifier, so that bit is masked out before the test. Enter with
// Shift, Ctrl or Alt does not count and is left to others.
bool is_enter(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

QByteArray control_name(const char* prefix, const QString& field)
{
    return QByteArray(prefix) + field.toLatin1();
}

const QString isserver_field = QStringLiteral("isserver");
// Looked for inside the server's error text. An error worded otherwise is shown as it came,
// without the description's own duplicate message.
const QString duplicate_word = QStringLiteral("重復鍵");

}  // namespace

// The description is kept by reference and each Control points into its field list, so it must
// outlive the dialog. The first field is treated as the code throughout: it is the one disabled in
// change mode and focused in add mode. A null writer_ means the table is posted directly.
Taddcodetabledialog::Taddcodetabledialog(const codetable::Description& description, RecordSet* rows, bool add,
                                         QWidget* parent)
    : Taddbasicdialog(parent),
      add_mode(add),
      description_(description),
      rows_(rows),
      writer_(Tcodetable_save::for_table(description.table))
{
    setObjectName(description_.editor_name);
    setWindowTitle(add_mode ? description_.caption_add : description_.caption_change);

    auto* grid = new QGridLayout(Panel1);
    // Made in tab order.
    for (const codetable::Field& f : description_.fields) {
        Control c;
        c.field = &f;
        c.label =
            make_control<QLabel>(Panel1, control_name("Label_", f.field).constData(), f.caption + QLatin1Char(':'));
        switch (f.kind) {
        case codetable::EditKind::text: {
            auto* edit = make_control<TCodeTableDbEdit>(Panel1, control_name("DBEdit_", f.field).constData());
            edit->bind(rows_, f.field);
            edit->set_read_only(f.read_only);
            edit->setMinimumWidth(220);
            c.widget = edit;
            break;
        }
        case codetable::EditKind::number: {
            auto* edit = make_control<DbNumberEdit>(Panel1, control_name("DBEdit_", f.field).constData());
            edit->bind(rows_, f.field);
            edit->set_decimals(f.decimals);
            edit->set_read_only(f.read_only);
            c.widget = edit;
            break;
        }
        case codetable::EditKind::flag: {
            auto* box = make_control<DbCheckBox>(Panel1, control_name("DBCheckBox_", f.field).constData());
            box->bind(rows_, f.field);
            box->set_read_only(f.read_only);
            c.widget = box;
            break;
        }
        }
        // Without a focus policy the field drops out of the tab order, and the searches for the
        // next field in FormShow and FormShortCut pass over it as well.
        if (f.read_only)
            c.widget->setFocusPolicy(Qt::NoFocus);
        // Taken before the control is appended, so the first field lands in grid row 0.
        const int row = int(controls_.size());
        grid->addWidget(c.label, row, 0);
        grid->addWidget(c.widget, row, 1);
        controls_ << c;
    }
    // Only text edits report being left, so leave rules do not run for numbers and flags. The
    // lambda holds its own copy of the Control, which is just three pointers, and so does not
    // depend on the list's storage.
    for (const Control& c : controls_) {
        if (auto* edit = qobject_cast<TCodeTableDbEdit*>(c.widget))
            connect(edit, &TCodeTableDbEdit::exited, this, [this, c] { field_left(c); });
    }
    // The code of a stored row is never changed here.
    if (!add_mode && !controls_.isEmpty())
        controls_.first().widget->setEnabled(false);
    connect(BitBtn_save, &QPushButton::clicked, this, &Taddcodetabledialog::BitBtn_saveClick);
}

Taddcodetabledialog::~Taddcodetabledialog() = default;

QWidget* Taddcodetabledialog::field_control(const QString& field) const
{
    for (const Control& c : controls_)
        if (c.field->field.compare(field, Qt::CaseInsensitive) == 0)
            return c.widget;
    return nullptr;
}

// False for a missing record set too, which lets callers use rows_ without a further null test
// once this is true.
bool Taddcodetabledialog::editing() const
{
    return rows_ && (rows_->state() == RecordSet::State::Insert || rows_->state() == RecordSet::State::Edit);
}

void Taddcodetabledialog::FormShow()
{
    Taddbasicdialog::FormShow();
    QWidget* code = controls_.isEmpty() ? nullptr : controls_.first().widget;
    if (!code)
        return;
    if (add_mode) {
        setWindowTitle(description_.caption_add);
        start_new_row();
        code->setEnabled(true);
        focus_field(code);
        return;
    }
    setWindowTitle(description_.caption_change);
    code->setEnabled(false);
    // Takes the first field after the code that is enabled and reachable by Tab. If the second
    // field is read-only, the third gets the focus; if none qualifies, the focus stays where it
    // is.
    for (const Control& c : controls_) {
        if (c.widget != code && c.widget->isEnabled() && (c.widget->focusPolicy() & Qt::TabFocus)) {
            focus_field(c.widget);
            break;
        }
    }
}

// Acts only on a row in Insert, so the preset values cannot overwrite a stored row. It therefore
// has to run after the append, both on showing and after each saved row.
void Taddcodetabledialog::start_new_row()
{
    if (!rows_ || rows_->state() != RecordSet::State::Insert)
        return;
    for (const auto& [field, value] : description_.new_row)
        rows_->set_field(field, value);
}

void Taddcodetabledialog::focus_code()
{
    if (!controls_.isEmpty())
        focus_field(controls_.first().widget);
}

void Taddcodetabledialog::field_left(const Control& control)
{
    // The focus can also leave a field once the row is posted or cancelled; nothing may be written
    // to it then.
    if (!editing() || control.field->read_only)
        return;
    const codetable::LeaveRule rule = control.field->on_leaving;
    const QString name = control.field->field;
    const QVariant value = rows_->field(name);
    if (rule == codetable::LeaveRule::clear_when_taken) {
        // Add mode only (the code is disabled in change mode). The typed
        // code is bound, its wildcards escaped: a "%" or "_" matches only
        // itself, so a new code holding one is not taken for an old one.
        const QString code = value.toString().trimmed();
        if (!add_mode || code.isEmpty())
            return;
        if (!is_count_zero(this, codetable::product_count_sql, {codetable::like_literal(code)})) {
            rows_->set_field(name, QString());
            take_focus_back(control.widget);
        }
        return;
    }
    if (rule == codetable::LeaveRule::none || value.isNull())
        return;
    // A size of -1 stands for a field the record set does not have. The rule runs before the cut,
    // so the length is measured on the text that will be stored.
    const int index = rows_->field_index(name);
    const int size = index >= 0 ? rows_->fields().at(index).size : -1;
    const QString text = codetable::cut_to_size(codetable::apply_rule(rule, value.toString()), size);
    if (text != value.toString())
        rows_->set_field(name, text);
}

// Writes back only texts that differ, and leaves NULL as NULL instead of turning it into an empty
// text. The second trim is needed because the cut can end on a blank: with a size of 3, "AB CD"
// becomes "AB " and then "AB".
void Taddcodetabledialog::tidy_texts()
{
    for (const Control& c : controls_) {
        if (c.field->kind != codetable::EditKind::text || c.field->read_only)
            continue;
        const QVariant value = rows_->field(c.field->field);
        if (value.isNull())
            continue;
        const int index = rows_->field_index(c.field->field);
        const int size = index >= 0 ? rows_->fields().at(index).size : -1;
        // Stored values are trimmed, codes included: a blank before a code
        // would make a second code that reads like the first.
        const QString text =
            codetable::cut_to_size(codetable::apply_rule(c.field->on_leaving, value.toString()).trimmed(), size)
                .trimmed();
        if (text != value.toString())
            rows_->set_field(c.field->field, text);
    }
}

// True also means that the check does not apply, as with an add_only check in change mode. For an
// empty check, a number 0 passes because it is neither NULL nor a string, while a text of blanks
// fails.
bool Taddcodetabledialog::passes(const codetable::Check& check)
{
    if (check.add_only && !add_mode)
        return true;
    const QVariant value = rows_->field(check.field);
    bool failed = false;
    if (check.kind == codetable::Check::Kind::empty) {
        // A number is empty only when NULL (its variant has no text).
        failed = value.isNull()
            || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty());
    } else {
        // A check that cannot run lets the save go on: the unique key still
        // refuses a taken code.
        ServerLink* link = TDataModule1::server_link();
        if (link) {
            DbError error;
            const QSqlDatabase db = link->database(&error);
            if (!error.is_error())
                failed = codetable::code_taken(db, description_, value.toString().trimmed()).value_or(false);
        }
    }
    if (!failed)
        return true;
    refuse(check);
    return false;
}

void Taddcodetabledialog::refuse(const codetable::Check& check)
{
    if (check.information)
        seam::information(this, check.text);
    else
        seam::warning(this, check.text);
    // A field that is disabled, such as the code in change mode, or that has no control gets the
    // message only.
    if (QWidget* field = field_control(check.field); field && field->isEnabled())
        focus_field(field);
}

// The first match wins. With nullptr the caller has no wording for the refusal and falls back to
// the procedure's raw result.
const codetable::Check* Taddcodetabledialog::check_of(codetable::Check::Kind kind, const QString& field) const
{
    for (const codetable::Check& c : description_.checks)
        if (c.kind == kind && c.field.compare(field, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

bool Taddcodetabledialog::save_through_procedure()
{
    const QString result =
        writer_->save_row(add_mode ? DataClass::op_add : DataClass::op_change, *rows_, login().login_userid);
    if (result == Tcodetable_save::result_saved) {
        // The list shows what the server stored; nothing is written from it.
        UnboundEdits in_memory(rows_);
        // The server already holds the row at this point, so a post that fails in memory only
        // drops the local edit and the save still counts as done. in_memory has to live until
        // after the post, or the post would no longer be confined to memory.
        writer_->give_row(*rows_);
        if (!rows_->post())
            rows_->cancel();
        return true;
    }
    // The server makes the editor's own checks again: its refusal reads as
    // the editor's (a code a rival station added meanwhile as a taken one).
    using Kind = codetable::Check::Kind;
    const codetable::Check* check = nullptr;
    if (result == Tcodetable_save::result_taken)
        check = check_of(Kind::taken, writer_->code_field());
    else if (result == Tcodetable_save::result_no_code)
        check = check_of(Kind::empty, writer_->code_field());
    else if (result == Tcodetable_save::result_no_value)
        check = check_of(Kind::empty, writer_->value_field());
    if (check) {
        refuse(*check);
    } else if (result == Tcodetable_save::result_gone) {
        seam::warning(this, Tcodetable_save::text_gone);
    } else {
        report_post_error(result);
    }
    return false;
}

// The texts are tidied before the checks so that these judge what will be stored: a code of three
// blanks is already empty when its check runs. The first failing check ends the save, so the user
// sees one message at a time.
void Taddcodetabledialog::BitBtn_saveClick()
{
    if (!editing())
        return;
    tidy_texts();
    for (const codetable::Check& check : description_.checks)
        if (!passes(check))
            return;
    if (writer_) {
        if (!save_through_procedure())
            return;
    } else {
        // Worked out from the value before the edit, not the current one, which an earlier refused
        // save may already have changed. Repeated attempts thus start from the same state.
        if (description_.sets_isserver)
            rows_->set_field(isserver_field, edited_isserver_state(rows_->old_value(isserver_field).toString()));
        DbError error;
        if (!rows_->post(&error)) {
            report_post_error(error.text);
            return;
        }
    }
    if (!add_mode) {
        accept();
        return;
    }
    // The append must come first, since start_new_row does nothing unless the row is in Insert.
    rows_->append();
    start_new_row();
    focus_code();
}

void Taddcodetabledialog::report_post_error(const QString& error_text)
{
    // A lost link is the link handling's; the row stays in edit either way.
    if (!handle_db_error(this, error_text))
        return;
    // The key's current value is filled into the message, which works because the refused row is
    // still the current one.
    if (!description_.duplicate_text.isEmpty() && error_text.contains(duplicate_word)) {
        seam::error(this, description_.duplicate_text.arg(rows_->field(description_.key).toString()));
        return;
    }
    seam::error(this, error_text);
}

bool Taddcodetabledialog::FormShortCut(const QKeyEvent* key)
{
    if (Taddbasicdialog::FormShortCut(key))
        return true;
    if (!is_enter(key))
        return false;
    // May be null when no widget of the program has the focus; no field matches then and the key
    // stays unhandled.
    QWidget* focus = QApplication::focusWidget();
    for (qsizetype i = 0; i < controls_.size(); ++i) {
        QWidget* field = controls_.at(i).widget;
        // A control made of several widgets can have the focus in an inner one, so a field also
        // counts as focused when it contains the focus widget.
        if (field != focus && !field->isAncestorOf(focus))
            continue;
        bool last = true;
        // Disabled and read-only fields do not count as following ones. If only such fields come
        // after the current one, Enter goes to the save button.
        for (qsizetype j = i + 1; j < controls_.size(); ++j)
            if (controls_.at(j).widget->isEnabled() && (controls_.at(j).widget->focusPolicy() & Qt::TabFocus))
                last = false;
        if (last)
            BitBtn_save->setFocus(Qt::TabFocusReason);
        else
            focusNextChild();
        return true;
    }
    // The focus is outside the fields, for instance on a button, so Enter is left to the usual
    // handling.
    return false;
}

// In add mode this also drops the fresh row that the last successful save appended, so no
// half-filled row stays in the list.
void Taddcodetabledialog::closeEvent(QCloseEvent* event)
{
    if (editing())
        rows_->cancel();
    Taddbasicdialog::closeEvent(event);
}
