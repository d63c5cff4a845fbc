#include "linkmonitor.h"

#include "linkserver_thread.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "seam.h"
#include "serverlink.h"

#include <QTimer>

static_assert(LinkMonitor::msg_link_status == linkserver_thread::msg_link_status);
static_assert(LinkMonitor::link_lost == int(linkserver_thread::link_lost)
              && LinkMonitor::heartbeat_done == int(linkserver_thread::heartbeat_done)
              && LinkMonitor::receiving_off == int(linkserver_thread::receiving_off)
              && LinkMonitor::receiving_on == int(linkserver_thread::receiving_on));

namespace {

const QString lost_link_question = QStringLiteral("服務器已中斷連接，是否重新連接？");

// How long closing waits for a thread still talking to the server.
constexpr int join_ms = 3000;

}  // namespace

QString session_refused_text(UserLogin::Outcome answer)
{
    QString why;
    switch (answer) {
    case UserLogin::Outcome::NoRights: why = QStringLiteral("此用戶已被停用"); break;
    case UserLogin::Outcome::Locked: why = QStringLiteral("此用戶登錄失敗次數過多，已被暫時鎖定"); break;
    case UserLogin::Outcome::NoSettlementCentre: why = QStringLiteral("此站點沒有結算中心"); break;
    default: why = QStringLiteral("服務器上的密碼與離線登錄時輸入的不同（密碼可能已更改）"); break;
    }
    return QStringLiteral("已重新連接服務器，但服務器不接受離線登錄的用戶：%1。\n"
                          "本機保存的記錄都還在，但要重新登錄後才能上傳：請註銷後再登錄！")
        .arg(why);
}

LinkMonitor::LinkMonitor(QObject* window, ServerLink& link, QObject* parent)
    : QObject(parent), window_(window), link_(link)
{
    Timer_link = new QTimer(this);
    Timer_link->setObjectName(QStringLiteral("Timer_link"));
    Timer_link->setInterval(heartbeat_interval_ms);
    connect(Timer_link, &QTimer::timeout, this, &LinkMonitor::Timer_linkTimer);

    install_hooks();
}

void LinkMonitor::install_hooks()
{
    LinkState& state = LinkState::instance();
    state.start_reconnect = [this] { reconnect(); };
    state.restart_heartbeat = [this] {
        Timer_link->stop();
        Timer_link->start();
    };
}

LinkMonitor::~LinkMonitor()
{
    UserLogin::forget_offline_login();
    LinkState& state = LinkState::instance();
    state.start_reconnect = nullptr;
    state.restart_heartbeat = nullptr;
    // Both threads use the link, which may go soon after this.
    if (heartbeat_)
        heartbeat_->stop_and_join(join_ms);
    if (connect_thread_)
        connect_thread_->stop_and_join(join_ms);
}

void LinkMonitor::start_heartbeat()
{
    if (session_ended_) {
        session_ended_ = false;
        install_hooks();
    }
    // Started now so that it waits ready when the first tick comes.
    if (!heartbeat_)
        heartbeat_.reset(new linkserver_thread(this, link_));
    Timer_link->start();
}

void LinkMonitor::stop_heartbeat()
{
    Timer_link->stop();
    pending_mode_.reset();
    if (check_outstanding_)
        discard_reports_ = true;
}

void LinkMonitor::end_session()
{
    UserLogin::forget_offline_login();
    stop_heartbeat();
    session_ended_ = true;
    // Questions asked during the next login (a failed call of its own) must
    // neither reconnect nor restart the heartbeat of nobody.
    LinkState& state = LinkState::instance();
    state.start_reconnect = nullptr;
    state.restart_heartbeat = nullptr;
    if (connect_thread_) {
        connect_thread_->cancel();
        // Released: it ends on its own and its reports go nowhere.
        connect_thread_.reset();
    }
    reconnect_running_ = false;
}

void LinkMonitor::Timer_linkTimer()
{
    Timer_link->stop();
    ++tick_count_;
    if (!login().login_online)
        return;
    int mode = tick_count_ % 40;
    if (mode == cycle_ticks) {
        tick_count_ = 0;
        mode = 0;
    }
    pending_mode_ = mode;
    if (!heartbeat_)
        heartbeat_.reset(new linkserver_thread(this, link_));
    dispatch_check();
}

void LinkMonitor::dispatch_check()
{
    if (!pending_mode_ || check_outstanding_ || !heartbeat_)
        return;
    if (!login().login_online) {
        pending_mode_.reset();
        return;
    }
    // Refused only before the thread first waits; its `ready` comes then.
    if (!heartbeat_->request_check(*pending_mode_, login().login_station_code))
        return;
    pending_mode_.reset();
    check_outstanding_ = true;
}

void LinkMonitor::reconnect()
{
    if (login().login_online || session_ended_)
        return;
    // The connection thread reconfigures the shared link: a second one at
    // the same time would race the first.
    if (reconnect_running_)
        return;
    reconnect_running_ = true;
    // A user logged in offline has no session yet: the reconnect opens it
    // with his login, before the program goes online and may upload.
    std::optional<UserLogin::KeptLogin> session_login;
    if (!link_.has_session())
        session_login = UserLogin::kept_offline_login();
    connect_thread_.reset(new Tt_connect_server(this, link_, true, std::move(session_login)));
}

void LinkMonitor::customEvent(QEvent* event)
{
    if (event->type() != ThreadMessageEvent::event_type()) {
        QObject::customEvent(event);
        return;
    }
    const auto* message = static_cast<ThreadMessageEvent*>(event);
    if (message->message() == msg_link_status)
        on_link_status(message->lparam());
    else if (message->message() == msg_reconnect_progress)
        on_connect_progress(message->wparam(), message->lparam());
}

void LinkMonitor::on_link_status(qintptr status)
{
    if (status == linkserver_thread::ready) {
        dispatch_check();
        return;
    }
    if (discard_reports_) {
        // A check of the user who logged off: only its end matters.
        if (status == heartbeat_done) {
            discard_reports_ = false;
            check_outstanding_ = false;
            dispatch_check();
        }
        return;
    }
    LinkState& state = LinkState::instance();
    switch (status) {
    case link_lost:
        state.set_online(false);
        break;
    case heartbeat_done:
        check_outstanding_ = false;
        if (login().login_online) {
            state.set_online(true);
            Timer_link->start();
            dispatch_check();
        } else {
            state.set_online(false);
            // Shared with the question of failed database calls, so that one
            // loss is asked about once.
            ask_after_lost_link(window_, lost_link_question);
        }
        break;
    case receiving_off:
        login().receiving_allowed = false;
        if (heartbeat_)
            emit caption_changed(heartbeat_->caption());
        emit receiving_allowed_changed(false);
        break;
    case receiving_on:
        login().receiving_allowed = true;
        emit receiving_allowed_changed(true);
        break;
    default:
        break;
    }
}

void LinkMonitor::on_connect_progress(int code, qintptr detail)
{
    Q_UNUSED(detail);
    // Posted by a reconnect cancelled at a log-off before its release.
    if (!reconnect_running_ || !connect_thread_)
        return;
    switch (code) {
    case Tt_connect_server::finished:
        reconnect_running_ = false;
        if (connect_thread_->connected()) {
            // Online for reading either way; the server has answered the
            // offline login, which is not asked again (a refused one would
            // only count towards locking the user id).
            UserLogin::forget_offline_login();
            LinkState::instance().set_online(true);
            const UserLogin::Outcome answer = connect_thread_->session_answer();
            if (answer == UserLogin::Outcome::Accepted)
                seam::information(window_, QStringLiteral("連接服務器成功！！！"));
            else
                seam::warning(window_, session_refused_text(answer));
        } else {
            LinkState::instance().set_online(false);
            seam::warning(window_, QStringLiteral("連接服務器失敗！！！"));
        }
        Timer_link->start();
        break;
    case Tt_connect_server::failed:
        // The result follows with `finished`.
        connect_thread_->resume();
        break;
    case Tt_connect_server::not_resolved:
        seam::error(window_, QStringLiteral("(解析域名失敗！！！)"));
        if (connect_thread_)
            connect_thread_->resume();
        break;
    default:
        break;
    }
}
