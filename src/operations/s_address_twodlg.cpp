/*
 * Books batches of a waybill into the local scan buffer and uploads them. FormShow opens the party
 * list and the buffered rows. Enter in the number box runs jobno_enter, which checks the entry,
 * asks check_ about the waybill, appends a scan with pieces and weight to ADOQuery and resets the
 * boxes for the next batch. The exit handlers keep the boxes and the chosen party in step, and
 * show_totals follows changes to the rows. save_click hands the rows to the shared upload and
 * holds uploading_ meanwhile, which closeEvent and a second click respect.
 */
#include "s_address_twodlg.h"

#include "address_scan.h"
#include "appclock.h"
#include "company.h"
#include "d_address_scan.h"
#include "datagrid.h"
#include "dblookupcomboboxeh_code.h"
#include "edit_jobno.h"
#include "edithelpers.h"
#include "gridcolumn.h"
#include "keyevents.h"
#include "linkstate.h"
#include "localcache.h"
#include "loginvalues.h"
#include "maskedit_new.h"
#include "mycommon.h"
#include "namedcontrol.h"
#include "podrefusedbar.h"
#include "podupload.h"
#include "recordset.h"
#include "reportprint.h"
#include "seam.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>

namespace {

// The buffer keeps weights in hundredths; the list shows kilograms, "0.00".
class HundredthsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // A stored 1250 is shown as 12.50. A value that does not convert to an integer shows as an
    // empty cell instead of a misleading 0.00.
    QString displayText(const QVariant& value, const QLocale&) const override
    {
        bool ok = false;
        const qint64 units = value.toLongLong(&ok);
        return ok ? Decimal(units, 2).to_string(2) : QString();
    }
};

// Blank, unreadable or overflowing text becomes 0.00, which jobno_enter then refuses as a weight.
// More than two decimals are rounded, because the buffer holds hundredths.
Decimal decimal_of(const QString& text)
{
    const std::optional<Decimal> d = Decimal::parse(text.trimmed());
    return d && !d->is_overflow() ? d->rounded(2) : Decimal(0, 2);
}

}  // namespace

Ts_address_twodialog::Ts_address_twodialog(QWidget* parent) : Ts_dialog(parent)
{
    setObjectName(QStringLiteral("s_address_twodialog"));
    setWindowTitle(QStringLiteral("分批收件入庫"));

    auto* grid = new QGridLayout(Panel2);
    grid->addWidget(new QLabel(QStringLiteral("名    稱"), Panel2), 0, 0);
    dblookup_stano = make_control<tdblookupcomboboxeh_code>(Panel2, "dblookup_stano");
    dblookup_stano->not_found_label = QStringLiteral("代理");
    grid->addWidget(dblookup_stano, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("件    數"), Panel2), 1, 0);
    Edit_pcs = make_control<tmaskEdit_new>(Panel2, "Edit_pcs");
    Edit_pcs->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Edit_pcs->setMaxLength(20);
    // At most three digits. Blanks are allowed around them because the count is padded on the left
    // up to the 20 characters of the box.
    Edit_pcs->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\s*\\d{0,3}\\s*")), Edit_pcs));
    grid->addWidget(Edit_pcs, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("重    量"), Panel2), 2, 0);
    Edit_weig = make_control<tmaskEdit_new>(Panel2, "Edit_weig");
    Edit_weig->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Edit_weig->setMaxLength(7);
    // Up to four digits and two decimals, so the largest entry 9999.99 fills exactly the seven
    // characters allowed above.
    Edit_weig->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\s*\\d{0,4}(\\.\\d{0,2})?\\s*")), Edit_weig));
    grid->addWidget(Edit_weig, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("運單號碼"), Panel2), 3, 0);
    Edit_jobno = make_control<TEdit_jobno>(Panel2, "Edit_jobno");
    grid->addWidget(Edit_jobno, 3, 1);
    grid->setColumnStretch(2, 1);

    BitBtn_print = make_button<QPushButton>(Panel1, "BitBtn_print", QStringLiteral("打印"));
    BitBtn_delete = make_button<QPushButton>(Panel1, "BitBtn_delete", QStringLiteral("刪除"));
    BitBtn_close = make_button<QPushButton>(Panel1, "BitBtn_close", QStringLiteral("關閉"));
    BitBtn_save = make_button<QPushButton>(Panel1, "BitBtn_save", QStringLiteral("保存服務器"));
    add_button_row({BitBtn_print, BitBtn_delete, BitBtn_close, BitBtn_save}, false);
    Panel_refused = new PodRefusedBar(QStringLiteral("PU"), Panel3);
    // Index 0 puts the bar above whatever the lower panel already holds.
    if (auto* lower = qobject_cast<QBoxLayout*>(Panel3->layout()))
        lower->insertWidget(0, Panel_refused);
    // The bar can change the buffer behind the list, so the rows and totals are read again.
    connect(Panel_refused, &PodRefusedBar::buffer_changed, this, [this] { open_list(); });

    DBEh->set_columns({
        grid_column("JOBNO", QStringLiteral("運單號碼"), 120),
        grid_column("date", QStringLiteral("掃描時間"), 130),
        grid_column("CTRNO", QStringLiteral("代號"), 80),
        grid_column("CTRNAME", QStringLiteral("名稱"), 100),
        grid_column("PCS", QStringLiteral("件數"), 60),
        grid_column("n2", QStringLiteral("重量"), 70),
    });
    // Column 5 is n2, counted from zero in the list above. Moving a column there means changing
    // this index too.
    DBEh->setItemDelegateForColumn(5, new HundredthsDelegate(DBEh));
    status_panel(4)->setText(QStringLiteral("重量"));
    status_panel(5)->setText(QStringLiteral("0.00"));

    // The filter gives Enter its meaning in these four boxes; see eventFilter.
    for (QWidget* w : {static_cast<QWidget*>(dblookup_stano), static_cast<QWidget*>(Edit_pcs),
                       static_cast<QWidget*>(Edit_weig), static_cast<QWidget*>(Edit_jobno)})
        w->installEventFilter(this);
    connect(dblookup_stano, &tdblookupcomboboxeh_code::exited, this, [this] { handover_exit(); });
    connect(Edit_pcs, &tmaskEdit_new::exited, this, [this] { pieces_exit(); });
    connect(Edit_weig, &tmaskEdit_new::exited, this, [this] { weight_exit(); });
    connect(BitBtn_print, &QPushButton::clicked, this, [this] { print_list(); });
    connect(BitBtn_delete, &QPushButton::clicked, this, [this] { delete_click(); });
    connect(BitBtn_close, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn_save, &QPushButton::clicked, this, [this] { save_click(); });

    // Held for the life of the dialog and reused for each number; the destructor deletes it.
    check_ = new Taddress_two(ADOQuery_link);
}

Ts_address_twodialog::~Ts_address_twodialog()
{
    delete check_;
}

// Pieces start at 1 and weight at 0.00, so a weight has to be entered before the first batch is
// accepted. The key and list fields are set before the source is attached.
void Ts_address_twodialog::FormShow()
{
    Ts_dialog::FormShow();
    set_mask_number(Edit_weig, 2, Decimal(0, 2));
    set_mask_number(Edit_pcs, 0, Decimal::from_int(1));
    open_local_cache(ADOQuery1, QStringLiteral("cust_sector"));
    dblookup_stano->set_key_field(QStringLiteral("code"));
    dblookup_stano->set_list_field(QStringLiteral("name"));
    dblookup_stano->set_list_source(ADOQuery1);
    open_list();
    dblookup_stano->setFocus(Qt::OtherFocusReason);
}

// The bar of refused scans is refreshed first, so it is up to date even when the buffer cannot be
// opened. In that case the old totals stay and false is returned.
bool Ts_address_twodialog::open_list()
{
    Panel_refused->refresh();
    if (!open_pod(this, ADOQuery, address_scan::pu_where))
        return false;
    show_totals();
    return true;
}

// Values sit in the odd panels 1, 3 and 5, each behind its caption in the even panel before it.
void Ts_address_twodialog::show_totals()
{
    const address_scan::Totals t = address_scan::totals(ADOQuery);
    status_panel(1)->setText(QString::number(t.rows));
    status_panel(3)->setText(QString::number(t.pcs));
    status_panel(5)->setText(t.weight.to_string(2));
}

// The party counts only when the lookup matched it. Otherwise code, name and visible text are all
// emptied, so the box cannot show a party that the scan would not carry.
void Ts_address_twodialog::handover_exit()
{
    if (!dblookup_stano->matched_code.isEmpty()) {
        handover_code = dblookup_stano->matched_code;
        handover_name = dblookup_stano->matched_name;
        play_wav(this, QStringLiteral("write_data.wav"), 1);
    } else {
        handover_code.clear();
        handover_name.clear();
        dblookup_stano->setEditText(QString());
    }
}

// An empty box goes back to 1. Other text is padded on the left with blanks to the width of the
// box, so readers must trim it before converting.
void Ts_address_twodialog::pieces_exit()
{
    if (Edit_pcs->text().trimmed().isEmpty())
        set_mask_number(Edit_pcs, 0, Decimal::from_int(1));
    else
        Edit_pcs->setText(pad_left_blanks(Edit_pcs->text().trimmed(), Edit_pcs->maxLength()));
}

// Rewrites the entry with two decimals; text that cannot be read turns into 0.00.
void Ts_address_twodialog::weight_exit()
{
    set_mask_number(Edit_weig, 2, decimal_of(Edit_weig->text()));
}

// Enter in the number box runs the entry, and in the other three it moves on to the next control.
// Returning true keeps the key from the box and from its parents.
bool Ts_address_twodialog::eventFilter(QObject* watched, QEvent* event)
{
    if (is_enter(event)) {
        if (watched == Edit_jobno) {
            jobno_enter();
            return true;
        }
        if (watched == dblookup_stano || watched == Edit_pcs || watched == Edit_weig) {
            focusNextChild();
            return true;
        }
    }
    return Ts_dialog::eventFilter(watched, event);
}

// Nothing is written until the number, pieces, weight and waybill have all passed. A refusal over
// pieces or weight keeps the number in its box, so the clerk can correct the value and press Enter
// there again.
void Ts_address_twodialog::jobno_enter()
{
    const QString typed = Edit_jobno->text().trimmed();
    if (typed.isEmpty())
        return;
    // A short entry is the pieces of the next batch, not a number.
    if (typed.size() <= 3) {
        // Typing 12 sets the pieces to 12, while AB is just cleared. A 0 is taken here as well,
        // but the pieces check below refuses it with the next number.
        if (is_digits(typed)) {
            Edit_pcs->setText(pad_left_blanks(typed, Edit_pcs->maxLength()));
            play_wav(this, QStringLiteral("write_data.wav"), 1);
        }
        Edit_jobno->clear();
        return;
    }
    if (!Edit_jobno->validate_jobno()) {
        play_wav(this, QStringLiteral("wav_error.wav"), 2);
        Edit_jobno->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString pcs_text = Edit_pcs->text().trimmed();
    const qint32 pcs = pcs_text.toInt();
    if (pcs <= 0) {
        seam::warning(this, QStringLiteral("件數不能為0!!!"));
        Edit_pcs->setFocus(Qt::OtherFocusReason);
        return;
    }
    const Decimal weight = decimal_of(Edit_weig->text());
    if (weight.sign() <= 0) {
        seam::warning(this, QStringLiteral("重量不能為0!!!"));
        Edit_weig->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Read from the box again after validate_jobno instead of reusing the typed text, so a change
    // made by the validation is kept.
    const QString jobno = Edit_jobno->text().trimmed();
    // A box emptied since drops the party it had (an empty box is no exit
    // of the lookup, so its handler never ran).
    if (dblookup_stano->currentText().trimmed().isEmpty()) {
        handover_code.clear();
        handover_name.clear();
    }

    // The check gets the number together with this station and the chosen party, so these must be
    // set before the call. Answers other than failed and no_waybill let the batch through.
    check_->jobno = jobno;
    check_->loc_code = login().login_station_code;
    check_->ctrno = handover_code;
    DbError error;
    const int answer = check_->check(&error);
    if (answer == Taddress_two::failed || answer == Taddress_two::no_waybill) {
        play_wav(this, QStringLiteral("wav_error.wav"), 2);
        seam::warning(this, answer == Taddress_two::failed ? QStringLiteral("保存數據失敗！！！")
                                                           : QStringLiteral("此提單不存在！！！"));
        Edit_jobno->clear();
        if (answer == Taddress_two::failed)
            handle_db_error(this, error.text);
        return;
    }

    address_scan::PickupScan scan;
    scan.jobno = jobno;
    scan.ctrno = handover_code;
    scan.ctrname = handover_name;
    scan.pcs = pcs;
    scan.with_weight = true;
    scan.weight = weight;
    // The list may be inactive when open_list failed earlier; the scan is then refused like a
    // failed write. Pieces and weight stay in their boxes for another try.
    if (!ADOQuery->is_active() || !address_scan::append_pickup(ADOQuery, scan, &error)) {
        play_wav(this, QStringLiteral("wav_error.wav"), 2);
        seam::warning(this, QStringLiteral("保存數據失敗！！！"));
        Edit_jobno->clear();
        return;
    }
    show_totals();
    // Reset only after the batch is stored. With the weight back at 0.00 the next batch has to
    // bring its own.
    set_mask_number(Edit_weig, 2, Decimal(0, 2));
    set_mask_number(Edit_pcs, 0, Decimal::from_int(1));
    Edit_jobno->clear();
    play_wav(this, QStringLiteral("wav_ok.wav"), 1);
}

// Removes the current row of the buffer after a question whose default answer is No.
void Ts_address_twodialog::delete_click()
{
    if (!ADOQuery->is_active() || ADOQuery->record_count() == 0)
        return;
    if (seam::ask(this, QStringLiteral("你真的要刪除這條記錄嗎？"), seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    DbError error;
    if (!ADOQuery->remove(&error))
        show_db_failure(this, {}, error.text);
    show_totals();
}

bool Ts_address_twodialog::print_list()
{
    if (!ADOQuery->is_active() || ADOQuery->record_count() == 0)
        return false;
    // Taken once, so the receiving time and the print time on the list agree.
    const QString now = date_time_text(app_now());
    ReportJob job;
    job.file = report_file;
    job.datasets = {{QStringLiteral("ADOQuery"), ADOQuery}};
    job.memos = {{QStringLiteral("Memo_companyname"), company().company_cname},
                 {QStringLiteral("Memo_reachdate"), QStringLiteral("收件時間：") + now},
                 {QStringLiteral("Memo_lister"), QStringLiteral("制表人：") + login().login_userid},
                 {QStringLiteral("Memo_datetime"), QStringLiteral("列印時間：") + now}};
    return run_report(this, job);
}

void Ts_address_twodialog::save_click()
{
    // A second click can arrive while the upload is serving events, and the flag turns it away.
    // The upload also ends here when ask_reconnect returns true.
    if (uploading_ || ask_reconnect(this))
        return;
    if (!login().login_online || !ADOQuery->is_active() || ADOQuery->record_count() == 0)
        return;
    if (seam::ask(this, QStringLiteral("數據即將上傳你要列印清單嗎？"), seam::Yes | seam::No, seam::No) == seam::Yes)
        print_list();
    // The flag must cover the whole upload and be dropped right after it, otherwise the window
    // could no longer be closed.
    uploading_ = true;
    const PodUploadResult result = upload_pod_rows(this, ADOQuery);
    uploading_ = false;
    // The upload works on the rows of ADOQuery and may set some aside, so both the totals and the
    // bar are brought up to date.
    show_totals();
    Panel_refused->refresh();
    // Success only when nothing was left behind: rows set aside were told
    // by the upload (with where to find them); rows kept are told here.
    if (result.ok())
        seam::information(this, QStringLiteral("保存服務器成功！！！"));
    else if (result.outcome == PodUploadResult::Outcome::Refused && result.refused > 0)
        seam::warning(this, upload_kept_text(result.refused));
}

void Ts_address_twodialog::closeEvent(QCloseEvent* event)
{
    // The upload serves events while it runs; the window stays until it ends.
    if (uploading_) {
        event->ignore();
        return;
    }
    Ts_dialog::closeEvent(event);
}
