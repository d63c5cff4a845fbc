/*
 * Runs a shipping scan from the clerk's edits to a row in the buffered list. eventFilter turns
 * Enter into steps from the station to the number, and the pieces if wanted, ending in
 * scan_shipment. That method tops up a number already listed or builds a new row, asking the
 * server through check() when online; add_row stores the row and resets the edits. station_exit
 * keeps the chosen station in next_code and next_name. answer_ holds the latest server reply, so
 * an online row is completed only after check(). An heir changes the flow through hooks such as
 * may_scan, call_check and complete_row.
 */
#include "s_shipment_refdlg.h"

#include "appclock.h"
#include "company.h"
#include "d_shipment.h"
#include "datagrid.h"
#include "dblookupcomboboxeh_code.h"
#include "edit_jobno.h"
#include "edithelpers.h"
#include "filter.h"
#include "gridcolumn.h"
#include "gridcolumns.h"
#include "keyevents.h"
#include "localcache.h"
#include "localpod.h"
#include "loginvalues.h"
#include "maskedit_new.h"
#include "mycommon.h"
#include "namedcontrol.h"
#include "recordid.h"
#include "recordset.h"
#include "podweightmodel.h"
#include "recordsetmodel.h"
#include "seam.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpressionValidator>

namespace {

const QString text_all_shipped_here = QStringLiteral("此單已全部出貨！！！");

}  // namespace

Ts_shipment_refdialog::Ts_shipment_refdialog(QWidget* parent) : Ts_scanflow_dialog(parent)
{
    setObjectName(QStringLiteral("s_shipment_refdialog"));
    setWindowTitle(QStringLiteral("出貨"));

    auto* grid = new QGridLayout(Panel2);
    Label_cnaddr = make_control<QLabel>(Panel2, "Label_cnaddr");
    Label_cnaddr->setStyleSheet(QStringLiteral("color: red;"));
    grid->addWidget(Label_cnaddr, 0, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("下一站："), Panel2), 1, 0);
    dblookup_stano = make_control<tdblookupcomboboxeh_code>(Panel2, "dblookup_stano");
    dblookup_stano->not_found_label = QStringLiteral("同行");
    grid->addWidget(dblookup_stano, 1, 1);
    CheckBox_refno = make_control<QCheckBox>(Panel2, "CheckBox_refno", QStringLiteral("轉單號："));
    grid->addWidget(CheckBox_refno, 2, 0);
    Edit_refno = make_control<TEdit_jobno>(Panel2, "Edit_refno");
    grid->addWidget(Edit_refno, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("運單號碼："), Panel2), 3, 0);
    Edit_jobno = make_control<TEdit_jobno>(Panel2, "Edit_jobno");
    grid->addWidget(Edit_jobno, 3, 1);
    CheckBox2 = make_control<QCheckBox>(Panel2, "CheckBox2", QStringLiteral("件數："));
    grid->addWidget(CheckBox2, 4, 0);
    Edit_pcs = make_control<tmaskEdit_new>(Panel2, "Edit_pcs");
    Edit_pcs->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Edit_pcs->setMaxLength(21);
    Edit_pcs->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\s*\\d{0,4}\\s*")), Edit_pcs));
    grid->addWidget(Edit_pcs, 4, 1);
    CheckBox_arrive = make_control<QCheckBox>(Panel2, "CheckBox_arrive", QStringLiteral("同時做到件"));
    // Only stations of types "1" and "4" ship with a same-time arrival, and
    // they ship through the weighing window.
    CheckBox_arrive->setVisible(false);
    grid->addWidget(CheckBox_arrive, 1, 2);
    CheckBox_mani = make_control<QCheckBox>(Panel2, "CheckBox_mani", QStringLiteral("比對明細"));
    CheckBox_mani->setChecked(true);
    grid->addWidget(CheckBox_mani, 2, 2);
    CheckBox_pod = make_control<QCheckBox>(Panel2, "CheckBox_pod", QStringLiteral("比對入庫"));
    CheckBox_pod->setChecked(true);
    grid->addWidget(CheckBox_pod, 3, 2);
    grid->setColumnStretch(3, 1);

    // 出貨件數, 到付款 and 代收款 (and what an heir adds) are corrected in
    // the list; the buffer's checks decide what it takes.
    DBEh->use_model(new PodEditModel(DBEh, [this] { return grid_editable_fields(); }, amount_row_colour));
    DBEh->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed);
    // The fields dest and bagno hold money in this list: scan_shipment copies the answer's
    // cc_charge and cod_charge into them.
    DBEh->set_columns({
        grid_column("jobno", QStringLiteral("運單號碼"), 120),
        grid_column("refno", QStringLiteral("轉運單號"), 120),
        grid_column("date", QStringLiteral("掃描時間"), 130),
        grid_column("ctrno", QStringLiteral("下一站代號"), 80),
        grid_column("ctrname", QStringLiteral("下一站名稱"), 100),
        grid_column("pcs", QStringLiteral("出貨件數"), 60),
        grid_column("n1", QStringLiteral("明細件數"), 60),
        grid_column("dest", QStringLiteral("到付款"), 80),
        grid_column("bagno", QStringLiteral("代收款"), 80),
        grid_column("remark", QString(), -1, false),
    });

    // focusNextChild follows this order and passes over disabled edits, so from the station it
    // reaches the transfer number only while that edit is enabled.
    setTabOrder(dblookup_stano, Edit_refno);
    setTabOrder(Edit_refno, Edit_jobno);
    setTabOrder(Edit_jobno, Edit_pcs);
    for (QWidget* w : {static_cast<QWidget*>(dblookup_stano), static_cast<QWidget*>(Edit_refno),
                       static_cast<QWidget*>(Edit_jobno), static_cast<QWidget*>(Edit_pcs)})
        w->installEventFilter(this);
    connect(dblookup_stano, &tdblookupcomboboxeh_code::exited, this, [this] { station_exit(); });
    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) { pieces_toggled(on); });
    connect(CheckBox_refno, &QCheckBox::toggled, this, [this](bool on) { refno_toggled(on); });
    connect(Edit_pcs, &tmaskEdit_new::exited, this, [this] { pieces_exit(); });
    connect(Edit_jobno, &TEdit_jobno::exited, this, [this] { Edit_jobno->setText(Edit_jobno->text().toUpper()); });
    connect(Edit_refno, &TEdit_jobno::exited, this, [this] { Edit_refno->setText(Edit_refno->text().toUpper()); });

    check_ = new Tshipment(ADOQuery_link);
}

Ts_shipment_refdialog::~Ts_shipment_refdialog()
{
    delete check_;
}

// The grid model reaches this through a lambda, so a call made after construction gets the heir's
// list and not the base's.
QStringList Ts_shipment_refdialog::grid_editable_fields() const
{
    return {QStringLiteral("pcs"), QStringLiteral("dest"), QStringLiteral("bagno")};
}

// True makes Enter in the number edit wait for the pieces instead of scanning at once.
bool Ts_shipment_refdialog::pieces_after_number() const
{
    return CheckBox2->isChecked();
}

void Ts_shipment_refdialog::focus_after_scan()
{
    if (CheckBox_refno->isChecked())
        Edit_refno->setFocus(Qt::OtherFocusReason);
    else
        Edit_jobno->setFocus(Qt::OtherFocusReason);
}

// Copies the scan, the login and the checkboxes into check_ and hands back its result code for
// check() to interpret. check_ lives as long as the window, so the inputs are set afresh for every
// scan. answer->actual is not touched here.
int Ts_shipment_refdialog::call_check(const CheckCall& call, Answer* answer, DbError* error)
{
    const LoginValues& l = login();
    check_->jobno = call.jobno;
    check_->mani_id = call.mani_id;
    check_->loc_code = l.login_station_code;
    check_->loc_name = l.login_station_name;
    check_->ctrno = next_code;
    check_->ctrname = next_name;
    check_->stat_name = call.stat_name;
    check_->operator_ = l.login_userid;
    check_->pcs = call.pcs;
    check_->stat_date = call.stat_date;
    check_->stat_time = call.stat_time;
    check_->date = call.date;
    check_->isvalidshipment = CheckBox_pod->isChecked();
    check_->isarrive = CheckBox_arrive->isChecked();
    check_->ismanifest = CheckBox_mani->isChecked();
    check_->center_stano = call.center_stano;
    const int code = check_->check(error);
    answer->cnaddr = check_->cnaddr;
    answer->visible = check_->visible;
    answer->cc_charge = check_->cc_charge;
    answer->cod_charge = check_->cod_charge;
    answer->pieces = check_->pieces;
    return code;
}

void Ts_shipment_refdialog::FormShow()
{
    Ts_scanflow_dialog::FormShow();
    reset_pieces();
    Edit_pcs->setEnabled(false);
    Edit_refno->setEnabled(false);
    // With this company setting the comparison with the details is not optional, so the box is
    // ticked and locked.
    if (company().company_ismanisql) {
        CheckBox_mani->setChecked(true);
        CheckBox_mani->setEnabled(false);
    }
    open_local_cache(ADOQuery1, QStringLiteral("stat"));
    // The login station is left out of the list, so a parcel cannot be sent on to the station it
    // is leaving. If the cache did not open, the filter is skipped.
    if (ADOQuery1->is_active())
        ADOQuery1->set_filter(Filter::ne(QStringLiteral("code"), login().login_station_code));
    dblookup_stano->set_key_field(QStringLiteral("code"));
    dblookup_stano->set_list_field(QStringLiteral("name"));
    dblookup_stano->set_list_source(ADOQuery1);
    dblookup_stano->setFocus(Qt::OtherFocusReason);
}

void Ts_shipment_refdialog::station_exit()
{
    // The match is copied even when it is empty, which clears an earlier station; the sound plays
    // only for a code that is not empty.
    next_code = dblookup_stano->matched_code;
    next_name = dblookup_stano->matched_name;
    if (!next_code.isEmpty())
        play_wav(this, QStringLiteral("write_data.wav"), 1);
}

void Ts_shipment_refdialog::reset_pieces()
{
    set_mask_number(Edit_pcs, 0, Decimal::from_int(1));
}

qint32 Ts_shipment_refdialog::pieces() const
{
    // Trims the padding that pieces_exit adds; a blank edit means one piece.
    const QString text = Edit_pcs->text().trimmed();
    return text.isEmpty() ? 1 : text.toInt();
}

void Ts_shipment_refdialog::pieces_toggled(bool on)
{
    Edit_pcs->setEnabled(on);
    if (!on)
        reset_pieces();
}

void Ts_shipment_refdialog::refno_toggled(bool on)
{
    Edit_refno->setEnabled(on);
    if (on)
        Edit_refno->setFocus(Qt::OtherFocusReason);
    else
        Edit_refno->clear();
}

void Ts_shipment_refdialog::pieces_exit()
{
    // Right-aligns by padding to the edit's maximum length: "12" becomes 19 blanks and the two
    // digits, 21 characters in all. A blank edit falls back to 1.
    if (Edit_pcs->text().trimmed().isEmpty())
        reset_pieces();
    else
        Edit_pcs->setText(pad_left_blanks(Edit_pcs->text().trimmed(), Edit_pcs->maxLength()));
}

bool Ts_shipment_refdialog::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes Enter, so it does not travel on to the dialog, and the handler of
    // each edit decides where to go next. Everything else is left to the base.
    if (is_enter(event)) {
        if (watched == dblookup_stano) {
            focusNextChild();
            return true;
        }
        if (watched == Edit_refno) {
            refno_enter();
            return true;
        }
        if (watched == Edit_jobno) {
            jobno_enter();
            return true;
        }
        if (watched == Edit_pcs) {
            pieces_enter();
            return true;
        }
    }
    return Ts_scanflow_dialog::eventFilter(watched, event);
}

void Ts_shipment_refdialog::refno_enter()
{
    Edit_refno->setText(Edit_refno->text().toUpper());
    if (Edit_refno->text().trimmed().isEmpty())
        Edit_refno->selectAll();
    else
        Edit_jobno->setFocus(Qt::OtherFocusReason);
}

void Ts_shipment_refdialog::jobno_enter()
{
    Edit_jobno->setText(Edit_jobno->text().toUpper());
    // When the pieces come after the number, Enter only moves on and pieces_enter starts the scan;
    // with an empty number the focus stays put.
    if (pieces_after_number()) {
        if (!Edit_jobno->text().trimmed().isEmpty())
            Edit_pcs->setFocus(Qt::OtherFocusReason);
        return;
    }
    scan_shipment();
}

void Ts_shipment_refdialog::pieces_enter()
{
    if (Edit_jobno->text().trimmed().isEmpty()) {
        Edit_jobno->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (Edit_pcs->text().trimmed().isEmpty())
        return;
    scan_shipment();
}

scanflow::ScanRow Ts_shipment_refdialog::new_row(const QString& jobno, const QString& refno) const
{
    scanflow::ScanRow row;
    row.jobno = jobno;
    row.refno = refno;
    row.stat_code = QStringLiteral("DF");
    row.stat_name = QStringLiteral("離開") + login().login_station_name;
    row.isserver = CheckBox_arrive->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    row.ctrno = next_code;
    row.ctrname = next_name;
    row.pcs = pieces();
    // Zero stands for pieces not known yet. scan_shipment fills them in from the server's answer,
    // at once when online or at a later scan of the same number.
    row.n1 = 0;
    row.visible = false;
    return row;
}

bool Ts_shipment_refdialog::add_row(const scanflow::ScanRow& row)
{
    // The edits are cleared only after the row is stored, so a failed store leaves the input in
    // place for another try.
    if (!store_row(row))
        return false;
    Edit_jobno->clear();
    Edit_refno->clear();
    reset_pieces();
    focus_after_scan();
    return true;
}

// Asks the server about one waybill and turns its result code into accepted, refused or failed,
// reporting the last two to the clerk. The reply stays in answer_ for the caller.
Ts_shipment_refdialog::Checked Ts_shipment_refdialog::check(const QString& jobno)
{
    const LoginValues& l = login();
    const CompanyValues& c = company();
    const QDateTime now = app_now();
    CheckCall call;
    call.jobno = jobno;
    call.mani_id = new_record_id(jobno);
    call.stat_name = QStringLiteral("離開") + l.login_station_name;
    call.pcs = pieces();
    // The clock value in now is read once, so the day here and the full time below agree even
    // around midnight.
    call.stat_date = QDateTime(now.date(), QTime(0, 0));
    call.stat_time = now_hour_minute(0);
    call.date = now;
    const bool to_centre = scanflow::goes_to_centre(next_code, c.company_center_stano);
    call.center_stano = to_centre ? c.company_center_stano.trimmed() : QString();
    // Reset first, so nothing from the previous waybill survives in a field that call_check does
    // not fill.
    answer_ = Answer();
    DbError error;
    const int answer = call_check(call, &answer_, &error);
    switch (answer) {
    case Tshipment::failed:
        check_failed(QStringLiteral("保存數據失敗！！！"), error.text, Edit_jobno);
        return Checked::failed;
    case Tshipment::all_shipped:
        refuse(QStringLiteral("此單已全部做出貨！！！"), Edit_jobno);
        return Checked::refused;
    case Tshipment::no_details:
        refuse(QStringLiteral("此單沒有明細資料！！！"), Edit_jobno);
        return Checked::refused;
    case Tshipment::not_shipped_before:
        refuse(QStringLiteral("上一站還未出貨！！！"), Edit_jobno);
        return Checked::refused;
    case Tshipment::not_received:
        refuse(QStringLiteral("此單還沒有入庫！！！"), Edit_jobno);
        return Checked::refused;
    case Tshipment::outside_centre_area:
        refuse(QStringLiteral("此票非網絡中心派件區域！！！"), Edit_jobno);
        return Checked::refused;
    // A code not named above counts as accepted, so a new refusal code needs its own case here.
    default:
        break;
    }
    // Parcels for the network centre may not carry a cod_charge above the company's limit. With a
    // limit of 2000, an amount of 2000 passes and 2000.01 is refused.
    if (to_centre && scanflow::amount_of(answer_.cod_charge) > c.company_center_limit) {
        refuse(scanflow::centre_limit_text(c.company_center_limit), Edit_jobno);
        return Checked::refused;
    }
    return Checked::accepted;
}

// Returns true only when a row was added; a successful top-up of a listed row returns false as
// well.
bool Ts_shipment_refdialog::scan_shipment()
{
    if (Edit_jobno->text().trimmed().isEmpty()) {
        Edit_jobno->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!may_scan() || !number_ok(Edit_jobno))
        return false;
    // A box emptied since drops the station it had (an empty box is no exit
    // of the lookup, so its handler never ran).
    if (dblookup_stano->currentText().trimmed().isEmpty()) {
        next_code.clear();
        next_name.clear();
    }
    if (next_code.isEmpty()) {
        seam::warning(this, QStringLiteral("站點不能為空！！！"));
        dblookup_stano->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const QString jobno = Edit_jobno->text().trimmed();
    QString refno;
    if (CheckBox_refno->isChecked()) {
        // Upper-cased before the comparison with the waybill number, which the handlers of its
        // edit upper-case too; otherwise the same number in another case would pass as a different
        // one.
        refno = Edit_refno->text().trimmed().toUpper();
        Edit_refno->setText(refno);
        if (refno.isEmpty()) {
            seam::warning(this, QStringLiteral("轉單號碼不能為空！！！"));
            Edit_refno->setFocus(Qt::OtherFocusReason);
            return false;
        }
        if (refno == jobno) {
            seam::warning(this, QStringLiteral("轉單號碼不能與同於提單號碼！！！"));
            Edit_refno->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    if (!ADOQuery->is_active())
        return false;
    const bool online = login().login_online;

    int row = find_row(jobno);
    if (row >= 0) {
        // n1 is the waybill's piece count, below 1 while unknown, and pcs the pieces this row
        // holds so far.
        qint64 n1 = ADOQuery->value(row, QStringLiteral("n1")).toLongLong();
        qint64 pcs = ADOQuery->value(row, QStringLiteral("pcs")).toLongLong();
        // A row scanned offline does not know the waybill's pieces; once the
        // server can be asked they cap its top-ups as they cap any other's.
        if (n1 < 1 && online && refno.isEmpty()) {
            // Say a row taken offline has pcs 2 and n1 0. If the check reports 5 pieces, n1 is
            // stored as 5 and may_top_up below judges 2 against 5. A refusal ends the scan before
            // anything is added.
            if (check(jobno) != Checked::accepted)
                return false;
            if (answer_.pieces > 0) {
                DbError error;
                if (scanflow::set_pieces_known(ADOQuery, row, answer_.pieces, &error)) {
                    n1 = answer_.pieces;
                    // Rereading can move or drop the row, so it is looked up again and pcs is read
                    // anew. A row no longer found goes on to a new scan through the Gone case.
                    reread_list();
                    row = scanflow::find_listed(ADOQuery, jobno);
                    if (row >= 0)
                        pcs = ADOQuery->value(row, QStringLiteral("pcs")).toLongLong();
                }
            }
        }
        if (row >= 0 && !scanflow::may_top_up(pcs, n1)) {
            refuse(text_all_shipped_here, Edit_jobno);
            return false;
        }
        // A transfer number gets its own row even though the waybill is already listed, and that
        // row is stored without asking the server.
        if (row >= 0 && !refno.isEmpty()) {
            scanflow::ScanRow transfer = new_row(jobno, refno);
            complete_row(transfer, RowKind::transfer);
            return add_row(transfer);
        }
        switch (row < 0 ? scanflow::TopUp::Gone : top_up_row(row, pieces(), top_up_weight())) {
        case scanflow::TopUp::Done:
            Edit_jobno->clear();
            Edit_refno->clear();
            reset_pieces();
            focus_after_scan();
            return false;
        // The edits keep their contents, so the clerk can try again.
        case scanflow::TopUp::Failed:
            return false;
        case scanflow::TopUp::Gone:
            break;  // uploaded by another window meanwhile: a new scan
        }
    }

    scanflow::ScanRow scan = new_row(jobno, refno);
    if (online) {
        if (check(jobno) != Checked::accepted)
            return false;
        Label_cnaddr->setText(answer_.cnaddr);
        scan.n1 = answer_.pieces;
        scan.visible = answer_.visible;
        // The amounts are taken over only while the comparison with the details is on, and only
        // when above zero; otherwise the fields stay as new_row left them.
        if (CheckBox_mani->isChecked()) {
            if (scanflow::amount_of(answer_.cc_charge).sign() > 0)
                scan.dest = answer_.cc_charge.trimmed();
            if (scanflow::amount_of(answer_.cod_charge).sign() > 0)
                scan.bagno = answer_.cod_charge.trimmed();
        }
        complete_row(scan, RowKind::online);
    } else {
        // Offline nothing is checked and n1 stays 0, which is what makes a later online scan of
        // this number ask for its pieces.
        complete_row(scan, RowKind::offline);
    }
    return add_row(scan);
}

// Marks the remark column as the sorted one before printing; a grid without that column is left as
// it is.
void Ts_shipment_refdialog::before_print()
{
    const int column = grid_column_by_field(DBEh, QStringLiteral("remark"));
    if (column >= 0)
        mark_column_sorted(DBEh, column);
}
