#pragma once

// The connection thread: proves the server with a connection of its own and,
// on success, hands the proven settings to the server link, reporting each
// step to its window (the login dialog, or the main window on a reconnect).
// Its result is its own (connected()): a login and a reconnect that overlap
// must not decide each other's online state through a shared value.
//
// A reconnect after an offline login also opens the server session the
// user's uploads need: on its own connection, with the login kept from the
// offline login, before it hands the settings over, so that the program is
// never online without the session it can have.

#include "serversettings.h"
#include "userlogin.h"
#include "workerthread.h"

#include <optional>

class ServerLink;

// The settings read from kestrova.ini at the last login. The connection
// thread replaces the server name by the resolved address when it connects
// by host name.
ServerSettings server_settings();
void set_server_settings(const ServerSettings& settings);

// The dotted IPv4 address of a host name (the last one when it has several),
// or empty when it does not resolve.
QString resolve_host(const QString& host_name);

class Tt_connect_server final : public WorkerThread {
    Q_OBJECT
public:
    static constexpr int msg_connect_progress = 1127;
    static constexpr int msg_reconnect_progress = 1228;

    // Step codes (wParam).
    enum Code { finished = 1, failed = 3, not_resolved = 4, started = 11, resolving = 12, connecting_by_name = 13 };

    // Starts at once. With `session_login`, a proven server is taken only
    // once it has answered that login (session_answer()).
    Tt_connect_server(QObject* window, ServerLink& connection, bool report_to_main_window,
                      std::optional<UserLogin::KeptLogin> session_login = std::nullopt);
    ~Tt_connect_server() override;

    // The driver's text of the last failure, for the log.
    QString last_error() const;

    // The result: the server answered and the link took the settings.
    // Written before `finished` is posted.
    bool connected() const { return connected_.load(); }

    // The server's answer to the session login, once connected: Accepted
    // (the link carries the new session), or the refusal (the link was
    // taken without a session). A login that could not be asked (the call
    // failed) fails the connection instead. Accepted when no login was
    // given. Written before `finished` is posted.
    UserLogin::Outcome session_answer() const { return session_answer_.load(); }

    // Stops the thread; once this returns it no longer changes the link nor
    // the server settings, whatever its connection attempt does.
    void cancel();

protected:
    void run() override;

private:
    QString resolve_server_address(const ServerSettings& settings);
    bool connect_server(const ServerSettings& settings);

    ServerLink& connection_;
    std::optional<UserLogin::KeptLogin> session_login_;
    std::atomic<UserLogin::Outcome> session_answer_{UserLogin::Outcome::Accepted};
    mutable QMutex error_mutex_;
    QString last_error_;
    // Held while the thread hands its result to the shared link and
    // settings, so that cancel() cannot fall between the check and the write.
    QMutex publish_mutex_;
    std::atomic<bool> connected_{false};
};
