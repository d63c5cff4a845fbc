/*
 * Runs the bagging scan dialog, where a bag number and a waybill number are paired and each pair
 * is kept as a row in the scan list. Two modes decide which number stays and which is cleared
 * after a scan; the radio buttons alone hold that choice, and many_bags() is asked wherever the
 * paths differ. Enter leads the user from field to field through eventFilter and the *_enter
 * methods until scan_bag_in runs. That method either tops up a listed row or, after a server check
 * when online, stores a new one, and after_scan then readies the fields for the next number.
 */
#include "s_bagin_dlg.h"

#include "d_scan_checks.h"
#include "datagrid.h"
#include "edit_jobno.h"
#include "edithelpers.h"
#include "gridcolumn.h"
#include "gridcolumns.h"
#include "keyevents.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "maskedit_new.h"
#include "mycommon.h"
#include "namedcontrol.h"
#include "podweightmodel.h"
#include "recordid.h"
#include "recordset.h"
#include "seam.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace {

// Builds a right-aligned number field. The number of digits and the text length are separate
// limits, because normalise fills the field with leading blanks up to its maximum length:
// edit_pcspcs takes 4 digits but holds 21 characters.
tmaskEdit_new* digits_edit(QWidget* parent, const char* name, int digits, int length)
{
    auto* edit = make_control<tmaskEdit_new>(parent, name);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setMaxLength(length);
    // The pattern must admit blanks on both sides, or the padded text would not validate. Zero
    // digits are allowed too, so the field can be emptied while typing. The edit is the
    // validator's parent and deletes it.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\s*\\d{0,%1}\\s*").arg(digits)), edit));
    return edit;
}

}  // namespace

Ts_bagin_dialog::Ts_bagin_dialog(QWidget* parent) : Ts_scanflow_dialog(parent)
{
    setObjectName(QStringLiteral("s_bagin_dialog"));
    setWindowTitle(QStringLiteral("裝袋"));

    grid_ = new QGridLayout(Panel2);
    Radio_bagno = make_control<QRadioButton>(Panel2, "Radio_bagno", QStringLiteral("一袋多票"));
    Radio_jobno = make_control<QRadioButton>(Panel2, "Radio_jobno", QStringLiteral("一票多袋"));
    // Set before the toggled signal is connected, so mode_changed does not run during
    // construction; place_rows is called directly instead.
    Radio_bagno->setChecked(true);
    grid_->addWidget(Radio_bagno, 0, 0);
    grid_->addWidget(Radio_jobno, 0, 1);
    label_bagno_ = new QLabel(QStringLiteral("袋    號："), Panel2);
    Edit_bagno = make_control<QLineEdit>(Panel2, "Edit_bagno");
    Edit_pcs = digits_edit(Panel2, "Edit_pcs", 3, 3);
    CheckBox_bagnonum = make_control<QCheckBox>(Panel2, "CheckBox_bagnonum", QStringLiteral("默認袋序號"));
    CheckBox_bagnonum->setChecked(true);
    label_jobno_ = new QLabel(QStringLiteral("運單號碼："), Panel2);
    Edit_jobno = make_control<TEdit_jobno>(Panel2, "Edit_jobno");
    CheckBox2 = make_control<QCheckBox>(Panel2, "CheckBox2", QStringLiteral(" 件數："));
    edit_pcspcs = digits_edit(Panel2, "edit_pcspcs", 4, 21);
    grid_->addWidget(CheckBox2, 3, 0);
    grid_->addWidget(edit_pcspcs, 3, 1);
    CheckBox_mani = make_control<QCheckBox>(Panel2, "CheckBox_mani", QStringLiteral("比對明細"));
    CheckBox_mani->setChecked(true);
    grid_->addWidget(CheckBox_mani, 0, 2);
    grid_->setColumnStretch(4, 1);
    // Moves the bag and waybill controls into the grid, so it has to come after all of them have
    // been created.
    place_rows();

    // The buffer keeps n2 in hundredths.
    DBEh->use_model(new PodWeightModel(DBEh));
    DBEh->set_columns({
        grid_column("date", QStringLiteral("掃描時間"), 130),
        grid_column("bagno", QStringLiteral("袋號"), 120),
        grid_column("jobno", QStringLiteral("運單號碼"), 120),
        grid_column("pcs", QStringLiteral("裝袋件數"), 60),
        grid_column("n1", QStringLiteral("明細件數"), 60),
        grid_column("n2", QStringLiteral("裝袋序號"), 60),
    });
    status_panel(2)->setText(QStringLiteral("裝袋件數"));
    status_panel(4)->setText(QStringLiteral("明細件數"));

    for (QWidget* w : {static_cast<QWidget*>(Edit_bagno), static_cast<QWidget*>(Edit_jobno),
                       static_cast<QWidget*>(Edit_pcs), static_cast<QWidget*>(edit_pcspcs)})
        w->installEventFilter(this);
    // The two radio buttons share a parent and exclude each other, so this one's toggled signal
    // covers a switch in either direction and mode_changed runs once per switch.
    connect(Radio_jobno, &QRadioButton::toggled, this, [this] { mode_changed(); });
    // Unticking the box puts the count back to 1. pieces() reads the field without looking at the
    // box, so an old count left there would go into the next scan.
    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) {
        edit_pcspcs->setEnabled(on);
        if (!on)
            set_mask_number(edit_pcspcs, 0, Decimal::from_int(1));
    });
    connect(edit_pcspcs, &tmaskEdit_new::exited, this, [this] { normalise(edit_pcspcs); });
    connect(Edit_pcs, &tmaskEdit_new::exited, this, [this] { normalise(Edit_pcs); });
    connect(Edit_bagno, &QLineEdit::editingFinished, this,
            [this] { Edit_bagno->setText(Edit_bagno->text().trimmed().toUpper()); });
    connect(Edit_jobno, &TEdit_jobno::exited, this, [this] {
        Edit_jobno->setText(Edit_jobno->text().toUpper());
        // A new waybill in 一票多袋 starts its bags again at the first.
        if (many_bags() && CheckBox_bagnonum->isChecked() && Edit_jobno->text().trimmed() != jobno_on_entry_)
            set_sequence(1);
        // Remembering the number just handled keeps the sequence running when the edit is left
        // again unchanged. With "A1" on entry and "A2" on exit the sequence restarts at 1, and
        // from then on "A2" is the number compared.
        jobno_on_entry_ = Edit_jobno->text().trimmed();
    });

    check_ = new Tbagno_in(ADOQuery_link);
}

Ts_bagin_dialog::~Ts_bagin_dialog()
{
    // check_ is created without a parent, so nothing else here releases it.
    delete check_;
}

void Ts_bagin_dialog::FormShow()
{
    // The base runs first, so the focus set at the end of this method is the last one asked for.
    Ts_scanflow_dialog::FormShow();
    set_mask_number(edit_pcspcs, 0, Decimal::from_int(1));
    edit_pcspcs->setEnabled(false);
    Edit_bagno->setFocus(Qt::OtherFocusReason);
}

bool Ts_bagin_dialog::many_bags() const
{
    return Radio_jobno->isChecked();
}

// Lays out the two input rows for the current mode, both at construction and after each switch.
// Adding a widget that is already in the grid moves it, so no removal is needed. In 一票多袋 the
// waybill takes row 1 and the bag row 2; otherwise it is the other way round.
void Ts_bagin_dialog::place_rows()
{
    // The field that stays is the upper one.
    const int bag_row = many_bags() ? 2 : 1;
    const int job_row = many_bags() ? 1 : 2;
    grid_->addWidget(label_bagno_, bag_row, 0);
    grid_->addWidget(Edit_bagno, bag_row, 1);
    grid_->addWidget(Edit_pcs, bag_row, 2);
    grid_->addWidget(CheckBox_bagnonum, bag_row, 3);
    grid_->addWidget(label_jobno_, job_row, 0);
    grid_->addWidget(Edit_jobno, job_row, 1);
    // The sequence only counts in 一票多袋. While these two are hidden, scan_bag_in uses 1 and does
    // not read the field.
    Edit_pcs->setVisible(many_bags());
    CheckBox_bagnonum->setVisible(many_bags());
    // Tab has to follow the rows just placed, from the upper edit to the lower one.
    setTabOrder(many_bags() ? static_cast<QWidget*>(Edit_jobno) : Edit_bagno,
                many_bags() ? static_cast<QWidget*>(Edit_bagno) : Edit_jobno);
}

void Ts_bagin_dialog::mode_changed()
{
    place_rows();
    if (many_bags()) {
        set_sequence(1);
        // Records the present number as already handled, so leaving the edit unchanged does not
        // restart a sequence the user has meanwhile set by hand. The FocusIn branch of eventFilter
        // cannot be relied on here, since an edit that already has the focus gets no such event.
        jobno_on_entry_ = Edit_jobno->text().trimmed();
        Edit_jobno->setFocus(Qt::OtherFocusReason);
    } else {
        Edit_bagno->setFocus(Qt::OtherFocusReason);
    }
}

// Brings a number field into its stored form when it is left or confirmed. Empty text, zero and
// text that is no number all become 1; anything else is rewritten without leading zeros and
// padded, so "0070" becomes 70 behind blanks.
void Ts_bagin_dialog::normalise(tmaskEdit_new* edit)
{
    const QString text = edit->text().trimmed();
    if (text.isEmpty() || text.toInt() == 0)
        set_mask_number(edit, 0, Decimal::from_int(1));
    else
        edit->setText(pad_left_blanks(QString::number(text.toInt()), edit->maxLength()));
}

// Never returns less than 1, even if the field has not been through normalise yet. The trim
// removes the padding blanks.
qint32 Ts_bagin_dialog::pieces() const
{
    const int n = edit_pcspcs->text().trimmed().toInt();
    return n > 0 ? n : 1;
}

qint32 Ts_bagin_dialog::sequence() const
{
    const int n = Edit_pcs->text().trimmed().toInt();
    return n > 0 ? n : 1;
}

void Ts_bagin_dialog::set_sequence(qint32 n)
{
    set_mask_number(Edit_pcs, 0, Decimal::from_int(n));
}

bool Ts_bagin_dialog::eventFilter(QObject* watched, QEvent* event)
{
    // Takes the starting value for the comparison made when the edit is left. The event is not
    // consumed, so the edit still handles its focus change.
    if (watched == Edit_jobno && event->type() == QEvent::FocusIn)
        jobno_on_entry_ = Edit_jobno->text().trimmed();
    if (watched == Edit_jobno && is_plain_key(event, {Qt::Key_Up})) {
        Edit_bagno->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // Enter is consumed for each of the four fields, so the key goes no further than the step
    // chosen here.
    if (is_enter(event)) {
        if (watched == Edit_jobno) {
            jobno_enter();
            return true;
        }
        if (watched == Edit_bagno) {
            bagno_enter();
            return true;
        }
        if (watched == Edit_pcs) {
            sequence_enter();
            return true;
        }
        if (watched == edit_pcspcs) {
            pieces_enter();
            return true;
        }
    }
    return Ts_scanflow_dialog::eventFilter(watched, event);
}

// Enter in the waybill edit. In 一票多袋 it only leads on to the bag, and an empty number keeps the
// focus here. In 一袋多票 the waybill is the last number needed, so the scan runs at once unless a
// piece count is to be typed first.
void Ts_bagin_dialog::jobno_enter()
{
    Edit_jobno->setText(Edit_jobno->text().toUpper());
    if (many_bags()) {
        if (!Edit_jobno->text().trimmed().isEmpty())
            Edit_bagno->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (CheckBox2->isChecked())
        edit_pcspcs->setFocus(Qt::OtherFocusReason);
    else
        scan_bag_in();
}

// Mirror of jobno_enter. In 一票多袋 the remaining stops are taken in order, each only if its box
// calls for it: with the default sequence unticked and CheckBox2 ticked, Enter goes from bag to
// sequence to pieces and then scans.
void Ts_bagin_dialog::bagno_enter()
{
    Edit_bagno->setText(Edit_bagno->text().toUpper());
    if (!many_bags()) {
        if (!Edit_bagno->text().trimmed().isEmpty())
            Edit_jobno->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!CheckBox_bagnonum->isChecked())
        Edit_pcs->setFocus(Qt::OtherFocusReason);
    else if (CheckBox2->isChecked())
        edit_pcspcs->setFocus(Qt::OtherFocusReason);
    else
        scan_bag_in();
}

void Ts_bagin_dialog::sequence_enter()
{
    normalise(Edit_pcs);
    if (CheckBox2->isChecked())
        edit_pcspcs->setFocus(Qt::OtherFocusReason);
    else
        scan_bag_in();
}

void Ts_bagin_dialog::pieces_enter()
{
    normalise(edit_pcspcs);
    scan_bag_in();
}

// Clears only the number that changes from scan to scan. The other stays for the next pair.
void Ts_bagin_dialog::after_scan()
{
    if (many_bags()) {
        Edit_bagno->clear();
        Edit_bagno->setFocus(Qt::OtherFocusReason);
    } else {
        Edit_jobno->clear();
        Edit_jobno->setFocus(Qt::OtherFocusReason);
    }
}

// Handles one pair from the edits. A false result covers refusals and failures but also a
// successful top-up, since no row was added then.
bool Ts_bagin_dialog::scan_bag_in()
{
    const QString bagno = Edit_bagno->text().trimmed().toUpper();
    Edit_bagno->setText(bagno);
    if (bagno.isEmpty()) {
        refuse(QStringLiteral("袋號不能為空！！！"), Edit_bagno, false);
        return false;
    }
    if (!number_ok(Edit_jobno) || !ADOQuery->is_active())
        return false;
    const QString jobno = Edit_jobno->text().trimmed();
    const bool online = login().login_online;

    // The list is searched by the number that changes in the current mode, the bag in 一票多袋 and the
    // waybill in 一袋多票.
    int row = many_bags() ? find_row(bagno, QStringLiteral("bagno")) : find_row(jobno);
    if (row >= 0) {
        qint64 n1 = ADOQuery->value(row, QStringLiteral("n1")).toLongLong();
        // A pair buffered offline does not know the waybill's pieces; once
        // the server can be asked they cap its top-ups as any other row's.
        if (!many_bags() && n1 < 1 && online) {
            check_->jobno = jobno;
            check_->bagno = bagno;
            check_->loc_code = login().login_station_code;
            check_->ismani = CheckBox_mani->isChecked();
            DbError error;
            // This check only serves to learn the piece count. If it fails or gives no count,
            // nothing is reported and n1 stays below 1 for the test that follows.
            if (check_->check(&error) != Tbagno_in::failed && check_->mani_pcs > 0) {
                if (scanflow::set_pieces_known(ADOQuery, row, check_->mani_pcs, &error)) {
                    n1 = check_->mani_pcs;
                    reread_list();
                    // Rereading the list can shift the rows, so the old index is no longer valid.
                    // If the waybill is not found, row is negative and the code below takes the
                    // Gone path.
                    row = scanflow::find_listed(ADOQuery, jobno);
                }
            }
        }
        if (row >= 0 && !many_bags()
            && !scanflow::may_top_up(ADOQuery->value(row, QStringLiteral("pcs")).toLongLong(), n1)) {
            refuse(QStringLiteral("此單已全部裝袋！！！"), Edit_jobno);
            return false;
        }
        switch (row < 0 ? scanflow::TopUp::Gone : top_up_row(row, pieces())) {
        case scanflow::TopUp::Done:
            // The pieces went into an existing row, so the sequence is not advanced: the next new
            // bag still gets the number now shown.
            set_mask_number(edit_pcspcs, 0, Decimal::from_int(1));
            after_scan();
            return false;
        case scanflow::TopUp::Failed:
            return false;
        case scanflow::TopUp::Gone:
            break;  // uploaded by another window meanwhile: a new scan
        }
    }

    scanflow::ScanRow scan;
    scan.jobno = jobno;
    scan.bagno = bagno;
    scan.stat_code = QStringLiteral("BI");
    scan.stat_name = login().login_station_name + QStringLiteral("打包裝袋，袋號為") + bagno;
    const qint32 seq = many_bags() ? sequence() : 1;
    // The remark names the bag and, in 一票多袋, its place in the series: bag "B1" with sequence 2
    // ends in "袋號為B1(第2袋)".
    if (many_bags())
        scan.stat_name += QStringLiteral("(第") + QString::number(seq) + QStringLiteral("袋)");
    scan.pcs = pieces();
    scan.n2 = Decimal::from_int(seq);
    // Offline the pair is stored unchecked and n1 is not set here; the branch for listed rows asks
    // for the count later.
    if (online) {
        check_->jobno = jobno;
        check_->bagno = bagno;
        check_->loc_code = login().login_station_code;
        check_->ismani = CheckBox_mani->isChecked();
        check_->isbag = true;
        DbError error;
        switch (check_->check(&error)) {
        // A failed check ends the scan. The pair is not buffered as if the dialog were offline.
        case Tbagno_in::failed:
            play_error();
            seam::error(this, QStringLiteral("無法獲取數據！！！"));
            handle_db_error(this, error.text);
            return false;
        case Tbagno_in::no_details:
            refuse(QStringLiteral("此單沒有明細資料！！！"), Edit_jobno);
            return false;
        case Tbagno_in::all_bagged:
            refuse(QStringLiteral("此單已全部裝袋！！！"), Edit_jobno);
            return false;
        default:
            break;
        }
        scan.n1 = check_->mani_pcs;
    }
    // The fields are reset only after the row is stored, so a failure leaves the user's input in
    // place.
    if (!store_row(scan))
        return false;
    set_mask_number(edit_pcspcs, 0, Decimal::from_int(1));
    // Counts on from the number just stored, so 2 is followed by 3. This also happens when the
    // user types the sequence, who then finds the next number filled in.
    if (many_bags())
        set_sequence(seq + 1);
    after_scan();
    return true;
}

// Marks the bag column as the sorted one before printing; a negative index means the grid has no
// such column.
void Ts_bagin_dialog::before_print()
{
    const int column = grid_column_by_field(DBEh, QStringLiteral("bagno"));
    if (column >= 0)
        mark_column_sorted(DBEh, column);
}
