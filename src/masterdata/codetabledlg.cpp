/*
 * Runs a list dialog from a table description. The constructor builds the grid columns from it,
 * FormShow() reads the table into ADOQuery, and the buttons then act on that row set's current
 * row. Adding and changing first bring ADOQuery into insert or edit state, then run an editor over
 * the same row set, so the state it is left in tells whether the row was posted. Whether writer_
 * is set decides who writes: without it ADOQuery is bound to the table by its key, with it
 * ADOQuery is unbound and deletion goes through the writer.
 */
#include "codetabledlg.h"

#include "addcodetabledlg.h"
#include "bitbtn.h"
#include "d_codetable_save.h"
#include "datagrid.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "recordset.h"
#include "recordsettools.h"
#include "rowset.h"
#include "seam.h"
#include "serverlink.h"
#include "tlinkserver_status.h"

#include <QRadioButton>

// The description is held by reference, so it must outlive the dialog; the entries of
// codetable::descriptions() do, being in a static list.
Tcodetablebasicdialog::Tcodetablebasicdialog(const codetable::Description& description, bool edit_mode_,
                                             int caller_, QWidget* parent)
    : Tbasicdialog(edit_mode_, caller_, parent),
      description_(description),
      writer_(Tcodetable_save::for_table(description.table))
{
    setObjectName(description_.form_name);
    setWindowTitle(description_.caption);

    QList<GridColumn> columns;
    for (const codetable::Column& c : description_.columns) {
        GridColumn g;
        g.field = c.field;
        g.title = c.title;
        g.visible = c.visible;
        columns << g;
    }
    DBEh->set_columns(columns);
    BitBtn_excel->setVisible(description_.excel);

    connect(BitBtn_add, &QPushButton::clicked, this, &Tcodetablebasicdialog::BitBtn_addClick);
    connect(BitBtn_update, &QPushButton::clicked, this, &Tcodetablebasicdialog::BitBtn_updateClick);
    connect(BitBtn_refresh, &QPushButton::clicked, this, &Tcodetablebasicdialog::BitBtn_refreshClick);
}

Tcodetablebasicdialog::~Tcodetablebasicdialog() = default;

// An empty select_subject means open_table() reads and binds the table; otherwise run_select()
// reads it and the binding is made here.
bool Tcodetablebasicdialog::open_list()
{
    if (description_.select_subject.isEmpty()) {
        if (!open_table(this, ADOQuery, description_.table))
            return false;
        // Its procedure writes the table; the list only shows what it did.
        if (writer_)
            ADOQuery->unbind();
        return true;
    }

    // Read with run_select's messages, then bound by the key so the editor
    // and 刪除 write the table (unless its procedure does).
    ADOQuery->close();
    // On a reload the binding of the previous load may still be in place, so it is dropped before
    // the plain select fills the row set.
    ADOQuery->unbind();
    ServerLink* link = ADOQuery_link;
    QSqlDatabase db;
    if (link)
        db = link->database();
    if (!run_select(this, ADOQuery, db, QStringLiteral("select * from ") + quote_sql_name(description_.table),
                    description_.select_subject)) {
        ADOQuery->close();
        return false;
    }
    if (!writer_)
        ADOQuery->bind_table(
            {[link](DbError* e) { return link->database(e); }, description_.table, {description_.key}});
    return true;
}

void Tcodetablebasicdialog::FormShow()
{
    Tbasicdialog::FormShow();
    open_list();
    search_fields = description_.search_fields;
    const QList<QRadioButton*> all = radios();
    // Buttons and captions are matched by position: with two captions, buttons 0 and 1 get their
    // text and those from 2 on are hidden.
    for (int i = 0; i < all.size(); ++i) {
        if (i < description_.search_captions.size())
            all.at(i)->setText(description_.search_captions.at(i));
        else
            all.at(i)->hide();
    }
    if (description_.sort_first_column)
        sort_by_column(0);
}

void Tcodetablebasicdialog::BitBtn_addClick()
{
    // The tests run left to right, so append() is never tried on a closed list, and the editor
    // opens only over a row that was really appended.
    if (!ADOQuery->is_active() || !ADOQuery->append())
        return;
    run_editor(true);
}

void Tcodetablebasicdialog::BitBtn_updateClick()
{
    if (!ADOQuery->is_active() || ADOQuery->is_empty() || !ADOQuery->edit())
        return;
    run_editor(false);
}

void Tcodetablebasicdialog::BitBtn_del1Click()
{
    if (!writer_) {
        Tbasicdialog::BitBtn_del1Click();
        return;
    }
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    // The question of every list's 刪除 (confirm_delete_row).
    if (seam::ask(this, QStringLiteral("你真的要刪除這條記錄嘛！！！"), seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    // The row must still be current here, since the writer takes its values from ADOQuery. A
    // failed delete leaves it in the list; saved and gone both go on to its removal.
    const QString result = writer_->save_row(DataClass::op_delete, *ADOQuery, login().login_userid);
    if (result == Tcodetable_save::result_gone)
        seam::warning(this, Tcodetable_save::text_gone);
    else if (result != Tcodetable_save::result_saved) {
        if (handle_db_error(this, result))
            show_db_failure(this, QStringLiteral("刪除記錄失敗！！！"), result);
        return;
    }
    // Deleted, or gone already: the list shows what the server holds.
    UnboundEdits in_memory(ADOQuery);
    // The server has dealt with the row already, so this removal must stay in memory; in_memory
    // lives until the function returns and covers it.
    ADOQuery->remove();
}

void Tcodetablebasicdialog::BitBtn_refreshClick()
{
    if (description_.refresh_reloads)
        open_list();
}

void Tcodetablebasicdialog::BitBtn_excelClick()
{
    Tbasicdialog::BitBtn_excelClick();
    if (description_.reload_after_excel && ADOQuery->is_active())
        open_list();
}

QDialog* Tcodetablebasicdialog::make_editor(bool add_mode)
{
    return new Taddcodetabledialog(description_, ADOQuery, add_mode);
}

void Tcodetablebasicdialog::run_editor(bool add_mode)
{
    QDialog* editor = make_editor(add_mode);
    // The row set's state is read after the dialog has ended: Insert or Edit still standing means
    // nothing was posted, and cancel() drops the row or its changes.
    seam::run_dialog(editor);
    // However the editor ended, a row it did not post is not kept.
    if (ADOQuery->state() == RecordSet::State::Insert || ADOQuery->state() == RecordSet::State::Edit)
        ADOQuery->cancel();
    editor->deleteLater();
    DBEh->setFocus(Qt::OtherFocusReason);
}
