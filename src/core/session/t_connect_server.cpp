#include "t_connect_server.h"

#include "loginvalues.h"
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
    const QHostInfo info = QHostInfo::fromName(name);
    QString last;
    for (const QHostAddress& address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            last = address.toString();
    }
    return last;
}

Tt_connect_server::Tt_connect_server(QObject* window, ServerLink& connection, bool report_to_main_window)
    : WorkerThread(window, report_to_main_window ? msg_reconnect_progress : msg_connect_progress),
      connection_(connection)
{
    setObjectName(QStringLiteral("t_connect_server"));
    start();
}

Tt_connect_server::~Tt_connect_server()
{
    stop_and_join(-1);
}

QString Tt_connect_server::last_error() const
{
    QMutexLocker lock(&error_mutex_);
    return last_error_;
}

QString Tt_connect_server::resolve_server_address()
{
    return resolve_host(server_settings().server_www);
}

bool Tt_connect_server::connect_server(bool by_name)
{
    Q_UNUSED(by_name);
    const ServerSettings settings = server_settings();
    const ConnectionSpec spec = connection_spec(settings, settings.servername);
    bool ok = false;
    {
        ThreadConnection own(connection_, spec);
        DbError error;
        if (own.open(&error)) {
            QSqlQuery probe(own.database());
            if (probe.exec(QStringLiteral("select * from staff where userid is null")))
                ok = true;
            else
                error = DbError::from_sql(probe.lastError(), own.database());
        }
        if (!ok) {
            QMutexLocker lock(&error_mutex_);
            last_error_ = error.text;
        }
    }
    if (!ok) {
        report_and_wait(failed);
        return false;
    }
    connection_.configure(spec);
    return true;
}

void Tt_connect_server::run()
{
    LoginValues& values = login();
    values.login_ok = false;
    report(started);
    const ServerSettings settings = server_settings();
    bool ok = false;
    if (settings.iswww) {
        report(resolving);
        const QString address = resolve_server_address();
        if (address.isEmpty()) {
            report_and_wait(not_resolved);
        } else {
            ServerSettings resolved = settings;
            resolved.servername = address;
            // A port given with the server name still applies to the address.
            const ServerAddress original = parse_server_name(settings.servername);
            if (original.valid && original.port != ConnectionSpec().port)
                resolved.servername += QStringLiteral(",%1").arg(original.port);
            set_server_settings(resolved);
            report(connecting_by_name);
            ok = connect_server(true);
        }
    } else {
        ok = connect_server(false);
    }
    values.login_ok = ok && !stop_requested();
    report(finished);
}
