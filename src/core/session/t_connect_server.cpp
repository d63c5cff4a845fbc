/*
 * Proves a database server on the worker thread's own connection and only then gives its settings
 * to the shared link. run() takes a copy of the shared settings, swaps in a resolved address when
 * iswww is set, and passes the copy to connect_server(), which probes the server, asks for a
 * session if a login was given, and publishes. Publishing and cancel() hold the same mutex, so a
 * log-off falls wholly before or wholly after the hand-over.
 */
#include "t_connect_server.h"

#include "pgcall.h"
#include "serverlink.h"

#include <QHostInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QMutex& settings_mutex()
{
    static QMutex mutex;
    return mutex;
}

ServerSettings& settings_storage()
{
    static ServerSettings settings;
    return settings;
}

}  // namespace

ServerSettings server_settings()
{
    QMutexLocker lock(&settings_mutex());
    return settings_storage();
}

void set_server_settings(const ServerSettings& settings)
{
    QMutexLocker lock(&settings_mutex());
    settings_storage() = settings;
}

QString resolve_host(const QString& host_name)
{
    const QString name = host_name.trimmed();
    if (name.isEmpty())
        return {};
    // The call blocks until the lookup ends; a failed lookup has no addresses, so the loop leaves
    // the result empty.
    const QHostInfo info = QHostInfo::fromName(name);
    QString last;
    for (const QHostAddress& address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            last = address.toString();
    }
    return last;
}

Tt_connect_server::Tt_connect_server(QObject* window, ServerLink& connection, bool report_to_main_window,
                                     std::optional<UserLogin::KeptLogin> session_login)
    : WorkerThread(window, report_to_main_window ? msg_reconnect_progress : msg_connect_progress),
      connection_(connection), session_login_(std::move(session_login))
{
    setObjectName(QStringLiteral("t_connect_server"));
    // Started last, since run() may begin at once on the new thread and reads the members set
    // above.
    start();
}

Tt_connect_server::~Tt_connect_server()
{
    // Joined here, while the mutexes and the login that run() uses still exist.
    stop_and_join(-1);
}

QString Tt_connect_server::last_error() const
{
    QMutexLocker lock(&error_mutex_);
    return last_error_;
}

void Tt_connect_server::cancel()
{
    QMutexLocker lock(&publish_mutex_);
    terminate_worker();
}

QString Tt_connect_server::resolve_server_address(const ServerSettings& settings)
{
    return resolve_host(settings.server_www);
}

bool Tt_connect_server::connect_server(const ServerSettings& settings)
{
    const ConnectionSpec spec = connection_spec(settings, settings.servername);
    bool ok = false;
    bool published = false;
    QString key;
    {
        ThreadConnection own(connection_, spec);
        DbError error;
        if (own.open(&error)) {
            QSqlQuery probe(own.database());
            // Executing is enough, the rows are not looked at: a server that opens but cannot read
            // staff counts as failed.
            if (probe.exec(QStringLiteral("select * from staff where userid is null")))
                ok = true;
            else
                error = DbError::from_sql(probe.lastError(), own.database());
        }
        if (ok && session_login_) {
            const UserLogin::SessionAnswer answer =
                UserLogin::open_session(connection_, session_login_->userid, session_login_->scrambled);
            session_login_.reset();
            if (answer.outcome == UserLogin::Outcome::UserInfoUnavailable) {
                // Not the user's answer: the server is not usable yet.
                ok = false;
                error = answer.error.is_error() ? answer.error : DbError::other(QStringLiteral("服務器沒有開啟登錄會話"));
            } else {
                // A refusal such as Locked leaves ok true and the key empty, so the link takes the
                // settings below but no session is bound.
                session_answer_ = answer.outcome;
                key = answer.session_key;
            }
        }
        if (!ok) {
            QMutexLocker lock(&error_mutex_);
            last_error_ = error.text;
        } else {
            QMutexLocker lock(&publish_mutex_);
            // Cancelled (the user logged off): a login may own the link by now.
            if (!stop_requested()) {
                connection_.configure(spec);
                if (!key.isEmpty())
                    connection_.bind_session(key, ServerLink::LoginRanHere::No);
                // While the user types: the connection of the login's click,
                // which the company worker then takes over (a reconnect's
                // serves the window).
                connection_.open_ahead(1);
                published = true;
            }
        }
        // Needs the thread's own connection, so it stays inside this block; the link was never
        // given the key.
        if (ok && !published && !key.isEmpty()) {
            // Nobody will use the session opened for the user who left.
            DbError ignored;
            pgcall::exec(own.database(), QStringLiteral("SELECT kestrova_session_end()"), {}, nullptr, &ignored);
        }
    }
    // Waits only after the block, when the thread's own connection object is gone.
    if (!ok)
        report_and_wait(failed);
    // A proven server still gives false when a cancel kept it from the link.
    return published;
}

void Tt_connect_server::run()
{
    report(started);
    ServerSettings settings = server_settings();
    bool ok = false;
    if (settings.iswww) {
        report(resolving);
        const QString address = resolve_server_address(settings);
        if (address.isEmpty()) {
            report_and_wait(not_resolved);
        } else {
            // A port given with the server name still applies to the address.
            const ServerAddress original = parse_server_name(settings.servername);
            settings.servername = address;
            // With port 6000 in the name and a different default, the result is the address
            // followed by ",6000"; the default port is left out.
            if (original.valid && original.port != ConnectionSpec().port)
                settings.servername += QStringLiteral(",%1").arg(original.port);
            {
                // The address stands in for the server name from now on,
                // unless a log-off has cancelled this thread.
                QMutexLocker lock(&publish_mutex_);
                if (!stop_requested())
                    set_server_settings(settings);
            }
            report(connecting_by_name);
            ok = connect_server(settings);
        }
    } else {
        ok = connect_server(settings);
    }
    // Stored before the finished report, so a window that reads connected() on that code gets this
    // run's result.
    connected_ = ok && !stop_requested();
    report(finished);
}
