#pragma once

// The connection thread: proves the server with a connection of its own and,
// on success, hands the proven settings to the server link, reporting each
// step to its window (the login dialog, or the main window on a reconnect).

#include "serversettings.h"
#include "workerthread.h"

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

    // Starts at once.
    Tt_connect_server(QObject* window, ServerLink& connection, bool report_to_main_window);
    ~Tt_connect_server() override;

    // The driver's text of the last failure, for the log.
    QString last_error() const;

protected:
    void run() override;

private:
    QString resolve_server_address();
    bool connect_server(bool by_name);

    ServerLink& connection_;
    mutable QMutex error_mutex_;
    QString last_error_;
};
