/*
 * Turns each scanned waybill into a new buffered delivery row for the chosen courier, or into more
 * pieces on a row already listed. Enter drives it: eventFilter() sends the key to jobno_enter() or
 * pieces_enter(), and both lead to scan_delivery(). That method checks the inputs, looks for a
 * listed row, asks the server through check_ while online, and stores last. The check_ object is
 * shared by all scans, so its input fields have to be filled before each check().
 */
#include "s_senddlg.h"

#include "company.h"
#include "d_scan_checks.h"
#include "datagrid.h"
#include "dblookupcomboboxeh_code.h"
#include "edit_jobno.h"
#include "edithelpers.h"
#include "filter.h"
#include "gridcolumn.h"
#include "gridcolumns.h"
#include "keyevents.h"
#include "localcache.h"
#include "loginvalues.h"
#include "maskedit_new.h"
#include "mycommon.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpressionValidator>

Ts_senddialog::Ts_senddialog(QWidget* parent) : Ts_scanflow_dialog(parent)
{
    setObjectName(QStringLiteral("s_senddialog"));
    setWindowTitle(QStringLiteral("派件"));

    auto* grid = new QGridLayout(Panel2);
    grid->addWidget(new QLabel(QStringLiteral("外務員："), Panel2), 0, 0);
    dblookup_stano = make_control<tdblookupcomboboxeh_code>(Panel2, "dblookup_stano");
    dblookup_stano->not_found_label = QStringLiteral("外務員");
    grid->addWidget(dblookup_stano, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("運單號碼："), Panel2), 1, 0);
    Edit_jobno = make_control<TEdit_jobno>(Panel2, "Edit_jobno");
    grid->addWidget(Edit_jobno, 1, 1);
    CheckBox2 = make_control<QCheckBox>(Panel2, "CheckBox2", QStringLiteral("件數："));
    grid->addWidget(CheckBox2, 2, 0);
    Edit_pcs = make_control<tmaskEdit_new>(Panel2, "Edit_pcs");
    Edit_pcs->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Edit_pcs->setMaxLength(21);
    // Up to three digits, so 999 at most. Blanks are allowed on both sides because the exit
    // handler below pads the count on the left to the edit's full length: "12" becomes 19 blanks
    // and "12" in an edit of 21.
    Edit_pcs->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\s*\\d{0,3}\\s*")), Edit_pcs));
    grid->addWidget(Edit_pcs, 2, 1);
    CheckBox3 = make_control<QCheckBox>(Panel2, "CheckBox3", QStringLiteral("同時做到件"));
    grid->addWidget(CheckBox3, 0, 2);
    Panel_prev = make_control<QWidget>(Panel2, "Panel_prev");
    auto* prev_row = new QHBoxLayout(Panel_prev);
    prev_row->setContentsMargins(0, 0, 0, 0);
    prev_row->addWidget(new QLabel(QStringLiteral("上一站："), Panel_prev));
    dblookup_prev = make_control<tdblookupcomboboxeh_code>(Panel_prev, "dblookup_prev");
    dblookup_prev->not_found_label = QStringLiteral("上一站");
    prev_row->addWidget(dblookup_prev);
    grid->addWidget(Panel_prev, 1, 2, 1, 2);
    CheckBox_mani = make_control<QCheckBox>(Panel2, "CheckBox_mani", QStringLiteral("比對明細"));
    CheckBox_mani->setChecked(true);
    grid->addWidget(CheckBox_mani, 2, 2);
    grid->setColumnStretch(4, 1);

    DBEh->set_columns({
        grid_column("jobno", QStringLiteral("運單號碼"), 120),
        grid_column("date", QStringLiteral("掃描時間"), 130),
        grid_column("ctrno", QStringLiteral("外務員代號"), 80),
        grid_column("ctrname", QStringLiteral("外務員名稱"), 100),
        grid_column("pcs", QStringLiteral("派件件數"), 60),
        grid_column("n1", QStringLiteral("明細件數"), 60),
    });

    setTabOrder(dblookup_stano, Edit_jobno);
    setTabOrder(Edit_jobno, Edit_pcs);
    for (QWidget* w : {static_cast<QWidget*>(dblookup_stano), static_cast<QWidget*>(dblookup_prev),
                       static_cast<QWidget*>(Edit_jobno), static_cast<QWidget*>(Edit_pcs)})
        w->installEventFilter(this);
    // Unticking also puts the count back to 1. pieces() reads the edit whether or not the box is
    // ticked, so a count left there would otherwise go into the following scans.
    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) {
        Edit_pcs->setEnabled(on);
        if (!on)
            reset_pieces();
    });
    connect(CheckBox3, &QCheckBox::toggled, this, [this](bool on) { arrive_toggled(on); });
    connect(Edit_pcs, &tmaskEdit_new::exited, this, [this] {
        if (Edit_pcs->text().trimmed().isEmpty())
            reset_pieces();
        else
            Edit_pcs->setText(pad_left_blanks(Edit_pcs->text().trimmed(), Edit_pcs->maxLength()));
    });
    connect(Edit_jobno, &TEdit_jobno::exited, this, [this] { Edit_jobno->setText(Edit_jobno->text().toUpper()); });
    // Text that matched no station is removed on leaving, so the box does not show a name without
    // a code behind it.
    connect(dblookup_prev, &tdblookupcomboboxeh_code::exited, this, [this] {
        if (dblookup_prev->matched_code.isEmpty())
            dblookup_prev->setEditText(QString());
    });

    check_ = new Tsend(ADOQuery_link);
}

Ts_senddialog::~Ts_senddialog()
{
    // This body runs before the base class is torn down, so the check goes while the inherited
    // ADOQuery_link it was built on still exists.
    delete check_;
}

void Ts_senddialog::FormShow()
{
    Ts_scanflow_dialog::FormShow();
    Panel_prev->setVisible(false);
    dblookup_prev->setEnabled(false);
    // With this company setting the comparison with the details is compulsory: the box is ticked
    // and locked.
    if (company().company_ismanisend) {
        CheckBox_mani->setChecked(true);
        CheckBox_mani->setEnabled(false);
    }
    reset_pieces();
    Edit_pcs->setEnabled(false);
    open_local_cache(ADOQuery1, QStringLiteral("sector"));
    dblookup_stano->set_key_field(QStringLiteral("code"));
    dblookup_stano->set_list_field(QStringLiteral("name"));
    dblookup_stano->set_list_source(ADOQuery1);
    dblookup_stano->setFocus(Qt::OtherFocusReason);
}

// Shows the previous-station box only while the arrival is recorded too. The station list is
// loaded on the first tick and kept, so later ticks only show or hide the panel.
void Ts_senddialog::arrive_toggled(bool on)
{
    Panel_prev->setVisible(on);
    dblookup_prev->setEnabled(on);
    if (on && !prev_loaded_) {
        // The stations are read the first time they are wanted.
        open_local_cache(ADOQuery2, QStringLiteral("stat"));
        // Leaves the user's own station out of the choices for the previous one.
        if (ADOQuery2->is_active())
            ADOQuery2->set_filter(Filter::ne(QStringLiteral("code"), login().login_station_code));
        dblookup_prev->set_key_field(QStringLiteral("code"));
        dblookup_prev->set_list_field(QStringLiteral("name"));
        dblookup_prev->set_list_source(ADOQuery2);
        prev_loaded_ = true;
    }
}

void Ts_senddialog::reset_pieces()
{
    set_mask_number(Edit_pcs, 0, Decimal::from_int(1));
}

// The count for one scan, at least 1. toInt() gives 0 for text that is no number, so an empty edit
// and "0" both count as 1, while a padded "   12" gives 12.
qint32 Ts_senddialog::pieces() const
{
    const int n = Edit_pcs->text().trimmed().toInt();
    return n > 0 ? n : 1;
}

bool Ts_senddialog::eventFilter(QObject* watched, QEvent* event)
{
    // Enter is consumed for each of the four edits, so it does not travel on to the dialog. From
    // the previous station it goes back to the courier, and from there to the next widget in the
    // tab order, the waybill number.
    if (is_enter(event)) {
        if (watched == dblookup_stano) {
            focusNextChild();
            return true;
        }
        if (watched == dblookup_prev) {
            dblookup_stano->setFocus(Qt::OtherFocusReason);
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

void Ts_senddialog::jobno_enter()
{
    Edit_jobno->setText(Edit_jobno->text().toUpper());
    // With the piece box ticked the scan waits for Enter in the count edit. The number is not
    // checked yet; scan_delivery() does that when pieces_enter() calls it.
    if (CheckBox2->isChecked()) {
        Edit_pcs->setFocus(Qt::OtherFocusReason);
        return;
    }
    scan_delivery();
}

void Ts_senddialog::pieces_enter()
{
    if (Edit_jobno->text().trimmed().isEmpty()) {
        Edit_jobno->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (Edit_pcs->text().trimmed().isEmpty())
        return;
    scan_delivery();
}

// Only a newly added row gives true. A successful top-up returns false as well, after clearing the
// edits for the next number, so false does not by itself mean a refusal.
bool Ts_senddialog::scan_delivery()
{
    if (!number_ok(Edit_jobno))
        return false;
    // A code counts only while its box shows text, so a match left over from before the box was
    // emptied is not used. The previous station below follows the same rule.
    const QString courier_code =
        dblookup_stano->currentText().trimmed().isEmpty() ? QString() : dblookup_stano->matched_code;
    if (courier_code.isEmpty()) {
        seam::warning(this, QStringLiteral("外務員不能為空！！！"));
        dblookup_stano->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const bool arrive = CheckBox3->isChecked();
    const QString prev_code =
        arrive && !dblookup_prev->currentText().trimmed().isEmpty() ? dblookup_prev->matched_code : QString();
    if (arrive && prev_code.isEmpty()) {
        seam::warning(this, QStringLiteral("上一站不能為空！！！"));
        dblookup_prev->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!ADOQuery->is_active())
        return false;
    const QString jobno = Edit_jobno->text().trimmed();
    const bool online = login().login_online;

    int row = find_row(jobno);
    if (row >= 0) {
        qint64 n1 = ADOQuery->value(row, QStringLiteral("n1")).toLongLong();
        // A row buffered offline learns the waybill's pieces once the server
        // can be asked; they cap its top-ups as any other row's.
        if (n1 < 1 && online) {
            check_->jobno = jobno;
            check_->ismani = CheckBox_mani->isChecked();
            check_->loc_code = login().login_station_code;
            check_->ctrno = courier_code;
            check_->ctrno_af = prev_code;
            check_->isarrive = arrive;
            DbError error;
            // Only the piece count is wanted here, so any outcome but failed will do, even one
            // that would stop a new scan. If the check fails, n1 stays below 1 and goes into
            // may_top_up() as it is.
            if (check_->check(&error) != Tsend::failed && check_->pieces > 0
                && scanflow::set_pieces_known(ADOQuery, row, check_->pieces, &error)) {
                n1 = check_->pieces;
                reread_list();
                // The reread may have moved the row, so it is looked up again. If it is no longer
                // listed, the -1 skips the limit test and counts as Gone in the switch below,
                // without a call to top_up_row().
                row = scanflow::find_listed(ADOQuery, jobno);
            }
        }
        // The limit test gets the pieces already on the row, not those about to be added.
        if (row >= 0 && !scanflow::may_top_up(ADOQuery->value(row, QStringLiteral("pcs")).toLongLong(), n1)) {
            refuse(QStringLiteral("此單已全部派件！！！"), Edit_jobno);
            return false;
        }
        // A top-up is a new hand-over: the row takes the time of this one.
        switch (row < 0 ? scanflow::TopUp::Gone : top_up_row(row, pieces())) {
        case scanflow::TopUp::Done: {
            DbError error;
            // top_up_row() has reread the list, so the old index cannot be used for the new time.
            // The list is read once more only if the restamp succeeded.
            const int listed = scanflow::find_listed(ADOQuery, jobno);
            if (listed >= 0 && scanflow::restamp(ADOQuery, listed, &error))
                reread_list();
            Edit_jobno->clear();
            reset_pieces();
            Edit_jobno->setFocus(Qt::OtherFocusReason);
            return false;
        }
        case scanflow::TopUp::Failed:
            return false;
        case scanflow::TopUp::Gone:
            break;  // uploaded by another window meanwhile: a new scan
        }
    }

    scanflow::ScanRow scan;
    scan.jobno = jobno;
    scan.stat_code = QStringLiteral("OD");
    scan.stat_name = QStringLiteral("派件中");
    scan.ctrno = courier_code;
    scan.ctrname = dblookup_stano->currentText().trimmed();
    scan.pcs = pieces();
    // Stays 0 for an offline scan, and that is what the n1 < 1 test above looks for when the
    // number is scanned again online.
    scan.n1 = 0;
    if (arrive) {
        scan.c2 = prev_code;
        scan.dest = dblookup_prev->currentText().trimmed();
    }
    if (online) {
        check_->jobno = jobno;
        check_->ismani = CheckBox_mani->isChecked();
        check_->loc_code = login().login_station_code;
        check_->ctrno = courier_code;
        check_->ctrno_af = prev_code;
        check_->isarrive = arrive;
        check_->isvalidsend = true;
        DbError error;
        switch (check_->check(&error)) {
        case Tsend::failed:
            check_failed(QStringLiteral("保存數據失敗！！！"), error.text, Edit_jobno);
            return false;
        case Tsend::no_details:
            refuse(QStringLiteral("此單沒有明細資料！！！"), Edit_jobno);
            return false;
        // The one outcome the user may override: Yes leaves the switch and the row is stored like
        // any other, No drops the number.
        case Tsend::delivered_before:
            play_error();
            if (seam::ask(this, QStringLiteral("此單已做派件,是否重新派件?"), seam::Yes | seam::No, seam::No)
                != seam::Yes) {
                Edit_jobno->clear();
                Edit_jobno->setFocus(Qt::OtherFocusReason);
                return false;
            }
            break;
        default:
            break;
        }
        scan.n1 = check_->pieces;
    }
    // After a failed store the number and the count stay in their edits, so Enter can try again.
    if (!store_row(scan))
        return false;
    Edit_jobno->clear();
    reset_pieces();
    Edit_jobno->setFocus(Qt::OtherFocusReason);
    return true;
}
