/*
 * Feeds, shows and empties a local buffer of scan records. Timers and worker objects fill it:
 * Timer_shouji walks through the scanner files and starts a collector for each one found, and
 * Timer_input starts the reader of a chosen workbook. The workers report through numbered codes;
 * collector_status and reader_status answer them, resume the worker where it waits, and at the end
 * release it and read the list again. Upload and deletion work on the rows of ADOQuery. These
 * operations share busy(), which keeps them from overlapping, and set_caption(), which brings the
 * title and the refused rows up to date.
 */
#include "s_poduploadfrm.h"

#include "apppath.h"
#include "bitbtn.h"
#include "datagrid.h"
#include "datamodule_m.h"
#include "formparts.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "namedcontrol.h"
#include "podrefusedbar.h"
#include "podupload.h"
#include "poduploadlist.h"
#include "recordset.h"
#include "seam.h"
#include "shoujithread.h"
#include "signoffimport.h"
#include "tlinkserver_status.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>

using signoff_import::tt_shouji_excel;

namespace {

// Title while the list is open; set_caption() appends the count, so 12 records end it with 12筆.
const QString list_caption = QStringLiteral("掃描記錄上傳------本地未上傳數據");

// The scanner files in the order they are collected, with the word the
// start message names them by.
struct ScannerFile {
    const char* name;
    const char* kind_word;
};
// position_ counts these from 1, so position 4 is out.txt at index 3. The length is repeated
// elsewhere: Timer_shoujiTimer() stops above 8, collect_file() ends the walk at 9, and position_
// starts out as 9. Adding or removing an entry means changing those numbers too.
constexpr ScannerFile scanner_files[] = {
    {"fj.txt", "出貨"},  {"dj.txt", "到件"},    {"pj.txt", "派件"},    {"out.txt", "出貨"},
    {"inc.txt", "到件"}, {"bagin.txt", "裝袋"}, {"bags.txt", "裝袋"}, {"pod.txt", "簽收"},
};

// The question asked before deletions. No is the default button, so pressing Enter without reading
// deletes nothing.
seam::Button ask_warning(QObject* owner, const QString& text)
{
    seam::MessageRequest r;
    r.owner = owner;
    r.icon = seam::Icon::Question;
    r.title = seam::title_warning;
    r.text = text;
    r.buttons = seam::Yes | seam::No;
    r.default_button = seam::No;
    return seam::message(r);
}

}  // namespace

Ts_podupload_form::Ts_podupload_form(QWidget* parent) : TtabletoolForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);

    BitBtn1 = make_button<TBitBtn>(Panel5, "BitBtn1", QStringLiteral("數據收集"));
    BitBtn2 = make_button<TBitBtn>(Panel5, "BitBtn2", QStringLiteral("全部刪除"));
    BitBtn_input = make_button<TBitBtn>(Panel5, "BitBtn_input", QStringLiteral("簽收導入"));
    BitBtn_input->set_hint(QStringLiteral("格式：時間,外務員,單號,簽收人"));
    BitBtn_save->setText(QStringLiteral("上傳"));
    BitBtn_delete->setText(QStringLiteral("單筆刪除"));
    for (TBitBtn* b : {BitBtn_print, BitBtn_add, BitBtn_edit})
        b->hide();
    const int at = toolbar_layout()->indexOf(BitBtn_save);
    toolbar_layout()->insertWidget(at, BitBtn1);
    toolbar_layout()->insertWidget(toolbar_layout()->indexOf(BitBtn_save) + 1, BitBtn2);
    toolbar_layout()->insertWidget(toolbar_layout()->indexOf(BitBtn2) + 1, BitBtn_input);
    toolbar_layout()->insertWidget(toolbar_layout()->indexOf(BitBtn_input) + 1, BitBtn_delete);

    ProgressBar1 = make_control<QProgressBar>(this, "ProgressBar1");
    ProgressBar1->hide();
    // Under the grid, above the search bar.
    form_layout()->insertWidget(form_layout()->indexOf(Panel2), ProgressBar1);
    GroupBox1->set_titles({QStringLiteral("運單號碼")});
    Panel_refused = new PodRefusedBar(QString(), this);
    form_layout()->insertWidget(form_layout()->indexOf(ProgressBar1), Panel_refused);
    connect(Panel_refused, &PodRefusedBar::buffer_changed, this, [this] {
        open_list();
        set_caption();
    });

    Timer1 = make_timer(this, "Timer1", 500);
    Timer_shouji = make_timer(this, "Timer_shouji", 300);
    Timer_input = make_timer(this, "Timer_input", 500);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(Timer_shouji, &QTimer::timeout, this, [this] { Timer_shoujiTimer(); });
    connect(Timer_input, &QTimer::timeout, this, [this] { Timer_inputTimer(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn_save, &QPushButton::clicked, this, [this] { BitBtn_saveClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn_input, &QPushButton::clicked, this, [this] { BitBtn_inputClick(); });
}

// The header only declares the worker classes; here they are complete, as destroying their owning
// pointers requires.
Ts_podupload_form::~Ts_podupload_form() = default;

void Ts_podupload_form::FormShow()
{
    TtabletoolForm::FormShow();
    // The list is the local buffer, not a server query.
    ADOQuery_link = nullptr;
    search_fields = QStringList{QStringLiteral("jobno")};
    DBEh->set_columns({
        {QStringLiteral("date"), QStringLiteral("掃描時間")},
        {QStringLiteral("jobno"), QStringLiteral("運單號碼")},
        {QStringLiteral("stat_code"), QStringLiteral("掃描類型")},
        {QStringLiteral("stat_name"), QStringLiteral("狀態")},
        {QStringLiteral("loc_code"), QStringLiteral("站點代號")},
        {QStringLiteral("loc_name"), QStringLiteral("站點名稱")},
        {QStringLiteral("pcs"), QStringLiteral("件數")},
        {QStringLiteral("ctrno"), QStringLiteral("來源/去向代號")},
        {QStringLiteral("ctrname"), QStringLiteral("來源/去向")},
        {QStringLiteral("operator"), QStringLiteral("操作員")},
        {QStringLiteral("remark"), QStringLiteral("備注")},
        {QStringLiteral("mani_id"), QString(), false},
        {QStringLiteral("stat_date"), QString(), false},
        {QStringLiteral("stat_time"), QString(), false},
        {QStringLiteral("n1"), QStringLiteral("明細件數"), false},
        {QStringLiteral("isserver"), QString(), false},
        {QStringLiteral("refno"), QString(), false},
        {QStringLiteral("visible"), QString(), false},
        {QStringLiteral("c1"), QString(), false},
        {QStringLiteral("manino"), QString(), false},
        {QStringLiteral("id"), QString(), false},
        {QStringLiteral("bagno"), QString(), false},
        {QStringLiteral("dest"), QString(), false},
        {QStringLiteral("scale_weig"), QStringLiteral("复核重量"), false},
        {QStringLiteral("n2"), QStringLiteral("明細重量"), false},
        {QStringLiteral("c2"), QString(), false},
    });
    ProgressBar1->hide();
    // The list is opened by the timer rather than here. Until that has happened the query may be
    // closed, and the button handlers that test is_active() then return without a message.
    Timer1->start();
}

void Ts_podupload_form::Timer1Timer()
{
    Timer1->stop();
    open_list();
    set_caption();
}

bool Ts_podupload_form::open_list()
{
    DbError error;
    if (podupload_list::open(ADOQuery, &error))
        return true;
    seam::warning(this, QStringLiteral("無法獲取pod的資料！！！"));
    return false;
}

void Ts_podupload_form::set_caption()
{
    Panel_refused->refresh();
    if (ADOQuery->is_active())
        setWindowTitle(list_caption + QString::number(ADOQuery->record_count()) + QStringLiteral("筆"));
    else
        setWindowTitle(caption);
}

void Ts_podupload_form::hide_and_enable()
{
    // Undoes what collect_file() and start_import() set before starting a worker. A path that ends
    // a run without this leaves the grid frozen with updates off.
    ProgressBar1->hide();
    DBEh->setUpdatesEnabled(true);
}

bool Ts_podupload_form::busy() const
{
    // The timers count as well: between two scanner files collector_ is already empty while
    // Timer_shouji waits, and after a workbook is chosen reader_ does not exist until Timer_input
    // fires. Without them another operation could start in those gaps.
    return collector_ || reader_ || uploading_ || Timer_shouji->isActive() || Timer_input->isActive();
}

bool Ts_podupload_form::refuse_when_busy()
{
    if (!busy())
        return false;
    if (uploading_)
        seam::warning(this, QStringLiteral("正在上傳數據，請稍候！！！"));
    else if (reader_ || Timer_input->isActive())
        seam::warning(this, QStringLiteral("正在導入簽收數據，請稍候！！！"));
    else
        seam::warning(this, QStringLiteral("正在收集數據，請稍候！！！"));
    return true;
}

// --- Collection ---------------------------------------------------------------

void Ts_podupload_form::BitBtn1Click()
{
    if (!ADOQuery->is_active() || refuse_when_busy())
        return;
    if (seam::ask(this, QStringLiteral("你真的要收集盤點機數據嗎？")) != seam::Yes)
        return;
    // Restarts the walk at the first file. found_ is cleared here and set once a collector starts,
    // so the closing message can tell a round without files from one that had some.
    position_ = 1;
    found_ = false;
    Timer_shouji->start();
}

void Ts_podupload_form::Timer_shoujiTimer()
{
    Timer_shouji->stop();
    // After the eighth file the timer fires once more at position 9 and returns here; as it is
    // stopped by now, busy() turns false and the collection is over.
    if (position_ < 1 || position_ > 8)
        return;
    const ScannerFile& f = scanner_files[position_ - 1];
    collect_file(QString::fromLatin1(f.name), QString::fromUtf8(f.kind_word));
}

void Ts_podupload_form::collect_file(const QString& name, const QString& kind_word)
{
    // The guns' files are found without regard to case.
    const QFileInfo file(app_path(name));
    if (file.isFile()) {
        ProgressBar1->setRange(0, 100);
        ProgressBar1->setValue(0);
        ProgressBar1->show();
        DBEh->setUpdatesEnabled(false);
        seam::information(this, QStringLiteral("現在開始收集") + kind_word + QStringLiteral("數據！"));
        // Owned by collector_ alone, which lets a running one end first.
        collector_.reset(new tt_shoujithread(name, app_dir(), TDataModule_m::database_path()));
        // With the window as context, Qt runs these lambdas in the window's thread, so they may
        // touch widgets although the signals come from a worker. They are connected before start()
        // so that no early report is lost.
        connect(collector_.get(), &tt_shoujithread::scan_import_status, this,
                [this](int code, int count) { collector_status(code, count); });
        connect(collector_.get(), &tt_shoujithread::scan_import_position, this,
                [this](int line) { on_scan_import_position(line); });
        collector_->start();
        found_ = true;
        return;
    }
    // The file is missing, so the walk goes on. If pod.txt is missing at position 8, the position
    // becomes 9; with found_ false the message ends the round, otherwise the timer runs once more
    // and stops.
    ++position_;
    if (position_ == 9 && !found_)
        seam::information(this, QStringLiteral("沒有收集到任何數據！"));
    else
        Timer_shouji->start();
}

void Ts_podupload_form::on_scan_import_status(int code, int count)
{
    // One worker runs at a time: the code is that one's.
    if (reader_)
        reader_status(code, count);
    else if (collector_)
        collector_status(code, count);
}

void Ts_podupload_form::on_scan_import_position(int position)
{
    // QProgressBar ignores a value above its maximum, so a larger position is cut down: row 2500
    // against a range of 2000 shows as full.
    ProgressBar1->setValue(std::min(position, ProgressBar1->maximum()));
}

void Ts_podupload_form::collector_status(int code, int count)
{
    // A report can still be delivered after the collector was released; it is dropped.
    if (!collector_)
        return;
    auto resume = [this] {
        if (collector_)
            collector_->resume();
    };
    // The common end of the count reports. The collector is resumed only after the message call
    // returns; a count of 25 for delivered reads 共收集派件數據25條！！！.
    auto told = [&](const QString& what) {
        seam::information(this, what + QString::number(count) + QStringLiteral("條！！！"));
        ProgressBar1->hide();
        resume();
        DBEh->setUpdatesEnabled(true);
    };
    // Of the codes handled, line_count and finished alone do not call resume(). A new code at
    // which the collector waits must call it, or the collection stops there.
    switch (code) {
    case shouji_code::no_file:
        ProgressBar1->hide();
        resume();
        break;
    case shouji_code::empty_file:
        seam::warning(this, QStringLiteral("沒有收集任何數據！！！"));
        hide_and_enable();
        resume();
        break;
    case shouji_code::cache_failed:
        warn_table_open_failed(this, QStringLiteral("stano"));
        hide_and_enable();
        resume();
        break;
    case shouji_code::line_count:
        // At least 1, because a range of 0 to 0 turns QProgressBar into an endless busy indicator.
        ProgressBar1->setRange(0, std::max(count, 1));
        ProgressBar1->setValue(0);
        break;
    case shouji_code::failed:
        seam::error(this, QStringLiteral("異常錯誤！！！"));
        hide_and_enable();
        resume();
        break;
    case shouji_code::bad_lines:
        // The other lines are in and the file archived; these are named.
        seam::warning(this, collector_->bad_lines_text());
        resume();
        break;
    case shouji_code::not_archived:
        // The records are in; the file stays for a later collection.
        warn_db_failure(this, {}, collector_->error_text());
        resume();
        break;
    case shouji_code::shipped:
        told(QStringLiteral("共收集出貨數據"));
        break;
    case shouji_code::arrived:
        told(QStringLiteral("共收集到數據"));
        break;
    case shouji_code::delivered:
        told(QStringLiteral("共收集派件數據"));
        break;
    case shouji_code::signed_off:
        told(QStringLiteral("共收集簽收數據"));
        break;
    case shouji_code::finished:
        // The failure codes above only resume the collector; releasing it and moving on to the
        // next file is done here alone. The reset comes before open_list(), so the collector has
        // ended before the list is read.
        hide_and_enable();
        collector_.reset();
        // The collector wrote through its own connection.
        open_list();
        set_caption();
        ++position_;
        Timer_shouji->start();
        break;
    default: break;
    }
}

// --- Sign-off workbook --------------------------------------------------------

void Ts_podupload_form::BitBtn_inputClick()
{
    if (!ADOQuery->is_active() || refuse_when_busy())
        return;
    const QString file =
        seam::open_file_name(this, QString(), app_dir(), QStringLiteral("excel (*.xlsx *.xls)"));
    if (file.isEmpty())
        return;
    // Kept for Timer_input, whose activity makes the window busy until the reader starts.
    input_file_ = file;
    Timer_input->start();
}

void Ts_podupload_form::Timer_inputTimer()
{
    // Stopped before start_import(), which would otherwise see the active timer through busy() and
    // refuse its own import.
    Timer_input->stop();
    start_import(input_file_);
}

void Ts_podupload_form::start_import(const QString& file_name)
{
    if (refuse_when_busy())
        return;
    signoff_import::ImportContext context;
    context.station_code = login().login_station_code;
    context.station_name = login().login_station_name;
    context.userid = login().login_userid;
    reader_.reset(new tt_shouji_excel(file_name, TDataModule_m::database_path(), context));
    connect(reader_.get(), &tt_shouji_excel::scan_import_status, this,
            [this](int code, int count) { reader_status(code, count); });
    connect(reader_.get(), &tt_shouji_excel::scan_import_position, this,
            [this](int row) { on_scan_import_position(row); });
    DBEh->setUpdatesEnabled(false);
    // A provisional range until code_progress_max brings the real count.
    ProgressBar1->setRange(0, 2000);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    reader_->start();
}

void Ts_podupload_form::reader_status(int code, int count)
{
    using namespace signoff_import;
    if (!reader_)
        return;
    // The reader ends after each of these: it is let go once resumed.
    auto finish = [this] {
        hide_and_enable();
        // resume() has to precede reset(): the owner lets the worker end first, and a worker still
        // waiting could not end.
        reader_->resume();
        reader_.reset();
    };
    switch (code) {
    case code_progress_max:
        ProgressBar1->setRange(0, std::max(count, 1));
        ProgressBar1->setValue(0);
        break;
    case code_bad_date:
    case code_no_signer:
    case code_bad_courier:
    case code_bad_jobno:
        // The row's waybill-number text and the check it failed.
        seam::error(this, reader_->bad_message());
        // The message is read from the reader before finish() destroys it. One bad row thus ends
        // the whole import.
        finish();
        break;
    case code_no_couriers:
        seam::error(this, QStringLiteral("打開外務員資料失敗！！！"));
        finish();
        break;
    case code_failure:
        seam::error(this, QStringLiteral("異常錯誤！！！"));
        finish();
        break;
    case code_already_there:
        seam::information(this, QStringLiteral("已導入過的簽收數據") + QString::number(count)
                                    + QStringLiteral("條，沒有再次導入！！！"));
        // Only a notice: the reader is kept and goes on to its next report.
        reader_->resume();
        break;
    case code_written:
        seam::information(this, QStringLiteral("共收集到件數據") + QString::number(count) + QStringLiteral("條！！！"));
        ProgressBar1->hide();
        reader_->resume();
        DBEh->setUpdatesEnabled(true);
        break;
    case code_done:
        seam::information(this, QStringLiteral("收集完畢！！！"));
        hide_and_enable();
        reader_.reset();
        open_list();
        set_caption();
        break;
    default: break;
    }
}

// --- Upload and deletion ------------------------------------------------------

void Ts_podupload_form::BitBtn_saveClick()
{
    if (!ADOQuery->is_active() || refuse_when_busy() || ADOQuery->is_empty())
        return;
    if (seam::ask(this, QStringLiteral("你真的要上傳數據嗎？")) != seam::Yes)
        return;
    // Goes on only when ask_reconnect() returns false and the login is online; otherwise the click
    // ends here, before the upload is called.
    if (ask_reconnect(this) || !login().login_online.load())
        return;
    // Makes busy() true during the call, so closing the window or starting another operation is
    // refused if events are handled meanwhile.
    uploading_ = true;
    const PodUploadResult result = upload_pod_rows(this, ADOQuery);
    uploading_ = false;
    using O = PodUploadResult::Outcome;
    if (result.outcome != O::Uploaded && result.outcome != O::Refused) {
        // It has said why itself.
        set_caption();
        return;
    }
    if (ADOQuery->is_active() && !ADOQuery->is_empty()) {
        // The server kept rows: the last one left says why.
        const int last = ADOQuery->record_count() - 1;
        // The list is not empty here, so last is at least 0. Only this one row is judged, not each
        // row that was kept.
        const QString stat_code = ADOQuery->value(last, QStringLiteral("stat_code")).toString().trimmed();
        const QString remark = ADOQuery->value(last, QStringLiteral("remark")).toString().trimmed();
        // Letter case is ignored for the status but not for the remark. A row with ok and A brings
        // both warnings; one with neither gets the text built from result.refused.
        const bool signed_before = stat_code.compare(QLatin1String("OK"), Qt::CaseInsensitive) == 0;
        const bool scanned_before = remark == QLatin1String("A");
        if (signed_before)
            seam::warning(this, QStringLiteral("客戶已經簽收！！！"));
        if (scanned_before)
            seam::warning(this, QStringLiteral("數據已上傳！！！"));
        if (!signed_before && !scanned_before)
            seam::warning(this, upload_kept_text(result.refused));
    } else if (result.ok()) {
        seam::information(this, QStringLiteral("保存服務器成功！！！"));
    }
    // Rows set aside were told by the upload, with where to find them.
    set_caption();
}

void Ts_podupload_form::BitBtn2Click()
{
    if (!ADOQuery->is_active() || refuse_when_busy() || ADOQuery->is_empty())
        return;
    // Both questions must be answered Yes before anything is deleted.
    if (ask_warning(this, QStringLiteral("你真的要刪除這些記錄嗎？？？")) != seam::Yes)
        return;
    if (ask_warning(this, QStringLiteral("即將刪除這些記錄，請確認!")) != seam::Yes)
        return;
    QString error;
    if (!podupload_list::delete_listed(ADOQuery, &error))
        show_db_failure(this, QStringLiteral("刪除失敗！！！"), error);
    // Runs after a failure too, so the title shows the count the query then holds.
    set_caption();
}

void Ts_podupload_form::BitBtn_deleteClick()
{
    if (refuse_when_busy())
        return;
    TtabletoolForm::BitBtn_deleteClick();
    set_caption();
}

void Ts_podupload_form::FormClose(QCloseEvent* event)
{
    // The workers write the buffer and report to this window to their end.
    if (refuse_when_busy()) {
        event->ignore();
        return;
    }
    TtabletoolForm::FormClose(event);
}
