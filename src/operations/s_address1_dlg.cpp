/*
 * Takes receiving scans, driven by the Enter key: eventFilter() leads from the courier to the
 * waybill number and, while CheckBox2 is on, to the piece count. Both ways end in
 * store_pickup_scan(), which checks the input, then either adds a piece to a row already listed
 * or, after a server check when online, appends a new row. The courier copied by courier_exit()
 * stays in sector_code and sector_name between scans, so one choice serves many waybills until it
 * is changed or its box is emptied.
 */
#include "s_address1_dlg.h"

#include "address_scan.h"
#include "d_address_scan.h"
#include "datagrid.h"
#include "dblookupcomboboxeh_code.h"
#include "edit_jobno.h"
#include "edithelpers.h"
#include "gridcolumn.h"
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
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>

Ts_address1_dialog::Ts_address1_dialog(QWidget* parent) : Ts_scanflow_dialog(parent)
{
    setObjectName(QStringLiteral("s_address1_dialog"));
    setWindowTitle(QStringLiteral("收件"));

    auto* grid = new QGridLayout(Panel2);
    grid->addWidget(new QLabel(QStringLiteral("外 務 員："), Panel2), 0, 0);
    dblookup_stano = make_control<tdblookupcomboboxeh_code>(Panel2, "dblookup_stano");
    dblookup_stano->not_found_label = QStringLiteral("外務員");
    grid->addWidget(dblookup_stano, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("運單號碼："), Panel2), 1, 0);
    Edit_jobno = make_control<TEdit_jobno>(Panel2, "Edit_jobno");
    grid->addWidget(Edit_jobno, 1, 1);
    CheckBox2 = make_control<QCheckBox>(Panel2, "CheckBox2", QStringLiteral("  件數："));
    grid->addWidget(CheckBox2, 2, 0);
    Edit_pcs = make_control<tmaskEdit_new>(Panel2, "Edit_pcs");
    Edit_pcs->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Edit_pcs->setMaxLength(21);
    // Blanks are allowed around the up to four digits because pieces_exit() pads the text to the
    // maximum length of 21; digits alone would make the padded text invalid.
    Edit_pcs->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\s*\\d{0,4}\\s*")), Edit_pcs));
    grid->addWidget(Edit_pcs, 2, 1);
    CheckBox_mani = make_control<QCheckBox>(Panel2, "CheckBox_mani", QStringLiteral("比對明細"));
    grid->addWidget(CheckBox_mani, 3, 1);
    grid->setColumnStretch(2, 1);

    BitBtn_print->setEnabled(false);
    BitBtn_print->setVisible(false);

    DBEh->set_columns({
        grid_column("date", QStringLiteral("掃描時間"), 130),
        grid_column("JOBNO", QStringLiteral("運單號碼"), 120),
        grid_column("CTRNO", QStringLiteral("外務員代號"), 80),
        grid_column("CTRNAME", QStringLiteral("外務員名稱"), 100),
        grid_column("PCS", QStringLiteral("件數"), 60),
        grid_column("OPERATOR", QStringLiteral("操作員代號"), 80),
    });

    // eventFilter() sees the Enter key only for widgets registered here; a new input box that
    // should react to Enter needs adding in both places.
    for (QWidget* w : {static_cast<QWidget*>(dblookup_stano), static_cast<QWidget*>(Edit_jobno),
                       static_cast<QWidget*>(Edit_pcs)})
        w->installEventFilter(this);
    connect(dblookup_stano, &tdblookupcomboboxeh_code::exited, this, [this] { courier_exit(); });
    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) { pieces_toggled(on); });
    connect(Edit_pcs, &tmaskEdit_new::exited, this, [this] { pieces_exit(); });

    // One check object serves every scan: store_pickup_scan() fills its fields again before each
    // call. The dialog owns it and deletes it in the destructor.
    check_ = new Taddress1(ADOQuery_link);
}

Ts_address1_dialog::~Ts_address1_dialog()
{
    delete check_;
}

void Ts_address1_dialog::FormShow()
{
    Ts_scanflow_dialog::FormShow();
    reset_pieces();
    // The piece box starts closed at 1 and opens only through pieces_toggled(), so the usual scan
    // is one piece without a further key press.
    Edit_pcs->setEnabled(false);
    open_local_cache(ADOQuery1, QStringLiteral("sector"));
    dblookup_stano->set_key_field(QStringLiteral("code"));
    dblookup_stano->set_list_field(QStringLiteral("name"));
    dblookup_stano->set_list_source(ADOQuery1);
    dblookup_stano->setFocus(Qt::OtherFocusReason);
}

// Rows and pieces are separate figures: a waybill scanned again adds to the second and leaves the
// first as it was.
void Ts_address1_dialog::show_totals()
{
    const address_scan::Totals t = address_scan::totals(ADOQuery);
    status_panel(1)->setText(QString::number(t.rows));
    status_panel(3)->setText(QString::number(t.pcs));
}

void Ts_address1_dialog::reset_pieces()
{
    set_mask_number(Edit_pcs, 0, Decimal::from_int(1));
}

// The trim is needed because the box may hold its number padded with blanks; an empty box counts
// as 1.
int Ts_address1_dialog::pieces() const
{
    const QString text = Edit_pcs->text().trimmed();
    return text.isEmpty() ? 1 : text.toInt();
}

// The match is copied when the box is left, and scans use this copy, not the lookup itself.
// Without a match the code is empty, no sound is played and the next scan is refused.
void Ts_address1_dialog::courier_exit()
{
    sector_code = dblookup_stano->matched_code;
    sector_name = dblookup_stano->matched_name;
    if (!sector_code.isEmpty())
        play_wav(this, QStringLiteral("write_data.wav"), 1);
}

void Ts_address1_dialog::pieces_toggled(bool on)
{
    Edit_pcs->setEnabled(on);
    if (on) {
        // Opening the box also moves the focus there, ready for the count; closing it puts back 1,
        // so a count typed earlier can't slip into later scans.
        Edit_pcs->setFocus(Qt::OtherFocusReason);
    } else {
        reset_pieces();
    }
}

void Ts_address1_dialog::pieces_exit()
{
    if (Edit_pcs->text().trimmed().isEmpty())
        reset_pieces();
    else
        Edit_pcs->setText(pad_left_blanks(Edit_pcs->text().trimmed(), Edit_pcs->maxLength()));
}

bool Ts_address1_dialog::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes the key, so the base dialog doesn't act on the same Enter again.
    if (is_enter(event)) {
        if (watched == dblookup_stano) {
            focusNextChild();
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

void Ts_address1_dialog::jobno_enter()
{
    Edit_jobno->setText(Edit_jobno->text().toUpper());
    // With CheckBox2 on nothing is stored yet: Enter only moves on to the pieces, and
    // pieces_enter() stores the scan. This comes before the empty test, so an empty number moves
    // on as well and is sent back from there.
    if (CheckBox2->isChecked()) {
        Edit_pcs->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (Edit_jobno->text().trimmed().isEmpty())
        return;
    if (store_pickup_scan())
        reset_pieces();
}

void Ts_address1_dialog::pieces_enter()
{
    if (Edit_jobno->text().trimmed().isEmpty()) {
        Edit_jobno->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (Edit_pcs->text().trimmed().isEmpty())
        return;
    if (store_pickup_scan()) {
        Edit_jobno->setFocus(Qt::OtherFocusReason);
        Edit_jobno->clear();
        reset_pieces();
    }
}

// The checks run from local to remote: number, courier, rows already listed, then the server.
// False does not mean that nothing changed, since a repeated waybill raises its row's pieces and
// still returns false; callers use the result only to tidy the boxes after a new row.
bool Ts_address1_dialog::store_pickup_scan()
{
    if (Edit_jobno->text().trimmed().isEmpty()) {
        Edit_jobno->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!Edit_jobno->validate_jobno()) {
        Edit_jobno->setFocus(Qt::OtherFocusReason);
        play_wav(this, QStringLiteral("wav_error.wav"), 2);
        return false;
    }
    // A box emptied since drops the courier it had (an empty box is no exit
    // of the lookup, so its handler never ran).
    if (dblookup_stano->currentText().trimmed().isEmpty()) {
        sector_code.clear();
        sector_name.clear();
    }
    if (sector_code.isEmpty()) {
        seam::warning(this, QStringLiteral("外務員不能為空！！！"));
        dblookup_stano->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!ADOQuery->is_active())
        return false;
    const QString jobno = Edit_jobno->text().trimmed();

    // The same waybill again is one more piece on its row.
    const int row = address_scan::find_jobno(ADOQuery, jobno);
    // The repeat is settled before the server is asked, so a waybill already listed isn't checked
    // again. add_piece() is given no count, so the number in Edit_pcs has no effect on a repeat.
    if (row >= 0) {
        DbError error;
        if (!address_scan::add_piece(ADOQuery, row, &error)) {
            refuse(QStringLiteral("保存數據失敗！！！"), Edit_jobno);
            return false;
        }
        show_totals();
        Edit_jobno->clear();
        Edit_jobno->setFocus(Qt::OtherFocusReason);
        play_wav(this, QStringLiteral("wav_second.wav"), 1);
        return false;
    }

    // Offline the scan is stored without this check. Online, the three results named below stop it
    // with the number still in the box, and any other lets it go on to the append.
    if (login().login_online) {
        check_->jobno = jobno;
        check_->loc_code = login().login_station_code;
        check_->ctrno = sector_code;
        check_->stat_code = QStringLiteral("PU");
        check_->ismanifest = CheckBox_mani->isChecked();
        DbError error;
        switch (check_->check(&error)) {
        case Taddress1::failed:
            check_failed(QStringLiteral("保存數據失敗！！！"), error.text, Edit_jobno);
            return false;
        case Taddress1::already_received:
            refuse(QStringLiteral("此單已收件入庫！！！"), Edit_jobno);
            return false;
        case Taddress1::no_details:
            refuse(QStringLiteral("此單沒有明細資料！！！"), Edit_jobno);
            return false;
        default:
            break;
        }
    }

    address_scan::PickupScan scan;
    scan.jobno = jobno;
    scan.ctrno = sector_code;
    scan.ctrname = sector_name;
    scan.pcs = pieces();
    scan.with_n1 = true;
    DbError error;
    if (!address_scan::append_pickup(ADOQuery, scan, &error)) {
        refuse(QStringLiteral("保存數據失敗！！！"), Edit_jobno);
        return false;
    }
    Edit_jobno->clear();
    show_totals();
    play_wav(this, QStringLiteral("wav_ok.wav"), 1);
    return true;
}
