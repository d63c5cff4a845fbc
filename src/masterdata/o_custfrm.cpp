/*
 * Runs the customer window: the constructor arranges the toolbar and the list's columns, the first
 * show opens the standard file, and the buttons then act on the row ADOQuery stands on. A switch
 * of files closes the list, so the actions that need a row do nothing until run_search has filled
 * it again. The flag standard_file decides which file run_search opens, so it has to be turned
 * before the search. Adding, changing, copying and converting share one modal editor, told apart
 * by the two arguments of run_editor, and first make sure that the program is online.
 */
#include "o_custfrm.h"

#include "bitbtn.h"
#include "datagrid.h"
#include "formparts.h"
#include "formregistry.h"
#include "gridcolumns.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "namedcontrol.h"
#include "o_addcust_newdlg.h"
#include "o_cust_finddlg.h"
#include "recordset.h"
#include "seam.h"

#include <QDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

To_custForm::To_custForm(int form_mode, QWidget* parent) : TtabletoolForm(parent), mode(form_mode)
{
    setObjectName(form_name);
    setWindowTitle(QStringLiteral("客戶資料"));

    BitBtn_copy = make_button<TBitBtn>(Panel5, "BitBtn_copy", QStringLiteral("复制"));
    BitBtn_find = make_button<TBitBtn>(Panel5, "BitBtn_find", QStringLiteral("查找"));
    BitBtn_custch = make_button<TBitBtn>(Panel5, "BitBtn_custch", QStringLiteral("取貨地"));
    BitBtn_info = make_button<TBitBtn>(Panel5, "BitBtn_info", QStringLiteral("信息"));
    BitBtn_convert = make_button<TBitBtn>(Panel5, "BitBtn_convert", QStringLiteral("轉檔"));
    BitBtn_temp = make_button<TBitBtn>(Panel5, "BitBtn_temp", QStringLiteral("臨時檔"));
    BitBtn_save->hide();
    BitBtn_print->hide();
    BitBtn_refresh->hide();
    BitBtn_select->show();
    // The toolbar in this window's order; the hidden buttons after it.
    const QList<TBitBtn*> order{BitBtn_add,  BitBtn_edit,   BitBtn_copy,    BitBtn_delete, BitBtn_excel,
                                BitBtn_find, BitBtn_custch, BitBtn_info,    BitBtn_convert, BitBtn_temp,
                                BitBtn_select, BitBtn_close, BitBtn_save,   BitBtn_print,   BitBtn_refresh};
    // Buttons already in the layout are taken out before any is put back. Inserting at 0, 1, 2 and
    // so on then gives exactly the order of the list above, whatever order they stood in before.
    for (TBitBtn* b : order)
        toolbar_layout()->removeWidget(b);
    for (int i = 0; i < order.size(); ++i)
        toolbar_layout()->insertWidget(i, order.at(i));
    Label5 = make_control<QLabel>(Panel5, "Label5", QStringLiteral("共"));
    Label_num = make_control<QLabel>(Panel5, "Label_num", QStringLiteral("0"));
    QFont bold = Label_num->font();
    bold.setBold(true);
    Label_num->setFont(bold);
    paint_text_red(Label_num);
    Label6 = make_control<QLabel>(Panel5, "Label6", QStringLiteral("筆數據"));
    // The three labels go in at the same index, 15 with the list above, and each insert pushes the
    // earlier ones to the right. They are therefore inserted last to first, so that the number
    // ends up between its two words.
    const int after_buttons = order.size();
    toolbar_layout()->insertWidget(after_buttons, Label6);
    toolbar_layout()->insertWidget(after_buttons, Label_num);
    toolbar_layout()->insertWidget(after_buttons, Label5);

    QList<GridColumn> columns;
    for (const custfile::ListColumn& c : custfile::list_columns())
        columns.append({c.field, c.title, c.visible});
    DBEh->set_columns(columns);

    Radio_1->setText(QStringLiteral("客戶代號"));
    Radio_2->setText(QStringLiteral("簡    稱"));
    Radio_3->setText(QStringLiteral("地    址"));
    Radio_4->setText(QStringLiteral("聯 絡 人"));
    Radio_5->setText(QStringLiteral("電    話"));
    Radio_6->hide();
    Radio_7->hide();

    connect(BitBtn_add, &QPushButton::clicked, this, &To_custForm::BitBtn_addClick);
    connect(BitBtn_edit, &QPushButton::clicked, this, &To_custForm::BitBtn_editClick);
    connect(BitBtn_copy, &QPushButton::clicked, this, &To_custForm::BitBtn_copyClick);
    connect(BitBtn_convert, &QPushButton::clicked, this, &To_custForm::BitBtn_convertClick);
    connect(BitBtn_find, &QPushButton::clicked, this, &To_custForm::BitBtn_findClick);
    connect(BitBtn_custch, &QPushButton::clicked, this, &To_custForm::BitBtn_custchClick);
    connect(BitBtn_info, &QPushButton::clicked, this, &To_custForm::BitBtn_infoClick);
    connect(BitBtn_temp, &QPushButton::clicked, this, &To_custForm::BitBtn_tempClick);
}

To_custForm::~To_custForm() = default;

void To_custForm::FormShow()
{
    TtabletoolForm::FormShow();
    // The opening steps run once, however often a window of its own is
    // shown again.
    if (opened_)
        return;
    opened_ = true;
    // The flag starts as false, so a single toggle lands on the standard file. It must run before
    // the saved columns are applied, because it sets the title they are looked up by, and before
    // the mode's settings below, which override the caption and button states it leaves.
    switch_file();
    // The layout saved under the standard file's caption, whichever caption
    // the mode then gives the window.
    apply_grid_columns_ini(DBEh, windowTitle());
    search_fields = QStringList{"clno", "cname", "caddr", "ctc_sale", "phone"};

    const bool manage = mode == 1;
    // In mode 2 this also turns BitBtn_temp off, so the user cannot leave the standard file, and
    // BitBtn_convert stays off as switch_file has just set it.
    for (TBitBtn* b : {BitBtn_add, BitBtn_edit, BitBtn_delete, BitBtn_excel, BitBtn_copy, BitBtn_temp})
        b->setEnabled(manage);
    setWindowTitle(manage ? caption_manage : caption_query);
}

void To_custForm::switch_file()
{
    // The old file's rows are dropped before the flag turns. A row of one file can then never be
    // edited or deleted while the window says it shows the other.
    ADOQuery->close();
    ADOQuery->unbind();
    standard_file = !standard_file;
    setWindowTitle(standard_file ? caption_standard : caption_temporary);
    BitBtn_temp->setText(standard_file ? QStringLiteral("臨時檔") : QStringLiteral("標準檔"));
    BitBtn_add->setEnabled(standard_file);
    BitBtn_copy->setEnabled(standard_file);
    BitBtn_convert->setEnabled(!standard_file);
}

// The messages go over the owner, which lets a search started from a dialog report on top of that
// dialog instead of behind it.
bool To_custForm::run_search(const custfile::ListQuery& query, QObject* owner)
{
    DbError error;
    if (!custfile::open_list(ADOQuery, ADOQuery_link, standard_file, query, &error)) {
        // The count is reset before any message opens, so the number of the previous search does
        // not stay on the screen behind it.
        Label_num->setText(QStringLiteral("0"));
        if (handle_db_error(owner, error.text))
            seam::error(owner, custfile::text_no_data);
        return false;
    }
    Label_num->setText(QString::number(ADOQuery->record_count()));
    return true;
}

bool To_custForm::has_row() const
{
    return ADOQuery->is_active() && !ADOQuery->is_empty();
}

// The login flag is read after ask_reconnect, so that a connection restored there already counts.
// Callers that need a row test has_row first, which spares the user this step when there is
// nothing to work on.
bool To_custForm::online()
{
    ask_reconnect(this);
    return login().login_online;
}

void To_custForm::run_editor(bool add, int kind)
{
    auto* dialog = new To_addcust_newdialog(this, add, kind, this);
    seam::run_dialog(dialog);
    // A change that was not posted leaves the row as it was read.
    if (ADOQuery->state() == RecordSet::State::Edit || ADOQuery->state() == RecordSet::State::Insert)
        ADOQuery->cancel();
    dialog->deleteLater();
}

void To_custForm::BitBtn_addClick()
{
    if (online())
        run_editor(true, To_addcust_newdialog::kind_add_or_change);
}

void To_custForm::BitBtn_editClick()
{
    if (has_row() && online())
        run_editor(false, To_addcust_newdialog::kind_add_or_change);
}

// Passes false for add, as a change does, because the copy starts from the current row; the kind
// alone tells the editor to copy it.
void To_custForm::BitBtn_copyClick()
{
    if (has_row() && online())
        run_editor(false, To_addcust_newdialog::kind_copy);
}

void To_custForm::BitBtn_convertClick()
{
    if (has_row() && online())
        run_editor(false, To_addcust_newdialog::kind_convert);
}

void To_custForm::BitBtn_deleteClick()
{
    if (!has_row())
        return;
    // An agent station's own account is never deleted from here, and the
    // user is not asked about it.
    if (!custfile::may_delete(ADOQuery->field(QStringLiteral("clno")).toString(), login().login_station_code))
        return;
    // Any answer other than Yes keeps the row.
    if (seam::ask(this, custfile::text_ask_delete, seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    DbError error;
    if (!ADOQuery->remove(&error) && handle_db_error(this, error.text))
        show_db_failure(this, {}, error.text);
}

void To_custForm::BitBtn_findClick()
{
    // The window is passed twice: as the one whose list the searches fill, and as the dialog's
    // parent.
    auto* dialog = new To_cust_finddialog(this, this);
    seam::run_dialog(dialog);
    dialog->deleteLater();
}

void To_custForm::run_customer_form(const QString& form, int flag)
{
    if (!has_row())
        return;
    const QString clno = ADOQuery->field(QStringLiteral("clno")).toString();
    // The form gets the customer's code and the flag as one-element lists. A null result ends the
    // click without a message.
    QWidget* widget = form_registry::create(form, FormArgs{0, {clno}, {flag}, nullptr});
    if (!widget)
        return;
    if (auto* dialog = qobject_cast<QDialog*>(widget))
        seam::run_dialog(dialog);
    // The widget is released here after its modal run, so a form opened this way must not delete
    // itself when it closes.
    widget->deleteLater();
}

void To_custForm::BitBtn_custchClick()
{
    run_customer_form(custch_form, 0);
}

void To_custForm::BitBtn_infoClick()
{
    run_customer_form(info_form, 1);
}

void To_custForm::BitBtn_tempClick()
{
    switch_file();
}
