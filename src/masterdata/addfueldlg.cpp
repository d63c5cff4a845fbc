/*
 * Edits one fuel-surcharge row of a record set owned elsewhere. The date pickers and the
 * percentage box are unbound: FormShow loads them and BitBtn_saveClick writes them back, while
 * DBEdit_hub is bound to the row's hub column. A save checks the period and the percentage before
 * it writes them, then posts; a failed post goes to report_post_error and leaves the row pending
 * for another try. Whatever is still pending when the dialog receives its close event is cancelled
 * there.
 */
#include "addfueldlg.h"

#include "datetimepicker_new.h"
#include "dbcontrols.h"
#include "dberror.h"
#include "edit_new.h"
#include "focuscolour.h"
#include "fuel_data.h"
#include "linkstate.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"
#include "appclock.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

bool is_enter(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Affects the display only; the row is given QDate values, not formatted text.
const QString fuel_date_format = QStringLiteral("yyyy-MM-dd");

}  // namespace

Taddfueldialog::Taddfueldialog(RecordSet* rows, bool add, QWidget* parent)
    : TdialogForm(parent), add_mode(add), rows_(rows)
{
    const codetable::Description& d = fuel::list_description();
    setObjectName(d.editor_name);
    setWindowTitle(add_mode ? d.caption_add : d.caption_change);

    auto* grid = new QGridLayout(Panel1);
    // Made in tab order.
    Label1 = make_control<QLabel>(Panel1, "Label1", QStringLiteral("起始日期:"));
    DateTimePicker1 = make_control<tdateTimePicker_new>(Panel1, "DateTimePicker1");
    Label2 = make_control<QLabel>(Panel1, "Label2", QStringLiteral("終止日期:"));
    DateTimePicker2 = make_control<tdateTimePicker_new>(Panel1, "DateTimePicker2");
    Label3 = make_control<QLabel>(Panel1, "Label3", QStringLiteral("燃油費:"));
    Edit_percent = make_control<TEdit_new>(Panel1, "Edit_percent");
    Edit_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label_percent_sign = make_control<QLabel>(Panel1, "Label_percent_sign", QStringLiteral("%"));
    Label4 = make_control<QLabel>(Panel1, "Label4", QStringLiteral("路線:"));
    DBEdit_hub = make_control<DbEdit>(Panel1, "DBEdit_hub");
    DBEdit_hub->bind(rows_, QStringLiteral("hub"));
    for (tdateTimePicker_new* picker : {DateTimePicker1, DateTimePicker2})
        picker->setDisplayFormat(fuel_date_format);

    grid->addWidget(Label1, 0, 0);
    grid->addWidget(DateTimePicker1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(DateTimePicker2, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(Edit_percent, 2, 1);
    grid->addWidget(Label_percent_sign, 2, 2);
    grid->addWidget(Label4, 3, 0);
    grid->addWidget(DBEdit_hub, 3, 1);
    // The filter sees Enter before the field does. The casts give the braced list one common
    // element type, which the loop needs.
    for (QWidget* field : {static_cast<QWidget*>(DateTimePicker1), static_cast<QWidget*>(DateTimePicker2),
                           static_cast<QWidget*>(Edit_percent), static_cast<QWidget*>(DBEdit_hub)})
        field->installEventFilter(this);

    BitBtn_save = make_button(this, "BitBtn_save", QStringLiteral("保存"));
    BitBtn_close = make_button(this, "BitBtn_close", QStringLiteral("取消"));
    add_button_row({BitBtn_save, BitBtn_close}, true);
    BitBtn_save->installEventFilter(this);
    connect(BitBtn_save, &QPushButton::clicked, this, &Taddfueldialog::BitBtn_saveClick);
    connect(BitBtn_close, &QPushButton::clicked, this, &Taddfueldialog::BitBtn1Click);
}

Taddfueldialog::~Taddfueldialog() = default;

// True while the current row is appended or changed but not yet posted. Saving uses it to avoid a
// second edit(), closing uses it to decide whether there is something to cancel. A null record set
// gives false.
bool Taddfueldialog::editing() const
{
    return rows_ && (rows_->state() == RecordSet::State::Insert || rows_->state() == RecordSet::State::Edit);
}

// Sets captions, enabled states and contents anew on each showing, so nothing is left over from an
// earlier one.
void Taddfueldialog::FormShow()
{
    TdialogForm::FormShow();
    const codetable::Description& d = fuel::list_description();
    if (add_mode) {
        setWindowTitle(d.caption_add);
        // Taken once, so both pickers get the same day even around midnight.
        const QDate today = app_now().date();
        DateTimePicker1->setDate(today);
        DateTimePicker2->setDate(today);
        DateTimePicker1->setEnabled(true);
        DateTimePicker2->setEnabled(true);
        Edit_percent->clear();
        focus_field(DateTimePicker1);
        return;
    }
    setWindowTitle(d.caption_change);
    if (rows_) {
        DateTimePicker1->setDate(rows_->field(QStringLiteral("date1")).toDate());
        DateTimePicker2->setDate(rows_->field(QStringLiteral("date2")).toDate());
        // A value that cannot be read as a decimal leaves the box empty instead of showing a zero
        // the row does not contain.
        const std::optional<Decimal> percent = Decimal::from_variant(rows_->field(QStringLiteral("percent")));
        Edit_percent->setText(percent ? percent->to_string(fuel::percent_decimals) : QString());
    }
    // A stored period is never moved here.
    DateTimePicker1->setEnabled(false);
    DateTimePicker2->setEnabled(false);
    focus_field(Edit_percent);
}

// A null or disabled field gets the message only. That happens in change mode, where a refused
// period points at a picker that is disabled.
void Taddfueldialog::refuse(const QString& text, QWidget* field)
{
    seam::warning(this, text);
    if (field && field->isEnabled())
        focus_field(field);
}

// Nothing is written into the date and percentage columns until both checks have passed, so
// refused input leaves them as they were.
void Taddfueldialog::BitBtn_saveClick()
{
    // A row that is already appended or in edit is used as it is; otherwise edit() is tried, and
    // if it fails the save ends here without a change.
    if (!rows_ || !rows_->is_active() || (!editing() && !rows_->edit()))
        return;
    const QDate start = DateTimePicker1->date();
    const QDate end = DateTimePicker2->date();
    if (const QString why = fuel::period_refusal(start, end); !why.isEmpty()) {
        refuse(why, DateTimePicker2);
        return;
    }
    // The result carries either a value or the text of the refusal, so the value is tested before
    // it is used.
    const fuel::PercentInput percent = fuel::read_percent(Edit_percent->text());
    if (!percent.value) {
        refuse(percent.refusal, Edit_percent);
        return;
    }
    // Puts the accepted number back in its display form, so a typed "5" becomes "5.00" and the box
    // agrees with the row.
    Edit_percent->setText(percent.value->to_string(fuel::percent_decimals));
    // Read from the row and not from the box, because DBEdit_hub is bound to this column.
    const QString hub = rows_->field(QStringLiteral("hub")).toString().trimmed();
    rows_->set_field(QStringLiteral("date1"), start);
    rows_->set_field(QStringLiteral("date2"), end);
    rows_->set_field(QStringLiteral("percent"), percent.value->to_variant());
    rows_->set_field(QStringLiteral("hub"), hub.isEmpty() ? QVariant() : QVariant(hub));
    DbError error;
    // After a failed post the dialog does not close, so the user can correct the fields and save
    // again.
    if (!rows_->post(&error)) {
        report_post_error(error);
        return;
    }
    accept();
}

void Taddfueldialog::report_post_error(const DbError& error)
{
    // A lost link is the link handling's; the row stays unsaved either way.
    if (!handle_db_error(this, error.text))
        return;
    // A known refusal comes back as a text for the user; an empty one means the error is not
    // recognised, and its own text is shown instead.
    const QString why = fuel::post_refusal(error);
    if (why.isEmpty()) {
        show_db_failure(this, {}, error.text);
        return;
    }
    // In change mode the pickers are disabled, so the percentage is the field that can take the
    // focus.
    refuse(why, add_mode ? static_cast<QWidget*>(DateTimePicker1) : static_cast<QWidget*>(Edit_percent));
}

// Returning true uses Enter up, so it reaches neither the field nor QDialog's own handling, which
// would press the default button. All other events go on to the base class.
bool Taddfueldialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && is_enter(static_cast<QKeyEvent*>(event))) {
        // Enter on 保存 presses it, as on the program's other forms.
        if (watched == BitBtn_save)
            BitBtn_save->click();
        else if (watched == DBEdit_hub)
            BitBtn_save->setFocus(Qt::TabFocusReason);
        else
            focusNextChild();
        return true;
    }
    return TdialogForm::eventFilter(watched, event);
}

void Taddfueldialog::closeEvent(QCloseEvent* event)
{
    // After a successful post the row is no longer in Insert or Edit, so this drops unsaved rows
    // only.
    if (editing())
        rows_->cancel();
    TdialogForm::closeEvent(event);
}
