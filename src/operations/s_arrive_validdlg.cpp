/*
 * Takes arrival scans of single waybills: Enter in the number edit runs scan_arrival, which either
 * tops up the waybill's row in the local list or adds a new one. The station, weight and piece
 * edits feed the scan, and the check boxes decide which of them count and what the server
 * compares. Online, check() fills check_ with the inputs, and its outputs are read from the same
 * object right afterwards, so no other check may come between. The scale writes its readings into
 * the weight edit, so typed and measured weights take one path from there.
 */
#include "s_arrive_validdlg.h"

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
#include "linkstate.h"
#include "localcache.h"
#include "localpod.h"
#include "loginvalues.h"
#include "maskedit_new.h"
#include "mycommon.h"
#include "namedcontrol.h"
#include "podweightmodel.h"
#include "recordset.h"
#include "recordsetmodel.h"
#include "scalereader.h"
#include "seam.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QStatusBar>

namespace {

const QString text_arrived = QStringLiteral("此單已做到件！！！");

// The arrived pieces, the measured weight and the two amounts are
// corrected in the list.
QStringList editable_fields()
{
    // In this list dest and bagno hold the two charges, not a destination or a bag; the column
    // titles in the constructor show them as 到付款 and 代收款.
    return {QStringLiteral("pcs"), QStringLiteral("scale_weig"), QStringLiteral("dest"), QStringLiteral("bagno")};
}

// A measured weight of at most two decimals, below 10000 kg.
bool weight_within_scale(const Decimal& w)
{
    // Rounding must leave the value unchanged: 12.34 passes, while 12.345 differs from its rounded
    // form and is refused. 9999.99 is still below the limit and 10000 is not.
    return w.rounded(2) == w && w < Decimal::from_int(10000);
}

}  // namespace

Ts_arrive_validdialog::Ts_arrive_validdialog(QWidget* parent) : Ts_scanflow_dialog(parent)
{
    setObjectName(QStringLiteral("s_arrive_validdialog"));
    setWindowTitle(QStringLiteral("到件"));

    auto* grid = new QGridLayout(Panel2);
    CheckBox_stano = make_control<QCheckBox>(Panel2, "CheckBox_stano", QStringLiteral("上一站(F2)："));
    grid->addWidget(CheckBox_stano, 0, 0);
    dblookup_stano = make_control<tdblookupcomboboxeh_code>(Panel2, "dblookup_stano");
    dblookup_stano->not_found_label = QStringLiteral("上一站");
    grid->addWidget(dblookup_stano, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("重量："), Panel2), 1, 0);
    edit_weig = make_control<tmaskEdit_new>(Panel2, "edit_weig");
    edit_weig->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit_weig->setMaxLength(21);
    // Four digits and two decimals keep typing within what the list accepts: 9999.99 fits, 10000
    // does not. The blanks at both ends must stay allowed, because weight_exit pads the text on
    // the left.
    edit_weig->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\s*\\d{0,4}(\\.\\d{0,2})?\\s*")), edit_weig));
    grid->addWidget(edit_weig, 1, 1);
    CheckBox2 = make_control<QCheckBox>(Panel2, "CheckBox2", QStringLiteral("件數(F3)："));
    grid->addWidget(CheckBox2, 2, 0);
    Edit_pcs = make_control<tmaskEdit_new>(Panel2, "Edit_pcs");
    Edit_pcs->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Edit_pcs->setMaxLength(21);
    // At most three digits, so 999 is the highest count. Blanks are allowed for the padding done
    // by pieces_exit.
    Edit_pcs->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\s*\\d{0,3}\\s*")), Edit_pcs));
    grid->addWidget(Edit_pcs, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("運單號碼(F4)："), Panel2), 3, 0);
    Edit_jobno = make_control<TEdit_jobno>(Panel2, "Edit_jobno");
    grid->addWidget(Edit_jobno, 3, 1);
    CheckBox1 = make_control<QCheckBox>(Panel2, "CheckBox1", QStringLiteral("比對出貨"));
    CheckBox1->setChecked(true);
    grid->addWidget(CheckBox1, 0, 2);
    CheckBox4 = make_control<QCheckBox>(Panel2, "CheckBox4", QStringLiteral("比對明細"));
    CheckBox4->setChecked(true);
    grid->addWidget(CheckBox4, 1, 2);
    CheckBox_weig = make_control<QCheckBox>(Panel2, "CheckBox_weig", QStringLiteral("复核重量"));
    grid->addWidget(CheckBox_weig, 2, 2);
    CheckBox3 = make_control<QCheckBox>(Panel2, "CheckBox3", QStringLiteral("使用電子稱"));
    grid->addWidget(CheckBox3, 3, 2);
    grid->setColumnStretch(3, 1);

    // Three more totals than the base's three panels hold.
    status_panel(2)->setText(QStringLiteral("到件件數"));
    status_panel(4)->setText(QStringLiteral("明細件數"));
    // Appends a label to the status bar and returns it. The two value labels are kept for
    // show_totals; the titles are never touched again.
    auto add_panel = [this](const char* name, const QString& text) {
        auto* label = new QLabel(text, StatusBar2);
        label->setObjectName(QString::fromLatin1(name));
        label->setMinimumWidth(80);
        StatusBar2->addWidget(label);
        return label;
    };
    add_panel("Label_n2_title", QStringLiteral("明細重量"));
    Label_n2 = add_panel("Label_n2", QStringLiteral("0.00"));
    add_panel("Label_scale_weig_title", QStringLiteral("复核重量"));
    Label_scale_weig = add_panel("Label_scale_weig", QStringLiteral("0.00"));

    // The model gets the fields open for editing, the colour for rows with amounts and the test a
    // corrected weight has to pass.
    DBEh->use_model(new PodEditModel(DBEh, editable_fields, amount_row_colour, weight_within_scale));
    DBEh->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed);
    DBEh->set_columns({
        grid_column("jobno", QStringLiteral("運單號碼"), 120),
        grid_column("date", QStringLiteral("掃描時間"), 130),
        grid_column("ctrno", QStringLiteral("上一站代號"), 80),
        grid_column("ctrname", QStringLiteral("上一站名稱"), 100),
        grid_column("pcs", QStringLiteral("到件件數"), 60),
        grid_column("n1", QStringLiteral("明細件數"), 60),
        grid_column("n2", QStringLiteral("明細重量"), 70),
        grid_column("scale_weig", QStringLiteral("复核重量"), 70),
        grid_column("dest", QStringLiteral("到付款"), 80),
        grid_column("bagno", QStringLiteral("代收款"), 80),
    });

    // This order is also the path of Enter, as eventFilter moves on from the station and weight
    // edits with focusNextChild.
    setTabOrder(CheckBox_stano, dblookup_stano);
    setTabOrder(dblookup_stano, edit_weig);
    setTabOrder(edit_weig, CheckBox2);
    setTabOrder(CheckBox2, Edit_pcs);
    setTabOrder(Edit_pcs, Edit_jobno);
    setTabOrder(Edit_jobno, CheckBox1);
    for (QWidget* w : {static_cast<QWidget*>(dblookup_stano), static_cast<QWidget*>(edit_weig),
                       static_cast<QWidget*>(Edit_jobno), static_cast<QWidget*>(Edit_pcs)})
        w->installEventFilter(this);
    connect(dblookup_stano, &tdblookupcomboboxeh_code::exited, this, [this] { station_exit(); });
    // toggled fires for changes made by code as well as by clicks, so FormShow and the F2 and F3
    // keys run the same handlers as the mouse. It does not fire when the state stays the same.
    connect(CheckBox_stano, &QCheckBox::toggled, this, [this](bool on) { station_toggled(on); });
    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) { pieces_toggled(on); });
    connect(CheckBox_weig, &QCheckBox::toggled, this, [this](bool on) { weighing_toggled(on); });
    connect(Edit_pcs, &tmaskEdit_new::exited, this, [this] { pieces_exit(); });
    connect(edit_weig, &tmaskEdit_new::exited, this, [this] { weight_exit(); });
    connect(Edit_jobno, &TEdit_jobno::exited, this, [this] { Edit_jobno->setText(Edit_jobno->text().toUpper()); });

    auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    // The key works only while the focus is in this window or its children, so other open windows
    // can use the same keys without a clash.
    f2->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f2, &QShortcut::activated, this, [this] { CheckBox_stano->toggle(); });
    auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    f3->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f3, &QShortcut::activated, this, [this] { CheckBox2->toggle(); });
    auto* f4 = new QShortcut(QKeySequence(Qt::Key_F4), this);
    f4->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f4, &QShortcut::activated, this, [this] { Edit_jobno->setFocus(Qt::ShortcutFocusReason); });

    scale_ = new ScaleReader(CheckBox3, this);
    Timer_comm = scale_->timer();
    // A reading overwrites whatever the weight edit holds, typed text included.
    connect(scale_, &ScaleReader::weighed, this, [this](const Decimal& w) { set_mask_number(edit_weig, 2, w); });
    connect(scale_, &ScaleReader::switched_off, this, [this] {
        // Once the scale is off the weight must be typed, so the focus goes there, unless weighing
        // itself has been switched off and the edit is disabled.
        if (edit_weig->isEnabled())
            edit_weig->setFocus(Qt::OtherFocusReason);
    });

    check_ = new Tarrive(ADOQuery_link);
}

Ts_arrive_validdialog::~Ts_arrive_validdialog()
{
    // Owned here without a Qt parent, so it is released by hand while the base class still exists.
    delete check_;
}

// Puts the entry controls into their starting state after the base has done its own showing. Edits
// are enabled explicitly beside their check boxes, because setting a box to the state it already
// has runs no handler.
void Ts_arrive_validdialog::FormShow()
{
    Ts_scanflow_dialog::FormShow();
    reset_weight();
    reset_pieces();
    CheckBox2->setChecked(false);
    Edit_pcs->setEnabled(false);
    // Where the company requires the comparison with the details, the box is ticked and locked.
    // Elsewhere it is only unlocked and keeps its current state.
    if (company().company_ismaniarrive) {
        CheckBox4->setChecked(true);
        CheckBox4->setEnabled(false);
    } else {
        CheckBox4->setEnabled(true);
    }
    open_local_cache(ADOQuery1, QStringLiteral("stat"));
    // The clerk's own station cannot be the previous one, so it is filtered out of the list.
    if (ADOQuery1->is_active())
        ADOQuery1->set_filter(Filter::ne(QStringLiteral("code"), login().login_station_code));
    dblookup_stano->set_key_field(QStringLiteral("code"));
    dblookup_stano->set_list_field(QStringLiteral("name"));
    dblookup_stano->set_list_source(ADOQuery1);
    dblookup_stano->setEnabled(true);
    CheckBox_stano->setChecked(true);

    const QString type = login().login_station_type;
    // Stations of the two types named here weigh by default. For the others both weighing boxes
    // are hidden, the weight edit is disabled and the scale is not started.
    const bool weighs = type == QLatin1String("1") || type == QLatin1String("4");
    CheckBox_weig->setChecked(weighs);
    CheckBox_weig->setVisible(weighs);
    CheckBox3->setChecked(false);
    CheckBox3->setVisible(weighs);
    // On a first showing the box is already unticked, so for a station that does not weigh no
    // handler runs and only this line disables the edit.
    edit_weig->setEnabled(weighs);
    if (weighs)
        scale_->start();
    Edit_jobno->setFocus(Qt::OtherFocusReason);
}

void Ts_arrive_validdialog::closeEvent(QCloseEvent* event)
{
    Ts_scanflow_dialog::closeEvent(event);
    // The base may turn the closing down. The scale is let go only once the window really closes;
    // otherwise it would be lost to a window still in use.
    if (event->isAccepted())
        scale_->release();
}

// Recomputes the totals from the whole list instead of counting along, so corrections and removed
// rows are covered. The odd panels hold values, the even ones before them their captions.
void Ts_arrive_validdialog::show_totals()
{
    const scanflow::Totals t = scanflow::totals(ADOQuery);
    status_panel(1)->setText(QString::number(t.rows));
    status_panel(3)->setText(QString::number(t.pcs));
    status_panel(5)->setText(QString::number(t.n1));
    Label_n2->setText(t.n2.to_string(2));
    Label_scale_weig->setText(t.scale_weig.to_string(2));
}

// A scan uses these copies and not the box itself, so the choice takes effect when the box is
// left.
void Ts_arrive_validdialog::station_exit()
{
    prev_code = dblookup_stano->matched_code;
    prev_name = dblookup_stano->matched_name;
}

void Ts_arrive_validdialog::station_toggled(bool on)
{
    dblookup_stano->setEnabled(on);
    // Ticking only opens the box; the station stays empty until one is chosen and the box is left,
    // and scan_arrival refuses numbers until then.
    if (on)
        return;
    // The text, the match and the copies are cleared together. A match left behind would come back
    // through station_exit the next time the box is left.
    dblookup_stano->setEditText(QString());
    dblookup_stano->matched_code.clear();
    dblookup_stano->matched_name.clear();
    prev_code.clear();
    prev_name.clear();
}

void Ts_arrive_validdialog::reset_pieces()
{
    set_mask_number(Edit_pcs, 0, Decimal::from_int(1));
}

void Ts_arrive_validdialog::reset_weight()
{
    set_mask_number(edit_weig, 2, Decimal(0, 2));
}

// A blank edit counts as one piece, and "   12" gives 12 because the padding is trimmed. The
// validator's three digits keep toInt far from overflow.
qint32 Ts_arrive_validdialog::pieces() const
{
    const QString text = Edit_pcs->text().trimmed();
    return text.isEmpty() ? 1 : text.toInt();
}

// Text that is no number counts as 0.00, which scan_arrival refuses while weighing is on.
// Otherwise the value is brought to two decimals, so 12.5 becomes 12.50.
Decimal Ts_arrive_validdialog::weight() const
{
    const std::optional<Decimal> w = Decimal::parse(edit_weig->text().trimmed());
    return w ? w->rounded(2) : Decimal(0, 2);
}

// Switching piece entry off puts the count back to 1, so a number typed earlier cannot slip into
// later scans through the disabled edit.
void Ts_arrive_validdialog::pieces_toggled(bool on)
{
    Edit_pcs->setEnabled(on);
    if (on)
        Edit_pcs->setFocus(Qt::OtherFocusReason);
    else
        reset_pieces();
}

void Ts_arrive_validdialog::weighing_toggled(bool on)
{
    // The edit is disabled before the scale is switched off, so the switched_off handler finds it
    // closed and leaves the focus alone.
    edit_weig->setEnabled(on);
    if (!on) {
        // The scale stops with the weighing and its readings start afresh.
        scale_->switch_off();
        reset_weight();
    }
}

// Right-aligns the count by padding it to the full length of the edit: "12" gets 19 blanks in
// front to make 21 characters. A blank edit goes back to 1.
void Ts_arrive_validdialog::pieces_exit()
{
    if (Edit_pcs->text().trimmed().isEmpty())
        reset_pieces();
    else
        Edit_pcs->setText(pad_left_blanks(Edit_pcs->text().trimmed(), Edit_pcs->maxLength()));
}

void Ts_arrive_validdialog::weight_exit()
{
    const QString text = edit_weig->text().trimmed();
    edit_weig->setText(pad_left_blanks(text, edit_weig->maxLength()));
    // The validator lets a lone point through, as it is the start of ".5", but it is no weight, so
    // the clerk is sent back to finish it.
    if (text == QLatin1String("."))
        edit_weig->setFocus(Qt::OtherFocusReason);
}

bool Ts_arrive_validdialog::eventFilter(QObject* watched, QEvent* event)
{
    if (is_enter(event)) {
        if (watched == dblookup_stano || watched == edit_weig) {
            // Leaving the edit this way also runs its exit handler, so the station is taken or the
            // weight padded before the next control is used. Disabled controls are passed over.
            focusNextChild();
            return true;
        }
        if (watched == Edit_jobno) {
            scan_arrival();
            return true;
        }
        if (watched == Edit_pcs) {
            pieces_enter();
            return true;
        }
    }
    return Ts_scanflow_dialog::eventFilter(watched, event);
}

// Enter in the piece edit leads to the number edit only while no waybill is entered. With a number
// waiting, the focus stays here.
void Ts_arrive_validdialog::pieces_enter()
{
    if (Edit_jobno->text().trimmed().isEmpty())
        Edit_jobno->setFocus(Qt::OtherFocusReason);
}

// Picks the first value the clerk has to type for the next parcel. With weighing on and the scale
// off that is the weight; with the scale on it is the piece count if F3 opened it, else the
// waybill number.
void Ts_arrive_validdialog::focus_after_scan()
{
    if (CheckBox_weig->isChecked() && !CheckBox3->isChecked())
        edit_weig->setFocus(Qt::OtherFocusReason);
    else if (CheckBox2->isChecked())
        Edit_pcs->setFocus(Qt::OtherFocusReason);
    else
        Edit_jobno->setFocus(Qt::OtherFocusReason);
}

// Asks the server about one waybill and tells the clerk about a refusal or failure, so callers
// only need to stop unless the result is accepted. The details it found stay in check_ for the
// caller to read.
Ts_arrive_validdialog::Checked Ts_arrive_validdialog::check(const QString& jobno)
{
    check_->jobno = jobno;
    check_->scale_weig = weight();
    check_->loc_code = login().login_station_code;
    // With the station box unticked the check gets an empty station, even if one was chosen
    // before.
    check_->ctrno = CheckBox_stano->isChecked() ? prev_code : QString();
    check_->isdf = CheckBox1->isChecked();
    check_->ismani = CheckBox4->isChecked();
    DbError error;
    switch (check_->check(&error)) {
    case Tarrive::failed:
        play_error();
        // The number is cleared after a failure and nothing is stored, so this waybill has to be
        // scanned again.
        seam::error(this, QStringLiteral("保存數據失敗！！！"));
        Edit_jobno->clear();
        // A lost link takes the program offline; the next scans buffer.
        handle_db_error(this, error.text);
        return Checked::failed;
    case Tarrive::previous_not_shipped:
        refuse(QStringLiteral("上一站還未出貨！！！"), Edit_jobno);
        return Checked::refused;
    case Tarrive::no_details:
        refuse(QStringLiteral("此單沒有明細資料！！！"), Edit_jobno);
        return Checked::refused;
    case Tarrive::already_arrived:
        refuse(text_arrived, Edit_jobno);
        return Checked::refused;
    default:
        return Checked::accepted;
    }
}

// The weight, the number and the station are tested first, without the server. Then a waybill
// already in the list is topped up, and one that is not becomes a new row. False means that
// nothing was added.
bool Ts_arrive_validdialog::scan_arrival()
{
    Edit_jobno->setText(Edit_jobno->text().toUpper());
    if (Edit_jobno->text().trimmed().isEmpty()) {
        Edit_jobno->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const bool weighing = CheckBox_weig->isChecked();
    // Zero also covers an empty or unreadable weight edit. The focus then goes to where the clerk
    // can act: to the number when the scale supplies the weight, to the weight edit when it is
    // typed.
    if (weighing && weight().is_zero()) {
        play_error();
        seam::warning(this, QStringLiteral("復核重量不能為0！！！"));
        Edit_jobno->clear();
        if (CheckBox3->isChecked())
            Edit_jobno->setFocus(Qt::OtherFocusReason);
        else
            edit_weig->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!number_ok(Edit_jobno))
        return false;
    if (CheckBox_stano->isChecked()) {
        // A box emptied since drops the station it had.
        if (dblookup_stano->currentText().trimmed().isEmpty()) {
            prev_code.clear();
            prev_name.clear();
        }
        // The number is left in the edit here, so after choosing the station the clerk can press
        // Enter on it again.
        if (prev_code.isEmpty()) {
            seam::warning(this, QStringLiteral(" 上一站不能為空！！！"));
            dblookup_stano->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    if (!ADOQuery->is_active())
        return false;
    const QString jobno = Edit_jobno->text().trimmed();
    const bool online = login().login_online;

    int row = find_row(jobno);
    if (row >= 0) {
        // n1 is the waybill's known total of pieces and pcs the pieces arrived so far. An n1 of 0
        // means the total is unknown: the row was scanned offline, without the comparison of
        // details, or the server gave no count.
        qint64 n1 = ADOQuery->value(row, QStringLiteral("n1")).toLongLong();
        qint64 pcs = ADOQuery->value(row, QStringLiteral("pcs")).toLongLong();
        // A row scanned offline does not know the waybill's pieces; once the
        // server can be asked they cap its top-ups as they cap any other's.
        if (n1 < 1 && online) {
            if (check(jobno) != Checked::accepted)
                return false;
            // With an n1 of 0 in the row and 5 pieces from the server, 5 is written to the row and
            // is the limit used below. Without a positive count the total stays unknown.
            if (check_->pieces > 0) {
                DbError error;
                if (scanflow::set_pieces_known(ADOQuery, row, check_->pieces, &error)) {
                    n1 = check_->pieces;
                    reread_list();
                    // Rereading can move or drop rows, so the old index is no longer valid and the
                    // waybill is looked up again. If it has gone, row is -1 and the scan continues
                    // as a new one.
                    row = scanflow::find_listed(ADOQuery, jobno);
                    if (row >= 0)
                        pcs = ADOQuery->value(row, QStringLiteral("pcs")).toLongLong();
                }
            }
        }
        if (row >= 0 && !scanflow::may_top_up(pcs, n1)) {
            refuse(text_arrived, Edit_jobno);
            return false;
        }
        switch (row < 0 ? scanflow::TopUp::Gone : top_up_row(row, pieces(), weight(), true)) {
        case scanflow::TopUp::Done:
            Edit_jobno->clear();
            focus_after_scan();
            return true;
        // The number stays in the edit, so the same scan can be repeated.
        case scanflow::TopUp::Failed:
            return false;
        case scanflow::TopUp::Gone:
            break;  // uploaded by another window meanwhile: a new scan
        }
    }

    scanflow::ScanRow scan;
    scan.jobno = jobno;
    scan.stat_code = QStringLiteral("AF");
    scan.stat_name = QStringLiteral("到達") + login().login_station_name;
    scan.pcs = pieces();
    // These values stand for a scan the server has not seen. The n1 of 0 is what makes a later
    // online scan of the same waybill ask for its pieces.
    scan.n1 = 0;
    scan.n2 = Decimal(0, 2);
    scan.visible = false;
    if (CheckBox_stano->isChecked()) {
        scan.ctrno = prev_code;
        scan.ctrname = prev_name;
    }
    // scale_weig is set only while weighing, so a scan without weighing differs from one that
    // weighed 0.
    if (weighing)
        scan.scale_weig = weight();
    // Offline the row is stored as it stands, without the comparisons or the details.
    if (online) {
        if (check(jobno) != Checked::accepted)
            return false;
        scan.visible = check_->visible;
        // Without the comparison n1 stays 0 and no charges are stored, though the server did
        // accept the waybill.
        if (CheckBox4->isChecked()) {
            // The clean outputs: the packed return value loses heavy
            // waybills and many pieces.
            scan.n1 = check_->pieces;
            scan.n2 = check_->weight;
            // A charge is taken over only when its amount is above zero, so a waybill with nothing
            // to collect leaves the column unset.
            if (check_->cc_amount.sign() > 0)
                scan.dest = check_->cc_charge.trimmed();
            if (check_->cod_amount.sign() > 0)
                scan.bagno = check_->cod_charge.trimmed();
        }
        // The weight can be read here because weighing, tested first, means it was set above.
        if (weighing && scan.scale_weig->sign() > 0)
            scan.remark = QStringLiteral("B");
    }
    // A failed store leaves the number in place for another try. After success only the number is
    // cleared; the weight and piece edits keep their values.
    if (!store_row(scan))
        return false;
    Edit_jobno->clear();
    focus_after_scan();
    return true;
}
