/*
 * Adds weighing to the shipping scan by filling in the hooks the base dialog calls. may_scan stops
 * a scan without a weight, call_check asks the server through Tshipment1, and complete_row and
 * top_up_weight supply the weight for the row. The current weight exists only as text in
 * edit_weig, which the ScaleReader and the clerk both write and weight() parses on demand.
 * CheckBox_weig decides whether a weight is demanded, CheckBox3 whether the scale is used.
 */
#include "s_shipment_ref1dlg.h"

#include "d_scan_checks.h"
#include "datagrid.h"
#include "dblookupcomboboxeh_code.h"
#include "edit_jobno.h"
#include "edithelpers.h"
#include "gridcolumn.h"
#include "keyevents.h"
#include "loginvalues.h"
#include "maskedit_new.h"
#include "namedcontrol.h"
#include "scalereader.h"
#include "seam.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QTimer>

namespace {

constexpr int weight_width = 21;

}  // namespace

Ts_shipment_ref1dialog::Ts_shipment_ref1dialog(QWidget* parent) : Ts_shipment_refdialog(parent)
{
    setObjectName(QStringLiteral("s_shipment_ref1dialog"));
    setWindowTitle(QStringLiteral("出貨稱重"));
    dblookup_stano->not_found_label = QStringLiteral("下一站");
    // Stations of types "1" and "4" may record the arrival with the shipping.
    CheckBox_arrive->setVisible(true);
    CheckBox_arrive->setChecked(false);

    // Relies on the base constructor having given Panel2 a grid layout; row 5 and the cell at row
    // 4, column 2 are free in it.
    auto* grid = static_cast<QGridLayout*>(Panel2->layout());
    grid->addWidget(new QLabel(QStringLiteral("重量："), Panel2), 5, 0);
    edit_weig = make_control<tmaskEdit_new>(Panel2, "edit_weig");
    edit_weig->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit_weig->setMaxLength(weight_width);
    // At most four digits and two decimals, so 9999.99 is the largest weight that can be typed;
    // weight() trims the blanks.
    edit_weig->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\s*\\d{0,4}(\\.\\d{0,2})?\\s*")), edit_weig));
    grid->addWidget(edit_weig, 5, 1);
    CheckBox_weig = make_control<QCheckBox>(Panel2, "CheckBox_weig", QStringLiteral("复核重量"));
    CheckBox_weig->setChecked(true);
    grid->addWidget(CheckBox_weig, 4, 2);
    CheckBox3 = make_control<QCheckBox>(Panel2, "CheckBox3", QStringLiteral("使用電子稱"));
    grid->addWidget(CheckBox3, 5, 2);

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
        grid_column("n2", QStringLiteral("實重"), 70),
        grid_column("scale_weig", QStringLiteral("稱重"), 70),
        grid_column("remark", QString(), -1, false),
    });

    status_panel(2)->setText(QStringLiteral("明細件數"));
    const QStringList extra{QStringLiteral("實重"), QStringLiteral("0.00"), QStringLiteral("稱重"),
                            QStringLiteral("0.00")};
    // Captions and values alternate, numbered on from status_panel_count. show_totals finds the
    // values by the fixed names panel7 and panel9, which fits a count of 6, so the two places must
    // change together.
    for (int i = 0; i < extra.size(); ++i) {
        auto* panel = new QLabel(extra.at(i), StatusBar2);
        panel->setObjectName(QStringLiteral("StatusBar2_panel%1").arg(status_panel_count + i));
        panel->setFixedWidth(80);
        StatusBar2->addWidget(panel);
    }

    scale_ = new ScaleReader(CheckBox3, this);
    Timer_comm = scale_->timer();
    connect(scale_, &ScaleReader::weighed, this, [this](const Decimal& w) { set_mask_number(edit_weig, 2, w); });
    connect(scale_, &ScaleReader::switched_off, this, [this] {
        if (edit_weig->isEnabled())
            edit_weig->setFocus(Qt::OtherFocusReason);
    });

    // The weight and pieces are typed before the number.
    setTabOrder(dblookup_stano, edit_weig);
    setTabOrder(edit_weig, Edit_pcs);
    setTabOrder(Edit_pcs, Edit_refno);
    setTabOrder(Edit_refno, Edit_jobno);
    edit_weig->installEventFilter(this);
    connect(CheckBox_weig, &QCheckBox::clicked, this, [this] { weigh_clicked(); });
    connect(edit_weig, &tmaskEdit_new::exited, this, [this] { weight_exit(); });

    check1_ = new Tshipment1(ADOQuery_link);
}

Ts_shipment_ref1dialog::~Ts_shipment_ref1dialog()
{
    delete check1_;
}

QStringList Ts_shipment_ref1dialog::grid_editable_fields() const
{
    return {QStringLiteral("pcs"), QStringLiteral("scale_weig")};
}

// The base runs first because it sets up the station list and the pieces. The weight is zeroed
// before the scale starts, so the reset cannot wipe a reading.
void Ts_shipment_ref1dialog::FormShow()
{
    Ts_shipment_refdialog::FormShow();
    reset_weight();
    scale_->start();
    dblookup_stano->setFocus(Qt::OtherFocusReason);
}

void Ts_shipment_ref1dialog::closeEvent(QCloseEvent* event)
{
    // The base may refuse the close and the window then stays in use, so the scale is released
    // only once the event is accepted.
    Ts_shipment_refdialog::closeEvent(event);
    if (!event->isAccepted())
        return;
    scale_->release();
}

void Ts_shipment_ref1dialog::show_totals()
{
    Ts_shipment_refdialog::show_totals();
    const scanflow::Totals t = scanflow::totals(ADOQuery);
    if (auto* panel = findChild<QLabel*>(QStringLiteral("StatusBar2_panel7")))
        panel->setText(t.n2.to_string(2));
    if (auto* panel = findChild<QLabel*>(QStringLiteral("StatusBar2_panel9")))
        panel->setText(t.scale_weig.to_string(2));
}

void Ts_shipment_ref1dialog::totals_after_upload()
{
    // Calls the scan flow's own totals directly, passing over the override above, so the two
    // weight panels are not recomputed after the upload.
    Ts_scanflow_dialog::show_totals();
}

Decimal Ts_shipment_ref1dialog::weight() const
{
    return Decimal::parse(edit_weig->text().trimmed()).value_or(Decimal(0, 2));
}

void Ts_shipment_ref1dialog::reset_weight()
{
    set_mask_number(edit_weig, 2, Decimal(0, 2));
}

void Ts_shipment_ref1dialog::weight_exit()
{
    // Turns anything not above zero, blank text included, into 0.00. Enter calls this directly and
    // the exited signal can call it again without further effect.
    const Decimal w = weight();
    set_mask_number(edit_weig, 2, w.sign() > 0 ? w : Decimal(0, 2));
}

void Ts_shipment_ref1dialog::weigh_clicked()
{
    if (CheckBox_weig->isChecked()) {
        edit_weig->setEnabled(true);
        return;
    }
    reset_weight();
    // Disabled before the scale is switched off, so the switched_off handler finds the edit closed
    // and does not send the focus there.
    edit_weig->setEnabled(false);
    scale_->switch_off();
}

bool Ts_shipment_ref1dialog::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the weight or the pieces only moves on in this window; the base would scan from the
    // pieces edit, but here the number is still to come.
    if (is_enter(event) && (watched == edit_weig || watched == Edit_pcs)) {
        if (watched == edit_weig)
            weight_exit();
        else
            pieces_exit();
        focusNextChild();
        return true;
    }
    return Ts_shipment_refdialog::eventFilter(watched, event);
}

int Ts_shipment_ref1dialog::call_check(const CheckCall& call, Answer* answer, DbError* error)
{
    const LoginValues& l = login();
    check1_->jobno = call.jobno;
    check1_->mani_id = call.mani_id;
    check1_->loc_code = l.login_station_code;
    check1_->loc_name = l.login_station_name;
    check1_->ctrno = next_code;
    check1_->ctrname = next_name;
    check1_->stat_name = call.stat_name;
    check1_->operator_ = l.login_userid;
    check1_->pcs = call.pcs;
    check1_->stat_date = call.stat_date;
    check1_->stat_time = call.stat_time;
    check1_->date = call.date;
    check1_->isvalidshipment = CheckBox_pod->isChecked();
    check1_->isarrive = CheckBox_arrive->isChecked();
    check1_->ismanifest = CheckBox_mani->isChecked();
    check1_->center_stano = call.center_stano;
    check1_->visible = false;
    // The base's check() compares this code with Tshipment's constants, so Tshipment1's results
    // must keep the same meanings. The pieces come from mani_pcs here, where the base reads
    // pieces.
    const int code = check1_->check(error);
    answer->cnaddr = check1_->cnaddr;
    answer->visible = check1_->visible;
    answer->cc_charge = check1_->cc_charge;
    answer->cod_charge = check1_->cod_charge;
    answer->pieces = check1_->mani_pcs;
    answer->actual = check1_->actual;
    return code;
}

bool Ts_shipment_ref1dialog::may_scan()
{
    if (!CheckBox_weig->isChecked() || weight().sign() > 0)
        return true;
    play_error();
    seam::warning(this, QStringLiteral("復核重量不能為0！！！"));
    // The number is dropped, so it has to be scanned again once there is a weight. With the scale
    // on, the weight needs no typing and the focus can return to the number.
    Edit_jobno->clear();
    if (CheckBox3->isChecked())
        Edit_jobno->setFocus(Qt::OtherFocusReason);
    else
        edit_weig->setFocus(Qt::OtherFocusReason);
    return false;
}

void Ts_shipment_ref1dialog::complete_row(scanflow::ScanRow& row, RowKind kind) const
{
    const bool weighed = CheckBox_weig->isChecked();
    const Decimal w = weight().rounded(2);
    if (weighed)
        row.remark = QStringLiteral("B");
    // With an actual weight of 3.20 and 3.50 measured, an online row gets n2 3.20 and scale_weig
    // 3.50, or 3.20 in both when weighing is off. A transfer row is stored without a server check,
    // so both fields take the 3.50, or zero when weighing is off.
    switch (kind) {
    case RowKind::transfer:
        row.n2 = weighed ? w : Decimal(0, 2);
        row.scale_weig = row.n2;
        break;
    case RowKind::online:
        row.n2 = answer_.actual;
        row.scale_weig = weighed ? w : answer_.actual;
        break;
    case RowKind::offline:
        row.n2 = Decimal(0, 2);
        // The weight measured here is kept; the server's weight is unknown.
        if (weighed)
            row.scale_weig = w;
        break;
    }
}

Decimal Ts_shipment_ref1dialog::top_up_weight() const
{
    // Pieces added to a listed row bring a weight only when weighing is on and the login is
    // online; otherwise zero is passed.
    return CheckBox_weig->isChecked() && login().login_online ? weight().rounded(2) : Decimal(0, 2);
}

void Ts_shipment_ref1dialog::focus_after_scan()
{
    if (CheckBox_weig->isChecked() && !CheckBox3->isChecked())
        edit_weig->setFocus(Qt::OtherFocusReason);
    else if (CheckBox2->isChecked())
        Edit_pcs->setFocus(Qt::OtherFocusReason);
    else if (CheckBox_refno->isChecked())
        Edit_refno->setFocus(Qt::OtherFocusReason);
    else
        Edit_jobno->setFocus(Qt::OtherFocusReason);
}
