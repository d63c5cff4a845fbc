/*
 * Builds the form for one exchange rate and turns what it holds into an ExchValues record that the
 * opening list window stores. On showing, both currency boxes are filled from the cached
 * currencies first, then the fields come either from the list's current row or from the company
 * currency and the login station. The station box keeps a code and a name beside its visible text,
 * and that held pair is what gets saved. Saving stops at the first field that fails its check,
 * asks for confirmation, and resets or closes the form only when the list window reports success.
 */
#include "jb_base_insertexchdlg.h"

#include "appclock.h"
#include "combobox_new.h"
#include "company.h"
#include "d_jb_base_exch.h"
#include "datetimepicker_new.h"
#include "edithelpers.h"
#include "focuscolour.h"
#include "jb_base_exchfrm.h"
#include "link_masterdata.h"
#include "listonly.h"
#include "loginvalues.h"
#include "lookuplaunch.h"
#include "namedcontrol.h"
#include "numberedit.h"
#include "qbuttonedit.h"
#include "recordset.h"
#include "seam.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// One format for the three places that write the rate box, so a loaded, a reset and a retyped rate
// look alike: 1 becomes "1.0000".
QString rate_text(const Decimal& rate)
{
    return rate.to_string(exch_rate::max_decimals);
}

}  // namespace

// A null `list` leaves the form without a data source, and list_ becomes null by itself if the
// list window is destroyed first.
Tjb_base_insertexchdialog::Tjb_base_insertexchdialog(int mode, Tjb_base_exchform* list)
    : Taddbasic_newdialog(mode, caption_suffix, list ? list->ADOQuery : nullptr), list_(list)
{
    setObjectName(QStringLiteral("jb_base_insertexchdialog"));

    auto* grid = new QGridLayout(Panel1);
    grid->setContentsMargins(16, 12, 16, 8);
    int row = 0;
    // The label is taken by reference to the member pointer, so the call also sets Label1 to
    // Label6. The field has to exist before the call, and the order in which fields are made sets
    // the tab order.
    const auto add_row = [&](QLabel*& label, const char* name, const QString& caption, QWidget* field) {
        label = make_control<QLabel>(Panel1, name, caption);
        grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(field, row, 1);
        ++row;
    };

    // Made in tab order.
    ComboBox_kind = make_control<TComboBox_new>(Panel1, "ComboBox_kind");
    ComboBox_kind->addItems({QStringLiteral("2"), QStringLiteral("3")});
    add_row(Label1, "Label1", QStringLiteral("類    型："), ComboBox_kind);
    Label_note = make_control<QLabel>(Panel1, "Label_note", note);
    // add_row has already moved on, so after the first row `row` is 1 and the note lands in row 0,
    // beside the kind.
    grid->addWidget(Label_note, row - 1, 2);
    ButtonEdit_station = make_control<TButtonEdit>(Panel1, "ButtonEdit_station");
    add_row(Label2, "Label2", station_caption, ButtonEdit_station);
    ComboBox_cu_no = make_control<TComboBox_new>(Panel1, "ComboBox_cu_no");
    add_row(Label3, "Label3", QStringLiteral("換算幣別："), ComboBox_cu_no);
    ComboBox_standard_cur = make_control<TComboBox_new>(Panel1, "ComboBox_standard_cur");
    add_row(Label4, "Label4", QStringLiteral("標准幣別："), ComboBox_standard_cur);
    Edit_exch = make_control<tnumberEdit>(Panel1, "Edit_exch");
    add_row(Label5, "Label5", QStringLiteral("匯    率："), Edit_exch);
    DateTimePicker_start = make_control<tdateTimePicker_new>(Panel1, "DateTimePicker_start");
    add_row(Label6, "Label6", QStringLiteral("生效起始日期："), DateTimePicker_start);
    grid->setColumnMinimumWidth(1, 180);
    // The buttons belong to the base dialog and exist before these fields, so they have to be
    // placed explicitly behind the last field in the tab chain.
    setTabOrder(DateTimePicker_start, BitBtn_save);
    setTabOrder(BitBtn_save, BitBtn_close);

    Edit_exch->set_decimals(exch_rate::max_decimals);
    // The number box's key filter would drop a typed comma or blank without
    // a word ("1,5" becoming 15); the save checks the whole text instead.
    Edit_exch->setValidator(nullptr);
    Edit_exch->setMaxLength(30);

    connect(ButtonEdit_station, &TButtonEdit::OnButtonClick, this,
            &Tjb_base_insertexchdialog::ButtonEdit_stationButtonClick);
    connect(Edit_exch, &tnumberEdit::exited, this, &Tjb_base_insertexchdialog::format_rate);
    connect(BitBtn_save, &QPushButton::clicked, this, &Tjb_base_insertexchdialog::BitBtn_saveClick);
}

Tjb_base_insertexchdialog::~Tjb_base_insertexchdialog() = default;

void Tjb_base_insertexchdialog::FormShow()
{
    Taddbasic_newdialog::FormShow();
    Tlink_masterdata binder;
    RecordSet* currencies = nullptr;
    // Without the currency cache the fields stay empty.
    if (!binder.bind(currencies, currency_type)
        || !fill_combo_from_table(ComboBox_cu_no, currencies, true, QStringLiteral("cu_no"),
                                  QStringLiteral("[currency]")))
        return;
    // The second box gets its codes from the first, so both offer the same currencies in the same
    // order.
    QStringList codes;
    for (int i = 0; i < ComboBox_cu_no->count(); ++i)
        codes << ComboBox_cu_no->itemText(i);
    ComboBox_standard_cur->clear();
    ComboBox_standard_cur->addItems(codes);
    // Adding items to an empty combo box selects the first one. Index -1 undoes that, so a
    // currency shows only when it is set below or picked by the user.
    ComboBox_cu_no->setCurrentIndex(-1);
    ComboBox_standard_cur->setCurrentIndex(-1);

    if (mode == mode_edit) {
        fill_from_list();
        focus_field(ComboBox_cu_no);
        return;
    }
    // These defaults are set only on showing. clear_fields() leaves them alone, which is why a run
    // of added rates keeps its kind, station and currencies.
    ComboBox_kind->setCurrentText(QStringLiteral("2"));
    ComboBox_cu_no->setCurrentText(company().company_cur);
    ButtonEdit_station->setText(login().login_station_name);
    // The save reads the held code and name rather than the visible text, so all three are set
    // together.
    ButtonEdit_station->strcurrstano = login().login_station_code;
    ButtonEdit_station->strcurrstation = login().login_station_name;
    clear_fields();
}

void Tjb_base_insertexchdialog::fill_from_list()
{
    if (!DataSource || !DataSource->is_active() || DataSource->is_empty())
        return;
    const auto text = [this](const char* field) { return DataSource->field(QString::fromLatin1(field)).toString(); };
    ComboBox_cu_no->setCurrentText(text("cu_no"));
    // A stored value that gives no Decimal shows as an empty box, not as a zero rate.
    const std::optional<Decimal> rate = Decimal::from_variant(DataSource->field(QStringLiteral("exch")));
    Edit_exch->setText(rate ? rate_text(*rate) : QString());
    ComboBox_standard_cur->setCurrentText(text("standard_cur"));
    DateTimePicker_start->setDate(DataSource->field(QStringLiteral("date_start")).toDate());
    ButtonEdit_station->setText(text("loc_name"));
    ButtonEdit_station->strcurrstano = text("loc_code");
    ButtonEdit_station->strcurrstation = text("loc_name");
    ComboBox_kind->setCurrentText(text("kind"));
}

void Tjb_base_insertexchdialog::clear_fields()
{
    // Runs both when an add form opens and after each saved add. 1 is the neutral rate, and the
    // date takes today from app_now() with the time dropped.
    Edit_exch->setText(rate_text(Decimal::from_int(1)));
    DateTimePicker_start->setDateTime(QDateTime(app_now().date(), QTime(0, 0)));
    if (ComboBox_kind->isEnabled())
        focus_field(ComboBox_kind);
}

void Tjb_base_insertexchdialog::ButtonEdit_stationButtonClick()
{
    // Blanks around the number do not matter, and a kind other than 2 or 3 opens no lookup.
    const QString kind = ComboBox_kind->currentText().trimmed();
    if (kind == QLatin1String("2"))
        pick_into_button_edit(ButtonEdit_station, station_lookup);
    else if (kind == QLatin1String("3"))
        pick_into_button_edit(ButtonEdit_station, customer_lookup);
}

void Tjb_base_insertexchdialog::format_rate()
{
    // Uses the same check as the save, so both accept the same texts. An accepted "1.5" is
    // rewritten as "1.5000"; a refused text is left alone without a message, since the save
    // reports it.
    const exch_rate::Checked checked = exch_rate::check(Edit_exch->text());
    if (checked.rate)
        Edit_exch->setText(rate_text(*checked.rate));
}

void Tjb_base_insertexchdialog::refuse(QWidget* field, const QString& text)
{
    // The warning comes first so that the focus is set after it has been answered. The void result
    // lets the save write `return refuse(...)`.
    seam::warning(this, text);
    if (field->isEnabled())
        focus_field(field);
}

void Tjb_base_insertexchdialog::BitBtn_saveClick()
{
    // What leaving the boxes does, for a save that came without leaving.
    for (TComboBox_new* box : {ComboBox_kind, ComboBox_cu_no, ComboBox_standard_cur})
        check_list_only(box);

    // The box's text says whether a station is chosen; what is saved is the
    // code and name the choice holds, so a text without a held code is no
    // choice either.
    if (ButtonEdit_station->text().trimmed().isEmpty() || ButtonEdit_station->strcurrstano.trimmed().isEmpty())
        return refuse(ButtonEdit_station, Label2->text() + QStringLiteral("不能為空！！！"));
    if (ComboBox_cu_no->currentText().isEmpty())
        return refuse(ComboBox_cu_no, text_no_cu_no);
    if (ComboBox_standard_cur->currentText().isEmpty())
        return refuse(ComboBox_standard_cur, text_no_standard_cur);
    // The checked result is kept and its Decimal is what is saved below, so the text is not parsed
    // a second time.
    const exch_rate::Checked rate = exch_rate::check(Edit_exch->text());
    if (!rate.rate)
        return refuse(Edit_exch, rate.problem);

    if (seam::ask(this, text_ask_save, seam::Yes | seam::No, seam::Yes) != seam::Yes)
        return;
    // Tested after the question and right before use, because the pointer turns null once the list
    // window is gone.
    if (!list_)
        return;

    ExchValues values;
    // The id is read from the list's current row at this moment, not when the form opened, so the
    // list must still stand on the row being changed. An added rate goes out with id 0.
    values.id = mode == mode_edit && DataSource ? DataSource->field(QStringLiteral("id")).toInt() : 0;
    values.kind = ComboBox_kind->currentText();
    values.standard_cur = ComboBox_standard_cur->currentText();
    values.loc_name = ButtonEdit_station->strcurrstation.trimmed();
    values.loc_code = ButtonEdit_station->strcurrstano.trimmed();
    // The rate applies from the start of its day.
    values.date_start = QDateTime(DateTimePicker_start->date(), QTime(0, 0));
    values.exch = *rate.rate;
    values.cu_no = ComboBox_cu_no->currentText();

    // With any result but result_saved the form stays open with its entries, so the user can
    // correct them and save again.
    if (list_->save_exch(this, mode == mode_edit ? DataClass::op_change : DataClass::op_add, values)
        != Tjb_base_exch::result_saved)
        return;
    if (mode == mode_edit) {
        accept();
        return;
    }
    clear_fields();
}
