/*
 * Turns the text values of the ini section into a connection that libpq can open.
 * ServerSettings::read() keeps the strings much as they stand; connection_spec() then splits host
 * from port, unscrambles the password and fills in defaults, and connect_options() renders the
 * time-out, keepalive and TLS part as one string. ServerLink builds that string anew when it opens
 * a connection. Nothing here connects or keeps state between calls.
 */
#include "serversettings.h"

#include "inifile.h"
#include "mycommon.h"

#include "apppath.h"

#include <QDir>
#include <QStringList>

namespace {
const QString section = QStringLiteral("KESTROVA");

// Seconds; a pulled cable or a dead server is noticed well inside the
// statement time-out.
constexpr int keepalive_idle = 10;
constexpr int keepalive_interval = 3;
constexpr int keepalive_count = 3;
// Milliseconds, unlike the seconds above: how long sent data may stay unacknowledged. The
// keepalives alone would give up an idle link after 10 + 3 × 3 = 19 seconds.
constexpr int tcp_user_timeout_ms = 15000;
}  // namespace

ServerSettings ServerSettings::read(const IniFile& ini)
{
    ServerSettings s;
    s.servername = ini.read_string(section, QStringLiteral("SERVERNAME"));
    s.database = ini.read_string(section, QStringLiteral("DATABASE"));
    s.userid = ini.read_string(section, QStringLiteral("USERID"));
    s.passwd = ini.read_string(section, QStringLiteral("PASSWD"));
    s.iswww = ini.read_string(section, QStringLiteral("iswww")).trimmed() == QLatin1String("1");
    s.server_www = ini.read_string(section, QStringLiteral("server_www"));
    s.timeout = parse_timeout(ini.read_string(section, QStringLiteral("timeout")));
    s.sslmode = ini.read_string(section, QStringLiteral("sslmode")).trimmed();
    s.sslrootcert = ini.read_string(section, QStringLiteral("sslrootcert")).trimmed();
    return s;
}

int ServerSettings::parse_timeout(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // toInt() also fails on an empty text and on overflow, so "", "0", "7.5" and "-3" give 7,
    // while " 12 " gives 12.
    if (!ok || value <= 0)
        return default_timeout;
    return value;
}

ServerAddress parse_server_name(const QString& servername)
{
    ServerAddress address;
    address.host = servername.trimmed();
    // The last separator of either kind counts, -1 when there is none: "db1,5433" gives host db1
    // and port 5433, "db1" keeps 5432.
    const qsizetype sep = qMax(address.host.lastIndexOf(QLatin1Char(',')), address.host.lastIndexOf(QLatin1Char(':')));
    // A port without a host is refused: libpq would read ",5433" as a list of
    // hosts and reach the local default server instead.
    if (sep >= 0) {
        const QString port_text = address.host.mid(sep + 1).trimmed();
        bool ok = false;
        const int port = port_text.toInt(&ok);
        if (ok && port > 0 && port <= 65535) {
            address.port = port;
            address.host = address.host.left(sep).trimmed();
        } else {
            // The host keeps its whole text here and the port its default; `valid` alone tells the
            // caller.
            address.valid = false;
        }
    }
    if (address.host.isEmpty())
        address.valid = false;
    return address;
}

// session_key stays empty: ServerLink::configure() carries over the key it already holds.
ConnectionSpec connection_spec(const ServerSettings& settings, const QString& servername)
{
    ConnectionSpec spec;
    const ServerAddress address = parse_server_name(servername);
    spec.host = address.host;
    spec.port = address.port;
    spec.database = settings.database.trimmed();
    spec.user = settings.userid.trimmed();
    spec.password = unscramble_ini_password(settings.passwd);
    spec.connect_timeout = settings.timeout;
    if (!settings.sslmode.isEmpty())
        spec.ssl_mode = settings.sslmode;
    // libpq would look for a relative path from the process's working directory, so it is made
    // absolute here.
    if (!settings.sslrootcert.isEmpty())
        spec.ssl_root_cert = QDir::isAbsolutePath(settings.sslrootcert) ? settings.sslrootcert
                                                                        : app_path(settings.sslrootcert);
    return spec;
}

// Success yields at least the time-out and the name, so an empty result means failure even when
// `problem` is null.
QString ConnectionSpec::connect_options(QString* problem) const
{
    QStringList options;
    // The driver joins the options with blanks into libpq's connection
    // string: every value is quoted, so a value can add no option of its own.
    auto quoted = [](QString value) {
        // Backslashes go first; the other way round, the one put before a quote would be doubled
        // and the quote would end the value.
        value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        value.replace(QLatin1Char('\''), QLatin1String("\\'"));
        return QLatin1Char('\'') + value + QLatin1Char('\'');
    };
    for (const QString* value : {&ssl_mode, &ssl_root_cert}) {
        if (value->contains(QLatin1Char(';'))) {
            if (problem)
                *problem = QStringLiteral("連接設定不可含有分號：%1").arg(*value);
            return {};
        }
    }
    // libpq waits at least 2 seconds whatever it is told.
    options << QStringLiteral("connect_timeout=%1").arg(qMax(2, connect_timeout));
    options << QStringLiteral("application_name=kestrova");
    if (!is_socket()) {
        options << QStringLiteral("keepalives=1") << QStringLiteral("keepalives_idle=%1").arg(keepalive_idle)
                << QStringLiteral("keepalives_interval=%1").arg(keepalive_interval)
                << QStringLiteral("keepalives_count=%1").arg(keepalive_count)
                << QStringLiteral("tcp_user_timeout=%1").arg(tcp_user_timeout_ms);
        options << QStringLiteral("sslmode=") + quoted(ssl_mode.isEmpty() ? QStringLiteral("prefer") : ssl_mode);
        if (!ssl_root_cert.isEmpty())
            options << QStringLiteral("sslrootcert=") + quoted(ssl_root_cert);
    }
    return options.join(QLatin1Char(';'));
}
