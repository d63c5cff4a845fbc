/*
 * Lists the dated notes on one customer and lets the user add, change and delete them.
 * create_for_customer sets the customer code and the delete permission first, then FormShow runs
 * the query with that code. The note dialog and the delete button both write through save_note,
 * which hands the save the ADOQuery record set that load_list fills. A note is identified by the
 * id field of the current row, and an add passes 0 instead.
 */
#include "jb_base_cust_infofrm.h"

#include "appclock.h"
#include "bitbtn.h"
#include "custplace_queries.h"
#include "d_jb_base_cust_info.h"
#include "datagrid.h"
#include "jb_base_insertcust_infodlg.h"
#include "loginvalues.h"
#include "recordset.h"
#include "seam.h"
#include "tlinkserver_status.h"

#include <QFrame>
#include <QLabel>

Tjb_base_cust_infoform::Tjb_base_cust_infoform(QWidget* parent) : TtabletoolDialog(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);
    resize(760, 460);

    // No quick search in this list.
    Panel7->hide();
    // A maximum height of 0 keeps the bar from taking room even if it is shown again later.
    Panel7->setMaximumHeight(0);
    Label106->show();
    Label_count->show();

    DBEh->set_columns({
        {QStringLiteral("clno"), QStringLiteral("客戶代號"), true, 80},
        {QStringLiteral("datem"), QStringLiteral("登記時間"), true, 130},
        {QStringLiteral("information"), QStringLiteral("客戶信息"), true, 320},
        {QStringLiteral("remark"), QStringLiteral("備注"), true, 140},
        {QStringLiteral("operator"), QStringLiteral("登記人"), true, 70},
        {QStringLiteral("id"), QString(), false},
        {QStringLiteral("update_date"), QString(), false},
    });

    connect(BitBtn_add, &QPushButton::clicked, this, &Tjb_base_cust_infoform::BitBtn_addClick);
    connect(BitBtn_edit, &QPushButton::clicked, this, &Tjb_base_cust_infoform::BitBtn_editClick);
    connect(BitBtn_delete, &QPushButton::clicked, this, &Tjb_base_cust_infoform::BitBtn_deleteClick);
    connect(BitBtn_refresh, &QPushButton::clicked, this, &Tjb_base_cust_infoform::BitBtn_refreshClick);
}

Tjb_base_cust_infoform::~Tjb_base_cust_infoform() = default;

Tjb_base_cust_infoform* Tjb_base_cust_infoform::create_for_customer(const QString& clno, int delete_flag)
{
    auto* form = new Tjb_base_cust_infoform;
    form->clno_ = clno;
    // The flag is not stored anywhere else: the button's enabled state carries it, and
    // BitBtn_deleteClick reads it back from there. Only 1 enables; 0, 2 or -1 disable.
    form->BitBtn_delete->setEnabled(delete_flag == 1);
    return form;
}

void Tjb_base_cust_infoform::FormShow()
{
    TtabletoolDialog::FormShow();
    load_list();
}

void Tjb_base_cust_infoform::load_list()
{
    const custplaces::ListQuery query = custplaces::notes_query(clno_);
    // A failed load writes "0" over the earlier count, so the label never keeps the number of a
    // previous load.
    if (Tlinkserver_status::open_query(this, ADOQuery, query.sql, text_load_failed, query.values))
        Label_count->setText(QString::number(ADOQuery->record_count()));
    else
        Label_count->setText(QStringLiteral("0"));
}

QString Tjb_base_cust_infoform::save_note(QWidget* window, int operation, const QString& remark,
                                          const QString& information, const QDateTime& when, const QString& clno,
                                          qint32 id)
{
    // The object lives on between saves, so each call has to assign all of its fields anew,
    // including the id left by the note before.
    if (!note_data_)
        note_data_ = std::make_unique<Tjb_base_cust_info>();
    Tjb_base_cust_info& data = *note_data_;
    data.id = id;
    data.clno = clno;
    data.datem = when;
    data.information = information;
    data.remark = remark;
    data.operator_ = login().login_userid;
    return data.save(window, operation, true, ADOQuery);
}

void Tjb_base_cust_infoform::run_note_dialog(int mode, qint32 id)
{
    auto* dialog = new Tjb_base_insertcust_infodialog(mode, this, id);
    seam::run_dialog(dialog);
    dialog->deleteLater();
}

void Tjb_base_cust_infoform::BitBtn_addClick()
{
    // No row is needed for an add, so an open list without notes passes.
    if (!ADOQuery->is_active())
        return;
    run_note_dialog(Taddbasic_newdialog::mode_add, 0);
}

void Tjb_base_cust_infoform::BitBtn_editClick()
{
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    // The id is read before the dialog opens and handed over, so the dialog saves under this id
    // without asking the list for its current row again.
    run_note_dialog(Taddbasic_newdialog::mode_edit, ADOQuery->field(QStringLiteral("id")).toInt());
}

void Tjb_base_cust_infoform::BitBtn_deleteClick()
{
    // This method is public and can be called without a click, so the button's state is tested
    // here as well to make the delete flag hold.
    if (!BitBtn_delete->isEnabled() || !ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    // Any answer but Yes stops here. The delete that follows sends empty texts; the row's id and
    // the customer code say which note is meant.
    if (seam::ask(this, text_ask_delete, seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    // A note another station removed first is gone from the server: after
    // the warning it leaves the list too.
    if (save_note(this, DataClass::op_delete, QString(), QString(), app_now(), clno_,
                  ADOQuery->field(QStringLiteral("id")).toInt())
        == Tjb_base_cust_info::result_note_gone)
        ADOQuery->remove();
}

void Tjb_base_cust_infoform::BitBtn_refreshClick()
{
    load_list();
}
