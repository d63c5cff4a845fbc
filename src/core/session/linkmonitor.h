#pragma once

// The main window's link keeping while a user is logged in: the heartbeat
// (Timer_link, every 10 seconds, one check at a time in linkserver_thread),
// the prepaid-balance check of agent stations once in each cycle of 39
// ticks, the switch to offline with the reconnect question, and the
// reconnect itself through the connection thread. It receives the threads'
// messages 1227 and 1228 itself (customEvent) and tells the main window what
// to show through its signals; the link panel follows LinkState.

#include "t_connect_server.h"
#include "userlogin.h"
#include "workerthread.h"

#include <QObject>

#include <optional>

class QTimer;
class QObject;
class linkserver_thread;
class ServerLink;

// What the user is told when the link returned but the server refused the
// login kept from an offline login (`answer`, a refusal): why, that nothing
// buffered is lost, and that uploads wait for a new login.
QString session_refused_text(UserLogin::Outcome answer);

class LinkMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr int msg_link_status = 1227;
    static constexpr int msg_reconnect_progress = Tt_connect_server::msg_reconnect_progress;
    static constexpr int heartbeat_interval_ms = 10000;
    // Ticks of one cycle; the tick with count 2 checks the prepaid balance.
    static constexpr int cycle_ticks = 39;

    // lParam of message 1227.
    enum LinkStatus { link_lost = 1, heartbeat_done = 2, receiving_off = 3, receiving_on = 4 };

    // `window`: owner of the boxes (the main window); `link`: the server
    // connection the reconnect proves and the heartbeat thread copies its
    // settings from. Fills LinkState's start_reconnect and restart_heartbeat
    // hooks while a user is logged in.
    LinkMonitor(QObject* window, ServerLink& link, QObject* parent = nullptr);
    ~LinkMonitor() override;

    // The heartbeat timer; one-shot in effect: each tick switches it off.
    QTimer* Timer_link = nullptr;
    int link_tick_count() const { return tick_count_; }

    // Switches Timer_link on / off. After stop_heartbeat the reports of a
    // check still running are dropped (the user has logged off).
    // start_heartbeat also begins a user's session after end_session.
    void start_heartbeat();
    void stop_heartbeat();
    // The user logs off: the login kept from an offline login is forgotten,
    // the heartbeat stops and a reconnect still running
    // is cancelled and its result dropped (no box, no heartbeat, no change
    // of the link or the online state), since the next login decides those
    // from its own connection. Until start_heartbeat no reconnect starts and
    // the lost-link question's No restarts nothing.
    void end_session();
    // Timer_linkTimer: one heartbeat tick (public for tests).
    void Timer_linkTimer();
    // A tick's check has been asked for and has not reported its end.
    bool check_running() const { return check_outstanding_ || pending_mode_.has_value(); }

    // N83Click: nothing while online; otherwise a connection thread, unless
    // one is already running. After an offline login it also opens the
    // login session with the login kept then (UserLogin::kept_offline_login);
    // a server that refuses that login is still taken for reading, the user
    // is told once why, and uploads wait for a new login.
    void reconnect();
    bool reconnect_running() const { return reconnect_running_; }
    // The last connection thread started, or nullptr.
    Tt_connect_server* connect_thread() const { return connect_thread_.get(); }

signals:
    // lParam 3 / 4: 電子稱收件入庫 (N31) off / on.
    void receiving_allowed_changed(bool allowed);
    // The prepaid balance read by the heartbeat: the caption to show.
    void caption_changed(const QString& caption);

protected:
    void customEvent(QEvent* event) override;

private:
    void install_hooks();
    void on_link_status(qintptr status);
    void on_connect_progress(int code, qintptr detail);
    // Starts the mode waiting for the heartbeat thread when it can take it.
    void dispatch_check();

    QObject* window_;
    ServerLink& link_;
    int tick_count_ = 0;
    WorkerPtr<linkserver_thread> heartbeat_;
    WorkerPtr<Tt_connect_server> connect_thread_;
    std::optional<int> pending_mode_;
    bool check_outstanding_ = false;
    bool discard_reports_ = false;
    bool reconnect_running_ = false;
    bool session_ended_ = false;
};
