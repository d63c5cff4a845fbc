/*
 * Builds and runs the courier editor for both adding and changing. FormShow prepares the station
 * and pickup-area lists, sets the length limits and then fills the fields from the list's current
 * row or with defaults. BitBtn_saveClick normalises the input, gathers it into a CourierValues and
 * hands it to the list window's save_sector, which answers "1" when it saved. DataSource is used
 * for reading the current row and the column sizes, while list_ is the way to save. After a save,
 * an add starts over with some fields kept and a change closes the dialog.
 */
#include "jb_base_addsectordlg.h"

#include "combobox_new.h"
#include "datamodule_m.h"
#include "dblookupcomboboxehdrop.h"
#include "courier_queries.h"
#include "edit_new.h"
#include "focuscolour.h"
#include "jb_base_sectorfrm.h"
#include "listonly.h"
#include "localcache.h"
#include "loginvalues.h"
#include "namedcontrol.h"
#include "numberedit.h"
#include "recordset.h"
#include "seam.h"
#include "tlinkserver_status.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The edit takes no more characters than the list's column holds.
void limit_to_column(QLineEdit* edit, const RecordSet* list, const QString& column)
{
    // No list or an unknown column gives -1, and the edit keeps its own limit. A size of 0 is
    // skipped too, since a maximum length of 0 would block all typing. A column of size 10 allows
    // 10 characters.
    const int index = list ? list->field_index(column) : -1;
    if (index >= 0 && list->fields().at(index).size > 0)
        edit->setMaxLength(list->fields().at(index).size);
}

// Shows `code` in the box: its row when the list has it, else the code as
// it is, so that a code the cache lacks is still seen (and sent).
void show_code(TDBLookupComboboxEhDrop* box, const QString& code)
{
    // An empty code is passed as a null key, not as an empty string to be looked up.
    box->set_key_value(code.isEmpty() ? QVariant() : QVariant(code));
    if (box->currentText().isEmpty())
        box->setEditText(code);
}

// toInt gives 0 for empty or non-numeric text. With the 9-digit limit set in the constructor the
// largest value is 999999999, below the 32-bit maximum of 2147483647.
qint32 quote_file(const tnumberEdit* edit)
{
    return edit->text().trimmed().toInt();
}

}  // namespace

// The list may be null: the base class then gets no record set, list_text returns empty strings
// and BitBtn_saveClick does nothing.
Tjb_base_addsectordialog::Tjb_base_addsectordialog(int mode, Tjb_base_sectorform* list)
    : Taddbasic_newdialog(mode, caption_suffix, list ? list->ADOQuery : nullptr), list_(list)
{
    setObjectName(QStringLiteral("jb_base_addsectordialog"));

    auto* grid = new QGridLayout(Panel1);
    int row = 0;
    // Takes the label by reference so that the member pointer is set, and moves the shared row
    // counter on by one. The field is made before each call; labels take no focus, so they do not
    // disturb the tab order.
    const auto add_row = [&](QLabel*& label, const char* name, const QString& caption, QWidget* field) {
        label = make_control<QLabel>(Panel1, name, caption);
        grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(field, row, 1);
        ++row;
    };

    // Made in tab order.
    Edit_member = make_control<TEdit_new>(Panel1, "Edit_member");
    add_row(Label1, "Label1", QStringLiteral("外務代號"), Edit_member);
    Edit_name = make_control<TEdit_new>(Panel1, "Edit_name");
    add_row(Label2, "Label2", QStringLiteral("姓名"), Edit_name);
    DBLookup_loc_code = make_control<TDBLookupComboboxEhDrop>(Panel1, "DBLookup_loc_code");
    add_row(Label3, "Label3", QStringLiteral("所屬站點"), DBLookup_loc_code);
    ComboBox_group = make_control<TComboBox_new>(Panel1, "ComboBox_group");
    // The empty first entry stands for no choice, which BitBtn_saveClick refuses.
    ComboBox_group->addItems({QString(), QStringLiteral("外務"), QStringLiteral("業務")});
    add_row(Label4, "Label4", QStringLiteral("類型"), ComboBox_group);
    Edit_phone = make_control<TEdit_new>(Panel1, "Edit_phone");
    add_row(Label5, "Label5", QStringLiteral("電話"), Edit_phone);
    Edit_inp_iunit = make_control<tnumberEdit>(Panel1, "Edit_inp_iunit");
    add_row(Label6, "Label6", QStringLiteral("收件報價檔"), Edit_inp_iunit);
    Edit_inp_nunit = make_control<tnumberEdit>(Panel1, "Edit_inp_nunit");
    add_row(Label7, "Label7", QStringLiteral("派件報價檔"), Edit_inp_nunit);
    Memo_area = make_control<QPlainTextEdit>(Panel1, "Memo_area");
    // Without this, Tab would put a tab character into the memo and not move on to the next field.
    Memo_area->setTabChangesFocus(true);
    Memo_area->setFixedHeight(70);
    add_row(Label8, "Label8", QStringLiteral("收件區域"), Memo_area);
    DBLookup_pickuparea = make_control<TDBLookupComboboxEhDrop>(Panel1, "DBLookup_pickuparea");
    add_row(Label9, "Label9", QStringLiteral("所屬區域"), DBLookup_pickuparea);
    grid->setColumnMinimumWidth(1, 220);

    for (tnumberEdit* number : {Edit_inp_iunit, Edit_inp_nunit}) {
        number->set_decimals(0);
        // A quote-file number, well inside an integer.
        number->setMaxLength(9);
    }

    DBLookup_loc_code->set_key_field(QStringLiteral("stano"));
    DBLookup_loc_code->set_list_field(QStringLiteral("stano"));
    // The station rows belong to the data module and are shared, whereas the pickup areas below
    // get a record set of the dialog's own. Without the module the box has no list, and
    // chosen_code falls back to the text in it.
    if (TDataModule_m* module = TDataModule_m::instance())
        DBLookup_loc_code->set_list_source(&module->ADOQuery_stat1);
    ADOQuery_pickuparea = make_control<RecordSet>(this, "ADOQuery_pickuparea");
    DBLookup_pickuparea->set_list_source(ADOQuery_pickuparea);
    DBLookup_pickuparea->set_key_field(QStringLiteral("pickupareano"));
    DBLookup_pickuparea->set_list_field(QStringLiteral("pickupareano"));

    connect(BitBtn_save, &QPushButton::clicked, this, &Tjb_base_addsectordialog::BitBtn_saveClick);
}

Tjb_base_addsectordialog::~Tjb_base_addsectordialog() = default;

QString Tjb_base_addsectordialog::list_text(const char* field) const
{
    return DataSource ? DataSource->field(QString::fromLatin1(field)).toString() : QString();
}

void Tjb_base_addsectordialog::FormShow()
{
    Taddbasic_newdialog::FormShow();
    if (TDataModule_m* module = TDataModule_m::instance()) {
        RecordSet* stations = &module->ADOQuery_stat1;
        // The station set is shared, so a filter may still be on it; clearing it brings all its
        // rows back for the lookup. Only a closed set has to be opened from the local cache.
        if (stations->is_active())
            stations->clear_filter();
        else
            open_local_cache(stations, QStringLiteral("stat"));
    }
    // Only station type "2" can choose a station. For others the box stays on the code put in
    // below, either the courier's stored one or the user's own.
    DBLookup_loc_code->setEnabled(login().login_station_type == QLatin1String("2"));
    // The server's pickup areas as they are now.
    ADOQuery_pickuparea->close();
    Tlinkserver_status::open_query(this, ADOQuery_pickuparea, couriers::pickup_area_sql(), QString());

    // Set before the fields are filled, because setMaxLength also cuts text that is already there.
    limit_to_column(Edit_member, DataSource, QStringLiteral("member"));
    limit_to_column(Edit_name, DataSource, QStringLiteral("name"));
    limit_to_column(Edit_phone, DataSource, QStringLiteral("phone"));

    if (mode == mode_edit) {
        Edit_member->setEnabled(false);
        fill_from_list();
        focus_field(Edit_name);
    } else {
        // A new courier starts with the user's own station. clear_fields does not move the focus,
        // so its callers set it afterwards.
        clear_fields();
        show_code(DBLookup_loc_code, login().login_station_code);
        focus_field(Edit_member);
    }
}

void Tjb_base_addsectordialog::fill_from_list()
{
    Edit_member->setText(list_text("member"));
    Edit_name->setText(list_text("name"));
    // Both lookup boxes go through show_code, so a stored code that is missing from the loaded
    // rows still shows and is not lost at the next save.
    show_code(DBLookup_loc_code, list_text("loc_code"));
    ComboBox_group->setCurrentText(list_text("group"));
    Edit_phone->setText(list_text("phone"));
    Edit_inp_iunit->setText(list_text("inp_iunit"));
    Edit_inp_nunit->setText(list_text("inp_nunit"));
    Memo_area->setPlainText(list_text("area"));
    show_code(DBLookup_pickuparea, list_text("pickuparea"));
}

void Tjb_base_addsectordialog::clear_fields()
{
    Edit_member->clear();
    Edit_name->clear();
    Edit_phone->clear();
    Memo_area->clear();
}

QString Tjb_base_addsectordialog::chosen_code(TDBLookupComboboxEhDrop* box)
{
    // Example: with "A01" stored, a typed " a01 " is trimmed, matches without regard to case and
    // returns "A01". The first matching row wins. With no match, no open list or no such key
    // column, the trimmed text itself is returned.
    const QString text = box->currentText().trimmed();
    const RecordSet* rows = box->list_source();
    if (text.isEmpty() || !rows || !rows->is_active())
        return text;
    const int key = rows->field_index(box->key_field());
    for (int row = 0; key >= 0 && row < rows->record_count(); ++row) {
        const QString code = rows->value(row, key).toString().trimmed();
        if (code.compare(text, Qt::CaseInsensitive) == 0)
            return code;
    }
    return text;
}

void Tjb_base_addsectordialog::refuse(QWidget* field, const QString& text)
{
    seam::warning(this, text);
    // The courier code is disabled in change mode, and the station box for most station types;
    // such a field gets no focus.
    if (field->isEnabled())
        focus_field(field);
}

void Tjb_base_addsectordialog::BitBtn_saveClick()
{
    // list_ is a QPointer and turns null once the list window is destroyed; there is then nothing
    // to save through.
    if (!list_)
        return;
    for (TEdit_new* edit : {Edit_member, Edit_name, Edit_phone})
        edit->setText(edit->text().trimmed());
    DBLookup_pickuparea->setEditText(DBLookup_pickuparea->currentText().trimmed());
    // What leaving 類型 does, for a save that came without leaving it.
    check_list_only(ComboBox_group);

    // Read only after the trimming and the list check above, so the tests below see the same text
    // that is sent.
    CourierValues values;
    values.member = Edit_member->text();
    values.name = Edit_name->text();
    values.loc_code = chosen_code(DBLookup_loc_code);
    values.group = ComboBox_group->currentText();
    // The checks run in tab order and stop at the first empty field, so one click gives at most
    // one warning.
    if (values.member.isEmpty())
        return refuse(Edit_member, text_no_member);
    if (values.name.isEmpty())
        return refuse(Edit_name, text_no_name);
    if (values.loc_code.isEmpty())
        return refuse(DBLookup_loc_code, text_no_station);
    if (values.group.isEmpty())
        return refuse(ComboBox_group, text_no_group);
    // An empty number is turned into a visible "0". This comes after the required fields are
    // checked, so a refused save leaves the number fields as they were.
    for (tnumberEdit* number : {Edit_inp_iunit, Edit_inp_nunit}) {
        if (number->text().trimmed().isEmpty())
            number->setText(QStringLiteral("0"));
    }
    values.phone = Edit_phone->text();
    values.inp_iunit = quote_file(Edit_inp_iunit);
    values.inp_nunit = quote_file(Edit_inp_nunit);
    // Stored trimmed, so the list shows it so.
    values.area = Memo_area->toPlainText().trimmed();
    // The pickup area is optional: there is no check for it, and an empty box is sent as an empty
    // code.
    values.pickuparea = chosen_code(DBLookup_pickuparea);

    // Any answer other than "1" keeps the dialog open with the entries in place, so the user can
    // correct them and save again.
    if (list_->save_sector(this, mode, values) != QLatin1String("1"))
        return;
    if (mode == mode_edit) {
        accept();
        return;
    }
    // The type, station, quote files and pickup area stay for the next courier; only the fields
    // emptied by clear_fields have to be typed again.
    clear_fields();
    focus_field(Edit_member);
}
