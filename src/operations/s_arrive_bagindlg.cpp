/*
 * Takes whole-bag arrivals: Enter in the bag edit runs scan_bag_arrival, which adds one row to the
 * local list if the number passes its checks. The previous station reaches a scan through
 * prev_code and prev_name, filled when the station box is left, so it has to be chosen before the
 * first bag. A number goes through the local duplicate search first and, when online, through
 * check_ on the server. The list and the storing of rows come from the base dialog.
 */
#include "s_arrive_bagindlg.h"

#include "d_scan_checks.h"
#include "datagrid.h"
#include "dblookupcomboboxeh_code.h"
#include "filter.h"
#include "gridcolumn.h"
#include "gridcolumns.h"
#include "keyevents.h"
#include "linkstate.h"
#include "localcache.h"
#include "loginvalues.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

Ts_arrive_bagin_dialog::Ts_arrive_bagin_dialog(QWidget* parent) : Ts_scanflow_dialog(parent)
{
    setObjectName(QStringLiteral("s_arrive_bagin_dialog"));
    setWindowTitle(QStringLiteral("整袋到件"));

    auto* grid = new QGridLayout(Panel2);
    grid->addWidget(new QLabel(QStringLiteral("上 一 站："), Panel2), 0, 0);
    dblookup_stano = make_control<tdblookupcomboboxeh_code>(Panel2, "dblookup_stano");
    dblookup_stano->not_found_label = QStringLiteral("上一站");
    grid->addWidget(dblookup_stano, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("袋    號："), Panel2), 1, 0);
    Edit_bagno = make_control<QLineEdit>(Panel2, "Edit_bagno");
    grid->addWidget(Edit_bagno, 1, 1);
    CheckBox_bagout = make_control<QCheckBox>(Panel2, "CheckBox_bagout", QStringLiteral("比對出貨"));
    CheckBox_bagout->setChecked(true);
    grid->addWidget(CheckBox_bagout, 0, 2);
    grid->setColumnStretch(3, 1);

    // Hiding alone would leave the button answering a click() from code; disabling it stops that
    // too.
    BitBtn_print->setVisible(false);
    BitBtn_print->setEnabled(false);
    status_panel(0)->setText(QStringLiteral("袋數"));

    DBEh->set_columns({
        grid_column("date", QStringLiteral("掃描時間"), 130),
        grid_column("bagno", QStringLiteral("袋號"), 120),
        grid_column("ctrno", QStringLiteral("上一站代號"), 80),
        grid_column("ctrname", QStringLiteral("上一站"), 100),
    });

    setTabOrder(dblookup_stano, Edit_bagno);
    // Both edits send their key events through eventFilter, where Enter is taken over.
    dblookup_stano->installEventFilter(this);
    Edit_bagno->installEventFilter(this);
    connect(dblookup_stano, &tdblookupcomboboxeh_code::exited, this, [this] { station_exit(); });

    check_ = new Tbag_af(ADOQuery_link);
}

Ts_arrive_bagin_dialog::~Ts_arrive_bagin_dialog()
{
    // check_ has no Qt parent, so it is deleted here, before the base class is torn down.
    delete check_;
}

void Ts_arrive_bagin_dialog::FormShow()
{
    Ts_scanflow_dialog::FormShow();
    open_local_cache(ADOQuery1, QStringLiteral("stat"));
    // The clerk's own station is left out of the list, since a bag cannot come from the station
    // that receives it.
    if (ADOQuery1->is_active())
        ADOQuery1->set_filter(Filter::ne(QStringLiteral("code"), login().login_station_code));
    dblookup_stano->set_key_field(QStringLiteral("code"));
    dblookup_stano->set_list_field(QStringLiteral("name"));
    dblookup_stano->set_list_source(ADOQuery1);
    if (ADOQuery1->is_active())
        dblookup_stano->setFocus(Qt::OtherFocusReason);
}

void Ts_arrive_bagin_dialog::show_totals()
{
    // Bags only: the piece panels stay 0.
    status_panel(1)->setText(QString::number(ADOQuery->is_active() ? ADOQuery->record_count() : 0));
}

// Scans read these copies and not the box, so a new choice counts only once the box has been left.
void Ts_arrive_bagin_dialog::station_exit()
{
    prev_code = dblookup_stano->matched_code;
    prev_name = dblookup_stano->matched_name;
}

bool Ts_arrive_bagin_dialog::eventFilter(QObject* watched, QEvent* event)
{
    if (is_enter(event)) {
        if (watched == dblookup_stano) {
            // Moving the focus also leaves the station box, which is what makes station_exit take
            // the choice before the bag is scanned.
            Edit_bagno->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (watched == Edit_bagno) {
            scan_bag_arrival();
            return true;
        }
    }
    return Ts_scanflow_dialog::eventFilter(watched, event);
}

// The checks run from cheap to costly: blank number, station, open list, duplicate in the list,
// server. The number is trimmed and put in capitals first, so " ab12 " is searched, checked and
// stored as "AB12".
bool Ts_arrive_bagin_dialog::scan_bag_arrival()
{
    const QString bagno = Edit_bagno->text().trimmed().toUpper();
    Edit_bagno->setText(bagno);
    if (bagno.isEmpty()) {
        Edit_bagno->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // A box emptied since drops the station it had.
    if (dblookup_stano->currentText().trimmed().isEmpty()) {
        prev_code.clear();
        prev_name.clear();
    }
    if (prev_code.isEmpty()) {
        seam::warning(this, QStringLiteral("上一站不能為空！！！"));
        dblookup_stano->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Without an open list there is nothing to search or store in, so the scan ends with the
    // number still in the edit.
    if (!ADOQuery->is_active())
        return false;
    if (find_row(bagno, QStringLiteral("bagno")) >= 0) {
        refuse(QStringLiteral("此袋已到件！！！"), Edit_bagno);
        return false;
    }
    // Offline this block is skipped and the local duplicate search is the only test of the number.
    if (login().login_online) {
        check_->bagno = bagno;
        check_->loc_code = login().login_station_code;
        check_->ctrno = prev_code;
        check_->stat_code = QStringLiteral("AF");
        check_->isbag = false;
        check_->isbagout = CheckBox_bagout->isChecked();
        DbError error;
        switch (check_->check(&error)) {
        case Tbag_af::failed:
            play_error();
            Edit_bagno->clear();
            // The rescan warning appears only when handle_db_error returns true. Either way the
            // bag is not stored and has to be scanned again.
            if (handle_db_error(this, error.text))
                seam::warning(this, QStringLiteral("無法獲取已掃描數據,請重新掃描！！！"));
            return false;
        case Tbag_af::previous_not_shipped:
            refuse(QStringLiteral("此袋上一站未出貨！！！"), Edit_bagno);
            return false;
        case Tbag_af::already_arrived:
            refuse(QStringLiteral("此袋已做到件！！！"), Edit_bagno);
            return false;
        // The results not named above let the bag go on to be stored.
        default:
            break;
        }
    }
    scanflow::ScanRow row;
    row.bagno = bagno;
    row.stat_code = QStringLiteral("BA");
    row.stat_name = QStringLiteral("到達") + login().login_station_name;
    row.ctrno = prev_code;
    row.ctrname = prev_name;
    row.pcs = 0;
    // When storing fails the number stays in the edit, so Enter can try it again.
    if (!store_row(row))
        return false;
    Edit_bagno->clear();
    Edit_bagno->setFocus(Qt::OtherFocusReason);
    return true;
}
