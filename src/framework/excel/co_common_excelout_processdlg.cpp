/*
 * Shows the progress window of one export and steers its worker. Showing the window starts a
 * timer, whose tick starts the export; the worker's messages then come in through event(), and
 * progress_message() turns each step into label text, bar position or a box. The user's answers go
 * back as resume or stop. The end runs through finish(), which waits for an open box, to done(),
 * which joins the worker before the dialog closes.
 */
#include "co_common_excelout_processdlg.h"

#include "formparts.h"
#include "namedcontrol.h"
#include "seam.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <utility>

Tco_common_excelout_processdialog::Tco_common_excelout_processdialog(QWidget* parent)
    : Tco_common_excelout_processdialog(msg_excel_progress, parent)
{
}

Tco_common_excelout_processdialog::Tco_common_excelout_processdialog(int message_number, QWidget* parent)
    : QDialog(parent), message_number_(message_number)
{
    init();
}

Tco_common_excelout_processdialog::~Tco_common_excelout_processdialog()
{
    Timer1->stop();
    // A worker still running is told to stop and ends by itself.
    export_block.reset();
}

void Tco_common_excelout_processdialog::init()
{
    setObjectName(QStringLiteral("co_common_excelout_processdialog"));
    setWindowTitle(caption);
    // Only a minimise box: the user cannot close it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);

    auto* layout = new QVBoxLayout(this);
    Label1 = make_step_label(this, QStringLiteral("准備導出"));
    ProgressBar1 = make_control<QProgressBar>(this, "ProgressBar1");
    ProgressBar1->setMinimumWidth(320);
    ProgressBar1->setValue(0);
    Button1 = make_button(this, "Button1", QString());
    Button1->hide();
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);

    // The delay lets the window appear before start_export() copies the rows, which happens in
    // this same thread.
    Timer1 = make_timer(this, "Timer1", start_delay_ms, false);
    connect(Timer1, &QTimer::timeout, this, &Tco_common_excelout_processdialog::Timer1Timer);

    export_block = std::make_unique<TCo_common_excel>();
    // Set here, so callers fill in the other parameters and need not know who receives the
    // messages.
    export_block->progress_window = this;
}

void Tco_common_excelout_processdialog::FormShow()
{
    if (!started_ && !ended_)
        Timer1->start();
}

void Tco_common_excelout_processdialog::Timer1Timer()
{
    Timer1->stop();
    if (started_ || ended_)
        return;
    // Set before the start and not cleared here, so a later show or tick does not begin a second
    // export.
    started_ = true;
    start_export();
}

void Tco_common_excelout_processdialog::start_export()
{
    export_block->start_export();
}

void Tco_common_excelout_processdialog::resume_export()
{
    export_block->resume_export();
}

void Tco_common_excelout_processdialog::stop_export()
{
    export_block->stop_export();
}

bool Tco_common_excelout_processdialog::join_worker()
{
    // A dialog that ends before the timer's tick has no worker yet, which counts as joined.
    WorkerThread* worker = export_block->export_thread.get();
    return !worker || worker->stop_and_join(join_timeout_ms);
}

void Tco_common_excelout_processdialog::progress_message(int step, qintptr count)
{
    switch (step) {
    case 1:
        ProgressBar1->setValue(0);
        Label1->setText(QStringLiteral("正在導出"));
        break;
    // The worker is waiting while this question is open. After a No it returns without posting
    // steps 7 or 8, so the dialog has to finish by itself.
    case 9: {
        if (ask_yes(QStringLiteral("文件已存在，是否覆蓋?"))) {
            resume_export();
        } else {
            stop_export();
            finish(QDialog::Rejected);
        }
        break;
    }
    case 2:
        // Not posted by this engine's worker (its writer needs no program
        // of its own); kept for the heirs' workers, whose steps are these.
        Label1->setText(QStringLiteral("沒有安裝EXCEL"));
        tell(true, QStringLiteral("你可能沒有安裝EXCEL！！！"));
        finish(QDialog::Rejected);
        break;
    case 3:
        // At least 1: a range of 0 … 0 would show a busy bar.
        ProgressBar1->setRange(0, int(std::clamp<qintptr>(count, 1, INT_MAX)));
        ProgressBar1->setValue(0);
        break;
    case 4:
        // The last rows lie beyond a range of rows + titles when a title
        // shares no row with another.
        ProgressBar1->setValue(int(std::clamp<qintptr>(count, 0, ProgressBar1->maximum())));
        break;
    case 5:
        Label1->setText(QStringLiteral("正在保存"));
        break;
    case 6:
        // Set before the worker is resumed, because step 8 follows the resume and chooses Accepted
        // or Rejected by this flag.
        saved_ = true;
        Label1->setText(QStringLiteral("保存成功"));
        tell(false, QStringLiteral("共保存%1筆！！！").arg(count));
        resume_export();
        break;
    // Does not finish the dialog: the worker posts step 8 right after this one. If that arrives
    // while the warning is still open, finish() stores the result and tell() closes afterwards.
    case 7:
        Label1->setText(QStringLiteral("異常錯誤"));
        tell(true, QStringLiteral("導出過程中出現異常錯誤！！！"));
        break;
    case 8:
        finish(saved_ ? QDialog::Accepted : QDialog::Rejected);
        break;
    default:
        break;
    }
}

bool Tco_common_excelout_processdialog::ask_yes(const QString& text)
{
    // Marks the time a box is open, in which further worker messages may be handled; finish() then
    // holds the closing back.
    in_box_ = true;
    const bool yes = seam::ask(this, text) == seam::Yes;
    in_box_ = false;
    return yes;
}

void Tco_common_excelout_processdialog::tell(bool warning, const QString& text)
{
    in_box_ = true;
    if (warning)
        seam::warning(this, text);
    else
        seam::information(this, text);
    in_box_ = false;
    // -1 means nothing is pending. Rejected is 0, so the test has to include 0. The exchange
    // clears the stored result before finish() uses it, so it is acted on once.
    if (close_pending_ >= 0)
        finish(std::exchange(close_pending_, -1));
}

void Tco_common_excelout_processdialog::finish(int result)
{
    // The end may arrive while a box is still open: close once it is seen.
    if (in_box_) {
        close_pending_ = result;
        return;
    }
    done(result);
}

bool Tco_common_excelout_processdialog::event(QEvent* event)
{
    // The type test is what makes the cast below valid. Messages with another number, or arriving
    // after the end, are consumed without effect and do not go on to QDialog.
    if (event->type() == ThreadMessageEvent::event_type()) {
        const auto* message = static_cast<ThreadMessageEvent*>(event);
        if (message->message() == message_number_ && !ended_)
            progress_message(message->wparam(), message->lparam());
        return true;
    }
    return QDialog::event(event);
}

void Tco_common_excelout_processdialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Not when the window system shows it again after a minimise.
    if (!event->spontaneous())
        FormShow();
}

void Tco_common_excelout_processdialog::closeEvent(QCloseEvent* event)
{
    // A spontaneous close comes from the window system, for example by Alt+F4, and is refused
    // while the export runs. A close() from the program passes.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void Tco_common_excelout_processdialog::keyPressEvent(QKeyEvent* event)
{
    // QDialog would answer Escape with reject() and end the dialog in the middle of an export, so
    // the key is swallowed here.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Tco_common_excelout_processdialog::done(int result)
{
    Timer1->stop();
    // ended_ is set before the join, so messages still arriving are ignored and a second call does
    // not join again. After a timeout the dialog closes all the same, with a warning in the log.
    if (!ended_) {
        ended_ = true;
        if (!join_worker())
            qWarning("Excel export: the worker did not end within %d ms", join_timeout_ms);
    }
    QDialog::done(result);
}
