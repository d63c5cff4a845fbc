/*
 * Shows the destination file on the shared table form and leads its buttons to the editor, the
 * delete procedure or a fresh read. ADOQuery is the state they share: reading fills it, and the
 * editor and the delete procedure receive it so that their saves show in the list. The count label
 * is not bound to it, so each path that may change the number of rows rewrites the label itself.
 */
#include "dest_newfrm.h"

#include "adddest_newdlg.h"
#include "bitbtn.h"
#include "d_insertdest.h"
#include "datagrid.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "recordset.h"
#include "seam.h"
#include "serverlink.h"
#include "tlinkserver_status.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

Tdest_newform::Tdest_newform(QWidget* parent) : TtabletoolForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);

    BitBtn_print->hide();
    BitBtn_save->hide();
    BitBtn_select->show();
    BitBtn_refresh->show();
    Label106->show();
    Label_count->show();

    const QStringList titles{QStringLiteral("目的代號"), QStringLiteral("中文目的地"), QStringLiteral("英文目的地"),
                             QStringLiteral("國家"),     QStringLiteral("州 / 省"),    QStringLiteral("區號"),
                             QStringLiteral("郵編")};
    const QList<QRadioButton*> buttons = radios();
    // Stops at the shorter of the two lists, so the number of radio buttons on the base form need
    // not match the titles.
    for (int i = 0; i < buttons.size() && i < titles.size(); ++i)
        buttons.at(i)->setText(titles.at(i));

    DBEh->set_columns({
        {QStringLiteral("ENAME"), QStringLiteral("目的代號"), true, 80},
        {QStringLiteral("CNAME"), QStringLiteral("中文目的地"), true, 110},
        {QStringLiteral("CHNAME"), QStringLiteral("英文目的地"), true, 110},
        {QStringLiteral("COUNTRY"), QStringLiteral("國家"), true, 80},
        {QStringLiteral("STATE"), QStringLiteral("州/省"), true, 80},
        {QStringLiteral("TEL"), QStringLiteral("區號"), true, 60},
        {QStringLiteral("ZIP"), QStringLiteral("郵編"), true, 60},
        {QStringLiteral("areacode"), QStringLiteral("區域"), true, 60},
        {QStringLiteral("STAT"), QStringLiteral("所屬站點"), true, 70},
        {QStringLiteral("ZONE"), QStringLiteral("站點批價區域"), true, 90},
        {QStringLiteral("AREA"), QStringLiteral("外務批價區域"), true, 90},
    });

    connect(BitBtn_add, &QPushButton::clicked, this, &Tdest_newform::BitBtn_addClick);
    connect(BitBtn_edit, &QPushButton::clicked, this, &Tdest_newform::BitBtn_editClick);
    connect(BitBtn_refresh, &QPushButton::clicked, this, &Tdest_newform::BitBtn_refreshClick);
}

Tdest_newform::~Tdest_newform() = default;

void Tdest_newform::FormShow()
{
    TtabletoolForm::FormShow();
    load_list();
}

void Tdest_newform::load_list()
{
    if (!ADOQuery_link)
        return;
    DbError error;
    const QSqlDatabase db = ADOQuery_link->database(&error);
    // The count is rewritten just after a successful read; a failed one leaves the former number
    // standing.
    if (run_select(this, ADOQuery, db, Tinsertdest::list_sql(), QStringLiteral("dest")))
        Label_count->setText(QString::number(ADOQuery->record_count()));
    // Must keep the order of the radio titles set in the constructor, since the first button
    // searches ename, the second cname and so on.
    search_fields = QStringList{QStringLiteral("ename"),   QStringLiteral("cname"), QStringLiteral("chname"),
                                QStringLiteral("country"), QStringLiteral("state"), QStringLiteral("tel"),
                                QStringLiteral("zip")};
}

void Tdest_newform::BitBtn_refreshClick()
{
    load_list();
}

void Tdest_newform::run_editor(bool add_mode)
{
    auto* editor = Tadddest_newdialog::create(add_mode, ADOQuery, this);
    seam::run_dialog(editor);
    // deleteLater lets events still queued for the dialog finish before it is destroyed.
    editor->deleteLater();
    Label_count->setText(QString::number(ADOQuery->record_count()));
}

void Tdest_newform::BitBtn_addClick()
{
    if (ADOQuery->is_active())
        run_editor(true);
}

void Tdest_newform::BitBtn_editClick()
{
    // Changing needs a current row, whereas adding needs just an open list.
    if (ADOQuery->is_active() && !ADOQuery->is_empty())
        run_editor(false);
}

void Tdest_newform::BitBtn_deleteClick()
{
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    // The online flag is read after this call, so that a connection regained here counts.
    ask_reconnect(this);
    if (!login().login_online)
        return;
    // Anything but an explicit Yes, such as closing the question, leaves the destination alone.
    if (seam::ask(this, text_delete_question, seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    Tinsertdest remove;
    remove.ename = ADOQuery->field(QStringLiteral("ename")).toString();
    remove.operator_ = login().login_userid;
    remove.loc_code = login().login_station_code;
    // Passing ADOQuery lets a successful delete take the row out of the list, so the code below
    // removes it by hand for the one other result where it must go. After a refusal the row stays.
    const QString result = remove.save(DataClass::op_delete, ADOQuery, this, true);
    // A destination that is gone already is gone from the list too.
    if (result == Tinsertdest::gone)
        ADOQuery->remove();
    Label_count->setText(QString::number(ADOQuery->record_count()));
}
