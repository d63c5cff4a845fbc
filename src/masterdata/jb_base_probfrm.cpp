/*
 * Lists the status codes and lets the user add, change and delete them. The editor and the delete
 * both write through save_prob(), which passes the list's record set along, so a save shows
 * without a new read. The row count is set again after each load, successful save and confirmed
 * delete.
 */
#include "jb_base_probfrm.h"

#include "bitbtn.h"
#include "d_jb_base_prob.h"
#include "datagrid.h"
#include "jb_base_insertprobdlg.h"
#include "loginvalues.h"
#include "recordset.h"
#include "recordsettools.h"
#include "seam.h"
#include "tlinkserver_status.h"

#include <QLabel>
#include <QPushButton>

Tjb_base_probform::Tjb_base_probform(QWidget* parent) : TtabletoolForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);

    BitBtn_save->hide();
    BitBtn_print->hide();
    BitBtn_select->hide();
    BitBtn_refresh->show();
    Label106->show();
    Label_count->show();
    // No search fields: a search bar here would search nothing.
    Panel2->hide();

    DBEh->set_columns({
        {QStringLiteral("id"), QStringLiteral("狀態代號"), true, 70},
        {QStringLiteral("reason"), QStringLiteral("中文備注"), true, 200},
        {QStringLiteral("ereason"), QStringLiteral("英文備注"), true, 240},
        {QStringLiteral("status"), QStringLiteral("狀態類別"), true, 80},
        {QStringLiteral("operator"), QStringLiteral("上次修改人"), true, 80},
        {QStringLiteral("update_date"), QStringLiteral("上次修改時間"), true, 130},
    });

    // The delete has no connection here: it overrides a virtual method of the base form.
    connect(BitBtn_add, &QPushButton::clicked, this, &Tjb_base_probform::BitBtn_addClick);
    connect(BitBtn_edit, &QPushButton::clicked, this, &Tjb_base_probform::BitBtn_editClick);
    connect(BitBtn_refresh, &QPushButton::clicked, this, &Tjb_base_probform::BitBtn_refreshClick);
}

Tjb_base_probform::~Tjb_base_probform() = default;

void Tjb_base_probform::FormShow()
{
    TtabletoolForm::FormShow();
    load_list();
}

void Tjb_base_probform::BitBtn_refreshClick()
{
    load_list();
}

void Tjb_base_probform::show_count()
{
    // A closed record set counts as 0, so this can be called after a failed read as well.
    Label_count->setText(QString::number(ADOQuery->is_active() ? ADOQuery->record_count() : 0));
}

void Tjb_base_probform::load_list()
{
    Tlinkserver_status::open_query(this, ADOQuery, prob_codes::list_sql(), text_load_failed);
    show_count();
}

void Tjb_base_probform::run_editor(int mode)
{
    auto* dialog = new Tjb_base_insertprobdialog(mode, this);
    seam::run_dialog(dialog);
    // The freeing is left to the event loop, so events still pending for the dialog find it alive.
    dialog->deleteLater();
}

void Tjb_base_probform::BitBtn_addClick()
{
    // An open list is enough to add to, even an empty one; a change or a delete also needs a
    // current row.
    if (ADOQuery->is_active())
        run_editor(Tjb_base_insertprobdialog::mode_add);
}

void Tjb_base_probform::BitBtn_editClick()
{
    if (ADOQuery->is_active() && !ADOQuery->is_empty())
        run_editor(Tjb_base_insertprobdialog::mode_edit);
}

void Tjb_base_probform::BitBtn_deleteClick()
{
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    if (seam::ask(this, text_ask_delete, seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    // Read before the save, which can take the row out of the list. A delete passes no other value
    // of the row.
    const QString id = ADOQuery->field(QStringLiteral("id")).toString();
    // save_prob() makes prob_ when needed, so the test below can use it without a null check.
    const QString result = save_prob(this, DataClass::op_delete, QString(), QString(), QString(), id);
    // The server has no own code of that code: after the warning the stale
    // row leaves the list, which shows only what the server has.
    if (result == Tjb_base_prob::result_refused && prob_->last_return_value() == Tjb_base_prob::code_missing) {
        UnboundEdits in_memory(ADOQuery);
        ADOQuery->remove();
    }
    // Needed for the stale row removed above: save_prob() renews the count just for a successful
    // save.
    show_count();
}

QString Tjb_base_probform::save_prob(QWidget* window, int operation, const QString& status, const QString& ereason,
                                     const QString& reason, const QString& id)
{
    // Kept after the save so that the delete can still ask for last_return_value().
    if (!prob_)
        prob_ = std::make_unique<Tjb_base_prob>();
    // The object outlives a single save, so its values are all set each time; a delete after a
    // change would otherwise carry the old texts along.
    prob_->id = id;
    prob_->reason = reason;
    prob_->ereason = ereason;
    prob_->status = status;
    prob_->operator_ = login().login_userid;
    const QString result = prob_->save(window, operation, true, ADOQuery);
    if (result == Tjb_base_prob::result_saved)
        show_count();
    return result;
}
