/*
 * Edits one pickup place in four text boxes and saves it through the list dialog that opened it.
 * FormShow takes the length limits from the list's record set and, for a change, the texts of its
 * current row. BitBtn_saveClick trims, checks and asks, then passes a CustPlace to the list's
 * save_place, and only a result of result_saved clears the boxes or closes the dialog.
 */
#include "jb_base_cust_custchinsertdlg.h"

#include "d_jb_base_cust_custch.h"
#include "edit_new.h"
#include "edithelpers.h"
#include "jb_base_cust_custchdlg.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>

namespace {

// The width of a text column of the list, or 0 when it has none.
}  // namespace

// The list may be null, in which case the base class gets no record set. The member is a QPointer,
// so later uses test it again in case the list has been destroyed meanwhile.
Tjb_base_cust_custchinsertdialog::Tjb_base_cust_custchinsertdialog(int mode, Tjb_base_cust_custchdialog* list)
    : Taddbasic_newdialog(mode, caption_suffix, list ? list->ADOQuery : nullptr), list_(list)
{
    setObjectName(QStringLiteral("jb_base_cust_custchinsertdialog"));

    auto* grid = new QGridLayout(Panel1);
    grid->setContentsMargins(16, 12, 16, 8);
    grid->setHorizontalSpacing(6);
    Label1 = make_control<QLabel>(Panel1, "Label1", QStringLiteral("客戶代號："));
    Edit_clno = make_control<TEdit_new>(Panel1, "Edit_clno");
    Label2 = make_control<QLabel>(Panel1, "Label2", QStringLiteral("客戶名稱："));
    Edit_chname = make_control<TEdit_new>(Panel1, "Edit_chname");
    Label3 = make_control<QLabel>(Panel1, "Label3", QStringLiteral("電    話："));
    Edit_phone = make_control<TEdit_new>(Panel1, "Edit_phone");
    Label4 = make_control<QLabel>(Panel1, "Label4", QStringLiteral("聯 絡 人："));
    Edit_ctc_sale = make_control<TEdit_new>(Panel1, "Edit_ctc_sale");
    Label5 = make_control<QLabel>(Panel1, "Label5", QStringLiteral("地    址："));
    Edit_caddr = make_control<TEdit_new>(Panel1, "Edit_caddr");
    // The box only displays the code; the save takes it from the list.
    Edit_clno->setEnabled(false);
    int row = 0;
    // Each pair becomes one grid row, from the customer code in row 0 to the address in row 4. At
    // least one entry has to name the pair type, or the loop could not deduce it.
    for (auto [label, edit] : {std::pair<QLabel*, TEdit_new*>{Label1, Edit_clno}, {Label2, Edit_chname},
                               {Label3, Edit_phone}, {Label4, Edit_ctc_sale}, {Label5, Edit_caddr}}) {
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
    }
    Edit_chname->setMinimumWidth(300);
    // The buttons were made first: the boxes come before them in the tab
    // order.
    setTabOrder(Edit_caddr, BitBtn_save);
    setTabOrder(BitBtn_save, BitBtn_close);

    connect(BitBtn_save, &QPushButton::clicked, this, &Tjb_base_cust_custchinsertdialog::BitBtn_saveClick);
}

Tjb_base_cust_custchinsertdialog::~Tjb_base_cust_custchinsertdialog() = default;

void Tjb_base_cust_custchinsertdialog::FormShow()
{
    Taddbasic_newdialog::FormShow();
    RecordSet* rows = list_ ? list_->ADOQuery : nullptr;
    if (rows && rows->is_active()) {
        for (auto [edit, field] : {std::pair<TEdit_new*, const char*>{Edit_chname, "chname"}, {Edit_phone, "phone"},
                                   {Edit_ctc_sale, "ctc_sale"}, {Edit_caddr, "caddr"}}) {
            // A width of 0 means that no limit is known. It must not reach setMaxLength, since a
            // maximum of 0 would leave the box unable to take any text.
            if (const int width = column_width(rows, QLatin1String(field)); width > 0)
                edit->setMaxLength(width);
        }
    }
    Edit_clno->setText(list_ ? list_->customer_code() : QString());
    // An add starts blank even when the list has a current row, so that row's values are not taken
    // for the new place.
    const bool fill = mode == mode_edit && rows && rows->is_active() && !rows->is_empty();
    Edit_chname->setText(fill ? rows->field(QStringLiteral("chname")).toString() : QString());
    Edit_phone->setText(fill ? rows->field(QStringLiteral("phone")).toString() : QString());
    Edit_ctc_sale->setText(fill ? rows->field(QStringLiteral("ctc_sale")).toString() : QString());
    Edit_caddr->setText(fill ? rows->field(QStringLiteral("caddr")).toString() : QString());
    Edit_chname->setFocus(Qt::OtherFocusReason);
}

void Tjb_base_cust_custchinsertdialog::BitBtn_saveClick()
{
    // The trimmed text is written back, so the check, the user's answer and the save all concern
    // the same text. A name of three spaces becomes empty and is refused.
    for (TEdit_new* edit : {Edit_chname, Edit_phone, Edit_ctc_sale, Edit_caddr})
        edit->setText(edit->text().trimmed());
    if (Edit_chname->text().isEmpty()) {
        seam::warning(this, text_no_name);
        Edit_chname->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (seam::ask(this, text_ask_save, seam::Yes | seam::No, seam::Yes) != seam::Yes)
        return;
    if (!list_)
        return;
    CustPlace place;
    place.clno = list_->customer_code();
    place.chname = Edit_chname->text();
    place.phone = Edit_phone->text();
    place.ctc_sale = Edit_ctc_sale->text();
    place.caddr = Edit_caddr->text();
    // The mode doubles as the operation number, so the two must keep agreeing: 1 adds and 2
    // changes.
    if (list_->save_place(this, mode, place) != Tjb_base_cust_custch::result_saved)
        return;
    if (mode == mode_add) {
        // Edit_clno is left out, so the customer code stays visible for the next add.
        for (TEdit_new* edit : {Edit_chname, Edit_phone, Edit_ctc_sale, Edit_caddr})
            edit->clear();
        Edit_chname->setFocus(Qt::OtherFocusReason);
        return;
    }
    accept();
}
