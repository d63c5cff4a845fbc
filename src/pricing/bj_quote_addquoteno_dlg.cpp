/*
 * Enters or changes the header of a quote file. FormShow() either loads the current row of
 * DataSource or starts empty; a save trims the text, checks the required fields, reads number and
 * price and calls the window's save_quote_file(). A failed check ends the save with a warning and
 * the focus on its field, and only the result 1 counts as saved. An edit then closes the dialog,
 * while other modes empty it for the next file.
 */
#include "bj_quote_addquoteno_dlg.h"

#include "combobox_new.h"
#include "edit_new.h"
#include "focuscolour.h"
#include "listonly.h"
#include "namedcontrol.h"
#include "numberedit.h"
#include "o_quote_tablefrm.h"
#include "quotefile_rules.h"
#include "quotefile_widgets.h"
#include "recordset.h"
#include "seam.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

Tbj_quote_addquoteno_dialog::Tbj_quote_addquoteno_dialog(int mode, To_quote_tableForm* window)
    : Taddbasic_newdialog(mode, caption_suffix, window ? window->ADOQuery1 : nullptr, QStringLiteral("新增報價檔")),
      window_(window)
{
    setObjectName(QStringLiteral("bj_quote_addquoteno_dialog"));

    auto* grid = new QGridLayout(Panel1);
    int row = 0;
    const auto add_row = [&](QLabel*& label, const char* name, const QString& caption, QWidget* field) {
        label = make_control<QLabel>(Panel1, name, caption);
        grid->addWidget(label, row, 0, Qt::AlignRight);
        grid->addWidget(field, row, 1);
        ++row;
    };
    edit_quoteno = make_control<tnumberEdit>(Panel1, "edit_quoteno");
    edit_quoteno->set_decimals(0);
    // Eight characters hold at most 99999999, which fits a qint32.
    edit_quoteno->setMaxLength(8);
    add_row(Label1, "Label1", QStringLiteral("報價檔號"), edit_quoteno);
    Edit_quotename = make_control<TEdit_new>(Panel1, "Edit_quotename");
    Edit_quotename->setMaxLength(30);
    add_row(Label2, "Label2", QStringLiteral("報價檔名稱"), Edit_quotename);
    ComboBox_quotetype = make_control<TComboBox_new>(Panel1, "ComboBox_quotetype");
    ComboBox_quotetype->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // A is preselected here and not again later, as clear_fields() leaves the method alone.
    ComboBox_quotetype->setCurrentIndex(0);
    add_row(Label3, "Label3", QStringLiteral("批價算法"), ComboBox_quotetype);
    Edit_price = make_control<tnumberEdit>(Panel1, "Edit_price");
    Edit_price->set_decimals(2);
    add_row(Label4, "Label4", QStringLiteral("單價"), Edit_price);
    ComboBox_quote_area = make_control<TComboBox_new>(Panel1, "ComboBox_quote_area");
    add_row(Label5, "Label5", QStringLiteral("分區方法"), ComboBox_quote_area);
    Edit_remark = make_control<TEdit_new>(Panel1, "Edit_remark");
    Edit_remark->setMaxLength(60);
    add_row(Label6, "Label6", QStringLiteral("備注"), Edit_remark);
    grid->setColumnMinimumWidth(1, 220);

    connect(BitBtn_save, &QPushButton::clicked, this, &Tbj_quote_addquoteno_dialog::BitBtn_saveClick);
}

Tbj_quote_addquoteno_dialog::~Tbj_quote_addquoteno_dialog() = default;

void Tbj_quote_addquoteno_dialog::FormShow()
{
    Taddbasic_newdialog::FormShow();
    quotefile::fill_from_cache(ComboBox_quote_area, QStringLiteral("quote_area"));
    quotefile::limit_to_column(Edit_quotename, DataSource, QStringLiteral("quotename"));
    quotefile::limit_to_column(Edit_remark, DataSource, QStringLiteral("remark"));
    // Only an edit with a current row takes this branch; everything else gets the empty form
    // below, with number and method open for input.
    if (mode == mode_edit && DataSource && DataSource->is_active() && !DataSource->is_empty()) {
        edit_quoteno->setEnabled(false);
        ComboBox_quotetype->setEnabled(false);
        const auto text = [this](const char* f) { return DataSource->field(QString::fromLatin1(f)).toString(); };
        edit_quoteno->setText(text("quoteno"));
        Edit_quotename->setText(text("quotename"));
        ComboBox_quotetype->setCurrentText(text("quotetype"));
        const std::optional<Decimal> price = Decimal::from_variant(DataSource->field(QStringLiteral("price")));
        Edit_price->set_value(price);
        ComboBox_quote_area->setEditText(text("quote_area"));
        Edit_remark->setText(text("remark"));
        focus_field(Edit_quotename);
        return;
    }
    clear_fields();
    focus_field(edit_quoteno);
}

// Leaves the method and quote_area as chosen, so several files of one kind can be added in a row.
// The price becomes blank, which a save reads as 0.
void Tbj_quote_addquoteno_dialog::clear_fields()
{
    edit_quoteno->clear();
    Edit_quotename->clear();
    Edit_price->clear();
    Edit_remark->clear();
}

// An edit has number and method disabled, and a disabled widget cannot take the focus, so the
// message alone must do for them.
void Tbj_quote_addquoteno_dialog::refuse(QWidget* field, const QString& text)
{
    seam::warning(this, text);
    if (field->isEnabled())
        focus_field(field);
}

void Tbj_quote_addquoteno_dialog::BitBtn_saveClick()
{
    // window_ turns null by itself when the window is destroyed; there is then nothing to save
    // through.
    if (!window_)
        return;
    if (Edit_price->text().trimmed().isEmpty())
        Edit_price->setText(QStringLiteral("0"));
    // Trimmed before the checks, so a number of blanks only counts as missing and " 12 " is read
    // as 12.
    for (QLineEdit* edit : std::initializer_list<QLineEdit*>{edit_quoteno, Edit_quotename, Edit_remark})
        edit->setText(edit->text().trimmed());
    // What leaving the lists does, for a save that came without leaving them.
    check_list_only(ComboBox_quotetype);
    check_list_only(ComboBox_quote_area);

    // Missing input is reported before malformed input: an empty quote_area is named first even if
    // the number is unreadable. An empty name or remark is let through.
    if (edit_quoteno->text().isEmpty())
        return refuse(edit_quoteno, text_no_number);
    if (ComboBox_quotetype->currentText().isEmpty())
        return refuse(ComboBox_quotetype, text_no_method);
    if (ComboBox_quote_area->currentText().isEmpty())
        return refuse(ComboBox_quote_area, text_no_scheme);
    const std::optional<qint32> number = quotefile::parse_file_number(edit_quoteno->text());
    if (!number)
        return refuse(edit_quoteno, Label1->text() + quotefile::text_bad_file_number_suffix);
    // No range check follows, so parse_amount() alone decides which prices are accepted.
    const std::optional<Decimal> price = quotefile::parse_amount(Edit_price->text(), quotefile::money_digits);
    if (!price)
        return refuse(Edit_price, Label4->text() + quotefile::text_bad_amount_suffix);

    // The last two arguments are fixed at 0; the dialog has no fields for them.
    const QString result = window_->save_quote_file(this, mode, *number, Edit_quotename->text(),
                                                    ComboBox_quotetype->currentText(), *price,
                                                    ComboBox_quote_area->currentText(), Edit_remark->text(), 0,
                                                    Decimal::from_int(0));
    if (result != QLatin1String("1"))
        return;
    if (mode == mode_edit) {
        accept();
        return;
    }
    clear_fields();
    focus_field(edit_quoteno);
}
