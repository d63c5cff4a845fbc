/*
 * Lists the exchange rates and sends each add, change and delete through save_exch. FormShow and
 * the refresh button both load the list with load_list, while the editor dialog and the delete
 * button fill an ExchValues and hand it to save_exch. That method adds the login's user, passes
 * ADOQuery to the save and brings the row count up to date. Editing and deleting work on the
 * current row of ADOQuery, so they need an open list with at least one row.
 */
#include "jb_base_exchfrm.h"

#include "appclock.h"
#include "bitbtn.h"
#include "d_jb_base_exch.h"
#include "datagrid.h"
#include "jb_base_insertexchdlg.h"
#include "loginvalues.h"
#include "recordset.h"
#include "seam.h"
#include "tlinkserver_status.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

Tjb_base_exchform::Tjb_base_exchform(QWidget* parent) : TtabletoolForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);

    BitBtn_save->hide();
    BitBtn_print->hide();
    BitBtn_select->hide();
    BitBtn_refresh->show();
    Label106->show();
    Label_count->show();
    // The list has no search fields: no search bar that would find nothing.
    Panel2->hide();

    // The line tells how to read the exch column: a rate of 7.8 stands for 1 unit of cu_no to 7.8
    // units of standard_cur.
    Label_relation = new QLabel(relation, Panel1);
    Label_relation->setObjectName(QStringLiteral("Label_relation"));
    Label_relation->setContentsMargins(8, 4, 8, 4);
    header_layout()->addWidget(Label_relation);

    DBEh->set_columns({
        {QStringLiteral("kind"), QStringLiteral("類型"), true, 40},
        {QStringLiteral("loc_code"), QStringLiteral("代號"), true, 80},
        {QStringLiteral("loc_name"), QStringLiteral("名稱"), true, 140},
        {QStringLiteral("cu_no"), QStringLiteral("換算幣別"), true, 70},
        {QStringLiteral("standard_cur"), QStringLiteral("標准幣別"), true, 70},
        {QStringLiteral("exch"), QStringLiteral("匯率"), true, 80},
        {QStringLiteral("date_start"), QStringLiteral("起始有效日期"), true, 90},
        {QStringLiteral("operator"), QStringLiteral("上次修改人"), true, 80},
        {QStringLiteral("update_date"), QStringLiteral("上次修改時間"), true, 130},
        {QStringLiteral("id"), QString(), false},
    });

    connect(BitBtn_add, &QPushButton::clicked, this, &Tjb_base_exchform::BitBtn_addClick);
    connect(BitBtn_edit, &QPushButton::clicked, this, &Tjb_base_exchform::BitBtn_editClick);
    connect(BitBtn_refresh, &QPushButton::clicked, this, &Tjb_base_exchform::BitBtn_refreshClick);
}

Tjb_base_exchform::~Tjb_base_exchform() = default;

void Tjb_base_exchform::FormShow()
{
    TtabletoolForm::FormShow();
    load_list();
}

void Tjb_base_exchform::BitBtn_refreshClick()
{
    load_list();
}

void Tjb_base_exchform::load_list()
{
    // The query takes no values, since the list is not limited to one station or customer. Either
    // outcome rewrites the count.
    if (Tlinkserver_status::open_query(this, ADOQuery, Tjb_base_exch::list_sql(), text_load_failed))
        Label_count->setText(QString::number(ADOQuery->record_count()));
    else
        Label_count->setText(QStringLiteral("0"));
}

QString Tjb_base_exchform::save_exch(QWidget* window, int operation, const ExchValues& values)
{
    // Created once and reused, so all fields are overwritten below before each save.
    if (!exch_)
        exch_ = std::make_unique<Tjb_base_exch>();
    Tjb_base_exch& data = *exch_;
    data.id = values.id;
    data.kind = values.kind;
    data.loc_code = values.loc_code;
    data.loc_name = values.loc_name;
    data.cu_no = values.cu_no;
    data.standard_cur = values.standard_cur;
    data.exch = values.exch;
    data.date_start = values.date_start;
    // The operator is not part of ExchValues: it is taken from the login here, so the editor and
    // the delete need not supply it.
    data.operator_ = login().login_userid;
    const QString result = data.save(window, operation, true, ADOQuery);
    // An add or a delete changes the number of rows in ADOQuery, so the label follows at once:
    // from 12 rows an add leads to 13, and a change stays at 12. After a refusal the label is left
    // as it was.
    if (result == Tjb_base_exch::result_saved)
        Label_count->setText(QString::number(ADOQuery->record_count()));
    return result;
}

void Tjb_base_exchform::run_editor(int mode)
{
    auto* dialog = new Tjb_base_insertexchdialog(mode, this);
    seam::run_dialog(dialog);
    // The dialog is released through the event loop and not at once, so its pending events are
    // dealt with while it still exists.
    dialog->deleteLater();
}

void Tjb_base_exchform::BitBtn_addClick()
{
    // An empty list is enough for an add, while an edit needs a row to work on.
    if (ADOQuery->is_active())
        run_editor(Taddbasic_newdialog::mode_add);
}

void Tjb_base_exchform::BitBtn_editClick()
{
    if (ADOQuery->is_active() && !ADOQuery->is_empty())
        run_editor(Taddbasic_newdialog::mode_edit);
}

void Tjb_base_exchform::BitBtn_deleteClick()
{
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    if (seam::ask(this, text_ask_delete, seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    // The id identifies the rate to delete and the texts stay empty. The date is set because a
    // default QDateTime is invalid, and the rate is given an explicit zero.
    ExchValues values;
    values.id = ADOQuery->field(QStringLiteral("id")).toInt();
    values.date_start = app_now();
    values.exch = Decimal::from_int(0);
    // The result can be ignored: save_exch has already shown a refusal and adjusted the count.
    save_exch(this, DataClass::op_delete, values);
}
