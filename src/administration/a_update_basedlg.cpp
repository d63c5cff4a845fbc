/*
 * Runs the base-data download from the user's side: it turns the ticked boxes into a list of kind
 * numbers, starts a worker thread on them and shows what that thread reports. A non-null worker_
 * means a run is in progress, and starting, pausing, closing and message handling all test it.
 * Reports arrive as ThreadMessageEvents in event(), which hands them to the status, position and
 * done handlers. After a failed fetch or write the worker waits until resume_worker() is called;
 * the two final statuses go through end_run(), which releases it.
 */
#include "a_update_basedlg.h"

#include "apppath.h"
#include "datamodule1.h"
#include "datamodule_m.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "namedcontrol.h"
#include "seam.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <utility>

namespace {

// Shared by both grids, so a result line sits in the same cell as its box: kind 8 has index 7,
// which is row 2, column 1.
constexpr int box_columns = 3;

// Gives an empty string for a number outside the list, such as the 0 that comes with run_done.
QString name_of(int kind)
{
    const BaseUpdateKind* k = base_update::kind(kind);
    return k ? k->name : QString();
}

QByteArray numbered(const char* stem, int number)
{
    return QByteArray(stem) + QByteArray::number(number);
}

}  // namespace

// Both lists are filled in the order of base_update::kinds(), so kind n sits at index n - 1; the
// start and done handlers index them that way.
Ta_update_basedialog::Ta_update_basedialog(QWidget* parent) : TdialogForm(parent)
{
    setObjectName(QStringLiteral("a_update_basedialog"));
    setWindowTitle(caption);

    auto* column = new QVBoxLayout(Panel1);
    column->setContentsMargins(8, 8, 8, 4);

    GroupBox2 = make_control<QGroupBox>(Panel1, "GroupBox2", QStringLiteral("基本資料"));
    auto* boxes = new QGridLayout(GroupBox2);
    for (const BaseUpdateKind& k : base_update::kinds()) {
        auto* box = make_control<QCheckBox>(GroupBox2, numbered("CheckBox", k.number).constData(), k.box);
        box->setChecked(k.ticked);
        // A kind that cannot be downloaded still gets its box, only hidden and unticked: leaving
        // it out would shift the index of each later kind.
        if (k.download_kind < 0) {
            box->setChecked(false);
            box->setEnabled(false);
            box->hide();
        }
        const int i = int(CheckBox.size());
        boxes->addWidget(box, i / box_columns, i % box_columns);
        CheckBox.append(box);
    }
    column->addWidget(GroupBox2);

    GroupBox1 = make_control<QGroupBox>(Panel1, "GroupBox1", idle_caption);
    auto* progress = new QVBoxLayout(GroupBox1);
    ProgressBar1 = make_control<QProgressBar>(GroupBox1, "ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    progress->addWidget(ProgressBar1);
    auto* results = new QGridLayout;
    for (const BaseUpdateKind& k : base_update::kinds()) {
        auto* line = make_control<QLabel>(GroupBox1, numbered("Label", k.number).constData());
        const int i = int(Label.size());
        results->addWidget(line, i / box_columns, i % box_columns);
        Label.append(line);
    }
    progress->addLayout(results);
    column->addWidget(GroupBox1, 1);

    BitBtn_start = make_button(this, "BitBtn_start", QStringLiteral("開始下載"));
    BitBtn_pause = make_button(this, "BitBtn_pause", QStringLiteral("暫停下載"));
    BitBtn_pause->setEnabled(false);
    BitBtn_close = make_button(this, "BitBtn_close", QStringLiteral("關閉"));
    add_button_row({BitBtn_start, BitBtn_pause, BitBtn_close}, false);
    connect(BitBtn_start, &QPushButton::clicked, this, &Ta_update_basedialog::BitBtn_startClick);
    connect(BitBtn_pause, &QPushButton::clicked, this, &Ta_update_basedialog::BitBtn_pauseClick);
    connect(BitBtn_close, &QPushButton::clicked, this, &Ta_update_basedialog::BitBtn1Click);
}

Ta_update_basedialog::~Ta_update_basedialog() = default;

// Nothing on screen changes until every check has passed, so a refused start keeps the result
// lines of the previous run.
void Ta_update_basedialog::BitBtn_startClick()
{
    if (worker_)
        return;
    if (!login().login_online) {
        ask_reconnect(this);
        // A reconnect finishes later: the user starts again then.
        if (!login().login_online)
            return;
    }
    ServerLink* link = TDataModule1::server_link();
    if (!link)
        return;
    QList<int> kinds;
    for (const BaseUpdateKind& k : base_update::kinds()) {
        const QCheckBox* box = CheckBox.at(k.number - 1);
        // isHidden() concerns the box itself, while isVisible() would also be false whenever a
        // parent is not shown.
        if (box->isChecked() && !box->isHidden())
            kinds.append(k.number);
    }
    if (kinds.isEmpty()) {
        seam::information(this, QStringLiteral("請選擇要下載的基本資料！！！"));
        return;
    }
    for (QLabel* line : std::as_const(Label))
        line->clear();
    const LoginValues& values = login();
    const BaseUpdateLogin who{values.login_station_code, values.login_station_type, values.login_network,
                              values.login_isnetwork, values.login_userid};
    BitBtn_start->setEnabled(false);
    BitBtn_pause->setText(QStringLiteral("暫停下載"));
    BitBtn_pause->setEnabled(true);
    // The constructor starts the thread itself, so the buttons are already in their running state
    // by now. The kinds are fetched in list order, whatever order they were ticked in.
    worker_.reset(new tbase_updatethread(this, *link, kinds, who, app_path(QStringLiteral("\\datas"))));
}

// The worker looks at the pause only before a kind's fetch and again before its write, so a step
// under way finishes first. The button's text names what the next click will do.
void Ta_update_basedialog::BitBtn_pauseClick()
{
    if (!worker_)
        return;
    if (worker_->paused()) {
        worker_->go_on();
        BitBtn_pause->setText(QStringLiteral("暫停下載"));
    } else {
        worker_->pause();
        BitBtn_pause->setText(QStringLiteral("繼續下載"));
    }
}

// Consumes thread messages even when no run is active. The meaning of wparam depends on the
// message: a step, a position type or a row count; for status and done, lparam is the kind.
bool Ta_update_basedialog::event(QEvent* event)
{
    if (event->type() == ThreadMessageEvent::event_type()) {
        const auto* m = static_cast<ThreadMessageEvent*>(event);
        // A message of a run that has ended (its worker released) is late.
        if (worker_) {
            switch (m->message()) {
            case tbase_updatethread::msg_base_update_status: status_message(m->wparam(), int(m->lparam())); break;
            case tbase_updatethread::msg_base_update_position: position_message(m->wparam(), m->lparam()); break;
            case tbase_updatethread::msg_base_update_done: done_message(m->wparam(), int(m->lparam())); break;
            default: break;
            }
        }
        return true;
    }
    return TdialogForm::event(event);
}

void Ta_update_basedialog::status_message(int step, int kind)
{
    switch (step) {
    case tbase_updatethread::fetch_failed:
        // The warning comes before the resume because the worker is held in report_and_wait();
        // once resumed, it skips this kind and goes on to the next.
        seam::warning(this, QStringLiteral("獲取服務器") + name_of(kind) + QStringLiteral("失敗！！！"));
        resume_worker();
        break;
    case tbase_updatethread::write_failed:
        seam::warning(this, QStringLiteral("更新本地") + name_of(kind) + QStringLiteral("失敗！！！"));
        resume_worker();
        break;
    case tbase_updatethread::fetching:
        ProgressBar1->setValue(0);
        GroupBox1->setTitle(QStringLiteral("正在獲取服務器") + name_of(kind));
        break;
    case tbase_updatethread::clearing:
        GroupBox1->setTitle(QStringLiteral("正在清除本地") + name_of(kind));
        break;
    case tbase_updatethread::writing:
        GroupBox1->setTitle(QStringLiteral("正在更新本地") + name_of(kind));
        break;
    case tbase_updatethread::run_failed:
        // The run ends before the message is shown, so the window is already idle and no longer
        // refuses to close.
        end_run();
        seam::warning(this, QStringLiteral("更新時出現異常錯誤！！！"));
        break;
    case tbase_updatethread::run_done:
        end_run();
        seam::information(this, QStringLiteral("成功更新基本資料！！！"));
        break;
    default:
        break;
    }
}

// The maximum is the fetched row count and restarts the bar for each kind. Clamping happens before
// the cast, so a value too large for int cannot wrap around.
void Ta_update_basedialog::position_message(int what, qintptr value)
{
    if (what == tbase_updatethread::position_maximum) {
        // At least 1: a range of 0 … 0 would show a busy bar.
        ProgressBar1->setRange(0, int(std::clamp<qintptr>(value, 1, INT_MAX)));
        ProgressBar1->setValue(0);
    } else if (what == tbase_updatethread::position_value) {
        ProgressBar1->setValue(int(std::clamp<qintptr>(value, 0, ProgressBar1->maximum())));
    }
}

// Fills the bar even for an empty table, whose maximum was raised to 1. With kind 1 and 120 rows
// the line reads "成功下載客戶資料120筆".
void Ta_update_basedialog::done_message(int rows, int kind)
{
    ProgressBar1->setValue(ProgressBar1->maximum());
    const BaseUpdateKind* k = base_update::kind(kind);
    if (!k)
        return;
    Label.at(kind - 1)->setText(k->result + QString::number(rows) + QStringLiteral("筆"));
    // The lookups that must show the new rows at their next use.
    TDataModule_m* m = TDataModule_m::instance();
    if (!m)
        return;
    if (kind == 1) {
        m->ADOQuery_agent4.close();
        m->ADOQuery_agent9.close();
        m->ADOQuery_agent10.close();
    } else if (kind == 2) {
        m->ADOQuery_sector3.close();
        m->ADOQuery_sector33.close();
    }
}

void Ta_update_basedialog::end_run()
{
    // The releaser detaches the reports and stops the thread. With worker_ null, event() drops
    // whatever messages of this run are still queued.
    worker_.reset();
    BitBtn_start->setEnabled(true);
    BitBtn_pause->setText(QStringLiteral("暫停下載"));
    BitBtn_pause->setEnabled(false);
    GroupBox1->setTitle(idle_caption);
    ProgressBar1->setValue(0);
}

// Answers only the wait after a failure; the user's pause is a separate flag that go_on() clears.
void Ta_update_basedialog::resume_worker()
{
    if (worker_)
        worker_->resume();
}

// A paused run also blocks closing, since its worker still exists.
void Ta_update_basedialog::closeEvent(QCloseEvent* event)
{
    if (worker_) {
        seam::warning(this, QStringLiteral("正在下載基本資料,不能退出！！！"));
        event->ignore();
        return;
    }
    TdialogForm::closeEvent(event);
}

// Hiding the window would not release the worker, so a direct call during a run has to leave it
// open.
void Ta_update_basedialog::reject()
{
    // Every way of closing it comes through closeEvent, which says why.
    if (worker_)
        return;
    TdialogForm::reject();
}
