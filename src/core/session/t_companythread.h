#pragma once

// The login's company worker: after a good login it takes the server's time
// as the program clock, reads the company row of the user's network into the
// company values, checks the program version the network wants, downloads
// fresh master tables when asked and checks an agent station's prepaid
// balance. It reports each step to the login dialog and always ends with
// code 23, which closes the dialog.

#include "d_jb_base_getbase.h"
#include "workerthread.h"

#include <QString>

#include <map>
#include <memory>

class RecordSet;
class ServerLink;

class tcompanythread final : public WorkerThread {
    Q_OBJECT
public:
    static constexpr int msg_login_progress = 1127;

    // Step codes (wParam); lParam is the kind for 21 and 22.
    enum Code {
        download_failed = 21,  // waits
        downloading = 22,
        finished = 23,
        newer_version = 24,    // waits
        prepaid_blocked = 25,  // balance below the minimum
        prepaid_low = 26,      // within 10 % above the minimum
        no_company = 27,       // waits
    };
    // Kinds of the reports that are not master tables.
    static constexpr int kind_company = 0;
    static constexpr int kind_clock = 7;
    static constexpr int kind_base = 11;

    // The name of a kind in the login dialog's texts; empty for an unknown
    // kind.
    static QString kind_name(qintptr kind);

    // Starts at once. Online it works on a connection of its own to `link`.
    tcompanythread(QObject* window, ServerLink& link, const QString& network, bool update);
    ~tcompanythread() override;

protected:
    void run() override;

private:
    enum class Outcome { go_on, failed, stopped };

    Outcome steps(bool online);
    // The master tables the login downloads, in the order it writes them.
    QList<Tjb_base_getbase::Kind> master_kinds() const;
    // The server's clock, the latest notes, the company row and, to update,
    // every master table, in one request; false when it failed (then the
    // steps run one by one and report their own failures).
    bool one_request();
    // False when the thread must stop.
    bool setsysdatetime();
    Outcome getcompanyinfo(RecordSet& adomaster);
    Outcome info(const QString& table, int kind);
    Outcome check_prepaid(RecordSet& adomaster);
    QString datas_dir() const;

    ServerLink& link_;
    const QString network_;
    const bool update_;
    std::unique_ptr<Tjb_base_getbase> jb_base_getbase;
    // The master tables fetched in one request before they are written, by
    // kind; a kind not here is downloaded on its own.
    std::map<int, Tjb_base_getbase::Fetched> fetched_;
};
