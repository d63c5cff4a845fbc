/*
 * Drives one edit of the network's company row from the moment the dialog is shown until it
 * closes. FormShow loads the row into ADOQuery, and from then on row_open() decides whether 確定 and
 * 取消 have anything to save. One event filter, installed on both buttons and on the fields given to
 * set_fields, catches the keys, and that same list is the order the focus walks. save() runs the
 * heir's hooks, turns the difference between read and current values into one changes text, and
 * posts the row in memory only when the server has accepted it or nothing had changed.
 */
#include "company_rowdlg.h"

#include "companyrow.h"
#include "d_company_save.h"
#include "decimal.h"
#include "focuscolour.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"

#include <QKeyEvent>
#include <QPushButton>

CompanyRowDialog::CompanyRowDialog(QWidget* parent, Texts texts)
    : TdialogForm(parent), texts_(std::move(texts)), save_proc_(std::make_unique<Tcompany_save>())
{
    ADOQuery = new RecordSet(this);
    ADOQuery->setObjectName(QStringLiteral("ADOQuery"));
    BitBtn_ok = make_button(this, "BitBtn_ok", QStringLiteral("確定"));
    BitBtn_cancel = make_button(this, "BitBtn_cancel", QStringLiteral("取消"));
    add_button_row({BitBtn_ok, BitBtn_cancel}, true);
    BitBtn_ok->installEventFilter(this);
    BitBtn_cancel->installEventFilter(this);
    connect(BitBtn_ok, &QPushButton::clicked, this, &CompanyRowDialog::BitBtn_okClick);
    connect(BitBtn_cancel, &QPushButton::clicked, this, &CompanyRowDialog::BitBtn_cancelClick);
}

CompanyRowDialog::~CompanyRowDialog() = default;

bool CompanyRowDialog::row_open() const
{
    // An open query without rows counts as not open, so save() and 取消 treat a missing row just
    // like a failed load.
    return ADOQuery->is_active() && !ADOQuery->is_empty();
}

void CompanyRowDialog::set_fields(const QList<QWidget*>& fields)
{
    fields_ = fields;
    QWidget* previous = nullptr;
    for (QWidget* field : fields_) {
        field->installEventFilter(this);
        if (previous)
            setTabOrder(previous, field);
        previous = field;
    }
    if (previous) {
        setTabOrder(previous, BitBtn_ok);
        setTabOrder(BitBtn_ok, BitBtn_cancel);
    }
}

void CompanyRowDialog::FormShow()
{
    TdialogForm::FormShow();
    DbError error;
    if (!open_company_row(ADOQuery, login().login_network, &error)) {
        // A lost link is dealt with (offline, the question) by the shared
        // handling; anything else is this dialog's own message.
        if (handle_db_error(this, error.text))
            seam::error(this, texts_.load_failed);
        // Each path through FormShow calls row_read once, so an heir can set up its controls for a
        // missing row as well.
        row_read(false);
        return;
    }
    if (ADOQuery->is_empty()) {
        seam::warning(this, texts_.no_row);
        ADOQuery->close();
        row_read(false);
        return;
    }
    row_read(true);
    if (!fields_.isEmpty())
        focus_field(fields_.first());
}

void CompanyRowDialog::focus_next(QWidget* from)
{
    // indexOf gives -1 for a widget that is not in the list; i then starts at 0 and the i > 0 test
    // sends the focus straight to 確定. With three fields and `from` at index 1, only index 2 is
    // tried before the button. Disabled and hidden fields are passed over.
    for (qsizetype i = fields_.indexOf(from) + 1; i > 0 && i < fields_.size(); ++i) {
        QWidget* next = fields_.at(i);
        if (next->isEnabled() && next->isVisible()) {
            focus_field(next);
            return;
        }
    }
    BitBtn_ok->setFocus(Qt::TabFocusReason);
}

void CompanyRowDialog::focus_previous(QWidget* from)
{
    // From the first field i starts at -1, and from an unlisted widget at -2, so the loop is not
    // entered and the focus stays where it is.
    for (qsizetype i = fields_.indexOf(from) - 1; i >= 0; --i) {
        QWidget* previous = fields_.at(i);
        if (previous->isEnabled() && previous->isVisible()) {
            focus_field(previous);
            return;
        }
    }
}

bool CompanyRowDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return TdialogForm::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (auto* button = qobject_cast<QPushButton*>(watched)) {
        if (enter && (button == BitBtn_ok || button == BitBtn_cancel)) {
            button->click();
            return true;
        }
        return TdialogForm::eventFilter(watched, event);
    }
    auto* field = qobject_cast<QWidget*>(watched);
    if (!field || !fields_.contains(field))
        return TdialogForm::eventFilter(watched, event);
    if (enter) {
        if (!enter_pressed(field))
            focus_next(field);
        // The key is consumed whether the heir or focus_next dealt with it; passed on, Enter could
        // reach the dialog, where Qt presses the default button.
        return true;
    }
    // Alt+Down goes through to the control, because that is the key that opens a combo box's list.
    if (key->key() == Qt::Key_Down && !(key->modifiers() & Qt::AltModifier)) {
        focus_next(field);
        return true;
    }
    if (key->key() == Qt::Key_Up && !(key->modifiers() & Qt::AltModifier)) {
        focus_previous(field);
        return true;
    }
    return TdialogForm::eventFilter(watched, event);
}

void CompanyRowDialog::tidy_changed_values()
{
    const QList<FieldDef>& fields = ADOQuery->fields();
    for (int i = 0; i < fields.size(); ++i) {
        // The row's numbers are never NULL: an emptied number is 0.
        if (fields.at(i).kind == FieldKind::Decimal) {
            if (ADOQuery->field(i).isNull())
                ADOQuery->set_field(i, Decimal::from_int(0).to_variant());
            continue;
        }
        if (fields.at(i).kind != FieldKind::Text)
            continue;
        const QVariant value = ADOQuery->field(i);
        // Texts the user left alone are skipped, so outer blanks already stored on the server do
        // not become a change of their own.
        if (value.isNull() || value == ADOQuery->old_value(fields.at(i).name))
            continue;
        const QString text = value.toString();
        if (text.trimmed() != text)
            ADOQuery->set_field(i, text.trimmed());
    }
}

bool CompanyRowDialog::save()
{
    if (!row_open() || !check_before_save())
        return false;
    // edit() is called only from Browse: after a refused save the row is still in edit mode, and
    // the next 確定 simply goes on with it.
    if (ADOQuery->state() == RecordSet::State::Browse && !ADOQuery->edit())
        return false;
    before_post();
    // Must run before changes_of, which compares what is in the row: " ABC " typed over "ABC" is
    // trimmed back to "ABC" and gives no change.
    tidy_changed_values();
    const QString changes = Tcompany_save::changes_of(*ADOQuery);
    // With no changed column the server is not called, but the row is still posted, the note shown
    // and the dialog closed.
    if (changes != QLatin1String("{}")) {
        save_proc_->network = ADOQuery->field(QStringLiteral("network")).toString();
        save_proc_->changes = changes;
        DbError error;
        const std::optional<int> result = save_proc_->run(&error);
        // The row stays in edit mode with what the user typed: nothing of
        // it is lost, and 取消 still leaves without saving.
        if (!result) {
            if (handle_db_error(this, error.text))
                show_db_failure(this, QStringLiteral("保存失敗！！！"), error.text);
            return false;
        }
        if (*result == Tcompany_save::changed_meanwhile) {
            seam::error(this, QStringLiteral("保存失敗！！！公司資料已被其他用戶修改，請關閉本窗口後重新打開！！！"));
            return false;
        }
        if (*result == Tcompany_save::not_allowed) {
            seam::error(this, QStringLiteral("保存失敗！！！你沒有修改公司資料的權限！！！"));
            return false;
        }
        if (*result == Tcompany_save::no_row) {
            seam::error(this, QStringLiteral("保存失敗！！！") + texts_.no_row);
            return false;
        }
    }
    // The row in memory now holds what the server holds.
    ADOQuery->post();
    seam::information(this, texts_.saved);
    accept();
    return true;
}

void CompanyRowDialog::BitBtn_okClick()
{
    save();
}

void CompanyRowDialog::BitBtn_cancelClick()
{
    if (row_open()) {
        if (seam::ask(this, texts_.save_question) == seam::Yes) {
            save();
            // When save() refuses or fails, the dialog stays open with the user's input, since
            // reject() is not reached.
            return;
        }
        ADOQuery->cancel();
    }
    reject();
}
