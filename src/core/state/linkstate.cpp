/*
 * Turns failed queries and link error codes into one shared reaction: the state goes offline, then
 * the user gets a question or a warning. The handlers return false once they have reacted and true
 * when the caller must report the error itself. Both places that ask about reconnecting share the
 * question_open flag, and a Yes runs the start_reconnect callback through request_reconnect.
 */
#include "linkstate.h"

#include "loginvalues.h"
#include "seam.h"

namespace {

// While a reconnect question is open, further failures (other queries of the
// same window, timers) must not stack more questions on top of it.
bool question_open = false;

void go_offline()
{
    LinkState::instance().set_online(false);
}

}  // namespace

void ask_after_lost_link(QObject* owner, const QString& question)
{
    if (question_open)
        return;
    // Set for as long as the question is open and cleared before the answer is acted on, so a
    // reconnect that fails at once can ask again.
    question_open = true;
    const auto answer = seam::ask(owner, question);
    question_open = false;
    if (answer == seam::Yes) {
        LinkState::instance().request_reconnect();
    } else if (LinkState::instance().restart_heartbeat) {
        LinkState::instance().restart_heartbeat();
    }
}

LinkState& LinkState::instance()
{
    static LinkState state;
    return state;
}

void LinkState::set_online(bool online)
{
    login().login_online = online;
    const QString text = online ? text_online : text_offline;
    // The signal goes out only when the text changes; a second failure while already offline emits
    // nothing.
    if (text != status_text_) {
        status_text_ = text;
        emit status_changed(text);
    }
}

bool LinkState::request_reconnect()
{
    if (!start_reconnect) {
        emit status_message(QStringLiteral("重新連接要在主窗口中進行"));
        return false;
    }
    start_reconnect();
    return true;
}

bool handle_db_error(QObject* owner, const QString& error_text)
{
    // Tested before the timeout, so a text holding both phrases leads to the reconnect question.
    if (error_text.contains(QStringLiteral("連接失敗")) || error_text.contains(QStringLiteral("一般性網絡錯誤"))) {
        go_offline();
        ask_after_lost_link(owner, QStringLiteral("服務器已中斷連接，是否重新連接？"));
        return false;
    }
    if (error_text.contains(QStringLiteral("超時"))) {
        go_offline();
        seam::warning(owner, QStringLiteral("查詢超時，可能查詢數據較多！！！"));
        return false;
    }
    return true;
}

bool handle_link_error_code(QObject* owner, int code)
{
    switch (code) {
    case 1:
        go_offline();
        ask_after_lost_link(owner, QStringLiteral("伺服器已中斷連接，是否重新連接？"));
        return false;
    case 2:
        go_offline();
        seam::warning(owner, QStringLiteral("伺服器或網路繁忙,請重試！！！"));
        return false;
    default:
        return true;
    }
}

bool ask_reconnect(QObject* owner)
{
    if (login().login_online)
        return false;
    if (question_open)
        return false;
    question_open = true;
    const auto answer = seam::ask(owner, QStringLiteral("服務器已中斷連接，是否重新連接？"));
    question_open = false;
    if (answer != seam::Yes)
        return false;
    return LinkState::instance().request_reconnect();
}
