/*
 * Ships whole bags: each bag number becomes one buffered row with its next station, its weight
 * and, if ticked, its flight. Enter walks through the edits and, in the bag number, starts
 * scan_bag_out(), which checks the inputs, then the list, then the server while online, and stores
 * last. The station is taken from next_code and next_name, which station_exit() fills when the box
 * is left. The weight is read from edit_weig, whether it was typed or came from the scale; the
 * scale is started in FormShow() and released once a close is accepted.
 */
#include "s_shipment_bagoutdlg.h"

#include "appclock.h"
#include "d_scan_checks.h"
#include "datagrid.h"
#include "dblookupcomboboxeh_code.h"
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
#include "podweightmodel.h"
#include "recordset.h"
#include "scalereader.h"
#include "seam.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimeEdit>
#include <QTimer>

namespace {

constexpr int weight_width = 21;

}  // namespace

Ts_shipment_bagout_dialog::Ts_shipment_bagout_dialog(QWidget* parent) : Ts_scanflow_dialog(parent)
{
    setObjectName(QStringLiteral("s_shipment_bagout_dialog"));
    setWindowTitle(QStringLiteral("整袋出貨"));

    auto* grid = new QGridLayout(Panel2);
    grid->addWidget(new QLabel(QStringLiteral("航班號："), Panel2), 0, 0);
    Edit_air = make_control<QLineEdit>(Panel2, "Edit_air");
    grid->addWidget(Edit_air, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("起飛時間："), Panel2), 1, 0);
    DateTime1 = make_control<QDateEdit>(Panel2, "DateTime1");
    DateTime1->setCalendarPopup(true);
    DateTime1->setDisplayFormat(date_format);
    grid->addWidget(DateTime1, 1, 1);
    time1 = make_control<QTimeEdit>(Panel2, "time1");
    time1->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    grid->addWidget(time1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("下 一 站："), Panel2), 2, 0);
    dblookup_stano = make_control<tdblookupcomboboxeh_code>(Panel2, "dblookup_stano");
    dblookup_stano->not_found_label = QStringLiteral("下一站");
    grid->addWidget(dblookup_stano, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("重    量："), Panel2), 3, 0);
    edit_weig = make_control<tmaskEdit_new>(Panel2, "edit_weig");
    edit_weig->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit_weig->setMaxLength(weight_width);
    // Up to four digits and two decimals, so 9999.99 at most. Unfinished entries such as "12." or
    // an empty edit pass as well; weight() and weight_exit() deal with those.
    edit_weig->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\s*\\d{0,4}(\\.\\d{0,2})?\\s*")), edit_weig));
    grid->addWidget(edit_weig, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("袋    號："), Panel2), 4, 0);
    Edit_bagno = make_control<QLineEdit>(Panel2, "Edit_bagno");
    grid->addWidget(Edit_bagno, 4, 1);
    CheckBox3 = make_control<QCheckBox>(Panel2, "CheckBox3", QStringLiteral("使用電子稱"));
    grid->addWidget(CheckBox3, 0, 3);
    CheckBox_air = make_control<QCheckBox>(Panel2, "CheckBox_air", QStringLiteral("是否填寫航班號"));
    grid->addWidget(CheckBox_air, 1, 3);
    CheckBox_bag = make_control<QCheckBox>(Panel2, "CheckBox_bag", QStringLiteral("比對裝袋"));
    CheckBox_bag->setChecked(true);
    grid->addWidget(CheckBox_bag, 2, 3);
    grid->setColumnStretch(4, 1);

    DBEh->use_model(new PodWeightModel(DBEh));
    DBEh->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBEh->set_columns({
        grid_column("date", QStringLiteral("掃描時間"), 130),
        grid_column("bagno", QStringLiteral("袋號"), 120),
        grid_column("ctrno", QStringLiteral("下一站代號"), 80),
        grid_column("ctrname", QStringLiteral("下一站"), 100),
        grid_column("n2", QStringLiteral("重量"), 70),
        grid_column("c1", QStringLiteral("航班號"), 80),
        grid_column("c2", QStringLiteral("起飛時間"), 130),
    });
    status_panel(0)->setText(QStringLiteral("袋數"));
    status_panel(2)->setText(QStringLiteral("重量"));

    scale_ = new ScaleReader(CheckBox3, this);
    Timer_comm = scale_->timer();
    // A reading is written into the same edit a typed weight uses, so the scan need not know where
    // the weight came from.
    connect(scale_, &ScaleReader::weighed, this, [this](const Decimal& w) { set_mask_number(edit_weig, 2, w); });
    connect(scale_, &ScaleReader::switched_off, this, [this] {
        // A disabled widget cannot take the focus.
        if (edit_weig->isEnabled())
            edit_weig->setFocus(Qt::OtherFocusReason);
    });

    setTabOrder(Edit_air, DateTime1);
    setTabOrder(DateTime1, time1);
    setTabOrder(time1, dblookup_stano);
    setTabOrder(dblookup_stano, edit_weig);
    setTabOrder(edit_weig, Edit_bagno);
    for (QWidget* w : std::initializer_list<QWidget*>{Edit_air, DateTime1, time1, dblookup_stano, edit_weig, Edit_bagno})
        w->installEventFilter(this);
    connect(dblookup_stano, &tdblookupcomboboxeh_code::exited, this, [this] { station_exit(); });
    connect(CheckBox_air, &QCheckBox::clicked, this, [this] { air_clicked(); });
    connect(edit_weig, &tmaskEdit_new::exited, this, [this] { weight_exit(); });

    check_ = new Tbag_df(ADOQuery_link);
}

Ts_shipment_bagout_dialog::~Ts_shipment_bagout_dialog()
{
    // Deleted before the base class is torn down, while the inherited ADOQuery_link given to the
    // check still exists.
    delete check_;
}

void Ts_shipment_bagout_dialog::FormShow()
{
    const QDateTime now = app_now();
    DateTime1->setDate(now.date());
    time1->setTime(now.time());
    Ts_scanflow_dialog::FormShow();
    open_local_cache(ADOQuery1, QStringLiteral("stat"));
    // The user's own station is not offered as the next one.
    if (ADOQuery1->is_active())
        ADOQuery1->set_filter(Filter::ne(QStringLiteral("code"), login().login_station_code));
    dblookup_stano->set_key_field(QStringLiteral("code"));
    dblookup_stano->set_list_field(QStringLiteral("name"));
    dblookup_stano->set_list_source(ADOQuery1);

    scale_->start();
    // setChecked() does not emit clicked(), so air_clicked() does not run here and the flight
    // edits are enabled by hand.
    CheckBox_air->setChecked(true);
    Edit_air->setEnabled(true);
    DateTime1->setEnabled(true);
    reset_weight();
    Edit_air->setFocus(Qt::OtherFocusReason);
}

void Ts_shipment_bagout_dialog::closeEvent(QCloseEvent* event)
{
    // The base decides first. It ignores the event during an upload, or when the user chooses to
    // save the rows; the window then stays open and still needs its scale.
    Ts_scanflow_dialog::closeEvent(event);
    if (!event->isAccepted())
        return;
    // The port is the workstation's: the main window closes it once no
    // weighing window is left, this one included.
    scale_->release();
}

// Shows the weight where the base shows pieces, to match the captions set in the constructor.
void Ts_shipment_bagout_dialog::show_totals()
{
    const scanflow::Totals t = scanflow::totals(ADOQuery);
    status_panel(1)->setText(QString::number(t.rows));
    status_panel(3)->setText(t.n2.to_string(2));
}

// Only the bag count follows the upload; the weight panel keeps its sum until show_totals() runs
// again. After ten bags of 52.30 in all are taken, the panels read 0 and 52.30.
void Ts_shipment_bagout_dialog::totals_after_upload()
{
    status_panel(1)->setText(QString::number(scanflow::totals(ADOQuery).rows));
}

// Both ends are included: on 31 March every departure from 1 March to 30 April passes. An invalid
// date is refused before any day is added to it.
bool Ts_shipment_bagout_dialog::departure_near(const QDate& date, const QDate& today)
{
    return date.isValid() && today <= date.addDays(30) && today >= date.addDays(-30);
}

// scan_bag_out() works from these copies, so a station picked in the box does not count until the
// box has been left.
void Ts_shipment_bagout_dialog::station_exit()
{
    next_code = dblookup_stano->matched_code;
    next_name = dblookup_stano->matched_name;
    if (!next_code.isEmpty())
        play_wav(this, QStringLiteral("write_data.wav"), 1);
}

// Text that is empty or does not parse counts as zero, which scan_bag_out() then refuses.
Decimal Ts_shipment_bagout_dialog::weight() const
{
    return Decimal::parse(edit_weig->text().trimmed()).value_or(Decimal(0, 2));
}

void Ts_shipment_bagout_dialog::reset_weight()
{
    set_mask_number(edit_weig, 2, Decimal(0, 2));
}

void Ts_shipment_bagout_dialog::weight_exit()
{
    const Decimal w = weight();
    // Rewrites the entry with two decimals, so "3.5" becomes 3.50; anything not above zero becomes
    // 0.00.
    set_mask_number(edit_weig, 2, w.sign() > 0 ? w : Decimal(0, 2));
}

// Ticking sets the departure day back to today. Unticking clears only the flight number; the date
// and time may stay, since scan_bag_out() does not read them while the box is off.
void Ts_shipment_bagout_dialog::air_clicked()
{
    const bool on = CheckBox_air->isChecked();
    Edit_air->setEnabled(on);
    DateTime1->setEnabled(on);
    if (on) {
        DateTime1->setDate(app_now().date());
        Edit_air->setFocus(Qt::OtherFocusReason);
    } else {
        Edit_air->clear();
    }
}

bool Ts_shipment_bagout_dialog::eventFilter(QObject* watched, QEvent* event)
{
    if (is_enter(event)) {
        if (watched == Edit_bagno) {
            if (Edit_bagno->text().trimmed().isEmpty())
                Edit_bagno->setFocus(Qt::OtherFocusReason);
            else
                scan_bag_out();
            return true;
        }
        // The weight is put in order before the focus moves on, so the next edit is entered with a
        // finished value behind it.
        if (watched == edit_weig)
            weight_exit();
        focusNextChild();
        return true;
    }
    return Ts_scanflow_dialog::eventFilter(watched, event);
}

// With the scale in use the weight arrives without typing, so the next bag number can follow at
// once; otherwise the next weight has to be typed first.
void Ts_shipment_bagout_dialog::focus_after_scan()
{
    if (CheckBox3->isChecked())
        Edit_bagno->setFocus(Qt::OtherFocusReason);
    else
        edit_weig->setFocus(Qt::OtherFocusReason);
}

bool Ts_shipment_bagout_dialog::scan_bag_out()
{
    const QString bagno = Edit_bagno->text().trimmed().toUpper();
    Edit_bagno->setText(bagno);
    if (bagno.isEmpty()) {
        Edit_bagno->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const QDateTime now = app_now();
    const bool with_flight = CheckBox_air->isChecked();
    const QString flight = Edit_air->text().trimmed();
    if (with_flight) {
        if (flight.isEmpty()) {
            seam::warning(this, QStringLiteral("航班號不能為空！！！"));
            if (Edit_air->isEnabled())
                Edit_air->setFocus(Qt::OtherFocusReason);
            return false;
        }
        if (!departure_near(DateTime1->date(), now.date())) {
            seam::warning(this, QStringLiteral("起飛時間偏差不能大於30天！！！"));
            if (DateTime1->isEnabled())
                DateTime1->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    // A box emptied since drops the station it had.
    if (dblookup_stano->currentText().trimmed().isEmpty()) {
        next_code.clear();
        next_name.clear();
    }
    if (next_code.isEmpty()) {
        seam::warning(this, QStringLiteral("下一站不能為空！！！"));
        dblookup_stano->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const Decimal w = weight();
    if (w.sign() <= 0) {
        // refuse() empties the bag number and puts the focus there; focus_after_scan() then moves
        // it to the weight if that has to be typed.
        refuse(QStringLiteral("重量不能為0！！！"), Edit_bagno);
        focus_after_scan();
        return false;
    }
    if (!ADOQuery->is_active())
        return false;
    // A bag is never topped up, so any listed row refuses the scan. Offline this is the only test
    // for a bag scanned twice, as the server check below is skipped.
    if (find_row(bagno, QStringLiteral("bagno")) >= 0) {
        refuse(QStringLiteral("此袋已出貨！！！"), Edit_bagno);
        return false;
    }
    if (login().login_online) {
        check_->bagno = bagno;
        check_->loc_code = login().login_station_code;
        check_->ctrno = next_code;
        // The check is asked with "DF" while the row below is stored with "BD", so changing one
        // does not change the other.
        check_->stat_code = QStringLiteral("DF");
        check_->isbag = CheckBox_bag->isChecked();
        check_->isbagout = true;
        DbError error;
        switch (check_->check(&error)) {
        case Tbag_df::failed:
            check_failed(QStringLiteral("無法獲取數據！！！"), error.text, Edit_bagno);
            return false;
        case Tbag_df::already_shipped:
            refuse(QStringLiteral("此袋已出貨！！！"), Edit_bagno);
            return false;
        case Tbag_df::no_such_bag:
            refuse(QStringLiteral("此袋不存在！！！"), Edit_bagno);
            return false;
        default:
            break;
        }
    }

    scanflow::ScanRow row;
    row.bagno = bagno;
    row.stat_code = QStringLiteral("BD");
    row.ctrno = next_code;
    row.ctrname = next_name;
    row.pcs = std::nullopt;  // a bag has no pieces of its own
    row.n2 = w.rounded(2);
    // For station X and flight AB123 the text becomes "離開X,航班AB123 預計起飛時間" followed by the date.
    // The time is left out of this text and goes only into c2, after the date; without a flight
    // the text ends at the station name.
    row.stat_name = QStringLiteral("離開") + login().login_station_name;
    if (with_flight) {
        const QString date = short_date_text(DateTime1->date());
        row.stat_name += QStringLiteral(",航班") + flight + QStringLiteral(" 預計起飛時間") + date;
        row.c1 = flight;
        row.c2 = date + QLatin1Char(' ') + long_time_text(time1->time());
    }
    // A failed store keeps the bag number in its edit, so Enter can try again.
    if (!store_row(row))
        return false;
    // Only the bag number is cleared. The weight stays in its edit and applies to the next bag
    // unless it is typed or weighed over.
    Edit_bagno->clear();
    focus_after_scan();
    return true;
}

void Ts_shipment_bagout_dialog::before_print()
{
    // The print is to follow the next-station column. If the grid does not have that column the
    // lookup gives a negative index, and the list prints in its present order.
    const int column = grid_column_by_field(DBEh, QStringLiteral("ctrno"));
    if (column >= 0)
        mark_column_sorted(DBEh, column);
}
