/*
 * Loads the logged-in user's list of checked waybills shortly after the window is shown, and
 * submits them on request. FormShow starts a one-shot timer whose timeout runs load_list, and both
 * a loaded and a failed list end in show_totals, so the status bar follows the grid. A successful
 * submit closes the list, and nothing here loads it again by itself; load_list has to be called
 * for that.
 */
#include "c_checkfrm.h"

#include "bitbtn.h"
#include "check_queries.h"
#include "checklist_columns.h"
#include "d_jobno_ok.h"
#include "datagrid.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"
#include "serverlink.h"
#include "statformparts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>

Tc_checkForm::Tc_checkForm(QWidget* parent) : TtablestaticForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);

    Panel9->hide();
    for (TBitBtn* b : {BitBtn_add, BitBtn_save, BitBtn_edit, BitBtn_delete, BitBtn_print})
        b->hide();
    BitBtn_submit = make_button<TBitBtn>(Panel5, "BitBtn_submit", QStringLiteral("提交"));
    toolbar_layout()->insertWidget(0, BitBtn_submit);

    checklist::add_status_panels(StatusBar2);
    StatusBar2->show();
    DBEh->set_columns(checklist::submit_columns());
    checklist::set_search_radios(radios());

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(load_delay_ms);
    connect(Timer1, &QTimer::timeout, this, [this] { load_list(); });
    connect(BitBtn_submit, &QPushButton::clicked, this, &Tc_checkForm::BitBtn_submitClick);
}

Tc_checkForm::~Tc_checkForm() = default;

void Tc_checkForm::FormShow()
{
    TtablestaticForm::FormShow();
    search_fields = checklist::search_fields();
    // start() on a running timer restarts it, so showing the window twice within the delay still
    // loads once.
    Timer1->start();
}

void Tc_checkForm::show_totals()
{
    checklist::show_totals(StatusBar2, check_lists::totals_of(*ADOQuery));
    // Puts the cursor on the first row once the totals are taken; a closed query has no row to go
    // to.
    if (ADOQuery->is_active())
        ADOQuery->first();
}

bool Tc_checkForm::load_list()
{
    ADOQuery->close();
    const check_lists::Query q = check_lists::submit_list(login().login_userid);
    // Stands as the error when there is no link object at all; with a link it is cleared, and
    // database() or open_query() may fill it.
    DbError error = DbError::link(QStringLiteral("沒有服務器連接"));
    if (ADOQuery_link) {
        error = DbError();
        const QSqlDatabase db = ADOQuery_link->database(&error);
        if (!error.is_error() && ADOQuery->open_query(db, q.sql, q.values, &error)) {
            show_totals();
            return true;
        }
    }
    // Closed before the totals, so a failed load shows those of an empty list and not of the
    // previous one.
    ADOQuery->close();
    show_totals();
    if (handle_db_error(this, error.text))
        seam::error(this, text_load_failed);
    return false;
}

void Tc_checkForm::BitBtn_submitClick()
{
    if (!ADOQuery->is_active() || ADOQuery->is_empty())
        return;
    // No is the default button, so a stray Enter submits nothing.
    const seam::Button answer = seam::message(
        {this, seam::Icon::Warning, seam::title_warning, text_ask_submit, seam::Yes | seam::No, seam::No});
    if (answer != seam::Yes)
        return;
    if (!submit_)
        submit_ = std::make_unique<Tjobno_ok>(ADOQuery_link);
    // Set at each press because the object is kept between presses, while the login may have
    // changed.
    submit_->recountry = login().login_userid;
    // Must be read before the list is closed below, as it is compared with the submitted count: 12
    // shown and 9 submitted brings the warning.
    const int shown = ADOQuery->record_count();
    DbError error;
    const int submitted = submit_->submit(&error);
    // A negative count means failure; the list stays open so that the user can press again.
    if (submitted < 0) {
        if (handle_db_error(this, error.text))
            seam::information(this, text_submit_failed);
        return;
    }
    // The list is gone: totals of rows no longer shown would mislead.
    ADOQuery->close();
    show_totals();
    // Fewer than the list showed: another press or another workstation
    // submitted them first, and they stay as that one left them.
    if (submitted < shown)
        seam::warning(this, text_already_submitted);
}
