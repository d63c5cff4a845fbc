/*
 * Runs the steps scan windows have in common on one list, ADOQuery, which holds the buffered rows
 * of a single status code. A scan in an heir passes number_ok(), then find_row(), and ends in
 * top_up_row() for a listed number or store_row() for a new one. Printing, deleting and uploading
 * work on that same list, and the virtual hooks let an heir change the questions, sounds and
 * totals. The uploading_ flag ties save_click() to closeEvent(), since events are still served
 * during an upload.
 */
#include "s_scanflowdlg.h"

#include "appclock.h"
#include "company.h"
#include "datagrid.h"
#include "edit_jobno.h"

#include <QLineEdit>
#include "linkstate.h"
#include "loginvalues.h"
#include "mycommon.h"
#include "namedcontrol.h"
#include "podrefusedbar.h"
#include "podupload.h"
#include "recordset.h"
#include "reportprint.h"
#include "seam.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

Ts_scanflow_dialog::Ts_scanflow_dialog(QWidget* parent) : Ts_dialog(parent)
{
    BitBtn_print = make_button<QPushButton>(Panel1, "BitBtn_print", QStringLiteral("打印"));
    BitBtn_delete = make_button<QPushButton>(Panel1, "BitBtn_delete", QStringLiteral("刪除"));
    BitBtn_save = make_button<QPushButton>(Panel1, "BitBtn_save", QStringLiteral("保存服務器"));
    BitBtn_close = make_button<QPushButton>(Panel1, "BitBtn_close", QStringLiteral("關閉"));
    add_button_row({BitBtn_print, BitBtn_delete, BitBtn_save, BitBtn_close}, false);
    Panel_refused = new PodRefusedBar(QString(), Panel3);
    if (auto* lower = qobject_cast<QBoxLayout*>(Panel3->layout()))
        lower->insertWidget(0, Panel_refused);
    connect(Panel_refused, &PodRefusedBar::buffer_changed, this, [this] { open_list(); });
    connect(BitBtn_print, &QPushButton::clicked, this, [this] { print_list(); });
    connect(BitBtn_delete, &QPushButton::clicked, this, [this] { delete_click(); });
    connect(BitBtn_save, &QPushButton::clicked, this, [this] { save_click(); });
    connect(BitBtn_close, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

Ts_scanflow_dialog::~Ts_scanflow_dialog() = default;

void Ts_scanflow_dialog::FormShow()
{
    Ts_dialog::FormShow();
    // The bar gets its code here and not in the constructor, where a virtual call cannot reach the
    // heir's stat_code(). It has to be set before open_list(), which refreshes the bar.
    Panel_refused->set_stat_code(stat_code());
    open_list();
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && screen->size().width() <= 800)
        setWindowState(windowState() | Qt::WindowMaximized);
}

// The totals and the bar are refreshed even when the read fails; the result tells only how the
// read went.
bool Ts_scanflow_dialog::open_list()
{
    const bool ok = reread_list();
    show_totals();
    Panel_refused->refresh();
    return ok;
}

bool Ts_scanflow_dialog::reread_list()
{
    // The status code is the heir's constant; it is bound all the same.
    return open_pod(this, ADOQuery, QStringLiteral(" where stat_code = ? "), {stat_code()});
}

void Ts_scanflow_dialog::show_totals()
{
    const scanflow::Totals t = scanflow::totals(ADOQuery);
    status_panel(1)->setText(QString::number(t.rows));
    status_panel(3)->setText(QString::number(t.pcs));
    status_panel(5)->setText(QString::number(t.n1));
}

void Ts_scanflow_dialog::play_error()
{
    play_wav(this, QStringLiteral("wav_error.wav"), 2);
}

// Looks in the list first and asks the buffer only on a miss, so the list is reread just when the
// buffer holds a number the list lacks. A reread can move rows, so an index taken before this call
// must not be used after it.
int Ts_scanflow_dialog::find_row(const QString& number, const QString& column)
{
    const int row = scanflow::find_listed(ADOQuery, number, column);
    if (row >= 0 || !scanflow::in_buffer(stat_code(), number, column))
        return row;
    reread_list();
    return scanflow::find_listed(ADOQuery, number, column);
}

bool Ts_scanflow_dialog::number_ok(TEdit_jobno* edit)
{
    // Upper-cased in place, so the edit's own check and the caller reading the edit afterwards see
    // the same text. Blanks around the number are left in; callers trim them.
    edit->setText(edit->text().toUpper());
    if (edit->text().trimmed().isEmpty()) {
        edit->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!edit->validate_jobno()) {
        edit->setFocus(Qt::OtherFocusReason);
        play_error();
        return false;
    }
    return true;
}

void Ts_scanflow_dialog::refuse(const QString& text, QLineEdit* focus, bool clear)
{
    play_error();
    seam::warning(this, text);
    if (focus) {
        focus->setFocus(Qt::OtherFocusReason);
        if (clear)
            focus->clear();
    }
}

// Unlike refuse(), this does not move the focus.
void Ts_scanflow_dialog::check_failed(const QString& text, const QString& error_text, QLineEdit* number)
{
    play_error();
    seam::warning(this, text);
    if (number)
        number->clear();
    handle_db_error(this, error_text);
}

bool Ts_scanflow_dialog::store_row(const scanflow::ScanRow& row)
{
    DbError error;
    if (!scanflow::append_scan(ADOQuery, row, &error)) {
        play_error();
        show_db_failure(this, {}, error.text);
        return false;
    }
    show_totals();
    play_wav(this, QStringLiteral("wav_ok.wav"), 1);
    return true;
}

// The outcome tells the caller what still holds. After Done the list was reread, so `row` may
// point at another record and has to be looked up again. After Gone the number can be scanned as
// new. After Failed the user has already seen the error.
scanflow::TopUp Ts_scanflow_dialog::top_up_row(int row, qint32 pcs, const Decimal& scale_weig, bool restamp)
{
    DbError error;
    const scanflow::TopUp done = scanflow::top_up(ADOQuery, row, pcs, scale_weig, &error, restamp);
    switch (done) {
    case scanflow::TopUp::Done:
        // The list shows what the buffer holds now, other windows' top-ups
        // included; the totals stay as they were.
        reread_list();
        play_wav(this, QStringLiteral("wav_second.wav"), second_sound_times());
        break;
    case scanflow::TopUp::Gone:
        open_list();
        break;
    case scanflow::TopUp::Failed:
        play_error();
        show_db_failure(this, {}, error.text);
        break;
    }
    return done;
}

bool Ts_scanflow_dialog::print_list()
{
    if (!ADOQuery->is_active() || ADOQuery->record_count() == 0)
        return false;
    // Called before the job is put together, so an order set by an heir is in place when the
    // report reads the list, and skipped when there is nothing to print.
    before_print();
    // Read once, so both times on the sheet agree.
    const QString now = date_time_text(app_now());
    ReportJob job;
    job.file = report_file();
    job.datasets = {{QStringLiteral("ADOQuery"), ADOQuery}};
    job.memos = {{QStringLiteral("Memo_companyname"), company().company_cname},
                 {QStringLiteral("Memo_reachdate"), time_label() + now},
                 {QStringLiteral("Memo_lister"), QStringLiteral("制表人：") + login().login_userid},
                 {QStringLiteral("Memo_datetime"), QStringLiteral("列印時間：") + now}};
    return run_report(this, job);
}

void Ts_scanflow_dialog::delete_click()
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

void Ts_scanflow_dialog::save_click()
{
    // The flag is tested first because this button can be clicked again while the upload serves
    // events; without it a second upload could start inside the first.
    if (uploading_ || ask_reconnect(this))
        return;
    if (!login().login_online || !ADOQuery->is_active() || ADOQuery->record_count() == 0)
        return;
    // The print has to come before the upload, since afterwards the list holds only the rows the
    // server did not take. It also comes before the confirmation, so a No there can follow a
    // finished print.
    if (offers_print_on_upload()
        && seam::ask(this, QStringLiteral("數據即將上傳你要列印清單嗎？"), seam::Yes | seam::No, seam::No) == seam::Yes)
        print_list();
    if (confirms_upload()
        && seam::ask(this, QStringLiteral("你真的要保存一下數據嗎？"), seam::Yes | seam::No, seam::Yes) != seam::Yes)
        return;
    uploading_ = true;
    const PodUploadResult result = upload_pod_rows(this, ADOQuery);
    uploading_ = false;
    // The list holds only what the server did not take, so its counts are
    // those rows' (none after a whole upload).
    totals_after_upload();
    Panel_refused->refresh();
    // Success only when nothing was left behind: rows set aside were told
    // by the upload (with where to find them); rows kept are told here.
    if (result.ok())
        seam::information(this, QStringLiteral("保存服務器成功！！！"));
    else if (result.outcome == PodUploadResult::Outcome::Refused && result.refused > 0)
        seam::warning(this, upload_kept_text(result.refused));
}

void Ts_scanflow_dialog::closeEvent(QCloseEvent* event)
{
    // The upload serves events while it runs; the window stays until it ends.
    if (uploading_) {
        event->ignore();
        return;
    }
    // Yes starts the upload and keeps the window open whatever comes of it, so closing takes
    // another attempt; if rows remain by then, the question returns. No closes without uploading.
    if (asks_on_close() && ADOQuery->is_active() && ADOQuery->record_count() > 0
        && seam::ask(this, QStringLiteral("是否保存數據？"), seam::Yes | seam::No, seam::Yes) == seam::Yes) {
        event->ignore();
        save_click();
        return;
    }
    Ts_dialog::closeEvent(event);
}
