/*
 * Lists one customer's pickup places in a modal grid, lets the user maintain them and, in pick
 * mode, copies the current place into the caller's edit boxes. create_for_customer stores the
 * customer code, the pick flag and the boxes before the dialog is shown, because FormShow starts
 * the first query with that code. The place dialog and the delete button both write through
 * save_place, which hands the save the same ADOQuery record set that load_list fills.
 */
#include "jb_base_cust_custchdlg.h"

#include "appclock.h"
#include "bitbtn.h"
#include "custplace_queries.h"
#include "d_jb_base_cust_custch.h"
#include "datagrid.h"
#include "jb_base_cust_custchinsertdlg.h"
#include "loginvalues.h"
#include "recordset.h"
#include "seam.h"
#include "tlinkserver_status.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

bool is_plain_enter(const QKeyEvent* key)
{
    // Qt marks the Enter key of the number pad with KeypadModifier, so that bit is masked out
    // first. Keypad Enter then counts as plain, while Shift+Enter or Ctrl+Enter still has a bit
    // left and does not.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

Tjb_base_cust_custchdialog::Tjb_base_cust_custchdialog(QWidget* parent) : TtabletoolDialog(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);
    resize(760, 460);

    // No quick search in this list.
    Panel7->hide();
    Panel7->setMaximumHeight(0);
    Label106->show();
    Label_count->show();

    DBEh->set_columns({
        {QStringLiteral("clno"), QStringLiteral("客戶代號"), true, 80},
        {QStringLiteral("chname"), QStringLiteral("客戶名稱"), true, 170},
        {QStringLiteral("phone"), QStringLiteral("電話"), true, 110},
        {QStringLiteral("ctc_sale"), QStringLiteral("聯絡人"), true, 90},
        {QStringLiteral("caddr"), QStringLiteral("地址"), true, 280},
        {QStringLiteral("city"), QString(), false},
        {QStringLiteral("state"), QString(), false},
        {QStringLiteral("country"), QString(), false},
        {QStringLiteral("zip"), QString(), false},
        {QStringLiteral("updatedatetime"), QString(), false},
        {QStringLiteral("operator"), QString(), false},
        {QStringLiteral("id"), QString(), false},
    });
    // Key presses arrive at the grid itself but mouse events at its viewport, so the filter has to
    // sit on both.
    DBEh->installEventFilter(this);
    DBEh->viewport()->installEventFilter(this);

    connect(BitBtn_add, &QPushButton::clicked, this, &Tjb_base_cust_custchdialog::BitBtn_addClick);
    connect(BitBtn_edit, &QPushButton::clicked, this, &Tjb_base_cust_custchdialog::BitBtn_editClick);
    connect(BitBtn_delete, &QPushButton::clicked, this, &Tjb_base_cust_custchdialog::BitBtn_deleteClick);
    connect(BitBtn_refresh, &QPushButton::clicked, this, &Tjb_base_cust_custchdialog::BitBtn_refreshClick);
}

Tjb_base_cust_custchdialog::~Tjb_base_cust_custchdialog() = default;

Tjb_base_cust_custchdialog* Tjb_base_cust_custchdialog::create_for_customer(const QString& clno, QLineEdit* contact,
                                                                             QLineEdit* telephone,
                                                                             QLineEdit* address, QLineEdit* name,
                                                                             bool pick)
{
    // Made without a parent, so nothing else deletes it. The boxes are held in QPointer members,
    // which turn null if a box is destroyed while the list is open.
    auto* dialog = new Tjb_base_cust_custchdialog;
    dialog->clno_ = clno;
    dialog->pick_ = pick;
    dialog->contact_box_ = contact;
    dialog->telephone_box_ = telephone;
    dialog->address_box_ = address;
    dialog->name_box_ = name;
    return dialog;
}

void Tjb_base_cust_custchdialog::FormShow()
{
    TtabletoolDialog::FormShow();
    load_list();
    DBEh->setFocus(Qt::OtherFocusReason);
}

void Tjb_base_cust_custchdialog::load_list()
{
    const custplaces::ListQuery query = custplaces::places_query(clno_);
    // The count is written on both outcomes, so a failed reload cannot leave the number of an
    // earlier load standing.
    if (Tlinkserver_status::open_query(this, ADOQuery, query.sql, text_load_failed, query.values))
        Label_count->setText(QString::number(ADOQuery->record_count()));
    else
        Label_count->setText(QStringLiteral("0"));
}

QString Tjb_base_cust_custchdialog::save_place(QWidget* window, int operation, const CustPlace& place)
{
    // The data object is reused, so every field below is assigned on each call; one left out would
    // carry its value over from the previous save.
    if (!place_data_)
        place_data_ = std::make_unique<Tjb_base_cust_custch>();
    Tjb_base_cust_custch& data = *place_data_;
    data.Clno = place.clno;
    data.Chname = place.chname;
    data.Caddr = place.caddr;
    data.Phone = place.phone;
    data.Ctc_Sale = place.ctc_sale;
    data.City = place.city;
    data.State = place.state;
    data.Country = place.country;
    data.Zip = place.zip;
    data.UpdateDatetime = app_now();
    data.operator_ = login().login_userid;
    // An add passes the current row's name too, and a closed or empty list passes an empty string.
    // Changing "North" to "South" sends South in Chname and North in old_name.
    const bool has_row = ADOQuery->is_active() && !ADOQuery->is_empty();
    const QString old_name = has_row ? ADOQuery->field(QStringLiteral("chname")).toString() : QString();
    return data.save(window, operation, true, ADOQuery, old_name);
}

void Tjb_base_cust_custchdialog::run_place_dialog(int mode)
{
    auto* dialog = new Tjb_base_cust_custchinsertdialog(mode, this);
    seam::run_dialog(dialog);
    // Deletion waits for the event loop, so events still queued for the dialog do not meet a freed
    // object.
    dialog->deleteLater();
}

void Tjb_base_cust_custchdialog::BitBtn_addClick()
{
    // An open but empty list is accepted here, unlike for edit and delete, or a customer could not
    // get a first place.
    if (!ADOQuery->is_active())
        return;
    run_place_dialog(Taddbasic_newdialog::mode_add);
}

void Tjb_base_cust_custchdialog::BitBtn_editClick()
{
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    run_place_dialog(Taddbasic_newdialog::mode_edit);
}

void Tjb_base_cust_custchdialog::BitBtn_deleteClick()
{
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    if (seam::ask(this, text_ask_delete, seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    // Only the code and the name are filled for a delete. save_place reads its old name from the
    // same row, so both names are equal.
    CustPlace place;
    place.clno = ADOQuery->field(QStringLiteral("clno")).toString();
    place.chname = ADOQuery->field(QStringLiteral("chname")).toString();
    // A place another station removed first is gone from the server: after
    // the warning it leaves the list too.
    if (save_place(this, DataClass::op_delete, place) == Tjb_base_cust_custch::result_place_gone)
        ADOQuery->remove();
}

void Tjb_base_cust_custchdialog::BitBtn_refreshClick()
{
    load_list();
}

void Tjb_base_cust_custchdialog::DBEhDblClick()
{
    // The double click path in eventFilter calls this without any test of its own, so the
    // conditions have to be checked here.
    if (!pick_ || !ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    // A null box drops just its own value; the remaining boxes are still written.
    const auto put = [this](QLineEdit* box, const char* field) {
        if (box)
            box->setText(ADOQuery->field(QLatin1String(field)).toString());
    };
    put(name_box_, "chname");
    put(telephone_box_, "phone");
    put(address_box_, "caddr");
    put(contact_box_, "ctc_sale");
    accept();
}

bool Tjb_base_cust_custchdialog::eventFilter(QObject* watched, QEvent* event)
{
    // Returning false lets the grid go on with its own handling of the double click.
    if (watched == DBEh->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        DBEhDblClick();
        return false;
    }
    // The event type is tested before the cast to QKeyEvent, which is valid only for key events.
    // Enter is swallowed only when a pick can happen; otherwise it takes the base class's path.
    if (watched == DBEh && event->type() == QEvent::KeyPress && is_plain_enter(static_cast<QKeyEvent*>(event))
        && pick_ && ADOQuery->is_active() && !ADOQuery->is_empty()) {
        DBEhDblClick();
        return true;
    }
    return TtabletoolDialog::eventFilter(watched, event);
}
