/*
 * Builds the dialog for one price row, fills it when it is shown and sends it to the window's
 * save_quote_row() on save. The pricing method fixed at construction decides which controls show
 * and which range checks run. A save first tidies the text, then checks the required lists, reads
 * the amounts, checks their ranges and, for weight pricing, the band against the rows of
 * DataSource. The first failure goes through refuse() and ends the save with the input kept.
 * FormShow() and a successful add share clear_fields().
 */
#include "bj_quote_addquote_dlg.h"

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

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

// Only the exact method A counts as priced by weight; B, C or an empty string give the short form.
// Without a window there is no dataset, and BitBtn_saveClick() returns at once.
Tbj_quote_addquote_dialog::Tbj_quote_addquote_dialog(int mode, To_quote_tableForm* window, qint32 quoteno,
                                                     const QString& method)
    : Taddbasic_newdialog(mode, caption_suffix, window ? window->ADOQuery2 : nullptr, QStringLiteral("報價明細")),
      window_(window), quoteno_(quoteno), by_weight_(method == QLatin1String("A"))
{
    setObjectName(QStringLiteral("bj_quote_addquote_dialog"));

    auto* grid = new QGridLayout(Panel1);
    int row = 0;
    const auto add_row = [&](QLabel*& label, const char* name, const QString& caption, QWidget* field) {
        label = make_control<QLabel>(Panel1, name, caption);
        grid->addWidget(label, row, 0, Qt::AlignRight);
        grid->addWidget(field, row, 1);
        ++row;
    };
    const auto amount = [&](tnumberEdit*& edit, const char* name, QLabel*& label, const char* label_name,
                            const QString& caption) {
        edit = make_control<tnumberEdit>(Panel1, name);
        edit->set_decimals(2);
        add_row(label, label_name, caption, edit);
    };

    // Made in tab order.
    Edit_quoteno = make_control<TEdit_new>(Panel1, "Edit_quoteno");
    add_row(Label_quoteno, "Label_quoteno", QStringLiteral("報價檔號"), Edit_quoteno);
    ComboBox_type = make_control<TComboBox_new>(Panel1, "ComboBox_type");
    ComboBox_type->addItems({QString(), QStringLiteral("ALL"), QStringLiteral("DOX"), QStringLiteral("SPX")});
    add_row(Label_type, "Label_type", QStringLiteral("類型"), ComboBox_type);
    ComboBox_dest = make_control<TComboBox_new>(Panel1, "ComboBox_dest");
    add_row(Label_dest, "Label_dest", QStringLiteral("批價區域"), ComboBox_dest);
    Edit_class = make_control<TEdit_new>(Panel1, "Edit_class");
    Edit_class->setMaxLength(20);
    add_row(Label_class, "Label_class", QStringLiteral("貨品類型"), Edit_class);
    amount(Edit_price, "Edit_price", Label_price, "Label_price", QStringLiteral("單價"));
    ComboBox_hub = make_control<TComboBox_new>(Panel1, "ComboBox_hub");
    add_row(Label_hub, "Label_hub", QStringLiteral("路線"), ComboBox_hub);
    amount(Edit_wt_break1, "Edit_wt_break1", Label_wt_break1, "Label_wt_break1", QStringLiteral("起始重量"));
    amount(Edit_wt_break2, "Edit_wt_break2", Label_wt_break2, "Label_wt_break2", QStringLiteral("終止重量"));
    amount(Edit_igram, "Edit_igram", Label_igram, "Label_igram", QStringLiteral("起重"));
    amount(Edit_ngram, "Edit_ngram", Label_ngram, "Label_ngram", QStringLiteral("續重"));
    amount(Edit_iunit, "Edit_iunit", Label_iunit, "Label_iunit", QStringLiteral("起價"));
    amount(Edit_nunit, "Edit_nunit", Label_nunit, "Label_nunit", QStringLiteral("續價"));
    CheckBox_isseal = make_control<QCheckBox>(Panel1, "CheckBox_isseal", QStringLiteral("封頂價格"));
    Edit_sealquote = make_control<tnumberEdit>(Panel1, "Edit_sealquote");
    Edit_sealquote->set_decimals(2);
    grid->addWidget(CheckBox_isseal, row, 0, Qt::AlignRight);
    grid->addWidget(Edit_sealquote, row, 1);
    grid->setColumnMinimumWidth(1, 200);

    // Hidden controls are still filled, read and sent on save, so an amount that does not show
    // must hold a readable number as well.
    if (by_weight_) {
        Edit_price->hide();
        Label_price->hide();
    } else {
        for (QWidget* w : std::initializer_list<QWidget*>{
                 Edit_class, Label_class, ComboBox_hub, Label_hub, Edit_wt_break1, Label_wt_break1, Edit_wt_break2,
                 Label_wt_break2, Edit_igram, Label_igram, Edit_ngram, Label_ngram, Edit_iunit, Label_iunit,
                 Edit_nunit, Label_nunit, CheckBox_isseal, Edit_sealquote})
            w->hide();
        setFixedHeight(short_height);
    }

    connect(BitBtn_save, &QPushButton::clicked, this, &Tbj_quote_addquote_dialog::BitBtn_saveClick);
}

Tbj_quote_addquote_dialog::~Tbj_quote_addquote_dialog() = default;

// The amounts that clear_fields() resets and a save changes from blank to 0. A new amount also
// needs its entry in the lists of fill_from_row() and BitBtn_saveClick().
QList<tnumberEdit*> Tbj_quote_addquote_dialog::amounts() const
{
    return {Edit_wt_break1, Edit_wt_break2, Edit_igram, Edit_ngram, Edit_iunit, Edit_nunit, Edit_sealquote,
            Edit_price};
}

void Tbj_quote_addquote_dialog::FormShow()
{
    Taddbasic_newdialog::FormShow();
    quotefile::fill_from_cache(ComboBox_dest, QStringLiteral("hub_area"));
    quotefile::fill_from_cache(ComboBox_hub, QStringLiteral("hub"), {QString()});
    Edit_quoteno->setEnabled(false);
    Edit_quoteno->setText(QString::number(quoteno_));
    // Every mode but add starts from the current row, so a copy is filled just as an edit is.
    if (mode == mode_add)
        clear_fields();
    else
        fill_from_row();
    focus_field(ComboBox_type);
}

// Used for an empty form and again after each saved add. Type and CheckBox_isseal are not reset,
// so the next row starts with the ones of the last.
void Tbj_quote_addquote_dialog::clear_fields()
{
    ComboBox_dest->setCurrentIndex(-1);
    ComboBox_dest->setEditText(QString());
    Edit_class->clear();
    ComboBox_hub->setCurrentIndex(-1);
    ComboBox_hub->setEditText(QString());
    for (tnumberEdit* edit : amounts())
        edit->setText(QStringLiteral("0.00"));
}

void Tbj_quote_addquote_dialog::fill_from_row()
{
    if (!DataSource || !DataSource->is_active() || DataSource->is_empty())
        return clear_fields();
    const auto text = [this](const char* f) { return DataSource->field(QString::fromLatin1(f)).toString(); };
    ComboBox_type->setCurrentText(text("type"));
    ComboBox_dest->setEditText(text("dest"));
    Edit_class->setText(text("class"));
    ComboBox_hub->setEditText(text("hub"));
    const QList<std::pair<tnumberEdit*, const char*>> fields{
        {Edit_wt_break1, "wt_break1"}, {Edit_wt_break2, "wt_break2"}, {Edit_igram, "igram"},
        {Edit_ngram, "ngram"},         {Edit_iunit, "iunit"},         {Edit_nunit, "nunit"},
        {Edit_sealquote, "sealquote"}, {Edit_price, "price"},
    };
    for (const auto& [edit, field] : fields)
        edit->set_value(Decimal::from_variant(DataSource->field(QString::fromLatin1(field))));
    CheckBox_isseal->setChecked(DataSource->field(QStringLiteral("isseal")).toBool());
}

// Shows the message and then moves to the field, unless it is disabled. It returns nothing, so
// callers write return refuse(...) to stop the save in one statement.
void Tbj_quote_addquote_dialog::refuse(QWidget* field, const QString& text)
{
    seam::warning(this, text);
    if (field->isEnabled())
        focus_field(field);
}

void Tbj_quote_addquote_dialog::BitBtn_saveClick()
{
    // window_ is a QPointer and turns null when the window is destroyed, so a dialog that outlives
    // it saves nothing.
    if (!window_)
        return;
    // Before the list check, so that " dox " is looked at as DOX, the way the list spells it.
    ComboBox_type->setEditText(ComboBox_type->currentText().trimmed().toUpper());
    // What leaving the lists does, for a save that came without leaving them.
    check_list_only(ComboBox_type);
    check_list_only(ComboBox_dest);
    check_list_only(ComboBox_hub);
    Edit_class->setText(Edit_class->text().trimmed());
    // A blank becomes 0 before reading; for weight pricing that 0 is then refused in the amounts
    // that must be above zero.
    for (tnumberEdit* edit : amounts())
        if (edit->text().trimmed().isEmpty())
            edit->setText(QStringLiteral("0"));

    if (ComboBox_type->currentText().isEmpty())
        return refuse(ComboBox_type, text_no_type);
    if (ComboBox_dest->currentText().isEmpty())
        return refuse(ComboBox_dest, text_no_dest);

    // Every amount a plain number of the column's size first.
    const QList<std::tuple<tnumberEdit*, QString, int>> read{
        {Edit_wt_break1, Label_wt_break1->text(), quotefile::weight_digits},
        {Edit_wt_break2, Label_wt_break2->text(), quotefile::weight_digits},
        {Edit_igram, Label_igram->text(), quotefile::weight_digits},
        {Edit_ngram, Label_ngram->text(), quotefile::weight_digits},
        {Edit_iunit, Label_iunit->text(), quotefile::money_digits},
        {Edit_nunit, Label_nunit->text(), quotefile::money_digits},
        {Edit_sealquote, CheckBox_isseal->text(), quotefile::money_digits},
        {Edit_price, Label_price->text(), quotefile::money_digits},
    };
    // v fills in the order of read, and the assignments below pick by position: 0 is wt_break1, 6
    // is sealquote, 7 is price. A new entry in the middle shifts every index after it.
    QList<Decimal> v;
    for (const auto& [edit, label, digits] : read) {
        // A minus sign is let through here so that the range checks below can answer it with the
        // message for that amount.
        const std::optional<Decimal> value = quotefile::parse_signed_amount(edit->text(), digits);
        if (!value)
            return refuse(edit, label + quotefile::text_bad_amount_suffix);
        v << *value;
    }
    QuoteRowValues values;
    values.quoteno = quoteno_;
    values.type = ComboBox_type->currentText();
    values.dest = ComboBox_dest->currentText();
    values.cls = Edit_class->text();
    values.hub = ComboBox_hub->currentText();
    values.wt_break1 = v.at(0);
    values.wt_break2 = v.at(1);
    values.igram = v.at(2);
    values.ngram = v.at(3);
    values.iunit = v.at(4);
    values.nunit = v.at(5);
    values.sealquote = v.at(6);
    values.price = v.at(7);
    values.isseal = CheckBox_isseal->isChecked();

    const Decimal zero = Decimal::from_int(0);
    // Outside weight pricing only the unit price has a range: 0 is accepted, -0.01 is refused. The
    // hidden amounts are sent without one.
    if (!by_weight_) {
        if (values.price < zero)
            return refuse(Edit_price, text_price_negative);
    } else {
        // These must be strictly positive, so 0 is refused and 0.01 passes. The first one that
        // fails, in this order, gives the message.
        const QList<std::tuple<tnumberEdit*, Decimal, QString>> above_zero{
            {Edit_wt_break2, values.wt_break2, text_end_zero}, {Edit_igram, values.igram, text_igram_zero},
            {Edit_ngram, values.ngram, text_ngram_zero},       {Edit_iunit, values.iunit, text_iunit_zero},
            {Edit_nunit, values.nunit, text_nunit_zero},
        };
        for (const auto& [edit, value, text] : above_zero)
            if (!(zero < value))
                return refuse(edit, text);
        // The start weight may be 0, so a first band can run from 0 to, say, 0.50.
        if (values.wt_break1 < zero)
            return refuse(Edit_wt_break1, text_start_negative);
        if (values.sealquote < zero)
            return refuse(Edit_sealquote, text_seal_negative);
        quotefile::BandRow band;
        // An edited row is still in DataSource with its old band, so its id goes along to tell it
        // apart; an added or copied row has no id yet and passes 0.
        band.id = mode == mode_edit && DataSource ? DataSource->field(QStringLiteral("id")).toInt() : 0;
        band.clno = values.clno;
        band.type = values.type;
        band.dest = values.dest;
        band.cls = values.cls;
        band.hub = values.hub;
        band.start = values.wt_break1;
        band.end = values.wt_break2;
        const quotefile::BandCheck check = quotefile::check_band(quotefile::band_rows(DataSource), band);
        // An empty band points to the end weight, any other conflict to the start weight.
        if (check != quotefile::BandCheck::ok)
            return refuse(check == quotefile::BandCheck::empty ? Edit_wt_break2 : Edit_wt_break1,
                          quotefile::band_message(check));
    }

    // Only the string 1 means saved. Any other result leaves the dialog open with the input in
    // place.
    if (window_->save_quote_row(this, mode, values) != QLatin1String("1"))
        return;
    if (mode == mode_add) {
        clear_fields();
        focus_field(ComboBox_type);
        return;
    }
    accept();
}
