/*
 * Fills in, checks and hands over the header of one contract, for a new, changed or copied record.
 * The constructor builds the fields, and FormShow then loads or empties them according to the mode
 * inherited from the base dialog. Saving trims the texts, checks them and passes the values to the
 * form; nothing is written to a table here. A result other than result_done leaves the dialog open
 * with its entries, so the user can correct them and save again.
 */
#include "o_addbargain_dlg.h"
#include "mycommon.h"

#include "appclock.h"
#include "combobox_new.h"
#include "d_bargain.h"
#include "datetimepicker_new.h"
#include "edit_new.h"
#include "edithelpers.h"
#include "focuscolour.h"
#include "listonly.h"
#include "lookuplaunch.h"
#include "namedcontrol.h"
#include "numberedit.h"
#include "o_bargainfrm.h"
#include "quotefile_rules.h"
#include "recordset.h"
#include "seam.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Sizes of table bargain.
constexpr int number_width = 20;
// These widths become the fields' maximum lengths, so a longer text can't be typed. The customer
// code shares number_width with the contract number.
constexpr int name_width = 60;
constexpr int remark_width = 100;
// The copy's rate, numeric(9,2).
constexpr int rate_digits = 7;

}  // namespace

// A null form gives the base a null data set, and FormShow then shows an empty dialog. The form is
// held in a QPointer, so the member turns null if the form is destroyed first.
To_addbargain_dialog::To_addbargain_dialog(int mode, To_bargainform* form)
    : Taddbasic_newdialog(mode, caption_suffix, form ? form->ADOQuery1 : nullptr), form_(form)
{
    setObjectName(QStringLiteral("o_addbargain_dialog"));
    customers_ = make_control<RecordSet>(this, "ADOQuery_cust");

    auto* column = new QVBoxLayout(Panel1);
    Panel_old = make_control<QFrame>(Panel1, "Panel_old");
    auto* old = new QGridLayout(Panel_old);
    Edit_oldbargain_no = make_control<TEdit_new>(Panel_old, "Edit_oldbargain_no");
    // Disabled because the source number is only shown; FormShow fills it for a copy, and saving
    // reads it back from here.
    Edit_oldbargain_no->setEnabled(false);
    edit_percent = make_control<tnumberEdit>(Panel_old, "edit_percent");
    edit_percent->set_decimals(2);
    old->addWidget(new QLabel(QStringLiteral("源合同號"), Panel_old), 0, 0, Qt::AlignRight);
    old->addWidget(Edit_oldbargain_no, 0, 1);
    old->addWidget(new QLabel(QStringLiteral("倍    率"), Panel_old), 1, 0, Qt::AlignRight);
    old->addWidget(edit_percent, 1, 1);
    column->addWidget(Panel_old);

    auto* fields = new QWidget(Panel1);
    auto* grid = new QGridLayout(fields);
    int row = 0;
    // Captions go in column 0, fields in column 1 and an optional button in column 2. The lambda
    // advances the shared row itself, so the order of the calls is the order on screen.
    const auto add_row = [&](const QString& caption, QWidget* field, QWidget* extra = nullptr) {
        grid->addWidget(new QLabel(caption, fields), row, 0, Qt::AlignRight);
        grid->addWidget(field, row, 1);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
    };
    Edit_bargain_no = make_control<TEdit_new>(fields, "Edit_bargain_no");
    Edit_bargain_no->setMaxLength(number_width);
    add_row(QStringLiteral("合同編號"), Edit_bargain_no);
    Edit_bargain_name = make_control<TEdit_new>(fields, "Edit_bargain_name");
    Edit_bargain_name->setMaxLength(name_width);
    add_row(QStringLiteral("合同名稱"), Edit_bargain_name);
    edit_bargain_date = make_control<tdateTimePicker_new>(fields, "edit_bargain_date");
    edit_bargain_date->setDisplayFormat(date_format);
    add_row(QStringLiteral("合同日期"), edit_bargain_date);
    edit_clno = make_control<TEdit_new>(fields, "edit_clno");
    edit_clno->setMaxLength(number_width);
    BitBtn_clno = make_button(fields, "BitBtn_clno", QStringLiteral("..."));
    BitBtn_clno->setFixedWidth(28);
    // Without a focus policy a click on the button takes no focus from edit_clno by itself, and
    // the button is no stop in the tab order.
    BitBtn_clno->setFocusPolicy(Qt::NoFocus);
    add_row(QStringLiteral("客戶代號"), edit_clno, BitBtn_clno);
    Edit_chname = make_control<TEdit_new>(fields, "Edit_chname");
    Edit_chname->setEnabled(false);
    add_row(QStringLiteral("客戶名稱"), Edit_chname);
    ComboBox_bargain_type = make_control<TComboBox_new>(fields, "ComboBox_bargain_type");
    ComboBox_bargain_type->addItems({QStringLiteral("AA"), QStringLiteral("BB")});
    add_row(QStringLiteral("批價類別"), ComboBox_bargain_type);
    Edit_remark = make_control<TEdit_new>(fields, "Edit_remark");
    Edit_remark->setMaxLength(remark_width);
    add_row(QStringLiteral("備    注"), Edit_remark);
    grid->setColumnMinimumWidth(1, 220);
    column->addWidget(fields);

    connect(edit_clno, &TEdit_new::exited, this, &To_addbargain_dialog::edit_clnoExit);
    connect(BitBtn_clno, &QPushButton::clicked, this, &To_addbargain_dialog::BitBtn_clnoClick);
    connect(BitBtn_save, &QPushButton::clicked, this, &To_addbargain_dialog::BitBtn_saveClick);
}

To_addbargain_dialog::~To_addbargain_dialog() = default;

// The base runs first, then the copy panel is shown or removed, then the fields are filled. Only
// the change and copy modes read the current row; an inactive or empty data set is treated like an
// add.
void To_addbargain_dialog::FormShow()
{
    Taddbasic_newdialog::FormShow();
    // The rate starts at 1.00, which leaves the prices of a copy as they are. In the other modes
    // the panel is hidden and saving doesn't read this field.
    edit_percent->set_value(Decimal::from_int(1).rescaled(2));
    if (mode == mode_copy) {
        Panel_old->show();
    } else {
        const int height = Panel_old->sizeHint().height();
        Panel_old->hide();
        // The dialog gives up the height of the hidden panel: 400 with a panel of 70 becomes 330.
        // The lower bound of 0 keeps the height from going negative.
        resize(width(), qMax(0, this->height() - height));
    }
    const bool has_row = DataSource && DataSource->is_active() && !DataSource->is_empty();
    if (mode == mode_add || !has_row) {
        clear_fields();
        focus_field(Edit_bargain_no);
        return;
    }
    const auto text = [this](const char* f) { return DataSource->field(QString::fromLatin1(f)).toString(); };
    Edit_bargain_no->setText(text("bargain_no"));
    Edit_bargain_name->setText(text("bargain_name"));
    const QDateTime date = DataSource->field(QStringLiteral("bargain_date")).toDateTime();
    // A missing or invalid date is shown as today, since the picker is given a date in every case.
    // Saving without touching it then passes on today's date.
    edit_bargain_date->setDate(date.isValid() ? date.date() : app_now().date());
    edit_clno->setText(text("clno"));
    Edit_chname->setText(text("chname"));
    ComboBox_bargain_type->setCurrentText(text("bargain_type"));
    Edit_remark->setText(text("remark"));
    // A changed contract keeps its number and kind, so both are locked and the focus goes to the
    // name, the first field still open.
    if (mode == mode_edit) {
        Edit_bargain_no->setEnabled(false);
        ComboBox_bargain_type->setEnabled(false);
        focus_field(Edit_bargain_name);
        return;
    }
    // A copy starts with the source's number in both fields. Edit_bargain_no stays open for the
    // new number, while this one keeps the source for save_contract.
    Edit_oldbargain_no->setText(text("bargain_no"));
    focus_field(edit_percent);
}

// Used when an add is shown and after each added contract. The kind goes back to the first entry,
// "AA", and the date to today, so neither is carried over from the contract before.
void To_addbargain_dialog::clear_fields()
{
    for (TEdit_new* e : {Edit_bargain_no, Edit_bargain_name, edit_clno, Edit_chname, Edit_remark})
        e->clear();
    edit_bargain_date->setDate(app_now().date());
    ComboBox_bargain_type->setCurrentIndex(0);
}

// F4 counts only while edit_clno has the focus; elsewhere it goes to the base with the other keys.
bool To_addbargain_dialog::FormShortCut(const QKeyEvent* key)
{
    if (key->key() == Qt::Key_F4 && QApplication::focusWidget() == edit_clno) {
        BitBtn_clnoClick();
        return true;
    }
    return Taddbasic_newdialog::FormShortCut(key);
}

// A cancelled lookup leaves both fields as they were. A pick sets code and name together, so the
// pair matches without a search of the cache.
void To_addbargain_dialog::BitBtn_clnoClick()
{
    QString code, name;
    if (!pick_code_name(code, name, customer_lookup))
        return;
    edit_clno->setText(code);
    Edit_chname->setText(name);
}

// The name field is disabled, so after typing a code this is the step that brings the name in line
// with it.
void To_addbargain_dialog::edit_clnoExit()
{
    code_to_name_from_cache(edit_clno, Edit_chname, QStringLiteral("cust"), QStringLiteral("station"),
                            QStringLiteral("stano"), customers_);
}

// Warns first and moves the focus afterwards, so the field has it when the message is gone. A
// locked field, such as the kind in a change, gets the message without the focus.
void To_addbargain_dialog::refuse(QWidget* field, const QString& text)
{
    seam::warning(this, text);
    if (field->isEnabled())
        focus_field(field);
}

// The checks stop at the first failure and leave the typed values in place. Only the number, the
// kind and, for a copy, the rate can be refused here.
void To_addbargain_dialog::BitBtn_saveClick()
{
    if (!form_)
        return;
    // Trimming comes before the checks, so a number of blanks alone counts as empty and is
    // refused.
    for (TEdit_new* e : {Edit_bargain_no, Edit_bargain_name, edit_clno, Edit_chname, Edit_remark})
        e->setText(e->text().trimmed());
    // What leaving the kind does, for a save that came without leaving it.
    check_list_only(ComboBox_bargain_type);
    if (Edit_bargain_no->text().isEmpty())
        return refuse(Edit_bargain_no, text_no_number);
    if (ComboBox_bargain_type->currentText().isEmpty())
        return refuse(ComboBox_bargain_type, text_no_kind);
    // Adds and changes pass a rate of 1; only a copy replaces it with the typed one.
    Decimal rate = Decimal::from_int(1);
    if (mode == mode_copy) {
        // The limit of 7 is what numeric(9,2) leaves before the point: 9 digits less 2 decimals. A
        // text that can't be parsed gives no value and is refused.
        const std::optional<Decimal> typed = quotefile::parse_amount(edit_percent->text(), rate_digits);
        if (!typed)
            return refuse(edit_percent, QStringLiteral("倍率") + quotefile::text_bad_amount_suffix);
        rate = *typed;
    }
    // The old number is empty except for a copy. The date goes out with the time 0:00, so no time
    // of day gets into it.
    const QString result = form_->save_contract(
        this, mode, rate, mode == mode_copy ? Edit_oldbargain_no->text() : QString(), Edit_remark->text(),
        ComboBox_bargain_type->currentText(), Edit_chname->text(), edit_clno->text(),
        QDateTime(edit_bargain_date->date(), QTime(0, 0)), Edit_bargain_name->text(), Edit_bargain_no->text());
    if (result != bargain::result_done)
        return;
    // An add keeps the dialog open for the next contract, while a change or a copy is finished and
    // closes with accept().
    if (mode == mode_add) {
        clear_fields();
        focus_field(Edit_bargain_no);
        return;
    }
    accept();
}
