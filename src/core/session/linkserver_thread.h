#pragma once

// The heartbeat's worker: one long-lived thread with a server connection of
// its own. Between checks it waits; each request runs one check (the link,
// or an agent station's prepaid balance) and reports to the main window's
// link monitor with message 1227: wParam 1, lParam the status.

#include "workerthread.h"

#include <QMutex>
#include <QString>

#include <memory>

struct DbError;
class ServerLink;
class Tlinkserver;
class ThreadConnection;

class linkserver_thread final : public WorkerThread {
    Q_OBJECT
public:
    static constexpr int msg_link_status = 1227;

    // lParam of message 1227. `ready` is posted once, when the thread first
    // waits for a request; `heartbeat_done` ends every check and means the
    // thread waits for the next one.
    enum Status { ready = 0, link_lost = 1, heartbeat_done = 2, receiving_off = 3, receiving_on = 4 };

    // The mode of the prepaid check; any other mode checks the link.
    static constexpr int mode_prepaid = 2;

    // Starts at once; it opens its connection at the first check.
    linkserver_thread(QObject* window, ServerLink& link);
    ~linkserver_thread() override;

    // Runs one check with `mode` for the station `station_code`. False when
    // the thread is not waiting for a request (a check is still running, or
    // it has not posted `ready` yet): nothing is started then.
    bool request_check(int mode, const QString& station_code);

    // The caption text of the last prepaid check that turned receiving off;
    // written before `receiving_off` is posted.
    QString caption() const;

    // The error words that mean the link is gone.
    static bool is_link_error(const QString& text);

protected:
    void run() override;

private:
    // The check itself: posts link_lost, receiving_off or receiving_on.
    void islinkserver(int mode, const QString& station_code);
    // The thread's connection, (re)opened when the link was reconfigured
    // or the connection was lost; false with `error` when it cannot open.
    bool ensure_connection(DbError* error);
    bool check_prepaid(const QString& station_code, DbError* error);
    bool check_link(DbError* error);

    ServerLink& link_;

    mutable QMutex request_mutex_;
    int mode_ = 0;
    QString station_code_;
    QString caption_;

    // Used by the thread only.
    std::unique_ptr<ThreadConnection> own_;
    std::unique_ptr<Tlinkserver> getdate_;
    int own_generation_ = -1;
};
