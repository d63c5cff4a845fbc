#pragma once

// The program's link state: online or offline, the text of the status bar's
// link panel, and the shared reaction to a lost link — switch offline and ask
// whether to reconnect.

#include <QObject>
#include <QString>

#include <functional>

class QObject;

class LinkState : public QObject {
    Q_OBJECT
public:
    static LinkState& instance();

    static inline const QString text_online = QStringLiteral("服務器狀態：連線");
    static inline const QString text_offline = QStringLiteral("服務器狀態：斷線");

    // Sets login_online and the link panel's text.
    void set_online(bool online);
    QString server_status_text() const { return status_text_; }

    // Filled by the main window: starting a reconnect, and restarting the
    // heartbeat timer after the user declined to reconnect.
    std::function<void()> start_reconnect;
    std::function<void()> restart_heartbeat;

    // Starts a reconnect; false when none can be started here.
    bool request_reconnect();

signals:
    void status_changed(const QString& text);
    // A message for the status line (e.g. that no reconnect is possible).
    void status_message(const QString& text);

private:
    LinkState() = default;
    QString status_text_ = text_offline;
};

// The question after a lost link: Yes starts a reconnect, No restarts the
// heartbeat. Not asked while another one is open (that one's answer holds).
void ask_after_lost_link(QObject* owner, const QString& question);

// For the handler of a failed query or procedure: true when the error is not
// a link problem and the caller should show its own message; false when it
// was dealt with here (offline, and the question or the warning shown).
bool handle_db_error(QObject* owner, const QString& error_text);
// The same for the codes of Tlinkserver_status::classify_error.
bool handle_link_error_code(QObject* owner, int code);
// Before server work: when offline, offers to reconnect; true only when a
// reconnect was started (it finishes later, the caller's work is not done).
bool ask_reconnect(QObject* owner);
