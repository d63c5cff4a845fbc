/*
 * Adds a pickup area or changes the list's current one. The constructor builds the fields and
 * fills the station choice; FormShow() then takes the length limits from the record set's columns
 * and either loads the current row or clears the fields. A save trims, checks and asks, then hands
 * the values and that same record set to the form's save_area(), so the list follows the save. The
 * form is held by a guarded pointer, and once it is gone a save does nothing.
 */
#include "jb_base_pickupareainsertdlg.h"

#include "appclock.h"
#include "datetimepicker_new.h"
#include "edit_new.h"
#include "edithelpers.h"
#include "focuscolour.h"
#include "jb_base_pickupareafrm.h"
#include "link_masterdata.h"
#include "loginvalues.h"
#include "namedcontrol.h"
#include "pickuparea_queries.h"
#include "recordset.h"
#include "seam.h"
#include "tlinkserver_status.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

namespace {

// A memo keeps no more than `size` characters: what is typed or pasted
// beyond is dropped, as an edit with a maximum length drops it.
void cut_memo(QPlainTextEdit* memo, int size)
{
    // Runs on each change of the memo, and its own setPlainText() is such a change: the nested
    // call finds the text at the limit and returns, which ends the recursion. With a limit of 5,
    // "abcdefg" becomes "abcde".
    const QString text = memo->toPlainText();
    if (size <= 0 || text.size() <= size)
        return;
    QTextCursor cursor = memo->textCursor();
    // Taken before the text is replaced, because setPlainText() puts the cursor back at the start.
    // The minimum keeps it inside the shortened text: position 7 with a limit of 5 gives 5, while
    // position 3 stays 3.
    const int at = qMin(cursor.position(), size);
    memo->setPlainText(text.left(size));
    cursor = memo->textCursor();
    cursor.setPosition(at);
    memo->setTextCursor(cursor);
}

// Day zero of OLE date numbers; a date-time on this day stands for its time of day alone.
const QDate zero_date(1899, 12, 30);

}  // namespace

// A null form is accepted: the base then gets no record set, which is why FormShow() and
// fill_from_list() test DataSource and the save tests form_.
TJb_Base_PickUpAreadialog::TJb_Base_PickUpAreadialog(int mode, Tjb_base_PickupAreaform* form)
    : Taddbasic_newdialog(mode, caption_suffix, form ? form->ADOQuery : nullptr), form_(form)
{
    setObjectName(QStringLiteral("Jb_Base_PickUpAreadialog"));

    auto* grid = new QGridLayout(Panel1);
    int row = 0;
    // Makes the label, stores it in the member passed by reference and puts it beside a field that
    // must already exist. The row counter is captured by reference, so the calls fill rows 0 to 5
    // in the order they are made.
    const auto add_row = [&](QLabel*& label, const char* name, const QString& caption, QWidget* field) {
        label = make_control<QLabel>(Panel1, name, caption);
        grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(field, row, 1);
        ++row;
    };

    // Made in tab order.
    Edit_PickUpAreaNo = make_control<TEdit_new>(Panel1, "Edit_PickUpAreaNo");
    add_row(Label1, "Label1", QStringLiteral("區域代號"), Edit_PickUpAreaNo);
    Edit_PickUpAreaName = make_control<TEdit_new>(Panel1, "Edit_PickUpAreaName");
    add_row(Label2, "Label2", QStringLiteral("區域名稱"), Edit_PickUpAreaName);
    Time_DateEnd = make_control<tdateTimePicker_new>(Panel1, "Time_DateEnd");
    Time_DateEnd->setCalendarPopup(false);
    Time_DateEnd->setDisplayFormat(QStringLiteral("HH:mm"));
    // Set here and not in clear_fields(), so in add mode a time picked for one area stays for the
    // next.
    Time_DateEnd->setTime(QTime(20, 0));
    add_row(Label3, "Label3", QStringLiteral("截止時間"), Time_DateEnd);
    ComboBox_Loc_Code = make_control<QComboBox>(Panel1, "ComboBox_Loc_Code");
    // Editable because the station is set as text with setEditText(), which needs an edit line.
    // NoInsert keeps a typed code from being added to the choices.
    ComboBox_Loc_Code->setEditable(true);
    ComboBox_Loc_Code->setInsertPolicy(QComboBox::NoInsert);
    add_row(Label4, "Label4", QStringLiteral("所屬站點"), ComboBox_Loc_Code);
    Memo_PickUpAreaAddress = make_control<QPlainTextEdit>(Panel1, "Memo_PickUpAreaAddress");
    // Otherwise Tab would put a tab character into the range instead of moving on to the remark.
    Memo_PickUpAreaAddress->setTabChangesFocus(true);
    Memo_PickUpAreaAddress->setFixedHeight(80);
    add_row(Label5, "Label5", QStringLiteral("區域范圍"), Memo_PickUpAreaAddress);
    Edit_Remark = make_control<TEdit_new>(Panel1, "Edit_Remark");
    add_row(Label6, "Label6", QStringLiteral("備    注"), Edit_Remark);
    grid->setColumnMinimumWidth(1, 260);

    // The limit is read at each change, not when connecting: it is 0, no limit, until FormShow()
    // has measured the column.
    connect(Memo_PickUpAreaAddress, &QPlainTextEdit::textChanged, this,
            [this] { cut_memo(Memo_PickUpAreaAddress, range_size_); });

    // The station cache's codes, the user's own station shown.
    Tlink_masterdata binder;
    RecordSet* stations = nullptr;
    fill_combo(binder, ComboBox_Loc_Code, 1, QStringLiteral("stano"), stations);
    // Comes after the filling, since a combo box selects its first item when it gets one and would
    // overwrite the station.
    ComboBox_Loc_Code->setEditText(login().login_station_code);
    ComboBox_Loc_Code->setEnabled(login().login_station_type == QLatin1String("2"));

    connect(BitBtn_save, &QPushButton::clicked, this, &TJb_Base_PickUpAreadialog::BitBtn_saveClick);
}

TJb_Base_PickUpAreadialog::~TJb_Base_PickUpAreadialog() = default;

void TJb_Base_PickUpAreadialog::FormShow()
{
    Taddbasic_newdialog::FormShow();
    ComboBox_Loc_Code->setEnabled(login().login_station_type == QLatin1String("2"));
    // A closed list has no columns to measure and nothing to mirror a save into, so it is opened
    // here with the no_area() query. This lets an area be added after the list could not be read.
    if (DataSource && !DataSource->is_active()) {
        const pickupareas::Query query = pickupareas::no_area();
        Tlinkserver_status::open_query(this, DataSource, query.sql, QString(), query.values);
    }
    // Tested again because that open can fail too; the limits then stay unset. They are set before
    // the fields are filled below.
    if (DataSource && DataSource->is_active()) {
        limit_to_column(Edit_PickUpAreaNo, DataSource, QStringLiteral("pickupareano"));
        limit_to_column(Edit_PickUpAreaName, DataSource, QStringLiteral("pickupareaname"));
        limit_to_column(Edit_Remark, DataSource, QStringLiteral("remark"));
        range_size_ = column_width(DataSource, QStringLiteral("pickupareaaddress"));
    }

    if (mode == mode_edit) {
        fill_from_list();
        // A change keeps the area's code, so the focus starts at the name, the first field that
        // can take it.
        Edit_PickUpAreaNo->setEnabled(false);
        focus_field(Edit_PickUpAreaName);
    } else {
        clear_fields();
        focus_field(Edit_PickUpAreaNo);
    }
}

// Leaves the station and the cut-off time alone, so several areas of one station can be entered in
// a row without choosing them again.
void TJb_Base_PickUpAreadialog::clear_fields()
{
    Edit_PickUpAreaNo->clear();
    Edit_PickUpAreaName->clear();
    Memo_PickUpAreaAddress->clear();
    Edit_Remark->clear();
}

void TJb_Base_PickUpAreadialog::fill_from_list()
{
    // Without a current row the fields keep what the constructor gave them.
    if (!DataSource || !DataSource->is_active() || DataSource->is_empty())
        return;
    const auto text = [this](const char* field) { return DataSource->field(QString::fromLatin1(field)).toString(); };
    Edit_PickUpAreaNo->setText(text("pickupareano"));
    Edit_PickUpAreaName->setText(text("pickupareaname"));
    Memo_PickUpAreaAddress->setPlainText(text("pickupareaaddress"));
    Edit_Remark->setText(text("remark"));
    ComboBox_Loc_Code->setEditText(text("loc_code"));
    // A null cut-off gives an invalid date-time, and the picker then stays at its 20:00.
    const QDateTime end = DataSource->field(QStringLiteral("dateend")).toDateTime();
    if (end.isValid())
        Time_DateEnd->setTime(end.time());
}

// Seconds are dropped because the picker doesn't show them: a stored 18:30:45 comes back as
// 1899-12-30 18:30:00.
QDateTime TJb_Base_PickUpAreadialog::cut_off() const
{
    const QTime at = Time_DateEnd->time();
    return QDateTime(zero_date, QTime(at.hour(), at.minute()));
}

void TJb_Base_PickUpAreadialog::refuse(QWidget* field, const QString& text)
{
    seam::warning(this, text);
    // A station box that is fixed for this user can't take the focus, so it stays where it was.
    if (field->isEnabled())
        focus_field(field);
}

void TJb_Base_PickUpAreadialog::BitBtn_saveClick()
{
    if (!form_)
        return;
    // The trimmed text is written back into the fields, so the user sees exactly what is saved,
    // and a code of blanks alone becomes empty and is refused below.
    for (TEdit_new* edit : {Edit_PickUpAreaNo, Edit_PickUpAreaName, Edit_Remark})
        edit->setText(edit->text().trimmed());
    Memo_PickUpAreaAddress->setPlainText(Memo_PickUpAreaAddress->toPlainText().trimmed());
    ComboBox_Loc_Code->setEditText(ComboBox_Loc_Code->currentText().trimmed());

    // The checks run in this order and stop at the first empty value, so one warning is shown at a
    // time. Range and remark may stay empty.
    const QString code = Edit_PickUpAreaNo->text();
    const QString name = Edit_PickUpAreaName->text();
    const QString station = ComboBox_Loc_Code->currentText();
    if (code.isEmpty())
        return refuse(Edit_PickUpAreaNo, text_no_code);
    if (name.isEmpty())
        return refuse(Edit_PickUpAreaName, text_no_name);
    if (station.isEmpty())
        return refuse(ComboBox_Loc_Code, text_no_station);
    if (seam::ask(this, text_ask_save, seam::Yes | seam::No, seam::No) != seam::Yes)
        return;

    // The mode doubles as the operation, 1 to add and 2 to change. When the save fails, the dialog
    // stays open with its values for another try.
    if (!form_->save_area(this, mode, login().login_userid, app_now(), Edit_Remark->text(), station, cut_off(),
                          Memo_PickUpAreaAddress->toPlainText(), name, code, DataSource))
        return;
    if (mode == mode_edit) {
        accept();
        return;
    }
    clear_fields();
    focus_field(Edit_PickUpAreaNo);
}
