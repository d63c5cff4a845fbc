/*
 * Shows customs item lines in ADOQuery and runs the clerk's actions on them. BitBtn3Click turns
 * the current page into a filter and loads the list, which editing, deleting, batch change, push
 * and export then start from. The batch change, the push and the goods names download run in
 * workers that report through ThreadMessageEvent; event() passes these to update_message or
 * push_message. Those two drive the progress dialog held in progress_, show the message boxes, and
 * resume a worker that waits for an answer. The handler that started the worker stays in
 * run_dialog until the progress dialog is closed.
 */
#include "c_cocustom_staticfrm.h"

#include "apppath.h"
#include "bitbtn.h"
#include "c_cocustom_inputdlg.h"
#include "c_cocustom_serverdlg.h"
#include "c_cocustom_updatedlg.h"
#include "c_import_adddescrdlg.h"
#include "co_common_excelout_processdlg.h"
#include "d_savedescr.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "datamodule3.h"
#include "edit_new.h"
#include "excel_big5_setformatdlg.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "namedcontrol.h"
#include "process_dlg.h"
#include "recordset.h"
#include "seam.h"
#include "serverlink.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Builds a query page with one memo filling it. The page is made without a parent, and insertTab
// hands it to the tab widget, which owns it from then on. The memo is returned and the page comes
// back through `page`, because BitBtn3Click needs both: the page to see which query is meant, the
// memo for its text.
QPlainTextEdit* memo_page(QTabWidget* pages, int index, const char* page_name, const char* memo_name,
                          const QString& caption, QWidget** page)
{
    *page = make_control<QWidget>(nullptr, page_name);
    auto* layout = new QVBoxLayout(*page);
    auto* memo = make_control<QPlainTextEdit>(*page, memo_name);
    layout->addWidget(memo);
    pages->insertTab(index, *page, caption);
    return memo;
}

}  // namespace

Tc_cocustom_staticform::Tc_cocustom_staticform(QWidget* parent) : Ttablemaniform(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);

    BitBtn_add->hide();
    BitBtn_save->hide();
    BitBtn_print->hide();
    StatusBar1->hide();
    Panel2->hide();
    BitBtn_refresh->show();

    // The pages: entry time (the base's first), master waybill numbers, bag
    // codes (the base's memo page), waybill numbers.
    PageControl1->setTabText(0, QStringLiteral("按錄入時間查詢"));
    // Inserting at 1 moves the pages behind it, so the base's memo page is looked up with indexOf
    // below instead of by a fixed number.
    Memo_manino = memo_page(PageControl1, 1, "TabSheet_manino", "Memo_manino", QStringLiteral("按提單主號查詢"),
                            &TabSheet_manino);
    PageControl1->setTabText(PageControl1->indexOf(TabSheet2), QStringLiteral("按清關袋號查詢"));
    Memo_jobno = memo_page(PageControl1, PageControl1->count(), "TabSheet_jobno", "Memo_jobno",
                           QStringLiteral("按運單號碼查詢"), &TabSheet_jobno);

    // The cast gives null when the page has no grid layout; the controls then exist but are not
    // placed.
    auto* period = qobject_cast<QGridLayout*>(TabSheet1->layout());
    station_ = new CustomsStationFilter(TabSheet1);
    Label_station = station_->Label_station;
    Edit_station1 = station_->Edit_station1;
    BitBtn_station1 = station_->BitBtn_station1;
    Label_flight = make_control<QLabel>(TabSheet1, "Label_flight", QStringLiteral("航班班次"));
    Edit_flight_no = make_control<TEdit_new>(TabSheet1, "Edit_flight_no");
    if (period) {
        // Read once before adding, since addWidget widens the grid. With 4 columns present, the
        // station takes columns 4, 5 and 6 of row 0, and the flight takes 4 and 5 of row 1.
        const int col = period->columnCount();
        period->addWidget(Label_station, 0, col);
        period->addWidget(Edit_station1, 0, col + 1);
        period->addWidget(BitBtn_station1, 0, col + 2);
        period->addWidget(Label_flight, 1, col);
        period->addWidget(Edit_flight_no, 1, col + 1);
    }

    // "共          筆數據" with the count over its blank.
    Label106->show();
    Label_count->hide();
    // A child of Label106 and not in a layout: it is moved by hand past the width of the leading
    // "共 " and is at least as wide as the eight blanks it covers. A change to the font or text of
    // Label106 must keep these measures in step.
    Label_num = make_control<QLabel>(Label106, "Label_num", QStringLiteral("0"));
    Label_num->setFont(Label_count->font());
    Label_num->setPalette(Label_count->palette());
    Label_num->setStyleSheet(QStringLiteral("color: red"));
    Label_num->move(Label106->fontMetrics().horizontalAdvance(QStringLiteral("共 ")), 0);
    Label_num->setMinimumWidth(Label106->fontMetrics().horizontalAdvance(QStringLiteral("        ")));

    BitBtn1 = make_button<TBitBtn>(Panel5, "BitBtn1", QStringLiteral("批量修改"));
    BitBtn2 = make_button<TBitBtn>(Panel5, "BitBtn2", QStringLiteral(" 報關報表"));
    BitBtn_input = make_button<TBitBtn>(Panel5, "BitBtn_input", QStringLiteral("導入報關"));
    BitBtn_all = make_button<TBitBtn>(Panel5, "BitBtn_all", QStringLiteral("設置"));
    BitBtn_descr = make_button<TBitBtn>(Panel5, "BitBtn_descr", QStringLiteral("收集品名"));
    const int after_edit = toolbar_layout()->indexOf(BitBtn_edit) + 1;
    toolbar_layout()->insertWidget(after_edit, BitBtn1);
    // Looked up only after BitBtn1 is in place, since that insertion can shift the EXCEL button.
    // The index then grows with each button; with a fixed one, the four would end up in reverse
    // order.
    int after_excel = toolbar_layout()->indexOf(BitBtn_excel) + 1;
    for (TBitBtn* b : {BitBtn2, BitBtn_input, BitBtn_all, BitBtn_descr})
        toolbar_layout()->insertWidget(after_excel++, b);
    BitBtn_descr->hide();

    DBEh->set_columns({
        {QStringLiteral("update_date"), QStringLiteral("錄入時間"), true, 130},
        {QStringLiteral("flight_no"), QStringLiteral("航班班次"), true, 70},
        {QStringLiteral("manino"), QStringLiteral("提單主號"), true, 100},
        {QStringLiteral("bagno"), QStringLiteral("袋序號"), true, 60},
        {QStringLiteral("inoucode"), QStringLiteral("清關袋號"), true, 90},
        {QStringLiteral("jobno"), QStringLiteral("運單號碼"), true, 90},
        {QStringLiteral("pcs_num"), QStringLiteral("件序號"), true, 50},
        {QStringLiteral("pcs"), QStringLiteral("件數"), true, 40},
        {QStringLiteral("unit"), QStringLiteral("單位"), true, 40},
        {QStringLiteral("nw"), QStringLiteral("實重"), true, 50},
        {QStringLiteral("gw"), QStringLiteral("毛重"), true, 50},
        {QStringLiteral("descr"), QStringLiteral("中文品名"), true, 100},
        {QStringLiteral("descren"), QStringLiteral("英文品名"), true, 100},
        {QStringLiteral("price"), QStringLiteral("單價"), true, 50},
        {QStringLiteral("qan"), QStringLiteral("數量"), true, 50},
        {QStringLiteral("amount"), QStringLiteral("總價值"), true, 60},
        {QStringLiteral("enaddr2"), QStringLiteral("目的地"), true, 60},
        {QStringLiteral("unifyno"), QStringLiteral("收件人代號"), true, 80},
        {QStringLiteral("consin"), QStringLiteral("收件公司"), true, 120},
        {QStringLiteral("enconsin1"), QStringLiteral("英文公司"), true, 120},
        {QStringLiteral("consinee"), QStringLiteral("收件人"), true, 70},
        {QStringLiteral("tel"), QStringLiteral("電話"), true, 90},
        {QStringLiteral("cnaddr"), QStringLiteral("收件地址"), true, 150},
        {QStringLiteral("enaddr3"), QStringLiteral("英文地址"), true, 150},
        {QStringLiteral("remark"), QStringLiteral("備注"), true, 100},
        {QStringLiteral("cocustom_type"), QStringLiteral("報關類型"), true, 60},
        {QStringLiteral("country"), QStringLiteral("生產國別"), true, 60},
        {QStringLiteral("cur"), QStringLiteral("幣別"), true, 40},
        {QStringLiteral("class"), QStringLiteral("類別"), true, 40},
        {QStringLiteral("outcode"), QStringLiteral("報關條碼"), true, 100},
    });

    connect(BitBtn_edit, &QPushButton::clicked, this, &Tc_cocustom_staticform::BitBtn_editClick);
    connect(BitBtn1, &QPushButton::clicked, this, &Tc_cocustom_staticform::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tc_cocustom_staticform::BitBtn2Click);
    connect(BitBtn_input, &QPushButton::clicked, this, &Tc_cocustom_staticform::BitBtn_inputClick);
    connect(BitBtn_all, &QPushButton::clicked, this, &Tc_cocustom_staticform::BitBtn_allClick);
    connect(BitBtn_descr, &QPushButton::clicked, this, &Tc_cocustom_staticform::BitBtn_descrClick);
    // 查詢 and 刪除, EXCEL are bound by the bases.
    connect(BitBtn_refresh, &QPushButton::clicked, this, &Tc_cocustom_staticform::BitBtn3Click);
}

Tc_cocustom_staticform::~Tc_cocustom_staticform() = default;

// Each showing starts on the entry time page, with the station rule applied for the current login.
void Tc_cocustom_staticform::FormShow()
{
    Ttablemaniform::FormShow();
    PageControl1->setCurrentIndex(0);
    station_->apply_login_rule();
}

// True means the key is used up. The base is asked first, and keys with a modifier are left alone
// after that.
bool Tc_cocustom_staticform::FormShortCut(const QKeyEvent& key)
{
    if (Ttablemaniform::FormShortCut(key))
        return true;
    if (key.modifiers() != Qt::NoModifier)
        return false;
    // F4 follows the button: where the station is fixed and the button disabled, the key does not
    // open the choice either.
    if (key.key() == Qt::Key_F4 && Edit_station1->hasFocus() && BitBtn_station1->isEnabled()) {
        station_->pick();
        return true;
    }
    // F12 is used up for every login, but only station type "2" sees the button change.
    if (key.key() == Qt::Key_F12) {
        if (login().login_station_type == QLatin1String("2"))
            BitBtn_descr->setVisible(!BitBtn_descr->isVisible());
        return true;
    }
    return false;
}

// A closed list and an empty one count the same: there is no current line to work on.
bool Tc_cocustom_staticform::list_ready() const
{
    return ADOQuery->is_active() && !ADOQuery->is_empty();
}

// The login state is read again after the offer, so the result is what holds then, whatever the
// clerk answered.
bool Tc_cocustom_staticform::online()
{
    if (login().login_online)
        return true;
    ask_reconnect(this);
    return login().login_online;
}

// A closed list counts as 0. The label is outside any layout, so it has to be resized by hand when
// the number grows, say from "0" to "1250".
void Tc_cocustom_staticform::show_count()
{
    Label_num->setText(QString::number(ADOQuery->is_active() ? ADOQuery->record_count() : 0));
    Label_num->adjustSize();
}

// Pages are told apart by pointer, not by index, so their order may change freely. The entry time
// page is the fallback and the only one that leaves `memo` null, which is how the check of the
// memo text is skipped for it.
void Tc_cocustom_staticform::BitBtn3Click()
{
    Ttablemaniform::BitBtn3Click();
    if (!online())
        return;
    customs_detail::Filter filter;
    QPlainTextEdit* memo = nullptr;
    QWidget* page = PageControl1->currentWidget();
    if (page == TabSheet_manino) {
        filter.tab = customs_detail::Tab::by_manino;
        memo = Memo_manino;
    } else if (page == TabSheet2) {
        filter.tab = customs_detail::Tab::by_inoucode;
        memo = Memo;
    } else if (page == TabSheet_jobno) {
        filter.tab = customs_detail::Tab::by_jobno;
        memo = Memo_jobno;
    } else {
        filter.tab = customs_detail::Tab::by_entry_time;
        filter.start = date1;
        filter.end = date2;
        filter.station = station_->query_code();
        filter.flight = Edit_flight_no->text().trimmed();
    }
    if (memo) {
        filter.memo = memo->toPlainText().split(QLatin1Char('\n'));
        // Splitting an empty text still gives a list of one empty string, so filter.memo itself is
        // not empty here. The test is made on the values memo_values finds in it; with none, the
        // memo gets the focus and no query is run.
        if (customs_detail::memo_values(filter.memo).isEmpty()) {
            memo->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    ServerLink* link = TDataModule1::server_link();
    DbError error;
    // The link is tested first because the second operand uses it. After a failure the list is
    // closed, so lines of an earlier query are not mistaken for the result of this one, and the
    // count goes to 0.
    if (!link || !cocustom_static::load_list(link->database(&error), filter, ADOQuery, &error)) {
        ADOQuery->close();
        show_count();
        handle_db_error(this, error.text);
        return;
    }
    show_count();
}

// Deletes the current line on the server first and in the list last. The row leaves ADOQuery only
// when the call ran and returned `done`; a line changed elsewhere, or another return value, gives
// a warning and keeps the row.
void Tc_cocustom_staticform::BitBtn_deleteClick()
{
    if (!list_ready() || !online())
        return;
    if (seam::ask(this, text_ask_delete, seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    Tsavedescr save(TDataModule1::server_link());
    save.take_line(*ADOQuery);
    save.operator_ = login().login_userid;
    save.loc_code = login().login_station_code;
    save.isstatus = Tsavedescr::status_delete;
    DbError error;
    // False means that the call itself failed. An answer that refuses the deletion comes back as
    // true and is told apart by last_return_value below.
    if (!save.run(&error)) {
        if (handle_db_error(this, error.text))
            seam::warning(this, text_delete_failed);
        return;
    }
    if (save.last_return_value() == Tsavedescr::changed_elsewhere) {
        seam::warning(this, text_delete_changed);
        return;
    }
    if (save.last_return_value() != Tsavedescr::done) {
        seam::warning(this, text_delete_failed);
        return;
    }
    ADOQuery->remove();
    show_count();
    seam::information(this, text_deleted);
}

void Tc_cocustom_staticform::BitBtn_editClick()
{
    if (!list_ready())
        return;
    // Taken before the dialog opens, because the dialog works on the same record set and could
    // change the field that the reread is given.
    const QString jobno = ADOQuery->field(QStringLiteral("jobno")).toString();
    auto* dialog = Tc_import_adddescrdialog::create_for_list(Tc_import_adddescrdialog::mode_change, ADOQuery,
                                                             QString(), false, this);
    seam::run_dialog(dialog);
    dialog->deleteLater();
    // The list shows the line as the server holds it now, saved or not.
    ServerLink* link = TDataModule1::server_link();
    DbError error;
    if (link && !cocustom_static::reread_current(link->database(&error), ADOQuery, jobno, &error))
        handle_db_error(this, error.text);
    show_count();
}

// The callback runs while this dialog is still open, so the question and the progress dialog of
// batch_change appear on top of it. Whether there are lines to change is checked there, not here.
void Tc_cocustom_staticform::BitBtn1Click()
{
    auto* dialog = new Tc_cocustom_updatedialog(
        [this](const QString& flight, const QString& manino) { batch_change(flight, manino); }, this);
    seam::run_dialog(dialog);
    dialog->deleteLater();
}

// Starts the worker and stays in run_dialog until update_message closes the progress dialog on
// code 6. The clerk is asked first, with No as the default answer.
void Tc_cocustom_staticform::batch_change(const QString& flight_no, const QString& manino)
{
    if (!list_ready() || !online())
        return;
    if (seam::ask(this, text_ask_batch, seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    // The worker gets a copy of id and version for each listed row, not the record set. Results
    // come back as answers, which take_update_answers writes into the list.
    QList<cocustom_static::BatchLine> lines;
    const int id = ADOQuery->field_index(QStringLiteral("id"));
    const int version = ADOQuery->field_index(QStringLiteral("row_version"));
    for (int r = 0; r < ADOQuery->record_count(); ++r)
        lines.append({ADOQuery->value(r, id).toInt(), ADOQuery->value(r, version).toInt()});
    // Made before the worker starts, so that progress_ is set when its messages are handled.
    Tprocess_dialog* progress = new_progress();
    update_worker_.reset(new tt_cocustom_updatethread(this, flight_no, manino, lines,
                                                      *TDataModule1::server_link(), login().login_userid,
                                                      batch_size));
    update_worker_->start();
    seam::run_dialog(progress);
    progress->deleteLater();
}

// progress_ is a QPointer and turns null when the dialog is deleted. The message handlers rely on
// this: a message arriving later finds null and leaves label and bar alone.
Tprocess_dialog* Tc_cocustom_staticform::new_progress()
{
    auto* progress = new Tprocess_dialog(this);
    progress_ = progress;
    process_dialog = progress;
    return progress;
}

// Ends the run_dialog call of the handler that started the worker, which then goes on to delete
// the dialog.
void Tc_cocustom_staticform::close_progress()
{
    if (progress_)
        progress_->done(QDialog::Accepted);
}

// Message boxes belong to the progress dialog while there is one, as it lies on top of the form;
// otherwise to the form itself. The cast is needed because the method is const but the boxes take
// a plain QObject pointer.
QObject* Tc_cocustom_staticform::box_owner() const
{
    if (progress_)
        return progress_.data();
    return const_cast<Tc_cocustom_staticform*>(this);
}

// Both workers use one event type, and the message number says whose code it is. The two must stay
// apart, since the same code means different things: 3 is progress for the batch change but
// missing server parameters for the push. These events end here even if the number is unknown.
bool Tc_cocustom_staticform::event(QEvent* event)
{
    if (event->type() == ThreadMessageEvent::event_type()) {
        const auto* m = static_cast<ThreadMessageEvent*>(event);
        if (m->message() == customs_push::msg_cocustom_input_status)
            push_message(m->wparam(), m->lparam());
        else if (m->message() == cocustom_static::msg_cocustom_update_status)
            update_message(m->wparam(), m->lparam());
        return true;
    }
    return Ttablemaniform::event(event);
}

// Brings the list up to what the worker has been answered so far, with the flight and master
// waybill number it was started with. update_message calls it before showing a box, so the list
// behind the box already has the changes.
void Tc_cocustom_staticform::take_update_answers()
{
    if (!update_worker_)
        return;
    cocustom_static::apply_answers(ADOQuery, update_worker_->take_answers(), update_worker_->flight_no,
                                   update_worker_->manino);
}

// Follows a batch change from code 1 (start) to code 6 (end); 2 and 5 report errors, 3 progress
// and 4 success. The value is the bar's maximum for 1, its position for 3 and the number shown for
// 4: after code 1 with 45, code 3 with 20 puts the bar at 20 of 45.
void Tc_cocustom_staticform::update_message(int code, qintptr value)
{
    QLabel* label = progress_ ? progress_->Label1 : nullptr;
    QProgressBar* bar = progress_ ? progress_->ProgressBar1 : nullptr;
    const auto say = [&](const QString& text) {
        if (label)
            label->setText(text);
    };
    // Called after the box is closed, so the worker's next step waits until the clerk has read it.
    // Without this call a waiting worker would stay where it is and its closing code would not
    // come.
    const auto resume = [this] {
        if (update_worker_ && update_worker_->is_waiting())
            update_worker_->resume();
    };
    switch (code) {
    case 1:
        if (bar) {
            bar->setRange(0, int(value));
            bar->setValue(0);
        }
        say(QStringLiteral("準備修改"));
        // This run rewrites flight_no and manino, so a sort by either would stop matching the
        // values. The sort is dropped first, then the controls are cut off until code 6 connects
        // them again; a run that starts with 1 must therefore end with 6.
        ADOQuery->set_sort(QString());
        ADOQuery->disable_controls();
        break;
    case 2:
        take_update_answers();
        say(QStringLiteral("修改過程中出現錯誤"));
        seam::warning(box_owner(), QStringLiteral("修改過程中出現錯誤！！！"));
        resume();
        break;
    case 3:
        take_update_answers();
        say(QStringLiteral("正在修改"));
        if (bar)
            bar->setValue(int(value));
        break;
    case 4:
        take_update_answers();
        say(QStringLiteral("成功修改報關資料"));
        seam::information(box_owner(), QStringLiteral("成功修改報關資料共") + QString::number(value)
                                            + QStringLiteral("筆！！！"));
        resume();
        break;
    case 5:
        take_update_answers();
        say(QStringLiteral("修改過程中出現異常"));
        seam::warning(box_owner(), QStringLiteral("修改過程中出現異常！！！"));
        resume();
        break;
    // The order matters: the last answers go into the list before the grid is connected and the
    // lines are counted, and closing comes last because it lets batch_change continue.
    case 6:
        take_update_answers();
        ADOQuery->enable_controls();
        show_count();
        close_progress();
        break;
    default:
        break;
    }
}

// Serves the push and the goods names download alike, since both run in push_worker_. Codes 14 to
// 17 and 19 carry the download's texts, 11 and 18 both move the bar, and 27 closes the dialog for
// either job.
void Tc_cocustom_staticform::push_message(int code, qintptr value)
{
    QLabel* label = progress_ ? progress_->Label1 : nullptr;
    QProgressBar* bar = progress_ ? progress_->ProgressBar1 : nullptr;
    const auto say = [&](const QString& text) {
        if (label)
            label->setText(text);
    };
    // The value goes back to 0 with each new maximum, so a new phase does not begin at the
    // position of the one before.
    const auto range = [&](int maximum) {
        if (bar) {
            bar->setRange(0, maximum);
            bar->setValue(0);
        }
    };
    const auto resume = [this] {
        if (push_worker_ && push_worker_->is_waiting())
            push_worker_->resume();
    };
    // A step with its label and its warning box, after which the worker
    // goes on.
    const auto stop = [&](const QString& text) {
        say(text);
        seam::warning(box_owner(), text + QStringLiteral("！！！"));
        resume();
    };
    switch (code) {
    case 1:
        range(1);
        say(QStringLiteral("準備導入"));
        break;
    case 2: say(QStringLiteral("準備連接報關服務器")); break;
    case 3: stop(QStringLiteral("報關服務器參數不存在")); break;
    case 4: say(QStringLiteral("成功連接報關服務器")); break;
    case 5: stop(QStringLiteral("無法連接到報關服務器")); break;
    case 6:
        stop(QStringLiteral("沒有安裝繁簡體轉換控件"));
        // The worker ends here without its closing code.
        close_progress();
        break;
    case 7:
        range(int(value));
        say(QStringLiteral("正在導入"));
        break;
    case 8: stop(QStringLiteral("導入主表時出現錯誤")); break;
    case 9: stop(QStringLiteral("導入分表時出現錯誤")); break;
    // Written out instead of using `stop`, because the label and the box have different wording
    // here.
    case 10:
        say(QStringLiteral("導入品名表時出現錯誤"));
        seam::warning(box_owner(), QStringLiteral("導入品名時出現錯誤！！！"));
        resume();
        break;
    case 11:
    case 18:
        if (bar)
            bar->setValue(int(value));
        break;
    case 12:
        say(QStringLiteral("成功導入報關資料"));
        seam::information(box_owner(),
                          QStringLiteral("成功導入報關資料共") + QString::number(value) + QStringLiteral("筆！！！"));
        resume();
        break;
    case 13: stop(QStringLiteral("異常錯誤")); break;
    case 14:
        // A range of 0 to 0 makes QProgressBar show a busy indicator, which suits the time before
        // code 16 brings the number of lines. Code 1 uses 0 to 1 instead and shows an empty bar.
        range(0);
        say(QStringLiteral("準備下載"));
        break;
    case 15: stop(QStringLiteral("無法讀取報關服務器品名資料")); break;
    case 16:
        range(int(value));
        say(QStringLiteral("正在下載"));
        break;
    case 17: stop(QStringLiteral("品名資料下載過程中出現異常")); break;
    case 19:
        say(QStringLiteral("成功下載品名資料"));
        seam::information(box_owner(),
                          QStringLiteral("成功下載品名資料共") + QString::number(value) + QStringLiteral("筆！！！"));
        resume();
        break;
    // Apart from code 6, the error codes leave the progress dialog open after their box; it stays
    // until this code arrives.
    case 27: close_progress(); break;
    default: break;
    }
}

// Asks for the date and then for confirmation, reads the listed lines afresh from the server, and
// only then starts the worker. Leaving at any step before that sends nothing to the broker.
void Tc_cocustom_staticform::BitBtn_inputClick()
{
    if (!list_ready() || !online())
        return;
    auto* dialog = new Tc_cocustom_inputdialog(this);
    const int answer = seam::run_dialog(dialog);
    // Read before deleteLater and before the answer is tested, while the dialog surely exists.
    const QDate chosen = dialog->date();
    dialog->deleteLater();
    if (answer != QDialog::Accepted)
        return;
    decl_date = chosen;
    if (seam::ask(this, text_ask_push, seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    // The listed lines as the server holds them, with their marks: one
    // round trip for all.
    ServerLink* link = TDataModule1::server_link();
    QList<customs_push::Line> lines;
    DbError error;
    if (!link || !customs_push::read_lines(link->database(&error), cocustom_static::listed_ids(*ADOQuery), &lines,
                                           &error)) {
        if (handle_db_error(this, error.text))
            seam::warning(this, text_read_failed);
        return;
    }
    TDataModule3* customs = TDataModule3::instance();
    if (!customs)
        return;
    // Opened only after the link, the lines and the customs module are there: an early return
    // after this point would leave a progress dialog without a worker to close it.
    Tprocess_dialog* progress = new_progress();
    push_worker_.reset(new tt_input_cocustomthread(this, decl_date, lines, *link, customs->ADOConnection,
                                                   customs_push::ini_path(), login().login_userid));
    push_worker_->start();
    seam::run_dialog(progress);
    progress->deleteLater();
}

// Needs no loaded list, since it takes nothing from it. The worker is the push worker's class
// built without date and lines but with the station code, so its messages also arrive in
// push_message.
void Tc_cocustom_staticform::BitBtn_descrClick()
{
    if (!online())
        return;
    if (seam::ask(this, text_ask_download, seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    ServerLink* link = TDataModule1::server_link();
    TDataModule3* customs = TDataModule3::instance();
    if (!link || !customs)
        return;
    Tprocess_dialog* progress = new_progress();
    push_worker_.reset(new tt_input_cocustomthread(this, *link, customs->ADOConnection, customs_push::ini_path(),
                                                   login().login_userid, login().login_station_code));
    push_worker_->start();
    seam::run_dialog(progress);
    progress->deleteLater();
}

// Given no path, the dialog edits customs_push::ini_path(), the same file the push and the
// download hand to their worker.
void Tc_cocustom_staticform::BitBtn_allClick()
{
    auto* dialog = new Tc_cocustom_serverdialog(this);
    seam::run_dialog(dialog);
    dialog->deleteLater();
}

void Tc_cocustom_staticform::BitBtn_excelClick()
{
    if (!list_ready())
        return;
    auto* dialog = new Texcel_big5_setformatdialog(DBEh, windowTitle(), this);
    seam::run_dialog(dialog);
    dialog->deleteLater();
}

// Checks the template before asking for a file name, so the clerk does not choose one in vain. The
// target folder is created first because the file dialog is to open in it; an empty name means it
// was cancelled.
void Tc_cocustom_staticform::BitBtn2Click()
{
    if (!list_ready())
        return;
    const QString template_file = app_path(QStringLiteral("templet/type2.xlsx"));
    if (!QFileInfo(template_file).isFile()) {
        seam::warning(this, QStringLiteral("模板文件") + template_file + QStringLiteral("不存在"));
        return;
    }
    const QString folder = app_path(QStringLiteral("excel"));
    QDir().mkpath(folder);
    const QString file = seam::save_file_name(this, QString(), folder, QStringLiteral("excel (*.xlsx *.xls)"));
    if (file.isEmpty())
        return;

    auto* dialog = new Tco_common_excelout_processdialog(this);
    TCo_common_excel& block = *dialog->export_block;
    const QList<QPair<const char*, const char*>> columns = {
        {"bagno", "0"},   {"inoucode", "0"}, {"nw", "2"},     {"jobno", "0"},   {"pcs", "0"},
        {"gw", "2"},      {"descr", "0"},    {"qan", "0"},    {"unit", "0"},    {"temp1", "0"},
        {"consin", "0"},  {"unifyno", "2"},  {"enaddr2", "0"}, {"remark", "0"},
    };
    // The column lists are parallel: entry n of each describes the same column, so every pass must
    // add one to all five. For "nw", entry 2, that gives decimals "2", an empty title, font size
    // "10" and border "1".
    for (const auto& [field, decimals] : columns) {
        block.column_fields << QString::fromLatin1(field);
        block.column_decimals << QString::fromLatin1(decimals);
        block.column_titles << QString();
        block.column_font_sizes << QStringLiteral("10");
        block.column_borders << QStringLiteral("1");
    }
    // The title lists are parallel in the same way, with two entries each: the report title at row
    // 2, column 1, and an empty text at row 3, column 3.
    block.title_texts << cocustom_static::report_title(*ADOQuery) << QString();
    block.title_font_sizes << QStringLiteral("13") << QStringLiteral("13");
    block.title_flags << QStringLiteral("1") << QStringLiteral("1");
    block.title_rows << QStringLiteral("2") << QStringLiteral("3");
    block.title_cols << QStringLiteral("1") << QStringLiteral("3");
    block.serial_column = false;
    block.use_template = true;
    block.template_file = template_file;
    block.file_name = file;
    block.dataset = ADOQuery;
    // The grid is cut off while the export works on the same record set. Nothing may return
    // between the two calls, or the grid would stay disconnected.
    ADOQuery->disable_controls();
    seam::run_dialog(dialog);
    ADOQuery->enable_controls();
    dialog->deleteLater();
}
