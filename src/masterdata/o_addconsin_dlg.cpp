/*
 * Edits one consignee in ten boxes, either adding it through the server procedure or writing it
 * into the current row of the caller's list. The constructor builds the boxes and, for a change,
 * copies the row into them; FormShow then takes their length limits from the server. Saving goes
 * through typed_entry and first_missing before add_consignee or change_consignee takes over, and
 * both pass the texts through stored_entry first. box_columns and boxes() run in parallel, so a
 * box added to one needs its column at the same place in the other.
 */
#include "o_addconsin_dlg.h"

#include "appclock.h"
#include "d_insertcosin.h"
#include "datamodule1.h"
#include "focuscolour.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "namedcontrol.h"
#include "o_consinquery.h"
#include "recordset.h"
#include "seam.h"
#include "serverlink.h"
#include "tlinkserver_status.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The column of each box, in the order of To_addconsin_dialog::boxes().
const char* const box_columns[] = {"unifyno", "id",        "consin",  "consinee", "tel",
                                   "cnaddr",  "enconsin1", "enaddr3", "city",     "state"};

// Shift, Ctrl or Alt with Enter does not count, but the keypad flag is masked out, because the
// numeric keypad's Enter arrives with it set.
bool is_enter(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

To_addconsin_dialog::To_addconsin_dialog(bool add, RecordSet* list, QWidget* parent)
    : Taddbasicdialog(parent), add_mode(add), list_(list)
{
    setObjectName(QStringLiteral("o_addconsin_dialog"));
    const QString caption = add_mode ? caption_add : caption_change;
    setWindowTitle(caption);
    // The hint's short part shows over the dialog, its long part in a
    // status bar.
    setToolTip(caption);
    setStatusTip(caption);

    auto* grid = new QGridLayout(Panel1);
    int row = 0;
    // One box per column of the entry, in tab order; `chinese` says whether
    // the box takes Chinese input.
    const auto add_box = [&](QLineEdit*& box, const char* name, const char* label_name, const QString& label,
                             const char* column, bool chinese) {
        box = make_control<QLineEdit>(Panel1, name);
        // A first limit, which stays in force when FormShow cannot read the table or gets no size
        // for the column.
        box->setMaxLength(consignee::column_size(QLatin1String(column)));
        box->setInputMethodHints(chinese ? Qt::ImhNone : Qt::ImhLatinOnly);
        box->setMinimumWidth(260);
        if (label_name)
            grid->addWidget(make_control<QLabel>(Panel1, label_name, label), row, 0, Qt::AlignRight);
        grid->addWidget(box, row++, 1);
    };
    add_box(DBEdit_UNIFYNO, "DBEdit_UNIFYNO", "Label1", QStringLiteral("簡稱/統編："), "unifyno", true);
    add_box(dbedit_clno, "dbedit_clno", "Label2", QStringLiteral("客戶代號："), "id", false);
    add_box(dbEdit_consin, "dbEdit_consin", "Label3", QStringLiteral("收件公司："), "consin", true);
    add_box(dbedit_consinee, "dbedit_consinee", "Label4", QStringLiteral("(*)收件人："), "consinee", true);
    add_box(dbedit_tel, "dbedit_tel", "Label5", QStringLiteral("(*)電話："), "tel", true);
    add_box(dbedit_cnaddr, "dbedit_cnaddr", "Label6", QStringLiteral("地址："), "cnaddr", true);
    add_box(dbedit_enconsin1, "dbedit_enconsin1", "Label7", QStringLiteral("英文公司："), "enconsin1", false);
    add_box(dbedit_enaddr3, "dbedit_enaddr3", "Label8", QStringLiteral("英文地址："), "enaddr3", false);
    add_box(dbedit_recity, "dbedit_recity", nullptr, QString(), "city", false);
    add_box(dbedit_restate, "dbedit_restate", nullptr, QString(), "state", false);

    // A change locks the first two boxes and starts from the row that is current now. With no
    // list, a closed one or an empty one the boxes stay empty, and change_consignee would find
    // nothing to change.
    if (!add_mode) {
        DBEdit_UNIFYNO->setReadOnly(true);
        dbedit_clno->setReadOnly(true);
        if (list_ && list_->is_active() && !list_->is_empty()) {
            const QList<QLineEdit*> all = boxes();
            for (int i = 0; i < all.size(); ++i)
                all.at(i)->setText(list_->field(QLatin1String(box_columns[i])).toString());
        }
    }
    connect(BitBtn_save, &QPushButton::clicked, this, &To_addconsin_dialog::BitBtn_saveClick);
}

To_addconsin_dialog::~To_addconsin_dialog() = default;

To_addconsin_dialog* To_addconsin_dialog::create_for_mode(bool add_mode, RecordSet* list, QWidget* parent)
{
    return new To_addconsin_dialog(add_mode, list, parent);
}

// Also decides which widgets react to Enter and Up: FormShortCut ignores a focus that is not in
// this list.
QList<QLineEdit*> To_addconsin_dialog::boxes() const
{
    return {DBEdit_UNIFYNO, dbedit_clno,      dbEdit_consin,  dbedit_consinee, dbedit_tel,
            dbedit_cnaddr,  dbedit_enconsin1, dbedit_enaddr3, dbedit_recity,   dbedit_restate};
}

consignee::Entry To_addconsin_dialog::typed_entry() const
{
    // Filled by position, so the texts must stand in the order of Entry's members; two swapped
    // ones would still compile and store, say, the phone as the address.
    return {DBEdit_UNIFYNO->text(),   dbedit_clno->text(),    dbEdit_consin->text(), dbedit_consinee->text(),
            dbedit_tel->text(),       dbedit_cnaddr->text(),  dbedit_enconsin1->text(),
            dbedit_enaddr3->text(),   dbedit_recity->text(),  dbedit_restate->text()};
}

void To_addconsin_dialog::FormShow()
{
    Taddbasicdialog::FormShow();
    ADOQuery1_link = TDataModule1::server_link();
    DbError error;
    const QSqlDatabase db = ADOQuery1_link ? ADOQuery1_link->database(&error) : QSqlDatabase();
    // Only the field sizes of the result are used. A size of 0 or less, or a column the result
    // lacks, leaves the constructor's limit in place.
    if (run_select(this, ADOQuery1, db, consignee::column_size_query(), consignee::table)) {
        const QList<QLineEdit*> all = boxes();
        for (int i = 0; i < all.size(); ++i) {
            const int field = ADOQuery1->field_index(QLatin1String(box_columns[i]));
            if (field >= 0 && ADOQuery1->fields().at(field).size > 0)
                all.at(i)->setMaxLength(ADOQuery1->fields().at(field).size);
        }
    }
    // The input mode of each box applies, not a named input method.
    for (QLineEdit* box : boxes())
        box->setProperty(ime_name_property, QString());
    focus_field(add_mode ? DBEdit_UNIFYNO : dbEdit_consin);
}

bool To_addconsin_dialog::FormShortCut(const QKeyEvent* key)
{
    if (Taddbasicdialog::FormShortCut(key))
        return true;
    auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!box || !boxes().contains(box))
        return false;
    if (key->key() == Qt::Key_Up && !(key->modifiers() & Qt::AltModifier)) {
        focusNextPrevChild(false);
        return true;
    }
    if (!is_enter(key))
        return false;
    // The last box names its target, so Enter reaches 保存 whatever stands next in the tab order.
    if (box == dbedit_restate)
        BitBtn_save->setFocus(Qt::TabFocusReason);
    else
        focusNextPrevChild(true);
    return true;
}

void To_addconsin_dialog::refuse(QLineEdit* box, const QString& text)
{
    seam::warning(this, text);
    focus_field(box);
}

void To_addconsin_dialog::BitBtn_saveClick()
{
    // One gap is reported at a time: with customer and consignee filled and the phone empty the
    // answer is Missing::Phone, and the focus goes to dbedit_tel. Nothing has been sent or changed
    // at this point.
    switch (consignee::first_missing(typed_entry())) {
    case consignee::Missing::Customer: return refuse(dbedit_clno, text_no_customer);
    case consignee::Missing::Consignee: return refuse(dbedit_consinee, text_no_consignee);
    case consignee::Missing::Phone: return refuse(dbedit_tel, text_no_phone);
    case consignee::Missing::None: break;
    }
    if (add_mode)
        add_consignee();
    else
        change_consignee();
}

void To_addconsin_dialog::add_consignee()
{
    const consignee::Entry e = consignee::stored_entry(typed_entry(), true);
    // Made at the first add and kept for the following ones, so every parameter is set again
    // below; one left out would keep the previous consignee's value.
    if (!insertconsin_)
        insertconsin_ = std::make_unique<Tinsertcosin>();
    Tinsertcosin& proc = *insertconsin_;
    proc.addorupdate = true;
    proc.clno = e.clno;
    proc.consin = e.consin;
    proc.enconsin1 = e.enconsin1;
    proc.cnaddr = e.cnaddr;
    proc.enaddr3 = e.enaddr3;
    proc.city = e.city;
    proc.state = e.state;
    proc.tel = e.tel;
    proc.consinee = e.consinee;
    proc.unifyno = e.unifyno;
    proc.c1 = login().login_userid;
    const QString result = proc.add_consignee(this);
    // An existing receiver or an unknown customer sends the focus back to the box to correct, with
    // the typed texts kept. A result not named here also leaves the boxes as they are.
    if (result == Tinsertcosin::receiver_exists) {
        focus_field(dbedit_consinee);
    } else if (result == Tinsertcosin::no_customer) {
        focus_field(dbedit_clno);
    } else if (result == Tinsertcosin::saved) {
        // Ready for the next consignee.
        for (QLineEdit* box : boxes())
            box->clear();
        focus_field(DBEdit_UNIFYNO);
    }
}

void To_addconsin_dialog::change_consignee()
{
    RecordSet* list = list_;
    if (!list || !list->is_active() || list->is_empty())
        return;
    const consignee::Entry e = consignee::stored_entry(typed_entry(), false);
    // A row already in Edit is used as it is. When edit() fails, the dialog stays open with the
    // typed texts.
    if (list->state() != RecordSet::State::Edit && !list->edit())
        return;
    // unifyno stays as it is.
    list->set_field(QStringLiteral("id"), e.clno);
    list->set_field(QStringLiteral("consin"), e.consin);
    list->set_field(QStringLiteral("consinee"), e.consinee);
    list->set_field(QStringLiteral("tel"), e.tel);
    list->set_field(QStringLiteral("cnaddr"), e.cnaddr);
    list->set_field(QStringLiteral("enconsin1"), e.enconsin1);
    list->set_field(QStringLiteral("enaddr3"), e.enaddr3);
    list->set_field(QStringLiteral("city"), e.city);
    list->set_field(QStringLiteral("state"), e.state);
    list->set_field(QStringLiteral("update_name"), login().login_userid);
    list->set_field(QStringLiteral("update_date"), app_now());
    DbError error;
    if (!list->post(&error)) {
        // Nothing was stored: the row keeps what it showed.
        list->cancel();
        // A true from handle_db_error means the failure is still to be shown here. The dialog
        // stays open either way, so the typed texts are not lost.
        if (handle_db_error(this, error.text))
            show_db_failure(this, {}, error.text);
        return;
    }
    accept();
}
